#pragma once

#include "platform/core/variant.h"
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/database.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/data/string_list.h"
#include "platform/data/update_sql.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace data {

enum class DataSetState { Inactive, Browse, Edit, Insert };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;  // the field's text begins with the value's
};

class Query;
using DataSetEvent = std::function<void(Query&)>;

// A statement and, once open, all its rows (fetched at once, so no cursor holds a
// lock). It behaves as the original platform's datasets: states, events in their
// order (open -> AfterOpen -> AfterScroll; a refused post leaves the row in edit),
// navigation that posts a changed row first, and cached updates written through an
// UpdateSql object, which stay pending after ApplyUpdates until CommitUpdates.
class Query {
public:
    Query();
    explicit Query(CustomConnection& connection);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    QString Name;  // named in error texts
    StringList SQL;

    // The connection it runs on; or a database found by name when it opens.
    void SetConnection(CustomConnection* connection);
    CustomConnection* Connection() const { return connection_; }
    void SetDatabaseName(const QString& name);
    const QString& DatabaseName() const { return databaseName_; }

    Params& Parameters();
    Param& ParamByName(const QString& name);
    Param* FindParam(const QString& name);
    // The same for a name in UTF-8 (a literal), without making a QString of it.
    Param& ParamByName(const char* name);
    Param* FindParam(const char* name);
    int ParamCount();

    // The kind of a column that has no declared type (an expression), as a form's
    // persistent field states it; it wins over the declared type too.
    void DeclareField(const QString& name, FieldType type, int size = 0);
    // A column that holds a selection, not data (a tick): a post that changes
    // nothing else leaves the row unchanged in the cache, so no update writes it.
    void DeclareSelectionField(const QString& name);
    bool IsSelectionField(const QString& name) const;

    void Open();
    void ExecSQL();
    void Close();
    bool Active() const { return state_ != DataSetState::Inactive; }
    void SetActive(bool on) { on ? Open() : Close(); }
    long long RowsAffected() const { return rowsAffected_; }
    DataSetState State() const { return state_; }

    int FieldCount() const { return Active() ? int(fields_.size()) : 0; }
    Field& Fields(int i) const;
    Field& FieldByName(const QString& name) const;  // raises naming the field
    Field* FindField(const QString& name) const;
    Field& FieldByName(const char* name) const;  // UTF-8, as ParamByName(const char*)
    Field* FindField(const char* name) const;
    // Changes when the fields are made anew (an open with other columns): a
    // Field found by name stays the query's until then. Never the same for two queries.
    std::uint64_t FieldsGeneration() const { return fieldsGeneration_; }

    bool IsEmpty() const;
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    void First();
    void Next();
    void Prior();
    void Last();
    int MoveBy(int distance);
    int RecordCount() const;
    int RecNo() const;  // from 1; 0 when there is no row
    void SetRecNo(int recNo);
    bool Locate(const QString& fieldName, const core::Variant& value, LocateOptions options = {});
    // The rows of `from`, an open query of the same columns (a statement asking
    // for the rows since the last open, say), go in before row `at` (from 0) in
    // their order, without fetching the rest again; the current record stays
    // current. Views hear RowsAdded. Only in browse state with no cached update pending.
    void InsertRows(const Query& from, int at);

    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return modified_; }
    // A value the database now holds for the current row, written there by other
    // means (a server routine): the row takes it as read, old value included, and
    // an edit in progress takes it too; no event runs.
    void SetReadValue(const QString& fieldName, const core::Variant& value);

    // Cached updates
    bool CachedUpdates = false;
    UpdateSql* UpdateObject = nullptr;
    void ApplyUpdates();
    void CommitUpdates();
    void CancelUpdates();
    bool UpdatesPending() const;
    UpdateStatus CurrentUpdateStatus() const;

    // Controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // Events, in the original platform's order.
    DataSetEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    DataSetEvent BeforeScroll, AfterScroll;
    DataSetEvent BeforeInsert, OnNewRecord, AfterInsert;
    DataSetEvent BeforeEdit, AfterEdit;
    DataSetEvent BeforePost, AfterPost;
    DataSetEvent BeforeCancel, AfterCancel;
    DataSetEvent BeforeDelete, AfterDelete;

    // The rows as a grid or a listing shows them, read without moving the cursor
    // and without any event: the row being inserted has its place, the row being
    // edited shows its edit. Row numbers from 0.
    int viewCount() const;
    int viewCurrent() const;  // -1 without a row
    const core::Variant& viewValue(int row, int index) const;
    // Where the last InsertRows put its rows, for a view that hears RowsAdded.
    struct Added {
        int at = 0;
        int count = 0;
    };
    const Added& lastAdded() const { return lastAdded_; }

    // Used by Field, DataSource and the connections.
    core::Variant fieldValue(int index) const;
    const core::Variant& currentValue(int index) const;  // the same, without a copy
    core::Variant fieldOldValue(int index) const;
    void setFieldValue(Field& field, const core::Variant& value);
    void fieldShownChanged(Field& field) { notify(DataEvent::FieldChange, &field); }
    void attachDataSource(DataSource* source);
    void detachDataSource(DataSource* source);
    void connectionGone(CustomConnection* connection);
    QString displayName() const;

private:
    struct Row {
        std::vector<core::Variant> values;
        std::vector<core::Variant> old;  // empty while the row is as fetched: see oldValues()
        UpdateStatus status = UpdateStatus::Unmodified;
        long long origin = 0;  // fetch order, so a cancel puts deleted rows back in place
    };

    CustomConnection& link();
    void syncParams();
    void requireActive(const char* operation) const;
    void requireBrowse(const char* operation);
    void checkBrowseMode();
    void fire(const DataSetEvent& event) { if (event) event(*this); }
    void notify(DataEvent event, Field* field = nullptr);
    void setState(DataSetState state);
    void buildFields(Result& result);  // takes the result's rows
    FieldDef columnDef(const Result& result, std::size_t column);
    template <class Text> Field* findField(Text name) const;
    void afterMove();
    void beginInsert(bool append);
    void writeRow(UpdateKind kind, const Row& row);
    std::vector<Bind> rowBinds(const QString& text, UpdateKind kind, const Row& row) const;
    bool onlySelectionChanged(const Row& edited, const Row& stored) const;
    Row newRow() const;
    // The values before the cache's changes; a fetched row keeps no copy of them until it changes.
    static const std::vector<core::Variant>& oldValues(const Row& row) {
        return row.old.empty() ? row.values : row.old;
    }

    CustomConnection* connection_ = nullptr;  // set by the caller
    CustomConnection* resolved_ = nullptr;    // the one the datasets list holds us in
    QString databaseName_;
    Params params_;
    std::uint64_t paramsVersion_ = ~std::uint64_t(0);
    QString sqlText_;
    StatementHandle statement_;             // the engine's prepared form of sqlText_
    std::map<QString, FieldDef> declared_;  // by upper-case name
    bool declaredChanged_ = false;
    std::vector<QString> selection_;    // upper-case names of the selection columns
    Columns columns_;                   // of the last open, to reuse its fields and kinds
    std::vector<FieldType> kinds_;      // of fields_, read for every value fetched
    bool distinctNames_ = true;         // no two fields' names differ by case only
    mutable std::size_t nextGuess_ = 0; // where a search by name starts: after the last one found
    std::uint64_t fieldsGeneration_ = nextFieldsGeneration();
    static std::uint64_t nextFieldsGeneration();

    DataSetState state_ = DataSetState::Inactive;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<Row> rows_;
    std::vector<Row> deleted_;  // cached deletes, in the order they were made
    long long nextOrigin_ = 0;
    int current_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    std::optional<Row> buffer_;  // the row being edited or inserted
    int insertAt_ = 0;
    Added lastAdded_;
    bool modified_ = false;
    long long rowsAffected_ = 0;
    std::uint64_t openedVersion_ = 0;

    std::vector<DataSource*> sources_;
    int disableCount_ = 0;
};

}  // namespace data

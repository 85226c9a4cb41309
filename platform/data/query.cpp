/*
 * Runs a statement on a connection, fetches every row into memory and serves the rows as a dataset
 * with a cursor, an edit buffer and cached updates. The SQL text is reread into parameters only
 * when its version changes (syncParams). link() resolves the connection and registers the query
 * with it; Open executes, and buildFields turns the result into Field objects and rows converted
 * to the fields' kinds. Each move calls checkBrowseMode first, so an edit in progress is posted or
 * cancelled before the cursor leaves it. Edits live in buffer_ until Post stores them, either
 * writing through UpdateObject at once or marking the row for ApplyUpdates, CommitUpdates and
 * CancelUpdates; attached sources hear notify() unless controls are disabled, and handlers hear
 * fire().
 */
#include "platform/data/query.h"

#include "platform/core/exception.h"
#include "platform/data/error.h"
#include "platform/data/names.h"

#include <algorithm>
#include <atomic>

namespace data {

Query::Query() = default;

Query::Query(CustomConnection& connection) : connection_(&connection) {}

Query::~Query() {
    // as on the original platform, a dataset being destroyed closes without events
    state_ = DataSetState::Inactive;
    // The resolved connection holds this query in its list of datasets, so it is detached here;
    // each attached source then hears dataSetGone.
    if (resolved_) resolved_->detachDataSet(this);
    for (DataSource* s : sources_) s->dataSetGone();
}

QString Query::displayName() const {
    return Name.isEmpty() ? QStringLiteral("Query") : Name;
}

// Setting the same pointer again is a no-op and keeps the rows open; any other connection closes
// first, so rows fetched over one connection are never shown as open on another.
void Query::SetConnection(CustomConnection* connection) {
    if (connection_ == connection) return;
    Close();
    connection_ = connection;
}

// Unlike SetConnection there is no equality test: setting the same name still closes the query.
void Query::SetDatabaseName(const QString& name) {
    Close();
    databaseName_ = name;
}

// An explicit connection_ wins; without one the database is looked up by name on every call.
// Whenever the resolved connection differs from last time, the query moves from the old
// connection's dataset list to the new one's, so resolved_ always names the list that holds it,
// which connectionGone and the destructor rely on.
CustomConnection& Query::link() {
    CustomConnection* c = connection_;
    if (!c) {
        if (databaseName_.isEmpty()) throw Error(displayName() + ": no connection or database name is set");
        c = Database::find(databaseName_);
        if (!c) throw Error(QString("%1: Database '%2' not found").arg(displayName(), databaseName_));
    }
    if (c != resolved_) {
        if (resolved_) resolved_->detachDataSet(this);
        resolved_ = c;
        c->attachDataSet(this);
    }
    return *c;
}

// Only the resolved connection's loss closes the rows; the explicit pointer is cleared separately,
// so a later link() falls back to the database name.
void Query::connectionGone(CustomConnection* connection) {
    if (resolved_ == connection) {
        Close();
        resolved_ = nullptr;
    }
    if (connection_ == connection) connection_ = nullptr;
}

// paramsVersion_ starts at the largest uint64, so a fresh query rebuilds on first use. sqlText_ is
// the snapshot that Open and ExecSQL execute, kept in step with the parameter list.
void Query::syncParams() {
    if (SQL.version() == paramsVersion_) return;
    sqlText_ = SQL.Text();
    params_.rebuild(sqlText_);
    paramsVersion_ = SQL.version();
}

Params& Query::Parameters() {
    syncParams();
    return params_;
}

// The first lookup serves the common case; on a miss, Params::ParamByName is called only to raise
// the error with this query's name as owner.
Param& Query::ParamByName(const QString& name) {
    syncParams();
    if (Param* p = params_.FindParam(name)) return *p;
    return params_.ParamByName(name, displayName());  // raises
}

Param* Query::FindParam(const QString& name) {
    syncParams();
    return params_.FindParam(name);
}

Param& Query::ParamByName(const char* name) {
    syncParams();
    if (Param* p = params_.FindParam(name)) return *p;
    return params_.ParamByName(QString::fromUtf8(name), displayName());  // raises
}

Param* Query::FindParam(const char* name) {
    syncParams();
    return params_.FindParam(name);
}

int Query::ParamCount() {
    syncParams();
    return params_.Count();
}

// Keys are upper case, so declarations match column names without regard to case; declaredChanged_
// forces the next open to make its fields anew even when the columns look the same.
void Query::DeclareField(const QString& name, FieldType type, int size) {
    FieldDef def;
    def.type = type;
    def.size = size;
    declared_[name.toUpper()] = def;
    declaredChanged_ = true;
}

// A name already declared, in any case, is not added twice.
void Query::DeclareSelectionField(const QString& name) {
    if (!IsSelectionField(name)) selection_.push_back(name.toUpper());
}

bool Query::IsSelectionField(const QString& name) const {
    return std::find(selection_.begin(), selection_.end(), name.toUpper()) != selection_.end();
}

void Query::requireActive(const char* operation) const {
    if (!Active())
        throw Error(QString("%1: Cannot perform this operation on a closed dataset (%2)")
                        .arg(displayName(), QString::fromLatin1(operation)));
}

// Notices suppressed while controls are disabled are not queued: EnableControls sends one
// DataSetChange when the count returns to zero.
void Query::notify(DataEvent event, Field* field) {
    if (disableCount_ > 0 || sources_.empty()) return;
    auto sources = sources_;  // a source may detach while it hears
    for (DataSource* s : sources) s->notify(event, field);
}

// Only a real change of state notifies, so repeated setState calls with the same state are silent.
void Query::setState(DataSetState state) {
    if (state_ == state) return;
    state_ = state;
    notify(DataEvent::StateChange);
}

// Order of precedence: a declared field by name, then the column's declared type, then the first
// non-null value in the column. Example: an expression column with values NULL, 5 takes its kind
// from 5; a column of only NULLs passes a null sample. link() is needed for the connection's type
// rules.
FieldDef Query::columnDef(const Result& result, std::size_t column) {
    const Column& c = result.columns[column];
    if (!declared_.empty()) {
        const auto d = declared_.find(c.name.toUpper());
        if (d != declared_.end()) return d->second;
    }
    if (!c.declType.isEmpty()) return fieldDefFor(c.declType, link().rules());
    core::Variant sample;
    for (const auto& row : result.rows)
        if (!row[column].isNullOrEmpty()) { sample = row[column]; break; }
    return fieldDefForValue(sample, link().rules());
}

// One atomic counter across all queries, so no two queries or builds share a generation; the
// member initialiser draws one too, so a never-opened query has its own.
std::uint64_t Query::nextFieldsGeneration() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

void Query::buildFields(Result& result) {
    const std::size_t n = result.columns.size();
    // the same columns as the last open keep their Field objects and kinds: the
    // same statement's columns are known by identity, another's by name and declared type
    bool same = fields_.size() == n && columns_.size() == n && !declaredChanged_;
    // Columns that are not the same objects are still accepted when each name matches exactly
    // (case counts here) and each declared type matches.
    if (same && !result.columns.sameAs(columns_)) {
        for (std::size_t i = 0; same && i < n; ++i)
            same = fields_[i]->FieldName() == result.columns[i].name &&
                   columns_[i].declType == result.columns[i].declType;
    }
    // Reused Field objects keep their identity, so a Field pointer held by a caller stays valid
    // and FieldsGeneration is unchanged.
    if (same) {
        // an expression column takes its kind from the values, which differ from one open to the next
        for (std::size_t i = 0; i < n; ++i)
            if (result.columns[i].declType.isEmpty()) fields_[i]->redefine(int(i), columnDef(result, i));
    } else {
        fields_.clear();
        for (std::size_t i = 0; i < n; ++i)
            fields_.push_back(std::make_unique<Field>(*this, int(i), result.columns[i].name, columnDef(result, i)));
        // Two names differing by case only turn off the guessed start in findField, so the first
        // of them is always found.
        distinctNames_ = true;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j)
                if (sameName(fields_[i]->FieldName(), fields_[j]->FieldName())) distinctNames_ = false;
        declaredChanged_ = false;
        nextGuess_ = 0;
        // A new generation tells holders of Field pointers that the old ones are gone.
        fieldsGeneration_ = nextFieldsGeneration();
    }
    // Stored in both branches, so the next open compares against these columns.
    columns_ = result.columns;
    kinds_.resize(n);
    for (std::size_t i = 0; i < n; ++i) kinds_[i] = fields_[i]->DataType();

    // The result's rows are moved out, leaving the result without them; origins restart at 0, so
    // origin order is fetch order.
    rows_.clear();
    rows_.reserve(result.rows.size());
    nextOrigin_ = 0;
    for (auto& raw : result.rows) {
        Row row;
        row.values = std::move(raw);  // converted in place
        for (std::size_t i = 0; i < n; ++i) toFieldKind(row.values[i], kinds_[i]);
        row.origin = nextOrigin_++;
        rows_.push_back(std::move(row));
    }
}

// An open query whose SQL is unchanged since it opened is left as it is, without fetching again; a
// changed text closes it with its events first.
void Query::Open() {
    if (Active()) {
        if (SQL.version() == openedVersion_) return;
        Close();  // the text changed since it opened
    }
    fire(BeforeOpen);
    // BeforeOpen runs before syncParams, so a handler that changes the SQL or sets parameters is
    // seen by this open.
    syncParams();
    CustomConnection& c = link();
    Result result = c.execute(sqlText_, params_.binds(), &statement_);
    // The query is still inactive here: nothing has been built or changed state yet.
    if (!result.hasResultSet)
        throw Error(displayName() + ": the statement returns no rows; run it with ExecSQL");
    buildFields(result);
    rowsAffected_ = result.rowsAffected;
    deleted_.clear();
    buffer_.reset();
    modified_ = false;
    // The cursor starts on the first row with bof_ true, so a Prior right after opening moves
    // nowhere.
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    openedVersion_ = SQL.version();
    setState(DataSetState::Browse);
    notify(DataEvent::DataSetChange);
    fire(AfterOpen);
    // AfterScroll fires only when there is a row to stand on.
    if (!IsEmpty()) fire(AfterScroll);
}

// Needs no open state and leaves any fetched rows alone; it shares the prepared statement handle
// with Open.
void Query::ExecSQL() {
    syncParams();
    const Result result = link().execute(sqlText_, params_.binds(), &statement_);
    rowsAffected_ = result.rowsAffected;
}

// Fields and columns are kept, so reopening the same statement reuses the Field objects; they are
// unreachable through Fields and FieldCount until then.
void Query::Close() {
    if (!Active()) return;
    fire(BeforeClose);
    buffer_.reset();
    modified_ = false;
    rows_.clear();
    deleted_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    setState(DataSetState::Inactive);
    notify(DataEvent::DataSetChange);
    fire(AfterClose);
}

// Throws while inactive even though fields_ still holds the fields of the last open.
Field& Query::Fields(int i) const {
    if (i < 0 || i >= int(fields_.size()) || !Active())
        throw Error(QString("%1: field index %2 out of range").arg(displayName()).arg(i));
    return *fields_[i];
}

// Code reads a row's fields by name, mostly in the same order each time: the
// search starts after the last field found and goes round. A grid column asks
// for one field row after row: the last field found is tried next. With two
// names that differ by case only it goes from the start, so the first of them
// is found.
template <class Text>
Field* Query::findField(Text name) const {
    if (!Active()) return nullptr;
    const std::size_t n = fields_.size();
    // Example with fields A, B, C: after B is found nextGuess_ is 2, so a search for C hits at
    // once and sets 3; a search for A then starts at 0 since 3 equals n.
    std::size_t i = distinctNames_ && nextGuess_ < n ? nextGuess_ : 0;
    // Tries the field after the last one found, then the last one found itself without moving
    // nextGuess_, so a grid column asking for the same field on each row hits at the second test.
    if (distinctNames_ && nextGuess_ > 0 && nextGuess_ <= n) {
        if (sameName(fields_[i]->FieldName(), name)) {
            nextGuess_ = i + 1;
            return fields_[i].get();
        }
        if (sameName(fields_[nextGuess_ - 1]->FieldName(), name)) return fields_[nextGuess_ - 1].get();
    }
    // The full search wraps round from i, so it checks each field once whatever the start.
    for (std::size_t k = 0; k < n; ++k, ++i) {
        if (i == n) i = 0;
        if (sameName(fields_[i]->FieldName(), name)) {
            nextGuess_ = i + 1;
            return fields_[i].get();
        }
    }
    return nullptr;
}

Field* Query::FindField(const QString& name) const {
    return findField(QStringView(name));
}

// Exact spelling is tested first against the guessed field only; a miss falls to the case-blind
// search, which may test the same field again.
Field* Query::FindField(const char* name) const {
    if (Active() && distinctNames_ && !fields_.empty()) {
        // after the last field, a row read again starts from the first
        const std::size_t i = nextGuess_ < fields_.size() ? nextGuess_ : 0;
        if (fields_[i]->spelledAs(name)) {
            nextGuess_ = i + 1;
            return fields_[i].get();
        }
    }
    // An ASCII name is searched as a Latin-1 view of the literal; any other is converted from
    // UTF-8 first.
    const std::optional<QLatin1StringView> ascii = asciiName(name);
    return ascii ? findField(*ascii) : findField(QStringView(QString::fromUtf8(name)));
}

Field& Query::FieldByName(const QString& name) const {
    if (Field* f = FindField(name)) return *f;
    throw Error(QString("%1: Field '%2' not found").arg(displayName(), name));
}

Field& Query::FieldByName(const char* name) const {
    if (Field* f = FindField(name)) return *f;
    throw Error(QString("%1: Field '%2' not found").arg(displayName(), QString::fromUtf8(name)));
}

// The row being inserted counts as a row before it is posted.
int Query::viewCount() const {
    if (!Active()) return 0;
    return int(rows_.size()) + (state_ == DataSetState::Insert ? 1 : 0);
}

int Query::viewCurrent() const {
    if (!Active()) return -1;
    return state_ == DataSetState::Insert ? insertAt_ : current_;
}

// Example: three rows and an insert at 1 give four view rows: view row 1 is the buffer and view
// row 2 reads rows_[1]. While editing, the buffer stands in for the current row.
const core::Variant& Query::viewValue(int row, int index) const {
    static const core::Variant null = core::Variant::Null();
    if (row < 0 || row >= viewCount() || index < 0 || index >= int(fields_.size())) return null;
    if (buffer_ && row == viewCurrent()) return buffer_->values[index];
    if (state_ == DataSetState::Insert && row > insertAt_) --row;
    return rows_[row].values[index];
}

core::Variant Query::fieldValue(int index) const {
    return currentValue(index);
}

// The buffer wins over the stored row; with no row a shared null is returned. at() throws on a bad
// index.
const core::Variant& Query::currentValue(int index) const {
    static const core::Variant null = core::Variant::Null();
    if (buffer_) return buffer_->values.at(index);
    if (current_ >= 0 && current_ < int(rows_.size())) return rows_[current_].values.at(index);
    return null;
}

// During an edit the stored row is read, not the buffer, so old values show the row as it was
// before this edit, or before the first cached change.
core::Variant Query::fieldOldValue(int index) const {
    if (state_ == DataSetState::Insert) return core::Variant::Null();
    if (current_ >= 0 && current_ < int(rows_.size())) return oldValues(rows_[current_]).at(index);
    return core::Variant::Null();
}

// Only the buffer changes; the stored row takes the value at Post. modified_ is set even when the
// value equals the old one.
void Query::setFieldValue(Field& field, const core::Variant& value) {
    if (!buffer_ || (state_ != DataSetState::Edit && state_ != DataSetState::Insert))
        throw Error(QString("%1: Dataset not in edit or insert mode (setting field '%2')")
                        .arg(displayName(), field.FieldName()));
    buffer_->values.at(field.Index()) = value;
    modified_ = true;
    notify(DataEvent::FieldChange, &field);
}

// A query inserting its first row is not empty.
bool Query::IsEmpty() const {
    return rows_.empty() && state_ != DataSetState::Insert;
}

int Query::RecordCount() const {
    requireActive("RecordCount");
    return int(rows_.size());
}

// During an insert the number is the place the new row will take.
int Query::RecNo() const {
    if (state_ == DataSetState::Insert) return insertAt_ + 1;
    return current_ < 0 ? 0 : current_ + 1;
}

// UpdateData first lets controls push pending input into the fields; then an unchanged row is
// cancelled rather than posted. A BeforePost refusal raises here, so the move stops before
// BeforeScroll.
void Query::checkBrowseMode() {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    notify(DataEvent::UpdateData);
    if (modified_) Post();
    else Cancel();
}

void Query::afterMove() {
    notify(DataEvent::Scroll);
    fire(AfterScroll);
}

void Query::First() {
    requireActive("First");
    checkBrowseMode();
    fire(BeforeScroll);
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    afterMove();
}

void Query::Last() {
    requireActive("Last");
    checkBrowseMode();
    fire(BeforeScroll);
    // On an empty query this gives -1 and both flags true.
    current_ = int(rows_.size()) - 1;
    eof_ = true;
    bof_ = rows_.empty();
    afterMove();
}

int Query::MoveBy(int distance) {
    requireActive("MoveBy");
    checkBrowseMode();
    fire(BeforeScroll);
    // BeforeScroll has already fired, so a move past either end fires it without AfterScroll and
    // returns 0.
    if (!((distance > 0 && !eof_) || (distance < 0 && !bof_))) return 0;
    const int n = int(rows_.size());
    bof_ = eof_ = false;
    if (n == 0) {
        bof_ = eof_ = true;
        return 0;
    }
    // Example: five rows, current 3, MoveBy(4): target 7 is clamped to 4, eof_ becomes true and 1
    // is returned.
    int target = current_ + distance;
    if (target >= n) {
        target = n - 1;
        eof_ = true;
    } else if (target < 0) {
        target = 0;
        bof_ = true;
    }
    const int moved = target - current_;
    current_ = target;
    afterMove();
    return moved;
}

void Query::Next() {
    MoveBy(1);
}

void Query::Prior() {
    MoveBy(-1);
}

void Query::SetRecNo(int recNo) {
    requireActive("RecNo");
    checkBrowseMode();
    // An out-of-range number or the current row returns silently, before BeforeScroll.
    if (recNo < 1 || recNo > int(rows_.size()) || recNo - 1 == current_) return;
    fire(BeforeScroll);
    current_ = recNo - 1;
    bof_ = eof_ = false;
    afterMove();
}

namespace {

// Null matches only null. partialKey compares text prefixes, so "Smith" matches "sm" when case is
// ignored; a text value against a numeric field is left to Variant::equals, and other non-text
// values with no option use equals too.
bool matches(const core::Variant& field, const core::Variant& value, LocateOptions options) {
    if (value.isNullOrEmpty() || field.isNullOrEmpty()) return value.isNullOrEmpty() && field.isNullOrEmpty();
    if (options.caseInsensitive || options.partialKey || value.isText()) {
        const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QString f = field.toString();
        const QString v = value.toString();
        if (options.partialKey) return f.startsWith(v, cs);
        if (value.isText() && field.isNumeric()) return field.equals(value);
        return f.compare(v, cs) == 0;
    }
    return field.equals(value);
}

}  // namespace

void Query::InsertRows(const Query& from, int at) {
    requireActive("InsertRows");
    from.requireActive("InsertRows");
    // Origins can be renumbered in row order below only because nothing is deleted or pending
    // here.
    if (state_ != DataSetState::Browse || UpdatesPending())
        throw Error(displayName() + ": rows are added only in browse state with no update pending");
    if (at < 0 || at > int(rows_.size()))
        throw Error(QString("%1: no row %2 to add rows before").arg(displayName()).arg(at));
    const std::size_t n = fields_.size();
    bool same = from.fields_.size() == n;
    // Columns are compared by position and name without regard to case, not by type; values are
    // converted to this query's kinds below.
    for (std::size_t i = 0; same && i < n; ++i) same = sameName(fields_[i]->FieldName(), from.fields_[i]->FieldName());
    if (!same) throw Error(displayName() + ": the rows to add have other columns than " + from.displayName());
    if (from.rows_.empty()) return;
    std::vector<Row> added;
    added.reserve(from.rows_.size());
    for (const Row& r : from.rows_) {
        Row row;
        row.values = r.values;
        for (std::size_t i = 0; i < n; ++i) toFieldKind(row.values[i], kinds_[i]);
        added.push_back(std::move(row));
    }
    const int count = int(added.size());
    rows_.insert(rows_.begin() + at, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    // fetch order is row order here, nothing being deleted or pending
    nextOrigin_ = 0;
    for (Row& r : rows_) r.origin = nextOrigin_++;
    // The first added row becomes current, without AfterScroll.
    if (current_ < 0) {  // an empty query: its first row, as an open gives it
        current_ = 0;
        bof_ = true;
        eof_ = false;
    } else if (current_ >= at) {
        current_ += count;
    }
    lastAdded_ = {at, count};
    notify(DataEvent::RowsAdded);
}

// FieldByName raises before BeforeScroll; a search without a match leaves the cursor where it was,
// after BeforeScroll has fired. The first matching row from the top wins.
bool Query::Locate(const QString& fieldName, const core::Variant& value, LocateOptions options) {
    requireActive("Locate");
    checkBrowseMode();
    const Field& f = FieldByName(fieldName);
    fire(BeforeScroll);
    for (int i = 0; i < int(rows_.size()); ++i) {
        if (!matches(rows_[i].values[f.Index()], value, options)) continue;
        current_ = i;
        bof_ = eof_ = false;
        afterMove();
        return true;
    }
    return false;
}

// old holds the same nulls, so OLD_ parameters of an inserted row bind nulls.
Query::Row Query::newRow() const {
    Row row;
    row.values.assign(fields_.size(), core::Variant::Null());
    row.old = row.values;
    row.status = UpdateStatus::Inserted;
    return row;
}

// An empty query turns Edit into Insert; an edit or insert already running is left as it is.
void Query::Edit() {
    requireActive("Edit");
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;
    if (rows_.empty()) {
        Insert();
        return;
    }
    fire(BeforeEdit);
    // The buffer copies old values, status and origin too, so Post can compare and carry them
    // over.
    buffer_ = rows_[current_];
    modified_ = false;
    setState(DataSetState::Edit);
    fire(AfterEdit);
}

void Query::beginInsert(bool append) {
    requireActive(append ? "Append" : "Insert");
    checkBrowseMode();
    fire(BeforeInsert);
    fire(BeforeScroll);
    // Insert goes before the current row; Append, or an empty query, goes after the last row.
    insertAt_ = append || current_ < 0 ? int(rows_.size()) : current_;
    buffer_ = newRow();
    // A fresh origin places a cancelled or kept insert after every fetched row when CancelUpdates
    // sorts.
    buffer_->origin = nextOrigin_++;
    // The state is Insert before OnNewRecord so its handler can set field values, which
    // setFieldValue allows only in edit or insert.
    setState(DataSetState::Insert);
    try {
        fire(OnNewRecord);
    } catch (...) {
        buffer_.reset();
        setState(DataSetState::Browse);
        throw;
    }
    // Defaults set by OnNewRecord do not count as a change, so leaving the row untouched cancels
    // the insert in checkBrowseMode.
    modified_ = false;
    bof_ = eof_ = false;
    notify(DataEvent::DataSetChange);
    fire(AfterInsert);
    fire(AfterScroll);
}

void Query::Insert() {
    beginInsert(false);
}

void Query::Append() {
    beginInsert(true);
}

void Query::Post() {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    notify(DataEvent::UpdateData);
    fire(BeforePost);  // a refusal raises here and the row stays in edit
    // Working on a copy means a failing write leaves the buffer and the edit state as they were.
    Row row = *buffer_;
    // Without caching and without an update object the row changes only in memory.
    const bool writeNow = !CachedUpdates && UpdateObject;
    if (state_ == DataSetState::Insert) {
        if (writeNow) writeRow(UpdateKind::Insert, row);
        // When caching, an inserted row keeps status Inserted and its null old values for
        // ApplyUpdates.
        if (!CachedUpdates) {
            row.status = UpdateStatus::Unmodified;
            row.old = row.values;
        }
        rows_.insert(rows_.begin() + insertAt_, std::move(row));
        current_ = insertAt_;
    } else if (onlySelectionChanged(row, rows_[current_])) {
        // a tick is no change: the row keeps its status and its old values take the
        // tick too, so neither the cache, an update statement nor OldValue sees one
        Row& target = rows_[current_];
        if (!target.old.empty())
            for (std::size_t i = 0; i < row.values.size(); ++i)
                if (IsSelectionField(fields_[i]->FieldName())) target.old[i] = row.values[i];
        target.values = std::move(row.values);
    } else {
        Row& target = rows_[current_];
        // oldValues keeps the values of the first cached change: a fetched 1 edited to 2 and then
        // to 3 keeps 1 as its old value.
        row.old = oldValues(target);
        if (writeNow) writeRow(UpdateKind::Modify, row);
        target.values = std::move(row.values);
        if (!CachedUpdates) {
            target.old.clear();  // the values written are the old ones now
        } else {
            target.old = std::move(row.old);
            // A row still Inserted stays Inserted, so ApplyUpdates writes it as an insert with its
            // latest values.
            if (target.status == UpdateStatus::Unmodified) target.status = UpdateStatus::Modified;
        }
    }
    buffer_.reset();
    modified_ = false;
    bof_ = eof_ = false;
    setState(DataSetState::Browse);
    notify(DataEvent::RecordChange);
    fire(AfterPost);
}

void Query::Cancel() {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    fire(BeforeCancel);
    const bool wasInsert = state_ == DataSetState::Insert;
    buffer_.reset();
    modified_ = false;
    // Example: three rows, Append, Cancel: insertAt_ 3 is clamped, so row 2 becomes current.
    // Cancelling an edit leaves current_ as it was.
    if (wasInsert) current_ = rows_.empty() ? -1 : std::min(insertAt_, int(rows_.size()) - 1);
    bof_ = eof_ = rows_.empty();
    setState(DataSetState::Browse);
    notify(DataEvent::DataSetChange);
    fire(AfterCancel);
}

void Query::Delete() {
    requireActive("Delete");
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (rows_.empty()) throw Error(displayName() + ": Cannot perform this operation on an empty dataset");
    fire(BeforeDelete);
    fire(BeforeScroll);
    Row& row = rows_[current_];
    if (CachedUpdates) {
        // A row inserted in the cache was never written, so deleting it leaves no trace.
        if (row.status != UpdateStatus::Inserted) {
            Row gone = row;
            gone.values = oldValues(row);  // a deleted row is written by what it was
            gone.status = UpdateStatus::Deleted;
            deleted_.push_back(std::move(gone));
        }
    } else if (UpdateObject) {
        // A failing write raises before the erase, so the row stays.
        Row gone = row;
        gone.values = oldValues(row);
        writeRow(UpdateKind::Delete, gone);
    }
    rows_.erase(rows_.begin() + current_);
    buffer_.reset();
    modified_ = false;
    // The row that followed the deleted one takes its index; deleting the last row moves back one.
    current_ = rows_.empty() ? -1 : std::min(current_, int(rows_.size()) - 1);
    bof_ = eof_ = rows_.empty();
    setState(DataSetState::Browse);
    notify(DataEvent::DataSetChange);
    fire(AfterDelete);
    fire(AfterScroll);
}

std::vector<Bind> Query::rowBinds(const QString& text, UpdateKind kind, const Row& row) const {
    std::vector<Bind> binds;
    // Each name is bound once, compared without regard to case. Example: "UPDATE T SET A=:A WHERE
    // ID=:OLD_ID" binds A from the new values and OLD_ID from the old values of field ID.
    for (const QString& name : parameterNames(text)) {
        if (std::any_of(binds.begin(), binds.end(),
                        [&](const Bind& b) { return b.name.compare(name, Qt::CaseInsensitive) == 0; }))
            continue;
        const bool old = name.startsWith("OLD_", Qt::CaseInsensitive);
        const Field* f = FindField(old ? name.mid(4) : name);
        if (!f)
            throw UpdateError(QString("%1: parameter '%2' of the %3 statement names no field")
                                  .arg(displayName(), name, updateKindName(kind)));
        core::Variant v = old ? oldValues(row).at(f->Index()) : row.values.at(f->Index());
        if (v.type() == core::VarType::Currency) v = core::Variant(v.toDouble());
        // Empty text binds NULL, as Param::SetAsString does.
        if (v.isText() && v.toString().isEmpty()) v = core::Variant::Null();
        binds.push_back({name, v});
    }
    return binds;
}

void Query::SetReadValue(const QString& fieldName, const core::Variant& value) {
    requireActive("SetReadValue");
    const std::size_t i = FieldByName(fieldName).Index();
    if (state_ != DataSetState::Insert && current_ >= 0 && current_ < int(rows_.size())) {
        Row& row = rows_[current_];
        // A row with no old copy reads its values as old ones, so setting values alone also sets
        // the old value.
        if (!row.old.empty()) row.old[i] = value;
        row.values[i] = value;
    }
    // No change of modified_: the value counts as read, not as an edit.
    if (buffer_) buffer_->values[i] = value;
    notify(DataEvent::RecordChange);
}

void Query::writeRow(UpdateKind kind, const Row& row) {
    if (!UpdateObject) throw UpdateError(displayName() + ": no update object to write the row");
    const QString text = UpdateObject->SQL(kind).Text();
    if (text.trimmed().isEmpty())
        throw UpdateError(
            QString("%1: the update object has no %2 statement").arg(displayName(), updateKindName(kind)));
    // The check statement runs only for a modify and must return a row, showing the stored row
    // still matches the old values.
    if (kind == UpdateKind::Modify && !UpdateObject->CheckSQL.Text().trimmed().isEmpty()) {
        const QString check = UpdateObject->CheckSQL.Text();
        if (link().execute(check, rowBinds(check, kind, row)).rows.empty())
            throw RowChangedError(displayName() + ": the row was changed by another user since it was read");
    }
    const Result r = link().execute(text, rowBinds(text, kind, row));
    // Zero or several rows touched both raise, so a modify or delete whose WHERE matched nothing
    // is not taken as written.
    if (r.rowsAffected != 1)
        throw UpdateError(QString("%1: the %2 statement of the update object touched %3 rows instead of one")
                              .arg(displayName(), updateKindName(kind))
                              .arg(r.rowsAffected));
}

namespace {

bool sameValue(const core::Variant& a, const core::Variant& b) {
    if (a.isNullOrEmpty() || b.isNullOrEmpty()) return a.isNullOrEmpty() && b.isNullOrEmpty();
    // Values of different types never match, so an integer 1 and a float 1.0 count as a change;
    // equals raising core::Exception falls back to the text forms.
    if (a.type() != b.type()) return false;
    try {
        return a.equals(b);
    } catch (const core::Exception&) {
        return a.toString() == b.toString();
    }
}

}  // namespace

bool Query::onlySelectionChanged(const Row& edited, const Row& stored) const {
    // A post that changes nothing returns false too, since any stays false, and takes the ordinary
    // modify path.
    if (selection_.empty()) return false;
    bool any = false;
    for (std::size_t i = 0; i < edited.values.size(); ++i) {
        if (sameValue(edited.values[i], stored.values[i])) continue;
        if (!IsSelectionField(fields_[i]->FieldName())) return false;
        any = true;
    }
    return any;
}

bool Query::UpdatesPending() const {
    if (!deleted_.empty()) return true;
    return std::any_of(rows_.begin(), rows_.end(), [](const Row& r) { return r.status != UpdateStatus::Unmodified; });
}

UpdateStatus Query::CurrentUpdateStatus() const {
    if (state_ == DataSetState::Insert) return UpdateStatus::Inserted;
    if (current_ < 0 || current_ >= int(rows_.size())) return UpdateStatus::Unmodified;
    return rows_[current_].status;
}

void Query::ApplyUpdates() {
    requireActive("ApplyUpdates");
    if (!CachedUpdates) throw Error(displayName() + ": cached updates are not switched on");
    // A pending edit is posted first so it is part of what is written.
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Post();
    if (!UpdatesPending()) return;
    // writing half of the cache in automatic commit would leave rows written
    // yet still pending, and a second apply would write them twice
    runInTransaction(link(), [this] {
        // Deletes are written first, in the order made, then modified and inserted rows in row
        // order. Statuses stay until CommitUpdates.
        for (const Row& d : deleted_) writeRow(UpdateKind::Delete, d);
        for (const Row& r : rows_) {
            if (r.status == UpdateStatus::Modified)
                writeRow(UpdateKind::Modify, r);
            else if (r.status == UpdateStatus::Inserted)
                writeRow(UpdateKind::Insert, r);
        }
    });
}

// Neither the state nor an edit in progress is checked; the buffer is left as it is.
void Query::CommitUpdates() {
    deleted_.clear();
    for (Row& r : rows_) {
        r.status = UpdateStatus::Unmodified;
        r.old.clear();  // the same as the values
    }
}

void Query::CancelUpdates() {
    if (!Active()) return;
    Cancel();
    // Example: fetched origins 0, 1, 2; deleting row 1 leaves rows [0, 2] and deleted [1]; after
    // cancelling, the sort by origin gives [0, 1, 2]. Inserted rows are dropped.
    std::vector<Row> kept;
    kept.reserve(rows_.size() + deleted_.size());
    for (Row& r : rows_) {
        if (r.status == UpdateStatus::Inserted) continue;
        if (!r.old.empty()) r.values = std::move(r.old);
        r.old.clear();
        r.status = UpdateStatus::Unmodified;
        kept.push_back(std::move(r));
    }
    for (Row& d : deleted_) {
        d.status = UpdateStatus::Unmodified;
        kept.push_back(std::move(d));
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Row& a, const Row& b) { return a.origin < b.origin; });
    rows_ = std::move(kept);
    deleted_.clear();
    // The cursor keeps its index, clamped to the new size, not necessarily the same record.
    current_ = rows_.empty() ? -1 : std::clamp(current_, 0, int(rows_.size()) - 1);
    bof_ = eof_ = rows_.empty();
    notify(DataEvent::DataSetChange);
}

void Query::DisableControls() {
    ++disableCount_;
}

void Query::EnableControls() {
    // Calls with no matching DisableControls are ignored, so the count never goes below zero.
    if (disableCount_ == 0) return;
    if (--disableCount_ == 0) notify(DataEvent::DataSetChange);
}

void Query::attachDataSource(DataSource* source) {
    // A source attached twice is held once.
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void Query::detachDataSource(DataSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

}  // namespace data

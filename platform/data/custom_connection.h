#pragma once

#include "platform/data/field_type.h"
#include "platform/data/engine.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace data {

class Query;

// What a Connection and a Database share: an engine (opened by itself or a
// host's, attached), the transaction calls, the datasets that run on it and the
// statement log. Used by one thread.
class CustomConnection {
public:
    virtual ~CustomConnection();
    CustomConnection(const CustomConnection&) = delete;
    CustomConnection& operator=(const CustomConnection&) = delete;

    virtual void Open() = 0;
    // An attached handle is released, never closed. A lost session ends here:
    // the next Open starts a new one.
    virtual void Close();
    bool Connected() const { return engine_ != nullptr; }
    // Why the session is lost (SessionLostError); empty while it works. Once
    // lost, its engine is let go, every statement and transaction call raises
    // SessionLostError with this text, and no Open reaches the database's path
    // again, until Close.
    const QString& LostReason() const { return lost_; }

    // A transaction is an immediate one: a second station's writes wait for it.
    // Outside a transaction every statement commits by itself.
    void StartTransaction();
    void Commit();    // nothing to do without a transaction
    void Rollback();
    bool InTransaction() const;

    MappingRules rules() const { return rules_; }

    // Runs one statement (opening first when needed) and logs it.
    // A caller that runs the same text again passes a handle it keeps (see StatementHandle).
    Result execute(const QString& sql, std::vector<Bind> binds = {}, StatementHandle* handle = nullptr);
    Engine& engine();

    void CloseDataSets();
    int DataSetCount() const { return int(dataSets_.size()); }
    Query* DataSets(int i) const { return dataSets_.at(i); }

    // Kept by the queries themselves.
    void attachDataSet(Query* q);
    void detachDataSet(Query* q);

protected:
    explicit CustomConnection(MappingRules rules) : rules_(rules) {}
    // Forgets every dataset (they close and drop their link); for destructors.
    void releaseDataSets();
    // Opens a session of its own, then runs `afterConnect`. A failed login throws
    // "`failure`: reason" without `password` in it; a failed `afterConnect`
    // closes the session again and propagates.
    void openOwn(const QString& path, const QString& user, const QString& password, const QString& failure,
                 const std::function<void()>& afterConnect);

    // The first reason stays: the later failures follow from it.
    void lose(const QString& reason);

    Engine* engine_ = nullptr;  // the one in use: own_ or a host's
    std::unique_ptr<Engine> own_;
    QString lost_;

private:
    MappingRules rules_;
    std::vector<Query*> dataSets_;
};

// Runs `work` in a transaction: the one already open on the connection, which
// it leaves to its owner, or one of its own, committed when `work` returns and
// rolled back when it throws.
void runInTransaction(CustomConnection& connection, const std::function<void()>& work);

}  // namespace data

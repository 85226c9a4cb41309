#pragma once

#include "platform/data/custom_connection.h"
#include "platform/data/string_list.h"

#include <QString>
#include <functional>

namespace data {

// The tracedlots database: found by its name without regard to case, it works
// on a host's open handle once one is attached (no after-connect statements run
// then, the session is the host's), or opens a session of its own from its
// parameters ("SERVER NAME", "USER NAME", "PASSWORD") and runs AfterConnect.
// Every NUMBER is a float field here.
class Database : public CustomConnection {
public:
    explicit Database(QString name = {});
    ~Database() override;

    QString DatabaseName;
    StringList Params;  // ordered; a name given twice is found at its first line
    std::function<void(Database&)> AfterConnect;

    // Attaches the host's handle (the host keeps owning it); nullptr detaches.
    // Either way the datasets on this database close first.
    void SetHandle(Engine* host);
    Engine* Handle() const { return engine_; }

    void Open() override;

    // The live database of that name, or nullptr.
    static Database* find(const QString& name);
};

}  // namespace data

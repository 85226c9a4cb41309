#pragma once

#include "platform/data/custom_connection.h"
#include "platform/data/string_list.h"

#include <QString>
#include <functional>

namespace data {

// The tracepoint connection: it opens a session of its own with a database
// name (the substitute's file stands for the Oracle connect name), a user and a
// password, then runs AfterConnect. Field kinds follow the connection's mapping rules.
class Connection : public CustomConnection {
public:
    Connection();
    ~Connection() override;

    QString DatabaseName;
    QString UserName;
    QString Password;     // never logged, never in an error text
    StringList Params;    // name=value ("DEFAULT COMPANY=1")

    // Runs after every open; a failure closes the session again and propagates.
    std::function<void(Connection&)> AfterConnect;

    void Open() override;
    void SetConnected(bool on) { on ? Open() : Close(); }
    // The session closed and opened again, its datasets left open (their rows
    // are fetched whole): the new session reads the file as a new start of the
    // station would. A transaction still open is rolled back by the close.
    // A lost session is not reopened; a reopen that fails loses the session.
    // Either raises SessionLostError.
    void Reconnect();
};

}  // namespace data

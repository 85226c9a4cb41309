#pragma once

#include "platform/data/engine.h"

#include <QString>
#include <deque>
#include <vector>

namespace data {

// Every statement the data layer sent, with its bound values, rows affected and
// error; read by tests, and appended to the station's [Log] StatementLog file when
// one is set. A role password never reaches it (it is masked on the way in);
// connection passwords are never given to it.
class StatementLog {
public:
    static StatementLog& instance();

    void append(LoggedStatement entry);
    std::vector<LoggedStatement> entries() const;
    void clear();
    // The texts only, oldest first: what most tests compare.
    std::vector<QString> texts() const;

    // The newest entries are kept; older ones drop off so a long session stays small.
    static constexpr std::size_t capacity = 10000;

private:
    StatementLog() = default;
};

// One line of the log file: the text on one line, then the binds, the rows and the error.
QString formatLogLine(const LoggedStatement& entry);

}  // namespace data

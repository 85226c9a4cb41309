#pragma once

// Stations take the database's write lock in the order they asked for it.
// SQLite's own wait retries on a timer, so a station that commits and begins
// again at once wins every time and another waits out its whole timeout. The
// queue lives in a small file beside the database ("<database>-turns"): a
// counter hands out tickets, and each ticket holds a lock on a byte of its own
// until its transaction ends. Open-file-description locks (not per process)
// keep two connections of one process apart, and go with a process that dies.
// Tickets count on past the counter's largest value as they count anywhere
// else: a ticket looks back at those before it whatever their numbers.

#include "platform/core/unique_fd.h"

#include <QString>

#include <functional>

namespace data::sqlite {

class WriteTurn {
public:
    // Takes a ticket and waits until every earlier ticket has ended. A waiter
    // gives up when the queue ahead of it has not moved for `limitMs` (one
    // transaction's worth); so its whole wait is at most one limit per
    // station ahead. Raises DatabaseError with `busyMessage` when it gives up.
    WriteTurn(const QString& databasePath, int limitMs);
    ~WriteTurn();  // the next in line goes
    WriteTurn(const WriteTurn&) = delete;
    WriteTurn& operator=(const WriteTurn&) = delete;

    // The operator's text when the database stays busy.
    static QString busyMessage(int limitMs);
    // The operator's text when something other than a file of its own sits where the queue goes.
    static QString notAFileMessage(const QString& queuePath);
    static QString pathFor(const QString& databasePath);

    // Told true when a station starts waiting behind others and false when the
    // wait ends, on the waiting thread (the screens show the hourglass meanwhile).
    using WaitNotice = std::function<void(bool waiting)>;
    static void setWaitNotice(WaitNotice notice);
    static const WaitNotice& waitNotice();

private:
    core::UniqueFd fd_;
    unsigned long long ticket_ = 0;
};

}  // namespace data::sqlite

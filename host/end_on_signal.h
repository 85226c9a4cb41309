#pragma once

// SIGTERM, SIGINT and SIGHUP (a shutdown, a logout, `kill`, Ctrl+C) end the
// host as its operator's close does: the screen closes, LibExit closes the
// database, and its log and shared memory go with the last connection. A
// signal handler may do next to nothing, so it only writes a byte to a pipe
// that the event loop watches; the end runs there, also under a modal screen.

#include <QObject>

#include <functional>

class QSocketNotifier;

class EndOnSignal : public QObject {
public:
    // `end` runs on the event loop once one of the signals has come. One at a time.
    explicit EndOnSignal(std::function<void()> end);
    ~EndOnSignal() override;  // the signals' own ends again
    EndOnSignal(const EndOnSignal&) = delete;
    EndOnSignal& operator=(const EndOnSignal&) = delete;

private:
    void signalled();

    std::function<void()> end_;
    QSocketNotifier* notifier_ = nullptr;
};

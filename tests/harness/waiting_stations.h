#pragma once

// The stations waiting for their write turn, counted as each starts to wait
// (the turn tells it on the waiting thread): a test waits until a station is
// in the queue, where a pause would only hope it got there.

#include "platform/data/sqlite/write_turn.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace testsupport {

class WaitingStations {
public:
    WaitingStations() : before_(data::sqlite::WriteTurn::waitNotice()) {
        data::sqlite::WriteTurn::setWaitNotice([this](bool waiting) {
            if (waiting) ++started_;
            if (before_) before_(waiting);
        });
    }
    ~WaitingStations() { data::sqlite::WriteTurn::setWaitNotice(before_); }
    WaitingStations(const WaitingStations&) = delete;
    WaitingStations& operator=(const WaitingStations&) = delete;

    // True once `count` stations have started to wait; false after ten seconds.
    bool reach(int count) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (started_ < count) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The stations that have started to wait so far.
    int count() const { return started_; }

private:
    data::sqlite::WriteTurn::WaitNotice before_;
    std::atomic<int> started_{0};
};

}  // namespace testsupport

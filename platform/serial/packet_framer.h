#pragma once

#include <QByteArray>
#include <vector>

namespace serial {

// Cuts a port's byte stream into packets between a start and a stop string.
//
// - Start and stop given: a packet is what lies between a start string and the
//   next stop string; bytes before a start string are dropped as noise.
// - Only a stop string: a packet is everything up to the next stop string.
// - Only a start string: a packet is what follows a start string up to the next
//   start string or the end of the bytes read so far, whichever comes first.
// - Neither: every read is one packet, as it arrived. A station without framing
//   strings still gets its readings, one per burst of the device.
// The strings themselves are never part of a packet; empty packets are dropped.
class PacketFramer {
public:
    void setStartString(QByteArray s) { start_ = std::move(s); }
    void setStopString(QByteArray s) { stop_ = std::move(s); }
    const QByteArray& startString() const { return start_; }
    const QByteArray& stopString() const { return stop_; }

    // Adds the bytes of one read and returns the packets they complete, in order.
    std::vector<QByteArray> feed(const QByteArray& bytes);
    // Drops a packet in the making (the port's input buffer was cleared).
    void clear() { buffer_.clear(); }
    const QByteArray& pending() const { return buffer_; }

    // A device that never sends a stop string cannot fill memory: past this
    // many waiting bytes the packet in the making is dropped.
    static constexpr qsizetype kMaxPending = 64 * 1024;

private:
    QByteArray start_;
    QByteArray stop_;
    QByteArray buffer_;
};

}  // namespace serial

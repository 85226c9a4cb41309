/*
 * Appends each read to a pending buffer and cuts the completed packets out of it, leaving an
 * unfinished packet buffered for the next feed; which of the start and stop strings are set
 * decides how the buffer is cut.
 */
#include "platform/serial/packet_framer.h"

namespace serial {

std::vector<QByteArray> PacketFramer::feed(const QByteArray& bytes) {
    std::vector<QByteArray> packets;
    buffer_ += bytes;
    auto emitPacket = [&](QByteArray p) {
        if (!p.isEmpty()) packets.push_back(std::move(p));
    };

    for (;;) {
        qsizetype begin = 0;
        if (!start_.isEmpty()) {
            const qsizetype s = buffer_.indexOf(start_);
            if (s < 0) {
                // keep a tail that may be the first bytes of a start string
                const qsizetype keep = qMin(buffer_.size(), start_.size() - 1);
                buffer_ = buffer_.right(keep);
                break;
            }
            buffer_.remove(0, s);
            begin = start_.size();
        }

        if (!stop_.isEmpty()) {
            const qsizetype e = buffer_.indexOf(stop_, begin);
            if (e < 0) break;
            emitPacket(buffer_.mid(begin, e - begin));
            buffer_.remove(0, e + stop_.size());
            continue;
        }

        if (!start_.isEmpty()) {
            const qsizetype next = buffer_.indexOf(start_, begin);
            if (next >= 0) {
                emitPacket(buffer_.mid(begin, next - begin));
                buffer_.remove(0, next);
                continue;
            }
        }
        emitPacket(buffer_.mid(begin));
        buffer_.clear();
        break;
    }

    // Checked only after cutting, so what gets dropped is an unfinished packet and never a
    // completed one.
    if (buffer_.size() > kMaxPending) buffer_.clear();
    return packets;
}

}  // namespace serial

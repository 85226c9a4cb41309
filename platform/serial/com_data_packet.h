#pragma once

#include "platform/serial/packet_framer.h"

#include <QObject>
#include <QString>
#include <functional>

namespace serial {

class ComPort;

// Turns what a port receives into packets between a start and a stop string
// (framing rules in packet_framer.h) and hands each one to OnPacket as text
// in the system's ANSI code page.
class ComDataPacket : public QObject {
public:
    explicit ComDataPacket(QObject* owner = nullptr, const QString& name = {});
    ~ComDataPacket() override;

    ComPort* GetComPort() const { return port_; }
    void SetComPort(ComPort* port);

    QString StartString() const;
    QString StopString() const;
    void SetStartString(const QString& s);
    void SetStopString(const QString& s);

    std::function<void(const QString& packet)> OnPacket;

private:
    friend class ComPort;
    std::vector<QByteArray> feed(const QByteArray& bytes) { return framer_.feed(bytes); }
    void reset() { framer_.clear(); }
    void portGone() { port_ = nullptr; }

    ComPort* port_ = nullptr;
    PacketFramer framer_;
};

}  // namespace serial

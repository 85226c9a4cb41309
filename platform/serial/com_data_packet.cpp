#include "platform/serial/com_data_packet.h"

#include "platform/core/codepage.h"
#include "platform/serial/com_port.h"

namespace serial {

ComDataPacket::ComDataPacket(QObject* owner, const QString& name) : QObject(owner) { setObjectName(name); }

ComDataPacket::~ComDataPacket() {
    if (port_) port_->detach(this);
}

void ComDataPacket::SetComPort(ComPort* port) {
    if (port == port_) return;
    if (port_) port_->detach(this);
    port_ = port;
    framer_.clear();
    if (port_) port_->attach(this);
}

QString ComDataPacket::StartString() const { return core::fromAnsi(framer_.startString()); }
QString ComDataPacket::StopString() const { return core::fromAnsi(framer_.stopString()); }

// A changed string starts framing afresh: a half packet cut by the old strings
// would not match the new ones.
void ComDataPacket::SetStartString(const QString& s) {
    const QByteArray bytes = core::toAnsi(s);
    if (bytes == framer_.startString()) return;
    framer_.setStartString(bytes);
    framer_.clear();
}

void ComDataPacket::SetStopString(const QString& s) {
    const QByteArray bytes = core::toAnsi(s);
    if (bytes == framer_.stopString()) return;
    framer_.setStopString(bytes);
    framer_.clear();
}

}  // namespace serial

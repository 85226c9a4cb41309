/*
 * A round light that mirrors a port's connectedChanged signal. SetComPort rebinds it and takes the
 * port's current state, and setLit repaints only when that state changes.
 */
#include "platform/serial/com_led.h"

#include "platform/serial/com_port.h"

#include <QPainter>

namespace serial {

ComLed::ComLed(QWidget* parent, const QString& name) : QWidget(parent) { setObjectName(name); }

void ComLed::SetComPort(ComPort* port) {
    if (port == port_) return;
    // Only the connectedChanged link is dropped. A destroyed handler from an earlier port stays
    // connected but does nothing, because it checks port_ against its own port.
    disconnect(connection_);
    port_ = port;
    if (port_) {
        connection_ = connect(port_, &ComPort::connectedChanged, this, &ComLed::setLit);
        // a port freed before the light must not leave it pointing nowhere
        connect(port_, &QObject::destroyed, this, [this, port] {
            if (port_ == port) {
                port_ = nullptr;
                setLit(false);
            }
        });
    }
    setLit(port_ && port_->Connected());
}

void ComLed::setLit(bool lit) {
    if (lit == lit_) return;
    lit_ = lit;
    update();
}

void ComLed::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The diameter leaves 2 pixels on each side of the smaller dimension; at the 20 by 20 size
    // hint the light is 16 across.
    const int d = qMin(width(), height()) - 4;
    const QRect r((width() - d) / 2, (height() - d) / 2, d, d);
    painter.setPen(QColor(40, 40, 40));
    painter.setBrush(lit_ ? QColor(0, 220, 0) : QColor(0, 80, 0));
    painter.drawEllipse(r);
}

}  // namespace serial

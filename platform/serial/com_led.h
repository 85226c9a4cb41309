#pragma once

#include <QWidget>

namespace serial {

class ComPort;

// A small round light that is lit while its port is connected.
class ComLed : public QWidget {
public:
    explicit ComLed(QWidget* parent = nullptr, const QString& name = {});

    void SetComPort(ComPort* port);
    ComPort* GetComPort() const { return port_; }
    bool Lit() const { return lit_; }

    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setLit(bool lit);

    ComPort* port_ = nullptr;
    QMetaObject::Connection connection_;
    bool lit_ = false;
};

}  // namespace serial

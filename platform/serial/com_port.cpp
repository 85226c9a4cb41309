#include "platform/serial/com_port.h"

#include "platform/core/codepage.h"
#include "platform/core/exception.h"
#include "platform/core/ini_file.h"
#include "platform/core/station.h"
#include "platform/serial/com_data_packet.h"
#include "platform/serial/setup_dialog.h"

#include <QFileInfo>
#include <QPointer>
#include <QSerialPort>
#include <QTimer>
#include <QtDebug>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace serial {

namespace {

std::function<void(const std::exception&)>& packetExceptionHandler() {
    static std::function<void(const std::exception&)> handler;
    return handler;
}

void reportHandlerException(const std::exception& e) {
    if (dynamic_cast<const core::Abort*>(&e)) return;
    if (auto& h = packetExceptionHandler()) {
        h(e);
        return;
    }
    qWarning("serial: packet handler failed: %s", e.what());
}

QSerialPort::DataBits toQt(DataBits b) { return static_cast<QSerialPort::DataBits>(static_cast<int>(b)); }

// Linux lines have no one-and-a-half stop bits; two is the nearest it offers.
QSerialPort::StopBits toQt(StopBits b) { return b == StopBits::One ? QSerialPort::OneStop : QSerialPort::TwoStop; }

QSerialPort::Parity toQt(Parity p) {
    switch (p) {
    case Parity::None: return QSerialPort::NoParity;
    case Parity::Odd: return QSerialPort::OddParity;
    case Parity::Even: return QSerialPort::EvenParity;
    case Parity::Mark: return QSerialPort::MarkParity;
    case Parity::Space: return QSerialPort::SpaceParity;
    }
    return QSerialPort::NoParity;
}

QSerialPort::FlowControl toQt(FlowControl f) {
    switch (f) {
    case FlowControl::Hardware: return QSerialPort::HardwareControl;
    case FlowControl::Software: return QSerialPort::SoftwareControl;
    case FlowControl::None:
    case FlowControl::Custom: return QSerialPort::NoFlowControl;
    }
    return QSerialPort::NoFlowControl;
}

// The device a port name stands for, or a reason why it is not one. The name
// comes from the database or a settings file: only a character device is
// ever opened, never a plain file or a path a row happens to spell. Missing
// tells a device that is simply not there (not plugged in yet) from one
// that can never be opened.
QString checkedDevice(const QString& portName, QString* reason, bool* missing = nullptr) {
    const QString path = ComPort::DevicePath(portName);
    struct stat st {};
    const bool absolute = QFileInfo(path).isAbsolute();
    if (!absolute || ::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (missing) *missing = absolute && (errno == ENOENT || errno == ENOTDIR);
        *reason = QString("o dispositivo %1 não existe").arg(path);
        return {};
    }
    if (!S_ISCHR(st.st_mode)) {
        *reason = QString("%1 não é um dispositivo serial").arg(path);
        return {};
    }
    return path;
}

// How often a lost port looks for its device again.
constexpr int kReopenIntervalMs = 500;

}  // namespace

void setPacketExceptionHandler(std::function<void(const std::exception&)> handler) {
    packetExceptionHandler() = std::move(handler);
}

ComPort::ComPort(QObject* owner, const QString& name)
    : QObject(owner), port_(new QSerialPort(this)), reopen_(new QTimer(this)) {
    setObjectName(name);
    connect(port_, &QSerialPort::readyRead, this, &ComPort::deliverPending);
    connect(port_, &QSerialPort::errorOccurred, this, &ComPort::portError);
    reopen_->setInterval(kReopenIntervalMs);
    connect(reopen_, &QTimer::timeout, this, &ComPort::reopenLost);
}

ComPort::~ComPort() {
    for (ComDataPacket* p : packets_) p->portGone();
    if (port_->isOpen()) port_->close();
}

QString ComPort::DevicePath(const QString& portName) {
    return core::StationSettings::current().devicePath(portName);
}

void ComPort::SetSettings(const PortSettings& s) {
    settings_ = s;
    applySettings();
}
void ComPort::SetPort(const QString& port) {
    if (port == settings_.port) return;
    // a new name is a new device: reopen on it when open
    const bool wasOpen = Connected();
    if (wasOpen) Close();
    settings_.port = port;
    if (wasOpen) Open();
}
void ComPort::SetBaudRate(BaudRate rate) { settings_.baudRate = rate; applySettings(); }
void ComPort::SetCustomBaudRate(int bitsPerSecond) { settings_.customBaudRate = bitsPerSecond; applySettings(); }
void ComPort::SetDataBits(DataBits bits) { settings_.dataBits = bits; applySettings(); }
void ComPort::SetStopBits(StopBits bits) { settings_.stopBits = bits; applySettings(); }
void ComPort::SetParity(Parity parity) { settings_.parity = parity; applySettings(); }
void ComPort::SetFlowControl(FlowControl flow) { settings_.flowControl = flow; applySettings(); }

// A speed the line driver refuses (a pseudo-terminal, a rate outside the
// standard list) is not worth failing an open over: the device answers or not.
void ComPort::applySettings() {
    port_->setBaudRate(settings_.speed());
    port_->setDataBits(toQt(settings_.dataBits));
    port_->setStopBits(toQt(settings_.stopBits));
    port_->setParity(toQt(settings_.parity));
    port_->setFlowControl(toQt(settings_.flowControl));
    port_->clearError();
}

bool ComPort::Connected() const { return port_->isOpen(); }

void ComPort::Open() {
    if (Connected()) return;
    if (OnBeforeOpen) OnBeforeOpen();
    QString reason;
    bool missing = false;
    const QString device = checkedDevice(settings_.port, &reason, &missing);
    if (device.isEmpty()) {
        // a reader plugged in later is waited for as one pulled out
        if (missing) setLost(true);
        throw core::Exception(QString("Não foi possível abrir a porta %1: %2.").arg(settings_.port, reason));
    }
    port_->setPortName(device);
    applySettings();
    if (!port_->open(QIODevice::ReadWrite)) {
        const QString why = port_->errorString();
        port_->clearError();
        throw core::Exception(QString("Não foi possível abrir a porta %1 (%2): %3.").arg(settings_.port, device, why));
    }
    // DTR and RTS stay low; a line without modem signals (a pseudo-terminal) refuses, which is fine
    port_->setDataTerminalReady(false);
    if (settings_.flowControl != FlowControl::Hardware) port_->setRequestToSend(false);
    port_->clearError();
    queue_.clear();
    for (ComDataPacket* p : packets_) p->reset();
    setLost(false);
    emit connectedChanged(true);
    if (OnAfterOpen) OnAfterOpen();
}

void ComPort::Close() {
    setLost(false);
    closePort();
}

void ComPort::closePort() {
    if (!Connected()) return;
    port_->close();
    port_->clearError();
    queue_.clear();
    for (ComDataPacket* p : packets_) p->reset();
    emit connectedChanged(false);
    if (OnAfterClose) OnAfterClose();
}

void ComPort::ClearBuffer(bool input, bool output) {
    if (!Connected()) return;
    if (input) {
        port_->clear(QSerialPort::Input);
        port_->readAll();
        queue_.clear();
        for (ComDataPacket* p : packets_) p->reset();
    }
    if (output) port_->clear(QSerialPort::Output);
    port_->clearError();
}

void ComPort::Write(const QByteArray& bytes) {
    if (!Connected()) throw core::Exception(QString("A porta %1 não está aberta.").arg(settings_.port));
    port_->write(bytes);
}

void ComPort::StoreSettings(const QString& iniPath) const {
    core::IniFile ini(iniPath);
    ini.load();
    storeSettings(ini, objectName(), settings_);
    ini.save();
}

void ComPort::LoadSettings(const QString& iniPath) {
    core::IniFile ini(iniPath);
    if (!ini.load()) return;
    PortSettings s = settings_;
    loadSettings(ini, objectName(), s);
    if (s.port != settings_.port) SetPort(s.port);
    SetSettings(s);
}

bool ComPort::ShowSetupDialog() {
    SetupDialog dialog(settings_);
    if (!SetupDialog::run(dialog)) return false;
    const PortSettings s = dialog.settings();
    SetPort(s.port);
    SetSettings(s);
    return true;
}

void ComPort::attach(ComDataPacket* packet) {
    if (std::find(packets_.begin(), packets_.end(), packet) == packets_.end()) packets_.push_back(packet);
}

void ComPort::detach(ComDataPacket* packet) {
    packets_.erase(std::remove(packets_.begin(), packets_.end(), packet), packets_.end());
    dropQueued(packet);
}

void ComPort::dropQueued(const ComDataPacket* packet) {
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const Queued& q) { return q.packet == packet; }),
                 queue_.end());
}

// Runs on every read of the port. While a handler of this port is running the
// call returns at once and the bytes stay in the port's buffer: the loop of the
// outer call picks them up when the handler returns, so packets never overtake
// one another and a handler never runs inside itself.
void ComPort::deliverPending() {
    if (delivering_) return;
    delivering_ = true;
    QPointer<ComPort> self(this);
    for (;;) {
        if (queue_.empty()) {
            if (!Connected() || port_->bytesAvailable() <= 0) break;
            const QByteArray chunk = port_->readAll();
            for (ComDataPacket* p : packets_)
                for (QByteArray& packet : p->feed(chunk)) queue_.push_back({p, std::move(packet)});
            continue;
        }
        Queued next = std::move(queue_.front());
        queue_.pop_front();
        if (!next.packet->OnPacket) continue;
        const auto handler = next.packet->OnPacket;  // the handler may rebind or drop it
        try {
            handler(core::fromAnsi(next.bytes));
        } catch (const std::exception& e) {
            reportHandlerException(e);
        } catch (...) {
            qWarning("serial: packet handler failed");
        }
        if (!self) return;
    }
    delivering_ = false;
}

// A device that goes away (a USB adapter pulled out, the far end of a
// pseudo-terminal closed) hangs the line up: reads fail, or end at once with
// nothing, on every turn of the loop. The port closes, so the indicator goes
// dark, and waits for the device; other errors are left to the next operation.
void ComPort::portError() {
    const auto error = port_->error();
    if ((error != QSerialPort::ResourceError && error != QSerialPort::ReadError) || !Connected()) return;
    closePort();
    setLost(true);
}

void ComPort::setLost(bool lost) {
    if (lost == lost_) return;
    lost_ = lost;
    if (lost)
        reopen_->start();
    else
        reopen_->stop();
    emit lostChanged(lost);
}

// A device not there yet is not worth an open; one that is there but refuses
// (its node not yet ready, held by another program) is tried again next round.
void ComPort::reopenLost() {
    QString reason;
    if (!lost_ || checkedDevice(settings_.port, &reason).isEmpty()) return;
    try {
        Open();
    } catch (const std::exception&) {
        // still lost: the next round tries again
    }
}

bool portAvailable(const QString& portName) {
    QString reason;
    const QString device = checkedDevice(portName, &reason);
    if (device.isEmpty()) return false;
    QSerialPort probe;
    probe.setPortName(device);
    if (!probe.open(QIODevice::ReadWrite)) return false;
    probe.close();
    return true;
}

}  // namespace serial

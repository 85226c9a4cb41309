#pragma once

#include "platform/serial/port_settings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <deque>
#include <exception>
#include <functional>
#include <vector>

class QSerialPort;
class QTimer;

namespace serial {

class ComDataPacket;

// A serial port of the station, driven on the user-interface thread: the
// port's descriptor is watched by the event loop, no thread of our own.
//
// The port name is a Windows name ("COM3") mapped to a device through the
// station's [Devices] settings; only a character device is ever opened.
//
// Packets reach the handlers of the packet components bound to the port one
// at a time: while a handler of this port runs (also while a modal dialog it
// opened is up) further bytes wait, and are framed and delivered in order
// after it returns. Another port, or the keyboard, may still run meanwhile.
//
// A device that goes away while open (a USB adapter pulled out, the other end
// of a pseudo-terminal closed) leaves the port lost: closed, and opened again
// by itself as soon as the device is back. A device that is not there when
// the port is opened (not plugged in yet) is waited for in the same way.
// Close() ends the wait.
class ComPort : public QObject {
    Q_OBJECT
public:
    // The name is the object name, which is also the section of the settings file.
    explicit ComPort(QObject* owner = nullptr, const QString& name = {});
    ~ComPort() override;

    const PortSettings& Settings() const { return settings_; }
    // Each change reaches an open port at once.
    void SetSettings(const PortSettings& s);
    void SetPort(const QString& port);
    void SetBaudRate(BaudRate rate);
    void SetCustomBaudRate(int bitsPerSecond);
    void SetDataBits(DataBits bits);
    void SetStopBits(StopBits bits);
    void SetParity(Parity parity);
    void SetFlowControl(FlowControl flow);

    // Raises core::Exception naming the port and the reason when it cannot open;
    // when its device does not exist, the port also waits for it (Lost()).
    void Open();
    void Close();
    bool Connected() const;
    // The port waits for its device: the device went away while the port was
    // open, or was missing when it was opened.
    bool Lost() const { return lost_; }
    // Drops what was received and not yet delivered, and what waits to be sent.
    void ClearBuffer(bool input, bool output);
    // Sends bytes as they are; raises when the port is closed.
    void Write(const QByteArray& bytes);

    // The settings file holds a section named after the port (see port_settings.h).
    // Store keeps the file's other sections and raises when it cannot write;
    // Load keeps the current value of anything the file lacks.
    void StoreSettings(const QString& iniPath) const;
    void LoadSettings(const QString& iniPath);

    // The set-up dialog on the current settings; true (and the settings taken)
    // when the user confirms it.
    bool ShowSetupDialog();

    // The device the port name stands for on this station.
    static QString DevicePath(const QString& portName);

    std::function<void()> OnBeforeOpen;
    std::function<void()> OnAfterOpen;
    std::function<void()> OnAfterClose;

signals:
    void connectedChanged(bool connected);
    void lostChanged(bool lost);

private:
    friend class ComDataPacket;
    void attach(ComDataPacket* packet);
    void detach(ComDataPacket* packet);
    void dropQueued(const ComDataPacket* packet);
    void applySettings();
    void deliverPending();
    void portError();
    void closePort();
    void setLost(bool lost);
    void reopenLost();

    PortSettings settings_;
    QSerialPort* port_;
    std::vector<ComDataPacket*> packets_;
    struct Queued { ComDataPacket* packet; QByteArray bytes; };
    std::deque<Queued> queue_;
    bool delivering_ = false;
    bool lost_ = false;
    QTimer* reopen_;
};

// Opens the port's device for reading and writing, exclusively, and closes it
// at once: false when it does not exist, is not a serial device, or another
// program holds it.
bool portAvailable(const QString& portName);

// Where an exception from a packet handler goes (a handler should catch its
// own; this is the last guard so none crosses the event loop). The default
// drops core::Abort and logs anything else.
void setPacketExceptionHandler(std::function<void(const std::exception&)> handler);

}  // namespace serial

#pragma once

// A pseudo-terminal pair standing in for a reader on a serial line: the test
// writes the device's bytes on the master side, the port under test opens the
// slave device. Also gives the station a [Devices] map naming the slave.

#include "platform/core/station.h"
#include "platform/serial/com_port.h"

#include <QByteArray>
#include <QFile>
#include <QSerialPort>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <stdlib.h>
#include <unistd.h>

namespace testsupport {

// The device of a port under test: its readyRead comes after the port has
// taken and framed the bytes; while a handler of the port runs, the bytes that
// arrive stay in it (bytesAvailable) and it signals nothing.
inline QSerialPort* deviceOf(const serial::ComPort& port) {
    return port.findChild<QSerialPort*>();
}

// Waits until a port whose handler is running holds `count` bytes it has not read.
inline bool waitHeld(const serial::ComPort& port, qint64 count, int timeoutMs = 10000) {
    return QTest::qWaitFor([&] { return deviceOf(port)->bytesAvailable() >= count; }, timeoutMs);
}

class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        slave_ = QString::fromLocal8Bit(::ptsname(master_));
    }
    ~PseudoTerminal() {
        if (master_ >= 0) ::close(master_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const QString& slavePath() const { return slave_; }

    // What the device sends.
    void send(const QByteArray& bytes) const {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0) throw std::runtime_error("write to pseudo-terminal failed");
            done += n;
        }
    }

    // What the device sends, returning once `port` has read it: true, or false
    // when it has not within the time-out. Where a wait stood for "a while".
    bool sendRead(const QByteArray& bytes, const serial::ComPort& port, int timeoutMs = 10000) const {
        QSignalSpy read(deviceOf(port), &QSerialPort::readyRead);
        send(bytes);
        return read.wait(timeoutMs);
    }

    // What the port sent to the device, waiting up to the time-out for it.
    QByteArray received(int timeoutMs = 1000) const {
        QByteArray out;
        const int flags = ::fcntl(master_, F_GETFL);
        ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
        (void)QTest::qWaitFor(
            [&] {
                char buf[256];
                const ssize_t n = ::read(master_, buf, sizeof buf);
                if (n > 0) out.append(buf, n);
                return !out.isEmpty();
            },
            timeoutMs);
        ::fcntl(master_, F_SETFL, flags);
        return out;
    }

private:
    int master_ = -1;
    QString slave_;
};

// A reader that can be pulled out and plugged in again. The station's map names
// a link that follows the pseudo-terminal of the moment, as a udev name follows
// a USB adapter: pulled out, the device's end closes and the name goes.
class PluggableReader {
public:
    explicit PluggableReader(const QString& linkPath) : link_(linkPath) { plugIn(); }

    const QString& devicePath() const { return link_; }
    const PseudoTerminal& device() const { return *pty_; }

    void pullOut() {
        pty_.reset();
        QFile::remove(link_);
    }
    void plugIn() {
        pty_ = std::make_unique<PseudoTerminal>();
        QFile::remove(link_);
        if (!QFile::link(pty_->slavePath(), link_)) throw std::runtime_error("cannot link the pseudo-terminal");
    }

private:
    QString link_;
    std::unique_ptr<PseudoTerminal> pty_;
};

// Writes an owner-only station settings file with these [Devices] lines and
// makes it the process's station settings.
inline void useStationDevices(const QString& iniPath, const QString& devicesLines) {
    QFile f(iniPath);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(("[Devices]\n" + devicesLines + "\n").toUtf8());
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ::setenv("ZELTA_STATION_INI", QFile::encodeName(iniPath).constData(), 1);
    core::StationSettings::reload();
}

}  // namespace testsupport

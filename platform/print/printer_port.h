#pragma once

// The printer-port transport of the label and file printers. A port is opened
// by name, written and closed:
// - "TSPRN" (exact case), and "PRN" where the caller treats it so, is the
//   default printer: one job per opening, handed on close to the station's
//   default-printer command on its standard input;
// - a Windows port name ("COM1", "LPT2", "PRN" as a device) is the device the
//   station maps it to;
// - any other name is a file opened for writing, created or truncated.
// Every failure raises core::Exception naming the port and the system's reason.

#include "platform/core/station.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace print {

// What is written decides the code page and the line ends.
enum class Output {
    ZplLabel,         // UTF-8 text, CR LF after each line
    FixedWidthLabel,  // ANSI code page, CR LF after each line
    GrfFile,          // UTF-8 exactly as stored, no line end
};

// "PRN" is the default printer for some callers and a device for others.
enum class PrnName { Device, DefaultPrinter };

struct PortTarget {
    enum class Kind { DefaultPrinter, File };
    Kind kind = Kind::File;
    QString path;  // the file or device; empty for the default printer
};

// Where a port name leads on this station.
PortTarget resolvePort(const QString& portName, PrnName prn, const core::StationSettings& settings);

// A command line split into program and arguments the way a POSIX shell
// quotes words ('...', "...", backslash), without expanding anything: the
// command is run directly, never through a shell. Nullopt when a quote is open.
std::optional<QStringList> splitCommandLine(const QString& command);

class PrinterPort {
public:
    // Opens the port; raises when it cannot be opened.
    PrinterPort(const QString& portName, Output output, PrnName prn = PrnName::Device);
    PrinterPort(const QString& portName, Output output, PrnName prn, const core::StationSettings& settings);
    // Closes a port still open. A default-printer job that was never closed
    // is dropped: a failure half-way must not print half a label.
    ~PrinterPort();

    PrinterPort(const PrinterPort&) = delete;
    PrinterPort& operator=(const PrinterPort&) = delete;

    // A line in the output's code page followed by CR LF.
    void writeLine(const QString& line);
    // Text in the output's code page, without a line end.
    void write(const QString& text);
    // Bytes as they are.
    void writeBytes(const QByteArray& bytes);
    // Closes the file, or runs the default printer's job and waits for it.
    void close();

    const QString& portName() const { return portName_; }
    bool isDefaultPrinter() const;

    // The job runner waits this long for the default-printer command.
    static constexpr int jobTimeoutMs = 120000;

private:
    QByteArray encode(const QString& text) const;
    void runJob();
    [[noreturn]] void fail(const QString& action, const QString& reason) const;

    QString portName_;
    Output output_;
    PortTarget target_;
    QString command_;
    int fd_ = -1;
    QByteArray job_;
    bool open_ = false;
};

}  // namespace print

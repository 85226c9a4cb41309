/*
 * Opens a printer port by name and writes text to it, either straight to a device or file, or
 * through a command that runs at close for the default printer. resolvePort picks the target from
 * the name and the station settings. The constructor either checks the default printer's command
 * or opens the file descriptor. write and writeLine encode the text and pass it to writeBytes,
 * which for the default printer only collects it in job_. close then either runs the collected job
 * through runJob or closes the descriptor, and every failure goes through fail.
 */
#include "platform/print/printer_port.h"

#include "platform/core/codepage.h"
#include "platform/core/exception.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

namespace print {

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool isDefaultPrinterName(const QString& name, PrnName prn) {
    // "TSPRN" always means the default printer; "PRN" does only when prn is DefaultPrinter. Both
    // are matched exactly, case included.
    if (name == "TSPRN") return true;
    return prn == PrnName::DefaultPrinter && name == "PRN";
}

}  // namespace

// Splits a command into words as a shell would quote them, with no expansion. Returns nullopt for
// an unclosed quote or a trailing backslash.
std::optional<QStringList> splitCommandLine(const QString& command) {
    QStringList words;
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command[i];
        // Inside single quotes everything is literal up to the next quote: a'b c'd gives the one
        // word "ab cd".
        if (c == '\'') {
            const qsizetype end = command.indexOf('\'', i + 1);
            if (end < 0) return std::nullopt;
            word += command.mid(i + 1, end - i - 1);
            i = end;
            inWord = true;
        } else if (c == '"') {
            qsizetype j = i + 1;
            for (; j < command.size() && command[j] != '"'; ++j) {
                // Inside double quotes a backslash escapes only ", \, $ and `. Before any other
                // character it stays, so "a\nb" keeps its backslash.
                if (command[j] == '\\' && j + 1 < command.size() && QString("\"\\$`").contains(command[j + 1])) ++j;
                word += command[j];
            }
            if (j >= command.size()) return std::nullopt;
            i = j;
            inWord = true;
        } else if (c == '\\') {
            if (++i >= command.size()) return std::nullopt;
            word += command[i];
            inWord = true;
        } else if (c.isSpace()) {
            // Whitespace ends a word. inWord lets a quoted empty word such as '' still become an
            // empty argument.
            if (inWord) words << std::exchange(word, {});
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words << word;
    return words;
}

PortTarget resolvePort(const QString& portName, PrnName prn, const core::StationSettings& settings) {
    if (isDefaultPrinterName(portName, prn)) return {PortTarget::Kind::DefaultPrinter, {}};
    // PRN as a device is the first parallel port, unless the station maps it.
    if (portName.trimmed().compare("PRN", Qt::CaseInsensitive) == 0 && !settings.ini().contains("Devices", "PRN"))
        return {PortTarget::Kind::File, settings.devicePath("LPT1")};
    // Any other name goes through the station's device path. A name with no path gives an empty
    // path, which the constructor reports.
    return {PortTarget::Kind::File, settings.devicePath(portName)};
}

PrinterPort::PrinterPort(const QString& portName, Output output, PrnName prn)
    : PrinterPort(portName, output, prn, core::StationSettings::current()) {}

PrinterPort::PrinterPort(const QString& portName, Output output, PrnName prn, const core::StationSettings& settings)
    : portName_(portName), output_(output), target_(resolvePort(portName, prn, settings)) {
    // No file is opened for the default printer. The command is checked here, so a missing program
    // fails when the port opens, not when it closes.
    if (target_.kind == PortTarget::Kind::DefaultPrinter) {
        command_ = settings.defaultPrinterCommand();
        const auto args = splitCommandLine(command_);
        if (!args) fail("abrir a porta", QString("o comando da impressora padrão %1 tem aspas sem fecho").arg(command_));
        if (args->isEmpty()) fail("abrir a porta", "o comando da impressora padrão está vazio");
        const QString program = args->first();
        // A program with '/' is checked as a file; a bare name is searched for on the PATH.
        const bool found = program.contains('/') ? QFileInfo(program).isExecutable()
                                                 : !QStandardPaths::findExecutable(program).isEmpty();
        if (!found) fail("abrir a porta", QString("o comando da impressora padrão %1 não foi encontrado").arg(program));
        open_ = true;
        return;
    }
    // An empty path is reported with the system's text for ENOENT.
    if (target_.path.isEmpty()) fail("abrir a porta", systemReason(ENOENT));
    // No controlling terminal: a serial port is written, never adopted.
    const QByteArray path = QFile::encodeName(target_.path);
    do {
        // O_CREAT and O_TRUNC make or empty a plain file target. The open is retried while a
        // signal interrupts it.
        fd_ = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0600);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) fail("abrir a porta", systemReason(errno));
    open_ = true;
}

PrinterPort::~PrinterPort() {
    if (fd_ >= 0) ::close(fd_);
}

bool PrinterPort::isDefaultPrinter() const { return target_.kind == PortTarget::Kind::DefaultPrinter; }

QByteArray PrinterPort::encode(const QString& text) const {
    // The default printer is driven as a text device in the ANSI code page.
    if (isDefaultPrinter() || output_ == Output::FixedWidthLabel) return core::toAnsi(text);
    return text.toUtf8();
}

// Lines end in CR LF.
void PrinterPort::writeLine(const QString& line) { writeBytes(encode(line) + "\r\n"); }

void PrinterPort::write(const QString& text) { writeBytes(encode(text)); }

void PrinterPort::writeBytes(const QByteArray& bytes) {
    if (!open_) fail("escrever na porta", "a porta já foi fechada");
    if (isDefaultPrinter()) {
        // The default printer's bytes stay in memory until close runs the job.
        job_.append(bytes);
        return;
    }
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    // Loops over partial writes, moving past the n bytes written each time and retrying on EINTR.
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("escrever na porta", systemReason(errno));
        }
        p += n;
        left -= n;
    }
}

void PrinterPort::close() {
    if (!open_) return;
    // open_ is cleared first, so a failing close is not repeated and later writes fail with
    // "already closed".
    open_ = false;
    if (isDefaultPrinter()) {
        runJob();
        return;
    }
    const int fd = fd_;
    // fd_ is cleared before the close, so the destructor does not close the descriptor again even
    // when fail throws.
    fd_ = -1;
    // close() is where a network file reports a failed write; EINTR still closed it.
    if (::close(fd) != 0 && errno != EINTR) fail("fechar a porta", systemReason(errno));
}

void PrinterPort::runJob() {
    // job_ is emptied up front, whatever the job's outcome.
    const QByteArray job = std::exchange(job_, {});
    // The constructor already checked that this command splits into at least one word.
    QStringList args = *splitCommandLine(command_);
    const QString program = args.takeFirst();
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, args);
    if (!process.waitForStarted())
        fail("imprimir na porta", QString("o comando %1 não pôde ser iniciado: %2").arg(command_, process.errorString()));
    process.write(job);
    process.closeWriteChannel();
    // Waits jobTimeoutMs; a job that runs past it is killed and reaped before the throw.
    if (!process.waitForFinished(jobTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        fail("imprimir na porta", QString("o comando %1 não terminou a tempo").arg(command_));
    }
    if (process.exitStatus() != QProcess::NormalExit)
        fail("imprimir na porta", QString("o comando %1 foi interrompido").arg(command_));
    if (process.exitCode() != 0) {
        // The command's error output, when it has any, is added to the reason.
        const QString detail = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        QString reason = QString("o comando %1 terminou com o código %2").arg(command_).arg(process.exitCode());
        if (!detail.isEmpty()) reason += ": " + detail;
        fail("imprimir na porta", reason);
    }
}

void PrinterPort::fail(const QString& action, const QString& reason) const {
    const QString where = isDefaultPrinter() ? QString("impressora padrão") : target_.path;
    // When the resolved place equals the port name it is shown once. For a port /dev/lp0 whose
    // path is /dev/lp0 the message reads "Não foi possível escrever na porta /dev/lp0: …".
    if (where == portName_)
        throw core::Exception(QString("Não foi possível %1 %2: %3").arg(action, portName_, reason));
    throw core::Exception(QString("Não foi possível %1 %2 (%3): %4").arg(action, portName_, where, reason));
}

}  // namespace print

/*
 * Tests PrinterPort, port-name resolution and command-line splitting, each against station
 * settings read from an owner-only ini file in a temporary folder. A port name either resolves
 * through the [Devices] map to a file or device, or goes to the default printer, whose [Printing]
 * command receives the job on its standard input. `recordingPrinter` makes that command a shell
 * line that appends each job plus an END marker to a file, so a test can count jobs and tell
 * whether any job was handed over at all. File ports are checked for bytes, line ends, truncation
 * and mode. The default printer gets a job only on `close()`, and every failure raises a
 * core::Exception whose message `messageOf` captures.
 */
#include "platform/core/exception.h"
#include "platform/core/station.h"
#include "platform/print/printer_port.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using print::Output;
using print::PrinterPort;
using print::PrnName;
using testing::AllOf;
using testing::HasSubstr;

namespace {

// The settings file is written first and then narrowed to owner read/write only.
QString writeOwnerOnly(const testsupport::TempDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.write(name, text);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

core::StationSettings settingsWith(const testsupport::TempDir& dir, const QByteArray& text) {
    return core::StationSettings(writeOwnerOnly(dir, "station.ini", text));
}

// A station whose default printer appends every job to `out`, followed by a marker.
core::StationSettings recordingPrinter(const testsupport::TempDir& dir, const QString& out) {
    return settingsWith(dir, ("[Printing]\nDefaultPrinterCommand=sh -c 'cat >> \"" + out +
                              "\"; echo END >> \"" + out + "\"'\n").toUtf8());
}

// The "<missing>" marker lets a test tell a file that was never created apart from one that is
// empty.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

// Returns the message of a core::Exception thrown by the action, or "<no exception>" so a
// substring matcher fails with a readable value; other exception types propagate.
std::string messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const core::Exception& e) {
        return e.message().toStdString();
    }
    return "<no exception>";
}

}  // namespace

TEST(PrinterPort, FilePortsGetEachOutputsBytesAndLineEnds) {
    testsupport::TempDir dir;
    const core::StationSettings settings = settingsWith(dir, "");
    struct Case {
        Output output;
        std::vector<QString> lines;  // written with writeLine
        QString text;                // then written with write
        QByteArray expected;
    };
    // writeLine appends CR LF after each line even when the line already holds CR LF inside it,
    // while write adds nothing. The expected bytes show how each Output kind encodes the same
    // accented text differently.
    const Case cases[] = {
        {Output::ZplLabel, {"^XA^FDAção 10^FS^XZ"}, {}, "^XA^FDA\xC3\xA7\xC3\xA3o 10^FS^XZ\r\n"},
        {Output::ZplLabel, {"^XA\r\n^FD€^FS\r\n^XZ"}, {}, "^XA\r\n^FD\xE2\x82\xAC^FS\r\n^XZ\r\n"},
        {Output::FixedWidthLabel, {"LOTE 12  AÇÃO", "€ 1,50"}, {}, "LOTE 12  A\xC7\xC3O\r\n\x80 1,50\r\n"},
        {Output::GrfFile, {}, "~DGR:LOGO.GRF,4,1,\nFFçA", "~DGR:LOGO.GRF,4,1,\nFF\xC3\xA7" "A"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each file starts with longer content, so an exact match proves the port truncates
        // instead of overwriting in place.
        const QString path = dir.write(QString("port%1.prn").arg(n++), "old content that is longer than the new");
        PrinterPort port(path, c.output, PrnName::Device, settings);
        EXPECT_FALSE(port.isDefaultPrinter());
        for (const auto& line : c.lines) port.writeLine(line);
        if (!c.text.isEmpty()) port.write(c.text);
        port.close();
        EXPECT_EQ(readAll(path), c.expected) << path.toStdString();
    }
    const QString label = dir.file("new-label.prn");
    PrinterPort(label, Output::ZplLabel, PrnName::Device, settings).writeLine("^XA^XZ");
    // A temporary port that is never closed still leaves the new file, which is created with mode
    // 0600.
    EXPECT_EQ(testsupport::modeOf(label), 0600);
}

TEST(PrinterPort, PortNamesResolveThroughTheDeviceMap) {
    testsupport::TempDir dir;
    const core::StationSettings settings =
        settingsWith(dir, "[Devices]\nCOM2=/dev/ttyUSB1\nlpt1=/dev/usb/lp7\n");
    using Kind = print::PortTarget::Kind;
    struct Case { const char* port; PrnName prn; Kind kind; const char* path; };
    // Upper-case TSPRN is the default printer whatever the PrnName, lower-case tsprn is a relative
    // file, and PRN means the default printer only with PrnName::DefaultPrinter, otherwise LPT1's
    // device. Map keys match case-insensitively ("lpt1" serves LPT1 and PRN). Unmapped COMn and
    // LPTn fall back to numbered devices, as com1 and LPT3 show, and absolute paths pass through.
    const Case cases[] = {
        {"TSPRN", PrnName::Device, Kind::DefaultPrinter, ""},
        {"TSPRN", PrnName::DefaultPrinter, Kind::DefaultPrinter, ""},
        {"tsprn", PrnName::Device, Kind::File, "tsprn"},
        {"PRN", PrnName::DefaultPrinter, Kind::DefaultPrinter, ""},
        {"PRN", PrnName::Device, Kind::File, "/dev/usb/lp7"},
        {"prn", PrnName::DefaultPrinter, Kind::File, "/dev/usb/lp7"},
        {"COM2", PrnName::Device, Kind::File, "/dev/ttyUSB1"},
        {"com1", PrnName::Device, Kind::File, "/dev/ttyS0"},
        {"LPT1", PrnName::Device, Kind::File, "/dev/usb/lp7"},
        {"LPT3", PrnName::Device, Kind::File, "/dev/usb/lp2"},
        {"/srv/labels/zebra1.prn", PrnName::Device, Kind::File, "/srv/labels/zebra1.prn"},
    };
    for (const auto& c : cases) {
        const auto target = print::resolvePort(c.port, c.prn, settings);
        EXPECT_EQ(target.kind, c.kind) << c.port;
        EXPECT_EQ(target.path, c.path) << c.port;
    }
    // a station that maps PRN itself
    testsupport::TempDir other;
    // A PRN entry in the station's own map takes precedence over the LPT1 device.
    EXPECT_EQ(print::resolvePort("PRN", PrnName::Device, settingsWith(other, "[Devices]\nPRN=/dev/usb/lp3\n")).path,
              "/dev/usb/lp3");
}

TEST(PrinterPort, MappedSerialPortReceivesTheLabel) {
    // A pseudo-terminal pair: its slave side is mapped as COM3 and the label is read back from the
    // master side.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const QString slave = QString::fromLocal8Bit(ptsname(master));
    // raw, so the terminal does not add its own CR to the line end
    const int keep = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(keep, 0);
    termios t{};
    tcgetattr(keep, &t);
    cfmakeraw(&t);
    tcsetattr(keep, TCSANOW, &t);

    testsupport::TempDir dir;
    const core::StationSettings settings = settingsWith(dir, ("[Devices]\nCOM3=" + slave + "\n").toUtf8());
    PrinterPort port("COM3", Output::ZplLabel, PrnName::Device, settings);
    port.writeLine("^XA^XZ");
    port.close();

    QByteArray got;
    char buffer[64];
    // Eight bytes is the length of "^XA^XZ" plus CR LF; reads repeat because the terminal may
    // deliver the bytes in pieces.
    while (got.size() < 8) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        ASSERT_GT(n, 0);
        got.append(buffer, n);
    }
    EXPECT_EQ(got, "^XA^XZ\r\n");
    ::close(keep);
    ::close(master);
}

// Two openings give two jobs, each followed by the END marker. The GRF job gets no CR LF, because
// write adds none.
TEST(PrinterPort, DefaultPrinterGetsOneJobPerOpeningOnItsCommandsInput) {
    testsupport::TempDir dir;
    const QString out = dir.file("jobs.txt");
    const core::StationSettings settings = recordingPrinter(dir, out);
    {
        PrinterPort port("TSPRN", Output::ZplLabel, PrnName::Device, settings);
        EXPECT_TRUE(port.isDefaultPrinter());
        port.writeLine("^XA^FDAção^FS^XZ");
        EXPECT_EQ(readAll(out), "<missing>") << "the job is handed over when the port closes";
        port.close();
    }
    {
        // PRN with PrnName::DefaultPrinter reaches the same command as TSPRN.
        PrinterPort port("PRN", Output::GrfFile, PrnName::DefaultPrinter, settings);
        port.write("~DGR:A.GRF,2,1,\nFF");
        port.close();
    }
    // the default printer is a text device in the ANSI code page
    EXPECT_EQ(readAll(out), "^XA^FDA\xE7\xE3o^FS^XZ\r\nEND\n~DGR:A.GRF,2,1,\nFFEND\n");
}

TEST(PrinterPort, DefaultPrinterJobLeftOpenByAFailureIsNotPrinted) {
    testsupport::TempDir dir;
    const QString out = dir.file("jobs.txt");
    const core::StationSettings settings = recordingPrinter(dir, out);
    {
        // The port is dropped without close(); because the recording command would create the file
        // as soon as it ran, the missing file shows the command never ran.
        PrinterPort port("TSPRN", Output::FixedWidthLabel, PrnName::Device, settings);
        port.writeLine("half a label");
    }
    EXPECT_EQ(readAll(out), "<missing>");
}

TEST(PrinterPort, CurrentStationSettingsNameTheDefaultPrinter) {
    testsupport::TempDir dir;
    const QString out = dir.file("job.txt");
    const QString ini = writeOwnerOnly(
        dir, "station.ini", ("[Printing]\nDefaultPrinterCommand=sh -c 'cat > \"" + out + "\"'\n").toUtf8());
    // The constructor without settings uses the current station settings, which come from the file
    // named by this environment variable; reload() is called after setting it and again after
    // restoring it.
    const QByteArray previous = qgetenv("ZELTA_STATION_INI");
    qputenv("ZELTA_STATION_INI", ini.toLocal8Bit());
    core::StationSettings::reload();
    {
        PrinterPort port("TSPRN", Output::ZplLabel);
        port.writeLine("^XA^XZ");
        port.close();
    }
    qputenv("ZELTA_STATION_INI", previous);
    core::StationSettings::reload();
    EXPECT_EQ(readAll(out), "^XA^XZ\r\n");
}

TEST(PrinterPort, FailuresNameThePortAndTheReason) {
    testsupport::TempDir dir;
    // The command drains its input before failing, so the failure reported is its exit status 3
    // and stderr text, both of which must appear with the port name.
    const core::StationSettings failing = settingsWith(
        dir, "[Printing]\nDefaultPrinterCommand=sh -c 'cat > /dev/null; echo no default destination >&2; exit 3'\n");
    EXPECT_THAT(messageOf([&] {
                    PrinterPort port("TSPRN", Output::ZplLabel, PrnName::Device, failing);
                    port.writeLine("^XA^XZ");
                    port.close();
                }),
                AllOf(HasSubstr("TSPRN"), HasSubstr("3"), HasSubstr("no default destination")));

    testsupport::TempDir other;
    const core::StationSettings missing =
        settingsWith(other, "[Printing]\nDefaultPrinterCommand=/nonexistent/bin/lp -o raw\n");
    // With a command that does not exist, constructing the port is enough to throw, before
    // anything is written.
    EXPECT_THAT(messageOf([&] { PrinterPort port("TSPRN", Output::ZplLabel, PrnName::Device, missing); }),
                AllOf(HasSubstr("TSPRN"), HasSubstr("/nonexistent/bin/lp")));

    const QString noFolder = dir.file("missing/label.prn");
    // File ports open when constructed: a missing folder or a directory path fails there with the
    // system's error text.
    EXPECT_THAT(messageOf([&] { PrinterPort port(noFolder, Output::ZplLabel, PrnName::Device, failing); }),
                AllOf(HasSubstr(noFolder.toStdString()), HasSubstr("No such file or directory")));

    EXPECT_THAT(messageOf([&] { PrinterPort port(dir.path(), Output::GrfFile, PrnName::Device, failing); }),
                AllOf(HasSubstr(dir.path().toStdString()), HasSubstr("Is a directory")));

    // a mapped name is reported with the device it leads to
    testsupport::TempDir third;
    const core::StationSettings mapped =
        settingsWith(third, ("[Devices]\nLPT2=" + third.file("none/lp1") + "\n").toUtf8());
    // A mapped name is reported together with the device it resolves to.
    EXPECT_THAT(messageOf([&] { PrinterPort port("LPT2", Output::FixedWidthLabel, PrnName::Device, mapped); }),
                AllOf(HasSubstr("LPT2"), HasSubstr("none/lp1"), HasSubstr("No such file")));

    const QString full = "/dev/full";
    // /dev/full opens but refuses writes with "No space left", so this covers a failure while
    // writing rather than while opening; the check is skipped where the device does not exist.
    if (QFile::exists(full)) {
        EXPECT_THAT(messageOf([&] {
                        PrinterPort port(full, Output::GrfFile, PrnName::Device, mapped);
                        port.write("FF");
                    }),
                    AllOf(HasSubstr(full.toStdString()), HasSubstr("No space left")));
    }
}

TEST(PrinterPort, LowerCaseTsprnIsAFileInTheCurrentFolder) {
    testsupport::TempDir dir;
    const core::StationSettings settings = recordingPrinter(dir, dir.file("jobs.txt"));
    const QString previous = QDir::currentPath();
    // The current folder is switched so the relative "tsprn" file lands in the temporary folder,
    // and it is restored before the checks.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        PrinterPort port("tsprn", Output::ZplLabel, PrnName::Device, settings);
        port.writeLine("^XA^XZ");
        port.close();
    }
    QDir::setCurrent(previous);
    EXPECT_EQ(readAll(dir.file("tsprn")), "^XA^XZ\r\n");
    // The absence of jobs.txt shows the default-printer command was never used.
    EXPECT_EQ(readAll(dir.file("jobs.txt")), "<missing>");
}

TEST(PrinterPort, CommandLinesSplitLikeAShellWithoutExpanding) {
    struct Case { const char* command; std::vector<const char*> words; };
    // Whitespace separates words; single quotes keep everything literally and double quotes allow
    // backslash escapes. Adjacent pieces join, as in "-o''raw" giving "-oraw", "" gives an empty
    // word, $HOME is not expanded, and an empty line gives an empty list rather than nullopt.
    const Case cases[] = {
        {"lp -o raw", {"lp", "-o", "raw"}},
        {"  lp   -d  zebra1 ", {"lp", "-d", "zebra1"}},
        {"sh -c 'cat > /tmp/out; echo $HOME'", {"sh", "-c", "cat > /tmp/out; echo $HOME"}},
        {"lp -d \"Zebra \\\"A\\\" 1\" -t it\\'s", {"lp", "-d", "Zebra \"A\" 1", "-t", "it's"}},
        {"lp -o''raw \"\"", {"lp", "-oraw", ""}},
        {"", {}},
    };
    for (const auto& c : cases) {
        QStringList expected;
        for (const char* w : c.words) expected << w;
        EXPECT_EQ(print::splitCommandLine(c.command), std::optional<QStringList>(expected)) << c.command;
    }
    // An unclosed quote or a trailing backslash gives nullopt.
    for (const char* open : {"sh -c 'cat", "lp -d \"zebra", "lp \\"})
        EXPECT_EQ(print::splitCommandLine(open), std::nullopt) << open;
}

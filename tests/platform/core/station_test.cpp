/*
 * Covers reading INI text and the station settings built on it. Keys and sections match in any
 * case, port names map to device paths, and the role password comes from the environment or from a
 * file only its owner can read. A settings file is refused when it is not a regular file, is
 * readable by others, or repeats a section or key, and the message names the file. A last test
 * swaps the clock for a fixed function and then restores it.
 */
#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/core/ini_file.h"
#include "platform/core/station.h"
#include "support/temp_dir.h"

#include <QFile>
#include <functional>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {
// Gives the file owner read and write only, as the settings reader requires; a file readable by
// others is refused.
QString writeOwnerOnly(const testsupport::TempDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.write(name, text);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}
}  // namespace

TEST(IniFile, KeysAndSectionsInAnyCaseAndValuesAsWritten) {
    auto ini = core::IniFile::fromText("[Devices]\nCOM1 = /dev/ttyUSB0\n; note\n[printing]\nDefaultPrinterCommand=lp -d a,b -o raw\n");
    EXPECT_EQ(ini.value("devices", "com1"), "/dev/ttyUSB0");
    // Values are trimmed at the ends but keep their inner spaces and commas.
    EXPECT_EQ(ini.value("Printing", "defaultprintercommand"), "lp -d a,b -o raw");
    EXPECT_EQ(ini.value("Printing", "missing", "x"), "x");
    ini.setValue("devices", "Com1", "/dev/ttyACM0");
    ini.setValue("New", "K", "V");
    // setValue finds a key whatever its case and adds unknown sections. The text it writes parses
    // back to the same values.
    const auto again = core::IniFile::fromText(ini.toText());
    EXPECT_EQ(again.value("Devices", "COM1"), "/dev/ttyACM0");
    EXPECT_EQ(again.value("new", "k"), "V");
}

TEST(StationSettings, DevicesAndDefaults) {
    testsupport::TempDir dir;
    const QString path = writeOwnerOnly(dir, "station.ini", "[Devices]\ncom2=/dev/ttyUSB1\n");
    const core::StationSettings s(path);
    struct Case { const char* port; const char* device; };
    // Ports absent from [Devices] fall back by number, with COMn going to /dev/ttySn-1, so COM4 is
    // ttyS3. LPT1 goes to /dev/usb/lp0, and a path is passed through unchanged.
    const Case cases[] = {{"COM2", "/dev/ttyUSB1"}, {"COM1", "/dev/ttyS0"}, {"com4", "/dev/ttyS3"},
                          {"LPT1", "/dev/usb/lp0"}, {"/tmp/label.prn", "/tmp/label.prn"}};
    for (const auto& c : cases) EXPECT_EQ(s.devicePath(c.port), c.device) << c.port;
    // With no [Printing] or [Log] entries the defaults are a raw lp command and an empty statement
    // log path.
    EXPECT_EQ(s.defaultPrinterCommand(), "lp -o raw");
    EXPECT_EQ(s.statementLogPath(), "");
}

TEST(StationSettings, RolePasswordFromOwnerOnlyFileOrEnvironment) {
    testsupport::TempDir dir;
    const QString secret = writeOwnerOnly(dir, "role.pw", "ABC123\n");
    const QString path = writeOwnerOnly(dir, "station.ini", ("[Security]\nRolePasswordFile=" + secret + "\n").toUtf8());
    qunsetenv("ZELTA_ROLE_PASSWORD");
    EXPECT_EQ(core::StationSettings(path).rolePassword(), "ABC123");
    // When the environment variable is set, it wins over the password file.
    qputenv("ZELTA_ROLE_PASSWORD", "FROMENV");
    EXPECT_EQ(core::StationSettings(path).rolePassword(), "FROMENV");
    qunsetenv("ZELTA_ROLE_PASSWORD");

    // Adding read for others makes the password file unacceptable. The settings file itself gets
    // the same refusal as soon as it is constructed.
    QFile::setPermissions(secret, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_THROW(core::StationSettings(path).rolePassword(), core::Exception);
    const QString open = dir.write("open.ini", "[Log]\n");
    QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    EXPECT_THROW(core::StationSettings{open}, core::Exception);
}

// A settings file that is not there is told as such, with where it was looked
// for, when the role password was to come from it; the password of the
// environment needs no file.
TEST(StationSettings, AMissingSettingsFileIsToldWithWhereItWasLookedFor) {
    testsupport::TempDir dir;
    const QByteArray oldIni = qgetenv("ZELTA_STATION_INI"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("ZELTA_ROLE_PASSWORD");
    // Returns the refusal message, or a marker string when checkedRolePassword accepts.
    auto refusal = [](const core::StationSettings& s) {
        try {
            s.checkedRolePassword();
        } catch (const core::Exception& e) {
            return e.message();
        }
        return QString("no refusal");
    };
    const QString absent = dir.file("absent.ini");
    qputenv("ZELTA_STATION_INI", absent.toLocal8Bit());
    // When ZELTA_STATION_INI names a file, defaultPath returns it, and the refusal says the
    // variable pointed there.
    EXPECT_EQ(refusal(core::StationSettings(core::StationSettings::defaultPath())),
              QString::fromUtf8("O arquivo de configurações da estação %1 não existe (indicado por ZELTA_STATION_INI).")
                  .arg(absent));
    qunsetenv("ZELTA_STATION_INI");
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    // Without the variable, the default path is zelta/station.ini under XDG_CONFIG_HOME.
    EXPECT_EQ(refusal(core::StationSettings(core::StationSettings::defaultPath())),
              QString::fromUtf8("O arquivo de configurações da estação %1 não existe (o local padrão; "
                                "ZELTA_STATION_INI não está definida).")
                  .arg(dir.path() + "/zelta/station.ini"));

    // a file without the setting is told as before
    const QString bare = writeOwnerOnly(dir, "bare.ini", "[Log]\n");
    EXPECT_EQ(refusal(core::StationSettings(bare)),
              QString::fromUtf8("A senha do papel ZELTA_USER não está configurada ou é inválida (configurações da "
                                "estação, [Security] RolePasswordFile)."));
    const QString password = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012";
    qputenv("ZELTA_ROLE_PASSWORD", password.toUtf8());
    // An environment password is enough even when the settings file is absent.
    EXPECT_EQ(core::StationSettings(absent).checkedRolePassword(), password);
    qunsetenv("ZELTA_ROLE_PASSWORD");
    // Restores the earlier environment; an empty saved value is treated as unset and removed.
    qputenv("ZELTA_STATION_INI", oldIni);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    if (oldConfig.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
    if (oldIni.isEmpty()) qunsetenv("ZELTA_STATION_INI");
}

// What is not a regular file is refused before it is read: a FIFO would block
// the host for ever, a folder is no settings file (nor "readable by others").
TEST(StationSettings, OnlyRegularFilesAreRead) {
    testsupport::TempDir dir;
    const QString fifo = dir.file("fifo");
    // A named pipe and a folder stand where a settings file or a password file would be.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.file("folder");
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
    qunsetenv("ZELTA_ROLE_PASSWORD");
    for (const QString& odd : {fifo, folder}) {
        SCOPED_TRACE(odd.toStdString());
        auto message = [](const std::function<void()>& f) {
            try {
                f();
            } catch (const core::Exception& e) {
                return e.message();
            }
            return QString("no refusal");
        };
        const QString asSettings = message([&] { core::StationSettings{odd}; });
        EXPECT_EQ(asSettings, odd + QString::fromUtf8(" não é um arquivo comum; indique um arquivo (não uma pasta, FIFO "
                                                      "ou dispositivo)."));
        const QString ini = writeOwnerOnly(dir, "station.ini", ("[Security]\nRolePasswordFile=" + odd + "\n").toUtf8());
        // The password file named in the settings gets the same refusal and message as the
        // settings path itself.
        EXPECT_EQ(message([&] { core::StationSettings(ini).rolePassword(); }), asSettings);
    }
}

// Which of two values would win is a guess: a section or key written twice is
// refused with the file and the line.
TEST(StationSettings, RepeatedSectionsAndKeysAreRefusedWithTheLine) {
    testsupport::TempDir dir;
    struct Case { const char* text; const char* error; };
    // The same key in two different sections is allowed.
    const Case cases[] = {
        {"[Devices]\nCOM1=/dev/a\n\n[Printing]\n[devices]\n", "linha 5: seção [devices] repetida"},
        {"[Devices]\nCOM1=/dev/a\ncom1 = /dev/b\n", "linha 3: chave com1 repetida em [Devices]"},
        {"; one file\n[Log]\nStatementLog=/tmp/a\n[Security]\nStatementLog=/tmp/b\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString path = writeOwnerOnly(dir, "station.ini", c.text);
        if (!c.error) {
            EXPECT_NO_THROW(core::StationSettings{path});
            continue;
        }
        try {
            core::StationSettings{path};
            ADD_FAILURE() << "read";
        } catch (const core::Exception& e) {
            // The message is the file path, a comma, then the line number and what was repeated.
            EXPECT_EQ(e.message(), path + ", " + QString::fromUtf8(c.error));
        }
    }
    // other INI files keep their first value, as before
    EXPECT_EQ(core::IniFile::fromText("[A]\nK=1\nK=2\n").value("A", "K"), "1");
}

TEST(Clock, CanBeSetAndReset) {
    // setClock replaces the time source behind now and today until resetClock is called; today
    // drops the time of day.
    core::setClock([] { return core::encodeDateTime(2026, 1, 1, 12, 0, 0); });
    EXPECT_DOUBLE_EQ(core::now(), core::encodeDateTime(2026, 1, 1, 12, 0, 0));
    EXPECT_DOUBLE_EQ(core::today(), core::encodeDate(2026, 1, 1));
    core::resetClock();
    // After resetClock, now reads the real clock again.
    EXPECT_GT(core::now(), core::encodeDate(2020, 1, 1));
}

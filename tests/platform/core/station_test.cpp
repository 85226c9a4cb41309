#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/core/ini_file.h"
#include "platform/core/station.h"
#include "tests/support/temp_dir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
QString writeOwnerOnly(const testsupport::TempDir& dir, const QString& name, const QByteArray& text) {
    const QString path = dir.write(name, text);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}
}  // namespace

TEST(IniFile, KeysAndSectionsInAnyCaseAndValuesAsWritten) {
    auto ini = core::IniFile::fromText("[Devices]\nCOM1 = /dev/ttyUSB0\n; note\n[printing]\nDefaultPrinterCommand=lp -d a,b -o raw\n");
    EXPECT_EQ(ini.value("devices", "com1"), "/dev/ttyUSB0");
    EXPECT_EQ(ini.value("Printing", "defaultprintercommand"), "lp -d a,b -o raw");
    EXPECT_EQ(ini.value("Printing", "missing", "x"), "x");
    ini.setValue("devices", "Com1", "/dev/ttyACM0");
    ini.setValue("New", "K", "V");
    const auto again = core::IniFile::fromText(ini.toText());
    EXPECT_EQ(again.value("Devices", "COM1"), "/dev/ttyACM0");
    EXPECT_EQ(again.value("new", "k"), "V");
}

TEST(StationSettings, DevicesAndDefaults) {
    testsupport::TempDir dir;
    const QString path = writeOwnerOnly(dir, "station.ini", "[Devices]\ncom2=/dev/ttyUSB1\n");
    const core::StationSettings s(path);
    struct Case { const char* port; const char* device; };
    const Case cases[] = {{"COM2", "/dev/ttyUSB1"}, {"COM1", "/dev/ttyS0"}, {"com4", "/dev/ttyS3"},
                          {"LPT1", "/dev/usb/lp0"}, {"/tmp/label.prn", "/tmp/label.prn"}};
    for (const auto& c : cases) EXPECT_EQ(s.devicePath(c.port), c.device) << c.port;
    EXPECT_EQ(s.defaultPrinterCommand(), "lp -o raw");
    EXPECT_EQ(s.statementLogPath(), "");
}

TEST(StationSettings, RolePasswordFromOwnerOnlyFileOrEnvironment) {
    testsupport::TempDir dir;
    const QString secret = writeOwnerOnly(dir, "role.pw", "ABC123\n");
    const QString path = writeOwnerOnly(dir, "station.ini", ("[Security]\nRolePasswordFile=" + secret + "\n").toUtf8());
    qunsetenv("ZELTA_ROLE_PASSWORD");
    EXPECT_EQ(core::StationSettings(path).rolePassword(), "ABC123");
    qputenv("ZELTA_ROLE_PASSWORD", "FROMENV");
    EXPECT_EQ(core::StationSettings(path).rolePassword(), "FROMENV");
    qunsetenv("ZELTA_ROLE_PASSWORD");

    QFile::setPermissions(secret, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_THROW(core::StationSettings(path).rolePassword(), core::Exception);
    const QString open = dir.write("open.ini", "[Log]\n");
    QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    EXPECT_THROW(core::StationSettings{open}, core::Exception);
}

TEST(Clock, CanBeSetAndReset) {
    core::setClock([] { return core::encodeDateTime(2026, 1, 1, 12, 0, 0); });
    EXPECT_DOUBLE_EQ(core::now(), core::encodeDateTime(2026, 1, 1, 12, 0, 0));
    EXPECT_DOUBLE_EQ(core::today(), core::encodeDate(2026, 1, 1));
    core::resetClock();
    EXPECT_GT(core::now(), core::encodeDate(2020, 1, 1));
}

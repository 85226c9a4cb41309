/*
 * Tests how serial port settings are saved to and read from INI files: the exact text written, the
 * custom speed, bad or missing values, and each list's text round trip. It also tests ComPort
 * saving and loading its own named section, the file mode it leaves, and how a missing or
 * unwritable file is handled.
 */
#include "platform/core/ini_file.h"
#include "platform/serial/com_port.h"
#include "platform/serial/port_settings.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using namespace serial;

TEST(PortSettings, StoredWithTheFileSpellingsAndReadBack) {
    PortSettings s;
    s.port = "COM3";
    s.baudRate = BaudRate::br19200;
    s.dataBits = DataBits::Seven;
    s.stopBits = StopBits::OnePointFive;
    s.parity = Parity::Even;
    s.flowControl = FlowControl::Hardware;

    core::IniFile ini;
    storeSettings(ini, "ComPort", s);
    // Keys are written in a fixed order, followed by a blank line after the section.
    EXPECT_EQ(ini.toText(),
              "[ComPort]\nPort=COM3\nBaudRate=19200\nStopBits=1.5\nDataBits=7\nParity=Even\nFlowControl=Hardware\n\n");

    PortSettings back;
    // The settings are read back from the written text, not just from the in-memory file.
    loadSettings(core::IniFile::fromText(ini.toText()), "ComPort", back);
    EXPECT_EQ(back, s);
}

TEST(PortSettings, CustomSpeedCarriesItsNumber) {
    PortSettings s;
    s.baudRate = BaudRate::Custom;
    s.customBaudRate = 31250;
    core::IniFile ini;
    storeSettings(ini, "ComPort", s);
    EXPECT_EQ(ini.value("ComPort", "BaudRate"), "Custom");
    EXPECT_EQ(ini.value("ComPort", "CustomBaudRate"), "31250");

    PortSettings back;
    loadSettings(ini, "ComPort", back);
    EXPECT_EQ(back.speed(), 31250);

    s.baudRate = BaudRate::br4800;
    core::IniFile plain;
    storeSettings(plain, "ComPort", s);
    // CustomBaudRate is written only when the speed is Custom.
    EXPECT_FALSE(plain.contains("ComPort", "CustomBaudRate"));
}

TEST(PortSettings, MissingOrUnknownValuesKeepTheCurrentOnes) {
    const auto ini = core::IniFile::fromText("[ComPort]\nPort=COM2\nBaudRate=12345\nParity=Sometimes\nDataBits=8\n"
                                             "[Other]\nBaudRate=300\n");
    PortSettings s;
    s.dataBits = DataBits::Seven;
    s.parity = Parity::Odd;
    // 12345 is not a listed speed and Sometimes is not a parity, so both keep their current
    // values, while DataBits=8 replaces Seven. The [Other] section is never read.
    loadSettings(ini, "comport", s);  // section names match without regard to case
    EXPECT_EQ(s.port, "COM2");
    EXPECT_EQ(s.baudRate, BaudRate::br9600);
    EXPECT_EQ(s.parity, Parity::Odd);
    EXPECT_EQ(s.dataBits, DataBits::Eight);

    PortSettings untouched;
    // A section absent from the file leaves every field at its default.
    loadSettings(ini, "ComPortRFID", untouched);
    EXPECT_EQ(untouched, PortSettings{});
}

TEST(PortSettings, EveryValueOfTheListsRoundTrips) {
    // Every listed text converts to its enum and back to the same text. None is both a parity and
    // a flow control, and each list converts it separately.
    for (const char* text : {"Custom", "110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400",
                             "56000", "57600", "115200", "128000", "256000"})
        EXPECT_EQ(toText(*baudRateFromText(text)), text);
    for (const char* text : {"1", "1.5", "2"}) EXPECT_EQ(toText(*stopBitsFromText(text)), text);
    for (const char* text : {"5", "6", "7", "8"}) EXPECT_EQ(toText(*dataBitsFromText(text)), text);
    for (const char* text : {"None", "Odd", "Even", "Mark", "Space"}) EXPECT_EQ(toText(*parityFromText(text)), text);
    for (const char* text : {"Hardware", "Software", "None", "Custom"})
        EXPECT_EQ(toText(*flowControlFromText(text)), text);
}

TEST(PortSettingsFile, PortStoresItsOwnSectionAndKeepsTheOthers) {
    testsupport::TempDir dir;
    const QString path = dir.write("PORT.INI", "[ComPortRFID]\nPort=COM4\nBaudRate=2400\n");

    ComPort port(nullptr, "ComPort");
    PortSettings s = port.Settings();
    s.port = "COM2";
    s.baudRate = BaudRate::br38400;
    s.parity = Parity::Mark;
    port.SetSettings(s);
    // Only the ComPort section is rewritten; the ComPortRFID section already in the file is kept.
    port.StoreSettings(path);

    // Both an existing file and a new one end up readable and writable by the owner only.
    EXPECT_EQ(testsupport::modeOf(path), 0600) << "a file the plant made wider is tightened";
    port.StoreSettings(dir.file("NEW.INI"));
    EXPECT_EQ(testsupport::modeOf(dir.file("NEW.INI")), 0600);

    core::IniFile ini(path);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.value("ComPortRFID", "Port"), "COM4");
    EXPECT_EQ(ini.value("ComPort", "BaudRate"), "38400");

    // A second port with the same name reads back exactly what was stored.
    ComPort reader(nullptr, "ComPort");
    reader.LoadSettings(path);
    EXPECT_EQ(reader.Settings(), s);

    ComPort rfid(nullptr, "ComPortRFID");
    rfid.LoadSettings(path);
    EXPECT_EQ(rfid.Settings().port, "COM4");
    EXPECT_EQ(rfid.Settings().baudRate, BaudRate::br2400);
    EXPECT_EQ(rfid.Settings().dataBits, DataBits::Eight);  // not in the file: the component's own
}

// A missing directory leaves loading at the defaults, but storing throws.
TEST(PortSettingsFile, MissingFileKeepsTheDefaultsAndUnwritableFileRaises) {
    testsupport::TempDir dir;
    ComPort port(nullptr, "ComPort");
    port.LoadSettings(dir.file("none/PORT.INI"));
    EXPECT_EQ(port.Settings(), PortSettings{});  // COM1, 9600, 8 data bits, 1 stop bit, no parity
    EXPECT_ANY_THROW(port.StoreSettings(dir.file("none/PORT.INI")));
}

}  // namespace

/*
 * Tests ComPort, ComDataPacket and ComLed against pseudo terminals, which a station device map
 * ties to COM names. Each test opens a port, attaches a packet framer with start and stop strings,
 * writes bytes from the terminal's other end and spins the event loop until OnPacket has fired.
 * The tests cover framing, the code page, handler re-entry and ordering, failing handlers, closing
 * mid-read, whether a port is free, devices that vanish and return via PluggableReader, settings,
 * and the setup dialog. TearDown resets the global handlers and the station map, so no test sees
 * another's devices.
 */
#include "platform/core/exception.h"
#include "platform/core/ini_file.h"
#include "platform/serial/com_data_packet.h"
#include "platform/serial/com_led.h"
#include "platform/serial/com_port.h"
#include "platform/serial/setup_dialog.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace serial;
using testsupport::PseudoTerminal;

// The fixture maps COM7 and COM8 to two pseudo terminals and COM9 to a plain file.
class ComPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The terminals are fixture members, built before SetUp runs, so their slave paths exist
        // when the map is written.
        testsupport::useStationDevices(dir.file("station.ini"),
                                       "COM7=" + reader.slavePath() + "\nCOM8=" + rfid.slavePath() +
                                           "\nCOM9=" + dir.file("plain.txt"));
        dir.write("plain.txt", "not a device");
    }
    void TearDown() override {
        // The packet exception handler and the dialog runner are process-wide, so they are
        // cleared. The station settings are then reloaded from a path that does not exist, leaving
        // no device map behind.
        setPacketExceptionHandler({});
        SetupDialog::setRunner({});
        ::setenv("ZELTA_STATION_INI", "/nonexistent/station.ini", 1);
        core::StationSettings::reload();
    }

    // Waits until `count` packets have arrived.
    static bool waitFor(const QStringList& got, int count) {
        // Packets arrive through queued events, so the wait has to spin the event loop; it gives
        // up after 10 seconds.
        return QTest::qWaitFor([&] { return got.size() >= count; }, 10000);
    }

    testsupport::TempDir dir;
    PseudoTerminal reader;
    PseudoTerminal rfid;
};

// A reader on COM5, whose device a test plugs in and pulls out: its packets
// framed by "#", its light, and its open and close events.
struct ReaderOnCom5 {
    // The handlers capture this, so the object must stay where it was built; tests bind its
    // members by reference instead of copying it.
    ReaderOnCom5(const testsupport::TempDir& dir, const QString& device) {
        testsupport::useStationDevices(dir.file("station.ini"), "COM5=" + device);
        port.SetPort("COM5");
        packet.SetComPort(&port);
        packet.SetStopString("#");
        packet.OnPacket = [this](const QString& p) { got << p; };
        led.SetComPort(&port);
        port.OnAfterOpen = [this] { events << "after open"; };
        port.OnAfterClose = [this] { events << "after close"; };
    }
    // Members are built before the constructor body runs, so the port exists when the packet and
    // the light attach to it.
    ComPort port{nullptr, "ComPort"};
    ComDataPacket packet{nullptr, "ComDataPacket"};
    ComLed led{nullptr, "ComLed1"};
    QStringList got, events;
};

// Bytes before the start byte are dropped, and the first packet spans two sends: 982 0001 plus 23
// gives 982 000123.
TEST_F(ComPortTest, DeliversFramedPacketsFromTheDeviceOnThisThread) {
    ComPort port(nullptr, "ComPort");
    port.SetPort("COM7");
    ComDataPacket packet(nullptr, "ComDataPacket");
    packet.SetComPort(&port);
    packet.SetStartString("\x02");
    packet.SetStopString("\x03");
    QStringList got;
    packet.OnPacket = [&](const QString& p) {
        // Handlers run on the application's main thread, whatever thread read the bytes.
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        got << p;
    };
    port.Open();
    ASSERT_TRUE(port.Connected());

    ASSERT_TRUE(reader.sendRead(QByteArray("noise\x02") + "982 0001", port));
    reader.send("23\x03\x02" "SB 7\x03");
    ASSERT_TRUE(waitFor(got, 2));
    EXPECT_EQ(got, (QStringList{"982 000123", "SB 7"}));
}

TEST_F(ComPortTest, TextIsTakenInTheAnsiCodePage) {
    ComPort port(nullptr, "ComPort");
    port.SetPort("COM7");
    ComDataPacket packet;
    packet.SetComPort(&port);
    packet.SetStopString("\r\n");
    QStringList got;
    packet.OnPacket = [&](const QString& p) { got << p; };
    port.Open();
    reader.send("A\xC7\xC3O\r\n");
    ASSERT_TRUE(waitFor(got, 1));
    // Each byte maps to one character of a single-byte code page, so the four raw bytes become the
    // four-letter expected text, not invalid UTF-8.
    EXPECT_EQ(got.first(), QString::fromUtf8("AÇÃO"));
}

// A handler that lets pending events run (as the control point's state machine
// does, or as a modal dialog does) must not see the port's next packet inside
// itself: it comes after, in the order the device sent it.
TEST_F(ComPortTest, HandlerIsNeverReenteredAndLaterBytesFollowInOrder) {
    ComPort port(nullptr, "ComPort");
    port.SetPort("COM7");
    ComDataPacket packet;
    packet.SetComPort(&port);
    packet.SetStopString("\r\n");
    QStringList got;
    int depth = 0, deepest = 0;
    // The depth counter records any nested call. The waits inside let new bytes arrive while the
    // handler for A is still running.
    packet.OnPacket = [&](const QString& p) {
        ++depth;
        deepest = std::max(deepest, depth);
        got << p;
        if (p == "A") {
            reader.send("B\r\nC");
            // 4 is the length of B\r\nC, and 9 adds the 5 bytes of \r\nD\r\n, so these waits end
            // once the port holds every byte sent so far.
            EXPECT_TRUE(testsupport::waitHeld(port, 4));  // processes events: the bytes arrive meanwhile
            reader.send("\r\nD\r\n");
            EXPECT_TRUE(testsupport::waitHeld(port, 9));
            // Inside the handler only A has been delivered, so B, C and D are held until it
            // returns.
            EXPECT_EQ(got, QStringList{"A"});
        }
        --depth;
    };
    port.Open();
    reader.send("A\r\n");
    ASSERT_TRUE(waitFor(got, 4));
    EXPECT_EQ(got, (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(deepest, 1);
}

// Holding back packets is done per port: while COM7's handler waits, a packet on COM8 still
// arrives between begin and end.
TEST_F(ComPortTest, AnotherPortMayRunWhileAHandlerWaits) {
    ComPort port(nullptr, "ComPort");
    port.SetPort("COM7");
    ComPort portRfid(nullptr, "ComPortRFID");
    portRfid.SetPort("COM8");
    ComDataPacket packet, packetRfid;
    packet.SetComPort(&port);
    packet.SetStopString("\r\n");
    packetRfid.SetComPort(&portRfid);
    packetRfid.SetStopString("\r\n");
    QStringList got;
    packet.OnPacket = [&](const QString& p) {
        got << "begin " + p;
        rfid.send("TAG\r\n");
        (void)QTest::qWaitFor([&] { return got.size() > 1; }, 1000);
        got << "end " + p;
    };
    packetRfid.OnPacket = [&](const QString& p) { got << "rfid " + p; };
    port.Open();
    portRfid.Open();
    reader.send("EAR\r\n");
    ASSERT_TRUE(waitFor(got, 3));
    EXPECT_EQ(got, (QStringList{"begin EAR", "rfid TAG", "end EAR"}));
}

// A core::Exception is passed to the packet exception handler, Abort is swallowed without being
// reported, and the next packet is delivered either way.
TEST_F(ComPortTest, AFailingHandlerDoesNotStopTheNextPackets) {
    ComPort port(nullptr, "ComPort");
    port.SetPort("COM7");
    ComDataPacket packet;
    packet.SetComPort(&port);
    packet.SetStopString(";");
    QStringList failures, got;
    setPacketExceptionHandler([&](const std::exception& e) { failures << QString::fromUtf8(e.what()); });
    packet.OnPacket = [&](const QString& p) {
        got << p;
        if (p == "bad") throw core::Exception("falhou");
        if (p == "quiet") throw core::Abort();
    };
    port.Open();
    reader.send("bad;quiet;good;");
    ASSERT_TRUE(waitFor(got, 3));
    EXPECT_EQ(got, (QStringList{"bad", "quiet", "good"}));
    EXPECT_EQ(failures, QStringList{"falhou"});
}

// two; arrives in the same send as one;, and is dropped once the handler closes the port.
TEST_F(ComPortTest, ClosingInsideTheHandlerDropsTheRestOfTheRead) {
    ComPort port(nullptr, "ComPort");
    port.SetPort("COM7");
    ComDataPacket packet;
    packet.SetComPort(&port);
    packet.SetStopString(";");
    QStringList got;
    packet.OnPacket = [&](const QString& p) {
        got << p;
        port.Close();
    };
    port.Open();
    reader.send("one;two;");
    ASSERT_TRUE(waitFor(got, 1));
    // The 100 ms wait gives a wrongly delivered second packet time to show up.
    QTest::qWait(100);
    EXPECT_EQ(got, QStringList{"one"});
    EXPECT_FALSE(port.Connected());
}

TEST_F(ComPortTest, ClearingTheInputDropsAHalfPacket) {
    ComPort port(nullptr, "ComPort");
    port.SetPort("COM7");
    ComDataPacket packet;
    packet.SetComPort(&port);
    packet.SetStopString("\r\n");
    QStringList got;
    packet.OnPacket = [&](const QString& p) { got << p; };
    port.Open();
    ASSERT_TRUE(reader.sendRead("half", port));
    // Clearing the input also empties the framer, so the next packet is whole, not halfwhole.
    port.ClearBuffer(true, true);
    reader.send("whole\r\n");
    ASSERT_TRUE(waitFor(got, 1));
    EXPECT_EQ(got, QStringList{"whole"});
}

TEST_F(ComPortTest, WritesReachTheDevice) {
    ComPort port(nullptr, "ComPort");
    port.SetPort("COM7");
    port.Open();
    port.Write("OK\r\n");
    EXPECT_EQ(reader.received(), QByteArray("OK\r\n"));
}

TEST_F(ComPortTest, APortHeldByAnotherIsNotAvailable) {
    EXPECT_TRUE(portAvailable("COM7"));
    // The first open of a port holds it until Close, and a second ComPort on the same name fails
    // to open.
    EXPECT_TRUE(portAvailable("com7"));  // port names match without regard to case
    ComPort holder(nullptr, "ComPort");
    holder.SetPort("COM7");
    holder.Open();
    EXPECT_FALSE(portAvailable("COM7"));

    ComPort second(nullptr, "ComPortRFID");
    second.SetPort("COM7");
    EXPECT_THROW(second.Open(), core::Exception);
    EXPECT_FALSE(second.Connected());
    // The failed open does not mark the port as lost.
    EXPECT_FALSE(second.Lost()) << "a device held by another is no device to wait for";

    holder.Close();
    EXPECT_TRUE(portAvailable("COM7"));
}

TEST_F(ComPortTest, OnlyCharacterDevicesAreOpened) {
    // Only character devices count, so a plain file, an absent device node and a path given in
    // place of a COM name are all refused.
    EXPECT_FALSE(portAvailable("COM9"));           // a plain file in the device map
    EXPECT_FALSE(portAvailable("COM42"));          // /dev/ttyS41: no such device
    EXPECT_FALSE(portAvailable("/ETC/PASSWD"));    // a path spelled by a row
    ComPort port(nullptr, "ComPort");
    port.SetPort("COM9");
    try {
        port.Open();
        FAIL() << "opened a plain file";
    } catch (const core::Exception& e) {
        // The error message names the port that failed.
        EXPECT_TRUE(e.message().contains("COM9")) << e.message().toStdString();
    }
    EXPECT_FALSE(port.Lost()) << "a plain file never becomes a device";
}

TEST_F(ComPortTest, EventsAndIndicatorFollowTheConnection) {
    ComPort port(nullptr, "ComPort");
    port.SetPort("COM7");
    ComLed led(nullptr, "ComLed1");
    led.SetComPort(&port);
    QStringList events;
    port.OnBeforeOpen = [&] { events << "before open"; };
    // Connected is already true inside OnAfterOpen and already false inside OnAfterClose.
    port.OnAfterOpen = [&] { events << QString("after open %1").arg(port.Connected()); };
    port.OnAfterClose = [&] { events << QString("after close %1").arg(port.Connected()); };
    QSignalSpy lost(&port, &ComPort::lostChanged);
    EXPECT_FALSE(led.Lit());
    port.Open();
    EXPECT_TRUE(led.Lit());
    port.Close();
    EXPECT_FALSE(led.Lit());
    port.Close();  // closing a closed port does nothing
    EXPECT_EQ(events, (QStringList{"before open", "after open 1", "after close 0"}));
    EXPECT_FALSE(port.Lost()) << "a port its program closes waits for nothing";
    // A close made by the program never emits lostChanged.
    EXPECT_EQ(lost.count(), 0);
}

// Pulled out while open, the device leaves the port lost and dark; plugged in
// again, the port opens by itself and frames as before.
TEST_F(ComPortTest, APortWhoseDeviceGoesAwayOpensAgainWhenItIsBack) {
    testsupport::PluggableReader usb(dir.file("ttyUSB0"));
    ReaderOnCom5 com5(dir, usb.devicePath());
    // The structured binding names the members of com5 by reference.
    auto& [port, packet, led, got, events] = com5;
    port.Open();
    QSignalSpy lost(&port, &ComPort::lostChanged);

    usb.pullOut();
    ASSERT_TRUE(lost.wait(10000));
    // lostChanged carries the new state, true when the device goes.
    EXPECT_EQ(lost.takeFirst().at(0).toBool(), true);
    EXPECT_TRUE(port.Lost());
    EXPECT_FALSE(port.Connected());
    EXPECT_FALSE(led.Lit());

    usb.plugIn();
    ASSERT_TRUE(lost.wait(10000));
    EXPECT_EQ(lost.takeFirst().at(0).toBool(), false);
    EXPECT_FALSE(port.Lost());
    EXPECT_TRUE(port.Connected());
    EXPECT_TRUE(led.Lit());
    // Losing the device fires after close, and getting it back fires after open again.
    EXPECT_EQ(events, (QStringList{"after open", "after close", "after open"}));

    // Framing works on the reopened port just as before.
    usb.device().send("982 0001#");
    ASSERT_TRUE(waitFor(got, 1));
    EXPECT_EQ(got, QStringList{"982 0001"});
}

TEST_F(ComPortTest, ClosingALostPortEndsItsWait) {
    testsupport::PluggableReader usb(dir.file("ttyUSB0"));
    testsupport::useStationDevices(dir.file("station.ini"), "COM5=" + usb.devicePath());
    ComPort port(nullptr, "ComPort");
    port.SetPort("COM5");
    port.Open();
    QSignalSpy lost(&port, &ComPort::lostChanged);
    usb.pullOut();
    ASSERT_TRUE(lost.wait(10000));

    port.Close();
    EXPECT_FALSE(port.Lost());
    // Close on a lost port emits a second lostChanged, with false, and ends the wait.
    ASSERT_EQ(lost.count(), 2);
    EXPECT_EQ(lost.at(1).at(0).toBool(), false);
    EXPECT_FALSE(port.Connected());
}

// A device not there yet when the port opens (a reader started after the
// screen, an adapter plugged in late) is waited for as one that went away.
TEST_F(ComPortTest, APortOpenedBeforeItsDeviceIsThereTakesItWhenItAppears) {
    // The link names no device yet, so the first Open fails.
    const QString link = dir.file("ttyUSB0");
    ReaderOnCom5 com5(dir, link);
    auto& [port, packet, led, got, events] = com5;
    QSignalSpy lost(&port, &ComPort::lostChanged);

    EXPECT_THROW(port.Open(), core::Exception) << "the caller still learns the open failed";
    EXPECT_TRUE(port.Lost());
    ASSERT_EQ(lost.count(), 1);
    EXPECT_FALSE(port.Connected());
    EXPECT_FALSE(led.Lit());

    // Building the reader at the link makes the device appear, and the waiting port opens on its
    // own.
    testsupport::PluggableReader usb(link);
    ASSERT_TRUE(lost.wait(10000));
    EXPECT_EQ(lost.at(1).at(0).toBool(), false);
    EXPECT_TRUE(port.Connected());
    EXPECT_TRUE(led.Lit());
    // The failed open fired neither after open nor after close, so the only event is the later
    // reopen.
    EXPECT_EQ(events, QStringList{"after open"});
    usb.device().send("982 0002#");
    ASSERT_TRUE(waitFor(got, 1));
    EXPECT_EQ(got, QStringList{"982 0002"});
}

// A port closed by its program while it waits stays closed when the device
// comes: a second port waiting for the same device takes it, which it could
// not were the first one holding it.
TEST_F(ComPortTest, AClosedPortNoLongerWaitsForItsDevice) {
    // The two cases reach the lost state in different ways: losing an open device, or failing to
    // open at all. Each case uses its own link path, so the first case's reader cannot serve the
    // second.
    const struct {
        const char* how;
        bool pulledOut;
    } cases[] = {{"pulled out", true}, {"never there", false}};
    for (const auto& c : cases) {
        const QString link = dir.file(QString("tty-%1").arg(c.pulledOut));
        testsupport::useStationDevices(dir.file("station.ini"), "COM5=" + link);
        ComPort port(nullptr, "ComPort");
        port.SetPort("COM5");
        QSignalSpy lost(&port, &ComPort::lostChanged);
        std::optional<testsupport::PluggableReader> usb;
        if (c.pulledOut) {
            usb.emplace(link);
            port.Open();
            usb->pullOut();
            ASSERT_TRUE(lost.wait(10000)) << c.how;
        } else {
            EXPECT_THROW(port.Open(), core::Exception) << c.how;
        }
        ASSERT_TRUE(port.Lost()) << c.how;

        port.Close();
        EXPECT_FALSE(port.Lost()) << c.how;
        EXPECT_EQ(lost.last().at(0).toBool(), false) << c.how;

        ComPort other(nullptr, "Other");
        other.SetPort("COM5");
        // The other port's open also fails, which leaves it waiting for the device.
        EXPECT_THROW(other.Open(), core::Exception);
        QSignalSpy otherLost(&other, &ComPort::lostChanged);
        // The pulled-out case plugs the same reader back in; the never-there case creates the
        // device for the first time.
        if (usb)
            usb->plugIn();
        else
            usb.emplace(link);
        ASSERT_TRUE(otherLost.wait(10000)) << c.how;
        EXPECT_TRUE(other.Connected()) << c.how;
        // The closed first port stays closed while the other one takes the device.
        EXPECT_FALSE(port.Connected()) << c.how;
    }
}

TEST_F(ComPortTest, SettingsTakeEffectOnAnOpenPort) {
    // Every speed of the lists opens; a line that cannot run one does not fail the open.
    for (BaudRate rate : {BaudRate::br2400, BaudRate::br14400, BaudRate::br38400, BaudRate::br256000}) {
        ComPort port(nullptr, "ComPort");
        port.SetPort("COM7");
        port.SetBaudRate(rate);
        port.SetStopBits(StopBits::OnePointFive);
        port.SetParity(Parity::Space);
        EXPECT_NO_THROW(port.Open()) << toText(rate).toStdString();
        port.SetDataBits(DataBits::Seven);
        EXPECT_TRUE(port.Connected());
    }
}

TEST_F(ComPortTest, SetupDialogChangesTheSettingsOnlyWhenConfirmed) {
    ComPort port(nullptr, "ComPort");
    // The runner replaces showing the dialog. Returning false stands for cancel, so the edits are
    // thrown away and the settings stay at their defaults.
    SetupDialog::setRunner([](SetupDialog& d) {
        d.cbPort->setCurrentText("COM8");
        d.cbBaudRate->setCurrentText("4800");
        d.cbParity->setCurrentText("Ímpar");
        return false;
    });
    EXPECT_FALSE(port.ShowSetupDialog());
    EXPECT_EQ(port.Settings(), PortSettings{});

    // The dialog opens showing the defaults, COM1 at 9600. Confirmed edits are applied: Ímpar maps
    // to Odd, and the untouched data bits stay at 8.
    SetupDialog::setRunner([](SetupDialog& d) {
        EXPECT_EQ(d.cbPort->currentText(), "COM1");
        EXPECT_EQ(d.cbBaudRate->currentText(), "9600");
        d.cbPort->setCurrentText("COM8");
        d.cbBaudRate->setCurrentText("4800");
        d.cbParity->setCurrentText("Ímpar");
        return true;
    });
    EXPECT_TRUE(port.ShowSetupDialog());
    EXPECT_EQ(port.Settings().port, "COM8");
    EXPECT_EQ(port.Settings().baudRate, BaudRate::br4800);
    EXPECT_EQ(port.Settings().parity, Parity::Odd);
    EXPECT_EQ(port.Settings().dataBits, DataBits::Eight);
}

// The lists speak the station's language; the settings file keeps its own spellings.
TEST_F(ComPortTest, SetupDialogListsReadInPortuguese) {
    // Lists every entry of a combo box in order.
    const auto items = [](const QComboBox* c) {
        QStringList texts;
        for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
        return texts;
    };
    SetupDialog dialog(PortSettings{});
    EXPECT_EQ(items(dialog.cbParity), (QStringList{"Nenhuma", "Ímpar", "Par", "Marca", "Espaço"}));
    EXPECT_EQ(items(dialog.cbFlowControl), (QStringList{"Hardware", "Software", "Nenhum"}));
    EXPECT_EQ(items(dialog.cbStopBits), (QStringList{"1", "1,5", "2"}));
    EXPECT_EQ(dialog.cbParity->currentText(), "Nenhuma");

    dialog.cbParity->setCurrentText("Espaço");
    core::IniFile ini(dir.file("PORT.INI"));
    // The Portuguese label Espaço is stored as Space. Flow control was never changed, so it is
    // stored as None even though the list shows Nenhum.
    storeSettings(ini, "ComPort", dialog.settings());
    EXPECT_EQ(ini.value("ComPort", "Parity"), "Space");
    EXPECT_EQ(ini.value("ComPort", "FlowControl"), "None");
}

}  // namespace

/*
 * Tests how the station screens set up their peripherals. CarregaParametrizacaoPeriferico reads a
 * station's row for a company into a TParametrizacaoPeriferico. ConfiguraLeitor and
 * ConfiguraLeitor2 apply that record to a serial::ComPort and its ComDataPacket, and FechaPorta
 * stores an open port's settings in PORT.INI before closing it, in the folder that
 * DiretorioTemporario chooses and guards. The PeripheralsDb fixture builds a database, connects
 * the library, runs the stations script and maps COM names to pseudo-terminals through the station
 * file, so readings travel over real devices. Warnings are captured by ScriptedDialogs and checked
 * by text, caption, icon and buttons.
 */
#include "hostdb/hostdb.h"
#include "hostdb/script.h"
#include "platform/core/exception.h"
#include "platform/core/ini_file.h"
#include "platform/core/station.h"
#include "platform/data/query.h"
#include "platform/serial/com_data_packet.h"
#include "platform/serial/com_port.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"
#include "tracepoint/frame/U_Biblioteca.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_Rotinas7.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::PseudoTerminal;

// The caption expected on every warning these calls show.
const QString kCaption = QString::fromUtf8(".:: Advertência ::.");

TEST(Peripherals, ParityAndFlowTexts) {
    const struct { const char* text; TParidadePeriferico parity; } parities[] = {
        {"NENHUM", ppNenhum}, {"nenhum", ppNenhum}, {"Par", ppPar}, {"ímpar", ppImpar}, {"ÍMPAR", ppImpar},
        {"marca", ppMarca},   {"Impar", ppEspaco},  {"", ppEspaco},  {"xyz", ppEspaco}, {"espaco", ppEspaco},
    };
    // Parity text is matched ignoring case but not accents. 'ímpar' and 'ÍMPAR' give odd, while
    // 'Impar' without its accent falls to space parity, as an empty or unknown text does.
    for (const auto& c : parities) EXPECT_EQ(ParidadeDoTexto(QString::fromUtf8(c.text)), c.parity) << c.text;

    const struct { const char* text; TControleFluxo flow; } flows[] = {
        {"nenhum", cfNenhum}, {"Hardware", cfHardware}, {"SOFTWARE", cfSoftware}, {"", cfNenhum}, {"xyz", cfNenhum},
    };
    // Flow control falls back to none for empty or unknown text, unlike parity, whose fallback is
    // space.
    for (const auto& c : flows) EXPECT_EQ(ControleFluxoDoTexto(c.text), c.flow) << c.text;
}

// A database with the stations of the fixture, the library connected to it,
// a temporary folder of the test's own and the readers' ports on pseudo-terminals.
class PeripheralsDb : public testing::Test {
protected:
    void SetUp() override {
        const auto created = hostdb::createDatabase(dir.file("host.db"));
        rolePasswordFile = created.rolePasswordFile;
        stationIni = dir.file("station.ini");
        // COM1 and COM7 both map to the first reader's pseudo-terminal and COM8 to the second.
        // COM5 maps to a path with no device behind it, which the plug-in tests create later.
        devices = "COM1=" + reader.slavePath() + "\nCOM7=" + reader.slavePath() + "\nCOM8=" + rfid.slavePath() +
                  "\nCOM5=" + dir.file("missing-device");
        writeStation();
        previousTmp = qgetenv("TMPDIR");
        // TMPDIR points into the test's own folder, so DiretorioTemporario, and PORT.INI with it,
        // stay under it. TearDown restores the earlier value.
        qputenv("TMPDIR", dir.file("tmp").toLocal8Bit());
        QDir().mkpath(dir.file("tmp"));
        ::chmod(QFile::encodeName(dir.file("tmp")).constData(), 0700);  // the user's own, whatever the umask

        // The fixture owns the library and publishes it through Global_Library, which
        // ConectaBiblioteca works on and exec below reads.
        library = std::make_unique<TGlobal_Library>(nullptr);
        Global_Library = library.get();
        ConectaBiblioteca(("SERVER NAME=" + created.databasePath + "\nUSER NAME=OPERADOR\nPASSWORD=x\nDEFAULT COMPANY=1\n")
                              .toUtf8()
                              .constData());
        const QString script =
            hostdb::readScript(testsupport::sourcePath("tests/tracepoint/frame/fixtures/peripherals_stations.sql"));
        // Each statement of the script runs on the library's connection. This gives the LINHA1 and
        // LINHA2 rows of company 1 and the LINHA1 row of company 2 that the tests rely on.
        for (const QString& statement : hostdb::splitStatements(script)) exec(statement);
    }

    void TearDown() override {
        library.reset();
        Global_Library = nullptr;
        qputenv("TMPDIR", previousTmp);
        // Points the station settings at a file that does not exist and reloads them, so this
        // test's file stops being used once its folder is removed.
        qputenv("ZELTA_STATION_INI", "/nonexistent/station.ini");
        core::StationSettings::reload();
    }

    void writeStation() {
        testsupport::useStationDevices(stationIni, devices);
        core::IniFile ini(stationIni);
        ini.load();
        ini.setValue("Security", "RolePasswordFile", rolePasswordFile);
        ini.save();
        // The file holds the device map and the role password file's path, and is left readable
        // and writable by its owner only. The reload that follows makes a rewrite, such as adding
        // COM6, take effect.
        QFile::setPermissions(stationIni, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        core::StationSettings::reload();
    }

    void exec(const QString& statement) {
        data::Query q(Global_Library->DBXConnection);
        q.SQL.SetText(statement);
        q.ExecSQL();
    }

    // Where PORT.INI lands while TMPDIR is the user's own folder: under the plain Bravolde folder.
    QString portIni() const { return dir.file("tmp") + "/Bravolde/PORT.INI"; }

    // Polls for up to 10 seconds until the packet callback has collected count packets. Returns
    // false on a timeout, which callers assert on.
    static bool waitFor(const QStringList& got, int count) {
        return QTest::qWaitFor([&] { return got.size() >= count; }, 10000);
    }

    testsupport::TempDir dir;
    PseudoTerminal reader;
    PseudoTerminal rfid;
    QString stationIni;
    QString rolePasswordFile;
    QString devices;
    QByteArray previousTmp;
    std::unique_ptr<TGlobal_Library> library;
    ui::ScriptedDialogs dialogs;
    // One port and packet pair per reader, with no parent, built fresh for each test and destroyed
    // with the fixture.
    serial::ComPort ComPort{nullptr, "ComPort"};
    serial::ComPort ComPortRFID{nullptr, "ComPortRFID"};
    serial::ComDataPacket ComDataPacket{nullptr, "ComDataPacket"};
    serial::ComDataPacket ComDataPacketRFID{nullptr, "ComDataPacketRFID"};
};

TEST_F(PeripheralsDb, StationWithoutARowGetsTheDefaults) {
    const TParametrizacaoPeriferico p = CarregaParametrizacaoPeriferico(1, "LINHA9");
    EXPECT_FALSE(p.Parametrizado);
    // With no row, Parametrizado is false and the fields checked are zero or empty, except the two
    // scale stabilisation flags, which default to 1.
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 1);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 1);
    EXPECT_EQ(p.BitsSegundosLeitor, 0);
    EXPECT_EQ(p.BitsParadaLeitor, 0.0);
    EXPECT_EQ(p.PortaComunicacaoLeitor, "");
    EXPECT_EQ(p.StringFimLeitor, "");
    EXPECT_EQ(p.ParidadeLeitor, ppNenhum);
    EXPECT_EQ(p.ControleFluxoLeitor2, cfNenhum);
    EXPECT_FALSE(p.UsaSpoolImpressaoEtiqueta);
    // the company is part of the key
    EXPECT_FALSE(CarregaParametrizacaoPeriferico(3, "LINHA1").Parametrizado);
    EXPECT_EQ(CarregaParametrizacaoPeriferico(2, "LINHA1").PortaComunicacaoLeitor, "COM4");
}

TEST_F(PeripheralsDb, RowFillsEveryField) {
    const TParametrizacaoPeriferico p = CarregaParametrizacaoPeriferico(1, "LINHA1");
    EXPECT_TRUE(p.Parametrizado);
    EXPECT_TRUE(p.ArmazenaBuffer);
    EXPECT_EQ(p.Balanca, "TOLEDO");
    EXPECT_EQ(p.PortaComunicacao, "COM2");
    EXPECT_EQ(p.TempoEspera, 150);
    EXPECT_EQ(p.CaracterEstab, "E");
    EXPECT_EQ(p.CaracterOsc, "Z");
    EXPECT_EQ(p.MascaraStringPeso, "99999,9");
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 0);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 2);
    EXPECT_EQ(p.TamanhoString, 17);
    EXPECT_EQ(p.NumeroDecimais, 1);
    EXPECT_EQ(p.CaracterInicio, 2);
    EXPECT_EQ(p.CaracterFim, 13);
    EXPECT_EQ(p.PosicoesInicioPeso, 4);
    EXPECT_EQ(p.PosicoesInicioEstab, 1);
    EXPECT_EQ(p.QuantidadeVerificacaoPeso, 3);
    EXPECT_EQ(p.VariacaoVerificacaoPeso, 2.0);
    EXPECT_EQ(p.BitsSegundos, 4800);
    EXPECT_EQ(p.BitsDados, 7);
    EXPECT_EQ(p.BitsParada, 2.0);
    EXPECT_EQ(p.Paridade, ppPar);
    EXPECT_EQ(p.ControleFluxo, cfHardware);
    EXPECT_EQ(p.PortaComunicacaoLeitor, "COM7");
    EXPECT_EQ(p.TipoLeitor, "S");
    EXPECT_EQ(p.StringInicioLeitor, "#");
    EXPECT_EQ(p.StringFimLeitor, ";");
    EXPECT_EQ(p.BitsSegundosLeitor, 19200);
    EXPECT_EQ(p.BitsDadosLeitor, 7);
    // A stop bits value of 0 is kept as read. ConfiguraLeitor later turns it into two stop bits.
    EXPECT_EQ(p.BitsParadaLeitor, 0.0);
    EXPECT_EQ(p.ParidadeLeitor, ppImpar);
    EXPECT_EQ(p.ControleFluxoLeitor, cfSoftware);
    EXPECT_EQ(p.EnviarFeedBackLeitorSerial, 1);
    EXPECT_EQ(p.AtivaLeitor2, 1);
    EXPECT_EQ(p.PortaComunicacaoLeitor2, "COM8");
    EXPECT_EQ(p.TipoLeitor2, "S");
    EXPECT_EQ(p.StringInicioLeitor2, "<");
    EXPECT_EQ(p.StringFimLeitor2, ">");
    EXPECT_EQ(p.BitsSegundosLeitor2, 38400);
    EXPECT_EQ(p.BitsDadosLeitor2, 8);
    EXPECT_EQ(p.BitsParadaLeitor2, 1.5);
    EXPECT_EQ(p.ParidadeLeitor2, ppMarca);
    EXPECT_EQ(p.ControleFluxoLeitor2, cfNenhum);
    EXPECT_EQ(p.EnviarFeedBackLeitorSerial2, 1);
    EXPECT_EQ(p.PortaComunicacaoLeitorPH, "COM3");
    EXPECT_EQ(p.TipoLeitorPH, "N");
    EXPECT_EQ(p.BitsSegundosLeitorPH, 1200);
    EXPECT_EQ(p.BitsDadosLeitorPH, 8);
    EXPECT_EQ(p.BitsParadaLeitorPH, 1.0);
    EXPECT_EQ(p.ParidadeLeitorPH, ppEspaco);  // "Impar" without its accent
    EXPECT_EQ(p.ControleFluxoLeitorPH, cfNenhum);
    EXPECT_EQ(p.TerminalPossuiLeitorPH, 1);
    EXPECT_EQ(p.StringInicioLeitorPH, "P");
    EXPECT_EQ(p.StringFimLeitorPH, "F");
    EXPECT_EQ(p.TamanhoMedicaoPH, 5);
    EXPECT_EQ(p.PosicaoInicioMedicaoPH, 3);
    EXPECT_EQ(p.NumeroDecimaisMedicaoPH, 2);
    EXPECT_TRUE(p.UsaSpoolImpressaoEtiqueta);
    EXPECT_EQ(p.TerminalSemPortaSerial, 0);
    EXPECT_EQ(p.terminalDIF, 1);
}

TEST_F(PeripheralsDb, RowOfNullsGivesZerosAndEmptyTexts) {
    const TParametrizacaoPeriferico p = CarregaParametrizacaoPeriferico(1, "LINHA2");
    EXPECT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 0);  // a Null is 0 here, not the no-row 1
    EXPECT_EQ(p.CaracterEstab, "");
    EXPECT_EQ(p.BitsParadaLeitor, 0.0);
    EXPECT_EQ(p.ParidadeLeitor, ppEspaco);  // an empty parity text gives space parity
    EXPECT_EQ(p.ControleFluxoLeitor, cfNenhum);
    EXPECT_FALSE(p.ArmazenaBuffer);
}

TEST_F(PeripheralsDb, WholeNumberAndAccentedUpperCase) {
    exec("UPDATE ZELTA_PCP.PARAMETRO_BALANCA SET VARIACAO_VERIFICACAO_PESO = 2.4, PORTA_LEITOR = 'porta ç' "
         "WHERE ESTACAO = 'LINHA2'");
    const TParametrizacaoPeriferico p = CarregaParametrizacaoPeriferico(1, "LINHA2");
    // 2.4 in the row reads back as 2.0, a whole number, and the port text is upper-cased accented
    // letters included.
    EXPECT_EQ(p.VariacaoVerificacaoPeso, 2.0);
    EXPECT_EQ(p.PortaComunicacaoLeitor, QString::fromUtf8("PORTA Ç"));
}

TEST_F(PeripheralsDb, Reader1OpensWithTheRowSettingsAndFramesItsPackets) {
    const TParametrizacaoPeriferico p = CarregaParametrizacaoPeriferico(1, "LINHA1");
    QStringList got;
    ComDataPacket.OnPacket = [&](const QString& packet) { got << packet; };
    // LINHA1 gives COM7 at 19200, 7 data bits, stop bits 0, odd parity and software flow, with '#'
    // and ';' as the reader's start and end strings.
    ASSERT_TRUE(ConfiguraLeitor(&ComPort, &ComDataPacket, p));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(ComPort.Connected());
    const serial::PortSettings& s = ComPort.Settings();
    EXPECT_EQ(s.port, "COM7");
    EXPECT_EQ(s.baudRate, serial::BaudRate::br19200);
    EXPECT_EQ(s.dataBits, serial::DataBits::Seven);
    EXPECT_EQ(s.stopBits, serial::StopBits::Two);  // 0 in the row
    EXPECT_EQ(s.parity, serial::Parity::Odd);
    EXPECT_EQ(s.flowControl, serial::FlowControl::Software);
    EXPECT_EQ(ComDataPacket.GetComPort(), &ComPort);

    // The first packet arrives in two writes. The junk before '#' is dropped, '982 00012' and '3'
    // are joined up to ';', and the framing strings are stripped, giving '982 000123' and then 'SB
    // 1'.
    ASSERT_TRUE(reader.sendRead("lixo#982 00012", ComPort));
    reader.send("3;#SB 1;");
    ASSERT_TRUE(waitFor(got, 2));
    EXPECT_EQ(got, (QStringList{"982 000123", "SB 1"}));
}

TEST_F(PeripheralsDb, SettingsOutsideTheListsLeaveThePortsOwn) {
    TParametrizacaoPeriferico p = CarregaParametrizacaoPeriferico(1, "LINHA1");
    // 115200 baud and 9 data bits are values the set-up does not take, so the port keeps its own
    // 2400 baud and 8 data bits. Stop bits 1 gives one stop bit.
    p.BitsSegundosLeitor = 115200;
    p.BitsDadosLeitor = 9;
    p.BitsParadaLeitor = 1;
    ComPort.SetBaudRate(serial::BaudRate::br2400);
    ASSERT_TRUE(ConfiguraLeitor(&ComPort, &ComDataPacket, p));
    EXPECT_EQ(ComPort.Settings().baudRate, serial::BaudRate::br2400);
    EXPECT_EQ(ComPort.Settings().dataBits, serial::DataBits::Eight);
    EXPECT_EQ(ComPort.Settings().stopBits, serial::StopBits::One);

    const struct { double row; serial::StopBits port; } stops[] = {
        {1, serial::StopBits::One}, {1.5, serial::StopBits::OnePointFive}, {2, serial::StopBits::Two},
        {0, serial::StopBits::Two}, {3, serial::StopBits::Two}};
    // Stop bits 1, 1.5 and 2 map directly, while 0 and 3, outside them, both give two stop bits.
    for (const auto& c : stops) {
        p.BitsParadaLeitor = c.row;
        ASSERT_TRUE(ConfiguraLeitor(&ComPort, &ComDataPacket, p));
        EXPECT_EQ(ComPort.Settings().stopBits, c.port) << c.row;
    }
}

// A reader whose device went away is closed like a closed one: it stops
// waiting for its device and stores nothing.
TEST_F(PeripheralsDb, FechaPortaEndsTheWaitOfAReaderWhoseDeviceWentAway) {
    // A device that can be pulled out is added as COM6, and the station file is rewritten so the
    // new name resolves.
    testsupport::PluggableReader usb(dir.file("ttyUSB0"));
    devices += "\nCOM6=" + usb.devicePath();
    writeStation();
    ComPort.SetPort("COM6");
    ComPort.Open();
    QSignalSpy lost(&ComPort, &serial::ComPort::lostChanged);
    usb.pullOut();
    // lostChanged fires once the port sees its device gone, and Lost then reports true.
    ASSERT_TRUE(lost.wait(10000));
    ASSERT_TRUE(ComPort.Lost());

    // Closing a lost port clears Lost, so it stops waiting for its device, and it writes no
    // PORT.INI.
    FechaPorta(&ComPort);
    EXPECT_FALSE(ComPort.Lost());
    EXPECT_FALSE(ComPort.Connected());
    EXPECT_FALSE(QFileInfo::exists(portIni()));
}

// A reader started after the screen (its device not there yet) gets the
// message all the same, then is set up and taken as soon as it appears.
TEST_F(PeripheralsDb, AReaderNotPluggedInYetIsTakenWhenItAppears) {
    // Each case runs the same scenario for one reader: its set-up function, its own port and
    // parser, the baud rate its row gives, and a reading framed with that reader's start and end
    // strings.
    const struct {
        const char* reader;
        bool (*configura)(QObject*, serial::ComDataPacket*, const TParametrizacaoPeriferico&);
        serial::ComPort* port;
        serial::ComDataPacket* packet;
        serial::BaudRate speed;
        QByteArray reading;
    } cases[] = {
        {"reader 1", ConfiguraLeitor, &ComPort, &ComDataPacket, serial::BaudRate::br19200, "#982 0001;"},
        {"reader 2", ConfiguraLeitor2, &ComPortRFID, &ComDataPacketRFID, serial::BaudRate::br38400, "<982 0001>"},
    };
    for (const auto& c : cases) {
        dialogs.messages.clear();
        TParametrizacaoPeriferico p = CarregaParametrizacaoPeriferico(1, "LINHA1");
        p.PortaComunicacaoLeitor = p.PortaComunicacaoLeitor2 = "COM5";  // mapped to a device not there yet
        QStringList got;
        c.packet->OnPacket = [&](const QString& packet) { got << packet; };

        // Set-up returns false and shows one warning, yet the port keeps the row's settings and is
        // marked lost, waiting for its device.
        EXPECT_FALSE(c.configura(c.port, c.packet, p)) << c.reader;
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.reader;
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(
            QString::fromUtf8("Porta de Comunicação parametrizada \"COM5\" não existe ou está indisponível.")));
        EXPECT_FALSE(c.port->Connected()) << c.reader;
        EXPECT_TRUE(c.port->Lost()) << c.reader;
        EXPECT_EQ(c.port->Settings().baudRate, c.speed) << c.reader << ": the row's settings wait with the port";

        QSignalSpy lost(c.port, &serial::ComPort::lostChanged);
        // Creating the device at COM5's mapped path makes the lost port open, which lostChanged
        // signals.
        testsupport::PluggableReader usb(dir.file("missing-device"));
        ASSERT_TRUE(lost.wait(10000)) << c.reader;
        EXPECT_TRUE(c.port->Connected()) << c.reader;
        usb.device().send(c.reading);
        ASSERT_TRUE(waitFor(got, 1)) << c.reader;
        EXPECT_EQ(got, QStringList{"982 0001"}) << c.reader;
        // Still one message: taking the device that appeared shows nothing new.
        EXPECT_EQ(dialogs.messages.size(), 1u) << c.reader << ": taken without a word";

        // The callback captures this pass's got by reference, so it is cleared before got goes out
        // of scope.
        FechaPorta(c.port);
        c.packet->OnPacket = {};
    }
}

// Another port opens COM7 first, so the reader fails on a device that exists but is held.
TEST_F(PeripheralsDb, Reader1OnAPortHeldByAnotherProgram) {
    serial::ComPort other(nullptr, "Other");
    other.SetPort("COM7");
    other.Open();
    const TParametrizacaoPeriferico p = CarregaParametrizacaoPeriferico(1, "LINHA1");
    EXPECT_FALSE(ConfiguraLeitor(&ComPort, &ComDataPacket, p));
    EXPECT_FALSE(ComPort.Connected());
    EXPECT_FALSE(ComPort.Lost()) << "a device another program holds is not waited for";
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The warning names the configured port and the device it maps to on this station.
    EXPECT_EQ(dialogs.messages[0].text,
              QString::fromUtf8("Porta de Comunicação parametrizada \"COM7\" não existe ou está indisponível.\n"
                                "COM7 corresponde ao dispositivo ") +
                  reader.slavePath() + " nesta estação.");
    EXPECT_EQ(dialogs.messages[0].caption, kCaption);
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Warning);
    EXPECT_EQ(dialogs.messages[0].buttons, ui::MsgButtons::Ok);
}

TEST_F(PeripheralsDb, Reader1WithoutARowTakesPortIniOrTheDefaults) {
    const TParametrizacaoPeriferico semLinha = CarregaParametrizacaoPeriferico(1, "LINHA9");
    // no file: COM1 at 9600, 8 data bits, one stop bit, no parity, and no framing strings
    QStringList got;
    ComDataPacket.OnPacket = [&](const QString& packet) { got << packet; };
    // With no row and no PORT.INI, the port keeps the default PortSettings and the parser has no
    // framing strings, so the whole reading comes through as one packet.
    ASSERT_TRUE(ConfiguraLeitor(&ComPort, &ComDataPacket, semLinha));
    EXPECT_EQ(ComPort.Settings(), serial::PortSettings{});
    EXPECT_EQ(ComDataPacket.StartString(), "");
    EXPECT_EQ(ComDataPacket.StopString(), "");
    reader.send("982000000000123");
    ASSERT_TRUE(waitFor(got, 1));
    EXPECT_EQ(got.first(), "982000000000123");

    // the set-up at the next show stores the open port's settings, then reads them back
    FechaPorta(&ComPort);
    // FechaPorta has just written PORT.INI from the open port. Editing it to COM8 at 4800 shows
    // that, without a row, the next set-up reads the file.
    core::IniFile ini(portIni());
    ASSERT_TRUE(ini.load());
    ini.setValue("ComPort", "Port", "COM8");
    ini.setValue("ComPort", "BaudRate", "4800");
    ini.save();
    ASSERT_TRUE(ConfiguraLeitor(&ComPort, &ComDataPacket, semLinha));
    EXPECT_EQ(ComPort.Settings().port, "COM8");
    EXPECT_EQ(ComPort.Settings().baudRate, serial::BaudRate::br4800);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PeripheralsDb, ClosingStoresThePortSectionBeforeClosing) {
    ASSERT_TRUE(ConfiguraLeitor(&ComPort, &ComDataPacket, CarregaParametrizacaoPeriferico(1, "LINHA1")));
    FechaPorta(&ComPort);
    EXPECT_FALSE(ComPort.Connected());
    core::IniFile ini(portIni());
    ASSERT_TRUE(ini.load());
    // The section's keys are written in this order. Stop bits and data bits are stored as numbers,
    // parity and flow control as names.
    EXPECT_EQ(ini.keys("ComPort"),
              (QStringList{"Port", "BaudRate", "StopBits", "DataBits", "Parity", "FlowControl"}));
    EXPECT_EQ(ini.value("ComPort", "Port"), "COM7");
    EXPECT_EQ(ini.value("ComPort", "BaudRate"), "19200");
    EXPECT_EQ(ini.value("ComPort", "StopBits"), "2");
    EXPECT_EQ(ini.value("ComPort", "DataBits"), "7");
    EXPECT_EQ(ini.value("ComPort", "Parity"), "Odd");
    EXPECT_EQ(ini.value("ComPort", "FlowControl"), "Software");

    // a closed port, or another component, leaves the file alone
    QFile::remove(portIni());
    // After the file is removed, closing an already closed port and passing a plain QObject must
    // both leave it unwritten.
    FechaPorta(&ComPort);
    QObject notAPort;
    FechaPorta(&notAPort);
    EXPECT_FALSE(QFile::exists(portIni()));
}

TEST_F(PeripheralsDb, AnUnwritableSettingsFileStillClosesThePort) {
    ASSERT_TRUE(ConfiguraLeitor(&ComPort, &ComDataPacket, CarregaParametrizacaoPeriferico(1, "LINHA1")));
    // A directory at PORT.INI's path makes the write fail. The port must still close and leave
    // COM7 free to open.
    ASSERT_TRUE(QDir().mkpath(portIni()));  // a folder where the file should be
    FechaPorta(&ComPort);
    EXPECT_FALSE(ComPort.Connected());
    EXPECT_TRUE(serial::portAvailable("COM7"));
}

TEST_F(PeripheralsDb, Reader2KeepsItsOwnStringsAndReportsAFailedOpen) {
    TParametrizacaoPeriferico p = CarregaParametrizacaoPeriferico(1, "LINHA1");
    ASSERT_TRUE(ConfiguraLeitor2(&ComPortRFID, &ComDataPacketRFID, p));
    EXPECT_EQ(ComPortRFID.Settings().port, "COM8");
    EXPECT_EQ(ComPortRFID.Settings().baudRate, serial::BaudRate::br38400);
    EXPECT_EQ(ComPortRFID.Settings().stopBits, serial::StopBits::OnePointFive);
    EXPECT_EQ(ComPortRFID.Settings().parity, serial::Parity::Mark);
    EXPECT_EQ(ComDataPacketRFID.StartString(), "<");
    EXPECT_EQ(ComDataPacketRFID.StopString(), ">");

    p.StringInicioLeitor2.clear();
    p.StringFimLeitor2.clear();
    // Empty start and end strings leave the parser's earlier '<' and '>' in place instead of
    // clearing them.
    ASSERT_TRUE(ConfiguraLeitor2(&ComPortRFID, &ComDataPacketRFID, p));
    EXPECT_EQ(ComDataPacketRFID.StartString(), "<");
    EXPECT_EQ(ComDataPacketRFID.StopString(), ">");

    p.PortaComunicacaoLeitor2 = "COM5";  // mapped to a device that does not exist
    EXPECT_FALSE(ConfiguraLeitor2(&ComPortRFID, &ComDataPacketRFID, p));
    EXPECT_FALSE(ComPortRFID.Connected());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              QString::fromUtf8("Porta de Comunicação parametrizada \"COM5\" não existe ou está indisponível.\n"
                                "COM5 corresponde ao dispositivo ") +
                  dir.file("missing-device") + " nesta estação.");
    EXPECT_EQ(dialogs.messages[0].caption, kCaption);
}

TEST_F(PeripheralsDb, AComponentThatIsNotASerialPort) {
    QObject notAPort;
    const TParametrizacaoPeriferico p = CarregaParametrizacaoPeriferico(1, "LINHA1");
    // An object that is not a ComPort is refused with a support message, one per call.
    EXPECT_FALSE(ConfiguraLeitor(&notAPort, &ComDataPacket, p));
    EXPECT_FALSE(ConfiguraLeitor2(&notAPort, &ComDataPacketRFID, p));
    ASSERT_EQ(dialogs.messages.size(), 2u);
    for (const auto& m : dialogs.messages) {
        EXPECT_EQ(m.text, QString::fromUtf8("Dispositivo desconhecido.\nEntre em contato com o suporte técnico!"));
        EXPECT_EQ(m.caption, kCaption);
    }
}

TEST_F(PeripheralsDb, StoringAPortElsewhere) {
    ComPort.SetPort("COM3");
    // The folder and the file name can both be chosen. A blank folder, as below, means
    // DiretorioTemporario's folder.
    GravaConfiguracaoPorta(&ComPort, dir.path() + "/", "OUTRO.INI");
    core::IniFile ini(dir.file("OUTRO.INI"));
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.value("ComPort", "Port"), "COM3");
    GravaConfiguracaoPorta(&ComPort, "  ", "PORT.INI");  // a blank folder is the temporary one
    EXPECT_TRUE(QFile::exists(portIni()));
}

// The temporary folder lives where other users can write; only our own folder is used.
TEST_F(PeripheralsDb, TemporaryFolderIsTheUsersOwn) {
    const QString folder = dir.file("tmp") + "/Bravolde/";
    // The folder comes back with a trailing slash and is created with mode 0700.
    EXPECT_EQ(DiretorioTemporario(), folder);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ::chmod(QFile::encodeName(folder).constData(), 0777);
    // A folder opened to everyone is set back to 0700 on the next call.
    DiretorioTemporario();
    ::stat(QFile::encodeName(folder).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Once the folder belongs to another account, the call throws instead of using it.
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    EXPECT_THROW(DiretorioTemporario(), core::Exception);
    QDir(folder).removeRecursively();

    // A symbolic link in the folder's place is refused too, and the message names the folder.
    ASSERT_TRUE(QFile::link(dir.path(), dir.file("tmp") + "/Bravolde"));
    try {
        DiretorioTemporario();
        FAIL() << "a link was taken";
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.message().contains("Bravolde")) << e.message().toStdString();
    }
}

// Where other accounts write, a plain "Bravolde" would belong to whoever ran
// the station first: there the folder's name carries the user.
TEST_F(PeripheralsDb, TemporaryFolderCarriesTheUserWhereOtherAccountsWrite) {
    // The per-user name is Bravolde, a dash and the effective user id.
    const QString perUser = QString("/Bravolde-%1/").arg(::geteuid());
    // Each root gets a mode, and the last one a different owner. Roots that others can write, or
    // that the user does not own, get the per-user folder and the rest get the plain one. In every
    // case the folder ends up 0700.
    const struct {
        const char* name;
        mode_t mode;
        bool foreign;
        bool shared;
    } roots[] = {
        {"the user's own", 0700, false, false},
        {"read by all", 0755, false, false},
        {"written by all, as /tmp", 01777, false, true},
        {"written by the group", 0770, false, true},
        {"another user's", 0755, true, true},
    };
    int n = 0;
    for (const auto& c : roots) {
        SCOPED_TRACE(c.name);
        const QString root = dir.file(QString("root%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(root));
        const QByteArray name = QFile::encodeName(root);
        ::chmod(name.constData(), c.mode);
        if (c.foreign) {
            ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
        }
        // TMPDIR points at each root in turn, and TearDown restores it.
        qputenv("TMPDIR", name);
        const QString folder = root + (c.shared ? perUser : "/Bravolde/");
        EXPECT_EQ(DiretorioTemporario(), folder);
        EXPECT_EQ(testsupport::modeOf(folder), 0700);
    }
}

// Another account ran the station first and left its folder in the shared
// temporary folder: this user's reader reads and keeps its settings all the
// same, without a word; our own place is still guarded.
TEST_F(PeripheralsDb, AnotherAccountsFolderInASharedTemporaryFolderIsNotInTheWay) {
    // A shared root with mode 01777, holding a Bravolde folder that belongs to another account.
    const QString shared = dir.file("shared");
    ASSERT_TRUE(QDir().mkpath(shared + "/Bravolde"));
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    ASSERT_EQ(::chown(QFile::encodeName(shared + "/Bravolde").constData(), 65534, 65534), 0);
    qputenv("TMPDIR", QFile::encodeName(shared));
    const QString ours = shared + QString("/Bravolde-%1/").arg(::geteuid());
    ASSERT_TRUE(QDir().mkpath(ours));
    core::IniFile stored(ours + "PORT.INI");
    stored.setValue("ComPort", "Port", "COM8");
    stored.save();

    // LINHA9 has no row, so the port comes from this user's PORT.INI, which gives COM8.
    ASSERT_TRUE(ConfiguraLeitor(&ComPort, &ComDataPacket, CarregaParametrizacaoPeriferico(1, "LINHA9")));
    EXPECT_EQ(ComPort.Settings().port, "COM8");
    // With the file removed first, the check below shows that FechaPorta writes it afresh in the
    // per-user folder. The other account's folder stays empty.
    ASSERT_TRUE(QFile::remove(ours + "PORT.INI"));
    FechaPorta(&ComPort);
    core::IniFile ini(ours + "PORT.INI");
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.value("ComPort", "Port"), "COM8");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(QDir(shared + "/Bravolde").isEmpty());

    QDir(ours).removeRecursively();
    // A link in place of the per-user folder makes DiretorioTemporario throw, so that folder is
    // still checked.
    ASSERT_TRUE(QFile::link(dir.path(), ours.chopped(1)));
    EXPECT_THROW(DiretorioTemporario(), core::Exception);
}

TEST_F(PeripheralsDb, ARefusedFolderIsReportedAndTheRowStillOpensTheReader) {
    ASSERT_TRUE(QFile::link(dir.path(), dir.file("tmp") + "/Bravolde"));
    // With a link in place of the folder, set-up still opens the reader from its row and reports
    // the refused folder once.
    EXPECT_TRUE(ConfiguraLeitor(&ComPort, &ComDataPacket, CarregaParametrizacaoPeriferico(1, "LINHA1")));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains("link")) << dialogs.messages[0].text.toStdString();
    FechaPorta(&ComPort);
    EXPECT_FALSE(ComPort.Connected());
    EXPECT_FALSE(QFile::exists(dir.file("PORT.INI")));  // nothing written through the link
}

TEST_F(PeripheralsDb, NoTemporaryFolderFallsBackToTheUsersOwn) {
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", dir.file("home").toLocal8Bit());
    qputenv("TMPDIR", dir.file("no-such-folder").toLocal8Bit());
    // With TMPDIR missing, the folder falls back to .cache/zelta/TEMP/ZELTA under HOME and is
    // created there. HOME is restored right after the call.
    const QString folder = DiretorioTemporario();
    qputenv("HOME", home);
    EXPECT_EQ(folder, dir.file("home") + "/.cache/zelta/TEMP/ZELTA/");
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

}  // namespace

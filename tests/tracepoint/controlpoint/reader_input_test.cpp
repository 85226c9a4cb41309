// Readings at the control point: the serial reader, the keyboard-wedge reader,
// typed ear tags and badges, command barcodes and RFID tags.

#include "support/control_point_probe.h"
#include "tests/tracepoint/controlpoint/control_point_fixture.h"

#include "platform/core/clock.h"
#include "platform/core/format.h"
#include "platform/core/ini_file.h"
#include "platform/serial/com_led.h"
#include "platform/serial/setup_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/check_combo_box.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/guard.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/pseudo_terminal.h"
#include "support/library_fixture.h"
#include "tracepoint/frame/U_Biblioteca.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Probe = ControlPointProbe;
using Tela = TF_PontoControleRastreabilidade1;

class ReaderInput : public ControlPointFixture {
protected:
    ReaderInput()
        : ControlPointFixture({"tests/tracepoint/controlpoint/fixtures/station.sql",
                               "tests/tracepoint/controlpoint/fixtures/reader_input.sql"}) {
        // typing and quality shown, so their lists are open for the commands
        sql("INSERT INTO ZELTA_PEC.PARAMETROS (CODIGO_EMPRESA, NAO_ALTERA_CLASSIF_PONTO_ANT) VALUES (1, 1)");
        conecta();
    }

    Tela& abre() { return mostra(); }

    // Lot 100 chosen, ten heads, none slaughtered; the ear tag awaited.
    void escolheLote(int lote = 100) {
        escolheLoteComCabecas(lote, 10, 0);
        Probe::CarregaSiglasRastreabilidade(*tela, lote);
        estado() = atalhoBrinco;
    }

    QColor corDe(QWidget* w, QPalette::ColorRole papel) const { return w->palette().color(papel); }

    // Keys as the wedge types them, to the control that has the focus.
    void digita(const QString& teclas) {
        for (QChar c : teclas) {
            if (c == QLatin1Char('\r'))
                QTest::keyClick(alvo(), Qt::Key_Return);
            else
                QTest::keyClick(alvo(), c.toLatin1());
        }
    }
};

// ---------------------------------------------------------------------------
// Command barcodes

TEST_F(ReaderInput, CommandBarcodesSetStateAndFields) {
    struct Caso {
        const char* leitura;
        int estado;
        std::function<void(Tela&)> confere;
    };
    const Caso casos[] = {
        {"F1", atalhoTipificacao, nullptr},
        {"F2", atalhoBrinco, nullptr},
        {"F5", atalhoSexo, nullptr},
        {"F6", atalhoIdade, nullptr},
        {"F7", atalhoRaca, nullptr},
        {"F8", atalhoDesclassificacao, nullptr},
        {"F11", atalhoQualidade, nullptr},
        {"  F7\r\n", atalhoRaca, nullptr},
        {"S1", atalhoSexo, [](Tela& t) { EXPECT_EQ(t.edtSexo->text(), "M"); }},
        {"S2", atalhoSexo, [](Tela& t) { EXPECT_EQ(t.edtSexo->text(), "F"); }},
        {"S 2", atalhoSexo, [](Tela& t) { EXPECT_EQ(t.edtSexo->text(), "F"); }},
        {"S3", atalhoSexo, [](Tela& t) { EXPECT_EQ(t.edtSexo->text(), "F") << "only the F5 flip"; }},
        {"I03", atalhoIdade, [](Tela& t) { EXPECT_EQ(t.edtIdade->text(), "3"); }},
        {"IABC", atalhoIdade, [](Tela& t) { EXPECT_EQ(t.edtIdade->text(), ""); }},
        // "." groups digits in the workstation's format, so these are no numbers
        {"I0.2", atalhoIdade, [](Tela& t) { EXPECT_EQ(t.edtIdade->text(), ""); }},
        {"S0.1", atalhoSexo, [](Tela& t) { EXPECT_EQ(t.edtSexo->text(), "F") << "only the F5 flip"; }},
        {"I2,0", atalhoIdade, [](Tela& t) { EXPECT_EQ(t.edtIdade->text(), "2"); }},
        {"R99", atalhoRaca, [](Tela& t) { EXPECT_TRUE(Probe::ChaveLookup(t.dblkRaca).isNullOrEmpty()); }},
        {"R0.005", atalhoRaca, [](Tela& t) { EXPECT_TRUE(Probe::ChaveLookup(t.dblkRaca).isNullOrEmpty()); }},
        {"R5", atalhoRaca, [](Tela& t) { EXPECT_EQ(Probe::ChaveLookup(t.dblkRaca).toInt(), 7); }},
        {"RX", atalhoRaca, [](Tela& t) { EXPECT_EQ(Probe::ChaveLookup(t.dblkRaca).toInt(), 7) << "left as it was"; }},
        {"T2", atalhoTipificacao, [](Tela& t) { EXPECT_EQ(Probe::ChaveLookup(t.DBLkTipificacao).toInt(), 2); }},
        {"Q9", atalhoQualidade, [](Tela& t) { EXPECT_TRUE(Probe::ChaveLookup(t.DBLkQualidade).isNullOrEmpty()); }},
        {"Q4", atalhoQualidade, [](Tela& t) { EXPECT_EQ(Probe::ChaveLookup(t.DBLkQualidade).toInt(), 4); }},
    };
    abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.leitura);
        escolheLote();
        tela->edtSexo->clear();
        tela->edtIdade->clear();
        Probe::RegistroAbate(*tela).sexo.value = core::Variant::Null();
        Probe::operacaoTela(*tela).leuBrinco = true;  // the fields that need the ear tag may be armed
        Probe::InterpretaLeitura(*tela, QString::fromLatin1(c.leitura));
        EXPECT_EQ(estado(), c.estado);
        if (c.confere) c.confere(*tela);
        EXPECT_FALSE(ui::IsEnabled(tela->pnlEdtBrinco)) << "a reading leaves every field disabled";
    }
    semFalhas();
}

// The reader's command tables row by row: a reading made from each row reaches
// that row, so none hides behind an earlier one; readings that look like
// commands but are none go on to the ear tag.
TEST(ReaderCommands, EveryRowIsReachedAndTheFirstMatchWins) {
    for (const auto& c : Probe::ComandosLeitura()) {
        SCOPED_TRACE(c.leitura);
        EXPECT_EQ(Probe::AchaComandoLeitura(QString::fromLatin1(c.leitura)), &c);
    }
    for (const auto& c : Probe::ComandosPrefixo()) {
        const QString leitura = QString::fromLatin1(c.prefixo) + "7";
        SCOPED_TRACE(leitura.toStdString());
        EXPECT_EQ(Probe::AchaComandoLeitura(leitura), nullptr) << "a whole reading would take it first";
        EXPECT_EQ(Probe::AchaComandoPrefixo(leitura), &c);
    }

    constexpr int nenhum = -1;  // no command: an ear tag or a badge
    struct Caso {
        const char* leitura;
        int estado;
    };
    // clang-format off
    const Caso casos[] = {
        {"900000", atalhoConfirma},    {"9000001", nenhum},
        {"F1", atalhoTipificacao},     {"F11", atalhoQualidade},  {"F3", atalhoLote},
        {"F4", atalhoCracha},          {"F9", atalhoGenero},      {"F10", nenhum},       {"F12", nenhum},
        {"S", atalhoSexo},             {"S2", atalhoSexo},        {"s1", nenhum},
        {"SB", nenhum},                {"SB 12", nenhum},         {"SB-EX", nenhum},
        {"IABC", atalhoIdade},         {"R5", atalhoRaca},        {"T2", atalhoTipificacao},
        {"Q4", atalhoQualidade},       {"G", atalhoGenero},
        {"DM", atalhoDesclassificacao}, {"D1", nenhum},           {"BC", atalhoBrinco},  {"B12", nenhum},
        {"105000000000777", nenhum},   {"", nenhum},
    };
    // clang-format on
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.leitura);
        const QString leitura = QString::fromLatin1(c.leitura);
        int estado = nenhum;
        if (const auto* inteira = Probe::AchaComandoLeitura(leitura))
            estado = inteira->estado;
        else if (const auto* prefixo = Probe::AchaComandoPrefixo(leitura))
            estado = prefixo->estado;
        EXPECT_EQ(estado, c.estado);
    }
}

TEST_F(ReaderInput, ReadingsThatAreNoCommandAreEarTagsInTheEarTagState) {
    // "F10" and "F12" are no commands; "SB" and "SB-EX" are siglas, not the sex command
    abre();
    for (const char* leitura : {"F10", "F12", "SB", "SB-EX"}) {
        SCOPED_TRACE(leitura);
        escolheLote(300);  // a destination without siglas of its own: the defaults
        Probe::InterpretaLeitura(*tela, QString::fromLatin1(leitura));
        EXPECT_EQ(tela->edtBrinco->text(), QString::fromLatin1(leitura));
    }
    escolheLote();
    Probe::InterpretaLeitura(*tela, "BC123");
    EXPECT_EQ(tela->edtBrinco->text(), "123") << "the ear-tag command gives the rest as it stands";

    // outside the ear-tag and badge states a plain reading only empties the messages
    escolheLote();
    estado() = atalhoRaca;
    tela->edtBrinco->setText("?");
    tela->lblMensagem->setText("antes");
    Probe::InterpretaLeitura(*tela, "105000000000777");
    EXPECT_EQ(tela->edtBrinco->text(), "?");
    EXPECT_EQ(mensagem(), "");
    semFalhas();
}

// A reading that fails on the database still leaves the screen refreshed, and
// its own failure is the one reported.
TEST_F(ReaderInput, FailedReadingStillRefreshesTheScreenAndReportsItsFailure) {
    abre();
    escolheLote();
    Probe::AcionaAtalho(*tela);  // the ear-tag field armed
    ASSERT_TRUE(ui::IsEnabled(tela->pnlEdtBrinco));
    sql("DROP TABLE ZELTA_PEC.REGISTRO_CURRAL");
    EXPECT_FALSE(ui::Guard([&] { Probe::InterpretaLeitura(*tela, "105000000000777"); }));
    ASSERT_EQ(falhas.size(), 1);
    EXPECT_TRUE(falhas[0].contains("REGISTRO_CURRAL")) << falhas[0].toStdString();
    EXPECT_FALSE(ui::IsEnabled(tela->pnlEdtBrinco)) << "the fields are disabled as after any reading";
}

TEST_F(ReaderInput, ConfirmCodeRunsTheConfirmationNotTheEarTag) {
    abre();
    escolheLote();
    Probe::InterpretaLeitura(*tela, "900000");
    EXPECT_NE(tela->edtBrinco->text(), "900000");
    EXPECT_NE(mensagem(), "") << "the confirmation's own checks refuse an animal without ear tag";
}

// A reading ends with every field disabled; the message it left keeps its
// colour: red for what stops the animal, white otherwise, and a red one does
// not colour the next reading's message.
TEST_F(ReaderInput, ReadEarTagMessagesKeepTheirColour) {
    abre();
    struct Caso {
        const char* leitura;
        int abatidas;
        const char* mensagem;
        QColor cor;
    };
    const Caso casos[] = {
        {"105000000000009", 0, "Brinco já foi lido", Qt::red},  // a tag already slaughtered in the lot
        {"105000000000777", 0, "D.I.A. Não Localizado!", Qt::white},
        {"105000000000777", 10, "Lote Esgotado !", Qt::red},
        {"SB 5", 0, "Animal Sem Brinco!", Qt::white},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.leitura);
        escolheLote();
        Probe::RegistroAbate(*tela).quantidadeCbAbatidaLote = c.abatidas;
        Probe::InterpretaLeitura(*tela, QString::fromLatin1(c.leitura));
        EXPECT_EQ(mensagem(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(corMensagem(), c.cor);
        EXPECT_FALSE(ui::IsEnabled(tela->pnlEdtBrinco)) << "the reading still ends with the fields disabled";
    }
    semFalhas();
}

// The motive barcode ticks the motive it names and nothing else, also when the
// F8 activation rebuilt the whole list.
TEST_F(ReaderInput, MotiveBarcodeTicksOnlyTheScannedMotive) {
    auto ticados = [this] {
        QStringList itens;
        auto* m = static_cast<QStandardItemModel*>(tela->dblkDesclassificacao->model());
        for (int i = 0; i < m->rowCount(); ++i)
            itens << m->item(i)->text() + (m->item(i)->checkState() == Qt::Checked ? "*" : "");
        return itens;
    };
    auto leDM = [this](const char* leitura) {
        escolheLote();
        Probe::operacaoTela(*tela).leuBrinco = true;
        Probe::RegistroAbate(*tela).anomalias.desclassificadoCanaleta = false;
        Probe::InterpretaLeitura(*tela, QString::fromLatin1(leitura));
    };

    // what the box shows: a check combo its ticked items, a plain one its current item
    auto exibido = [this] {
        auto* caixa = dynamic_cast<ui::CheckComboBox*>(tela->dblkDesclassificacao);
        return caixa ? caixa->displayText() : tela->dblkDesclassificacao->currentText();
    };

    abre();
    leDM("DMCONT");
    EXPECT_EQ(ticados(), QStringList({"ABSC", "CONT*"}));
    EXPECT_EQ(exibido(), "CONT") << "the field shows the motive that is recorded";
    EXPECT_TRUE(Probe::RegistroAbate(*tela).anomalias.desclassificadoCanaleta);
    leDM("DMcont");  // case matters
    EXPECT_EQ(ticados(), QStringList({"ABSC", "CONT"}));
    leDM("DMXYZ");
    EXPECT_EQ(ticados(), QStringList({"ABSC", "CONT"}));
    EXPECT_EQ(estado(), atalhoDesclassificacao);
    // the flag is set, then the list loses the focus with nothing ticked and drops it
    EXPECT_FALSE(Probe::RegistroAbate(*tela).anomalias.desclassificadoCanaleta);

    for (int i = 1; i <= 8; ++i)
        sql(QString("INSERT INTO ZELTA_PEC.MOTIVO_DESCLASSIFICACAO (SIGLA, DESCRICAO, VISIB_CALHA, ATIVO) "
                    "VALUES ('M%1', 'Motivo %1', 1, 1)").arg(i));
    tela->Hide();
    tela->Show();  // the list is reloaded at show: ten motives now
    leDM("DMM3");
    EXPECT_EQ(ticados(), QStringList({"M3*"})) << "a long list keeps the scanned motive alone";
    EXPECT_EQ(exibido(), "M3");
    semFalhas();
}

// ---------------------------------------------------------------------------
// Typed ear tag and badge

TEST_F(ReaderInput, TypedEarTagIsDigitsOrASiglaAndATypedBadgeIsObeyed) {
    abre();
    struct Caso {
        const char* texto;
        bool recusa;
    };
    for (const Caso& c : {Caso{"", true}, Caso{"?", true}, Caso{" ? ", true}, Caso{"12A", true}, Caso{"F5", true},
                          Caso{"UE-SB", false}, Caso{"UE-NR", false}, Caso{"UE-SBX", false},
                          Caso{"105000000000777", false}}) {
        SCOPED_TRACE(c.texto);
        escolheLote();
        tela->edtBrinco->setText(QString::fromLatin1(c.texto));
        Probe::ValidaDigitacao(*tela);
        EXPECT_EQ(mensagem() == "NÚMERO DO BRINCO INVÁLIDO!", c.recusa) << mensagem().toStdString();
        if (c.recusa) {
            EXPECT_EQ(estado(), atalhoBrinco);
            EXPECT_EQ(corMensagem(), QColor(Qt::white));
        }
    }

    escolheLote();
    estado() = atalhoCracha;
    tela->edtCracha->setText(" ");
    Probe::ValidaDigitacao(*tela);
    EXPECT_EQ(mensagem(), "NÚMERO DO CRACHÁ INVÁLIDO!");
    EXPECT_EQ(estado(), atalhoCracha);
    tela->edtCracha->setText("F6");
    Probe::operacaoTela(*tela).leuBrinco = true;
    Probe::ValidaDigitacao(*tela);
    EXPECT_EQ(estado(), atalhoIdade) << "a command typed in the badge field is obeyed";
    semFalhas();
}

// ---------------------------------------------------------------------------
// Keyboard wedge

TEST_F(ReaderInput, WedgeReaderDeliversTheCodeBetweenXAndEnter) {
    abre();
    escolheLote();
    ASSERT_TRUE(tela->KeyPreview) << "no field has the focus";

    digita("xi03\r");
    EXPECT_EQ(tela->edtIdade->text(), "3") << "the code goes upper-cased";
    EXPECT_EQ(Probe::vCodigoBarraUSB(*tela), "");

    escolheLote();
    digita("Xa1x\r");
    EXPECT_EQ(tela->edtBrinco->text(), "A1X") << "an x inside the code is data";

    // a forgotten capture swallows the keys until the next Enter
    escolheLote();
    tela->edtIdade->clear();
    digita("x");
    digita("s2");
    EXPECT_EQ(Probe::vCodigoBarraUSB(*tela), "xs2");
    EXPECT_EQ(tela->edtSexo->text(), "");
    digita("\r");
    EXPECT_EQ(estado(), atalhoSexo);
    EXPECT_EQ(tela->edtSexo->text(), "F");
    semFalhas();
}

// Once an ear tag is read the fields are disabled and the confirm button may
// hold the focus: a wedge reading's Enter closes the capture there, on a
// serial station and on a keyboard-only one alike, and an Enter of its own
// still presses the button.
TEST_F(ReaderInput, WedgeReadingTakesItsEnterBeforeTheFocusedButton) {
    abre();
    for (const char* tipoLeitor : {"S", "L"}) {
        SCOPED_TRACE(tipoLeitor);
        Probe::Parametros(*tela).tipo_leitor = QString::fromLatin1(tipoLeitor);
        Probe::Parametros(*tela).informa_genero_primeiro_ponto = 1;  // a confirmation now is refused
        escolheLote(300);
        Probe::vCodigoBarraUSB(*tela).clear();
        Probe::AcionaAtalho(*tela);
        ASSERT_EQ(tela->ActiveControl(), tela->edtBrinco);
        digita("SB\r");
        ASSERT_EQ(mensagem(), "Animal Sem Brinco!");
        ASSERT_TRUE(tela->btnConfirma->isEnabled());
        if (tela->ActiveControl() != tela->btnConfirma) tela->SetFocus(tela->btnConfirma);
        ASSERT_TRUE(tela->KeyPreview);

        digita("XS2\r");
        EXPECT_EQ(Probe::vCodigoBarraUSB(*tela), "");
        EXPECT_EQ(tela->edtSexo->text(), "F");
        EXPECT_EQ(estado(), atalhoSexo);
        EXPECT_EQ(mensagem(), "") << "the button was not pressed";

        if (tela->ActiveControl() != tela->btnConfirma) tela->SetFocus(tela->btnConfirma);
        digita("XI03\r");
        EXPECT_EQ(tela->edtIdade->text(), "3") << "the next reading is read whole";
        EXPECT_EQ(estado(), atalhoIdade);

        if (tela->ActiveControl() != tela->btnConfirma) tela->SetFocus(tela->btnConfirma);
        digita("\r");
        EXPECT_EQ(mensagem(), QString::fromUtf8("Informe o GÊNERO para poder CONFIRMAR!"));
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ZELTA_PEC.REGISTRO_ABATE WHERE ID_LOTE_ABATE = 300").toInt(), 0);
    semFalhas();
}

// The ear-tag and RFID fields hold their text in upper case: a sigla typed in
// lower case is the sigla, and an RFID tag is kept and compared as the lot's
// records hold it.
TEST_F(ReaderInput, EarTagAndRFIDFieldsAreUpperCase) {
    abre();
    escolheLote(300);
    Probe::AcionaAtalho(*tela);
    ASSERT_EQ(tela->ActiveControl(), tela->edtBrinco);
    digita("sb\r");
    EXPECT_EQ(tela->edtBrinco->text(), "SB");
    EXPECT_EQ(mensagem(), "Animal Sem Brinco!");
    EXPECT_EQ(Probe::RegistroAbate(*tela).numeroBrinco.toString(), "SB");

    sql("INSERT INTO ZELTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, NUMERO_BRINCO, "
        "ID_LOTE_ABATE, SEQUENCIA_ABATE, SEXO, TAG_RFID) "
        "VALUES (901, '2024-03-15 00:00:00', 1, '105000000000010', 100, 10, 'M', 'ABC123DEF456789')");
    Probe::parametroPeriferico(*tela).AtivaLeitor2 = 1;
    escolheLote(200);
    Probe::ProcessaLeituraRFID(*tela, "abc123def456789");
    EXPECT_EQ(tela->edtIdentificadorRFID->text(), "ABC123DEF456789");
    EXPECT_EQ(Probe::RegistroAbate(*tela).tagRFID.toString(), "ABC123DEF456789") << "another lot: accepted";
    escolheLote(100);
    EXPECT_FALSE(Probe::ProcessaLeituraRFID(*tela, "abc123def456789")) << "the lot's own tag, in any case";
    EXPECT_EQ(mensagem(), QString::fromUtf8("O Identificador RFID já foi lido neste lote!"));
    semFalhas();
}

TEST_F(ReaderInput, WedgeKeysLandInTheEarTagFieldWhileItHasTheFocus) {
    abre();
    escolheLote();
    Probe::AcionaAtalho(*tela);  // arms the ear-tag field
    ASSERT_EQ(tela->ActiveControl(), tela->edtBrinco);
    ASSERT_FALSE(tela->KeyPreview);
    digita("X12");
    EXPECT_EQ(Probe::vCodigoBarraUSB(*tela), "");
    EXPECT_TRUE(tela->edtBrinco->text().contains("X12")) << tela->edtBrinco->text().toStdString();
    EXPECT_EQ(Probe::operacaoTela(*tela).brincoManual, 1);
}

// ---------------------------------------------------------------------------
// Serial readers

class SerialReaders : public ReaderInput {
protected:
    SerialReaders() {
        lib.writeStationSettings("[Devices]\nCOM3=" + leitor.slavePath() + "\nCOM4=" + rfid.slavePath() + "\n");
        sql("UPDATE ZELTA_PCP.PARAMETRO_BALANCA SET TIPO_LEITOR = 'S', PORTA_LEITOR = 'COM3', "
            "STRING_INICIO_LEITOR = '[', STRING_FIM_LEITOR = ']', BITS_SEGUNDOS_LEITOR = 9600, BITS_DADOS_LEITOR = 8, "
            "BITS_PARADA_LEITOR = 1, TIPO_LEITOR_2 = 'S', ATIVA_LEITOR_2 = 1, PORTA_LEITOR_2 = 'COM4', "
            "STRING_INICIO_LEITOR_2 = '<', STRING_FIM_LEITOR_2 = '>', BITS_SEGUNDOS_LEITOR_2 = 9600, "
            "BITS_DADOS_LEITOR_2 = 8, BITS_PARADA_LEITOR_2 = 1, TERMINAL_SEM_PORTA_SERIAL = 0");
    }
    void abreComLeitores() {
        abre();
        ASSERT_TRUE(tela->ComPort->Connected());
        ASSERT_TRUE(tela->ComPortRFID->Connected());
        escolheLote();
    }
    bool espera(const std::function<bool()>& condicao) { return QTest::qWaitFor(condicao, 3000); }
    // A light as a screen reader reads it: its name, then its description.
    static QString acessivel(QWidget* luz) {
        const QAccessibleInterface* i = QAccessible::queryAccessibleInterface(luz);
        return i->text(QAccessible::Name) + "|" + i->text(QAccessible::Description);
    }

    testsupport::PseudoTerminal leitor;
    testsupport::PseudoTerminal rfid;
};

TEST_F(SerialReaders, PacketsOfReaderOneAreReadings) {
    abreComLeitores();
    Probe::operacaoTela(*tela).brincoManual = 1;
    leitor.send("[BC555]");
    ASSERT_TRUE(espera([&] { return tela->edtBrinco->text() == "555"; }));
    EXPECT_EQ(Probe::operacaoTela(*tela).brincoManual, 0) << "a reader packet in the ear-tag state";

    // one packet across two writes; two packets in one write, in order
    escolheLote();
    ASSERT_TRUE(leitor.sendRead("[I0", *tela->ComPort));
    EXPECT_EQ(tela->edtIdade->text(), "");
    leitor.send("4]");
    ASSERT_TRUE(espera([&] { return tela->edtIdade->text() == "4"; }));
    leitor.send("[I02][S1]");
    ASSERT_TRUE(espera([&] { return tela->edtSexo->text() == "M"; }));
    EXPECT_EQ(tela->edtIdade->text(), "2");
    EXPECT_EQ(estado(), atalhoSexo);

    // noise outside a packet changes nothing
    escolheLote();
    tela->edtBrinco->setText("?");
    ASSERT_TRUE(leitor.sendRead("\x01\xff garbage \r\n", *tela->ComPort));
    EXPECT_EQ(tela->edtBrinco->text(), "?");
    EXPECT_EQ(estado(), atalhoBrinco);
    semFalhas();
}

// Bytes that are no reading, control characters inside a packet and a flood
// of readings leave a screen that goes on, and write nothing.
TEST_F(SerialReaders, BadInputAndFloodsLeaveTheScreenUsable) {
    abreComLeitores();
    tela->edtBrinco->setText("?");
    leitor.send("[\x01\x02\x1b][   ]");
    QByteArray enxurrada;
    for (int i = 0; i < 200; ++i) enxurrada += "[F5]";
    enxurrada += "[I07]";
    leitor.send(enxurrada);
    ASSERT_TRUE(espera([&] { return tela->edtIdade->text() == "7"; }));
    EXPECT_EQ(tela->edtBrinco->text(), "?");
    semFalhas();

    escolheLote();
    leitor.send("[BC42]");
    ASSERT_TRUE(espera([&] { return tela->edtBrinco->text() == "42"; })) << "the next reading is taken";
    EXPECT_EQ(valor("SELECT COUNT(*) N FROM ZELTA_PEC.REGISTRO_ABATE").toInt(), 1) << "only the fixture's record";
}

// A reader pulled out is named beside the lights for as long as it is away;
// plugged in again, it is taken back without its set-up, and reads.
TEST_F(SerialReaders, AReaderPulledOutIsSaidOnTheScreenUntilItIsBack) {
    testsupport::PluggableReader usb(lib.dir.file("ttyUSB0"));
    lib.writeStationSettings("[Devices]\nCOM3=" + usb.devicePath() + "\nCOM4=" + rfid.slavePath() + "\n");
    abreComLeitores();
    EXPECT_EQ(tela->lblLeitorDesconectado->text(), "");
    QSignalSpy perdido(tela->ComPort, &serial::ComPort::lostChanged);

    EXPECT_EQ(acessivel(tela->ComLed1), "|Leitor Ativado");

    usb.pullOut();
    ASSERT_TRUE(perdido.wait(10000));
    EXPECT_EQ(tela->lblLeitorDesconectado->text(),
              "Leitor CodBar desconectado (COM3): as leituras não estão sendo recebidas.");
    EXPECT_TRUE(tela->lblLeitorDesconectado->isVisibleTo(tela.get()));
    EXPECT_EQ(acessivel(tela->ComLed1),
              "Leitor CodBar desconectado (COM3)|"
              "Leitor CodBar desconectado (COM3): as leituras não estão sendo recebidas.");
    EXPECT_TRUE(tela->ComPortRFID->Connected()) << "the other reader goes on";
    EXPECT_EQ(acessivel(tela->ComLedRFID), "|Leitor Ativado");

    usb.plugIn();
    ASSERT_TRUE(perdido.wait(10000));
    EXPECT_TRUE(tela->ComPort->Connected());
    EXPECT_EQ(tela->lblLeitorDesconectado->text(), "");
    EXPECT_EQ(acessivel(tela->ComLed1), "|Leitor Ativado");
    escolheLote();
    usb.device().send("[BC555]");
    ASSERT_TRUE(espera([&] { return tela->edtBrinco->text() == "555"; })) << "the reader's framing is kept";
    semFalhas();
}

// A reader started after the screen (a station up before its adapter is
// plugged in): the port message as ever, then the reader is named beside the
// lights and taken as soon as its device appears.
TEST_F(SerialReaders, AReaderStartedAfterTheScreenIsTakenWhenItAppears) {
    const QString dispositivo = lib.dir.file("ttyUSB0");
    lib.writeStationSettings("[Devices]\nCOM3=" + dispositivo + "\nCOM4=" + rfid.slavePath() + "\n");
    abre();
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_TRUE(dialogos.messages[0].text.startsWith(
        QString::fromUtf8("Porta de Comunicação parametrizada \"COM3\" não existe ou está indisponível.")));
    EXPECT_FALSE(tela->ComPort->Connected());
    EXPECT_FALSE(tela->ComLed1->Lit());
    EXPECT_EQ(tela->lblLeitorDesconectado->text(),
              "Leitor CodBar desconectado (COM3): as leituras não estão sendo recebidas.");
    EXPECT_TRUE(acessivel(tela->ComLed1).startsWith("Leitor CodBar desconectado (COM3)|"));
    EXPECT_TRUE(tela->ComPortRFID->Connected());

    QSignalSpy perdido(tela->ComPort, &serial::ComPort::lostChanged);
    testsupport::PluggableReader usb(dispositivo);
    ASSERT_TRUE(perdido.wait(10000));
    EXPECT_TRUE(tela->ComPort->Connected());
    EXPECT_TRUE(tela->ComLed1->Lit());
    EXPECT_EQ(tela->lblLeitorDesconectado->text(), "");
    EXPECT_EQ(acessivel(tela->ComLed1), "|Leitor Ativado");
    escolheLote();
    usb.device().send("[BC556]");
    ASSERT_TRUE(espera([&] { return tela->edtBrinco->text() == "556"; })) << "the reader's framing is the station's";
    EXPECT_EQ(dialogos.messages.size(), 1u);

    // closed with the screen, the port waits for nothing more
    tela->Close();
    EXPECT_FALSE(tela->ComPort->Connected());
    EXPECT_FALSE(tela->ComPort->Lost());
    semFalhas();
}

TEST_F(SerialReaders, RFIDTagIsCutFromTheReaderLine) {
    abreComLeitores();
    rfid.send("<AAAAAAA982000111111111BBBBBBBBBBBB>");  // 34 characters
    ASSERT_TRUE(espera([&] { return tela->edtIdentificadorRFID->text() == "982000111111111"; }));
    EXPECT_EQ(Probe::RegistroAbate(*tela).tagRFID.toString(), "982000111111111");
    EXPECT_EQ(estado(), atalhoBrinco) << "the ear tag is still awaited";
    EXPECT_EQ(tela->ActiveControl(), tela->edtBrinco);
}

TEST_F(SerialReaders, TagAlreadySlaughteredInTheLotIsRefusedForTwoSeconds) {
    abreComLeitores();
    EXPECT_EQ(tela->TimerLimpaMensagem->interval(), 2000);
    EXPECT_TRUE(tela->TimerLimpaMensagem->isSingleShot());

    rfid.send("<982000123456789>");
    ASSERT_TRUE(espera([&] { return Probe::operacaoTela(*tela).erroLeituraRFID; }));
    EXPECT_EQ(mensagem(), "O Identificador RFID já foi lido neste lote!");
    EXPECT_TRUE(Probe::RegistroAbate(*tela).tagRFID.isNull());
    EXPECT_EQ(tela->edtIdentificadorRFID->text(), "982000123456789");
    EXPECT_EQ(corDe(tela->edtIdentificadorRFID, QPalette::Base), QColor(Qt::red));
    EXPECT_EQ(corDe(tela->edtIdentificadorRFID, QPalette::Text), QColor(Qt::white));
    EXPECT_TRUE(tela->TimerLimpaMensagem->isActive());
    Probe::operacaoTela(*tela).leuBrinco = true;
    ui::Guard([&] { tela->btnConfirma->setEnabled(true); });
    Probe::ValidaTagRFID(*tela);  // the confirmation's re-check: no tag, nothing to refuse
    EXPECT_FALSE(Probe::operacaoTela(*tela).erroLeituraRFID);

    rfid.send("<982000123456789>");
    ASSERT_TRUE(espera([&] { return Probe::operacaoTela(*tela).erroLeituraRFID; }));
    EXPECT_FALSE(tela->btnConfirma->isEnabled()) << "no confirmation while the refusal stands";

    // the two seconds run out on a loaded machine too
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tela->TimerLimpaMensagem->isActive(); }, 10000));
    EXPECT_FALSE(Probe::operacaoTela(*tela).erroLeituraRFID);
    EXPECT_EQ(tela->edtIdentificadorRFID->text(), "");
    EXPECT_EQ(mensagem(), "");
    EXPECT_EQ(corDe(tela->edtIdentificadorRFID, QPalette::Text), QColor(Qt::blue));
    EXPECT_TRUE(Probe::RegistroAbate(*tela).tagRFID.isNull()) << "the refused tag is not restored";

    // the same tag in another lot
    escolheLote(200);
    rfid.send("<982000123456789>");
    ASSERT_TRUE(espera([&] { return !Probe::RegistroAbate(*tela).tagRFID.isNullOrEmpty(); }));
    EXPECT_FALSE(Probe::operacaoTela(*tela).erroLeituraRFID);
    semFalhas();
}

TEST_F(SerialReaders, TagAcceptedDuringARefusalStaysOnShow) {
    abreComLeitores();
    rfid.send("<982000123456789>");
    ASSERT_TRUE(espera([&] { return Probe::operacaoTela(*tela).erroLeituraRFID; }));
    rfid.send("<982000555555555>");
    ASSERT_TRUE(espera([&] { return !Probe::RegistroAbate(*tela).tagRFID.isNullOrEmpty(); }));
    EXPECT_FALSE(tela->TimerLimpaMensagem->isActive());
    EXPECT_EQ(mensagem(), "");

    // What is left of the refusal's wait runs out now (a running timer restarts
    // on the shorter interval), and a timer started after it, and longer, fires
    // after it: past that moment the accepted tag is still on show.
    tela->TimerLimpaMensagem->setInterval(50);
    QTimer depois;
    depois.setSingleShot(true);
    depois.setTimerType(Qt::PreciseTimer);
    QSignalSpy passou(&depois, &QTimer::timeout);
    depois.start(200);
    ASSERT_TRUE(passou.wait());
    EXPECT_EQ(tela->edtIdentificadorRFID->text(), "982000555555555");
    EXPECT_EQ(Probe::RegistroAbate(*tela).tagRFID.toString(), "982000555555555");
}

// A port never runs its handler twice at once: a packet that arrives while its
// port's reading has a dialog open waits for it; the other reader does not.
TEST_F(SerialReaders, AReadingWaitsForItsOwnPortButNotForTheOther) {
    bool idadeDuranteDialogo = true;
    QString rfidDuranteDialogo;
    dialogos.onModal = [&](ui::Form&) {
        leitor.send("[I05]");
        rfid.send("<982000666666666>");
        (void)QTest::qWaitFor([&] { return tela->edtIdentificadorRFID->text() == "982000666666666"; }, 3000);
        // reader 1's packet has arrived and waits in its port
        (void)testsupport::waitHeld(*tela->ComPort, 5, 3000);
        idadeDuranteDialogo = tela->edtIdade->text() == "5";
        rfidDuranteDialogo = tela->edtIdentificadorRFID->text();
    };
    abreComLeitores();
    leitor.send("[F3]");  // the lot search dialog
    ASSERT_TRUE(espera([&] { return tela->edtIdade->text() == "5"; }));
    EXPECT_FALSE(idadeDuranteDialogo);
    EXPECT_EQ(rfidDuranteDialogo, "982000666666666");
}

// OK in a reader's set-up dialog opens its port with the new settings and keeps
// them in PORT.INI; a temporary folder that cannot be used costs the file, not
// the reader, and nothing is said.
TEST_F(SerialReaders, PortSetUpOpensTheReaderAlsoWhenItsSettingsCannotBeStored) {
    struct RestauraDialogo {
        ~RestauraDialogo() { serial::SetupDialog::setRunner({}); }
    } restaura;
    abre();
    const QString pasta = lib.dir.path() + "/Bravolde";
    const QString alhures = lib.dir.file("alhures");
    ASSERT_TRUE(QDir().mkpath(alhures));
    const struct {
        const char* botao;
        serial::ComPort* porta;
    } leitores[] = {{"SpeedButton1", tela->ComPort}, {"btnLeitorRFID", tela->ComPortRFID}};
    for (const bool recusada : {false, true}) {
        if (recusada) {
            ASSERT_TRUE(QDir(pasta).removeRecursively());
            ASSERT_TRUE(QFile::link(alhures, pasta));
        }
        const int velocidade = recusada ? 38400 : 19200;
        serial::SetupDialog::setRunner([velocidade](serial::SetupDialog& d) {
            d.cbBaudRate->setCurrentText(QString::number(velocidade));
            return true;
        });
        for (const auto& l : leitores) {
            SCOPED_TRACE(std::string(l.botao) + (recusada ? ", folder refused" : ""));
            tela->findChild<ui::SpeedButton*>(l.botao)->Click();
            EXPECT_TRUE(l.porta->Connected());
            EXPECT_EQ(l.porta->Settings().speed(), velocidade);
        }
        if (!recusada) {
            core::IniFile ini(pasta + "/PORT.INI");
            ASSERT_TRUE(ini.load());
            EXPECT_EQ(ini.value("ComPort", "BaudRate"), "19200");
            EXPECT_EQ(ini.value("ComPortRFID", "BaudRate"), "19200");
        }
    }
    EXPECT_TRUE(QDir(alhures).isEmpty()) << "nothing written through the link";
    EXPECT_TRUE(dialogos.messages.empty());
    semFalhas();
}

TEST_F(ReaderInput, StationWithoutSecondReaderAcceptsEveryTagWithoutQuery) {
    sql("DROP TABLE ZELTA_PEC.REGISTRO_ABATE");  // a query would fail
    abre();
    escolheLote();
    tela->ComDataPacketRFID->OnPacket("982000123456789");
    EXPECT_EQ(Probe::RegistroAbate(*tela).tagRFID.toString(), "982000123456789");
    EXPECT_FALSE(Probe::operacaoTela(*tela).erroLeituraRFID);
    Probe::LimpaIdentificadorRFID(*tela);
    EXPECT_TRUE(Probe::RegistroAbate(*tela).tagRFID.isNull());
    EXPECT_EQ(tela->edtIdentificadorRFID->text(), "?");
    semFalhas();
}

}  // namespace

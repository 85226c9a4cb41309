/*
 * Tests the label printing of the slaughter control-point screen. Each test builds the screen
 * through the fixture, puts a just-confirmed record on it, and drives the label routines either
 * through the probe or by clicking the screen's buttons. It then reads back the files that stand
 * for printer ports, the database rows, the screen's message labels and the notices caught by the
 * modal hook. The ports are plain files: the identification label goes to the file named in the
 * screen's parameters, the leather label goes to the station's LPT2 setting, and the default
 * printer command appends to its own file. The failure cases expect a failed identification label
 * to delete the new record, while a failed leather label or a failed reprint keeps it.
 */
#include "support/control_point_probe.h"
#include "tests/tracepoint/controlpoint/control_point_fixture.h"

#include "platform/core/clock.h"
#include "platform/core/format.h"
#include "platform/data/query.h"
#include "platform/data/sqlite/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/guard.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/library_fixture.h"
#include "tracepoint/frame/U_Biblioteca.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace {

using Probe = ControlPointProbe;
using Tela = TF_PontoControleRastreabilidade1;

// The label of record 502 (sequence 1234) on layout 1, byte for byte: the
// number mask, the DATE and BCD fields left off, the ear tag cut to width, a
// Null field giving nothing, the decimal comma, CP1252 accents, CR LF.
const QByteArray etiquetaTextoFixo1234 =
    "SEQ: 001234   FIM\r\n"
    "BR12345678Peso: 1.542,50\r\n"
    "A\xE7\xE3o D'\xC1vila        M\r\n";

// Loads the station and label SQL fixtures, writes the station settings, connects, and routes
// modal forms to aoMostrar. The fields avisos, duranteAviso and responde are the per-test state
// that this hook reads and fills.
class ControlPointLabels : public ControlPointFixture {
protected:
    ControlPointLabels()
        : ControlPointFixture(
              {"tests/tracepoint/controlpoint/fixtures/station.sql", "tests/tracepoint/controlpoint/fixtures/labels.sql"},
              {.estacao = true, .tmpdir = false}) {
        // With no argument the leather port LPT2 points at couro.txt in the test directory.
        estacao();
        conecta();
        // The lambda captures this, so every modal form shown from here on is handled by this
        // fixture's aoMostrar.
        dialogos.onModal = [this](ui::Form& f) { aoMostrar(f); };
    }

    // LPT2 (the company's leather port) is a file; the default printer appends its jobs to a file.
    void estacao(const QString& lpt2 = {}) {
        // A test can pass a path in a missing folder, such as "/sem/pasta/couro.txt", to make the
        // leather port fail to open. The printer command runs cat with >>, so jobs accumulate in
        // the file and a test can show that no second job arrived.
        lib.writeStationSettings("[Devices]\nLPT2=" + (lpt2.isEmpty() ? arquivo("couro.txt") : lpt2) +
                                 "\n[Printing]\nDefaultPrinterCommand=sh -c 'cat >> \"" + arquivo("impressora.txt") +
                                 "\"'\n");
    }

    // Every port file lives under lib.dir, so the ports of one test never share files with
    // another's.
    QString arquivo(const QString& nome) const { return lib.dir.file(nome); }
    QByteArray conteudo(const QString& nome) const {
        QFile f(arquivo(nome));
        // The marker "<sem arquivo>" lets a test tell a port that was never opened from one opened
        // and closed with nothing written, which gives an empty QByteArray.
        if (!f.open(QIODevice::ReadOnly)) return "<sem arquivo>";
        return f.readAll();
    }

    bool existeRegistro(int id) const {
        // A null or empty result means no row carries that id.
        return !valor("SELECT ID_REGISTRO_ABATE FROM ZELTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = " +
                      QString::number(id))
                    .isNullOrEmpty();
    }
    bool usouLayout(int id) const {
        // A layout counts as used once its DATA_UTILIZACAO is set. The tests use this to see
        // whether a print got past the point of recording the date of use.
        return !valor("SELECT DATA_UTILIZACAO FROM ZELTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = " + QString::number(id))
                    .isNullOrEmpty();
    }

    // The screen shown, with record 502 of lot 700 just confirmed on it; the
    // identification label goes to the file "identificacao.txt".
    std::unique_ptr<Tela> abre() {
        auto tela = novaTela();
        semFalhas();
        TRegistroAbate& r = Probe::RegistroAbate(*tela);
        // The ids are stored as double variants and the sequence as an int. Record 502 with
        // sequence 1234 is the row the label data queries are expected to find.
        r.idRegistroAbate = core::Variant(502.0);
        r.sequenciaAbate = core::Variant(1234);
        r.idLoteAbate = core::Variant(700.0);
        // Together with the parameter imprimir_etiqueta_couro_p1, this flag decides whether a
        // leather label is due; the leather test clears each one in turn.
        r.ImprimirEtiquetaCouro = 1;
        // The identification port becomes a file under lib.dir, which each print overwrites.
        Probe::Parametros(*tela).portaImpressora = arquivo("identificacao.txt");
        return tela;
    }

    // Every notice and the modal forms the screen opens: a notice records its
    // text, the others take the test's answer.
    void aoMostrar(ui::Form& f) {
        // Notices are recognised by their object name "F_Aviso" and their text is read from
        // lblAviso.
        if (f.objectName() == "F_Aviso") {
            avisos << f.findChild<QLabel*>("lblAviso")->text();
            // Runs while the notice is still open, so a test can change screen state in the middle
            // of a routine, as the deleted-record test does.
            if (duranteAviso) duranteAviso();
            return;
        }
        // When responde is unset, a non-notice form gets no answer. The reprint-choice test relies
        // on this to close a dialog without OK.
        if (responde) responde(f);
    }

    static QString texto(Tela& tela, const char* nome) { return tela.findChild<QLabel*>(nome)->text(); }
    static QColor cor(Tela& tela, const char* nome) {
        // The colour is taken from the WindowText role of the label's palette, which is the role
        // the failure test compares against red.
        return tela.findChild<QLabel*>(nome)->palette().color(QPalette::WindowText);
    }
    // Runs a label routine the way its callers do, keeping what it raised.
    template <class F>
    QString falhaDe(F&& rotina) {
        // Returns the text of a thrown std::exception, or an empty string when the routine returns
        // normally. Exceptions of other types are not caught here.
        try {
            rotina();
        } catch (const std::exception& e) {
            return core::exceptionText(e);
        }
        return {};
    }

    // Every notice text seen since the last clear. Tests that loop clear it themselves.
    QStringList avisos;
    // Optional action run inside each notice before it closes.
    std::function<void()> duranteAviso;
    // Answers every modal form other than a notice.
    std::function<void(ui::Form&)> responde;
};

// ---------------------------------------------------------------------------
// New labels

TEST_F(ControlPointLabels, NewRecordPrintsBothFixedWidthLabelsWithTheBadgeItsRowHolds) {
    auto tela = abre();
    // The screen's record has no badge, so a label showing 1234 shows that the data query read
    // CRACHA from the stored row.
    ASSERT_TRUE(Probe::RegistroAbate(*tela).numeroCracha.isNullOrEmpty()) << "the label method types no badge";

    Probe::EmiteEtiquetaIdentificacao(*tela);
    // Compared byte for byte against etiquetaTextoFixo1234, which covers masks, truncation, the
    // decimal comma and the encoding together.
    EXPECT_EQ(conteudo("identificacao.txt"), etiquetaTextoFixo1234) << "the data query filters on the row's CRACHA";
    EXPECT_TRUE(Probe::vImprimiuEtiqueta(*tela));
    EXPECT_TRUE(usouLayout(1));

    // The leather label goes to LPT2, which the constructor pointed at couro.txt, and uses layout
    // 2.
    Probe::EmiteEtiquetaCouro(*tela);
    EXPECT_EQ(conteudo("couro.txt"), QByteArray("COURO 1234\r\n"));
    EXPECT_TRUE(usouLayout(2));
    EXPECT_TRUE(existeRegistro(502));
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join('\n').toStdString();
    EXPECT_EQ(texto(*tela, "lblMensagemTecnica"), "");
}

TEST_F(ControlPointLabels, ZplLabelUsesTheTemplateOfTheStationsResolution) {
    // The parameter is changed in the database before the screen opens, so the screen reads layout
    // 3, the ZPL template, when it loads.
    lib.runSql("UPDATE ZELTA_PEC.PARAMETROS SET ID_LAYOUT_ETQ_IDENTIFICA_ABATE = 3");
    auto tela = abre();
    Probe::EmiteEtiquetaIdentificacao(*tela);
    EXPECT_EQ(conteudo("identificacao.txt"), QByteArray("^XA^FO30,30^FD1234 BR123456789012^FS^XZ\r\n"));
    EXPECT_TRUE(usouLayout(3));
}

TEST_F(ControlPointLabels, DefaultPrinterTakesTheJobAndLowerCaseNameIsAFile) {
    auto tela = abre();
    // The upper-case name "TSPRN" sends the job to the station's default printer command, which
    // appends it to impressora.txt.
    Probe::Parametros(*tela).portaImpressora = QStringLiteral("TSPRN");
    Probe::EmiteEtiquetaIdentificacao(*tela);
    EXPECT_EQ(conteudo("impressora.txt"), etiquetaTextoFixo1234);

    const QString anterior = QDir::currentPath();
    // The lower-case name is opened as a relative file name, so the current directory is moved to
    // lib.dir for this single print and restored before the checks.
    QDir::setCurrent(lib.dir.path());
    Probe::Parametros(*tela).portaImpressora = QStringLiteral("tsprn");
    Probe::EmiteEtiquetaIdentificacao(*tela);
    QDir::setCurrent(anterior);
    EXPECT_EQ(conteudo("tsprn"), etiquetaTextoFixo1234);
    // impressora.txt still holds exactly one label, so the lower-case name did not also reach the
    // printer command.
    EXPECT_EQ(conteudo("impressora.txt"), etiquetaTextoFixo1234) << "no second job";
}

TEST_F(ControlPointLabels, EachDataRowPrintsItsBlockAndALayoutWithoutFieldsEmptyLines) {
    struct Caso {
        int layout;
        QByteArray esperado;
    };
    // Layout 7 prints one block per data row: sequence 1233 gives "1233/" and "F", and 1234 gives
    // "1234/" and "M". Layout 8 has no fields and gives two empty lines.
    const Caso casos[] = {
        {7, "1233/\r\nF\r\n1234/\r\nM\r\n"},
        {8, "\r\n\r\n"},
    };
    auto tela = abre();
    for (const Caso& c : casos) {
        // Set on the screen's parameters and not in the database, so the second case switches
        // layout without reopening the screen.
        Probe::Parametros(*tela).idLayoutEtqIdentificaAbate = core::Variant(double(c.layout));
        Probe::EmiteEtiquetaIdentificacao(*tela);
        // An exact match after layout 7 wrote a longer text shows that each job replaces the port
        // file rather than appending to it.
        EXPECT_EQ(conteudo("identificacao.txt"), c.esperado) << c.layout;
        EXPECT_TRUE(usouLayout(c.layout)) << c.layout;
    }
}

// ---------------------------------------------------------------------------
// Failures of a new label

TEST_F(ControlPointLabels, FailedIdentificationLabelDeletesTheNewRecordOnly) {
    // n1, n2 and n3 are the notices for a missing layout, an inactive layout 4 and a layout 99
    // with no SQL.
    const QString n1 = QStringLiteral(
        "É necessário informar o layout a ser impresso no programa \"Parâmetros Compra de Gado\" - Aba \"Abate\" - "
        "\"Rastreabilidade\" - \"Ponto de Controle\" - Campo \"Layout Etiqueta Identificação!");
    const QString n2 = QStringLiteral(
        "O Layout (4) parametrizado nos Parâmetros de Compra Gado, encontrasse \"Inativo\", alterar o Layout no "
        "cadastro de Parâmetros de Compra Gado!");
    const QString n3 = QStringLiteral(
        "É necessário informar o SQL para o Layout 99, informado em: \"Parâmetros Compra de Gado\" - Aba \"Abate\" - "
        "\"Rastreabilidade\" - \"Ponto de Controle\" - Campo \"Layout Etiqueta Identificação!");
    struct Caso {
        const char* nome;
        core::Variant layout;
        core::Variant ativo;
        QString porta;      // empty: the file
        QString aviso;      // the notice shown, if any
        QString falha;      // a part of the technical text
    };
    // Three cases fail on configuration and show a notice. The port, column-name and width cases
    // fail only with a technical text.
    const Caso casos[] = {
        {"no layout", core::Variant::Null(), core::Variant(1), {}, n1, "Operação cancelada"},
        {"inactive", core::Variant(4.0), core::Variant(0), {}, n2, "Operação cancelada"},
        {"no data query", core::Variant(99.0), core::Variant::Null(), {}, n3, "Operação cancelada"},
        {"port", core::Variant(1.0), core::Variant(1), "/sem/pasta/porta.txt", {}, "Não foi possível abrir a porta"},
        {"column name", core::Variant(5.0), core::Variant(1), {}, {}, "não é um nome de coluna válido"},
        {"width", core::Variant(6.0), core::Variant(1), {}, {}, "não é um número inteiro"},
    };
    for (const Caso& c : casos) {
        // Each case deletes record 502, so INSERT OR REPLACE puts the row back before the screen
        // is reopened.
        lib.runSql("INSERT OR REPLACE INTO ZELTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
                   "CRACHA, NUMERO_BRINCO, ID_LOTE_ABATE, SEQUENCIA_ABATE, SEXO) VALUES (502, '2024-03-15 00:00:00', "
                   "1, '1234', 'BR123456789012', 700, 1234, 'M')");
        auto tela = abre();
        avisos.clear();
        TParametros& p = Probe::Parametros(*tela);
        p.idLayoutEtqIdentificaAbate = c.layout;
        p.layout_etiqueta_ativo = c.ativo;
        p.novo_layout = core::Variant(0);
        // Only the "port" case overrides the identification port; the others print to
        // identificacao.txt.
        if (!c.porta.isEmpty()) p.portaImpressora = c.porta;

        // falhaDe is used here because these failures leave the routine as exceptions.
        const QString falha = falhaDe([&] { Probe::EmiteEtiquetaIdentificacao(*tela); });
        EXPECT_TRUE(falha.contains(c.falha)) << c.nome << ": " << falha.toStdString();
        // Only the confirmed record 502 is removed; its neighbours 501 and 504 must survive.
        EXPECT_FALSE(existeRegistro(502)) << c.nome;
        EXPECT_TRUE(existeRegistro(501)) << c.nome;
        EXPECT_TRUE(existeRegistro(504)) << c.nome;
        EXPECT_EQ(valor("SELECT COUNT(*) FROM ZELTA_PEC.HISTORICO_ANOMALIA").toInt(), 1) << c.nome;
        EXPECT_EQ(texto(*tela, "lblMensagem"), "Atenção! Falha na Impressão da Etiqueta! Sequência: 1234") << c.nome;
        EXPECT_EQ(cor(*tela, "lblMensagem"), QColor(Qt::red)) << c.nome;
        EXPECT_EQ(texto(*tela, "lblMensagemTecnica"), "Mensagem Técnica: " + falha) << c.nome;
        // Besides the red main message, the technical message must show the exception text at
        // point size 9.
        EXPECT_EQ(tela->findChild<QLabel*>("lblMensagemTecnica")->font().pointSize(), 9) << c.nome;
        EXPECT_FALSE(Probe::vImprimiuEtiqueta(*tela)) << c.nome;
        // The expected list is empty for the three cases whose aviso is empty.
        EXPECT_EQ(avisos, c.aviso.isEmpty() ? QStringList() : QStringList{c.aviso}) << c.nome;
        if (!c.porta.isEmpty()) {
            // When the port never opened, layout 1 must not get a date of use.
            EXPECT_FALSE(usouLayout(1)) << "a port that never opened records no use";
        }
    }
    // Checked once after all six cases. Record 502 has just been deleted by the last case, and no
    // statement built from layout 5's bad column name has run.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ZELTA_PEC.REGISTRO_ABATE WHERE CODIGO_EMPRESA = 1").toInt(), 2)
        << "the injected column ran nothing";
}

TEST_F(ControlPointLabels, FailedWriteStillClosesThePortAndRecordsTheUse) {
    auto tela = abre();
    // /dev/full opens but every write to it fails, so the port is opened and closed and only the
    // write step raises.
    Probe::Parametros(*tela).portaImpressora = QStringLiteral("/dev/full");
    const QString falha = falhaDe([&] { Probe::EmiteEtiquetaIdentificacao(*tela); });
    EXPECT_TRUE(falha.contains("Não foi possível escrever na porta /dev/full")) << falha.toStdString();
    // The date of use is still recorded, yet the failed write still deletes record 502.
    EXPECT_TRUE(usouLayout(1));
    EXPECT_FALSE(existeRegistro(502));
}

TEST_F(ControlPointLabels, RecordDeletedIsTheOneConfirmedEvenWhenANoticeLetTheNextAnimalIn) {
    auto tela = abre();
    // An inactive layout makes the routine show a notice before it fails.
    Probe::Parametros(*tela).layout_etiqueta_ativo = core::Variant(0);
    // a reading queued during the notice clears the animal on screen
    duranteAviso = [&] { Probe::RegistroAbate(*tela).idRegistroAbate = core::Variant::Null(); };
    EXPECT_FALSE(falhaDe([&] { Probe::EmiteEtiquetaIdentificacao(*tela); }).isEmpty());
    EXPECT_EQ(avisos.size(), 1);
    EXPECT_FALSE(existeRegistro(502));
}

TEST_F(ControlPointLabels, FailedLeatherLabelKeepsTheRecord) {
    // Only LPT2 is broken; the identification port stays a working file.
    estacao("/sem/pasta/couro.txt");
    auto tela = abre();
    const QString falha = falhaDe([&] { Probe::EmiteEtiquetaCouro(*tela); });
    EXPECT_TRUE(falha.contains("Não foi possível abrir a porta LPT2")) << falha.toStdString();
    // A failed leather label shows the same failure messages as a failed identification label, but
    // it keeps record 502 and gives layout 2 no date of use.
    EXPECT_TRUE(existeRegistro(502));
    EXPECT_EQ(texto(*tela, "lblMensagem"), "Atenção! Falha na Impressão da Etiqueta! Sequência: 1234");
    EXPECT_EQ(texto(*tela, "lblMensagemTecnica"), "Mensagem Técnica: " + falha);
    EXPECT_FALSE(usouLayout(2));
}

TEST_F(ControlPointLabels, LeatherLabelOnlyWhereThePointAndTheLotAskForIt) {
    auto tela = abre();
    // The record's flag alone is cleared first, then the parameter alone. Either one is enough to
    // stop the leather label, and couro.txt is never created.
    Probe::RegistroAbate(*tela).ImprimirEtiquetaCouro = 0;
    Probe::EmiteEtiquetaCouro(*tela);
    Probe::RegistroAbate(*tela).ImprimirEtiquetaCouro = 1;
    Probe::Parametros(*tela).imprimir_etiqueta_couro_p1 = core::Variant(0.0);
    Probe::EmiteEtiquetaCouro(*tela);
    EXPECT_EQ(conteudo("couro.txt"), "<sem arquivo>");
    EXPECT_FALSE(usouLayout(2));
}

// ---------------------------------------------------------------------------
// Through the confirmation

TEST_F(ControlPointLabels, ConfirmationShowsConfirmedOnlyWhenBothLabelsPrinted) {
    auto tela = abre();
    TRegistroAbate& r = Probe::RegistroAbate(*tela);
    r.numeroBrinco = QStringLiteral("BR0000000000AA");
    r.sexo.value = QStringLiteral("M");
    // Saves the confirmation and prints both labels. The new row is then found by its ear tag,
    // because its id and badge are made by the save.
    Probe::GravaConfirmacaoComEtiquetas(*tela);
    const QString cracha =
        valor("SELECT CRACHA FROM ZELTA_PEC.REGISTRO_ABATE WHERE NUMERO_BRINCO = 'BR0000000000AA'").toString();
    ASSERT_FALSE(cracha.isEmpty());
    EXPECT_EQ(texto(*tela, "lblMensagem"), "CONFIRMADO!");
    // the new record's badge is its zero-padded sequence, and both labels print it
    EXPECT_TRUE(conteudo("identificacao.txt").startsWith("SEQ: 00" + cracha.toUtf8() + "   FIM\r\n"))
        << conteudo("identificacao.txt").toStdString();
    // The leather template keeps four characters of the badge, which for a four-digit badge is the
    // whole badge.
    EXPECT_EQ(conteudo("couro.txt"), "COURO " + cracha.left(4).toUtf8() + "\r\n");
}

TEST_F(ControlPointLabels, ConfirmationWithAFailedLabelStaysOnTheAnimal) {
    struct Caso {
        const char* nome;
        bool falhaIdentificacao;
        bool registroFica;
    };
    // A failed identification label removes the new record; a failed leather label leaves it.
    const Caso casos[] = {{"identification", true, false}, {"leather", false, true}};
    for (const Caso& c : casos) {
        // In the identification case LPT2 is reset to couro.txt, so the leather port would work if
        // it were reached.
        estacao(c.falhaIdentificacao ? QString() : QStringLiteral("/sem/pasta/couro.txt"));
        auto tela = abre();
        if (c.falhaIdentificacao) Probe::Parametros(*tela).portaImpressora = QStringLiteral("/sem/pasta/id.txt");
        TRegistroAbate& r = Probe::RegistroAbate(*tela);
        r.numeroBrinco = QStringLiteral("BR0000000000AB");
        Probe::GravaConfirmacaoComEtiquetas(*tela);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM ZELTA_PEC.REGISTRO_ABATE WHERE NUMERO_BRINCO = 'BR0000000000AB'").toInt(),
                  c.registroFica ? 1 : 0)
            << c.nome;
        // Removing the row here makes the count in the next case start from zero.
        lib.runSql("DELETE FROM ZELTA_PEC.REGISTRO_ABATE WHERE NUMERO_BRINCO = 'BR0000000000AB'");
        EXPECT_TRUE(texto(*tela, "lblMensagem").startsWith("Atenção! Falha na Impressão da Etiqueta! Sequência: "))
            << c.nome << ": " << texto(*tela, "lblMensagem").toStdString();
        EXPECT_TRUE(texto(*tela, "lblMensagemTecnica").contains("Não foi possível abrir a porta")) << c.nome;
        EXPECT_EQ(Probe::RegistroAbate(*tela).numeroBrinco.toString(), "BR0000000000AB")
            << c.nome << ": the animal stays on screen";
        // couro.txt is absent in both cases: the leather port did not open in one, and in the
        // other the leather label was never tried after the identification label failed.
        EXPECT_EQ(conteudo("couro.txt"), "<sem arquivo>") << c.nome << ": no leather label after a failed one";
    }
}

// Recording the layout's date of use comes after the label went out: when it
// fails (here a trigger; in the plant a lock another station holds past the
// busy time-out) the printed label stays a printed label and the record stays.
TEST_F(ControlPointLabels, AFailedDateOfUseAfterThePrintIsLoggedAndTheRecordStays) {
    setSaveLogFolder(lib.dir.path());
    {
        // A second connection to the same database file installs a trigger that aborts every
        // update of that table with the text "database is locked". The connection closes at the
        // end of the block, before any screen opens.
        data::sqlite::Engine outra(lib.databasePath(), "ZELTA", QString());
        ASSERT_EQ(sqlite3_exec(outra.handle(),
                               "CREATE TRIGGER LAYOUT_EXP_BLOQUEADO BEFORE UPDATE ON ZELTA_VEN__LAYOUT_EXP "
                               "BEGIN SELECT RAISE(ABORT, 'database is locked'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    struct Caso {
        const char* nome;
        int layout;
        QByteArray inicio;  // how the identification label starts
    };
    const Caso casos[] = {{"fixed width", 1, "SEQ: 00"}, {"ZPL", 3, "^XA^FO30,30^FD"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        lib.runSql("UPDATE ZELTA_PEC.PARAMETROS SET ID_LAYOUT_ETQ_IDENTIFICA_ABATE = " + QString::number(c.layout));
        // Old output is removed so that startsWith checks only this case's label.
        QFile::remove(arquivo("identificacao.txt"));
        QFile::remove(arquivo("couro.txt"));
        auto tela = abre();
        // novo_layout is 1 for the ZPL layout 3 and 0 for the fixed-width layout 1.
        Probe::Parametros(*tela).novo_layout = core::Variant(c.layout == 3 ? 1 : 0);
        TRegistroAbate& r = Probe::RegistroAbate(*tela);
        r.numeroBrinco = QStringLiteral("BR0000000000AC");
        r.sexo.value = QStringLiteral("M");
        Probe::GravaConfirmacaoComEtiquetas(*tela);

        EXPECT_EQ(texto(*tela, "lblMensagem"), "CONFIRMADO!") << texto(*tela, "lblMensagemTecnica").toStdString();
        const QString cracha =
            valor("SELECT CRACHA FROM ZELTA_PEC.REGISTRO_ABATE WHERE NUMERO_BRINCO = 'BR0000000000AC'").toString();
        EXPECT_FALSE(cracha.isEmpty()) << "the record of the printed label stays";
        EXPECT_TRUE(conteudo("identificacao.txt").startsWith(c.inicio)) << conteudo("identificacao.txt").toStdString();
        EXPECT_EQ(conteudo("couro.txt"), "COURO " + cracha.left(4).toUtf8() + "\r\n") << "the leather label follows";
        // The update stays blocked, yet the screen shows "CONFIRMADO!" and the record remains.
        EXPECT_FALSE(usouLayout(c.layout));
        lib.runSql("DELETE FROM ZELTA_PEC.REGISTRO_ABATE WHERE NUMERO_BRINCO = 'BR0000000000AC'");
    }
    QDir logs(lib.dir.file("LogPDV"));
    // Both cases log to a single notifications file, which must name layouts 1, 2 and 3 together
    // with the trigger's text.
    const QStringList arquivos = logs.entryList({"Notificacoes_*.txt"});
    ASSERT_EQ(arquivos.size(), 1);
    QFile log(logs.filePath(arquivos[0]));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString linhas = QString::fromLatin1(log.readAll());
    for (const char* layout : {"(1)", "(2)", "(3)"})
        EXPECT_TRUE(linhas.contains(QString::fromLatin1("Layout Etiqueta ") + layout + ": ")) << layout << linhas.toStdString();
    EXPECT_TRUE(linhas.contains("database is locked")) << linhas.toStdString();
    setSaveLogFolder({});
}

// ---------------------------------------------------------------------------
// Reprints

TEST_F(ControlPointLabels, LastLabelIsTheDaysHighestSequenceOfTheCompany) {
    auto tela = abre();
    // another animal is on screen now
    Probe::RegistroAbate(*tela).idRegistroAbate = core::Variant::Null();
    Probe::RegistroAbate(*tela).sequenciaAbate = core::Variant(1235);
    // The reprint choice form is answered with the leather box ticked and OK.
    responde = [](ui::Form& f) {
        f.findChild<QCheckBox*>("chkEtiquetaCouro")->setChecked(true);
        f.SetModalResult(ui::mrOk);
    };
    tela->findChild<ui::SpeedButton*>("B_UltimaEtiqueta")->Click();
    semFalhas();
    // The reprint matches the label of sequence 1234, the day's highest sequence, and not the
    // animal on screen.
    EXPECT_EQ(conteudo("identificacao.txt"), etiquetaTextoFixo1234);
    EXPECT_EQ(conteudo("couro.txt"), QByteArray("COURO 1234\r\n"));
    // All three reprint flags must be cleared again after the reprint.
    EXPECT_FALSE(Probe::ultimaEtiqueta(*tela));
    EXPECT_FALSE(Probe::vReimprimirEtiquetaCouro(*tela));
    EXPECT_FALSE(Probe::vReimprimirEtiquetaIdentificacao(*tela));
}

TEST_F(ControlPointLabels, LastLabelOnADayWithoutRecords) {
    auto tela = abre();
    // A date with no records makes the query return no rows.
    tela->findChild<QDateEdit*>("edtDataAbate")->setDate(QDate(2024, 3, 20));
    responde = [](ui::Form& f) {
        f.findChild<QCheckBox*>("chkEtiquetaCouro")->setChecked(true);
        f.SetModalResult(ui::mrOk);
    };
    tela->findChild<ui::SpeedButton*>("B_UltimaEtiqueta")->Click();
    semFalhas();
    // The port is still opened and closed, so the file exists but is empty and layout 1 gets its
    // date of use.
    EXPECT_EQ(conteudo("identificacao.txt"), QByteArray()) << "the port is opened and closed all the same";
    EXPECT_TRUE(usouLayout(1));
    EXPECT_EQ(avisos, QStringList{"Atenção! Nenhum Animal localizado para esta Data de Abate 20/03/2024!"});
    EXPECT_TRUE(existeRegistro(502)) << "a reprint deletes nothing";
}

TEST_F(ControlPointLabels, SecondCopyOfATypedSequence) {
    auto tela = abre();
    // The window is activated so that ActiveControl can point at the sequence field.
    tela->activateWindow();
    responde = [](ui::Form& f) {
        f.findChild<QCheckBox*>("chkEtiquetaCouro")->setChecked(true);
        f.SetModalResult(ui::mrOk);
    };
    auto* sequencia = tela->findChild<TNumEdit*>("edtSequenciaAbate");
    auto* painel = tela->findChild<QWidget*>("PanelSequenciaAbate");
    // Opens the sequence panel, expects focus on edtSequenciaAbate, types the value, and presses
    // Return on the focused control to print the second copy.
    const auto segundaVia = [&](const char* digitado) {
        tela->findChild<ui::SpeedButton*>("SpeedButton2")->Click();
        EXPECT_TRUE(ui::IsVisible(painel));
        EXPECT_EQ(tela->ActiveControl(), sequencia);
        sequencia->SetValue(QString(digitado).toDouble());
        QTest::keyClick(tela->ActiveControl(), Qt::Key_Return);
    };

    // 1233 is of lot 800, which has no leather label
    segundaVia("1233");
    semFalhas();
    // startsWith is used because the block for 1233 differs from the 1234 label after its first
    // line.
    EXPECT_TRUE(conteudo("identificacao.txt").startsWith("SEQ: 001233   FIM\r\n"))
        << conteudo("identificacao.txt").toStdString();
    // Sequence 1233 belongs to lot 800, which has no leather label, so only a notice replaces that
    // copy. The panel then closes and the field is cleared.
    EXPECT_EQ(avisos, QStringList{"Atenção! Animal sequência 1233 não pertence a um Lote com Impressão de Etiqueta "
                                  "do Couro Ativa!"});
    EXPECT_FALSE(ui::IsVisible(painel));
    EXPECT_EQ(sequencia->text(), "");

    avisos.clear();
    segundaVia("1234");
    EXPECT_EQ(conteudo("identificacao.txt"), etiquetaTextoFixo1234);
    EXPECT_EQ(conteudo("couro.txt"), QByteArray("COURO 1234\r\n"));
    EXPECT_TRUE(avisos.isEmpty());

    // An unknown sequence shows a plain message instead of a notice, closes the panel, and clears
    // the segundaVia flag.
    segundaVia("999");
    ASSERT_FALSE(dialogos.messages.empty());
    EXPECT_EQ(dialogos.messages.back().text, "Etiqueta não encontrada");
    EXPECT_FALSE(ui::IsVisible(painel));
    EXPECT_FALSE(Probe::segundaVia(*tela));
    semFalhas();
    EXPECT_TRUE(existeRegistro(501) && existeRegistro(502));
}

// A failed second copy is reported with the reprint flags still set, so it
// deletes nothing; the typed sequence stays only for a leather copy still to come.
TEST_F(ControlPointLabels, FailedSecondCopyDeletesNothingAndKeepsTheSequenceOnlyForALeatherCopyToCome) {
    struct Caso {
        const char* nome;
        bool identificacao, couro;  // the boxes ticked
        bool falhaCouro;            // else the identification label fails
        bool sequenciaFica;
    };
    // The identification port is broken in the first two cases and LPT2 in the third. Only a
    // failed identification label with a leather copy still ticked keeps the panel and the value
    // 1234.
    const Caso casos[] = {
        {"identification, leather to come", true, true, false, true},
        {"identification only", true, false, false, false},
        {"leather", false, true, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        estacao(c.falhaCouro ? QStringLiteral("/sem/pasta/couro.txt") : QString());
        falhas.clear();
        auto tela = abre();
        if (!c.falhaCouro) Probe::Parametros(*tela).portaImpressora = QStringLiteral("/sem/pasta/id.txt");
        tela->activateWindow();
        responde = [&c](ui::Form& f) {
            f.findChild<QCheckBox*>("chkEtiquetaIdentificacao")->setChecked(c.identificacao);
            f.findChild<QCheckBox*>("chkEtiquetaCouro")->setChecked(c.couro);
            f.SetModalResult(ui::mrOk);
        };
        tela->findChild<ui::SpeedButton*>("SpeedButton2")->Click();
        auto* sequencia = tela->findChild<TNumEdit*>("edtSequenciaAbate");
        sequencia->SetValue(1234);
        QTest::keyClick(tela->ActiveControl(), Qt::Key_Return);

        ASSERT_EQ(falhas.size(), 1);
        EXPECT_TRUE(falhas[0].contains("Não foi possível abrir a porta")) << falhas[0].toStdString();
        EXPECT_TRUE(existeRegistro(502));
        EXPECT_EQ(texto(*tela, "lblMensagem"), "Atenção! Falha na Impressão da Etiqueta! Sequência: 1234");
        EXPECT_FALSE(Probe::vImprimiuEtiqueta(*tela));
        EXPECT_FALSE(Probe::segundaVia(*tela));
        EXPECT_EQ(ui::IsVisible(tela->findChild<QWidget*>("PanelSequenciaAbate")), c.sequenciaFica);
        // A cleared field reads 0.
        EXPECT_EQ(sequencia->Value(), c.sequenciaFica ? 1234 : 0);
        EXPECT_EQ(conteudo("couro.txt"), "<sem arquivo>") << "no leather copy after a failed one";
    }
}

TEST_F(ControlPointLabels, ReprintChoiceClosedWithoutOkStillReadsTheBoxes) {
    auto tela = abre();
    Probe::Parametros(*tela).portaImpressora = QStringLiteral("/sem/pasta/id.txt");
    // Leaving the form without an answer stands for closing it with "Sair". The identification
    // reprint still runs, because the boxes are read however the form closed.
    responde = [](ui::Form&) {};  // "Sair"
    tela->findChild<ui::SpeedButton*>("B_UltimaEtiqueta")->click();
    EXPECT_EQ(dialogos.modalForms.front(), "F_PontoControleRastreabilidade1SelecionarEtiqueta");
    ASSERT_EQ(falhas.size(), 1) << "a failed reprint reaches the error box";
    EXPECT_TRUE(falhas[0].contains("Não foi possível abrir a porta"));
    EXPECT_TRUE(existeRegistro(502)) << "a failed reprint deletes nothing";
    // The failure reaches the error box once, deletes nothing, and stops before any leather copy.
    EXPECT_EQ(conteudo("couro.txt"), "<sem arquivo>") << "identification only, and its failure stops the rest";
}

// ---------------------------------------------------------------------------
// Printer ports and the GRF packages

TEST_F(ControlPointLabels, PortDialogsChangeTheScreensPortsOnOkOnly) {
    auto tela = abre();
    TParametros& p = Probe::Parametros(*tela);
    p.portaImpressora = QStringLiteral("TSPRN");
    auto* botao = tela->findChild<ui::SpeedButton*>("B_Impressora");

    QStringList vistos;
    // Logs the form name, the caption, each combo's current text (or "-" when the leather combo is
    // missing) and the item count. It then picks LPT3 and COM1 and presses OK.
    responde = [&](ui::Form& f) {
        auto* id = f.findChild<QComboBox*>("cbPortaImpressao");
        auto* couro = f.findChild<QComboBox*>("cbPortaImpressaoEtqCouro");
        vistos << f.objectName() + ":" + f.Caption() + ":" + id->currentText() + ":" +
                      (couro ? couro->currentText() : "-") + ":" + QString::number(id->count());
        // The port combos only accept one of their items.
        EXPECT_FALSE(id->isEditable());
        id->setCurrentText("LPT3");
        if (couro) couro->setCurrentText("COM1");
        f.findChild<ui::Button*>("btnOk")->Click();
    };
    botao->Click();
    EXPECT_EQ(p.portaImpressora.toString(), "LPT3");
    EXPECT_EQ(p.portaImpressoraCouro.toString(), "COM1");

    // The combo is changed but OK is never pressed, so portaImpressora keeps LPT3. This handler
    // logs nothing.
    responde = [&](ui::Form& f) { f.findChild<QComboBox*>("cbPortaImpressao")->setCurrentText("COM2"); };  // Sair
    botao->Click();
    EXPECT_EQ(p.portaImpressora.toString(), "LPT3");

    // one port only; a port that is none of the items shows no selection and OK empties it
    p.imprimir_etiqueta_couro_p1 = core::Variant(0.0);
    p.portaImpressora = QStringLiteral("LPT4");
    responde = [&](ui::Form& f) {
        auto* id = f.findChild<QComboBox*>("cbPortaImpressao");
        vistos << f.objectName() + ":" + f.Caption() + ":" + id->currentText() + ":-:" + QString::number(id->count());
        f.findChild<ui::Button*>("btnOk")->Click();
    };
    // LPT4 is not one of the eight items, so the combo shows no selection and OK stores an empty
    // port.
    botao->Click();
    EXPECT_EQ(p.portaImpressora.toString(), "");
    EXPECT_EQ(vistos, (QStringList{"F_ImpressoraCouro:Configurações de Impressão:TSPRN:LPT2:8",
                                   "F_Impressora:Configurações de Impressão::-:8"}));
    semFalhas();
}

TEST_F(ControlPointLabels, GrfButtonLeavesTheIdentificationLayoutUnderKey99) {
    auto tela = abre();
    // Key 99 starts with one row whose NUMERO is 55.
    InsereClausulaIn(99, core::Variant(55.0));
    tela->findChild<ui::SpeedButton*>("B_CarregarGRF")->Click();
    // After the button runs, key 99 holds one row whose NUMERO is 1, the identification layout, in
    // place of the seeded value.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 99").toInt(), 1);
    EXPECT_EQ(valor("SELECT NUMERO FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 99").toDouble(), 1.0);
}

}  // namespace

// Ear tag and badge at the control point: siglas and short forms, the DIA of
// the lot, duplicates, pre-slaughter anomalies, corral corrections, the badge
// and the reset of the animal.

#include "support/control_point_probe.h"
#include "tests/tracepoint/controlpoint/control_point_fixture.h"

#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/ui/control.h"
#include "platform/ui/guard.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/library_fixture.h"
#include "support/paint_count.h"
#include "tracepoint/frame/U_Aviso.h"
#include "tracepoint/frame/U_Biblioteca.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Probe = ControlPointProbe;
using Tela = TF_PontoControleRastreabilidade1;

// Colours compared with the message label's WindowText palette entry: refusals paint it vermelho,
// and an accepted "Brinco OK" leaves it branco.
const QColor vermelho(Qt::red);
const QColor branco(Qt::white);

// Fixture that loads the station and ear-tag SQL fixtures for each test; tests open the screen
// through abre and drive the reading routines through Probe.
class EarTag : public ControlPointFixture {
protected:
    EarTag()
        : ControlPointFixture({"tests/tracepoint/controlpoint/fixtures/station.sql",
                               "tests/tracepoint/controlpoint/fixtures/ear_tag.sql"}) {}

    // The screen shown, with `lote` chosen as the lot choice leaves it.
    Tela& abre(double lote = 300, const char* siglaDestino = "MI") {
        // Connects before the base fixture opens the screen, and clears falhas only after opening,
        // so that the list holds only failures raised by the test's own readings.
        conecta();
        ControlPointFixture::abre();
        falhas.clear();
        escolheLote(lote, siglaDestino);
        return *tela;
    }
    void escolheLote(double lote, const char* siglaDestino) {
        // Forty head with none slaughtered, so the "Lote Esgotado !" refusal stays off unless a
        // test raises the slaughtered count to 40.
        escolheLoteComCabecas(lote, 40, 0);
        // The destination sigla is set before the siglas are loaded; with lot 100 and "UE", SB
        // later normalises to "UE-SB".
        registro().destino.siglaDestinoAbate = QString::fromUtf8(siglaDestino);
        Probe::CarregaSiglasRastreabilidade(*tela, lote);
        // Leaves the state on the ear-tag shortcut, the only state in which NormalizaBrinco
        // expands readings into siglas or full numbers.
        estado() = atalhoBrinco;
    }

    // The reading as the reader input hands it over, inside the event guard.
    bool processa(const QString& brinco) {
        // ui::Guard returns false when the body is left by an exception, as the abandoned
        // short-form reading shows; tests assert true to mean the reading ran to its end.
        return ui::Guard([&] { Probe::ProcessaBrinco(*tela, brinco); });
    }

    // Paints the message label before a reading, so a test can tell whether the reading repainted
    // it (refusals turn it red) or left the colour as it was (not-found DIA, repeated badge).
    void pintaMensagem(const QColor& cor) const {
        QPalette p = tela->lblMensagem->palette();
        p.setColor(QPalette::WindowText, cor);
        tela->lblMensagem->setPalette(p);
    }
};

// Readings are rewritten only under the ear-tag shortcut: " SB 123 " gives "SB" there but only the
// trimmed "SB 123" under the badge shortcut. Six-digit short forms are looked up and replaced by
// the full number they match.
TEST_F(EarTag, ReadingsBecomeSiglasOrFullNumbersOnlyInTheEarTagField) {
    Tela& t = abre();
    struct Case {
        int estado;
        const char* leitura;
        const char* esperado;
    };
    const Case cases[] = {
        {atalhoBrinco, " SB 123 ", "SB"},
        {atalhoBrinco, "SB", "SB"},    // a bare SB goes on unchanged and is the default sigla itself
        {atalhoBrinco, "SB1", "SB1"},  // no blank after SB
        {atalhoBrinco, "SB-EX9", "SB-EX"},
        {atalhoBrinco, "NRX", "NR"},
        {atalhoBrinco, "123456", "10500001234560"},   // the one not yet slaughtered 14-character DIA
        {atalhoBrinco, "333333", "10500003333330"},   // two dates: the latest
        {atalhoBrinco, "444444", "222222222444444"},  // twice on the date and company, once in the lot
        {atalhoBrinco, "555555", "555555"},           // only another company's
        {atalhoBrinco, "ABCDEF", "ABCDEF"},           // looked up although not a number
        {atalhoBrinco, "1050000123456", "1050000123456"},
        {atalhoCracha, " SB 123 ", "SB 123"},
        {atalhoCracha, "NRX", "NRX"},
        {atalhoCracha, "123456", "123456"},
    };
    for (const auto& c : cases) {
        // Set per case because NormalizaBrinco branches on the active shortcut.
        Probe::operacaoTela(t).atalhoAcionado = c.estado;
        EXPECT_EQ(Probe::NormalizaBrinco(t, c.leitura), c.esperado) << c.estado << " " << c.leitura;
    }
    // None of these readings matches more than one tag, so no notice may have been shown.
    EXPECT_TRUE(dialogos.modalForms.empty());
}

TEST_F(EarTag, DestinationSiglasReplaceTheDefaults) {
    // Lot 100 with destination UE: its siglas replace the defaults, so SB becomes "UE-SB".
    // "SB-EX9" stays whole because SB-EX is no sigla of this lot, whereas under the defaults it
    // shortens to "SB-EX".
    Tela& t = abre(100, "UE");
    EXPECT_EQ(Probe::NormalizaBrinco(t, "SB 77"), "UE-SB");
    EXPECT_EQ(Probe::NormalizaBrinco(t, "SB-EX9"), "SB-EX9") << "the default SB-EX is no sigla of this lot";
}

TEST_F(EarTag, AmbiguousShortFormShowsTheNoticeAndAbandonsTheReading) {
    // "222222" matches more than one tag, so normalisation shows the notice and leaves by a silent
    // exception before ProcessaBrinco can run.
    Tela& t = abre();
    QString aviso, titulo;
    // Records the text and title of a TF_Aviso shown modally; any other form passes unrecorded.
    dialogos.onModal = [&](ui::Form& f) {
        if (auto* a = dynamic_cast<TF_Aviso*>(&f)) {
            aviso = a->lblAviso->text();
            titulo = a->windowTitle();
        }
    };
    // Known values in the field and the message, so the test can show that the abandoned reading
    // touched neither.
    t.edtBrinco->setText("ANTERIOR");
    t.lblMensagem->setText("antes");
    bool chegouAoFim = false;
    const bool terminou = ui::Guard([&] {
        const QString brinco = Probe::NormalizaBrinco(t, "222222");
        chegouAoFim = true;
        Probe::ProcessaBrinco(t, brinco);
    });
    EXPECT_FALSE(terminou);
    EXPECT_FALSE(chegouAoFim);
    EXPECT_TRUE(falhas.isEmpty()) << "a silent abort shows nothing more";
    EXPECT_EQ(aviso, "Operação não permitida! \nIdentificado mais de um brinco com o número informado.\n"
                     "Informe o brinco inteiro.");
    EXPECT_EQ(titulo, "Aviso");
    EXPECT_EQ(t.edtBrinco->text(), "ANTERIOR");
    EXPECT_EQ(mensagem(), "antes");
}

TEST_F(EarTag, DiaOfTheLotGivesTheAnimalItsData) {
    // A DIA of lot 300 fills the record from the DIA: DIA 1, age class 2 for 20 months, male,
    // breed 1 NELORE. The screen shows the sex, the age class code and the months, and the message
    // is "Brinco OK" in white.
    Tela& t = abre();
    ASSERT_TRUE(processa("10500001234560")) << falhas.join('\n').toStdString();
    EXPECT_TRUE(operacao().leuBrinco);
    EXPECT_EQ(mensagem(), "Brinco OK");
    EXPECT_EQ(corMensagem(), branco);
    const TRegistroAbate& r = registro();
    EXPECT_EQ(r.numeroBrinco.toString(), "10500001234560");
    EXPECT_EQ(r.DIA.idDIA.toInt(), 1);
    EXPECT_EQ(r.DIA.idade.idFaixa.toInt(), 2);
    EXPECT_EQ(r.DIA.idade.codigoFaixa.toInt(), 2);
    EXPECT_EQ(r.sexo.value.toString(), "M");
    EXPECT_EQ(r.idade.meses.toInt(), 20);
    EXPECT_EQ(r.idade.idFaixa.toInt(), 2);
    EXPECT_EQ(r.raca.idRaca.toInt(), 1);
    EXPECT_EQ(r.raca.descricao.toString(), "NELORE");
    EXPECT_EQ(t.edtSexo->text(), "M");
    EXPECT_EQ(t.edtIdade->text(), "2");
    EXPECT_EQ(t.lblDescricaoIdadeMeses->text(), "20");
    EXPECT_FALSE(r.anomalias.DIA.desclassificado);
    EXPECT_FALSE(r.anomalias.desclassificadoPreAbate);
}

TEST_F(EarTag, TagThatIsNoDiaOfTheLotIsReadWithItsChecksFailed) {
    // Both readings end the same way: the animal counts as read, but with its DIA, age and breed
    // checks failed and no DIA or age class filled in.
    Tela& t = abre();
    // DIA 6 belongs to a receipt in another lot's corral; the other is no DIA at all
    for (const char* brinco : {"111111111444444", "XYZ999"}) {
        // Red is painted first, so keeping red shows that the not-found message does not repaint
        // the label.
        pintaMensagem(vermelho);
        ASSERT_TRUE(processa(brinco)) << falhas.join('\n').toStdString();
        EXPECT_EQ(mensagem(), "D.I.A. Não Localizado!") << brinco;
        EXPECT_EQ(corMensagem(), vermelho) << "the message keeps its colour";
        EXPECT_TRUE(operacao().leuBrinco) << brinco;
        const TAnomalia& a = registro().anomalias;
        // the sex check runs after these and has rules of its own
        EXPECT_TRUE(a.DIA.desclassificado && a.idade.desclassificado && a.raca.desclassificado) << brinco;
        EXPECT_TRUE(registro().DIA.idDIA.isNull());
        EXPECT_TRUE(registro().idade.idFaixa.isNull());
    }
    EXPECT_EQ(t.edtSexo->text(), "");
}

TEST_F(EarTag, GtaCarryingTheLotLinksItsDiasWhenTheCompanySaysSo) {
    // With CADASTRAR_GTA_LOTE_ABATE at 1 for company 1 and GTA 5 assigned to lot 300, DIAs are
    // found through the GTA that carries the lot. DIA 6 is then found, and the corral DIA accepted
    // in DiaOfTheLotGivesTheAnimalItsData no longer is.
    sql("INSERT INTO ZELTA_PEC.PARAMETROS (CODIGO_EMPRESA, CADASTRAR_GTA_LOTE_ABATE) VALUES (1, 1)");
    sql("UPDATE ZELTA_PEC.GTA SET ID_LOTE_ABATE = 300 WHERE ID_GTA = 5");
    abre();
    ASSERT_TRUE(processa("111111111444444"));
    EXPECT_EQ(registro().DIA.idDIA.toInt(), 6);
    EXPECT_EQ(mensagem(), "Brinco OK");
    ASSERT_TRUE(processa("10500001234560"));
    EXPECT_TRUE(registro().DIA.idDIA.isNull()) << "the corrals no longer count";
}

TEST_F(EarTag, DuplicatesOfTheSlaughterDate) {
    struct Case {
        double lote;
        const char* destino;
        const char* brinco;
        bool aceito;
        const char* mensagem;
    };
    // Each case chooses its own lot and destination. A refused duplicate leaves leuBrinco false
    // and the message red, while accepted siglas set a message of their own.
    const Case cases[] = {
        {300, "MI", "10500001010100", false, "Brinco já foi lido"},  // slaughtered today in lot 100
        {300, "MI", "10500001111110", true, "Brinco OK"},            // slaughtered yesterday
        {300, "MI", "SB", false, "Brinco já foi lido"},              // default sigla, already in this lot today
        {300, "MI", "SB-EX", true, "Animal sem Brinco - Exportável!"},
        {300, "MI", "NR", true, "Animal Não Rastreado!"},
        {100, "UE", "UE-SB", true, "Animal Sem Brinco!"},  // the view's sigla never counts twice
        {100, "UE", "SB", true, "D.I.A. Não Localizado!"},  // no sigla of this lot, and none of it today
    };
    abre();
    for (const auto& c : cases) {
        escolheLote(c.lote, c.destino);
        // Yellow beforehand, so a refusal is seen to repaint the message red.
        pintaMensagem(Qt::yellow);
        ASSERT_TRUE(processa(c.brinco)) << falhas.join('\n').toStdString();
        EXPECT_EQ(operacao().leuBrinco, c.aceito) << c.brinco;
        EXPECT_EQ(mensagem(), QString::fromUtf8(c.mensagem)) << c.brinco;
        if (!c.aceito) {
            EXPECT_EQ(corMensagem(), vermelho) << c.brinco;
        }
        // The reading is stored in numeroBrinco whether it was accepted or refused.
        EXPECT_EQ(registro().numeroBrinco.toString(), c.brinco);
    }
}

TEST_F(EarTag, RefusalsBeforeAnyLookup) {
    // Refusals that come before any lookup: no lot chosen, a lot with all 40 head slaughtered, and
    // an empty reading, where " ? " also counts as empty. None of them sets the tag, the DIA or
    // leuBrinco. The first two paint red and the empty reading paints white.
    Tela& t = abre();
    struct Case {
        bool lote;
        int abatidos;
        const char* brinco;
        const char* mensagem;
        QColor cor;
    };
    const Case cases[] = {
        {false, 0, "10500001234560", "Selecione o Lote para informar o Brinco!", vermelho},
        {true, 40, "10500001234560", "Lote Esgotado !", vermelho},
        {true, 0, " ? ", "Informe o Número do BRINCO antes!", branco},
        {true, 0, "", "Informe o Número do BRINCO antes!", branco},
    };
    for (const auto& c : cases) {
        escolheLote(300, "MI");
        operacao().selecionouLoteAbate = c.lote;
        registro().quantidadeCbAbatidaLote = c.abatidos;
        // Each case starts on the sex shortcut; the loop ends with an empty reading, so the state
        // checked after it is the one that refusal left.
        operacao().atalhoAcionado = atalhoSexo;
        ASSERT_TRUE(processa(c.brinco));
        EXPECT_EQ(mensagem(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(corMensagem(), c.cor) << c.mensagem;
        EXPECT_FALSE(operacao().leuBrinco);
        EXPECT_TRUE(registro().numeroBrinco.isNull());
        EXPECT_TRUE(registro().DIA.idDIA.isNull());
    }
    EXPECT_EQ(operacao().atalhoAcionado, atalhoBrinco) << "an empty reading goes back to the ear tag";
    // The panel that waits for an ear tag is hidden after these refusals.
    EXPECT_TRUE(t.pnlAguardandoBrinco->isHidden());
}

TEST_F(EarTag, PreSlaughterAnomaliesAreShownInRedAndTheAnimalIsStillRead) {
    // This DIA's GTA carries pre-slaughter motives. Those the destination counts are joined by
    // commas in a red message, and each is kept with its sigla and classification result. The
    // animal is still read, and its DIA check passes.
    abre();
    ASSERT_TRUE(processa("10500009999990")) << falhas.join('\n').toStdString();
    EXPECT_TRUE(operacao().leuBrinco);
    EXPECT_EQ(corMensagem(), vermelho);
    // Split and sorted, so the test does not depend on the order in which the motives are listed.
    QStringList descricoes = mensagem().split(',');
    descricoes.sort();
    EXPECT_EQ(descricoes, QStringList({"Abscesso", "Contusão grave na carcaça do animal"}))
        << "the GTA's motive the destination does not count stays out";
    const TAnomalia& a = registro().anomalias;
    EXPECT_TRUE(a.desclassificadoPreAbate);
    ASSERT_EQ(a.preAbate.size(), 2u);
    QStringList motivos;
    for (const auto& item : a.preAbate) motivos << item.siglaMotivo + "=" + item.resultadoClassificacao;
    motivos.sort();
    EXPECT_EQ(motivos, QStringList({"ABSC=EX", "CONT=NE"}));
    EXPECT_FALSE(a.DIA.desclassificado);
}

TEST_F(EarTag, CorralRecordCorrectsTheScreen) {
    // The animal's corral record overrides the screen: sex F, age class 3 and breed 2 ANGUS are
    // shown, while the record's DIA keeps its own male sex.
    Tela& t = abre();
    ASSERT_TRUE(processa("10500001212120")) << falhas.join('\n').toStdString();
    EXPECT_EQ(t.edtSexo->text(), "F");
    EXPECT_EQ(t.edtIdade->text(), "3");
    EXPECT_EQ(Probe::ChaveLookup(t.dblkRaca).toInt(), 2);
    EXPECT_EQ(t.dblkRaca->currentText(), "ANGUS");
    EXPECT_EQ(registro().DIA.sexo.value.toString(), "M") << "the DIA's own data stay";
    EXPECT_TRUE(operacao().leuBrinco);
}

TEST_F(EarTag, ReadingHandledDuringTheCorralCorrectionsKeepsItsOwnAnimal) {
    // A second reading is queued with a zero delay. It runs while the first reading is still
    // applying its corral record, and afterwards both record and screen must describe the second
    // animal only.
    Tela& t = abre();
    // the state machine lets this run while the first animal's corral record is applied
    bool segundaLida = false;
    // A zero-delay timer fires only when the first reading lets events run, so this body runs
    // inside the processa call below.
    QTimer::singleShot(0, &t, [&] {
        segundaLida = ui::Guard([&] { Probe::ProcessaBrinco(t, "10500001234560"); });
    });
    ASSERT_TRUE(processa("10500001212120")) << falhas.join('\n').toStdString();
    ASSERT_TRUE(segundaLida);
    EXPECT_EQ(registro().numeroBrinco.toString(), "10500001234560");
    EXPECT_EQ(registro().DIA.idDIA.toInt(), 1);
    EXPECT_EQ(t.edtSexo->text(), "M");
    EXPECT_EQ(t.edtIdade->text(), "2") << "the first animal's corral class must not reach the second";
    EXPECT_EQ(Probe::ChaveLookup(t.dblkRaca).toInt(), 1);
    EXPECT_TRUE(operacao().leuBrinco);
}

// A reading lets the pending messages run (the corral corrections do it midway,
// the end of the ear tag again), a second reading among them, but paints
// nothing meanwhile: the screen paints once, as the readings leave it.
TEST_F(EarTag, AReadingPaintsTheScreenOnceAsItLeavesIt) {
    // Each case is a first reading, an optional second reading queued to run inside it, and the
    // ear tag the screen must show at the end.
    struct Caso {
        const char* leitura;
        const char* segunda;  // queued while the first runs
        const char* brincoNaTela;
    };
    const Caso casos[] = {
        {"10500001234560", nullptr, "10500001234560"},
        {"10500001212120", nullptr, "10500001212120"},  // corrected by the corral record
        {"10500001212120", "10500001234560", "10500001234560"},
    };
    Tela& t = abre();
    // Waits until the window is exposed, so widget updates arrive as real paint events to count.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.leitura) + (c.segunda ? std::string(" then ") + c.segunda : std::string()));
        escolheLote(300, "MI");
        // Delivers the paints caused by escolheLote, so the counter below starts from a fully
        // painted screen.
        QCoreApplication::processEvents();  // the screen as it stands, painted
        testsupport::PaintCount pinturas;
        bool segundaLida = false;
        if (c.segunda)
            QTimer::singleShot(0, &t, [&] {
                segundaLida = ui::Guard([&] { Probe::InterpretaLeitura(t, QString::fromLatin1(c.segunda)); });
            });
        // While the reading runs, it lets pending events through (in the middle of the corral
        // corrections and again at the end of the ear tag), and the queued second reading runs
        // among them.
        ASSERT_TRUE(ui::Guard([&] { Probe::InterpretaLeitura(t, QString::fromLatin1(c.leitura)); }))
            << falhas.join('\n').toStdString();
        EXPECT_EQ(segundaLida, c.segunda != nullptr) << "the queued reading ran inside the first";
        // Zero paints inside the reading: neither the events it let through nor the queued second
        // reading painted anything.
        EXPECT_EQ(pinturas.total(), 0) << "nothing painted while the reading runs";
        EXPECT_EQ(t.edtBrinco->text(), QString::fromLatin1(c.brincoNaTela));

        // The paints are delivered only now. The ear-tag field must be painted once, an empty
        // technical line that stays empty not at all, and every widget painted exactly once.
        QCoreApplication::processEvents();
        EXPECT_EQ(pinturas.of(t.edtBrinco), 1);
        EXPECT_EQ(pinturas.of(t.lblMensagemTecnica), 0) << "an empty line that stays empty";
        for (const auto& [widget, vezes] : pinturas.painted) EXPECT_EQ(vezes, 1) << widget->objectName().toStdString();
    }

    // a line that showed something is emptied, and painted so
    escolheLote(300, "MI");
    // The technical line is given text and painted first; the reading then empties it, and that
    // change must be painted exactly once.
    t.lblMensagemTecnica->setText(QStringLiteral("aviso"));
    QCoreApplication::processEvents();
    testsupport::PaintCount pinturas;
    ASSERT_TRUE(ui::Guard([&] { Probe::InterpretaLeitura(t, QStringLiteral("10500001234560")); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(t.lblMensagemTecnica->text(), "");
    EXPECT_EQ(pinturas.of(t.lblMensagemTecnica), 1);
}

// Fields emptied and given back, shortcut panels turned grey and back, the
// message emptied and set again: the same animal read again paints none of them.
// Another animal paints the fields that show it.
TEST_F(EarTag, AReadingPaintsOnlyWhatItChanged) {
    Tela& t = abre();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    // Each read is followed by delivery of the pending paints, so a reading's painting is complete
    // before any count is checked.
    const auto le = [&](const char* brinco) {
        ASSERT_TRUE(ui::Guard([&] { Probe::InterpretaLeitura(t, QString::fromLatin1(brinco)); }))
            << falhas.join('\n').toStdString();
        QCoreApplication::processEvents();
    };
    le("10500001234560");
    // Back on the ear-tag shortcut, so the next reading is taken as an ear tag.
    estado() = atalhoBrinco;
    {
        // The same animal again: fields are emptied and refilled with equal values, and panels are
        // greyed and restored, so none of the listed widgets may be painted.
        testsupport::PaintCount pinturas;
        le("10500001234560");
        EXPECT_EQ(mensagem(), "Brinco OK");
        for (const QWidget* w : std::initializer_list<const QWidget*>{t.edtBrinco, t.edtSexo, t.edtIdade, t.lblMensagem,
                                                                      t.pnlMensagem, t.pnlAtalhoBrinco, t.dblkRaca})
            EXPECT_EQ(pinturas.of(w), 0) << w->objectName().toStdString();
    }
    estado() = atalhoBrinco;
    testsupport::PaintCount pinturas;
    // A different animal, shown as F by its corral record, paints the ear-tag, sex and age fields
    // once each.
    le("10500001212120");
    EXPECT_EQ(t.edtSexo->text(), "F");
    EXPECT_EQ(pinturas.of(t.edtBrinco), 1);
    EXPECT_EQ(pinturas.of(t.edtSexo), 1);
    EXPECT_EQ(pinturas.of(t.edtIdade), 1);
}

TEST_F(EarTag, AgeClassOfTheDiaRebuildsTheAdmittedGenres) {
    abre();
    // The 999 seeded under key 10 must not survive: reading the DIA rebuilds key 10's rows from
    // its age class, and only 10 remains.
    InsereClausulaIn(10, 999);
    ASSERT_TRUE(processa("10500001234560")) << falhas.join('\n').toStdString();
    EXPECT_EQ(linhas("SELECT NUMERO FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 10 ORDER BY NUMERO"), QStringList({"10"}))
        << "the genres of 13 to 24 months only";
}

TEST_F(EarTag, BadgeOfTheSlaughterDate) {
    Tela& t = abre();
    // Method "C" needs a badge for each animal; the checks below run in order on one screen.
    Probe::Parametros(t).metodoIdentificaAnimalAbate = "C";

    // With no ear tag read, the badge is refused and the state goes back to the ear-tag shortcut.
    operacao().leuBrinco = false;
    ASSERT_TRUE(ui::Guard([&] { Probe::ProcessaCracha(t, "888"); }));
    EXPECT_FALSE(operacao().leuCracha);
    EXPECT_EQ(operacao().atalhoAcionado, atalhoBrinco);
    EXPECT_EQ(mensagem(), "Informe o BRINCO para poder continuar!");

    ASSERT_TRUE(processa("10500001234560"));
    operacao().atalhoAcionado = atalhoCracha;
    // Yellow first, to show that the repeated-badge refusal keeps the colour and leaves the state
    // on the badge.
    pintaMensagem(Qt::yellow);
    ASSERT_TRUE(ui::Guard([&] { Probe::ProcessaCracha(t, "777"); }));
    EXPECT_FALSE(operacao().leuCracha);
    EXPECT_TRUE(registro().numeroCracha.isNull());
    EXPECT_EQ(mensagem(), "Crachá já lido nesta data de abate (15/03/2024) !");
    EXPECT_EQ(corMensagem(), QColor(Qt::yellow));
    EXPECT_EQ(operacao().atalhoAcionado, atalhoCracha);

    // A badge used only on an earlier date is accepted, stored in numeroCracha, and the state
    // moves on to sex.
    ASSERT_TRUE(ui::Guard([&] { Probe::ProcessaCracha(t, "888"); })) << "used yesterday only";
    EXPECT_TRUE(operacao().leuCracha);
    EXPECT_EQ(registro().numeroCracha.toString(), "888");
    EXPECT_EQ(operacao().atalhoAcionado, atalhoSexo);
}

TEST_F(EarTag, LabelMethodTakesNoBadge) {
    // Method "E" skips the badge: nothing is stored, the state moves on to sex, and the
    // repeated-badge message of method "C" never appears.
    Tela& t = abre();
    Probe::Parametros(t).metodoIdentificaAnimalAbate = "E";
    ASSERT_TRUE(processa("10500001234560"));
    operacao().atalhoAcionado = atalhoCracha;
    ASSERT_TRUE(ui::Guard([&] { Probe::ProcessaCracha(t, "777"); }));
    EXPECT_FALSE(operacao().leuCracha);
    EXPECT_EQ(operacao().atalhoAcionado, atalhoSexo);
    EXPECT_TRUE(registro().numeroCracha.isNullOrEmpty());
    EXPECT_NE(mensagem(), "Crachá já lido nesta data de abate (15/03/2024) !") << "no badge lookup";
}

TEST_F(EarTag, ResetClearsTheAnimalAndItsLookupsAndKeepsTheGenre) {
    Tela& t = abre();
    ASSERT_TRUE(processa("10500001234560"));
    // Fields that the DIA reading leaves unset are filled here, so the test shows that
    // LimpaDadosAnimal empties them too and keeps only the genre.
    TRegistroAbate& r = registro();
    r.idRegistroAbate = 5;
    r.resultadoClassificacao = "NE";
    r.idLinhaAbate = 3;
    r.especie.idEspecieGado = 4;
    r.id_recebimento_gado = 11;
    r.Tipificacao.idTipificacao = 2;
    r.Qualidade.idQualidade = 1;
    r.anomalias.desclassificadoPreAbate = true;
    r.anomalias.desclassificadoCanaleta = true;
    r.anomalias.cronologia.desclassificado = true;
    r.anomalias.sexoRecebimento.desclassificado = true;
    t.edtCracha->setText("888");

    // Guard's result is not checked; only the state the reset leaves is.
    ui::Guard([&] { Probe::LimpaDadosAnimal(t); });
    // Each listed value of the record, the DIA's own data included, must be null after the reset.
    for (const core::Variant* v :
         {&r.idRegistroAbate, &r.resultadoClassificacao, &r.idLinhaAbate, &r.numeroBrinco, &r.sexo.value,
          &r.idade.idFaixa, &r.idade.codigoFaixa, &r.idade.meses, &r.raca.idRaca, &r.raca.descricao,
          &r.DIA.idDIA, &r.DIA.sexo.value, &r.DIA.idade.idFaixa, &r.DIA.idade.meses, &r.DIA.Raca.idRaca,
          &r.id_recebimento_gado, &r.Tipificacao.idTipificacao, &r.Qualidade.idQualidade})
        EXPECT_TRUE(v->isNull()) << v->toString().toStdString();
    EXPECT_EQ(r.especie.idEspecieGado.toString(), "4") << "the next ear tag shows the genre again";
    // Every lookup combo loses its key, genre included, even though the record keeps the genre id.
    for (QComboBox* lookup : {t.dblkRaca, t.DBLkGenero, t.dblkCarimbo, t.DBLkTipificacao, t.DBLkQualidade})
        EXPECT_TRUE(Probe::ChaveLookup(lookup).isNullOrEmpty()) << lookup->objectName().toStdString();
    // The badge field goes back to "?" rather than to empty.
    EXPECT_EQ(t.edtCracha->text(), "?");
    EXPECT_EQ(t.edtSexo->text(), "");
    EXPECT_EQ(t.edtIdade->text(), "");
    EXPECT_EQ(t.lblDescricaoIdadeMeses->text(), "");
    // The list of disqualifications is emptied.
    EXPECT_EQ(t.dblkDesclassificacao->count(), 0);
    EXPECT_FALSE(r.anomalias.desclassificadoPreAbate || r.anomalias.desclassificadoCanaleta ||
                 r.anomalias.cronologia.desclassificado || r.anomalias.sexoRecebimento.desclassificado);
    EXPECT_FALSE(operacao().leuBrinco);
}

// The genre chosen for one animal is shown for the next one, whose ear tag
// selects it again, so the operator does not choose it for every animal.
TEST_F(EarTag, TheNextEarTagSelectsTheGenreOfTheLastAnimalAgain) {
    // the lot's order bought NOVILHO
    sql("UPDATE ZELTA_PEC.LOTE_ABATE SET ID_ORDEM_COMPRA_GADO = 1 WHERE ID_LOTE_ABATE = 300");
    // Order item 1 of the lot's order is for species 1, which makes NOVILHO one of the genres
    // listed after the DIA is read.
    sql("INSERT INTO ZELTA_PEC.ITEM_ORDEM_COMPRA_GADO (ID_ITEM_ORDEM_COMPRA_GADO, ID_ORDEM_COMPRA_GADO, "
        "ID_ESPECIE_GADO) VALUES (1, 1, 1)");
    Tela& t = abre();
    Probe::Parametros(t).informa_genero_primeiro_ponto = 1;
    ASSERT_TRUE(processa("10500001234560"));
    const int novilho = t.DBLkGenero->findText("NOVILHO");
    ASSERT_GE(novilho, 0) << "the genres of the age class are listed";
    t.DBLkGenero->setCurrentIndex(novilho);
    // LeGeneroSelecionado copies the chosen genre into the record as id 1.
    ui::Guard([&] { Probe::LeGeneroSelecionado(t); });
    ASSERT_EQ(registro().especie.idEspecieGado.toString(), "1");

    // The second animal's DIA reading selects the genre kept from the first again, in both the
    // lookup and the record.
    ASSERT_TRUE(processa("10500002222220"));
    EXPECT_EQ(Probe::ChaveLookup(t.DBLkGenero).toString(), "1");
    EXPECT_EQ(t.DBLkGenero->currentText(), "NOVILHO");
    EXPECT_EQ(registro().especie.idEspecieGado.toString(), "1");
    EXPECT_EQ(registro().especie.descricao.toString(), "NOVILHO");
}

TEST_F(EarTag, AfterASiglaAnimalTheNextKeepsItsDataUnlessThePlantClears) {
    // Null, 0 and 1 for limpa_brinco_primeiro_ponto. Only 1, by core::isOne, clears the previous
    // animal's data when a sigla follows an animal marked as carrying a sigla.
    for (const core::Variant& limpa : {core::Variant::Null(), core::Variant(0), core::Variant(1)}) {
        SCOPED_TRACE(limpa.toString().toStdString());
        // The screen is opened once, on the first value, and reused for the others.
        Tela& t = tela ? *tela : abre();
        Probe::Parametros(t).limpa_brinco_primeiro_ponto = limpa;
        ASSERT_TRUE(processa("10500001234560"));
        // Marks the last confirmed animal as a sigla one; reading SB-EX then keeps sex M, age
        // class 2 and breed 1 unless the value is 1.
        Probe::brincoAnterior(t) = "SB";  // the animal confirmed last carried a sigla
        ASSERT_TRUE(processa("SB-EX"));
        const bool mantem = !core::isOne(limpa);
        EXPECT_EQ(registro().sexo.value.toString(), mantem ? "M" : "");
        EXPECT_EQ(registro().idade.idFaixa.toString(), mantem ? "2" : "");
        EXPECT_EQ(registro().raca.idRaca.toString(), mantem ? "1" : "");
        EXPECT_EQ(t.edtSexo->text(), mantem ? "M" : "");
        EXPECT_EQ(t.edtIdade->text(), mantem ? "2" : "");
        EXPECT_EQ(registro().numeroBrinco.toString(), "SB-EX");
        // A sigla animal never gets a DIA, whatever the parameter.
        EXPECT_TRUE(registro().DIA.idDIA.isNull());
        // Restored to the DIA reading before the next parameter value is tried.
        Probe::brincoAnterior(t) = "10500001234560";
    }
}

// After an accepted ear tag a station that reads badges moves on: to the badge
// while the badge method still awaits one, else to the sex field. A refused
// ear tag, or a station without badges, stays where the ear tag left it.
TEST_F(EarTag, AcceptedEarTagMovesOnToTheBadgeOrTheSex) {
    struct Caso {
        const char* leitura;
        core::Variant pontoCracha;
        const char* metodo;
        bool crachaLido;
        int estado;
    };
    // The same accepted number moves to the badge only with pontoLeituraCracha at 1, method "C"
    // and no badge read yet. A read badge or method "E" leads to sex. A station value of 0 or
    // null, or a refused duplicate, stays on the ear tag. The BC-prefixed reading ends like the
    // bare number.
    const Caso casos[] = {
        {"10500001234560", 1, "C", false, atalhoCracha},
        {"BC10500001234560", 1, "C", false, atalhoCracha},
        {"10500001234560", 1, "C", true, atalhoSexo},
        {"10500001234560", 1, "E", false, atalhoSexo},
        {"10500001234560", 0, "C", false, atalhoBrinco},
        {"10500001234560", core::Variant::Null(), "C", false, atalhoBrinco},
        {"10500001010100", 1, "C", false, atalhoBrinco},  // already slaughtered today
    };
    Tela& t = abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.leitura) + " " + c.pontoCracha.toString().toStdString() + " " + c.metodo);
        escolheLote(300, "MI");
        Probe::Parametros(t).pontoLeituraCracha = c.pontoCracha;
        Probe::Parametros(t).metodoIdentificaAnimalAbate = c.metodo;
        // Preset per case; true stands for a badge already read for this animal, which sends the
        // state to sex.
        operacao().leuCracha = c.crachaLido;
        ASSERT_TRUE(ui::Guard([&] { Probe::InterpretaLeitura(t, c.leitura); })) << falhas.join('\n').toStdString();
        EXPECT_EQ(operacao().atalhoAcionado, c.estado);
    }
}

TEST_F(EarTag, ReaderHandsTheShortFormOverAsTheFullNumber) {
    // InterpretaLeitura puts the full number found for a short form into the ear-tag field, not
    // the reading as typed.
    Tela& t = abre();
    // Any modal form is let through without action, so the ambiguity notice cannot block the test.
    dialogos.onModal = [](ui::Form&) {};
    ASSERT_TRUE(ui::Guard([&] { Probe::InterpretaLeitura(t, "123456"); })) << falhas.join('\n').toStdString();
    EXPECT_EQ(t.edtBrinco->text(), "10500001234560");
    EXPECT_EQ(registro().DIA.idDIA.toInt(), 1);
    EXPECT_TRUE(operacao().leuBrinco);

    operacao().atalhoAcionado = atalhoBrinco;
    // AcionaAtalho arms the ear-tag field, so the next check can show that the abandoned reading
    // still refreshes the screen and disables it.
    Probe::AcionaAtalho(t);  // the ear-tag field armed, as after F2
    ASSERT_TRUE(ui::IsEnabled(t.pnlEdtBrinco));
    t.edtBrinco->setText("?");
    EXPECT_FALSE(ui::Guard([&] { Probe::InterpretaLeitura(t, "222222"); }));
    // The single modal shown is the notice for the ambiguous "222222".
    EXPECT_EQ(dialogos.modalForms.size(), 1u);
    EXPECT_EQ(t.edtBrinco->text(), "?") << "the abandoned reading reaches no field";
    EXPECT_FALSE(ui::IsEnabled(t.pnlEdtBrinco)) << "the screen is refreshed also after an abandoned reading";
    EXPECT_TRUE(falhas.isEmpty());
}

}  // namespace

/*
 * Checks the control point screen as a station sees it. Each test builds the station database,
 * connects to company 1, may insert a row of parameters, and then shows the screen. The tests
 * cover layout, parameter loading, the order of the statements sent, the siglas, the sequences
 * grid, the readers and the export's modal path. The helpers find controls by object name and fail
 * with that name when one is absent. Most screens here are local to their test rather than held in
 * the fixture's tela.
 */
#include "support/control_point_probe.h"
#include "tests/tracepoint/controlpoint/control_point_fixture.h"

#include "hostdb/script.h"
#include "platform/core/clock.h"
#include "platform/core/format.h"
#include "platform/core/ini_file.h"
#include "platform/data/statement_log.h"
#include "platform/ui/control.h"
#include "platform/ui/guard.h"
#include "platform/ui/menu.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/pseudo_terminal.h"
#include "tests/harness/caption_names.h"
#include "tests/harness/screen_reach.h"
#include "support/library_fixture.h"
#include "tracepoint/frame/U_Biblioteca.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDateEdit>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>

#include <memory>

namespace {

using Probe = ControlPointProbe;

// Parameters written before a show take effect, because every show reads them again. Tests that
// change them between a Hide and a Show rely on this.
class ControlPointScreen : public ControlPointFixture {
protected:
    ControlPointScreen() : ControlPointFixture({"tests/tracepoint/controlpoint/fixtures/station.sql"}) { conecta(); }

    // One row of company 1's parameters: "columns|values", each list starting with a comma.
    void parametros(const QString& colunasValores) const {
        // The text is split at the first '|'. For example, ", A, B| , 1, 2" gives the columns ",
        // A, B" and the values " , 1, 2".
        ControlPointFixture::parametros(colunasValores.section('|', 0, 0), colunasValores.section('|', 1, 1));
    }

    // A screen shown as the export shows it when not modal.
    std::unique_ptr<TF_PontoControleRastreabilidade1> abre() {
        // This hides the fixture's abre. The screen is returned to the test instead of being kept
        // in tela, so it is freed when the test's pointer goes out of scope.
        auto t = novaTela();
        semFalhas();
        return t;
    }

    template <class T = QWidget>
    static T* controle(QWidget* tela, const char* nome) {
        // findChild searches the whole tree by object name. A missing control is reported with its
        // name, the test goes on, and nullptr is returned.
        T* w = tela->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    static QWidget* controle(const std::unique_ptr<TF_PontoControleRastreabilidade1>& tela, const char* nome) {
        return controle<QWidget>(tela.get(), nome);
    }
    template <class T>
    static bool visivel(const std::unique_ptr<T>& tela, const char* nome) {
        return ui::IsVisible(controle(tela, nome));
    }
    template <class T>
    static QString texto(const std::unique_ptr<T>& tela, const char* nome) {
        return controle<QLabel>(tela.get(), nome)->text();
    }

    // PORT.INI sits under the library's test folder, where the screen keeps its reader port
    // settings.
    QString portIni() const { return lib.dir.path() + "/Bravolde/PORT.INI"; }
};

// With no parameters row, each optional panel stays hidden. The form is 441 narrower than the 1194
// it has once the sequences grid is shown.
TEST_F(ControlPointScreen, CompanyWithoutParametersRunsWithEveryRuleOff) {
    auto tela = abre();
    EXPECT_EQ(tela->Caption(), "Ponto de Controle da Rastreabilidade #1");
    EXPECT_FALSE(visivel(tela, "B_Impressora"));
    EXPECT_EQ(texto(tela, "lblTopoCracha"), "Etiqueta");
    EXPECT_EQ(texto(tela, "pnlAtalhoCracha"), "");
    EXPECT_FALSE(visivel(tela, "pnlGeneroCarimbo"));
    EXPECT_FALSE(visivel(tela, "pnlTipificacaoQualidade"));
    EXPECT_FALSE(visivel(tela, "pnlSequenciaGerada"));
    EXPECT_EQ(tela->height(), 664);
    EXPECT_EQ(tela->width(), 1194 - 441);
    EXPECT_EQ(texto(tela, "lblMensagemTecnica"), "");
    // The slaughter date starts at the fixture's fixed clock day.
    EXPECT_EQ(controle<QDateEdit>(tela.get(), "edtDataAbate")->date(), QDate(2024, 3, 15));

    TParametros& p = Probe::Parametros(*tela);
    EXPECT_EQ(p.defaultCompany.toInt(), 1);
    EXPECT_EQ(p.estacao.toString(), "ESTACAO1");
    EXPECT_TRUE(p.pontoLeituraCracha.isNull());
    EXPECT_TRUE(p.NaoAlteraClassifPontoAnt.isNull());
    EXPECT_TRUE(p.informa_genero_primeiro_ponto.isEmpty()) << "kept fields stay unset on the first show";
    EXPECT_EQ(p.portaImpressora.toString(), "TSPRN");
    EXPECT_EQ(p.portaImpressoraCouro.toString(), "TSPRN");
    EXPECT_EQ(p.tipo_leitor.toString(), "L") << "the reader type comes from the station's row";
    const TAnomalia& a = Probe::RegistroAbate(*tela).anomalias;
    EXPECT_EQ(a.DIA.siglaMotivo, "B#D.I.A.");
    EXPECT_EQ(a.sexo.siglaMotivo, "S#D.I.A.");
    EXPECT_EQ(a.idade.siglaMotivo, "I#D.I.A.");
    EXPECT_EQ(a.raca.siglaMotivo, "R#D.I.A.");
    EXPECT_EQ(a.sexoRecebimento.siglaMotivo, "S#RECEB");
}

// Creation and show send their statements in this order: the classification
// lists, the parameters, the lookup lists, the readers' settings, the day's
// sequences, the legend, the genres, the schedule's lot and the GRF packages.
TEST_F(ControlPointScreen, CreationAndShowSendTheirStatementsInOrder) {
    // These three switches make their own queries run, so the sequence, genre and schedule
    // statements appear in the log.
    parametros(", EXIBIR_QUADRO_PONTO1, UTILIZA_SEQ_ESCALA_ABATE, INFORMA_GENERO_PRIMEIRO_PONTO| , 1, 1, 1");
    // The log is cleared after the fixture's setup SQL, so only statements from creating and
    // showing the screen are counted.
    data::StatementLog::instance().clear();
    auto tela = abre();
    const QStringList esperado = {
        "FROM ZELTA_PEC.TIPIFICACAO_CARCACA",
        "FROM ZELTA_PEC.QUALIDADE_CARCACA",
        "where nome = 'ECOTRACE'",
        "SELECT SYSDATE",
        "Get_Empresa",
        "SELECT BUSCAR_SEQ_RASTREABILIDADE",
        "SELECT TIPO_SEQUENCIA_ABATE",
        "FROM ZELTA_PEC.PARAMETROS P",
        "SELECT tipo_leitor",
        "FROM ZELTA_PEC.RACA",
        "FROM ZELTA_PEC.MOTIVO_DESCLASSIFICACAO",
        "/*RotinasBalanca*/",
        "FROM ZELTA_PEC.REGISTRO_ABATE R",
        "LEGENDA",
        "FROM ZELTA_PEC.ESPECIE_GADO",
        "MAXIMA_SEQ_LOTE",
        "FROM ZELTA_VEN.LAYOUT_EXP_GRF",
    };
    QStringList enviados;
    // simplified() collapses whitespace, so statements spread over several lines still match the
    // one-line fragments.
    for (const QString& texto : data::StatementLog::instance().texts()) enviados << texto.simplified();
    // The count is asserted first, so the loop below can index both lists without going past
    // either end.
    ASSERT_EQ(enviados.size(), esperado.size()) << enviados.join('\n').toStdString();
    for (int i = 0; i < esperado.size(); ++i)
        EXPECT_TRUE(enviados[i].contains(esperado[i])) << i << ": " << enviados[i].toStdString();
}

TEST_F(ControlPointScreen, FailedParameterQueryShowsTheFailureAndKeepsTheDefaults) {
    // Without the table, the parameters query fails during the show.
    sql("DROP TABLE ZELTA_PEC.PARAMETROS");
    auto tela = abre();
    EXPECT_TRUE(texto(tela, "lblMensagemTecnica").startsWith("Mensagem Técnica: "))
        << texto(tela, "lblMensagemTecnica").toStdString();
    EXPECT_TRUE(Probe::Parametros(*tela).pontoLeituraCracha.isNull());
    EXPECT_EQ(Probe::Parametros(*tela).tipo_leitor.toString(), "L") << "the station query still runs";
    EXPECT_EQ(tela->height(), 664);
    EXPECT_FALSE(visivel(tela, "pnlGeneroCarimbo"));
}

TEST_F(ControlPointScreen, ParametersShowPrinterLegendAndMotives) {
    // The label method 'E' with layout 77 turns on the printer button and the label layout.
    parametros(", PONTO_LEITURA_CRACHA_RASTREAB, METODO_IDENTIFICA_ANIMAL_ABATE, ID_LAYOUT_ETQ_IDENTIFICA_ABATE"
               "| , 1, 'E', 77");
    auto tela = abre();
    EXPECT_TRUE(visivel(tela, "B_Impressora"));
    EXPECT_EQ(tela->Layout_EXP_GRF(), 77.0);
    EXPECT_EQ(Probe::Parametros(*tela).idLayoutEtqIdentificaAbate.toInt(), 77);
    EXPECT_EQ(controle<QPlainTextEdit>(tela.get(), "mmLegendaIdade")->toPlainText(),
              "1 - Até 12 meses\n2 - 13 a 24 meses\n3 - Acima de 24 meses");
    // the show fills the motive list, and the reset for the first animal empties it
    // again until F8 asks for it; what it offers comes from the motive query
    QStringList siglas;
    // The dataset is walked from First, so it does not matter where the screen left its cursor.
    for (tela->Q_MotivoDesclassificacao.First(); !tela->Q_MotivoDesclassificacao.Eof(); tela->Q_MotivoDesclassificacao.Next())
        siglas << tela->Q_MotivoDesclassificacao.FieldByName("SIGLA").AsString();
    EXPECT_EQ(siglas, QStringList({"ABSC", "CONT"})) << "visible at the gutter and not inactive";
}

// The age legend and the GRF packages are extras of the show: a query of
// theirs that fails takes away only what it feeds.
TEST_F(ControlPointScreen, ShowGoesOnPastAFailedLegendOrPackageQuery) {
    // Each case moves one table out of reach and names what should still work without it.
    struct Caso {
        const char* tabela;
        bool legenda, botaoGrf;
    };
    const Caso casos[] = {
        {"ZELTA_PEC.IDADE", false, true},
        {"ZELTA_VEN.LAYOUT_EXP_GRF", true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tabela);
        // The table is renamed rather than dropped, so it can be restored for the next case.
        sql(QString("ALTER TABLE %1 RENAME TO FORA_DO_AR").arg(c.tabela));
        auto tela = abre();
        EXPECT_EQ(controle<QPlainTextEdit>(tela.get(), "mmLegendaIdade")->toPlainText().isEmpty(), !c.legenda);
        EXPECT_EQ(visivel(tela, "B_CarregarGRF"), c.botaoGrf);
        // Reaching the lot shortcut shows the show did not stop at the failed query.
        EXPECT_EQ(Probe::operacaoTela(*tela).atalhoAcionado, atalhoLote) << "the show ran to its end";
        EXPECT_EQ(texto(tela, "lblMensagemTecnica"), "");
        // The screen is destroyed before the table is restored, so the next case starts from a
        // fresh show.
        tela.reset();
        sql(QString("ALTER TABLE FORA_DO_AR RENAME TO %1").arg(c.tabela));
    }
}

TEST_F(ControlPointScreen, BadgeMethodShowsCrachaAndF4) {
    // 'C' selects the badge method, which changes the badge field's caption and gives it the F4
    // shortcut.
    parametros(", METODO_IDENTIFICA_ANIMAL_ABATE, PONTO_LEITURA_CRACHA_RASTREAB| , 'C', 1");
    auto tela = abre();
    EXPECT_EQ(texto(tela, "lblTopoCracha"), "Crachá");
    EXPECT_EQ(texto(tela, "pnlAtalhoCracha"), "F4");
    EXPECT_FALSE(visivel(tela, "B_Impressora")) << "the printer belongs to the label method";
}

// Each field is named by its caption, as a screen reader and an outside view find it.
TEST_F(ControlPointScreen, EveryFieldIsNamedByItsCaption) {
    struct Case {
        const char* controle;
        const char* legenda;
    };
    const Case casos[] = {
        {"edtDataAbate", "Data Abate"},
        {"edtBrinco", "Brinco"},
        {"edtCracha", "Etiqueta"},  // the label method, without parameters
        {"edtIdentificadorRFID", "Identificador RFID"},
        {"edtSexo", "Sexo"},
        {"edtIdade", "Idade"},
        {"edtSequenciaAbate", "Seq. Abate"},
        {"dblkRaca", "Raça"},
        {"dblkDesclassificacao", "Desclassificação"},
        {"DBLkGenero", "Gênero"},
        {"dblkCarimbo", "Carimbo"},
        {"DBLkTipificacao", "Tipificação"},
        {"DBLkQualidade", "Qualidade"},
    };
    // Each control is checked by its caption as an outside view names it.
    auto nomeado = [](TF_PontoControleRastreabilidade1* tela, const char* nome, const QString& legenda) {
        testsupport::ExpectNamedByCaption(tela, tela->findChild<QWidget*>(QString::fromLatin1(nome)), legenda);
    };
    auto tela = abre();
    for (const Case& c : casos) nomeado(tela.get(), c.controle, QString::fromUtf8(c.legenda));

    // the badge field's caption follows the company's method, and so does its name
    parametros(", METODO_IDENTIFICA_ANIMAL_ABATE, PONTO_LEITURA_CRACHA_RASTREAB| , 'C', 1");
    // Hiding and showing the same screen makes it read the new parameters row, which renames the
    // badge field.
    tela->Hide();
    tela->Show();
    nomeado(tela.get(), "edtCracha", QStringLiteral("Crachá"));
}

TEST_F(ControlPointScreen, PopupLeavesItsKeysToTheFields) {
    auto tela = abre();
    // These popup items must have no shortcut, or they would take keys meant for the fields.
    for (ui::MenuItem* item : {tela->Localizar, tela->LimparFiltro, tela->Sair1})
        EXPECT_FALSE(item->HasShortCut()) << item->objectName().toStdString();
}

TEST_F(ControlPointScreen, LayoutFollowsGenreStampReaderAndClassification) {
    struct Case {
        const char* genero;   // INFORMA_GENERO_PRIMEIRO_PONTO
        const char* carimbo;  // INFORMAR_VEICULO_PONTO1
        int leitor2;          // ATIVA_LEITOR_2
        const char* classif;  // NAO_ALTERA_CLASSIF_PONTO_ANT
        bool generoCarimbo, generoVisivel, carimboVisivel;
        int larguraGenero;  // pnlGeneroContainer
        int xCarimbo;       // pnlCarimbo inside its container
        bool rfid;
        int altura;
    };
    // The height follows the classification switch: 742 exactly in the two rows where
    // NAO_ALTERA_CLASSIF_PONTO_ANT is 1, and 664 otherwise. The RFID controls follow
    // ATIVA_LEITOR_2. With genre on and stamp off, the genre container widens to 370 + 373 + 10.
    const Case cases[] = {
        {"NULL", "NULL", 0, "NULL", false, false, false, 370, 50, false, 664},
        {"0", "0", 1, "1", false, false, false, 370, 50, true, 742},
        {"1", "NULL", 0, "0", true, true, true, 370, 50, false, 664},
        {"1", "1", 1, "0", true, true, true, 370, 50, true, 664},
        {"1", "0", 0, "1", true, true, false, 370 + 373 + 10, 50, false, 742},
        {"0", "1", 0, "0", true, false, true, 370, 55, false, 664},
        {"NULL", "1", 0, "2", true, true, true, 370, 50, false, 664},
    };
    for (const auto& c : cases) {
        // The case's values label every failing expectation, so a failure names its row.
        const std::string caso = QString("G=%1 V=%2 leitor2=%3 classif=%4")
                                     .arg(c.genero, c.carimbo)
                                     .arg(c.leitor2)
                                     .arg(c.classif)
                                     .toStdString();
        // Each case starts from an empty table, so company 1 has exactly its own row.
        sql("DELETE FROM ZELTA_PEC.PARAMETROS");
        parametros(QString(", INFORMA_GENERO_PRIMEIRO_PONTO, INFORMAR_VEICULO_PONTO1, NAO_ALTERA_CLASSIF_PONTO_ANT"
                           "| , %1, %2, %3")
                       .arg(c.genero, c.carimbo, c.classif));
        // The second reader is switched in the station's scale settings, not in the parameters.
        sql(QString("UPDATE ZELTA_PCP.PARAMETRO_BALANCA SET ATIVA_LEITOR_2 = %1").arg(c.leitor2));
        auto tela = abre();
        EXPECT_EQ(visivel(tela, "pnlGeneroCarimbo"), c.generoCarimbo) << caso;
        EXPECT_EQ(visivel(tela, "pnlGeneroContainer"), c.generoVisivel) << caso;
        EXPECT_EQ(visivel(tela, "pnlCarimboContainer"), c.carimboVisivel) << caso;
        EXPECT_EQ(controle(tela, "pnlGeneroContainer")->width(), c.larguraGenero) << caso;
        EXPECT_EQ(controle(tela, "pnlCarimbo")->x(), c.xCarimbo) << caso;
        EXPECT_EQ(visivel(tela, "pnlIdentificadorRFIDContainer"), c.rfid) << caso;
        EXPECT_EQ(visivel(tela, "btnLeitorRFID"), c.rfid) << caso;
        EXPECT_EQ(visivel(tela, "ComLedRFID"), c.rfid) << caso;
        EXPECT_EQ(ui::IsEnabled(controle(tela, "btnLeitorRFID")), c.rfid) << caso;
        // Showing the RFID field takes 128 from the badge panel and from its warning panel.
        EXPECT_EQ(controle(tela, "pnlCracha")->width(), c.rfid ? 560 : 560 + 128) << caso;
        EXPECT_EQ(controle(tela, "pnlAvisoPontoCracha")->width(), c.rfid ? 245 : 245 + 128) << caso;
        EXPECT_EQ(visivel(tela, "pnlTipificacaoQualidade"), QString(c.classif) == "1") << caso;
        EXPECT_EQ(tela->height(), c.altura) << caso;
    }
}

// With genre off and stamp on, the stamp moves to x 0 and lines up with the breed column. It also
// widens by the 370 the genre would have used.
TEST_F(ControlPointScreen, StampAloneTakesTheBreedColumn) {
    parametros(", INFORMA_GENERO_PRIMEIRO_PONTO, INFORMAR_VEICULO_PONTO1| , 0, 1");
    auto tela = abre();
    EXPECT_EQ(controle(tela, "pnlCarimboContainer")->x(), 0);
    EXPECT_EQ(controle(tela, "pnlAtalhoCarimbo")->x(), controle(tela, "pnlAtalhoRaca")->x());
    EXPECT_EQ(controle(tela, "pnlCarimbo")->x(), controle(tela, "pnlRaca")->x());
    EXPECT_EQ(controle(tela, "pnlCarimbo")->width(), 313 + 370 + 3);
    EXPECT_EQ(controle(tela, "dblkCarimbo")->width(), 303 + 370 - 7);
    EXPECT_EQ(controle(tela, "pnlCarimboContainer")->width(), 373 + 370 + 3);
}

// The lookup that takes the hidden one's room is seen whole, drop-down arrow
// included, across its widened panel.
TEST_F(ControlPointScreen, WidenedGenreOrStampLookupIsSeenWhole) {
    struct Case {
        const char* parametros;
        const char* painel;
        const char* lista;
        int largura;
    };
    const Case cases[] = {
        {"1, 0", "pnlGenero", "DBLkGenero", 300 + 373},
        {"0, 1", "pnlCarimbo", "dblkCarimbo", 303 + 370 - 7},
    };
    for (const Case& c : cases) {
        sql("DELETE FROM ZELTA_PEC.PARAMETROS");
        parametros(QString(", INFORMA_GENERO_PRIMEIRO_PONTO, INFORMAR_VEICULO_PONTO1| , ") + c.parametros);
        auto tela = abre();
        QWidget* painel = controle(tela, c.painel);
        QWidget* lista = controle(tela, c.lista);
        ASSERT_TRUE(lista->isVisible()) << c.lista;
        EXPECT_EQ(lista->width(), c.largura) << c.lista;
        // A bounding rectangle equal to the lookup's own rectangle means no parent clips any part
        // of it.
        EXPECT_EQ(lista->visibleRegion().boundingRect(), lista->rect()) << c.lista << " is cut by its parents";
        const QRect noPainel(lista->mapTo(painel, QPoint(0, 0)), lista->size());
        // The lookup sits inside its panel and ends within 25 of the panel's right edge, so it
        // fills the widened space.
        EXPECT_TRUE(painel->rect().contains(noPainel)) << c.lista;
        EXPECT_GT(noPainel.right(), painel->width() - 25) << c.lista << " stops short of its panel";
    }
}

// A 15-character tag is seen from its first character to its last.
TEST_F(ControlPointScreen, RFIDFieldShowsTheWholeTag) {
    // With the second reader on, the RFID field is shown.
    sql("UPDATE ZELTA_PCP.PARAMETRO_BALANCA SET ATIVA_LEITOR_2 = 1");
    auto tela = abre();
    ASSERT_TRUE(tela->edtIdentificadorRFID->isVisible());
    // One tag of digits and one of wide characters check the width against both a typical tag and
    // a wide one.
    for (const QString tag : {"982000555555555", "WWWWWWWWWWWWWWW"}) {
        // The tag is delivered through the packet handler, the same way a reader's data reaches
        // the field.
        tela->ComDataPacketRFID->OnPacket(tag);
        QLineEdit* campo = tela->edtIdentificadorRFID;
        ASSERT_EQ(campo->text(), tag);
        QStyleOptionFrame opcao;
        opcao.initFrom(campo);
        opcao.rect = campo->rect();
        // The frame width is filled in before asking for the contents rectangle, so the rectangle
        // matches what the style paints.
        opcao.lineWidth = campo->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, campo);
        const QRect conteudo = campo->style()->subElementRect(QStyle::SE_LineEditContents, &opcao, campo);
        // The text must fit the contents width less two pixels of margin on each side.
        EXPECT_LE(campo->fontMetrics().horizontalAdvance(tag), conteudo.width() - 2 * 2) << tag.toStdString();
        // as painted: the character at the left edge is the first one, at the right edge the last
        (void)campo->grab();
        const int meio = campo->height() / 2;
        // Position 0 near the left edge and 15 near the right show the field is not scrolled and
        // shows the whole tag.
        EXPECT_EQ(campo->cursorPositionAt(QPoint(conteudo.left() + 3, meio)), 0) << tag.toStdString();
        EXPECT_EQ(campo->cursorPositionAt(QPoint(conteudo.right() - 1, meio)), 15) << tag.toStdString();
    }
    semFalhas();
}

// The message lines hold what the screen writes to them, whole and from their
// first line: the main message's longest refusals, the technical line at the
// sizes the screen gives it, across the panel.
TEST_F(ControlPointScreen, MessageLinesShowTheirWholeText) {
    auto tela = abre();
    // Sets the size and the text, then checks that the word-wrapped bounding rectangle fits inside
    // the label's contents. A taller result would mean lines are lost at the top or bottom.
    auto cabe = [](QLabel* l, int pontos, const QString& texto) {
        QFont f = l->font();
        f.setPointSize(pontos);
        l->setFont(f);
        l->setText(texto);
        const QRect r = l->contentsRect();
        const QRect usado = QFontMetrics(f).boundingRect(r, int(l->alignment()) | Qt::TextWordWrap, texto);
        EXPECT_TRUE(r.contains(usado)) << texto.toStdString() << " at " << pontos << ": " << usado.top() << ".."
                                       << usado.bottom() << " in " << r.top() << ".." << r.bottom();
    };
    QLabel* mensagem = tela->lblMensagem;
    QLabel* tecnica = tela->lblMensagemTecnica;
    // These are the main message's longest refusals at its size of 18.
    cabe(mensagem, 18, "Atenção! Falha na Impressão da Etiqueta! Sequência: 1234");
    cabe(mensagem, 18, "Falha na Integração Ecotrace - Correlacionamento");
    cabe(tecnica, 15, "É necessário informar a Idade antes !");
    cabe(tecnica, 11,
         "Mensagem Técnica: Não foi possível enviar o correlacionamento: o serviço respondeu 503 "
         "(Serviço indisponível) na terceira tentativa, tempo de conexão esgotado");
    cabe(tecnica, 9,
         "Mensagem Técnica: Não foi possível abrir a porta LPT1 (/dev/usb/lp0): Arquivo ou diretório inexistente");
    // The technical line takes nearly the whole message panel.
    EXPECT_GT(tecnica->width(), tela->pnlMensagem->width() - 30) << "the technical line spans its panel";

    // Showing the leather label panel changes the message panel's layout. Posted events and an
    // explicit activate apply the new geometry before anything is measured.
    ui::SetVisible(tela->pnlEtiquetaCouro, true);  // a lot with leather labels
    QCoreApplication::sendPostedEvents();
    tela->pnlMensagem->layout()->activate();
    // With the leather panel shown, the technical line ends before that panel begins and must
    // still fit its text.
    EXPECT_LT(tecnica->geometry().right(), tela->pnlEtiquetaCouro->geometry().left());
    cabe(tecnica, 11, "Mensagem Técnica: Falha na comunicação com o serviço de rastreabilidade (tempo esgotado)");
}

TEST_F(ControlPointScreen, SecondShowReloadsWithoutWideningAgain) {
    // Genre on with stamp off widens the genre container, and the board widens the form to 1194.
    parametros(", INFORMA_GENERO_PRIMEIRO_PONTO, INFORMAR_VEICULO_PONTO1, EXIBIR_QUADRO_PONTO1| , 1, 0, 1");
    auto tela = abre();
    EXPECT_EQ(tela->width(), 1194);
    tela->Hide();
    // The classification switch changes while the screen is hidden, so only the second show can
    // pick it up.
    sql("UPDATE ZELTA_PEC.PARAMETROS SET NAO_ALTERA_CLASSIF_PONTO_ANT = 1");
    tela->Show();
    // The genre widening stays at 370 + 373 + 10 and is not added a second time on the second
    // show.
    EXPECT_EQ(controle(tela, "pnlGeneroContainer")->width(), 370 + 373 + 10);
    EXPECT_EQ(controle(tela, "pnlCracha")->width(), 560 + 128);
    EXPECT_EQ(tela->width(), 1194);
    EXPECT_EQ(tela->height(), 742) << "the parameters are read again at each show";
    EXPECT_TRUE(visivel(tela, "pnlTipificacaoQualidade"));
}

TEST_F(ControlPointScreen, KeptParametersSurviveAShowWithoutARow) {
    parametros(", INFORMA_GENERO_PRIMEIRO_PONTO, INFORMAR_VEICULO_PONTO1, PONTO_LEITURA_CRACHA_RASTREAB| , 1, 1, 1");
    auto tela = abre();
    tela->Hide();
    // The second show finds no row. It resets pontoLeituraCracha before its query but keeps the
    // genre switch from the first show.
    sql("DELETE FROM ZELTA_PEC.PARAMETROS");
    tela->Show();
    EXPECT_TRUE(Probe::Parametros(*tela).pontoLeituraCracha.isNull()) << "reset before the query";
    EXPECT_EQ(Probe::Parametros(*tela).informa_genero_primeiro_ponto.toInt(), 1) << "kept";
    EXPECT_TRUE(visivel(tela, "pnlGeneroCarimbo"));
}

// The cases run in order on one screen, and each result depends on the lot before it. Lot 100 sets
// all three UE siglas. Lot 200 names only SB, so NR and SB_EX stay as UE. Lot 999 names none and
// gets the plain siglas. A second lot 200 then keeps those plain NR and SB-EX.
TEST_F(ControlPointScreen, SiglasOfTheLotsDestination) {
    auto tela = abre();
    struct Case {
        double lote;
        const char *nr, *sb, *sbEx;
    };
    // a destination that names only some siglas leaves the others as the
    // previous lot had them; one that names none gets the plain siglas
    const Case cases[] = {
        {300, "NR", "SB", "SB-EX"},
        {100, "UE-NR", "UE-SB", "UE-SBX"},
        {200, "UE-NR", "CN-SB", "UE-SBX"},
        {999, "NR", "SB", "SB-EX"},
        {200, "NR", "CN-SB", "SB-EX"},
    };
    for (const auto& c : cases) {
        Probe::CarregaSiglasRastreabilidade(*tela, c.lote);
        const TSiglaRastreabilidade& s = Probe::SiglaRastreabilidade(*tela);
        EXPECT_EQ(s.NR, c.nr) << c.lote;
        EXPECT_EQ(s.SB, c.sb) << c.lote;
        EXPECT_EQ(s.SB_EX, c.sbEx) << c.lote;
    }
}

TEST_F(ControlPointScreen, SequencesGridListsTheCompanysDayNewestFirst) {
    // one statement at a time, without its ";", as a script runs
    for (const QString& comando : hostdb::splitStatements(
             hostdb::readScript(testsupport::sourcePath("tests/tracepoint/controlpoint/fixtures/sequences.sql"))))
        sql(comando);
    // The board switch shows the grid and widens the form.
    parametros(", EXIBIR_QUADRO_PONTO1| , 1");
    auto tela = abre();
    EXPECT_TRUE(visivel(tela, "pnlSequenciaGerada"));
    EXPECT_EQ(tela->width(), 1194);

    QAbstractItemModel* m = controle<QTableView>(tela.get(), "cxGrid1DBSequenciasGeradas")->model();
    ASSERT_EQ(m->columnCount(), 6);
    QStringList titulos;
    for (int c = 0; c < 6; ++c) titulos << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, QStringList({"Seq.", "Lote", "Brinco", "Habilitação", "Idade", "Sexo"}));

    QStringList linhas;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList l;
        for (int c = 0; c < 6; ++c) l << m->index(r, c).data().toString();
        linhas << l.join('|');
    }
    // Rows come newest first by sequence, 4 down to 1, for company 1's day of the fixed clock.
    EXPECT_EQ(linhas, QStringList({
                          "4|1|105000000000006|MI|13 a 24 meses|M",
                          "3|4|SB||Acima de 24 meses|F",
                          "2|1|105000000000002|UE|13 a 24 meses|F",
                          "1|1|105000000000001|UE|Até 12 meses|M",
                      }));
}

// After a confirmation the day's grid gains the records past its newest one
// and shows what a reopen shows (rows, order, widths, current row) without
// being laid out again; a record gone, another day or an empty grid is opened
// again whole.
TEST_F(ControlPointScreen, SequencesGridGainsTheNewRecordsAsAReopenShowsThem) {
    for (const QString& comando : hostdb::splitStatements(
             hostdb::readScript(testsupport::sourcePath("tests/tracepoint/controlpoint/fixtures/sequences.sql"))))
        sql(comando);
    parametros(", EXIBIR_QUADRO_PONTO1| , 1");
    auto tela = abre();
    auto* grade = controle<QTableView>(tela.get(), "cxGrid1DBSequenciasGeradas");
    QAbstractItemModel* m = grade->model();
    // Pending events are processed first, then the snapshot takes the rows, the column widths and
    // the current cell. Two snapshots compare equal only if the grid looks the same.
    const auto visto = [&] {
        QCoreApplication::processEvents();
        QStringList linhas;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList l;
            for (int c = 0; c < 6; ++c) l << m->index(r, c).data().toString();
            linhas << l.join('|');
        }
        QStringList larguras;
        for (int c = 0; c < 6; ++c) larguras << QString::number(grade->columnWidth(c));
        return linhas.join('\n') + "\nlarguras " + larguras.join(' ') +
               QString("\natual %1,%2").arg(grade->currentIndex().row()).arg(grade->currentIndex().column());
    };
    // Inserts a record of company 1 in lot 100, with the slaughter sequence equal to the id.
    const auto registro = [&](int id, const QString& data, const QString& brinco) {
        sql(QString("INSERT INTO ZELTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
                    "NUMERO_BRINCO, ID_LOTE_ABATE, SEQUENCIA_ABATE, SEXO, ID_IDADE) VALUES (%1, '%2 00:00:00', 1, "
                    "'%3', 100, %1, 'M', 1)")
                .arg(id)
                .arg(data, brinco));
    };
    struct Case {
        const char* name;
        std::function<void()> muda;
        bool reabre;  // told whole: the grid is laid out again
    };
    const Case cases[] = {
        {"a record of the day, a longer tag", [&] { registro(7, "2024-03-15", "105000000000000007-LONGO"); }, false},
        {"two records",
         [&] {
             registro(8, "2024-03-15", "105000000000008");
             registro(9, "2024-03-15", "105000000000009");
         },
         false},
        {"nothing new", [] {}, false},
        {"a record of another day only", [&] { registro(10, "2024-03-16", "105000000000010"); }, false},
        {"a record gone",
         [&] {
             sql("DELETE FROM ZELTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 2");
             registro(11, "2024-03-15", "105000000000011");
         },
         true},
        {"a record below the newest, late", [&] { registro(0, "2024-03-15", "105000000000000"); }, true},
        {"the day emptied, then one",
         [&] {
             sql("DELETE FROM ZELTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = '2024-03-15 00:00:00'");
             Probe::AtualizaSequenciasGeradas(*tela);
             registro(12, "2024-03-15", "105000000000012");
         },
         true},
    };
    // Every case runs on the same screen and grid, so each one starts from the state the previous
    // case left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.muda();
        // The spy is created after the change, so it counts only resets caused by the append.
        QSignalSpy resets(m, &QAbstractItemModel::modelReset);
        Probe::AcrescentaSequenciasGeradas(*tela);
        const QString ganho = visto();
        // A reset must happen exactly in the cases where the grid has to be opened again whole.
        EXPECT_EQ(resets.count() > 0, c.reabre);
        // A full reload is run after the append, and an equal snapshot shows the append left what
        // a reopen shows.
        Probe::AtualizaSequenciasGeradas(*tela);
        EXPECT_EQ(ganho, visto());
    }
    // The last case leaves record 12 as the day's only one, at the top.
    EXPECT_TRUE(visto().startsWith("12|1|105000000000012|UE|")) << visto().toStdString();
}

TEST_F(ControlPointScreen, StationWithoutSerialPortLeavesPortIniAlone) {
    // TERMINAL_SEM_PORTA_SERIAL marks a station with no serial port, even though readers and a
    // port are set.
    sql("UPDATE ZELTA_PCP.PARAMETRO_BALANCA SET TIPO_LEITOR = 'S', TIPO_LEITOR_2 = 'S', ATIVA_LEITOR_2 = 1, "
        "PORTA_LEITOR = 'COM3', TERMINAL_SEM_PORTA_SERIAL = 1");
    const QString ini = portIni();
    DiretorioTemporario();
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[ComPort]\nPort=COM9\n");
    }
    auto tela = abre();
    EXPECT_FALSE(tela->ComPort->Connected());
    tela->Close();
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Closing the screen leaves the file's contents exactly as written before the show.
    EXPECT_EQ(f.readAll(), QByteArray("[ComPort]\nPort=COM9\n"));
}

TEST_F(ControlPointScreen, ShowOpensTheReaderAndCloseStoresItsSettings) {
    testsupport::PseudoTerminal leitor;
    // The station's COM3 is mapped to the pseudo terminal, so the show opens a real device.
    lib.writeStationSettings("[Devices]\nCOM3=" + leitor.slavePath() + "\n");
    sql("UPDATE ZELTA_PCP.PARAMETRO_BALANCA SET TIPO_LEITOR = 'S', PORTA_LEITOR = 'COM3', BITS_SEGUNDOS_LEITOR = 9600, "
        "BITS_DADOS_LEITOR = 8, BITS_PARADA_LEITOR = 1, TERMINAL_SEM_PORTA_SERIAL = 0, ATIVA_LEITOR_2 = 0");
    auto tela = abre();
    EXPECT_TRUE(tela->ComPort->Connected());
    EXPECT_FALSE(tela->ComPortRFID->Connected()) << "no second reader on this station";
    tela->Close();
    EXPECT_FALSE(tela->ComPort->Connected());
    core::IniFile ini(portIni());
    ini.load();
    // Closing disconnects the reader and writes its port to PORT.INI.
    EXPECT_EQ(ini.value("ComPort", "Port"), "COM3");
}

// The export's path: the low byte of the flag chooses modal, the screen is the
// library's global while it lives, and LibExit frees a screen left open.
TEST_F(ControlPointScreen, ExportShowsModalByTheLowByte) {
    bool modal = false;
    bool eraGlobal = false;
    // The scripted dialog records whether the form ran modal and whether the library's global
    // pointed at it during that run.
    dialogos.onModal = [&](ui::Form& form) {
        modal = form.Modal();
        eraGlobal = F_PontoControleRastreabilidade1.data() == &form;
    };
    // The low byte 0x01 is nonzero, so the screen runs modal.
    MostraPontoControle(0x01);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(eraGlobal);
    EXPECT_EQ(F_PontoControleRastreabilidade1, nullptr) << "a modal screen is freed when it closes";

    dialogos.modalForms.clear();
    // 0x100 is nonzero, but its low byte is zero, so the screen is shown non-modal and stays open.
    MostraPontoControle(0x100);
    EXPECT_TRUE(dialogos.modalForms.empty());
    ASSERT_NE(F_PontoControleRastreabilidade1, nullptr);
    EXPECT_TRUE(F_PontoControleRastreabilidade1->isVisible());
    EXPECT_FALSE(F_PontoControleRastreabilidade1->Modal());

    // Finishing the library frees the screen that was left open and clears the global.
    FinalizaBiblioteca();
    EXPECT_EQ(F_PontoControleRastreabilidade1, nullptr);
    semFalhas();
}

// At its full size (the grid, genre and stamp, typing and quality) the screen
// opens inside the screen's available area: on a workstation's screen centred
// as it is, on one of 1024 by 768 at the same size with a scroll bar, each
// button, each shortcut panel and the readers' red line within reach.
TEST_F(ControlPointScreen, OnEveryScreenEachControlIsWithinReach) {
    // All four switches on give the screen its largest size, with the grid, genre, stamp, typing
    // and quality.
    parametros(
        ", INFORMA_GENERO_PRIMEIRO_PONTO, INFORMAR_VEICULO_PONTO1, EXIBIR_QUADRO_PONTO1, "
        "NAO_ALTERA_CLASSIF_PONTO_ANT| , 1, 1, 1, 1");
    const char* const controles[] = {
        "B_Sair",
        "SpeedButton1",
        "SpeedButton2",
        "B_UltimaEtiqueta",
        "pnlAtalhoLote",
        "pnlAtalhoBrinco",
        "pnlAtalhoConfirma",
        "btnConfirma",
        "pnlAtalhoCracha",
        "pnlAtalhoSexo",
        "pnlAtalhoIdade",
        "pnlAtalhoRaca",
        "pnlAtalhoGenero",
        "pnlAtalhoCarimbo",
        "pnlAtalhoTipificacao",
        "pnlAtalhoQualidade",
        "pnlAtalhoDesclassificacao",
        "cxGrid1DBSequenciasGeradas",
    };
    for (const char* nome : {"workstation", "small"}) {
        SCOPED_TRACE(nome);
        QScreen* monitor = testsupport::ScreenNamed(nome);
        ASSERT_TRUE(monitor);
        const QRect area = monitor->availableGeometry();
        // The screen is created directly here so ShowOn can place it on the chosen monitor.
        auto tela = std::make_unique<TF_PontoControleRastreabilidade1>(LibraryApplication());
        testsupport::ShowOn(*tela, monitor);
        semFalhas();
        ASSERT_EQ(tela->screen(), monitor);
        // The red line gets a long text, so the reach check covers its full width.
        tela->lblLeitorDesconectado->setText(QString::fromUtf8("Leitor desconectado: verifique o cabo"));

        EXPECT_TRUE(area.contains(tela->frameGeometry()));
        EXPECT_EQ(tela->Panel_ToolBar->width(), 1194) << "the tool bar spans the form";
        // The grid's right edge at 1193 is the last pixel of the form's 1194 width.
        EXPECT_EQ(controle(tela.get(), "pnlSequenciaGerada")->geometry().right(), 1193);
        const bool rola = testsupport::Shown(testsupport::WindowScrollBar(*tela, Qt::Horizontal));
        if (QString::fromLatin1(nome) == QLatin1String("workstation")) {
            EXPECT_EQ(tela->size(), QSize(1194, 742));
            EXPECT_FALSE(rola);
            // A gap of one pixel between the two centres allows for rounding when the screen is
            // centred.
            const QPoint fora = tela->frameGeometry().center() - area.center();
            EXPECT_LE(std::abs(fora.x()), 1);
            EXPECT_LE(std::abs(fora.y()), 1);
        } else {
            EXPECT_TRUE(rola);
        }
        // Each listed control must be visible within the form and reachable inside the available
        // area, by scrolling where needed.
        for (const char* c : controles) {
            QWidget* w = controle(tela.get(), c);
            ASSERT_TRUE(w->isVisibleTo(tela.get())) << c;
            EXPECT_TRUE(testsupport::Reachable(*tela, w, area)) << c;
        }
        EXPECT_TRUE(testsupport::Reachable(*tela, tela->lblLeitorDesconectado, area)) << "the red line";
    }
}

}  // namespace

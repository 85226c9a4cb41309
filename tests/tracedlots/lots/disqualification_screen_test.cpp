// The permit editor's disqualification and closing on the demo plant: permit 7
// (company 1, receipt 207 tomorrow, nothing slaughtered yet) with its one DIA 17.
// Motives are chosen in the real multiple-choice dialog.

#include "tests/tracedlots/lots/gta_fixture.h"
#include "tests/tracedlots/harness/other_station.h"

#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/guard.h"
#include "tracedlots/framework/C_PesquisaMultiplaSelecao.h"

#include <QTabWidget>

namespace {

using DesclassificacaoNaTela = GtaFixture;

// The user's turn in the motive dialog: these rows ticked, then OK.
std::function<void(ui::Form&)> escolhe(std::initializer_list<int> linhas) {
    const std::vector<int> marcadas(linhas);
    return [marcadas](ui::Form& form) {
        auto& d = dynamic_cast<TF_PesquisaMultiplaSelecao&>(form);
        for (int linha : marcadas)
            d.cxGrid1->model()->setData(d.cxGrid1->model()->index(linha, 0), Qt::Checked, Qt::CheckStateRole);
        d.B_OK->Click();
    };
}

bool paginaVisivel(const TF_LotesRastreadosD7Detalhe* tela, QWidget* pagina) {
    return tela->PageControlGTA->isTabVisible(tela->PageControlGTA->indexOf(pagina));
}

const char* const kHistoricoGta = "SELECT COUNT(*) FROM ZELTA_PEC.HISTORICO_ANOMALIA_GTA WHERE ID_GTA = :ID";
const char* const kHistoricoDia = "SELECT COUNT(*) FROM ZELTA_PEC.HISTORICO_ANOMALIA_DIA WHERE ID_DIA = :ID";

}  // namespace

TEST_F(DesclassificacaoNaTela, TheCaptionDecidesAndTheScreenFollowsTheLotsState) {
    abre(1, hoje() + 1, 7);
    mostra([&] {
        EXPECT_EQ(tela->b_Desclassifica->text(), "&Desclassificar Lote");
        EXPECT_FALSE(paginaVisivel(tela, tela->tabMotivos));

        // a caption that says otherwise runs the cancelling, whatever the column holds
        tela->b_Desclassifica->setText("&Classificar Lote");
        dialogs.answers = {ui::mrNo};
        tela->b_Desclassifica->Click();
        EXPECT_EQ(mensagens(), QStringList({QString::fromUtf8(
                                   "Deseja realmente cancelar a desclassificação que foi feita no lote?")}));
        tela->b_Desclassifica->setText("&Desclassificar Lote");

        dialogs.messages.clear();
        dialogs.answers = {ui::mrYes};
        dialogs.steps.push_back(escolhe({0, 1}));
        tela->b_Desclassifica->Click();
        EXPECT_EQ(mensagens(), QStringList({"Deseja realmente Desclassificar o lote?"}));
        EXPECT_EQ(conta(kHistoricoGta, 7), 2);
        EXPECT_EQ(valor("SELECT DESCLASSIFICADO FROM ZELTA_PEC.GTA WHERE ID_GTA = :ID", 7), "1");
        EXPECT_EQ(tela->b_Desclassifica->text(), "&Classificar Lote");
        EXPECT_TRUE(ui::IsVisible(tela->Panel4));
        EXPECT_TRUE(paginaVisivel(tela, tela->tabMotivos));
        EXPECT_EQ(tela->grdMotivo->RowCount(), 2);

        dialogs.answers = {ui::mrYes};
        tela->b_Desclassifica->Click();
        EXPECT_EQ(conta(kHistoricoGta, 7), 0);
        EXPECT_EQ(valor("SELECT DESCLASSIFICADO FROM ZELTA_PEC.GTA WHERE ID_GTA = :ID", 7), "0");
        EXPECT_EQ(tela->b_Desclassifica->text(), "&Desclassificar Lote");
        EXPECT_FALSE(ui::IsVisible(tela->Panel4));
        EXPECT_FALSE(paginaVisivel(tela, tela->tabMotivos));
        EXPECT_EQ(tela->grdMotivo->RowCount(), 0);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(DesclassificacaoNaTela, TickingADiaInTheGridChoosesItsMotivesAndUntickingRemovesThem) {
    abre(1, hoje() + 1, 7);
    mostra([&] {
        tela->PageControlGTA->setCurrentWidget(tela->TabSheet2);
        ASSERT_TRUE(tela->Q_Dia.Locate("ID_DIA", 17));
        const int coluna = tela->DTVDia->ColumnByField("DESCLASSIFICADO")->Index();
        const auto marca = [&](bool sim) {
            tela->DTVDia->model()->setData(tela->DTVDia->model()->index(tela->Q_Dia.RecNo() - 1, coluna),
                                           sim ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        };
        dialogs.steps.push_back(escolhe({0}));
        marca(true);
        EXPECT_EQ(dialogs.modalForms.back(), "F_PesquisaMultiplaSelecao");
        EXPECT_EQ(conta(kHistoricoDia, 17), 1);
        EXPECT_EQ(valor("SELECT DESCLASSIFICADO FROM ZELTA_PEC.DIA WHERE ID_DIA = :ID", 17), "1");
        EXPECT_FALSE(tela->Q_Dia.FieldByName("MOTIVOS_DESCLAS").IsNull());

        // the permit's lot cannot be disqualified while a DIA is
        dialogs.messages.clear();
        tela->b_Desclassifica->Click();
        EXPECT_EQ(mensagens(), QStringList({QString::fromUtf8("OPERAÇÃO NÃO PERMITIDA! Existem DIA´s desclassificados "
                                                              "para esta Guia de Trânsito. Por favor verifique!")}));

        marca(false);
        EXPECT_EQ(conta(kHistoricoDia, 17), 0);
        EXPECT_EQ(valor("SELECT DESCLASSIFICADO FROM ZELTA_PEC.DIA WHERE ID_DIA = :ID", 17), "0");

        // cancelling the choice leaves the DIA as it was, also in the database
        dialogs.steps.push_back([](ui::Form& form) { dynamic_cast<TF_PesquisaMultiplaSelecao&>(form).B_Cancela->Click(); });
        marca(true);
        EXPECT_EQ(valor("SELECT DESCLASSIFICADO FROM ZELTA_PEC.DIA WHERE ID_DIA = :ID", 17), "0");
        EXPECT_EQ(tela->Q_Dia.FieldByName("DESCLASSIFICADO").AsInteger(), 0);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Yes gives the motives to every ticked DIA; No to the clicked one alone, so no
// DIA the grid has flagged is left without its motives.
TEST_F(DesclassificacaoNaTela, MotivesForSeveralTickedDiasAskTheGroupQuestion) {
    struct Caso {
        int resposta;
        const char* dia4;  // the other ticked DIA's flag afterwards
        int historico4;
    };
    for (const Caso& c : {Caso{ui::mrYes, "1", 1}, Caso{ui::mrNo, "0", 0}}) {
        SCOPED_TRACE(c.resposta == ui::mrYes ? "Yes" : "No");
        host.engine().execute("DELETE FROM ZELTA_PEC.HISTORICO_ANOMALIA_DIA WHERE ID_DIA IN (3, 4)");
        host.engine().execute("UPDATE ZELTA_PEC.DIA SET DESCLASSIFICADO = 0 WHERE ID_DIA IN (3, 4)");
        abre(1, hoje(), 1);  // DIAs 3 and 4 of permit 1 are not slaughtered
        mostra([&] {
            tela->PageControlGTA->setCurrentWidget(tela->TabSheet2);
            const auto marca = [&](long long id, const char* campo) {
                ASSERT_TRUE(tela->Q_Dia.Locate("ID_DIA", id));
                const int coluna = tela->DTVDia->ColumnByField(campo)->Index();
                tela->DTVDia->model()->setData(tela->DTVDia->model()->index(tela->Q_Dia.RecNo() - 1, coluna),
                                               Qt::Checked, Qt::CheckStateRole);
            };
            marca(3, "TRANSFERIR");
            marca(4, "TRANSFERIR");
            dialogs.messages.clear();
            dialogs.answers = {c.resposta};
            dialogs.steps.push_back(escolhe({0}));
            marca(3, "DESCLASSIFICADO");
            ASSERT_EQ(mensagens().size(), 1);
            EXPECT_TRUE(mensagens().at(0).startsWith("Deseja Inserir os motivos (")) << mensagens().at(0).toStdString();
            EXPECT_TRUE(mensagens().at(0).endsWith("), para todos registros selecionados?"));
            EXPECT_EQ(conta(kHistoricoDia, 3), 1);
            EXPECT_EQ(valor("SELECT DESCLASSIFICADO FROM ZELTA_PEC.DIA WHERE ID_DIA = :ID", 3), "1");
            EXPECT_EQ(conta(kHistoricoDia, 4), c.historico4);
            EXPECT_EQ(valor("SELECT DESCLASSIFICADO FROM ZELTA_PEC.DIA WHERE ID_DIA = :ID", 4), c.dia4);
            EXPECT_EQ(tela->Q_Dia.FieldByName("ID_DIA").AsInteger(), 3);  // back on the clicked row
            EXPECT_FALSE(tela->Q_Dia.FieldByName("MOTIVOS_DESCLAS").IsNull());
        });
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(DesclassificacaoNaTela, ClosingLocksTheScreenAndAListRuleThatRefusesStopsItFirst) {
    abre(1, hoje() + 1, 7);
    mostra([&] {
        const QString fechado = "SELECT NVL(FECHADO, 0) FROM ZELTA_PEC.GTA WHERE ID_GTA = :ID";
        // males and females no longer add up to the received head count: the save before closing refuses
        const double faixa = tela->MainTable->FieldByName("FAIXA1_M").AsFloat();
        tela->MainTable->FieldByName("FAIXA1_M").SetAsFloat(faixa + 5);
        dialogs.answers = {ui::mrYes};
        ui::Guard([&] { tela->btnFechar->Click(); });  // as the button's own click runs it
        EXPECT_EQ(valor(fechado, 7), "0");
        EXPECT_EQ(tela->btnFechar->text(), "&Fechar");
        EXPECT_FALSE(mensagens().contains("Deseja Fechar a GTA?"));
        tela->MainTable->FieldByName("FAIXA1_M").SetAsFloat(faixa);

        dialogs.messages.clear();
        erros.clear();
        dialogs.answers = {ui::mrYes};
        tela->btnFechar->Click();
        EXPECT_EQ(mensagens(), QStringList({"Deseja Fechar a GTA?"}));
        EXPECT_EQ(valor(fechado, 7), "1");
        EXPECT_EQ(tela->btnFechar->text(), "&Reabrir");
        EXPECT_TRUE(tela->DTVDia->ReadOnly());
        EXPECT_FALSE(tela->b_Desclassifica->isEnabled());
        EXPECT_EQ(tela->MainTable->FieldByName("FECHADO").AsInteger(), 1);

        dialogs.answers = {ui::mrYes};
        tela->btnFechar->Click();
        EXPECT_EQ(valor(fechado, 7), "0");
        EXPECT_EQ(tela->btnFechar->text(), "&Fechar");
        EXPECT_FALSE(tela->DTVDia->ReadOnly());
        EXPECT_TRUE(tela->b_Desclassifica->isEnabled());
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    });
}

// The receipt's head count was corrected after the permit was closed, so the
// permit row no longer passes the list's rules. Reopening still reopens it:
// the server first, then the row, whose refusal is told; the screen unlocks
// and the user corrects the bands and saves.
TEST_F(DesclassificacaoNaTela, AClosedPermitThatNoLongerAddsUpIsReopenedForCorrection) {
    host.engine().execute("UPDATE ZELTA_PEC.GTA SET FECHADO = 1, USUARIO_FECHAMENTO = 'ZELTA' WHERE ID_GTA = 7");
    host.engine().execute(
        "UPDATE ZELTA_PEC.ITEM_RECEBIMENTO_GADO SET QUANTIDADE = QUANTIDADE + 1 WHERE ID_RECEBIMENTO_GADO = 207");
    abre(1, hoje() + 1, 7);
    const QString gta =
        "SELECT NVL(FECHADO, 0) || ' ' || NVL(USUARIO_FECHAMENTO, '-') || ' ' || FAIXA1_M "
        "FROM ZELTA_PEC.GTA WHERE ID_GTA = :ID";
    const QString faixa = QString::number(lista->MainTable.FieldByName("FAIXA1_M").AsInteger());
    mostra([&] {
        ASSERT_EQ(tela->btnFechar->text(), "&Reabrir");
        dialogs.answers = {ui::mrYes};
        tela->btnFechar->Click();
        EXPECT_EQ(
            mensagens(),
            QStringList({"Deseja Reabrir a GTA?",
                         QString::fromUtf8(
                             "A somatória da quantidade de Machos e Fêmeas está diferente do Total Recebido! ")}));
        EXPECT_EQ(valor(gta, 7), "0 - " + faixa);
        EXPECT_EQ(tela->btnFechar->text(), "&Fechar");
        EXPECT_TRUE(tela->b_Desclassifica->isEnabled());
        EXPECT_FALSE(w<ui::DBEdit>("DBEdit3")->Link.ReadOnly) << "the bands can be corrected";
        EXPECT_EQ(tela->MainTable->FieldByName("FECHADO").AsInteger(), 0);

        // the user adds the missing male and saves
        auto* faixa1m = w<ui::DBEdit>("DBEdit3");
        tela->SetFocus(faixa1m);
        tela->MainTable->FieldByName("FAIXA1_M").SetAsFloat(faixa.toInt() + 1);
        tela->SetFocus(tela->DBEdit1);
        dialogs.messages.clear();
        tela->B_Grava->Click();
        EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join('\n').toStdString();
    });
    EXPECT_EQ(valor(gta, 7), "0 - " + QString::number(faixa.toInt() + 1));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

namespace {

QStringList textos(const ui::ScriptedDialogs& d) {
    QStringList out;
    for (const auto& m : d.messages) out << m.text;
    return out;
}

}  // namespace

// The lot's new state no longer passes the list's rules (the head count was
// corrected since the permit was saved): the refusal is told before anything
// is written, and while it waits the slaughter line confirms at once.
TEST_F(DesclassificacaoNaTela, ALotActionTheListsRulesRefuseAsksBeforeTheWriteLock) {
    host.engine().execute(
        "UPDATE ZELTA_PEC.ITEM_RECEBIMENTO_GADO SET QUANTIDADE = QUANTIDADE + 1 WHERE ID_RECEBIMENTO_GADO = 207");
    abre(1, hoje() + 1, 7);
    testsupport::OutraEstacaoNaPergunta perguntas(host.databasePath());
    perguntas.steps.push_back([&](ui::Form&) {
        perguntas.answers = {ui::mrYes};
        perguntas.steps.push_back(escolhe({0}));
        ui::Guard([&] { tela->b_Desclassifica->Click(); });  // as the button's own click runs it
        EXPECT_EQ(textos(perguntas), QStringList({"Deseja realmente Desclassificar o lote?",
                                                  QString::fromUtf8("A somatória da quantidade de Machos e Fêmeas "
                                                                    "está diferente do Total Recebido! ")}));
        EXPECT_EQ(perguntas.confirmacoes, QStringList({"", ""})) << "the other station confirmed at once";
        EXPECT_EQ(conta(kHistoricoGta, 7), 0);
        EXPECT_EQ(tela->b_Desclassifica->text(), "&Desclassificar Lote");
        EXPECT_EQ(tela->MainTable->FieldByName("DESCLASSIFICADO").AsInteger(), 0);
        perguntas.answers = {ui::mrNo};  // leaving: the changes are dropped
    });
    tela->AlteraRegistro(lista->MainTable);
    EXPECT_EQ(valor("SELECT DESCLASSIFICADO FROM ZELTA_PEC.GTA WHERE ID_GTA = :ID", 7), "0");
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// A DIA whose stored age no longer matches its birth date asks the age
// question whenever it is posted, also by its disqualification: the question
// comes before the history and the row are written, and while it waits the
// slaughter line confirms at once.
TEST_F(DesclassificacaoNaTela, ADiaDisqualifiedAsksItsAgeQuestionBeforeTheWriteLock) {
    host.engine().execute(
        "UPDATE ZELTA_PEC.DIA SET DATA_NASCIMENTO = '2020-01-01 00:00:00', IDADE_MESES = 1 WHERE ID_DIA = 17");
    abre(1, hoje() + 1, 7);
    testsupport::OutraEstacaoNaPergunta perguntas(host.databasePath());
    perguntas.steps.push_back([&](ui::Form&) {
        tela->PageControlGTA->setCurrentWidget(tela->TabSheet2);
        ASSERT_TRUE(tela->Q_Dia.Locate("ID_DIA", 17));
        const int coluna = tela->DTVDia->ColumnByField("DESCLASSIFICADO")->Index();
        perguntas.answers = {ui::mrYes, ui::mrYes};
        perguntas.steps.push_back(escolhe({0}));
        tela->DTVDia->model()->setData(tela->DTVDia->model()->index(tela->Q_Dia.RecNo() - 1, coluna), Qt::Checked,
                                       Qt::CheckStateRole);
        ASSERT_FALSE(perguntas.messages.empty());
        for (const auto& m : perguntas.messages) EXPECT_EQ(m.caption, ".:: Advertência ::.") << m.text.toStdString();
        EXPECT_EQ(perguntas.confirmacoes, QStringList(perguntas.messages.size(), QString()))
            << perguntas.confirmacoes.join('\n').toStdString();
        EXPECT_EQ(conta(kHistoricoDia, 17), 1);
        EXPECT_EQ(valor("SELECT DESCLASSIFICADO || ' ' || IDADE_MESES FROM ZELTA_PEC.DIA WHERE ID_DIA = :ID", 17),
                  "1 1");
        perguntas.answers = {ui::mrNo};
    });
    tela->AlteraRegistro(lista->MainTable);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Two clerks on one permit: the one whose screen read the permit or its DIAs
// before the other saved writes nothing over that save. The screen says so and
// shows the rows as stored; a save on rows nobody changed goes through as before.

#include "tests/tracedlots/lots/gta_fixture.h"
#include "tests/tracedlots/harness/other_station.h"

#include "platform/ui/button.h"
#include "platform/ui/guard.h"
#include "tracedlots/lots/U_LotesRastreadosD7DetalheDia.h"

#include <QTabWidget>

namespace {

using AnotherClerk = GtaFixture;

const QString kGtaAlterada = QString::fromUtf8(
    "Outro usuário alterou esta GTA depois que ela foi lida. Nada foi gravado: a GTA será lida novamente.");
const QString kDiaAlterado = QString::fromUtf8(TF_LotesRastreadosD7Detalhe::kDIAAlterado);

data::Field& campo(GtaFixture& f, const char* nome) {
    return f.lista->MainTable.FieldByName(nome);
}

void entraNaPagina(TF_LotesRastreadosD7Detalhe* tela) {
    tela->PageControlGTA->setCurrentWidget(tela->TabSheet2);
}

}  // namespace

// Clerk B closes, disqualifies or corrects the permit while A has it open; A,
// having typed nothing or something else, saves: refused, B's row stays, and
// A's screen shows it.
TEST_F(AnotherClerk, APermitSavedMeanwhileIsNotWrittenOver) {
    struct Case {
        const char* nome;
        const char* escritaDeB;
        const char* coluna;
        const char* deB;
        bool aDigita;
    };
    const Case cases[] = {
        {"closed", "UPDATE ZELTA_PEC.GTA SET FECHADO = 1, USUARIO_FECHAMENTO = 'CLERK_B' WHERE ID_GTA = 1", "FECHADO",
         "1", false},
        {"disqualified",
         "UPDATE ZELTA_PEC.GTA SET DESCLASSIFICADO = 1, MOTIVO_DESCLASSIFICACAO = 'ID' WHERE ID_GTA = 1",
         "DESCLASSIFICADO", "1", false},
        {"counts corrected",
         "UPDATE ZELTA_PEC.GTA SET FAIXA1_M = NVL(FAIXA1_M,0) + 1, FAIXA2_M = NVL(FAIXA2_M,0) - 1 "
         "WHERE ID_GTA = 1",
         "FAIXA1_M", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        const QString sql = QString("SELECT %1 FROM ZELTA_PEC.GTA WHERE ID_GTA = :ID").arg(c.coluna);
        abre(1, hoje(), 1);
        dialogs.messages.clear();
        dialogs.answers = {ui::mrOk, ui::mrNo};
        QString deB;
        mostra([&] {
            ASSERT_EQ(testsupport::GravaEmOutraEstacao(host.databasePath(), c.escritaDeB), "");
            deB = valor(sql, 1);
            if (c.aDigita) campo(*this, "MARCA_REBANHO").SetAsString("ZZ");
            ui::Guard([&] { tela->B_Grava->Click(); });
            EXPECT_TRUE(tela->isVisible()) << "the screen stays on the permit";
            EXPECT_EQ(campo(*this, c.coluna).AsString(), deB) << "the screen shows the row as stored";
            EXPECT_EQ(lista->MainTable.State(), data::DataSetState::Edit);
            tela->B_Sair->Click();
        });
        ASSERT_FALSE(dialogs.messages.empty());
        EXPECT_EQ(dialogs.messages[0].text, kGtaAlterada);
        EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Warning);
        if (c.deB) {
            EXPECT_EQ(deB, c.deB);
        }
        EXPECT_EQ(valor(sql, 1), deB) << "B's change is kept";
        EXPECT_EQ(valor("SELECT MARCA_REBANHO FROM ZELTA_PEC.GTA WHERE ID_GTA = :ID", 1), "SR") << "nothing written";
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    }
}

// The closed permit shows as closed after the refusal: locked, with "&Reabrir".
TEST_F(AnotherClerk, APermitClosedMeanwhileIsShownClosed) {
    abre(1, hoje(), 1);
    dialogs.answers = {ui::mrOk, ui::mrNo};
    mostra([&] {
        ASSERT_EQ(testsupport::GravaEmOutraEstacao(host.databasePath(),
                                                   "UPDATE ZELTA_PEC.GTA SET FECHADO = 1 WHERE ID_GTA = 1"),
                  "");
        ui::Guard([&] { tela->B_Grava->Click(); });
        EXPECT_EQ(tela->btnFechar->text(), "&Reabrir");
        EXPECT_FALSE(tela->B_ImportarPreSumario->isEnabled());
        tela->B_Sair->Click();
    });
    EXPECT_EQ(valor("SELECT FECHADO FROM ZELTA_PEC.GTA WHERE ID_GTA = :ID", 1), "1");
}

// "Importar Pré-Sumário" saves the permit first: refused there, it reads no
// file and adds no DIA to the permit another clerk closed.
TEST_F(AnotherClerk, TheImportStopsAtTheRefusedSave) {
    abre(1, hoje(), 1);
    const QString dias = "SELECT COUNT(*) FROM ZELTA_PEC.DIA WHERE ID_GTA = :ID";
    const int antes = conta(dias, 1);
    dialogs.answers = {ui::mrOk, ui::mrNo};
    mostra([&] {
        ASSERT_EQ(testsupport::GravaEmOutraEstacao(host.databasePath(),
                                                   "UPDATE ZELTA_PEC.GTA SET FECHADO = 1 WHERE ID_GTA = 1"),
                  "");
        ui::Guard([&] { tela->B_ImportarPreSumario->Click(); });
        EXPECT_TRUE(dialogs.fileDialogs.empty()) << "no file is asked for";
        tela->B_Sair->Click();
    });
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages[0].text, kGtaAlterada);
    EXPECT_EQ(conta(dias, 1), antes);
    EXPECT_EQ(valor("SELECT FECHADO FROM ZELTA_PEC.GTA WHERE ID_GTA = :ID", 1), "1");
}

// Nobody else wrote: A's own edit, and A's own close by the server routine,
// are saved as before.
TEST_F(AnotherClerk, SavesOnRowsNobodyElseChangedGoThrough) {
    abre(1, hoje(), 1);
    mostra([&] {
        campo(*this, "MARCA_REBANHO").SetAsString("ZZ");
        tela->B_Grava->Click();
    });
    EXPECT_EQ(valor("SELECT MARCA_REBANHO FROM ZELTA_PEC.GTA WHERE ID_GTA = :ID", 1), "ZZ");

    abre(1, hoje(), 1);
    dialogs.messages.clear();
    dialogs.answers = {ui::mrYes};  // "Deseja Fechar a GTA?"
    mostra([&] {
        tela->btnFechar->Click();
        campo(*this, "MARCA_REBANHO").SetAsString("QQ");
        tela->B_Grava->Click();
    });
    EXPECT_EQ(valor("SELECT FECHADO FROM ZELTA_PEC.GTA WHERE ID_GTA = :ID", 1), "1");
    EXPECT_EQ(valor("SELECT MARCA_REBANHO FROM ZELTA_PEC.GTA WHERE ID_GTA = :ID", 1), "QQ");
    for (const auto& m : dialogs.messages) EXPECT_NE(m.text, kGtaAlterada);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// A DIA another clerk disqualified meanwhile: A's edit in the grid, or A's
// save in the entry screen, writes nothing over it and the grid shows it.
TEST_F(AnotherClerk, ADiaSavedMeanwhileIsNotWrittenOver) {
    const QString sexo = "SELECT SEXO FROM ZELTA_PEC.DIA WHERE ID_DIA = :ID";
    const QString desclassificado = "SELECT DESCLASSIFICADO FROM ZELTA_PEC.DIA WHERE ID_DIA = :ID";
    abre(1, hoje(), 1);
    dialogs.answers = {ui::mrOk, ui::mrOk, ui::mrNo};
    mostra([&] {
        entraNaPagina(tela);
        data::Query& dia = tela->Q_Dia;
        const QString antes = valor(sexo, 3);
        ASSERT_TRUE(dia.Locate("ID_DIA", 3));
        ASSERT_EQ(testsupport::GravaEmOutraEstacao(
                      host.databasePath(),
                      "UPDATE ZELTA_PEC.DIA SET DESCLASSIFICADO = 1, MOTIVO_DESCLASSIFICACAO = 'ID' WHERE ID_DIA = 3"),
                  "");
        // in the grid: written at once, so refused at once
        dia.Edit();
        dia.FieldByName("SEXO").SetAsString(antes == "F" ? "M" : "F");
        ui::Guard([&] { dia.Post(); });
        EXPECT_EQ(valor(sexo, 3), antes);
        EXPECT_EQ(valor(desclassificado, 3), "1");
        EXPECT_EQ(dia.FieldByName("ID_DIA").AsInteger(), 3);
        EXPECT_EQ(dia.FieldByName("DESCLASSIFICADO").AsString(), "1") << "the grid shows the DIA as stored";
        EXPECT_FALSE(dia.UpdatesPending());

        // in the entry screen, on a DIA changed after the grid read it again
        ASSERT_EQ(testsupport::GravaEmOutraEstacao(host.databasePath(),
                                                   "UPDATE ZELTA_PEC.DIA SET ID_RACA = 2 WHERE ID_DIA = 3"),
                  "");
        dialogs.steps.push_back([&](ui::Form&) {
            dia.FieldByName("SEXO").SetAsString(antes == "F" ? "M" : "F");
            ui::Guard([&] { tela->F_LotesRastreadosD7DetalheDia->B_Grava->Click(); });
            EXPECT_TRUE(tela->F_LotesRastreadosD7DetalheDia->isVisible());
            EXPECT_EQ(dia.FieldByName("ID_RACA").AsInteger(), 2);
            tela->F_LotesRastreadosD7DetalheDia->B_Sair->Click();
        });
        tela->F_LotesRastreadosD7DetalheDia->AlteraRegistro(dia);
        tela->B_Sair->Click();
    });
    int avisos = 0;
    for (const auto& m : dialogs.messages) avisos += m.text == kDiaAlterado;
    EXPECT_EQ(avisos, 2);
    EXPECT_EQ(valor(desclassificado, 3), "1");
    EXPECT_EQ(valor("SELECT ID_RACA FROM ZELTA_PEC.DIA WHERE ID_DIA = :ID", 3), "2");
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

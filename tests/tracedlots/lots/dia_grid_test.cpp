// The D.I.A. page of the permit editor on the demo plant: the grid and its
// locks, the rules of a DIA post and its immediate write, the ticks and the
// delete. Posts go through Q_Dia, as both the grid and the entry screen post.

#include "tests/tracedlots/lots/gta_fixture.h"

#include "platform/core/exception.h"
#include "platform/data/statement_log.h"
#include "platform/ui/button.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/menu.h"
#include "tracedlots/lots/U_LotesRastreadosD7DetalheDia.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QAbstractItemModel>
#include <QTabWidget>
#include <cmath>

namespace {

using DiaGrid = GtaFixture;

void entraNaPagina(TF_LotesRastreadosD7Detalhe* tela) { tela->PageControlGTA->setCurrentWidget(tela->TabSheet2); }

// Returns true only when every listed widget is enabled, and stops at the first disabled one. An
// empty list returns true.
bool habilitados(std::initializer_list<QWidget*> ws) {
    for (QWidget* w : ws)
        if (!w->isEnabled()) return false;
    return true;
}

const QString kNumero = "SELECT NUMERO_DIA FROM ZELTA_PEC.DIA WHERE ID_DIA = :ID";

}  // namespace

// Permit 1 lists six DIAs. On the slaughtered rows, change and delete are disabled and the
// disqualification column is read-only, but add stays enabled. DIA 3 unlocks these, and the code
// column opens only on the disqualified DIA 6.
TEST_F(DiaGrid, EnteringThePageListsThePermitsDiasAndLocksTheSlaughteredOnes) {
    abre(1, hoje(), 1);  // receipt 201 slaughtered today; DIAs 1 and 2 slaughtered
    mostra([&] {
        // Either the query is closed or it holds another permit's rows; the permit's DIAs load
        // only when the page is entered.
        EXPECT_FALSE(tela->Q_Dia.Active() && tela->Q_Dia.FieldByName("ID_GTA").AsInteger() == 1);  // not on show
        entraNaPagina(tela);
        EXPECT_EQ(tela->Q_Dia.RecordCount(), 6);
        // The footer follows the query's record count, here six.
        EXPECT_EQ(tela->DTVDia->FooterText(), "Total : 6");
        // The query opens on DIA 1, which carries slaughter sequence 1, so the locks checked below
        // are those of a slaughtered row.
        EXPECT_EQ(tela->Q_Dia.FieldByName("ID_DIA").AsInteger(), 1);
        EXPECT_EQ(tela->Q_Dia.FieldByName("SEQUENCIA_ABATE").AsInteger(), 1);
        EXPECT_TRUE(tela->B_Adiciona->isEnabled());  // the company allows changes after slaughter
        EXPECT_FALSE(tela->B_AlteraDIA->isEnabled());
        EXPECT_FALSE(tela->B_Exclui->isEnabled());
        EXPECT_TRUE(tela->DTVDia->ColumnByField("DESCLASSIFICADO")->ReadOnly());
        // Moving the cursor re-evaluates the locks. DIA 3 is not slaughtered, so change, delete,
        // the menu item and the disqualification column all open up.
        tela->Q_Dia.Locate("ID_DIA", 3);
        EXPECT_TRUE(habilitados({tela->B_AlteraDIA, tela->B_Exclui}));
        EXPECT_TRUE(tela->Modifica1->isEnabled());
        EXPECT_FALSE(tela->DTVDia->ColumnByField("DESCLASSIFICADO")->ReadOnly());
        // The code column is editable only on a disqualified row, as the move to DIA 6 shows next.
        EXPECT_TRUE(tela->DTVDia->ColumnByField("CODIGO")->ReadOnly());  // not disqualified
        tela->Q_Dia.Locate("ID_DIA", 6);  // disqualified
        EXPECT_FALSE(tela->DTVDia->ColumnByField("CODIGO")->ReadOnly());
        // The sex description is looked up from SEXO. DIA 6 is stored as male.
        EXPECT_EQ(tela->Q_Dia.FieldByName("DESCRICAO_SEXO").AsString(), "Macho");
        EXPECT_FALSE(tela->Q_Dia.FieldByName("MOTIVOS_DESCLAS").IsNull());
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The editor shown again on the same permit finds its DIAs as the grid holds
// them: the grid keeps them as drawn, and its rows are not drawn again for a
// lock that stays as it was; a DIA another station changed shows its new number.
TEST_F(DiaGrid, ThePermitShownAgainKeepsItsDiasAsDrawnUntilOneChanges) {
    abre(1, hoje(), 1);
    mostra([&] { entraNaPagina(tela); });
    // Keeps the grid model from the first show and counts its full resets and its row repaints.
    // These counters tell a redraw apart from a rebuild when the editor opens again.
    QAbstractItemModel* linhas = tela->DTVDia->model();
    int resets = 0, redesenhos = 0;
    QObject::connect(linhas, &QAbstractItemModel::modelReset, tela, [&] { ++resets; });
    QObject::connect(linhas, &QAbstractItemModel::dataChanged, tela, [&] { ++redesenhos; });

    int naAbertura = -1;
    // Runs while AlteraRegistro shows the editor, before the DIA page is entered. It records how
    // many row repaints the show itself caused, which must be none because nothing changed.
    dialogs.steps.push_back([&](ui::Form&) {
        naAbertura = redesenhos;
        entraNaPagina(tela);
    });
    // Opening the editor again on the list's current permit, which is permit 1, should leave the
    // six rows as they were, with no reset.
    tela->AlteraRegistro(lista->MainTable);
    EXPECT_EQ(naAbertura, 0) << "the DIA rows drawn again on show";
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(tela->DTVDia->model()->rowCount(), 6);

    // Changes DIA 3's number behind the editor's back, as another station would. The next show
    // must rebuild the rows so the new number appears.
    host.engine().execute("UPDATE ZELTA_PEC.DIA SET NUMERO_DIA = '1055200001999999' WHERE ID_DIA = 3");
    QString numero;
    mostra([&] {
        entraNaPagina(tela);
        ASSERT_TRUE(tela->Q_Dia.Locate("ID_DIA", 3));
        // RecNo counts from 1 while model rows count from 0, hence the minus one. Column 1 is the
        // one this check expects to show the DIA number.
        numero = linhas->data(linhas->index(tela->Q_Dia.RecNo() - 1, 1)).toString();
    });
    EXPECT_GE(resets, 1);
    EXPECT_EQ(numero, "1055200001999999");
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// A slaughter record is added and a second DIA is put on permit 8, so both rows of the permit fall
// under company 2's lock. The lock must hold on each row as the cursor moves between them.
TEST_F(DiaGrid, TheCompanysLockOnASlaughteredReceiptHoldsWhileScrolling) {
    // company 2 does not allow DIA changes once its receipt was slaughtered
    host.engine().execute("INSERT INTO ZELTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE, SEQUENCIA_ABATE) "
                          "VALUES (900, 407, 1)");
    host.engine().execute("INSERT INTO ZELTA_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA, SEXO, DESCLASSIFICADO) "
                          "VALUES (901, '1055200006000028', 8, 'M', 0)");
    abre(2, hoje() + 1, 8);
    mostra([&] {
        entraNaPagina(tela);
        ASSERT_EQ(tela->Q_Dia.RecordCount(), 2);
        for (int linha : {1, 2}) {
            SCOPED_TRACE(linha);
            // Scrolling re-runs the lock check on each row. The lock must come out the same for
            // both rows, not just for the first one shown.
            tela->Q_Dia.SetRecNo(linha);
            for (QWidget* b : std::initializer_list<QWidget*>{tela->B_Adiciona, tela->B_AlteraDIA, tela->B_Exclui})
                EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
            EXPECT_FALSE(tela->Adiciona1->isEnabled());
            EXPECT_FALSE(tela->Exclui1->isEnabled());
            for (const char* c : {"DESCLASSIFICADO", "CODIGO", "DATA_NASCIMENTO", "IDADE_MESES"})
                EXPECT_TRUE(tela->DTVDia->ColumnByField(c)->ReadOnly()) << c;
            // The tick column stays editable under the lock, so DIAs can still be ticked for
            // selection.
            EXPECT_FALSE(tela->DTVDia->ColumnByField("TRANSFERIR")->ReadOnly());
        }
        // "Altera D.I.A." through its shortcut does nothing while disabled
        tela->B_AlteraDIA->Click();
    });
    // without slaughter records the same permit is free
    host.engine().execute("DELETE FROM ZELTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 900");
    mostra([&] {
        entraNaPagina(tela);
        // With the slaughter record deleted, the same permit and company give enabled buttons and
        // an editable birth date column.
        EXPECT_TRUE(habilitados({tela->B_Adiciona, tela->B_AlteraDIA, tela->B_Exclui}));
        EXPECT_FALSE(tela->DTVDia->ColumnByField("DATA_NASCIMENTO")->ReadOnly());
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Each number is posted on a fresh row. Lengths 14, 15 and 16 are accepted, while 13, 17 and empty
// get the size message. A number already used on another permit gets the duplicate message.
TEST_F(DiaGrid, ANewDiaPassesTheRulesAndIsWrittenAtOnce) {
    abre(1, hoje() + 1, 7);
    mostra([&] {
        entraNaPagina(tela);
        data::Query& dia = tela->Q_Dia;
        struct Case { const char* numero; bool aceito; const char* mensagem; };
        const Case cases[] = {
            {"1234567890123", false, "O D.I.A. deve ter um tamanho de 14, 15 ou 16 caracteres ! "},
            {"12345678901234567", false, "O D.I.A. deve ter um tamanho de 14, 15 ou 16 caracteres ! "},
            {"", false, "O D.I.A. deve ter um tamanho de 14, 15 ou 16 caracteres ! "},
            {"1055200001000011", false, "Já existe este Documento de Identificação Animal !"},  // another permit's
            {"12345678901234", true, nullptr},
            {"123456789012345", true, nullptr},  // as typed, no leading 0 here
            {"1234567890123456", true, nullptr},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.numero);
            dialogs.messages.clear();
            // Insert already fills ID_DIA, so the table can be checked by id whether the post
            // succeeds or fails. A new row takes the permit's ID_GTA (7) and DESCLASSIFICADO 0.
            dia.Insert();
            const long long id = dia.FieldByName("ID_DIA").AsInteger();
            EXPECT_EQ(dia.FieldByName("ID_GTA").AsInteger(), 7);
            EXPECT_EQ(dia.FieldByName("DESCLASSIFICADO").AsInteger(), 0);
            dia.FieldByName("NUMERO_DIA").SetAsString(c.numero);
            dia.FieldByName("SEXO").SetAsString("F");
            if (c.aceito) {
                dia.Post();
                EXPECT_TRUE(mensagens().isEmpty());
                // An accepted post is written to the table at once. After the post no cached
                // updates remain, and the sex description is filled from SEXO 'F'.
                EXPECT_EQ(valor(kNumero, id), c.numero);
                EXPECT_EQ(dia.FieldByName("DESCRICAO_SEXO").AsString(), "Fêmea");
                EXPECT_FALSE(dia.UpdatesPending());
            } else {
                // A refused post throws Abort and shows exactly one message. The row stays in
                // Insert so it can be corrected, and Cancel then drops it without writing.
                EXPECT_THROW(dia.Post(), core::Abort);
                EXPECT_EQ(mensagens(), QStringList{c.mensagem});
                EXPECT_EQ(dia.State(), data::DataSetState::Insert);
                dia.Cancel();
                EXPECT_EQ(valor(kNumero, id), "<none>");
            }
        }
        // changing a stored DIA to a number used elsewhere is not this rule's business
        dialogs.messages.clear();
        // The duplicate check runs only on insert. Editing a stored DIA to a number that another
        // permit already uses posts with no message.
        dia.Locate("NUMERO_DIA", "12345678901234");
        dia.Edit();
        dia.FieldByName("NUMERO_DIA").SetAsString("1055200001000022");
        dia.Post();
        EXPECT_TRUE(mensagens().isEmpty());
        EXPECT_EQ(valor(kNumero, dia.FieldByName("ID_DIA").Value()), "1055200001000022");
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(DiaGrid, BreedSexAndAgeChecksAndTheNextDiasDefaults) {
    abre(1, hoje() + 1, 7);
    mostra([&] {
        entraNaPagina(tela);
        data::Query& dia = tela->Q_Dia;
        // an unknown breed: the message, and the row still posts; no sex reads as male
        dia.Insert();
        dia.FieldByName("NUMERO_DIA").SetAsString("20000000000001");
        // Breed 77 is not registered. The post warns but still writes the row, and a null SEXO is
        // described as male.
        dia.FieldByName("ID_RACA").SetAsFloat(77);
        dia.Post();
        EXPECT_EQ(mensagens(), QStringList{"Atenção! Raça não Cadastrada!"});
        EXPECT_EQ(dia.FieldByName("DESCRICAO_SEXO").AsString(), "Macho");
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ZELTA_PEC.DIA WHERE NUMERO_DIA = '20000000000001'"), 1);

        // a birth date whose month count differs from the age asks, on every post of the row
        const core::TDateTime nascimento = hoje() - 400;  // about 13 months
        // The expected month count comes from the same routine and server date as the code under
        // test, so the message matches on any day. The age is set 5 months above it to force the
        // question.
        const int meses = int(MesesEntreDatas(DataServidor(), nascimento).toDouble());
        dialogs.messages.clear();
        dia.Insert();
        dia.FieldByName("NUMERO_DIA").SetAsString("20000000000002");
        dia.FieldByName("SEXO").SetAsString("F");
        dia.FieldByName("ID_RACA").SetAsFloat(2);
        dia.FieldByName("DATA_NASCIMENTO").SetAsDateTime(nascimento);
        dia.FieldByName("IDADE_MESES").SetAsFloat(meses + 5);
        // Answering No aborts the post and leaves the row in Insert. Answering Yes then writes the
        // typed age unchanged.
        dialogs.answers = {ui::mrNo};
        EXPECT_THROW(dia.Post(), core::Abort);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].caption, ".:: Advertência ::.");
        EXPECT_EQ(dialogs.messages[0].buttons, ui::MsgButtons::YesNo);
        // The message shows the typed age first and the computed months second. For example, with
        // 13 computed months it reads 18 and then 13.
        EXPECT_EQ(dialogs.messages[0].text,
                  QString("A \"Idade Meses\" informada(%1) é diferente da quantidade de meses entre a data de "
                          "nascimento e hoje(%2).\rDeseja continuar?")
                      .arg(meses + 5)
                      .arg(meses));
        EXPECT_EQ(dia.State(), data::DataSetState::Insert);
        dialogs.answers = {ui::mrYes};
        dia.Post();
        const core::Variant id = dia.FieldByName("ID_DIA").Value();
        EXPECT_EQ(valor("SELECT IDADE_MESES FROM ZELTA_PEC.DIA WHERE ID_DIA = :ID", id), QString::number(meses + 5));
        // The breed description for breed 2 is filled once the row is posted.
        EXPECT_EQ(dia.FieldByName("DESCRICAO_RACA").AsString(), "ANGUS");
        // the tick alone asks again, and writes nothing of its own
        dialogs.messages.clear();
        dialogs.answers = {ui::mrYes};
        // Posting only a tick still asks the age question, because the row's age and birth date
        // still disagree. The tick is not written, so no updates are pending.
        dia.Edit();
        dia.FieldByName("TRANSFERIR").SetAsFloat(1);
        dia.Post();
        EXPECT_EQ(dialogs.messages.size(), 1u);
        EXPECT_FALSE(dia.UpdatesPending());

        // the next animal inherits the last one's sex, birth date, age and breed
        dialogs.answers = {ui::mrYes};
        // A new row takes the last posted row's sex, birth date, age and breed as defaults, while
        // the tick starts at 0.
        dia.Insert();
        EXPECT_EQ(dia.FieldByName("SEXO").AsString(), "F");
        EXPECT_EQ(dia.FieldByName("DATA_NASCIMENTO").AsDateTime(), nascimento);
        EXPECT_EQ(dia.FieldByName("IDADE_MESES").AsInteger(), meses + 5);
        EXPECT_EQ(dia.FieldByName("ID_RACA").AsInteger(), 2);
        EXPECT_EQ(dia.FieldByName("TRANSFERIR").AsInteger(), 0);
        dia.Cancel();
    });
    // shown again: no defaults
    mostra([&] {
        entraNaPagina(tela);
        // A fresh show clears the remembered defaults, so sex and breed start null.
        tela->Q_Dia.Insert();
        EXPECT_TRUE(tela->Q_Dia.FieldByName("SEXO").IsNull());
        EXPECT_TRUE(tela->Q_Dia.FieldByName("ID_RACA").IsNull());
        tela->Q_Dia.Cancel();
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(DiaGrid, TicksSelectAndDeleteOnlyTheTickedDias) {
    abre(1, hoje(), 1);
    mostra([&] {
        entraNaPagina(tela);
        data::Query& dia = tela->Q_Dia;
        // With nothing ticked, both selection checks return false.
        EXPECT_FALSE(tela->SelecionaDIAMarcados());
        EXPECT_FALSE(tela->VariosDIAMarcados());

        // nothing ticked: the message, nothing deleted
        dialogs.answers = {ui::mrYes};
        // Delete with nothing ticked shows the selection message at index 1 of the messages and
        // leaves all six DIAs in place.
        tela->B_Exclui->Click();
        EXPECT_EQ(mensagens().value(1), QString("ATENÇÃO! É necessário selecionar o(s) D.I.A(s), para realizar esta operação."));
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ZELTA_PEC.DIA WHERE ID_GTA = 1"), 6);

        // Select-all ticks every row and leaves vDesabilitaScroll false afterwards. Invert then
        // clears every tick, so nothing is selected.
        tela->b_SelecionarTodos->Click();
        EXPECT_FALSE(tela->vDesabilitaScroll);
        EXPECT_TRUE(tela->VariosDIAMarcados());
        tela->b_InverterSelecao->Click();
        EXPECT_FALSE(tela->SelecionaDIAMarcados());
        // one slaughtered DIA and one other, ticked
        for (long long id : {2, 5}) {
            dia.Locate("ID_DIA", id);
            dia.Edit();
            dia.FieldByName("TRANSFERIR").SetAsFloat(1);
            dia.Post();
        }
        // Clears the log so only the statements issued by the selection are compared.
        data::StatementLog::instance().clear();
        EXPECT_TRUE(tela->SelecionaDIAMarcados());
        // the key cleared and filled in one turn at the database, a statement per ticked DIA
        const QString insere =
            data::StringList{"INSERT INTO ZELTA.CLAUSULA_IN ( CHAVE , ", "NUMERO ) ", "VALUES ( :CHAVE , :DADOS )"}
                .Text();
        // The key's rows are replaced inside one immediate transaction: one DELETE, then one
        // INSERT per ticked DIA (two here), then COMMIT.
        EXPECT_EQ(data::StatementLog::instance().texts(),
                  (std::vector<QString>{"BEGIN IMMEDIATE",
                                        data::StringList{"DELETE ZELTA.CLAUSULA_IN WHERE CHAVE = :Chave"}.Text(),
                                        insere, insere, "COMMIT"}));
        EXPECT_TRUE(tela->VariosDIAMarcados());
        // Key 1 holds exactly the two ticked ids, 2 and 5, and nothing else.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 1 AND NUMERO IN (2, 5)"), 2);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 1"), 2);
        // the ticks never reached the table
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ZELTA_PEC.DIA WHERE ID_GTA = 1"), 6);

        dialogs.messages.clear();
        // Answering No to the delete question leaves all six DIAs.
        dialogs.answers = {ui::mrNo};
        tela->B_Exclui->Click();
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ZELTA_PEC.DIA WHERE ID_GTA = 1"), 6);
        dialogs.answers = {ui::mrYes};
        tela->B_Exclui->Click();
        // After Yes, only DIAs 2 and 5 are gone. The query is reopened, so its count and the
        // footer both show 4.
        EXPECT_EQ(mensagens().value(0), QString("Deseja Excluir os Registros selecionados?"));
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ZELTA_PEC.DIA WHERE ID_GTA = 1"), 4);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ZELTA_PEC.DIA WHERE ID_DIA IN (2, 5)"), 0);
        EXPECT_EQ(dia.RecordCount(), 4);  // reopened
        EXPECT_EQ(tela->DTVDia->FooterText(), "Total : 4");
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(DiaGrid, AnEditInTheGridIsWrittenAtOnceAndBothPostsOnLeaving) {
    abre(1, hoje(), 1);
    dialogs.answers = {ui::mrNo};  // the close question
    mostra([&] {
        entraNaPagina(tela);
        data::Query& dia = tela->Q_Dia;
        dia.Locate("ID_DIA", 3);
        dia.Edit();
        // Setting the age to its own value next to a real change to sex still posts and writes at
        // once.
        dia.FieldByName("IDADE_MESES").SetAsFloat(dia.FieldByName("IDADE_MESES").AsFloat());  // unchanged age
        dia.FieldByName("SEXO").SetAsString("F");
        dia.Post();
        EXPECT_EQ(valor("SELECT SEXO FROM ZELTA_PEC.DIA WHERE ID_DIA = :ID", 3), "F");
        // a row left in edit is posted by "Sair"
        dia.Edit();
        dia.FieldByName("SEXO").SetAsString("M");
        tela->B_Sair->Click();
    });
    EXPECT_EQ(valor("SELECT SEXO FROM ZELTA_PEC.DIA WHERE ID_DIA = :ID", 3), "M");
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(DiaGrid, AUserWithoutTheUpdateRightOnlyLooksAtTheDias) {
    host.engine().execute("DELETE FROM SUBST.USUARIO WHERE USUARIO = 'ZELTA'");
    // The user has NO_UPDATE set and is allowed to insert and delete.
    host.engine().execute("INSERT INTO SUBST.USUARIO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES ('ZELTA', 0, 1, 0)");
    abre(1, hoje(), 1);
    mostra([&] {
        entraNaPagina(tela);
        // On both a slaughtered and an unslaughtered DIA, add, change and delete stay disabled,
        // and the disqualification and age columns stay read-only. Add is disabled too, even
        // though NO_INSERT is 0.
        for (long long id : {1, 3}) {  // slaughtered, and not
            SCOPED_TRACE(id);
            tela->Q_Dia.Locate("ID_DIA", id);
            for (QWidget* b : std::initializer_list<QWidget*>{tela->B_Adiciona, tela->B_AlteraDIA, tela->B_Exclui})
                EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
            EXPECT_FALSE(tela->Exclui1->isEnabled());
            EXPECT_TRUE(tela->DTVDia->ColumnByField("DESCLASSIFICADO")->ReadOnly());
            EXPECT_TRUE(tela->DTVDia->ColumnByField("IDADE_MESES")->ReadOnly());
        }
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(DiaGrid, AddingSavesThePermitFirstAndARefusedNumberTakesTheFocusOfTheEntryScreen) {
    abre(1, hoje(), 1);
    dialogs.answers = {ui::mrNo, ui::mrNo, ui::mrNo};  // any close question: discard
    mostra([&] {
        entraNaPagina(tela);
        // A pending change to the permit, which adding a DIA must save to the GTA table before the
        // entry screen opens.
        lista->MainTable.FieldByName("MARCA_REBANHO").SetAsString("ZZ");
        dialogs.steps.push_back([&](ui::Form& entrada) {
            // Runs while the entry screen is shown: the DIA query is already inserting behind it.
            EXPECT_EQ(entrada.objectName(), "F_LotesRastreadosD7DetalheDia");
            EXPECT_EQ(tela->Q_Dia.State(), data::DataSetState::Insert);
            QWidget* numero = tela->F_LotesRastreadosD7DetalheDia->DBEdit3;
            // Moves focus off the number edit first, so the check after the refused post proves
            // that the refusal brought focus back to it.
            entrada.SelectNext(numero);
            ASSERT_NE(entrada.ActiveControl(), numero);
            tela->Q_Dia.FieldByName("NUMERO_DIA").SetAsString("1234567890123");
            EXPECT_THROW(tela->Q_Dia.Post(), core::Abort);
            EXPECT_EQ(entrada.ActiveControl(), numero);
            tela->Q_Dia.Cancel();
        });
        tela->B_Adiciona->Click();
        EXPECT_EQ(valor("SELECT MARCA_REBANHO FROM ZELTA_PEC.GTA WHERE ID_GTA = :ID", 1), "ZZ");
        // Once the entry screen closes, the permit is back in Edit after having been saved.
        EXPECT_EQ(lista->MainTable.State(), data::DataSetState::Edit);  // back into edit
    });
}

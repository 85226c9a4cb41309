/*
 * Drives the lot detail form through the list form that opens it, over the LotsFixture tables.
 * Each test pushes steps into dialogs.steps, which run while the detail form is shown;
 * dialogs.answers feeds the prompts that appear in the meantime. Afterwards the test reads back
 * the stored names, the commit-hook rows, the form's commits record, any error dialog texts, and
 * the list table's state and pending cache. The cases cover saves inside one transaction with the
 * commit hook, rollback that keeps the row in edit, the three-answer close prompt, deletes with
 * and without the question, and new rows. They also cover exit handlers, consult mode from missing
 * rights, and the grid's own Enter entry.
 */
#include "tests/tracedlots/framework/lots_forms.h"

#include "platform/core/exception.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/menu.h"
#include "platform/ui/tool_bar.h"
#include "tracedlots/entry/U_Datamodule_Library.h"

#include <QTest>

namespace {

using Detail = LotsFixture;

// Like the base form tests' key helper, but it also carries modifiers, so Ctrl+S can be sent.
void key(ui::Form& form, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(form.ActiveControl() ? form.ActiveControl() : static_cast<QWidget*>(&form), k, mods);
}

// Row 2 is opened through B_Altera. The step types two fields, moving between them with Enter, and
// saves with Ctrl+S. The hook's row is then stored together with the change, and the transaction
// ends. The commits record shows one false entry, which is the value a save leaves; the delete
// cases below leave true.
TEST_F(Detail, TypingThenCtrlSSavesTheRowWithTheCommitHookInside) {
    TF_Lotes lotes;
    lotes.show();
    lotes.MainTable.Locate("ID_LOTE", 2);
    TF_LoteDetalhe& d = lotes.detalhe;
    dialogs.steps.push_back([&](ui::Form&) {
        EXPECT_EQ(d.ActiveControl(), d.edtNome) << "the first field has the focus";
        type(d.edtNome, "LOTE C");
        key(d, Qt::Key_Return);  // the Enter rule: on to the next field
        EXPECT_EQ(d.ActiveControl(), d.edtQuantidade);
        type(d.edtQuantidade, "25");
        key(d, Qt::Key_S, Qt::ControlModifier);
    });
    lotes.B_Altera->Click();
    EXPECT_EQ(nomes(), (QStringList{"LOTE A", "LOTE C"}));
    EXPECT_EQ(host.engine().execute("SELECT QUANTIDADE FROM ZELTA_PEC.TESTE_LOTE WHERE ID_LOTE = 2").rows[0][0].toInt(), 25);
    EXPECT_EQ(d.commits, std::vector<bool>{false});
    EXPECT_EQ(commitRows(), 1) << "the hook's row went with the save";
    EXPECT_FALSE(lotes.MainTable.UpdatesPending());
    EXPECT_FALSE(DataModule_Library->Database1.InTransaction());
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(Detail, AUniqueKeyFailureRollsBackAndKeepsTheRowInEdit) {
    TF_Lotes lotes;
    lotes.show();
    TF_LoteDetalhe& d = lotes.detalhe;
    // Grava is called directly here, so the form's MainTable is pointed at the list's table first.
    d.MainTable = &lotes.MainTable;
    d.Grava();  // nothing to save: still the hook, inside a transaction that commits
    EXPECT_EQ(d.commits, std::vector<bool>{false});
    EXPECT_EQ(commitRows(), 1);

    lotes.MainTable.Locate("ID_LOTE", 2);
    bool keptInEdit = false;
    dialogs.steps.push_back([&](ui::Form&) {
        // "LOTE A" is already row 1's name, so this save breaks the unique key and the error
        // dialog shows ORA-00001.
        type(d.edtNome, "LOTE A");
        d.B_Grava->click();  // as the user clicks: the failure goes to the error dialog
        EXPECT_TRUE(d.isVisible()) << "a failed save keeps the form";
        // Captured inside the step while the form is still up: the table is in Edit, it still
        // holds the typed name, and the cached update is still pending.
        keptInEdit = d.MainTable->State() == data::DataSetState::Edit &&
                     d.MainTable->FieldByName("NOME").AsString() == "LOTE A" && d.MainTable->UpdatesPending();
        EXPECT_EQ(nomes(), (QStringList{"LOTE A", "LOTE B"})) << "nothing written";
        EXPECT_FALSE(DataModule_Library->Database1.InTransaction());
        type(d.edtNome, "LOTE D");
        d.B_Grava->click();
    });
    lotes.B_Altera->Click();
    EXPECT_TRUE(keptInEdit) << "the row is back in edit with its change, the cache still pending";
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("ORA-00001")) << errors[0].toStdString();
    EXPECT_EQ(nomes(), (QStringList{"LOTE A", "LOTE D"}));
    // Two false entries come from the empty save and the "LOTE D" save; the failed save added
    // none.
    EXPECT_EQ(d.commits, (std::vector<bool>{false, false}));
    EXPECT_EQ(commitRows(), 2);
    EXPECT_FALSE(lotes.MainTable.UpdatesPending());
}

TEST_F(Detail, GravaCommitsTheCallersTransactionAndTreatsASilentAbortAsAFailure) {
    TF_Lotes lotes;
    lotes.show();
    data::Database& db = DataModule_Library->Database1;
    // The caller's own transaction is open, with a row of its own, before Grava runs.
    db.StartTransaction();
    host.engine().execute("INSERT INTO ZELTA_PEC.TESTE_COMMIT (EXCLUSAO) VALUES (5)");
    lotes.detalhe.MainTable = &lotes.MainTable;
    lotes.MainTable.Edit();
    lotes.MainTable.FieldByName("NOME").SetAsString("LOTE X");
    lotes.detalhe.Grava();
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(commitRows(), 2) << "the caller's row and the hook's";

    // A BeforePost that throws core::Abort with no message must still end the save as a failure.
    // Grava rethrows the Abort, rolls back, leaves the row in Insert and adds no hook row.
    lotes.MainTable.BeforePost = [](data::Query&) { throw core::Abort(); };
    lotes.MainTable.Append();
    lotes.MainTable.FieldByName("NOME").SetAsString("NOVO");
    EXPECT_THROW(lotes.detalhe.Grava(), core::Abort);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(lotes.MainTable.State(), data::DataSetState::Insert);
    EXPECT_EQ(commitRows(), 2);
}

TEST_F(Detail, TheClosePromptsThreeAnswers) {
    struct Case {
        const char* name;
        int answer;
        bool failingSave;
        QStringList stored;
        bool keptOpen;
    };
    // Cancel and a failed Yes keep the form open with the typed change. A second step then closes
    // it, answering No. No discards the change, and a successful Yes stores "LOTE Z".
    const Case cases[] = {
        {"Cancel", ui::mrCancel, false, {"LOTE A", "LOTE B"}, true},
        {"No", ui::mrNo, false, {"LOTE A", "LOTE B"}, false},
        {"Yes", ui::mrYes, false, {"LOTE A", "LOTE Z"}, false},
        {"Yes, the save fails", ui::mrYes, true, {"LOTE A", "LOTE B"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The Yes case stores "LOTE Z", so row 2 is reset before every case.
        host.engine().execute("UPDATE ZELTA_PEC.TESTE_LOTE SET NOME = 'LOTE B' WHERE ID_LOTE = 2");
        TF_Lotes lotes;
        lotes.show();
        lotes.MainTable.Locate("ID_LOTE", 2);
        TF_LoteDetalhe& d = lotes.detalhe;
        // "LOTE A" duplicates row 1, which makes the Yes save fail.
        const QString typed = c.failingSave ? "LOTE A" : "LOTE Z";
        dialogs.messages.clear();
        errors.clear();
        dialogs.answers = {c.answer};
        dialogs.steps.push_back([&](ui::Form&) {
            type(d.edtNome, typed);
            QTest::keyClick(d.edtNome, Qt::Key_Escape);
        });
        bool keptOpen = false;
        // The second step is queued only where the form must stay open, and steps.empty() at the
        // end proves it ran.
        if (c.keptOpen)
            dialogs.steps.push_back([&](ui::Form& f) {
                keptOpen = f.isVisible() && d.MainTable->FieldByName("NOME").AsString() == typed;
                dialogs.answers = {ui::mrNo};
                f.Close();
            });
        lotes.B_Altera->Click();
        ASSERT_GE(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, "Dados alterados. Deseja gravar o registro?");
        EXPECT_EQ(dialogs.messages[0].buttons, ui::MsgButtons::YesNoCancel);
        EXPECT_EQ(nomes(), c.stored);
        EXPECT_EQ(keptOpen, c.keptOpen) << "the form stayed open with the change";
        EXPECT_EQ(errors.size(), c.failingSave ? 1 : 0);
        EXPECT_FALSE(d.isVisible());
        EXPECT_FALSE(lotes.MainTable.UpdatesPending());
        EXPECT_TRUE(dialogs.steps.empty());
    }
}

TEST_F(Detail, ExcluiRegistroWithAndWithoutItsQuestion) {
    struct Case {
        const char* name;
        bool pergunta;
        int retorno;
        int answer;
        QStringList stored;
    };
    // Without the question, retorno decides alone, and only mrYes deletes; mrNo and 0 keep the
    // row. With the question, the scripted answer decides instead.
    const Case cases[] = {
        {"no question, Yes", false, ui::mrYes, 0, {"LOTE A"}},
        {"no question, No", false, ui::mrNo, 0, {"LOTE A", "LOTE B"}},
        {"no question, 0", false, 0, 0, {"LOTE A", "LOTE B"}},
        {"asked, No", true, 0, ui::mrNo, {"LOTE A", "LOTE B"}},
        {"asked, Yes", true, 0, ui::mrYes, {"LOTE A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is rebuilt each round, since the Yes cases delete row 2.
        host.engine().execute("DELETE FROM ZELTA_PEC.TESTE_LOTE");
        host.engine().execute("INSERT INTO ZELTA_PEC.TESTE_LOTE (ID_LOTE, NOME) VALUES (1, 'LOTE A')");
        host.engine().execute("INSERT INTO ZELTA_PEC.TESTE_LOTE (ID_LOTE, NOME) VALUES (2, 'LOTE B')");
        TF_Lotes lotes;
        lotes.show();
        lotes.MainTable.Locate("ID_LOTE", 2);
        dialogs.messages.clear();
        if (c.answer) dialogs.answers = {c.answer};
        lotes.detalhe.ExcluiRegistro(lotes.MainTable, c.pergunta, c.retorno);
        EXPECT_EQ(nomes(), c.stored);
        EXPECT_EQ(dialogs.messages.size(), c.pergunta ? 1u : 0u);
        if (c.pergunta) {
            EXPECT_EQ(dialogs.messages[0].text, "Deseja excluir registro?");
        }
        EXPECT_TRUE(dialogs.modalForms.empty()) << "the form is not shown";
        // One true entry is expected only when the delete went through, leaving just "LOTE A";
        // otherwise there is none.
        EXPECT_EQ(lotes.detalhe.commits, std::vector<bool>(c.stored.size() == 1 ? 1 : 0, true));
        EXPECT_FALSE(lotes.MainTable.UpdatesPending());
    }
}

TEST_F(Detail, AFailedDeleteRollsBackAndDropsEveryCachedChange) {
    TF_Lotes lotes;
    lotes.show();
    // Row 1's change is posted into the cache only, and is still unwritten when the delete runs.
    lotes.MainTable.Edit();
    lotes.MainTable.FieldByName("NOME").SetAsString("MUDADO");
    lotes.MainTable.Post();
    lotes.MainTable.Locate("ID_LOTE", 2);
    // another station deleted the row meanwhile: the delete statement touches nothing
    host.engine().execute("DELETE FROM ZELTA_PEC.TESTE_LOTE WHERE ID_LOTE = 2");
    // The delete finds no row, so the whole batch is rolled back. The cached change to row 1 is
    // dropped too, and the deleted row comes back into the list.
    EXPECT_ANY_THROW(lotes.detalhe.ExcluiRegistro(lotes.MainTable, false, ui::mrYes));
    EXPECT_EQ(nomes(), QStringList{"LOTE A"}) << "the other row's change was not written";
    EXPECT_FALSE(lotes.MainTable.UpdatesPending());
    EXPECT_EQ(lotes.MainTable.RecordCount(), 2) << "the deleted row is back in the list";
    EXPECT_FALSE(DataModule_Library->Database1.InTransaction());
    EXPECT_TRUE(lotes.detalhe.commits.empty());
}

TEST_F(Detail, NovoSavesStartsANewRowAndRunsTheShowHandlerAgain) {
    TF_Lotes lotes;
    lotes.show();
    TF_LoteDetalhe& d = lotes.detalhe;
    dialogs.answers = {ui::mrNo};  // the close prompt over the second new row
    dialogs.steps.push_back([&](ui::Form&) {
        type(d.edtNome, "LOTE N1");
        // Insert reaches Novo1, which saves "LOTE N1", appends a new row and runs the show handler
        // a second time.
        key(d, Qt::Key_Insert);  // Novo1 clicks B_Novo
        EXPECT_EQ(d.shows, 2);
        EXPECT_EQ(d.MainTable->State(), data::DataSetState::Insert);
        EXPECT_EQ(d.edtNome->text(), "") << "the show handler prepared the new row";
        d.B_Sair->Click();
    });
    lotes.B_Novo->Click();
    EXPECT_EQ(nomes(), (QStringList{"LOTE A", "LOTE B", "LOTE N1"}));
    // The only prompt comes from leaving the second new row; its id is already set, so the row
    // counts as changed, and the answer No cancels it.
    EXPECT_EQ(dialogs.messages.size(), 1u) << "a new row with an id set counts as changed";
    EXPECT_EQ(lotes.MainTable.State(), data::DataSetState::Browse) << "the second new row is cancelled";
    EXPECT_EQ(lotes.MainTable.RecordCount(), 3);
}

TEST_F(Detail, AnExitHandlerThatRaisesStopsTheSave) {
    TF_Lotes lotes;
    lotes.show();
    TF_LoteDetalhe& d = lotes.detalhe;
    dialogs.steps.push_back([&](ui::Form&) {
        // An OnExit that throws must stop the save before anything is written. Focus stays on the
        // field, and the exception text reaches the error dialog.
        ui::events(d.edtNome).OnExit = [] { throw core::Exception("Nome inválido"); };
        type(d.edtNome, "LOTE Q");
        d.B_Grava->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.ActiveControl(), d.edtNome) << "the field keeps the focus";
        // The handler is removed before Close, or leaving the field would throw again.
        ui::events(d.edtNome).OnExit = nullptr;
        d.Close();
    });
    dialogs.answers = {ui::mrNo};
    lotes.MainTable.Locate("ID_LOTE", 1);
    lotes.B_Altera->Click();
    EXPECT_EQ(errors, QStringList{"Nome inválido"});
    EXPECT_EQ(nomes(), (QStringList{"LOTE A", "LOTE B"}));
    EXPECT_TRUE(d.commits.empty());
}

TEST_F(Detail, TheFocusedDataEditsExitHandlerRunsOnceAfterItsFieldIsWritten) {
    TF_Lotes lotes;
    lotes.show();
    TF_LoteDetalhe& d = lotes.detalhe;
    QStringList seen;  // the field's value at each run of the handler
    dialogs.steps.push_back([&](ui::Form&) {
        // The handler records the field's value each time it runs. Exactly one run, reading "33",
        // shows the save fired it once, after the edit's text was written to the field.
        ui::events(d.edtQuantidade).OnExit = [&] { seen << d.MainTable->FieldByName("QUANTIDADE").AsString(); };
        d.SetFocus(d.edtQuantidade);
        type(d.edtQuantidade, "33");
        key(d, Qt::Key_S, Qt::ControlModifier);
    });
    lotes.MainTable.Locate("ID_LOTE", 1);
    lotes.B_Altera->Click();
    EXPECT_EQ(seen, QStringList{"33"});
    EXPECT_EQ(host.engine().execute("SELECT QUANTIDADE FROM ZELTA_PEC.TESTE_LOTE WHERE ID_LOTE = 1").rows[0][0].toInt(), 33);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// The speed buttons, menu entries and grids as the consult mode finds them.
struct ControlStates {
    std::vector<bool> buttons;  // B_Novo, B_Grava, B_Sair, extra
    std::vector<bool> items;    // Novo1, Grava1, Sair1, Adiciona1
    bool gridReadOnly;
    bool operator==(const ControlStates&) const = default;
};

ControlStates statesOf(TF_LoteDetalhe& d, ui::SpeedButton* extra) {
    // IsEnabled is used for the buttons and Enabled() for the menu items, in the order the field
    // comments give.
    return {{ui::IsEnabled(d.B_Novo), ui::IsEnabled(d.B_Grava), ui::IsEnabled(d.B_Sair), ui::IsEnabled(extra)},
            {d.Novo1->Enabled(), d.Grava1->Enabled(), d.Sair1->Enabled(), d.Adiciona1->Enabled()},
            d.DBGrid1->ReadOnly()};
}

TEST_F(Detail, ConsultModeForAUserWithoutRights) {
    TF_Lotes lotes;
    lotes.show();
    TF_LoteDetalhe& d = lotes.detalhe;
    auto* extra = new ui::SpeedButton("B_Extra", "x", d.ToolBar1);
    // The extra button is switched off beforehand, so the restore can be checked to return it to
    // off rather than on.
    ui::SetEnabled(extra, false);  // off before any consult mode
    const ControlStates before = statesOf(d, extra);
    const ControlStates consult{{false, false, true, false}, {false, false, true, false}, true};

    // Under rights(1, 1, 1), the form opens in consult mode: only Sair stays enabled and the grid
    // is read-only.
    rights(1, 1, 1);
    // twice in a row, then a new record with the rights back
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        dialogs.steps.push_back([&](ui::Form&) {
            EXPECT_EQ(statesOf(d, extra), consult);
            type(d.edtNome, "NAO GRAVA");
            // Grava1 is disabled in this mode, so Ctrl+S neither saves nor closes the form.
            key(d, Qt::Key_S, Qt::ControlModifier);  // Grava1 is off: nothing happens
            EXPECT_TRUE(d.isVisible());
            // Escape from consult mode cancels the row without the close prompt.
            key(d, Qt::Key_Escape);
        });
        lotes.B_Altera->Click();
        EXPECT_TRUE(dialogs.messages.empty()) << "no close prompt";
        EXPECT_EQ(lotes.MainTable.State(), data::DataSetState::Browse) << "the row is cancelled";
        EXPECT_FALSE(lotes.MainTable.UpdatesPending());
    }
    EXPECT_EQ(nomes(), (QStringList{"LOTE A", "LOTE B"}));

    // With rights(0, 0, 0), a new record must find every control as it was in the before snapshot.
    rights(0, 0, 0);
    ControlStates seen{};
    dialogs.steps.push_back([&](ui::Form& f) {
        seen = statesOf(d, extra);
        // The step closes the form with mrCancel; answers holds No in case a close prompt follows.
        f.SetModalResult(ui::mrCancel);
    });
    dialogs.answers = {ui::mrNo};
    lotes.B_Novo->Click();
    EXPECT_EQ(seen, before) << "every control as it was, the one off before still off";
    // The test expects the show handler to have run three times by this point.
    EXPECT_EQ(d.shows, 3) << "the show handler is back";
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(Detail, TheOperationsCheckTheRightsToo) {
    TF_Lotes lotes;
    lotes.show();
    // Under rights(1, 0, 1), NovoRegistro and ExcluiRegistro must both throw before showing the
    // form, changing a row or leaving Browse.
    rights(1, 0, 1);
    EXPECT_THROW(lotes.detalhe.NovoRegistro(lotes.MainTable), core::Exception);
    EXPECT_THROW(lotes.detalhe.ExcluiRegistro(lotes.MainTable, false, ui::mrYes), core::Exception);
    EXPECT_TRUE(dialogs.modalForms.empty());
    EXPECT_EQ(nomes(), (QStringList{"LOTE A", "LOTE B"}));
    EXPECT_EQ(lotes.MainTable.State(), data::DataSetState::Browse);
}

TEST_F(Detail, ConsultaRegistroSwitchesSavingOffAroundTheShow) {
    TF_Lotes lotes;
    lotes.show();
    TF_LoteDetalhe& d = lotes.detalhe;
    // B_Novo is switched off beforehand, so the restore is checked per control: B_Novo must come
    // back off.
    ui::SetEnabled(d.B_Novo, false);
    bool offDuring = false;
    dialogs.steps.push_back([&](ui::Form&) {
        // Read inside the show: both buttons and both menu items are disabled, and the table stays
        // in Browse.
        offDuring = !ui::IsEnabled(d.B_Grava) && !ui::IsEnabled(d.B_Novo) && !d.Grava1->Enabled() && !d.Novo1->Enabled();
        EXPECT_EQ(d.MainTable->State(), data::DataSetState::Browse);
    });
    d.ConsultaRegistro(lotes.MainTable);
    EXPECT_TRUE(offDuring);
    EXPECT_TRUE(ui::IsEnabled(d.B_Grava) && d.Grava1->Enabled() && d.Novo1->Enabled());
    EXPECT_FALSE(ui::IsEnabled(d.B_Novo)) << "each gets its own state back";
}

TEST_F(Detail, AGridsEnterEntryComesBeforeTheEnterRule) {
    TF_Lotes lotes;
    lotes.show();
    TF_LoteDetalhe& d = lotes.detalhe;
    int modifica = 0;
    d.Modifica1->OnClick = [&] { ++modifica; };
    // With PopupMenu2 attached to the grid, Enter on the grid runs Modifica1 once and keeps focus
    // there. Enter on the edit still follows the Enter rule.
    ui::events(d.DBGrid1).PopupMenu = d.PopupMenu2;
    dialogs.steps.push_back([&](ui::Form&) {
        d.SetFocus(d.DBGrid1);
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
        EXPECT_EQ(d.ActiveControl(), d.DBGrid1);
        d.SetFocus(d.edtNome);
        QTest::keyClick(d.edtNome, Qt::Key_Return);
        EXPECT_EQ(d.ActiveControl(), d.edtQuantidade) << "elsewhere Enter moves on";
    });
    dialogs.answers = {ui::mrNo};
    lotes.B_Altera->Click();
    EXPECT_EQ(modifica, 1);
}

}  // namespace

/*
 * Tests the "Transferir D.I.A." button and its transfer screen. It covers refusals without ticks
 * or with slaughtered DIAs, and how a typed receipt or the F3 search picks the target permit. It
 * also covers what confirming moves, and what happens when the move fails. `Transfer` seeds
 * orders, receipts, lots, corrals, permits and DIAs in one host session and collects exceptions
 * into `errors`. `press` starts the button for permit G1, and the steps queued with `onScreen` or
 * `dialogs.steps` run in order as each modal form opens. The last test drives the same button from
 * the permit editor of `GtaFixture`.
 */
#include "tests/tracedlots/lots/gta_fixture.h"
#include "support/host_session.h"

#include "platform/core/exception.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/statement_log.h"
#include "platform/ui/button.h"
#include "platform/ui/guard.h"
#include "platform/ui/scripted_dialogs.h"
#include "tracedlots/framework/C_PesquisaGlobal5.h"
#include "tracedlots/lots/U_LotesRastreadosTransferir.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QComboBox>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using testsupport::HostSession;

// Shown when a typed receipt yields no permit that may receive the DIAs.
const QString kNaoLocalizado = QString::fromUtf8("ATENÇÃO! Recebimento não localizado. Por favor verifique.");
// Shown when confirming with no target permit.
const QString kSemAlvo = QString::fromUtf8("É necessário informar um Recebimento Válido!");
const QString kConcluida = QString::fromUtf8("Transferência concluída!");

// Order 50: receipt 1 holds G1 (the permit on screen, lot 1) and G2 (no lot;
// the receipt's corrals sit in lots 1 and 2), receipt 2 holds G3 (lot 2),
// receipt 3 holds G4 (lot 1, the origin's own). Order 60: receipt 4 with G5.
// G1 holds DIAs 11 to 14; 13 and 14 went through the control point.
struct Transfer : ::testing::Test {
    void SetUp() override {
        host.sync();
        sql("INSERT INTO ZELTA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA) VALUES (50, 1)");
        sql("INSERT INTO ZELTA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA) VALUES (60, 1)");
        for (const auto& [receipt, order] : {std::pair{1, 50}, {2, 50}, {3, 50}, {4, 60}})
            sql(QString("INSERT INTO ZELTA_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO, DATA_EMISSAO) "
                        "VALUES (%1, %2, '2026-12-1%1 00:00:00')").arg(receipt).arg(order));
        // A lot's SEQUENCIA is what the screen lists as "Seq.Lote". For example, G3 in lot 2 shows
        // "Seq.Lote: 8".
        for (const auto& [lot, order, seq] : {std::tuple{1, 50, 7}, {2, 50, 8}, {3, 60, 9}})
            sql(QString("INSERT INTO ZELTA_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, SEQUENCIA) "
                        "VALUES (%1, %2, %3)").arg(lot).arg(order).arg(seq));
        // Item 1 of receipt 1 holds 10 head, split 6 to lot 1 and 4 to lot 2. This is why G2, with
        // no lot of its own, is described with "7, 8".
        sql("INSERT INTO ZELTA_PEC.ITEM_RECEBIMENTO_GADO (ID_ITEM_RECEBIMENTO_GADO, ID_RECEBIMENTO_GADO, QUANTIDADE) "
            "VALUES (1, 1, 10)");
        sql("INSERT INTO ZELTA_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE, ID_ITEM_RECEBIMENTO_GADO, QUANTIDADE) VALUES (1, 1, 6)");
        sql("INSERT INTO ZELTA_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE, ID_ITEM_RECEBIMENTO_GADO, QUANTIDADE) VALUES (2, 1, 4)");
        // The lot is text so that NULL goes into the statement unquoted. NUMERO_GTA is "90"
        // followed by the id, so G3 is 903.
        for (const auto& [gta, receipt, lot] :
             {std::tuple{1, 1, "1"}, {2, 1, "NULL"}, {3, 2, "2"}, {4, 3, "1"}, {5, 4, "3"}})
            sql(QString("INSERT INTO ZELTA_PEC.GTA (ID_GTA, CODIGO_EMPRESA, NUMERO_GTA, ID_RECEBIMENTO_GADO, "
                        "ID_LOTE_ABATE, FECHADO) VALUES (%1, 1, '90%1', %2, %3, 0)").arg(gta).arg(receipt).arg(lot));
        // Numbers are "1055200001000" followed by the id, so DIA 11 is 1055200001000011.
        for (int dia = 11; dia <= 14; ++dia)
            sql(QString("INSERT INTO ZELTA_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA) VALUES (%1, '1055200001000%1', 1)")
                    .arg(dia));
        // the later DIA carries the smaller ear tag: the refusal lists them by tag
        sql("INSERT INTO ZELTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_DIA, NUMERO_BRINCO) "
            "VALUES (1, 13, '1055200001000022')");
        // DIA 14's tag equals DIA 11's number; the refusal lists the tags, not the DIA numbers.
        sql("INSERT INTO ZELTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_DIA, NUMERO_BRINCO) "
            "VALUES (2, 14, '1055200001000011')");
        // Exceptions that reach the UI handler are kept in `errors`; `TearDown` restores the
        // previous handler.
        previousHandler = ui::SetExceptionHandler([this](const std::exception& e) { errors << e.what(); });
    }
    void TearDown() override { ui::SetExceptionHandler(previousHandler); }

    void sql(const QString& text) { host.engine().execute(text); }
    // The permit a DIA currently belongs to; the tests read this after each move.
    int gtaOf(int dia) {
        return host.engine()
            .execute("SELECT ID_GTA FROM ZELTA_PEC.DIA WHERE ID_DIA = " + QString::number(dia))
            .rows.at(0).at(0).toInt();
    }
    std::vector<int> gtas(std::initializer_list<int> dias) {
        std::vector<int> out;
        for (int d : dias) out.push_back(gtaOf(d));
        return out;
    }
    // The button on the permit G1 with these DIAs ticked.
    void press(std::vector<int> ticked) {
        // The origin is always G1 of receipt 1, order 50, lot 1.
        TransferenciaDIA gta;
        gta.idOrdemCompraGado = core::Variant(50.0);
        gta.idRecebimentoGado = core::Variant(1.0);
        gta.idGta = core::Variant(1.0);
        gta.idLoteAbate = core::Variant(1.0);
        // Replaces IN clause 1 with the ticked ids. It returns false for an empty list, which
        // makes the button show its no-selection warning.
        gta.selecionaDIAMarcados = [ticked] {
            LimpaClausulaIn(1);
            for (int id : ticked) InsereClausulaIn(1, core::Variant(id));
            return !ticked.empty();
        };
        // Counts how often the origin's DIA grid is reopened, once per completed move.
        gta.reabreDias = [this] { ++reopened; };
        ui::Guard([&] { b_tranferirClick(&owner, gta); });
    }
    std::vector<QString> texts() const {
        std::vector<QString> out;
        for (const auto& m : dialogs.messages) out.push_back(m.text);
        return out;
    }
    // What the operator does on the transfer screen, one step.
    void onScreen(std::function<void(TF_LotesRastreadosTransferir&)> step) {
        // Each step receives the modal form; the cast throws `std::bad_cast` if the form shown is
        // not the transfer screen.
        dialogs.steps.push_back([step](ui::Form& f) { step(dynamic_cast<TF_LotesRastreadosTransferir&>(f)); });
    }
    // The receipt lookup is checked on Return, with the focus in the edit.
    static void type(TF_LotesRastreadosTransferir& t, const QString& receipt) {
        t.SetFocus(t.edtRecebimento);
        t.edtRecebimento->setText(receipt);
        QTest::keyClick(t.edtRecebimento, Qt::Key_Return);
    }
    static void click(ui::SpeedButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

    HostSession host;
    ui::ScriptedDialogs dialogs;
    QWidget owner;
    QStringList errors;
    int reopened = 0;
    ui::ExceptionHandler previousHandler;
};

TEST_F(Transfer, RefusesWithoutTicksAndWhenATickedDIAWasSlaughtered) {
    // An empty selection only warns.
    press({});
    // Ticked out of order, the refusal still lists the slaughtered tags in tag order: DIA 14's tag
    // before DIA 13's.
    press({11, 14, 12, 13});
    EXPECT_EQ(texts(), (std::vector<QString>{
                           QString::fromUtf8("Não há D.I.A. selecionados para transferência!"),
                           QString::fromUtf8("Atenção, Operação não permitida! D.I.A.(s) ( "
                                             "1055200001000011,1055200001000022 ) já registrado(s) no Ponto de Controle #1"),
                       }));
    for (const auto& m : dialogs.messages) EXPECT_EQ(m.icon, ui::MsgIcon::Warning);
    // Neither refusal opened the transfer screen, and no DIA moved.
    EXPECT_TRUE(dialogs.modalForms.empty());
    EXPECT_EQ(gtas({11, 12, 13, 14}), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Transfer, ATypedReceiptFindsOnlyAPermitOfAnotherReceiptAndLotOfTheOrder) {
    struct Case {
        const char* typed;
        int target;
        const char* description;
    };
    // Only receipt 2 qualifies, through G3 in lot 2 of the same order. Surrounding spaces are
    // trimmed. An empty edit clears the target silently, while every other miss shows
    // kNaoLocalizado.
    const Case cases[] = {
        {"2", 3, "GTA: 903 Seq.Lote: 8"},
        {" 2 ", 3, "GTA: 903 Seq.Lote: 8"},
        {"1", 0, ""},    // the origin's own receipt
        {"3", 0, ""},    // its permit is in the origin's lot
        {"4", 0, ""},    // another order
        {"99", 0, ""},   // no such receipt
        {"2a", 0, ""},   // not a number: not found, no server error
        {"", 0, ""},     // nothing typed: no target, no message
    };
    onScreen([&](TF_LotesRastreadosTransferir& t) {
        EXPECT_EQ(t.windowTitle(), "Transferir D.I.A.");
        EXPECT_EQ(t.txtOrdemCompra->text(), "50");
        EXPECT_EQ(t.B_CONFIRMA->toolTip(), QString::fromUtf8("Confirma Transferência"));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            // Typing "2" first gives each row a target, so a miss must reset `v_idGTA` to 0 and
            // blank the description.
            type(t, "2");  // a target found before, which each row replaces
            dialogs.messages.clear();
            type(t, c.typed);
            EXPECT_EQ(t.v_idGTA, c.target);
            EXPECT_EQ(t.txtRecebimento->text(), c.description);
            // An empty edit is treated like a hit: no message is expected.
            const bool found = c.target != 0 || QString(c.typed).isEmpty();
            EXPECT_EQ(texts(), found ? std::vector<QString>{} : std::vector<QString>{kNaoLocalizado});
        }
    });
    // All the rows run inside one showing of the transfer screen.
    press({11});
    EXPECT_EQ(dialogs.modalForms, (std::vector<QString>{"F_LotesRastreadosTransferir"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(Transfer, TheSearchOffersTheOrdersOtherPermitsAndItsChoiceSurvivesLeavingTheEdit) {
    QStringList offered;
    onScreen([&](TF_LotesRastreadosTransferir& t) {
        t.SetFocus(t.edtRecebimento);
        // F3 opens the search, which runs the second queued step and selects G2.
        QTest::keyClick(t.edtRecebimento, Qt::Key_F3);
        EXPECT_EQ(t.v_idGTA, 2);
        // The edit shows the chosen permit's receipt, 1. A typed "1" would be refused, but the
        // chosen permit is kept.
        EXPECT_EQ(t.edtRecebimento->text(), "1");
        EXPECT_EQ(t.txtRecebimento->text(), "GTA: 902 Seq.Lote: 7, 8");
        // Enter and leaving the edit keep the chosen permit of the origin's own receipt
        QTest::keyClick(t.edtRecebimento, Qt::Key_Return);
        // Leaving the edit must not re-run the receipt lookup against the chosen permit.
        t.SetActiveControl(nullptr);
        EXPECT_EQ(t.v_idGTA, 2);
        click(t.B_CONFIRMA);
    });
    dialogs.steps.push_back([&](ui::Form&) {
        auto& q = F_PesquisaGlobal5->Query;
        // The search opens keyed on "chave", with the first condition.
        EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->currentText(), "chave");
        EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->currentIndex(), 0);
        // Collects every permit offered as "number sequences".
        for (q.First(); !q.Eof(); q.Next())
            offered << q.FieldByName("GTA").AsString() + " " + q.FieldByName("Seq. Lote").AsString();
        // "chave" 2 is G2; B_OK hands it back to the transfer screen.
        ASSERT_TRUE(q.Locate("chave", core::Variant(2)));
        F_PesquisaGlobal5->B_OK->Click();
    });
    press({11, 12});
    offered.sort();
    // G1 itself and G5 of order 60 are left out. G4 is offered even though typing receipt 3 is
    // refused.
    EXPECT_EQ(offered, (QStringList{"902 7, 8", "903 8", "904 7"}));
    EXPECT_EQ(texts(), (std::vector<QString>{kConcluida}));
    // Only the ticked DIAs 11 and 12 move, and the grid is reopened once.
    EXPECT_EQ(gtas({11, 12, 13, 14}), (std::vector<int>{2, 2, 1, 1}));
    EXPECT_EQ(reopened, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(Transfer, ACancelledSearchLeavesTheTargetAsItWas) {
    onScreen([&](TF_LotesRastreadosTransferir& t) {
        type(t, "2");
        // The search is opened from its button, and the second step cancels it.
        click(t.b_recebimento);
        // After the cancel, the earlier target G3 and the typed "2" stay as they were.
        EXPECT_EQ(t.v_idGTA, 3);
        EXPECT_EQ(t.edtRecebimento->text(), "2");
    });
    dialogs.steps.push_back([](ui::Form& f) { f.SetModalResult(ui::mrCancel); });
    press({11});
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Transfer, ConfirmMovesTheTickedDIAsToTheTargetShownAndAgainToANewOne) {
    onScreen([&](TF_LotesRastreadosTransferir& t) {
        click(t.B_CONFIRMA);
        // Confirming with no target warns and puts the focus back in the receipt edit, with
        // nothing moved.
        EXPECT_EQ(texts(), (std::vector<QString>{kSemAlvo}));
        EXPECT_EQ(t.ActiveControl(), t.edtRecebimento);
        EXPECT_EQ(gtas({11, 12}), (std::vector<int>{1, 1}));

        type(t, "2");
        data::StatementLog::instance().clear();
        click(t.B_CONFIRMA);
        // The ticked DIAs 11 and 13 move to G3; the unticked ones stay in G1.
        EXPECT_EQ(gtas({11, 12, 13, 14}), (std::vector<int>{3, 1, 3, 1}));
        // the target is bound, never written into the statement
        const std::vector<QString> log = data::StatementLog::instance().texts();
        ASSERT_TRUE(std::any_of(log.begin(), log.end(), [](const QString& s) { return s.contains("UPDATE ZELTA_PEC.DIA D"); }));
        for (const QString& s : log)
            EXPECT_FALSE(s.contains(QRegularExpression(R"(ID_GTA\s*=\s*3\b)"))) << s.toStdString();
        EXPECT_EQ(reopened, 1);
        // The screen stays open after a move, so the same ticks can be confirmed again.
        EXPECT_TRUE(t.isVisible());

        // typed over the target and confirmed without leaving the edit: the
        // receipt on screen is the one that counts
        t.edtRecebimento->setText("1");
        // Confirm reads the edit itself. Receipt 1 is refused, the target drops to 0, nothing
        // moves and no reopen is counted.
        click(t.B_CONFIRMA);
        EXPECT_EQ(t.v_idGTA, 0);
        EXPECT_EQ(gtas({11, 13}), (std::vector<int>{3, 3}));
        EXPECT_EQ(reopened, 1);

        // the same ticked set moves again to the next target
        sql("UPDATE ZELTA_PEC.GTA SET ID_LOTE_ABATE = 2 WHERE ID_GTA = 4");
        t.edtRecebimento->setText("3");
        click(t.B_CONFIRMA);
        EXPECT_EQ(gtas({11, 12, 13, 14}), (std::vector<int>{4, 1, 4, 1}));
        EXPECT_EQ(reopened, 2);
        // Every outcome shows one message, in this order.
        EXPECT_EQ(texts(), (std::vector<QString>{kSemAlvo, kConcluida, kNaoLocalizado, kConcluida}));
    });
    // the DIAs ticked are 11 and 13: 13's slaughter record is taken away so it may move
    sql("DELETE FROM ZELTA_PEC.REGISTRO_ABATE WHERE ID_DIA = 13");
    // With 13's record gone, nothing ticked is slaughtered, so the button opens the screen.
    press({11, 13});
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

TEST_F(Transfer, AFailingMoveIsNotReportedAsDone) {
    // The trigger aborts every update of the DIA table, so the move fails on the server side.
    ASSERT_EQ(sqlite3_exec(host.engine().handle(),
                           "CREATE TRIGGER RECUSA BEFORE UPDATE ON ZELTA_PEC__DIA BEGIN SELECT RAISE(ABORT, 'recusado'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    onScreen([&](TF_LotesRastreadosTransferir& t) {
        type(t, "2");
        click(t.B_CONFIRMA);
    });
    press({11, 12});
    // The failure reaches the exception handler once. No "concluída" message is shown, the grid is
    // not reopened and both DIAs stay in G1.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(reopened, 0);
    EXPECT_EQ(gtas({11, 12}), (std::vector<int>{1, 1}));
}

// From the permit editor of the demo plant: GTA 1 (receipt 201, DIAs 1 to 6, 1
// and 2 slaughtered) and GTA 2 (receipt 202) are the permits of order 101.
using TransferFromTheEditor = GtaFixture;

TEST_F(TransferFromTheEditor, TheTickedDiasLeaveTheGridForThePermitOfTheReceiptTyped) {
    // Opens demo permit 1 in the editor; the DIA grid is on TabSheet2.
    abre(1, hoje(), 1);
    mostra([&] {
        tela->PageControlGTA->setCurrentWidget(tela->TabSheet2);
        data::Query& dia = tela->Q_Dia;
        // Ticks a grid row by setting its TRANSFERIR field to 1 and posting it.
        auto marca = [&](long long id) {
            ASSERT_TRUE(dia.Locate("ID_DIA", id));
            dia.Edit();
            dia.FieldByName("TRANSFERIR").SetAsFloat(1);
            dia.Post();
        };
        marca(2);
        marca(4);
        // DIA 2 is slaughtered, so this click only shows the refusal with its tag.
        tela->b_tranferir->Click();
        EXPECT_EQ(mensagens().value(0), QString::fromUtf8("Atenção, Operação não permitida! D.I.A.(s) ( "
                                                          "1055200001000022 ) já registrado(s) no Ponto de Controle #1"));

        // Unticks DIA 2 and ticks 5, leaving 4 and 5 to move.
        ASSERT_TRUE(dia.Locate("ID_DIA", 2));
        dia.Edit();
        dia.FieldByName("TRANSFERIR").SetAsFloat(0);
        dia.Post();
        marca(5);
        dialogs.steps.push_back([&](ui::Form& f) {
            auto& t = dynamic_cast<TF_LotesRastreadosTransferir&>(f);
            EXPECT_EQ(t.txtOrdemCompra->text(), "101");
            // Receipt 202 is typed on the transfer screen the editor opened.
            Transfer::type(t, "202");
            EXPECT_EQ(t.txtRecebimento->text(), "GTA: 123457 Seq.Lote: 2");  // its receipt's lots
            QTest::mouseClick(t.B_CONFIRMA, Qt::LeftButton);
        });
        tela->b_tranferir->Click();
        EXPECT_EQ(mensagens().value(1), QString::fromUtf8("Transferência concluída!"));
        // DIAs 4 and 5 are now in GTA 2, and GTA 1 keeps the other four.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ZELTA_PEC.DIA WHERE ID_GTA = 2 AND ID_DIA IN (4, 5)"), 2);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM ZELTA_PEC.DIA WHERE ID_GTA = 1"), 4);
        // The grid is reopened after the move and no longer lists the moved rows.
        EXPECT_EQ(dia.RecordCount(), 4);  // reopened without the two
        EXPECT_FALSE(dia.Locate("ID_DIA", 4));
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

}  // namespace

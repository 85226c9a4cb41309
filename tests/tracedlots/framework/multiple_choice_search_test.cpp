/*
 * Tests TF_PesquisaMultiplaSelecao::Open. Given a select, the dialog shows a check column followed
 * by the query's columns and lets the user search by a chosen column and operator and tick rows.
 * Open returns the first column of the ticked rows, or nullopt when the dialog is cancelled. Each
 * test runs a script from dialogs.onModal while the dialog is modal, then checks the returned list
 * and the SQL that was logged. The helpers key, column, tick and lastSelect come from
 * SearchFixture.
 */
#include "platform/data/statement_log.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/menu.h"
#include "tests/tracedlots/framework/search_fixture.h"
#include "tracedlots/framework/C_PesquisaMultiplaSelecao.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <memory>

namespace {

// The lot's motive choice of the permit screen, as it hands it over.
const QString kMotivos = QStringLiteral(
    "SELECT m.sigla \"Motivo\", m.descricao \"Descrição\" FROM zelta_pec.motivo_desclassificacao m\n"
    "WHERE m.visib_curral = 1\nand nvl(m.ativo,1) = 1");

QStringList items(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

}  // namespace

// The script captures d by reference; d lives until Open returns, which is exactly as long as the
// modal script can run.
struct MultipleChoice : SearchFixture {
    // One dialog per use, without owner, as the permit screen does.
    std::optional<QStringList> open(std::function<void(TF_PesquisaMultiplaSelecao&, ui::Form&)> user,
                                    const QString& sql = kMotivos, const QString& order = {}) {
        auto d = std::make_unique<TF_PesquisaMultiplaSelecao>(nullptr);
        dialogs.onModal = [&](ui::Form& form) { user(*d, form); };
        return d->Open(sql, 1, 2, 3, order);
    }
    // Sets the word directly and presses Return, which is how a search is submitted.
    static void type(TF_PesquisaMultiplaSelecao& d, const QString& word) {
        d.Word_Search->setText(word);
        key(d, Qt::Key_Return);
    }
    // The check column's texts; the tests expect them empty, since a tick is shown as a box.
    static QStringList ticks(const TF_PesquisaMultiplaSelecao& d) { return column(*d.cxGrid1, 0); }
};

// The combo lists only the query's columns and starts on the last one. Searching stays disabled
// until a word is typed. The order argument " Descrição " is trimmed and quoted on the wrapped
// view V in the ORDER BY.
TEST_F(MultipleChoice, TheColumnListStartsOnTheDescriptionAndNeverOffersTheTick) {
    const auto result = open(
        [&](TF_PesquisaMultiplaSelecao& d, ui::Form& form) {
            EXPECT_EQ(form.Caption(), "Pesquisa ");
            EXPECT_EQ(items(d.ComboBox1), QStringList({"Motivo", "Descrição"}));
            EXPECT_EQ(d.ComboBox1->currentText(), "Descrição");
            EXPECT_EQ(d.ComboBox2->currentText(), "Contendo");
            EXPECT_EQ(d.ActiveControl(), d.Word_Search);
            EXPECT_TRUE(ui::IsVisible(d.Panel1));
            EXPECT_FALSE(d.B_Localiza->isEnabled());
            ASSERT_EQ(d.cxGrid1->ColumnCount(), 3);
            EXPECT_EQ(d.cxGrid1->Columns(0).Kind(), ui::ColumnKind::Check);
            EXPECT_EQ(d.cxGrid1->Columns(0).Caption(), "");
            EXPECT_EQ(d.cxGrid1->Columns(2).Caption(), "Descrição");
            EXPECT_TRUE(d.cxGrid1->Columns(1).ReadOnly());
            // ordered by the description, the motive without one last
            EXPECT_EQ(column(*d.cxGrid1, 1), QStringList({"BR", "FE", "TB", "SD"}));
            d.Word_Search->setText("x");
            EXPECT_TRUE(d.B_Localiza->isEnabled());
            key(form, Qt::Key_Escape);
        },
        kMotivos, " Descrição ");
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(lastSelect("SELECT 0 SEL").endsWith("ORDER BY V.\"Descrição\"\n"));
}

// Ticks rows 3 and 0, ticks and unticks row 2, then ticks the current row with Space. The result
// follows the grid's row order, not the order of the clicks, and the statement log holds only
// SELECTs, so ticking writes nothing.
TEST_F(MultipleChoice, OkReturnsTheTickedRowsInTheGridsOrderAndNothingReachesTheDatabase) {
    data::StatementLog::instance().clear();
    const auto result = open([&](TF_PesquisaMultiplaSelecao& d, ui::Form& form) {
        tick(*d.cxGrid1, 3, true);
        tick(*d.cxGrid1, 0, true);
        tick(*d.cxGrid1, 2, true);
        tick(*d.cxGrid1, 2, false);
        EXPECT_EQ(ticks(d), QStringList({"", "", "", ""})) << "a tick shows as a box, not a text";
        EXPECT_EQ(d.QueryConsulta.FieldByName("SEL").AsInteger(), 0);  // the row clicked last
        d.SetFocus(d.cxGrid1);
        d.QueryConsulta.SetRecNo(2);
        d.cxGrid1->SetSelectedIndex(0);
        key(form, Qt::Key_Space);  // the keyboard ticks the current row
        EXPECT_EQ(d.QueryConsulta.FieldByName("SEL").AsInteger(), 1);
        key(form, Qt::Key_Return);
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, QStringList({"TB", "BR", "SD"}));
    for (const QString& text : data::StatementLog::instance().texts())
        EXPECT_TRUE(text.startsWith("SELECT")) << text.toStdString();
}

// Every way of cancelling gives nullopt, even after all rows are ticked; OK with nothing ticked
// gives an empty list, not nullopt.
TEST_F(MultipleChoice, CancelGivesNoListAndOkWithNothingTickedAnEmptyOne) {
    struct Case {
        const char* name;
        std::function<void(TF_PesquisaMultiplaSelecao&, ui::Form&)> user;
        std::optional<QStringList> expected;
    };
    const Case cases[] = {
        {"Esc", [](auto&, ui::Form& form) { key(form, Qt::Key_Escape); }, std::nullopt},
        {"the cancel button", [](auto& d, ui::Form&) { d.B_Cancela->Click(); }, std::nullopt},
        {"the close box", [](auto&, ui::Form& form) { form.Close(); }, std::nullopt},
        {"OK, nothing ticked", [](auto& d, ui::Form&) { d.B_OK->Click(); }, QStringList()},
        {"ticked, then cancelled",
         [](auto& d, ui::Form&) {
             d.b_SelecionarTodos->Click();
             d.B_Cancela->Click();
         },
         std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(open(c.user), c.expected) << c.name;
}

// With a single row, OK returns it even though it is unticked. A search with exactly one hit sets
// mrOk at once and returns that row.
TEST_F(MultipleChoice, TheOnlyRowIsReturnedUntickedAndASearchWithOneHitConfirmsAtOnce) {
    const QString one = "SELECT m.sigla \"Motivo\", m.descricao \"Descrição\" FROM zelta_pec.motivo_desclassificacao m "
                        "WHERE m.sigla = 'FE'";
    EXPECT_EQ(open([](auto& d, ui::Form&) { d.B_OK->Click(); }, one), QStringList({"FE"}));

    const auto result = open([&](TF_PesquisaMultiplaSelecao& d, ui::Form& form) {
        d.b_SelecionarTodos->Click();
        type(d, "aftosa");
        EXPECT_EQ(form.ModalResult(), ui::mrOk);
    });
    EXPECT_EQ(result, QStringList({"FE"}));
}

// Select all walks the records but restores record 3. Inverting twice restores the ticks. The
// search "ose" finds two rows, so the dialog stays open with the focus in the word and record 1
// current. The search wraps the caller's query as V and filters with Upper(column) LIKE
// :PESQUISA_VALOR. After the search, inverting ticks every row again; the rows are then all
// cleared and row 1 is ticked, so OK returns BR.
TEST_F(MultipleChoice, ASearchDropsTheTicksAndSeveralHitsLeaveTheWordFocused) {
    const auto result = open([&](TF_PesquisaMultiplaSelecao& d, ui::Form& form) {
        d.QueryConsulta.SetRecNo(3);
        d.b_SelecionarTodos->Click();
        EXPECT_EQ(d.QueryConsulta.RecNo(), 3);  // the walk comes back to the user's row
        d.b_InverterSelecao->Click();
        d.b_InverterSelecao->Click();
        EXPECT_EQ(d.QueryConsulta.FieldByName("SEL").AsInteger(), 1);
        type(d, "ose");  // TUBERCULOSE, BRUCELOSE
        EXPECT_EQ(form.ModalResult(), ui::mrNone);
        EXPECT_EQ(d.ActiveControl(), d.Word_Search);
        EXPECT_EQ(d.QueryConsulta.RecordCount(), 2);
        EXPECT_EQ(d.QueryConsulta.RecNo(), 1);
        const QString sql = lastSelect("SELECT 0 SEL");
        EXPECT_TRUE(sql.contains(")) V\n/* Clausula WHERE */\nWHERE Upper(\"Descrição\") LIKE :PESQUISA_VALOR\n"))
            << sql.toStdString();
        d.b_InverterSelecao->Click();  // the ticks the search dropped come back as ticks
        d.b_DesmarcarTodos->Click();
        tick(*d.cxGrid1, 1, true);
        d.B_OK->Click();
    });
    EXPECT_EQ(result, QStringList({"BR"}));
}

// Enter and F3 both search with an empty word, even though B_Localiza is disabled. Contendo and
// Iniciado return 3 rows, not 4, because the motive without a description cannot match LIKE.
TEST_F(MultipleChoice, AnEmptyWordStillSearches) {
    struct Case {
        const char* operador;
        int rows;
    };
    const Case cases[] = {{"Contendo", 3}, {"Iniciado", 3}, {"=", 0}, {"<>", 0}};
    for (const Case& c : cases) {
        open([&](TF_PesquisaMultiplaSelecao& d, ui::Form& form) {
            d.ComboBox2->setCurrentText(c.operador);
            key(form, Qt::Key_Return);  // Enter in the word, with B_Localiza disabled
            EXPECT_EQ(d.QueryConsulta.RecordCount(), c.rows) << c.operador;
            key(form, Qt::Key_F3);
            EXPECT_EQ(d.QueryConsulta.RecordCount(), c.rows) << c.operador;
            key(form, Qt::Key_Escape);
        });
    }
}

// Nine caller columns are accepted and OK returns the single row's first value. A tenth column, or
// a column that does not exist, throws from Open before any modal form is shown, so the count of
// modal forms stays the same.
TEST_F(MultipleChoice, NineColumnsOfTheCallerAreTheMostTheGridShows) {
    const QString nine = "SELECT 1 A, 2 B, 3 C, 4 D, 5 E, 6 F, 7 G, 8 H, 9 I FROM DUAL";
    EXPECT_EQ(open([](auto& d, ui::Form&) { d.B_OK->Click(); }, nine), QStringList({"1"}));
    const auto shown = dialogs.modalForms.size();
    try {
        open([](auto&, ui::Form&) {}, "SELECT 1 A, 2 B, 3 C, 4 D, 5 E, 6 F, 7 G, 8 H, 9 I, 10 J FROM DUAL");
        ADD_FAILURE() << "a tenth column was taken";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QString::fromUtf8("A pesquisa de múltipla seleção mostra no máximo 9 colunas; a consulta tem 10."));
    }
    EXPECT_EQ(dialogs.modalForms.size(), shown);
    EXPECT_ANY_THROW(open([](auto&, ui::Form&) {}, "SELECT NADA FROM zelta_pec.motivo_desclassificacao"));
    EXPECT_EQ(dialogs.modalForms.size(), shown);
}

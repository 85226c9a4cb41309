/*
 * Drives the report search dialog end to end against a fixture of five motive rows. Each test sets
 * the dialog's search record (statement, result column, multiple-choice flag, status column) and
 * then scripts the modal run through dialogs.onModal, which presses keys, ticks rows and clicks
 * buttons while the form is up. Afterwards it checks the list Open returns and how the record was
 * reset. Helpers read back what a user would see: the column chooser's items, the grid's visible
 * titles and the SIGLA of each row in view. lastSelect pulls the wrapping SELECT from the
 * statement log so the generated SQL can be inspected.
 */
#include "platform/core/exception.h"
#include "platform/data/statement_log.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/library_fixture.h"
#include "tracepoint/frame/C_PesquisaGlobal7Report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Three plain columns with no tick column and no status column, so single choice applies and
// neither extra panel shows.
const QString kMotivos = QStringLiteral("SELECT CODIGO, SIGLA, DESCRICAO FROM ZELTA_PEC.MOTIVO_DESCLASSIFICACAO ORDER BY CODIGO");
// Carries an ATIVO column, which turns on the status filter; that column is then neither offered
// nor shown.
const QString kMotivosComSituacao =
    QStringLiteral("SELECT SIGLA, DESCRICAO, ATIVO FROM ZELTA_PEC.MOTIVO_DESCLASSIFICACAO ORDER BY CODIGO");
// The leading "0 SEL" column is the tick column that multiple choice requires; without it column
// building throws.
const QString kMotivosMarcaveis =
    QStringLiteral("SELECT 0 SEL, SIGLA, DESCRICAO FROM ZELTA_PEC.MOTIVO_DESCLASSIFICACAO ORDER BY CODIGO");

// Lists the chooser's items in order, so tests can check which columns are searchable.
QStringList offered(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

// The titles of the columns shown, each the title of its own field.
QStringList shownColumns(const ui::DBGrid* grid) {
    QStringList titles;
    for (int i = 0; i < grid->ColumnCount(); ++i) {
        const ui::GridColumn& c = grid->Columns(i);
        // Hidden columns, such as the status column, are skipped so that only what the user sees
        // is compared.
        if (!c.Visible()) continue;
        // A failure here fails the calling test, so every use of shownColumns also checks that no
        // title was renamed.
        EXPECT_EQ(c.Caption(), c.FieldName());
        titles << c.Caption();
    }
    return titles;
}

QStringList siglas(const data::Query& rows) {
    QStringList values;
    // Walks the query's view rather than its full result, so word searches and status filters show
    // in the list; the column is found by the SIGLA field's index.
    for (int r = 0; r < rows.viewCount(); ++r) values << rows.viewValue(r, rows.FieldByName("SIGLA").Index()).toString();
    return values;
}

class ReportSearchDialog7Test : public ::testing::Test {
protected:
    // Connects the fixture's library before taking the dialog, so each test starts with a live
    // connection.
    void SetUp() override {
        lib.connect();
        d = F_PesquisaGlobal7Report;
    }

    // Sends the key to the focused control when there is one, otherwise to the form itself.
    void key(Qt::Key k) {
        QWidget* target = d->ActiveControl();
        QTest::keyClick(target ? target : static_cast<QWidget*>(d), k);
    }
    // Focus goes to the word box first, so Return runs a word search instead of confirming from
    // the grid.
    void search(const QString& word) {
        d->SetFocus(d->Word_Search);
        d->Word_Search->setText(word);
        key(Qt::Key_Return);
    }
    // RecNo is one-based: with kMotivos, row 3 is SEXO and row 5 has CODIGO 5. Return in the
    // focused grid then confirms that row.
    void confirmRow(int recNo) {
        d->cdsMain.SetRecNo(recNo);
        d->SetFocus(d->cxGrid1);
        key(Qt::Key_Return);
    }
    // The user's tick in the grid's tick column.
    void tick(int row) {
        QAbstractItemModel* m = d->cxGrid1->model();
        // Sets the check state through the model as a click would; a second tick on the same row
        // leaves it ticked rather than clearing it.
        m->setData(m->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    }
    // Scans newest first for the statement that wraps the caller's SELECT, and returns an empty
    // string if none was logged.
    QString lastSelect() const {
        const auto texts = data::StatementLog::instance().texts();
        for (auto it = texts.rbegin(); it != texts.rend(); ++it)
            if (it->startsWith("SELECT T.*  FROM (")) return *it;
        return {};
    }

    // The seeded rows in CODIGO order are IDADE, RACA, SEXO, BRINCO and GTA; SEXO and GTA are the
    // inactive ones.
    testsupport::LibraryFixture lib{{"tests/tracepoint/frame/fixtures/report_motives.sql"}};
    // Records every modal form and message box and runs onModal while a form is modal; tests count
    // both lists.
    ui::ScriptedDialogs dialogs;
    TF_PesquisaGlobal7Report* d = nullptr;
};

}  // namespace

// Open keeps its refusals to itself; their texts are read here.
struct ReportSearchDialogProbe {
    // MontaSqlBase must run first because the columns come from the query it opens. The guard
    // closes that query even when montaColunas throws, so the next Open starts from a closed
    // query.
    static void MontaColunas(TF_PesquisaGlobalReportBase& d, bool multipla) {
        const auto fecha = qScopeGuard([&d] { d.query.Close(); });
        d.MontaSqlBase();
        d.montaColunas(multipla);
    }
};

// ResultField indexes the statement's columns from zero: 1 is SIGLA, so confirming row 3 returns
// SEXO, and 0 with row 5 returns the CODIGO "5". The chooser starts on its second item, SIGLA.
TEST_F(ReportSearchDialog7Test, SingleChoiceReturnsThePublicResultColumnOfTheCurrentRowAndResetsTheRecord) {
    d->ResultField = 1;
    d->parametrosPesquisa.Sql = kMotivos;
    dialogs.onModal = [&](ui::Form&) {
        EXPECT_EQ(offered(d->ComboBox1), QStringList({"CODIGO", "SIGLA", "DESCRICAO"}));
        EXPECT_EQ(d->ComboBox1->currentText(), "SIGLA");
        EXPECT_EQ(d->ComboBox2->currentText(), "Contendo");
        EXPECT_EQ(d->ActiveControl(), d->Word_Search);
        EXPECT_FALSE(ui::IsVisible(d->pnlAtivo));
        EXPECT_FALSE(ui::IsVisible(d->pnlMultiplasSelecao));
        EXPECT_EQ(shownColumns(d->cxGrid1), QStringList({"CODIGO", "SIGLA", "DESCRICAO"}));
        EXPECT_EQ(d->cdsMain.RecordCount(), 5);
        confirmRow(3);
    };
    EXPECT_EQ(d->Open(), QStringList{"SEXO"});
    // Open clears the statement but leaves the dialog's own ResultField alone, and it closes the
    // dataset.
    EXPECT_TRUE(d->parametrosPesquisa.Sql.isEmpty());
    EXPECT_EQ(d->ResultField, 1);  // the caller's, kept
    EXPECT_FALSE(d->cdsMain.Active());

    d->ResultField = 0;
    d->parametrosPesquisa.Sql = kMotivos;
    dialogs.onModal = [&](ui::Form&) { confirmRow(5); };
    EXPECT_EQ(d->Open(), QStringList{"5"});
}

// A word search for "a" matches three siglas and keeps the form open on the first; "rac" matches
// only RACA, which confirms.
TEST_F(ReportSearchDialog7Test, AWordSearchWithOneHitConfirmsAndSeveralStayOnTheFirst) {
    d->ResultField = 1;
    d->parametrosPesquisa.Sql = kMotivos;
    dialogs.onModal = [&](ui::Form& form) {
        search("a");
        EXPECT_EQ(form.ModalResult(), ui::mrNone);
        EXPECT_EQ(siglas(d->cdsMain), QStringList({"IDADE", "RACA", "GTA"}));
        EXPECT_EQ(d->cdsMain.RecNo(), 1);
        EXPECT_EQ(d->ActiveControl(), d->Word_Search);
        // Clearing the log means lastSelect finds only the statement built by the second search.
        data::StatementLog::instance().clear();
        search("rac");
    };
    EXPECT_EQ(d->Open(), QStringList{"RACA"});
    const QString sql = lastSelect();
    // The search runs on the chosen column with Upper and a bound parameter, and the typed word
    // never appears in the SQL text.
    EXPECT_TRUE(sql.contains("WHERE Upper(\"SIGLA\") LIKE :PESQUISA_VALOR")) << sql.toStdString();
    EXPECT_FALSE(sql.contains("RAC"));
}

// A status column starts with only Active ticked, so two of the five rows are hidden.
TEST_F(ReportSearchDialog7Test, TheStatusFilterNarrowsThePaintsAndNeverConfirmsFromABox) {
    d->parametrosPesquisa.Sql = kMotivosComSituacao;  // "ATIVO" in the text turns it on
    dialogs.onModal = [&](ui::Form& form) {
        EXPECT_TRUE(ui::IsVisible(d->pnlAtivo));
        EXPECT_TRUE(d->chkAtivos->isChecked());
        EXPECT_FALSE(d->chkInativos->isChecked());
        EXPECT_EQ(offered(d->ComboBox1), QStringList({"SIGLA", "DESCRICAO"}));
        EXPECT_EQ(shownColumns(d->cxGrid1), QStringList({"SIGLA", "DESCRICAO"}));
        EXPECT_EQ(siglas(d->cdsMain), QStringList({"IDADE", "RACA", "BRINCO"}));
        // Active alone appends ATIVO = 1 at the end of the wrapping statement.
        EXPECT_TRUE(lastSelect().endsWith(" AND \"ATIVO\" = 1 \n")) << lastSelect().toStdString();

        d->chkInativos->setChecked(true);  // both: no status condition
        EXPECT_EQ(d->cdsMain.RecordCount(), 5);
        const QAbstractItemModel* m = d->cxGrid1->model();
        auto ink = [&](int row) { return m->data(m->index(row, 0), Qt::ForegroundRole).value<QColor>(); };
        // The current row is painted white on navy; other rows are painted black when active and
        // red when inactive.
        d->cdsMain.SetRecNo(1);
        EXPECT_EQ(ink(0), QColor(Qt::white));
        EXPECT_EQ(m->data(m->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(10, 36, 106));
        EXPECT_EQ(ink(1), QColor(Qt::black));  // RACA, active
        EXPECT_EQ(ink(2), QColor(Qt::red));    // SEXO, inactive

        d->ComboBox1->setCurrentText("SIGLA");
        search("a");  // IDADE, RACA, GTA
        // Unticking Active re-runs the last word search with ATIVO = 0, leaving only GTA. A single
        // row reached through a box does not close the form.
        d->chkAtivos->setChecked(false);  // GTA alone, only shown
        EXPECT_EQ(siglas(d->cdsMain), QStringList({"GTA"}));
        EXPECT_EQ(form.ModalResult(), ui::mrNone);
        EXPECT_TRUE(lastSelect().endsWith(" AND \"ATIVO\" = 0 \n"));

        // With neither box ticked, the user gets an information message and the rows stay as they
        // were.
        d->chkInativos->setChecked(false);  // neither box: told, not searched
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Information);
        EXPECT_EQ(siglas(d->cdsMain), QStringList({"GTA"}));

        d->chkInativos->setChecked(true);
        // The same single row, reached this time by a word search, confirms and returns GTA.
        search("a");  // the same single row, reached by a word search, confirms
    };
    EXPECT_EQ(d->Open(), QStringList{"GTA"});
}

TEST_F(ReportSearchDialog7Test, TheStatusColumnIsTheResultsOwnWhereverItStands) {
    struct Case {
        const char* name;
        QString sql;
        QString nomeCampoAtivo;
        bool filter;
        QStringList shown;
        QStringList rows;
    };
    // The first case shows that a quoted literal containing the word triggers no filter. The
    // second shows that nomeCampoAtivo matches the alias "Situacao" regardless of case and hides
    // that column wherever it stands.
    const Case cases[] = {
        {"a literal holding the word, no such column: no filter",
         "SELECT SIGLA, DESCRICAO FROM ZELTA_PEC.MOTIVO_DESCLASSIFICACAO WHERE DESCRICAO <> 'INATIVO' ORDER BY CODIGO",
         "", false, {"SIGLA", "DESCRICAO"}, {"IDADE", "RACA", "SEXO", "BRINCO", "GTA"}},
        {"the caller's column, in the middle and spelt by an alias",
         "SELECT SIGLA, ATIVO \"Situacao\", DESCRICAO FROM ZELTA_PEC.MOTIVO_DESCLASSIFICACAO ORDER BY CODIGO",
         "SITUACAO", true, {"SIGLA", "DESCRICAO"}, {"IDADE", "RACA", "BRINCO"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d->parametrosPesquisa.Sql = c.sql;
        d->parametrosPesquisa.nomeCampoAtivo = c.nomeCampoAtivo;
        dialogs.onModal = [&](ui::Form&) {
            EXPECT_EQ(ui::IsVisible(d->pnlAtivo), c.filter);
            EXPECT_EQ(shownColumns(d->cxGrid1), c.shown);
            EXPECT_EQ(siglas(d->cdsMain), c.rows);
            EXPECT_TRUE(dialogs.messages.empty());
        };
        // onModal confirms nothing, so Open returns no list.
        EXPECT_FALSE(d->Open());
    }
}

// A first result of a single row confirms without user input, with or without ticks. The form is
// still counted as shown both times, and the multiple-choice flag is reset afterwards.
TEST_F(ReportSearchDialog7Test, AFirstResultOfOneRowConfirmsAtOnceTickedOrNot) {
    const QString umaLinha = " FROM ZELTA_PEC.MOTIVO_DESCLASSIFICACAO WHERE CODIGO = 4";
    d->ResultField = 0;
    d->parametrosPesquisa.Sql = "SELECT SIGLA, DESCRICAO" + umaLinha;
    EXPECT_EQ(d->Open(), QStringList{"BRINCO"});
    d->parametrosPesquisa.Sql = "SELECT 0 SEL, SIGLA, DESCRICAO" + umaLinha;
    d->parametrosPesquisa.utilizaMultiplasSelecao = true;
    EXPECT_EQ(d->Open(), QStringList{"BRINCO"});
    EXPECT_EQ(dialogs.modalForms.size(), 2u);
    EXPECT_FALSE(d->parametrosPesquisa.utilizaMultiplasSelecao);
}

// With a tick column, SEL is neither offered nor given a caption. The chooser's second item is now
// DESCRICAO, and ResultField counts from the column after SEL.
TEST_F(ReportSearchDialog7Test, MultipleChoiceReturnsTheTickedRowsInTheirOrder) {
    d->ResultField = 0;
    d->parametrosPesquisa.Sql = kMotivosMarcaveis;
    d->parametrosPesquisa.utilizaMultiplasSelecao = true;
    dialogs.onModal = [&](ui::Form&) {
        EXPECT_TRUE(ui::IsVisible(d->pnlMultiplasSelecao));
        EXPECT_EQ(offered(d->ComboBox1), QStringList({"SIGLA", "DESCRICAO"}));
        EXPECT_EQ(d->ComboBox1->currentText(), "DESCRICAO");
        ASSERT_EQ(d->cxGrid1->ColumnCount(), 3);
        EXPECT_EQ(d->cxGrid1->Columns(0).Kind(), ui::ColumnKind::Check);
        EXPECT_TRUE(d->cxGrid1->Columns(0).Caption().isEmpty());

        // Select all and invert leave the cursor where it was. Model rows are zero-based, so ticks
        // on 1, 3 and 4 are RACA, BRINCO and GTA, and they are returned in row order.
        d->cdsMain.SetRecNo(2);
        d->b_SelecionarTodos->Click();
        for (int r = 0; r < 5; ++r) EXPECT_TRUE(d->cxGrid1->Columns(0).IsChecked(r)) << r;
        EXPECT_EQ(d->cdsMain.RecNo(), 2);
        d->b_InverterSelecao->Click();
        for (int r = 0; r < 5; ++r) EXPECT_FALSE(d->cxGrid1->Columns(0).IsChecked(r)) << r;
        tick(1);
        tick(3);
        tick(4);
        d->cdsMain.SetRecNo(5);
        // Two inversions cancel out, restoring the three ticks.
        d->b_InverterSelecao->Click();
        EXPECT_EQ(d->cdsMain.RecNo(), 5);
        d->b_InverterSelecao->Click();
        tick(4);  // already ticked: stays
        d->B_OK->Click();
    };
    EXPECT_EQ(d->Open(), QStringList({"RACA", "BRINCO", "GTA"}));

    // With a tick column, ResultField 1 is DESCRICAO, so the texts of IDADE and SEXO come back.
    d->ResultField = 1;
    d->parametrosPesquisa.Sql = kMotivosMarcaveis;
    d->parametrosPesquisa.utilizaMultiplasSelecao = true;
    dialogs.onModal = [&](ui::Form&) {
        tick(0);
        d->cdsMain.SetRecNo(3);
        d->cxGrid1->OnDblClick();  // ticks the row under the cursor and confirms
    };
    EXPECT_EQ(d->Open(), QStringList({"IDADE ACIMA DO LIMITE", "SEXO DIVERGENTE"}));

    d->parametrosPesquisa.Sql = kMotivosMarcaveis;
    d->parametrosPesquisa.utilizaMultiplasSelecao = true;
    dialogs.onModal = [&](ui::Form&) {
        d->b_SelecionarTodos->Click();
        // A new search discards the ticks and finds nothing, so OK returns an empty list.
        search("zzz");  // a new search discards the ticks, and finds nothing
        d->B_OK->Click();
    };
    EXPECT_EQ(d->Open(), QStringList());
}

TEST_F(ReportSearchDialog7Test, CancelAndFailuresReturnNoListAndResetTheRecord) {
    d->parametrosPesquisa.Sql = kMotivosMarcaveis;
    d->parametrosPesquisa.utilizaMultiplasSelecao = true;
    d->parametrosPesquisa.nomeCampoAtivo = "ATIVO";
    d->parametrosPesquisa.DefaultField = 1;
    // Escape cancels, and the record returns to its defaults: ResultField 1, DefaultField 2,
    // DefaultOperator 3, word-search style, with the statement and flags cleared.
    dialogs.onModal = [&](ui::Form&) { key(Qt::Key_Escape); };
    EXPECT_FALSE(d->Open());
    const TParametrosPesquisa& p = d->parametrosPesquisa;
    EXPECT_TRUE(p.Sql.isEmpty());
    EXPECT_FALSE(p.utilizaMultiplasSelecao);
    EXPECT_TRUE(p.nomeCampoAtivo.isEmpty());
    EXPECT_EQ(p.ResultField.toInt(), 1);
    EXPECT_EQ(p.DefaultField.toInt(), 2);
    EXPECT_EQ(p.DefaultOperator.toInt(), 3);
    EXPECT_EQ(p.Style, pgWordSearch);

    d->parametrosPesquisa.Sql = kMotivos;
    dialogs.onModal = [&](ui::Form& form) { form.Close(); };  // the close box
    EXPECT_FALSE(d->Open());
    EXPECT_TRUE(d->parametrosPesquisa.Sql.isEmpty());
    // The form count is taken here so the next three refusals can be shown to open no form and
    // raise no message.
    const std::size_t shown = dialogs.modalForms.size();

    EXPECT_FALSE(d->Open());  // the default record: an empty statement, silently refused
    d->parametrosPesquisa.Sql = "SELECT NADA FROM ZELTA_PEC.MOTIVO_DESCLASSIFICACAO";
    d->parametrosPesquisa.utilizaMultiplasSelecao = true;
    EXPECT_FALSE(d->Open());
    // The multiple-choice flag is reset even when Open fails on an unknown column.
    EXPECT_FALSE(d->parametrosPesquisa.utilizaMultiplasSelecao);
    d->parametrosPesquisa.Sql = kMotivos;  // multiple choice without its tick column
    d->parametrosPesquisa.utilizaMultiplasSelecao = true;
    EXPECT_FALSE(d->Open());
    EXPECT_EQ(dialogs.modalForms.size(), shown);
    EXPECT_TRUE(dialogs.messages.empty());

    // With ResultField 7, past the statement's columns, OK yields nothing.
    d->ResultField = 7;  // past the statement's columns: nothing rather than a part
    d->parametrosPesquisa.Sql = kMotivos;
    dialogs.onModal = [&](ui::Form&) { d->B_OK->Click(); };
    EXPECT_FALSE(d->Open());
    EXPECT_TRUE(d->parametrosPesquisa.Sql.isEmpty());
}

// Calls column building directly so the refusal's exception text can be checked.
TEST_F(ReportSearchDialog7Test, AMultipleChoiceWithoutItsTickColumnIsRefusedInPortuguese) {
    d->parametrosPesquisa.Sql = kMotivos;
    try {
        ReportSearchDialogProbe::MontaColunas(*d, true);
        ADD_FAILURE() << "a multiple choice without SEL was taken";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("A seleção múltipla precisa de uma coluna SEL na consulta."));
    }
    d->parametrosPesquisa.Sql = kMotivosMarcaveis;
    EXPECT_NO_THROW(ReportSearchDialogProbe::MontaColunas(*d, true));
}

// With a single column, the chooser falls back to that column, and a word search with one hit
// confirms.
TEST_F(ReportSearchDialog7Test, AOneColumnStatementSearchesItsColumnWithTheDefaultRecord) {
    d->parametrosPesquisa.Sql = "SELECT SIGLA FROM ZELTA_PEC.MOTIVO_DESCLASSIFICACAO ORDER BY CODIGO";
    dialogs.onModal = [&](ui::Form&) {
        EXPECT_EQ(d->ComboBox1->currentText(), "SIGLA");
        EXPECT_EQ(d->cdsMain.RecordCount(), 5);
        search("brin");
    };
    EXPECT_EQ(d->Open(), QStringList{"BRINCO"});
    EXPECT_TRUE(dialogs.messages.empty());
}

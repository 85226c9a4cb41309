/*
 * Tests the report search dialog F_PesquisaGlobal5Report against five disqualification motives.
 * Each test sets the dialog's parametrosPesquisa fields and installs an onModal script on
 * ScriptedDialogs. That script plays the user while the dialog is modal. The test then calls Open
 * and compares the returned list. Before each test the fixture syncs the host session, inserts the
 * motives and takes the dialog from its global. The search and tick helpers drive the word box and
 * the grid's check column the way key presses and clicks do, so the dialog reacts as it would to a
 * user.
 */
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/host_session.h"
#include "tracedlots/framework/C_PesquisaGlobal5Report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Rows come back in CODIGO order: IDADE, RACA, SEXO, BRINCO, GTA. ResultField counts the three
// selected columns from one, so 1 is CODIGO and 3 is DESCRICAO.
const QString kMotivos = QStringLiteral("SELECT CODIGO, SIGLA, DESCRICAO FROM ZELTA_PEC.MOTIVO_DESCLASSIFICACAO ORDER BY CODIGO");

// Five motives: IDADE, RACA and BRINCO active, SEXO and GTA inactive.
void addMotives(testsupport::HostSession& host) {
    // The field order here differs from the INSERT column list. This is harmless because each
    // value is bound by name below.
    struct Motivo {
        const char* sigla;
        const char* descricao;
        int codigo;
        int ativo;
    };
    const Motivo motivos[] = {{"IDADE", "IDADE ACIMA DO LIMITE", 1, 1}, {"RACA", "RACA NAO HABILITADA", 2, 1},
                              {"SEXO", "SEXO DIVERGENTE", 3, 0},        {"BRINCO", "BRINCO ILEGIVEL", 4, 1},
                              {"GTA", "GTA VENCIDA", 5, 0}};
    // Each motive becomes one INSERT with named parameters :s, :d, :c and :a, so a new entry only
    // needs a line in the array.
    for (const Motivo& m : motivos)
        host.engine().execute("INSERT INTO ZELTA_PEC.MOTIVO_DESCLASSIFICACAO (SIGLA, DESCRICAO, CODIGO, ATIVO) "
                              "VALUES (:s, :d, :c, :a)",
                              {{"s", m.sigla}, {"d", m.descricao}, {"c", m.codigo}, {"a", m.ativo}});
}

class ReportSearchDialog5Test : public ::testing::Test {
protected:
    // The motives go in after host.sync(), and d is read from the global only afterwards, so each
    // test drives the dialog object that exists once the session is up.
    void SetUp() override {
        host.sync();
        addMotives(host);
        d = F_PesquisaGlobal5Report;
    }

    // The tests expect Return in the word box to run the search: RecordCount changes straight
    // after this call.
    void search(const QString& word) {
        d->SetFocus(d->Word_Search);
        d->Word_Search->setText(word);
        QTest::keyClick(d->Word_Search, Qt::Key_Return);
    }
    // Setting Qt::Checked on column 0 of the row through the model is what ticking the row's box
    // does.
    void tick(int row) {
        QAbstractItemModel* m = d->cxGrid1->model();
        m->setData(m->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    }

    testsupport::HostSession host;
    ui::ScriptedDialogs dialogs;
    // d points at the library's global dialog; the fixture never deletes it.
    TF_PesquisaGlobal5Report* d = nullptr;
};

}  // namespace

// Both cases pick record 2, RACA (code 2). Column 1 of that row gives "2" and column 3 gives its
// description.
TEST_F(ReportSearchDialog5Test, SingleChoiceReturnsTheRecordsResultColumnCountedFromOne) {
    struct Case {
        int resultField;
        QString expected;
    };
    for (const Case& c : {Case{1, "2"}, Case{3, "RACA NAO HABILITADA"}}) {
        SCOPED_TRACE(c.resultField);
        // Sql and ResultField are set again on every pass before Open, as the last test also does
        // before its second show.
        d->parametrosPesquisa.Sql = kMotivos;
        d->parametrosPesquisa.ResultField = c.resultField;
        // The script runs while the dialog is modal. It moves the query to the second record and
        // clicks OK, which ends the modal show with that record chosen.
        dialogs.onModal = [&](ui::Form&) {
            d->Query.SetRecNo(2);
            d->B_OK->Click();
        };
        EXPECT_EQ(d->Open(), QStringList{c.expected});
        // Even in the pass that set 3, ResultField reads 1 after Open, so a later caller that sets
        // no field starts from the first column.
        EXPECT_EQ(d->parametrosPesquisa.ResultField.toInt(), 1);
    }
}

TEST_F(ReportSearchDialog5Test, MultipleChoiceReturnsTheResultColumnOfTheTickedRows) {
    // The SEL column of zeros gives the grid its check column. The query has no ATIVO column, so
    // all five motives are listed and row 4 is GTA even though GTA is inactive.
    d->parametrosPesquisa.Sql =
        "SELECT 0 SEL, SIGLA, DESCRICAO FROM ZELTA_PEC.MOTIVO_DESCLASSIFICACAO ORDER BY CODIGO";
    d->parametrosPesquisa.utilizaMultiplasSelecao = true;
    // The expected values are descriptions, the third SQL column. So in multiple choice,
    // ResultField 2 counts the columns after the SEL check column.
    d->parametrosPesquisa.ResultField = 2;
    dialogs.onModal = [&](ui::Form&) {
        // Rows 0 and 4 are IDADE and GTA. The results come in row order.
        tick(0);
        tick(4);
        d->B_OK->Click();
    };
    EXPECT_EQ(d->Open(), QStringList({"IDADE ACIMA DO LIMITE", "GTA VENCIDA"}));
}

TEST_F(ReportSearchDialog5Test, AStatusChangeThatLeavesOneRowConfirmsIt) {
    // With an ATIVO column in the query, the Ativos and Inativos boxes filter the rows the search
    // shows.
    d->parametrosPesquisa.Sql =
        "SELECT SIGLA, DESCRICAO, ATIVO FROM ZELTA_PEC.MOTIVO_DESCLASSIFICACAO ORDER BY CODIGO";
    dialogs.onModal = [&](ui::Form& form) {
        d->ComboBox1->setCurrentText("SIGLA");
        search("a");  // IDADE and RACA among the active
        EXPECT_EQ(d->Query.RecordCount(), 2);
        d->chkInativos->setChecked(true);  // and GTA: still open, on the first
        EXPECT_EQ(d->Query.RecordCount(), 3);
        // Three rows leave the dialog modal: a status change ends the show only when exactly one
        // row is left.
        EXPECT_EQ(form.ModalResult(), ui::mrNone);
        d->chkAtivos->setChecked(false);  // GTA alone
    };
    EXPECT_EQ(d->Open(), QStringList{"GTA"});
    // Reaching the single row through the boxes shows no message box.
    EXPECT_TRUE(dialogs.messages.empty());
}

// Showing again clears "Inativos" left ticked, and that search's several rows end
// only that search: the show still puts the focus in the word and searches.
TEST_F(ReportSearchDialog5Test, AShowWhoseBoxSearchFindsSeveralRowsGoesOn) {
    // Both shows use the same query; the first is only there to leave state behind for the second.
    const QString sql = "SELECT SIGLA, DESCRICAO, ATIVO FROM ZELTA_PEC.MOTIVO_DESCLASSIFICACAO ORDER BY CODIGO";
    d->parametrosPesquisa.Sql = sql;
    dialogs.onModal = [&](ui::Form& form) {
        // Focus is moved to the grid and Inativos is ticked before closing, so the second show can
        // be checked for resetting both.
        d->SetFocus(d->cxGrid1);
        d->chkInativos->setChecked(true);
        form.Close();
    };
    // Closing the form without OK makes Open return an empty result.
    EXPECT_FALSE(d->Open());
    d->parametrosPesquisa.Sql = sql;
    // With DefaultField set, the second show already searches on display: 3 rows are the active
    // motives IDADE, RACA and BRINCO.
    d->parametrosPesquisa.DefaultField = 1;
    dialogs.onModal = [&](ui::Form&) {
        EXPECT_FALSE(d->chkInativos->isChecked());
        EXPECT_EQ(d->ActiveControl(), d->Word_Search);
        EXPECT_EQ(d->Query.RecordCount(), 3);
        // "brinco" matches one row, and a search left with one row ends the dialog with BRINCO.
        search("brinco");
    };
    EXPECT_EQ(d->Open(), QStringList{"BRINCO"});
}

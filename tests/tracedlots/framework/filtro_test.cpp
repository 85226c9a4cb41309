/*
 * Tests the criteria builder MontaCriterio and the TF_FiltroGlobal2 dialog. MontaCriterio takes a
 * statement's lines, the criteria rows (connector, field, operator, two values) and the field
 * types. It returns the statement with a WHERE marker and one line per row, every value bound as a
 * :CRITERIOn parameter, plus Invalido and DataInvalida flags for input caught before anything
 * runs. The Filtro fixture creates a three-row lote_f table and a list query over it. run() types
 * rows into the dialog's Q_Criterio from the modal hook and presses OK or Cancel. The tests then
 * read the list's SQL, its rows and the statement log, including the test statement guarded by 1 =
 * 0.
 */
#include "platform/core/format.h"
#include "platform/data/query.h"
#include "platform/data/statement_log.h"
#include "platform/ui/button.h"
#include "platform/ui/db_choices.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/tracedlots/framework/lots_forms.h"
#include "support/host_session.h"
#include "tracedlots/framework/C_FiltroGlobal2.h"

#include <deque>
#include <gtest/gtest.h>

namespace {

// A bind as "NAME kind value", so a text "7" and a number 7 differ.
QString bindText(const QString& name, const core::Variant& v) {
    return QString("%1 %2 %3").arg(name).arg(int(v.type())).arg(v.toString());
}

// Holds bind texts written as name and value pairs, so an expectation compares against bindsOf's
// output with plain QStringList equality.
struct Binds : QStringList {
    Binds() = default;
    Binds(std::initializer_list<std::pair<QString, core::Variant>> binds) {
        for (const auto& [name, value] : binds) append(bindText(name, value));
    }
};

Binds bindsOf(const std::vector<data::Bind>& binds) {
    Binds out;
    for (const auto& b : binds) out.append(bindText(b.name, b.value));
    return out;
}

// The field types of the query by uppercase name. A field missing from this map makes a row
// Invalido.
const std::map<QString, TipoCampo> campos = {
    {"NUMERO_GTA", TipoCampo::Texto}, {"LOCAL", TipoCampo::Texto},
    {"DATA_ABATE", TipoCampo::Data}, {"QTDE", TipoCampo::Numero}};

const QStringList base = {"select numero_gta, local, data_abate, qtde", "from lote_f"};

TEST(MontaCriterio, RowsBecomeCriteriaLinesWithEveryValueAPlaceholder) {
    const auto day = [](int d, int m, int y) { return core::Variant::dateTime(core::encodeDate(y, m, d)); };
    struct Case {
        const char* what;
        std::vector<CriterioLinha> rows;
        QStringList criteria;  // the lines after "WHERE "
        Binds binds;
    };
    // Traced from the cases: values are trimmed before wrapping, so CONTENDO " 12 " gives "%12%",
    // INICIADO gives "A%" and FINALIZADO gives "%B". Numbers are bound as doubles, so "7" becomes
    // 7.0. The first row's connector is dropped even when it is OU. Bind names follow the row
    // position: after a NULO row, which has no bind, the next bind is still CRITERIO2. ENTRE adds
    // a second bind with "_2", and DENTRO numbers its elements "_1", "_2" and so on.
    const Case cases[] = {
        {"a text field containing a value", {{"", "NUMERO_GTA", "CONTENDO", " 12 ", ""}},
         {"  \"NUMERO_GTA\" LIKE :CRITERIO1"}, {{"CRITERIO1", "%12%"}}},
        {"OU gives OR, E gives AND, the first row has no connector",
         {{"OU", "LOCAL", "INICIADO", "A", ""}, {"OU", "LOCAL", "FINALIZADO", "B", ""}, {"E", "QTDE", "MAIOR IGUAL", "1.5", ""}},
         {"  \"LOCAL\" LIKE :CRITERIO1", "OR  \"LOCAL\" LIKE :CRITERIO2", "AND  \"QTDE\" >= :CRITERIO3"},
         {{"CRITERIO1", "A%"}, {"CRITERIO2", "%B"}, {"CRITERIO3", 1.5}}},
        {"ENTRE on a date binds two dates", {{"E", "DATA_ABATE", "ENTRE", "01/02/2020", "31/12/2020"}},
         {"  \"DATA_ABATE\" BETWEEN :CRITERIO1 AND :CRITERIO1_2"},
         {{"CRITERIO1", day(1, 2, 2020)}, {"CRITERIO1_2", day(31, 12, 2020)}}},
        {"DENTRO: trimmed elements, one pair of quotes dropped", {{"E", "NUMERO_GTA", "DENTRO", " 'A1', B2 ,''C''", ""}},
         {"  \"NUMERO_GTA\" IN (:CRITERIO1_1, :CRITERIO1_2, :CRITERIO1_3)"},
         {{"CRITERIO1_1", "A1"}, {"CRITERIO1_2", "B2"}, {"CRITERIO1_3", "'C'"}}},
        {"NULO ignores both values, IGUAL the second",
         {{"E", "LOCAL", "NULO", "x", "y"}, {"E", "QTDE", "IGUAL", "7", "9"}},
         {"  \"LOCAL\" IS NULL ", "AND  \"QTDE\" = :CRITERIO2"}, {{"CRITERIO2", 7.0}}},
        {"a quote in a value is only a value", {{"E", "LOCAL", "IGUAL", "OLHO D'AGUA", ""}},
         {"  \"LOCAL\" = :CRITERIO1"}, {{"CRITERIO1", "OLHO D'AGUA"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CriterioMontado m = MontaCriterio(base, c.rows, campos);
        // Each criterion line is its connector, or nothing for the first row, followed by two
        // blanks.
        EXPECT_EQ(m.Linhas, (base + QStringList{"/* Clausula WHERE */", "WHERE "} + c.criteria));
        EXPECT_EQ(bindsOf(m.Binds), c.binds);
        EXPECT_FALSE(m.Invalido);
        EXPECT_FALSE(m.DataInvalida);
    }
}

// Traced from the cases: a bad or LIKE-wrapped date sets only DataInvalida. A comma decimal, a
// blank list, an unknown field name or an unknown operator sets only Invalido.
TEST(MontaCriterio, WhatTheDatabaseWouldRefuseIsCaughtBeforeItRuns) {
    struct Case {
        const char* what;
        CriterioLinha row;
        bool invalido, dataInvalida;
    };
    const Case cases[] = {
        {"no such day", {"", "DATA_ABATE", "IGUAL", "31/02/2020", ""}, false, true},
        {"a LIKE on a date puts a percent into it", {"", "DATA_ABATE", "INICIADO", "01/02/2020", ""}, false, true},
        {"a decimal comma is no number", {"", "QTDE", "IGUAL", "1,5", ""}, true, false},
        {"an empty list", {"", "QTDE", "DENTRO", "  ", ""}, true, false},
        {"a field the query does not have", {"", "QTDE\" OR 1=1 --", "IGUAL", "1", ""}, true, false},
        {"an operator not in the list", {"", "QTDE", "; DROP", "1", ""}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CriterioMontado m = MontaCriterio(base, {c.row}, campos);
        EXPECT_EQ(m.Invalido, c.invalido);
        EXPECT_EQ(m.DataInvalida, c.dataInvalida);
    }
}

TEST(MontaCriterio, ReapplyingReplacesTheOldCriteriaAndLeavesTheOrderByOut) {
    const QStringList filtered = base + QStringList{"/* Clausula WHERE */", "WHERE ", "  \"QTDE\" = :CRITERIO1",
                                                    "/* Clausula ORDER BY */", "ORDER BY \"LOCAL\""};
    // The old WHERE section and the ORDER BY section are both missing from Linhas. With no rows at
    // all, the base lines come back unchanged.
    const CriterioMontado m = MontaCriterio(filtered, {{"", "LOCAL", "NULO", "", ""}}, campos);
    EXPECT_EQ(m.Linhas, (base + QStringList{"/* Clausula WHERE */", "WHERE ", "  \"LOCAL\" IS NULL "}));
    EXPECT_EQ(MontaCriterio(filtered, {}, campos).Linhas, base);
}

// The dialog over a small list on the host's database; the user's rows are typed in the modal hook.
class Filtro : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test creates lote_f afresh. The three rows have quantities 10, 20 and 30, and only
        // X-9 has a null LOCAL.
        host.sync();
        host.engine().execute("create table lote_f (numero_gta varchar2(20), local varchar2(40), data_abate date, qtde number(5))");
        host.engine().execute("insert into lote_f values ('GTA-120', 'OLHO D''AGUA', '2020-03-01 00:00:00', 10)");
        host.engine().execute("insert into lote_f values ('GTA-300', 'SERRA', '2021-05-01 00:00:00', 20)");
        host.engine().execute("insert into lote_f values ('X-9', NULL, '2020-07-01 00:00:00', 30)");
        list.Name = "MainTable";
        list.SetDatabaseName("Data_Base");
        list.SQL = {"select numero_gta, local, data_abate, qtde", "from lote_f",
                    "/* Clausula ORDER BY */", "ORDER BY qtde"};
        list.Open();
        dialog.Q_Criterio.Open();
        // Cleared so that each test sees only the statements its own filter runs.
        data::StatementLog::instance().clear();
    }

    // Runs the dialog with these rows typed and the given button.
    void run(const std::vector<CriterioLinha>& rows, bool ok = true) {
        dialogs.onModal = [&](ui::Form&) {
            data::Query& q = dialog.Q_Criterio;
            while (!q.IsEmpty()) q.Delete();
            for (const CriterioLinha& r : rows) {
                q.Append();
                q.FieldByName("CONECTOR").SetAsString(r.Conector);
                q.FieldByName("CAMPO").SetAsString(r.Campo);
                q.FieldByName("OPERADOR").SetAsString(r.Operador);
                q.FieldByName("VALOR1").SetAsString(r.Valor1);
                q.FieldByName("VALOR2").SetAsString(r.Valor2);
            }
            (ok ? dialog.B_OK : dialog.B_Cancela)->Click();
        };
        // Filtro shows the dialog modally, and the hook above fills it and closes it.
        dialog.Filtro(list);
    }

    QStringList gtas() {
        QStringList out;
        for (list.First(); !list.Eof(); list.Next()) out << list.FieldByName("NUMERO_GTA").AsString();
        return out;
    }

    // The statement the test ran: the one ending in the no-row guard.
    data::LoggedStatement testRun() {
        // Returns the first logged statement naming lote_f that contains "1 = 0", or an empty
        // entry when there is none.
        for (const auto& e : data::StatementLog::instance().entries())
            if (e.sql.contains("1 = 0") && e.sql.contains("lote_f")) return e;
        return {};
    }

    testsupport::HostSession host;
    ui::ScriptedDialogs dialogs;
    data::Query list;
    TF_FiltroGlobal2 dialog;
};

TEST_F(Filtro, RowsRewriteTheStatementAndTheirValuesAreBound) {
    run({{"", "NUMERO_GTA", "CONTENDO", "12", ""}, {"OU", "LOCAL", "IGUAL", "OLHO D'AGUA", ""}});
    // Both criteria match only GTA-120. The list reopens with the binds attached and with its
    // ORDER BY line back after the criteria. ParametersValues stays empty, and the field combo box
    // offers the four fields.
    EXPECT_TRUE(dialog.OK);
    EXPECT_EQ(list.SQL.lines(), (QStringList{"select numero_gta, local, data_abate, qtde", "from lote_f",
                                             "/* Clausula WHERE */", "WHERE ", "  \"NUMERO_GTA\" LIKE :CRITERIO1",
                                             "OR  \"LOCAL\" = :CRITERIO2", "/* Clausula ORDER BY */", "ORDER BY qtde"}));
    EXPECT_EQ(gtas(), QStringList{"GTA-120"});
    const auto entries = data::StatementLog::instance().entries();
    ASSERT_FALSE(entries.empty());
    const auto& opened = entries.back();
    EXPECT_TRUE(opened.sql.contains("ORDER BY qtde"));
    EXPECT_EQ(bindsOf(opened.binds), (Binds{{"CRITERIO1", "%12%"}, {"CRITERIO2", "OLHO D'AGUA"}}));
    EXPECT_TRUE(dialog.ParametersValues.empty());
    EXPECT_EQ(dialog.DBComboBox1->count(), 4);
}

// The test statement must fetch no row even though every row matches the ORs, so the guard cannot
// be one more OR term.
TEST_F(Filtro, TheTestFetchesNoRowWhateverTheConnectors) {
    // Every row matches the OR; the guard must still hold over the whole criteria.
    run({{"", "QTDE", "MAIOR", "0", ""}, {"OU", "LOCAL", "NULO", "", ""}, {"OU", "NUMERO_GTA", "NULO", "", ""}});
    ASSERT_TRUE(dialog.OK);
    const auto test = testRun();
    ASSERT_FALSE(test.sql.isEmpty());
    EXPECT_TRUE(test.error.isEmpty()) << test.error.toStdString();
    EXPECT_EQ(test.rowsAffected, 0);
    EXPECT_FALSE(test.sql.contains("ORDER BY"));
    EXPECT_EQ(gtas().size(), 3);

    data::StatementLog::instance().clear();
    run({});
    // With no rows, the test statement ends directly in "WHERE 1 = 0".
    EXPECT_TRUE(testRun().sql.trimmed().endsWith("WHERE 1 = 0")) << testRun().sql.toStdString();
    EXPECT_EQ(testRun().rowsAffected, 0);
}

TEST_F(Filtro, AnInvalidDateStopsWithItsMessageAndChangesNothing) {
    const QStringList before = list.SQL.lines();
    // 31/02 is caught before any statement runs, so the log stays empty and the list is untouched.
    run({{"", "DATA_ABATE", "ENTRE", "01/02/2020", "31/02/2020"}});
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Data Inválida!\n\rFormato válido : DD/MM/AAAA");
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Error);
    EXPECT_FALSE(dialog.OK);
    EXPECT_EQ(list.SQL.lines(), before);
    EXPECT_TRUE(list.Active());
    EXPECT_TRUE(data::StatementLog::instance().entries().empty());

    dialogs.messages.clear();
    run({{"", "DATA_ABATE", "ENTRE", "01/02/2020", "31/12/2020"}});
    EXPECT_TRUE(dialogs.messages.empty());
    // The range 01/02 to 31/12/2020 covers GTA-120 (March 2020) and X-9 (July 2020), but not
    // GTA-300 (2021).
    EXPECT_EQ(gtas(), (QStringList{"GTA-120", "X-9"}));
}

TEST_F(Filtro, ARejectedCriterionIsReportedAndTheListKeepsItsStatementAndRow) {
    list.Last();
    const QStringList before = list.SQL.lines();
    // A non-number for QTDE and an empty DENTRO list each give one message, with the statement and
    // the current row kept as they were.
    for (const CriterioLinha& row : {CriterioLinha{"", "QTDE", "IGUAL", "dez", ""}, CriterioLinha{"", "QTDE", "DENTRO", "", ""}}) {
        dialogs.messages.clear();
        run({row});
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, "Erro no Critério de Seleção!");
        EXPECT_FALSE(dialog.OK);
        EXPECT_EQ(list.SQL.lines(), before);
        EXPECT_EQ(list.RecNo(), 3);
    }
}

TEST_F(Filtro, AllRowsDeletedRestoresTheUnfilteredStatement) {
    // Only GTA-120 has a quantity under 15.
    run({{"", "QTDE", "MENOR", "15", ""}});
    EXPECT_EQ(gtas(), QStringList{"GTA-120"});
    run({});
    EXPECT_TRUE(dialog.OK);
    EXPECT_EQ(list.SQL.lines(), (QStringList{"select numero_gta, local, data_abate, qtde", "from lote_f",
                                             "/* Clausula ORDER BY */", "ORDER BY qtde"}));
    EXPECT_EQ(gtas(), (QStringList{"GTA-120", "GTA-300", "X-9"}));
}

TEST_F(Filtro, CancelLeavesEverythingAsItWas) {
    const QStringList before = list.SQL.lines();
    data::StatementLog::instance().clear();
    // A cancel runs no statement at all, not even the test one.
    run({{"", "QTDE", "MENOR", "15", ""}}, false);
    EXPECT_FALSE(dialog.OK);
    EXPECT_EQ(list.SQL.lines(), before);
    EXPECT_TRUE(data::StatementLog::instance().entries().empty());
}

TEST_F(Filtro, ANewRowStartsWithAndEqualsAndTheFirstField) {
    dialogs.onModal = [&](ui::Form&) {
        dialog.Q_Criterio.Append();
        EXPECT_EQ(dialog.Q_Criterio.FieldByName("CONECTOR").AsString(), "E");
        EXPECT_EQ(dialog.Q_Criterio.FieldByName("OPERADOR").AsString(), "IGUAL");
        EXPECT_EQ(dialog.Q_Criterio.FieldByName("CAMPO").AsString(), "NUMERO_GTA");
        dialog.Q_Criterio.FieldByName("VALOR2").SetAsString("x");
        // With the default IGUAL operator, the click on the second value field makes it read-only.
        // Switching to NULO then clears VALOR2.
        dialog.DBEdit2Click();
        EXPECT_TRUE(dialog.DBEdit2->isReadOnly());
        dialog.DBComboBox2->setCurrentText("NULO");
        dialog.DBComboBox2Change();
        EXPECT_TRUE(dialog.Q_Criterio.FieldByName("VALOR2").IsNull());
        dialog.B_Cancela->Click();
    };
    dialog.Filtro(list);
    // CampoDefault records the first field the dialog offered.
    EXPECT_EQ(dialog.CampoDefault, "NUMERO_GTA");
}

using BrowseFilter = LotsFixture;

TEST_F(BrowseFilter, TheBrowseHandsItsCriteriaToTheDialogAndKeepsThoseApplied) {
    std::vector<int> seen;  // the rows the dialog opened with, use by use
    std::deque<bool> oks = {true, false, true};
    // The first use adds NOME ending in "B" and confirms it. The second appends a row and cancels.
    // The third confirms what it was given.
    dialogs.onModal = [&](ui::Form& form) {
        auto& d = dynamic_cast<TF_FiltroGlobal2&>(form);
        seen.push_back(d.Q_Criterio.RecordCount());
        if (seen.size() == 1) {
            d.Q_Criterio.Append();
            d.Q_Criterio.FieldByName("CAMPO").SetAsString("NOME");
            d.Q_Criterio.FieldByName("OPERADOR").SetAsString("FINALIZADO");
            d.Q_Criterio.FieldByName("VALOR1").SetAsString("B");
        } else if (seen.size() == 2) {
            d.Q_Criterio.Append();  // typed, then cancelled: not kept
        }
        (oks.front() ? d.B_OK : d.B_Cancela)->Click();
        oks.pop_front();
    };
    TF_Lotes f;
    f.show();
    f.B_Filtro->Click();
    ASSERT_EQ(f.MainTable.RecordCount(), 1);
    EXPECT_EQ(f.MainTable.FieldByName("NOME").AsString(), "LOTE B");
    EXPECT_EQ(f.Q_Criterio_Filtro2.RecordCount(), 1);
    f.B_Filtro->Click();
    EXPECT_EQ(f.Q_Criterio_Filtro2.RecordCount(), 1);
    EXPECT_EQ(f.MainTable.RecordCount(), 1);
    f.B_Filtro->Click();
    // The screen hands over the one confirmed row on each later use, and the row appended in the
    // cancelled use is not kept.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(f.MainTable.RecordCount(), 1);
    // The screen's reference to the dialog is cleared after each use.
    EXPECT_EQ(f.F_FiltroGlobal2, nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

}  // namespace

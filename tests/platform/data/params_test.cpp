/*
 * Tests how a Query finds :name parameters in its SQL text, binds their values and reports misuse.
 * parameterNames is checked on bare strings. The fixture tests run statements on a fresh database
 * built from lots.sql: they set values through ParamByName before Open or ExecSQL, then read
 * results through FieldByName, the StatementLog's last entry or a row count. Misuse raises
 * data::Error, whose message names the query or the parameter, field or database at fault.
 */
#include "platform/core/format.h"
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "platform/data/statement_log.h"
#include "tests/platform/data/data_fixture.h"

#include <gtest/gtest.h>

namespace {

// Joins with commas, so an empty list compares equal to an empty expected string.
QString joined(const std::vector<QString>& names) {
    QStringList l;
    for (const auto& n : names) l << n;
    return l.join(",");
}

}  // namespace

TEST(ParameterNames, ReadFromTheStatementText) {
    struct Case { const char* sql; const char* names; };
    // A name follows a single colon. Colons inside quoted text, double-quoted identifiers or
    // comments start no parameter, and neither do a doubled '::' or the ':=' of an assignment. A
    // doubled quote inside a literal does not end the literal.
    const Case cases[] = {
        {"SELECT * FROM T WHERE A = :A AND B = :b", "A,b"},
        {"SELECT * FROM T WHERE A = :1", "1"},
        {"SELECT * FROM T WHERE A = :X OR B = :x", "X,x"},                      // repeats stay in the list
        {"SELECT ':NOT' FROM T WHERE A = :YES", "YES"},                         // literal
        {"SELECT \"A:B\" FROM T -- :COMMENTED\n WHERE A = :A", "A"},            // quoted name, line comment
        {"SELECT 1 FROM T /* WHERE D = ::DATA and :GONE */ WHERE X = :X", "X"},  // block comment
        {"SELECT TO_CHAR(D, 'HH24:MI') FROM T WHERE D = :DATA_ABATE", "DATA_ABATE"},
        {"SELECT A::B FROM T", ""},                                             // "::" a literal colon
        {"BEGIN X := :VALOR; END;", "VALOR"},                                    // ":=" an assignment
        {"SELECT 'it''s :no' FROM T WHERE A=:A1", "A1"},
    };
    for (const auto& c : cases) EXPECT_EQ(joined(data::parameterNames(c.sql)), QString(c.names)) << c.sql;
}

class ParamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        datatest::openOn(conn, datatest::makeDatabase(dir, {"lots.sql"}));
    }
    // Declared before conn, so members are destroyed in reverse and the temporary directory
    // outlives the connection.
    testsupport::TempDir dir;
    data::Connection conn;
};

// qtde and QTDE name one parameter, so ParamCount is 2 and the one value set through QTDE fills
// both places.
TEST_F(ParamsTest, NamesMatchWithoutRegardToCaseAndARepeatTakesOneValue) {
    data::Query q(conn);
    q.SQL = {"SELECT COUNT(*) N FROM LOTE ", " WHERE QTDE >= :qtde AND (QTDE <= :QTDE + 5 OR ID_LOTE = :Id)"};
    EXPECT_EQ(q.ParamCount(), 2);
    q.ParamByName("QTDE").SetAsInteger(20);
    q.ParamByName("id").SetAsFloat(99);
    q.Open();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 1);  // 20 only: 30 > 20 + 5
}

TEST_F(ParamsTest, NumberedNameAndEmptyTextBindsNull) {
    data::Query q(conn);
    q.SQL = {"SELECT NUMERO FROM LOTE WHERE ID_LOTE = :1"};
    // A numbered parameter is looked up by its digits as text.
    q.ParamByName("1").SetAsInteger(2);
    q.Open();
    EXPECT_EQ(q.FieldByName("NUMERO").AsString(), "L-002");

    data::Query u(conn);
    u.SQL = {"UPDATE LOTE SET OBS = :OBS WHERE ID_LOTE = :ID"};
    // An empty string binds NULL, so row 2 joins the 2 rows with OBS null that
    // UnsetParametersAreNull counts, giving 3.
    u.ParamByName("OBS").SetAsString("");
    u.ParamByName("ID").SetAsInteger(2);
    u.ExecSQL();
    EXPECT_EQ(u.RowsAffected(), 1);
    EXPECT_EQ(datatest::countRows(conn.DatabaseName, "SELECT COUNT(*) FROM LOTE WHERE OBS IS NULL"), 3);
}

TEST_F(ParamsTest, ValuesAreBoundInTheirOwnKinds) {
    data::Query q(conn);
    q.SQL = {"SELECT COUNT(*) N FROM LOTE WHERE DATA_ABATE = :DATA_ABATE AND PESO > :PESO AND NUMERO <> :NUMERO"};
    q.ParamByName("DATA_ABATE").SetAsDate(core::encodeDateTime(2024, 3, 5, 15, 30, 0));  // the day only
    q.ParamByName("PESO").SetAsFloat(5000.5);
    q.ParamByName("NUMERO").SetValue(core::Variant("X"));
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);

    // The log keeps the binds of the last statement in parameter order; their kinds show that
    // SetAsDate binds a DateTime and SetAsFloat a Double.
    const auto last = data::StatementLog::instance().entries().back();
    ASSERT_EQ(last.binds.size(), 3u);
    EXPECT_EQ(last.binds[0].value.type(), core::VarType::DateTime);
    EXPECT_EQ(last.binds[1].value.type(), core::VarType::Double);
}

TEST_F(ParamsTest, UnsetParametersAreNull) {
    data::Query q(conn);
    // NADA is never set, so it binds NULL and ':NADA IS NULL' holds on every row, leaving the
    // count at the 2 rows with OBS null.
    q.SQL = {"SELECT COUNT(*) N FROM LOTE WHERE OBS IS NULL AND :NADA IS NULL"};
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 2);
}

TEST_F(ParamsTest, ValuesSurviveAChangeOfTheStatementText) {
    data::Query q(conn);
    q.SQL = {"SELECT NUMERO FROM LOTE WHERE ID_LOTE = :ID"};
    q.ParamByName("ID").SetAsInteger(3);
    q.Open();
    EXPECT_EQ(q.FieldByName("NUMERO").AsString(), "L-003");
    // Adding a line reparses the parameters; ID keeps its 3, and only the new QTDE needs a value.
    q.SQL.Add("AND QTDE = :QTDE");
    q.ParamByName("QTDE").SetAsInteger(30);
    q.Open();  // the text changed while open: it reopens with the kept value of ID
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("NUMERO").AsString(), "L-003");
}

TEST_F(ParamsTest, AStatementGivenAsAWholeListReplacesThePreviousOne) {
    // two lists made apart both start at the same count of changes
    const auto porId = [] { return data::StringList{"SELECT NUMERO FROM LOTE WHERE ID_LOTE = :ID"}; };
    const auto porNumero = [] { return data::StringList{"SELECT ID_LOTE FROM LOTE WHERE NUMERO = :NUMERO"}; };
    data::Query q(conn);
    q.SQL = porId();
    q.ParamByName("ID").SetAsInteger(3);
    q.Open();
    EXPECT_EQ(q.FieldByName("NUMERO").AsString(), "L-003");
    q.Close();
    q.SQL = porNumero();
    q.ParamByName("NUMERO").SetAsString("L-003");
    q.Open();
    EXPECT_EQ(q.FieldByName("ID_LOTE").AsInteger(), 3);
}

TEST_F(ParamsTest, MisuseRaisesNamingWhatFailed) {
    data::Query q(conn);
    // The Name prefixes the not-found messages below.
    q.Name = "Q_Lote";
    q.SQL = {"SELECT * FROM LOTE WHERE ID_LOTE = :ID_LOTE"};

    try {
        q.ParamByName("ID_LOTEX");
        FAIL() << "no error";
    } catch (const data::Error& e) {
        EXPECT_EQ(e.message(), "Q_Lote: Parameter 'ID_LOTEX' not found");
    }

    q.ParamByName("ID_LOTE").SetAsInteger(1);
    // The failure comes only at Open, when the text cannot be bound as an integer; the message
    // names the parameter and the query stays inactive.
    q.ParamByName("ID_LOTE").SetValue(core::Variant("abc"));  // keeps its integer type
    try {
        q.Open();
        FAIL() << "no error";
    } catch (const data::Error& e) {
        EXPECT_TRUE(e.message().contains("ID_LOTE")) << e.message().toStdString();
    }
    EXPECT_FALSE(q.Active());

    // A boolean value is refused at Open as well.
    q.ParamByName("ID_LOTE").SetValue(core::Variant(true));
    EXPECT_THROW(q.Open(), data::Error);

    q.ParamByName("ID_LOTE").SetAsInteger(1);
    q.Open();
    try {
        q.FieldByName("NOPE");
        FAIL() << "no error";
    } catch (const data::Error& e) {
        EXPECT_EQ(e.message(), "Q_Lote: Field 'NOPE' not found");
    }
    // FindField returns nullptr where FieldByName throws, and matches without regard to case.
    EXPECT_EQ(q.FindField("nope"), nullptr);
    EXPECT_NE(q.FindField("numero"), nullptr);
}

// Open needs a statement that returns rows. A query with neither a Connection nor a database name
// fails, and with an unknown name the error names it.
TEST_F(ParamsTest, OpenOfAStatementWithoutRowsAndAQueryWithoutConnection) {
    data::Query q(conn);
    q.SQL = {"UPDATE LOTE SET QTDE = QTDE WHERE 1 = 0"};
    EXPECT_THROW(q.Open(), data::Error);

    data::Query lonely;
    lonely.SQL = {"SELECT 1 FROM LOTE"};
    EXPECT_THROW(lonely.Open(), data::Error);
    lonely.SetDatabaseName("NO_SUCH_BASE");
    try {
        lonely.Open();
        FAIL() << "no error";
    } catch (const data::Error& e) {
        EXPECT_TRUE(e.message().contains("NO_SUCH_BASE"));
    }
}

// NVL and DECODE reach SQLite as COALESCE and CASE, so that, as on the host, an
// argument is evaluated only when its value is needed; the results and the NULL
// rules stay Oracle's.

#include "fixture.h"
#include "tests/platform/data/sqlite/rewrite_cases.h"

#include <sqlite3.h>

using data::sqlite::DatabaseError;
using data::sqlite::Engine;
using enginetest::EngineTest;

namespace {

struct Value {
    const char* expression;
    const char* expected;  // "<null>" for NULL
    const char* type;      // SQLite's storage class of the result
};

// CALLS(x) returns x and counts how often it ran.
int calls = 0;

void countCall(sqlite3_context* ctx, int, sqlite3_value** argv) {
    ++calls;
    sqlite3_result_value(ctx, argv[0]);
}

}  // namespace

TEST(ConditionalsRewrite, NvlAndDecodeBecomeExpressionsWithLaterArgumentsLeftAlone) {
    // clang-format off
    const std::vector<rewritecases::Case> cases = {
        {"SELECT NVL(A, 0) FROM T", "SELECT COALESCE(NULLIF(A, ''), 0) FROM T"},
        {"SELECT NVL(NVL(A, B), C) FROM T", "SELECT COALESCE(NULLIF(COALESCE(NULLIF(A, ''), B), ''), C) FROM T"},
        // a first result that is a number: the others as numbers
        {"SELECT DECODE(A, 1, 10, 2, B, 0) FROM T",
         "SELECT CASE ORA_DECODE_KEY(A, 1) WHEN ORA_DECODE_KEY(1, 1) THEN 10 WHEN ORA_DECODE_KEY(2, 1) THEN "
         "ORA_DECODE_AS(B, 0) ELSE 0 END FROM T"},
        // a text or NULL: the others as text; no default, no ELSE
        {"SELECT DECODE(S, 'M', 'Macho', 'F', F.NOME) FROM T",
         "SELECT CASE ORA_DECODE_KEY(S, 'M') WHEN ORA_DECODE_KEY('M', 'M') THEN 'Macho' WHEN ORA_DECODE_KEY('F', 'M') "
         "THEN ORA_DECODE_AS(F.NOME, NULL) END FROM T"},
        // a subquery's kind is its item's: the count is not run for the other branch
        {"SELECT DECODE(P, 0, (SELECT COUNT(*) FROM U), -1) FROM T",
         "SELECT CASE ORA_DECODE_KEY(P, 0) WHEN ORA_DECODE_KEY(0, 0) THEN (SELECT COUNT(*) FROM U) "
         "ELSE -1 END FROM T"},
        // a kind the text does not tell is the first result's own, read when another is chosen
        {"SELECT DECODE(A, NULL, X.F(A), L.SEQ) FROM T",
         "SELECT CASE ORA_DECODE_KEY(A, NULL) WHEN ORA_DECODE_KEY(NULL, NULL) THEN X.F(A) ELSE "
         "ORA_DECODE_AS(L.SEQ, X.F(A)) END FROM T"},
        // a DECODE inside another, and arithmetic around one
        {"SELECT DECODE(A, 1, DECODE(B, 2, 'x', 'y'), 'z') FROM T",
         "SELECT CASE ORA_DECODE_KEY(A, 1) WHEN ORA_DECODE_KEY(1, 1) THEN CASE ORA_DECODE_KEY(B, 2) WHEN "
         "ORA_DECODE_KEY(2, 2) THEN 'x' ELSE 'y' END ELSE 'z' END FROM T"},
        {"SELECT SUM(DECODE(S, 'M', 1, 0)) + 1 FROM T",
         "SELECT ORA_NUM(SUM(CASE ORA_DECODE_KEY(S, 'M') WHEN ORA_DECODE_KEY('M', 'M') THEN 1 ELSE 0 END)) + 1 FROM T"},
        // a column or a routine of that name is left as it is
        {"SELECT T.NVL, X.DECODE(A) FROM T", "SELECT T.NVL, X.DECODE(A) FROM T"},
    };
    // clang-format on
    rewritecases::expectRewrites(cases);
    rewritecases::expectRefused({
        {"SELECT NVL(A) FROM T", "ORA-00909"},
        {"SELECT NVL(A, B, C) FROM T", "ORA-00909"},
        {"SELECT DECODE(A, 1) FROM T", "ORA-00938"},
    });
}

class Conditionals : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        calls = 0;
        ASSERT_EQ(sqlite3_create_function_v2(engine->handle(), "CALLS", 1, SQLITE_UTF8, nullptr, countCall, nullptr,
                                             nullptr, nullptr),
                  SQLITE_OK);
        run("CREATE TABLE T (ID NUMBER(5), N NUMBER(5), S VARCHAR2(10))");
        run("INSERT INTO T (ID, N, S) VALUES (1, 7, 'M')");
        run("INSERT INTO T (ID, N, S) VALUES (2, NULL, NULL)");
        run("INSERT INTO T (ID, N, S) VALUES (3, 12, '12')");
    }
    // How often CALLS ran for one value of the expression on row `id` of T.
    int callsFor(const QString& expression, int id = 1) {
        calls = 0;
        value(QStringLiteral("SELECT %1 FROM T WHERE ID = %2").arg(expression).arg(id));
        return calls;
    }
};

TEST_F(Conditionals, ResultsAndNullRulesAreOracles) {
    // clang-format off
    const std::vector<Value> cases = {
        // NVL: NULL and '' are both missing; 0 is a value
        {"NVL('', 'x')", "x", "text"},
        {"NVL(N, 0)", "7", "integer"},
        {"NVL(0, 1)", "0", "integer"},
        {"NVL(NULL, NULL)", "<null>", "null"},
        // DECODE: NULL matches NULL, and nothing else
        {"DECODE(NULL, NULL, 'a', 'b')", "a", "text"},
        {"DECODE(N, NULL, 'none', 'some')", "some", "text"},
        {"DECODE(1, NULL, 'a', 'b')", "b", "text"},
        {"DECODE('', NULL, 'empty', 'full')", "empty", "text"},
        {"DECODE('X', 'M', 'Macho', 'F', 'Femea')", "<null>", "null"},
        // compared as numbers when the first search is one, else as text
        {"DECODE('3', 3, 'three', 'other')", "three", "text"},
        {"DECODE('3.0', 3, 'three', 'other')", "three", "text"},
        {"DECODE('abc', 3, 'three', 'other')", "other", "text"},
        {"DECODE(3, '3', 'three', 'other')", "three", "text"},
        {"DECODE(3.0, '3', 'three', 'other')", "three", "text"},
        {"DECODE(S, 'M', 1, 'F', 2, 0)", "1", "integer"},
        // the results take the kind of the first
        {"DECODE(1, NULL, 'txt', 7)", "7", "text"},
        {"DECODE(1, NULL, NULL, 7)", "7", "text"},
        {"DECODE(1, 1, 10, 'x')", "10", "integer"},
        {"DECODE(2, 1, 10, '12')", "12", "integer"},
        {"DECODE(2, 1, 10, NULL)", "<null>", "null"},
        {"DECODE(2, 1, S, N)", "7", "text"},
        {"DECODE(2, 1, N, '5')", "5", "integer"},
        {"DECODE(2, 1, (SELECT MAX(N) FROM T), '5')", "5", "integer"},
        {"DECODE(2, 1, UPPER(S), N)", "7", "text"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        try {
            const auto r = run(QStringLiteral("SELECT %1, TYPEOF(%1) FROM T WHERE ID = 1").arg(c.expression));
            ASSERT_EQ(r.rows.size(), 1u);
            EXPECT_EQ(text(r.rows[0][0]), c.expected);
            EXPECT_EQ(r.rows[0][1].toString().toStdString(), c.type);
        } catch (const DatabaseError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
    // a text that is no number, chosen where numbers are: Oracle's error, only when it is chosen
    EXPECT_EQ(text(value("SELECT DECODE(1, 1, 10, 'x') FROM DUAL")), "10");
    try {
        run("SELECT DECODE(2, 1, 10, 'x') FROM DUAL");
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("ORA-01722")) << e.message().toStdString();
    }
}

TEST_F(Conditionals, AnArgumentIsEvaluatedOnlyWhenItsValueIsNeeded) {
    // NVL: the second only for a missing first
    EXPECT_EQ(callsFor("NVL(N, CALLS(0))"), 0);
    EXPECT_EQ(callsFor("NVL(N, CALLS(0))", 2), 1);
    EXPECT_EQ(callsFor("NVL(N, (SELECT CALLS(COUNT(*)) FROM T))"), 0);
    // DECODE: the expression once; the searches until one matches; the chosen result alone
    EXPECT_EQ(callsFor("DECODE(CALLS(N), 1, 'a', 2, 'b', 7, 'c', 'd')"), 1);
    EXPECT_EQ(callsFor("DECODE(N, 7, 'a', CALLS(8), 'b')"), 0);
    EXPECT_EQ(callsFor("DECODE(N, 7, 'a', (SELECT CALLS(COUNT(*)) FROM T))"), 0);
    EXPECT_EQ(callsFor("DECODE(N, 0, 0, NVL((SELECT CALLS(COUNT(*)) FROM T), 0))"), 1);
    EXPECT_EQ(callsFor("DECODE(N, 7, 0, NVL((SELECT CALLS(COUNT(*)) FROM T), 0))"), 0);
    // a first result whose kind the text tells is not run for another branch
    EXPECT_EQ(callsFor("DECODE(N, 0, (SELECT COUNT(CALLS(ID)) FROM T), 1)"), 0);
    EXPECT_EQ(callsFor("DECODE(N, 0, UPPER(CALLS(S)), 'x')"), 0);
    // one whose kind only its value tells is read when another branch is chosen, as its kind decides
    EXPECT_EQ(callsFor("DECODE(N, 0, CALLS(S), N)"), 1);
}

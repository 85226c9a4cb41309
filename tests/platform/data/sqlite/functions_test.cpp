/*
 * Checks the SQL functions and operators the engine gives SQLite so that expressions behave as
 * Oracle expects. Each test hands a list of expressions to expectValues. It wraps each one in
 * SELECT ... FROM DUAL, runs it on the fixture's one connection and compares the text of the
 * single value. expectError runs an expression the same way but wants a DatabaseError whose
 * message holds a given fragment. SCOPED_TRACE names the expression in every failure, and a
 * DatabaseError inside expectValues becomes a recorded failure, so one bad case does not stop the
 * cases after it.
 */
#include "fixture.h"

using enginetest::EngineTest;

namespace {

// One expression and the text that the fixture's text() must produce for its value.
struct Case {
    const char* expression;
    const char* expected;  // "<null>" for NULL
};

}  // namespace

class Functions : public EngineTest {
protected:
    void expectValues(const std::vector<Case>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.expression);
            // A DatabaseError is caught per case, so the loop still checks every remaining case.
            try {
                EXPECT_EQ(text(value(QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromUtf8(c.expression)))),
                          c.expected);
            } catch (const data::sqlite::DatabaseError& e) {
                ADD_FAILURE() << e.message().toStdString();
            }
        }
    }
    // Passes only when running the expression throws a DatabaseError whose message contains the
    // given fragment; a run that succeeds is recorded as a failure.
    void expectError(const char* expression, const char* message) {
        SCOPED_TRACE(expression);
        try {
            run(QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromUtf8(expression)));
            ADD_FAILURE() << "no error";
        } catch (const data::sqlite::DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(message))) << e.message().toStdString();
        }
    }
};

// Empty text counts as NULL, so NVL('', 'x') gives x and TRIM of blanks gives NULL. Concatenation
// skips NULL operands, and numbers print without a leading zero or a trailing .0, so 0.25 reads as
// .25 and 10.0 as 10.
TEST_F(Functions, NullRulesAndEmptyText) {
    expectValues({
        {"NVL('', 'x')", "x"},
        {"NVL(NULL, 0)", "0"},
        {"NVL('a', 'x')", "a"},
        {"NULL || 'x' || 5", "x5"},
        {"'' || NULL", "<null>"},
        {"'a' || 1.5 || ' ' || 10.0", "a1.5 10"},
        {"'v' || 0.25", "v.25"},
        {"TRIM('  ')", "<null>"},
        {"TRIM('  a b ')", "a b"},
    });
}

// A NULL search value matches a NULL input, and an unmatched input with no default gives NULL.
// When the first result is text, a numeric default still comes back as text, as TYPEOF shows, and
// '3' matches 3 across kinds.
TEST_F(Functions, DecodeMatchesNullAndTakesTheKindOfItsFirstResult) {
    expectValues({
        {"DECODE(NULL, NULL, 'a', 'b')", "a"},
        {"DECODE(1, NULL, 'a', 'b')", "b"},
        {"DECODE(NULL, NULL, 'txt', 7)", "txt"},
        {"DECODE(1, NULL, 'txt', 7)", "7"},
        {"TYPEOF(DECODE(1, NULL, 'txt', 7))", "text"},
        {"DECODE('M', 'M', 'Macho', 'F', 'Fêmea')", "Macho"},
        {"DECODE('F', 'M', 'Macho', 'F', 'Fêmea')", "Fêmea"},
        {"DECODE('X', 'M', 'Macho', 'F', 'Fêmea')", "<null>"},
        {"DECODE('3', 3, 'three', 'other')", "three"},
        {"DECODE(2, 2, 10, 'x')", "10"},
        {"DECODE(0, 0, 'a', 'Femea', '')", "a"},
    });
}

// The length both pads and cuts, so LPAD(1234, 3, 0) keeps 123 and a length of 0 yields NULL.
// Lengths count characters, not bytes, so 'ção' padded to 4 gains a single dot.
TEST_F(Functions, PaddingPadsAndCuts) {
    expectValues({
        {"LPAD(7, 3, 0)", "007"},
        {"LPAD(1234, 3, 0)", "123"},
        {"LPAD(NULL, 3)", "<null>"},
        {"LPAD('ab', 0)", "<null>"},
        {"LPAD('ab', 5, 'xy')", "xyxab"},
        {"RPAD('ab', 5)", "ab   "},
        {"RPAD('abcdef', 2)", "ab"},
        {"LENGTH(RPAD(' ', 30))", "30"},
        {"RPAD('ção', 4, '.')", "ção."},
    });
}

// A start of 0 acts like 1 and a negative start counts from the end. A start past the end or a
// length of 0 gives NULL, and a number is cut as its digits.
TEST_F(Functions, SubstrCountsFromOneEvenAtZero) {
    expectValues({
        {"SUBSTR('abcdef', 0, 3)", "abc"},
        {"SUBSTR('abcdef', 1, 3)", "abc"},
        {"SUBSTR('abcdef', -2)", "ef"},
        {"SUBSTR('abcdef', 3)", "cdef"},
        {"SUBSTR('abcdef', 7)", "<null>"},
        {"SUBSTR('abcdef', 2, 0)", "<null>"},
        {"SUBSTR(123456789, 8, 6)", "89"},
        {"SUBSTR('açúcar', 2, 3)", "çúc"},
    });
}

// Number models keep one leading column for the sign, so 7 with '09' is ' 07' and -7 is '-07'. A
// value too wide fills the model's width plus that column with #. FM drops padding, S and MI move
// the sign, and the third argument swaps the group and decimal characters.
TEST_F(Functions, ToCharNumberModelsKeepASignPosition) {
    expectValues({
        {"TO_CHAR(7, '09')", " 07"},
        {"TO_CHAR(-7, '09')", "-07"},
        {"TO_CHAR(123, '09')", "###"},
        {"TO_CHAR(1234.5, '999G990D00', 'NLS_NUMERIC_CHARACTERS='',.''')", "   1.234,50"},
        {"TO_CHAR(-1234.5, '999G990D00', 'NLS_NUMERIC_CHARACTERS='',.''')", "  -1.234,50"},
        {"TO_CHAR(5, '999G990D00', 'NLS_NUMERIC_CHARACTERS='',.''')", "       5,00"},
        {"TO_CHAR(0.5, '990D99')", "   0.50"},
        {"TO_CHAR(0, '999')", "   0"},
        {"TO_CHAR(12.345, '99.99')", " 12.35"},
        {"TO_CHAR(7, 'FM09')", "07"},
        {"TO_CHAR(1.5, 'FM990D99')", "1.5"},
        {"TO_CHAR(5, 'S99')", " +5"},
        {"TO_CHAR(5, '99MI')", " 5 "},
        {"TO_CHAR(-5, '99MI')", " 5-"},
        {"TO_CHAR(7, NULL)", "<null>"},
        {"TO_CHAR(12)", "12"},
        {"TO_CHAR(0.5)", ".5"},
    });
    expectError("TO_CHAR(7, 'X9')", "ORA-01481");
}

// Dates are 'YYYY-MM-DD HH24:MI:SS' text. HH is the 12-hour hour, so 17 reads 05, quoted text in
// the model passes through, no model gives DD/MM/YYYY, and an unsupported element such as DAY
// raises ORA-01821.
TEST_F(Functions, ToCharDates) {
    expectValues({
        {"TO_CHAR('2024-03-09 07:05:02', 'DD/MM/YYYY HH24:MI:SS')", "09/03/2024 07:05:02"},
        {"TO_CHAR('2024-03-09 17:05:02', 'YYMMDD\"T\"HH')", "240309T05"},
        {"TO_CHAR('2024-03-09 17:05:02')", "09/03/2024"},
    });
    expectError("TO_CHAR('2024-03-09 17:05:02', 'DAY')", "ORA-01821");
}

// TRUNC cuts a date to midnight or, with 'MM', to the first of the month. It cuts a number toward
// zero, and with no places it returns an integer.
TEST_F(Functions, TruncOfDatesAndNumbers) {
    expectValues({
        {"TRUNC('2024-03-09 17:05:02')", "2024-03-09 00:00:00"},
        {"TRUNC('2024-03-09 17:05:02', 'MM')", "2024-03-01 00:00:00"},
        {"TRUNC(7.9)", "7"},
        {"TYPEOF(TRUNC(7.9))", "integer"},
        {"TRUNC(-7.9)", "-7"},
        {"TRUNC(0.29, 2)", "0.29"},
        {"TRUNC(1.159, 2)", "1.15"},
        {"TRUNC(NULL)", "<null>"},
    });
}

// When both dates are the last day of their months, or share a day of the month, the result is
// whole and the hours are ignored, so Feb 29 to Jan 31 is 1. Otherwise the days count, so Feb 15
// to Jan 16 is just under 1.
TEST_F(Functions, MonthsBetweenAppliesTheLastDayRule) {
    expectValues({
        {"MONTHS_BETWEEN('2020-02-29 00:00:00', '2020-01-31 00:00:00')", "1"},
        {"MONTHS_BETWEEN('2020-02-15 09:00:00', '2020-01-15 10:00:00')", "1"},
        {"MONTHS_BETWEEN('2020-02-15 00:00:00', '2020-01-16 00:00:00') < 1", "1"},
        {"MONTHS_BETWEEN('2020-01-01 00:00:00', '2020-03-01 00:00:00')", "-2"},
        {"TRUNC(MONTHS_BETWEEN('2024-05-10 00:00:00', '2022-05-11 00:00:00'))", "23"},
        {"MONTHS_BETWEEN(NULL, '2020-01-01 00:00:00')", "<null>"},
    });
}

// Accented letters change case too, and date-shaped text comes back in the DD/MM/YYYY display
// form, as TO_CHAR gives with no model.
TEST_F(Functions, CaseMappingCoversAccentedLetters) {
    expectValues({
        {"UPPER('ação')", "AÇÃO"},
        {"LOWER('ÁB')", "áb"},
        {"UPPER('2024-03-09 00:00:00')", "09/03/2024"},
        {"UPPER(NULL)", "<null>"},
    });
}

// value() is called directly so that the DatabaseError for an odd count of hex digits, or for a
// non-hex character, reaches EXPECT_THROW.
TEST_F(Functions, HextorawGivesTheBytesOfHexadecimalText) {
    expectValues({
        {"TYPEOF(HEXTORAW('89504e47'))", "blob"},
        {"LENGTH(HEXTORAW('89504E47'))", "4"},
        {"HEX(HEXTORAW('00ff'))", "00FF"},
        {"HEXTORAW(NULL)", "<null>"},
    });
    EXPECT_THROW(value("SELECT HEXTORAW('ABC') FROM DUAL"), data::sqlite::DatabaseError);  // half a byte
    EXPECT_THROW(value("SELECT HEXTORAW('0G') FROM DUAL"), data::sqlite::DatabaseError);
}

// LIKE tells case apart, accented letters included, and matches date-shaped text in its DD/MM/YYYY
// display form.
TEST_F(Functions, LikeTellsCaseApart) {
    expectValues({
        {"'Boi' LIKE 'B%'", "1"},
        {"'boi' LIKE 'B%'", "0"},
        {"'BOI' LIKE 'B_I'", "1"},
        {"'Ação' LIKE '%ÇÃ%'", "0"},
        {"'50%' LIKE '50!%' ESCAPE '!'", "1"},
        {"'2024-03-09 00:00:00' LIKE '%/2024'", "1"},
        {"NULL LIKE '%'", "<null>"},
    });
}

// USER is the login name given in SetUp, in capitals. SYSDATE is 19 characters of text whose first
// ten are today's date as yyyy-MM-dd.
TEST_F(Functions, SessionPseudoColumns) {
    EXPECT_EQ(text(value("SELECT USER FROM DUAL")), "OPERADOR");
    const QString now = value("SELECT SYSDATE FROM DUAL").toString();
    EXPECT_EQ(now.size(), 19);
    EXPECT_EQ(now.left(10), QDate::currentDate().toString("yyyy-MM-dd"));
}

// Values are joined in K order within each group and the NULL X is left out. In group 2 the row
// whose K is NULL comes after K = 1, giving y, z.
TEST_F(Functions, ListaggJoinsInKeyOrder) {
    run("CREATE TABLE T (G NUMBER, X VARCHAR2(5), K NUMBER)");
    run("INSERT INTO T VALUES (1, 'c', 3), (1, 'a', 1), (1, NULL, 0), (1, 'b', 2), (2, 'z', NULL), (2, 'y', 1)");
    const auto r = run("SELECT G, LISTAGG(X, ', ') WITHIN GROUP (ORDER BY K) L FROM T GROUP BY G ORDER BY G");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(text(r.rows[0][1]), "a, b, c");
    EXPECT_EQ(text(r.rows[1][1]), "y, z");
}

/*
 * Checks the word search a dialog puts on a data::Query. predicado turns an operator and a word
 * into comparison text and a bound value, searchCondition writes the WHERE line with the column
 * name quoted, and putSearchLine and putOrderBy put their lines just after the statement's marker
 * lines. applyWordSearch ties these together on an open query, which the fixture builds over a
 * database made from producers.sql. The word travels as the :PESQUISA_VALOR parameter, and the
 * statement log lets each search check that the word itself stayed out of the SQL text.
 */
#include "platform/core/exception.h"
#include "platform/data/query.h"
#include "platform/data/statement_log.h"
#include "platform/data/word_search.h"
#include "tests/platform/data/data_fixture.h"

#include <gtest/gtest.h>

using data::SearchCase;

namespace {

// The doubled quotes in SetUp's inner SELECT give the result exactly this name.
const QString kAlias = QStringLiteral("Apelido \"A\"");  // a result name holding a quote

class WordSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        datatest::openOn(conn, datatest::makeDatabase(dir, {"producers.sql"}));
        q.SetConnection(&conn);
        // The inner SELECT is wrapped so the outer WHERE can name its result columns, the alias
        // included; the search and order lines go after the marker lines kClausulaWhere and
        // kClausulaOrderBy.
        q.SQL = {"SELECT * FROM (",
                 "SELECT ID, NOME, NOME AS \"Apelido \"\"A\"\"\", DATA_CADASTRO FROM PRODUTOR",
                 ")", data::kClausulaWhere, data::kClausulaOrderBy};
        // Ordered by ID so each search lists its ids in a fixed order.
        data::putOrderBy(q.SQL, "ID");
    }

    // The ids the search finds, in order.
    QString search(const QString& column, const QString& op, SearchCase rule, const QString& word) {
        q.Open();  // the dialogs search on an open result, whose fields give the column's kind
        const data::FieldType kind = q.FieldByName(column).DataType();
        data::applyWordSearch(q, {column, kind, op, rule, word});
        // Opened again so the statement now holding the search line is the one that runs.
        q.Open();
        QStringList ids;
        // Ids are joined with commas, and no matching row gives an empty string.
        for (q.First(); !q.Eof(); q.Next()) ids << q.FieldByName("ID").AsString();
        return ids.join(',');
    }

    testsupport::TempDir dir;
    data::Connection conn;
    data::Query q;
};

}  // namespace

TEST(WordSearchText, PredicateByOperator) {
    struct Case { const char* op; const char* word; const char* text; const char* value; };
    const Case cases[] = {
        {"Contendo", " abc ", "LIKE :PESQUISA_VALOR", "%abc%"},
        {"Iniciado", "abc", "LIKE :PESQUISA_VALOR", "abc%"},
        {"Finalizado", "abc", "LIKE :PESQUISA_VALOR", "%abc"},
        {"=", "abc", "= :PESQUISA_VALOR", "abc"},
        {"<>", " a b ", "<> :PESQUISA_VALOR", "a b"},
        {">=", "10", ">= :PESQUISA_VALOR", "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        // The word is trimmed, inner spaces kept; Contendo puts % on both sides, Iniciado after,
        // Finalizado before, and the comparison operators take the word as it is. An operator it
        // does not know, such as LIKE, throws core::Exception.
        const auto p = data::predicado(c.op, c.word);
        EXPECT_EQ(p.text, c.text);
        EXPECT_EQ(p.value.toString(), c.value);
    }
    EXPECT_THROW(data::predicado("LIKE", "x"), core::Exception);
}

TEST(WordSearchText, ColumnNamesAreQuotedWithInnerQuotesDoubled) {
    EXPECT_EQ(data::quoteName("NOME"), "\"NOME\"");
    EXPECT_EQ(data::quoteName("Descrição"), "\"Descrição\"");
    EXPECT_EQ(data::quoteName("a\"b"), "\"a\"\"b\"");
    // The column's own text, quote and SQL alike, stays inside one quoted name because its quote
    // is doubled.
    const auto c = data::searchCondition({"X\" OR 1=1 --", data::FieldType::String, "=", SearchCase::Identical, "v"});
    EXPECT_EQ(c.line, "WHERE \"X\"\" OR 1=1 --\" = :PESQUISA_VALOR");
}

TEST(WordSearchText, ASecondSearchReplacesTheFirstAndTheOrderStaysAfterIt) {
    data::StringList sql = {"SELECT * FROM (", "SELECT 1 A FROM DUAL", ")", data::kClausulaWhere,
                            data::kClausulaOrderBy};
    data::putSearchLine(sql, "WHERE \"A\" = :PESQUISA_VALOR");
    data::putOrderBy(sql, "A");
    // A second putSearchLine or putOrderBy replaces the line after its marker instead of adding
    // one, and the order column is quoted too; a statement without the markers throws.
    data::putSearchLine(sql, "WHERE \"A\" <> :PESQUISA_VALOR");
    data::putOrderBy(sql, "B");
    EXPECT_EQ(sql.lines(), QStringList({"SELECT * FROM (", "SELECT 1 A FROM DUAL", ")", data::kClausulaWhere,
                                        "WHERE \"A\" <> :PESQUISA_VALOR", data::kClausulaOrderBy,
                                        "ORDER BY \"B\""}));
    data::StringList bare = {"SELECT 1 FROM DUAL"};
    EXPECT_THROW(data::putSearchLine(bare, "WHERE 1 = 1"), core::Exception);
}

TEST_F(WordSearchTest, RowsByColumnOperatorCaseAndWord) {
    struct Case { const char* name; QString column; const char* op; SearchCase rule; const char* word; const char* ids; };
    // Upper and Lower fold both sides, so "olho" finds mixed-case names while Identical does not.
    // A blank word with Contendo matches every name that is not null, but with = it matches
    // nothing. On a date column = covers the whole day unless a time is given, and Contendo or
    // Iniciado test the date's day/month/year text, as "12/2026" and "02/01" show.
    const Case cases[] = {
        {"upper contains", "NOME", "Contendo", SearchCase::Upper, "olho", "1,2"},
        {"lower contains", "NOME", "Contendo", SearchCase::Lower, "OLHO", "1,2"},
        {"identical keeps case", "NOME", "Contendo", SearchCase::Identical, "olho", ""},
        {"quote in the word", "NOME", "Iniciado", SearchCase::Upper, "olho d'", "1"},
        {"quote, equal", "NOME", "=", SearchCase::Identical, "OLHO D'AGUA", "1"},
        {"accented upper", "NOME", "Finalizado", SearchCase::Upper, "fé", "3"},
        {"empty contains: not null", "NOME", "Contendo", SearchCase::Upper, "", "1,2,3,4"},
        {"empty equal: nothing", "NOME", "=", SearchCase::Upper, "  ", ""},
        {"SQL text is a word", "NOME", "Contendo", SearchCase::Upper, "' OR 1=1 --", ""},
        {"SQL text, equal", "NOME", "=", SearchCase::Identical, "x' OR 'a'='a", ""},
        {"text less than", "NOME", "<", SearchCase::Identical, "Gp", "4"},
        {"quoted alias", kAlias, "Contendo", SearchCase::Upper, "verde", "2"},
        {"date equal: the day", "DATA_CADASTRO", "=", SearchCase::Upper, "16/12/2026", "1,2"},
        {"date before", "DATA_CADASTRO", "<", SearchCase::Upper, "16/12/2026", "3"},
        {"date on or before", "DATA_CADASTRO", "<=", SearchCase::Upper, "16/12/2026", "1,2,3"},
        {"date after", "DATA_CADASTRO", ">", SearchCase::Upper, "16/12/2026", "4"},
        {"date from", "DATA_CADASTRO", ">=", SearchCase::Upper, "16/12/2026", "1,2,4"},
        {"date other day", "DATA_CADASTRO", "<>", SearchCase::Upper, "16/12/2026", "3,4"},
        {"date and time", "DATA_CADASTRO", "=", SearchCase::Identical, "16/12/2026 10:30", "2"},
        {"after a time", "DATA_CADASTRO", ">", SearchCase::Upper, "16/12/2026 10:30", "4"},
        {"date contains month", "DATA_CADASTRO", "Contendo", SearchCase::Upper, "12/2026", "1,2,3"},
        {"date begins", "DATA_CADASTRO", "Iniciado", SearchCase::Upper, "02/01", "4"},
        {"date empty equal", "DATA_CADASTRO", "=", SearchCase::Upper, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so the log's last entry is the statement of this search.
        data::StatementLog::instance().clear();
        EXPECT_EQ(search(c.column, c.op, c.rule, c.word), c.ids);
        const auto entries = data::StatementLog::instance().entries();
        ASSERT_FALSE(entries.empty());
        const auto& last = entries.back();
        EXPECT_TRUE(last.sql.contains(":PESQUISA_VALOR")) << last.sql.toStdString();
        if (!QString(c.word).trimmed().isEmpty()) {
            // Compared without case, so neither the word nor a case-changed form of it may appear
            // in the statement.
            EXPECT_FALSE(last.sql.contains(QString(c.word).trimmed(), Qt::CaseInsensitive)) << last.sql.toStdString();
        }
    }
}

TEST_F(WordSearchTest, AWordThatIsNoDateFailsAndLeavesTheStatementAsItWas) {
    q.Open();
    const QStringList before = q.SQL.lines();
    try {
        // 31/02/2026 names no real day, so the conversion fails with the Portuguese message, and
        // q.SQL keeps the lines it had before.
        data::applyWordSearch(q, {"DATA_CADASTRO", q.FieldByName("DATA_CADASTRO").DataType(), "=",
                                  SearchCase::Upper, "31/02/2026"});
        FAIL() << "a date that does not exist was searched";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.message(), "'31/02/2026' não é uma data válida.");
    }
    EXPECT_EQ(q.SQL.lines(), before);
}

TEST_F(WordSearchTest, AnOrderAfterASearchKeepsTheSearch) {
    search("NOME", "Contendo", SearchCase::Upper, "olho");
    q.Close();
    // putOrderBy on the closed query replaces only the order line, so reopening keeps the search
    // and returns the same two rows sorted by NOME.
    data::putOrderBy(q.SQL, "NOME");
    q.Open();
    QStringList names;
    for (q.First(); !q.Eof(); q.Next()) names << q.FieldByName("NOME").AsString();
    EXPECT_EQ(names, QStringList({"OLHO D'AGUA", "Olho Verde"}));
}

/*
 * Tests the frame library's free routines. These cover station names derived from client and
 * computer names supplied through setStationEnvironment, a non-digit check, and toolbar layout by
 * Tag. They also cover database helpers, run against a fixture seeded with one CONFIG_ZELTA row,
 * with the statement log checked for the SQL they send.
 */
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/data/query.h"
#include "platform/data/statement_log.h"
#include "support/library_fixture.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include <QWidget>
#include <gtest/gtest.h>

using core::Variant;
using testsupport::LibraryFixture;

namespace {
// The client name given, and the expected station and terminal names; an expectation of HOST-PC is
// compared with the computer name cut to 15 characters.
struct StationNames { QString client; const char* station; const char* terminal; };
}  // namespace

TEST(StationName, ClientNameRules) {
    // Empty, padded and "Console" names fall back to the computer name, while "console" is
    // upper-cased and kept. "?" and "ÿ" are kept for the station but not the terminal, and the
    // accented letters stay lower-case.
    const StationNames cases[] = {
        {"", "HOST-PC", "HOST-PC"},
        {" PC1 ", "HOST-PC", "HOST-PC"},
        {"Console", "HOST-PC", "HOST-PC"},
        {"console", "CONSOLE", "CONSOLE"},
        {"ab-terminal-0001", "AB-TERMINAL-0001", "AB-TERMINAL-0001"},
        {" term05", " TERM05", " TERM05"},
        {"TERM?01", "TERM?01", "HOST-PC"},
        {QString::fromUtf8("termÿ2"), "TERMÿ2", "HOST-PC"},
        {QString::fromUtf8("estação1"), "ESTAçãO1", "ESTAçãO1"},
    };
    for (const auto& c : cases) {
        // The first callback supplies the client name and the second supplies the computer name.
        setStationEnvironment({[&] { return c.client; }, [] { return QString("host-pc-with-a-long-name"); }});
        // the computer's name is cut to 15 characters
        const QString computer = "HOST-PC-WITH-A-";
        auto expected = [&](const char* e) { return QString::fromUtf8(e) == "HOST-PC" ? computer : QString::fromUtf8(e); };
        EXPECT_EQ(GetNomeEstacao(), expected(c.station)) << c.client.toStdString();
        EXPECT_EQ(GetNomeEstacaoTerminal(), expected(c.terminal)) << c.client.toStdString();
    }
    // Restores the environment so the replaced callbacks do not reach other tests.
    resetStationEnvironment();
}

// Any character other than a digit, including a space or a comma, counts; an empty string gives
// false.
TEST(Routines, ContemNaoNumerico) {
    EXPECT_FALSE(ContemNaoNumerico(""));
    EXPECT_FALSE(ContemNaoNumerico("0123"));
    EXPECT_TRUE(ContemNaoNumerico("12 3"));
    EXPECT_TRUE(ContemNaoNumerico("12,5"));
}

// Tags 0, 1 and 2 are placed left to right from x 0, each after the previous one's width: 0, then
// 70, then 70+80=150. A negative tag or a tag past the count leaves a widget where it was.
TEST(Routines, OrdenaBotoesToolBarByTag) {
    QWidget bar;
    auto add = [&](int tag, int width) {
        auto* w = new QWidget(&bar);
        w->setProperty("Tag", tag);
        w->setGeometry(500, 0, width, 20);
        return w;
    };
    QWidget* two = add(2, 65);
    QWidget* zero = add(0, 70);
    QWidget* one = add(1, 80);
    QWidget* negative = add(-1, 10);
    QWidget* beyond = add(9, 10);
    OrdenaBotoesToolBar(&bar);
    EXPECT_EQ(zero->x(), 0);
    EXPECT_EQ(one->x(), 70);
    EXPECT_EQ(two->x(), 150);
    EXPECT_EQ(negative->x(), 500);
    EXPECT_EQ(beyond->x(), 500);
    // Hidden widgets take no room, so tag 2 moves up to 70.
    one->hide();
    OrdenaBotoesToolBar(&bar);
    EXPECT_EQ(two->x(), 70);
}

class RoutinesOnDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        // Seeds the row before connecting, so config lookups find it.
        lib.runSql("INSERT INTO ZELTA.CONFIG_ZELTA (BUSCAR_SEQ_RASTREABILIDADE, TIPO_SEQUENCIA_ABATE, CODIGO_PAIS_EMPRESA) "
                   "VALUES (1, 'L', '105')");
        lib.connect("1");
        // Clears the log so each test sees only its own statements.
        data::StatementLog::instance().clear();
    }
    std::vector<QString> statements() { return data::StatementLog::instance().texts(); }
    LibraryFixture lib;
};

TEST_F(RoutinesOnDatabase, BuscaValorCampoStatementAndResult) {
    EXPECT_EQ(BuscaValorCampo("ZELTA.CONFIG_ZELTA", "CODIGO_PAIS_EMPRESA", "BUSCAR_SEQ_RASTREABILIDADE", Variant(1)).toString(),
              "105");
    // The key is bound as :1, and an extra condition is appended on its own line as AND (...). No
    // matching row gives null.
    EXPECT_EQ(statements().back(), "SELECT CODIGO_PAIS_EMPRESA FROM ZELTA.CONFIG_ZELTA WHERE BUSCAR_SEQ_RASTREABILIDADE = :1\n");
    const Variant none = BuscaValorCampo("ZELTA.CONFIG_ZELTA", "CODIGO_PAIS_EMPRESA", "BUSCAR_SEQ_RASTREABILIDADE",
                                         Variant(1), "TIPO_SEQUENCIA_ABATE = 'D'");
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(statements().back(), "SELECT CODIGO_PAIS_EMPRESA FROM ZELTA.CONFIG_ZELTA WHERE BUSCAR_SEQ_RASTREABILIDADE = :1\n"
                                   "AND (TIPO_SEQUENCIA_ABATE = 'D')\n");
    const Variant number = BuscaValorCampo("ZELTA.CONFIG_ZELTA", "BUSCAR_SEQ_RASTREABILIDADE", "TIPO_SEQUENCIA_ABATE", Variant("L"));
    // Even a numeric column comes back as a string.
    EXPECT_EQ(number.type(), core::VarType::UString);
    EXPECT_EQ(number.toString(), "1");
    // A table name containing a semicolon is rejected with an exception.
    EXPECT_THROW(BuscaValorCampo("ZELTA.CONFIG_ZELTA; DROP", "X", "Y", Variant(1)), core::Exception);
}

TEST_F(RoutinesOnDatabase, BuscaConfigKeepsTheFieldsKind) {
    const Variant seq = BuscaConfig("BUSCAR_SEQ_RASTREABILIDADE");
    // BuscaConfig keeps the column's kind (Int8 for NUMBER(1)), matches field names regardless of
    // case, and returns null when the table is empty.
    EXPECT_TRUE(core::isOne(seq));
    EXPECT_EQ(seq.type(), core::VarType::Int8);  // NUMBER(1)
    EXPECT_EQ(BuscaConfig("codigo_pais_empresa").toString(), "105");
    lib.runSql("DELETE FROM ZELTA.CONFIG_ZELTA");
    EXPECT_TRUE(BuscaConfig("TIPO_SEQUENCIA_ABATE").isNull());
}

TEST_F(RoutinesOnDatabase, SequencesAndTheServerClock) {
    // Names are trimmed, two calls differ by 1, and a missing sequence's message names it trimmed.
    const double first = ProximoValorSequence("  ZELTA_PEC.SQ_REGISTRO_ABATE ");
    EXPECT_EQ(ProximoValorSequence("ZELTA_PEC.SQ_REGISTRO_ABATE"), first + 1);
    try {
        ProximoValorSequence(" ZELTA_PEC.SQ_NAO_HA ");
        ADD_FAILURE();
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Sequence ZELTA_PEC.SQ_NAO_HA não existe!"));
    }
    // A SYSDATE_FIXO entry in SUBST.CONFIG pins DataServidor to that time.
    lib.runSql("INSERT INTO SUBST.CONFIG (NOME, VALOR) VALUES ('SYSDATE_FIXO', '2026-05-04 10:00:00')");
    EXPECT_DOUBLE_EQ(DataServidor(), core::encodeDateTime(2026, 5, 4, 10, 0, 0));
}

TEST_F(RoutinesOnDatabase, ScratchInListByValueKind) {
    struct Case { Variant value; const char* column; };
    const Case cases[] = {
        {Variant(5), "NUMERO"},
        {Variant(2.5), "NUMERO"},
        {Variant::ofType(core::VarType::Int8, 3), "NUMERO"},
        {Variant::dateTime(core::encodeDate(2026, 12, 16)), "DATA"},
        {Variant("SB"), "CARACTER"},
        {Variant::ansiString("NR"), "CARACTER"},
    };
    // Each value lands only in the column for its kind: integers, doubles and Int8 in NUMERO,
    // dates in DATA, and both string kinds in CARACTER.
    LimpaClausulaIn(10);
    for (const auto& c : cases) InsereClausulaIn(10, c.value);
    data::Query q(Global_Library->DBXConnection);
    q.SQL = {"SELECT NUMERO, DATA, CARACTER FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 10"};
    q.Open();
    ASSERT_EQ(q.RecordCount(), 6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        for (const char* col : {"NUMERO", "DATA", "CARACTER"})
            EXPECT_EQ(q.FieldByName(col).IsNull(), QString(col) != c.column) << col;
        q.Next();
    }
    data::StatementLog::instance().clear();
    // Booleans, 64-bit integers, null, empty, OLE strings and UInt16 are refused before any
    // statement is sent, as the empty log shows.
    for (const Variant& refused : {Variant(true), Variant(std::int64_t(5)), Variant::Null(), Variant(),
                                   Variant::oleString("x"), Variant::ofType(core::VarType::UInt16, 1)}) {
        try {
            InsereClausulaIn(10, refused);
            ADD_FAILURE() << Variant::typeName(refused.type()).toStdString();
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8("Tipo de dado inválido!"));
        }
    }
    EXPECT_TRUE(statements().empty());
    // LimpaClausulaIn removes every row for the key.
    LimpaClausulaIn(10);
    q.Close();
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
}

TEST_F(RoutinesOnDatabase, MarcaUtilizacaoLayoutRecordsTheDateOfUse) {
    lib.runSql("INSERT INTO ZELTA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO) VALUES (42, 'ID', 1)");
    MarcaUtilizacaoLayout(42);
    data::Query q(Global_Library->DBXConnection);
    q.SQL = {"SELECT DATA_UTILIZACAO FROM ZELTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 42"};
    q.Open();
    EXPECT_FALSE(q.FieldByName("DATA_UTILIZACAO").IsNull());
    // An unknown layout id is accepted without an exception.
    EXPECT_NO_THROW(MarcaUtilizacaoLayout(999));
}

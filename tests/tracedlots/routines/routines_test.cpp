/*
 * Checks the shared routines of the traced-lots screens, some against a host database and some
 * with none: company name and logo, session values, single-value and single-record lookups,
 * sequences, the CLAUSULA_IN scratch list kept under a numeric key, switching of marked SQL
 * blocks, row change detection, months between dates, enabling of controls, IIF, the executable's
 * folder and running a program. The Routines fixture gives each test a session with company 1 and
 * drops the log of that setup, so takeLog reports only what the test itself sends. Tests declared
 * with plain TEST use no session.
 */
#include "support/host_session.h"

#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/data/query.h"
#include "platform/data/statement_log.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_choices.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/db_grid.h"
#include "common/NumEdit.h"
#include "tracedlots/entry/U_Biblioteca.h"
#include "tracedlots/entry/U_Datamodule_Library.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using testsupport::HostSession;

struct Routines : ::testing::Test {
    void SetUp() override {
        // The company row goes in after sync, and takeLog empties the log so this insert is not
        // counted by tests that check what was sent.
        host.sync();
        host.engine().execute(QString::fromUtf8(
            "insert into ZELTA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) values (1, 'Frigorífico Ação ltda')"));
        host.takeLog();
    }
    HostSession host;
};

TEST_F(Routines, NomeEmpresa) {
    // Zero and negative codes mean every company and are answered without a query.
    EXPECT_EQ(NomeEmpresa(0), "<Todas>");
    EXPECT_EQ(NomeEmpresa(-3), "<Todas>");
    EXPECT_EQ(host.takeLog(), "");  // without asking the database
    // Only ASCII letters are upper-cased: í, ç and ã stay lower case.
    EXPECT_EQ(NomeEmpresa(1), QString::fromUtf8("FRIGORíFICO AçãO LTDA"));
    // An unknown code gives the empty text.
    EXPECT_EQ(NomeEmpresa(99), "");
}

TEST_F(Routines, LogotipoEmpresa) {
    EXPECT_EQ(LogotipoEmpresa(), nullptr);  // no logo stored
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Writes the bytes as a blob straight through SQLite once rewrite has turned the statement
    // into SQLite's dialect; SQLITE_TRANSIENT makes SQLite copy them during the call. With no
    // WHERE, the statement sets the logo of every company row.
    auto store = [&](const QByteArray& bytes) {
        const QString sql = data::sqlite::Engine::rewrite("UPDATE ZELTA_FIS.EMPRESA SET LOGOTIPO = :L");
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(host.engine().handle(), sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK);
        sqlite3_bind_blob(st, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    };
    store(png);
    auto logo = LogotipoEmpresa();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->size(), QSize(4, 3));
    // Bytes that decode as no picture give nullptr, the same as no logo.
    store("not a picture");
    EXPECT_EQ(LogotipoEmpresa(), nullptr);
    // Switching the session to company 2, which has no row, also gives nullptr.
    host.engine().execute("BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(:empresa); END;", {{"empresa", 2.0}});
    EXPECT_EQ(LogotipoEmpresa(), nullptr);  // no row of the current company
}

TEST_F(Routines, SessionValues) {
    EXPECT_EQ(UsuarioBanco(), "ZELTA");
    EXPECT_EQ(GetEmpresaAtual().toInt(), 1);
    // 1.0 / 24 is one hour in days, so the server's time must lie within an hour of the local
    // clock.
    EXPECT_LT(std::abs(DataServidor() - core::now()), 1.0 / 24);
}

TEST_F(Routines, BuscaValorCampoBindsTheKeyAsTextAndAnswersInTheFieldsKind) {
    host.engine().execute("insert into ZELTA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) values (2, 'Outra')");
    const core::Variant codigo = BuscaValorCampo("ZELTA_FIS.EMPRESA", "CODIGO_EMPRESA", "RAZAO_SOCIAL", "Outra");
    EXPECT_EQ(codigo.type(), core::VarType::Double);  // every NUMBER is a float on this database
    EXPECT_EQ(codigo.toDouble(), 2);
    EXPECT_EQ(BuscaValorCampo("ZELTA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", 2).toString(), "Outra");
    host.takeLog();
    // A fifth argument is added to the WHERE as AND (condition); row 2 fails it, so the answer is
    // Null.
    EXPECT_TRUE(BuscaValorCampo("ZELTA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", 2, "CODIGO_EMPRESA > 5").isNull());
    EXPECT_TRUE(host.takeLog().contains("AND (CODIGO_EMPRESA > 5)"));
    // a Null key is the empty text, which is NULL: it matches no row, not even one without a name
    host.engine().execute("insert into ZELTA_FIS.EMPRESA (CODIGO_EMPRESA) values (3)");
    EXPECT_TRUE(BuscaValorCampo("ZELTA_FIS.EMPRESA", "CODIGO_EMPRESA", "RAZAO_SOCIAL", core::Variant::Null()).isNull());
    // A table name that carries a semicolon raises core::Exception.
    EXPECT_THROW(BuscaValorCampo("ZELTA_FIS.EMPRESA; drop", "X", "Y", 1), core::Exception);
}

TEST_F(Routines, BuscaRegistro) {
    host.engine().execute("insert into ZELTA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) values (4, null)");
    // No row for code 77 gives nullptr.
    EXPECT_EQ(BuscaRegistro("ZELTA_FIS.EMPRESA E", "E.CODIGO_EMPRESA, E.RAZAO_SOCIAL", "E.CODIGO_EMPRESA", 77), nullptr);
    auto r = BuscaRegistro("ZELTA_FIS.EMPRESA E", "E.CODIGO_EMPRESA, E.RAZAO_SOCIAL", "E.CODIGO_EMPRESA", 4);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Count(), 2);
    // Names come back without the alias E., and values come back as text.
    EXPECT_EQ(r->Name(0), "CODIGO_EMPRESA");
    EXPECT_EQ(r->Value(0), "4");
    EXPECT_EQ(r->Name(1), "RAZAO_SOCIAL");
    // ParamByName ignores case, and a Null column reads as the empty text; a name not in the
    // record raises.
    EXPECT_EQ(r->ParamByName("razao_social"), "");
    EXPECT_THROW(r->ParamByName("CGC"), core::Exception);
    // The extra condition excludes company 1, so there is no record.
    EXPECT_EQ(BuscaRegistro("ZELTA_FIS.EMPRESA E", "E.RAZAO_SOCIAL", "E.CODIGO_EMPRESA", 1, "E.CODIGO_EMPRESA = 2"), nullptr);
}

TEST_F(Routines, SequencesAndTheScratchList) {
    // Blanks around the sequence name are trimmed, and each call takes the next value: a, then a +
    // 1.
    const double a = ProximoValorSequence(" ZELTA_PEC.SQ_REGISTRO_ABATE ");
    EXPECT_EQ(ProximoValorSequence("ZELTA_PEC.SQ_REGISTRO_ABATE"), a + 1);
    try {
        ProximoValorSequence(" SQ_X ");
        ADD_FAILURE();
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Sequence SQ_X não existe!"));
    }

    using core::VarType;
    const core::TDateTime day = 45422;  // 10/05/2024
    // Int16 5 and 7.0 go to NUMERO, the date to DATA and "abc" to CARACTER, giving counts of 2, 1
    // and 1 under key 1; the value under key 2 is kept apart.
    InsereClausulaIn(1, core::Variant::ofType(VarType::Int16, 5));
    InsereClausulaIn(1, 7.0);
    InsereClausulaIn(1, core::Variant::dateTime(day));
    InsereClausulaIn(1, "abc");
    InsereClausulaIn(2, 9);
    auto rows = host.engine().execute("select count(NUMERO), count(DATA), count(CARACTER) from ZELTA.CLAUSULA_IN where CHAVE = 1");
    EXPECT_EQ(rows.rows[0][0].toInt(), 2);
    EXPECT_EQ(rows.rows[0][1].toInt(), 1);
    EXPECT_EQ(rows.rows[0][2].toInt(), 1);
    host.takeLog();
    // A bool, a 64-bit integer, Null and an empty Variant are refused before any statement is
    // sent, so the log stays empty.
    for (const core::Variant& bad : {core::Variant(true), core::Variant(std::int64_t(5)), core::Variant::Null(), core::Variant()})
        EXPECT_THROW(InsereClausulaIn(1, bad), core::Exception) << core::Variant::typeName(bad.type()).toStdString();
    EXPECT_EQ(host.takeLog(), "");
    // Clearing key 1 leaves only key 2's row.
    LimpaClausulaIn(1);
    rows = host.engine().execute("select CHAVE from ZELTA.CLAUSULA_IN");
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0][0].toInt(), 2);
}

// A whole list: one turn at the database for the clear and every value, each
// value in the column of its kind, and nothing changed when one is refused.
TEST_F(Routines, AScratchListIsWrittenInOneTransactionOrNotAtAll) {
    using core::VarType;
    // Key 1 already holds 99, which the fill must replace, and key 2 must stay as it is.
    InsereClausulaIn(1, 99.0);  // an earlier list under the key
    InsereClausulaIn(2, 9.0);
    data::StatementLog& log = data::StatementLog::instance();
    log.clear();
    // The expected log shows its own transaction, the delete of the key's list, then one insert
    // per value in the order given, each into the column of its kind: Int16 and 7.0 into NUMERO,
    // the date into DATA, "abc" into CARACTER.
    PreencheClausulaIn(1, {core::Variant::ofType(VarType::Int16, 5), core::Variant::dateTime(45422), 7.0, "abc"});
    // Builds the expected insert text, whose column part differs per kind, spacing included.
    const auto insere = [](const char* coluna) {
        return data::StringList{"INSERT INTO ZELTA.CLAUSULA_IN ( CHAVE , ", coluna, "VALUES ( :CHAVE , :DADOS )"}
            .Text();
    };
    EXPECT_EQ(log.texts(),
              (std::vector<QString>{
                  "BEGIN IMMEDIATE", data::StringList{"DELETE ZELTA.CLAUSULA_IN WHERE CHAVE = :Chave"}.Text(),
                  insere("NUMERO ) "), insere("DATA )"), insere("NUMERO ) "), insere("CARACTER ) "), "COMMIT"}));
    // Gives rows as NUMERO|date|CARACTER, with DATA cut to its ten-character day and the list
    // sorted, so the comparison ignores row order.
    const auto lista = [this](int chave) {
        QStringList out;
        for (const auto& r :
             host.engine()
                 .execute("select NUMERO, DATA, CARACTER from ZELTA.CLAUSULA_IN where CHAVE = :C", {{"C", chave}})
                 .rows)
            out << r[0].toString() + "|" + r[1].toString().left(10) + "|" + r[2].toString();
        out.sort();
        return out;
    };
    const QStringList escrita = {"5||", "7||", "|2024-05-10|", "||abc"};
    EXPECT_EQ(lista(1), escrita);
    EXPECT_EQ(lista(2), QStringList{"9||"});

    SCOPED_TRACE("a value of no kind the list takes: the key keeps the list it had");
    try {
        // 11.0 is valid but the bool is not: the call raises, key 1 still holds the earlier list
        // and no transaction is left open.
        PreencheClausulaIn(1, {11.0, core::Variant(true)});
        ADD_FAILURE();
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Tipo de dado inválido!"));
    }
    EXPECT_EQ(lista(1), escrita);
    DbQuery q;
    data::CustomConnection& banco = BancoDe(q);
    EXPECT_FALSE(banco.InTransaction());

    SCOPED_TRACE("inside the caller's transaction: written there, and left to the caller");
    // With a transaction already open, PreencheClausulaIn sends no BEGIN IMMEDIATE and leaves the
    // transaction open, so its rows go with the caller's rollback.
    banco.StartTransaction();
    log.clear();
    PreencheClausulaIn(1, {3.0});
    EXPECT_TRUE(banco.InTransaction());
    const std::vector<QString> enviados = log.texts();
    EXPECT_EQ(std::count(enviados.begin(), enviados.end(), "BEGIN IMMEDIATE"), 0);
    EXPECT_EQ(lista(1), QStringList{"3||"});
    banco.Rollback();
    EXPECT_EQ(lista(1), escrita);
}

TEST(SubstituiTexto, Cases) {
    struct Case { const char *text, *search, *replacement, *expected; };
    // Matches are replaced left to right without overlapping and are case-sensitive; an empty
    // search changes nothing; inserted text is not searched again, so "a" to "aa" gives "aa" and
    // "aaa" with "aa" gives "ba".
    for (const Case& c : {Case{"aaa", "aa", "b", "ba"}, Case{"abc", "", "x", "abc"}, Case{"Aa", "a", "b", "Ab"},
                          Case{"a", "a", "aa", "aa"}, Case{"x:y::z", ":", "::", "x::y::::z"}, Case{"", "a", "b", ""}})
        EXPECT_EQ(SubstituiTexto(c.text, c.search, c.replacement), c.expected) << c.text << " " << c.search;
}

const QStringList kListSql = {
    "SELECT G.* FROM ZELTA_PEC.GTA G WHERE 1 = 1",
    "/*P_DATA_ABATE(I)*/ AND G.DATA_ABATE = :DATA /*P_DATA_ABATE(F)*/",
    "/*P_NUMERO_DIA(I)*/ AND G.NUMERO = :NUMERO /*P_NUMERO_DIA(F)*/",
};

TEST(AlternaBlocosSQL, SwitchesMarkedBlocksBackAndForth) {
    data::Query q;
    q.SQL = kListSql;
    AlternaBlocosSQL(q, {"P_DATA_ABATE"}, false);
    EXPECT_EQ(q.SQL.lines(), QStringList({kListSql[0], "/*P_DATA_ABATE(R) AND G.DATA_ABATE = ::DATA P_DATA_ABATE(R)*/",
                                          kListSql[2]}));
    // DATA leaves the parameters once its block is off, while NUMERO stays.
    EXPECT_EQ(q.FindParam("DATA"), nullptr);
    EXPECT_NE(q.FindParam("NUMERO"), nullptr);
    const QString disabled = q.SQL.Text();
    // Switching a block to the state it is already in leaves the text as it was.
    AlternaBlocosSQL(q, {"P_DATA_ABATE"}, false);  // already off
    EXPECT_EQ(q.SQL.Text(), disabled);
    AlternaBlocosSQL(q, {"P_DATA_ABATE"}, true);
    EXPECT_EQ(q.SQL.lines(), kListSql);
    AlternaBlocosSQL(q, {"P_DATA_ABATE"}, true);  // already on
    EXPECT_EQ(q.SQL.lines(), kListSql);
    AlternaBlocosSQL(q, {"P_DATA_ABATE", "P_NUMERO_DIA"}, false);
    // With both blocks off the statement has no parameters.
    EXPECT_EQ(q.ParamCount(), 0);
}

TEST(AlternaBlocosSQL, EveryBlockOfTheNameAndOnlyWholeBlocks) {
    data::Query q;
    q.SQL = {"select 1 from dual where 1 = 1", "/*B(I)*/ and :X = 1 /*B(F)*/", "/*B(I)*/ and :Y = 2 /*B(F)*/"};
    AlternaBlocosSQL(q, {"B"}, false);
    // Every block of the name is switched, not only the first one.
    EXPECT_EQ(q.SQL[1], "/*B(R) and ::X = 1 B(R)*/");
    EXPECT_EQ(q.SQL[2], "/*B(R) and ::Y = 2 B(R)*/");
    // a block without its end marker stays as it is
    q.SQL = {"select 1 from dual", "/*C(I)*/ and :X = 1"};
    AlternaBlocosSQL(q, {"C"}, false);
    EXPECT_EQ(q.SQL[1], "/*C(I)*/ and :X = 1");
}


TEST_F(Routines, BothFormsOfABlockRunOnTheDatabase) {
    data::Query q;
    q.SetDatabaseName("Data_Base");
    q.SQL = {"SELECT CODIGO_EMPRESA FROM ZELTA_FIS.EMPRESA WHERE 1 = 1",
             "/*P_CODIGO(I)*/ AND CODIGO_EMPRESA = :CODIGO /*P_CODIGO(F)*/"};
    q.ParamByName("CODIGO").SetAsFloat(99);
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    // The switch closes the query. Run again, the disabled filter is only a comment, so the one
    // company is found.
    AlternaBlocosSQL(q, {"P_CODIGO"}, false);
    EXPECT_FALSE(q.Active());
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
}

TEST_F(Routines, RegistroAlterado) {
    // nullptr, a closed query and an empty result all count as unchanged.
    EXPECT_FALSE(RegistroAlterado(nullptr));
    data::Query q;
    q.SetDatabaseName("Data_Base");
    q.SQL = {"SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, CGC FROM ZELTA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :C"};
    EXPECT_FALSE(RegistroAlterado(&q));  // closed
    q.ParamByName("C").SetAsFloat(99);
    q.Open();
    EXPECT_FALSE(RegistroAlterado(&q));  // no row
    q.Insert();
    EXPECT_FALSE(RegistroAlterado(&q));  // a new row with nothing in it
    q.FieldByName("CGC").SetAsString("123");
    // Setting CGC on the new row makes it changed.
    EXPECT_TRUE(RegistroAlterado(&q));
    q.Cancel();
    q.Close();
    q.ParamByName("C").SetAsFloat(1);
    q.Open();
    EXPECT_FALSE(RegistroAlterado(&q));  // browsing
    q.Edit();
    EXPECT_FALSE(RegistroAlterado(&q));
    q.FieldByName("CGC").SetAsString("");  // Null to '' reads the same
    EXPECT_FALSE(RegistroAlterado(&q));
    q.FieldByName("RAZAO_SOCIAL").SetAsString("Outra");
    // A real new value counts as a change.
    EXPECT_TRUE(RegistroAlterado(&q));
    // a change posted to the cache still counts in the next edit that sets nothing
    q.Cancel();
    q.Close();
    // With cached updates the posted change stays in the cache, so the next edit counts as changed
    // though it sets nothing; CancelUpdates drops that change.
    q.CachedUpdates = true;
    q.Open();
    q.Edit();
    q.FieldByName("RAZAO_SOCIAL").SetAsString("Outra");
    q.Post();
    q.Edit();
    EXPECT_TRUE(RegistroAlterado(&q));
    q.Cancel();
    q.CancelUpdates();
}

TEST_F(Routines, MesesEntreDatas) {
    // Dates are day counts from 30 December 1899, the TDateTime epoch.
    auto day = [](int y, int m, int d) { return core::TDateTime(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); };
    struct Case { core::TDateTime ref, birth; double months; };
    // Only whole months count: 11 May 2023 to 10 May 2024 falls a day short of 12 and gives 11; 29
    // February to 31 March gives 1; a birth on or after the reference gives 0; 1 January 2020 to
    // 10 May 2024 gives 4 × 12 + 4 = 52.
    for (const Case& c : {Case{day(2024, 5, 10), day(2023, 5, 11), 11}, Case{day(2024, 3, 31), day(2024, 2, 29), 1},
                          Case{day(2024, 5, 10), day(2024, 5, 10), 0}, Case{day(2024, 5, 10), day(2024, 5, 20), 0},
                          Case{day(2024, 5, 10), day(2020, 1, 1), 52}}) {
        const core::Variant v = MesesEntreDatas(c.ref, c.birth);
        EXPECT_EQ(v.toDouble(), c.months) << c.ref << " " << c.birth;
    }
    FinalizaBiblioteca();  // no database of that name: none is told, none is raised
    // After FinalizaBiblioteca the same dates give Null instead of 11.
    EXPECT_TRUE(MesesEntreDatas(day(2024, 5, 10), day(2023, 5, 11)).isNull());
}

TEST(HabilitaControles, SwitchesEachControlByItsClass) {
    QWidget form;
    auto* panel = new QFrame(&form);
    auto* edit = new QLineEdit(panel);
    auto* button = new ui::Button("btn", "OK", panel);
    auto* memo = new QPlainTextEdit(panel);
    auto* numero = new TNumEdit(panel);
    auto* nested = new QFrame(panel);
    auto* check = new QCheckBox(nested);
    auto* date = new QDateEdit(nested);
    auto* combo = new QComboBox(nested);
    combo->setEditable(true);
    auto* grid = new ui::DBGrid("grid", nested);
    auto* dbEdit = new ui::DBEdit("dbEdit", nested);
    auto* dbDate = new ui::DBDateEdit("dbDate", nested);
    auto* dbCheck = new ui::DBCheckBox("dbCheck", "Marca", nested);
    auto* dbRadio = new ui::DBRadioGroup("dbRadio", "Sexo", nested);
    auto* dbLookup = new ui::DBLookupComboBox("dbLookup", nested);
    auto* outside = new ui::Button("fora", "X", &form);

    // Switching the panel off: plain and data line edits turn read-only but stay enabled, and
    // every other control under it, nested ones included, is disabled. Containers, controls
    // outside the panel and the combo box's inner line edit are not touched.
    HabilitaControles(panel, false);
    for (QLineEdit* e : {edit, static_cast<QLineEdit*>(dbEdit)}) {
        EXPECT_TRUE(e->isReadOnly()) << e->metaObject()->className();
        EXPECT_TRUE(ui::IsEnabled(e)) << "a plain or data edit stays enabled";
    }
    EXPECT_FALSE(numero->isReadOnly()) << "the numeric edit is another kind of edit";
    for (QWidget* w : std::initializer_list<QWidget*>{button, memo, numero, check, date, combo, grid, dbDate, dbCheck, dbRadio, dbLookup})
        EXPECT_FALSE(ui::IsEnabled(w)) << w->metaObject()->className();
    EXPECT_TRUE(ui::IsEnabled(panel));
    EXPECT_TRUE(ui::IsEnabled(nested)) << "containers are left as they are";
    EXPECT_TRUE(ui::IsEnabled(outside));
    EXPECT_TRUE(ui::IsEnabled(combo->lineEdit()) && !combo->lineEdit()->isReadOnly())
        << "the inside of a composite control is not walked";

    // Switching back on undoes both: the edits are writable again and the other controls enabled.
    HabilitaControles(panel, true);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_FALSE(dbEdit->isReadOnly());
    for (QWidget* w : std::initializer_list<QWidget*>{button, memo, numero, check, date, combo, grid, dbDate, dbCheck, dbRadio, dbLookup})
        EXPECT_TRUE(ui::IsEnabled(w)) << w->metaObject()->className();
}

TEST(IIF, ChoosesByTheConditionsTruth) {
    // Numeric conditions count as true when they are not zero, so 0 picks the second value and 5.0
    // the first.
    EXPECT_EQ(IIF(true, 1, 2).toInt(), 1);
    EXPECT_EQ(IIF(0, "a", "b").toString(), "b");
    EXPECT_EQ(IIF(5.0, "a", "b").toString(), "a");
    EXPECT_TRUE(IIF(false, 1, core::Variant::Null()).isNull());
}

TEST(PastaExecutavel, IsTheHostsFolderUnlessATestPointsElsewhere) {
    EXPECT_EQ(PastaExecutavel(), QCoreApplication::applicationDirPath());
    testsupport::TempDir dir;
    // setPastaExecutavel overrides the folder, and an empty path goes back to the application's
    // own.
    setPastaExecutavel(dir.path());
    EXPECT_EQ(PastaExecutavel(), dir.path());
    setPastaExecutavel({});
    EXPECT_EQ(PastaExecutavel(), QCoreApplication::applicationDirPath());
}

TEST(ExecutaEAguarda, WaitsForTheProgramAndNeverRaises) {
    testsupport::TempDir dir;
    const QString out = dir.file("it ran.txt");  // a blank in the path stays one argument
    // The quoted "$1" keeps the path with a blank as one argument, and the file exists right after
    // the call, so the call waited out the 0.3 s sleep.
    EXPECT_EQ(ExecutaEAguarda("/bin/sh", {"-c", "sleep 0.3; echo done > \"$1\"", "sh", out}), 0);
    EXPECT_TRUE(QFileInfo::exists(out));
    EXPECT_EQ(ExecutaEAguarda("/bin/sh", {"-c", "exit 3"}), 3);
    // A program ended by a signal answers 128 plus the signal number.
    EXPECT_EQ(ExecutaEAguarda("/bin/sh", {"-c", "kill -TERM $$"}), 128 + SIGTERM);
    // A program that cannot be started answers no value instead of raising.
    EXPECT_EQ(ExecutaEAguarda(dir.file("no such program"), {}), std::nullopt);
    QElapsedTimer t;
    t.start();
    // the limit ends a program that does not end, and its children with it
    EXPECT_EQ(ExecutaEAguarda("/bin/sh", {"-c", "sleep 30 & sleep 30"}, 300), std::nullopt);
    // Finishing well under 5 seconds shows that neither 30-second sleep was waited for.
    EXPECT_LT(t.elapsed(), 5000);
}

}  // namespace

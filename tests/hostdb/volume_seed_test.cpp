/*
 * Builds one plant with hostdb::createDatabase and the volume seed, with the clock held at 10:00
 * on kHoje, then reads it back. The checks cover which days have slaughters and how many, whether
 * every row links to what it names, and whether sequences run past stored ids. They also cover
 * what tomorrow holds, whether the same day rebuilds the same data, and whether the tables carry
 * planner statistics. SetUpTestSuite makes the plant once and each test opens its own Engine on
 * the file. A last test drives the command-line tool to create a small plant and to refuse bad
 * --years values.
 */
#include "tests/hostdb/fixture.h"

#include "hostdb/volume_seed.h"
#include "platform/core/clock.h"
#include "platform/core/format.h"

#include <QDateTime>
#include <functional>

namespace hostdbtest {
namespace {

using data::sqlite::Engine;

// A Wednesday: five slaughter days back reach the Wednesday before, over a weekend.
const QDate kHoje(2025, 6, 11);

// One plant for the suite: the tests only read it.
struct VolumePlant : ::testing::Test {
    // The directory is allocated on the heap so it lives across every test of the suite and is
    // removed only in TearDownTestSuite.
    static void SetUpTestSuite() {
        dir = new testsupport::TempDir;
        // The build runs under the fixed clock, so the seeded dates are laid out around kHoje.
        onTheDay([] { created = hostdb::createDatabase(dir->file("plant.db"), "volume", {0.02}); });
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    static void onTheDay(const std::function<void()>& run) {
        // Every clock read during run sees 10:00 on kHoje, and resetClock afterwards gives the
        // real clock back to later code.
        core::setClock([] { return core::toTDateTime(QDateTime(kHoje, QTime(10, 0))); });
        run();
        core::resetClock();
    }
    // Each test opens the shared file anew as HOSTDB with no password.
    void SetUp() override { db = std::make_unique<Engine>(created.databasePath, "HOSTDB", QString()); }

    long long count(const QString& sql, const std::vector<data::sqlite::Bind>& binds = {}) {
        // Reads the first column of the first row, so it fits only queries that return one value.
        return db->execute(sql, binds).rows.at(0).at(0).toInt64();
    }
    static core::Variant day(const QDate& d) {
        // The date is encoded with no time of day, that is, midnight of that day.
        return core::Variant::dateTime(core::encodeDate(d.year(), d.month(), d.day()));
    }

    static inline testsupport::TempDir* dir = nullptr;
    static inline hostdb::CreatedDatabase created;
    std::unique_ptr<Engine> db;
};

TEST_F(VolumePlant, FiveSlaughterDaysAtAPlantsVolumeBeforeTodayAndTomorrowScheduled) {
    const auto days = db->execute(
        "SELECT DATA_ABATE, COUNT(*) FROM ZELTA_PEC.REGISTRO_ABATE "
        "GROUP BY DATA_ABATE ORDER BY DATA_ABATE");
    QStringList seen;
    // Only the first ten characters, the date, are kept for comparison.
    for (const auto& row : days.rows) seen << row[0].toString().left(10);
    // weekdays only before today; the demo's yesterday is one of them
    EXPECT_EQ(seen, QStringList({"2025-06-04", "2025-06-05", "2025-06-06", "2025-06-09", "2025-06-10", "2025-06-11"}));
    // The loop stops before the last row, today, which is checked on its own below.
    for (std::size_t i = 0; i + 1 < days.rows.size(); ++i) {
        SCOPED_TRACE(seen[int(i)].toStdString());
        EXPECT_GT(days.rows[i][1].toInt(), 1000);
        EXPECT_LT(days.rows[i][1].toInt(), 2000);
    }
    EXPECT_LT(days.rows.back()[1].toInt(), 900) << "today is under way";

    const auto permits = db->execute(
        "SELECT O.DATA_ABATE, COUNT(DISTINCT G.ID_GTA), COUNT(D.ID_DIA) FROM ZELTA_PEC.GTA G "
        "JOIN ZELTA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO "
        "JOIN ZELTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO "
        "LEFT JOIN ZELTA_PEC.DIA D ON D.ID_GTA = G.ID_GTA GROUP BY O.DATA_ABATE ORDER BY O.DATA_ABATE");
    // Permits are grouped by their order's slaughter date, which reaches tomorrow even though
    // nothing is slaughtered then.
    ASSERT_EQ(permits.rows.size(), 7u) << "five days, today and tomorrow";
    for (const auto& row : permits.rows) {
        SCOPED_TRACE(row[0].toString().toStdString());
        // COUNT(DISTINCT G.ID_GTA) counts every permit, while COUNT(D.ID_DIA) skips the NULLs the
        // left join gives permits without a DIA.
        EXPECT_GT(row[1].toInt(), 30);
        EXPECT_LT(row[1].toInt(), 70);
        EXPECT_GT(row[2].toInt(), 500);
        EXPECT_LT(row[2].toInt(), 1600);
    }

    // past scales are closed, today's and tomorrow's open; tomorrow nothing is slaughtered
    EXPECT_EQ(count("SELECT COUNT(*) FROM ZELTA_PEC.LOTE_ABATE WHERE DATA < :D AND DATA_FECHAMENTO IS NULL",
                    {{"D", day(kHoje.addDays(-1))}}),
              0);
    // From today on, no lot has a closing date.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ZELTA_PEC.LOTE_ABATE WHERE DATA >= :D AND DATA_FECHAMENTO IS NOT NULL",
                    {{"D", day(kHoje)}}),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ZELTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE > :D", {{"D", day(kHoje)}}), 0);
    // Counts DIAs whose permit has no lot and that no slaughter record points to.
    EXPECT_GT(count("SELECT COUNT(*) FROM ZELTA_PEC.DIA D JOIN ZELTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA "
                    "WHERE G.ID_LOTE_ABATE IS NULL AND NOT EXISTS (SELECT 1 FROM ZELTA_PEC.REGISTRO_ABATE R "
                    "WHERE R.ID_DIA = D.ID_DIA)"),
              500)
        << "DIAs still to be read today and tomorrow";
}

TEST_F(VolumePlant, EveryRowLinksToWhatItNamesAndTheSequencesGoOnPastThem) {
    // Each query counts rows that break one link or uniqueness rule, so every one must give 0, and
    // a failure prints the query.
    const char* const orphans[] = {
        "SELECT COUNT(*) FROM ZELTA_PEC.DIA D WHERE NOT EXISTS (SELECT 1 FROM ZELTA_PEC.GTA G WHERE G.ID_GTA = "
        "D.ID_GTA)",
        // a permit is the company's of its receipt's order, with its invoice
        "SELECT COUNT(*) FROM ZELTA_PEC.GTA G WHERE NOT EXISTS (SELECT 1 FROM ZELTA_PEC.RECEBIMENTO_GADO R, "
        "ZELTA_PEC.ORDEM_COMPRA_GADO O, ZELTA_PEC.NOTA_FISCAL_PRODUTOR N WHERE R.ID_RECEBIMENTO_GADO = "
        "G.ID_RECEBIMENTO_GADO AND O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO AND O.CODIGO_EMPRESA = "
        "G.CODIGO_EMPRESA AND N.ID_NOTA_FISCAL_PRODUTOR = G.ID_NOTA_FISCAL_PRODUTOR)",
        // a permit per lot names a lot of its own receipt
        "SELECT COUNT(*) FROM ZELTA_PEC.GTA G WHERE G.ID_LOTE_ABATE IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
        "ZELTA_PEC.LOTE_ABATE_CURRAL C, ZELTA_PEC.ITEM_RECEBIMENTO_GADO I WHERE C.ID_LOTE_ABATE = G.ID_LOTE_ABATE "
        "AND I.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO AND I.ID_RECEBIMENTO_GADO = "
        "G.ID_RECEBIMENTO_GADO)",
        // the list's inner joins: every receipt shows, with its property's city and its company's parameters
        "SELECT COUNT(*) FROM ZELTA_PEC.RECEBIMENTO_GADO R WHERE NOT EXISTS (SELECT 1 FROM ZELTA_PEC.ORDEM_COMPRA_GADO "
        "O, "
        "ZELTA_PEC.PROPRIEDADE_RURAL P, ZELTA_FIN.CEP C, ZELTA_FIN.CIDADE CI, ZELTA_VEN.ENTIDADE E, "
        "ZELTA_PEC.PARAMETROS PA WHERE O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO AND P.ID_PROPRIEDADE_RURAL = "
        "O.ID_PROPRIEDADE_RURAL AND C.CEP = P.CEP AND CI.ID_CIDADE = C.CODIGO_CIDADE AND E.ID_ENTIDADE = "
        "R.ID_ENTIDADE_PROPRIETARIO AND PA.CODIGO_EMPRESA = O.CODIGO_EMPRESA)",
        "SELECT COUNT(*) FROM ZELTA_PEC.LOTE_ABATE_CURRAL C WHERE NOT EXISTS (SELECT 1 FROM ZELTA_PEC.LOTE_ABATE L, "
        "ZELTA_PEC.ITEM_RECEBIMENTO_GADO I, ZELTA_PEC.RECEBIMENTO_GADO R WHERE L.ID_LOTE_ABATE = C.ID_LOTE_ABATE AND "
        "I.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO AND R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO AND "
        "R.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO)",
        // an animal slaughtered with its DIA carries the DIA's number, in a lot of the DIA's receipt
        "SELECT COUNT(*) FROM ZELTA_PEC.REGISTRO_ABATE R WHERE R.ID_DIA IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
        "ZELTA_PEC.DIA D, ZELTA_PEC.GTA G WHERE D.ID_DIA = R.ID_DIA AND D.NUMERO_DIA = R.NUMERO_BRINCO AND G.ID_GTA = "
        "D.ID_GTA AND G.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO)",
        "SELECT COUNT(*) FROM ZELTA_PEC.REGISTRO_ABATE R WHERE NOT EXISTS (SELECT 1 FROM ZELTA_PEC.LOTE_ABATE L "
        "WHERE L.ID_LOTE_ABATE = R.ID_LOTE_ABATE AND L.DATA = R.DATA_ABATE)",
        "SELECT COUNT(*) FROM ZELTA_PEC.HISTORICO_ANOMALIA H WHERE NOT EXISTS (SELECT 1 FROM ZELTA_PEC.REGISTRO_ABATE "
        "R "
        "WHERE R.ID_REGISTRO_ABATE = H.ID_REGISTRO_ABATE AND R.RESULTADO_CLASSIFICACAO = H.RESULTADO_CLASSIFICACAO)",
        "SELECT COUNT(*) FROM ZELTA_PEC.HISTORICO_ANOMALIA_DIA H WHERE NOT EXISTS (SELECT 1 FROM ZELTA_PEC.DIA D "
        "WHERE D.ID_DIA = H.ID_DIA)",
        "SELECT COUNT(*) FROM ZELTA_PEC.REGISTRO_CURRAL C WHERE NOT EXISTS (SELECT 1 FROM ZELTA_PEC.DIA D "
        "WHERE D.ID_DIA = C.ID_DIA)",
        // two slaughters never share a day's sequence
        "SELECT COUNT(*) FROM (SELECT 1 FROM ZELTA_PEC.REGISTRO_ABATE GROUP BY CODIGO_EMPRESA, DATA_ABATE, "
        "SEQUENCIA_ABATE HAVING COUNT(*) > 1)",
        "SELECT COUNT(*) FROM (SELECT 1 FROM ZELTA_PEC.DIA GROUP BY NUMERO_DIA HAVING COUNT(*) > 1)",
    };
    for (const char* sql : orphans) EXPECT_EQ(count(sql), 0) << sql;
    // Each of these columns must hold at least three distinct values, so the data is not all of
    // one kind.
    for (const char* kinds : {"SELECT COUNT(DISTINCT RESULTADO_CLASSIFICACAO) FROM ZELTA_PEC.REGISTRO_ABATE",
                              "SELECT COUNT(DISTINCT MOTIVO_DESCLASSIFICACAO) FROM ZELTA_PEC.HISTORICO_ANOMALIA"})
        EXPECT_GE(count(kinds), 3) << kinds;

    // Pairs each sequence with the query for the highest id stored in its table.
    const struct {
        const char* sequence;
        const char* max;
    } sequences[] = {
        {"ZELTA_PEC.SQ_GTA", "SELECT MAX(ID_GTA) FROM ZELTA_PEC.GTA"},
        {"ZELTA_PEC.SQ_DIA", "SELECT MAX(ID_DIA) FROM ZELTA_PEC.DIA"},
        {"ZELTA_PEC.SQ_REGISTRO_ABATE", "SELECT MAX(ID_REGISTRO_ABATE) FROM ZELTA_PEC.REGISTRO_ABATE"},
        {"ZELTA_PEC.SQ_HISTORICO_ANOMALIA", "SELECT MAX(ID_HISTORICO_ANOMALIA) FROM ZELTA_PEC.HISTORICO_ANOMALIA"},
        {"ZELTA_PEC.SQ_HISTORICO_ANOMALIA_DIA",
         "SELECT MAX(ID_HISTORICO_ANOMALIA_DIA) FROM ZELTA_PEC.HISTORICO_ANOMALIA_DIA"},
    };
    for (const auto& s : sequences)
        EXPECT_GT(count(QString("SELECT %1.NEXTVAL FROM DUAL").arg(s.sequence)), count(s.max)) << s.sequence;
}

TEST_F(VolumePlant, TomorrowHasBothCompaniesReceiptsInLotsSomeStillWithoutTheirPermit) {
    // what the traced-lots list opens on
    for (const int empresa : {1, 2}) {
        SCOPED_TRACE(empresa);
        // The company is bound as an int and the date as tomorrow at midnight.
        const std::vector<data::sqlite::Bind> binds{{"E", empresa}, {"D", day(kHoje.addDays(1))}};
        const QString receipts =
            "FROM ZELTA_PEC.RECEBIMENTO_GADO R, ZELTA_PEC.ORDEM_COMPRA_GADO O "
            "WHERE O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO AND O.CODIGO_EMPRESA = :E "
            "AND EXISTS (SELECT 1 FROM ZELTA_PEC.LOTE_ABATE L WHERE L.ID_ORDEM_COMPRA_GADO = "
            "O.ID_ORDEM_COMPRA_GADO AND L.DATA = :D)";
        // A receipt counts when its order has a lot dated tomorrow; company 1 needs more than 20,
        // company 2 more than 2.
        EXPECT_GT(count("SELECT COUNT(*) " + receipts, binds), empresa == 1 ? 20 : 2);
        // The same receipts, narrowed to those that already have a permit.
        EXPECT_GT(
            count("SELECT COUNT(*) " + receipts +
                      " AND EXISTS (SELECT 1 FROM ZELTA_PEC.GTA G WHERE G.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO)",
                  binds),
            empresa == 1 ? 20 : 2);
    }
    // Company 1 also has receipts for tomorrow with no permit at all.
    EXPECT_GT(
        count("SELECT COUNT(*) FROM ZELTA_PEC.RECEBIMENTO_GADO R, ZELTA_PEC.ORDEM_COMPRA_GADO O "
              "WHERE O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO AND O.CODIGO_EMPRESA = 1 AND O.DATA_ABATE = :D "
              "AND NOT EXISTS (SELECT 1 FROM ZELTA_PEC.GTA G WHERE G.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO)",
              {{"D", day(kHoje.addDays(1))}}),
        0);
    // Company 2 has lots tomorrow that no permit names.
    EXPECT_GT(count("SELECT COUNT(*) FROM ZELTA_PEC.LOTE_ABATE L, ZELTA_PEC.ORDEM_COMPRA_GADO O "
                    "WHERE O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO AND O.CODIGO_EMPRESA = 2 AND L.DATA = :D "
                    "AND NOT EXISTS (SELECT 1 FROM ZELTA_PEC.GTA G WHERE G.ID_LOTE_ABATE = L.ID_LOTE_ABATE)",
                    {{"D", day(kHoje.addDays(1))}}),
              0);
}

TEST_F(VolumePlant, TheSameDayGivesTheSamePlant) {
    hostdb::CreatedDatabase again;
    // A second build on the same fixed day, into a separate file.
    onTheDay([&] { again = hostdb::createDatabase(dir->file("again.db"), "volume", {0.02}); });
    Engine other(again.databasePath, "HOSTDB", QString());
    for (const char* sql :
         {"SELECT COUNT(*), SUM(LENGTH(NUMERO_DIA)), GROUP_CONCAT(NUMERO_DIA) FROM ZELTA_PEC.DIA",
          "SELECT COUNT(*), GROUP_CONCAT(NUMERO_BRINCO || RESULTADO_CLASSIFICACAO) FROM ZELTA_PEC.REGISTRO_ABATE",
          "SELECT COUNT(*), GROUP_CONCAT(NOME) FROM ZELTA_VEN.ENTIDADE",
          "SELECT COUNT(*), GROUP_CONCAT(NUMERO_GTA || FAIXA2_M || FAIXA3_F) FROM ZELTA_PEC.GTA"}) {
        // Each query folds a table into a count and concatenated values, compared column by column
        // between the two files.
        const auto a = db->execute(sql).rows.at(0), b = other.execute(sql).rows.at(0);
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].toString(), b[i].toString()) << sql;
    }
}

// A host's database is analysed: the planner knows each table's rows as they are.
TEST_F(VolumePlant, CarriesTheStatisticsOfItsRows) {
    for (const char* table :
         {"ZELTA_PEC.REGISTRO_ABATE", "ZELTA_PEC.DIA", "ZELTA_PEC.LOTE_ABATE", "ZELTA_VEN.ENTIDADE"}) {
        SCOPED_TRACE(table);
        // sqlite_stat1 names the tables with the schema dot replaced by two underscores.
        const QString name = QString(table).replace(".", "__");
        const auto stats = db->execute("SELECT STAT FROM sqlite_stat1 WHERE TBL = :T", {{"T", name}});
        ASSERT_FALSE(stats.rows.empty());
        const long long rows = count(QString("SELECT COUNT(*) FROM %1").arg(table));
        // The first number of each stat line is the table's row count, and it must match COUNT(*)
        // for every index listed.
        for (const auto& stat : stats.rows) EXPECT_EQ(stat.at(0).toString().section(' ', 0, 0).toLongLong(), rows);
    }
}

TEST(VolumeConsole, MakesThePlantAndRefusesYearsWithoutIt) {
    testsupport::TempDir dir;
    // Runs the tool's create command with a small --years value.
    const CommandRun made = hostdbCommand({"create", dir.file("v.db"), "--seed", "volume", "--years", "0.004"});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const CommandRun count =
        hostdbCommand({"sql", dir.file("v.db"), "SELECT COUNT(*) N FROM ZELTA_PEC.REGISTRO_ABATE"});
    // The sql command prints a header line first, so the count is on the second line.
    EXPECT_GT(count.out.section('\n', 1, 1).toInt(), 1200) << count.out.toStdString();

    const struct {
        QStringList args;
        const char* message;
    } refused[] = {
        {{"--seed", "demo", "--years", "1"}, "--years vale só com --seed volume"},
        {{"--seed", "volume", "--years", "0"}, "--years espera um número de anos maior que 0"},
        {{"--seed", "volume", "--years", "muitos"}, "--years espera um número de anos maior que 0"},
        {{"--seed", "volume", "--years"}, "--years espera um número de anos maior que 0"},
    };
    for (const auto& r : refused) {
        // Each refused argument set is tried on a new path.
        const CommandRun run = hostdbCommand(QStringList{"create", dir.file("x.db")} + r.args);
        EXPECT_EQ(run.exitCode, 2) << r.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(r.message))) << run.err.toStdString();
        // A refused command leaves no database file behind.
        EXPECT_FALSE(QFileInfo::exists(dir.file("x.db")));
    }
}

}  // namespace
}  // namespace hostdbtest

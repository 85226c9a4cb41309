// The same parameterised SELECT and INSERT through data::Query and through the
// bare sqlite3 API on the same file and settings; prints both and their ratio.

#include "platform/data/query.h"
#include "platform/data/statement_log.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <set>
#include <sqlite3.h>
#include <string>

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString databasePath() {
    static const QString path = [] {
        const QString p = folder().filePath("bench.db");
        sqlite3* db = nullptr;
        sqlite3_open(p.toUtf8().constData(), &db);
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL;"
                     "CREATE TABLE LOTE (ID_LOTE NUMBER(10) PRIMARY KEY, NUMERO VARCHAR2(20), QTDE NUMBER(5),"
                     " PESO NUMBER(12,3), DATA_ABATE DATE);"
                     "CREATE TABLE REGISTRO (ID NUMBER(10), NUMERO VARCHAR2(20), QTDE NUMBER(5));"
                     "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 1000)"
                     " INSERT INTO LOTE SELECT I, 'L-' || I, I % 50, I * 1.5, '2024-03-05 00:00:00' FROM N;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return p;
    }();
    return path;
}

const char* const kSelect = "SELECT ID_LOTE, NUMERO, QTDE, PESO, DATA_ABATE FROM LOTE WHERE ID_LOTE = :ID";
const char* const kInsert = "INSERT INTO REGISTRO (ID, NUMERO, QTDE) VALUES (:ID, :NUMERO, :QTDE)";

void SelectThroughQuery(benchmark::State& state) {
    data::Connection c;
    c.DatabaseName = databasePath();
    c.Open();
    data::Query q(c);
    q.SQL = {kSelect};
    int i = 0;
    for (auto _ : state) {
        q.Close();
        q.ParamByName("ID").SetAsInteger(i++ % 1000 + 1);
        q.Open();
        benchmark::DoNotOptimize(q.FieldByName("NUMERO").AsString());
        benchmark::DoNotOptimize(q.FieldByName("PESO").AsFloat());
        if ((i & 4095) == 0) data::StatementLog::instance().clear();
    }
}

sqlite3* bareConnection() {
    sqlite3* db = nullptr;
    sqlite3_open(databasePath().toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 30000);
    return db;
}

void SelectThroughSqlite(benchmark::State& state) {
    sqlite3* db = bareConnection();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v3(db, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    int i = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(st, 1, i++ % 1000 + 1);
        // the same work a caller gets from the layer: every column read into a value
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
            QString numero = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            benchmark::DoNotOptimize(numero);
            benchmark::DoNotOptimize(sqlite3_column_int64(st, 2));
            benchmark::DoNotOptimize(sqlite3_column_double(st, 3));
            QString data = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)));
            benchmark::DoNotOptimize(data);
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Inserts run inside one transaction on both sides, so the disk's flush does not hide the layer.
void InsertThroughQuery(benchmark::State& state) {
    data::Connection c;
    c.DatabaseName = databasePath();
    c.Open();
    data::Query q(c);
    q.SQL = {kInsert};
    c.StartTransaction();
    int i = 0;
    for (auto _ : state) {
        q.ParamByName("ID").SetAsInteger(i);
        q.ParamByName("NUMERO").SetAsString("R-1");
        q.ParamByName("QTDE").SetAsInteger(i++ % 50);
        q.ExecSQL();
        if ((i & 4095) == 0) data::StatementLog::instance().clear();
    }
    c.Rollback();
}

void InsertThroughSqlite(benchmark::State& state) {
    sqlite3* db = bareConnection();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v3(db, kInsert, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    int i = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(st, 1, i);
        const QByteArray numero = QString("R-1").toUtf8();
        sqlite3_bind_text(st, 2, numero.constData(), int(numero.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 3, i++ % 50);
        sqlite3_step(st);
        benchmark::DoNotOptimize(sqlite3_changes(db));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The engine alone, to tell its share of the cost from the dataset layer's.
void SelectThroughEngine(benchmark::State& state) {
    data::sqlite::Engine e(databasePath(), "BENCH", "", false);
    int i = 0;
    for (auto _ : state) {
        const data::sqlite::Result r = e.execute(kSelect, {{"ID", core::Variant(std::int64_t(i++ % 1000 + 1))}});
        benchmark::DoNotOptimize(r.rows.size());
    }
}

void InsertThroughEngine(benchmark::State& state) {
    data::sqlite::Engine e(databasePath(), "BENCH", "", false);
    e.begin();
    int i = 0;
    for (auto _ : state) {
        const data::sqlite::Result r = e.execute(kInsert, {{"ID", core::Variant(std::int64_t(i))},
                                                           {"NUMERO", core::Variant("R-1")},
                                                           {"QTDE", core::Variant(std::int64_t(i++ % 50))}});
        benchmark::DoNotOptimize(r.rowsAffected);
    }
    e.rollback();
}

BENCHMARK(SelectThroughQuery);
BENCHMARK(SelectThroughEngine);
BENCHMARK(SelectThroughSqlite);
BENCHMARK(InsertThroughQuery);
BENCHMARK(InsertThroughEngine);
BENCHMARK(InsertThroughSqlite);

// Keeps each run's time per iteration, so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // one run, or the median of repetitions
        for (const auto& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                times[name] = r.GetAdjustedRealTime();
                medians.insert(name);
            } else if (r.run_type == Run::RT_Iteration && !medians.count(name)) {
                times[name] = r.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> times;
    std::set<std::string> medians;
};

void printRatio(const RatioReporter& rep, const char* what, const std::string& layer, const std::string& bare) {
    const auto a = rep.times.find(layer);
    const auto b = rep.times.find(bare);
    if (a == rep.times.end() || b == rep.times.end() || b->second <= 0) return;
    std::printf("%-7s layer %9.0f ns   sqlite3 %9.0f ns   ratio %.2f (overhead %+.0f %%)\n", what,
                a->second, b->second, a->second / b->second, (a->second / b->second - 1.0) * 100.0);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    printRatio(reporter, "SELECT", "SelectThroughQuery", "SelectThroughSqlite");
    printRatio(reporter, "INSERT", "InsertThroughQuery", "InsertThroughSqlite");
    std::printf("of which the engine alone:\n");
    printRatio(reporter, "SELECT", "SelectThroughEngine", "SelectThroughSqlite");
    printRatio(reporter, "INSERT", "InsertThroughEngine", "InsertThroughSqlite");
    benchmark::Shutdown();
    return 0;
}

// The same parameterised SELECT and INSERT through data::Query, through the
// engine alone and through the bare sqlite3 API, on the same file and settings;
// prints the times and the ratios to the bare API.
//
// `data_bench --count N` runs each case N times outside Google Benchmark, for
// valgrind --tool=callgrind: each case's loop is dumped on its own (see
// bench/profile.sh), so instruction counts compare without setup noise.

#include "bench/ratio_reporter.h"
#include "platform/data/query.h"
#include "platform/data/sqlite/engine.h"
#include "platform/data/statement_log.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sqlite3.h>
#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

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
        // the tables as the substitute declares them: with the checks of their declared types
        const QString tables =
            data::sqlite::Engine::rewrite("CREATE TABLE LOTE (ID_LOTE NUMBER(10) PRIMARY KEY, NUMERO VARCHAR2(20),"
                                          " QTDE NUMBER(5), PESO NUMBER(12,3), DATA_ABATE DATE)") + ";" +
            data::sqlite::Engine::rewrite("CREATE TABLE REGISTRO (ID NUMBER(10), NUMERO VARCHAR2(20), QTDE NUMBER(5))");
        sqlite3_exec(db, ("PRAGMA journal_mode=WAL;" + tables + ";").toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(db,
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

// One measured case: set up by the constructor, `step` is one iteration, torn down by the destructor.
struct Case {
    virtual ~Case() = default;
    virtual void step(int i) = 0;
};

// Keeps the statement log from growing without end; not part of the measured work.
void trimLog(int i) {
    if ((i & 4095) == 4095) data::StatementLog::instance().clear();
}

struct SelectQuery : Case {
    data::Connection c;
    std::unique_ptr<data::Query> q;
    SelectQuery() {
        c.DatabaseName = databasePath();
        c.Open();
        q = std::make_unique<data::Query>(c);
        q->SQL = {kSelect};
    }
    void step(int i) override {
        q->Close();
        q->ParamByName("ID").SetAsInteger(i % 1000 + 1);
        q->Open();
        // every column read, as the bare side reads them
        benchmark::DoNotOptimize(q->FieldByName("ID_LOTE").AsInteger());
        benchmark::DoNotOptimize(q->FieldByName("NUMERO").AsString());
        benchmark::DoNotOptimize(q->FieldByName("QTDE").AsInteger());
        benchmark::DoNotOptimize(q->FieldByName("PESO").AsFloat());
        benchmark::DoNotOptimize(q->FieldByName("DATA_ABATE").AsDateTime());
        trimLog(i);
    }
};

// Opened as the engine opens its connection.
sqlite3* bareConnection() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=OFF;", nullptr, nullptr,
                 nullptr);
    sqlite3_busy_timeout(db, 30000);
    return db;
}

// A prepared statement reused with bind/step/reset; every column read into a value.
struct SelectSqlite : Case {
    sqlite3* db = bareConnection();
    sqlite3_stmt* st = nullptr;
    SelectSqlite() { sqlite3_prepare_v3(db, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr); }
    ~SelectSqlite() override {
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    void step(int i) override {
        sqlite3_bind_int64(st, 1, i % 1000 + 1);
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
};

// Inserts run inside one transaction on every side, so the disk's flush does not hide the layer.
struct InsertQuery : Case {
    data::Connection c;
    std::unique_ptr<data::Query> q;
    InsertQuery() {
        c.DatabaseName = databasePath();
        c.Open();
        q = std::make_unique<data::Query>(c);
        q->SQL = {kInsert};
        c.StartTransaction();
    }
    ~InsertQuery() override { c.Rollback(); }
    void step(int i) override {
        q->ParamByName("ID").SetAsInteger(i);
        q->ParamByName("NUMERO").SetAsString("R-1");
        q->ParamByName("QTDE").SetAsInteger(i % 50);
        q->ExecSQL();
        benchmark::DoNotOptimize(q->RowsAffected());
        trimLog(i);
    }
};

struct InsertSqlite : Case {
    sqlite3* db = bareConnection();
    sqlite3_stmt* st = nullptr;
    InsertSqlite() {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_prepare_v3(db, kInsert, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    }
    ~InsertSqlite() override {
        sqlite3_finalize(st);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    void step(int i) override {
        sqlite3_bind_int64(st, 1, i);
        const QByteArray numero = QString("R-1").toUtf8();
        sqlite3_bind_text(st, 2, numero.constData(), int(numero.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 3, i % 50);
        sqlite3_step(st);
        benchmark::DoNotOptimize(sqlite3_changes(db));
        sqlite3_reset(st);
    }
};

// The engine alone, to tell its share of the cost from the dataset layer's;
// the text, the bind names and the statement handle are made once, as a query keeps them.
struct SelectEngine : Case {
    data::sqlite::Engine e{databasePath(), "BENCH", "", false};
    const QString sql = kSelect;
    data::sqlite::StatementHandle handle;
    std::vector<data::sqlite::Bind> binds{{"ID", {}}};
    void step(int i) override {
        binds[0].value = core::Variant(std::int64_t(i % 1000 + 1));
        const data::sqlite::Result r = e.execute(sql, binds, &handle);
        benchmark::DoNotOptimize(r.rows.size());
    }
};

struct InsertEngine : Case {
    data::sqlite::Engine e{databasePath(), "BENCH", "", false};
    const QString sql = kInsert;
    data::sqlite::StatementHandle handle;
    std::vector<data::sqlite::Bind> binds{{"ID", {}}, {"NUMERO", {}}, {"QTDE", {}}};
    InsertEngine() { e.begin(); }
    ~InsertEngine() override { e.rollback(); }
    void step(int i) override {
        binds[0].value = core::Variant(std::int64_t(i));
        binds[1].value = core::Variant("R-1");
        binds[2].value = core::Variant(std::int64_t(i % 50));
        const data::sqlite::Result r = e.execute(sql, binds, &handle);
        benchmark::DoNotOptimize(r.rowsAffected);
    }
};

struct Named {
    const char* name;
    std::function<std::unique_ptr<Case>()> make;
};

const std::vector<Named>& cases() {
    static const std::vector<Named> all = {
        {"SelectThroughQuery", [] { return std::make_unique<SelectQuery>(); }},
        {"SelectThroughEngine", [] { return std::make_unique<SelectEngine>(); }},
        {"SelectThroughSqlite", [] { return std::make_unique<SelectSqlite>(); }},
        {"InsertThroughQuery", [] { return std::make_unique<InsertQuery>(); }},
        {"InsertThroughEngine", [] { return std::make_unique<InsertEngine>(); }},
        {"InsertThroughSqlite", [] { return std::make_unique<InsertSqlite>(); }},
    };
    return all;
}

void runCase(benchmark::State& state, const Named& c) {
    const auto measured = c.make();
    int i = 0;
    for (auto _ : state) measured->step(i++);
}

// Each case warmed up (statement prepared and cached), then its loop counted on its own.
void profile(int count) {
    for (const Named& c : cases()) {
        const auto measured = c.make();
        for (int i = 0; i < 100; ++i) measured->step(i);
        CALLGRIND_ZERO_STATS;
        for (int i = 100; i < 100 + count; ++i) measured->step(i);
        CALLGRIND_DUMP_STATS_AT(c.name);
    }
    std::printf("ran each case %d times\n", count);
}

void printRatio(const RatioReporter& rep, const char* what, const std::string& layer, const std::string& bare) {
    const auto a = rep.times.find(layer);
    const auto b = rep.times.find(bare);
    if (a == rep.times.end() || b == rep.times.end() || b->second <= 0) return;
    std::printf("%-7s %-22s %8.0f ns   bare sqlite3 %8.0f ns   ratio %.2f (overhead %+.0f %%)\n", what,
                layer.c_str(), a->second, b->second, a->second / b->second, (a->second / b->second - 1.0) * 100.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--count") == 0) {
        profile(std::atoi(argv[2]));
        return 0;
    }
    for (const Named& c : cases()) benchmark::RegisterBenchmark(c.name, runCase, c);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nper statement (median when repeated):\n");
    printRatio(reporter, "SELECT", "SelectThroughQuery", "SelectThroughSqlite");
    printRatio(reporter, "INSERT", "InsertThroughQuery", "InsertThroughSqlite");
    std::printf("of which the engine alone:\n");
    printRatio(reporter, "SELECT", "SelectThroughEngine", "SelectThroughSqlite");
    printRatio(reporter, "INSERT", "InsertThroughEngine", "InsertThroughSqlite");
    benchmark::Shutdown();
    return 0;
}

// A permit list of 2,000 DIAs in 40 permits (a group per page, a growing
// motive on every tenth row): its rows read through the dataset layer beside
// the same statement through the bare sqlite3 API (ratio printed), then laid
// out and painted to a PDF file. The layout and the painting are figures
// without a floor: they are our own report layouter's work, which has no bare
// engine beneath it to compare with.

#include "bench/ratio_reporter.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/data/sqlite/engine.h"
#include "platform/report/document.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <set>
#include <sqlite3.h>
#include <string>

namespace {

const char* const kRows = "select * from dia order by id_gta";

struct Permits {
    Permits() {
        data::sqlite::Engine(dir.filePath("bench.db"), "BENCH", "", true);  // the engine opens only a database
        connection.DatabaseName = dir.filePath("bench.db");
        connection.UserName = "BENCH";
        connection.Open();
        exec("create table dia (id_gta number(10), numero_dia varchar2(20), motivo varchar2(400))");
        connection.StartTransaction();
        for (int i = 0; i < 2000; ++i)
            exec(QString("insert into dia values (%1, '%2', %3)")
                     .arg(i / 50)
                     .arg(105000000000000LL + i)
                     .arg(i % 10 ? "null" : "'" + QString("motivo comprido ").repeated(15) + "'"));
        connection.Commit();
        rows.SetConnection(&connection);
        rows.SQL = {kRows};
        rows.Open();

        report.DataSet = &rows;
        report.AddBand("cabecalho", report::BandKind::PageHeader, 40).AddLabel("titulo", "Relação", 0, 0, 300, 24);
        report::Group& g = report.AddGroup("gta", "ID_GTA", 20, 20, true);
        g.Header->AddData("gtaNumero", "ID_GTA", 0, 2, 100, 16);
        g.Footer->Add("total", report::ItemKind::Count, 0, 2, 100, 16).DataField = "NUMERO_DIA";
        report::Band& detail = report.AddBand("detalhe", report::BandKind::Detail, 17);
        detail.AddData("numero", "NUMERO_DIA", 0, 1, 130, 15);
        report::Item& motivo = detail.AddData("motivo", "MOTIVO", 140, 1, 400, 15);
        motivo.Kind = report::ItemKind::Memo;
        motivo.Stretch = true;
        report::Item& page = report.AddBand("rodape", report::BandKind::PageFooter, 20)
                                 .Add("pagina", report::ItemKind::SystemText, 500, 2, 200, 16);
        page.System = report::SystemValue::PageOfPages;
        page.Caption = "Página {N} de {M}";
    }
    void exec(const QString& sql) {
        data::Query q(connection);
        q.SQL = {sql};
        q.ExecSQL();
    }

    QTemporaryDir dir;
    data::Connection connection;
    data::Query rows;
    report::Report report;
};

Permits& permits() {
    static Permits p;
    return p;
}

// The report's rows as it is opened: the query run, its rows fetched whole,
// and every value read as the layout reads it.
void RowsThroughQuery(benchmark::State& state) {
    Permits& p = permits();
    data::Query q(p.connection);
    q.SQL = {kRows};
    for (auto _ : state) {
        q.Close();
        q.Open();
        for (int r = 0, n = q.viewCount(); r < n; ++r)
            for (int f = 0; f < q.FieldCount(); ++f) benchmark::DoNotOptimize(q.viewValue(r, f));
    }
}
BENCHMARK(RowsThroughQuery)->Unit(benchmark::kMillisecond);

// The floor: the same statement, as the engine rewrites it, prepared once on
// the engine's own connection, its rows stepped and every column read.
void RowsThroughSqlite(benchmark::State& state) {
    Permits& p = permits();
    sqlite3* db = data::sqlite::Engine::of(p.connection.engine()).handle();
    const QByteArray sql = data::sqlite::Engine::rewrite(kRows).toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
        SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        return;
    }
    for (auto _ : state) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0, m = sqlite3_column_count(st); c < m; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(st, c)); break;
                case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, c)); break;
                case SQLITE_TEXT: {
                    QString t = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
                    benchmark::DoNotOptimize(t);
                    break;
                }
                default: break;
                }
            }
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}
BENCHMARK(RowsThroughSqlite)->Unit(benchmark::kMillisecond);

void LayOut(benchmark::State& state) {
    Permits& p = permits();  // set up outside the timing
    for (auto _ : state) benchmark::DoNotOptimize(p.report.Generate());
}
BENCHMARK(LayOut)->Unit(benchmark::kMillisecond);

void LayOutAndWritePdf(benchmark::State& state) {
    Permits& p = permits();
    const QString path = p.dir.filePath("bench.pdf");
    for (auto _ : state) report::writePdf(p.report.Generate(), path);
}
BENCHMARK(LayOutAndWritePdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double a = reporter.times["RowsThroughQuery"], b = reporter.times["RowsThroughSqlite"];
    if (a > 0 && b > 0)
        std::printf(
            "\nthe list's 2,000 rows (median when repeated): dataset %.2f ms, bare sqlite3 %.2f ms, "
            "ratio %.2f\n",
            a, b, a / b);
    benchmark::Shutdown();
    return 0;
}

// Laying out a permit list of 2,000 DIAs in 40 permits (a group per page, a
// growing motive on every tenth row), and painting it to a PDF file.

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/report/document.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct Permits {
    Permits() {
        QFile(dir.filePath("bench.db")).open(QIODevice::WriteOnly);  // an empty file is an empty database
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
        rows.SQL = {"select * from dia order by id_gta"};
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

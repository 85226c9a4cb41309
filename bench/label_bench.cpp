// One carcass label filled from its ZPL template and its row (PreencheEtiqueta,
// as the label engine fills every row of its data query), beside the bare
// string formatting of the same label: the template cut at its placeholders
// and its pieces joined with the row's texts, both in every iteration, as the
// engine is given a template and a row per label and keeps nothing between
// them. Prints both and the ratio.

#include "bench/ratio_reporter.h"
#include "platform/core/codepage.h"
#include "tracepoint/labels/U_EtiquetaZPLD7.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The row of a carcass label: the columns of its data query, as text.
std::vector<TColunaEtiqueta> row() {
    return {{"NUMERO_BRINCO", "105000000000017"}, {"SEQUENCIA_ABATE", "1234"},  {"DATA_ABATE", "15/03/2024"},
            {"LOTE", "100"},                      {"SEXO", "M"},                 {"IDADE", "18 A 24 MESES"},
            {"RACA", "NELORE"},                   {"DESTINO", "UE"},             {"PESO", "254,300"},
            {"TIPIFICACAO", "B"},                 {"PROPRIETARIO", "FAZENDA SÃO JOÃO"},
            {"MUNICIPIO", "CAMPO GRANDE"},        {"SIF", "1234"},               {"CODIGO_BARRAS", "7891234000017"},
            {"ESTABELECIMENTO", "FRIGORÍFICO MODELO LTDA"},
            // the owner for a font with accents: UTF-16LE code units in hexadecimal
            {"PROPRIETARIO_HEX", "460041005A0045004E004400410020005300C3004F0020004A004F00C3004F00"}};
}

// A 203 dpi template: every column once, the owner's hexadecimal form through the unicode placeholder.
QString modelo() {
    QString z = "^XA^CI28^PW812^LL609^LH0,0\n";
    int y = 20;
    for (const TColunaEtiqueta& c : row()) {
        if (c.nome.endsWith("_HEX")) continue;
        z += QString("^FO30,%1^A0N,28,28^FD%2: <<%3>>^FS\n").arg(y).arg(c.nome, c.nome);
        y += 36;
    }
    z += "^FO30,560^A@N,28,28,E:ARI000.TTF^FH^FD<<UNICODE PROPRIETARIO_HEX>>^FS\n";
    z += "^FO500,40^BY2^BCN,80,Y,N,N^FD<<CODIGO_BARRAS>>^FS\n^PQ1,0,1,Y^XZ\n";
    return z;
}

void FilledThroughEngine(benchmark::State& state) {
    const QString m = modelo();
    const auto r = row();
    for (auto _ : state) {
        QString etiqueta = PreencheEtiqueta(m, r);
        benchmark::DoNotOptimize(etiqueta);
    }
}

// The floor: the template cut at its placeholders, each column found by name,
// and the label the join of the pieces with the row's texts; a placeholder in
// any case counts, as the engine's search does not regard case.
QString byHand(const QString& m, const std::vector<TColunaEtiqueta>& r) {
    QString etiqueta;
    etiqueta.reserve(m.size() + 512);
    qsizetype de = 0;
    for (qsizetype em = m.indexOf(u'<'); em >= 0; em = m.indexOf(u'<', em + 1)) {
        if (em + 1 == m.size() || m[em + 1] != u'<') continue;
        const qsizetype ate = m.indexOf(u'>', em + 2);
        if (ate < 0 || ate + 1 == m.size() || m[ate + 1] != u'>') break;
        QStringView nome = QStringView(m).sliced(em + 2, ate - em - 2);
        const bool unicode = nome.startsWith(QLatin1String("UNICODE "), Qt::CaseInsensitive);
        if (unicode) nome = nome.sliced(8);
        std::size_t k = 0;
        while (k < r.size() && nome.compare(r[k].nome, Qt::CaseInsensitive) != 0) ++k;
        etiqueta += QStringView(m).sliced(de, em - de);
        if (k == r.size())
            etiqueta += QStringView(m).sliced(em, ate + 2 - em);  // no such column: left as it is
        else
            etiqueta += unicode ? HexParaUnicode(core::toAnsi(r[k].texto)) : r[k].texto;
        de = ate + 2;
        em = ate + 1;
    }
    etiqueta += QStringView(m).sliced(de);
    return etiqueta;
}

void FilledByHand(benchmark::State& state) {
    const QString m = modelo();
    const auto r = row();
    if (byHand(m, r) != PreencheEtiqueta(m, r)) {
        state.SkipWithError("the floor's label differs from the engine's");
        return;
    }
    for (auto _ : state) {
        QString etiqueta = byHand(m, r);
        benchmark::DoNotOptimize(etiqueta);
    }
}

}  // namespace

BENCHMARK(FilledThroughEngine)->Unit(benchmark::kMicrosecond);
BENCHMARK(FilledByHand)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double a = reporter.times["FilledThroughEngine"], b = reporter.times["FilledByHand"];
    if (a > 0 && b > 0)
        std::printf("\none label (median when repeated): engine %.1f us (aim: under 1000 us), by hand %.1f us, "
                    "ratio %.2f\n", a, b, a / b);
    benchmark::Shutdown();
    return 0;
}

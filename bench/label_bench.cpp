// One carcass label filled from its ZPL template and its row (PreencheEtiqueta,
// as the label engine fills every row of its data query), beside the bare
// string formatting of the same label: the template cut at its placeholders
// once, then its pieces and the row's texts joined. Prints both and the ratio.

#include "bench/ratio_reporter.h"
#include "platform/core/codepage.h"
#include "tracepoint/labels/U_EtiquetaZPLD7.h"

#include <QString>
#include <QStringList>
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

// The floor: the pieces between placeholders are found once, outside the
// measure, and the label is their join with the row's texts.
void FilledByHand(benchmark::State& state) {
    const QString m = modelo();
    const auto r = row();
    std::vector<QString> pecas;
    std::vector<int> colunas;  // the column of each placeholder after a piece; -1 at the end
    int de = 0;
    for (;;) {
        const int em = int(m.indexOf("<<", de));
        if (em < 0) break;
        const int ate = int(m.indexOf(">>", em));
        QString nome = m.mid(em + 2, ate - em - 2);
        const bool unicode = nome.startsWith("UNICODE ");
        if (unicode) nome = nome.mid(8);
        int k = 0;
        while (r[std::size_t(k)].nome != nome) ++k;
        pecas.push_back(m.mid(de, em - de));
        colunas.push_back(unicode ? -2 - k : k);
        de = ate + 2;
    }
    pecas.push_back(m.mid(de));
    auto junta = [&] {
        QString etiqueta;
        etiqueta.reserve(m.size() + 512);
        for (std::size_t i = 0; i < colunas.size(); ++i) {
            etiqueta += pecas[i];
            const int k = colunas[i];
            etiqueta += k >= 0 ? r[std::size_t(k)].texto : HexParaUnicode(core::toAnsi(r[std::size_t(-2 - k)].texto));
        }
        etiqueta += pecas.back();
        return etiqueta;
    };
    if (junta() != PreencheEtiqueta(m, r)) {
        state.SkipWithError("the floor's label differs from the engine's");
        return;
    }
    for (auto _ : state) {
        QString etiqueta = junta();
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

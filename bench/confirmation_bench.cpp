// A whole confirmation of the control point (F12's checks, the age lookup, the
// duplicate check, the record id and slaughter sequence, the REGISTRO_ABATE
// insert, the anomaly history, the commit, the reset to the next animal and the
// painting of the result) through the screen on the substitute database, beside
// exactly the statements it sent, taken from the statement log of real
// confirmations and replayed with the same values and the same transaction:
// through the dataset layer, through the engine alone and through the bare
// sqlite3 API. Prints the ratio of the screen to the bare statements and the
// split of the screen's time between the layers.
//
// `confirmation_bench --statements` prints what one confirmation sent, as sent
// and as the engine rewrites it; `--count N` runs each side N times outside
// Google Benchmark for valgrind --tool=callgrind (see bench/profile.sh);
// `--paints` lists the widgets one confirmation paints and lays out again.

#include "support/screens.h"
#include "bench/control_point_station.h"
#include "bench/ratio_reporter.h"
#include "bench/harness/paints.h"
#include "bench/harness/callgrind.h"
#include "bench/harness/replay.h"

#include "platform/data/query.h"
#include "platform/data/statement_log.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

using Probe = ControlPointProbe;

const QStringList kFixtures = {"tests/tracepoint/controlpoint/fixtures/station.sql",
                               "tests/tracepoint/controlpoint/fixtures/confirmation.sql"};

// The station of the confirmation tests on a database of its own, with the
// screen open on lot 100; no ECOTRACE row, so nothing goes over HTTP, and no
// label is printed (the parameters leave both off).
struct Station : bench::ControlPointStation {
    int dia = 5000;
    Station() : ControlPointStation(kFixtures) { Probe::Parametros(*tela).tipo_leitor = ""; }

    // A DIA animal of lot 100 read and complete, sex and age counting: one
    // record and two history rows.
    void animal() {
        TRegistroAbate& r = Probe::RegistroAbate(*tela);
        TOperacao& op = Probe::operacaoTela(*tela);
        r.idLoteAbate = 100.0;
        r.quantidadeCbLote = 10;
        r.quantidadeCbAbatidaLote = 0;
        r.destino.siglaDestinoAbate = "UE";
        r.idRegistroAbate = core::Variant::Null();
        r.numeroBrinco = "105000000000017";
        r.DIA.idDIA = ++dia;
        r.sexo.value = "M";
        r.idade.meses = 18;
        r.sequenciaAbate = 0;
        r.idade.idFaixa = 2;
        tela->edtIdade->setText("2");
        op.selecionouLoteAbate = true;
        op.leuBrinco = true;
        Probe::CarregaSiglasRastreabilidade(*tela, 100);
        r.anomalias.validarPreAbate = true;
        r.anomalias.sexo.validar = r.anomalias.sexo.desclassificado = true;
        r.anomalias.idade.validar = r.anomalias.idade.desclassificado = true;
    }

    void confirma() {
        ui::Guard([this] { Probe::btnConfirmaClick(*tela); });
        if (!falhas.isEmpty() || tela->lblMensagem->text() != QLatin1String("CONFIRMADO!")) {
            std::fprintf(stderr, "confirmation failed: %s %s %s\n", qPrintable(tela->lblMensagem->text()),
                         qPrintable(tela->lblMensagemTecnica->text()), qPrintable(falhas.join('\n')));
            std::abort();
        }
    }
};

void printStatements() {
    Station s;
    s.animal();
    data::StatementLog::instance().clear();
    s.confirma();
    for (const auto& e : data::StatementLog::instance().entries()) {
        std::printf("-- %s\n", qPrintable(e.sql));
        try {
            std::printf("   %s\n", qPrintable(data::sqlite::Engine::rewrite(e.sql)));
        } catch (const std::exception&) {
            std::printf("   (run by the engine itself)\n");
        }
        for (const auto& b : e.binds) std::printf("   :%s = %s\n", qPrintable(b.name), qPrintable(b.value.toString()));
    }
}

// The day's records are emptied now and then, outside the measure, so the
// tables (REGISTRO_ABATE has no index on the date) do not grow without end.
constexpr int kEsvazia = 256;

void esvazia() {
    for (const char* sql : {"DELETE FROM ZELTA_PEC.HISTORICO_ANOMALIA", "DELETE FROM ZELTA_PEC.REGISTRO_ABATE"}) {
        data::Query q(Global_Library->DBXConnection);
        q.SQL = {sql};
        q.ExecSQL();
    }
}

// The widgets one confirmation paints: inside the handler (where it lets
// pending messages through) and once it has returned.
void printPaints() {
    Station s;
    s.animal();
    s.confirma();
    s.animal();
    QCoreApplication::processEvents();
    {
        testsupport::PaintCount inside;
        s.confirma();
        bench::printPaintCounts(inside, "inside the confirmation");
    }
    testsupport::PaintCount after;
    QCoreApplication::processEvents();
    bench::printPaintCounts(after, "after it");
}

// One measured side: `prepara` is outside the measure, `confirma` is measured.
struct Side {
    virtual ~Side() = default;
    virtual void prepara(int i) = 0;
    virtual void confirma() = 0;
    virtual int statements() const = 0;
};

struct ThroughScreen : Side {
    Station s;
    int enviadas = 0;
    void prepara(int i) override {
        if (i % kEsvazia == 0) esvazia();
        s.animal();
        QCoreApplication::processEvents();  // the setup's own repaints
        data::StatementLog::instance().clear();
    }
    void confirma() override {
        s.confirma();
        QCoreApplication::processEvents();  // the result painted
        enviadas = int(data::StatementLog::instance().entries().size());
    }
    int statements() const override { return enviadas; }
};

// The statements of one confirmation as the screen sent them (the DIA, the ids
// the sequences draw and the slaughter sequence grow by a fixed step from one
// animal to the next, which a replay carries on).
using bench::Sent;

// A replay of the captured statements on a station of its own, after the
// confirmations it was taken from; the tables are emptied as the screen's side does.
struct Replay : Side {
    Station s;
    std::vector<Sent> sent = bench::capture([this] { s.confirma(); }, [this] { s.animal(); });
    int n = 3;  // the confirmation being replayed
    data::Connection& connection() { return Global_Library->DBXConnection; }
    void prepara(int i) override {
        if (i % kEsvazia == 0) esvazia();
        data::StatementLog::instance().clear();
    }
    int statements() const override { return int(sent.size()); }
};

// Through the dataset layer: one query per statement, kept open as the screen
// keeps its own, the parameters set by name, every field of every row read.
struct ThroughQuery : Replay {
    std::vector<std::unique_ptr<data::Query>> queries;
    ThroughQuery() {
        for (const Sent& e : sent) {
            auto q = std::make_unique<data::Query>(connection());
            q->SQL = {e.sql};
            queries.push_back(std::move(q));
        }
    }
    void confirma() override {
        for (std::size_t j = 0; j < sent.size(); ++j) {
            const Sent& e = sent[j];
            if (e.transaction()) {
                e.sql.startsWith('B') ? connection().StartTransaction() : connection().Commit();
                continue;
            }
            data::Query& q = *queries[j];
            q.Close();
            for (std::size_t k = 0; k < e.binds.size(); ++k) q.ParamByName(e.binds[k].name).SetValue(e.value(k, n));
            if (!e.select()) {
                q.ExecSQL();
                continue;
            }
            q.Open();
            for (; !q.Eof(); q.Next())
                for (int f = 0; f < q.FieldCount(); ++f) benchmark::DoNotOptimize(q.Fields(f).Value());
        }
        ++n;
    }
};

// Through the engine alone (the rewrite, kept by text, and the binding by
// name), with no dataset and no statement log.
struct ThroughEngine : Replay {
    std::vector<data::sqlite::StatementHandle> handles{sent.size()};
    std::vector<std::vector<data::sqlite::Bind>> binds;
    ThroughEngine() {
        for (const Sent& e : sent) binds.push_back(e.binds);
    }
    void confirma() override {
        data::sqlite::Engine& engine = data::sqlite::Engine::of(connection().engine());
        for (std::size_t j = 0; j < sent.size(); ++j) {
            const Sent& e = sent[j];
            if (e.transaction()) {
                e.sql.startsWith('B') ? engine.begin() : engine.commit();
                continue;
            }
            for (std::size_t k = 0; k < e.binds.size(); ++k)
                if (e.steps[k]) binds[j][k].value = e.value(k, n);
            const data::sqlite::Result r = engine.execute(e.sql, binds[j], &handles[j]);
            benchmark::DoNotOptimize(r.rows.size());
        }
        ++n;
    }
};

// The same statements through the bare sqlite3 API (see bench/harness/replay.h).
struct ThroughSqlite : Replay {
    bench::BareReplay bare{data::sqlite::Engine::of(connection().engine()), sent};
    void confirma() override { bare.run(); }
};

struct Named {
    const char* name;
    std::function<std::unique_ptr<Side>()> make;
};

const std::vector<Named>& sides() {
    static const std::vector<Named> all = {
        {"ConfirmationThroughScreen", [] { return std::make_unique<ThroughScreen>(); }},
        {"ConfirmationThroughQuery", [] { return std::make_unique<ThroughQuery>(); }},
        {"ConfirmationThroughEngine", [] { return std::make_unique<ThroughEngine>(); }},
        {"ConfirmationThroughSqlite", [] { return std::make_unique<ThroughSqlite>(); }},
    };
    return all;
}

std::map<std::string, int> statementsOf;

void runSide(benchmark::State& state, const Named& n) {
    const auto side = n.make();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        side->prepara(i++);
        state.ResumeTiming();
        side->confirma();
    }
    statementsOf[n.name] = side->statements();
    state.counters["statements"] = side->statements();
}

// Each side warmed up, then only its confirmations counted.
void profile(int count) {
    for (const Named& n : sides()) {
        const auto side = n.make();
        for (int i = 0; i < 20; ++i) {
            side->prepara(i);
            side->confirma();
        }
        CALLGRIND_ZERO_STATS;
        for (int i = 20; i < 20 + count; ++i) {
            CALLGRIND_TOGGLE_COLLECT;
            side->prepara(i);
            CALLGRIND_TOGGLE_COLLECT;
            side->confirma();
        }
        CALLGRIND_DUMP_STATS_AT(n.name);
    }
    std::printf("ran each side %d times\n", count);
}

// The screen's time beside the bare statements, and where it goes: each
// layer is what its side costs beyond the side beneath it.
void printSplit(const char* what, const std::map<std::string, double>& t) {
    auto of = [&](const char* side) {
        const auto it = t.find(std::string("ConfirmationThrough") + side);
        return it == t.end() ? 0.0 : it->second;
    };
    const double screen = of("Screen"), query = of("Query"), engine = of("Engine"), bare = of("Sqlite");
    if (screen <= 0 || query <= 0 || engine <= 0 || bare <= 0) return;
    std::printf("\nper confirmation, %s (median when repeated), %d statements on each side:\n", what,
                statementsOf["ConfirmationThroughScreen"]);
    std::printf("screen        %9.1f us\nbare sqlite3  %9.1f us\nratio %.2f (overhead %+.0f %%)\n", screen, bare,
                screen / bare, (screen / bare - 1.0) * 100.0);
    const std::pair<const char*, double> parts[] = {{"database (bare sqlite3)", bare},
                                                    {"engine and rewriter", engine - bare},
                                                    {"dataset layer and log", query - engine},
                                                    {"screen and widgets", screen - query}};
    for (const auto& [name, us] : parts)
        std::printf("  %-24s %9.1f us  %5.1f %%\n", name, us, us / screen * 100.0);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testsupport::useOffscreenScreens();
    QApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--statements") == 0) {
        printStatements();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--paints") == 0) {
        printPaints();
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--count") == 0) {
        profile(std::atoi(argv[2]));
        return 0;
    }
    for (const Named& n : sides()) benchmark::RegisterBenchmark(n.name, runSide, n)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    printSplit("wall-clock", reporter.times);
    printSplit("cpu time", reporter.cpu);  // the commit's flush to disk is wall time the processor does not see
    benchmark::Shutdown();
    return 0;
}

// A whole confirmation of the control point (the checks, the duplicate check,
// the record id and slaughter sequence, the REGISTRO_ABATE insert, the anomaly
// history, the commit and the reset to the next animal) through the screen on
// the substitute database, beside the same statements through the bare sqlite3
// API on a database of the same schema; prints both and the ratio.
//
// The screen's side covers everything F12 does: the checks, the age lookup,
// the transaction, the reset to the next animal (lot, GTA counts, motives,
// sequence) and the painting of the result; the bare side covers only the
// transaction's statements. Both print their statements per confirmation.
//
// `confirmation_bench --statements` prints what one confirmation sent, as sent
// and as the engine rewrites it; `--count N` runs each side N times outside
// Google Benchmark for valgrind --tool=callgrind (see bench/profile.sh).

#include "tests/support/library_fixture.h"
#include "tests/tracepoint/controlpoint/control_point_probe.h"

#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/data/query.h"
#include "platform/data/statement_log.h"
#include "platform/ui/guard.h"
#include "tracepoint/frame/U_Biblioteca.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include <QApplication>
#include <QDate>
#include <QTime>
#include <QLabel>
#include <QLineEdit>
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
#define CALLGRIND_TOGGLE_COLLECT
#endif

namespace {

using Probe = ControlPointProbe;
using Tela = TF_PontoControleRastreabilidade1;

const QStringList kFixtures = {"tests/tracepoint/controlpoint/fixtures/station.sql",
                               "tests/tracepoint/controlpoint/fixtures/confirmation.sql"};

// The station of the confirmation tests on a database of its own, with the
// screen open on lot 100; no ECOTRACE row, so nothing goes over HTTP, and no
// label is printed (the parameters leave both off).
struct Station {
    testsupport::LibraryFixture lib{kFixtures};
    std::unique_ptr<Tela> tela;
    QStringList falhas;
    ui::ExceptionHandler anterior;
    int dia = 5000;

    Station() {
        qputenv("TMPDIR", lib.dir.path().toUtf8());
        setStationEnvironment({[] { return QStringLiteral("ESTACAO1"); }, [] { return QStringLiteral("PC01"); }});
        core::setClock([] { return core::toTDateTime(QDateTime(QDate(2024, 3, 15), QTime(8, 30))); });
        lib.runSql("INSERT INTO SUBST.CONFIG (NOME, VALOR) VALUES ('SYSDATE_FIXO', '2024-03-15 08:30:00')");
        anterior = ui::SetExceptionHandler([this](const std::exception& e) { falhas << core::exceptionText(e); });
        lib.connect("1");
        tela = std::make_unique<Tela>(LibraryApplication());
        tela->Show();
        Probe::Parametros(*tela).tipo_leitor = "";
    }
    ~Station() {
        tela.reset();
        ui::SetExceptionHandler(anterior);
        if (Global_Library) FinalizaBiblioteca();
        core::resetClock();
        resetStationEnvironment();
    }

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
        if (i % kEsvazia == 0) {
            for (const char* sql : {"DELETE FROM ZELTA_PEC.HISTORICO_ANOMALIA", "DELETE FROM ZELTA_PEC.REGISTRO_ABATE"}) {
                data::Query q(Global_Library->DBXConnection);
                q.SQL = {sql};
                q.ExecSQL();
            }
        }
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

// The transaction's statements by hand in SQLite's dialect, prepared once and
// reused, on a database of the same schema opened as the engine opens its
// own. A history row's id is drawn by its own statement (the substitute draws
// it inside the insert through a function of its own).
struct ThroughSqlite : Side {
    testsupport::LibraryFixture lib{kFixtures};
    sqlite3* db = nullptr;
    std::map<std::string, sqlite3_stmt*> st;
    int dia = 5000;
    const QByteArray data = QByteArrayLiteral("2024-03-15 00:00:00");

    ThroughSqlite() {
        sqlite3_open_v2(lib.databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=OFF;", nullptr,
                     nullptr, nullptr);
        sqlite3_busy_timeout(db, 30000);
        const std::pair<const char*, const char*> textos[] = {
            {"begin", "BEGIN IMMEDIATE"},
            {"commit", "COMMIT"},
            {"duplicado",
             "SELECT R.ID_REGISTRO_ABATE, R.SEQUENCIA_ABATE FROM ZELTA_PEC__REGISTRO_ABATE R"
             " WHERE R.DATA_ABATE = ?1 AND R.ID_DIA = ?2"},
            {"nextval",
             "UPDATE ORA_SEQUENCE SET LAST_VALUE = LAST_VALUE + INCREMENT_BY WHERE NAME = ?1 RETURNING LAST_VALUE"},
            {"sequencia",
             "SELECT IFNULL(MAX(R.SEQUENCIA_ABATE), 0) SEQUENCIA FROM ZELTA_PEC__REGISTRO_ABATE R"
             " WHERE R.DATA_ABATE = ?1 AND (?2 = 0 OR R.CODIGO_EMPRESA = ?2)"},
            {"pais", "SELECT codigo_pais_empresa FROM ZELTA__CONFIG_ZELTA"},
            {"registro",
             "INSERT INTO ZELTA_PEC__REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, CRACHA,"
             " NUMERO_BRINCO, ID_DIA, ID_LOTE_ABATE, SEQUENCIA_ABATE, SEXO, ID_IDADE, IDADE_MESES, ID_RACA,"
             " RESULTADO_CLASSIFICACAO, MANUAL, ID_LINHA_ABATE, ID_ESPECIE, ID_RECEBIMENTO_GADO, TAG_RFID,"
             " ID_TIPIFICACAO, ID_QUALIDADE)"
             " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20)"},
            {"historico",
             "INSERT INTO ZELTA_PEC__HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE,"
             " RESULTADO_CLASSIFICACAO, MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE)"
             " SELECT ?1, ?2, ?3, ?4, IFNULL(?5, 'CAL') WHERE NOT EXISTS (SELECT 1 FROM ZELTA_PEC__HISTORICO_ANOMALIA H"
             " WHERE H.ID_REGISTRO_ABATE = ?2 AND H.MOTIVO_DESCLASSIFICACAO = ?4 AND H.PONTO_CONTROLE = IFNULL(?5, 'CAL'))"},
            {"esvazia_historico", "DELETE FROM ZELTA_PEC__HISTORICO_ANOMALIA"},
            {"esvazia_registro", "DELETE FROM ZELTA_PEC__REGISTRO_ABATE"},
        };
        for (const auto& [nome, texto] : textos) {
            sqlite3_stmt* p = nullptr;
            if (sqlite3_prepare_v3(db, texto, -1, SQLITE_PREPARE_PERSISTENT, &p, nullptr) != SQLITE_OK) {
                std::fprintf(stderr, "%s: %s\n", nome, sqlite3_errmsg(db));
                std::abort();
            }
            st[nome] = p;
        }
    }
    ~ThroughSqlite() override {
        for (auto& [nome, p] : st) sqlite3_finalize(p);
        sqlite3_close(db);
    }

    // Steps to the end; the first row's first column, as the caller reads it.
    sqlite3_int64 roda(const char* nome) {
        sqlite3_stmt* p = st.at(nome);
        sqlite3_int64 primeiro = 0;
        int rc;
        bool linha = false;
        while ((rc = sqlite3_step(p)) == SQLITE_ROW) {
            if (!linha) primeiro = sqlite3_column_int64(p, 0);
            linha = true;
        }
        if (rc != SQLITE_DONE) {
            std::fprintf(stderr, "%s: %s\n", nome, sqlite3_errmsg(db));
            std::abort();
        }
        sqlite3_reset(p);
        sqlite3_clear_bindings(p);
        return primeiro;
    }
    void texto(const char* nome, int i, const char* valor) {
        sqlite3_bind_text(st.at(nome), i, valor, -1, SQLITE_STATIC);
    }
    void inteiro(const char* nome, int i, sqlite3_int64 valor) { sqlite3_bind_int64(st.at(nome), i, valor); }
    sqlite3_int64 proximo(const char* sequencia) {
        texto("nextval", 1, sequencia);
        return roda("nextval");
    }
    void historico(sqlite3_int64 registro, const char* motivo) {
        inteiro("historico", 1, proximo("ZELTA_PEC.SQ_HISTORICO_ANOMALIA"));
        inteiro("historico", 2, registro);
        texto("historico", 3, "NE");
        texto("historico", 4, motivo);
        texto("historico", 5, "CAL");
        roda("historico");
    }

    void prepara(int i) override {
        if (i % kEsvazia == 0) {
            roda("esvazia_historico");
            roda("esvazia_registro");
        }
    }
    void confirma() override {
        ++dia;
        roda("begin");
        sqlite3_bind_text(st.at("duplicado"), 1, data.constData(), int(data.size()), SQLITE_STATIC);
        inteiro("duplicado", 2, dia);
        if (roda("duplicado") != 0) std::abort();
        const sqlite3_int64 registro = proximo("ZELTA_PEC.SQ_REGISTRO_ABATE");
        sqlite3_bind_text(st.at("sequencia"), 1, data.constData(), int(data.size()), SQLITE_STATIC);
        inteiro("sequencia", 2, 0);
        const sqlite3_int64 sequencia = roda("sequencia") + 1;
        roda("pais");

        const char* r = "registro";
        inteiro(r, 1, registro);
        sqlite3_bind_text(st.at(r), 2, data.constData(), int(data.size()), SQLITE_STATIC);
        inteiro(r, 3, 1);
        texto(r, 5, "105000000000017");
        inteiro(r, 6, dia);
        inteiro(r, 7, 100);
        inteiro(r, 8, sequencia);
        texto(r, 9, "M");
        inteiro(r, 10, 2);
        inteiro(r, 11, 18);
        texto(r, 13, "NE");
        inteiro(r, 14, 0);
        roda(r);  // the unbound columns stay NULL

        historico(registro, "S#D.I.A.");
        historico(registro, "I#D.I.A.");
        roda("commit");
    }
    int statements() const override { return 11; }
};

struct Named {
    const char* name;
    std::function<std::unique_ptr<Side>()> make;
};

const std::vector<Named>& sides() {
    static const std::vector<Named> all = {
        {"ConfirmationThroughScreen", [] { return std::make_unique<ThroughScreen>(); }},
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

// Keeps each run's time per iteration, so the ratio can be printed at the end.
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
                cpu[name] = r.GetAdjustedCPUTime();
                medians.insert(name);
            } else if (r.run_type == Run::RT_Iteration && !medians.count(name)) {
                times[name] = r.GetAdjustedRealTime();
                cpu[name] = r.GetAdjustedCPUTime();
            }
        }
    }
    std::map<std::string, double> times, cpu;
    std::set<std::string> medians;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--statements") == 0) {
        printStatements();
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

    const auto a = reporter.times.find("ConfirmationThroughScreen");
    const auto b = reporter.times.find("ConfirmationThroughSqlite");
    if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0) {
        std::printf("\nper confirmation (median when repeated):\n");
        std::printf("screen        %9.1f us  %2d statements: F12's checks, age lookup, duplicate check, record id,\n"
                    "                                       sequence, record, 2 history rows, commit, reset to the\n"
                    "                                       next animal, result painted (no labels, no HTTP)\n",
                    a->second, statementsOf[a->first]);
        std::printf("bare sqlite3  %9.1f us  %2d statements: begin, duplicate check, record id, sequence, country,\n"
                    "                                       record, 2 history rows with their ids, commit\n",
                    b->second, statementsOf[b->first]);
        std::printf("ratio %.2f (overhead %+.0f %%)\n", a->second / b->second, (a->second / b->second - 1.0) * 100.0);
        // the commit's flush to disk is wall time the processor does not see
        const double ca = reporter.cpu[a->first], cb = reporter.cpu[b->first];
        if (cb > 0)
            std::printf("cpu time: screen %.1f us, bare sqlite3 %.1f us, ratio %.2f (overhead %+.0f %%)\n", ca, cb,
                        ca / cb, (ca / cb - 1.0) * 100.0);
    }
    benchmark::Shutdown();
    return 0;
}

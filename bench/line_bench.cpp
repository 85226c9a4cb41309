// The control point on a slaughter line, on copies of the volume plants: an
// ear tag from the serial reader up to the animal shown, the short-form lookup
// of a tag given by its six digits, and a whole confirmation (F12) of an animal
// of a lot of the day, the record written and the screen on to the next. Each
// action through the screen and as the bare statements it sent, replayed
// through sqlite3 (bench/harness/replay.h), on every plant named; the times,
// wall-clock and CPU, side by side per plant:
//
//   line_bench --plant 1=build/release/plants/volume-1y.db --plant 5=build/release/plants/volume-5y.db
//
// On the first plant named: `--statements` prints what each action sent for its
// first animal, as sent and as the engine rewrites it, then SQLite's own time
// per statement on each side; `--paints` the widgets each action paints;
// `--count N` runs each side N times outside Google Benchmark, for valgrind
// --tool=callgrind --collect-atstart=no.
//
// `--day-head N` (with any of the above) sets company 1's slaughter day to N head
// on each plant's copy before the station opens: past N the day's last records
// go, their animals waiting again; short of N the records of the days before
// are slaughtered again on it, sequences going on from the day's. What an
// action costs on a day of 100 head beside one of 1 500.

#include "bench/control_point_station.h"
#include "bench/harness/paints.h"
#include "bench/harness/plants.h"
#include "bench/harness/callgrind.h"
#include "bench/harness/function_share.h"
#include "bench/harness/replay.h"
#include "support/screens.h"
#include "support/pseudo_terminal.h"

#include "hostdb/hostdb.h"
#include "platform/data/query.h"
#include "platform/data/sqlite/engine.h"
#include "platform/data/statement_log.h"
#include "platform/ui/scripted_dialogs.h"
#include "tracepoint/controlpoint/U_PontoControlePesquisaLote.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

using Probe = ControlPointProbe;
using bench::Tela;
using data::sqlite::Bind;
using data::sqlite::Engine;

[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::abort();
}

// --day-head: the head of company 1's day on the plant's copy; 0 leaves it as made.
int dayHead = 0;

// The animals each side goes through in turn, the same number on every plant;
// a confirmation side empties the records it wrote after each round of them.
constexpr int kAnimals = 32;

struct Animal {
    QString number;  // NUMERO_DIA, as the reader reads it
    QString shortForm;
    double species = 0;  // the genre the operator takes: the one of its receipt's item
    QString stamp;       // the receiving stamp of its truck
};

// ---------------------------------------------------------------------------
// The line of a plant: a copy of it, its slaughter day, the lot and its animals

core::Variant first(Engine& e, const QString& sql, const std::vector<Bind>& binds = {}) {
    const auto r = e.execute(sql, binds);
    return r.rows.empty() ? core::Variant::Null() : r.rows[0][0];
}

class Line {
public:
    explicit Line(const bench::Plant& p) : plant(p) {
        if (!dir_.isValid()) fail("no temporary folder for the plant's copy");
        database = bench::copyOf(p, dir_.path());
        hostdb::install();
        Engine e(database, "ZELTA", QString());
        setUp(e);
        chooseLot(e);
    }

    bench::Plant plant;
    QString database;
    QDate day;
    double lot = 0;
    std::vector<Animal> animals;
    double lastRecord = 0;  // records past this one are the benchmark's own
    QString labels() const { return dir_.filePath("labels.prn"); }

private:
    // The plant's day is its last slaughter day; company 1's station, as the demo
    // opens it. The copy sends nothing to the traceability service (no HTTP on
    // either side), and the station chooses its lot itself: the schedule's place
    // on these plants is a lot already slaughtered whole, so a station that
    // follows it refuses every ear tag.
    void setUp(Engine& e) {
        day = QDate::fromString(first(e, "SELECT MAX(DATA_ABATE) FROM ZELTA_PEC.REGISTRO_ABATE").toString().left(10),
                                "yyyy-MM-dd");
        if (!day.isValid()) fail(plant.file + ": no slaughter day");
        if (dayHead > 0) resizeDay(e, dayHead);
        lastRecord = first(e, "SELECT MAX(ID_REGISTRO_ABATE) FROM ZELTA_PEC.REGISTRO_ABATE").toDouble();
        e.execute(
            "DELETE FROM ZELTA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_API IN "
            "(SELECT ID_INTEGRACAO_API FROM ZELTA_MAT.INTEGRACAO_API WHERE NOME = 'ECOTRACE')");
        e.execute("DELETE FROM ZELTA_MAT.INTEGRACAO_API WHERE NOME = 'ECOTRACE'");
        e.execute("UPDATE ZELTA_PEC.PARAMETROS SET UTILIZA_SEQ_ESCALA_ABATE = 0 WHERE CODIGO_EMPRESA = 1");
    }

    // The day at `head` head of company 1, its records and their anomaly history
    // in the plant's own shape (see --day-head).
    void resizeDay(Engine& e, int head) {
        const core::Variant dia(day.toString("yyyy-MM-dd 00:00:00"));
        const auto held = e.execute(
            "SELECT SEQUENCIA_ABATE FROM ZELTA_PEC.REGISTRO_ABATE "
            " WHERE DATA_ABATE = :DATA AND CODIGO_EMPRESA = 1 ORDER BY SEQUENCIA_ABATE",
            {{"DATA", dia}});
        const int count = int(held.rows.size());
        e.begin();
        if (count > head) {
            const std::vector<Bind> past{{"DATA", dia}, {"SEQ", held.rows[std::size_t(head) - 1][0]}};
            const char* const records =
                "SELECT ID_REGISTRO_ABATE FROM ZELTA_PEC.REGISTRO_ABATE "
                " WHERE DATA_ABATE = :DATA AND CODIGO_EMPRESA = 1 AND SEQUENCIA_ABATE > :SEQ";
            e.execute(QString("DELETE FROM ZELTA_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE IN (%1)").arg(records),
                      past);
            e.execute(
                "DELETE FROM ZELTA_PEC.REGISTRO_ABATE "
                " WHERE DATA_ABATE = :DATA AND CODIGO_EMPRESA = 1 AND SEQUENCIA_ABATE > :SEQ",
                past);
        }
        int sequence = count ? held.rows.back()[0].toInt() : 0;
        core::Variant before = dia;
        for (int missing = head - count; missing > 0;) {
            before = first(e,
                           "SELECT MAX(DATA_ABATE) FROM ZELTA_PEC.REGISTRO_ABATE "
                           " WHERE DATA_ABATE < :DATA AND CODIGO_EMPRESA = 1",
                           {{"DATA", before}});
            if (before.isNull()) fail(plant.file + ": too few records before the day for " + QString::number(head));
            const auto earlier = e.execute(
                "SELECT ID_REGISTRO_ABATE FROM ZELTA_PEC.REGISTRO_ABATE "
                " WHERE DATA_ABATE = :DATA AND CODIGO_EMPRESA = 1 ORDER BY SEQUENCIA_ABATE",
                {{"DATA", before}});
            for (const auto& r : earlier.rows) {
                if (missing == 0) break;
                --missing;
                const core::Variant record = first(e, "SELECT ZELTA_PEC.SQ_REGISTRO_ABATE.NEXTVAL FROM DUAL");
                ++sequence;
                const std::vector<Bind> copy{
                    {"NOVO", record},
                    {"DATA", dia},
                    {"SEQ", core::Variant(sequence)},
                    {"CRACHA", core::Variant(QString::number(sequence).rightJustified(4, '0'))},
                    {"ORIGEM", r[0]}};
                e.execute(
                    "INSERT INTO ZELTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, CRACHA, "
                    "       NUMERO_BRINCO, ID_DIA, ID_LOTE_ABATE, SEQUENCIA_ABATE, SEXO, ID_IDADE, IDADE_MESES, "
                    "       ID_RACA, RESULTADO_CLASSIFICACAO, MANUAL, ID_LINHA_ABATE, ID_ESPECIE, "
                    "       ID_RECEBIMENTO_GADO, TAG_RFID, ID_TIPIFICACAO, ID_QUALIDADE, PROCEDENCIA_CALHA) "
                    "SELECT :NOVO, :DATA, CODIGO_EMPRESA, :CRACHA, NUMERO_BRINCO, ID_DIA, ID_LOTE_ABATE, :SEQ, "
                    "       SEXO, ID_IDADE, IDADE_MESES, ID_RACA, RESULTADO_CLASSIFICACAO, MANUAL, ID_LINHA_ABATE, "
                    "       ID_ESPECIE, ID_RECEBIMENTO_GADO, TAG_RFID, ID_TIPIFICACAO, ID_QUALIDADE, "
                    "       PROCEDENCIA_CALHA "
                    "  FROM ZELTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = :ORIGEM",
                    copy);
                e.execute(
                    "INSERT INTO ZELTA_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, "
                    "       RESULTADO_CLASSIFICACAO, MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE) "
                    "SELECT ZELTA_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL, :NOVO, RESULTADO_CLASSIFICACAO, "
                    "       MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE "
                    "  FROM ZELTA_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = :ORIGEM",
                    copy);
            }
        }
        e.commit();
    }

    // The first traced lot of the day, in schedule order, with animals enough
    // still to slaughter: DIAs not slaughtered, of a receipt of one kind of
    // animal whose genre admits its age, and whose short form is no other
    // DIA's that waits for slaughter.
    void chooseLot(Engine& e) {
        const std::vector<Bind> dia{{"DATA", core::Variant(day.toString("yyyy-MM-dd 00:00:00"))}};
        const auto lots = e.execute(
            "SELECT L.ID_LOTE_ABATE, "
            "       (SELECT SUM(LC.QUANTIDADE) FROM ZELTA_PEC.LOTE_ABATE_CURRAL LC "
            "         WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE) "
            "     - (SELECT COUNT(*) FROM ZELTA_PEC.REGISTRO_ABATE R WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE) "
            "  FROM ZELTA_PEC.LOTE_ABATE L "
            "  JOIN ZELTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO "
            " WHERE L.DATA = :DATA AND O.CODIGO_EMPRESA = 1 AND L.RASTREADO = 1 AND L.DATA_FECHAMENTO IS NULL "
            " ORDER BY L.SEQUENCIA",
            dia);
        for (const auto& row : lots.rows) {
            if (row[1].toDouble() <= kAnimals) continue;
            animals = animalsOf(e, row[0]);
            if (int(animals.size()) < kAnimals) continue;
            animals.resize(kAnimals);
            lot = row[0].toDouble();
            return;
        }
        fail(plant.file + ": no traced lot of the day with " + QString::number(kAnimals) + " animals to slaughter");
    }

    static std::vector<Animal> animalsOf(Engine& e, const core::Variant& lot) {
        const char* const waiting = "NOT EXISTS (SELECT 1 FROM ZELTA_PEC.REGISTRO_ABATE R WHERE R.ID_DIA = %1.ID_DIA)";
        const QString sql =
            QString(
                "SELECT D.NUMERO_DIA, SUBSTR(D.NUMERO_DIA, 10, 6), MIN(IR.ID_ESPECIE_GADO), "
                "       MIN(EQ.CARIMBO_RECEPCAO) "
                "  FROM ZELTA_PEC.DIA D "
                "  JOIN ZELTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA "
                "  JOIN ZELTA_PEC.RECEBIMENTO_GADO RG ON RG.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO "
                "  JOIN ZELTA_FRO.EQUIPAMENTO EQ ON EQ.EQUIPAMENTO_CODIGO = RG.EQUIPAMENTO_CODIGO "
                "  JOIN ZELTA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO "
                "  JOIN ZELTA_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_ITEM_RECEBIMENTO_GADO = IR.ID_ITEM_RECEBIMENTO_GADO "
                " WHERE LC.ID_LOTE_ABATE = :LOTE "
                "   AND LENGTH(D.NUMERO_DIA) = 16 "
                "   AND %1 "
                "   AND NOT EXISTS (SELECT 1 FROM ZELTA_PEC.DIA D2 "
                "                    WHERE D2.ID_DIA <> D.ID_DIA AND %2 "
                "                      AND (SUBSTR(D2.NUMERO_DIA, 10, 6) = SUBSTR(D.NUMERO_DIA, 10, 6) "
                "                           OR SUBSTR(D2.NUMERO_DIA, 8, 6) = SUBSTR(D.NUMERO_DIA, 10, 6))) "
                "   AND EXISTS (SELECT 1 FROM ZELTA_PEC.IDADE I "
                "                 JOIN ZELTA_PEC.GENERO_IDADE GI ON GI.ID_IDADE = I.ID_IDADE "
                "                 JOIN ZELTA_PEC.ESPECIE_GADO E ON E.ID_GENERO = GI.ID_GENERO "
                "                WHERE E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO "
                "                  AND D.IDADE_MESES BETWEEN I.MESES_INICIO AND I.MESES_FIM) "
                " GROUP BY D.ID_DIA, D.NUMERO_DIA "
                "HAVING COUNT(DISTINCT IR.ID_ESPECIE_GADO) = 1 "
                " ORDER BY D.ID_DIA")
                .arg(QString(waiting).arg("D"), QString(waiting).arg("D2"));
        std::vector<Animal> list;
        for (const auto& r : e.execute(sql, {{"LOTE", lot}}).rows)
            list.push_back({r[0].toString(), r[1].toString(), r[2].toDouble(), r[3].toString()});
        return list;
    }

    QTemporaryDir dir_;
};

// ---------------------------------------------------------------------------
// A station of the line: company 1's, on the plant's day, its serial reader on
// a pseudo-terminal, its labels into a file, the line's lot chosen in the search

struct Station {
    Line& line;
    testsupport::PseudoTerminal reader;
    ui::ScriptedDialogs dialogs;
    bench::ControlPointStation s;
    int n = 0;  // the animal being handled, counted from the first

    explicit Station(Line& l)
        : line(l),
          s(l.database, {"ESTACAO01", "PC01", "1", QDateTime(l.day, QTime(10, 0))},
            [this](testsupport::LibraryFixture& lib) {
                lib.writeStationSettings("[Devices]\nCOM1=" + reader.slavePath() + "\nLPT1=" + line.labels() + "\n");
            }) {
        Tela& t = *s.tela;
        if (!t.ComPort->Connected()) fail("the station's reader did not open: " + s.falhas.join('\n'));
        Probe::Parametros(t).portaImpressora = QStringLiteral("LPT1");  // the label printer the operator set
        dialogs.onModal = [this](ui::Form& f) {
            auto* search = dynamic_cast<TF_PontoControlePesquisaLote*>(&f);
            if (!search || !search->Q_PesquisaLote.Locate("ID_LOTE_ABATE", core::Variant(line.lot)))
                fail("the lot search does not show the line's lot");
            search->B_OkClick();
        };
        key(Qt::Key_F3);
        dialogs.onModal = nullptr;
        if (!Probe::operacaoTela(t).selecionouLoteAbate || Probe::RegistroAbate(t).idLoteAbate.toDouble() != line.lot)
            fail("the line's lot was not chosen: " + t.lblMensagem->text());
        check("the lot chosen");
    }

    Tela& tela() { return *s.tela; }
    const Animal& animal() const { return line.animals[std::size_t(n % kAnimals)]; }

    void key(Qt::Key k) {
        Tela& t = tela();
        QTest::keyClick(t.ActiveControl() ? t.ActiveControl() : &t, k);
    }
    void check(const char* after) {
        if (!s.falhas.isEmpty()) fail(QString("%1: %2").arg(after, s.falhas.join('\n')));
    }

    // The reader sends the animal's ear tag; it returns with the animal on the screen.
    void read() {
        Tela& t = tela();
        const QString number = animal().number;
        reader.send(number.toLatin1() + '#');
        QElapsedTimer limit;
        limit.start();
        while (t.edtBrinco->text() != number) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (limit.elapsed() > 5000) fail("the ear tag never reached the screen: " + number);
        }
        QCoreApplication::processEvents();  // the animal painted
    }
    void checkRead() {
        check("an ear tag read");
        if (!Probe::operacaoTela(tela()).leuBrinco)
            fail("ear tag " + animal().number + " refused: " + tela().lblMensagem->text());
    }
    // As the reset after a confirmation leaves the screen: awaiting the reader.
    void awaitEarTag() { Probe::operacaoTela(tela()).atalhoAcionado = atalhoBrinco; }

    // What the operator gives before F12: the genre (F9) and the stamp (F10).
    void completeAnimal() {
        Tela& t = tela();
        const Animal& a = animal();
        key(Qt::Key_F9);
        Probe::DefineChaveLookup(t.DBLkGenero, core::Variant(a.species));
        Probe::LeGeneroSelecionado(t);
        if (Probe::RegistroAbate(t).especie.idEspecieGado.toDouble() != a.species)
            fail("the genre of " + a.number + " is not offered: " + t.lblMensagem->text());
        key(Qt::Key_F10);
        data::Query& stamps = Probe::CDS_Carimbo(t);
        if (!stamps.Locate("CARIMBO_RECEPCAO", core::Variant(a.stamp))) fail("the lot lists no stamp " + a.stamp);
        Probe::DefineChaveLookup(t.dblkCarimbo, stamps.FieldByName("ID_RECEBIMENTO_GADO").Value());
        Probe::LeCarimboSelecionado(t);
        QCoreApplication::processEvents();
        check("the genre and the stamp");
    }
    void confirm() {
        key(Qt::Key_F12);
        QCoreApplication::processEvents();  // the result painted
    }
    void checkConfirmed() {
        check("a confirmation");
        if (tela().lblMensagem->text() != QLatin1String("CONFIRMADO!"))
            fail("confirmation of " + animal().number + " failed: " + tela().lblMensagem->text() + " " +
                 tela().lblMensagemTecnica->text());
    }
    // The records of the benchmark go, with their history, so the day does not grow without end.
    void emptyRecords() {
        for (const char* sql : {"DELETE FROM ZELTA_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE > :ULTIMO",
                                "DELETE FROM ZELTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE > :ULTIMO"}) {
            data::Query q(Global_Library->DBXConnection);
            q.SQL = {sql};
            q.ParamByName("ULTIMO").SetAsFloat(line.lastRecord);
            q.ExecSQL();
        }
        // the day's grid shown as the emptied day stands, so the next confirmation
        // measured is one of a line at work, not one after records went behind its back
        Probe::AtualizaSequenciasGeradas(tela());
    }
};

// ---------------------------------------------------------------------------
// The actions: each sets the screen up for the next animal outside the
// measure, then does what is measured

struct Action {
    virtual ~Action() = default;
    virtual void prepare(Station& st) = 0;
    virtual void run(Station& st) = 0;
    virtual void check(Station& st) = 0;
    virtual bool writes() const { return false; }
};

struct EarTagRead : Action {
    void prepare(Station& st) override { st.awaitEarTag(); }
    void run(Station& st) override { st.read(); }
    void check(Station& st) override { st.checkRead(); }
};

struct ShortForm : Action {
    QString found;
    void prepare(Station& st) override { st.awaitEarTag(); }
    void run(Station& st) override { found = Probe::NormalizaBrinco(st.tela(), st.animal().shortForm); }
    void check(Station& st) override {
        st.check("a short-form lookup");
        if (found != st.animal().number) fail(st.animal().shortForm + " gave " + found + " for " + st.animal().number);
    }
};

struct Confirmation : Action {
    void prepare(Station& st) override {
        st.read();
        st.checkRead();
        st.completeAnimal();
    }
    void run(Station& st) override { st.confirm(); }
    void check(Station& st) override { st.checkConfirmed(); }
    bool writes() const override { return true; }
};

const std::vector<std::string> kActions = {"EarTagRead", "ShortForm", "Confirmation"};

std::unique_ptr<Action> makeAction(const std::string& name) {
    if (name == "EarTagRead") return std::make_unique<EarTagRead>();
    if (name == "ShortForm") return std::make_unique<ShortForm>();
    return std::make_unique<Confirmation>();
}

// ---------------------------------------------------------------------------
// The two sides

struct Side {
    explicit Side(Line& line, const std::string& action) : st(line), act(makeAction(action)) {}
    virtual ~Side() {
        if (act->writes()) st.emptyRecords();
    }
    Side(const Side&) = delete;
    Side& operator=(const Side&) = delete;

    // Outside the measure: the next animal set up.
    virtual void prepare() = 0;
    virtual void run() = 0;
    virtual void finish() { ++st.n; }
    virtual int statements() const = 0;

    // After a round of animals the records they left go, as the screen's side goes round again.
    void emptyAfterRound() {
        if (act->writes() && st.n > 0 && st.n % kAnimals == 0) st.emptyRecords();
    }

    Station st;
    std::unique_ptr<Action> act;
};

struct ThroughScreen : Side {
    using Side::Side;
    int sent = 0;
    void prepare() override {
        emptyAfterRound();
        act->prepare(st);
        data::StatementLog::instance().clear();
    }
    void run() override { act->run(st); }
    void finish() override {
        sent = int(data::StatementLog::instance().entries().size());
        act->check(st);
        Side::finish();
    }
    int statements() const override { return sent; }
};

// What the screen sent for each animal of the line, taken once on this side's
// own station, then replayed in the turn the screen goes through them.
struct Bare : Side {
    std::vector<std::unique_ptr<bench::BareReplay>> replays;
    Bare(Line& line, const std::string& action) : Side(line, action) {
        for (; st.n < kAnimals; ++st.n) {
            act->prepare(st);
            const auto sent = bench::captureOnce([this] { act->run(st); });
            act->check(st);
            replays.push_back(
                std::make_unique<bench::BareReplay>(Engine::of(Global_Library->DBXConnection.engine()), sent));
        }
        if (act->writes()) st.emptyRecords();
        st.n = 0;
    }
    void prepare() override { emptyAfterRound(); }
    void run() override { replays[std::size_t(st.n % kAnimals)]->run(); }
    int statements() const override { return replays.front()->statements(); }
};

// ---------------------------------------------------------------------------
// Benchmarks: one side alive at a time (the library has one connection), kept
// while Google Benchmark runs its name again; one plant's copy at a time

std::vector<bench::Plant> plants;
std::unique_ptr<Line> line;
std::unique_ptr<Side> side;
std::string sideName;

Line& lineOf(const bench::Plant& p) {
    if (!line || line->plant.file != p.file) {
        side.reset();
        sideName.clear();
        line.reset();
        line = std::make_unique<Line>(p);
    }
    return *line;
}

void runSide(benchmark::State& state, const bench::Plant& plant, const std::string& action, bool bare) {
    const std::string name = bench::benchName(action, plant, bare);
    if (sideName != name) {
        side.reset();
        Line& l = lineOf(plant);
        side = bare ? std::unique_ptr<Side>(std::make_unique<Bare>(l, action))
                    : std::unique_ptr<Side>(std::make_unique<ThroughScreen>(l, action));
        sideName = name;
    }
    for (auto _ : state) {
        state.PauseTiming();
        side->prepare();
        state.ResumeTiming();
        side->run();
        state.PauseTiming();
        side->finish();
        state.ResumeTiming();
    }
    if (bare)
        state.counters[bench::kSubstituteShare] = bench::substituteShare(
            [] {
                side->run();
                side->finish();
            },
            [] { side->prepare(); });
    state.counters["statements"] = side->statements();
}

// ---------------------------------------------------------------------------
// --statements

// The time SQLite itself takes over each statement, by its text as SQLite runs
// it, while `collecting` is set: the database's share of a side, statement by statement.
struct StatementTimes {
    explicit StatementTimes(sqlite3* db) : db_(db) {
        sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &StatementTimes::trace, this);
    }
    ~StatementTimes() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    StatementTimes(const StatementTimes&) = delete;
    StatementTimes& operator=(const StatementTimes&) = delete;

    struct Total {
        double ns = 0;
        int runs = 0;
    };
    std::map<std::string, Total> bySql;
    std::vector<std::string> order;
    bool collecting = false;

private:
    static int trace(unsigned, void* self, void* stmt, void* ns) {
        auto* t = static_cast<StatementTimes*>(self);
        if (!t->collecting) return 0;
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        const std::string key = sql ? sql : "?";
        auto [it, added] = t->bySql.try_emplace(key);
        if (added) t->order.push_back(key);
        it->second.ns += double(*static_cast<sqlite3_int64*>(ns));
        ++it->second.runs;
        return 0;
    }
    sqlite3* db_;
};

// Each side over two rounds of the line's animals, SQLite's time per statement
// and run of the action on each, side by side: where the screen's statements
// cost more than the same statements replayed, and which statements cost most.
void compareSides(Line& l, const std::string& action) {
    std::map<std::string, StatementTimes::Total> screen, bare;
    std::vector<std::string> order;
    for (bool isBare : {false, true}) {
        std::unique_ptr<Side> side = isBare ? std::unique_ptr<Side>(std::make_unique<Bare>(l, action))
                                            : std::unique_ptr<Side>(std::make_unique<ThroughScreen>(l, action));
        StatementTimes times(Engine::of(Global_Library->DBXConnection.engine()).handle());
        for (int i = 0; i < 2 * kAnimals; ++i) {
            side->prepare();
            times.collecting = true;
            side->run();
            times.collecting = false;
            side->finish();
        }
        (isBare ? bare : screen) = times.bySql;
        if (!isBare) order = times.order;
        for (const std::string& sql : times.order)
            if (std::find(order.begin(), order.end(), sql) == order.end()) order.push_back(sql);
    }
    const double runs = 2 * kAnimals;
    std::printf("\n== %s: SQLite's time per run, us (screen, bare), and how often it runs\n", action.c_str());
    double totalScreen = 0, totalBare = 0;
    for (const std::string& sql : order) {
        const auto& s = screen[sql];
        const auto& b = bare[sql];
        totalScreen += s.ns / 1000 / runs;
        totalBare += b.ns / 1000 / runs;
        std::printf("%9.1f %9.1f %5.1fx  %s\n", s.ns / 1000 / runs, b.ns / 1000 / runs, s.runs / runs,
                    QString::fromStdString(sql).simplified().left(110).toUtf8().constData());
    }
    std::printf("%9.1f %9.1f        in all\n", totalScreen, totalBare);
}

void printStatements(const bench::Plant& plant) {
    Line l(plant);
    std::printf("plant %s: day %s, lot %.0f, %d animals from %s\n", qPrintable(plant.years),
                qPrintable(l.day.toString("yyyy-MM-dd")), l.lot, kAnimals, qPrintable(l.animals.front().number));
    for (const std::string& name : kActions) {
        {
            Station st(l);
            auto act = makeAction(name);
            act->prepare(st);
            const auto sent = bench::captureOnce([&] { act->run(st); });
            act->check(st);
            std::printf("\n== %s: %zu statements\n", name.c_str(), sent.size());
            for (const bench::Sent& e : sent) {
                std::printf("-- %s\n", qPrintable(e.sql.simplified()));
                if (!e.transaction()) {
                    try {
                        std::printf("   %s\n", qPrintable(Engine::rewrite(e.sql).simplified()));
                    } catch (const std::exception&) {
                        std::printf("   (run by the engine itself)\n");
                    }
                }
                for (const auto& b : e.binds)
                    std::printf("   :%s = %s\n", qPrintable(b.name), qPrintable(b.value.toString()));
            }
            if (act->writes()) st.emptyRecords();
        }
        compareSides(l, name);
    }
}

// Each side of each action after a round of animals, then `count` runs of it
// counted, what the benchmark measures only.
void profile(const bench::Plant& plant, int count) {
    Line l(plant);
    for (const std::string& name : kActions)
        for (bool isBare : {false, true}) {
            std::unique_ptr<Side> side = isBare ? std::unique_ptr<Side>(std::make_unique<Bare>(l, name))
                                                : std::unique_ptr<Side>(std::make_unique<ThroughScreen>(l, name));
            for (int i = 0; i < kAnimals + count; ++i) {
                side->prepare();
                if (i == kAnimals) CALLGRIND_ZERO_STATS;
                if (i >= kAnimals) CALLGRIND_TOGGLE_COLLECT;
                side->run();
                if (i >= kAnimals) CALLGRIND_TOGGLE_COLLECT;
                side->finish();
            }
            const std::string dump = bench::benchName(name, plant, isBare);
            CALLGRIND_DUMP_STATS_AT(dump.c_str());
        }
    std::printf("ran each side %d times\n", count);
}

// The widgets each action paints on the screen, for an animal after a round of them.
void printPaints(const bench::Plant& plant) {
    Line l(plant);
    for (const std::string& name : kActions) {
        ThroughScreen side(l, name);
        for (int i = 0; i < kAnimals; ++i) {
            side.prepare();
            side.run();
            side.finish();
        }
        side.prepare();
        QCoreApplication::processEvents();
        std::printf("\n== %s\n", name.c_str());
        {
            testsupport::PaintCount inside;
            side.run();
            bench::printPaintCounts(inside, "inside the action");
        }
        side.finish();
    }
}

// `--day-head N` taken out of argv: N, 0 when not given, -1 when N is not a number of head.
int takeDayHead(int& argc, char** argv) {
    int head = 0;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--day-head") == 0) {
            bool ok = i + 1 < argc;
            head = ok ? QByteArray(argv[++i]).toInt(&ok) : 0;
            if (!ok || head < 1) return -1;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return head;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testsupport::useOffscreenScreens();
    QApplication app(argc, argv);
    bench::quietOffscreen();
    plants = bench::takePlants(argc, argv);
    dayHead = takeDayHead(argc, argv);
    if (plants.empty() || dayHead < 0) {
        std::fprintf(stderr,
                     "line_bench --plant YEARS=FILE [--plant YEARS=FILE ...] [--day-head N] "
                     "[--statements | --paints | --count N]\n");
        return 2;
    }
    if (argc == 2 && std::strcmp(argv[1], "--statements") == 0) {
        printStatements(plants.front());
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--count") == 0) {
        profile(plants.front(), std::atoi(argv[2]));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--paints") == 0) {
        printPaints(plants.front());
        return 0;
    }
    for (const bench::Plant& p : plants)
        for (const std::string& a : kActions)
            for (bool bare : {false, true})
                benchmark::RegisterBenchmark(bench::benchName(a, p, bare).c_str(), [p, a, bare](benchmark::State& s) {
                    runSide(s, p, a, bare);
                })->Unit(benchmark::kMillisecond);
    bench::runVolumeBenchmarks(argc, argv, kActions, plants, [] {
        side.reset();
        line.reset();
    });
    return 0;
}

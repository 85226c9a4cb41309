// The office's work on the traced lots, on copies of the volume plants: the
// list searched by a past slaughter day and by a DIA number, a permit's detail
// opened on its DIA grid and closed, the "Relação de DIA's" of the day's
// permits, a pre-summary of 1 000 DIAs imported, and the two search dialogs of
// the permit screens. Each action runs through the screen, as a user drives it,
// its result painted, beside exactly the statements it sent, taken from the
// statement log and replayed with the same values and transactions through the
// bare sqlite3 API.
//
// office_bench --plant 1=build/release/plants/volume-1y.db --plant 5=build/release/plants/volume-5y.db
// office_bench --plant ... --statements ACTION   each statement's bare time, slowest first, with its plan
// office_bench --plant ... --paints ACTION       the widgets one run of the action paints and lays out
// office_bench --plant ... --count N [ACTION]    each side of each action (or of one) N times for callgrind, a dump
//     each (valgrind --tool=callgrind --collect-atstart=no): instruction counts the machine's load leaves alone

#include "bench/harness/callgrind.h"
#include "bench/harness/function_share.h"
#include "bench/harness/paints.h"
#include "bench/harness/plants.h"
#include "bench/harness/replay.h"

#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/data/statement_log.h"
#include "platform/report/viewer.h"
#include "platform/ui/button.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/form.h"
#include "platform/ui/guard.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/screens.h"
#include "support/query_plans.h"
#include "support/temp_dir.h"
#include "support/host_session.h"
#include "tracedlots/framework/C_PesquisaGlobal5.h"
#include "tracedlots/framework/C_PesquisaMultiplaSelecao.h"
#include "tracedlots/framework/U_Preview.h"
#include "tracedlots/lots/U_DesclassificacaoGTA.h"
#include "tracedlots/lots/U_LotesRastreadosD7.h"
#include "tracedlots/lots/U_LotesRastreadosD7Detalhe.h"
#include "tracedlots/lots/U_LotesRastreadosD7Detalhe_Sql.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Engine = data::sqlite::Engine;

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "office_bench: %s\n", qPrintable(what));
    std::abort();
}

void paint() {
    QCoreApplication::processEvents();
}

// A key on the control that has the form's focus, as the window system delivers it.
void key(ui::Form& form, Qt::Key k) {
    QWidget* target = form.ActiveControl();
    QTest::keyClick(target ? target : static_cast<QWidget*>(&form), k);
}

constexpr int kPreSummaryLines = 1000;
constexpr int kBigReceipts = 20;  // of 50 head each: a place for every line of the pre-summary

// What a plant's copy holds for the actions, found or made once per plant and
// kept while sessions on the copy come and go: a past slaughter day, its permit
// with the most DIAs, an order of tomorrow big enough for the pre-summary, and
// what each action sent.
struct Measured {
    core::TDateTime day = 0, tomorrow = 0;
    double permit = 0, order = 0, dia = 0;
    QString diaNumber, invoice;
    std::vector<double> bigPermits;
    QString preSummary;
    std::map<std::string, std::vector<bench::Sent>> captured;
};

// A plant's copy (the actions write) and what was found on it.
struct Copy {
    testsupport::TempDir dir;
    QString file;
    std::optional<Measured> measured;
};
std::map<QString, std::unique_ptr<Copy>> copies;

// A session of the host on a plant's copy with the traced-lots list shown on
// it, for the host's company (1).
class Office : public Measured {
public:
    explicit Office(const bench::Plant& plant) : plant_(plant) {
        std::unique_ptr<Copy>& copy = copies[plant.file];
        if (!copy) {
            copy = std::make_unique<Copy>();
            copy->file = bench::copyOf(plant, copy->dir.path());
        }
        host = std::make_unique<testsupport::HostSession>(copy->file);
        if (copy->measured) {
            static_cast<Measured&>(*this) = *copy->measured;
        } else {
            findTheDay();
            addTheBigOrder();
            writePreSummary(copy->dir);
            std::fprintf(stderr, "%sy: the day %s, permit %.0f (its order %.0f), DIA %s\n", qPrintable(plant.years),
                         qPrintable(core::dateToStr(day)), permit, order, qPrintable(diaNumber));
        }
        // the converter's files must stand beside the host also for a text file
        host->dir.write("Pdf2Txt.exe", "");
        host->dir.write("PDFtext.dll", "");
        host->sync();
        ui::SetExceptionHandler([this](const std::exception& e) { failures << core::exceptionText(e); });
        list = std::make_unique<TF_LotesRastreadosD7>();
        list->show();
        paint();
        settle();
    }
    ~Office() {
        list.reset();
        ui::SetExceptionHandler({});
        copies[plant_.file]->measured = static_cast<const Measured&>(*this);
    }
    Office(const Office&) = delete;
    Office& operator=(const Office&) = delete;

    const bench::Plant& plant() const { return plant_; }
    Engine& engine() { return host->engine(); }
    TF_LotesRastreadosD7Detalhe& detail() { return *list->F_LotesRastreadosD7Detalhe; }

    // Nothing of an earlier run left to pay for: pending paints, the logs, the answers recorded.
    void settle() {
        paint();
        data::StatementLog::instance().clear();
        host->takeLog();
        dialogs.messages.clear();
        dialogs.modalForms.clear();
        dialogs.fileDialogs.clear();
    }
    void check(bool ok, const char* what) {
        if (!ok || !failures.isEmpty()) fail(QString("%1y: %2 %3").arg(plant_.years, what, failures.join('\n')));
    }

    // The list in date mode on `day`, searched, on the permit's row.
    void listOn(core::TDateTime d, double idGta) {
        if (list->cb_DIA->isChecked()) list->cb_DIA->click();
        if (!list->MainTable.Active() || list->edtDataAbateLote->Date() != d) {
            list->edtDataAbateLote->SetDate(d);
            list->B_Localiza->Click();
        }
        check(list->MainTable.Locate("ID_GTA", idGta), "the permit is not in the list");
    }
    // `f` while the detail is shown on the permit, from its DIA page.
    void onDetail(core::TDateTime d, double idGta, const std::function<void()>& f) {
        listOn(d, idGta);
        dialogs.steps.push_back([this, &f](ui::Form&) {
            detail().PageControlGTA->setCurrentWidget(detail().TabSheet2);
            settle();
            f();
        });
        list->B_Altera->Click();
        check(dialogs.steps.empty(), "the detail did not show");
    }

    // Back to the database as found: the DIAs an import stored.
    void removeImported() {
        const auto r = engine().execute("DELETE FROM ZELTA_PEC.DIA WHERE ID_GTA BETWEEN :A AND :B",
                                        {{"A", bigPermits.front()}, {"B", bigPermits.back()}});
        check(r.rowsAffected == 0 || r.rowsAffected == kPreSummaryLines, "the pre-summary was not imported whole");
    }

    std::unique_ptr<testsupport::HostSession> host;
    ui::ScriptedDialogs dialogs;
    std::unique_ptr<TF_LotesRastreadosD7> list;
    QStringList failures;
    int shown = 0;  // the rows the last run showed: list rows, DIAs, report lines, lines imported

private:
    core::Variant one(const QString& sql, const std::vector<data::sqlite::Bind>& binds = {}) {
        const auto r = engine().execute(sql, binds);
        if (r.rows.empty() || r.rows.at(0).empty()) fail("no row: " + sql);
        return r.rows.at(0).at(0);
    }

    // Of the plant's forty slaughter days before its own, the one most like a
    // usual day of company 1 (about 38 permits and 850 DIAs: some fifty permits
    // with the branch's), so every plant is measured on a day of the same size;
    // on it the permit with the most DIAs, and the invoice of its order.
    void findTheDay() {
        const auto days = engine().execute("SELECT DISTINCT DATA FROM ZELTA_PEC.LOTE_ABATE ORDER BY DATA DESC");
        if (days.rows.size() < 42) fail("a plant of fewer than forty slaughter days");
        const auto date = [&](std::size_t k) {
            return QDate::fromString(days.rows.at(k).at(0).toString().left(10), "yyyy-MM-dd");
        };
        const auto tdate = [](const QDate& d) { return core::encodeDate(d.year(), d.month(), d.day()); };
        tomorrow = tdate(date(0));
        const auto sizes = engine().execute(
            "SELECT O.DATA_ABATE, COUNT(DISTINCT G.ID_GTA), COUNT(D.ID_DIA)"
            "  FROM ZELTA_PEC.ORDEM_COMPRA_GADO O, ZELTA_PEC.RECEBIMENTO_GADO R, ZELTA_PEC.GTA G, ZELTA_PEC.DIA D"
            " WHERE O.CODIGO_EMPRESA = 1 AND O.DATA_ABATE BETWEEN :DE AND :ATE"
            "   AND R.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO AND G.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO"
            "   AND D.ID_GTA(+) = G.ID_GTA"
            " GROUP BY O.DATA_ABATE ORDER BY O.DATA_ABATE DESC",
            {{"DE", core::Variant::dateTime(tdate(date(41)))}, {"ATE", core::Variant::dateTime(tdate(date(2)))}});
        double nearest = 1e9;
        for (const auto& row : sizes.rows) {
            const double apart = std::fabs(row.at(1).toDouble() / 38 - 1) + std::fabs(row.at(2).toDouble() / 850 - 1);
            if (apart >= nearest) continue;
            nearest = apart;
            day = tdate(QDate::fromString(row.at(0).toString().left(10), "yyyy-MM-dd"));
        }
        if (nearest == 1e9) fail("no slaughter day of company 1");
        // the plant's day is the server's: its tomorrow is the list's first search
        engine().execute("DELETE FROM SUBST.CONFIG WHERE NOME = 'SYSDATE_FIXO'");
        engine().execute("INSERT INTO SUBST.CONFIG (NOME, VALOR) VALUES ('SYSDATE_FIXO', :V)",
                         {{"V", date(0).addDays(-1).toString("yyyy-MM-dd") + " 10:00:00"}});
        const auto best = engine().execute(
            "SELECT G.ID_GTA, O.ID_ORDEM_COMPRA_GADO, COUNT(*) N"
            "  FROM ZELTA_PEC.ORDEM_COMPRA_GADO O, ZELTA_PEC.RECEBIMENTO_GADO R, ZELTA_PEC.GTA G, ZELTA_PEC.DIA D"
            " WHERE O.CODIGO_EMPRESA = 1 AND O.DATA_ABATE = :DIA"
            "   AND R.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO AND G.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO"
            "   AND D.ID_GTA = G.ID_GTA"
            " GROUP BY G.ID_GTA, O.ID_ORDEM_COMPRA_GADO ORDER BY N DESC, G.ID_GTA",
            {{"DIA", core::Variant::dateTime(day)}});
        if (best.rows.empty()) fail("no permit with DIAs on the day");
        permit = best.rows.at(0).at(0).toDouble();
        order = best.rows.at(0).at(1).toDouble();
        diaNumber = one("SELECT MAX(NUMERO_DIA) FROM ZELTA_PEC.DIA WHERE ID_GTA = :G", {{"G", permit}}).toString();
        dia = one("SELECT MAX(ID_DIA) FROM ZELTA_PEC.DIA WHERE ID_GTA = :G", {{"G", permit}}).toDouble();
        // an invoice of the order whose number starts no other: the search finds it alone
        QStringList notas;
        for (const auto& row : engine()
                                   .execute("SELECT NUMERO_NOTA_FISCAL_PRODUTOR FROM ZELTA_PEC.NOTA_FISCAL_PRODUTOR"
                                            " WHERE ID_ORDEM_COMPRA_GADO = :O",
                                            {{"O", order}})
                                   .rows)
            notas << row.at(0).toString();
        for (const QString& n : notas)
            if (std::count_if(notas.begin(), notas.end(), [&](const QString& m) { return m.startsWith(n); }) == 1)
                invoice = n;
        if (invoice.isEmpty()) fail("no invoice of its own on the order");
    }

    // Tomorrow an order of twenty receipts of fifty head from the measured
    // order's producer, in one lot, a permit each without DIAs yet.
    void addTheBigOrder() {
        const auto next = [&](const char* column, const char* table) {
            return one(QString("SELECT NVL(MAX(%1), 0) + 1 FROM %2").arg(column, table)).toInt64();
        };
        const std::int64_t o = next("ID_ORDEM_COMPRA_GADO", "ZELTA_PEC.ORDEM_COMPRA_GADO");
        std::int64_t r = next("ID_RECEBIMENTO_GADO", "ZELTA_PEC.RECEBIMENTO_GADO");
        std::int64_t i = next("ID_ITEM_RECEBIMENTO_GADO", "ZELTA_PEC.ITEM_RECEBIMENTO_GADO");
        std::int64_t g = next("ID_GTA", "ZELTA_PEC.GTA");
        const std::int64_t l = next("ID_LOTE_ABATE", "ZELTA_PEC.LOTE_ABATE");
        const core::Variant amanha = core::Variant::dateTime(tomorrow), hoje = core::Variant::dateTime(tomorrow - 1);
        engine().begin();
        engine().execute(
            "INSERT INTO ZELTA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, DATA_ABATE,"
            " ID_ENTIDADE_PROPRIETARIO, ID_PROPRIEDADE_RURAL, ID_DESTINO_ABATE, ID_LINHA_PRODUCAO)"
            " SELECT :O, CODIGO_EMPRESA, :D, ID_ENTIDADE_PROPRIETARIO, ID_PROPRIEDADE_RURAL, ID_DESTINO_ABATE,"
            " ID_LINHA_PRODUCAO FROM ZELTA_PEC.ORDEM_COMPRA_GADO WHERE ID_ORDEM_COMPRA_GADO = :DE",
            {{"O", o}, {"D", amanha}, {"DE", order}});
        engine().execute(
            "INSERT INTO ZELTA_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, SEQUENCIA, NUMERO_LOTE, DATA,"
            " ID_DESTINO_ABATE, RASTREADO) SELECT :L, :O, 900, 900, :D, ID_DESTINO_ABATE, 1"
            " FROM ZELTA_PEC.ORDEM_COMPRA_GADO WHERE ID_ORDEM_COMPRA_GADO = :O",
            {{"L", l}, {"O", o}, {"D", amanha}});
        for (int k = 0; k < kBigReceipts; ++k, ++r, ++i, ++g) {
            engine().execute(
                "INSERT INTO ZELTA_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO, DATA_EMISSAO,"
                " ID_PROPRIEDADE_RURAL, ID_ENTIDADE_PROPRIETARIO) SELECT :R, :O, :H, ID_PROPRIEDADE_RURAL,"
                " ID_ENTIDADE_PROPRIETARIO FROM ZELTA_PEC.ORDEM_COMPRA_GADO WHERE ID_ORDEM_COMPRA_GADO = :O",
                {{"R", r}, {"O", o}, {"H", hoje}});
            engine().execute(
                "INSERT INTO ZELTA_PEC.ITEM_RECEBIMENTO_GADO (ID_ITEM_RECEBIMENTO_GADO,"
                " ID_RECEBIMENTO_GADO, ID_ESPECIE_GADO, QUANTIDADE) VALUES (:I, :R, 1, 50)",
                {{"I", i}, {"R", r}});
            engine().execute(
                "INSERT INTO ZELTA_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE, ID_ITEM_RECEBIMENTO_GADO,"
                " CURRAL, QUANTIDADE, QUANTIDADE_EMERGENCIA, RASTREADO) VALUES (:L, :I, 'C01', 50, 0, 1)",
                {{"L", l}, {"I", i}});
            engine().execute(
                "INSERT INTO ZELTA_PEC.GTA (ID_GTA, CODIGO_EMPRESA, NUMERO_GTA, SERIE, UF, MODELO, ID_RECEBIMENTO_GADO,"
                " ESPECIE_ANIMAL, VALOR_GTA, DATA_EMISSAO, DATA_VALIDADE, FAIXA2_M, BRUCELOSE, TUBERCULOSE, AIE,"
                " OUTRO, VACINA_FEBRE_AFTOSA, VACINA_PESTE_SUINA, VACINA_MAREK, VACINA_BRUCELOSE, VACINA_OUTRA,"
                " DESCLASSIFICADO, FECHADO) VALUES (:G, 1, :N, 'A', 'GO', '072006', :R, 'B', 30, :H, :D, 50,"
                " 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)",
                {{"G", g}, {"N", QString::number(900000 + k)}, {"R", r}, {"H", hoje}, {"D", amanha}});
            bigPermits.push_back(double(g));
        }
        engine().commit();
    }

    // 1 000 new DIA lines under the supplier's heading, 48 characters each:
    // number 1-15, age 18-19, sex 24, birth date 28-35.
    void writePreSummary(const testsupport::TempDir& dir) {
        QByteArray text = "PRE-SUMARIO DE ABATE\r\nDIA              Idade Sexo Nascimento\r\n";
        for (int k = 0; k < kPreSummaryLines; ++k) {
            const QByteArray numero = "999" + QByteArray::number(k).rightJustified(12, '0');
            const int meses = 18 + k % 12;
            const QByteArray nascimento = QDate(2024, 1 + k % 12, 1 + k % 28).toString("dd/MM/yy").toLatin1();
            text += numero.leftJustified(17, ' ') + QByteArray::number(meses).rightJustified(2) + "    " +
                    (k % 2 ? "F" : "M") + "   " + nascimento + "  FAZENDA-SJ1\r\n";
        }
        text += "Total de animais: 1000\r\n";
        preSummary = dir.write("pre-sumario.txt", text);
    }

    bench::Plant plant_;
};

// One office action: `restore` puts the database back as the last run found it
// (before each run, on either side), `prepare` sets the screen up for it (the
// screen's side only), `act` is measured. `onDetail` runs it with the big
// order's first permit on the detail screen.
struct Action {
    const char* name;
    std::function<void(Office&)> prepare;
    std::function<void(Office&)> act;
    std::function<void(Office&)> restore = {};
    bool onDetail = false;
};

const std::vector<Action>& actions() {
    static const std::vector<Action> all = {
        {"ListByDate",
         [](Office& o) {
             if (o.list->cb_DIA->isChecked()) o.list->cb_DIA->click();
             o.list->SetFocus(o.list->edtDataAbateLote);
         },
         [](Office& o) {
             // leaving the date searches it
             o.list->edtDataAbateLote->SetDate(o.day);
             o.list->SetActiveControl(nullptr);
             paint();
             o.shown = o.list->MainTable.RecordCount();
             o.check(o.shown > 10, "the day's list is short");
         }},
        {"ListByDia",
         [](Office& o) {
             if (!o.list->cb_DIA->isChecked()) o.list->cb_DIA->click();
             o.list->SetFocus(o.list->edtDIA);
             o.list->edtDIA->setText(o.diaNumber);
         },
         [](Office& o) {
             o.list->SetActiveControl(nullptr);
             paint();
             o.shown = o.list->MainTable.RecordCount();
             o.check(o.shown == 1 && o.dialogs.messages.empty(), "the DIA's permit is not found");
         }},
        {"GtaDetail", [](Office& o) { o.listOn(o.day, o.permit); },
         [](Office& o) {
             o.dialogs.steps.push_back([&o](ui::Form&) {
                 o.detail().PageControlGTA->setCurrentWidget(o.detail().TabSheet2);
                 paint();
                 o.shown = o.detail().Q_Dia.RecordCount();
                 o.check(o.shown > 10, "the permit's DIAs are not shown");
             });
             o.list->B_Altera->Click();
             paint();  // the list searched again once the detail closed
             o.check(o.dialogs.modalForms.size() == 1, "the detail did not show");
         }},
        {"DiaReport",
         [](Office& o) {
             o.listOn(o.day, o.permit);
             o.list->B_Localiza->Click();  // no tick of an earlier run
         },
         [](Office& o) {
             o.list->b_SelecionarTodos->Click();
             std::size_t pages = 0;
             o.dialogs.steps.push_back([&](ui::Form& preview) {
                 paint();
                 pages = static_cast<TF_Preview&>(preview).ppViewer1->document().pages.size();
             });
             o.list->B_Print->Click();
             paint();
             o.shown = o.list->Q_Relatorio.RecordCount();
             o.check(pages > 5, "the report has few pages");
         }},
        {"Import1000", [](Office& o) { o.dialogs.fileNames = {o.preSummary}; },
         [](Office& o) {
             o.detail().B_ImportarPreSumario->Click();
             paint();
             o.shown = kPreSummaryLines;
             // the final word, and the permit on screen full; removeImported counts the rest
             o.check(o.dialogs.messages.size() == 1 && o.detail().Q_Dia.RecordCount() == 50,
                     "the pre-summary was not imported");
         },
         [](Office& o) { o.removeImported(); }, true},
        {"MultipleChoiceSearch", [](Office&) {},
         [](Office& o) {
             // the motives of a DIA, as its "Desclassificado" box asks for them
             TF_PesquisaMultiplaSelecao pesquisa(nullptr);
             o.dialogs.steps.push_back([&pesquisa](ui::Form& form) {
                 paint();
                 pesquisa.Word_Search->setText("NA");
                 key(form, Qt::Key_Return);
                 paint();
                 pesquisa.b_SelecionarTodos->Click();
                 paint();
                 pesquisa.B_OK->Click();
             });
             const auto motivos = pesquisa.Open(lotesrastreados::SqlMotivosDIA(o.dia), 1, 2, 3, {});
             o.shown = motivos ? int(motivos->size()) : 0;
             o.check(o.shown >= 2, "no motives chosen");
         }},
        {"WordSearch", [](Office&) {},
         [](Office& o) {
             // the producer's invoice of the permit (F3 in "NF. Produtor"), by its number
             TF_PesquisaGlobal5& pesquisa = *F_PesquisaGlobal5;
             o.dialogs.steps.push_back([&o, &pesquisa](ui::Form& form) {
                 paint();
                 pesquisa.Word_Search->setText(o.invoice);
                 key(form, Qt::Key_Return);
                 paint();
             });
             const core::Variant nota =
                 pesquisa.Open(lotesrastreados::SqlPesquisaNotaFiscal(o.order), 1, 1, 1, pgWordSearch);
             o.shown = 1;
             o.check(nota.toString() == o.invoice, "the invoice was not chosen");
         }},
    };
    return all;
}

std::vector<bench::Plant> plants;
std::unique_ptr<Office> current;

// The office of the plant, opened again on its copy when a benchmark of another
// plant ran last: the library holds one session at a time.
Office& officeOf(const bench::Plant& plant) {
    if (!current || current->plant().file != plant.file) {
        current.reset();
        current = std::make_unique<Office>(plant);
    }
    return *current;
}

// `f` where the action runs: on the permit's detail for the import, else on the list.
void where(Office& o, const Action& a, const std::function<void()>& f) {
    if (a.onDetail)
        o.onDetail(o.tomorrow, o.bigPermits.front(), f);
    else
        f();
}

// What one run of the action sends, taken once per plant.
const std::vector<bench::Sent>& sentBy(Office& o, const Action& a) {
    auto it = o.captured.find(a.name);
    if (it != o.captured.end()) return it->second;
    std::vector<bench::Sent> sent;
    where(o, a, [&] {
        sent = bench::capture([&] { a.act(o); },
                              [&] {
                                  if (a.restore) a.restore(o);
                                  a.prepare(o);
                                  o.settle();
                              });
    });
    if (a.restore) a.restore(o);
    return o.captured[a.name] = std::move(sent);
}

void throughScreen(benchmark::State& state, const Action& a, const bench::Plant& plant) {
    Office& o = officeOf(plant);
    std::size_t statements = 0;
    where(o, a, [&] {
        for (auto _ : state) {
            state.PauseTiming();
            if (a.restore) a.restore(o);
            a.prepare(o);
            o.settle();
            state.ResumeTiming();
            a.act(o);
            statements = data::StatementLog::instance().entries().size();
        }
    });
    if (a.restore) a.restore(o);
    state.counters["statements"] = double(statements);
    state.counters["rows"] = o.shown;
}

void bare(benchmark::State& state, const Action& a, const bench::Plant& plant) {
    Office& o = officeOf(plant);
    bench::BareReplay replay(o.engine(), sentBy(o, a));
    for (auto _ : state) {
        if (a.restore) {
            state.PauseTiming();
            a.restore(o);
            state.ResumeTiming();
        }
        replay.run();
    }
    const auto restore = [&] {
        if (a.restore) a.restore(o);
    };
    state.counters[bench::kSubstituteShare] = bench::substituteShare([&] { replay.run(); }, restore);
    if (a.restore) a.restore(o);
    state.counters["statements"] = replay.statements();
    state.counters["rows"] = o.shown;  // as the runs it was taken from showed
}

const Action& named(const char* name) {
    for (const Action& a : actions())
        if (std::strcmp(a.name, name) == 0) return a;
    fail(QString("no action %1").arg(name));
}

// Each distinct statement of the action on every plant: its bare time per run,
// slowest first, and the plans of the slowest.
void printStatements(const char* name) {
    const Action* it = &named(name);
    for (const bench::Plant& plant : plants) {
        Office& o = officeOf(plant);
        bench::BareReplay replay(o.engine(), sentBy(o, *it));
        std::vector<double> nanos;
        if (it->restore) it->restore(o);
        replay.run();  // the pages it reads in the cache first, as the benchmark's runs find them
        // ten runs at least, and as many as a second takes
        int runs = 0;
        for (double spent = 0; runs < 10 || (spent < 1e9 && runs < 100000); ++runs) {
            if (it->restore) it->restore(o);
            replay.run(nanos);
            spent = 0;
            for (double n : nanos) spent += n;
        }
        if (it->restore) it->restore(o);
        struct Statement {
            QString sql;
            int count = 0;
            double nanos = 0;
        };
        std::vector<Statement> distinct;
        for (std::size_t j = 0; j < nanos.size(); ++j) {
            const QString& sql = replay.sent()[j].sql;
            auto s = std::find_if(distinct.begin(), distinct.end(), [&](const Statement& d) { return d.sql == sql; });
            if (s == distinct.end()) s = distinct.insert(distinct.end(), {sql});
            ++s->count;
            s->nanos += nanos[j];
        }
        std::sort(distinct.begin(), distinct.end(), [](const auto& x, const auto& y) { return x.nanos > y.nanos; });
        double total = 0;
        for (const Statement& s : distinct) total += s.nanos;
        std::printf("\n%s, %sy: %d statements, %.3f ms a run\n", name, qPrintable(plant.years), replay.statements(),
                    total / runs / 1e6);
        for (std::size_t k = 0; k < distinct.size(); ++k) {
            const Statement& s = distinct[k];
            std::printf("%9.3f ms %5d x  %s\n", s.nanos / runs / 1e6, s.count,
                        qPrintable(s.sql.simplified().left(110)));
            if (k >= 3 || s.sql.startsWith("BEGIN", Qt::CaseInsensitive) || replay.sent()[0].transaction()) continue;
            try {
                std::printf("%s\n", qPrintable(testsupport::plan(o.engine().handle(), Engine::rewrite(s.sql))));
            } catch (const std::exception&) {
                // a block has no plan of its own
            }
        }
    }
}

// What one run of the action paints on every plant, once it ran before.
void printPaints(const char* name) {
    const Action& a = named(name);
    for (const bench::Plant& plant : plants) {
        Office& o = officeOf(plant);
        std::printf("\n%s, %sy\n", name, qPrintable(plant.years));
        where(o, a, [&] {
            for (int run = 0; run < 2; ++run) {
                if (a.restore) a.restore(o);
                a.prepare(o);
                o.settle();
                if (run == 0) {
                    a.act(o);
                    continue;
                }
                const testsupport::PaintCount count;
                a.act(o);
                bench::printPaintCounts(count, "one run");
            }
        });
        if (a.restore) a.restore(o);
    }
}

// Each side of each action `count` times after a first run, only the measured part counted.
void profile(int count, const char* only) {
    for (const Action& a : actions())
        for (const bench::Plant& plant : plants) {
            if (only && a.name != std::string_view(only)) continue;
            Office& o = officeOf(plant);
            where(o, a, [&] {
                CALLGRIND_ZERO_STATS;
                for (int i = 0; i <= count; ++i) {
                    if (a.restore) a.restore(o);
                    a.prepare(o);
                    o.settle();
                    if (i > 0) CALLGRIND_TOGGLE_COLLECT;
                    a.act(o);
                    if (i > 0) CALLGRIND_TOGGLE_COLLECT;
                }
                const std::string screen = bench::benchName(a.name, plant, false);  // alive while callgrind reads it
                CALLGRIND_DUMP_STATS_AT(screen.c_str());
            });
            bench::BareReplay replay(o.engine(), sentBy(o, a));
            CALLGRIND_ZERO_STATS;
            for (int i = 0; i <= count; ++i) {
                if (a.restore) a.restore(o);
                if (i > 0) CALLGRIND_TOGGLE_COLLECT;
                replay.run();
                if (i > 0) CALLGRIND_TOGGLE_COLLECT;
            }
            const std::string bare = bench::benchName(a.name, plant, true);
            CALLGRIND_DUMP_STATS_AT(bare.c_str());
            if (a.restore) a.restore(o);
        }
    std::printf("ran each side %d times\n", count);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    testsupport::useOffscreenScreens();
    QApplication app(argc, argv);
    bench::quietOffscreen();
    plants = bench::takePlants(argc, argv);
    if (plants.empty()) fail("name the plants: --plant YEARS=FILE (see the top of bench/office_bench.cpp)");
    if (argc == 3 && (std::strcmp(argv[1], "--statements") == 0 || std::strcmp(argv[1], "--paints") == 0)) {
        (argv[1][2] == 's' ? printStatements : printPaints)(argv[2]);
        current.reset();
        copies.clear();
        return 0;
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--count") == 0) {
        profile(std::atoi(argv[2]), argc == 4 ? argv[3] : nullptr);
        current.reset();
        copies.clear();
        return 0;
    }
    std::vector<std::string> names;
    for (const Action& a : actions()) names.push_back(a.name);
    // an action's plants one after the other, so that a load the machine takes on for a while weighs on them alike
    for (const Action& a : actions())
        for (const bench::Plant& p : plants) {
            benchmark::RegisterBenchmark(bench::benchName(a.name, p, false).c_str(), throughScreen, a, p)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(bench::benchName(a.name, p, true).c_str(), bare, a, p)
                ->Unit(benchmark::kMillisecond);
        }
    bench::runVolumeBenchmarks(argc, argv, names, plants, [] {
        current.reset();
        copies.clear();
    });
    return 0;
}

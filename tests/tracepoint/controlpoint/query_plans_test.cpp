// The control point's statements, planned on a small plant of believable data:
// an ear tag read, its short form, the duplicate checks and a whole
// confirmation cost what they touch, however many years of slaughter records
// the database keeps. The screen runs on its fixture; what it sends is planned
// on the plant.

#include "tests/tracepoint/controlpoint/control_point_fixture.h"
#include "support/control_point_probe.h"

#include "platform/data/query.h"
#include "platform/data/sqlite/engine.h"
#include "platform/data/statement_log.h"
#include "platform/ui/guard.h"
#include "support/query_plans.h"
#include "tests/harness/small_plant.h"
#include "tracepoint/controlpoint/U_PontoControlePesquisaLote.h"
#include "tracepoint/frame/U_Global_Library.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>

namespace {

using Probe = ControlPointProbe;

class Plans : public ControlPointFixture {
protected:
    explicit Plans(const char* fixture)
        : ControlPointFixture({"tests/tracepoint/controlpoint/fixtures/station.sql", fixture}) {}

    void semLeituraInteira(const QString& nome, const QString& sql) {
        SCOPED_TRACE(nome.toStdString());
        sqlite3* db = testsupport::smallPlant();
        QStringList reads;
        try {
            reads = testsupport::fullReadsOfOracle(db, sql);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << sql.toStdString();
        }
        EXPECT_TRUE(reads.isEmpty()) << reads.join('\n').toStdString() << "\n" << sql.toStdString();
    }
    // Every distinct statement the screen sent since the log was cleared.
    static std::vector<QString> enviadas() {
        std::vector<QString> sent;
        for (const QString& sql : data::StatementLog::instance().texts())
            if (std::find(sent.begin(), sent.end(), sql) == sent.end()) sent.push_back(sql);
        return sent;
    }
    void oQueFoiEnviadoLeSoOQueToca(size_t minimo) {
        const std::vector<QString> sent = enviadas();
        EXPECT_GE(sent.size(), minimo);
        for (const QString& sql : sent) semLeituraInteira(sql.simplified().left(100), sql);
    }
    // How SQLite reads the slaughter records for a statement.
    static QStringList leiturasDosRegistros(const QString& sql) {
        return testsupport::readsOf(data::sqlite::Engine::of(Global_Library->DBXConnection.engine()).handle(), sql,
                                    QStringLiteral("ZELTA_PEC__REGISTRO_ABATE"));
    }
    // A record of one animal, or the heads of one lot, on a date is found by the
    // animal or the lot: the date alone reads all the day's records.
    void semLerODia(const QString& sql) {
        SCOPED_TRACE(sql.simplified().left(100).toStdString());
        static const QRegularExpression soPelaData(QStringLiteral("\\(DATA_ABATE=\\?\\)$"));
        for (const QString& passo : leiturasDosRegistros(sql))
            EXPECT_FALSE(soPelaData.match(passo).hasMatch()) << passo.toStdString();
    }
};

class EarTagPlans : public Plans {
protected:
    EarTagPlans() : Plans("tests/tracepoint/controlpoint/fixtures/ear_tag.sql") {}
};

class ConfirmationPlans : public Plans {
protected:
    ConfirmationPlans() : Plans("tests/tracepoint/controlpoint/fixtures/confirmation.sql") {}
};

}  // namespace

TEST_F(EarTagPlans, EveryStatementTheScreenKeepsReadsOnlyWhatItTouches) {
    conecta();
    Tela& t = abre();
    int vistas = 0;
    for (data::Query* q : Probe::Consultas(t)) {
        if (q->SQL.Count() == 0) continue;
        semLeituraInteira(q->Name.isEmpty() ? q->SQL.Text().simplified().left(60) : q->Name, q->SQL.Text());
        ++vistas;
    }
    EXPECT_GE(vistas, 30);
}

TEST_F(EarTagPlans, AnEarTagReadAndItsShortFormReadOnlyWhatTheyTouch) {
    conecta();
    Tela& t = abre();
    escolheLoteComCabecas(300, 40, 0);
    registro().destino.siglaDestinoAbate = "MI";
    Probe::CarregaSiglasRastreabilidade(t, 300);
    estado() = atalhoBrinco;
    data::StatementLog::instance().clear();
    EXPECT_EQ(Probe::NormalizaBrinco(t, "123456"), "10500001234560");  // the short form
    EXPECT_TRUE(ui::Guard([&] { Probe::ProcessaBrinco(t, "10500001234560"); })) << falhas.join('\n').toStdString();
    EXPECT_EQ(mensagem(), "Brinco OK");
    EXPECT_TRUE(ui::Guard([&] { Probe::ProcessaBrinco(t, Probe::NormalizaBrinco(t, "SB-EX9")); }));
    oQueFoiEnviadoLeSoOQueToca(5);
    // nothing of an ear tag read asks for the day's records
    for (const QString& sql : enviadas()) semLerODia(sql);
}

// After a confirmation the grid asks for the day's records past its newest:
// the date's index gives them by the record id, not by reading the whole day.
TEST_F(EarTagPlans, TheDaysRecordsPastTheGridsNewestAreSoughtInTheDatesIndexByTheirId) {
    conecta();
    Tela& t = abre();
    const QStringList passos = leiturasDosRegistros(Probe::SequenciasNovas(t).SQL.Text());
    // one step for each half of the statement
    EXPECT_EQ(passos.filter(QStringLiteral("(DATA_ABATE=? AND CODIGO_EMPRESA=? AND ID_REGISTRO_ABATE>?)")).size(), 2)
        << passos.join('\n').toStdString();
}

TEST_F(EarTagPlans, TheHeadsSlaughteredOfEachLotOfTheDayAreCountedFromTheLotsRecords) {
    conecta();
    Tela& t = abre();
    QString pesquisa;
    dialogos.onModal = [&](ui::Form& f) {
        if (auto* d = dynamic_cast<TF_PontoControlePesquisaLote*>(&f)) pesquisa = d->Q_PesquisaLote.SQL.Text();
    };
    Probe::EscolheLoteNaPesquisa(t);
    ASSERT_FALSE(pesquisa.isEmpty());
    QString escala;
    for (data::Query* q : Probe::Consultas(t))
        if (q->Name == QLatin1String("Q_LoteAbateAutomaticoEscala")) escala = q->SQL.Text();
    for (const QString& sql : {pesquisa, escala}) {
        SCOPED_TRACE(sql.simplified().left(100).toStdString());
        EXPECT_TRUE(leiturasDosRegistros(sql).join('\n').contains("(ID_LOTE_ABATE=? AND DATA_ABATE=?)"))
            << leiturasDosRegistros(sql).join('\n').toStdString();
    }
}

TEST_F(ConfirmationPlans, AWholeConfirmationReadsOnlyWhatItTouches) {
    conecta();
    abre();
    escolheLoteComCabecas(100.0, 10, 0);
    TRegistroAbate& r = registro();
    r.destino.siglaDestinoAbate = "UE";
    r.idRegistroAbate = core::Variant::Null();
    r.numeroBrinco = "105000000000017";
    r.DIA.idDIA = 5001;
    r.sexo.value = "M";
    r.idade.meses = 18;
    r.sequenciaAbate = 0;
    r.idade.idFaixa = 2;
    tela->edtIdade->setText("2");
    operacao().leuBrinco = true;
    Probe::CarregaSiglasRastreabilidade(*tela, 100);
    r.anomalias.validarPreAbate = true;
    data::StatementLog::instance().clear();
    falhas.clear();
    ui::Guard([this] { Probe::btnConfirmaClick(*tela); });
    semFalhas();
    EXPECT_EQ(mensagem(), "CONFIRMADO!");
    oQueFoiEnviadoLeSoOQueToca(5);
    // the duplicate check: the DIA's record on the date, by the DIA
    int porDia = 0;
    for (const QString& sql : enviadas())
        if (sql.contains(QLatin1String(":ID_DIA"), Qt::CaseInsensitive)) {
            semLerODia(sql);
            ++porDia;
        }
    EXPECT_GE(porDia, 1);
}

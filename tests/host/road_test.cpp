// The road of one animal through the built library, loaded as the host loads
// it: a lot from the day's schedule, the ear tag and the commands from a serial
// reader on a pseudo-terminal, the correlation at a fake traceability service,
// the labels on file ports, and the rows the confirmation leaves.
//
// The library has its own copy of every unit, so the test reaches its screen
// only through Qt (top-level widgets, children by name) and drives it only
// through its real inputs.

#include "host/plugin.h"
#include "hostdb/hostdb.h"
#include "hostdb/script.h"
#include "platform/data/sqlite/engine.h"
#include "support/pseudo_terminal.h"
#include "tools/fakeservice/fake_trace_service.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace {

using fakeservice::FakeTraceService;
using Reply = FakeTraceService::Reply;

constexpr const char* kCorrelacao = "/Ecotrace/EnviaCorrelacionamentoAbate";

// Environment values the run changes, put back at the end.
class SavedEnvironment {
public:
    explicit SavedEnvironment(std::initializer_list<const char*> names) {
        for (const char* n : names) saved_.append({n, qEnvironmentVariableIsSet(n), qgetenv(n)});
    }
    ~SavedEnvironment() {
        for (const auto& s : saved_) s.set ? (void)qputenv(s.name, s.value) : (void)qunsetenv(s.name);
    }

private:
    struct Saved {
        const char* name;
        bool set;
        QByteArray value;
    };
    QList<Saved> saved_;
};

// The plant a road runs on: the station, its reader's port and how the reader frames a reading.
struct Plant {
    const char* seed;     // hostdb's seed, or none
    const char* fixture;  // a script over it, or none
    const char* station;
    const char* readerPort;
    QByteArray readingStart, readingEnd;
};
// a plant of the test's own, its reader framing each reading in brackets
const Plant kRoadPlant{nullptr, "tests/host/fixtures/road.sql", "ESTACAO1", "COM3", "[", "]"};
// the demo plant as `hostdb create --seed demo` makes it, which the README and --help walk a newcomer through
const Plant kDemoPlant{"demo", nullptr, "ESTACAO01", "COM1", "", "#"};

class RoadOn : public ::testing::Test {
protected:
    explicit RoadOn(const Plant& plant) : plant_(plant) {
        const auto db = hostdb::createDatabase(dir.file("host.db"), plant.seed ? QString(plant.seed) : QString());
        database = db.databasePath;
        {
            data::sqlite::Engine engine(database, "ZELTA", QString());
            if (plant.fixture) hostdb::runScript(engine, testsupport::sourcePath(plant.fixture));
            for (const QString& s : FakeTraceService::pointConfigurationAt(servico.baseUrl(), 1)) engine.execute(s);
        }
        etiquetaIdentificacao = dir.file("identificacao.prn");
        etiquetaCouro = dir.file("couro.prn");
        const QString ini = "[Security]\nRolePasswordFile=" + db.rolePasswordFile + "\n[Devices]\n" + plant.readerPort +
                            "=" + leitor.slavePath() + "\nLPT2=" + etiquetaCouro +
                            "\n[Printing]\nDefaultPrinterCommand=sh -c \"cat >> '" + etiquetaIdentificacao + "'\"\n";
        const QString settings = dir.write("station.ini", ini.toUtf8());
        QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        qputenv("ZELTA_STATION_INI", settings.toLocal8Bit());
        qputenv("TMPDIR", dir.path().toLocal8Bit());
        qputenv("ClientName", plant.station);
        qunsetenv("ZELTA_ROLE_PASSWORD");

        // Nothing on this road asks the operator anything: a dialog is a fault,
        // noted and closed so that the run goes on.
        vigia.setInterval(50);
        QObject::connect(&vigia, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            QStringList textos;
            for (QLabel* l : modal->findChildren<QLabel*>()) textos << l->text();
            dialogos << modal->windowTitle() + ": " + textos.join(" | ");
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject(); else modal->close();
        });
        vigia.start();
    }

    ~RoadOn() override {
        vigia.stop();
        if (plugin) {
            if (tela) tela->close();
            plugin->function<void (*)()>("LibExit")();
            plugin.reset();
        }
    }

    // The host's calls: connection, company, the control point without modality.
    void abreTela() {
        plugin = std::make_unique<Plugin>(TRACEPOINT_LIBRARY);
        const QByteArray conexao = "SERVER NAME=" + database.toUtf8() + "\r\nUSER NAME=ZELTA\r\nDEFAULT COMPANY=1\r\n";
        plugin->function<void (*)(void*, void*, const char*)>("DBSyncXE")(nullptr, nullptr, conexao.constData());
        plugin->function<void (*)(double)>("SetEmpresa")(1);
        plugin->function<void (*)(void*, std::uintptr_t)>("Ex_F_PontoControleRastreabilidade1")(nullptr, 0);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->findChild<QLabel*>("lblMensagem")) tela = w;
        ASSERT_TRUE(tela) << "no control-point screen";
    }

    QString texto(const char* nome) const {
        auto* l = tela->findChild<QLabel*>(nome);
        return l ? l->text() : QString("<no %1>").arg(nome);
    }
    QString mensagem() const { return texto("lblMensagem"); }
    QString tecnica() const { return texto("lblMensagemTecnica"); }

    // A reading as the reader frames it; then the screen's own pace.
    void le(const QByteArray& leitura) {
        leitor.send(plant_.readingStart + leitura + plant_.readingEnd);
        QTest::qWait(150);
    }
    bool espera(const std::function<bool()>& condicao) { return QTest::qWaitFor(condicao, 10000); }

    QList<QStringList> linhas(const QString& sql) const {
        data::sqlite::Engine engine(database, "ZELTA", QString());
        QList<QStringList> out;
        for (const auto& row : engine.execute(sql).rows) {
            QStringList l;
            for (const auto& v : row) l << v.toString();
            out << l;
        }
        return out;
    }
    int conta(const QString& tabela) const { return linhas("SELECT COUNT(*) FROM " + tabela).value(0).value(0).toInt(); }

    static QByteArray conteudo(const QString& arquivo) {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    const Plant plant_;
    SavedEnvironment ambiente{"ZELTA_STATION_INI", "TMPDIR", "ClientName", "ZELTA_ROLE_PASSWORD"};
    testsupport::TempDir dir;
    testsupport::PseudoTerminal leitor;
    FakeTraceService servico;
    QString database, etiquetaIdentificacao, etiquetaCouro;
    QTimer vigia;
    QStringList dialogos;
    std::unique_ptr<Plugin> plugin;
    QWidget* tela = nullptr;
};

class Road : public RoadOn {
protected:
    Road() : RoadOn(kRoadPlant) {}
};

class DemoPlant : public RoadOn {
protected:
    DemoPlant() : RoadOn(kDemoPlant) {}
};

TEST_F(Road, OneAnimalFromTheReaderToTheServiceTheLabelsAndTheRecord) {
    servico.script(kCorrelacao, {Reply::success()});
    abreTela();
    ASSERT_TRUE(espera([&] { return texto("lblDescricaoLote") == "1"; })) << texto("lblDescricaoLote").toStdString();

    le("BC105000000000017");
    ASSERT_TRUE(espera([&] { return mensagem() == "Brinco OK"; })) << mensagem().toStdString();
    le("S2");  // the operator sees a heifer: the DIA says male
    le("G4");
    le("900000");
    ASSERT_TRUE(espera([&] { return mensagem() == "CONFIRMADO!"; }))
        << mensagem().toStdString() << " / " << tecnica().toStdString();
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join('\n').toStdString();

    // the service: a token, then the correlation of the new record with that token
    ASSERT_EQ(servico.tokensIssued().size(), 1);
    const auto pedidos = servico.requests(kCorrelacao);
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_EQ(pedidos[0].method, "POST");
    EXPECT_EQ(pedidos[0].header("x-access-token"), servico.tokensIssued()[0])
        << pedidos[0].headerLines.join('\n').toStdString();
    EXPECT_TRUE(pedidos[0].body.contains(R"("v_nr_lote_abate":"7-1")")) << pedidos[0].body.toStdString();
    EXPECT_TRUE(pedidos[0].body.contains(R"("v_forn_cpf_cnpj":"11222333000144","v_forn_ie":"RG-70")"))
        << pedidos[0].body.toStdString();

    // the record and its anomaly history
    const auto registro = linhas(
        "SELECT NUMERO_BRINCO, ID_LOTE_ABATE, SEQUENCIA_ABATE, SEXO, ID_DIA, CODIGO_EMPRESA FROM ZELTA_PEC.REGISTRO_ABATE");
    ASSERT_EQ(registro.size(), 1);
    EXPECT_EQ(registro[0], (QStringList{"105000000000017", "100", "1", "F", "5001", "1"}));
    EXPECT_EQ(linhas("SELECT MOTIVO_DESCLASSIFICACAO, RESULTADO_CLASSIFICACAO, PONTO_CONTROLE "
                     "FROM ZELTA_PEC.HISTORICO_ANOMALIA"),
              (QList<QStringList>{{"S#D.I.A.", "NE", "CAL"}}));

    // the integration log: one row for the one attempt, no secret in it
    const auto log = linhas("SELECT ID_INTEGRACAO_RECURSO, JSON_ENVIO, JSON_RETORNO FROM ZELTA_MAT.INTEGRACAO_LOG");
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0][0], "11");
    EXPECT_TRUE(log[0][1].contains("7-1"));
    EXPECT_FALSE(log[0].join(' ').contains("Senha-Teste"));

    // the labels reached their ports
    EXPECT_EQ(conteudo(etiquetaIdentificacao), "SEQ: 001 105000000000017\r\n");
    EXPECT_EQ(conteudo(etiquetaCouro), "^XA^FO20,20^FDCOURO 1 105000000000017^FS^XZ\r\n");
}

TEST_F(Road, ServiceFailingThreeTimesCommitsNothingOfTheAnimal) {
    servico.script(kCorrelacao, {Reply::serverError(R"({"error":"Erro interno"})")});
    abreTela();
    ASSERT_TRUE(espera([&] { return texto("lblDescricaoLote") == "1"; })) << texto("lblDescricaoLote").toStdString();

    le("BC105000000000017");
    ASSERT_TRUE(espera([&] { return mensagem() == "Brinco OK"; })) << mensagem().toStdString();
    le("S2");
    le("G4");
    le("900000");
    ASSERT_TRUE(espera([&] { return servico.requests(kCorrelacao).size() == 3 && !tecnica().isEmpty(); }));
    EXPECT_EQ(mensagem(), QString::fromUtf8("Falha na Integração Ecotrace - Correlacionamento"));
    EXPECT_EQ(tecnica(), QString::fromUtf8("Mensagem Técnica: Erro interno"));
    EXPECT_EQ(servico.tokensIssued().size(), 3) << "a fresh token for each attempt";
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join('\n').toStdString();

    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE"), 0);
    EXPECT_EQ(conta("ZELTA_PEC.HISTORICO_ANOMALIA"), 0);
    EXPECT_EQ(conta("ZELTA_MAT.INTEGRACAO_LOG"), 3) << "the log rows outlive the rollback";
    EXPECT_TRUE(conteudo(etiquetaIdentificacao).isEmpty());
    EXPECT_TRUE(conteudo(etiquetaCouro).isEmpty());

    // the service is back: the same animal is confirmed by the same command
    servico.script(kCorrelacao, {Reply::success()});
    le("900000");
    ASSERT_TRUE(espera([&] { return mensagem() == "CONFIRMADO!"; }))
        << mensagem().toStdString() << " / " << tecnica().toStdString();
    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE"), 1);
    EXPECT_EQ(conta("ZELTA_PEC.HISTORICO_ANOMALIA"), 1);
    EXPECT_EQ(conta("ZELTA_MAT.INTEGRACAO_LOG"), 4);
}

// The screen is closed while a reading is being handled: the close arrives in
// the messages the handling processes itself. The screen goes once the handling
// is over, never under it (the test build runs with the address sanitizer).
TEST_F(Road, AScreenClosedWhileAReadingIsHandledGoesOnlyAfterTheHandling) {
    struct Caso {
        const char* nome;
        std::function<void(QWidget*)> fecha;
    };
    const Caso casos[] = {
        {"the host closes its windows",
         [](QWidget*) {
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (w->isVisible()) w->close();
         }},
        {"the operator clicks Sair",
         [](QWidget* t) {
             if (auto* sair = t->findChild<QToolButton*>("B_Sair")) sair->click();
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        abreTela();
        ASSERT_TRUE(espera([&] { return texto("lblDescricaoLote") == "1"; }));
        QPointer<QWidget> aberta(tela);

        // the ear-tag field is disarmed inside the reading's handling
        struct NoMeioDaLeitura : QObject {
            std::function<void()> fecha;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::EnabledChange && fecha) QTimer::singleShot(0, std::exchange(fecha, {}));
                return false;
            }
        } vigiaLeitura;
        vigiaLeitura.fecha = [&] { caso.fecha(aberta); };
        tela->findChild<QWidget*>("pnlEdtBrinco")->installEventFilter(&vigiaLeitura);

        leitor.send("[BC105000000000017]");
        for (int i = 0; i < 10 && aberta; ++i) {
            leitor.send("[S2]");  // readings keep coming while the screen goes
            QTest::qWait(40);
        }
        ASSERT_TRUE(espera([&] { return aberta.isNull(); })) << "the closed screen is freed";
        EXPECT_FALSE(vigiaLeitura.fecha) << "the close came during a reading";
        tela = nullptr;
        plugin->function<void (*)()>("LibExit")();
        plugin.reset();
    }
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join('\n').toStdString();
}

// The demo plant holds what the README and --help tell a newcomer to read: ear tags that read "Brinco OK"
// and confirm with the genre's barcode, the stamp chosen at the keyboard and 900000; one already slaughtered;
// one the plant does not know.
TEST_F(DemoPlant, TheTagsTheHelpNamesReadAsItSays) {
    servico.script(kCorrelacao, {Reply::success()});
    abreTela();
    ASSERT_TRUE(espera([&] { return texto("lblDescricaoLote") == "1"; })) << texto("lblDescricaoLote").toStdString();

    struct Caso {
        const char* brinco;
        const char* genero;
    };
    for (const Caso& c :
         {Caso{"1055200001000033", "G1"}, Caso{"1055200001000044", "G1"}, Caso{"1055200001000055", "G3"}}) {
        SCOPED_TRACE(c.brinco);
        le(c.brinco);
        ASSERT_TRUE(espera([&] { return mensagem() == "Brinco OK"; })) << mensagem().toStdString();
        le(c.genero);
        for (Qt::Key k : {Qt::Key_F10, Qt::Key_Down, Qt::Key_Return}) QTest::keyClick(QApplication::focusWidget(), k);
        le("900000");
        ASSERT_TRUE(espera([&] { return mensagem() == "CONFIRMADO!"; }))
            << mensagem().toStdString() << " / " << tecnica().toStdString();
        EXPECT_EQ(
            linhas(QString("SELECT COUNT(*) FROM ZELTA_PEC.REGISTRO_ABATE WHERE NUMERO_BRINCO = '%1'").arg(c.brinco)),
            (QList<QStringList>{{"1"}}));
    }

    struct Recusa {
        const char* brinco;
        const char* mensagem;
    };
    for (const Recusa& r :
         {Recusa{"1055200001000011", "Brinco já foi lido"}, Recusa{"982000123456789", "D.I.A. Não Localizado!"}}) {
        SCOPED_TRACE(r.brinco);
        le("F2");
        le(r.brinco);
        ASSERT_TRUE(espera([&] { return mensagem() == QString::fromUtf8(r.mensagem); })) << mensagem().toStdString();
    }
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join('\n').toStdString();
}

}  // namespace

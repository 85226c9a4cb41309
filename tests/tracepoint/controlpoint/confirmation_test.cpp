// Confirming an animal: the checks, the slaughter record and its anomaly
// history in one transaction, the duplicate DIA, the rollback, two stations at
// once and the correlation with the traceability service.

#include "support/control_point_probe.h"
#include "tests/tracepoint/controlpoint/control_point_fixture.h"

#include "platform/core/clock.h"
#include "platform/core/format.h"
#include "platform/data/sqlite/engine.h"
#include "platform/data/sqlite/opened_file.h"
#include "platform/data/statement_log.h"
#include "platform/ui/guard.h"
#include "platform/ui/scripted_dialogs.h"
#include "tools/fakeservice/fake_trace_service.h"
#include "tests/harness/failing_sync_vfs.h"
#include "support/library_fixture.h"
#include "support/paint_count.h"
#include "tests/harness/waiting_stations.h"
#include "tracepoint/frame/U_Biblioteca.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QStandardItemModel>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <utility>

namespace {

using Probe = ControlPointProbe;
using Tela = TF_PontoControleRastreabilidade1;
using fakeservice::FakeTraceService;
using Reply = FakeTraceService::Reply;

const QColor branco(Qt::white);
const QColor vermelho(Qt::red);

class Confirmation : public ControlPointFixture {
protected:
    explicit Confirmation(QStringList extra = {})
        : ControlPointFixture(QStringList{"tests/tracepoint/controlpoint/fixtures/station.sql",
                                          "tests/tracepoint/controlpoint/fixtures/confirmation.sql"} +
                              extra) {}

    Tela& abre() {
        conecta();
        return ControlPointFixture::abre();
    }

    // A DIA animal of lot 100, complete for every rule that is off.
    void animal(const QString& brinco = "105000000000017", int idDia = 5001) {
        TRegistroAbate& r = registro();
        TOperacao& op = operacao();
        escolheLoteComCabecas(100.0, 10, 0);
        r.destino.siglaDestinoAbate = "UE";
        r.idRegistroAbate = core::Variant::Null();
        r.numeroBrinco = brinco;
        r.DIA.idDIA = idDia == 0 ? core::Variant::Null() : core::Variant(idDia);
        r.sexo.value = "M";
        r.idade.meses = 18;
        r.sequenciaAbate = 0;
        r.idade.idFaixa = 2;
        tela->edtIdade->setText("2");
        op.leuBrinco = true;
        Probe::CarregaSiglasRastreabilidade(*tela, 100);
        r.anomalias.validarPreAbate = true;
    }

    // The usual keys: F7 arms the breed lookup, F12 pressed there confirms.
    void confirmaPeloTeclado() {
        falhas.clear();
        QTest::keyClick(alvo(), Qt::Key_F7);
        ASSERT_EQ(tela->ActiveControl(), tela->dblkRaca);
        QTest::keyClick(alvo(), Qt::Key_F12);
        semFalhas();
    }

    void confirma() {
        falhas.clear();
        ui::Guard([this] { Probe::btnConfirmaClick(*tela); });
        semFalhas();
    }

    int conta(const QString& tabela, const QString& condicao = "1 = 1") {
        return valor("SELECT COUNT(*) N FROM " + tabela + " WHERE " + condicao).toInt();
    }

    QStringList historico() {
        return linhas(
            "SELECT H.MOTIVO_DESCLASSIFICACAO, H.RESULTADO_CLASSIFICACAO, H.PONTO_CONTROLE "
            "  FROM ZELTA_PEC.HISTORICO_ANOMALIA H ORDER BY H.ID_HISTORICO_ANOMALIA");
    }

    // The slaughter records a new start reads: the database and its log copied
    // as a killed station leaves them (no shared index), then opened afresh.
    int registrosAposNovoInicio() {
        const QString copia = lib.dir.path() + "/novo-inicio.db";
        for (const QString& fim : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(copia + fim);
        EXPECT_TRUE(QFile::copy(lib.databasePath(), copia));
        if (QFile::exists(lib.databasePath() + "-wal")) {
            EXPECT_TRUE(QFile::copy(lib.databasePath() + "-wal", copia + "-wal"));
        }
        data::sqlite::Engine novo(copia, "ZELTA", QString());
        return novo.execute("SELECT COUNT(*) FROM ZELTA_PEC.REGISTRO_ABATE").rows.at(0).at(0).toInt();
    }

    // The station's engine as it stands now. A refused commit reopens the
    // session, so neither it nor its handle is kept across a confirmation.
    static data::sqlite::Engine& motor() { return data::sqlite::Engine::of(Global_Library->DBXConnection.engine()); }

    QString tecnica() const { return tela->lblMensagemTecnica->text(); }
    QColor cor(QLabel* l) const { return l->palette().color(QPalette::WindowText); }

    void marcaMotivo(const QString& sigla) {
        auto* motivos = static_cast<QStandardItemModel*>(tela->dblkDesclassificacao->model());
        for (int i = 0; i < motivos->rowCount(); ++i)
            if (motivos->item(i)->text() == sigla) motivos->item(i)->setCheckState(Qt::Checked);
    }
};

TEST_F(Confirmation, EachMissingFieldRefusesWithItsMessageColourAndState) {
    abre();
    struct Case {
        const char* nome;
        std::function<void(TParametros&, TRegistroAbate&, TOperacao&, Tela&)> prepara;
        const char* mensagem;
        QColor cor;
        int estado;
    };
    const Case cases[] = {
        {"no lot", [](auto&, auto&, TOperacao& op, auto&) { op.selecionouLoteAbate = false; },
         "Selecione o LOTE para poder CONFIRMAR!", branco, atalhoLote},
        {"no ear tag", [](auto&, auto&, TOperacao& op, auto&) { op.leuBrinco = false; },
         "Informe o BRINCO para poder CONFIRMAR!", branco, atalhoBrinco},
        {"one-character ear tag", [](auto&, TRegistroAbate& r, auto&, auto&) { r.numeroBrinco = " X "; },
         "Informe o BRINCO para poder CONFIRMAR!", branco, atalhoBrinco},
        {"badge not read",
         [](TParametros& p, auto&, auto&, auto&) {
             p.pontoLeituraCracha = 1;
             p.metodoIdentificaAnimalAbate = "C";
         },
         "Informe o CRACHÁ para poder CONFIRMAR!", branco, atalhoCracha},
        {"badge read as ?",
         [](TParametros& p, TRegistroAbate& r, TOperacao& op, auto&) {
             p.pontoLeituraCracha = 1;
             p.metodoIdentificaAnimalAbate = "C";
             op.leuCracha = true;
             r.numeroCracha = "?";
         },
         "Informe o CRACHÁ para poder CONFIRMAR!", branco, atalhoCracha},
        {"no sex",
         [](TParametros& p, TRegistroAbate& r, auto&, auto&) {
             p.pontoLeituraCracha = 1;
             r.sexo.value = core::Variant::Null();
         },
         "Informe o SEXO para poder CONFIRMAR!", branco, atalhoSexo},
        {"sex field left empty after an ear tag",
         [](TParametros& p, auto&, auto&, Tela& t) {
             p.pontoLeituraCracha = 1;
             t.edtSexo->clear();
             Probe::AvaliaDesclassificacaoSexo(t);  // as every processed ear tag runs it
         },
         "Informe o SEXO para poder CONFIRMAR!", branco, atalhoSexo},
        {"blank sex",
         [](TParametros& p, TRegistroAbate& r, auto&, auto&) {
             p.pontoLeituraCracha = 1;
             r.sexo.value = QStringLiteral(" ");
         },
         "Informe o SEXO para poder CONFIRMAR!", branco, atalhoSexo},
        {"empty age",
         [](TParametros& p, TRegistroAbate& r, auto&, Tela& t) {
             p.pontoLeituraCracha = 1;
             r.idade.idFaixa = core::Variant::Null();
             t.edtIdade->clear();
         },
         "Informe a IDADE para poder CONFIRMAR!", branco, atalhoIdade},
        {"unknown age",
         [](TParametros& p, TRegistroAbate& r, auto&, Tela& t) {
             p.pontoLeituraCracha = 1;
             r.idade.idFaixa = core::Variant::Null();
             t.edtIdade->setText("9");
         },
         "IDADE informada não cadastrada!!", branco, atalhoIdade},
        {"no breed", [](TParametros& p, auto&, auto&, auto&) { p.obriga_raca_primeiro_ponto = 1; },
         "Informe a RAÇA para poder CONFIRMAR!", branco, atalhoRaca},
        {"no genre", [](TParametros& p, auto&, auto&, auto&) { p.informa_genero_primeiro_ponto = 1; },
         "Informe o GÊNERO para poder CONFIRMAR!", branco, atalhoGenero},
        {"genre without weighing classification",
         [](TParametros& p, TRegistroAbate& r, auto&, auto&) {
             p.informa_genero_primeiro_ponto = 1;
             r.especie.idEspecieGado = 4;
         },
         "Não existe Classificação Pesagem para o Gênero Selecionado!", vermelho, atalhoGenero},
        {"sex differs from the genre's",
         [](TParametros& p, TRegistroAbate& r, auto&, auto&) {
             p.informa_genero_primeiro_ponto = 1;
             r.especie.idEspecieGado = 3;
             r.sexo.value = "F";
         },
         "Sexo informado difere do Sexo do Gênero Selecionado!", vermelho, atalhoSexo},
        {"no stamp", [](TParametros& p, auto&, auto&, auto&) { p.informar_veiculo_ponto1 = 1; },
         "Informe o CARIMBO para poder CONFIRMAR!", vermelho, atalhoCarimbo},
    };
    const TParametros original = Probe::Parametros(*tela);
    for (const auto& c : cases) {
        TParametros& p = Probe::Parametros(*tela);
        p = original;
        p.tipo_leitor = "";  // so the refused state stays to be seen
        animal();
        c.prepara(p, Probe::RegistroAbate(*tela), Probe::operacaoTela(*tela), *tela);
        tela->lblMensagem->setText("antes");
        confirma();
        EXPECT_EQ(mensagem(), QString::fromUtf8(c.mensagem)) << c.nome;
        EXPECT_EQ(cor(tela->lblMensagem), c.cor) << c.nome;
        EXPECT_EQ(estado(), c.estado) << c.nome;
    }
    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE"), 0);
    EXPECT_EQ(conta("ZELTA_PEC.HISTORICO_ANOMALIA"), 0);

    // a known age class with its id lost leaves the message as it was
    TParametros& p = Probe::Parametros(*tela);
    p = original;
    p.tipo_leitor = "";
    p.pontoLeituraCracha = 1;
    animal();
    Probe::operacaoTela(*tela).leuBrinco = true;
    Probe::RegistroAbate(*tela).idade.idFaixa = core::Variant::Null();
    tela->edtIdade->setText("2");
    tela->lblMensagem->setText("antes");
    // the age is read again only after the checks, so the check sees the lost id
    confirma();
    EXPECT_EQ(mensagem(), "antes");
    EXPECT_EQ(estado(), atalhoIdade);
}

// A keyboard-only station arms the ear-tag field again after every attempt;
// the refusal's message keeps its colour through that, red or white.
TEST_F(Confirmation, KeyboardOnlyStationKeepsTheColourOfTheRefusal) {
    abre();
    struct Case {
        const char* nome;
        std::function<void(TParametros&, TRegistroAbate&)> prepara;
        const char* mensagem;
        QColor cor;
    };
    const Case cases[] = {
        {"no stamp", [](TParametros& p, auto&) { p.informar_veiculo_ponto1 = 1; },
         "Informe o CARIMBO para poder CONFIRMAR!", vermelho},
        {"no weighing classification",
         [](TParametros& p, TRegistroAbate& r) {
             p.informa_genero_primeiro_ponto = 1;
             r.especie.idEspecieGado = 4;
         },
         "Não existe Classificação Pesagem para o Gênero Selecionado!", vermelho},
        {"no genre",
         [](TParametros& p, TRegistroAbate& r) {
             p.informa_genero_primeiro_ponto = 1;
             r.especie.idEspecieGado = core::Variant::Null();
         },
         "Informe o GÊNERO para poder CONFIRMAR!", branco},
    };
    const TParametros original = Probe::Parametros(*tela);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        TParametros& p = Probe::Parametros(*tela);
        p = original;
        p.tipo_leitor = "L";
        animal();
        c.prepara(p, Probe::RegistroAbate(*tela));
        confirma();
        EXPECT_EQ(mensagem(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(cor(tela->lblMensagem), c.cor);
        EXPECT_EQ(estado(), atalhoBrinco);
        EXPECT_EQ(tela->ActiveControl(), tela->edtBrinco) << "the ear-tag field takes the focus";
    }
    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE"), 0);
}

// Ear tag kind and counting items -> the record's result and its history rows.
TEST_F(Confirmation, ResultAndHistoryFollowTheEarTagAndTheCountingItems) {
    abre();
    struct Case {
        const char* nome;
        const char* brinco;  // a DIA number or a sigla of lot 100's destination
        std::function<void(TAnomalia&, Tela&)> anomalias;
        const char* resultado;
        QStringList historico;
    };
    auto ativa = [](TAnomaliaItem& i) { i.validar = i.desclassificado = true; };
    const Case cases[] = {
        {"DIA, nothing counts", "105000000000017", [](TAnomalia&, Tela&) {}, "EX", {}},
        {"DIA, sex counts", "105000000000017", [&](TAnomalia& a, Tela&) { ativa(a.sexo); }, "NE",
         {"S#D.I.A. NE CAL"}},
        {"DIA, every item counts", "105000000000017",
         [&](TAnomalia& a, Tela&) {
             ativa(a.DIA), ativa(a.sexo), ativa(a.idade), ativa(a.raca), ativa(a.cronologia);
             a.cronologia.siglaMotivo = "CRONO";
         },
         "NE", {"B#D.I.A. NE CAL", "S#D.I.A. NE CAL", "I#D.I.A. NE CAL", "CRONO NE CAL", "R#D.I.A. NE CAL"}},
        {"received sex never changes the result", "105000000000017",
         [&](TAnomalia& a, Tela&) { ativa(a.sexoRecebimento); }, "EX", {"S#RECEB EX CAL"}},
        {"item flagged but not validated", "105000000000017",
         [](TAnomalia& a, Tela&) { a.sexo.desclassificado = true; }, "EX", {}},
        {"SB sigla: NR whatever counts", "UE-SB",
         [&](TAnomalia& a, Tela&) { ativa(a.sexo), ativa(a.idade), ativa(a.sexoRecebimento); }, "NR",
         {"S#RECEB NR CAL"}},
        {"SB-EX sigla: EX", "UE-SBX", [&](TAnomalia& a, Tela&) { ativa(a.raca); }, "EX", {}},
        {"NR sigla: NR", "UE-NR", [&](TAnomalia& a, Tela&) { ativa(a.DIA); }, "NR", {}},
        {"manual motives: the destination's verdict, the result untouched", "105000000000017",
         [](TAnomalia& a, Tela& t) {
             Probe::operacaoTela(t).atalhoAcionado = atalhoDesclassificacao;  // F8 opens the list of motives
             Probe::AcionaAtalho(t);
             a.desclassificadoCanaleta = true;
             auto* m = static_cast<QStandardItemModel*>(t.dblkDesclassificacao->model());
             EXPECT_EQ(m->rowCount(), 2);
             for (int i = 0; i < m->rowCount(); ++i) m->item(i)->setCheckState(Qt::Checked);
         },
         "EX", {"ABSC EX CAL", "CONT NE CAL"}},
        {"pre-slaughter motives: CUR rows of the disqualifying ones, never twice", "105000000000017",
         [](TAnomalia& a, Tela&) {
             a.desclassificadoPreAbate = true;
             a.preAbate = {{"PRE1", true, true, "NE"}, {"PRE2", true, true, "EX"}, {"PRE1", true, true, "NE"}};
         },
         "NE", {"PRE1 NE CUR"}},
    };
    int dia = 6000;
    for (const auto& c : cases) {
        sql("DELETE FROM ZELTA_PEC.HISTORICO_ANOMALIA");
        animal(c.brinco, ++dia);
        TAnomalia& a = Probe::RegistroAbate(*tela).anomalias;
        a.DIA.validar = a.DIA.desclassificado = false;
        a.sexo = a.idade = a.raca = a.cronologia = a.sexoRecebimento = TAnomaliaItem{};
        a.preAbate.clear();
        a.desclassificadoPreAbate = a.desclassificadoCanaleta = false;
        c.anomalias(a, *tela);
        confirma();
        EXPECT_EQ(mensagem(), "CONFIRMADO!") << c.nome << " " << tecnica().toStdString();
        EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE", QString("ID_DIA = %1 AND RESULTADO_CLASSIFICACAO = '%2'")
                                                         .arg(dia)
                                                         .arg(c.resultado)),
                  1)
            << c.nome;
        EXPECT_EQ(historico(), c.historico) << c.nome;
        auto* m = static_cast<QStandardItemModel*>(tela->dblkDesclassificacao->model());
        for (int i = 0; i < m->rowCount(); ++i) m->item(i)->setCheckState(Qt::Unchecked);
    }
}

TEST_F(Confirmation, ConfirmedAnimalWritesEveryColumnAndResetsForTheNext) {
    sql("INSERT INTO ZELTA_PEC.PARAMETROS (CODIGO_EMPRESA, PONTO_LEITURA_CRACHA_RASTREAB, "
        "METODO_IDENTIFICA_ANIMAL_ABATE) VALUES (1, 1, 'C')");
    sql("INSERT INTO ZELTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, "
        "SEQUENCIA_ABATE, ID_DIA) VALUES (900, '2024-03-15 00:00:00', 1, 100, 41, 4999)");
    abre();
    animal();
    TRegistroAbate& r = Probe::RegistroAbate(*tela);
    TOperacao& op = Probe::operacaoTela(*tela);
    op.leuCracha = true;
    op.brincoManual = 1;
    r.numeroCracha = "0456";
    r.raca.idRaca = 1;
    r.especie.idEspecieGado = 3;
    r.idLinhaAbate = 4;
    r.id_recebimento_gado = 60;
    r.tagRFID = "982000000000001";
    r.Tipificacao.idTipificacao = 2;
    r.Qualidade.idQualidade = 1;
    r.anomalias.idade.validar = r.anomalias.idade.desclassificado = true;
    confirma();

    EXPECT_EQ(mensagem(), "CONFIRMADO!") << tecnica().toStdString();
    EXPECT_EQ(tecnica(), "");
    data::Query q(Global_Library->DBXConnection);
    q.SQL = {"SELECT * FROM ZELTA_PEC.REGISTRO_ABATE WHERE ID_DIA = 5001"};
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    const std::pair<const char*, const char*> colunas[] = {
        {"DATA_ABATE", "15/03/2024"}, {"CODIGO_EMPRESA", "1"}, {"CRACHA", "0456"},
        {"NUMERO_BRINCO", "105000000000017"}, {"ID_LOTE_ABATE", "100"}, {"SEQUENCIA_ABATE", "42"},
        {"SEXO", "M"}, {"ID_IDADE", "2"}, {"IDADE_MESES", "18"}, {"ID_RACA", "1"},
        {"RESULTADO_CLASSIFICACAO", "NE"}, {"MANUAL", "1"}, {"ID_LINHA_ABATE", "4"}, {"ID_ESPECIE", "3"},
        {"ID_RECEBIMENTO_GADO", "60"}, {"TAG_RFID", "982000000000001"}, {"ID_TIPIFICACAO", "2"},
        {"ID_QUALIDADE", "1"},
    };
    for (const auto& [coluna, valor] : colunas) EXPECT_EQ(q.FieldByName(coluna).AsString(), valor) << coluna;
    EXPECT_FALSE(q.FieldByName("ID_REGISTRO_ABATE").IsNull());
    EXPECT_EQ(historico(), QStringList{"I#D.I.A. NE CAL"});
    EXPECT_FALSE(Global_Library->DBXConnection.InTransaction());
    EXPECT_EQ(Probe::brincoAnterior(*tela), "105000000000017");
}

// The screen goes on to the next animal in steps and lets messages run on the
// way, but paints nothing meanwhile: once, as the confirmation leaves it.
TEST_F(Confirmation, AConfirmationPaintsTheScreenOnceAsItLeavesIt) {
    abre();
    animal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tela.get()));
    QCoreApplication::processEvents();
    ASSERT_NE(mensagem(), "CONFIRMADO!");
    testsupport::PaintCount pinturas;
    confirma();
    ASSERT_EQ(mensagem(), "CONFIRMADO!") << tecnica().toStdString();
    EXPECT_EQ(pinturas.total(), 0) << "nothing painted while the confirmation runs";
    QCoreApplication::processEvents();
    EXPECT_EQ(pinturas.of(tela->lblMensagem), 1);
    EXPECT_EQ(pinturas.of(tela->pnlMensagem), 1);
}

// The schedule moves on to lot 200 once lot 100's last head is confirmed; the
// stamp that F10 then takes, and the record stores, is lot 200's receipt.
TEST_F(Confirmation, StampOfTheNextScheduledLotIsThatLotsReceipt) {
    sql("INSERT INTO ZELTA_PEC.PARAMETROS (CODIGO_EMPRESA, UTILIZA_SEQ_ESCALA_ABATE, INFORMAR_VEICULO_PONTO1) "
        "VALUES (1, 1, 1)");
    sql("INSERT INTO ZELTA_FRO.EQUIPAMENTO (EQUIPAMENTO_CODIGO, CARIMBO_RECEPCAO) VALUES ('EQ1', 'CAR-100')");
    sql("INSERT INTO ZELTA_FRO.EQUIPAMENTO (EQUIPAMENTO_CODIGO, CARIMBO_RECEPCAO) VALUES ('EQ2', 'CAR-200')");
    sql("INSERT INTO ZELTA_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO, EQUIPAMENTO_CODIGO) "
        "VALUES (61, 7, 'EQ1')");
    sql("INSERT INTO ZELTA_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO, EQUIPAMENTO_CODIGO) "
        "VALUES (62, 7, 'EQ2')");
    sql("INSERT INTO ZELTA_PEC.ITEM_RECEBIMENTO_GADO (ID_ITEM_RECEBIMENTO_GADO, ID_RECEBIMENTO_GADO, QUANTIDADE) "
        "VALUES (611, 61, 10)");
    sql("INSERT INTO ZELTA_PEC.ITEM_RECEBIMENTO_GADO (ID_ITEM_RECEBIMENTO_GADO, ID_RECEBIMENTO_GADO, QUANTIDADE) "
        "VALUES (621, 62, 5)");
    sql("UPDATE ZELTA_PEC.LOTE_ABATE_CURRAL SET ID_ITEM_RECEBIMENTO_GADO = 611 WHERE ID_LOTE_ABATE = 100");
    sql("UPDATE ZELTA_PEC.LOTE_ABATE SET ID_ORDEM_COMPRA_GADO = 7 WHERE ID_LOTE_ABATE = 200");
    sql("INSERT INTO ZELTA_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE, ID_ITEM_RECEBIMENTO_GADO, CURRAL, QUANTIDADE) "
        "VALUES (200, 621, 'C2', 5)");
    for (int i = 1; i <= 9; ++i)
        sql(QString("INSERT INTO ZELTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
                    "ID_LOTE_ABATE, SEQUENCIA_ABATE) VALUES (%1, '2024-03-15 00:00:00', 1, 100, %2)")
                .arg(900 + i)
                .arg(i));
    abre();
    ASSERT_EQ(Probe::RegistroAbate(*tela).idLoteAbate.toInt(), 100) << "the schedule's lot at show";

    auto confirmaComCarimbo = [this](const char* brinco, int idDia, const char* carimbo) {
        const core::Variant lote = Probe::RegistroAbate(*tela).idLoteAbate;
        const core::Variant cabecas = Probe::RegistroAbate(*tela).quantidadeCbLote;
        animal(brinco, idDia);
        Probe::RegistroAbate(*tela).idLoteAbate = lote;
        Probe::RegistroAbate(*tela).quantidadeCbLote = cabecas;
        Probe::operacaoTela(*tela).atalhoAcionado = atalhoCarimbo;  // F10: the lot's one stamp is taken
        Probe::AcionaAtalho(*tela);
        EXPECT_EQ(tela->dblkCarimbo->currentText(), carimbo);
        confirma();
        EXPECT_EQ(mensagem(), "CONFIRMADO!") << tecnica().toStdString();
    };
    confirmaComCarimbo("105000000000017", 5001, "CAR-100");
    ASSERT_EQ(Probe::RegistroAbate(*tela).idLoteAbate.toInt(), 200) << "the schedule moved on";
    confirmaComCarimbo("105000000000018", 5002, "CAR-200");

    data::Query q(Global_Library->DBXConnection);
    q.SQL = {"SELECT ID_LOTE_ABATE, ID_RECEBIMENTO_GADO FROM ZELTA_PEC.REGISTRO_ABATE ",
             " WHERE ID_DIA IS NOT NULL ORDER BY ID_REGISTRO_ABATE"};
    q.Open();
    QStringList gravados;
    for (; !q.Eof(); q.Next())
        gravados << q.FieldByName("ID_LOTE_ABATE").AsString() + ":" + q.FieldByName("ID_RECEBIMENTO_GADO").AsString();
    EXPECT_EQ(gravados, (QStringList{"100:61", "200:62"}));
}

TEST_F(Confirmation, DuplicateDiaOnTheDateIsRefusedWithItsWholeSequence) {
    abre();
    struct Case {
        int sequencia;
        const char* mostrada;
    };
    const Case cases[] = {{7, "007"}, {1234, "1234"}};
    for (const auto& c : cases) {
        sql("DELETE FROM ZELTA_PEC.REGISTRO_ABATE");
        sql(QString("INSERT INTO ZELTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
                    "ID_LOTE_ABATE, SEQUENCIA_ABATE, ID_DIA) VALUES (900, '2024-03-15 00:00:00', 1, 100, %1, 5001)")
                .arg(c.sequencia));
        Probe::Parametros(*tela).tipo_leitor = "";
        animal();
        confirma();
        EXPECT_EQ(mensagem(), QString::fromUtf8("Atenção! Brinco já registrado na sequência ") + c.mostrada);
        EXPECT_EQ(tecnica(), QString::fromUtf8("Mensagem Técnica:  "));
        EXPECT_EQ(estado(), atalhoBrinco);
        EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE"), 1);
        EXPECT_FALSE(Global_Library->DBXConnection.InTransaction());
    }
}

TEST_F(Confirmation, FailureMidTransactionLeavesNothingOfTheAnimal) {
    abre();
    animal();
    Probe::RegistroAbate(*tela).anomalias.sexo.validar = true;
    Probe::RegistroAbate(*tela).anomalias.sexo.desclassificado = true;
    sql("DROP TABLE ZELTA_PEC.HISTORICO_ANOMALIA");  // the record goes in, its history fails
    tela->lblMensagem->setText("antes");
    confirma();
    EXPECT_TRUE(tecnica().startsWith(QString::fromUtf8("Mensagem Técnica: "))) << tecnica().toStdString();
    EXPECT_GT(tecnica().size(), QString::fromUtf8("Mensagem Técnica: ").size());
    EXPECT_EQ(cor(tela->lblMensagemTecnica), branco);
    EXPECT_EQ(tela->lblMensagemTecnica->font().pointSize(), 11);
    // the operator reads in the main message that nothing was kept, not only on the technical line
    EXPECT_EQ(mensagem(), QString::fromUtf8("Falha ao gravar a confirmação: nada foi registrado. Tente de novo; se a "
                                            "falha continuar, chame o suporte."));
    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE"), 0);
    EXPECT_TRUE(Probe::operacaoTela(*tela).leuBrinco) << "the operator can correct and confirm again";
    EXPECT_FALSE(Global_Library->DBXConnection.InTransaction());
}

// Another station holds its confirmation open while this one confirms the
// same DIA: this one waits, then sees the other's record and refuses; the next
// animal takes the sequence after the other's.
TEST_F(Confirmation, TwoStationsConfirmingAtOnceAreSerialised) {
    abre();
    std::promise<void> aberta;
    testsupport::WaitingStations esperando;
    std::atomic<bool> esperou{false};
    std::thread outra([&aberta, &esperando, &esperou, path = lib.databasePath()] {
        data::sqlite::Engine estacao2(path, "ZELTA", QString());
        estacao2.begin();
        estacao2.execute("INSERT INTO ZELTA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, "
                         "ID_LOTE_ABATE, SEQUENCIA_ABATE, ID_DIA) VALUES (ZELTA_PEC.SQ_REGISTRO_ABATE.NEXTVAL, "
                         "'2024-03-15 00:00:00', 1, 100, 1, 5001)");
        aberta.set_value();
        // the other station commits only once this one waits behind it
        esperou = esperando.reach(1);
        estacao2.commit();
    });
    aberta.get_future().wait();
    Probe::Parametros(*tela).tipo_leitor = "";
    animal();
    confirma();
    outra.join();
    EXPECT_TRUE(esperou) << "this station waited in the queue for the other's commit";
    EXPECT_EQ(mensagem(), QString::fromUtf8("Atenção! Brinco já registrado na sequência 001"));
    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE", "ID_DIA = 5001"), 1);

    animal("105000000000025", 5002);
    confirma();
    EXPECT_EQ(mensagem(), "CONFIRMADO!") << tecnica().toStdString();
    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE", "ID_DIA = 5002 AND SEQUENCIA_ABATE = 2"), 1);
    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE"), 2);
}

// Another station keeps the database busy past the wait: the confirmation
// ends on the screen with the operator's message, writes nothing, and the
// failed BEGIN is in the statement log.
TEST_F(Confirmation, ADatabaseKeptBusyByAnotherStationIsToldOnTheScreen) {
    abre();
    motor().setBusyTimeout(200);
    data::sqlite::Engine estacao2(lib.databasePath(), "ZELTA", QString());
    estacao2.begin();
    Probe::Parametros(*tela).tipo_leitor = "";
    animal();
    tela->lblMensagem->setText("antes");
    data::StatementLog::instance().clear();
    confirma();
    estacao2.rollback();
    EXPECT_EQ(tecnica(), QString::fromUtf8("Mensagem Técnica: Banco de dados ocupado: outra estação não liberou a "
                                           "gravação em 0,2 segundos. Nada foi gravado; tente novamente."));
    EXPECT_EQ(mensagem(), QString::fromUtf8("Falha ao gravar a confirmação: nada foi registrado. O banco de dados "
                                            "está ocupado por outra estação. Tente de novo em instantes."));
    EXPECT_EQ(cor(tela->lblMensagem), vermelho);
    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE"), 0);
    EXPECT_FALSE(Global_Library->DBXConnection.InTransaction());
    bool logged = false;
    for (const auto& e : data::StatementLog::instance().entries())
        logged = logged || (e.sql == "BEGIN IMMEDIATE" && e.error.startsWith("Banco de dados ocupado"));
    EXPECT_TRUE(logged);

    confirma();  // the other station is done: the operator confirms again
    EXPECT_EQ(mensagem(), "CONFIRMADO!") << tecnica().toStdString();
}

// A commit that fails and takes the transaction with it (a full disk; here a
// hook that refuses the commit of a slaughter record) gives the station's
// write turn back at once: the next station need not wait until this one reads
// its next animal.
TEST_F(Confirmation, AFailedCommitGivesTheWriteTurnBackAtOnce) {
    abre();
    Probe::Parametros(*tela).tipo_leitor = "";
    data::sqlite::Engine estacao2(lib.databasePath(), "ZELTA", QString());
    estacao2.setBusyTimeout(200);
    bool registro = false;  // the transaction wrote a slaughter record
    sqlite3_update_hook(
        motor().handle(),
        [](void* flag, int, const char*, const char* table, sqlite3_int64) {
            if (QByteArray(table).compare("ZELTA_PEC__REGISTRO_ABATE", Qt::CaseInsensitive) == 0)
                *static_cast<bool*>(flag) = true;
        },
        &registro);
    sqlite3_commit_hook(
        motor().handle(), [](void* flag) { return std::exchange(*static_cast<bool*>(flag), false) ? 1 : 0; },
        &registro);
    animal();
    confirma();
    // the refusal reopened the session and its hooks went with the old one; a session kept has them cleared here
    sqlite3_commit_hook(motor().handle(), nullptr, nullptr);
    sqlite3_update_hook(motor().handle(), nullptr, nullptr);
    // before any other statement of this station, which would end the turn too
    EXPECT_NO_THROW(estacao2.begin()) << "the other station goes";
    estacao2.rollback();
    EXPECT_NE(mensagem(), "CONFIRMADO!");
    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE"), 0);

    confirma();
    EXPECT_EQ(mensagem(), "CONFIRMADO!") << tecnica().toStdString();
    EXPECT_NO_THROW(estacao2.begin()) << "as after a confirmation that succeeds";
    estacao2.rollback();
}

// The database file replaced under the station (a backup moved over it): the
// confirmation is refused and nothing reaches the file that stands there now,
// where a second station would otherwise take the same animal again.
TEST_F(Confirmation, ADatabaseFileReplacedWhileOpenConfirmsNothing) {
    abre();
    Probe::Parametros(*tela).tipo_leitor = "";
    const QString path = lib.databasePath();
    sqlite3_wal_checkpoint_v2(motor().handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    ASSERT_TRUE(QFile::copy(path, path + ".copia"));
    ASSERT_EQ(std::rename(QFile::encodeName(path + ".copia").constData(), QFile::encodeName(path).constData()), 0);
    animal();
    tela->lblMensagem->setText("antes");
    confirma();
    EXPECT_EQ(mensagem(), QString::fromUtf8("Falha ao gravar a confirmação: nada foi registrado. O arquivo do banco "
                                            "de dados foi removido ou substituído. Feche o sistema e abra-o de novo."));
    EXPECT_EQ(tecnica(), QString::fromUtf8("Mensagem Técnica: ") +
                             data::sqlite::OpenedFile::goneMessage(QFileInfo(path).absoluteFilePath()));
    EXPECT_FALSE(Global_Library->DBXConnection.InTransaction());
    data::sqlite::Engine depois(path, "ZELTA", QString());
    depois.setBusyTimeout(200);
    EXPECT_EQ(depois.execute("SELECT COUNT(*) FROM ZELTA_PEC.REGISTRO_ABATE").rows.at(0).at(0).toInt(), 0);
    EXPECT_NO_THROW(depois.begin()) << "the refused station holds no turn";
    depois.rollback();
}

// A label that fails after the commit leaves the screen on the animal: its
// record exists, so a second F12 must not write another one.
TEST_F(Confirmation, CommittedAnimalIsNotConfirmedTwice) {
    abre();
    Probe::Parametros(*tela).tipo_leitor = "";
    animal("UE-SB", 0);  // a sigla animal: no DIA, so the duplicate check cannot catch it
    confirma();
    ASSERT_EQ(mensagem(), "CONFIRMADO!") << tecnica().toStdString();
    data::Query q(Global_Library->DBXConnection);
    q.SQL = {"SELECT ID_REGISTRO_ABATE, SEQUENCIA_ABATE FROM ZELTA_PEC.REGISTRO_ABATE"};
    q.Open();
    const core::Variant id = q.FieldByName("ID_REGISTRO_ABATE").Value();

    // as the screen stands after a failed leather label
    animal("UE-SB", 0);
    Probe::RegistroAbate(*tela).idRegistroAbate = id;
    confirma();
    EXPECT_EQ(mensagem(), QString::fromUtf8("Animal já CONFIRMADO na sequência 001! Reimprima pela Ultima Etiqueta."));
    EXPECT_EQ(cor(tela->lblMensagem), vermelho);
    EXPECT_EQ(estado(), atalhoBrinco);
    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE"), 1);

    // a failed identification label deleted the record: the animal may be confirmed again
    sql("DELETE FROM ZELTA_PEC.REGISTRO_ABATE");
    confirma();
    EXPECT_EQ(mensagem(), "CONFIRMADO!") << tecnica().toStdString();
    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE"), 1);
}

// The disk refuses the sync of the confirmation's commit once. The screen
// tells only what a new start of the station will read: the file, copied as a
// station killed at that moment leaves it, holds no record of a refused animal,
// and the next confirmation goes through on the same screen.
TEST_F(Confirmation, ACommitWhoseSyncFailsIsToldAsTheNextStartWillReadIt) {
    testsupport::FailingSyncVfs disco;
    abre();
    Probe::Parametros(*tela).tipo_leitor = "";
    animal();
    confirma();  // the log has frames now: the next commit's sync is the commit's own
    ASSERT_EQ(mensagem(), "CONFIRMADO!") << tecnica().toStdString();

    animal("105000000000025", 5002);
    disco.failSyncs("-wal");
    confirma();
    ASSERT_EQ(disco.failed(), 1);
    // the failed sync left the commit's frames in the log, unindexed: this station alone has the
    // file open, so closing its session drops them, and the operator is told the animal is not kept
    const int registros = registrosAposNovoInicio();
    EXPECT_EQ(registros, 1) << "refused on the screen, yet a restart would find the animal";
    EXPECT_EQ(mensagem(), QString::fromUtf8("Falha ao gravar a confirmação: nada foi registrado. Falha de leitura ou "
                                            "gravação no disco do banco de dados. Tente de novo; se a falha "
                                            "continuar, chame o suporte."));
    EXPECT_EQ(cor(tela->lblMensagem), vermelho);
    EXPECT_EQ(tecnica(), QString::fromUtf8("Mensagem Técnica: disk I/O error")) << tecnica().toStdString();
    EXPECT_TRUE(Probe::operacaoTela(*tela).leuBrinco) << "the animal stays for another try";
    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE"), registros);
    EXPECT_FALSE(Global_Library->DBXConnection.InTransaction());

    animal("105000000000033", 5003);
    confirma();
    EXPECT_EQ(mensagem(), "CONFIRMADO!") << tecnica().toStdString();
    EXPECT_EQ(registrosAposNovoInicio(), registros + 1);
}

TEST_F(Confirmation, WithoutTheIntegrationRowNoCorrelationIsAttempted) {
    FakeTraceService servico;
    abre();
    animal();
    confirma();
    EXPECT_EQ(mensagem(), "CONFIRMADO!") << tecnica().toStdString();
    EXPECT_TRUE(servico.requests().isEmpty());
    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE"), 1);
}

// One key press, one confirmation: the F12 the lookup acts on is not handed on
// to the form as a second F12.
TEST_F(Confirmation, F12InALookupConfirmsOnce) {
    abre();
    Probe::Parametros(*tela).tipo_leitor = "";
    animal();
    confirmaPeloTeclado();
    EXPECT_EQ(mensagem(), "CONFIRMADO!") << tecnica().toStdString();
    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE"), 1);
}

class ConfirmationWithService : public Confirmation {
protected:
    ConfirmationWithService() : Confirmation({"tests/tracepoint/controlpoint/fixtures/confirmation_ecotrace.sql"}) {
        for (const QString& s : FakeTraceService::pointConfigurationAt(servico.baseUrl(), 1)) sql(s);
    }
    static constexpr const char* kCorrelacao = "/Ecotrace/EnviaCorrelacionamentoAbate";
    int linhasDeLog() { return conta("ZELTA_MAT.INTEGRACAO_LOG"); }
    FakeTraceService servico;
};

TEST_F(ConfirmationWithService, CorrelationOfTheNewRecordIsSentBeforeTheCommit) {
    servico.script(kCorrelacao, {Reply::success()});
    abre();
    animal();
    Probe::RegistroAbate(*tela).especie.idEspecieGado = 3;  // the correlation joins the genre
    confirma();
    EXPECT_EQ(mensagem(), "CONFIRMADO!") << tecnica().toStdString();
    const auto pedidos = servico.requests(kCorrelacao);
    ASSERT_EQ(pedidos.size(), 1);
    EXPECT_TRUE(pedidos[0].body.contains(R"("v_nr_lote_abate":"7-1")")) << pedidos[0].body.toStdString();
    EXPECT_TRUE(pedidos[0].body.contains(R"("v_nr_sequencial":1,"v_nr_sequencial_final":10)"))
        << pedidos[0].body.toStdString();
    EXPECT_TRUE(pedidos[0].body.contains(R"("v_forn_cpf_cnpj":"11222333000144","v_forn_ie":"RG-70")"))
        << pedidos[0].body.toStdString();
    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE"), 1);
    EXPECT_EQ(linhasDeLog(), 1);
}

TEST_F(ConfirmationWithService, F12InALookupWithTheServiceDownMakesThreeAttempts) {
    servico.script(kCorrelacao, {Reply::serverError(R"({"error":"Erro interno"})")});
    abre();
    Probe::Parametros(*tela).tipo_leitor = "";
    animal();
    confirmaPeloTeclado();
    EXPECT_EQ(mensagem(), QString::fromUtf8("Falha na Integração Ecotrace - Correlacionamento"));
    EXPECT_EQ(servico.requests(kCorrelacao).size(), 3);
    EXPECT_EQ(linhasDeLog(), 3);
    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE"), 0);
}

TEST_F(ConfirmationWithService, ServiceFailingThreeTimesCancelsTheConfirmation) {
    servico.script(kCorrelacao, {Reply::serverError(R"({"error":"Erro interno"})")});
    abre();
    Probe::Parametros(*tela).tipo_leitor = "";
    animal();
    Probe::RegistroAbate(*tela).anomalias.sexo.validar = true;
    Probe::RegistroAbate(*tela).anomalias.sexo.desclassificado = true;
    confirma();
    EXPECT_EQ(mensagem(), QString::fromUtf8("Falha na Integração Ecotrace - Correlacionamento"));
    EXPECT_EQ(cor(tela->lblMensagem), vermelho);
    EXPECT_EQ(estado(), atalhoConfirma);
    EXPECT_EQ(tecnica(), QString::fromUtf8("Mensagem Técnica: Erro interno"));
    EXPECT_EQ(servico.requests(kCorrelacao).size(), 3);
    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE"), 0);
    EXPECT_EQ(conta("ZELTA_PEC.HISTORICO_ANOMALIA"), 0);
    EXPECT_EQ(linhasDeLog(), 3) << "the log rows outlive the rollback";
    EXPECT_FALSE(Global_Library->DBXConnection.InTransaction());

    // the service answers again: F12 confirms the same animal
    servico.script(kCorrelacao, {Reply::success()});
    confirma();
    EXPECT_EQ(mensagem(), "CONFIRMADO!") << tecnica().toStdString();
    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE"), 1);
    EXPECT_EQ(historico(), QStringList{"S#D.I.A. NE CAL"});
}

TEST_F(ConfirmationWithService, ServiceFailureOnAKeyboardOnlyStationStaysRed) {
    servico.script(kCorrelacao, {Reply::serverError(R"({"error":"Erro interno"})")});
    abre();
    Probe::Parametros(*tela).tipo_leitor = "L";
    animal();
    confirma();
    EXPECT_EQ(mensagem(), QString::fromUtf8("Falha na Integração Ecotrace - Correlacionamento"));
    EXPECT_EQ(cor(tela->lblMensagem), vermelho);
    EXPECT_EQ(tecnica(), QString::fromUtf8("Mensagem Técnica: Erro interno"));
    EXPECT_EQ(tela->ActiveControl(), tela->edtBrinco);
    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE"), 0);
}

// A short password that also stands in the animal's data: the operator's
// technical line masks it where the service's error echoes it, and the log
// keeps the correlation as it was sent.
TEST_F(ConfirmationWithService, AShortPasswordIsMaskedInTheErrorAndNotInWhatWasSent) {
    sql("UPDATE ZELTA_MAT.INTEGRACAO_API SET SENHA = '2024'");
    servico.script(kCorrelacao, {Reply::serverError(R"({"error":"senha 2024 recusada"})")});
    abre();
    Probe::Parametros(*tela).tipo_leitor = "";
    animal();
    Probe::RegistroAbate(*tela).especie.idEspecieGado = 3;  // the correlation joins the genre
    confirma();
    EXPECT_EQ(tecnica(), QString::fromUtf8("Mensagem Técnica: senha *** recusada"));
    const auto pedidos = servico.requests(kCorrelacao);
    ASSERT_EQ(pedidos.size(), 3);
    ASSERT_TRUE(pedidos[0].body.contains(R"("v_dt_abate":"2024-03-15")")) << pedidos[0].body.toStdString();
    EXPECT_EQ(linhas("SELECT JSON_ENVIO, MENSAGEM_RETORNO FROM ZELTA_MAT.INTEGRACAO_LOG"),
              QStringList(3, QString::fromUtf8(pedidos[0].body) + " senha *** recusada"));
}

// Confirmed by the reader's confirm code, the failure stays red once the
// reading has disabled the fields.
TEST_F(ConfirmationWithService, ServiceFailureOfAReadConfirmationStaysRed) {
    servico.script(kCorrelacao, {Reply::serverError(R"({"error":"Erro interno"})")});
    abre();
    Probe::Parametros(*tela).tipo_leitor = "";
    animal();
    Probe::InterpretaLeitura(*tela, "900000");
    semFalhas();
    EXPECT_EQ(mensagem(), QString::fromUtf8("Falha na Integração Ecotrace - Correlacionamento"));
    EXPECT_EQ(cor(tela->lblMensagem), vermelho);
    EXPECT_EQ(conta("ZELTA_PEC.REGISTRO_ABATE"), 0);
}

// The database file removed or replaced under a running station: after the
// refused confirmation, every later reading tells the operator the same in the
// main line, with no box, and no statement opens or makes a file at the path.
TEST_F(Confirmation, AfterItsFileIsGoneEveryReadingSaysSoInTheMainLine) {
    struct Case {
        const char* nome;
        std::function<void(const QString& path)> tira;
        bool arquivoDepois;  // a file stands at the path afterwards
    };
    const Case casos[] = {
        {"the file removed", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }, false},
        {"removed with its log and shared memory",
         [](const QString& path) {
             for (const char* fim : {"", "-wal", "-shm"}) QFile::remove(path + fim);
         },
         false},
        {"a copy moved over it",
         [](const QString& path) {
             ASSERT_TRUE(QFile::copy(path, path + ".copia"));
             ASSERT_EQ(std::rename(QFile::encodeName(path + ".copia").constData(), QFile::encodeName(path).constData()),
                       0);
         },
         true},
    };
    const QString aviso =
        QString::fromUtf8("O arquivo do banco de dados foi removido ou substituído. Feche o sistema e abra-o de novo.");
    const QString path = lib.databasePath();
    const QString inicial = lib.dir.file("inicial.db");
    for (const char* fim : {"", "-wal"})
        if (QFile::exists(path + fim)) {
            ASSERT_TRUE(QFile::copy(path + fim, inicial + fim));
        }
    for (const Case& c : casos) {
        SCOPED_TRACE(c.nome);
        // each case on a station started afresh on the database as it began
        tela.reset();
        if (Global_Library) FinalizaBiblioteca();
        for (const char* fim : {"", "-wal", "-shm"}) QFile::remove(path + fim);
        for (const char* fim : {"", "-wal"})
            if (QFile::exists(inicial + fim)) {
                ASSERT_TRUE(QFile::copy(inicial + fim, path + fim));
            }
        abre();
        Probe::Parametros(*tela).tipo_leitor = "";
        sqlite3_wal_checkpoint_v2(data::sqlite::Engine::of(Global_Library->DBXConnection.engine()).handle(), nullptr,
                                  SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        c.tira(path);
        const QDateTime antes = QFileInfo(path).lastModified();
        animal();
        confirma();
        ASSERT_EQ(mensagem(), QString::fromUtf8("Falha ao gravar a confirmação: nada foi registrado. ") + aviso);

        dialogos.messages.clear();
        for (const char* leitura : {"105000000000025", "900000", "F3"}) {
            SCOPED_TRACE(leitura);
            falhas.clear();
            Probe::ComDataPacketPacket(*tela, QString::fromLatin1(leitura));
            EXPECT_TRUE(falhas.isEmpty()) << falhas.join('\n').toStdString();
            EXPECT_TRUE(dialogos.messages.empty()) << dialogos.messages.front().text.toStdString();
            EXPECT_EQ(mensagem(), aviso);
            EXPECT_EQ(cor(tela->lblMensagem), vermelho);
            EXPECT_EQ(tecnica(), QString::fromUtf8("Mensagem Técnica: ") +
                                     data::sqlite::OpenedFile::goneMessage(QFileInfo(path).absoluteFilePath()));
        }
        EXPECT_EQ(QFileInfo::exists(path), c.arquivoDepois) << "nothing made at the path";
        if (c.arquivoDepois) {
            EXPECT_EQ(QFileInfo(path).lastModified(), antes) << "nor written into what stands there";
        }
    }
}

}  // namespace

/*
 * Drives each operation of TFMXEcoTrace against the fake service and checks three things: the
 * exact requests sent (method, target, body, token header), the rows written to
 * ZELTA_MAT.INTEGRACAO_LOG, and the value returned or the exception thrown. ServiceOperations
 * loads three SQL scripts, points the configuration at the fake service, fixes the clock and sets
 * the identifier that log rows carry. An operation looks up its resource first and throws when it
 * is unregistered. It then fetches a token and sends, logging a row for each failed attempt and
 * returning false after the third. The last test checks that passwords and tokens reach no log
 * column, error or bound value.
 */
#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/data/query.h"
#include "platform/data/statement_log.h"
#include "tools/fakeservice/fake_trace_service.h"
#include "support/library_fixture.h"
#include "support/temp_dir.h"
#include "tests/tracepoint/traceservice/service_fixture.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/traceservice/UMetodosECOTRACE.h"
#include "tracepoint/traceservice/JSONTexto.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

using fakeservice::FakeTraceService;
using Reply = fakeservice::FakeTraceService::Reply;

// The situacao of a failed attempt's row; successful rows say "Executada".
const char* kFalha = "Falha na Execução";
const QString kSenha = "Senha-Secreta-42";

// Accented literals are UTF-8; this turns them into QString for comparison with log columns.
QString u8(const char* text) { return QString::fromUtf8(text); }

// Reads an expected payload from the fixtures directory, trimmed so a trailing newline in the file
// does not break the byte comparison; a file that fails to open records a test failure and yields
// an empty array.
QByteArray fixture(const char* name) {
    QFile f(testsupport::sourcePath(QString("tests/tracepoint/traceservice/fixtures/") + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll().trimmed();
}

// The client with its barcode storage steerable: a test makes it fail.
class Cliente : public TFMXEcoTrace {
public:
    Cliente() : TFMXEcoTrace("127.0.0.1", 1) {}
    // When unset, storing a barcode reply does nothing; a test assigns it to record carcass ids or
    // to throw on a chosen call.
    std::function<void(const QString&, int)> aoGravarCarcaca;

protected:
    // Receives each barcode reply text and the carcass id it belongs to, for example 501 and 502
    // in BarcodeIsAGetPerCarcass.
    void GravaCarcacaPesagem(const QString& ARetorno, int AId) override {
        if (aoGravarCarcaca) aoGravarCarcaca(ARetorno, AId);
    }
};

class ServiceOperations : public ServiceFixture<Cliente> {
public:
    ServiceOperations()
        : ServiceFixture({"tests/tracepoint/traceservice/fixtures/service_config.sql",
                          "tests/tracepoint/traceservice/fixtures/json_rows.sql",
                          "tests/tracepoint/traceservice/fixtures/service_operations.sql"}) {}

    // The fixture's set-up runs first; clearing the statement log afterwards leaves only the
    // test's own statements for the secret scan.
    void SetUp() override {
        ServiceFixture::SetUp();
        // Written to the IDENTIFICADOR column of the scale operation's log rows.
        cliente.Identificador = "Escala 77";
        data::StatementLog::instance().clear();
    }

    // Opens a query on the library connection and hands ownership to the caller; the dataset stays
    // open at its first record, which matters because classification starts from the current
    // record.
    std::unique_ptr<data::Query> open(const QString& sql) {
        auto q = std::make_unique<data::Query>(Global_Library->DBXConnection);
        q->SQL = {sql};
        q->Open();
        return q;
    }
};

// Paths under which the fake service records requests. kSequencial belongs to the REST operation,
// which authenticates through /auth/get-token with a bearer header instead of x-access-token.
const QByteArray kEscala = "/Ecotrace/EscalaAbate";
const QByteArray kClassificacao = "/Ecotrace/EnviaClassificacaoAbate";
const QByteArray kCodigoBarras = "/Ecotrace/SolicitaCodigoBarras";
const QByteArray kPesoResgate = "/Ecotrace/AtualizaPesoResgate";
const QByteArray kPeso = "/Ecotrace/AtualizaPeso";
const QByteArray kCancelaPeso = "/Ecotrace/CancelaPeso";
const QByteArray kCancelaPesoMorto = "/Ecotrace/CancelaPesoMorto";
const QByteArray kSequencial = "/ia/consulta-sequencial";

// Two scale records and one invoice: one array, each object with the whole
// invoice list, accents, blanks and punctuation as plain characters, while
// quotes and backslashes of the data stay escaped.
TEST_F(ServiceOperations, ScaleSendsEveryRecordWithTheInvoices) {
    auto escala = open("SELECT * FROM ZELTA_PEC.TESTE_ESCALA ORDER BY ORDEM");
    auto notas = open("SELECT * FROM ZELTA_PEC.TESTE_NOTA WHERE ORDEM = 1");
    // The whole scale goes in one request, so both records produce a single POST and a single row
    // for resource 12.
    EXPECT_TRUE(cliente.EscalaAbateEcotraceMETODO(escala.get(), notas.get()));

    const auto requests = service.requests(kEscala);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("x-access-token"), "token-1");
    // The body is compared byte for byte, so field order and escaping are part of what is checked;
    // the row's JSON_ENVIO must hold the same text.
    const QByteArray esperado = fixture("scale_payload.json");
    EXPECT_EQ(requests[0].body, esperado);

    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].recurso, 12);
    EXPECT_EQ(rows[0].situacao, "Executada");
    EXPECT_EQ(rows[0].envio, QString::fromUtf8(esperado));
    EXPECT_EQ(rows[0].identificador, "Escala 77");
}

TEST_F(ServiceOperations, ScaleWithoutRecordsOrInvoices) {
    // ORDEM = 0 selects no scale record, so no JSON is built and nothing is sent; one failure row
    // records the generation problem and false is returned.
    auto vazia = open("SELECT * FROM ZELTA_PEC.TESTE_ESCALA WHERE ORDEM = 0");
    auto notas = open("SELECT * FROM ZELTA_PEC.TESTE_NOTA");
    EXPECT_FALSE(cliente.EscalaAbateEcotraceMETODO(vazia.get(), notas.get()));
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].envio, u8("Problema com a geração do JSON em EscalaAbateEcotraceMETODO"));
    EXPECT_EQ(readBack(rows[0].retorno), u8(R"({"msg":"Não foi possível gerar o JSON em EscalaAbateEcotraceMETODO.","success":false})"));
    EXPECT_EQ(rows[0].situacao, u8(kFalha));

    // no invoice dataset: the invoice text is no array, and that is the caller's error
    auto escala = open("SELECT * FROM ZELTA_PEC.TESTE_ESCALA ORDER BY ORDEM");
    EXPECT_THROW(cliente.EscalaAbateEcotraceMETODO(escala.get(), nullptr), core::Exception);
    // The throw comes before any request, and the earlier row stays the only one.
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(logRows().size(), 1u);
}

// Decoding the escapes keeps the payload JSON: a control character stays
// escaped, and a character beyond Latin-1 arrives whole.
TEST_F(ServiceOperations, ScaleKeepsControlCharactersEscaped) {
    // QChar(1) is a control character and the euro sign lies outside Latin-1; both go into one
    // producer name to show how each is encoded.
    lib.runSql(u8("UPDATE ZELTA_PEC.TESTE_ESCALA SET NOME_PRODUTOR = 'Ana") + QChar(1) + u8("€' WHERE ORDEM = 2"));
    auto escala = open("SELECT * FROM ZELTA_PEC.TESTE_ESCALA ORDER BY ORDEM");
    auto notas = open("SELECT * FROM ZELTA_PEC.TESTE_NOTA WHERE ORDEM = 1");
    EXPECT_TRUE(cliente.EscalaAbateEcotraceMETODO(escala.get(), notas.get()));
    ASSERT_EQ(service.requests(kEscala).size(), 1);
    const QByteArray body = service.requests(kEscala)[0].body;
    EXPECT_TRUE(body.contains(u8(R"("prod_nome_razaosocial":"Ana\u0001€")").toUtf8())) << body.toStdString();
    // Parsing the whole body shows the payload is still valid JSON.
    EXPECT_NO_THROW(ParseJSON(QString::fromUtf8(body)));
}

// A failed scale says so before the error, a carriage return between; the
// failure JSON keeps it escaped, so its rows still read. No exception follows.
TEST_F(ServiceOperations, FailedScaleLogsThreeRowsAndReturnsFalse) {
    // The last scripted reply is repeated for later requests, so this one error answers all three
    // attempts.
    service.script(kEscala, {Reply::serverError(R"({"error":"fila cheia"})")});
    auto escala = open("SELECT * FROM ZELTA_PEC.TESTE_ESCALA ORDER BY ORDEM");
    auto notas = open("SELECT * FROM ZELTA_PEC.TESTE_NOTA WHERE ORDEM = 1");
    EXPECT_FALSE(cliente.EscalaAbateEcotraceMETODO(escala.get(), notas.get()));

    // Each attempt fetches a new token, so three token requests pair with three scale requests.
    EXPECT_EQ(service.requests(FakeTraceService::kTokenPath).size(), 3);
    EXPECT_EQ(service.requests(kEscala).size(), 3);
    const QString erro = u8("Não foi possível fechar a Escala de Abate porque houve falha na comunicação! "
                            "Por favor, contacte o Setor de TI!\rfila cheia");
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        EXPECT_EQ(row.situacao, u8(kFalha));
        EXPECT_EQ(row.envio, QString::fromUtf8(fixture("scale_payload.json")));
        // readBack gives an empty string for text that is not JSON, so a non-empty result shows
        // the failure JSON still parses despite the carriage return in its message.
        EXPECT_FALSE(readBack(row.retorno).isEmpty()) << row.retorno.toStdString();
        EXPECT_EQ(row.mensagem, erro);
    }
}

TEST_F(ServiceOperations, ClassificationSendsEachRecordInAttemptsOfItsOwn) {
    // The first record uses up its three attempts on the errors. Because the final success
    // repeats, the second and third records each succeed on their first try, and the call still
    // returns true.
    service.script(kClassificacao, {Reply::serverError(R"({"error":"e"})"), Reply::serverError(R"({"error":"e"})"),
                                    Reply::serverError(R"({"error":"e"})"), Reply::success("ok")});
    auto carcacas = open("SELECT * FROM ZELTA_PEC.TESTE_CLASSIFICACAO ORDER BY ORDEM");
    EXPECT_TRUE(cliente.EnviaClassificaoAbateEcotraceMETODO(carcacas.get()));
    // The loop leaves the dataset at its end.
    EXPECT_TRUE(carcacas->Eof());

    const auto requests = service.requests(kClassificacao);
    ASSERT_EQ(requests.size(), 5);
    EXPECT_EQ(requests[0].method, "POST");
    // Request 3 is the second record's only attempt. It shows the full field list, with zeros and
    // empty strings for what the record leaves unset and the weight as text with two decimals.
    EXPECT_EQ(requests[3].body,
              R"({"in_id_acabamento":3,"in_id_conformacao":0,"in_flag_contusao":0,"in_dt_abate":"2024-05-10",)"
              R"("in_id_destino_abate":0,"in_id_destino_mercado":0,"in_st_genero_animal":"",)"
              R"("in_st_forn_cpf_cnpj":"","in_nr_escala_abate":0,"in_id_empresa_abate":"","in_st_forn_ie":"",)"
              R"("in_id_status_integracao":0,"in_nr_banda":2,"in_id_maturidade":0,"in_nr_lote_abate":"345-2",)"
              R"("in_id_raca":0,"in_nr_sequencial":12,"in_nr_sequencial_final":0,"in_st_sisbov":"",)"
              R"("in_st_chip":"","in_peso":"128.50","in_dif":"","in_cod_barra_ind":""})");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(requests[i].body, requests[0].body);
    EXPECT_NE(requests[4].body, requests[3].body);

    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 5u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].situacao, u8(kFalha));
        // The service's error text becomes msg in a failure JSON with success false.
        EXPECT_EQ(readBack(rows[i].retorno), R"({"msg":"e","success":false})");
        EXPECT_EQ(rows[i].envio, QString::fromUtf8(requests[0].body));
    }
    EXPECT_EQ(rows[3].situacao, "Executada");
    EXPECT_EQ(rows[4].situacao, "Executada");
    // The row carries the classification resource's id, 14.
    EXPECT_EQ(rows[4].recurso, 14);
}

TEST_F(ServiceOperations, ClassificationStartsAtTheCurrentRecord) {
    auto carcacas = open("SELECT * FROM ZELTA_PEC.TESTE_CLASSIFICACAO ORDER BY ORDEM");
    // MoveBy(2) moves to the third record, sequence 13; the operation sends from there to the end,
    // which gives one request.
    carcacas->MoveBy(2);
    EXPECT_TRUE(cliente.EnviaClassificaoAbateEcotraceMETODO(carcacas.get()));
    const auto requests = service.requests(kClassificacao);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].body.contains(R"("in_nr_sequencial":13)"));

    // every record failing: false, and no exception
    service.script(kClassificacao, {Reply::serverError("fora")});
    carcacas->First();
    EXPECT_FALSE(cliente.EnviaClassificaoAbateEcotraceMETODO(carcacas.get()));
    // One earlier request, plus three records times three attempts.
    EXPECT_EQ(service.requests(kClassificacao).size(), 1 + 9);
    EXPECT_EQ(logRows().size(), 1u + 9u);

    // A null dataset returns false without writing a row.
    EXPECT_FALSE(cliente.EnviaClassificaoAbateEcotraceMETODO(nullptr));
    EXPECT_EQ(logRows().size(), 10u);
}

TEST_F(ServiceOperations, BarcodeIsAGetPerCarcass) {
    service.script(kCodigoBarras, {Reply::success("{cod_barra:1}")});
    QList<int> guardadas;
    cliente.aoGravarCarcaca = [&](const QString&, int id) { guardadas << id; };
    auto carcacas = open("SELECT * FROM ZELTA_PEC.TESTE_CARCACA ORDER BY ID_CARCACA_PESAGEM");
    // Starting from Last() shows the barcode run, unlike classification, does not start at the
    // current record: both carcasses are still requested.
    carcacas->Last();
    EXPECT_TRUE(cliente.SolicitaCodigoBarrasEcotraceMETODO(carcacas.get()));

    const QList<QByteArray> queries = {"in_dt_abate=2024-05-10&in_nr_sequencial=12&in_nr_lote_abate=345-2&in_nr_lado=1",
                                       "in_dt_abate=2024-05-10&in_nr_sequencial=12&in_nr_lote_abate=345-2&in_nr_lado=2"};
    const auto requests = service.requests(kCodigoBarras);
    ASSERT_EQ(requests.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(requests[i].method, "GET");
        EXPECT_EQ(requests[i].target, kCodigoBarras + "?" + queries[i]);
        EXPECT_TRUE(requests[i].body.isEmpty());
        // A token is fetched before each request, and the fake issues them numbered, so the
        // headers read token-1 and token-2.
        EXPECT_EQ(requests[i].header("x-access-token"), "token-" + QByteArray::number(i + 1));
    }
    EXPECT_EQ(guardadas, (QList<int>{501, 502}));
    // the token request before each one is a POST still
    for (const auto& token : service.requests(FakeTraceService::kTokenPath)) EXPECT_EQ(token.method, "POST");

    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 2u);
    // The identifier is built from the carcass's sequence, band and lot.
    EXPECT_EQ(rows[0].identificador, u8("Sequência: 12 Banda: 1 Lote: 345-2"));
    EXPECT_EQ(rows[1].identificador, u8("Sequência: 12 Banda: 2 Lote: 345-2"));
    for (int i = 0; i < 2; ++i) {
        // The logged envio is the query string itself, the same bytes sent after the '?'.
        EXPECT_EQ(rows[i].envio, QString::fromLatin1(queries[i]));
        EXPECT_EQ(rows[i].situacao, "Executada");
        EXPECT_EQ(rows[i].mensagem, u8("Código Solicitado com Sucesso"));
        EXPECT_EQ(rows[i].recurso, 15);
    }
}

// Values with separators of their own reach the service encoded; the log
// shows the query string as it was sent, the identifier the values as they are.
TEST_F(ServiceOperations, QueryValuesArePercentEncoded) {
    // A lot number holding '&', '=', '#', '?', '/', a space and a non-ASCII letter, each of which
    // would otherwise split or end the query.
    lib.runSql(u8("UPDATE ZELTA_PEC.TESTE_CARCACA SET NR_LOTE_ABATE = 'L 9&in_nr_lado=7#?/ã' "
                  "WHERE ID_CARCACA_PESAGEM = 501"));
    auto carcacas = open("SELECT * FROM ZELTA_PEC.TESTE_CARCACA WHERE ID_CARCACA_PESAGEM = 501");
    EXPECT_TRUE(cliente.SolicitaCodigoBarrasEcotraceMETODO(carcacas.get()));
    const QByteArray query =
        "in_dt_abate=2024-05-10&in_nr_sequencial=12&in_nr_lote_abate=L%209%26in_nr_lado%3D7%23%3F%2F%C3%A3&in_nr_lado=1";
    ASSERT_EQ(service.requests(kCodigoBarras).size(), 1);
    EXPECT_EQ(service.requests(kCodigoBarras)[0].target, kCodigoBarras + "?" + query);
    EXPECT_EQ(logRows().back().envio, QString::fromLatin1(query));
    EXPECT_EQ(logRows().back().identificador, u8("Sequência: 12 Banda: 1 Lote: L 9&in_nr_lado=7#?/ã"));

    // The sequence query runs its values through the same encoding, so "12&sideNr=9 x" cannot add
    // a second sideNr.
    service.script(kSequencial, {{200, R"({"sequencial":8})", false}});
    service.script("/auth/get-token", {Reply::token("rest-1")});
    QString retorno;
    EXPECT_TRUE(cliente.ConsultaSequencialMETODO_IA(core::encodeDate(2024, 5, 10), "12&sideNr=9 x", 2, retorno));
    ASSERT_EQ(service.requests(kSequencial).size(), 1);
    EXPECT_EQ(service.requests(kSequencial)[0].target,
              kSequencial + "?sequenceNr=12%26sideNr%3D9%20x&sideNr=2&slaughterDt=2024-05-10");
}

TEST_F(ServiceOperations, BarcodeStoringFailsAfterTheReply) {
    // The first reply arrives but storing it throws. That counts as a failed attempt, so the
    // request is repeated and gets the second reply.
    service.script(kCodigoBarras, {Reply::success("primeiro"), Reply::success("segundo")});
    int chamadas = 0;
    cliente.aoGravarCarcaca = [&](const QString&, int) {
        if (++chamadas == 1) throw core::Exception("falha ao gravar");
    };
    auto carcacas = open("SELECT * FROM ZELTA_PEC.TESTE_CARCACA WHERE ID_CARCACA_PESAGEM = 501");
    EXPECT_TRUE(cliente.SolicitaCodigoBarrasEcotraceMETODO(carcacas.get()));

    EXPECT_EQ(service.requests(kCodigoBarras).size(), 2);
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 2u);
    // When storing fails, envio holds the reply wrapped as JSON with success true, and retorno
    // holds the storing error with success false.
    EXPECT_EQ(rows[0].envio, R"({"msg":"primeiro","success":true})");
    EXPECT_EQ(readBack(rows[0].retorno), R"({"msg":"falha ao gravar","success":false})");
    EXPECT_EQ(rows[0].situacao, u8(kFalha));
    EXPECT_EQ(rows[1].envio, "in_dt_abate=2024-05-10&in_nr_sequencial=12&in_nr_lote_abate=345-2&in_nr_lado=1");
    // The successful retry logs the query as envio and the reply JSON as retorno.
    EXPECT_EQ(rows[1].retorno, R"({"msg":"segundo","success":true})");
}

// A password and a token that also stand in the carcass's data: the query
// string is logged as it was sent; the reply, logged as the sent text when
// storing it failed, still has them masked.
TEST_F(ServiceOperations, BarcodeRowsWithShortSecretsInTheData) {
    // The password now also occurs inside the slaughter date, and the token issued next equals the
    // lot number, so masking meets ordinary data.
    lib.runSql("UPDATE ZELTA_MAT.INTEGRACAO_API SET SENHA = '2024'");
    service.scriptToken({Reply::token("345-2")});
    service.script(kCodigoBarras, {Reply::success("lote 345-2 de 2024-05-10"), Reply::success("segundo")});
    int chamadas = 0;
    cliente.aoGravarCarcaca = [&](const QString&, int) {
        if (++chamadas == 1) throw core::Exception("falha ao gravar 345-2");
    };
    auto carcacas = open("SELECT * FROM ZELTA_PEC.TESTE_CARCACA WHERE ID_CARCACA_PESAGEM = 501");
    EXPECT_TRUE(cliente.SolicitaCodigoBarrasEcotraceMETODO(carcacas.get()));

    const QString query = "in_dt_abate=2024-05-10&in_nr_sequencial=12&in_nr_lote_abate=345-2&in_nr_lado=1";
    ASSERT_EQ(service.requests(kCodigoBarras).size(), 2);
    // The retry still sends the real lot and date; masking applies only to what is logged.
    EXPECT_EQ(service.requests(kCodigoBarras)[1].target, kCodigoBarras + "?" + query.toLatin1());
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 2u);
    // Each occurrence of the token and the password in the reply becomes ***, even inside the
    // date.
    EXPECT_EQ(rows[0].envio, R"({"msg":"lote *** de ***-05-10","success":true})");
    EXPECT_EQ(rows[0].mensagem, "falha ao gravar ***");
    EXPECT_EQ(rows[1].envio, query);
    // The identifier keeps the lot as plain data.
    EXPECT_EQ(rows[1].identificador, u8("Sequência: 12 Banda: 1 Lote: 345-2"));
    EXPECT_EQ(rows[1].situacao, "Executada");
}

TEST_F(ServiceOperations, BarcodeFailures) {
    // the service failing every attempt: the query string in each row, then the next carcass
    service.script(kCodigoBarras, {Reply::serverError(R"({"error":"e"})")});
    auto carcacas = open("SELECT * FROM ZELTA_PEC.TESTE_CARCACA ORDER BY ID_CARCACA_PESAGEM");
    EXPECT_FALSE(cliente.SolicitaCodigoBarrasEcotraceMETODO(carcacas.get()));
    // Two carcasses times three attempts gives six requests and six failure rows; the run goes on
    // to the second carcass after the first uses up its attempts.
    EXPECT_EQ(service.requests(kCodigoBarras).size(), 6);
    auto rows = logRows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].envio, "in_dt_abate=2024-05-10&in_nr_sequencial=12&in_nr_lote_abate=345-2&in_nr_lado=1");
    EXPECT_EQ(rows[5].envio, "in_dt_abate=2024-05-10&in_nr_sequencial=12&in_nr_lote_abate=345-2&in_nr_lado=2");
    EXPECT_EQ(rows[5].identificador, u8("Sequência: 12 Banda: 2 Lote: 345-2"));
    for (const auto& row : rows) {
        EXPECT_EQ(row.situacao, u8(kFalha));
        // mensagem holds only the service's error text.
        EXPECT_EQ(row.mensagem, "e");
    }

    // an unregistered resource escapes the attempt's own handling: one row, and the run ends
    lib.runSql("DELETE FROM ZELTA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 15");
    const auto tokensBefore = service.requests(FakeTraceService::kTokenPath).size();
    EXPECT_FALSE(cliente.SolicitaCodigoBarrasEcotraceMETODO(carcacas.get()));
    // One token request is made before the lookup fails, and no barcode request follows.
    EXPECT_EQ(service.requests(FakeTraceService::kTokenPath).size(), tokensBefore + 1);
    EXPECT_EQ(service.requests(kCodigoBarras).size(), 6);
    rows = logRows();
    ASSERT_EQ(rows.size(), 7u);
    // Unlike the other operations, this one catches the missing resource: it returns false and
    // logs one exception row instead of throwing.
    EXPECT_EQ(rows[6].envio, u8("Ocorreu uma exceção na rotina de \"SolicitaCodigoBarrasEcotraceMETODO\". "));
    EXPECT_EQ(readBack(rows[6].retorno), u8(R"({"msg":"SolicitaCodigoBarras , Recurso não encontrado/não cadastrado","success":false})"));
}

TEST_F(ServiceOperations, WeightsSendTheirRecord) {
    // Each case pairs a member pointer to one weight operation with the path, resource id and
    // exact body it must produce.
    struct Case {
        const char* name;
        bool (TFMXEcoTrace::*operation)(data::Query*);
        QByteArray path;
        int recurso;
        QByteArray body;
    };
    // Cancel reads the last record (sequence 13, band 2) while both updates read the first record;
    // only the rescue weight adds the lot.
    const Case cases[] = {
        {"rescue weight", &TFMXEcoTrace::AtualizaPesoResgateEcotraceMETODO, kPesoResgate, 16,
         R"({"in_dt_abate":"2024-05-10","in_nr_sequencial":12,"in_nr_banda":1,"in_peso":"245.50","in_nr_lote_abate":"345-2"})"},
        {"weight", &TFMXEcoTrace::AtualizaPesoEcotraceMETODO, kPeso, 17,
         R"({"in_dt_abate":"2024-05-10","in_nr_sequencial":12,"in_nr_banda":1,"in_peso":"245.50"})"},
        {"cancel, the last record", &TFMXEcoTrace::CancelaPesoEcotraceMETODO, kCancelaPeso, 18,
         R"({"in_dt_abate":"2024-05-10","in_nr_sequencial":13,"in_nr_banda":2,"in_nr_lote_abate":"345-2"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh query for each case, starting at the first record.
        auto pesos = open("SELECT * FROM ZELTA_PEC.TESTE_PESO_LOTE ORDER BY SEQUENCIA");
        // Counted before each case so only that case's single row is checked.
        const size_t before = logRows().size();
        EXPECT_TRUE((cliente.*c.operation)(pesos.get()));
        const auto requests = service.requests(c.path);
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].body, c.body);
        const auto rows = logRows();
        ASSERT_EQ(rows.size(), before + 1);
        EXPECT_EQ(rows.back().envio, QString::fromUtf8(c.body));
        EXPECT_EQ(rows.back().recurso, c.recurso);
        EXPECT_EQ(rows.back().situacao, "Executada");
    }
}

TEST_F(ServiceOperations, WeightUpdatesWithoutADataset) {
    // With a null dataset, both updates return false and log a JSON-generation failure under their
    // own resource ids, 16 and 17.
    for (auto operation : {&TFMXEcoTrace::AtualizaPesoResgateEcotraceMETODO, &TFMXEcoTrace::AtualizaPesoEcotraceMETODO})
        EXPECT_FALSE((cliente.*operation)(nullptr));
    // Nothing at all reaches the service.
    EXPECT_TRUE(service.requests().isEmpty());
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        EXPECT_EQ(row.envio, u8("Problema com a geração do JSON em AtualizaPesoResgateMETODO"));
        EXPECT_EQ(row.retorno, u8(R"({"msg":"Não foi possível gerar o JSON em AtualizaPesoResgateMETODO.","success":false})"));
    }
    EXPECT_EQ(rows[0].recurso, 16);
    EXPECT_EQ(rows[1].recurso, 17);
}

// Three failed attempts of any operation: three rows with the payload, a
// fresh token for each, and false instead of an exception.
TEST_F(ServiceOperations, ThreeFailedAttemptsReturnFalse) {
    // Each case runs one operation through a lambda and gives the envio every failure row must
    // show.
    struct Case {
        const char* name;
        QByteArray path;
        std::function<bool(ServiceOperations&)> run;
        QString envio;
    };
    const Case cases[] = {
        {"rescue weight", kPesoResgate,
         [](ServiceOperations& t) {
             auto q = t.open("SELECT * FROM ZELTA_PEC.TESTE_PESO_LOTE");
             return t.cliente.AtualizaPesoResgateEcotraceMETODO(q.get());
         },
         R"({"in_dt_abate":"2024-05-10","in_nr_sequencial":12,"in_nr_banda":1,"in_peso":"245.50","in_nr_lote_abate":"345-2"})"},
        {"weight", kPeso,
         [](ServiceOperations& t) {
             auto q = t.open("SELECT * FROM ZELTA_PEC.TESTE_PESO_LOTE");
             return t.cliente.AtualizaPesoEcotraceMETODO(q.get());
         },
         R"({"in_dt_abate":"2024-05-10","in_nr_sequencial":12,"in_nr_banda":1,"in_peso":"245.50"})"},
        {"cancel", kCancelaPeso,
         [](ServiceOperations& t) {
             auto q = t.open("SELECT * FROM ZELTA_PEC.TESTE_PESO_LOTE WHERE SEQUENCIA = 12");
             return t.cliente.CancelaPesoEcotraceMETODO(q.get());
         },
         R"({"in_dt_abate":"2024-05-10","in_nr_sequencial":12,"in_nr_banda":1,"in_nr_lote_abate":"345-2"})"},
        {"sequence", kSequencial,
         [](ServiceOperations& t) {
             // Starting from "antigo" shows the out-parameter is cleared when every attempt fails.
             QString retorno = "antigo";
             const bool ok = t.cliente.ConsultaSequencialMETODO_IA(core::encodeDate(2024, 5, 10), "12", 2, retorno);
             EXPECT_EQ(retorno, "");
             return ok;
         },
         "sequenceNr=12&sideNr=2&slaughterDt=2024-05-10"},
    };
    // The REST operation authenticates through /auth/get-token, scripted once for the whole loop.
    service.script("/auth/get-token", {Reply::token("rest-1")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A single 500 reply with both error and message fields, repeated for every attempt.
        service.script(c.path, {{500, R"({"error":"indisponível","message":"indisponível"})", false}});
        const size_t before = logRows().size();
        const auto sentBefore = service.requests(c.path).size();
        EXPECT_FALSE(c.run(*this));
        // Counted from before the case, so each operation makes exactly three attempts.
        EXPECT_EQ(service.requests(c.path).size() - sentBefore, 3);
        const auto rows = logRows();
        ASSERT_EQ(rows.size(), before + 3);
        for (size_t i = before; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].situacao, u8(kFalha));
            EXPECT_EQ(rows[i].envio, c.envio);
        }
    }
    // the REST path's failure text names the resource
    EXPECT_EQ(logRows().back().mensagem,
              u8("O Serviço (/ia/consulta-sequencial) falhou. Código: 500 Mensagem: indisponível"));
}

TEST_F(ServiceOperations, UnregisteredResourceRaisesBeforeAnythingIsSent) {
    // Removes every resource of API 1, so the first step of each operation, the resource lookup,
    // throws.
    lib.runSql("DELETE FROM ZELTA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_API = 1");
    struct Case {
        const char* resource;
        std::function<void(ServiceOperations&)> run;
    };
    const Case cases[] = {
        {"EscalaAbate", [](ServiceOperations& t) { t.cliente.EscalaAbateEcotraceMETODO(nullptr, nullptr); }},
        {"EnviaClassificacaoAbate", [](ServiceOperations& t) { t.cliente.EnviaClassificaoAbateEcotraceMETODO(nullptr); }},
        {"AtualizaPesoResgate", [](ServiceOperations& t) { t.cliente.AtualizaPesoResgateEcotraceMETODO(nullptr); }},
        {"AtualizaPeso", [](ServiceOperations& t) { t.cliente.AtualizaPesoEcotraceMETODO(nullptr); }},
        {"CancelaPeso", [](ServiceOperations& t) { t.cliente.CancelaPesoEcotraceMETODO(nullptr); }},
        {"CancelaPesoMorto", [](ServiceOperations& t) { t.cliente.CancelaPesoMortoEcotraceMETODO(); }},
        {"ConsultaSequencial",
         [](ServiceOperations& t) {
             QString r;
             t.cliente.ConsultaSequencialMETODO_IA(0, "1", 1, r);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resource);
        try {
            c.run(*this);
            ADD_FAILURE() << "no exception";
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.message(), u8("%1 , Recurso não encontrado/não cadastrado").arg(c.resource));
        }
    }
    // The lookup comes before both the token and the send, so there is no request of any kind and
    // no log row.
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_TRUE(logRows().empty());
}

TEST_F(ServiceOperations, DeadWeightCancellation) {
    // A success writes no row for this operation, and its POST has an empty body.
    EXPECT_TRUE(cliente.CancelaPesoMortoEcotraceMETODO());
    const auto requests = service.requests(kCancelaPesoMorto);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_TRUE(requests[0].body.isEmpty());
    EXPECT_EQ(requests[0].header("x-access-token"), "token-1");
    EXPECT_TRUE(logRows().empty());

    // its own request's failure goes to the caller
    service.script(kCancelaPesoMorto, {Reply::serverError(R"({"error":"recusado"})")});
    try {
        cliente.CancelaPesoMortoEcotraceMETODO();
        ADD_FAILURE() << "no exception";
    } catch (const core::Exception& e) {
        // The service's error text becomes the exception's message.
        EXPECT_EQ(e.message(), "recusado");
    }
    EXPECT_TRUE(logRows().empty());

    // no token after three tries: a row per try, then one with the last reply
    service.scriptToken({Reply::serverError(R"({"error":"credenciais"})")});
    // A prior MSGRetorno is left in place and logged as the final row's retorno, which shows the
    // token failure does not overwrite it.
    cliente.MSGRetorno = R"({"msg":"anterior","success":true})";
    EXPECT_FALSE(cliente.CancelaPesoMortoEcotraceMETODO());
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].envio, u8("Não foi possível autenticar o serviço. Verifique as credenciais cadastradas. "));
        EXPECT_EQ(rows[i].mensagem, "credenciais");
    }
    EXPECT_EQ(rows[3].envio, u8("Problema com a geração do Token"));
    EXPECT_EQ(rows[3].retorno, R"({"msg":"anterior","success":true})");
    EXPECT_EQ(rows[3].recurso, 19);
    // The token failure stops before sending, so the count stays at the two earlier requests.
    EXPECT_EQ(service.requests(kCancelaPesoMorto).size(), 2);
}

TEST_F(ServiceOperations, SequenceOverTheRestPath) {
    // The first token request fails and the retry gets rest-2, which the send then uses.
    service.script("/auth/get-token", {Reply::serverError(R"({"message":"fora"})"), Reply::token("rest-2")});
    service.script(kSequencial, {{200, R"({"sequencial":13,"success":true})", false}});
    QString retorno;
    // The time of day is dropped: 23:59 on the 10th still sends slaughterDt=2024-05-10.
    EXPECT_TRUE(cliente.ConsultaSequencialMETODO_IA(core::encodeDateTime(2024, 5, 10, 23, 59, 0), "12", 2, retorno));
    EXPECT_EQ(retorno, R"({"sequencial":13,"success":true})");

    const auto requests = service.requests(kSequencial);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, kSequencial + "?sequenceNr=12&sideNr=2&slaughterDt=2024-05-10");
    // The REST path sends its bearer token in Authorization and never calls the other token path.
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer rest-2");
    EXPECT_TRUE(service.requests(FakeTraceService::kTokenPath).isEmpty());

    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].envio, "sequenceNr=12&sideNr=2&slaughterDt=2024-05-10");
    // The failed token request writes its own row, with the query as envio and the code and
    // service message in mensagem.
    EXPECT_EQ(rows[0].mensagem, u8("Autenticação falhou. Código: 500 Mensagem: fora"));
    EXPECT_EQ(rows[1].envio, "sequenceNr=12&sideNr=2&slaughterDt=2024-05-10");
    EXPECT_EQ(rows[1].situacao, "Executada");
    EXPECT_EQ(rows[1].recurso, 13);
}

// The password and the tokens reach the service's token requests and
// headers only, also when the service echoes them in its errors.
TEST_F(ServiceOperations, NoSecretInLogsOrErrors) {
    // Each service echoes a secret in its error: an issued token, the stored password, the REST
    // token, and the token used for dead-weight cancellation.
    service.script(kClassificacao, {Reply::serverError(R"({"error":"token token-1 expirado"})"), Reply::success()});
    service.script(kCodigoBarras, {Reply::serverError(R"({"error":"senha Senha-Secreta-42 vista"})"), Reply::success()});
    service.script(kSequencial, {Reply::serverError(R"({"message":"bearer rest-secreto"})"), Reply::success()});
    service.script("/auth/get-token", {Reply::token("rest-secreto")});
    service.script(kCancelaPesoMorto, {Reply::serverError(R"({"error":"token-9 recusado"})")});

    auto classificacao = open("SELECT * FROM ZELTA_PEC.TESTE_CLASSIFICACAO WHERE ORDEM = 1");
    EXPECT_TRUE(cliente.EnviaClassificaoAbateEcotraceMETODO(classificacao.get()));
    auto carcacas = open("SELECT * FROM ZELTA_PEC.TESTE_CARCACA WHERE ID_CARCACA_PESAGEM = 501");
    EXPECT_TRUE(cliente.SolicitaCodigoBarrasEcotraceMETODO(carcacas.get()));
    QString retorno;
    EXPECT_TRUE(cliente.ConsultaSequencialMETODO_IA(core::encodeDate(2024, 5, 10), "12", 1, retorno));
    service.scriptToken({Reply::token("token-9")});
    QString erro;
    try {
        cliente.CancelaPesoMortoEcotraceMETODO();
    } catch (const core::Exception& e) {
        erro = e.message();
    }
    // The exception text is masked as well.
    EXPECT_EQ(erro, "*** recusado");

    // Every token the fake service issued is added, so all of them are checked.
    QStringList secrets = {kSenha, "rest-secreto", "token-9"};
    for (const auto& token : service.tokensIssued()) secrets << QString::fromUtf8(token);
    const auto rows = logRows();
    // Six rows: one failure and one success for each of the three retried operations; the
    // cancellation throws without a row.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].mensagem, "token *** expirado");
    for (const QString& secret : secrets) {
        SCOPED_TRACE(secret.toStdString());
        EXPECT_FALSE(erro.contains(secret));
        for (const auto& row : rows)
            for (const QString& column : {row.identificador, row.envio, row.retorno, row.mensagem})
                EXPECT_FALSE(column.contains(secret)) << column.toStdString();
        for (const auto& entry : data::StatementLog::instance().entries())
            for (const auto& bind : entry.binds) EXPECT_FALSE(bind.value.toString().contains(secret));
    }
}

}  // namespace

/*
 * Tests the trace service client's calls against a fake HTTP service. Each test scripts replies
 * for the token path and a resource path, calls the client, then checks the recorded requests, the
 * exception text and the integration log rows. The fixture seeds the host database from two SQL
 * files, opens the correlation dataset and clears the statement log, so counts start from zero in
 * every test. Case tables run under SCOPED_TRACE and compare against a "before" snapshot, because
 * rows pile up across cases. Together the expectations pin the retry rule, the masking of
 * passwords and tokens, the shortening of long replies, and that logging never fails an operation.
 */
#include "hostdb/files.h"
#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/data/query.h"
#include "platform/data/statement_log.h"
#include "tools/fakeservice/fake_trace_service.h"
#include "support/library_fixture.h"
#include "tests/tracepoint/traceservice/service_fixture.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/traceservice/UCorrelacionamentoEcoTrace.h"
#include "tracepoint/traceservice/UMetodosECOTRACE.h"

#include <QDir>
#include <QJsonObject>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

using fakeservice::FakeTraceService;
using Reply = fakeservice::FakeTraceService::Reply;

// The password the token request must carry. Several tests search every log column, statement bind
// and error text for it.
const QString kSenha = "Senha-Secreta-42";
// The exact body the client must build from the dataset's first row. The comparison is byte for
// byte, so the member order, the escape sequences inside the NFe list and the unquoted numbers are
// all part of what is checked.
const QByteArray kCorrelacao =
    R"({"v_dt_abate":"2024-05-10","v_forn_cpf_cnpj":"12345678000190","v_forn_ie":"ISENTO",)"
    R"("v_forn_nfes":"1001\u002C\u00201002","v_nr_lote_abate":"345-2","v_nr_sequencial":12,)"
    R"("v_nr_sequencial_final":40,"v_nr_escala_abate":2})";
// The fake service scripts replies and records requests by target path, so this string keys both.
const QByteArray kCorrelacaoPath = "/Ecotrace/EnviaCorrelacionamentoAbate";
// The situation every failed attempt writes, against "Executada" for an accepted reply.
const char* kFalha = "Falha na Execução";

// Builds expected texts from UTF-8 literals, so accented strings compare equal to what the client
// stores.
QString u8(const char* text) { return QString::fromUtf8(text); }

// The client's operations that the service's other operations share, opened
// up for the tests.
class Cliente : public TFMXEcoTrace {
public:
    // The requests' addresses come from the INTEGRACAO_API URL and the resource's STORED_PROCEDURE
    // column, which the tests rewrite to steer or refuse them.
    Cliente() : TFMXEcoTrace("127.0.0.1", 1) {}
    using TFMXEcoTrace::ChamaConsultaSequencial;
    using TFMXEcoTrace::ChamaEscalaAbate;
    using TFMXEcoTrace::GravaLog;
};

class ServiceClient : public ServiceFixture<Cliente> {
protected:
    // One SQL file seeds the service configuration and resources, the other the TESTE_CORRELACAO
    // rows the dataset reads.
    ServiceClient()
        : ServiceFixture({"tests/tracepoint/traceservice/fixtures/service_config.sql",
                          "tests/tracepoint/traceservice/fixtures/json_rows.sql"}) {}

    void SetUp() override {
        ServiceFixture::SetUp();
        // Log rows copy this text into IDENTIFICADOR, which is how the notification test finds its
        // line.
        cliente.Identificador = "Lote 345-2 - Sequencial 12";
        dataset.SetConnection(&Global_Library->DBXConnection);
        // Ordering by ID makes the first row the one kCorrelacao is built from.
        dataset.SQL = {"SELECT * FROM ZELTA_PEC.TESTE_CORRELACAO ORDER BY ID"};
        dataset.Open();
        // Cleared after the fixture's own statements, so later checks see only the client's binds.
        data::StatementLog::instance().clear();
    }

    // The message of the exception the correlation raises.
    QString correlationError() {
        // Any exception other than core::Exception escapes and fails the test.
        try {
            cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(&dataset);
        } catch (const core::Exception& e) {
            return e.message();
        }
        // Reports a missing exception instead of silently comparing an empty string.
        ADD_FAILURE() << "the correlation did not raise";
        return {};
    }

    data::Query dataset;
};

TEST_F(ServiceClient, TokenThenCorrelationThenOneLogRow) {
    // Only the correlation is scripted; with no token script the fake issues numbered tokens,
    // token-1 first.
    service.script(kCorrelacaoPath, {Reply::success()});
    EXPECT_TRUE(cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(&dataset));

    const auto requests = service.requests();
    // Exactly one token request and one correlation: a success needs no retry.
    ASSERT_EQ(requests.size(), 2);
    const auto& token = requests[0];
    EXPECT_EQ(token.method, "POST");
    EXPECT_EQ(token.target, "/Ecotrace/Autenticacao");
    EXPECT_EQ(token.header("Cache-Control"), "no-cache");
    EXPECT_EQ(token.header("Content-Type"), "application/json");
    EXPECT_EQ(token.body, R"({"cnpj":"12345678000190","email":"op@host.test","password":"Senha-Secreta-42"})");

    const auto& correlacao = requests[1];
    EXPECT_EQ(correlacao.method, "POST");
    EXPECT_EQ(correlacao.target, kCorrelacaoPath);
    // This call carries the token in x-access-token; the REST path in a later test uses a Bearer
    // Authorization header instead.
    EXPECT_EQ(correlacao.header("x-access-token"), "token-1");
    EXPECT_EQ(correlacao.header("Content-Type"), "application/json");
    EXPECT_FALSE(correlacao.hasHeader("Authorization"));
    EXPECT_EQ(correlacao.body, kCorrelacao);
    // MSGRetorno keeps the raw reply body as received.
    EXPECT_EQ(cliente.MSGRetorno, R"({"msg":"Correlacionamento recebido","success":true})");

    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    // Both columns hold 11, the id of the correlation's resource row in the fixture.
    EXPECT_EQ(rows[0].recurso, 11);
    EXPECT_EQ(rows[0].chave, 11);
    // The fixture's fixed clock, written as day/month/year, two blanks, then the time.
    EXPECT_EQ(rows[0].datahora, "10/05/2024  14:03:09");
    EXPECT_EQ(rows[0].identificador, "Lote 345-2 - Sequencial 12");
    EXPECT_EQ(rows[0].situacao, "Executada");
    EXPECT_EQ(rows[0].envio, QString::fromUtf8(kCorrelacao));
    EXPECT_EQ(rows[0].retorno, R"({"msg":"Correlacionamento recebido","success":true})");
    // mensagem takes the reply's msg member rather than the whole body.
    EXPECT_EQ(rows[0].mensagem, "Correlacionamento recebido");
}

TEST_F(ServiceClient, AFreshTokenForEveryAttempt) {
    // The first attempt gets a 500 and the second succeeds, so the call returns true after one
    // retry.
    service.script(kCorrelacaoPath, {Reply::serverError(u8(R"({"error":"Banco indisponível"})").toUtf8()), Reply::success()});
    EXPECT_TRUE(cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(&dataset));

    // Two token requests for two attempts: a token is never reused across attempts.
    EXPECT_EQ(service.requests(FakeTraceService::kTokenPath).size(), 2);
    const auto correlacoes = service.requests(kCorrelacaoPath);
    ASSERT_EQ(correlacoes.size(), 2);
    EXPECT_EQ(correlacoes[0].header("x-access-token"), "token-1");
    EXPECT_EQ(correlacoes[1].header("x-access-token"), "token-2");

    const auto rows = logRows();
    // Every attempt writes its own row, the failed one first.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].situacao, u8(kFalha));
    EXPECT_EQ(rows[0].envio, QString::fromUtf8(kCorrelacao));
    // A failed attempt's retorno is a failure JSON the client builds from the error text, with
    // success as a boolean false.
    EXPECT_EQ(readBack(rows[0].retorno), u8(R"({"msg":"Banco indisponível","success":false})"));
    EXPECT_EQ(rows[0].mensagem, u8("Banco indisponível"));
    EXPECT_EQ(rows[1].situacao, "Executada");
}

struct FailureCase {
    const char* name;
    // An empty list puts the fake back on numbered tokens, undoing the previous case's script.
    QList<Reply> token;      // scripted token replies; empty: fresh tokens
    QList<Reply> resource;
    // When true, resource 11's URL is pointed where no one listens, and restored at the end of the
    // case.
    bool resourceRefused;    // the resource's address where nobody listens
    const char* error;       // the text every attempt logs and the exception carries
};

TEST_F(ServiceClient, ThreeFailedAttemptsRaiseTheLastError) {
    // Error text comes from the 500 body's error, then message, then code (the number 5 becomes
    // "5"), else the whole body. A JSON token refusal gives its error as is, while a text refusal
    // or a reply without a token gets the "Autenticação falhou: " prefix.
    const FailureCase cases[] = {
        {"500 with error", {}, {Reply::serverError(R"({"error":"e"})")}, false, "e"},
        {"500 with message", {}, {Reply::serverError(R"({"message":"m"})")}, false, "m"},
        {"500 with code", {}, {Reply::serverError(R"({"code":5})")}, false, "5"},
        {"500 with text", {}, {Reply::serverError("Falha geral")}, false, "Falha geral"},
        {"stalls past the read time-out", {}, {Reply::stalling()}, false, "Read timed out."},
        {"refused connection", {}, {}, true, "Socket Error - Servidor não Localizado"},
        {"token refused", {Reply::serverError(u8(R"({"error":"Credenciais inválidas"})").toUtf8())}, {}, false,
         "Credenciais inválidas"},
        {"token refused with text", {{401, "Unauthorized", false}}, {}, false, "Autenticação falhou: Unauthorized"},
        {"token reply garbage", {Reply::garbage()}, {}, false, "Autenticação falhou: resposta sem token"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows accumulate across cases, so counts are taken relative to this snapshot.
        const size_t before = logRows().size();
        service.scriptToken(c.token);
        service.script(kCorrelacaoPath, c.resource);
        if (c.resourceRefused)
            lib.runSql("UPDATE ZELTA_MAT.INTEGRACAO_RECURSO SET STORED_PROCEDURE = '" + FakeTraceService::refusedBaseUrl() +
                       "/x' WHERE ID_INTEGRACAO_RECURSO = 11");
        // Token requests also accumulate, so they are counted from here.
        const auto requestsBefore = service.requests(FakeTraceService::kTokenPath).size();

        EXPECT_EQ(correlationError(), u8(c.error));
        // Three token requests: each attempt asks for one, even when the attempt fails at the
        // token step.
        EXPECT_EQ(service.requests(FakeTraceService::kTokenPath).size() - requestsBefore, 3);
        const auto rows = logRows();
        // Three attempts, three failure rows, and the exception carries the error.
        ASSERT_EQ(rows.size(), before + 3);
        for (size_t i = before; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].situacao, u8(kFalha));
            EXPECT_EQ(rows[i].envio, QString::fromUtf8(kCorrelacao));
            // Every failure row's retorno wraps the same error text as msg with success false.
            EXPECT_EQ(readBack(rows[i].retorno), u8(R"({"msg":"%1","success":false})").arg(u8(c.error)));
            EXPECT_EQ(rows[i].mensagem, u8(c.error));
            EXPECT_EQ(rows[i].recurso, 11);
        }
        // Puts resource 11 back on the fake so the next case reaches it.
        if (c.resourceRefused) pointAt(service.baseUrl());
    }
}

TEST_F(ServiceClient, RefusedTokenRequestReadsAsSocketError) {
    // Refuses the token request itself, so the socket error comes with the authentication prefix.
    lib.runSql("UPDATE ZELTA_MAT.INTEGRACAO_API SET URL = '" + FakeTraceService::refusedBaseUrl() + "'");
    EXPECT_EQ(correlationError(), u8("Autenticação falhou: Socket Error - Servidor não Localizado"));
    // The three attempts still each write a row, although no request reached the fake.
    EXPECT_EQ(logRows().size(), 3u);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(ServiceClient, RepliesThatAreNotAFailureOfTheOperation) {
    struct Case {
        const char* name;
        Reply reply;
        const char* situacao;
        const char* retorno;   // empty: the reply is not a JSON object
        const char* mensagem;
    };
    // Only success as a JSON boolean true gives "Executada"; text "false" or a missing member
    // count as failure. Without msg, mensagem takes the whole body; a body that is not JSON leaves
    // retorno empty and fills mensagem.
    const Case cases[] = {
        {"success false", Reply::successFalse(), kFalha, R"({"msg":"Lote inexistente","success":false})", "Lote inexistente"},
        {"success as text", {200, R"({"msg":"ok","success":"false"})", false}, kFalha, R"({"msg":"ok","success":"false"})", "ok"},
        {"no success member", {200, R"({"msg":"ok"})", false}, kFalha, R"({"msg":"ok"})", "ok"},
        {"no msg member", {200, R"({"success":true})", false}, "Executada", R"({"success":true})", R"({"success":true})"},
        {"garbage", Reply::garbage(), kFalha, "", "<html>Bad Gateway</html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.script(kCorrelacaoPath, {c.reply});
        const size_t before = logRows().size();
        // These replies return true: the service answered, so there is no retry and no exception,
        // only the row's situation tells the outcome.
        EXPECT_TRUE(cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(&dataset));
        const auto rows = logRows();
        // One row per call, confirming that none of these replies caused a retry.
        ASSERT_EQ(rows.size(), before + 1);
        EXPECT_EQ(rows.back().situacao, u8(c.situacao));
        EXPECT_EQ(rows.back().retorno, u8(c.retorno));
        EXPECT_EQ(rows.back().mensagem, u8(c.mensagem));
    }

    // an empty reply is never logged
    service.script(kCorrelacaoPath, {Reply::empty()});
    const size_t before = logRows().size();
    EXPECT_TRUE(cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(&dataset));
    EXPECT_EQ(logRows().size(), before);
}

TEST_F(ServiceClient, AReplyPastItsSizeFailsTheAttemptAndTheLogKeepsRepliesShort) {
    // 10000 characters, more than the 4000 the log keeps but under the reply limit.
    const QByteArray longo = QByteArray(10000, 'x');
    // 2 << 20 is 2097152 bytes of msg, past the reply limit, so every one of the three attempts
    // fails with "Reply too large.".
    service.script(kCorrelacaoPath, {{200, R"({"msg":")" + QByteArray(2 << 20, 'x') + R"(","success":true})", false}});
    EXPECT_EQ(correlationError(), "Reply too large.");
    auto rows = logRows();
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        EXPECT_EQ(row.situacao, u8(kFalha));
        EXPECT_EQ(row.mensagem, "Reply too large.");
    }

    // a long reply within the limit is taken, and logged by its beginning
    struct Case {
        const char* name;
        QByteArray body;
        const char* situacao;
    };
    const Case cases[] = {
        {"JSON", R"({"msg":")" + longo + R"(","success":true})", "Executada"},
        {"text", longo, kFalha},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.script(kCorrelacaoPath, {{200, c.body, false}});
        // Cleared per case so the bind check below sees only this call's statements.
        data::StatementLog::instance().clear();
        EXPECT_TRUE(cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(&dataset));
        // The client keeps the whole reply; only the log shortens it.
        EXPECT_EQ(cliente.MSGRetorno, QString::fromUtf8(c.body));
        rows = logRows();
        EXPECT_EQ(rows.back().situacao, u8(c.situacao));
        // For JSON the msg member is the 10000 x's, for text the whole body is, so both give 4000
        // x's followed by the ellipsis and the total count.
        EXPECT_EQ(rows.back().mensagem, QString(4000, 'x') + u8("… (10000 caracteres)"));
        if (c.body.startsWith('{')) {
            // retorno keeps the first 4000 bytes and counts the whole body: 8 characters before
            // the x's plus 17 after gives 10025.
            EXPECT_EQ(rows.back().retorno,
                      QString::fromUtf8(c.body.left(4000)) + u8("… (%1 caracteres)").arg(c.body.size()));
        }
        // No bound value reaches 5000 characters, so shortening happens before the insert, not
        // after it.
        for (const auto& entry : data::StatementLog::instance().entries())
            for (const auto& bind : entry.binds)
                EXPECT_LT(bind.value.toString().size(), 5000) << bind.name.toStdString();
    }
}

TEST_F(ServiceClient, NothingSentWithoutResourceOrDataset) {
    // A null dataset sends nothing and logs a JSON generation failure.
    EXPECT_FALSE(cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(nullptr));
    // A blank URL counts as a missing resource, just as a deleted row does on the next call.
    lib.runSql("UPDATE ZELTA_MAT.INTEGRACAO_RECURSO SET STORED_PROCEDURE = ' ' WHERE ID_INTEGRACAO_RECURSO = 11");
    EXPECT_FALSE(cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(&dataset));
    lib.runSql("DELETE FROM ZELTA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 11");
    EXPECT_FALSE(cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(&dataset));
    // None of the three calls reached the service.
    EXPECT_TRUE(service.requests().isEmpty());

    const QString envio = u8("Problema com a geração do JSON em EnviaCorrelacionamentoAbateMETODO");
    const QString semRecurso = u8("EnviaCorrelacionamentoAbate , Recurso não encontrado/não cadastrado");
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].envio, envio);
    EXPECT_EQ(rows[0].retorno,
              u8(R"({"msg":"Não foi possível gerar o JSON em EnviaCorrelacionamentoAbateMETODO.","success":"false"})"));
    EXPECT_EQ(rows[0].situacao, u8(kFalha));
    EXPECT_EQ(rows[0].recurso, 11);
    for (const auto& row : {rows[1], rows[2]}) {
        EXPECT_EQ(row.envio, envio);
        EXPECT_EQ(readBack(row.retorno), u8(R"({"msg":"%1","success":"false"})").arg(semRecurso));
        EXPECT_EQ(row.mensagem, semRecurso);
        EXPECT_EQ(row.situacao, u8(kFalha));
    }
    // The blank row still exists, so its id is logged; the deleted one leaves 0.
    EXPECT_EQ(rows[1].recurso, 11);  // the blank row's id
    EXPECT_EQ(rows[2].recurso, 0);
}

// A service that echoes the request in its error: quotes, backslashes and line
// breaks stay inside the failure JSON, which the log row keeps whole.
TEST_F(ServiceClient, AnErrorEchoingTheRequestKeepsItsFailureJSON) {
    // Quotes, braces, a CR LF, a backslash and a tab, each of which must be escaped inside the
    // failure JSON.
    const QByteArray erro = "Erro \"grave\" em {\"v_nr_lote_abate\":\"345-2\"}\r\nC:\\dados\tfim";
    service.script(kCorrelacaoPath, {Reply::serverError(erro)});
    EXPECT_EQ(correlationError(), QString::fromUtf8(erro));
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        // Parsing retorno back proves the row holds valid JSON whose msg round-trips to the
        // original text.
        const QJsonObject json = QJsonDocument::fromJson(row.retorno.toUtf8()).object();
        EXPECT_EQ(json.value("msg").toString(), QString::fromUtf8(erro)) << row.retorno.toStdString();
        EXPECT_EQ(json.value("success"), QJsonValue(false));
        EXPECT_EQ(row.mensagem, QString::fromUtf8(erro));
        EXPECT_EQ(row.situacao, u8(kFalha));
    }
}

TEST_F(ServiceClient, ATokenWithALineBreakIsRefused) {
    // A token with CR LF could add a header line to the next request, so it is refused before any
    // correlation request.
    service.scriptToken({{200, R"({"token":"abc\r\nX-Injected: 1"})", false}});
    EXPECT_EQ(correlationError(), u8("Autenticação falhou: token inválido"));
    EXPECT_TRUE(service.requests(kCorrelacaoPath).isEmpty());
    // The token's text does not reach the log rows either.
    for (const auto& row : logRows()) EXPECT_FALSE(row.mensagem.contains("X-Injected"));
}

// The password and the tokens reach the service and nothing else: not the
// integration log, not the statement log, not an error text, also when the
// service echoes them back.
TEST_F(ServiceClient, SecretsNeverLeaveTheRequests) {
    QStringList errors;
    // The first call fails once with the first token echoed, then succeeds on a retry.
    service.script(kCorrelacaoPath, {Reply::serverError(R"({"error":"token token-1 expirado"})"), Reply::success()});
    EXPECT_TRUE(cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(&dataset));
    // The second call's token request fails, echoing the password, on all three attempts.
    service.scriptToken({Reply::serverError(R"({"error":"senha Senha-Secreta-42 incorreta"})")});
    errors << correlationError();
    // Numbered tokens again for the third call, whose reply echoes a token.
    service.scriptToken({});
    service.script(kCorrelacaoPath, {{200, R"({"msg":"recebido com token-5","success":true})", false}});
    EXPECT_TRUE(cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(&dataset));

    QStringList secrets = {kSenha};
    // The password plus every token the fake handed out.
    for (const auto& token : service.tokensIssued()) secrets << QString::fromUtf8(token);
    ASSERT_GE(secrets.size(), 3);
    // The exception's text is masked in the same way the log rows are.
    EXPECT_EQ(errors[0], "senha *** incorreta");
    const auto rows = logRows();
    // Six rows: two from the first call, three from the second, one from the third.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].mensagem, "token *** expirado");
    for (const QString& secret : secrets) {
        SCOPED_TRACE(secret.toStdString());
        for (const auto& row : rows)
            for (const QString& column : {row.identificador, row.envio, row.retorno, row.mensagem})
                EXPECT_FALSE(column.contains(secret)) << column.toStdString();
        for (const auto& entry : data::StatementLog::instance().entries()) {
            EXPECT_FALSE(entry.sql.contains(secret));
            for (const auto& bind : entry.binds) EXPECT_FALSE(bind.value.toString().contains(secret));
        }
        for (const QString& error : errors) EXPECT_FALSE(error.contains(secret));
    }
}

// A short secret may also stand in the data: the log keeps what was sent as
// it was sent, and masks the secret only where a reply or an error echoes it.
TEST_F(ServiceClient, ShortSecretsInsideTheDataStayInTheSentText) {
    struct Case {
        const char* name;
        const char* senha;
        QByteArray token;
    };
    // Secrets chosen to occur inside the sent data: a password within the date, and tokens within
    // the lot number and the CNPJ.
    const Case cases[] = {
        {"password within the date", "2024", "tk-abcdef"},
        {"token within the lot", "Senha-Secreta-42", "345-2"},
        {"token within the CNPJ", "Senha-Secreta-42", "5678"},
        {"the usual secrets", "Senha-Secreta-42", "token-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The next token request uses this password.
        lib.runSql(u8("UPDATE ZELTA_MAT.INTEGRACAO_API SET SENHA = '%1'").arg(u8(c.senha)));
        service.scriptToken({Reply::token(c.token)});
        service.script(kCorrelacaoPath,
                       {Reply::serverError("{\"error\":\"senha " + QByteArray(c.senha) + " recusada\"}"),
                        {200, "{\"msg\":\"recebido com " + c.token + "\",\"success\":true}", false}});
        const size_t before = logRows().size();
        EXPECT_TRUE(cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(&dataset));

        // Masking never changes the request itself.
        ASSERT_EQ(service.requests(kCorrelacaoPath).back().body, kCorrelacao);
        const auto rows = logRows();
        ASSERT_EQ(rows.size(), before + 2);
        // envio keeps the data as sent, even where it contains the secret's characters.
        EXPECT_EQ(rows[before].envio, QString::fromUtf8(kCorrelacao));
        EXPECT_EQ(rows[before].mensagem, "senha *** recusada");
        EXPECT_EQ(rows[before + 1].envio, QString::fromUtf8(kCorrelacao));
        // The reply's echo of the token is masked, inside JSON as well as in mensagem.
        EXPECT_EQ(rows[before + 1].retorno, R"({"msg":"recebido com ***","success":true})");
        EXPECT_EQ(rows[before + 1].mensagem, "recebido com ***");
    }
}

// Where a text holds a password or a token by its place, a member of that
// name, the value is masked whether or not this client has held it; the
// other members, and texts that are not JSON, stay as they are.
TEST_F(ServiceClient, SecretMembersAreMaskedByTheirPlace) {
    struct Case {
        const char* name;
        const char* texto;
        const char* noLog;
    };
    // Keys named password or token are matched in any letter case and also when written with
    // escapes. Their values, whatever the type, become the string "***", with spacing kept. A
    // key's name used as a value, a query string and plain text stay as they are.
    const Case cases[] = {
        {"token request body", R"({"cnpj":"12345678000190","email":"op@host.test","password":"2024"})",
         R"({"cnpj":"12345678000190","email":"op@host.test","password":"***"})"},
        {"beside the data", R"({"v_dt_abate":"2024-03-15","token":"345-2","v_nr_lote_abate":"345-2"})",
         R"({"v_dt_abate":"2024-03-15","token":"***","v_nr_lote_abate":"345-2"})"},
        {"nested, blanks and other cases kept", R"([ {"Password" : "a \"b\" c"}, {"d":{"TOKEN":[1,{"x":2}]}} ])",
         R"([ {"Password" : "***"}, {"d":{"TOKEN":"***"}} ])"},
        {"an escaped key", R"({"pass\u0077ord":2024,"n":1})", R"({"pass\u0077ord":"***","n":1})"},
        {"the name as a value", R"({"campo":"password","valor":"2024"})", R"({"campo":"password","valor":"2024"})"},
        {"query string", "in_dt_abate=2024-05-10&in_nr_lote_abate=345-2",
         "in_dt_abate=2024-05-10&in_nr_lote_abate=345-2"},
        {"plain text", "Problema com a geração do \"token\"", "Problema com a geração do \"token\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same text is given as envio and as mensagem so both masking paths are checked.
        cliente.GravaLog(u8(c.texto), u8(c.texto));
        const auto row = logRows().back();
        EXPECT_EQ(row.envio, u8(c.noLog));
        EXPECT_EQ(row.mensagem, u8(c.noLog));
    }

    // a reply's own token, one this client never took
    service.script(kCorrelacaoPath, {{200, R"({"token":"novo-77","msg":"ok","success":true})", false}});
    EXPECT_TRUE(cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(&dataset));
    EXPECT_EQ(logRows().back().retorno, R"({"token":"***","msg":"ok","success":true})");
}

// A reply that is JSON keeps being JSON when it echoes a secret, and a secret
// is masked also where a JSON string holds it escaped: the failure rows'
// own writer escapes a blank or a "#".
TEST_F(ServiceClient, AnEchoedSecretIsMaskedInTheFormTheReplyHoldsIt) {
    // A blank and a "#", which the failure rows' JSON writer escapes.
    lib.runSql("UPDATE ZELTA_MAT.INTEGRACAO_API SET SENHA = 'Senha Forte#1'");
    // The first token reply fails echoing the password, the second gives the token; the method
    // logs only the failure.
    service.scriptToken({Reply::serverError(R"({"error":"senha Senha Forte#1 incorreta"})"), Reply::token("tk-forte")});
    EXPECT_EQ(cliente.AutenticacaoEcoTraceMETODO(), "tk-forte");
    ASSERT_EQ(logRows().size(), 1u);
    EXPECT_EQ(logRows()[0].mensagem, "senha *** incorreta");
    EXPECT_EQ(readBack(logRows()[0].retorno), R"({"msg":"senha *** incorreta","success":false})");

    // A short password that also stands as a number in the reply.
    lib.runSql("UPDATE ZELTA_MAT.INTEGRACAO_API SET SENHA = '2024'");
    service.scriptToken({Reply::token("tk-forte")});
    service.script(
        kCorrelacaoPath,
        {{200, R"({"msg":"Senha\u0020Forte#1 de 2024 em tk\u002Dforte","ano":2024,"success":true})", false}});
    EXPECT_TRUE(cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(&dataset));
    const auto row = logRows().back();
    EXPECT_EQ(row.situacao, "Executada");
    EXPECT_EQ(row.retorno, R"({"msg":"*** de *** em ***","ano":"***","success":true})");
    EXPECT_EQ(row.mensagem, "*** de *** em ***");
}

TEST_F(ServiceClient, TokenRequestThatLogsItsFailures) {
    // Two failures and then a token: the method returns the token after two failure rows.
    service.scriptToken({Reply::serverError(R"({"error":"e1"})"), Reply::serverError("fora do ar"), Reply::token("tk")});
    EXPECT_EQ(cliente.AutenticacaoEcoTraceMETODO(), "tk");
    auto rows = logRows();
    ASSERT_EQ(rows.size(), 2u);
    // The fixed text every authentication failure row carries in envio, trailing blank included.
    const QString envio = u8("Não foi possível autenticar o serviço. Verifique as credenciais cadastradas. ");
    EXPECT_EQ(rows[0].envio, envio);
    EXPECT_EQ(readBack(rows[0].retorno), R"({"msg":"e1","success":false})");
    EXPECT_EQ(rows[0].mensagem, "e1");
    EXPECT_EQ(rows[1].mensagem, "fora do ar");
    EXPECT_EQ(rows[1].situacao, u8(kFalha));

    lib.runSql("UPDATE ZELTA_MAT.INTEGRACAO_API SET URL = '" + FakeTraceService::refusedBaseUrl() + "'");
    // A refused address gives an empty token after three more attempts, making five rows.
    EXPECT_EQ(cliente.AutenticacaoEcoTraceMETODO(), "");
    rows = logRows();
    ASSERT_EQ(rows.size(), 5u);
    // Unlike the correlation's failure, this row's text has no authentication prefix.
    EXPECT_EQ(rows[4].mensagem, u8("Socket Error - Servidor não Localizado"));
}

TEST_F(ServiceClient, TokenAndRequestOverTheRestPath) {
    service.script("/auth/get-token", {Reply::token("rest-1")});
    // This path returns the token directly and throws on failure instead of logging.
    EXPECT_EQ(cliente.AutenticacaoExceptionEcoTraceMETODO_IA(), "rest-1");
    const auto token = service.requests("/auth/get-token");
    ASSERT_EQ(token.size(), 1);
    EXPECT_EQ(token[0].method, "POST");
    // No cnpj member in this token body, unlike the Autenticacao request.
    EXPECT_EQ(token[0].body, R"({"email":"op@host.test","password":"Senha-Secreta-42"})");

    service.script("/ia/consulta-sequencial", {{200, R"({"sequencial":7})", false}});
    cliente.ChamaConsultaSequencial("rest-1", "sequenceNr=12&sideNr=2&slaughterDt=2024-05-10");
    EXPECT_EQ(cliente.MSGRetorno, R"({"sequencial":7})");
    const auto consulta = service.requests("/ia/consulta-sequencial");
    ASSERT_EQ(consulta.size(), 1);
    EXPECT_EQ(consulta[0].method, "GET");
    // The query string is appended to the path of a GET, with the token as a Bearer header.
    EXPECT_EQ(consulta[0].target, "/ia/consulta-sequencial?sequenceNr=12&sideNr=2&slaughterDt=2024-05-10");
    EXPECT_EQ(consulta[0].header("Authorization"), "Bearer rest-1");

    struct Case {
        QByteArray path;
        Reply reply;
        const char* error;
    };
    // Failures are worded as "Código: N Mensagem: X", with "Erro desconhecido" when the body gives
    // no message. The authentication form keeps a second blank before it.
    const Case cases[] = {
        {"/auth/get-token", {401, u8(R"({"message":"Usuário inválido"})").toUtf8(), false},
         "Autenticação falhou. Código: 401 Mensagem: Usuário inválido"},
        {"/auth/get-token", {403, {}, false}, "Autenticação falhou. Código: 403 Mensagem:  Erro desconhecido"},
        {"/ia/consulta-sequencial", {404, R"({"message":"sem dados"})", false},
         "O Serviço (/ia/consulta-sequencial) falhou. Código: 404 Mensagem: sem dados"},
        {"/ia/consulta-sequencial", {500, {}, false},
         "O Serviço (/ia/consulta-sequencial) falhou. Código: 500 Mensagem: Erro desconhecido"},
    };
    for (const auto& c : cases) {
        service.script(c.path, {c.reply});
        try {
            // The path decides which call the scripted reply answers.
            if (c.path == "/auth/get-token")
                cliente.AutenticacaoExceptionEcoTraceMETODO_IA();
            else
                cliente.ChamaConsultaSequencial("rest-1", "x=1");
            // Reaching this line means the call did not throw.
            ADD_FAILURE() << c.error;
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.message(), u8(c.error));
        }
    }
}

TEST_F(ServiceClient, AFailedScaleSaysSoBeforeTheError) {
    // Resource 12 is pointed at the fake so the scale call reaches it.
    lib.runSql("UPDATE ZELTA_MAT.INTEGRACAO_RECURSO SET STORED_PROCEDURE = '" + service.baseUrl() +
               "/Ecotrace/EscalaAbate' WHERE ID_INTEGRACAO_RECURSO = 12");
    service.script("/Ecotrace/EscalaAbate", {Reply::serverError(R"({"error":"x"})")});
    try {
        cliente.ChamaEscalaAbate("t", "{}");
        ADD_FAILURE() << "no exception";
    } catch (const core::Exception& e) {
        // A fixed sentence, a carriage return, then the service's error text.
        EXPECT_EQ(e.message(), u8("Não foi possível fechar a Escala de Abate porque houve falha na comunicação! "
                                  "Por favor, contacte o Setor de TI!\rx"));
    }
    EXPECT_EQ(service.requests("/Ecotrace/EscalaAbate").value(0).method, "POST");
}

// The control point's call: the record's row of its correlation statement,
// the identifier of the lot and sequence, the client's correlation.
TEST_F(ServiceClient, CorrelationOfTheRecordJustInserted) {
    data::Query correlacao(Global_Library->DBXConnection);
    // The record's id and two lot placeholders; the client binds all three from the arguments.
    correlacao.SQL = {"SELECT * FROM ZELTA_PEC.TESTE_CORRELACAO ",
                      " WHERE ID = :id_registro_abate AND :id_lote_abate_1 = :id_lote_abate_2 "};
    // With these arguments the statement finds the first row, whose lot and sequence form the
    // logged identifier.
    EnviaCorrelacionamentoRegistroAbate(Global_Library->DBXConnection, correlacao, core::Variant(1.0),
                                        core::Variant(7.0), core::Variant(1.0));
    ASSERT_EQ(service.requests(kCorrelacaoPath).size(), 1);
    EXPECT_EQ(service.requests(kCorrelacaoPath)[0].body, kCorrelacao);
    EXPECT_EQ(logRows().back().identificador, u8("Lote 345-2 - Sequêncial 12"));

    // no row: empty texts, zeros and a null date are sent
    EnviaCorrelacionamentoRegistroAbate(Global_Library->DBXConnection, correlacao, core::Variant(1.0),
                                        core::Variant(7.0), core::Variant(99.0));
    EXPECT_EQ(logRows().back().identificador, u8("Lote  - Sequêncial 0"));
    // Without a row, strings go out empty, numbers as 0 and the date as null.
    EXPECT_EQ(service.requests(kCorrelacaoPath).back().body,
              R"({"v_dt_abate":null,"v_forn_cpf_cnpj":"","v_forn_ie":"","v_forn_nfes":"","v_nr_lote_abate":"",)"
              R"("v_nr_sequencial":0,"v_nr_sequencial_final":0,"v_nr_escala_abate":0})");

    // One failure reply suffices here because the fake repeats its last scripted reply.
    service.script(kCorrelacaoPath, {Reply::serverError(R"({"error":"e"})")});
    try {
        EnviaCorrelacionamentoRegistroAbate(Global_Library->DBXConnection, correlacao, core::Variant(1.0),
                                            core::Variant(7.0), core::Variant(1.0));
        ADD_FAILURE() << "no exception";
    } catch (const core::Exception& e) {
        // The failure reaches this call's caller as an exception with the service's error text.
        EXPECT_EQ(e.message(), "e");
    }
}

// The log rows are written on the caller's connection inside its open
// transaction; the host's log routine keeps them when the caller rolls back.
TEST_F(ServiceClient, LogRowsOutliveTheCallersRollback) {
    service.script(kCorrelacaoPath, {Reply::serverError(R"({"error":"e"})")});
    data::Connection& conexao = Global_Library->DBXConnection;
    // The correlation runs inside the caller's open transaction.
    conexao.StartTransaction();
    EXPECT_EQ(correlationError(), "e");
    // A failed correlation leaves the caller's transaction open for it to end.
    EXPECT_TRUE(conexao.InTransaction());
    conexao.Rollback();
    // Rolling back leaves all three failure rows in place.
    EXPECT_EQ(logRows().size(), 3u);
}

// Logging never fails the operation; a row the log refuses is said in the
// station's notification file, with the animal and the outcome it would have held.
TEST_F(ServiceClient, ALogRowThatCannotBeWrittenIsToldInTheNotificationFile) {
    // Notification files go under LogPDV in the fixture's folder; the guard undoes this even when
    // an assertion returns early.
    setSaveLogFolder(lib.dir.path());
    const auto restore = qScopeGuard([] { setSaveLogFolder({}); });
    const QDir logs(lib.dir.file("LogPDV"));
    // Two successes, one for each call below.
    service.script(kCorrelacaoPath, {Reply::success(), Reply::success()});

    EXPECT_TRUE(cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(&dataset));
    EXPECT_EQ(logRows().size(), 1u);
    // A row that was written produces no notification.
    EXPECT_TRUE(logs.entryList({"Notificacoes_*.txt"}).isEmpty()) << "a written row is no notification";

    sqlite3* log = nullptr;
    // The integration log lives in its own SQLite file beside the host database, opened here
    // directly.
    ASSERT_EQ(sqlite3_open(hostdb::integrationLogPath(lib.databasePath()).toUtf8().constData(), &log), SQLITE_OK);
    // A trigger that aborts every insert into the log table mimics a full disk.
    const int rc = sqlite3_exec(log,
                                "CREATE TRIGGER LOG_CHEIO BEFORE INSERT ON ZELTA_MAT__INTEGRACAO_LOG "
                                "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END",
                                nullptr, nullptr, nullptr);
    sqlite3_close(log);
    ASSERT_EQ(rc, SQLITE_OK);

    // The call still succeeds although its row cannot be written.
    EXPECT_TRUE(cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(&dataset));
    // Still one row: the refused insert added nothing.
    EXPECT_EQ(logRows().size(), 1u);
    const QStringList arquivos = logs.entryList({"Notificacoes_*.txt"});
    // One notification file holds the line for the lost row.
    ASSERT_EQ(arquivos.size(), 1);
    QFile arquivo(logs.filePath(arquivos[0]));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString linhas = QString::fromLatin1(arquivo.readAll());
    // the file is in the station's code page, which reads these accents as Latin-1 does
    EXPECT_TRUE(
        linhas.contains(u8("Falha ao gravar o log de integração ECOTRACE (Lote 345-2 - Sequencial 12 - Executada): ")))
        << linhas.toStdString();
    // The line carries the database's own error text.
    EXPECT_TRUE(linhas.contains("database or disk is full")) << linhas.toStdString();
    // The notification gets the same secrecy as the log rows.
    EXPECT_FALSE(linhas.contains(kSenha));
}

}  // namespace

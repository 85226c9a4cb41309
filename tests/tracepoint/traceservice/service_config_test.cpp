/*
 * Tests how the service configuration is read back from the database. SeparaHostPorta splits a
 * base URL into host and port text, TFMXAutenticacao reads the company's and the API's
 * credentials, and TFMXRecursosAPI looks up a URL for each resource. The fixture loads one SQL
 * script and connects as company 1 before each test, then clears the statement log, so log
 * assertions see only the test's own statements. Both classes pick the API row by upper-cased name
 * when the id is 0 and by id otherwise. ULTIMOIDINTEGRACAO holds the id of the last resource row
 * found, or 0 when none matched.
 */
#include "platform/core/exception.h"
#include "platform/data/statement_log.h"
#include "support/library_fixture.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/traceservice/UFMXAutenticacao.h"
#include "tracepoint/traceservice/UFMXRecursosAPI.h"

#include <gtest/gtest.h>

namespace {

// One expected split: the URL passed in and the host and port texts SeparaHostPorta must return.
struct UrlCase {
    const char* url;
    const char* host;
    const char* porta;
};

TEST(ServiceUrl, SplitIntoHostAndPort) {
    const UrlCase cases[] = {
        {"http://host:8080", "host", "8080"},
        {"https://host:8443", "host", "8443"},
        {"http://host:8080/services", "host", "8080/servi"},  // at most 10 characters after the colon
        {"http://host:8080/", "host", "8080/"},
        {"https://host/api", "host/api", ""},
        {"https://host", "host", ""},
        {"http://host/", "host/", ""},
        {"host:80", "ost", "80"},  // without "//" the text starts at its second character
        {"", "", ""},
        {"http://user:pw@host", "user", "pw@host"},
    };
    // Each URL is streamed into the failure message so a failing case names itself.
    for (const auto& c : cases) {
        const THostPorta partes = SeparaHostPorta(c.url);
        EXPECT_EQ(partes.HOST, c.host) << c.url;
        EXPECT_EQ(partes.PORTA, c.porta) << c.url;
    }
}

class ServiceConfig : public ::testing::Test {
protected:
    // The log is cleared after connecting, so the statements of the connection itself never reach
    // ApiNameIsBoundNotPasted's scan.
    void SetUp() override {
        lib.connect("1");
        data::StatementLog::instance().clear();
    }
    // The library's single connection; the credentials keep this same pointer in SQLCONNECTION.
    data::Connection* conexao() { return &Global_Library->DBXConnection; }

    testsupport::LibraryFixture lib{{"tests/tracepoint/traceservice/fixtures/service_config.sql"}};
};

TEST_F(ServiceConfig, CredentialsOfEachCompany) {
    const TFMXAutenticacao matriz(conexao(), 1, "ECOTRACE", 0);
    EXPECT_EQ(matriz.CNPJ, "12345678000190");
    EXPECT_EQ(matriz.EMAIL, "op@host.test");
    EXPECT_EQ(matriz.SENHA, "Senha-Secreta-42");
    EXPECT_EQ(matriz.BASEURL, "http://127.0.0.1:1");
    EXPECT_EQ(matriz.HOST, "127.0.0.1");
    EXPECT_EQ(matriz.PORTA, "1");
    EXPECT_EQ(matriz.SQLCONNECTION, conexao());

    EXPECT_EQ(TFMXAutenticacao(conexao(), 2, "ECOTRACE", 0).CNPJ, "98765432000271");
    // Company 3 and the unknown company 99 both give an empty CNPJ, and the API fields are still
    // filled.
    EXPECT_EQ(TFMXAutenticacao(conexao(), 3, "ECOTRACE", 0).CNPJ, "");
    const TFMXAutenticacao semEmpresa(conexao(), 99, "ECOTRACE", 0);
    EXPECT_EQ(semEmpresa.CNPJ, "");
    EXPECT_EQ(semEmpresa.EMAIL, "op@host.test");  // the API row does not depend on the company
}

TEST_F(ServiceConfig, ApiRowByUpperCaseNameOrById) {
    // id 0: the stored name upper-cased against the name as given
    const TFMXAutenticacao porNome(conexao(), 1, "OUTRA API", 0);
    EXPECT_EQ(porNome.EMAIL, "outra@host.test");
    EXPECT_EQ(porNome.HOST, "outra.example");
    EXPECT_EQ(porNome.PORTA, "8443/api");
    // Only the stored name is upper-cased before an exact match, so a mixed-case argument finds no
    // row.
    EXPECT_EQ(TFMXAutenticacao(conexao(), 1, "Outra Api", 0).EMAIL, "");

    // any other id finds that row whatever the name says
    const TFMXAutenticacao porId(conexao(), 1, "ECOTRACE", 5);
    EXPECT_EQ(porId.EMAIL, "outra@host.test");
    EXPECT_EQ(porId.BASEURL, "https://outra.example:8443/api");

    // A name with no row and an id with no row both leave every API field empty, while the
    // company's CNPJ is still read because the two lookups are independent.
    for (const auto& ausente : {TFMXAutenticacao(conexao(), 1, "NENHUMA", 0), TFMXAutenticacao(conexao(), 1, "", 77)}) {
        EXPECT_EQ(ausente.EMAIL, "");
        EXPECT_EQ(ausente.SENHA, "");
        EXPECT_EQ(ausente.BASEURL, "");
        EXPECT_EQ(ausente.HOST, "");
        EXPECT_EQ(ausente.PORTA, "");
        EXPECT_EQ(ausente.CNPJ, "12345678000190");
    }
}

TEST_F(ServiceConfig, ApiNameIsBoundNotPasted) {
    // A quoted predicate that would match every row if pasted into the SQL; as a bound value it
    // matches no API name.
    const QString hostil = "X' OR '1'='1";
    const TFMXAutenticacao autenticacao(conexao(), 1, hostil, 0);
    EXPECT_EQ(autenticacao.EMAIL, "");
    TFMXRecursosAPI recursos(conexao(), hostil, 0);
    // No resource matches the hostile name, so the lookup throws and the id stays 0.
    EXPECT_THROW(recursos.EnviaCorrelacionamentoAbate(), core::Exception);
    EXPECT_EQ(recursos.ULTIMOIDINTEGRACAO, 0);
    // No logged SQL text holds the injected predicate, which shows the name travelled as a bind.
    for (const auto& entry : data::StatementLog::instance().entries()) {
        EXPECT_FALSE(entry.sql.contains("OR '1'")) << entry.sql.toStdString();
        // and the password that the credentials read is nowhere in the log
        EXPECT_FALSE(entry.sql.contains("Senha-Secreta-42"));
        for (const auto& bind : entry.binds) EXPECT_NE(bind.value.toString(), "Senha-Secreta-42");
    }
}

TEST_F(ServiceConfig, ResourceLookup) {
    TFMXRecursosAPI recursos(conexao(), "ecotrace", 0);  // the API's name in any case
    // Before any resource is asked for, the id is 0.
    EXPECT_EQ(recursos.ULTIMOIDINTEGRACAO, 0);
    EXPECT_TRUE(recursos.IsDBX());
    EXPECT_EQ(recursos.NOMEAPI, "ecotrace");
    // The URL is the API's base URL joined to the resource's address, and ULTIMOIDINTEGRACAO takes
    // the matched row's id, 11 here.
    EXPECT_EQ(recursos.EnviaCorrelacionamentoAbate(), "http://127.0.0.1:1/Ecotrace/EnviaCorrelacionamentoAbate");
    EXPECT_EQ(recursos.ULTIMOIDINTEGRACAO, 11);
    // the operation's name differs from the resource's
    EXPECT_EQ(recursos.ConsultaSequencialIA(), "/ia/consulta-sequencial");
    EXPECT_EQ(recursos.ULTIMOIDINTEGRACAO, 13);

    // a blank address: the row's id stays for the log
    try {
        recursos.EscalaAbate();
        FAIL() << "no exception";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("EscalaAbate , Recurso não encontrado/não cadastrado"));
    }
    // A row that exists with a blank address keeps its id, 12, even though the call throws.
    EXPECT_EQ(recursos.ULTIMOIDINTEGRACAO, 12);

    // not registered for this API (it is for API 5)
    try {
        recursos.AtualizaPeso();
        FAIL() << "no exception";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("AtualizaPeso , Recurso não encontrado/não cadastrado"));
    }
    // No row matched, so the id goes back to 0 instead of keeping 12 from the call before.
    EXPECT_EQ(recursos.ULTIMOIDINTEGRACAO, 0);
    // the lookup is closed after a failure and runs again
    EXPECT_EQ(recursos.EnviaCorrelacionamentoAbate(), "http://127.0.0.1:1/Ecotrace/EnviaCorrelacionamentoAbate");
}

TEST_F(ServiceConfig, ResourcesOfAnApiById) {
    TFMXRecursosAPI porId(conexao(), "ECOTRACE", 5);  // the id wins over the name
    EXPECT_EQ(porId.EnviaCorrelacionamentoAbate(), "https://outra.example:8443/api/correlacao");
    // 51 is API 5's row for this resource, not API 1's row 11.
    EXPECT_EQ(porId.ULTIMOIDINTEGRACAO, 51);
    EXPECT_EQ(porId.AtualizaPeso(), "https://outra.example:8443/api/peso");

    // An unknown name with id 0 and an unknown id 77 both find no resource and throw.
    TFMXRecursosAPI semApi(conexao(), "NENHUMA", 0);
    EXPECT_THROW(semApi.EnviaCorrelacionamentoAbate(), core::Exception);
    TFMXRecursosAPI idAusente(conexao(), "ECOTRACE", 77);
    EXPECT_THROW(idAusente.EnviaCorrelacionamentoAbate(), core::Exception);
    EXPECT_EQ(idAusente.ULTIMOIDINTEGRACAO, 0);
}

}  // namespace

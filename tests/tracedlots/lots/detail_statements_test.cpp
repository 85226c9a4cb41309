// The detail screen's statements on the rows of fixtures/detail_statements.sql.

#include "support/host_session.h"

#include "hostdb/script.h"
#include "platform/core/exception.h"
#include "platform/data/query.h"
#include "tracedlots/lots/U_LotesRastreadosD7Detalhe_Sql.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace lotesrastreados;
using testsupport::HostSession;

// The fixture script runs on the engine before host.sync(), and each test opens its own query on
// the "Data_Base" connection.
struct Detalhe : ::testing::Test {
    void SetUp() override {
        hostdb::runScript(host.engine(),
                          testsupport::sourcePath("tests/tracedlots/lots/fixtures/detail_statements.sql"));
        host.sync();
    }
    HostSession host;
};

TEST_F(Detalhe, LotsOfTheDayForTheReceiptAndTheOneOfThePermit) {
    // The server date's fractional part is the time. floor keeps the day and + 1 gives the next
    // day, so a server value of 45366.6 becomes 45367.
    const core::TDateTime amanha = std::floor(DataServidor()) + 1;
    data::Query q;
    q.SetDatabaseName("Data_Base");
    q.SQL = SqlLoteAbate();
    struct Case { const char* nome; int recebimento; long long gta; std::vector<int> lotes; int qtde; };
    const Case cases[] = {
        {"one lot for the receipt", 208, 0, {406}, 1},
        {"two lots, neither tied yet", 209, 0, {407, 408}, 2},
        {"the permit's own lot comes once", 209, 8, {407, 408}, 2},
        {"a receipt of another day", 201, 0, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nome);
        // The query is closed before each parameter change, so Open runs it again with the new
        // values.
        q.Close();
        q.ParamByName("ID_RECEBIMENTO_GADO").SetAsInteger(c.recebimento);
        q.ParamByName("DATA_ABATE").SetAsDateTime(amanha);
        // ID_GTA 0 ties no permit. In the third case permit 8's own lot is 407 or 408, and the
        // expected list still holds each lot once.
        q.ParamByName("ID_GTA").SetAsInteger(c.gta);
        q.Open();
        std::vector<int> lotes;
        for (q.First(); !q.Eof(); q.Next()) lotes.push_back(int(q.FieldByName("ID_LOTE_ABATE").AsInteger()));
        EXPECT_EQ(lotes, c.lotes);
        // QTDE_LOTES is read from the first row only, and the empty case skips it.
        if (!q.IsEmpty()) {
            q.First();
            EXPECT_EQ(q.FieldByName("QTDE_LOTES").AsInteger(), c.qtde);
        }
    }
    q.Close();
    q.ParamByName("ID_RECEBIMENTO_GADO").SetAsInteger(208);
    q.ParamByName("DATA_ABATE").SetAsDateTime(amanha);
    q.ParamByName("ID_GTA").SetAsInteger(0);
    q.Open();
    EXPECT_EQ(q.FieldByName("TOTAL_ANIMAIS").AsInteger(), 24);  // both receipts of lot 406
}

TEST_F(Detalhe, InvoiceSearchListsTheOrdersInvoicesAndWritesTheOrderAsAWholeNumber) {
    data::Query q;
    q.SetDatabaseName("Data_Base");
    q.SQL = {SqlPesquisaNotaFiscal(105.0)};
    // A double argument of 105.0 must be written as "105", with no decimal part.
    EXPECT_TRUE(q.SQL.Text().trimmed().endsWith("= 105"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("Quantidade Cabeças").AsInteger(), 16);
    // 4000000000 is beyond a 32-bit int and is still written whole.
    EXPECT_TRUE(SqlPesquisaNotaFiscal(core::Variant(4000000000LL)).endsWith("= 4000000000"));
    // Null, fractional and text arguments each throw instead of producing SQL.
    for (const core::Variant& bad : {core::Variant::Null(), core::Variant(1.5), core::Variant("1 OR 1=1")})
        EXPECT_THROW(SqlPesquisaNotaFiscal(bad), std::exception) << bad.toString().toStdString();
}

TEST_F(Detalhe, InvoiceOriginOnlyWithinTheOrder) {
    data::Query q;
    q.SetDatabaseName("Data_Base");
    q.SQL = SqlNotaFiscal();
    // Invoice 9014 is found only together with order 105; invoice 1234 with the same order gives
    // no row.
    q.ParamByName("NOTA").SetAsFloat(9014);
    q.ParamByName("ORDEM").SetAsFloat(105);
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    EXPECT_EQ(q.FieldByName("ID_NOTA_FISCAL_PRODUTOR").AsInteger(), 508);
    EXPECT_EQ(q.FieldByName("CIDADE").AsString(), "RONDONOPOLIS");
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "MARIA APARECIDA SOUZA");
    q.Close();
    q.ParamByName("NOTA").SetAsFloat(1234);  // order 101's
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
}

TEST(Serie, LettersOnly) {
    // Letters of A to Z in either case are accepted. '@' and '[' sit just before 'A' and just
    // after 'Z' in ASCII, and are refused along with digits, space, backspace and Ç.
    for (QChar c : QString("AZaz")) EXPECT_TRUE(AceitaCaractereSerie(c)) << int(c.unicode());
    for (QChar c : {QChar('1'), QChar(' '), QChar('\b'), QChar(0xC7) /* Ç */, QChar('@'), QChar('[')})
        EXPECT_FALSE(AceitaCaractereSerie(c)) << int(c.unicode());
}

}  // namespace

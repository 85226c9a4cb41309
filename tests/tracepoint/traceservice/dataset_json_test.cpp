/*
 * Tests conversion of the current record of an open query into a JSON object that follows a
 * mapping, and of a whole dataset into a JSON array. Each test gets a new database file in its own
 * temporary directory. `SetUp` runs the fixture script on that database one statement at a time.
 * The `open` helper binds a query to the fixture's connection before opening it. The `json` helper
 * converts the current record with a given mapping. The tests cover rows with values and with
 * nulls, empty and null datasets, number forms per field kind, an invoice array appended as the
 * last member, and mapping entries that have no column.
 */
#include "hostdb/hostdb.h"
#include "hostdb/script.h"
#include "platform/core/exception.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "support/temp_dir.h"
#include "tracepoint/traceservice/DataSetParaJSON.h"
#include "tracepoint/traceservice/UMapeamentoDadosParaJSON.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// A fresh substitute database with the rows of fixtures/json_rows.sql.
class DataSetJSON : public ::testing::Test {
protected:
    // Order matters here: the database must exist and the connection must be open before any
    // script statement can run. The script is split into single statements, and each one runs
    // through its own query on that connection.
    void SetUp() override {
        const auto created = hostdb::createDatabase(dir.file("zelta.db"));
        connection.DatabaseName = created.databasePath;
        connection.UserName = "TESTE";
        connection.Open();
        const QString script =
            hostdb::readScript(testsupport::sourcePath("tests/tracepoint/traceservice/fixtures/json_rows.sql"));
        for (const QString& statement : hostdb::splitStatements(script)) {
            data::Query q(connection);
            q.SQL = {statement};
            q.ExecSQL();
        }
    }

    // `SetConnection` must come before `Open`, so that the query reads the database that `SetUp`
    // filled.
    void open(data::Query& q, const QString& sql) {
        q.SetConnection(&connection);
        q.SQL = {sql};
        q.Open();
    }

    // Converts only the record at the query's current position and returns it as a standard
    // string, so `EXPECT_EQ` can compare it with raw literals.
    std::string json(data::Query& q, const TMapeamento& map) { return DataSetParaJSON(&q, map).toStdString(); }

    // Members are destroyed in reverse declaration order, so `connection` is destroyed before
    // `dir` removes the database file.
    testsupport::TempDir dir;
    data::Connection connection;
};

}  // namespace

TEST_F(DataSetJSON, CorrelationObjectOfTheCurrentRecord) {
    data::Query q;
    open(q, "SELECT * FROM ZELTA_PEC.TESTE_CORRELACAO ORDER BY ID");
    EXPECT_EQ(json(q, MapCorrelacionamento),
              R"({"v_dt_abate":"2024-05-10","v_forn_cpf_cnpj":"12345678000190","v_forn_ie":"ISENTO",)"
              R"("v_forn_nfes":"1001\u002C\u00201002","v_nr_lote_abate":"345-2","v_nr_sequencial":12,)"
              R"("v_nr_sequencial_final":40,"v_nr_escala_abate":2})");

    // Converting does not move the cursor: after one `Next` the query is still on record 2 once
    // the JSON is built.
    q.Next();
    const QString second = DataSetParaJSON(&q, MapCorrelacionamento);
    EXPECT_EQ(second.toStdString(),
              R"({"v_dt_abate":"2024-05-11","v_forn_cpf_cnpj":"98765432100","v_forn_ie":"123/456-7",)"
              R"("v_forn_nfes":"Nota\u0020\"\u00FAnica\"\u0020\u003Ca/b\u003E","v_nr_lote_abate":"346-1",)"
              R"("v_nr_sequencial":1,"v_nr_sequencial_final":1,"v_nr_escala_abate":3})");
    EXPECT_EQ(q.RecNo(), 2);  // the position does not change

    // what the service reads back
    const QJsonObject back = QJsonDocument::fromJson(second.toUtf8()).object();
    EXPECT_EQ(back.value("v_forn_nfes").toString(), QString::fromUtf16(u"Nota \"única\" <a/b>"));
    EXPECT_EQ(back.value("v_nr_escala_abate").toInt(), 3);

    // On the third row, null columns give null for the date, empty strings for text and 0 for
    // numbers.
    q.Next();
    EXPECT_EQ(json(q, MapCorrelacionamento),
              R"({"v_dt_abate":null,"v_forn_cpf_cnpj":"","v_forn_ie":"","v_forn_nfes":"","v_nr_lote_abate":"",)"
              R"("v_nr_sequencial":0,"v_nr_sequencial_final":0,"v_nr_escala_abate":0})");
}

// An open query with no rows gives the same all-default object as a row of nulls, and its array
// form is "[]". A null dataset pointer gives an empty string in both forms.
TEST_F(DataSetJSON, OpenDatasetWithoutRowsAndNoDataset) {
    data::Query q;
    open(q, "SELECT * FROM ZELTA_PEC.TESTE_CORRELACAO WHERE ID = 99");
    EXPECT_EQ(json(q, MapCorrelacionamento),
              R"({"v_dt_abate":null,"v_forn_cpf_cnpj":"","v_forn_ie":"","v_forn_nfes":"","v_nr_lote_abate":"",)"
              R"("v_nr_sequencial":0,"v_nr_sequencial_final":0,"v_nr_escala_abate":0})");
    EXPECT_EQ(DataSetParaJSONArray(&q, MapCorrelacionamento), "[]");
    EXPECT_EQ(DataSetParaJSON(nullptr, MapCorrelacionamento), "");
    EXPECT_EQ(DataSetParaJSONArray(nullptr, MapNotaFiscal), "");
}

// `MapAtualizaPeso` writes the sequence and band as numbers and the weight as a two-decimal
// string. `MapCancelaPeso` asks for a lot column that this row lacks.
TEST_F(DataSetJSON, NumberFormsFollowTheFieldKinds) {
    data::Query q;
    open(q, "SELECT * FROM ZELTA_PEC.TESTE_PESO");
    EXPECT_EQ(json(q, MapAtualizaPeso),
              R"({"in_dt_abate":"2024-05-10","in_nr_sequencial":12,"in_nr_banda":1,"in_peso":"245.50"})");
    // the lot column is missing from this row: an empty text
    EXPECT_EQ(json(q, MapCancelaPeso),
              R"({"in_dt_abate":"2024-05-10","in_nr_sequencial":12,"in_nr_banda":1,"in_nr_lote_abate":""})");

    using T = TJSONTipoCampo;
    // Each entry gives a dataset column, a JSON key and a kind, and one column may feed several
    // keys. `FALTA` is not in the result set. As `tpNumeric` it gives 0, while the null but
    // present `VAZIO` gives "0.00".
    const TMapeamento numeros = {
        {"sequencia", "int5", T::tpNumeric},  // NUMBER(5): a 32-bit field, a JSON number
        {"CARCACA", "int2", T::tpNumeric},    // NUMBER(2)
        {"CODIGO", "bcd10", T::tpNumeric},    // NUMBER(10): BCD, a two-decimal text
        {"PESO", "dec", T::tpNumeric},
        {"FATOR", "float", T::tpNumeric},
        {"VAZIO", "null", T::tpNumeric},
        {"PESO", "money", T::tpMoney},
        {"FALTA", "absent", T::tpNumeric},
        {"FALTA", "absentBool", T::tpBoolean},
        {"PESO", "asInteger", T::tpInteger},
    };
    // The `tpMoney` entry produces no member at all. `tpInteger` turns 245.50 into 246, so it
    // rounds instead of truncating.
    EXPECT_EQ(json(q, numeros),
              R"({"int5":12,"int2":1,"bcd10":"3.00","dec":"245.50","float":"12.50","null":"0.00",)"
              R"("absent":0,"absentBool":false,"asInteger":246})");
}

// The cursor is moved to `Last` first, yet the array still holds both rows in `ORDEM` order. So
// the array form walks the dataset from the start and leaves it at `Eof`.
TEST_F(DataSetJSON, InvoicesAsAnArrayAndAsTheLastMember) {
    data::Query notas;
    open(notas, "SELECT * FROM ZELTA_PEC.TESTE_NOTA ORDER BY ORDEM");
    notas.Last();
    const QString array = DataSetParaJSONArray(&notas, MapNotaFiscal);
    EXPECT_EQ(array.toStdString(),
              R"([{"chave":"35240512345678000190550010000010011000010010","numero":"1001","serie":"1"},)"
              R"({"chave":"35240512345678000190550010000010021000010020","numero":"1002","serie":"A\u00202"}])");
    EXPECT_TRUE(notas.Eof());

    data::Query q;
    open(q, "SELECT * FROM ZELTA_PEC.TESTE_CORRELACAO WHERE ID = 1");
    // With the flag set, the given array text is added after the mapped members under the key
    // `notas_fiscais`.
    const QString withInvoices = DataSetParaJSON(&q, MapCorrelacionamento, true, array);
    EXPECT_TRUE(withInvoices.endsWith(",\"v_nr_escala_abate\":2,\"notas_fiscais\":" + array + "}"))
        << withInvoices.toStdString();
    // a blank-laden array text is written back in the service's form
    EXPECT_TRUE(DataSetParaJSON(&q, MapCorrelacionamento, true, " [ 1 , \"a b\" ] ")
                    .endsWith("\"notas_fiscais\":[1,\"a\\u0020b\"]}"));
    // Empty text, an object, a truncated array and text that is not JSON each raise
    // `core::Exception`. The appended text has to parse as a JSON array.
    for (const char* bad : {"", "{}", "[1,", "x"})
        EXPECT_THROW(DataSetParaJSON(&q, MapCorrelacionamento, true, bad), core::Exception) << bad;
}

TEST_F(DataSetJSON, BlankColumnsOfTheScaleAlwaysGetTheMissingValue) {
    data::Query q;
    open(q, "SELECT ID, DATA_ABATE FROM ZELTA_PEC.TESTE_CORRELACAO WHERE ID = 1");
    // Only `ID` and `DATA_ABATE` are selected, so most mapped columns are absent from the row.
    const TJSONValue escala = ParseJSON(DataSetParaJSON(&q, MapEscalaAbate));
    // All 36 mapping entries still produce members, in mapping order. Entries whose dataset column
    // is blank get the missing value for their kind: an empty string for text and null for the
    // date.
    ASSERT_EQ(escala.length(), 36);
    EXPECT_EQ(escala.key(0), "nr_op");
    EXPECT_EQ(escala.find("dt_abate")->asString(), "2024-05-10");
    EXPECT_EQ(escala.find("faz_num_lar_lau")->asString(), "");
    EXPECT_EQ(escala.find("faz_num_sisbov")->asString(), "");
    EXPECT_TRUE(escala.find("dt_alteracao_escala")->isNull());
    EXPECT_EQ(escala.find("qtde")->asInteger(), 0);
}

/*
 * Tests the JSON text layer. It checks `JSONQuote`'s escaping, how `TJSONValue` writes numbers,
 * booleans and null, object order, and the independence of copied values. It also checks that
 * `ParseJSON` reads its own output and foreign text and rejects malformed text with a positioned
 * message. Further tests cover `JSONMaskSecrets`, the value chosen by `ValorJSONDaColuna` for each
 * field kind and column state, and the size and endpoints of the mapping tables. The writer's
 * output is also fed to Qt's `QJsonDocument` to show that the escaped form stays standard JSON.
 */
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "tracepoint/traceservice/UDeDadosParaJSON.h"
#include "tracepoint/traceservice/UMapeamentoDadosParaJSON.h"
#include "tracepoint/traceservice/JSONTexto.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Quotes text built from a UTF-16 literal, so the expected escapes match exact code units.
QString quoted(const char16_t* text) { return JSONQuote(QString::fromUtf16(text)); }

// A column that reads like a dataset field over one value.
struct Coluna {
    // The single value this column serves. Each accessor below reads a null or empty value as 0,
    // false or a zero date, and the null cases rely on this.
    core::Variant v;
    QString AsString() const { return v.toString(); }
    std::int64_t AsInteger() const { return v.isNullOrEmpty() ? 0 : v.toInt64(); }
    double AsFloat() const { return v.isNullOrEmpty() ? 0 : v.toDouble(); }
    bool AsBoolean() const { return v.isNullOrEmpty() ? false : v.toBool(); }
    core::TDateTime AsDateTime() const { return v.isNullOrEmpty() ? 0 : v.toDateTime(); }
};

// A column kind that yields no value (`tpMoney`) prints as "<nothing>", so it can be compared like
// any other result.
std::string text(const std::optional<TJSONValue>& v) { return v ? v->toString().toStdString() : "<nothing>"; }

}  // namespace

TEST(JSONText, StringEscapes) {
    struct Case { const char16_t* in; const char* out; };
    const Case cases[] = {
        {u"", R"("")"},
        {u" ", R"("\u0020")"},
        {u"word /x", R"("word\u0020/x")"},
        {u"é", R"("\u00E9")"},
        {u"ã", R"("\u00E3")"},
        {u"ÿ", R"("\u00FF")"},
        {u"€", R"("\u20AC")"},
        {u"\U0001F600", R"("\uD83D\uDE00")"},
        {u"a\"b\\c", R"("a\"b\\c")"},
        {u"</tag>", R"("\u003C\/tag\u003E")"},
        {u"a/b", R"("a/b")"},
        {u":,+#%&;=?[]^`{|}~", R"("\u003A\u002C\u002B\u0023\u0025\u0026\u003B\u003D\u003F\u005B\u005D\u005E\u0060\u007B\u007C\u007D\u007E")"},
        {u"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {u"\u0001\u001F\u007F", R"("\u0001\u001F\u007F")"},
        {u"@!$'()*-._", R"("@!$'()*-._")"},
        {u"AZaz09", R"("AZaz09")"},
    };
    for (const auto& c : cases) EXPECT_EQ(quoted(c.in), c.out) << QString::fromUtf16(c.in).toStdString();
}

// Integers, including 64-bit values above 2^53, are written exactly as numbers. Doubles become
// quoted strings with two decimals. A true half rounds away from zero, so 0.125 gives "0.13", but
// 2.675 gives "2.67" because the stored double is just below it. A value that rounds to zero loses
// its sign, and NaN throws.
TEST(JSONText, NumberBooleanAndNullForms) {
    struct Case { TJSONValue value; const char* out; };
    const Case cases[] = {
        {TJSONValue(12), "12"},
        {TJSONValue(-7), "-7"},
        {TJSONValue(std::int64_t{9007199254740993}), "9007199254740993"},
        {TJSONValue(12.5), R"("12.50")"},
        {TJSONValue(1234.5), R"("1234.50")"},
        {TJSONValue(12.0), R"("12.00")"},
        {TJSONValue(-3.456), R"("-3.46")"},
        {TJSONValue(0.125), R"("0.13")"},    // a true half rounds away from zero
        {TJSONValue(-0.125), R"("-0.13")"},
        {TJSONValue(2.675), R"("2.67")"},    // the double lies just below 2.675
        {TJSONValue(-0.001), R"("0.00")"},   // no negative zero
        {TJSONValue(1e15), R"("1000000000000000.00")"},
        {TJSONValue(1234567.891), R"("1234567.89")"},
        {TJSONValue(true), "true"},
        {TJSONValue(false), "false"},
        {TJSONValue(), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.toString(), c.out) << c.out;
    EXPECT_THROW(JSONFloatText(std::numeric_limits<double>::quiet_NaN()), core::Exception);
}

// Putting an existing key replaces its value where it stands, so "b" stays first while its value
// becomes "2.50". Keys are escaped like strings.
TEST(JSONText, ObjectKeepsOrderAndReplacesInPlace) {
    TJSONValue o = TJSONValue::Object();
    o.put("b", 1);
    o.put("a c", "x y");
    o.put("z", TJSONValue());
    o.put("b", 2.5);
    TJSONValue a = TJSONValue::Array();
    a.append(1);
    a.append(TJSONValue::Object());
    o.put("list", a);
    EXPECT_EQ(o.toString(), R"({"b":"2.50","a\u0020c":"x\u0020y","z":null,"list":[1,{}]})");
    EXPECT_EQ(TJSONValue::Array().toString(), "[]");

    // a copy is a value of its own
    TJSONValue copy = o;
    copy.put("b", 3);
    EXPECT_EQ(o.find("b")->toString(), R"("2.50")");
    EXPECT_EQ(copy.find("b")->toString(), "3");
}

TEST(JSONText, QtReaderReadsWhatTheWriterWrote) {
    const QString samples[] = {
        QString::fromUtf16(u"Fazenda São João / 1ª"), "a\"b\\c</d>", "\t\r\n\b\f\x01\x7f",
        QString::fromUtf16(u"€ ÿ \U0001F600"), ":,+#%&;=?[]^`{|}~ ", ""};
    // Each sample serves as both key and value, so key escaping is read back through Qt as well.
    // The double comes back as the string "1234.50", not as a number.
    for (const QString& s : samples) {
        TJSONValue o = TJSONValue::Object();
        o.put(s, s);
        o.put("n", -42);
        o.put("f", 1234.5);
        o.put("b", true);
        o.put("z", TJSONValue());
        const QString written = o.toString();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(written.toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << written.toStdString();
        const QJsonObject back = doc.object();
        EXPECT_EQ(back.value(s).toString(), s) << written.toStdString();
        EXPECT_EQ(back.value("n").toInt(), -42);
        EXPECT_EQ(back.value("f").toString(), "1234.50");
        EXPECT_TRUE(back.value("b").toBool());
        EXPECT_TRUE(back.value("z").isNull());
        // and our own reader gives back the same text, member order included
        EXPECT_EQ(ParseJSON(written).toString(), written);
    }
}

// Whitespace is dropped, and the parsed value is written back in the writer's form: floats become
// two-decimal strings and spaces are escaped. "-0" reads as integer 0, while an exponent makes the
// value a Float even when it is whole.
TEST(JSONText, ReaderNormalisesForeignTextAndRefusesBadText) {
    EXPECT_EQ(ParseJSON(R"( { "z" : [ 1 , 2.5 , "a b" , true , null ] , "a" : { } } )").toString(),
              R"({"z":[1,"2.50","a\u0020b",true,null],"a":{}})");
    EXPECT_EQ(ParseJSON(R"("\u00e9\/")").asString(), QString::fromUtf16(u"é/"));
    EXPECT_EQ(ParseJSON("-0").asInteger(), 0);
    EXPECT_EQ(ParseJSON("1e2").kind(), TJSONValue::Kind::Float);
    const char* bad[] = {"", "{", "[1,]", "{\"a\"1}", "{a:1}", "'x'", "\"abc", "\"\\x\"", "\"\\u00G1\"",
                         "01", "1.", "tru", "[1] [2]", "{\"a\":1,}", "\"a\nb\"", "-"};
    // A `try`/`catch` is used here instead of `EXPECT_THROW`, so each rejection can also be
    // checked for the "JSON syntax error at position" prefix.
    for (const char* t : bad) {
        try {
            ParseJSON(t);
            ADD_FAILURE() << "accepted: " << t;
        } catch (const core::Exception& e) {
            EXPECT_TRUE(e.message().startsWith("JSON syntax error at position")) << e.message().toStdString();
        }
    }
}

// Masking edits the text where a secret stands and nowhere else, and leaves
// it JSON: the masked member's own contents go with it, a secret inside a
// number, a key or an escaped string is found, a text that is not JSON stays.
TEST(JSONText, MaskSecretsKeepsTheRestOfTheText) {
    // Members named in `nomes` have their whole value, object contents included, replaced by
    // "***". Each text in `segredos` is replaced wherever it appears inside a string, key or
    // number.
    const QStringList nomes = {"password", "token"};
    const QStringList segredos = {"2024", "a b"};
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {R"({"token":{"x":"2024"},"d":"2024-03-15"})", R"({"token":"***","d":"***-03-15"})"},
        {R"({ "n" : 12024 , "ok" : true })", R"({ "n" : "1***" , "ok" : true })"},
        {R"({"k2024":1,"v":"a\u0020b\nc"})", R"({"k***":1,"v":"***\u000Ac"})"},
        {R"(["x\"2024\\", "\u00e9 a b"])", R"(["x\"***\\", "é ***"])"},
        {R"({"a":"1\/2","b":[]})", R"({"a":"1\/2","b":[]})"},
        {R"({"password":"p"} trailing 2024)", R"({"password":"p"} trailing 2024)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JSONMaskSecrets(QString::fromUtf8(c.in), nomes, segredos), QString::fromUtf8(c.out)) << c.in;
    // Names match without regard to case, so "Token" is masked. Without a secret list, the "2024"
    // under "d" stays.
    EXPECT_EQ(JSONMaskSecrets(R"({"Token":"2024","d":"2024"})", nomes), R"({"Token":"***","d":"2024"})");
}

// The `inteiro32` flag decides the numeric form: with it a number or null is written as a JSON
// number, without it as a two-decimal string. `tpString` writes the field's text, and `tpDate`
// drops the time. A null or blank date gives null. `tpDateTime` adds milliseconds with escaped
// colons. `tpMoney` gives no value, so the member is left out.
TEST(ValueKinds, PresentNullAndAbsentColumns) {
    const core::TDateTime maio10 = core::encodeDate(2024, 5, 10);
    const core::TDateTime comHora = core::encodeDateTime(2024, 5, 10, 14, 3, 9, 45);
    using T = TJSONTipoCampo;
    struct Case { T tipo; core::Variant valor; bool inteiro32; const char* out; };
    const Case cases[] = {
        {T::tpString, "345-2", false, R"("345-2")"},
        {T::tpString, core::Variant::Null(), false, R"("")"},
        {T::tpString, 12.5, false, R"("12\u002C5")"},  // the field's text, decimal comma
        {T::tpNumeric, 12, true, "12"},
        {T::tpNumeric, 12.5, false, R"("12.50")"},
        {T::tpNumeric, core::Variant::currency(3), false, R"("3.00")"},   // a BCD field
        {T::tpNumeric, std::int64_t{7}, false, R"("7.00")"},              // a 64-bit field
        {T::tpNumeric, core::Variant::Null(), false, R"("0.00")"},
        {T::tpNumeric, core::Variant::Null(), true, "0"},
        {T::tpInteger, 40, true, "40"},
        {T::tpInteger, std::int64_t{12345678901}, false, "12345678901"},
        {T::tpInteger, core::Variant::Null(), true, "0"},
        {T::tpBoolean, true, false, "true"},
        {T::tpBoolean, core::Variant::Null(), false, "false"},
        {T::tpDate, core::Variant::dateTime(maio10), false, R"("2024-05-10")"},
        {T::tpDate, core::Variant::dateTime(comHora), false, R"("2024-05-10")"},
        {T::tpDate, core::Variant::Null(), false, "null"},
        {T::tpDate, "  ", false, "null"},
        {T::tpDateTime, core::Variant::dateTime(comHora), false, R"("2024-05-10T14\u003A03\u003A09.045")"},
        {T::tpDateTime, core::Variant::Null(), false, "null"},
        {T::tpMoney, 10.0, false, "<nothing>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(ValorJSONDaColuna(c.tipo, Coluna{c.valor}, c.inteiro32)), c.out)
            << static_cast<int>(c.tipo) << " " << c.valor.toString().toStdString();

    struct Absent { T tipo; const char* out; };
    // For an absent column each kind has a fixed value. `tpNumeric` gives the number 0 here,
    // whereas a present null without `inteiro32` gives "0.00".
    const Absent absent[] = {{T::tpString, R"("")"}, {T::tpNumeric, "0"}, {T::tpInteger, "0"},
                             {T::tpBoolean, "false"}, {T::tpDate, "null"}, {T::tpDateTime, "null"},
                             {T::tpMoney, "<nothing>"}};
    for (const auto& c : absent) EXPECT_EQ(text(ValorJSONDaColunaAusente(c.tipo)), c.out) << static_cast<int>(c.tipo);
}

// Each mapping table is pinned by its size and by the API keys of its first and last entries. A
// dataset column of a single space marks an entry with no column behind it, and the five such
// entries of `MapEscalaAbate` are listed in order.
TEST(MappingLists, SizesOrderAndBlankColumns) {
    struct Case { const TMapeamento* map; size_t size; const char* firstKey; const char* lastKey; };
    const Case cases[] = {
        {&MapEscalaAbate, 36, "nr_op", "id_monitoramento"},
        {&MapNotaFiscal, 3, "chave", "serie"},
        {&MapClassificacaoAbate, 23, "in_id_acabamento", "in_cod_barra_ind"},
        {&MapAtualizaPesoResgate, 5, "in_dt_abate", "in_nr_lote_abate"},
        {&MapAtualizaPeso, 4, "in_dt_abate", "in_peso"},
        {&MapCancelaPeso, 4, "in_dt_abate", "in_nr_lote_abate"},
        {&MapCorrelacionamento, 8, "v_dt_abate", "v_nr_escala_abate"},
        {&MapCodigoBarras, 4, "in_dt_abate", "in_nr_lado"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.map->size(), c.size) << c.firstKey;
        EXPECT_EQ(c.map->front().NomeColunaAPI, c.firstKey);
        EXPECT_EQ(c.map->back().NomeColunaAPI, c.lastKey);
    }
    QStringList blank;
    for (const auto& e : MapEscalaAbate)
        if (e.NomeColunaDataSet == " ") blank << e.NomeColunaAPI;
    EXPECT_EQ(blank, QStringList({"faz_num_lar_lau", "faz_num_licenca_ambiental", "faz_num_licenca_operacao",
                                  "faz_num_sisbov", "dt_alteracao_escala"}));
    // These checks use fixed positions, so reordering entries in a table breaks them even when
    // every key remains.
    EXPECT_EQ(MapEscalaAbate[34].TipoDoCampoJSON, TJSONTipoCampo::tpDate);
    EXPECT_EQ(MapClassificacaoAbate[5].TipoDoCampoJSON, TJSONTipoCampo::tpNumeric);
    EXPECT_EQ(MapAtualizaPeso[3].NomeColunaDataSet, "PESO");
}

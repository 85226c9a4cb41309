/*
 * Unit tests of the helpers behind ZPL label printing, with no database involved. PreencheEtiqueta
 * fills <<NAME>> placeholders from an ordered list of column/value pairs. HexParaUnicode decodes
 * the hexadecimal UTF-16LE text that <<UNICODE NAME>> placeholders take. CodigoResolucao and
 * EscolheModelo turn a station's resolution value into one of a layout's three templates, or into
 * a refusal, and TParametrosEtiquetaList finds parameters by name regardless of case. messageOf
 * turns a thrown core::Exception into its message, so refusals are compared as text.
 */
#include "platform/core/exception.h"
#include "tracepoint/labels/U_EtiquetaZPLD7.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using testing::HasSubstr;

namespace {

// Only core::Exception is caught; any other type leaves the test through the throw.
std::string messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const core::Exception& e) {
        return e.message().toStdString();
    }
    return "<no exception>";
}

}  // namespace

TEST(PreencheEtiqueta, FillsPlaceholdersColumnByColumn) {
    struct Case {
        const char* modelo;
        std::vector<TColunaEtiqueta> colunas;
        const char* etiqueta;
    };
    // Columns are applied in list order: an earlier column's value holding a later column's
    // placeholder gets filled by that later column, while the reverse order leaves it alone. A
    // value holding its own placeholder stays as it is. The UNICODE form decodes the value, while
    // the plain form of the same column inserts the digits unchanged.
    const Case cases[] = {
        {"^XA^FO50,50^FD<<LOTE>>^FS^XZ", {{"LOTE", "12"}}, "^XA^FO50,50^FD12^FS^XZ"},
        {"^FD<<LOTE>>^FS", {{"SEQ", "7"}}, "^FD<<LOTE>>^FS"},
        // the exact case finds the placeholder; once found, every case is replaced
        {"^FD<<lote>>^FS", {{"LOTE", "12"}}, "^FD<<lote>>^FS"},
        {"<<LOTE>>-<<lote>>-<<Lote>>", {{"LOTE", "12"}}, "12-12-12"},
        {"<<LOTE>>|<<LOTE>>|<<LOTE>>", {{"LOTE", "A"}}, "A|A|A"},
        {"<<<LOTE>>><<LOTE>", {{"LOTE", "1"}}, "<1><<LOTE>"},
        {"<<AÇÃO>>-<<ação>>-<<AÇAO>>", {{"AÇÃO", "x"}}, "x-x-<<AÇAO>>"},
        {"<<UNICODE NOME>>|<<unicode nome>>", {{"NOME", "4F00"}}, "O|O"},
        // Null reads as an empty text
        {"^FD<<CRACHA>>^FS", {{"CRACHA", ""}}, "^FD^FS"},
        {"<<NOMEX>> <<NOME>>", {{"NOME", "n"}}, "<<NOMEX>> n"},
        {"^FD<<PRODUTOR>>^FS", {{"PRODUTOR", "João Antônio Ça"}}, "^FDJoão Antônio Ça^FS"},
        // a value holding a later column's placeholder is filled by that column, not an earlier one's
        {"<<A>>", {{"A", "<<B>>"}, {"B", "b"}}, "b"},
        {"<<A>>", {{"B", "b"}, {"A", "<<B>>"}}, "<<B>>"},
        {"<<A>>", {{"A", "<<A>>"}}, "<<A>>"},
        // hexadecimal UTF-16LE
        {"^FD<<UNICODE NOME>>^FS", {{"NOME", "4F00C100"}}, "^FDOÁ^FS"},
        {"^FD<<UNICODE NOME>>^FS", {{"NOME", "4f00e100"}}, "^FDOá^FS"},
        {"^FD<<UNICODE NOME>>^FS", {{"NOME", "4F00C10"}}, "^FDO^FS"},
        {"^FD<<unicode NOME>>^FS", {{"NOME", "4F00"}}, "^FD<<unicode NOME>>^FS"},
        {"<<UNICODE NOME>>/<<unicode nome>>", {{"NOME", "4F00"}}, "O/O"},
        {"<<NOME>>|<<UNICODE NOME>>", {{"NOME", "4F00"}}, "4F00|O"},
        {"<<UNICODE NOME>>", {{"NOME", ""}}, ""},
        {"^XA\r\n^CI28\r\n^FD<<A>>^FS\r\n^XZ", {{"A", "1,5"}}, "^XA\r\n^CI28\r\n^FD1,5^FS\r\n^XZ"},
    };
    // Both sides are built from UTF-8, so accented placeholders and values compare as the same
    // QString text.
    for (const auto& c : cases)
        EXPECT_EQ(PreencheEtiqueta(QString::fromUtf8(c.modelo), c.colunas), QString::fromUtf8(c.etiqueta))
            << c.modelo;
}

TEST(HexParaUnicode, DecodesUtf16LeDigits) {
    struct Case { const char* hex; std::u16string texto; };
    // Each four hex digits are one UTF-16 unit and a shorter tail is dropped, so "4F" and "4F00C1"
    // lose their last partial unit; a surrogate pair decodes to a single character.
    const Case cases[] = {
        {"", u""},
        {"4F", u""},
        {"4F00", u"O"},
        {"4F00C100", u"OÁ"},
        {"4f00c100", u"OÁ"},
        {"4F00C10", u"O"},
        {"4F00C1", u"O"},
        {"3DD800DE", u"\U0001F600"},
        // decoding stops at the first pair that is not hexadecimal; the length stays
        {"4F00ZZ00C100", std::u16string(u"O\0\0", 3)},
        {"G100", std::u16string(u"\0", 1)},
    };
    for (const auto& c : cases) EXPECT_EQ(HexParaUnicode(c.hex), QString::fromStdU16String(c.texto)) << c.hex;
}

TEST(EscolheModelo, ResolutionCodeChoosesTheTemplateAsStored) {
    // No station row (nullopt) gives "1", while a row with a Null resolution gives "", which
    // EscolheModelo then refuses; numbers and text compare by their text, with 1.0 giving "1".
    EXPECT_EQ(CodigoResolucao(std::nullopt), "1");
    EXPECT_EQ(CodigoResolucao(core::Variant(2)), "2");
    EXPECT_EQ(CodigoResolucao(core::Variant("3")), "3");
    EXPECT_EQ(CodigoResolucao(core::Variant(1.0)), "1");
    EXPECT_EQ(CodigoResolucao(core::Variant::Null()), "");

    // The templates are returned exactly as stored, with their leading and trailing blanks and
    // line ends kept.
    const TLayoutEtiquetaZPL layout{"SELECT 1 A FROM DUAL", " ^XA^FD203^XZ\r\n", "^XA^FD300^XZ", "^XA^FD600^XZ "};
    EXPECT_EQ(EscolheModelo("1", layout, "17", "EST01"), " ^XA^FD203^XZ\r\n");
    EXPECT_EQ(EscolheModelo("2", layout, "17", "EST01"), "^XA^FD300^XZ");
    EXPECT_EQ(EscolheModelo("3", layout, "17", "EST01"), "^XA^FD600^XZ ");
    // only the chosen resolution's template must be filled
    EXPECT_EQ(EscolheModelo("2", {"SELECT 1 A FROM DUAL", "", "^XA^XZ", ""}, "17", "EST01"), "^XA^XZ");
}

TEST(EscolheModelo, BlankTemplateOrUnknownCodeIsRefused) {
    // A template of blanks, tabs or line ends alone counts as empty, and the message names the dpi
    // of the code that was chosen.
    const TLayoutEtiquetaZPL blank{"SELECT 1 A FROM DUAL", " \r\n ", "", "\t"};
    struct Case { const char* codigo; const char* mensagem; };
    const Case cases[] = {
        {"1", "O campo Código ZPL 203 dpi do Layout Etiqueta (17) está vazio. Por favor verifique."},
        {"2", "O campo Código ZPL 300 dpi do Layout Etiqueta (17) está vazio. Por favor verifique."},
        {"3", "O campo Código ZPL 600 dpi do Layout Etiqueta (17) está vazio. Por favor verifique."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(messageOf([&] { EscolheModelo(c.codigo, blank, "17", "EST01"); }), c.mensagem) << c.codigo;

    const TLayoutEtiquetaZPL full{"SELECT 1 A FROM DUAL", "^XA^XZ", "^XA^XZ", "^XA^XZ"};
    // Only the exact texts "1", "2" and "3" are accepted, so "1 " and "01" are refused, and the
    // message quotes the code verbatim.
    for (const char* codigo : {"", "4", "0", "1 ", "01"}) {
        const std::string m = messageOf([&] { EscolheModelo(codigo, full, "17", "EST01"); });
        EXPECT_THAT(m, HasSubstr("Resolução da Impressora Zebra (" + std::string(codigo) + ") da Estação EST01"))
            << codigo;
    }
}

TEST(TParametrosEtiquetaList, FindsParametersWithoutRegardToCase) {
    // Add returns the new item's index and keeps duplicates, so "Cracha" and "CRACHA" both go in
    // and lookups return the first (index 1).
    TParametrosEtiquetaList lista;
    const auto add = [&](const QString& nome, const core::Variant& valor) {
        auto r = std::make_unique<TParametrosEtiqueta>();
        r->nome = nome;
        r->valor = valor;
        return lista.Add(std::move(r));
    };
    EXPECT_EQ(add("ID_REGISTRO_ABATE", 10.0), 0);
    EXPECT_EQ(add("Cracha", "A1"), 1);
    EXPECT_EQ(add("CRACHA", "second"), 2);
    // The lookup folds accented letters too, so "SITUAÇÃO" finds "Situação".
    EXPECT_EQ(add("Situação", core::Variant::Null()), 3);
    EXPECT_EQ(lista.Count(), 4);
    EXPECT_EQ(lista.Params("id_registro_abate"), lista.Items(0));
    EXPECT_EQ(lista.GetParam("CRACHA"), lista.Get(1));
    EXPECT_EQ(lista.GetParam("SITUAÇÃO"), lista.Get(3));
    // GetParam yields nullptr for a name that is not in the list.
    EXPECT_EQ(lista.GetParam("EMPRESA"), nullptr);
    EXPECT_EQ(TextoIdLayout(17), "17");
    // The id is written as a whole number, without decimals or exponent, even at seven digits.
    EXPECT_EQ(TextoIdLayout(1234567), "1234567");
}

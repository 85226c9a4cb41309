#include "platform/core/exception.h"
#include "tracepoint/traceservice/FMXUtils.h"

#include <gtest/gtest.h>

namespace {
// Building from UTF-16 literals gives the accented test text exact code units, whatever encoding
// applies to narrow literals.
QString u(const char16_t* text) { return QString::fromUtf16(text); }
}  // namespace

TEST(FMXUtils, HexConversions) {
    struct Case { const char16_t* hex; const char16_t* text; };
    const Case cases[] = {
        {u"0041", u"A"}, {u"00E9", u"é"}, {u"41", u""}, {u"", u""},
        {u"00414", u"A"},           // an odd last digit is ignored
        {u"414243", u"BC"},         // the first character is dropped
        {u"00e9", u"é"},
    };
    for (const auto& c : cases) EXPECT_EQ(TFMXUtils::HexToString(u(c.hex)), u(c.text)) << u(c.hex).toStdString();
    // The input is one leading pair plus 150 pairs for "A", yet only 100 characters come back.
    EXPECT_EQ(TFMXUtils::HexToString("00" + QString("41").repeated(150)).size(), 100);

    EXPECT_EQ(TFMXUtils::StringToHex(u(u"Aé\n")), "41E90A");
    EXPECT_EQ(TFMXUtils::StringToHex(u(u"€")), "20AC");
    EXPECT_THROW(TFMXUtils::HexToString("00ZZ"), core::Exception);
}

TEST(FMXUtils, ReplaceHexToString) {
    struct Case { const char16_t* in; const char16_t* out; };
    const Case cases[] = {
        {u"a\\u0020b\\u00E9", u"a bé"},
        {u"\\u00E3o \\u00E3o", u"ão ão"},
        {u"sem escapes", u"sem escapes"},
        {u"\\u20AC 5", u"€ 5"},   // the whole code unit, not only its low byte
        {u"fim\\u00", u"fim"},    // a cut escape decodes its pairs as far as they go
    };
    for (const auto& c : cases) EXPECT_EQ(TFMXUtils::ReplaceHexToString(u(c.in)), u(c.out)) << u(c.in).toStdString();
    EXPECT_THROW(TFMXUtils::ReplaceHexToString("x\\uZZ41"), core::Exception);
}

TEST(FMXUtils, QuotesAndAccents) {
    EXPECT_EQ(TFMXUtils::ReplaceCommaText("\"1001\",\"1002\""), "1001,1002");
    // Accented Latin letters lose their marks. Characters with no plain-letter form become '?', as
    // in the next check.
    EXPECT_EQ(TFMXUtils::RemoveAcento(u(u"Açúcar São João ÑANDU")), "Acucar Sao Joao NANDU");
    EXPECT_EQ(TFMXUtils::RemoveAcento(u(u"50€ ß")), "50? ?");
}

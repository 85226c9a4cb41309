#include "platform/core/codepage.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"

#include <gtest/gtest.h>

TEST(Format, FormatFloatMasks) {
    struct Case { const char* mask; double value; const char* text; };
    const Case cases[] = {
        {"##0.00", 0, "0,00"},
        {"##0.00", 1.005, "1,01"},  // half away from zero on the decimal digits
        {"##0.00", 12.345, "12,35"},
        {"##0.00", -3.1, "-3,10"},
        {"##0.00", -0.001, "0,00"},
        {"##0.00", 1234.5, "1234,50"},
        {"##,###,##0.00", 1234567.891, "1.234.567,89"},
        {"##,###,##0.00", 999.999, "1.000,00"},
        {"##,###,##0.00", 0.5, "0,50"},
        {"##########################0000", 7, "0007"},
        {"##########################0000", 123456, "123456"},
        {"0", 2.5, "3"},
        {"#", 0, ""},
        // text around the figures stands as it is (a footer's count)
        {"Total : 0,", 1234, "Total : 1.234"},
        {"Total : 0,", 0, "Total : 0"},
        {"\"R$ \"#,##0.00 'kg'", 5, "R$ 5,00 kg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::formatFloat(c.mask, c.value), c.text) << c.mask << " " << c.value;
}

TEST(Format, ParsesNumbersInTheWorkstationFormat) {
    struct Case { const char* text; std::optional<double> value; };
    const Case cases[] = {
        {"1.234,5", 1234.5}, {" 12,25 ", 12.25}, {"-3", -3.0}, {"1E3", 1000.0},
        {"1,2,3", std::nullopt}, {"12a", std::nullopt}, {"", std::nullopt}, {"1.5", 15.0},
    };
    for (const auto& c : cases) EXPECT_EQ(core::tryStrToFloat(c.text), c.value) << c.text;
    EXPECT_THROW(core::strToFloat("x"), core::Exception);
}

// Control characters go with the blanks (a reader's CR LF, a tab); inner ones and letters stay.
TEST(Format, TrimTakesBlanksAndControlCharactersOffBothEnds) {
    EXPECT_EQ(core::trim(QStringLiteral("\x02 076 123\t\r\n")), QStringLiteral("076 123"));
    EXPECT_EQ(core::trim(QStringLiteral(" \r\n ")), QString());
    EXPECT_EQ(core::trim(QString()), QString());
    EXPECT_EQ(core::trim(QStringLiteral("\u00a0x\u00a0")), QStringLiteral("\u00a0x\u00a0"));
}

TEST(Format, DaysAndDates) {
    EXPECT_DOUBLE_EQ(core::encodeDate(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(core::encodeDate(1900, 1, 1), 2.0);
    EXPECT_DOUBLE_EQ(core::encodeDateTime(2000, 1, 1, 6, 0, 0), 36526.25);
    const core::TDateTime t = core::encodeDateTime(2026, 12, 16, 13, 5, 9, 7);
    EXPECT_EQ(core::formatDateTime("dd/mm/yyyy hh:nn:ss.zzz", t), "16/12/2026 13:05:09.007");
    EXPECT_EQ(core::formatDateTime("yymmdd", t), "261216");
    EXPECT_EQ(core::toTDateTime(core::fromTDateTime(t)), t);
    EXPECT_EQ(core::tryStrToDate("16/12/2026"), core::encodeDate(2026, 12, 16));
    EXPECT_EQ(core::tryStrToDate("31/02/2026"), std::nullopt);
    EXPECT_EQ(core::dateToStr(core::encodeDateTime(2026, 3, 4, 5, 6, 7)), "04/03/2026");
}

TEST(Codepage, Windows1252BothWays) {
    const QString text = QString::fromUtf8("ção €ÿ");
    const QByteArray bytes = core::toAnsi(text);
    EXPECT_EQ(bytes, QByteArray("\xE7\xE3o \x80\xFF"));
    EXPECT_EQ(core::fromAnsi(bytes), text);
    EXPECT_EQ(core::toAnsi(QString::fromUtf8("a\u4E2Db")), QByteArray("a?b"));
    EXPECT_EQ(core::toAnsi(QString::fromUtf8("x\U0001F600y")), QByteArray("x?y"));
    EXPECT_EQ(core::fromAnsi(QByteArray("a\x81z")), "a?z");
}

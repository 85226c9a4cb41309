/*
 * Exercises the core text helpers against the workstation conventions. These are number masks with
 * comma decimals and dot grouping, reading numbers back, and trimming. They also include day-count
 * dates with their formats and calendar decoding, and the Windows-1252 conversion. Each table
 * pairs an input with the exact expected result, and every failed expectation prints the input it
 * came from.
 */
#include "platform/core/codepage.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"

#include <gtest/gtest.h>

TEST(Format, FormatFloatMasks) {
    struct Case { const char* mask; double value; const char* text; };
    // 999.999 carries to 1.000,00 and gains a thousands group. Zeros in a mask set a minimum digit
    // count, so 7 becomes 0007 while 123456 keeps all six digits. A lone # prints nothing for
    // zero, and quoted text passes through unchanged.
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
    // Dot groups thousands and comma marks decimals, so 1.5 reads as 15 rather than one and a
    // half. A second comma, a trailing letter or empty text gives nullopt.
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
    // No-break spaces are neither blanks nor control characters here, so they stay.
    EXPECT_EQ(core::trim(QStringLiteral("\u00a0x\u00a0")), QStringLiteral("\u00a0x\u00a0"));
}

TEST(Format, DaysAndDates) {
    // Day 0 is 30 December 1899, so 1 January 1900 is day 2. A fraction of 0.25 is six hours,
    // which makes 36526.25 equal to 2000-01-01 06:00.
    EXPECT_DOUBLE_EQ(core::encodeDate(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(core::encodeDate(1900, 1, 1), 2.0);
    EXPECT_DOUBLE_EQ(core::encodeDateTime(2000, 1, 1, 6, 0, 0), 36526.25);
    const core::TDateTime t = core::encodeDateTime(2026, 12, 16, 13, 5, 9, 7);
    EXPECT_EQ(core::formatDateTime("dd/mm/yyyy hh:nn:ss.zzz", t), "16/12/2026 13:05:09.007");
    EXPECT_EQ(core::formatDateTime("yymmdd", t), "261216");
    EXPECT_EQ(core::toTDateTime(core::fromTDateTime(t)), t);
    EXPECT_EQ(core::tryStrToDate("16/12/2026"), core::encodeDate(2026, 12, 16));
    // An impossible date such as 31 February is rejected rather than rolled over into March.
    EXPECT_EQ(core::tryStrToDate("31/02/2026"), std::nullopt);
    EXPECT_EQ(core::dateToStr(core::encodeDateTime(2026, 3, 4, 5, 6, 7)), "04/03/2026");
}

// The arithmetic reading of a day count agrees with QDateTime's, day by day
// over the four-century cycle and at times that round into the next day.
TEST(Format, DecodedDateTimesAgreeWithTheCalendar) {
    // Steps one day at a time between -1000 and 150000 and by 97 days outside that span, which
    // keeps the run short.
    for (core::TDateTime days = -693592; days < 2958465; days += days > -1000 && days < 150000 ? 1 : 97) {
        for (const double fraction : {0.0, 0.25, 0.999999, 0.9999999999}) {
            // For negative counts the fraction is subtracted, which keeps the time part on the
            // same side of zero as the day part.
            const core::TDateTime t = days < 0 ? days - fraction : days + fraction;
            const auto p = core::decodeDateTime(t);
            ASSERT_TRUE(p) << t;
            const QDateTime q = core::fromTDateTime(t);
            const QDate d = q.date();
            const QTime h = q.time();
            ASSERT_EQ(std::vector<int>({p->year, p->month, p->day, p->hour, p->minute, p->second, p->msec}),
                      std::vector<int>({d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second(), h.msec()}))
                << t;
        }
    }
    struct Case {
        core::TDateTime t;
        std::optional<std::vector<int>> rounded;  // to the second
    };
    const Case cases[] = {
        {core::encodeDateTime(2024, 12, 31, 23, 59, 59, 500), {{2025, 1, 1, 0, 0, 0}}},
        {core::encodeDateTime(2024, 2, 28, 23, 59, 59, 700), {{2024, 2, 29, 0, 0, 0}}},
        {core::encodeDateTime(2024, 3, 5, 8, 30, 0, 499), {{2024, 3, 5, 8, 30, 0}}},
        {core::encodeDateTime(1850, 6, 1, 23, 59, 59, 999), {{1850, 6, 2, 0, 0, 0}}},
        {core::encodeDateTime(1, 1, 1, 0, 0, 0), {{1, 1, 1, 0, 0, 0}}},
        {core::encodeDateTime(9999, 12, 31, 23, 59, 59, 600), std::nullopt},
        {core::encodeDate(9999, 12, 31) + 1, std::nullopt},
        {core::encodeDate(1, 1, 1) - 1, std::nullopt},
    };
    for (const Case& c : cases) {
        // With the second argument true the result is rounded to the whole second, and that can
        // carry into the next day, month or year. It gives nullopt when the carry passes the last
        // day that can be decoded.
        const auto p = core::decodeDateTime(c.t, true);
        ASSERT_EQ(p.has_value(), c.rounded.has_value()) << c.t;
        if (p) {
            EXPECT_EQ(std::vector<int>({p->year, p->month, p->day, p->hour, p->minute, p->second}), *c.rounded) << c.t;
            EXPECT_EQ(p->msec, 0);
        }
    }
}

TEST(Codepage, Windows1252BothWays) {
    const QString text = QString::fromUtf8("ção €ÿ");
    const QByteArray bytes = core::toAnsi(text);
    // Windows-1252 puts the euro sign at 0x80. A character outside the code page becomes one
    // question mark, even one made of a surrogate pair.
    EXPECT_EQ(bytes, QByteArray("\xE7\xE3o \x80\xFF"));
    EXPECT_EQ(core::fromAnsi(bytes), text);
    EXPECT_EQ(core::toAnsi(QString::fromUtf8("a\u4E2Db")), QByteArray("a?b"));
    EXPECT_EQ(core::toAnsi(QString::fromUtf8("x\U0001F600y")), QByteArray("x?y"));
    EXPECT_EQ(core::fromAnsi(QByteArray("a\x81z")), "a?z");
}

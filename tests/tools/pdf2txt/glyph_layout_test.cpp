/*
 * Tests layoutPage, which turns a page's glyph boxes into text lines. Glyphs are grouped into rows
 * by where their boxes end, and rows come out from the smallest bottom value up, whatever order
 * the glyphs arrive in. Columns are counted from the page's leftmost printed glyph in steps of
 * each row's own pitch, and positions round to the nearest column. Blanks and control characters
 * become gaps or '?'. Glyphs with degenerate advances still appear once each, and lines stay
 * bounded in length.
 */
#include "tools/pdf2txt/glyph_layout.h"

#include <gtest/gtest.h>

namespace {

using pdf2txt::Glyph;
using pdf2txt::layoutPage;

// The column width used by most rows, so a glyph placed at x + i * kPitch lands exactly on column
// i.
constexpr double kPitch = 5.406;  // a 9-point fixed-pitch font

// The glyphs of `text` from `x` on, one pitch apart, on the row whose boxes end
// at `bottom`; blanks leave a gap and make no glyph, as in a PDF.
void row(std::vector<Glyph>& glyphs, double x, double bottom, const char* text, double pitch = kPitch,
         double height = 10.5) {
    // Fills each Glyph as code, left edge, advance, top, bottom, the order every literal Glyph
    // below also uses. A blank still advances i, so "A1  A2" leaves two empty columns between the
    // glyphs.
    for (int i = 0; text[i]; ++i)
        if (text[i] != ' ')
            glyphs.push_back({static_cast<unsigned char>(text[i]), x + i * pitch, pitch, bottom - height, bottom});
}

TEST(GlyphLayout, FixedPitchRowsKeepEveryColumnFromThePagesLeftmostGlyph) {
    std::vector<Glyph> g;
    row(g, 50, 72, "PRE-SUMARIO          Fornecedor: Fazenda");
    row(g, 50, 112, "123456789012345  24    M   01/02/23  ABCDEFGHIJK");
    // Columns count from x 50, the leftmost glyph on the page, so this row starts with three
    // blanks rather than at column 0.
    row(g, 50 + 3 * kPitch, 124, "Total    2");  // indented by three columns
    row(g, 50, 136, "123456789012346   7    F   15/11/24           Y");
    const QStringList expected{
        "PRE-SUMARIO          Fornecedor: Fazenda",
        "123456789012345  24    M   01/02/23  ABCDEFGHIJK",
        "   Total    2",
        "123456789012346   7    F   15/11/24           Y",
    };
    EXPECT_EQ(layoutPage(g), expected);
    // The DIA line is 48 characters long, so a field cut by position from the output lands where
    // the report printed it.
    EXPECT_EQ(expected[1].size(), 48);
}

TEST(GlyphLayout, OrderOfTheGlyphsInTheFileDoesNotMatter) {
    std::vector<Glyph> g;
    row(g, 50, 112, "B2 B3");
    row(g, 50, 100, "A1  A2");
    // Reversal puts the "B" row first in the vector; the output still lists the row ending at 100
    // before the one ending at 112.
    std::reverse(g.begin(), g.end());
    EXPECT_EQ(layoutPage(g), (QStringList{"A1  A2", "B2 B3"}));
}

// Rows sharing a line keep their columns: "CD" four pitches right of "AB" becomes "AB  CD". A
// separate row keeps the four leading blanks.
TEST(GlyphLayout, RowsJoinByBaseline) {
    struct Case {
        const char* name;
        double secondBottom;
        double secondHeight;
        QStringList expected;
    };
    // "AB" ends its boxes at 100 with height 10.5; "CD" follows four columns on
    const Case cases[] = {
        {"same baseline", 100, 10.5, {"AB  CD"}},
        {"a larger font's descent lies a little lower", 101.2, 16.3, {"AB  CD"}},
        {"jitter of a point", 99.2, 10.5, {"AB  CD"}},
        {"the next line, one line height down", 112, 10.5, {"AB", "    CD"}},
        {"just beyond half a glyph's height", 105.5, 10.5, {"AB", "    CD"}},
        {"the line above", 88, 10.5, {"    CD", "AB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Glyph> g;
        row(g, 50, 100, "AB");
        row(g, 50 + 4 * kPitch, c.secondBottom, "CD", kPitch, c.secondHeight);
        EXPECT_EQ(layoutPage(g), c.expected);
    }
}

TEST(GlyphLayout, PositionsRoundToTheNearestColumn) {
    std::vector<Glyph> g;
    row(g, 50, 100, "A");
    // 'B' sits 2.45 pitches right of 'A' and rounds to column 2. 'C' at 5.55 pitches rounds to 6.
    // The line is 'A' at 0, 'B' at 2 and 'C' at 6: "A B   C".
    g.push_back({'B', 50 + 2 * kPitch + 0.45 * kPitch, kPitch, 90, 100});
    g.push_back({'C', 50 + 6 * kPitch - 0.45 * kPitch, kPitch, 90, 100});
    EXPECT_EQ(layoutPage(g), QStringList{"A B   C"});
}

TEST(GlyphLayout, ARowOfALargerFontCountsItsOwnPitch) {
    std::vector<Glyph> g;
    // With the page pitch, the 'T' to '2' distance of 7 * 8.422 = 58.95 points would be about 10.9
    // columns. Measured in the row's own pitch it is exactly 7, keeping the two blanks.
    row(g, 50, 100, "TOTAL  2", 8.422, 16.3);
    row(g, 50, 120, "12345678");
    EXPECT_EQ(layoutPage(g), (QStringList{"TOTAL  2", "12345678"}));
}

// Advances are 8, 2.5, 2.5, 5.5 and 5.5. 'i' at 58 and 'l' at 60.5 are less than one median
// advance apart, yet both must appear, with no blank between any letters.
TEST(GlyphLayout, GlyphsCloserThanAPitchAreNeverLost) {
    // a proportional heading: "il" narrower than the row's median advance
    std::vector<Glyph> g{
        {'M', 50, 8, 90, 100}, {'i', 58, 2.5, 90, 100}, {'l', 60.5, 2.5, 90, 100},
        {'h', 63, 5.5, 90, 100}, {'o', 68.5, 5.5, 90, 100},
    };
    EXPECT_EQ(layoutPage(g), QStringList{"Milho"});
}

TEST(GlyphLayout, CharactersThatAreNoText) {
    struct Case {
        const char* name;
        char32_t code;
        QString expected;
    };
    const Case cases[] = {
        {"a no-break space is a gap like any blank", 0x00A0, "A B"},
        {"a tab is a gap", U'\t', "A B"},
        {"a form feed is a gap too, never a page break", 0x000C, "A B"},
        {"a bell", 0x0007, "A?B"},
        {"a C1 control", 0x0090, "A?B"},
        {"an accented letter stays", U'é', QString::fromUtf8("AéB")},
        {"beyond the basic plane", 0x1F402, QString("A") + QString::fromUcs4(U"\U0001F402", 1) + "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The middle glyph sits one column after 'A' and 'B' one after it. A gap shows as a blank,
        // an unprintable code shows as '?', and anything else appears as itself.
        std::vector<Glyph> g{{'A', 50, kPitch, 90, 100}, {c.code, 50 + kPitch, kPitch, 90, 100},
                             {'B', 50 + 2 * kPitch, kPitch, 90, 100}};
        EXPECT_EQ(layoutPage(g), QStringList{c.expected});
    }
}

// If the blank at x 10 set the left edge, "AB" would start (50 - 10) / 5.406 ≈ 7.4, so about 7
// columns in.
TEST(GlyphLayout, ABlankLeftOfThePrintDoesNotMakeAMargin) {
    std::vector<Glyph> g{{' ', 10, kPitch, 90, 100}};
    row(g, 50, 100, "AB");
    EXPECT_EQ(layoutPage(g), QStringList{"AB"});
}

TEST(GlyphLayout, DegenerateBoxes) {
    // no advance at all: one glyph after another
    std::vector<Glyph> flat{{'A', 50, 0, 90, 100}, {'B', 50, 0, 90, 100}, {'C', 300, 0, 90, 100}};
    // With no advance to measure, glyphs follow one another with no blanks, even 'C' 250 points
    // away.
    EXPECT_EQ(layoutPage(flat), QStringList{"ABC"});

    // a tiny advance far to the right must not make a line of millions of blanks
    std::vector<Glyph> far{{'A', 50, 1e-6, 90, 100}, {'B', 500, 1e-6, 90, 100}};
    const QStringList lines = layoutPage(far);
    ASSERT_EQ(lines.size(), 1);
    // At a pitch of 1e-6, 450 points would be 4.5e8 columns. Only a line of at most 1001
    // characters, from "A " to "B", is accepted.
    EXPECT_LE(lines[0].size(), 1001);
    EXPECT_TRUE(lines[0].startsWith("A ") && lines[0].endsWith("B"));

    // No glyphs give no lines, not one empty line.
    EXPECT_EQ(layoutPage({}), QStringList{});
}

}  // namespace

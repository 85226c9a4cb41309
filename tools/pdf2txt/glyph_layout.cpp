#include "tools/pdf2txt/glyph_layout.h"

#include <QChar>

#include <algorithm>
#include <cmath>

namespace pdf2txt {

namespace {

// A column far beyond any printed page: a degenerate pitch cannot make a line
// of millions of blanks.
constexpr long kMaxColumn = 1000;

struct Row {
    double bottom = 0;
    double minHeight = 0;
    std::vector<Glyph> glyphs;
};

double height(const Glyph& g) { return std::max(0.0, g.bottom - g.top); }

bool isBlank(char32_t code) { return code <= 0xFFFF && QChar(static_cast<char16_t>(code)).isSpace(); }

QString text(char32_t code) {
    const bool valid = code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    if (!valid || code < 0x20 || (code >= 0x7F && code < 0xA0)) return QStringLiteral("?");
    return QString::fromUcs4(&code, 1);
}

// The bottom of a glyph's box lies a font's descent below its baseline, the same
// for every glyph of one font size, so rows are told apart by it. A glyph joins
// the row when its bottom is less than half a glyph's height below the row's.
std::vector<Row> rowsByBaseline(std::vector<Glyph> glyphs) {
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.bottom < b.bottom; });
    std::vector<Row> rows;
    for (const Glyph& g : glyphs) {
        if (!rows.empty()) {
            Row& row = rows.back();
            if (g.bottom - row.bottom <= 0.5 * std::min(row.minHeight, height(g))) {
                row.minHeight = std::min(row.minHeight, height(g));
                row.glyphs.push_back(g);
                continue;
            }
        }
        rows.push_back({g.bottom, height(g), {g}});
    }
    return rows;
}

double medianAdvance(const std::vector<Glyph>& glyphs) {
    std::vector<double> widths;
    for (const Glyph& g : glyphs)
        if (g.width > 0) widths.push_back(g.width);
    if (widths.empty()) return 0;
    std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
    return widths[widths.size() / 2];
}

QString placeRow(std::vector<Glyph> glyphs, double left) {
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.x < b.x; });
    const double pitch = medianAdvance(glyphs);
    QString line;
    long previous = -1;
    for (const Glyph& g : glyphs) {
        long column = previous + 1;
        if (pitch > 0) {
            const double c = std::round((g.x - left) / pitch);
            column = std::max(column, static_cast<long>(std::clamp(c, 0.0, double(kMaxColumn))));
        }
        line += QString(column - previous - 1, QLatin1Char(' '));
        line += text(g.code);
        previous = column;
    }
    return line;
}

}  // namespace

QStringList layoutPage(std::vector<Glyph> glyphs) {
    // blanks carry no text: the gaps between the glyphs' columns make them again
    std::erase_if(glyphs, [](const Glyph& g) { return isBlank(g.code); });
    if (glyphs.empty()) return {};
    const double left = std::min_element(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) {
                            return a.x < b.x;
                        })->x;
    QStringList lines;
    for (Row& row : rowsByBaseline(std::move(glyphs))) lines << placeRow(std::move(row.glyphs), left);
    return lines;
}

}  // namespace pdf2txt

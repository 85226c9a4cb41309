#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace pdf2txt {

// One glyph of a page as the PDF places it: its character and its box in page
// points, y growing downwards. The box's width is the glyph's advance.
struct Glyph {
    char32_t code = 0;
    double x = 0;
    double width = 0;
    double top = 0;
    double bottom = 0;
};

// The text rows of one page, top to bottom. Glyphs whose boxes share a
// baseline form a row; in a row each glyph goes to the column
// round((x - the page's leftmost x) / the row's pitch), the pitch being the
// median advance of the row's glyphs, so a fixed-pitch line keeps every
// character at its printed position and no line starts with a margin. A glyph
// that would land on or before its left neighbour's column takes the next
// column, so no character is lost. Blank characters become spaces; a row never
// ends in a blank.
QStringList layoutPage(std::vector<Glyph> glyphs);

}  // namespace pdf2txt

#include "tools/pdf2txt/pdf_text.h"

#include "platform/core/codepage.h"
#include "platform/core/exception.h"
#include "tools/pdf2txt/glyph_layout.h"

#include <QFile>
#include <QSaveFile>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <memory>

namespace pdf2txt {

namespace {

// poppler reports each flaw it repairs on stderr; the converter says itself what failed
void ignorePopplerMessage(const std::string&, void*) {}

bool isEmpty(const poppler::rectf& r) { return r.x() == 0 && r.y() == 0 && r.width() == 0 && r.height() == 0; }

void appendGlyphs(const poppler::text_box& box, std::vector<Glyph>& glyphs) {
    const poppler::byte_array utf8 = box.text().to_utf8();
    const QList<uint> codes = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUcs4();
    const poppler::rectf whole = box.bbox();
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const poppler::rectf r = box.char_bbox(static_cast<size_t>(i));
        Glyph g{codes[i], r.x(), r.width(), r.y(), r.y() + r.height()};
        if (isEmpty(r)) {
            // a character beyond the word's glyph boxes (a ligature spelt out) follows its neighbour
            const Glyph before = i > 0 ? glyphs.back() : Glyph{0, whole.x(), 0, whole.y(), whole.y() + whole.height()};
            g = {codes[i], before.x + before.width, 0, before.top, before.bottom};
        }
        glyphs.push_back(g);
    }
}

std::vector<Glyph> pageGlyphs(const poppler::page& page) {
    std::vector<Glyph> glyphs;
    for (const poppler::text_box& box : page.text_list()) {
        // text set on its side would break the rows of the upright text
        if (box.rotation() != 0) continue;
        appendGlyphs(box, glyphs);
    }
    return glyphs;
}

std::unique_ptr<poppler::document> openDocument(const QString& pdfPath) {
    QFile probe(pdfPath);
    if (!probe.open(QIODevice::ReadOnly)) throw core::Exception(pdfPath + ": " + probe.errorString());
    probe.close();
    poppler::set_debug_error_function(ignorePopplerMessage, nullptr);
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(QFile::encodeName(pdfPath).toStdString()));
    if (!doc) throw core::Exception(pdfPath + ": not a PDF file, or damaged beyond repair");
    // a locked document must not be asked for anything more: poppler crashes on it
    if (doc->is_locked()) throw core::Exception(pdfPath + ": the PDF is protected by a password");
    if (doc->pages() <= 0) throw core::Exception(pdfPath + ": the PDF has no pages");
    return doc;
}

}  // namespace

QStringList pdfTextLines(const QString& pdfPath) {
    const std::unique_ptr<poppler::document> doc = openDocument(pdfPath);
    QStringList lines;
    bool anyText = false;
    for (int i = 0; i < doc->pages(); ++i) {
        const std::unique_ptr<poppler::page> page(doc->create_page(i));
        if (!page) throw core::Exception(pdfPath + QString(": page %1 cannot be read").arg(i + 1));
        std::vector<Glyph> glyphs = pageGlyphs(*page);
        anyText = anyText || !glyphs.empty();
        lines += layoutPage(std::move(glyphs));
    }
    // an import would take an empty text for a list without animals
    if (!anyText) throw core::Exception(pdfPath + ": the PDF holds no text (a scanned image?)");
    return lines;
}

void writeTextFile(const QString& textPath, const QStringList& lines) {
    QSaveFile file(textPath);
    if (!file.open(QIODevice::WriteOnly)) throw core::Exception(textPath + ": " + file.errorString());
    QByteArray bytes;
    for (const QString& line : lines) bytes += core::toAnsi(line) + "\r\n";
    if (file.write(bytes) != bytes.size() || !file.commit()) throw core::Exception(textPath + ": " + file.errorString());
}

}  // namespace pdf2txt

/*
 * Turns report pages into paint calls. paintPage draws each item of a Page in page pixels, and
 * pageImage renders one page onto an image at 96 dpi. paintPages drives a paged device: before
 * each page it sets that page's A4 layout, then scales the painter so page pixels map to device
 * dots. paintDocument and writePdf pass every page to paintPages. fontOn keeps text at its point
 * size on devices whose resolution is not 96 dpi.
 */
#include "platform/report/document.h"

#include "platform/core/exception.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <numeric>

namespace report {

namespace {
// Page pixels are 96 per inch, so a device's scale is its dpi divided by this.
constexpr double screenDpi = 96.0;

QPageLayout layoutFor(const Page& page) {
    // Zero margins, because the page items already carry the report's margins from the paper's
    // corner.
    return QPageLayout(QPageSize(QPageSize::A4),
                       page.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Fonts are sized in points for a 96-dpi page; a painter already scaled to the
// device must not grow them a second time by the device's own resolution.
QFont fontOn(const QFont& font, const QPainter& painter) {
    const int dpi = painter.device()->logicalDpiY();
    // Fonts sized in pixels report a point size of -1 and pass through unchanged.
    if (dpi == int(screenDpi) || font.pointSizeF() <= 0) return font;
    QFont f(font);
    // On the 600-dpi PDF writer a 10-pt font becomes 10 × 96 / 600 = 1.6 pt, and the painter's
    // 6.25 scale brings it back to 10 pt on paper.
    f.setPointSizeF(font.pointSizeF() * screenDpi / dpi);
    return f;
}
}  // namespace

QStringList Page::texts() const {
    QStringList out;
    for (const PageItem& item : items)
        if (item.kind == PageItem::Kind::Text) out << item.text;
    return out;
}

// Only Text items match, so a line or image with the same name is skipped; the pointer stays valid
// while items is not changed.
const PageItem* Page::find(const QString& itemName) const {
    for (const PageItem& item : items)
        if (item.kind == PageItem::Kind::Text && item.name == itemName) return &item;
    return nullptr;
}

QSizeF paperSize(Orientation orientation) {
    const QSizeF a4(mm(210), mm(297));
    // Portrait A4 is about 793.7 × 1122.5 page pixels; landscape swaps the two.
    return orientation == Orientation::Portrait ? a4 : a4.transposed();
}

void paintPage(const Page& page, QPainter& painter) {
    // The save and restore keep this page's pen, font and hints from leaking into what the caller
    // paints next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PageItem& item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Fill:
            painter.fillRect(item.rect, item.colour);
            break;
        case PageItem::Kind::Line:
            painter.setPen(QPen(item.colour, 1));
            // A line is drawn along the top edge of its rect only; its height is ignored.
            painter.drawLine(item.rect.topLeft(), item.rect.topRight());
            break;
        case PageItem::Kind::Image:
            if (!item.image.isNull()) painter.drawImage(item.rect, item.image);
            break;
        case PageItem::Kind::Text: {
            painter.setPen(item.colour);
            painter.setFont(fontOn(item.font, painter));
            const int flags = int(item.alignment) | (item.wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
            painter.drawText(item.rect, flags, item.text);
            break;
        }
        }
    }
    painter.restore();
}

QImage pageImage(const Page& page, double scale) {
    // At scale 1 an A4 portrait page gives a 794 × 1123 image after rounding.
    QImage image((page.size * scale).toSize(), QImage::Format_RGB32);
    // 96 / 0.0254 rounds to 3780 dots per metre, so the image reports 96 dpi and fontOn leaves
    // fonts alone.
    const int dotsPerMetre = qRound(screenDpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    paintPage(page, painter);
    return image;
}

void paintDocument(const Document& document, QPagedPaintDevice& device) {
    std::vector<int> every(document.pages.size());
    std::iota(every.begin(), every.end(), 1);
    paintPages(document, every, device);
}

void paintPages(const Document& document, const std::vector<int>& pageNumbers, QPagedPaintDevice& device) {
    if (pageNumbers.empty()) return;
    // at() throws for a number outside 1..pages.size().
    const auto pageOf = [&](int number) -> const Page& { return document.pages.at(std::size_t(number - 1)); };
    // The layout is set before begin, so the first sheet already has the first chosen page's
    // orientation.
    device.setPageLayout(layoutFor(pageOf(pageNumbers.front())));
    QPainter painter;
    if (!painter.begin(&device)) throw core::Exception("Não foi possível iniciar a impressão de \"" + document.title + "\".");
    for (std::size_t i = 0; i < pageNumbers.size(); ++i) {
        const Page& page = pageOf(pageNumbers[i]);
        if (i > 0) {
            // Each later layout must be set before newPage, or the new sheet keeps the previous
            // page's orientation.
            device.setPageLayout(layoutFor(page));
            device.newPage();
        }
        const double scale = painter.device()->logicalDpiX() / screenDpi;
        // The transform is reset so the per-page scale does not compound across pages.
        painter.resetTransform();
        painter.scale(scale, scale);
        paintPage(page, painter);
    }
    painter.end();
}

void writePdf(const Document& document, const QString& path) {
    QPdfWriter writer(path);
    writer.setTitle(document.title);
    writer.setCreator("ZELTA");
    writer.setResolution(600);
    // A path that cannot be written shows up as the begin failure that paintPages raises.
    paintDocument(document, writer);
    if (document.pages.empty()) {
        QPainter blank(&writer);  // a report with no page still makes a readable file
    }
}

}  // namespace report

#pragma once

// The pages of a generated report: what each page shows, in page pixels at
// 96 dpi from the paper's top left corner. The preview, the PDF writer and the
// printer all paint these same pages, so what a test reads here is what prints.

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace report {

constexpr double pixelsPerMm = 96.0 / 25.4;
constexpr double mm(double millimetres) { return millimetres * pixelsPerMm; }

enum class Orientation { Portrait, Landscape };

struct PageItem {
    enum class Kind { Text, Line, Image, Fill };
    Kind kind = Kind::Text;
    QString name;  // the report item it comes from
    QRectF rect;
    QString text;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool wrap = false;
    QColor colour = Qt::black;  // text, line or fill
    QImage image;
};

struct Page {
    QSizeF size;  // the paper, turned
    Orientation orientation = Orientation::Portrait;
    std::vector<PageItem> items;

    // The texts of the page in the order they were placed.
    QStringList texts() const;
    // The first text placed by the named item, or nullptr.
    const PageItem* find(const QString& itemName) const;
};

struct Document {
    QString title;  // the job's name at the printer
    std::vector<Page> pages;
};

// The A4 paper in page pixels.
QSizeF paperSize(Orientation orientation);

// Paints a page on a painter whose coordinates are page pixels.
void paintPage(const Page& page, QPainter& painter);
// The page as an image, `scale` screen pixels per page pixel.
QImage pageImage(const Page& page, double scale);
// Paints every page on a paged device (printer or PDF) from its paper's corner.
void paintDocument(const Document& document, QPagedPaintDevice& device);
// Paints the pages of these numbers (from 1; a page may come again) in this order.
void paintPages(const Document& document, const std::vector<int>& pageNumbers, QPagedPaintDevice& device);
// Writes the document as a PDF file; raises core::Exception when it cannot.
void writePdf(const Document& document, const QString& path);

}  // namespace report

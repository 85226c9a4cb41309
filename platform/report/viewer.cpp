/*
 * Shows one page of a generated document at a time, scaled by Scale() and centred across the
 * viewport with a grey gap around it. GotoPage clamps the page number, resets the scroll and
 * reports the change. relayout sizes the scroll ranges from the scaled page. paintEvent draws the
 * page into a cached image that is reused until the page or the scale changes, and the scroll bars
 * only shift where that image is drawn.
 */
#include "platform/report/viewer.h"

#include "platform/report/printing.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace report {

namespace {
constexpr int gap = 10;  // grey around the page
}

Viewer::Viewer(const QString& name, QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
    // always there, so the page width does not change with the page's length
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(scrollStep);
    horizontalScrollBar()->setSingleStep(scrollStep);
    QPalette grey = viewport()->palette();
    grey.setColor(QPalette::Base, Qt::gray);
    viewport()->setPalette(grey);
}

void Viewer::SetDocument(Document document) {
    document_ = std::move(document);
    pageNo_ = 0;
    cache_ = QImage();
    GotoPage(1);
}

void Viewer::Print() const {
    PrintWithDialog(document_);
}

void Viewer::GotoPage(int pageNo) {
    // With no pages the range is 0 to 0, so pageNo_ becomes 0; with five pages, GotoPage(9) shows
    // page 5 and GotoPage(0) shows page 1.
    const int target = std::clamp(pageNo, std::min(1, PageCount()), PageCount());
    const bool changed = target != pageNo_;
    pageNo_ = target;
    // Runs even when the page is unchanged, so the scroll ranges still follow a new document or
    // viewport size.
    relayout();
    // The same page keeps its scroll position and fires no callbacks.
    if (!changed) return;
    verticalScrollBar()->setValue(0);
    viewport()->update();
    setStatus(PageCount() ? QString("Página %1 de %2").arg(pageNo_).arg(PageCount()) : QString());
    if (OnPageChange) OnPageChange();
}

void Viewer::SetZoomSetting(Zoom zoom) {
    zoom_ = zoom;
    relayout();
}

void Viewer::SetZoomPercentage(int percentage) {
    percentage_ = std::max(1, percentage);
    zoom_ = Zoom::Percentage;
    relayout();
}

double Viewer::Scale() const {
    // With no page shown, the portrait paper size is used, so the zoom still gives a scale.
    const QSizeF page = pageNo_ ? document_.pages[pageNo_ - 1].size : paperSize(Orientation::Portrait);
    // Example: a 814-pixel viewport and a page 794 wide give (814 - 20) / 794 = 1.0.
    const double byWidth = (viewport()->width() - 2 * gap) / page.width();
    switch (zoom_) {
    case Zoom::PageWidth:
        return std::max(0.05, byWidth);
    case Zoom::WholePage:
        // Takes the smaller of the width and height fits, and never goes below 0.05 even in a tiny
        // viewport.
        return std::max(0.05, std::min(byWidth, (viewport()->height() - 2 * gap) / page.height()));
    case Zoom::Percentage:
        break;
    }
    return percentage_ / 100.0;
}

void Viewer::relayout() {
    QSize content(0, 0);
    if (pageNo_) content = (document_.pages[pageNo_ - 1].size * Scale()).toSize() + QSize(2 * gap, 2 * gap);
    const QSize view = viewport()->size();
    // A page smaller than the viewport gets a range of 0, so it does not scroll.
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    viewport()->update();
}

void Viewer::setStatus(const QString& status) {
    status_ = status;
    if (OnStatusChange) OnStatusChange();
}

void Viewer::paintEvent(QPaintEvent*) {
    if (!pageNo_) return;
    const double scale = Scale();
    // SetDocument nulls the cache, so a new document is always redrawn, even at the same page and
    // scale.
    if (cachePage_ != pageNo_ || cacheScale_ != scale || cache_.isNull()) {
        cache_ = pageImage(document_.pages[pageNo_ - 1], scale);
        cachePage_ = pageNo_;
        cacheScale_ = scale;
    }
    QPainter painter(viewport());
    // A page narrower than the viewport is centred; a wider one starts at the gap and moves with
    // the scroll bar.
    const int x = std::max(gap, (viewport()->width() - cache_.width()) / 2) - horizontalScrollBar()->value();
    painter.drawImage(QPoint(x, gap - verticalScrollBar()->value()), cache_);
}

void Viewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

// paintEvent reads the scroll values itself, so a repaint is all that scrolling needs.
void Viewer::scrollContentsBy(int, int) {
    viewport()->update();
}

}  // namespace report

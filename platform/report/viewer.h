#pragma once

// The preview of a generated report: one page at a time, centred, at a zoom,
// with scroll bars the caller can drive step by step. It never takes the focus,
// so the keys stay with the control that moves it.

#include "platform/report/document.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <functional>

namespace report {

class Viewer : public QAbstractScrollArea {
    Q_OBJECT

public:
    enum class Zoom { PageWidth, WholePage, Percentage };

    Viewer(const QString& name, QWidget* parent);

    void SetDocument(Document document);  // shows the first page
    // Prints the document through the print dialog; nothing when it is cancelled.
    void Print() const;
    const Document& document() const { return document_; }
    int PageCount() const { return int(document_.pages.size()); }
    int AbsolutePageNo() const { return pageNo_; }  // from 1; 0 with no pages

    // A number outside the document shows its first or last page.
    void GotoPage(int pageNo);
    void FirstPage() { GotoPage(1); }
    void PriorPage() { GotoPage(pageNo_ - 1); }
    void NextPage() { GotoPage(pageNo_ + 1); }
    void LastPage() { GotoPage(PageCount()); }

    Zoom ZoomSetting() const { return zoom_; }
    void SetZoomSetting(Zoom zoom);
    int ZoomPercentage() const { return percentage_; }
    void SetZoomPercentage(int percentage);  // and the zoom becomes Percentage
    double Scale() const;                     // screen pixels per page pixel

    QString Status() const { return status_; }
    std::function<void()> OnPageChange;
    std::function<void()> OnStatusChange;

    static constexpr int scrollStep = 20;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    void setStatus(const QString& status);

    Document document_;
    int pageNo_ = 0;
    Zoom zoom_ = Zoom::PageWidth;
    int percentage_ = 100;
    QString status_;
    QImage cache_;
    int cachePage_ = 0;
    double cacheScale_ = 0;
};

}  // namespace report

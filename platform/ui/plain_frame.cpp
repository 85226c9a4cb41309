/*
 * Replaces the style's pixel-by-pixel stroke of a one-pixel styled panel frame with four filled
 * rectangles, when a probe shows the pixels come out the same. FillPlainFrame draws the frame on a
 * small image, checks it is one opaque colour around a transparent inside, then fills.
 * PanelFrames, installed by FillPanelFrameWhenPainted on plain QFrames, answers their paint events
 * with that fill.
 */
#include "platform/ui/plain_frame.h"

#include "platform/ui/form.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>

namespace ui {

namespace {

// Counts every successful fill, from the filter and from direct callers alike.
int filled = 0;

// The frame's look as the frame itself tells its style.
struct FrameLook : QFrame {
    static QStyleOptionFrame of(const QFrame& frame) {
        QStyleOptionFrame option;
        (frame.*&FrameLook::initStyleOption)(&option);
        return option;
    }
};

// The filter on each plain panel: its paint, where the frame is filled, goes no further.
class PanelFrames : public QObject {
public:
    static PanelFrames& instance() {
        // QPointer turns null if the filter is destroyed with the application, so a later call
        // makes a new one.
        static QPointer<PanelFrames> p;
        if (!p) {
            p = new PanelFrames;
            p->setParent(qApp);
        }
        return *p;
    }

    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint) return false;
        auto* frame = static_cast<QFrame*>(o);
        if (!Form::of(frame)) return false;
        QPainter painter(frame);
        // True stops QFrame's own paintEvent, so the stroke is not drawn twice; false lets Qt
        // paint the frame as usual.
        return FillPlainFrame(*frame, painter);
    }
};

}  // namespace

bool PaintsPlainRaster(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    const QPaintDevice* target = engine ? engine->paintDevice() : nullptr;
    const QTransform t = painter.deviceTransform();
    // Only on raster at ratio 1, translated by whole pixels and fully opaque does a one-pixel
    // rectangle cover exactly the pixels the style would stroke.
    return engine && engine->type() == QPaintEngine::Raster && target && target->devicePixelRatio() == 1 &&
           t.type() <= QTransform::TxTranslate && t.dx() == qRound(t.dx()) && t.dy() == qRound(t.dy()) &&
           painter.opacity() == 1;
}

bool FillPlainFrame(const QFrame& frame, QPainter& painter, const std::function<void()>& under) {
    if (frame.frameShape() != QFrame::StyledPanel || frame.frameWidth() != 1) return false;
    QStyleOptionFrame option = FrameLook::of(frame);
    const QRect r = option.rect;
    // Under 2 by 2 the side rectangles would have a negative height.
    if (r.width() < 2 || r.height() < 2 || !PaintsPlainRaster(painter)) return false;
    constexpr int kProbe = 8;
    QImage probe(kProbe, kProbe, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter on(&probe);
        option.rect = probe.rect();
        frame.style()->drawControl(QStyle::CE_ShapedFrame, &option, &on, &frame);
    }
    const QRgb color = probe.pixel(0, 0);
    if (qAlpha(color) != 255) return false;
    for (int y = 0; y < kProbe; ++y)
        for (int x = 0; x < kProbe; ++x) {
            const bool edge = x == 0 || y == 0 || x == kProbe - 1 || y == kProbe - 1;
            // A gradient, shadow, rounded corner or fill inside the probe fails here, leaving the
            // frame to the style.
            if (edge ? probe.pixel(x, y) != color : qAlpha(probe.pixel(x, y)) != 0) return false;
        }
    ++filled;
    // Runs only once the fill is certain, so a false result has painted nothing.
    if (under) under();
    const QColor c = QColor::fromRgb(color);
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    // The sides leave out the corners the top and bottom already filled: for a 100 by 20 frame
    // each side is 1 by 18.
    painter.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), c);
    painter.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), c);
    return true;
}

int PlainFramesFilled() {
    return filled;
}

void FillPanelFrameWhenPainted(QWidget& widget) {
    // The exact meta-object match leaves out subclasses such as QLabel.
    if (widget.metaObject() == &QFrame::staticMetaObject) widget.installEventFilter(&PanelFrames::instance());
}

}  // namespace ui

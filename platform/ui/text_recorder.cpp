/*
 * Records painted text instead of drawing it. A QPainter opened on TextRecorder sends every call
 * to the nested Engine, which adds each text item's point, string and font to the recorder's
 * texts_ and ignores every other primitive. metric() reports a fixed 16384-pixel square at the
 * constructor's dpi, so fonts are measured as at that resolution.
 */
#include "platform/ui/text_recorder.h"

#include <QPaintEngine>

namespace ui {

class TextRecorder::Engine : public QPaintEngine {
public:
    // AllFeatures tells QPainter that this engine handles every feature itself. texts_ is the
    // recorder's own vector, held by reference for the engine's whole life.
    explicit Engine(std::vector<Text>& texts) : QPaintEngine(AllFeatures), texts_(texts) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    // Pen, brush, transform and clip changes are not tracked, so each record keeps only what
    // drawTextItem receives.
    void updateState(const QPaintEngineState&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        texts_.push_back({p, item.text(), item.font()});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRect*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}

private:
    std::vector<Text>& texts_;
};

// texts_ is declared before engine_, so it already exists when the Engine binds to it, and engine_
// is destroyed first.
TextRecorder::TextRecorder(int dpi) : dpi_(dpi), engine_(std::make_unique<Engine>(texts_)) {
}

TextRecorder::~TextRecorder() = default;

QPaintEngine* TextRecorder::paintEngine() const {
    return engine_.get();
}

int TextRecorder::metric(PaintDeviceMetric metric) const {
    constexpr int kSide = 1 << 14;  // room for any cell
    switch (metric) {
    case PdmWidth:
    case PdmHeight: return kSide;
    case PdmWidthMM:
    // Converts pixels to millimetres as kSide * 25.4 / dpi in integers. At 96 dpi this is 16384 *
    // 254 / 960 = 4334.
    case PdmHeightMM: return kSide * 254 / (10 * dpi_);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return dpi_;
    case PdmDepth: return 32;
    case PdmNumColors: return 0;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    default: return 0;
    }
}

}  // namespace ui

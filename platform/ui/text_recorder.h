#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QPointF>
#include <QString>
#include <memory>
#include <vector>

namespace ui {

// A paint device that keeps only the texts painted on it, each with its font and
// the start of its baseline; everything else painted on it is dropped. What a
// style lays out for a cell (a text wrapped, cut short) is found so once, and
// drawn again from what was kept.
class TextRecorder : public QPaintDevice {
public:
    struct Text {
        QPointF baseline;
        QString text;
        QFont font;
    };

    explicit TextRecorder(int dpi);
    ~TextRecorder() override;

    QPaintEngine* paintEngine() const override;
    const std::vector<Text>& texts() const { return texts_; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    int dpi_;
    std::vector<Text> texts_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace ui

#pragma once

#include <functional>

class QFrame;
class QPainter;
class QWidget;

namespace ui {

// A painter that puts each pixel where it is told, untransformed and opaque, on a plain raster surface.
bool PaintsPlainRaster(const QPainter& painter);

// The style strokes a frame pixel by pixel. Where it draws `frame` as one
// opaque outline of a pixel, of one colour (as it draws it on a small image),
// on a plain raster painter, the frame is filled as four rectangles of that
// colour: the same pixels. False where it is not: nothing painted then.
// `under`, when the frame is filled, paints first what the frame covers.
bool FillPlainFrame(const QFrame& frame, QPainter& painter, const std::function<void()>& under = {});

// The frames filled so, a panel's or a grid's, since the program started.
int PlainFramesFilled();

// A plain panel (a QFrame itself, not a subclass) draws its frame alone while
// it sits in one of our forms: filled, where the style strokes a plain
// outline. Widgets are handed over as they are polished, before their first
// paint; any but a plain panel is left as it is.
void FillPanelFrameWhenPainted(QWidget& widget);

}  // namespace ui

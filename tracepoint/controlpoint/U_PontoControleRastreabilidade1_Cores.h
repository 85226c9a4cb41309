#pragma once

// The control point's colours, and the one way its labels take a font colour.
// Constants only: the library builds no Qt object before the host loads it.

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace pontocontrole {

inline constexpr QColor corSilver(192, 192, 192);    // an idle shortcut panel
inline constexpr QColor corBtnFace(240, 240, 240);   // an idle field, its panel and inner panel
inline constexpr QColor corCinza(128, 128, 128);     // the message panel
inline constexpr QColor corDestaque(247, 234, 164);  // a highlighted shortcut: the workstation's colour 10808055

inline void pintaFonte(QWidget* w, const QColor& cor) {
    if (w->testAttribute(Qt::WA_SetPalette) && w->palette().color(QPalette::WindowText) == cor) return;
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, cor);
    w->setPalette(p);
}

}  // namespace pontocontrole

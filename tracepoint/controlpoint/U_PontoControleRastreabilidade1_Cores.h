#pragma once

// The control point's colours, and the ways its widgets take them. Each helper
// sets only the palette roles its name gives: a palette set on a panel passes
// to the controls inside it, so a panel's helper must not touch an editor's roles.
// Constants only: the library builds no Qt object before the host loads it.

#include <QColor>
#include <QPalette>
#include <QWidget>

#include <initializer_list>

namespace pontocontrole {

inline constexpr QColor corSilver(192, 192, 192);    // an idle shortcut panel
inline constexpr QColor corBtnFace(240, 240, 240);   // an idle field, its panel and inner panel
inline constexpr QColor corCinza(128, 128, 128);     // the message panel
inline constexpr QColor corDestaque(247, 234, 164);  // a highlighted shortcut: the workstation's colour 10808055

// WindowText: a label's text.
inline void pintaFonte(QWidget* w, const QColor& cor) {
    if (w->testAttribute(Qt::WA_SetPalette) && w->palette().color(QPalette::WindowText) == cor) return;
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, cor);
    w->setPalette(p);
}

namespace detalhe {

using Papeis = std::initializer_list<QPalette::ColorRole>;

// The widget holds the colour as its own in every group, as setColor leaves it.
inline bool tem(const QPalette& p, Papeis papeis, const QColor& cor) {
    for (auto papel : papeis)
        for (auto grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QBrush& b = p.brush(grupo, papel);
            if (!p.isBrushSet(grupo, papel) || b.style() != Qt::SolidPattern || b.color() != cor ||
                !b.transform().isIdentity())
                return false;
        }
    return true;
}

inline void pinta(QWidget* w, Papeis fundos, const QColor& fundo, Papeis textos, const QColor& texto) {
    // most steps leave a field as it was: a palette built only to be found equal costs more than the look
    // (asked once: a widget works out its palette's group each time)
    const QPalette& atual = w->palette();
    if (w->testAttribute(Qt::WA_SetPalette) && w->autoFillBackground() && tem(atual, fundos, fundo) &&
        tem(atual, textos, texto))
        return;
    QPalette p = atual;
    for (auto papel : fundos) p.setColor(papel, fundo);
    for (auto papel : textos) p.setColor(papel, texto);
    // the fields are repainted at every step: an unchanged palette would cost a style pass for nothing
    if (w->testAttribute(Qt::WA_SetPalette) && w->autoFillBackground() && p == w->palette() &&
        p.resolveMask() == w->palette().resolveMask())
        return;
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

}  // namespace detalhe

// Window and WindowText: a panel's or a label's background and caption.
inline void pintaJanela(QWidget* w, const QColor& fundo, const QColor& texto = Qt::black) {
    detalhe::pinta(w, {QPalette::Window}, fundo, {QPalette::WindowText}, texto);
}

// Window and Base: the background of a panel and of the editor inside it.
inline void pintaFundo(QWidget* w, const QColor& cor) {
    detalhe::pinta(w, {QPalette::Window, QPalette::Base}, cor, {}, cor);
}

// Window and Base, WindowText and Text: background and text of a panel and its editor.
inline void pintaFundoEFonte(QWidget* w, const QColor& fundo, const QColor& texto) {
    detalhe::pinta(w, {QPalette::Window, QPalette::Base}, fundo, {QPalette::WindowText, QPalette::Text}, texto);
}

// The same and Button, ButtonText: a combo paints its button face as well.
inline void pintaFundoFonteEBotao(QWidget* w, const QColor& fundo, const QColor& texto) {
    detalhe::pinta(w, {QPalette::Window, QPalette::Base, QPalette::Button}, fundo,
                   {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, texto);
}

}  // namespace pontocontrole

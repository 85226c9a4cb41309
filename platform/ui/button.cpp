#include "platform/ui/button.h"

#include "platform/ui/form.h"
#include "platform/ui/guard.h"

#include <QEvent>

namespace ui {

Button::Button(const QString& name, const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setObjectName(name);
    // Enter is the form's business (focused or default button); Qt must not pick a default
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { Guard([this] { Click(); }); });
}

void Button::Click() {
    if (ModalResult != 0)
        if (Form* form = Form::of(this)) form->SetModalResult(ModalResult);
    if (OnClick) OnClick();
}

SpeedButton::SpeedButton(const QString& name, const QString& caption, QWidget* parent) : QToolButton(parent) {
    setObjectName(name);
    setText(caption);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, [this] { Guard([this] { Click(); }); });
}

void SpeedButton::Click() {
    if (OnClick) OnClick();
}

bool SpeedButton::event(QEvent* e) {
    // a button that shows only its icon is named by its hint, so a screen reader says what it does
    if (e->type() == QEvent::ToolTipChange && text().isEmpty()) setAccessibleName(toolTip());
    return QToolButton::event(e);
}

}  // namespace ui

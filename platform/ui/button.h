#pragma once

#include <QPushButton>
#include <QToolButton>
#include <functional>

namespace ui {

// A push button. Click() is the program's click: it runs the bound handler even
// while the button is disabled, as the form definitions' "click B_X" expects.
// A button with a modal result gives it to its form first.
class Button : public QPushButton {
    Q_OBJECT

public:
    Button(const QString& name, const QString& caption, QWidget* parent);

    std::function<void()> OnClick;
    int ModalResult = 0;
    void Click();
};

// A flat tool-bar button; it never takes the focus.
class SpeedButton : public QToolButton {
    Q_OBJECT

public:
    SpeedButton(const QString& name, const QString& caption, QWidget* parent);

    std::function<void()> OnClick;
    void Click();

protected:
    bool event(QEvent* e) override;
};

}  // namespace ui

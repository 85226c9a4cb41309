#pragma once

#include <QComboBox>
#include <QString>

namespace ui {

// A drop-down list whose box shows its text cut with "…" when the box is too
// narrow for it, where Qt's own box cuts it short without a sign.
class ComboBox : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    // What the box shows: the current item's text, unless a list says otherwise.
    virtual QString shownText() const { return currentText(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace ui

#pragma once

// One source for both libraries: it depends on platform/ui and platform/core only.

#include "platform/ui/control.h"

#include <QLineEdit>
#include <functional>

// A single-line edit for numbers with a fixed count of decimals. While it has
// the focus the user edits plain digits under key rules that keep the text a
// number; without it, it paints the value formatted (thousands separators when
// asked). The decimal and thousands separators are the workstation's.
class TNumEdit : public QLineEdit, public ui::FocusControl {
    Q_OBJECT

public:
    explicit TNumEdit(QWidget* owner);

    Qt::Alignment Alignment() const { return alignment() & Qt::AlignHorizontal_Mask; }
    void SetAlignment(Qt::Alignment alignment);  // AlignLeft, AlignRight or AlignHCenter
    int Decimals() const { return decimals_; }
    void SetDecimals(int decimals);
    bool ShowSeparator() const { return showSeparator_; }
    void SetShowSeparator(bool show);
    double MinValue = 0;  // both 0: no range
    double MaxValue = 0;
    double Value() const;
    void SetValue(double value);
    std::function<void()> OnOutOfRange;  // else the default beep

    bool Focused() const { return focused_; }
    // What the control shows: the raw text while focused, else the formatted value.
    QString DisplayText() const;

    void DoEnter() override;
    bool DoExit() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool KeyRules(QChar& key);  // false: the key is refused or already handled
    bool Refuse();
    bool FitsWidth(const QString& text) const;
    QString FixedText(double value) const;
    int SelStart() const;

    int decimals_ = 2;
    bool showSeparator_ = true;
    bool focused_ = false;
    bool selectOnPress_ = false;
};

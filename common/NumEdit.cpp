/*
 * Implements a number edit with two modes switched by focus. DoEnter rewrites the text in fixed
 * form and sets focused_. From then on, each key goes through KeyRules and a width check before
 * QLineEdit sees it. DoExit sets focused_ back only when the value is in range, and from then on
 * paintEvent draws the formatted DisplayText in place of the raw text. Value parses whatever text
 * is there, so every setter round-trips through it.
 */
#include "common/NumEdit.h"

#include "platform/core/format.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
// ASCII control characters for Backspace, Ctrl+C, Ctrl+V and Ctrl+X; they pass the filter so that
// erasing and the clipboard keep working.
constexpr ushort kBackspace = 8, kCopy = 3, kPaste = 22, kCut = 24;

bool isDigit(QChar c) {
    return c >= '0' && c <= '9';
}

// 2 decimals give ".00"; 0 gives nothing, so the format has no fractional part.
QString decimalMask(int decimals) {
    return decimals > 0 ? "." + QString(decimals, '0') : QString();
}
}  // namespace

TNumEdit::TNumEdit(QWidget* owner) : QLineEdit(owner) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetValue(0);
}

void TNumEdit::SetAlignment(Qt::Alignment alignment) {
    setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    if (focused_) selectAll();
}

void TNumEdit::SetDecimals(int decimals) {
    const double v = Value();
    decimals_ = decimals;
    SetValue(v);
}

void TNumEdit::SetShowSeparator(bool show) {
    showSeparator_ = show;
    update();
}

double TNumEdit::Value() const {
    const QString t = text();
    if (t == objectName()) return 0;  // the name a newly placed control shows
    const QChar sep = core::formatSettings().decimalSeparator;
    // Only digits and the first separator are kept, behind a leading "0": with "." as separator,
    // "-1.2.3" collects "01.23", and the leading minus then makes it -1.23.
    QString buffer = "0";
    bool seenSeparator = false;
    for (QChar c : t) {
        if (isDigit(c)) {
            buffer += c;
        } else if (c == sep && !seenSeparator) {
            buffer += c;
            seenSeparator = true;
        }
    }
    // A trailing separator gets a "0" so that the conversion sees a whole number, as in "012."
    // read as "012.0"; a failed conversion gives 0.
    double v = core::tryStrToFloat(buffer + (buffer.endsWith(sep) ? "0" : "")).value_or(0);
    // A lone "-" leaves the buffer at "0", so the result stays 0 and not -0.
    if (buffer != "0" && t.startsWith('-')) v = -v;
    return v;
}

void TNumEdit::SetValue(double value) {
    setText(FixedText(value));
    if (focused_) selectAll();
    update();
}

QString TNumEdit::FixedText(double value) const {
    return core::formatFloat("0" + decimalMask(decimals_), value);
}

QString TNumEdit::DisplayText() const {
    if (focused_) return text();
    return core::formatFloat((showSeparator_ ? "#,##0" : "0") + decimalMask(decimals_), Value());
}

void TNumEdit::DoEnter() {
    setText(FixedText(Value()));
    focused_ = true;
    ui::FireEnter(this);
    selectAll();
    // a click that brought the focus selects everything once it is through
    selectOnPress_ = QGuiApplication::mouseButtons() & Qt::LeftButton;
    update();
}

bool TNumEdit::DoExit() {
    const double v = Value();
    // Inclusive bounds: with Min 1 and Max 10, the value 10 passes and 10.5 is refused.
    const bool inRange = (MinValue == 0 && MaxValue == 0) || (MinValue <= v && v <= MaxValue);
    if (!inRange) {
        if (OnOutOfRange)
            OnOutOfRange();
        else
            ui::dialogs().Beep();
        selectAll();
        return false;  // the focus stays and the exit event does not fire
    }
    focused_ = false;
    update();
    ui::FireExit(this);
    return true;
}

int TNumEdit::SelStart() const {
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

bool TNumEdit::Refuse() {
    ui::dialogs().Beep();
    return false;
}

// False stops the key, either refused with a beep or already applied here through setText; true
// lets keyPressEvent pass on the key, which may have been rewritten.
bool TNumEdit::KeyRules(QChar& key) {
    const QChar sep = core::formatSettings().decimalSeparator;
    const int caret = SelStart();
    const bool selected = hasSelectedText();
    const bool allSelected = selectedText().size() == text().size();

    // 1. filter
    if (key == ',' || key == '.') key = sep;
    const ushort k = key.unicode();
    const bool allowed =
        isDigit(key) || key == sep || key == '-' || k == kBackspace || k == kCopy || k == kPaste || k == kCut;
    if (!allowed) return Refuse();
    // With a negative value, the caret at 0 and no selection, only '-' is taken, so no digit lands
    // before the sign.
    if (key != '-' && Value() < 0 && caret == 0 && !selected) return Refuse();  // nothing goes before the sign
    if (key == sep && decimals_ == 0) return Refuse();

    // 2. sign: toggled, unless the whole text is being replaced
    if (key == '-' && !allSelected) {
        // A text reading 0 takes no sign, since neither branch applies.
        const double v = Value();
        if (v > 0) {
            setText("-" + text());
            setCursorPosition(caret + 1);
        } else if (v < 0) {
            setText(text().mid(1));
            setCursorPosition(std::max(0, caret - 1));
        }
        return false;
    }

    // 3. decimal separator: jump over the one there is, or make room for the decimals
    if (key == sep && !allSelected) {
        const int at = text().indexOf(sep);
        if (at >= 0) {
            setCursorPosition(at + 1);
            return false;
        }
        // With 2 decimals and the caret at 1 in "12345", the text is cut to "123", so the
        // separator then makes "1.23".
        if (text().size() - caret > decimals_) {
            setText(text().left(caret + decimals_));
            setCursorPosition(caret);
        }
        return true;
    }

    // 4. decimal length: a full decimal part takes a digit only by dropping its last one
    if (isDigit(key)) {
        const int at = text().indexOf(sep);
        // With 2 decimals, the caret at 2 in "1.25" drops the final "5" before the digit goes in,
        // so the count stays at 2; at the end of the text nothing can be dropped, so the key is
        // refused.
        if (at >= 0 && caret > at && !selected && text().size() - at - 1 >= decimals_) {
            if (caret >= text().size()) return Refuse();
            QString t = text();
            t.chop(1);
            setText(t);
            setCursorPosition(caret);
        }
    }
    return true;
}

bool TNumEdit::FitsWidth(const QString& t) const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    const int available = contents.width() - margins.left() - margins.right() - 4;  // the edit's own 2-pixel margins
    return fontMetrics().horizontalAdvance(t) <= available;
}

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    QChar key = ui::keyChar(*event);
    if (key.isNull()) {
        QLineEdit::keyPressEvent(event);  // arrows, Delete, Home, End: no character, no rules
        return;
    }
    event->accept();
    const QChar typed = key;
    if (!KeyRules(key)) return;
    // Control characters change no width, so only printable keys are measured, on the text as it
    // would read with the selection replaced.
    if (key.unicode() >= 32) {
        // no horizontal scrolling: a character that would run past the right edge is not taken
        QString t = text();
        const int at = SelStart();
        t.replace(at, selectedText().size(), key);
        if (!FitsWidth(t)) return;
    }
    // A key rewritten by KeyRules (',' or '.' turned into the workstation's separator) is sent on
    // as a new event that carries the new character.
    if (key == typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent changed(QEvent::KeyPress, static_cast<Qt::Key>(key.unicode()), event->modifiers(), QString(key));
    QLineEdit::keyPressEvent(&changed);
}

void TNumEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (selectOnPress_) {
        selectOnPress_ = false;
        selectAll();
    }
}

// Unfocused, it draws the frame and then DisplayText itself, clipped to the contents narrowed by 2
// pixels on each side and by 1 more on the right when right-aligned.
void TNumEdit::paintEvent(QPaintEvent* event) {
    if (focused_) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).adjusted(2, 0, -2, 0);
    if (Alignment() & Qt::AlignRight) r.adjust(0, 0, -1, 0);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.setFont(font());
    painter.setClipRect(r);
    painter.drawText(r, static_cast<int>(Alignment() | Qt::AlignVCenter), DisplayText());
}

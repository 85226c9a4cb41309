#pragma once

// The updates of a window's labels, line edits and drop-down boxes held while
// some work changes them in steps: a field emptied and then given back what it
// showed, or a panel turned grey and then back to its colour, is not painted
// again; one that looks different at the end is updated once, as the hold ends.
// A held control is left out of any paint of the window, so the window must not
// paint meanwhile: DeferredPaint holds its paint for as long, and ends the hold
// before a dialog's loop paints it.

#include <QFont>
#include <QLineEdit>
#include <QMargins>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <variant>
#include <vector>

namespace ui {

class HeldUpdates {
public:
    explicit HeldUpdates(QWidget* window);
    ~HeldUpdates();
    HeldUpdates(const HeldUpdates&) = delete;
    HeldUpdates& operator=(const HeldUpdates&) = delete;

    // Updates what changed and holds nothing more.
    void release();

    // What a held control's paint depends on: what every one shares, and its
    // kind's own. Not held: a label that plays a movie, an editable drop-down box,
    // and any other class. The window's activeness, the same for all, the hold
    // keeps once.
    struct WidgetLooks {
        QPalette palette;
        QFont font;
        QRect geometry;
        QString styleSheet;
        const QStyle* style = nullptr;
        bool visible = false, enabled = false, focused = false, underMouse = false;
        bool autoFillBackground = false, rightToLeft = false;
        bool operator==(const WidgetLooks&) const = default;
    };
    struct LineEditLooks {
        // what a new text moves, all drawn within the band of the line
        struct Line {
            QString text;  // as shown: a password's as its marks
            int cursorPosition = 0, selectionStart = 0, selectionLength = 0;
            bool operator==(const Line&) const = default;
        } line;
        // the rest of its paint: while these stay, only the line is painted again
        struct Setting {
            QString placeholder;
            QMargins textMargins;
            bool readOnly = false;
            Qt::Alignment alignment;
            bool frame = false;
            QLineEdit::EchoMode echoMode = QLineEdit::Normal;
            bool covered = false;  // by a widget drawn after it
            bool operator==(const Setting&) const = default;
        } setting;
        bool operator==(const LineEditLooks&) const = default;
    };
    struct LabelLooks {
        QString text;
        qint64 pixmap = 0;  // the picture's key, when it shows one and no text
        Qt::Alignment alignment;
        bool wordWrap = false;
        int margin = 0, indent = 0;
        Qt::TextFormat textFormat = Qt::AutoText;
        int frameStyle = 0, lineWidth = 0, midLineWidth = 0;
        int selectionStart = 0;
        bool hasSelectedText = false;
        bool operator==(const LabelLooks&) const = default;
    };
    struct ComboBoxLooks {
        QString text;
        qint64 icon = 0;  // the current item's
        int currentIndex = 0;
        bool frame = false;
        QSize iconSize;
        bool popupShown = false;
        bool operator==(const ComboBoxLooks&) const = default;
    };
    struct Looks {
        WidgetLooks widget;
        // none for a control not held
        std::variant<std::monostate, LineEditLooks, LabelLooks, ComboBoxLooks> kind;
        bool held() const { return !std::holds_alternative<std::monostate>(kind); }
        bool operator==(const Looks&) const = default;
    };
    static Looks looksOf(const QWidget* w);

private:
    void hold(QWidget* parent);

    struct Held {
        QPointer<QWidget> widget;
        QPointer<QWidget> parent;
        Looks looks;
    };
    std::vector<Held> held_;
    QPointer<QWidget> window_;
    bool active_ = false;
};

}  // namespace ui

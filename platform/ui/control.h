#pragma once

#include <QObject>
#include <QChar>
#include <QColor>
#include <QString>
#include <functional>

class QFrame;
class QLabel;
class QWidget;

namespace ui {

class PopupMenu;

// The handlers a form definition binds to a control. The form's key dispatch
// and logical focus run them; Qt knows nothing of them.
class Events : public QObject {
    Q_OBJECT

public:
    explicit Events(QWidget* control);

    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    std::function<void(int& key, Qt::KeyboardModifiers shift)> OnKeyDown;  // key 0: consumed
    std::function<void(QChar& key)> OnKeyPress;                            // null: consumed
    ui::PopupMenu* PopupMenu = nullptr;  // its shortcuts come before the form's
};

// The control's handlers, created on first use.
Events& events(QWidget* control);
// The control's handlers when it has any, else nullptr.
Events* findEvents(const QWidget* control);

// A control that does its own work when it gains or loses the logical focus
// (the numeric edit formats its text); it runs the bound OnEnter/OnExit itself.
class FocusControl {
public:
    virtual ~FocusControl() = default;
    virtual void DoEnter() = 0;
    // False keeps the focus on the control: the exit did not happen.
    virtual bool DoExit() = 0;
};

// A control that takes Tab itself while it says so (a grid moving cell to cell),
// instead of the form moving the focus.
class TabControl {
public:
    virtual ~TabControl() = default;
    virtual bool WantsTab(bool forward) const = 0;
};

// The bound handlers alone, for a FocusControl's DoEnter/DoExit.
void FireEnter(QWidget* control);
void FireExit(QWidget* control);

// The control's own flags, as a form definition sets them: a control inside a
// hidden or disabled panel is still Visible and Enabled.
bool IsVisible(const QWidget* control);
bool IsEnabled(const QWidget* control);
// Visible and enabled itself and every container up to its window.
bool CanFocus(const QWidget* control);

// Setting the flags through these lets a focus leave that the change causes run
// its Exit handler after the change, with its exceptions reaching the caller.
void SetEnabled(QWidget* control, bool enabled);
void SetVisible(QWidget* control, bool visible);

// The caption names its control for a screen reader and for every outside
// view: the label is the control's buddy, and the control takes the caption's
// text as its name (a buddy alone names only a control of the label's own panel).
void NameByCaption(QWidget* control, QLabel* caption);

// The free integer every control carries.
// A plain panel filled with one colour (the tool-bar strips of the base forms).
QFrame* ColourPanel(const QString& name, const QColor& colour, QWidget* parent);

int Tag(const QWidget* control);
void SetTag(QWidget* control, int tag);

}  // namespace ui

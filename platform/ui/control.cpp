/*
 * Keeps a control's form handlers in an Events child object found by a fixed name, and reads a
 * control's own visible and enabled flags apart from its containers'. Flag changes are wrapped so
 * the exits they cause are deferred. Controls are also named by their captions, and each can carry
 * a Tag integer as a dynamic property.
 */
#include "platform/ui/control.h"

#include "platform/ui/form.h"

#include <QFrame>
#include <QLabel>
#include <QWidget>

namespace ui {

Events::Events(QWidget* control) : QObject(control) {
    // findEvents looks for this name; without it each events() call would make another Events
    // child.
    setObjectName("ui_events");
}

Events& events(QWidget* control) {
    if (Events* e = findEvents(control)) return *e;
    return *new Events(control);
}

Events* findEvents(const QWidget* control) {
    if (!control) return nullptr;
    // Only direct children are searched, so a nested control's Events is never taken for its
    // container's.
    return control->findChild<Events*>("ui_events", Qt::FindDirectChildrenOnly);
}

void FireEnter(QWidget* control) {
    if (Events* e = findEvents(control); e && e->OnEnter) e->OnEnter();
}

void FireExit(QWidget* control) {
    if (Events* e = findEvents(control); e && e->OnExit) e->OnExit();
}

bool IsVisible(const QWidget* control) {
    if (control->isWindow()) return control->isVisible();
    // Qt marks every widget hidden until its window shows; only an explicit hide counts
    return !(control->testAttribute(Qt::WA_WState_ExplicitShowHide) && control->testAttribute(Qt::WA_WState_Hidden));
}

bool IsEnabled(const QWidget* control) {
    // WA_ForceDisabled follows the control's own setEnabled(false), not a disabled parent.
    return !control->testAttribute(Qt::WA_ForceDisabled);
}

bool CanFocus(const QWidget* control) {
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        // The window ends the walk; only its enabled flag is asked, not its visibility.
        if (w->isWindow()) return IsEnabled(w);
        if (!IsVisible(w) || !IsEnabled(w)) return false;
    }
    return true;
}

void SetEnabled(QWidget* control, bool enabled) {
    detail::BeginDeferredExits();
    control->setEnabled(enabled);
    detail::EndDeferredExits();
}

void SetVisible(QWidget* control, bool visible) {
    detail::BeginDeferredExits();
    control->setVisible(visible);
    detail::EndDeferredExits();
}

void NameByCaption(QWidget* control, QLabel* caption) {
    caption->setBuddy(control);
    // Ampersands mark the mnemonic in the label's text; they are removed so "&Name" is named
    // "Name".
    control->setAccessibleName(QString(caption->text()).remove(QLatin1Char('&')));
}

QFrame* ColourPanel(const QString& name, const QColor& colour, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, colour);
    panel->setPalette(p);
    return panel;
}

int Tag(const QWidget* control) {
    // A control never tagged has no such property, and the invalid value reads as 0.
    return control->property("Tag").toInt();
}

void SetTag(QWidget* control, int tag) {
    control->setProperty("Tag", tag);
}

}  // namespace ui

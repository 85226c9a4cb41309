/*
 * Finds the field link of each data-aware control in a form's own window and either gives it a
 * Paused test or makes it catch up. linkOf knows six control types; any other widget is skipped.
 */
#include "platform/ui/paused_controls.h"

#include "platform/ui/db_choices.h"
#include "platform/ui/db_edits.h"

#include <QWidget>
#include <functional>

namespace ui {

namespace {

FieldLink* linkOf(QWidget* control) {
    if (auto* e = dynamic_cast<ExitWriter*>(control)) return &e->Link;
    if (auto* d = dynamic_cast<DBDateEdit*>(control)) return &d->Link;
    if (auto* b = dynamic_cast<DBCheckBox*>(control)) return &b->Link;
    if (auto* r = dynamic_cast<DBRadioGroup*>(control)) return &r->Link;
    if (auto* c = dynamic_cast<DBComboBox*>(control)) return &c->Link;
    if (auto* l = dynamic_cast<DBLookupComboBox*>(control)) return &l->Link;
    return nullptr;
}

void forEachLink(QWidget& form, const std::function<void(FieldLink&)>& f) {
    for (QWidget* w : form.findChildren<QWidget*>())
        if (w->window() == &form)
            if (FieldLink* link = linkOf(w)) f(*link);
}

}  // namespace

void PauseControlsWhileHidden(QWidget& form, std::function<bool()> alsoWhile) {
    forEachLink(form, [&form, &alsoWhile](FieldLink& link) {
        // alsoWhile is copied because the argument dies with this call; the form is captured by
        // reference, and the controls holding the test are its children.
        link.Paused = [&form, alsoWhile] { return !form.isVisible() || (alsoWhile && alsoWhile()); };
    });
}

void CatchUpControls(QWidget& form) {
    forEachLink(form, [](FieldLink& link) { link.CatchUp(); });
}

}  // namespace ui

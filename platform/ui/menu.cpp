/*
 * Menu items keep their caption and shortcut themselves and build the shown text from both. The
 * shortcut is never set on the QAction, so Qt does not match it; the form's key dispatch finds the
 * item through FindShortCut and calls Click.
 */
#include "platform/ui/menu.h"

#include "platform/ui/guard.h"

#include <QKeySequence>

namespace ui {

MenuItem::MenuItem(const QString& name, const QString& caption, QKeyCombination shortCut, QObject* menu)
    : QAction(menu), caption_(caption), shortCut_(shortCut) {
    setObjectName(name);
    updateText();
    // A trigger from the menu runs Click inside Guard, whereas a direct Click lets exceptions
    // reach its caller.
    connect(this, &QAction::triggered, this, [this] { Guard([this] { Click(); }); });
}

void MenuItem::SetCaption(const QString& caption) {
    caption_ = caption;
    updateText();
}

void MenuItem::SetShortCut(QKeyCombination shortCut) {
    shortCut_ = shortCut;
    updateText();
}

bool MenuItem::HasShortCut() const {
    // A default QKeyCombination has Key_unknown; a zero key counts as no shortcut as well.
    return shortCut_.key() != Qt::Key_unknown && shortCut_.key() != 0;
}

void MenuItem::Click() {
    if (isEnabled() && OnClick) OnClick();
}

void MenuItem::updateText() {
    // the shortcut is shown after a tab, as the menu draws it; Qt must not own it
    QString text = caption_;
    // Only appended to the text, in the platform's native form, so a caption with Ctrl+S reads
    // "Save\tCtrl+S".
    if (HasShortCut()) text += '\t' + QKeySequence(shortCut_).toString(QKeySequence::NativeText);
    setText(text);
}

PopupMenu::PopupMenu(const QString& name, QWidget* owner) : QMenu(owner) {
    setObjectName(name);
}

MenuItem* PopupMenu::AddItem(const QString& name, const QString& caption, QKeyCombination shortCut) {
    auto* item = new MenuItem(name, caption, shortCut, this);
    addAction(item);
    return item;
}

QAction* PopupMenu::AddSeparator(const QString& name) {
    QAction* separator = addSeparator();
    separator->setObjectName(name);
    return separator;
}

MenuItem* PopupMenu::FindShortCut(QKeyCombination key) const {
    for (QAction* a : actions()) {
        // Separators and plain QActions fail the cast; the first matching item in menu order wins.
        auto* item = dynamic_cast<MenuItem*>(a);
        if (item && item->HasShortCut() && item->ShortCut() == key) return item;
    }
    return nullptr;
}

}  // namespace ui

/*
 * Turns a Qt key event into the three forms the form's key handling uses: a workstation
 * virtual-key code for key-down handlers, the character for the key-press stage, and the key with
 * only its shortcut modifiers for finding a menu item. Each function reads only the event it is
 * given.
 */
#include "platform/ui/keys.h"

#include <QKeyEvent>

namespace ui {

namespace {
// Keypad and group-switch modifiers are left out, so a keypad key matches the same shortcut as its
// main-keyboard twin.
constexpr Qt::KeyboardModifiers kShortcutModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
}

int virtualKey(const QKeyEvent& e) {
    const int k = e.key();
    // The F-keys, letters and digits are contiguous in Qt and in the codes, so Key_F3 gives VK_F1
    // + 2 = 114, which is VK_F3.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return VK_F1 + (k - Qt::Key_F1);
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
    switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    // A key with no code gives 0.
    default: return 0;
    }
}

QChar keyChar(const QKeyEvent& e) {
    const Qt::KeyboardModifiers mods = e.modifiers();
    // Alt and Meta combinations make no character, so they reach only key-down and shortcut
    // handling.
    if (mods & (Qt::AltModifier | Qt::MetaModifier)) return {};
    switch (e.key()) {
    case Qt::Key_Return:
    // Checked before Ctrl, so Ctrl+Enter still gives 13.
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Escape: return QChar(27);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return {};
    default: break;
    }
    if (mods & Qt::ControlModifier) {
        // Ctrl+Z gives 1 + 25 = 26; Ctrl with any key other than a letter makes nothing.
        if (e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z) return QChar(1 + (e.key() - Qt::Key_A));
        return {};
    }
    const QString text = e.text();
    // Dead keys give empty text and a surrogate pair gives two units; both make no character.
    if (text.size() != 1) return {};
    const QChar c = text.at(0);
    if (c.unicode() < 32 || c.unicode() == 127) return {};
    return c;
}

QKeyCombination shortcutOf(const QKeyEvent& e) {
    return QKeyCombination(e.modifiers() & kShortcutModifiers, static_cast<Qt::Key>(e.key()));
}

}  // namespace ui

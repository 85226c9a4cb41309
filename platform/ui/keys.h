#pragma once

#include <QChar>
#include <QKeyCombination>

class QKeyEvent;

namespace ui {

// The workstation's virtual-key codes, which the key-down handlers receive.
constexpr int VK_BACK = 8;
constexpr int VK_TAB = 9;
constexpr int VK_RETURN = 13;
constexpr int VK_SHIFT = 16;
constexpr int VK_CONTROL = 17;
constexpr int VK_MENU = 18;
constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr int VK_PRIOR = 33;
constexpr int VK_NEXT = 34;
constexpr int VK_END = 35;
constexpr int VK_HOME = 36;
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;
constexpr int VK_INSERT = 45;
constexpr int VK_DELETE = 46;
constexpr int VK_F1 = 112;
constexpr int VK_F3 = 114;
constexpr int VK_F12 = 123;

// The virtual-key code of a key event; 0 for a key the workstation has no code for here.
int virtualKey(const QKeyEvent& e);

// The character a key makes for the key-press stage: printable text, Enter (13),
// Backspace (8), Escape (27) and Ctrl+letter (1 to 26, so Ctrl+C is 3). A null
// character for keys that make none (arrows, function keys, Tab, Alt combinations).
QChar keyChar(const QKeyEvent& e);

// The key and the modifiers that matter to a menu shortcut.
QKeyCombination shortcutOf(const QKeyEvent& e);

}  // namespace ui

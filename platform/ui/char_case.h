#pragma once

class QLineEdit;

namespace ui {

// The workstation's upper-case edit: whatever reaches the edit, typed, pasted
// or set by the program, is held and read in upper case, accented letters
// included.
void SetUpperCase(QLineEdit* edit);

}  // namespace ui

#pragma once

#include <QString>

class QWidget;

namespace ui {

// A library's application object: a window never shown that owns the
// library's windows, as the workstation's application window does. Each
// library (each with its own copy of this layer) has one, made on first use.
QWidget* Application(const QString& name);

// LibExit's first step: every window the application object owns is closed
// and freed, before the database the screens work on goes. A window is freed
// at once unless a handler is running, then after it (ui::FreeAfterHandlers).
void CloseApplicationWindows();

// LibExit's last step: the application object itself.
void FreeApplication();

}  // namespace ui

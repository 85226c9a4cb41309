#pragma once

#include <exception>
#include <functional>

class QObject;

namespace ui {

// Runs a handler the way the event loop must: the silent abort (core::Abort)
// is dropped, any other exception goes to the library's exception handler.
// Nothing leaves. True when the handler ran to its end.
bool Guard(const std::function<void()>& handler) noexcept;

// The library's exception handler; by default a message box with the text.
// What the handler itself raises gets the default box (an abort stays silent).
// Returns the handler it replaces; an empty function restores the default.
using ExceptionHandler = std::function<void(const std::exception&)>;
ExceptionHandler SetExceptionHandler(ExceptionHandler handler);
void HandleException(const std::exception& e) noexcept;

// Lets the application handle its pending messages (paint, timers, queued input).
// A handler that does so may let in the close of its own form: see FreeAfterHandlers.
void ProcessMessages();

// True while a guarded handler is running (on any form of this library).
bool HandlerRunning();

// Frees an object once it is safe: at the next return to the event loop, and
// never before the outermost running handler has returned, so no handler
// outlives the form it works on. Forms are freed only through here.
void FreeAfterHandlers(QObject* object);

}  // namespace ui

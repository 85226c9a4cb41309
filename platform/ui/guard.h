#pragma once

#include <exception>
#include <functional>

namespace ui {

// Runs a handler the way the event loop must: the silent abort (core::Abort)
// is dropped, any other exception goes to the library's exception handler.
// Nothing leaves. True when the handler ran to its end.
bool Guard(const std::function<void()>& handler) noexcept;

// The library's exception handler; by default a message box with the text.
// Returns the handler it replaces; an empty function restores the default.
using ExceptionHandler = std::function<void(const std::exception&)>;
ExceptionHandler SetExceptionHandler(ExceptionHandler handler);
void HandleException(const std::exception& e) noexcept;

// Lets the application handle its pending messages (paint, timers, queued input).
void ProcessMessages();

}  // namespace ui

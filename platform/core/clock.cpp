/*
 * Answers now() from the function given to setClock when one is set, otherwise from the local
 * system clock, and resetClock returns to the system clock.
 */
#include "platform/core/clock.h"

#include "platform/core/format.h"

#include <QDateTime>
#include <cmath>

namespace core {

namespace {
std::function<TDateTime()>& source() {
    static std::function<TDateTime()> s;
    return s;
}
}  // namespace

TDateTime now() {
    if (source()) return source()();
    return toTDateTime(QDateTime::currentDateTime());
}

TDateTime today() { return std::floor(now()); }

void setClock(std::function<TDateTime()> s) { source() = std::move(s); }
void resetClock() { source() = nullptr; }

}  // namespace core

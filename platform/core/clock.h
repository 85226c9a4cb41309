#pragma once

#include "platform/core/variant.h"

#include <functional>

namespace core {

// The workstation's "now", replaceable so tests can set the clock.
TDateTime now();
TDateTime today();  // now() without its time
void setClock(std::function<TDateTime()> source);
void resetClock();

}  // namespace core

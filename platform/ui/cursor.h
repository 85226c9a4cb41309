#pragma once

namespace ui {

// The hourglass while a scope runs: the cursor before it comes back when the
// scope ends, also through an exception. Scopes nest.
class HourGlass {
public:
    HourGlass();
    ~HourGlass();
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;
};

// The hourglass, too, while a connection of the user-interface thread waits
// behind other stations for its turn to write (data::setWriteWaitNotice).
// The library's first form installs it.
void ShowHourGlassWhileWaitingToWrite();

}  // namespace ui

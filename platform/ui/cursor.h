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

}  // namespace ui

#pragma once

namespace testsupport {

// Offscreen on a workstation's screen (1920x1080) with a small one (1024x768) to its right, as
// support/screens.json lays them out: a form opens at its own size, as on a plant's station, unless a
// test puts it on the small one. Qt's own offscreen screen is 800x800, smaller than the control point.
// Leaves a platform the caller chose in QT_QPA_PLATFORM alone, other than plain "offscreen".
// Before the application object is made.
void useOffscreenScreens();

}  // namespace testsupport

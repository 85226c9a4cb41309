#pragma once

#include <functional>

class QWidget;

namespace ui {

// For a form kept hidden between uses while its query moves under it (a
// browse screen's detail): its data-aware controls follow the query only while
// the form is shown, and CatchUpControls, called from the form's show, brings
// those left behind up to date before anything is painted. Controls of another
// window (a dialog the form owns) are left as they are. `alsoWhile`, when
// given, pauses them while the form is still shown too (it is on its way out).
void PauseControlsWhileHidden(QWidget& form, std::function<bool()> alsoWhile = {});
void CatchUpControls(QWidget& form);

}  // namespace ui

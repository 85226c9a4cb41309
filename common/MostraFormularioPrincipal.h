#pragma once

// Shows a library's main screen. Both libraries compile this one source.

#include "platform/core/variant.h"

#include <QString>
#include <functional>

namespace ui {
class Form;
}

// Modal: compares the server's clock with the workstation's and shows the
// screen only when they are at most 3 hours apart, else a warning under the
// library's own title for warnings; the screen is freed in both cases. Not
// modal: shows it and returns; closing it frees it.
void MostraFormularioPrincipal(ui::Form* form, bool modal, const std::function<core::TDateTime()>& dataServidor,
                               const QString& tituloAdvertencia);

// More than 3 hours apart, counted in whole milliseconds so that exactly 3 hours passes.
bool RelogiosDivergem(core::TDateTime servidor, core::TDateTime local);

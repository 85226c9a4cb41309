/*
 * Shows a main screen either modeless, freed by its own close, or modal after a clock check, owned
 * and freed here whatever the check decides.
 */
#include "common/MostraFormularioPrincipal.h"

#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"

#include <cmath>
#include <cstdlib>
#include <memory>

bool RelogiosDivergem(core::TDateTime servidor, core::TDateTime local) {
    constexpr long long tresHoras = 3LL * 60 * 60 * 1000;
    // TDateTime counts days, so multiplying by 86,400,000 and rounding gives whole milliseconds; a
    // gap of exactly 10,800,000 is not greater than three hours and passes.
    const long long s = std::llround(servidor * 86400000.0);
    const long long l = std::llround(local * 86400000.0);
    return std::llabs(s - l) > tresHoras;
}

void MostraFormularioPrincipal(ui::Form* form, bool modal, const std::function<core::TDateTime()>& dataServidor,
                               const QString& tituloAdvertencia) {
    if (!modal) {
        // nothing shows a closed screen again: each call makes a new one
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->Show();
        return;
    }
    // The unique_ptr frees the form on return, after the warning or after ShowModal, and also if
    // dataServidor throws.
    std::unique_ptr<ui::Form> owned(form);
    if (RelogiosDivergem(dataServidor(), core::now())) {
        ui::dialogs().MessageBox(QString::fromUtf8("Data/hora do servidor é muito diferente do computador local."),
                                 tituloAdvertencia, ui::MsgIcon::Warning, ui::MsgButtons::Ok);
        return;
    }
    form->ShowModal();
}

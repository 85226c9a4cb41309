#pragma once

#include "platform/ui/form.h"

#include <exception>

class QPlainTextEdit;
namespace ui {
class MenuItem;
class PopupMenu;
class SpeedButton;
}  // namespace ui

// Where every exception no screen handled ends: the server's translation of
// its message for the user, the message itself kept for copying. The
// accounting's "CTB_ONLINE" failures open the list of its inconsistencies instead.
class TF_Erro : public ui::Form {
    Q_OBJECT

public:
    explicit TF_Erro(QWidget* owner = nullptr);

    QString sMensagemTecnica;
    QPlainTextEdit* Memo1;
    ui::SpeedButton* SpeedButton1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Copiarinformaestcnicas1;
    ui::MenuItem* Fechar1;

    // The library's unhandled-exception handler. A failure of the accounting
    // road goes on to the caller once the inconsistencies were cleared.
    void Translate(const std::exception& e);
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();
    // The copied text: the shown message and the technical one, under their titles.
    QString InformacoesTecnicas() const;

private:
    void ProcessaInconsistencias();
    void MostraInconsistencias();
};

extern TF_Erro* F_Erro;

#pragma once

#include "platform/ui/form.h"

#include <QString>

class QFrame;
class QLabel;
namespace ui {
class Button;
}

// The caption of the library's notices.
inline constexpr const char* kCaptionAviso = "Aviso";

// The blocking notice of the control point and of the label routines.
class TF_Aviso : public ui::Form {
    Q_OBJECT

public:
    explicit TF_Aviso(QWidget* owner = nullptr);

    QFrame* pnlAviso;
    QLabel* lblAviso;
    ui::Button* btnOk;
    ui::Button* btnSim;
    ui::Button* btnNao;
    QString PlayerErro = "C:\\Work\\Erro.wav";  // the media player's file

    bool DisparaSomErro = false;

    void btnOkClick();
    void FormShow();

private:
    void TocaSomErro();
};

// Shows `texto` (blanks trimmed) in a notice dialog with one OK button and waits for it.
void MostraAviso(const QString& texto, int tamanhoFonte, bool disparaSomErro);

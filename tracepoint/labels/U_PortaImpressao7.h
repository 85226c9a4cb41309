#pragma once

// The port picker of the GRF screens and the file it keeps the port in:
// ".\PORT.INI" in the process's current directory, one line without a line
// end, "[PORTA] " followed by the port name.

#include "tracepoint/frame/C_Single_Form.h"

#include <QString>
#include <optional>

class QComboBox;
class QGroupBox;
namespace ui {
class SpeedButton;
}

class TF_PortaImpressao7 : public TCF_Single_Form7 {
    Q_OBJECT

public:
    explicit TF_PortaImpressao7(QWidget* owner);

    QGroupBox* GroupBox1;
    QComboBox* ComboBox1;
    ui::SpeedButton* B_OK;

    void FormShow();
    void B_OKClick();
};

extern TF_PortaImpressao7* F_PortaImpressao7;

// The port file's name; relative, so it lies in the current directory.
extern const char* const ArquivoPortaImpressao;

// The stored port: the first line from its 8th character on, trimmed at both
// ends. Nullopt when the file does not exist; raises when it cannot be read.
std::optional<QString> LePortaImpressao();
// Replaces the file with "[PORTA] " + the port as given, blanks included, in
// the ANSI code page and without a line end. Raises when it cannot be written.
void GravaPortaImpressao(const QString& porta);

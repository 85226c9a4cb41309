#pragma once

#include "platform/serial/port_settings.h"

#include <QDialog>
#include <functional>

class QComboBox;

namespace serial {

// The port set-up dialog: port name, speed, data bits, stop bits, parity and
// flow control of one port.
class SetupDialog : public QDialog {
public:
    explicit SetupDialog(const PortSettings& current, QWidget* parent = nullptr);

    // What the controls hold now.
    PortSettings settings() const;

    QComboBox* cbPort;
    QComboBox* cbBaudRate;
    QComboBox* cbDataBits;
    QComboBox* cbStopBits;
    QComboBox* cbParity;
    QComboBox* cbFlowControl;

    // Shows the dialog modally; true when confirmed. Tests replace the runner
    // to answer the dialog without a user.
    static bool run(SetupDialog& dialog);
    using Runner = std::function<bool(SetupDialog&)>;
    static void setRunner(Runner runner);

private:
    PortSettings base_;
};

}  // namespace serial

/*
 * Builds the port set-up dialog from a PortSettings value and reads the chosen settings back from
 * its combo boxes. Each list item carries its enum value as item data, so settings() recovers the
 * choice from the data, whatever the caption reads. Captions for parity and flow control are
 * translated words. run() shows the dialog modally unless a runner has been installed, which then
 * answers it instead.
 */
#include "platform/serial/setup_dialog.h"

#include "platform/core/station.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace serial {

namespace {

// A function-local static, so the runner exists on first use and is shared by every dialog; it
// stays empty until setRunner is called.
SetupDialog::Runner& runner() {
    static SetupDialog::Runner r;
    return r;
}

// What the lists show: the station's words, where the settings file keeps the
// component's own spellings ("None", "Odd").
template <typename E>
QString caption(E v) {
    // Fallback for enums without translated words, such as data bits and baud rates.
    return toText(v);
}

QString caption(StopBits v) {
    // Shows a decimal comma, "1,5", while the file keeps "1.5".
    return v == StopBits::OnePointFive ? QStringLiteral("1,5") : toText(v);
}

QString caption(Parity v) {
    switch (v) {
    case Parity::None: return QStringLiteral("Nenhuma");
    case Parity::Odd: return QStringLiteral("Ímpar");
    case Parity::Even: return QStringLiteral("Par");
    case Parity::Mark: return QStringLiteral("Marca");
    case Parity::Space: return QStringLiteral("Espaço");
    }
    return toText(v);
}

QString caption(FlowControl v) {
    switch (v) {
    case FlowControl::None: return QStringLiteral("Nenhum");
    case FlowControl::Custom: return QStringLiteral("Personalizado");
    case FlowControl::Hardware:
    case FlowControl::Software: break;
    }
    return toText(v);
}

template <typename E>
QComboBox* combo(QWidget* parent, const char* name, std::initializer_list<E> values, E current) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    for (E v : values) {
        c->addItem(caption(v), static_cast<int>(v));
        // Selects the item matching the current value; if none matches, the box keeps the first
        // item, which Qt selects when it is added.
        if (v == current) c->setCurrentIndex(c->count() - 1);
    }
    return c;
}

template <typename E>
E chosen(const QComboBox* c) {
    return static_cast<E>(c->currentData().toInt());
}

}  // namespace

SetupDialog::SetupDialog(const PortSettings& current, QWidget* parent) : QDialog(parent), base_(current) {
    setObjectName("SetupDialog");
    setWindowTitle("Configuração da Porta Serial");

    cbPort = new QComboBox(this);
    cbPort->setObjectName("cbPort");
    cbPort->setEditable(true);
    QStringList names;
    for (int i = 1; i <= 8; ++i) names << QString("COM%1").arg(i);
    // Adds device names from the station's Devices section beyond COM1 to COM8, skipping names
    // already listed (in any case) and printer ports.
    for (const QString& n : core::StationSettings::current().ini().keys("Devices"))
        if (!names.contains(n, Qt::CaseInsensitive) && !n.startsWith("LPT", Qt::CaseInsensitive)) names << n;
    cbPort->addItems(names);
    // The box is editable, so a port that is not in the list still shows as typed.
    cbPort->setCurrentText(current.port);

    using B = BaudRate;
    cbBaudRate = combo(this, "cbBaudRate",
                       {B::br110, B::br300, B::br600, B::br1200, B::br2400, B::br4800, B::br9600, B::br14400,
                        B::br19200, B::br38400, B::br56000, B::br57600, B::br115200, B::br128000, B::br256000},
                       current.baudRate);
    // Custom is not in the list, so a custom speed gets an item of its own showing the number,
    // with Custom as its data; settings() then returns Custom, and base_ supplies customBaudRate.
    if (current.baudRate == BaudRate::Custom) {
        cbBaudRate->addItem(QString::number(current.customBaudRate), static_cast<int>(BaudRate::Custom));
        cbBaudRate->setCurrentIndex(cbBaudRate->count() - 1);
    }
    cbDataBits = combo(this, "cbDataBits", {DataBits::Five, DataBits::Six, DataBits::Seven, DataBits::Eight},
                       current.dataBits);
    cbStopBits = combo(this, "cbStopBits", {StopBits::One, StopBits::OnePointFive, StopBits::Two}, current.stopBits);
    cbParity = combo(this, "cbParity", {Parity::None, Parity::Odd, Parity::Even, Parity::Mark, Parity::Space},
                     current.parity);
    cbFlowControl = combo(this, "cbFlowControl", {FlowControl::Hardware, FlowControl::Software, FlowControl::None},
                          current.flowControl);
    // Custom flow control is offered only when it is already set, so the user can keep it but not
    // pick it anew.
    if (current.flowControl == FlowControl::Custom) {
        cbFlowControl->addItem(caption(FlowControl::Custom), static_cast<int>(FlowControl::Custom));
        cbFlowControl->setCurrentIndex(cbFlowControl->count() - 1);
    }

    auto* form = new QFormLayout;
    form->addRow("Porta", cbPort);
    form->addRow("Velocidade", cbBaudRate);
    form->addRow("Bits de dados", cbDataBits);
    form->addRow("Bits de parada", cbStopBits);
    form->addRow("Paridade", cbParity);
    form->addRow("Controle de fluxo", cbFlowControl);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText("Cancelar");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

PortSettings SetupDialog::settings() const {
    // Starts from the settings the dialog was opened with, so customBaudRate passes through
    // unchanged.
    PortSettings s = base_;
    const QString port = cbPort->currentText().trimmed();
    if (!port.isEmpty()) s.port = port;
    s.baudRate = chosen<BaudRate>(cbBaudRate);
    s.dataBits = chosen<DataBits>(cbDataBits);
    s.stopBits = chosen<StopBits>(cbStopBits);
    s.parity = chosen<Parity>(cbParity);
    s.flowControl = chosen<FlowControl>(cbFlowControl);
    return s;
}

bool SetupDialog::run(SetupDialog& dialog) {
    // An installed runner replaces exec() entirely, and the dialog is never shown.
    if (runner()) return runner()(dialog);
    return dialog.exec() == QDialog::Accepted;
}

void SetupDialog::setRunner(Runner r) { runner() = std::move(r); }

}  // namespace serial

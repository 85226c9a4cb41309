#pragma once

#include <QFileDialog>
#include <QLabel>
#include <QString>

namespace testsupport {

// A text of Qt's own file dialog ("Look in:" in English), as the dialog shows
// it now: which of Qt's catalogues the application holds.
inline QString fileDialogLookIn() {
    QFileDialog box(nullptr, "Importar");
    box.setOption(QFileDialog::DontUseNativeDialog);
    return box.findChild<QLabel*>("lookInLabel")->text();
}

}  // namespace testsupport

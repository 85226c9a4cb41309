#pragma once

#include <QString>

namespace ui {

// Qt's own texts (the file and print dialogs, the standard buttons, the serial
// port's errors) in a library's language: "pt_BR", "es" or "en". The catalogues
// are Qt's (Debian's qt6-translations-l10n); English needs none. A second call
// replaces the first. False when no catalogue was found: Qt's texts stay English.
bool UseQtTranslations(const QString& language);

// LibExit: the catalogues leave the application before the library that holds
// them is unloaded.
void DropQtTranslations();

}  // namespace ui

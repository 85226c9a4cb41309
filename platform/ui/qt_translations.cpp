/*
 * Installs Qt's own translation catalogues for a language. The translators are kept alive in a
 * function-static list until DropQtTranslations removes them from the application.
 */
#include "platform/ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>
#include <vector>

namespace ui {

namespace {

std::vector<std::unique_ptr<QTranslator>>& installed() {
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

}  // namespace

bool UseQtTranslations(const QString& language) {
    DropQtTranslations();
    // Any "en" language, such as "en_US", needs no catalogue, and with no application there is
    // nothing to install into.
    if (language.startsWith(QLatin1String("en")) || !QCoreApplication::instance()) return true;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase_", "qtserialport_"}) {
        auto translator = std::make_unique<QTranslator>();
        // A catalogue not found is skipped; the call still succeeds when at least one loads.
        if (!translator->load(QLatin1String(catalogue) + language, folder)) continue;
        QCoreApplication::installTranslator(translator.get());
        // The application keeps only a pointer, so the list owns each translator until it is
        // removed.
        installed().push_back(std::move(translator));
    }
    return !installed().empty();
}

void DropQtTranslations() {
    for (const auto& translator : installed()) QCoreApplication::removeTranslator(translator.get());
    installed().clear();
}

}  // namespace ui

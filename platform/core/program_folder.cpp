#include "platform/core/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace core {

QString underProgramFolder(const QString& relative) {
    if (!QCoreApplication::instance()) return {};
    const QString folder = QCoreApplication::applicationDirPath();
    // an empty folder would turn "../lib" into the machine's /lib
    if (!QDir::isAbsolutePath(folder)) return {};
    const QString path = QDir::cleanPath(folder + '/' + relative);
    return QFileInfo::exists(path) ? path : QString();
}

}  // namespace core

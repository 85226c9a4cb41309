#pragma once

#include <QString>
#include <QTemporaryDir>

#include "support/qt_print.h"

namespace testsupport {

// A folder of the test's own, removed when it goes out of scope.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Writes text to a file in the folder and returns its path.
    QString write(const QString& name, const QByteArray& content) const;

private:
    QTemporaryDir dir_;
};

// The permission bits of a file or folder (0600, 0755 ...); -1 when it is missing.
int modeOf(const QString& path);

// Path of a file in the source tree, for fixtures kept beside the tests.
QString sourcePath(const QString& relative);

}  // namespace testsupport

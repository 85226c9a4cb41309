/*
 * Creates each test's temporary folder under the system's temp path and writes files into it. It
 * makes any subfolders a file's name implies, reads a path's permission bits, and resolves fixture
 * paths in the source tree.
 */
#include "support/temp_dir.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <stdexcept>
#include <sys/stat.h>

namespace testsupport {

TempDir::TempDir() : dir_(QDir::tempPath() + "/zelta-test-XXXXXX") {
    if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
}

QString TempDir::write(const QString& name, const QByteArray& content) const {
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(content);
    return path;
}

int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    // Masks off the file-type bits, keeping permissions and the setuid, setgid and sticky bits.
    return int(st.st_mode & 07777);
}

QString sourcePath(const QString& relative) {
    return QStringLiteral(ZELTA_SOURCE_DIR "/") + relative;
}

}  // namespace testsupport

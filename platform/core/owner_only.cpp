/*
 * Creates files and folders with POSIX calls that give the owner-only mode at creation, not
 * afterwards. Error text comes from strerror of the errno of the failing call.
 */
#include "platform/core/owner_only.h"

#include "platform/core/exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {
QString writeFailure(const QString& path, int error) {
    return QString("Não foi possível gravar %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
}
}  // namespace

void writeOwnerOnlyFile(const QString& path, const QByteArray& content) {
    const QByteArray native = QFile::encodeName(path);
    // Created 0600 and tightened again in case it existed with wider rights.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw Exception(writeFailure(path, errno));
    bool ok = ::fchmod(fd, 0600) == 0;
    qint64 done = 0;
    while (ok && done < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + done, static_cast<size_t>(content.size() - done));
        // An interrupted write is retried; a write of zero bytes ends the loop as a failure.
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += n;
    }
    // Saved before close, which may set errno itself.
    const int savedErrno = errno;
    ok = (::close(fd) == 0) && ok;
    if (!ok) throw Exception(writeFailure(path, savedErrno));
}

void createOwnerOnlyFile(const QString& path) {
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // An existing file is left as it is, its rights included.
        if (errno == EEXIST) return;
        throw Exception(writeFailure(path, errno));
    }
    ::close(fd);
}

bool makeOwnerOnlyPath(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (QFileInfo(absolute).isDir()) return true;
    const QString parent = QFileInfo(absolute).path();
    // The recursion ends at the root, whose path is its own parent.
    if (parent != absolute && !makeOwnerOnlyPath(parent)) return false;
    return ::mkdir(QFile::encodeName(absolute).constData(), 0700) == 0 || errno == EEXIST;
}

}  // namespace core

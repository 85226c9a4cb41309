#include "platform/data/sqlite/opened_file.h"

#include "platform/data/error.h"
#include "platform/data/sqlite/engine.h"

#include <QFile>
#include <sqlite3.h>
#include <sys/stat.h>

namespace data::sqlite {

namespace {

bool statOf(const QString& path, struct stat& st) {
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

}  // namespace

OpenedFile::OpenedFile(sqlite3* db, const QString& path) : path_(path) {
    struct stat st {};
    int moved = 0;
    // SQLite compares the inode of the file it holds with the path's, closing
    // the gap between its open and our look at the path
    if (!statOf(path, st) || (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved))
        throw DatabaseError(goneMessage(path));
    device_ = st.st_dev;
    inode_ = st.st_ino;
    known_ = true;
}

void OpenedFile::checkStillThere() const {
    if (!known_) return;
    struct stat st {};
    if (!statOf(path_, st) || st.st_dev != device_ || st.st_ino != inode_) throw SessionLostError(goneMessage(path_));
}

QString OpenedFile::goneMessage(const QString& path) {
    return QStringLiteral(
               "O arquivo do banco de dados %1 foi removido ou substituído enquanto estava aberto: nada foi gravado. "
               "Feche o sistema e abra-o de novo.")
        .arg(path);
}

}  // namespace data::sqlite

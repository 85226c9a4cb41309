#pragma once

// The database file a connection opened, told by its device and inode. A file
// removed while open, or with a copy moved over it, still takes every commit
// of the connection that holds it, into a file no later process opens: the
// caller goes on as if its rows were kept, and another connection writes them
// again into the file that now stands there. So each commit first asks whether
// the path still names the file that is open.

#include <QString>

#include <sys/types.h>

struct sqlite3;

namespace data::sqlite {

class OpenedFile {
public:
    OpenedFile() = default;
    // Right after the open: the file SQLite holds is the one the path names now.
    OpenedFile(sqlite3* db, const QString& path);

    // Raises SessionLostError with `goneMessage` when the path names another file or none.
    void checkStillThere() const;

    // The operator's text when the file was removed or replaced while open.
    static QString goneMessage(const QString& path);

private:
    QString path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool known_ = false;
};

}  // namespace data::sqlite

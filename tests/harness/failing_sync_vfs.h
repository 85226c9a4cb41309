#pragma once

// SQLite's own file system with one fault a test arms: the next syncs of a
// file whose name ends with a given text (a database's "-wal") fail with an
// I/O error, as a failing disk refuses them. It is the default file system
// while it lives, so a connection opened meanwhile goes through it.

#include <QByteArray>

namespace testsupport {

class FailingSyncVfs {
public:
    FailingSyncVfs();
    ~FailingSyncVfs();
    FailingSyncVfs(const FailingSyncVfs&) = delete;
    FailingSyncVfs& operator=(const FailingSyncVfs&) = delete;

    void failSyncs(const QByteArray& nameEnd, int count = 1);
    int failed() const;  // syncs refused so far
};

}  // namespace testsupport

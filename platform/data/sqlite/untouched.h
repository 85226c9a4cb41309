#pragma once

// A look at a database file that makes nothing beside it. Opening a file in
// WAL mode makes its "-wal" and "-shm" at once, before SQLite finds the file
// cut short or overwritten; so a file is looked at this way before a
// connection opens it to write, and a damaged one is refused with nothing left.

#include <QString>

struct sqlite3;

namespace data::sqlite {

// Opens the file to read, without a lock, a journal or shared memory, and reads
// its schema. With a write-ahead log or a journal beside it (the file alone may
// lack rows, or be in the middle of a write), an ordinary read-only open: what
// it makes is there already, but for the shared memory of a log. Raises
// DatabaseError when SQLite cannot read the file as a database; the caller
// closes the handle (sqlite3_close_v2).
sqlite3* openUntouched(const QString& path);

}  // namespace data::sqlite

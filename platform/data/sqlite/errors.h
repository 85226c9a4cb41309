#pragma once

// SQLite's own error texts said as Oracle says them, where a screen or the
// host's error translation reads the code: a broken key, a NULL in a NOT NULL
// column, a missing table or column, and the declared-type checks of CREATE TABLE.

#include <QString>
#include <sqlite3.h>

namespace data::sqlite {

// `message` is SQLite's text for `sql` (the statement as it ran); other texts come back unchanged.
QString oracleError(sqlite3* db, const QString& message, const QString& sql);

// The host's name of a table the rewriter mapped: ZELTA_PEC__DIA -> ZELTA_PEC.DIA.
QString hostTableName(const QString& sqliteName);

}  // namespace data::sqlite

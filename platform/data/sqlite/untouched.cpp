#include "platform/data/sqlite/untouched.h"

#include "platform/data/sqlite/engine.h"

#include <QFileInfo>
#include <QUrl>
#include <sqlite3.h>

namespace data::sqlite {

sqlite3* openUntouched(const QString& path) {
    const QString file = QFileInfo(path).absoluteFilePath();
    QUrl uri = QUrl::fromLocalFile(file);
    // a log or journal beside it: the file alone may lack rows or be in the middle of a write
    if (!QFileInfo::exists(file + "-wal") && !QFileInfo::exists(file + "-journal"))
        uri.setQuery(QStringLiteral("immutable=1"));
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(uri.toString(QUrl::FullyEncoded).toUtf8().constData(), &db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return db;
    const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    sqlite3_close_v2(db);
    throw DatabaseError(QStringLiteral("Cannot open database \"%1\": %2").arg(path, why));
}

}  // namespace data::sqlite

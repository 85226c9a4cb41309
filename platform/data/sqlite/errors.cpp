/*
 * Turns SQLite's English error texts into Oracle's ORA- messages: each branch matches a fixed
 * prefix and rebuilds the name after it, mapping table names back through hostTableName. The
 * unique-key branch reads the failed table's primary key over the open connection to name the
 * constraint PK_ or UK_. A message that matches no prefix comes back unchanged.
 */
#include "platform/data/sqlite/errors.h"

#include "platform/data/sqlite/passes.h"

#include <QSet>
#include <QStringList>

namespace data::sqlite {

namespace {

bool isUpdate(const QString& sql) {
    const QString s = sql.trimmed();
    return s.startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive);
}

// "ZELTA_PEC__DIA.SEXO" -> "ZELTA_PEC"."DIA"."SEXO"
QString quotedColumn(const QString& tableDotColumn) {
    // Split at the last dot: with a known schema S, "S__T.C" gives the table "S.T", then the parts
    // S, T and C are each quoted into "S"."T"."C".
    const qsizetype dot = tableDotColumn.lastIndexOf('.');
    const QString table = hostTableName(tableDotColumn.left(dot));
    QStringList parts = table.split('.');
    parts << tableDotColumn.mid(dot + 1);
    for (QString& p : parts) p = '"' + p + '"';
    return parts.join('.');
}

QSet<QString> primaryKey(sqlite3* db, const QString& table) {
    QSet<QString> key;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA table_info(\"%1\")").arg(table).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return key;
    while (sqlite3_step(st) == SQLITE_ROW)
        if (sqlite3_column_int(st, 5) > 0)
            key.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).toUpper());
    sqlite3_finalize(st);
    return key;
}

// Oracle names the constraint; the schema's keys are the tables' primary keys,
// named as the host's convention names them.
QString uniqueError(sqlite3* db, const QString& columns) {
    QString table;
    QSet<QString> names;
    // SQLite lists the index's columns as "T.A, T.B". Each splits at its last dot into the table
    // and an upper-cased column name.
    for (const QString& c : columns.split(", ")) {
        const qsizetype dot = c.lastIndexOf('.');
        table = c.left(dot);
        names.insert(c.mid(dot + 1).toUpper());
    }
    const QString host = hostTableName(table);
    const qsizetype dot = host.indexOf('.');
    const QString schema = dot < 0 ? QString() : host.left(dot) + ".";
    const QString bare = host.mid(dot + 1);
    // PK_ only when the failed columns are exactly the primary key's, as sets: key (A, B) with {A,
    // B} gives PK_, and with {A} gives UK_. A null db always gives UK_.
    const QString kind = db && primaryKey(db, table) == names ? QStringLiteral("PK_") : QStringLiteral("UK_");
    return QStringLiteral("ORA-00001: unique constraint (%1%2%3) violated").arg(schema, kind, bare);
}

QString identifier(const QString& name) {
    QStringList parts = name.split('.');
    for (QString& p : parts) p = '"' + p.toUpper() + '"';
    return parts.join('.');
}

}  // namespace

// Only the first "__" splits, and only when the non-empty part before it is a known schema: "S__T"
// becomes "S.T", and any other name stays as it is.
QString hostTableName(const QString& sqliteName) {
    const qsizetype sep = sqliteName.indexOf(QLatin1String("__"));
    if (sep > 0 && passes::isKnownSchema(sqliteName.left(sep))) return sqliteName.left(sep) + "." + sqliteName.mid(sep + 2);
    return sqliteName;
}

QString oracleError(sqlite3* db, const QString& message, const QString& sql) {
    auto after = [&](const char* prefix) { return message.mid(qsizetype(qstrlen(prefix))).trimmed(); };
    if (message.startsWith(QLatin1String("CHECK constraint failed: "))) {
        QString name = after("CHECK constraint failed: ");
        static const QString insertNull = QStringLiteral("ORA-01400: cannot insert NULL into (");
        // A CHECK named with the insert-NULL text that an UPDATE failed becomes ORA-01407.
        // chopped(1) drops that text's closing parenthesis before the column is wrapped again.
        if (name.startsWith(insertNull) && isUpdate(sql))
            name = "ORA-01407: cannot update (" + name.mid(insertNull.size()).chopped(1) + ") to NULL";
        return name;
    }
    if (message.startsWith(QLatin1String("NOT NULL constraint failed: "))) {
        const QString column = quotedColumn(after("NOT NULL constraint failed: "));
        return isUpdate(sql) ? QStringLiteral("ORA-01407: cannot update (%1) to NULL").arg(column)
                             : QStringLiteral("ORA-01400: cannot insert NULL into (%1)").arg(column);
    }
    if (message.startsWith(QLatin1String("UNIQUE constraint failed: ")))
        return uniqueError(db, after("UNIQUE constraint failed: "));
    if (message.startsWith(QLatin1String("no such table: ")))
        return "ORA-00942: table or view does not exist: " + hostTableName(after("no such table: ").toUpper());
    if (message.startsWith(QLatin1String("no such column: ")))
        return "ORA-00904: " + identifier(after("no such column: ")) + ": invalid identifier";
    if (message.startsWith(QLatin1String("no such function: ")))
        return "ORA-00904: " + identifier(after("no such function: ")) + ": invalid identifier";
    return message;
}

}  // namespace data::sqlite

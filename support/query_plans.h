#pragma once

// How SQLite plans a statement: the steps that read a table of the plant's
// history whole (a scan, an automatic index or a Bloom filter built over it),
// whose cost grows with the years kept.

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

struct sqlite3;

namespace testsupport {

// A table of the plant's set-up (catalogues, parameters, a session's own scratch
// list): few rows, whatever the years kept. Every other table grows.
bool isSetUpTable(const QString& sqliteName);

// The plan steps of one statement in SQLite's dialect that read a growing table whole,
// each as "TABLE: step". `allowed`: tables whose full read the statement asks for.
QStringList fullReads(sqlite3* db, const QString& sqliteSql, const QSet<QString>& allowed = {});

// The same for a statement in Oracle's dialect, through the rewriter; a PL/SQL block:
// each of its statements and of its calls' arguments.
QStringList fullReadsOfOracle(sqlite3* db, const QString& oracleSql, const QSet<QString>& allowed = {});

// The plan steps of a statement in Oracle's dialect (a PL/SQL block: each of its
// statements) that read the table of SQLite's name `sqliteTable`, as SQLite tells them.
QStringList readsOf(sqlite3* db, const QString& oracleSql, const QString& sqliteTable);

// The plan of a statement in SQLite's dialect, one step a line (for a failure's message).
QString plan(sqlite3* db, const QString& sqliteSql);

// Every distinct statement a connection runs while it lives, in SQLite's dialect,
// those its routines run inside a statement included.
class StatementRecorder {
public:
    explicit StatementRecorder(sqlite3* db);
    ~StatementRecorder();
    StatementRecorder(const StatementRecorder&) = delete;
    StatementRecorder& operator=(const StatementRecorder&) = delete;

    const QStringList& statements() const { return statements_; }

private:
    static int trace(unsigned kind, void* self, void* statement, void*);
    sqlite3* db_;
    QStringList statements_;
    QSet<QString> seen_;
};

}  // namespace testsupport

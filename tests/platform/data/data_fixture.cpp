/*
 * Helpers for the data tests that build a database from fixture SQL scripts with the bare sqlite3
 * API, open a Connection on it with a fixed login, and count rows through a separate read-only
 * handle. countRows returns -1 when the statement cannot be prepared or yields no row.
 */
#include "tests/platform/data/data_fixture.h"

#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

namespace datatest {

QString makeDatabase(const testsupport::TempDir& dir, std::initializer_list<const char*> fixtures) {
    const QString path = dir.file("host.db");
    sqlite3* db = nullptr;
    // sqlite3_open creates the file when it does not exist yet.
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) throw std::runtime_error("cannot create database");
    for (const char* name : fixtures) {
        QFile f(testsupport::sourcePath(QString("tests/platform/data/fixtures/%1").arg(name)));
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("missing fixture ") + name);
        char* error = nullptr;
        if (sqlite3_exec(db, f.readAll().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            // The error text may be null, hence the "?" fallback.
            const std::string text = error ? error : "?";
            sqlite3_free(error);
            sqlite3_close(db);
            throw std::runtime_error("fixture " + std::string(name) + ": " + text);
        }
    }
    // Closed before returning, so the Connection under test is the file's only user.
    sqlite3_close(db);
    return path;
}

void openOn(data::Connection& c, const QString& path) {
    c.DatabaseName = path;
    c.UserName = "OPERADOR";
    c.Password = "conn-pass-4711";
    c.Open();
}

long long countRows(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    // The open result is unchecked; if it fails, the prepare fails and the result stays -1.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    long long n = -1;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    // Finalising a null statement, left when the prepare failed, does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

}  // namespace datatest

#include "hostdb/sqlite_util.h"

#include "platform/core/format.h"
#include "platform/data/sqlite/engine.h"

#include <sqlite3.h>

#include <cmath>

namespace hostdb::sql {

namespace {
[[noreturn]] void fail(sqlite3* db, const QString& sql) {
    throw data::sqlite::DatabaseError(QString("%1 [%2]").arg(QString::fromUtf8(sqlite3_errmsg(db)), sql.simplified()));
}
}  // namespace

Statement::Statement(sqlite3* db, const QString& sql) : db_(db), sql_(sql) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        fail(db, sql);
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, const core::Variant& value) {
    bindVariant(stmt_, index, value);
    return *this;
}

Statement& Statement::bindValue(int index, sqlite3_value* value) {
    sqlite3_bind_value(stmt_, index, value);
    return *this;
}

std::vector<Row> Statement::rows() {
    std::vector<Row> out;
    const int columns = sqlite3_column_count(stmt_);
    for (;;) {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            sqlite3_reset(stmt_);
            fail(db_, sql_);
        }
        Row row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) row.push_back(fromValue(sqlite3_column_value(stmt_, i)));
        out.push_back(std::move(row));
    }
    sqlite3_reset(stmt_);
    return out;
}

void Statement::run() { rows(); }

void exec(sqlite3* db, const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw data::sqlite::DatabaseError(message);
    }
}

core::Variant scalar(sqlite3* db, const QString& sql, const std::vector<core::Variant>& args) {
    Statement s(db, sql);
    for (size_t i = 0; i < args.size(); ++i) s.bind(static_cast<int>(i) + 1, args[i]);
    const auto rows = s.rows();
    if (rows.empty() || rows.front().empty()) return core::Variant::Null();
    return rows.front().front();
}

bool tableExists(sqlite3* db, const QString& name) {
    return !scalar(db, "SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name = ?1", {name}).isNull();
}

QString canonicalDate(core::TDateTime value) {
    return core::fromTDateTime(value).toString("yyyy-MM-dd HH:mm:ss");
}

void bindVariant(sqlite3_stmt* stmt, int index, const core::Variant& value) {
    using core::VarType;
    switch (value.type()) {
    case VarType::Empty:
    case VarType::Null:
        sqlite3_bind_null(stmt, index);
        return;
    case VarType::Boolean:
        sqlite3_bind_int64(stmt, index, value.toBool() ? 1 : 0);
        return;
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(d));
        else
            sqlite3_bind_double(stmt, index, d);
        return;
    }
    case VarType::DateTime: {
        const QByteArray text = canonicalDate(value.toDateTime()).toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return;
    }
    case VarType::String:
    case VarType::UString:
    case VarType::OleStr: {
        const QByteArray text = value.toString().toUtf8();
        if (text.isEmpty())
            sqlite3_bind_null(stmt, index);
        else
            sqlite3_bind_text(stmt, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return;
    }
    default:
        sqlite3_bind_int64(stmt, index, value.toInt64());
        return;
    }
}

core::Variant fromValue(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return core::Variant(static_cast<std::int64_t>(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return core::Variant(sqlite3_value_double(value));
    case SQLITE_TEXT: {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                               sqlite3_value_bytes(value));
        return text.isEmpty() ? core::Variant::Null() : core::Variant(text);
    }
    case SQLITE_BLOB:
        return core::Variant(QString::fromLatin1(
            QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value)).toHex()));
    default:
        return core::Variant::Null();
    }
}

}  // namespace hostdb::sql

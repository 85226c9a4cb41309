#include "platform/data/sqlite/statement.h"

#include "platform/core/format.h"
#include "platform/data/sqlite/errors.h"

#include <QDateTime>
#include <QScopeGuard>
#include <cstring>

namespace data::sqlite {

struct Prepared {
    sqlite3_stmt* stmt = nullptr;
    std::vector<QString> params;  // upper case, without the colon; empty for `?`
    Columns columns;
    std::vector<QString> headings;  // what `columns` was named with
    bool readOnly = true;
    bool writesFile = false;  // not only this connection's TEMP tables
    bool drawsSequence = false;
};

namespace {

Columns describe(sqlite3_stmt* stmt, const QSet<QString>& quoted, const std::vector<QString>& headings) {
    auto cols = std::make_shared<std::vector<Column>>();
    QHash<QString, int> seen;
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
        const QString raw = QString::fromUtf8(sqlite3_column_name(stmt, i));
        // Oracle's rule: a name is upper case unless the statement quoted it
        QString name = size_t(i) < headings.size() && !headings[size_t(i)].isEmpty() ? headings[size_t(i)]
                       : quoted.contains(raw)                                       ? raw
                                                                                    : raw.toUpper();
        const int count = seen.value(name, 0);
        seen[name] = count + 1;
        if (count > 0) name += "_" + QString::number(count);
        const char* decl = sqlite3_column_decltype(stmt, i);
        cols->push_back({name, decl ? QString::fromUtf8(decl).toUpper() : QString()});
    }
    return Columns(std::move(cols));
}

// "yyyy-MM-dd HH:mm:ss", to the nearest second. A date bound in every other
// statement: by hand, where QDateTime consults the time zone twice.
QString storedDateText(core::TDateTime t) {
    const std::optional<core::DateTimeParts> p = core::decodeDateTime(t, true);
    if (!p) {
        QDateTime dt = core::fromTDateTime(t);
        const int ms = dt.time().msec();
        dt = dt.addMSecs(ms >= 500 ? 1000 - ms : -ms);
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    char16_t out[19];
    auto put = [&out](int at, int value, int width) {
        for (int i = at + width - 1; i >= at; --i, value /= 10) out[i] = char16_t(u'0' + value % 10);
    };
    put(0, p->year, 4);
    out[4] = u'-';
    put(5, p->month, 2);
    out[7] = u'-';
    put(8, p->day, 2);
    out[10] = u' ';
    put(11, p->hour, 2);
    out[13] = u':';
    put(14, p->minute, 2);
    out[16] = u':';
    put(17, p->second, 2);
    return QString(reinterpret_cast<const QChar*>(out), 19);
}

}  // namespace

core::Variant storedValue(const core::Variant& v) {
    using core::VarType;
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null: return core::Variant::Null();
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency: return core::Variant(v.toDouble());
    case VarType::DateTime: return core::Variant(storedDateText(v.toDateTime()));
    case VarType::String:
    case VarType::UString:
    case VarType::OleStr: {
        const QString s = v.toString();
        return s.isEmpty() ? core::Variant::Null() : core::Variant(s);
    }
    default: return core::Variant(static_cast<long long>(v.toInt64()));
    }
}

namespace {
// Text goes to the library as UTF-8 (which copies it); the usual short ASCII
// text is narrowed on the stack instead of through a QByteArray.
void bindText(sqlite3_stmt* stmt, int index, const QString& text) {
    if (text.isEmpty()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    char narrow[128];
    const qsizetype n = text.size();
    if (n <= qsizetype(sizeof narrow)) {
        const QChar* p = text.constData();
        qsizetype i = 0;
        for (; i < n && p[i].unicode() < 0x80; ++i) narrow[i] = char(p[i].unicode());
        if (i == n) {
            sqlite3_bind_text(stmt, index, narrow, int(n), SQLITE_TRANSIENT);
            return;
        }
    }
    const QByteArray u = text.toUtf8();
    sqlite3_bind_text(stmt, index, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}
}  // namespace

void bindValue(sqlite3_stmt* stmt, int index, const core::Variant& v) {
    using core::VarType;
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null: sqlite3_bind_null(stmt, index); break;
    case VarType::Boolean:
    case VarType::Int8:
    case VarType::UInt8:
    case VarType::Int16:
    case VarType::UInt16:
    case VarType::Int32:
    case VarType::Int64: sqlite3_bind_int64(stmt, index, v.toInt64()); break;
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency: sqlite3_bind_double(stmt, index, v.toDouble()); break;
    case VarType::String:
    case VarType::UString:
    case VarType::OleStr: bindText(stmt, index, v.toString()); break;
    case VarType::DateTime: {
        const core::Variant s = storedValue(v);
        if (s.isNull()) sqlite3_bind_null(stmt, index);
        else bindText(stmt, index, s.toString());
        break;
    }
    }
}

// Read through the column's value: one call into the library for the type and
// one for the data, where the column accessors each look the column up again.
// (The value is unprotected: fine on a connection that one thread uses.)
core::Variant variantOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return core::Variant(static_cast<long long>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return core::Variant(sqlite3_value_double(v));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int n = sqlite3_value_bytes(v);
        if (n == 0) return core::Variant::Null();
        return core::Variant(QString::fromUtf8(text, n));
    }
    case SQLITE_BLOB: {
        // the bytes, one per character
        const void* bytes = sqlite3_value_blob(v);
        const int n = sqlite3_value_bytes(v);
        if (n == 0) return core::Variant::Null();
        return core::Variant::ansiString(QString::fromLatin1(static_cast<const char*>(bytes), n));
    }
    default: return core::Variant::Null();
    }
}

namespace {

int busyTimeoutOf(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    int ms = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA busy_timeout", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        ms = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return ms;
}

bool isBusy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// A write to the TEMP tables (ZELTA.CLAUSULA_IN, the global temporary tables)
// stays in the connection and needs no turn. The statement's program tells:
// a write transaction on a database other than temp (number 1).
bool writesTheFile(sqlite3* db, const QByteArray& utf8) {
    sqlite3_stmt* plan = nullptr;
    const QByteArray explain = "EXPLAIN " + utf8;
    if (sqlite3_prepare_v2(db, explain.constData(), int(explain.size()), &plan, nullptr) != SQLITE_OK) {
        sqlite3_finalize(plan);
        return true;
    }
    bool writes = false;
    while (!writes && sqlite3_step(plan) == SQLITE_ROW) {
        const auto* opcode = reinterpret_cast<const char*>(sqlite3_column_text(plan, 1));
        writes = opcode && std::strcmp(opcode, "Transaction") == 0 && sqlite3_column_int(plan, 2) != 1 &&
                 sqlite3_column_int(plan, 3) != 0;
    }
    sqlite3_finalize(plan);
    return writes;
}

}  // namespace

QString errorText(sqlite3* db, int rc) {
    if (isBusy(rc)) return WriteTurn::busyMessage(busyTimeoutOf(db));
    return QString::fromUtf8(sqlite3_errmsg(db));
}

void exec(sqlite3* db, const QString& sql, bool ignoreErrors) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    const QString text = message ? QString::fromUtf8(message) : QString();
    sqlite3_free(message);
    if (rc != SQLITE_OK && !ignoreErrors) throw DatabaseError(isBusy(rc) ? errorText(db, rc) : text);
}

QStringList column(sqlite3* db, const QString& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    QStringList out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw DatabaseError(errorText(db, rc));
    return out;
}

Statements::~Statements() { clear(); }

void Statements::beginImmediate() {
    turn_.reset();  // one of an earlier transaction that ended without a word (a block's COMMIT)
    auto turn = std::make_unique<WriteTurn>(databasePath, busyTimeoutMs);
    const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // with the turn come, only a writer outside the queue can still hold the lock past the wait
    if (isBusy(rc)) throw DatabaseError(WriteTurn::busyMessage(busyTimeoutMs));
    if (rc != SQLITE_OK) throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)) + " (starting a transaction)");
    turn_ = std::move(turn);
}

void Statements::endTurnWithTransaction() {
    if (!turn_ || !sqlite3_get_autocommit(db)) return;
    if (transactionEnded) transactionEnded();
    turn_.reset();
}

void Statements::commit() {
    try {
        file.checkStillThere();
    } catch (const DatabaseError&) {
        exec(db, "ROLLBACK", true);
        throw;
    }
    exec(db, "COMMIT");
}

bool Statements::readsOnly(const QString& sql, const QSet<QString>& quotedNames, const std::vector<QString>& headings) {
    const Prepared& p = prepare(sql, quotedNames, headings);
    return p.readOnly && !p.drawsSequence && !p.columns.empty();
}

void Statements::clear() {
    for (Prepared* p : cache_) {
        sqlite3_finalize(p->stmt);
        delete p;
    }
    cache_.clear();
    ++generation_;
}

Prepared& Statements::prepare(const QString& sql, const QSet<QString>& quotedNames,
                              const std::vector<QString>& headings) {
    if (Prepared* p = cache_.value(sql)) return *p;
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                      &stmt, &tail);
    if (rc != SQLITE_OK) throw DatabaseError(oracleError(db, errorText(db, rc), sql));
    if (!stmt) throw DatabaseError("Empty statement");
    if (tail && QByteArray(tail).trimmed().size() > 0) {
        sqlite3_finalize(stmt);
        throw DatabaseError("More than one statement in one text: " + QString::fromUtf8(tail).left(60));
    }
    auto* p = new Prepared;
    p->stmt = stmt;
    for (int i = 1, n = sqlite3_bind_parameter_count(stmt); i <= n; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt, i);
        p->params.push_back(name && (name[0] == ':' || name[0] == '@' || name[0] == '$')
                                ? QString::fromUtf8(name + 1).toUpper()
                                : QString());
    }
    p->headings = headings;
    p->columns = describe(stmt, quotedNames, headings);
    p->readOnly = sqlite3_stmt_readonly(stmt) != 0;
    p->writesFile = !p->readOnly && writesTheFile(db, utf8);
    p->drawsSequence = sql.contains(QLatin1String("ORA_NEXTVAL"), Qt::CaseInsensitive);
    if (cache_.size() > 2000) clear();
    cache_.insert(sql, p);
    return *p;
}

namespace {

// The value given for a parameter (its name in upper case; empty for `?`):
// the name as written first, then without regard to case.
const core::Variant* valueFor(const QString& param, const std::vector<Bind>& binds) {
    if (param.isEmpty()) return nullptr;
    for (const Bind& b : binds) {
        // the names are short: compared in place rather than through QString's general comparison
        if (b.name.size() == param.size() &&
            std::memcmp(b.name.constData(), param.constData(), size_t(param.size()) * sizeof(QChar)) == 0)
            return &b.value;
    }
    for (const Bind& b : binds)
        if (b.name.compare(param, Qt::CaseInsensitive) == 0) return &b.value;
    return nullptr;
}

// Every parameter bound, NULL where no value was given for it.
void bindParameters(sqlite3_stmt* stmt, const std::vector<QString>& params, const std::vector<Bind>& binds) {
    for (size_t i = 0; i < params.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        if (const core::Variant* value = valueFor(params[i], binds))
            bindValue(stmt, index, *value);
        else
            sqlite3_bind_null(stmt, index);
    }
}

// Steps the statement to its end, each row read whole; the last step's code.
int fetchRows(sqlite3_stmt* stmt, int columns, std::vector<std::vector<core::Variant>>& rows) {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<core::Variant> row;
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) row.push_back(variantOf(sqlite3_column_value(stmt, c)));
        rows.push_back(std::move(row));
    }
    return rc;
}

}  // namespace

void Statements::run(const QString& sql, const QSet<QString>& quotedNames, const std::vector<Bind>& binds,
                     Result& result, Handle* handle, const std::vector<QString>* headings) {
    static const std::vector<QString> none;
    const std::vector<QString>& names = headings ? *headings : none;
    Prepared* known = handle && handle->generation == generation_ ? handle->prepared : nullptr;
    Prepared& p = known ? *known : prepare(sql, quotedNames, names);
    sqlite3_stmt* stmt = p.stmt;
    // two texts that rewrite alike may still name their columns apart (SYSDATE,
    // ORA_SYSDATE()); a statement the library prepared again after a change of
    // the schema may have other columns
    const int n = sqlite3_column_count(stmt);
    if (p.headings != names || (n > 0 && int(p.columns.size()) != n)) {
        p.headings = names;
        p.columns = describe(stmt, quotedNames, names);
    }
    if (handle) *handle = {&p, generation_};
    bindParameters(stmt, p.params, binds);

    // a write in auto-commit waits for its turn like any transaction; so does a
    // sequence drawn in a query, whose read snapshot then never has to be
    // upgraded while another station writes. Reads, and writes to TEMP tables,
    // go past the queue.
    const bool ownTransaction = (p.drawsSequence || p.writesFile) && sqlite3_get_autocommit(db);
    if (ownTransaction) beginImmediate();
    // a failed step or COMMIT leaves nothing of the own transaction, and the next station goes
    auto rollBack = qScopeGuard([this, ownTransaction] {
        if (!ownTransaction) return;
        exec(db, "ROLLBACK", true);
        endTurnWithTransaction();
    });

    std::vector<std::vector<core::Variant>> rows;
    const int rc = fetchRows(stmt, n, rows);
    if (rc != SQLITE_DONE) {
        const QString error = oracleError(db, errorText(db, rc), sql);
        sqlite3_reset(stmt);
        throw DatabaseError(error);
    }
    sqlite3_reset(stmt);
    const long long changes = p.readOnly ? 0 : sqlite3_changes64(db);
    if (ownTransaction) {
        commit();
        rollBack.dismiss();
        endTurnWithTransaction();
    }
    if (n > 0) {
        result.hasResultSet = true;
        result.columns = p.columns;
        result.rows = std::move(rows);
    }
    result.rowsAffected += changes;
}

}  // namespace data::sqlite

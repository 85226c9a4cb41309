/*
 * Keeps the state the database's routines share per connection inside the engine's Session. The
 * current company and the role flag sit in session.values under fixed keys, and a StatementCache
 * is attached as the session's extension state on first request. sysdate reads SUBST__CONFIG
 * through that cache and returns either a fixed moment or the local time shifted by a configured
 * offset, each as 'yyyy-MM-dd HH:mm:ss', or it raises on a malformed setting.
 */
#include "hostdb/session_state.h"

#include <QDateTime>

#include <cmath>

namespace hostdb {

namespace {
const QString kCompany = "EMPRESA";
const QString kRole = "ROLE_ZELTA_USER";

// Wraps the cache so it can be held by the session as its extension state.
struct Kept : data::sqlite::ExtensionState {
    explicit Kept(sqlite3* db) : statements(db) {}
    sql::StatementCache statements;
};

QString config(data::sqlite::Session& session, const QString& name) {
    sql::StatementCache& kept = keptStatements(session);
    // When the config table is missing, every setting reads as unset, so sysdate falls back to the
    // clock.
    if (!sql::tableExists(kept, "SUBST__CONFIG")) return {};
    return sql::scalar(kept, "SELECT VALOR FROM SUBST__CONFIG WHERE NOME = ?1", {name}).toString().trimmed();
}
}  // namespace

sql::StatementCache& keptStatements(data::sqlite::Session& session) {
    // only this database's routines set it
    if (!session.kept) session.kept = std::make_shared<Kept>(session.db);
    return static_cast<Kept&>(*session.kept).statements;
}

core::Variant company(const data::sqlite::Session& session) {
    const auto it = session.values.find(kCompany);
    return it == session.values.end() ? core::Variant::Null() : it->second;
}

void setCompany(data::sqlite::Session& session, const core::Variant& code) {
    // Null or empty input stores Null under the key instead of erasing it; company() returns Null
    // in both cases.
    if (code.isNullOrEmpty()) {
        session.values[kCompany] = core::Variant::Null();
        return;
    }
    if (code.isText()) {
        bool ok = false;
        // Text such as " 12 " becomes 12.0 and goes through the numeric branch below. Text that
        // does not parse, such as "12a", raises ORA-01722.
        const double d = code.toString().trimmed().toDouble(&ok);
        if (!ok) throw data::sqlite::DatabaseError("ORA-01722: invalid number");
        setCompany(session, core::Variant(d));
        return;
    }
    const double d = code.toDouble();
    // An integral value below 9e15 in magnitude is stored as an int64, so 3.0 becomes 3 while 2.5
    // stays a double. The bound keeps the cast within the range where doubles hold integers
    // exactly.
    if (d == std::trunc(d) && std::fabs(d) < 9.0e15)
        session.values[kCompany] = core::Variant(static_cast<std::int64_t>(d));
    else
        session.values[kCompany] = core::Variant(d);
}

bool roleEnabled(const data::sqlite::Session& session) {
    const auto it = session.values.find(kRole);
    return it != session.values.end() && core::isOne(it->second);
}

void enableRole(data::sqlite::Session& session) { session.values[kRole] = core::Variant(1); }

QString sysdate(data::sqlite::Session& session) {
    const QString fixed = config(session, "SYSDATE_FIXO");
    if (!fixed.isEmpty()) {
        // A full timestamp is tried first. A date on its own gets " 00:00:00" appended, and
        // anything else raises.
        const QDateTime dt = QDateTime::fromString(fixed, "yyyy-MM-dd HH:mm:ss");
        if (dt.isValid()) return dt.toString("yyyy-MM-dd HH:mm:ss");
        const QDate d = QDate::fromString(fixed, "yyyy-MM-dd");
        if (d.isValid()) return d.toString("yyyy-MM-dd") + " 00:00:00";
        throw data::sqlite::DatabaseError(QString("SUBST.CONFIG SYSDATE_FIXO inválido: '%1'").arg(fixed));
    }
    QDateTime now = QDateTime::currentDateTime();
    // Drops the milliseconds so the result is in whole seconds.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const QString offset = config(session, "SYSDATE_OFFSET_SECONDS");
    if (!offset.isEmpty()) {
        bool ok = false;
        // The offset may be negative, which moves the clock back.
        const qint64 seconds = offset.toLongLong(&ok);
        if (!ok) throw data::sqlite::DatabaseError(QString("SUBST.CONFIG SYSDATE_OFFSET_SECONDS inválido: '%1'").arg(offset));
        now = now.addSecs(seconds);
    }
    return now.toString("yyyy-MM-dd HH:mm:ss");
}

}  // namespace hostdb

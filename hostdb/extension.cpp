/*
 * Adds the host's behaviour to a SQLite session. attach registers the routine functions and
 * ORA_SYSDATE with the session as their user data, checks the login against SUBST__USUARIO when
 * that table exists, and attaches the integration log for file databases. callProcedure and
 * parameterNames look up named procedures. setRole grants only ZELTA_USER and checks its password
 * against the stored hash. transactionEnded checkpoints the integration log after each
 * transaction.
 */
#include "hostdb/extension.h"

#include "hostdb/integration_log.h"
#include "hostdb/routines.h"
#include "hostdb/secrets.h"
#include "hostdb/session_state.h"
#include "hostdb/sqlite_util.h"
#include "platform/data/sqlite/function_time.h"

#include <sqlite3.h>

namespace hostdb {

using data::sqlite::DatabaseError;
using data::sqlite::Session;

namespace {

// SQLite keeps what a function leaves in a negative slot for every call of the
// statement until it is reset: one instant for all its rows, read on the first
// call, as the host takes SYSDATE once per statement.
constexpr int kStatementInstant = -1;

// The first call of a statement computes sysdate for the session and keeps its text as auxdata;
// later calls return the kept text, so every row sees the same instant.
void oraSysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    const data::sqlite::functionTime::Scope counted;
    try {
        if (const auto* kept = static_cast<const QByteArray*>(sqlite3_get_auxdata(ctx, kStatementInstant))) {
            // SQLITE_TRANSIENT makes SQLite copy the text, so neither the kept buffer nor the
            // local one needs to outlive the call.
            sqlite3_result_text(ctx, kept->constData(), static_cast<int>(kept->size()), SQLITE_TRANSIENT);
            return;
        }
        const QByteArray text = sysdate(*static_cast<Session*>(sqlite3_user_data(ctx))).toUtf8();
        sqlite3_result_text(ctx, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        // SQLite owns the heap copy from here and frees it with the given deleter when the
        // statement is reset or finished.
        sqlite3_set_auxdata(ctx, kStatementInstant, new QByteArray(text),
                            [](void* instant) { delete static_cast<QByteArray*>(instant); });
    } catch (const std::exception& e) {
        // Failures from sysdate become an SQL error on the statement instead of escaping into
        // SQLite.
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void registerFunction(Session& session, const QString& name, int arity,
                      void (*call)(sqlite3_context*, int, sqlite3_value**), bool deterministic) {
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    // The session's address is the user data, which oraSysdate casts back, so the session must
    // outlive every use of these functions on its connection.
    if (sqlite3_create_function_v2(session.db, name.toUtf8().constData(), arity, flags, &session, call, nullptr,
                                   nullptr, nullptr) != SQLITE_OK)
        throw DatabaseError(QString("Não foi possível registrar a função %1: %2")
                                .arg(name, QString::fromUtf8(sqlite3_errmsg(session.db))));
}

void checkLogin(Session& session, const QString& password) {
    // A database without SUBST__USUARIO checks no login.
    if (!sql::tableExists(session.db, "SUBST__USUARIO")) return;
    const auto rows = sql::Statement(session.db, "SELECT SENHA FROM SUBST__USUARIO WHERE USUARIO = ?1")
                          .bind(1, core::Variant(session.user.toUpper()))
                          .rows();
    // a user without a row, or with no password set, is not checked
    if (rows.empty() || rows.front().front().isNullOrEmpty()) return;
    // The refusal uses the ORA-01017 text of the host's database.
    if (!passwordMatches(password, rows.front().front().toString()))
        throw DatabaseError("ORA-01017: invalid username/password; logon denied");
}

}  // namespace

void HostExtension::attach(Session& session, const QString& password) {
    // All are registered as not deterministic, so SQLite never factors their calls out.
    for (const Function& f : functions()) registerFunction(session, registeredName(f.name), f.arity, f.call, false);
    // the database's clock, which SUBST.CONFIG can set
    registerFunction(session, "ORA_SYSDATE", 0, oraSysdate, false);
    checkLogin(session, password);
    // In-memory and unnamed databases get no integration log.
    if (!session.databasePath.isEmpty() && session.databasePath != ":memory:") attachIntegrationLog(session);
}

bool HostExtension::isFunction(const QString& qualifiedName) const { return findFunction(qualifiedName) != nullptr; }

bool HostExtension::callProcedure(Session& session, const QString& qualifiedName, std::vector<core::Variant>& args) {
    const Procedure* p = findProcedure(qualifiedName);
    if (!p) return false;
    // Fewer arguments than parameters are allowed. More are refused, naming the last dotted part
    // in upper case: "pkg.proc" gives PROC.
    if (args.size() > p->parameters.size())
        throw DatabaseError(QString("PLS-00306: wrong number or types of arguments in call to '%1'")
                                .arg(qualifiedName.section('.', -1).toUpper()));
    const data::sqlite::functionTime::Scope counted;
    p->call(session, args);
    return true;
}

std::vector<QString> HostExtension::parameterNames(const QString& qualifiedName) const {
    const Procedure* p = findProcedure(qualifiedName);
    // Unknown names give an empty list.
    return p ? p->parameters : std::vector<QString>{};
}

void HostExtension::setRole(Session& session, const QString& role, const QString& password) {
    const QString name = role.trimmed().toUpper();
    // Any role but ZELTA_USER, after trimming and upper-casing, is refused as not granted.
    if (name != "ZELTA_USER") throw DatabaseError(QString("ORA-01924: role '%1' not granted or does not exist").arg(name));
    const core::Variant stored =
        sql::tableExists(session.db, "SUBST__CONFIG")
            ? sql::scalar(session.db, "SELECT VALOR FROM SUBST__CONFIG WHERE NOME = 'ROLE_PASSWORD_HASH'")
            : core::Variant::Null();
    // no password kept means no password is right
    if (stored.isNullOrEmpty() || !passwordMatches(password, stored.toString()))
        throw DatabaseError("ORA-01979: missing or invalid password for role 'ZELTA_USER'");
    enableRole(session);
}

void HostExtension::transactionEnded(Session& session) noexcept {
    checkpointIntegrationLog(session);
}

}  // namespace hostdb

/*
 * Runs statements written in Oracle's dialect against one SQLite connection. Each text is
 * rewritten into steps, and the steps are dispatched to Statements, the block interpreter or the
 * installed Extension. Rewrites are cached twice: once for the whole process by text, and once per
 * engine together with its prepared statements. A caller's StatementHandle can keep a pointer
 * straight to the per-engine entry. Rewrites marked secret are never cached, and their text is
 * masked before it reaches the observer or an error.
 */
#include "platform/data/sqlite/engine.h"

#include "platform/core/format.h"
#include "platform/core/owner_only.h"
#include "platform/data/sqlite/block.h"
#include "platform/data/sqlite/errors.h"
#include "platform/data/sqlite/rewriter.h"
#include "platform/data/sqlite/statement.h"
#include "platform/data/sqlite/untouched.h"
#include "platform/data/sqlite/values.h"
#include "platform/data/sqlite/write_turn.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <sqlite3.h>

namespace data::sqlite {

namespace {

// The single process-wide extension lives in a function-local static, so it is constructed on
// first use.
std::shared_ptr<Extension>& installedExtension() {
    static std::shared_ptr<Extension> ext;
    return ext;
}

// Rewrites are shared by every connection of the process: the text decides them.
QMutex rewriteMutex;
QHash<QString, std::shared_ptr<const Rewritten>>& sharedRewrites() {
    static QHash<QString, std::shared_ptr<const Rewritten>> cache;
    return cache;
}

// The rewrite is computed outside the lock. Two threads may therefore rewrite the same text at
// once, and the later insert overwrites the earlier with an equal result.
std::shared_ptr<const Rewritten> sharedRewrite(const QString& sql) {
    {
        QMutexLocker lock(&rewriteMutex);
        const auto it = sharedRewrites().constFind(sql);
        if (it != sharedRewrites().constEnd()) return *it;
    }
    auto r = std::make_shared<const Rewritten>(rewriteStatement(sql));
    if (!r->secret) {
        QMutexLocker lock(&rewriteMutex);
        // When the cache grows past 20000 entries it is emptied completely instead of evicting
        // entries one by one.
        if (sharedRewrites().size() > 20000) sharedRewrites().clear();  // pasted keys make texts unbounded
        sharedRewrites().insert(sql, r);
    }
    return r;
}

}  // namespace

void setExtension(std::shared_ptr<Extension> ext) {
    installedExtension() = std::move(ext);
    QMutexLocker lock(&rewriteMutex);
    sharedRewrites().clear();  // which names are routines changed
}

std::shared_ptr<Extension> extension() { return installedExtension(); }

struct Engine::Impl {
    sqlite3* db = nullptr;
    Session session;
    FunctionState functions;
    StatementObserver observer;
    Statements statements;
    struct Cached {
        std::shared_ptr<const Rewritten> rewritten;
        std::vector<Statements::Handle> handles;  // one per step
    };
    QHash<QString, std::shared_ptr<Cached>> rewrites;  // shared with the callers' StatementHandles
    // Tells engines apart for the handles, where an address could come again.
    const std::uint64_t id = [] {
        static std::atomic<std::uint64_t> next{1};
        return next++;
    }();

    // Prepared statements and the nextval statement are finalized, and the extension's kept state
    // is dropped, before the connection is closed.
    ~Impl() {
        statements.clear();
        if (functions.nextval) sqlite3_finalize(functions.nextval);
        // a statement the extension kept would leave the connection open past its close
        session.kept.reset();
        if (db) sqlite3_close_v2(db);
    }

    void open(const QString& path, bool create) {
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
        const QString file = QFileInfo(path).absoluteFilePath();
        // A new file is created with owner-only permissions before SQLite opens it.
        if (create) core::createOwnerOnlyFile(file);
        // SQLite takes an empty file for an empty database and we would fill it
        else if (QFileInfo(file).isFile() && QFileInfo(file).size() == 0)
            throw DatabaseError(QStringLiteral("Cannot open database \"%1\": the file is empty, not a database").arg(path));
        // a damaged file is refused before the WAL open below puts anything beside it
        else if (QFileInfo(file).isFile())
            sqlite3_close_v2(openUntouched(path));
        // The absolute path is used from here on.
        const int rc = sqlite3_open_v2(file.toUtf8().constData(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            // When sqlite3_open_v2 cannot even allocate a handle, db stays null and no error
            // message can be read from it.
            const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
            throw DatabaseError(QStringLiteral("Cannot open database \"%1\": %2").arg(path, why));
        }
        statements.db = db;
        statements.databasePath = file;
        statements.file = OpenedFile(db, file);
        sqlite3_busy_timeout(db, statements.busyTimeoutMs);
        exec(db, "PRAGMA journal_mode = WAL");
        exec(db, "PRAGMA synchronous = FULL");
        exec(db, "PRAGMA foreign_keys = OFF");
        functions.session = &session;
        // The callback captures this, so it must not outlive the Impl.
        statements.transactionEnded = [this] {
            if (const auto ext = extension()) ext->transactionEnded(session);
        };
        registerFunctions(db, &functions);
        // The engine's own tables must exist before replay reads ORA_TEMP_TABLE.
        ensureOwnTables();
        replayTemporaryTables();
    }

    // The engine's own objects: sequences, DUAL, and the global temporary tables to replay.
    void ensureOwnTables() {
        const QStringList have = column(db, "SELECT UPPER(name) FROM sqlite_master WHERE type = 'table' AND "
                                            "UPPER(name) IN ('ORA_SEQUENCE', 'DUAL', 'ORA_TEMP_TABLE')");
        // When all three tables already exist, no write transaction is begun.
        if (have.size() == 3) return;
        statements.beginImmediate();
        try {
            exec(db, "CREATE TABLE IF NOT EXISTS ORA_SEQUENCE (NAME VARCHAR2(128) PRIMARY KEY, "
                     "LAST_VALUE NUMBER(28) NOT NULL, INCREMENT_BY NUMBER(28) NOT NULL)");
            exec(db, "CREATE TABLE IF NOT EXISTS ORA_TEMP_TABLE (NAME VARCHAR2(128) PRIMARY KEY, DDL CLOB NOT NULL)");
            if (!have.contains("DUAL")) {
                exec(db, "CREATE TABLE IF NOT EXISTS DUAL (DUMMY VARCHAR2(1))");
                // Adds the single 'X' row only when DUAL is empty, so running this again does not
                // add a second row.
                exec(db, "INSERT INTO DUAL SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM DUAL)");
            }
            statements.commit();
        } catch (...) {
            exec(db, "ROLLBACK", true);
            statements.endTurnWithTransaction();
            throw;
        }
        statements.endTurnWithTransaction();
    }

    // Tables recorded by createTempTable are created again on every open. They are replayed in
    // name order.
    void replayTemporaryTables() {
        for (const QString& ddl : column(db, "SELECT DDL FROM ORA_TEMP_TABLE ORDER BY NAME")) exec(db, ddl);
    }

    Result run(Cached& cached, const std::vector<Bind>& binds) {
        const Rewritten& r = *cached.rewritten;
        // Keeps one prepared-statement slot per step, so each Sql step reuses its own handle
        // across runs.
        cached.handles.resize(r.steps.size());
        Result result;
        for (size_t k = 0; k < r.steps.size(); ++k) {
            const Step& step = r.steps[k];
            switch (step.kind) {
            case Step::Empty: break;
            case Step::Sql: statements.run(step.sql, r.quotedNames, binds, result, &cached.handles[k], &r.headings); break;
            case Step::SetRole: setRole(step); break;
            case Step::CreateSequence: createSequence(step); break;
            case Step::CreateTempTable: createTempTable(step); break;
            // Row counts from a block are added to those of the text's other steps.
            case Step::Block: result.rowsAffected += runBlock(statements, session, step, binds); break;
            }
        }
        return result;
    }

    void setRole(const Step& step) {
        const auto ext = extension();
        if (!ext) throw DatabaseError(QStringLiteral("ORA-01924: role '%1' not granted or does not exist").arg(step.name));
        try {
            ext->setRole(session, step.name, step.secret);
        } catch (const DatabaseError& e) {
            // The role's password is removed from any error text before the error is rethrown.
            throw DatabaseError(withoutSecret(e.message(), step.secret));
        } catch (const std::exception& e) {
            throw DatabaseError(withoutSecret(QString::fromUtf8(e.what()), step.secret));
        }
    }

    void createSequence(const Step& step) {
        // LAST_VALUE is stored as start minus increment. For example, START WITH 10 INCREMENT BY 5
        // stores 5.
        std::vector<Bind> b{{"NAME", step.name}, {"START", static_cast<long long>(step.start - step.increment)},
                            {"INC", static_cast<long long>(step.increment)}};
        // The name is placed in the SQL as a literal with each quote doubled. An existing name
        // raises ORA-00955.
        if (!column(db, "SELECT NAME FROM ORA_SEQUENCE WHERE NAME = '" + QString(step.name).replace('\'', "''") + "'").isEmpty())
            throw DatabaseError(QStringLiteral("ORA-00955: name is already used by an existing object: %1").arg(step.name));
        Result ignored;
        statements.run("INSERT INTO ORA_SEQUENCE (NAME, LAST_VALUE, INCREMENT_BY) VALUES (:NAME, :START, :INC)", {}, b,
                       ignored);
    }

    void createTempTable(const Step& step) {
        Result ignored;
        // The DDL is recorded before it runs. INSERT OR REPLACE lets a later definition with the
        // same name replace the earlier one.
        statements.run("INSERT OR REPLACE INTO ORA_TEMP_TABLE (NAME, DDL) VALUES (:NAME, :DDL)", {},
                       {{"NAME", step.name}, {"DDL", step.sql}}, ignored);
        exec(db, step.sql);
    }

    // The statement's rewrite and prepared statements; `scratch` holds one that is not kept.
    Cached& cached(const QString& sql, Cached& scratch, StatementHandle* handle) {
        // Fast path: the handle came from this same engine and holds the same text. isSharedWith
        // checks first whether both strings share the same data, and the full comparison runs only
        // when they do not.
        if (handle && handle->engine == id && handle->cached && (handle->sql.isSharedWith(sql) || handle->sql == sql))
            return *static_cast<Cached*>(handle->cached.get());
        std::shared_ptr<Cached> found = rewrites.value(sql);
        if (!found) {
            auto r = sharedRewrite(sql);
            // A secret rewrite goes into the caller's scratch entry, which dies with the call.
            // Neither this map nor the handle keeps it.
            if (r->secret) {
                scratch.rewritten = r;
                return scratch;
            }
            // Past 5000 texts the per-engine map is emptied. Handles that still hold entries keep
            // them alive through their shared pointers.
            if (rewrites.size() > 5000) rewrites.clear();
            found = std::make_shared<Cached>(Cached{r, {}});
            rewrites.insert(sql, found);
        }
        if (handle) {
            handle->engine = id;
            handle->sql = sql;
            handle->cached = found;
        }
        return *found;
    }
};

// The session's path, user and db are set before the extension's attach() sees the session.
Engine::Engine(const QString& path, const QString& user, const QString& password, bool create)
    : impl_(std::make_unique<Impl>()) {
    // the user name goes into the hosts' line-per-setting texts; a line break would start a line of its own
    if (user.contains('\r') || user.contains('\n')) throw DatabaseError("the user name must not hold a line break");
    impl_->session.databasePath = path;
    // The user name is stored in upper case.
    impl_->session.user = user.toUpper();
    impl_->open(path, create);
    impl_->session.db = impl_->db;
    if (const auto ext = extension()) {
        try {
            ext->attach(impl_->session, password);
        } catch (const DatabaseError& e) {
            // The password is removed from attach errors before they are rethrown.
            throw DatabaseError(withoutSecret(e.message(), password));
        } catch (const std::exception& e) {
            throw DatabaseError(withoutSecret(QString::fromUtf8(e.what()), password));
        }
    }
}

Engine::~Engine() = default;

Result Engine::execute(const QString& sql, const std::vector<Bind>& binds, StatementHandle* handle) {
    // a failure, or a COMMIT in the statement's text, may end the transaction without commit() or rollback()
    struct TurnEnds {
        Statements& statements;
        ~TurnEnds() { statements.endTurnWithTransaction(); }
    } const turnEnds{impl_->statements};
    LoggedStatement log;
    try {
        Impl::Cached scratch;
        Impl::Cached& c = impl_->cached(sql, scratch, handle);
        // Whether the text was secret is read before running, so the log can mask it afterwards.
        const bool secret = c.rewritten->secret;
        Result result = impl_->run(c, binds);
        if (impl_->observer) {
            // On success, the text is masked only when its rewrite was secret.
            log.sql = secret ? maskSecrets(sql) : sql;
            log.binds = binds;
            log.rowsAffected = result.rowCount();
            impl_->observer(log);
        }
        return result;
    } catch (const DatabaseError& e) {
        // On failure, the text is always masked and attached to the rethrown error. Exceptions
        // that are not DatabaseError pass through without being logged.
        log.sql = maskSecrets(sql);
        if (impl_->observer) {
            log.binds = binds;
            log.error = e.reason();
            impl_->observer(log);
        }
        // A lost session is rethrown as SessionLostError so callers can still tell that case
        // apart.
        if (dynamic_cast<const SessionLostError*>(&e)) throw SessionLostError(e.reason(), log.sql);
        throw DatabaseError(e.reason(), log.sql);
    }
}

void Engine::begin() {
    // Nested transactions are refused instead of being merged into the open one.
    if (inTransaction()) throw DatabaseError("A transaction is already active");
    impl_->statements.beginImmediate();
}

void Engine::commit() {
    // a COMMIT that fails may still end the transaction (a full disk): the next station goes at once
    const auto turnEnds = qScopeGuard([this] { impl_->statements.endTurnWithTransaction(); });
    // With no open transaction nothing is committed, but the guard still ends the turn.
    if (inTransaction()) impl_->statements.commit();
}

void Engine::rollback() {
    const auto turnEnds = qScopeGuard([this] { impl_->statements.endTurnWithTransaction(); });
    if (inTransaction()) exec(impl_->db, "ROLLBACK");
}

// SQLite reports autocommit as nonzero outside a transaction.
bool Engine::inTransaction() const { return sqlite3_get_autocommit(impl_->db) == 0; }

// Uses the same cache as execute, so checking a text prepares its rewrite for the later run. A
// text whose rewrite has no steps counts as read-only.
bool Engine::readsOnly(const QString& sql) {
    try {
        Impl::Cached scratch;
        const Rewritten& r = *impl_->cached(sql, scratch, nullptr).rewritten;
        // Any step other than Empty or a read-only Sql step, such as a block, a sequence or SET
        // ROLE, makes the text count as a write.
        return std::all_of(r.steps.begin(), r.steps.end(), [&](const Step& s) {
            return s.kind == Step::Empty ||
                   (s.kind == Step::Sql && impl_->statements.readsOnly(s.sql, r.quotedNames, r.headings));
        });
    } catch (const DatabaseError&) {
        return false;  // told when it runs
    }
}

Session& Engine::session() { return impl_->session; }

sqlite3* Engine::handle() { return impl_->db; }

void Engine::setObserver(StatementObserver observer) { impl_->observer = std::move(observer); }

void Engine::setBusyTimeout(int milliseconds) {
    // The timeout is kept in Statements too, because it also limits the wait for a write turn.
    sqlite3_busy_timeout(impl_->db, milliseconds);
    impl_->statements.busyTimeoutMs = milliseconds;
}

// Rewrites on each call without touching either cache, then renders every step back as text joined
// by ";\n".
QString Engine::rewrite(const QString& oracleSql) {
    const Rewritten r = rewriteStatement(oracleSql);
    QStringList out;
    for (const Step& s : r.steps) {
        switch (s.kind) {
        case Step::Sql: out << s.sql; break;
        case Step::Empty: break;
        // The role's password is never shown. It is printed as ***.
        case Step::SetRole: out << "SET ROLE " + s.name + " IDENTIFIED BY ***"; break;
        case Step::CreateSequence:
            out << QStringLiteral("CREATE SEQUENCE %1 START WITH %2 INCREMENT BY %3").arg(s.name).arg(s.start).arg(s.increment);
            break;
        case Step::CreateTempTable: out << s.sql; break;
        case Step::Block:
            for (const BlockStep& b : s.block) {
                switch (b.kind) {
                case BlockStep::Dml: out << b.sql; break;
                case BlockStep::Commit: out << "COMMIT"; break;
                case BlockStep::Rollback: out << "ROLLBACK"; break;
                case BlockStep::Null: out << "NULL"; break;
                case BlockStep::Call: {
                    QStringList args;
                    for (const auto& a : b.args)
                        args << (a.name.isEmpty() ? QString() : a.name + " => ") + (a.param.isEmpty() ? a.sql : ":" + a.param);
                    out << "CALL " + b.routine + "(" + args.join(", ") + ")";
                    break;
                }
                }
            }
            break;
        }
    }
    return out.join(";\n");
}

}  // namespace data::sqlite

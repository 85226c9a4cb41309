/*
 * Runs a PL/SQL block's pieces one after another on the engine's connection and returns the rows
 * its DML touched. A BlockRun object lives for a single runBlock call and keeps three pieces of
 * state: whether it began the transaction itself (own_), whether its savepoint is open, and a
 * running row count. DML pieces and calls open the savepoint lazily. COMMIT and ROLLBACK pieces
 * close it and end the whole transaction. Any exception rolls back to the savepoint, and also
 * rolls back the transaction if this run began it, before the exception is rethrown.
 */
#include "platform/data/sqlite/block.h"

namespace data::sqlite {

namespace {

class BlockRun {
public:
    BlockRun(Statements& s, Session& session, const std::vector<Bind>& binds)
        : s_(s), db_(s.db), session_(session), binds_(binds) {}

    // After the last piece, the savepoint is released. If this run began the transaction and it is
    // still open, it is committed. Each path, success or failure, ends the connection's write
    // turn.
    long long run(const Step& block) {
        try {
            for (const BlockStep& piece : block.block) step(piece);
            if (savepoint_) exec(db_, "RELEASE ora_blk");
            savepoint_ = false;
            if (own_ && !sqlite3_get_autocommit(db_)) s_.commit();
            s_.endTurnWithTransaction();
        } catch (...) {
            undo();
            throw;
        }
        return rows_;
    }

private:
    // Opens the savepoint only once per transaction. If no transaction is open yet, it first
    // begins one with BEGIN IMMEDIATE and records that this run owns it, so success commits it and
    // failure rolls it back.
    void open() {
        if (savepoint_) return;
        if (sqlite3_get_autocommit(db_)) {
            s_.beginImmediate();
            own_ = true;
        }
        exec(db_, "SAVEPOINT ora_blk");
        savepoint_ = true;
    }

    // The rollback steps pass true so that a failure while cleaning up does not replace the
    // exception being rethrown.
    void undo() {
        // unless the failure already ended the transaction
        if (!sqlite3_get_autocommit(db_)) {
            if (savepoint_) {
                exec(db_, "ROLLBACK TO ora_blk", true);
                exec(db_, "RELEASE ora_blk", true);
            }
            if (own_) exec(db_, "ROLLBACK", true);
        }
        s_.endTurnWithTransaction();
    }

    // Oracle's COMMIT and ROLLBACK end the whole transaction; what follows opens a new one.
    void end(bool commit) {
        if (savepoint_) exec(db_, "RELEASE ora_blk");
        savepoint_ = false;
        if (!sqlite3_get_autocommit(db_)) {
            if (commit)
                s_.commit();
            else
                exec(db_, "ROLLBACK");
        }
        s_.endTurnWithTransaction();
        // After an explicit end, the run no longer owns any transaction. The next DML or call goes
        // through open() again and begins a fresh one.
        own_ = false;
    }

    void step(const BlockStep& piece) {
        switch (piece.kind) {
        case BlockStep::Null: return;
        case BlockStep::Commit: end(true); return;
        case BlockStep::Rollback: end(false); return;
        case BlockStep::Dml: {
            open();
            Result r;
            s_.run(piece.sql, {}, binds_, r);
            rows_ += r.rowsAffected;
            return;
        }
        case BlockStep::Call: open(); call(piece); return;
        }
    }

    // A bind parameter is matched to the block's binds by name, ignoring case, and an unmatched
    // name gives NULL. Otherwise the argument's SQL is run, and its first column of the first row
    // is used, or NULL when it returns no row.
    core::Variant argument(const BlockStep::Argument& a) {
        if (!a.param.isEmpty()) {
            for (const Bind& b : binds_)
                if (b.name.compare(a.param, Qt::CaseInsensitive) == 0) return storedValue(b.value);
            return core::Variant::Null();
        }
        Result r;
        s_.run(a.sql, {}, binds_, r);
        return r.rows.empty() || r.rows[0].empty() ? core::Variant::Null() : r.rows[0][0];
    }

    void call(const BlockStep& piece) {
        const auto ext = extension();
        const QString undeclared = QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(piece.routine);
        if (!ext) throw DatabaseError(undeclared);
        std::vector<core::Variant> args;
        std::vector<QString> names;
        bool named = false;
        // Parameter names are fetched only when at least one argument is named.
        for (const auto& a : piece.args) named = named || !a.name.isEmpty();
        if (named) names = ext->parameterNames(piece.routine);
        for (const auto& a : piece.args) {
            // A positional argument takes the next slot after the highest slot filled so far.
            size_t position = args.size();
            if (!a.name.isEmpty()) {
                position = names.size();
                for (size_t k = 0; k < names.size(); ++k)
                    if (names[k].compare(a.name, Qt::CaseInsensitive) == 0) position = k;
                if (position == names.size())
                    throw DatabaseError(QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1': %2")
                                            .arg(piece.routine, a.name));
            }
            // Gaps are filled with NULL. For example, with parameters (A, B, C), the call (x, C =>
            // y) puts x in slot 0 and y in slot 2, and slot 1 becomes NULL.
            if (args.size() <= position) args.resize(position + 1, core::Variant::Null());
            args[position] = argument(a);
        }
        // With named notation, trailing parameters that were not given are passed as NULL, so the
        // argument list covers every declared parameter.
        if (named && args.size() < names.size()) args.resize(names.size(), core::Variant::Null());
        if (!ext->callProcedure(session_, piece.routine, args)) throw DatabaseError(undeclared);
    }

    Statements& s_;
    sqlite3* db_;
    Session& session_;
    const std::vector<Bind>& binds_;
    bool own_ = false;
    bool savepoint_ = false;
    long long rows_ = 0;
};

}  // namespace

// Each call builds a new BlockRun, so no savepoint or ownership state carries over from one block
// to the next.
long long runBlock(Statements& statements, Session& session, const Step& block, const std::vector<Bind>& binds) {
    return BlockRun(statements, session, binds).run(block);
}

}  // namespace data::sqlite

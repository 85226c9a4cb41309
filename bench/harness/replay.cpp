/*
 * Records the statements an action sends and replays them through the bare sqlite3 API. capture
 * runs the action three times through the statement log and keeps the last run, with a per-value
 * step worked out from the two runs it compares. captureOnce keeps one run with every step zero.
 * BareReplay prepares each statement once on the engine's connection and keeps its values in
 * stored form. Each replay binds and steps them in order. The run counter n_ starts at 3 and rises
 * by one per replay, and every stepped value is computed from it.
 */
#include "bench/harness/replay.h"

#include "platform/data/sqlite/statement.h"
#include "platform/data/statement_log.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace bench {

namespace {

[[noreturn]] void differ(const QString& what, const QString& sql) {
    std::fprintf(stderr, "two runs differ in %s: %s\n", qPrintable(what), qPrintable(sql.simplified().left(160)));
    std::abort();
}

// A numeric value with no fractional part: 7.0 counts, 7.5 does not.
bool wholeInteger(const core::Variant& v) {
    return v.isNumeric() && v.toDouble() == std::floor(v.toDouble());
}

}  // namespace

bool Sent::transaction() const {
    return sql == QLatin1String("BEGIN IMMEDIATE") || sql == QLatin1String("COMMIT") ||
           sql == QLatin1String("ROLLBACK");
}

bool Sent::select() const {
    const QString t = sql.trimmed();
    return t.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive);
}

// Worked example: a value of 100 in run 2 with a step of 5 gives 100 + 5 * (3 - 2) = 105 in run 3.
// An integer keeps its own type; any other value comes back as a double.
core::Variant Sent::value(std::size_t k, int n) const {
    const core::Variant& v = binds[k].value;
    if (steps[k] == 0) return v;
    const std::int64_t grown = v.toInt64() + steps[k] * (n - 2);
    return v.isInteger() ? core::Variant::ofType(v.type(), grown) : core::Variant(double(grown));
}

std::vector<Sent> capture(const std::function<void()>& action, const std::function<void()>& prepare) {
    auto one = [&] {
        if (prepare) prepare();
        data::StatementLog::instance().clear();
        action();
        return data::StatementLog::instance().entries();
    };
    // The first run only warms up, so its statements are dropped.
    one();
    const auto a = one();
    const auto b = one();
    // A run that reaches the log's capacity is taken as sending more than the log keeps, so the
    // two runs could not be compared in full.
    if (b.size() >= data::StatementLog::capacity) differ("sending more than the log keeps", {});
    if (a.size() != b.size())
        differ(QString("their number of statements (%1, then %2)").arg(a.size()).arg(b.size()), {});
    std::vector<Sent> sent;
    for (std::size_t j = 0; j < b.size(); ++j) {
        if (a[j].sql != b[j].sql || a[j].binds.size() != b[j].binds.size()) differ("a text", b[j].sql);
        Sent e{b[j].sql, b[j].binds, {}, !b[j].error.isEmpty()};
        for (std::size_t k = 0; k < e.binds.size(); ++k) {
            const core::Variant &x = a[j].binds[k].value, &y = b[j].binds[k].value;
            // Equal type and text give a step of 0. Two whole numbers of one type give their
            // difference, so 41 then 42 steps by 1. Anything else aborts.
            if (x.type() == y.type() && x.toString() == y.toString())
                e.steps.push_back(0);
            else if (wholeInteger(x) && wholeInteger(y) && x.type() == y.type())
                e.steps.push_back(y.toInt64() - x.toInt64());
            else
                differ(e.binds[k].name + " = " + x.toString() + " / " + y.toString(), b[j].sql);
        }
        sent.push_back(std::move(e));
    }
    return sent;
}

std::vector<Sent> captureOnce(const std::function<void()>& action) {
    data::StatementLog::instance().clear();
    action();
    const auto entries = data::StatementLog::instance().entries();
    if (entries.size() >= data::StatementLog::capacity) {
        std::fprintf(stderr, "a run sent more than the statement log keeps\n");
        std::abort();
    }
    std::vector<Sent> sent;
    for (const auto& e : entries)
        sent.push_back({e.sql, e.binds, std::vector<std::int64_t>(e.binds.size(), 0), !e.error.isEmpty()});
    return sent;
}

BareReplay::BareReplay(data::sqlite::Engine& engine, std::vector<Sent> sent) : engine_(engine), sent_(std::move(sent)) {
    sqlite3* db = engine_.handle();
    for (const Sent& e : sent_) {
        Prepared p;
        // BEGIN IMMEDIATE, COMMIT and ROLLBACK go to SQLite as sent; every other statement goes in
        // the engine's rewritten form.
        const QString text = e.transaction() ? e.sql : data::sqlite::Engine::rewrite(e.sql);
        // A text holding ";\n" or starting with "CALL " is not prepared. replay sends it through
        // the engine with its original text.
        const bool block = text.contains(QLatin1String(";\n")) || text.startsWith(QLatin1String("CALL "));
        if (block) {
            ++blocks_;
        } else {
            const QByteArray utf8 = text.toUtf8();
            if (sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &p.st, nullptr) !=
                SQLITE_OK) {
                std::fprintf(stderr, "%s\n%s\n", sqlite3_errmsg(db), utf8.constData());
                std::abort();
            }
            for (int i = 1; i <= sqlite3_bind_parameter_count(p.st); ++i) {
                // The returned name still carries its prefix character, which +1 skips. Names
                // match regardless of case, and a parameter that no bind names gets no pair.
                const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(p.st, i) + 1);
                for (std::size_t k = 0; k < e.binds.size(); ++k)
                    if (e.binds[k].name.compare(name, Qt::CaseInsensitive) == 0) p.params.push_back({i, k});
            }
        }
        for (std::size_t k = 0; k < e.binds.size(); ++k) {
            // The text is kept as UTF-8 in the Value so the buffer bound with SQLITE_STATIC
            // outlives the binding, since prepared_ owns it.
            Value v{data::sqlite::storedValue(e.binds[k].value), {}};
            if (v.stored.isText()) v.text = v.stored.toString().toUtf8();
            p.values.push_back(std::move(v));
        }
        prepared_.push_back(std::move(p));
    }
}

// Blocks leave st null, and finalizing a null statement does nothing in SQLite.
BareReplay::~BareReplay() {
    for (Prepared& p : prepared_) sqlite3_finalize(p.st);
}

void BareReplay::run() {
    for (std::size_t j = 0; j < prepared_.size(); ++j) replay(j);
    ++n_;
}

void BareReplay::run(std::vector<double>& nanos) {
    nanos.resize(prepared_.size());
    for (std::size_t j = 0; j < prepared_.size(); ++j) {
        const auto start = std::chrono::steady_clock::now();
        replay(j);
        // Times add to what is already in each slot, so one vector can sum many replays.
        nanos[j] += double(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    }
    ++n_;
}

void BareReplay::replay(std::size_t j) {
    sqlite3* db = engine_.handle();
    const Prepared& p = prepared_[j];
    const Sent& e = sent_[j];
    // A block is sent with a copy of its binds set to this run's values. An exception is tolerated
    // only when the captured run failed too.
    if (!p.st) {
        std::vector<data::sqlite::Bind> binds = e.binds;
        for (std::size_t k = 0; k < binds.size(); ++k) binds[k].value = e.value(k, n_);
        try {
            benchmark::DoNotOptimize(engine_.execute(e.sql, binds).rows.size());
        } catch (const std::exception& err) {
            if (!e.failed) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(e.sql.simplified().left(80)), err.what());
                std::abort();
            }
        }
        return;
    }
    for (const auto& [i, k] : p.params) {
        const Value& v = p.values[k];
        // A stepped value is bound as an int64, the same arithmetic Sent::value uses.
        if (e.steps[k])
            sqlite3_bind_int64(p.st, i, v.stored.toInt64() + e.steps[k] * (n_ - 2));
        else if (v.stored.isNull())
            sqlite3_bind_null(p.st, i);
        else if (v.stored.isText())
            sqlite3_bind_text(p.st, i, v.text.constData(), int(v.text.size()), SQLITE_STATIC);
        else if (v.stored.isInteger())
            sqlite3_bind_int64(p.st, i, v.stored.toInt64());
        else
            sqlite3_bind_double(p.st, i, v.stored.toDouble());
    }
    int rc;
    // Every column of every row is read, and DoNotOptimize keeps those reads from being dropped.
    while ((rc = sqlite3_step(p.st)) == SQLITE_ROW) {
        for (int c = 0, m = sqlite3_column_count(p.st); c < m; ++c) {
            switch (sqlite3_column_type(p.st, c)) {
            case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(p.st, c)); break;
            case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(p.st, c)); break;
            case SQLITE_TEXT: {
                QString t = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(p.st, c)));
                benchmark::DoNotOptimize(t);
                break;
            }
            default: break;
            }
        }
    }
    // A step that ends in anything but SQLITE_DONE aborts, unless the captured statement had
    // failed as well.
    if (rc != SQLITE_DONE && !e.failed) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(e.sql.simplified().left(80)), sqlite3_errmsg(db));
        std::abort();
    }
    // The reset lets the next replay step the statement from its start, and every parameter is
    // bound again before then.
    sqlite3_reset(p.st);
}

}  // namespace bench

/*
 * Reports how SQLite plans statements, for tests that watch for whole-table reads. Oracle-dialect
 * statements are rewritten into SQLite's, and each resulting statement, block statement and
 * argument query goes through EXPLAIN QUERY PLAN. The names in each plan step are mapped back to
 * tables by scanning the statement's tokens for table names and their aliases. fullReads keeps
 * full reads of tables outside the set-up list and the caller's allowed set, readsOf keeps every
 * scan or search of one table, plan indents the steps by depth, and StatementRecorder collects
 * each distinct statement text a connection runs.
 */
#include "support/query_plans.h"

#include "platform/data/sqlite/engine.h"
#include "platform/data/sqlite/rewriter.h"
#include "platform/data/sqlite/tokenizer.h"

#include <QMap>
#include <functional>
#include <QRegularExpression>
#include <sqlite3.h>

namespace testsupport {

namespace {

using data::sqlite::nextSig;
using data::sqlite::npos;
using data::sqlite::Token;

// The tables of the database, by their upper-case names.
QSet<QString> tableNames(sqlite3* db) {
    QSet<QString> names;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT name FROM sqlite_schema WHERE type = 'table' UNION ALL "
                       "SELECT name FROM sqlite_temp_schema WHERE type = 'table'",
                       -1, &s, nullptr);
    // A failed prepare leaves s null and the set empty. Names from the main and temporary schemas
    // are merged and upper-cased.
    while (s && sqlite3_step(s) == SQLITE_ROW)
        names.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))).toUpper());
    sqlite3_finalize(s);
    return names;
}

// What each name in the plan stands for: a table's alias, or the table itself.
QMap<QString, QSet<QString>> aliases(sqlite3* db, const QString& sql) {
    const QSet<QString> tables = tableNames(db);
    const data::sqlite::Tokens t = data::sqlite::tokenize(sql);
    QMap<QString, QSet<QString>> out;
    // Any identifier equal to a table name counts as a reference to that table. The next
    // significant token, past an optional AS, is taken as its alias unless it is a reserved word.
    // For "FROM FOO f", FOO maps to {FOO} and F maps to {FOO}.
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != Token::Ident || !tables.contains(t[i].upper())) continue;
        const QString table = t[i].upper();
        out[table].insert(table);
        size_t next = nextSig(t, i + 1);
        if (next != npos && t[next].is("AS")) next = nextSig(t, next + 1);
        if (next != npos && t[next].kind == Token::Ident && !data::sqlite::isReservedWord(t[next]))
            out[t[next].upper()].insert(table);
    }
    return out;
}

// One row of EXPLAIN QUERY PLAN: its id, its parent's id and its detail text.
struct Step {
    int id;
    int parent;
    QString detail;
};

// A statement SQLite can tell the plan of.
bool explainable(const QString& sql) {
    static const QRegularExpression dml(QStringLiteral("^(SELECT|WITH|INSERT|UPDATE|DELETE|REPLACE)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    // Only the leading keyword is tested, after trimming, so "with ..." matches but a statement
    // starting with a comment does not.
    return dml.match(sql.trimmed()).hasMatch();
}

std::vector<Step> steps(sqlite3* db, const QString& sql) {
    std::vector<Step> out;
    sqlite3_stmt* s = nullptr;
    // Columns 0, 1 and 3 of the plan rows hold id, parent and detail.
    const QByteArray text = ("EXPLAIN QUERY PLAN " + sql).toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &s, nullptr) != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(s);
        // The statement text goes into the error so a failing test shows which statement it was.
        throw data::sqlite::DatabaseError("EXPLAIN failed: " + error + " [statement: " + sql + "]");
    }
    while (sqlite3_step(s) == SQLITE_ROW)
        out.push_back({sqlite3_column_int(s, 0), sqlite3_column_int(s, 1),
                       QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)))});
    sqlite3_finalize(s);
    return out;
}

}  // namespace

bool isSetUpTable(const QString& sqliteName) {
    static const QSet<QString> setUp = {"ZELTA__CLAUSULA_IN",
                                        "ZELTA__CONFIG_ZELTA",
                                        "ZELTA__ZELTA_SESSION",
                                        "ZELTA_PEC__PARAMETROS",
                                        "ZELTA_PEC__DESTINO_ABATE",
                                        "ZELTA_PEC__DESTINO_ABATE_MOTIVO",
                                        "ZELTA_PEC__V_SIGLA_IDENT_RASTREABILIDADE",
                                        "ZELTA_PEC__MOTIVO_DESCLASSIFICACAO",
                                        "ZELTA_PEC__IDADE",
                                        "ZELTA_PEC__LINHA_ABATE",
                                        "ZELTA_PEC__RACA",
                                        "ZELTA_PEC__ESPECIE_GADO",
                                        "ZELTA_PEC__GENERO_IDADE",
                                        "ZELTA_PEC__TIPIFICACAO_CARCACA",
                                        "ZELTA_PEC__QUALIDADE_CARCACA",
                                        "ZELTA_PEC__CLASSIFICACAO_PESAGEM",
                                        "ZELTA_PCP__PARAMETRO_BALANCA",
                                        "ZELTA_PCP__PACOTE_GRF",
                                        "ZELTA_PCP__ARQUIVOS_GRF",
                                        "ZELTA_PCP__LINHA_PRODUCAO",
                                        "ZELTA_MAT__INTEGRACAO_API",
                                        "ZELTA_MAT__INTEGRACAO_RECURSO",
                                        "ZELTA_MAT__ESTADO",
                                        "ZELTA_VEN__LAYOUT_EXP",
                                        "ZELTA_VEN__LAYOUT_EXP_REGISTRO",
                                        "ZELTA_VEN__LAYOUT_EXP_CAMPO",
                                        "ZELTA_VEN__LAYOUT_EXP_GRF",
                                        "ZELTA_FIS__EMPRESA",
                                        "ZELTA_FRO__EQUIPAMENTO",
                                        "SUBST__CONFIG",
                                        "SUBST__USUARIO",
                                        "SUBST__PERMISSAO_EMPRESA",
                                        "SUBST__MENSAGEM_ERRO",
                                        "ORA_SEQUENCE",
                                        "ORA_TEMP_TABLE",
                                        "DUAL",
                                        "SQLITE_SCHEMA",
                                        "SQLITE_MASTER",
                                        "SQLITE_TEMP_SCHEMA"};
    // Names are compared upper-cased, so these tables count as set-up however they are spelled and
    // are never reported.
    return setUp.contains(sqliteName.toUpper());
}

QString plan(sqlite3* db, const QString& sqliteSql) {
    const std::vector<Step> all = steps(db, sqliteSql);
    QStringList lines;
    QMap<int, int> depth;
    for (const Step& s : all) {
        // A step whose parent is 0 or not yet seen gets depth 0, since the default -1 plus 1 is 0.
        // A child of a depth-0 step gets depth 1 and is indented two spaces. This relies on each
        // parent row coming before its children.
        depth[s.id] = depth.value(s.parent, -1) + 1;
        lines << QString(depth[s.id] * 2, ' ') + s.detail;
    }
    return lines.join('\n');
}

QStringList fullReads(sqlite3* db, const QString& sqliteSql, const QSet<QString>& allowed) {
    const QString trimmed = sqliteSql.trimmed();
    // A statement that is not DML gives no plan and no findings.
    if (!explainable(trimmed)) return {};
    const auto names = aliases(db, trimmed);
    // A SCAN, an automatic index (which SQLite builds by reading the table) and a bloom filter
    // each read a table in full. Only one group can capture, so joining the three captures yields
    // the name.
    static const QRegularExpression read(
        QStringLiteral("^(?:SCAN (\\S+)|SEARCH (\\S+) USING AUTOMATIC|BLOOM FILTER ON (\\S+))"));
    QStringList out;
    for (const Step& s : steps(db, trimmed)) {
        const auto m = read.match(s.detail);
        if (!m.hasMatch()) continue;
        const QString name = (m.captured(1) + m.captured(2) + m.captured(3)).toUpper();
        // The name may be an alias standing for several tables, and each is reported. A name with
        // no entry, such as a subquery's, yields nothing. With FOO aliased f and not allowed,
        // "SCAN f" gives "FOO: SCAN f".
        for (const QString& table : names.value(name)) {
            if (isSetUpTable(table) || allowed.contains(table)) continue;
            out << table + ": " + s.detail;
        }
    }
    // The same table and detail seen in several steps is reported once.
    out.removeDuplicates();
    return out;
}

namespace {

// Each statement in SQLite's dialect that one in Oracle's becomes: a PL/SQL
// block gives its statements and its calls' arguments.
void forEachSqliteStatement(const QString& oracleSql, const std::function<void(const QString&)>& f) {
    using data::sqlite::BlockStep;
    using data::sqlite::Step;
    // the engine's own transaction statements, as the log shows them
    static const QRegularExpression transaction(
        QStringLiteral("^\\s*(BEGIN(\\s+(IMMEDIATE|DEFERRED|EXCLUSIVE))?|COMMIT|ROLLBACK)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    // The engine's own transaction statements have nothing to plan, so they are skipped before any
    // rewriting.
    if (transaction.match(oracleSql).hasMatch()) return;
    // Plain SQL steps are passed on as they are. A block passes on its DML statements and each
    // non-empty argument query, in the block's order.
    for (const Step& s : data::sqlite::rewriteStatement(oracleSql).steps) {
        if (s.kind == Step::Sql) f(s.sql);
        if (s.kind != Step::Block) continue;
        for (const BlockStep& b : s.block) {
            if (b.kind == BlockStep::Dml) f(b.sql);
            for (const BlockStep::Argument& a : b.args)
                if (!a.sql.isEmpty()) f(a.sql);
        }
    }
}

}  // namespace

QStringList fullReadsOfOracle(sqlite3* db, const QString& oracleSql, const QSet<QString>& allowed) {
    QStringList out;
    // Findings are deduplicated across all the statements that one Oracle statement becomes.
    forEachSqliteStatement(oracleSql, [&](const QString& sql) { out << fullReads(db, sql, allowed); });
    out.removeDuplicates();
    return out;
}

QStringList readsOf(sqlite3* db, const QString& oracleSql, const QString& sqliteTable) {
    QStringList out;
    forEachSqliteStatement(oracleSql, [&](const QString& sql) {
        // Unlike fullReads, any SCAN or SEARCH naming the table counts, index searches included,
        // and duplicates are kept.
        if (!explainable(sql)) return;
        const auto names = aliases(db, sql);
        static const QRegularExpression read(QStringLiteral("^(?:SCAN|SEARCH) (\\S+)"));
        for (const Step& s : steps(db, sql)) {
            const auto m = read.match(s.detail);
            if (m.hasMatch() && names.value(m.captured(1).toUpper()).contains(sqliteTable.toUpper())) out << s.detail;
        }
    });
    return out;
}

StatementRecorder::StatementRecorder(sqlite3* db) : db_(db) {
    // Passes this object as the callback's context, so it must stay alive while the trace is
    // registered; the destructor clears the trace by passing mask 0.
    sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &StatementRecorder::trace, this);
}

StatementRecorder::~StatementRecorder() {
    sqlite3_trace_v2(db_, 0, nullptr, nullptr);
}

int StatementRecorder::trace(unsigned, void* self, void* statement, void*) {
    auto* r = static_cast<StatementRecorder*>(self);
    // sqlite3_sql gives the text the statement was prepared from, without bound values, so runs of
    // one statement with different parameters are recorded once.
    const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (!text) return 0;
    const QString sql = QString::fromUtf8(text).trimmed();
    // Each distinct trimmed text is kept once, in the order it first ran.
    if (!r->seen_.contains(sql)) {
        r->seen_.insert(sql);
        r->statements_ << sql;
    }
    return 0;
}

}  // namespace testsupport

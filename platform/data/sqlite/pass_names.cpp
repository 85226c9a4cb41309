// Passes that map names: sequences, routines, schema tables and Oracle's
// pseudo-columns, and the DML shapes SQLite does not take.

#include "platform/data/sqlite/engine.h"
#include "platform/data/sqlite/passes.h"

#include <QSet>

namespace data::sqlite::passes {

namespace {

// The identifiers of a dotted path starting at `i`: a.b.c
std::vector<size_t> pathAt(const Tokens& t, size_t i) {
    // Starts from t[i], which callers have checked is a plain identifier; a quoted part or
    // anything but a dot ends the path, so a.b."c" yields only the indices of a and b.
    std::vector<size_t> parts{i};
    for (;;) {
        const size_t dot = nextSig(t, parts.back() + 1);
        if (dot == npos || !t[dot].isOp(".")) break;
        const size_t id = nextSig(t, dot + 1);
        if (id == npos || t[id].kind != Token::Ident) break;
        parts.push_back(id);
    }
    return parts;
}

// Only the head of a path qualifies, so b and c in a.b.c are never taken as paths of their own.
bool startsPath(const Tokens& t, size_t i) {
    if (t[i].kind != Token::Ident) return false;
    const size_t p = prevSig(t, i);
    return p == npos || !t[p].isOp(".");
}

QString dotted(const Tokens& t, const std::vector<size_t>& parts, const QString& sep) {
    QString s;
    // Parts are upper-cased and joined, e.g. s.pkg.fn with "__" gives S__PKG__FN.
    for (size_t k = 0; k < parts.size(); ++k) s += (k ? sep : QString()) + t[parts[k]].upper();
    return s;
}

bool isFunction(const QString& name) {
    // With no extension every name counts as unknown, so routines() refuses each schema-qualified
    // call that is not a table.
    const auto ext = extension();
    return ext && ext->isFunction(name);
}

}  // namespace

bool isKnownSchema(const QString& name) {
    static const QSet<QString> schemas = {"ZELTA", "ZELTA_PEC", "ZELTA_PCP", "ZELTA_MAT", "ZELTA_VEN",
                                          "ZELTA_FIS", "ZELTA_FIN", "ZELTA_FRO", "SUBST"};
    // The lookup is case-insensitive because the text is upper-cased first.
    return schemas.contains(name.toUpper());
}

void unsupported(const QString& what, const Tokens& t, size_t at) {
    // Shows up to eight tokens from the offending one, whitespace collapsed and cut to 60
    // characters, so the message stays short.
    QString near = join(t, at, at + 8).simplified();
    if (near.size() > 60) near = near.left(60) + "...";
    throw DatabaseError(QStringLiteral("Statement not supported by the substitute database: %1 near \"%2\"")
                            .arg(what, near));
}

void sequences(Tokens& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (!startsPath(t, i)) continue;
        const auto parts = pathAt(t, i);
        // Both q.NEXTVAL and s.q.NEXTVAL match; the path without NEXTVAL becomes an upper-cased
        // quoted name, e.g. s.q.nextval gives ORA_NEXTVAL('S.Q').
        if (parts.size() < 2 || !t[parts.back()].is("NEXTVAL")) continue;
        const QString name = dotted(t, {parts.begin(), parts.end() - 1}, ".");
        replace(t, i, parts.back() + 1,
                {word("ORA_NEXTVAL"), op("("), Token{Token::String, "'" + name + "'"}, op(")")});
    }
}

void routines(Tokens& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (!startsPath(t, i) || !isKnownSchema(t[i].text)) continue;
        const auto parts = pathAt(t, i);
        // Only schema.name and schema.package.name are routine shapes; a three-part path without
        // parentheses is still taken as a call and is given an empty argument list.
        if (parts.size() < 2 || parts.size() > 3) continue;
        const size_t after = nextSig(t, parts.back() + 1);
        const bool call = after != npos && t[after].isOp("(");
        if (parts.size() == 2 && !call) continue;  // a table
        const QString name = dotted(t, parts, ".");
        if (!isFunction(name)) {
            // An unknown two-part call after INTO, TABLE, ON, REFERENCES or VIEW is a table
            // followed by a column list and is left to tables(); any other unknown name fails with
            // ORA-00904.
            if (parts.size() == 2) {
                // INSERT INTO s.t (cols), CREATE TABLE s.t (...), ON s.t (cols): a table
                const size_t before = prevSig(t, i);
                if (before != npos && (t[before].is("INTO") || t[before].is("TABLE") || t[before].is("ON") ||
                                       t[before].is("REFERENCES") || t[before].is("VIEW")))
                    continue;
            }
            throw DatabaseError(QStringLiteral("ORA-00904: invalid identifier: %1").arg(name));
        }
        Tokens with{word(dotted(t, parts, "__"))};
        if (!call) with.insert(with.end(), {op("("), op(")")});
        replace(t, i, parts.back() + 1, with);
    }
}

void tables(Tokens& t) {
    // The clause each parenthesis level is in, to tell a FROM item.
    std::vector<QString> clause{QString()};
    // Each "(" opens a level with no clause yet and ")" drops it, never the outermost, so a
    // subquery's FROM does not mark the enclosing query's level.
    for (size_t i = 0; i < t.size(); ++i) {
        const Token& tok = t[i];
        if (tok.isOp("(")) { clause.push_back(QString()); continue; }
        if (tok.isOp(")")) { if (clause.size() > 1) clause.pop_back(); continue; }
        if (tok.kind != Token::Ident) continue;
        static const QSet<QString> clauses = {"SELECT", "FROM", "WHERE", "GROUP", "ORDER", "HAVING", "SET",
                                              "VALUES", "INTO", "UNION", "ON", "USING", "DELETE", "UPDATE",
                                              "INSERT", "CREATE", "JOIN", "MINUS", "INTERSECT", "EXCEPT"};
        const QString up = tok.upper();
        if (clauses.contains(up) && startsPath(t, i)) {
            const size_t dot = nextSig(t, i + 1);
            // A clause word followed by a dot is a schema or table name, not a clause, and falls
            // through to the checks below.
            if (dot == npos || !t[dot].isOp(".")) { clause.back() = up; continue; }
        }
        if (!startsPath(t, i) || !isKnownSchema(tok.text)) continue;
        const auto parts = pathAt(t, i);
        if (parts.size() != 2) continue;
        const QString bare = t[parts[1]].upper();
        const size_t before = prevSig(t, i);
        const bool fromItem = clause.back() == "FROM" || clause.back() == "JOIN";
        // The two-part name becomes one token, e.g. s.t gives S__T; tokens before i keep their
        // indices, so before is still valid.
        replace(t, i, parts[1] + 1, {word(tok.upper() + "__" + bare)});
        if (!fromItem || (before != npos && t[before].is("DELETE"))) continue;
        const size_t after = nextSig(t, i + 1);
        const bool aliased = after != npos && ((t[after].kind == Token::Ident && !isReservedWord(t[after])) ||
                                               t[after].is("AS") || t[after].kind == Token::QuotedIdent);
        // A FROM or JOIN item with no alias gets AS T, so columns qualified by the bare table name
        // still resolve against the renamed table.
        if (!aliased) t.insert(t.begin() + static_cast<long>(i) + 1, {space(), word("AS"), space(), word(bare)});
    }
}

void bareIdentifiers(Tokens& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (!(t[i].is("SYSDATE") || t[i].is("USER"))) continue;
        const size_t before = prevSig(t, i);
        const size_t after = nextSig(t, i + 1);
        if (before != npos && t[before].isOp(".")) continue;
        // Left alone when qualified, already a call, a named argument or the head of a path such
        // as user.col.
        if (after != npos && (t[after].isOp("(") || t[after].isOp("=>") || t[after].isOp("."))) continue;
        const QString fn = t[i].is("SYSDATE") ? "ORA_SYSDATE" : "ORA_USER";
        replace(t, i, i + 1, {word(fn), op("("), op(")")});
    }
}

void dmlShape(Tokens& t) {
    const size_t first = nextSig(t, 0);
    if (first == npos) return;
    size_t table = npos;
    if (t[first].is("DELETE")) {
        size_t next = nextSig(t, first + 1);
        if (next == npos) return;
        // A DELETE without FROM gets one inserted, and the table is then the token after FROM.
        if (!t[next].is("FROM")) {
            t.insert(t.begin() + static_cast<long>(first) + 1, {space(), word("FROM")});
            next = nextSig(t, first + 1);
        }
        table = nextSig(t, next + 1);
    } else if (t[first].is("UPDATE")) {
        table = nextSig(t, first + 1);
    }
    // Runs after tables(), so a schema-qualified table is already one identifier here; a quoted
    // name is left as it is.
    if (table == npos || t[table].kind != Token::Ident) return;
    const size_t alias = nextSig(t, table + 1);
    // e.g. DELETE t x WHERE ... becomes DELETE FROM t AS x WHERE ...; a reserved word after the
    // table, such as WHERE or SET, is not an alias.
    if (alias != npos && t[alias].kind == Token::Ident && !isReservedWord(t[alias]))
        t.insert(t.begin() + static_cast<long>(alias), {word("AS"), space()});
}

// Order matters: sequences runs before routines, else s.q.NEXTVAL with a known schema would be
// checked as a routine and refused; routines runs before tables so schema calls are settled first;
// dmlShape needs the single-token names tables makes; conditionals comes after aggregates,
// concatenation and arithmetic because DECODE's kind test recognises the ORA_LISTAGG, ORA_CONCAT,
// ORA_NUM and ORA_DIV calls they produce.
void all(Tokens& t) {
    columnChecks(t);
    sequences(t);
    routines(t);
    tables(t);
    bareIdentifiers(t);
    dmlShape(t);
    outerJoins(t);
    semiJoins(t);
    aggregates(t);
    concatenation(t);
    arithmetic(t);
    conditionals(t);
    nullOrdering(t);
    emptyInList(t);
}

}  // namespace data::sqlite::passes

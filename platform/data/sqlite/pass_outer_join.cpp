// Oracle's (+) outer join, rewritten as a LEFT JOIN: each `X.c = Y.c(+)` at
// the top of a WHERE (or in a parenthesised AND group of it) moves into the ON
// of `LEFT JOIN <Y's FROM item>`. Other shapes are refused, not guessed.
//
// SQLite keeps every table written before a LEFT JOIN in the loops outside it,
// so an inner table the ON conditions do not name goes after the joins: there
// the planner may still read it first, or look it up by what the joined tables
// give (`PR.ID = NVL(NE.ID, O.ID)`), instead of reading it whole beneath them.

#include "platform/data/sqlite/passes.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <map>

namespace data::sqlite::passes {

namespace {

bool isOuterMark(const Tokens& t, size_t open) {
    if (!t[open].isOp("(")) return false;
    const size_t plus = nextSig(t, open + 1);
    if (plus == npos || !t[plus].isOp("+")) return false;
    const size_t close = nextSig(t, plus + 1);
    return close != npos && t[close].isOp(")");
}

// The first (+) in t[from, to), or npos.
size_t findMark(const Tokens& t, size_t from, size_t to) {
    for (size_t i = from; i < to && i < t.size(); ++i)
        if (isOuterMark(t, i)) return i;
    return npos;
}

struct Outer {
    QStringList predicates;  // texts without the mark
};

// A condition that moved into an ON: where it was, whose, and its text.
struct Moved {
    Span span;
    QString alias;
    QString text;
};

// The first OR at the top level of t[from, to), or npos.
size_t topLevelOr(const Tokens& t, size_t from, size_t to) {
    Level level;
    for (size_t i = from; i < to; ++i)
        if (t[i].significant() && level.step(t[i]) && level.depth == 0 && t[i].is("OR")) return i;
    return npos;
}

void collect(const Tokens& t, size_t from, size_t to, std::map<QString, Outer>& outers, std::vector<Moved>& removed) {
    const size_t orAt = topLevelOr(t, from, to);
    if (orAt != npos && findMark(t, from, to) != npos) unsupported("(+) join beside OR", t, orAt);
    for (const Span& c : conjuncts(t, from, to)) {
        if (findMark(t, c.from, c.to) == npos) continue;
        const size_t close = c.to - 1;
        if (t[c.from].isOp("(") && closingParen(t, c.from) == close && !isOuterMark(t, c.from)) {
            collect(t, c.from + 1, close, outers, removed);
            continue;
        }
        // path (+)? op path (+)?
        size_t cmp = npos;
        Level level;
        for (size_t i = c.from; i < c.to; ++i) {
            if (level.step(t[i]) && level.depth == 0 && t[i].kind == Token::Op &&
                (t[i].text == "=" || t[i].text == "<" || t[i].text == ">" || t[i].text == "<=" || t[i].text == ">=" ||
                 t[i].text == "<>" || t[i].text == "!="))
                cmp = i;
        }
        if (cmp == npos) unsupported("(+) outside a comparison", t, c.from);
        const size_t leftMark = findMark(t, c.from, cmp);
        const size_t rightMark = findMark(t, cmp, c.to);
        if ((leftMark == npos) == (rightMark == npos)) unsupported("(+) on both sides", t, c.from);
        const size_t sideStart = leftMark != npos ? c.from : nextSig(t, cmp + 1);
        const size_t mark = leftMark != npos ? leftMark : rightMark;
        const size_t dot = nextSig(t, sideStart + 1);
        if (t[sideStart].kind != Token::Ident || dot == npos || !t[dot].isOp("."))
            unsupported("(+) on a column without its table", t, c.from);
        QString text;
        const size_t markEnd = nextSig(t, nextSig(t, mark + 1) + 1);
        for (size_t i = c.from; i < c.to; ++i)
            if (i < mark || i > markEnd) text += t[i].text;
        outers[t[sideStart].upper()].predicates.push_back(text.simplified());
        removed.push_back({c, t[sideStart].upper(), text.simplified()});
    }
}

// The table whose NULL row a condition `X.c <op> ...` (=, <, >, IN, LIKE, BETWEEN ...)
// can never let through: an outer join to X that the WHERE filters so is an inner
// join, on the host as here, and SQLite may then start from X.
QString rejectsNullRowOf(const Tokens& t, const Span& c) {
    const size_t dot = nextSig(t, c.from + 1);
    const size_t column = dot == npos ? npos : nextSig(t, dot + 1);
    const size_t op = column == npos ? npos : nextSig(t, column + 1);
    if (op == npos || op >= c.to || t[c.from].kind != Token::Ident || !t[dot].isOp(".") ||
        t[column].kind != Token::Ident)
        return QString();
    static const QSet<QString> comparisons = {"=", "<", ">", "<=", ">=", "<>", "!="};
    const bool compares = (t[op].kind == Token::Op && comparisons.contains(t[op].text)) || t[op].is("IN") ||
                          t[op].is("LIKE") || t[op].is("BETWEEN");
    if (!compares) return QString();
    Level level;
    for (size_t i = op; i < c.to; ++i)
        if (level.step(t[i]) && level.depth == 0 && t[i].is("OR")) return QString();
    return t[c.from].upper();
}

// The alias of a FROM item: its last word, or the table's name.
QString aliasOf(const Tokens& t, const Span& item) {
    const Token& last = t[item.to - 1];
    if (last.kind == Token::Ident || last.kind == Token::QuotedIdent) return last.upper();
    return QString();
}

// The WHERE a mark belongs to, looking outwards through its AND groups.
size_t whereOf(const Tokens& t, size_t mark) {
    Level level{.backwards = true};
    for (size_t i = mark; i-- > 0;) {
        if (!level.step(t[i]) || level.depth > 0) continue;
        if (t[i].is("WHERE")) return i;
        if (t[i].is("SELECT") || t[i].is("ON") || t[i].is("FROM")) break;
    }
    unsupported("(+) outside WHERE", t, mark);
}

size_t fromOf(const Tokens& t, size_t where, size_t mark) {
    Level level{.backwards = true};
    for (size_t i = where; i-- > 0;) {
        if (!level.step(t[i])) {
            if (level.depth < 0) break;
            continue;
        }
        if (level.depth == 0 && t[i].is("FROM")) return i;
    }
    unsupported("(+) without a FROM list", t, mark);
}

// The FROM items, split at top-level commas.
std::vector<Span> fromItems(const Tokens& t, size_t from, size_t where) {
    std::vector<Span> items;
    Level level;
    size_t start = nextSig(t, from + 1);
    for (size_t i = from + 1; i < where; ++i) {
        if (!level.step(t[i]) || level.depth != 0) continue;
        if (t[i].is("JOIN") || t[i].is("ON")) unsupported("(+) beside an ANSI join", t, i);
        if (t[i].isOp(",")) {
            items.push_back({start, prevSig(t, i) + 1});
            start = nextSig(t, i + 1);
        }
    }
    items.push_back({start, prevSig(t, where) + 1});
    return items;
}

// The table names a condition qualifies its columns with.
QSet<QString> qualifiers(const QStringList& predicates) {
    static const QRegularExpression qualified(QStringLiteral("([A-Za-z_][A-Za-z0-9_$#]*)\\s*\\."));
    QSet<QString> out;
    for (const QString& p : predicates)
        for (auto m = qualified.globalMatch(p); m.hasNext();) out.insert(m.next().captured(1).toUpper());
    return out;
}

// A bare `*` in the select list of the query that owns the FROM at `from`: its
// columns follow the FROM's order, which then stays as written.
bool selectsBareStar(const Tokens& t, size_t from) {
    Level level{.backwards = true};
    for (size_t i = from; i-- > 0;) {
        if (!level.step(t[i])) {
            if (level.depth < 0) return false;
            continue;
        }
        if (level.depth != 0) continue;
        if (t[i].is("SELECT")) return false;
        if (t[i].isOp("*")) {
            const size_t before = prevSig(t, i);
            if (before != npos && !t[before].isOp(".")) return true;
        }
    }
    return false;
}

// The inner items the joins name, one LEFT JOIN per outer table, then the
// other inner items (all inner items first when a bare `*` fixes the order).
QString rebuiltFrom(const Tokens& t, const std::vector<Span>& items, const std::map<QString, Outer>& outers,
                    size_t from, size_t mark) {
    QString inner, joins, rest;
    QSet<QString> named;
    for (const auto& [alias, outer] : outers) named.unite(qualifiers(outer.predicates));
    const bool keepOrder = selectsBareStar(t, from);
    for (const auto& [alias, outer] : outers) {
        bool found = false;
        for (const Span& item : items) {
            if (aliasOf(t, item) != alias) continue;
            joins += " LEFT JOIN " + join(t, item.from, item.to) + " ON " + outer.predicates.join(" AND ");
            found = true;
        }
        if (!found) unsupported("(+) on a table not in FROM: " + alias, t, mark);
    }
    for (const Span& item : items) {
        const QString alias = aliasOf(t, item);
        if (outers.count(alias)) continue;
        QString& list = keepOrder || named.contains(alias) ? inner : rest;
        list += (list.isEmpty() ? "" : ", ") + join(t, item.from, item.to);
    }
    if (inner.isEmpty()) std::swap(inner, rest);
    if (inner.isEmpty()) unsupported("(+) with no inner table", t, mark);
    if (!rest.isEmpty()) joins += ", " + rest;
    return inner + joins;
}

// The WHERE with each moved predicate replaced by a true condition, or kept where
// its join became an inner one.
QString whereWithout(const Tokens& t, size_t where, size_t whereEnd, const std::vector<Moved>& removed,
                     const QSet<QString>& inner) {
    QString text;
    size_t i = where;
    for (const Moved& m : removed) {
        text += join(t, i, m.span.from) + (inner.contains(m.alias) ? m.text : QStringLiteral("1 = 1"));
        i = m.span.to;
    }
    return text + join(t, i, whereEnd);
}

}  // namespace

void outerJoins(Tokens& t) {
    for (size_t mark = findMark(t, 0, t.size()); mark != npos; mark = findMark(t, 0, t.size())) {
        const size_t where = whereOf(t, mark);
        const size_t whereEnd = whereEndOf(t, where);
        const size_t from = fromOf(t, where, mark);

        std::map<QString, Outer> outers;
        std::vector<Moved> removed;
        collect(t, where + 1, whereEnd, outers, removed);
        if (outers.empty()) unsupported("(+) join", t, mark);
        QSet<QString> inner;
        for (const Span& c : conjuncts(t, where + 1, whereEnd)) {
            const QString alias = rejectsNullRowOf(t, c);
            if (outers.erase(alias)) inner.insert(alias);
        }
        const QString fromList = rebuiltFrom(t, fromItems(t, from, where), outers, from, mark);

        Tokens rebuilt(t.begin(), t.begin() + static_cast<long>(from) + 1);
        const Tokens middle = tokenize(" " + fromList + " " + whereWithout(t, where, whereEnd, removed, inner));
        rebuilt.insert(rebuilt.end(), middle.begin(), middle.end());
        rebuilt.insert(rebuilt.end(), t.begin() + static_cast<long>(whereEnd), t.end());
        t = std::move(rebuilt);
    }
}

}  // namespace data::sqlite::passes

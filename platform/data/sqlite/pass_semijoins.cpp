// Oracle runs a correlated EXISTS as a semi-join that starts from the
// subquery's own filter; SQLite runs it once for every row of the outer query,
// which then has to read all its candidates. So a condition ANDed at the top of
// a WHERE
//   EXISTS (SELECT ... FROM f WHERE i.c = o.c AND i.d = :p ...)
// where i is a table of the subquery, o one of the outer query, and the rest
// filters the subquery by a value of its own, becomes
//   o.c IN (SELECT i.c FROM f WHERE i.d = :p ...)
// which lets the same rows through a WHERE (NULL rejects as false does) and
// runs the subquery once. Any other shape stays as it is.

#include "platform/data/sqlite/passes.h"

#include <QSet>
#include <optional>

namespace data::sqlite::passes {

namespace {

// The aliases the tables of t[from, to) take (after the table pass every schema
// table reads SCHEMA__TABLE [AS] alias).
QSet<QString> declaredAliases(const Tokens& t, size_t from, size_t to) {
    QSet<QString> out;
    for (size_t i = from; i < to; ++i) {
        if (t[i].kind != Token::Ident || !t[i].text.contains(QLatin1String("__"))) continue;
        size_t next = nextSig(t, i + 1);
        if (next != npos && t[next].isOp("(")) continue;  // a routine
        if (next != npos && t[next].is("AS")) next = nextSig(t, next + 1);
        const bool aliased = next != npos && next < to && t[next].kind == Token::Ident && !isReservedWord(t[next]);
        out.insert(aliased ? t[next].upper() : t[i].upper());
    }
    return out;
}

// `A.x = B.y` as a whole condition: the two paths, each from its qualifier to
// just after its column.
struct Equality {
    Span left, right;
};

// Where the path `A.x` at `at` ends, or npos when none stands there.
size_t pathEnd(const Tokens& t, size_t at) {
    const size_t dot = nextSig(t, at + 1);
    const size_t column = dot == npos ? npos : nextSig(t, dot + 1);
    if (t[at].kind != Token::Ident || dot == npos || !t[dot].isOp(".") || column == npos ||
        t[column].kind != Token::Ident)
        return npos;
    return column + 1;
}

std::optional<Equality> equality(const Tokens& t, const Span& c) {
    Equality e;
    e.left = {c.from, pathEnd(t, c.from)};
    if (e.left.to == npos) return std::nullopt;
    const size_t eq = nextSig(t, e.left.to);
    if (eq == npos || !t[eq].isOp("=")) return std::nullopt;
    const size_t right = nextSig(t, eq + 1);
    if (right == npos) return std::nullopt;
    e.right = {right, pathEnd(t, right)};
    if (e.right.to != c.to) return std::nullopt;
    return e;
}

// `i.d = :p` (or a literal): the subquery's own filter.
bool filtersByValue(const Tokens& t, const Span& c, const QSet<QString>& inner) {
    const size_t end = pathEnd(t, c.from);
    if (end == npos || !inner.contains(t[c.from].upper())) return false;
    const size_t eq = nextSig(t, end);
    const size_t value = eq == npos ? npos : nextSig(t, eq + 1);
    return value == c.to - 1 && t[eq].isOp("=") &&
           (t[value].kind == Token::Param || t[value].kind == Token::Number || t[value].kind == Token::String);
}

// The IN that stands for the EXISTS at `c`, when it has the shape above.
std::optional<Tokens> asIn(const Tokens& t, const Span& c) {
    if (!t[c.from].is("EXISTS")) return std::nullopt;
    const size_t open = nextSig(t, c.from + 1);
    const size_t close = c.to - 1;
    if (open == npos || !t[open].isOp("(") || closingParen(t, open) != close) return std::nullopt;
    const size_t select = nextSig(t, open + 1);
    if (select == npos || !t[select].is("SELECT")) return std::nullopt;
    size_t from = npos, where = npos;
    Level level;
    for (size_t i = select + 1; i < close; ++i) {
        if (!level.step(t[i])) continue;
        if (t[i].is("SELECT")) return std::nullopt;  // a subquery of its own: its names are not told apart
        if (level.depth == 0 && t[i].is("FROM") && from == npos)
            from = i;
        else if (level.depth == 0 && t[i].is("WHERE") && where == npos)
            where = i;
    }
    if (from == npos || where == npos || whereEndOf(t, where) != close) return std::nullopt;
    const QSet<QString> inner = declaredAliases(t, from + 1, where);
    std::optional<Equality> link;
    size_t linkAt = npos;
    bool filtered = false;
    const std::vector<Span> conditions = conjuncts(t, where + 1, close);
    for (size_t k = 0; k < conditions.size(); ++k) {
        filtered = filtered || filtersByValue(t, conditions[k], inner);
        if (link) continue;
        if (auto e = equality(t, conditions[k])) {
            const bool leftInner = inner.contains(t[e->left.from].upper());
            const bool rightInner = inner.contains(t[e->right.from].upper());
            if (leftInner == rightInner) continue;
            if (!leftInner) std::swap(e->left, e->right);
            link = e;
            linkAt = k;
        }
    }
    if (!link || !filtered) return std::nullopt;
    Tokens in = slice(t, link->right.from, link->right.to);
    in.insert(in.end(), {space(), word("IN"), space(), op("("), word("SELECT"), space()});
    append(in, t, link->left.from, link->left.to);
    in.push_back(space());
    append(in, t, from, where + 1);
    bool first = true;
    for (size_t k = 0; k < conditions.size(); ++k) {
        if (k == linkAt) continue;
        in.insert(in.end(), {space()});
        if (!first) in.insert(in.end(), {word("AND"), space()});
        append(in, t, conditions[k].from, conditions[k].to);
        first = false;
    }
    in.push_back(op(")"));
    return in;
}

bool rewriteOne(Tokens& t) {
    for (size_t w = 0; w < t.size(); ++w) {
        if (!t[w].is("WHERE")) continue;
        for (const Span& c : conjuncts(t, w + 1, whereEndOf(t, w))) {
            if (auto in = asIn(t, c)) {
                replace(t, c.from, c.to, *in);
                return true;
            }
        }
    }
    return false;
}

}  // namespace

void semiJoins(Tokens& t) {
    const size_t first = nextSig(t, 0);
    if (first == npos || !(t[first].is("SELECT") || t[first].is("WITH") || t[first].is("UPDATE") ||
                           t[first].is("DELETE") || t[first].is("INSERT")))
        return;
    while (rewriteOne(t)) {
    }
}

}  // namespace data::sqlite::passes

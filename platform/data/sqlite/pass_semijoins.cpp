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

using Range = std::pair<size_t, size_t>;

// The aliases the subquery's tables take (after the table pass every schema
// table reads SCHEMA__TABLE [AS] alias).
QSet<QString> declaredAliases(const Tokens& t, size_t from, size_t to) {
    QSet<QString> out;
    for (size_t i = from; i <= to; ++i) {
        if (t[i].kind != Token::Ident || !t[i].text.contains(QLatin1String("__"))) continue;
        size_t next = nextSig(t, i + 1);
        if (next != npos && t[next].isOp("(")) continue;  // a routine
        if (next != npos && t[next].is("AS")) next = nextSig(t, next + 1);
        const bool aliased = next != npos && next <= to && t[next].kind == Token::Ident && !isReservedWord(t[next]);
        out.insert(aliased ? t[next].upper() : t[i].upper());
    }
    return out;
}

// `A.x = B.y` as a whole condition: the two paths, each its qualifier and last token.
struct Equality {
    size_t leftQualifier = npos, leftEnd = npos, rightQualifier = npos, rightEnd = npos;
};

bool pathAt(const Tokens& t, size_t at, size_t& end) {
    const size_t dot = nextSig(t, at + 1);
    const size_t column = dot == npos ? npos : nextSig(t, dot + 1);
    if (t[at].kind != Token::Ident || dot == npos || !t[dot].isOp(".") || column == npos ||
        t[column].kind != Token::Ident)
        return false;
    end = column;
    return true;
}

std::optional<Equality> equality(const Tokens& t, const Range& c) {
    Equality e;
    if (!pathAt(t, c.first, e.leftEnd)) return std::nullopt;
    const size_t eq = nextSig(t, e.leftEnd + 1);
    if (eq == npos || !t[eq].isOp("=")) return std::nullopt;
    e.leftQualifier = c.first;
    e.rightQualifier = nextSig(t, eq + 1);
    if (e.rightQualifier == npos || !pathAt(t, e.rightQualifier, e.rightEnd) || e.rightEnd != c.second)
        return std::nullopt;
    return e;
}

// `i.d = :p` (or a literal): the subquery's own filter.
bool filtersByValue(const Tokens& t, const Range& c, const QSet<QString>& inner) {
    size_t end = npos;
    if (!pathAt(t, c.first, end) || !inner.contains(t[c.first].upper())) return false;
    const size_t eq = nextSig(t, end + 1);
    const size_t value = eq == npos ? npos : nextSig(t, eq + 1);
    return value == c.second && t[eq].isOp("=") &&
           (t[value].kind == Token::Param || t[value].kind == Token::Number || t[value].kind == Token::String);
}

// The IN that stands for the EXISTS at `c`, when it has the shape above.
std::optional<Tokens> asIn(const Tokens& t, const Range& c) {
    if (!t[c.first].is("EXISTS")) return std::nullopt;
    const size_t open = nextSig(t, c.first + 1);
    if (open == npos || !t[open].isOp("(") || closingParen(t, open) != c.second) return std::nullopt;
    const size_t select = nextSig(t, open + 1);
    if (select == npos || !t[select].is("SELECT")) return std::nullopt;
    size_t from = npos, where = npos;
    Level level;
    for (size_t i = select + 1; i < c.second; ++i) {
        if (!level.step(t[i])) continue;
        if (t[i].is("SELECT")) return std::nullopt;  // a subquery of its own: its names are not told apart
        if (level.depth == 0 && t[i].is("FROM") && from == npos)
            from = i;
        else if (level.depth == 0 && t[i].is("WHERE") && where == npos)
            where = i;
    }
    if (from == npos || where == npos || prevSig(t, whereEndOf(t, where) + 1) != prevSig(t, c.second))
        return std::nullopt;
    const QSet<QString> inner = declaredAliases(t, from + 1, where - 1);
    std::optional<Equality> link;
    size_t linkAt = npos;
    bool filtered = false;
    const std::vector<Range> conditions = conjuncts(t, where + 1, prevSig(t, c.second));
    for (size_t k = 0; k < conditions.size(); ++k) {
        filtered = filtered || filtersByValue(t, conditions[k], inner);
        if (link) continue;
        if (auto e = equality(t, conditions[k])) {
            const bool leftInner = inner.contains(t[e->leftQualifier].upper());
            const bool rightInner = inner.contains(t[e->rightQualifier].upper());
            if (leftInner == rightInner) continue;
            if (!leftInner) {
                std::swap(e->leftQualifier, e->rightQualifier);
                std::swap(e->leftEnd, e->rightEnd);
            }
            link = e;
            linkAt = k;
        }
    }
    if (!link || !filtered) return std::nullopt;
    Tokens in = slice(t, link->rightQualifier, link->rightEnd + 1);
    in.insert(in.end(), {space(), word("IN"), space(), op("("), word("SELECT"), space()});
    append(in, t, link->leftQualifier, link->leftEnd + 1);
    in.push_back(space());
    append(in, t, from, where + 1);
    bool first = true;
    for (size_t k = 0; k < conditions.size(); ++k) {
        if (k == linkAt) continue;
        in.insert(in.end(), {space()});
        if (!first) in.insert(in.end(), {word("AND"), space()});
        append(in, t, conditions[k].first, conditions[k].second + 1);
        first = false;
    }
    in.push_back(op(")"));
    return in;
}

bool rewriteOne(Tokens& t) {
    for (size_t w = 0; w < t.size(); ++w) {
        if (!t[w].is("WHERE")) continue;
        for (const Range& c : conjuncts(t, w + 1, whereEndOf(t, w))) {
            if (auto in = asIn(t, c)) {
                replace(t, c.first, c.second + 1, *in);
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

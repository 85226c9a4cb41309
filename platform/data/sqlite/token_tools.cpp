/*
 * Finds matching brackets, top-level pieces and clause ends in a token vector by running a Level
 * over it and acting only on tokens Level passes through at depth 0. Anything nested inside
 * parentheses (or inside CASE ... END with ParensAndCase) is therefore skipped. Pieces are
 * half-open index ranges: slice and append cut them to the vector's end, while replace expects
 * both ends within t.
 */
#include "platform/data/sqlite/token_tools.h"

#include <algorithm>

namespace data::sqlite {

size_t closingParen(const Tokens& t, size_t open, Brackets brackets) {
    const bool cases = brackets == Brackets::ParensAndCase;
    // Stepping the token at `open` raises depth to 1, so the first closer that brings it back to 0
    // is the match: an END when `open` is a CASE, otherwise a ")".
    const bool toEnd = cases && open < t.size() && t[open].is("CASE");
    Level level{.cases = cases};
    for (size_t i = open; i < t.size(); ++i)
        if (!level.step(t[i]) && level.depth == 0 && (toEnd ? t[i].is("END") : t[i].isOp(")"))) return i;
    return npos;
}

size_t openingParen(const Tokens& t, size_t close, Brackets brackets) {
    const bool cases = brackets == Brackets::ParensAndCase;
    const bool toCase = cases && close < t.size() && t[close].is("END");
    Level level{.backwards = true, .cases = cases};
    // Visits `close` down to index 0 inclusive; walking backwards, ")" or END deepens and "(" or
    // CASE comes back toward 0.
    for (size_t i = close + 1; i-- > 0;)
        if (!level.step(t[i]) && level.depth == 0 && (toCase ? t[i].is("CASE") : t[i].isOp("("))) return i;
    return npos;
}

void append(Tokens& out, const Tokens& t, size_t from, size_t to) {
    to = std::min(to, t.size());
    if (from == npos || from >= to) return;
    out.insert(out.end(), t.begin() + static_cast<long>(from), t.begin() + static_cast<long>(to));
}

Tokens slice(const Tokens& t, size_t from, size_t to) {
    Tokens piece;
    append(piece, t, from, to);
    return piece;
}

void replace(Tokens& t, size_t from, size_t to, const Tokens& with) {
    t.erase(t.begin() + static_cast<long>(from), t.begin() + static_cast<long>(to));
    t.insert(t.begin() + static_cast<long>(from), with.begin(), with.end());
}

std::vector<Span> conjuncts(const Tokens& t, size_t from, size_t to) {
    std::vector<Span> out;
    Level level;
    int betweens = 0;
    size_t start = nextSig(t, from);
    for (size_t i = from; i < to; ++i) {
        // Blanks, the brackets themselves and anything nested below the starting level are passed
        // over.
        if (!t[i].significant() || !level.step(t[i]) || level.depth != 0) continue;
        if (t[i].is("BETWEEN")) {
            ++betweens;
        } else if (t[i].is("AND")) {
            // For "a BETWEEN 1 AND 2 AND b = 3" the first AND is taken by the pending BETWEEN,
            // giving two conjuncts: "a BETWEEN 1 AND 2" and "b = 3".
            if (betweens > 0) {
                --betweens;
                continue;
            }
            out.push_back({start, prevSig(t, i) + 1});
            start = nextSig(t, i + 1);
        }
    }
    if (start != npos && start < to) out.push_back({start, prevSig(t, to) + 1});
    return out;
}

size_t whereEndOf(const Tokens& t, size_t where) {
    Level level;
    for (size_t i = where + 1; i < t.size(); ++i) {
        if (!level.step(t[i])) {
            // A closer that drops below the WHERE's level is the ")" around its subquery.
            if (level.depth < 0) return i;
            continue;
        }
        if (level.depth == 0 && (t[i].is("GROUP") || t[i].is("ORDER") || t[i].is("HAVING") || t[i].is("UNION") ||
                                 t[i].is("MINUS") || t[i].is("INTERSECT") || t[i].is("EXCEPT") || t[i].isOp(";")))
            return i;
    }
    return t.size();
}

std::vector<Span> argumentSpans(const Tokens& t, size_t open, size_t close) {
    std::vector<Span> out;
    Level level;
    size_t start = open + 1;
    for (size_t k = open + 1; k < close; ++k) {
        // Commas inside a nested call such as g(b, c) sit at depth 1 and do not split; spans keep
        // their surrounding blanks.
        if (level.step(t[k]) && level.depth == 0 && t[k].isOp(",")) {
            out.push_back({start, k});
            start = k + 1;
        }
    }
    out.push_back({start, close});
    if (out.size() == 1 && nextSig(t, out[0].from) >= out[0].to) out.clear();  // f()
    return out;
}

}  // namespace data::sqlite

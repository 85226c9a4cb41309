#pragma once

// What the rewriter's passes do with a statement's tokens: walk its nesting,
// find the bracket that matches another, split a WHERE or a call's arguments,
// take a piece out, put one in. A piece is t[from, to): `to` is the first token
// after it, as for join().

#include "platform/data/sqlite/tokenizer.h"

namespace data::sqlite {

// The parentheses met along a walk, forwards or backwards: depth 0 is the
// level the walk began on, a negative depth is outside it. With `cases`,
// CASE ... END nest as parentheses do.
struct Level {
    bool backwards = false;
    bool cases = false;
    int depth = 0;
    // Counts the token in; true when it opens or closes nothing.
    bool step(const Token& tok) {
        const bool opens = tok.isOp("(") || (cases && tok.is("CASE"));
        const bool closes = !opens && (tok.isOp(")") || (cases && tok.is("END")));
        if (backwards ? closes : opens)
            ++depth;
        else if (backwards ? opens : closes)
            --depth;
        else
            return true;
        return false;
    }
};

// A piece t[from, to) kept for later, as the functions below give it.
struct Span {
    size_t from = npos;
    size_t to = npos;
    bool operator==(const Span&) const = default;
};

// What a bracket search nests: parentheses only, or CASE ... END as well.
enum class Brackets { Parens, ParensAndCase };

// The index of the bracket that closes the one at `open`, or npos: the ")" of a
// "(", with ParensAndCase the END of a CASE.
size_t closingParen(const Tokens& t, size_t open, Brackets brackets = Brackets::Parens);
// The index of the bracket that the one at `close` closes, or npos.
size_t openingParen(const Tokens& t, size_t close, Brackets brackets = Brackets::Parens);

// A copy of t[from, to); empty when `from` is npos or past `to`, cut at the end of t.
Tokens slice(const Tokens& t, size_t from, size_t to);
// Appends t[from, to) to `out`.
void append(Tokens& out, const Tokens& t, size_t from, size_t to);
// Puts `with` in the place of t[from, to).
void replace(Tokens& t, size_t from, size_t to, const Tokens& with);

// The conditions ANDed at the top level of t[from, to) (the AND of a BETWEEN
// stays in its condition), each from its first significant token to just after
// its last.
std::vector<Span> conjuncts(const Tokens& t, size_t from, size_t to);
// Where the WHERE at `where` ends: the first token after its conditions (GROUP,
// ORDER, HAVING, a set operator, ";", the parenthesis around its query), or the
// end of t.
size_t whereEndOf(const Tokens& t, size_t where);
// What stands between the parentheses at `open` and `close` (a call's arguments,
// a table's column definitions), split at top-level commas: each from the token
// after "(" or "," up to the next one; none for "()".
std::vector<Span> argumentSpans(const Tokens& t, size_t open, size_t close);

}  // namespace data::sqlite

#pragma once

// What the rewriter's passes do with a statement's tokens: walk its nesting,
// find the parenthesis that matches another, take a piece out, put one in. A
// piece is t[from, to): `to` is the first token after it, as for join().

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

// The index of the parenthesis that closes the one at `open`, or npos.
size_t closingParen(const Tokens& t, size_t open);
// The index of the parenthesis that the one at `close` closes, or npos.
size_t openingParen(const Tokens& t, size_t close);

// A copy of t[from, to); empty when `from` is npos or past `to`, cut at the end of t.
Tokens slice(const Tokens& t, size_t from, size_t to);
// Appends t[from, to) to `out`.
void append(Tokens& out, const Tokens& t, size_t from, size_t to);
// Puts `with` in the place of t[from, to).
void replace(Tokens& t, size_t from, size_t to, const Tokens& with);

}  // namespace data::sqlite

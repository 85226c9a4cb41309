#include "platform/data/sqlite/token_tools.h"

#include <algorithm>

namespace data::sqlite {

size_t closingParen(const Tokens& t, size_t open, Brackets brackets) {
    const bool cases = brackets == Brackets::ParensAndCase;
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

}  // namespace data::sqlite

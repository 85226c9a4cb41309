#pragma once

// Splits a statement into tokens that keep their exact text, so a rewrite that
// only moves or inserts tokens gives back literals, quoted names and comments
// untouched.

#include <QString>
#include <vector>

namespace data::sqlite {

struct Token {
    enum Kind { Space, Comment, String, QuotedIdent, Param, Number, Ident, Op };
    Kind kind = Space;
    QString text;

    bool significant() const { return kind != Space && kind != Comment; }
    // An unquoted word, compared without regard to case.
    bool is(const char* word) const;
    bool isOp(const char* op) const { return kind == Op && text == QLatin1String(op); }
    QString upper() const { return text.toUpper(); }
};

using Tokens = std::vector<Token>;

Tokens tokenize(const QString& sql);
QString join(const Tokens& tokens);
QString join(const Tokens& tokens, size_t from, size_t to);

// Index of the next/previous significant token, or npos/-1.
constexpr size_t npos = static_cast<size_t>(-1);
size_t nextSig(const Tokens& t, size_t from);
size_t prevSig(const Tokens& t, size_t before);

// Words that end an expression or a FROM item: never an alias.
bool isReservedWord(const Token& t);

Token word(const QString& text);
Token op(const QString& text);
Token space();

}  // namespace data::sqlite

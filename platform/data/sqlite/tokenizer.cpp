/*
 * Splits SQL text into typed tokens whose texts, joined in order, give back the input exactly:
 * every branch of tokenize advances past at least one character and the next token starts where
 * the last ended. Rewrites then find words with nextSig and prevSig, which skip spaces and
 * comments, and splice in tokens made by word, op and space. isReservedWord marks the words that
 * cannot be an alias.
 */
#include "platform/data/sqlite/tokenizer.h"

#include <QSet>

namespace data::sqlite {

// Only Ident tokens match, so a quoted name or a string spelling the same word never does.
bool Token::is(const char* w) const {
    return kind == Ident && text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

namespace {

bool identStart(QChar c) { return c.isLetter() || c == '_'; }
bool identPart(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$' || c == '#'; }

}  // namespace

Tokens tokenize(const QString& sql) {
    Tokens out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // push cuts from `from` up to the current i, so each branch must move i past its token before
    // calling it.
    auto push = [&](Token::Kind k, qsizetype from) { out.push_back({k, sql.mid(from, i - from)}); };
    while (i < n) {
        const qsizetype start = i;
        const QChar c = sql[i];
        // Past the end, next is a null QChar, which passes none of the tests below.
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace()) ++i;
            push(Token::Space, start);
        } else if (c == '-' && next == '-') {
            while (i < n && sql[i] != '\n') ++i;
            push(Token::Comment, start);
        } else if (c == '/' && next == '*') {
            // An unclosed block comment runs to the end of the input.
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            push(Token::Comment, start);
        } else if (c == '\'' || c == '"') {
            ++i;
            while (i < n) {
                if (sql[i] == c) {
                    // Only single quotes take a doubled quote as an escape, so 'it''s' is one
                    // String, while "a""b" gives the two QuotedIdent tokens "a" and "b". An
                    // unclosed quote runs to the end.
                    if (c == '\'' && i + 1 < n && sql[i + 1] == '\'') { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            push(c == '\'' ? Token::String : Token::QuotedIdent, start);
        } else if (c == ':' && (identPart(next) || next.isDigit())) {
            ++i;
            while (i < n && identPart(sql[i])) ++i;
            push(Token::Param, start);
        } else if (c.isDigit() || (c == '.' && next.isDigit())) {
            while (i < n && (sql[i].isDigit() || sql[i] == '.')) ++i;
            if (i < n && (sql[i] == 'e' || sql[i] == 'E')) {
                qsizetype j = i + 1;
                if (j < n && (sql[j] == '+' || sql[j] == '-')) ++j;
                if (j < n && sql[j].isDigit()) {
                    i = j;
                    while (i < n && sql[i].isDigit()) ++i;
                }
            }
            push(Token::Number, start);
        } else if (identStart(c)) {
            while (i < n && identPart(sql[i])) ++i;
            push(Token::Ident, start);
        } else {
            // A pair listed here becomes one Op and any other character is an Op alone: "<=" is
            // one token, while "=<" gives "=" and then "<".
            static const char* two[] = {"||", "<=", ">=", "<>", "!=", "=>", "::", "=="};
            i += 1;
            for (const char* t : two) {
                if (c == QLatin1Char(t[0]) && next == QLatin1Char(t[1])) { i = start + 2; break; }
            }
            push(Token::Op, start);
        }
    }
    return out;
}

QString join(const Tokens& tokens) { return join(tokens, 0, tokens.size()); }

QString join(const Tokens& tokens, size_t from, size_t to) {
    QString s;
    // `to` is clamped to the size, and from >= to gives an empty string.
    for (size_t i = from; i < to && i < tokens.size(); ++i) s += tokens[i].text;
    return s;
}

size_t nextSig(const Tokens& t, size_t from) {
    for (size_t i = from; i < t.size(); ++i)
        if (t[i].significant()) return i;
    return npos;
}

size_t prevSig(const Tokens& t, size_t before) {
    // Looks at before-1 down to 0, so the index `before` itself is never returned and before == 0
    // gives npos.
    for (size_t i = before; i-- > 0;)
        if (t[i].significant()) return i;
    return npos;
}

bool isReservedWord(const Token& t) {
    if (t.kind != Token::Ident) return false;
    static const QSet<QString> words = {
        "SELECT", "FROM", "WHERE", "GROUP", "ORDER", "HAVING", "UNION", "INTERSECT", "MINUS",
        "EXCEPT", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "NATURAL", "ON",
        "USING", "AND", "OR", "NOT", "SET", "VALUES", "INTO", "AS", "BY", "LIMIT", "CONNECT",
        "START", "WINDOW", "RETURNING", "FOR", "IS", "IN", "LIKE", "BETWEEN", "WHEN", "THEN",
        "ELSE", "END", "CASE", "ASC", "DESC", "NULLS", "DEFAULT", "OVER", "PARTITION", "EXISTS"};
    // Upper-casing makes the lookup case-insensitive.
    return words.contains(t.text.toUpper());
}

// Tokens made here let a rewrite insert text. space() is always one blank.
Token word(const QString& text) { return {Token::Ident, text}; }
Token op(const QString& text) { return {Token::Op, text}; }
Token space() { return {Token::Space, QStringLiteral(" ")}; }

}  // namespace data::sqlite

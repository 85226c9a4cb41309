// Passes over expressions: Oracle's text functions that SQLite spells
// differently, the concatenation operator's NULL rule, NVL and DECODE as SQLite
// expressions that leave their later arguments alone, NULL ordering and the
// empty IN list Oracle refuses.

#include "platform/data/sqlite/engine.h"
#include "platform/data/sqlite/passes.h"

#include <QSet>

namespace data::sqlite::passes {

namespace {

// The operand of `||` that ends at `end`: a literal, a parameter, a dotted
// name, a call or a parenthesised expression.
size_t operandStart(const Tokens& t, size_t end) {
    const Token& e = t[end];
    size_t start = end;
    if (e.isOp(")")) {
        start = openingParen(t, end);
        if (start == npos) return npos;
        const size_t name = prevSig(t, start);
        if (name == npos || t[name].kind != Token::Ident || isReservedWord(t[name])) return start;
        start = name;
    } else if (e.kind == Token::String || e.kind == Token::Number || e.kind == Token::Param) {
        return end;
    } else if (e.kind != Token::Ident && e.kind != Token::QuotedIdent) {
        return npos;
    }
    for (;;) {
        const size_t dot = prevSig(t, start);
        if (dot == npos || !t[dot].isOp(".")) return start;
        const size_t id = prevSig(t, dot);
        if (id == npos || (t[id].kind != Token::Ident && t[id].kind != Token::QuotedIdent)) return start;
        start = id;
    }
}

size_t operandEnd(const Tokens& t, size_t start) {
    const Token& s = t[start];
    if (s.isOp("(")) return closingParen(t, start);
    if (s.kind == Token::String || s.kind == Token::Number || s.kind == Token::Param) return start;
    if (s.kind != Token::Ident && s.kind != Token::QuotedIdent) return npos;
    size_t end = start;
    for (;;) {
        const size_t dot = nextSig(t, end + 1);
        if (dot == npos) return end;
        if (t[dot].isOp("(")) return t[end].kind == Token::Ident ? closingParen(t, dot) : end;
        if (!t[dot].isOp(".")) return end;
        const size_t id = nextSig(t, dot + 1);
        if (id == npos) return end;
        end = id;
    }
}

bool isArithmetic(const Tokens& t, size_t i) {
    return i != npos && (t[i].isOp("+") || t[i].isOp("-") || t[i].isOp("*") || t[i].isOp("/"));
}

// A token after which a sign is a binary operator: the end of an operand.
bool endsOperand(const Token& t) {
    static const QSet<QString> keywords = {"DISTINCT", "ALL", "PRIOR", "ESCAPE", "RETURN", "UNIQUE"};
    switch (t.kind) {
    case Token::Number:
    case Token::String:
    case Token::Param:
    case Token::QuotedIdent: return true;
    case Token::Op: return t.isOp(")");
    case Token::Ident: return t.is("END") || (!isReservedWord(t) && !keywords.contains(t.upper()));
    default: return false;
    }
}

// Operands of + - * /: also CASE ... END, matched at its own nesting, and an
// analytic call's OVER (...).
size_t arithmeticStart(const Tokens& t, size_t end) {
    if (t[end].is("END")) return openingParen(t, end, Brackets::ParensAndCase);
    if (t[end].isOp(")")) {
        const size_t open = openingParen(t, end);
        const size_t over = open == npos ? npos : prevSig(t, open);
        if (over != npos && t[over].is("OVER")) {
            const size_t call = prevSig(t, over);
            return call == npos ? npos : operandStart(t, call);
        }
    }
    return operandStart(t, end);
}

size_t arithmeticEnd(const Tokens& t, size_t start) {
    if (t[start].is("CASE")) return closingParen(t, start, Brackets::ParensAndCase);
    if (t[start].kind == Token::Ident && isReservedWord(t[start])) return npos;
    size_t end = operandEnd(t, start);
    const size_t over = end == npos ? npos : nextSig(t, end + 1);
    if (over != npos && t[over].is("OVER")) {
        const size_t open = nextSig(t, over + 1);
        if (open != npos && t[open].isOp("(")) end = closingParen(t, open);
    }
    return end;
}

// Wraps t[from..to] in `fn( )` unless it needs no check; returns the tokens added.
size_t wrapOperand(Tokens& t, size_t from, size_t to, const char* fn) {
    if (from == npos || to == npos) return 0;
    if (from == to && (t[from].is("NULL") || t[from].kind == Token::Number)) return 0;
    if (t[from].is("ORA_NUM") || t[from].is("ORA_DIV")) {
        const size_t open = nextSig(t, from + 1);
        if (open != npos && t[open].isOp("(") && closingParen(t, open) == to) return 0;
    }
    t.insert(t.begin() + static_cast<long>(to) + 1, op(")"));
    t.insert(t.begin() + static_cast<long>(from), {word(fn), op("(")});
    return 3;
}

// The arguments of the call whose parentheses are at `open` and `close`, each
// from its first significant token to just after its last.
std::vector<Span> arguments(const Tokens& t, size_t open, size_t close) {
    std::vector<Span> out;
    for (const auto& [start, end] : argumentSpans(t, open, close)) {
        const size_t first = nextSig(t, start);
        if (first == npos || first >= end) unsupported("empty argument", t, open);
        out.push_back({first, prevSig(t, end) + 1});
    }
    return out;
}

// What a result of DECODE is, as far as its text tells: Oracle gives the whole
// DECODE the type of its first result.
enum class Kind { Unknown, Number, Text };

Kind kindOf(const Tokens& t, Span r);

// (SELECT item FROM ...): the kind of its one item.
Kind selectKind(const Tokens& t, size_t select, size_t last) {
    size_t from = nextSig(t, select + 1);
    if (from != npos && (t[from].is("DISTINCT") || t[from].is("ALL"))) from = nextSig(t, from + 1);
    Level level;
    for (size_t k = from; k != npos && k <= last; k = nextSig(t, k + 1)) {
        if (!level.step(t[k]) || level.depth != 0) continue;
        if (t[k].isOp(",")) return Kind::Unknown;
        if (t[k].is("FROM")) {
            size_t itemLast = prevSig(t, k);
            // an alias names the item
            const size_t before = prevSig(t, itemLast);
            if (before != npos && before >= from && t[itemLast].kind == Token::Ident && !isReservedWord(t[itemLast]) &&
                (t[before].is("AS") || endsOperand(t[before])))
                itemLast = t[before].is("AS") ? prevSig(t, before) : before;
            return itemLast == npos || itemLast < from ? Kind::Unknown : kindOf(t, {from, itemLast + 1});
        }
    }
    return Kind::Unknown;
}

Kind kindOf(const Tokens& t, Span r) {
    static const QSet<QString> text = {"TO_CHAR",    "SUBSTR",      "LPAD",         "RPAD",    "TRIM",
                                       "LTRIM",      "RTRIM",       "UPPER",        "LOWER",   "REPLACE",
                                       "ORA_CONCAT", "ORA_LISTAGG", "GROUP_CONCAT", "ORA_USER"};
    static const QSet<QString> number = {"COUNT", "SUM", "AVG",     "LENGTH",  "INSTR",          "ABS",
                                         "ROUND", "MOD", "ORA_NUM", "ORA_DIV", "MONTHS_BETWEEN", "ORA_NEXTVAL"};
    size_t a = r.from, b = r.to - 1;  // its first and last token
    while (t[a].isOp("(") && closingParen(t, a) == b) {
        const size_t in = nextSig(t, a + 1);
        if (t[in].is("SELECT")) return selectKind(t, in, prevSig(t, b));
        a = in;
        b = prevSig(t, b);
    }
    if (a == b) {
        if (t[a].kind == Token::Number) return Kind::Number;
        return t[a].kind == Token::String || t[a].is("NULL") ? Kind::Text : Kind::Unknown;
    }
    if ((t[a].isOp("-") || t[a].isOp("+")) && nextSig(t, a + 1) == b && t[b].kind == Token::Number) return Kind::Number;
    Level level{.cases = true};
    for (size_t k = a; k <= b; ++k)
        if (level.step(t[k]) && level.depth == 0 && k != a && isArithmetic(t, k)) return Kind::Number;
    const size_t open = nextSig(t, a + 1);
    if (t[a].kind != Token::Ident || !t[open].isOp("(") || closingParen(t, open) != b) return Kind::Unknown;
    const QString name = t[a].upper();
    if (text.contains(name)) return Kind::Text;
    if (number.contains(name)) return Kind::Number;
    const std::vector<Span> args = arguments(t, open, b);
    if ((name == "NVL" || name == "MIN" || name == "MAX") && !args.empty()) {
        const Kind k = kindOf(t, args[0]);
        return k == Kind::Unknown && name == "NVL" && args.size() > 1 ? kindOf(t, args[1]) : k;
    }
    if (name == "DECODE" && args.size() > 2) return kindOf(t, args[2]);
    return Kind::Unknown;
}

bool isNull(const Tokens& t, Span r) {
    return r.to == r.from + 1 && t[r.from].is("NULL");
}

// NVL(a, b) -> COALESCE(NULLIF(a, ''), b): b only when a is NULL or ''.
Tokens nvl(const Tokens& t, const std::vector<Span>& args) {
    if (args.size() != 2) throw DatabaseError("ORA-00909: invalid number of arguments");
    Tokens with{word("COALESCE"), op("("), word("NULLIF"), op("(")};
    append(with, t, args[0].from, args[0].to);
    with.insert(with.end(), {op(","), space(), Token{Token::String, "''"}, op(")"), op(","), space()});
    append(with, t, args[1].from, args[1].to);
    with.push_back(op(")"));
    return with;
}

// DECODE(e, s1, r1, s2, r2, ..., d) ->
//   CASE ORA_DECODE_KEY(e, s1) WHEN ORA_DECODE_KEY(s1, s1) THEN r1
//                              WHEN ORA_DECODE_KEY(s2, s1) THEN ORA_DECODE_AS(r2, <kind of r1>) ... ELSE ... END
// e is evaluated once, each search only until one matches, one result only. The
// keys compare as Oracle does (numbers when s1 is one, else text; NULL matches
// NULL); the results take r1's kind, told by its text where it can be (a literal,
// a text or number function, arithmetic), else by r1 itself when another is chosen.
Tokens decode(const Tokens& t, const std::vector<Span>& args) {
    if (args.size() < 3) throw DatabaseError("ORA-00938: not enough arguments for function");
    const Span search1 = args[1];
    const Span result1 = args[2];
    auto key = [&](Tokens& to, Span x) {
        to.insert(to.end(), {word("ORA_DECODE_KEY"), op("(")});
        append(to, t, x.from, x.to);
        to.insert(to.end(), {op(","), space()});
        append(to, t, search1.from, search1.to);
        to.push_back(op(")"));
    };
    const Kind kind = kindOf(t, result1);
    auto result = [&](Tokens& to, Span r) {
        if (r == result1 || isNull(t, r) || (kind != Kind::Unknown && kindOf(t, r) == kind)) {
            append(to, t, r.from, r.to);
            return;
        }
        to.insert(to.end(), {word("ORA_DECODE_AS"), op("(")});
        append(to, t, r.from, r.to);
        to.insert(to.end(), {op(","), space()});
        if (kind == Kind::Number)
            to.push_back(Token{Token::Number, "0"});
        else if (kind == Kind::Text)
            to.push_back(word("NULL"));
        else
            append(to, t, result1.from, result1.to);
        to.push_back(op(")"));
    };
    Tokens with{word("CASE"), space()};
    key(with, args[0]);
    size_t k = 1;
    for (; k + 1 < args.size(); k += 2) {
        with.insert(with.end(), {space(), word("WHEN"), space()});
        key(with, args[k]);
        with.insert(with.end(), {space(), word("THEN"), space()});
        result(with, args[k + 1]);
    }
    if (k < args.size()) {
        with.insert(with.end(), {space(), word("ELSE"), space()});
        result(with, args[k]);
    }
    with.insert(with.end(), {space(), word("END")});
    return with;
}

}  // namespace

void aggregates(Tokens& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != Token::Ident) continue;
        const size_t open = nextSig(t, i + 1);
        if (open == npos || !t[open].isOp("(")) continue;
        const size_t close = closingParen(t, open);
        if (close == npos) unsupported("unbalanced parentheses", t, i);
        if (t[i].is("CAST")) {
            // CAST(e AS VARCHAR2(n)): Oracle's type cuts nothing on SQLite, SUBSTR does
            size_t as = npos;
            Level level;
            for (size_t k = open + 1; k < close; ++k)
                if (level.step(t[k]) && level.depth == 0 && t[k].is("AS")) as = k;
            if (as == npos) continue;
            const size_t type = nextSig(t, as + 1);
            if (!(t[type].is("VARCHAR2") || t[type].is("VARCHAR") || t[type].is("CHAR"))) continue;
            const size_t lp = nextSig(t, type + 1);
            if (lp == npos || !t[lp].isOp("(")) continue;
            const size_t n = nextSig(t, lp + 1);
            if (n == npos || t[n].kind != Token::Number) unsupported("CAST length", t, i);
            Tokens with{word("SUBSTR"), op("("), word("CAST"), op("(")};
            append(with, t, open + 1, prevSig(t, as) + 1);
            with.insert(with.end(), {space(), word("AS"), space(), word("TEXT"), op(")"), op(","), space(),
                                     Token{Token::Number, "1"}, op(","), space(), t[n], op(")")});
            replace(t, i, close + 1, with);
        } else if (t[i].is("WM_CONCAT")) {
            t.insert(t.begin() + static_cast<long>(close), {op(","), space(), Token{Token::String, "','"}});
            t[i].text = "group_concat";
        } else if (t[i].is("LISTAGG")) {
            // LISTAGG(x, sep) WITHIN GROUP (ORDER BY key) -> ORA_LISTAGG(x, sep, key)
            const size_t within = nextSig(t, close + 1);
            const size_t group = within == npos ? npos : nextSig(t, within + 1);
            const size_t lp = group == npos ? npos : nextSig(t, group + 1);
            const size_t order = lp == npos ? npos : nextSig(t, lp + 1);
            const size_t by = order == npos ? npos : nextSig(t, order + 1);
            if (by == npos || !t[within].is("WITHIN") || !t[group].is("GROUP") || !t[lp].isOp("(") ||
                !t[order].is("ORDER") || !t[by].is("BY"))
                unsupported("LISTAGG without WITHIN GROUP (ORDER BY ...)", t, i);
            const size_t rp = closingParen(t, lp);
            if (rp == npos || nextSig(t, by + 1) == rp) unsupported("LISTAGG without an order key", t, i);
            size_t keyEnd = prevSig(t, rp);
            if (t[keyEnd].is("DESC")) unsupported("LISTAGG ordered descending", t, i);
            if (t[keyEnd].is("ASC")) keyEnd = prevSig(t, keyEnd);
            Tokens with{word("ORA_LISTAGG")};
            append(with, t, open, close);
            with.insert(with.end(), {op(","), space()});
            append(with, t, nextSig(t, by + 1), keyEnd + 1);
            with.push_back(op(")"));
            replace(t, i, rp + 1, with);
        }
    }
}

void concatenation(Tokens& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (!t[i].isOp("||")) continue;
        const size_t leftEnd = prevSig(t, i);
        const size_t first = leftEnd == npos ? npos : operandStart(t, leftEnd);
        if (first == npos) unsupported("operand of ||", t, i);
        std::vector<Span> operands{{first, leftEnd + 1}};
        size_t bar = i;
        for (;;) {
            const size_t s = nextSig(t, bar + 1);
            const size_t e = s == npos ? npos : operandEnd(t, s);
            if (e == npos) unsupported("operand of ||", t, bar);
            operands.push_back({s, e + 1});
            const size_t next = nextSig(t, e + 1);
            if (next == npos || !t[next].isOp("||")) break;
            bar = next;
        }
        const size_t end = operands.back().to;
        if (isArithmetic(t, prevSig(t, first)) || isArithmetic(t, nextSig(t, end)))
            unsupported("|| mixed with arithmetic", t, first);
        Tokens with{word("ORA_CONCAT"), op("(")};
        for (size_t k = 0; k < operands.size(); ++k) {
            if (k) with.insert(with.end(), {op(","), space()});
            append(with, t, operands[k].from, operands[k].to);
        }
        with.push_back(op(")"));
        replace(t, first, end, with);
        i = first;
    }
}

// A / B becomes ORA_DIV(A, B), its dividend the whole chain of * and / before it
// (SQLite binds them alike): Oracle divides exactly and refuses a zero divisor.
size_t division(Tokens& t, size_t slash) {
    size_t start = arithmeticStart(t, prevSig(t, slash));
    for (;;) {
        const size_t op = start == npos ? npos : prevSig(t, start);
        if (op == npos || !(t[op].isOp("*") || t[op].isOp("/"))) break;
        const size_t before = prevSig(t, op);
        if (before == npos || !endsOperand(t[before])) break;
        start = arithmeticStart(t, before);
    }
    size_t divisor = nextSig(t, slash + 1);
    while (divisor != npos && (t[divisor].isOp("-") || t[divisor].isOp("+"))) divisor = nextSig(t, divisor + 1);
    size_t end = divisor == npos ? npos : arithmeticEnd(t, divisor);
    if (start == npos || end == npos) unsupported("operand of /", t, slash);
    t[slash] = op(",");
    if (t[slash - 1].kind == Token::Space) {
        t.erase(t.begin() + static_cast<long>(slash) - 1);
        --end;
    }
    t.insert(t.begin() + static_cast<long>(end) + 1, op(")"));
    t.insert(t.begin() + static_cast<long>(start), {word("ORA_DIV"), op("(")});
    return start;
}

void arithmetic(Tokens& t) {
    const size_t first = nextSig(t, 0);
    if (first == npos || !(t[first].is("SELECT") || t[first].is("INSERT") || t[first].is("UPDATE") ||
                           t[first].is("DELETE") || t[first].is("WITH")))
        return;
    for (size_t i = 0; i < t.size(); ++i) {
        if (!isArithmetic(t, i)) continue;
        const size_t before = prevSig(t, i);
        const bool binary = before != npos && endsOperand(t[before]);
        if (t[i].isOp("*") && !binary) continue;  // SELECT *, COUNT(*), T.*
        if (t[i].isOp("/") && binary) {
            i = division(t, i) + 1;  // the operators inside are seen next
            continue;
        }
        const size_t right = nextSig(t, i + 1);
        // a sign after the operator is an operator of its own, checked when reached
        if (right != npos && !isArithmetic(t, right)) wrapOperand(t, right, arithmeticEnd(t, right), "ORA_NUM");
        if (binary) i += wrapOperand(t, arithmeticStart(t, before), before, "ORA_NUM");
    }
}

void conditionals(Tokens& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (!t[i].is("NVL") && !t[i].is("DECODE")) continue;
        const size_t before = prevSig(t, i);
        if (before != npos && t[before].isOp(".")) continue;  // a column or a routine of that name
        const size_t open = nextSig(t, i + 1);
        if (open == npos || !t[open].isOp("(")) continue;
        const size_t close = closingParen(t, open);
        if (close == npos) unsupported("unbalanced parentheses", t, i);
        const std::vector<Span> args = arguments(t, open, close);
        // the arguments keep their own NVL and DECODE, rewritten when the loop reaches them
        replace(t, i, close + 1, t[i].is("NVL") ? nvl(t, args) : decode(t, args));
    }
}

void nullOrdering(Tokens& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (!t[i].is("ORDER")) continue;
        const size_t by = nextSig(t, i + 1);
        if (by == npos || !t[by].is("BY")) continue;
        // the items of the clause, up to its end at this level
        std::vector<size_t> itemEnds;
        size_t lastSig = npos;
        Level level;
        for (size_t k = by + 1; k < t.size(); ++k) {
            const Token& tok = t[k];
            if (!tok.significant()) continue;
            if (!level.step(tok)) {
                if (level.depth < 0) break;
            } else if (level.depth == 0) {
                if (tok.isOp(",")) {
                    if (lastSig == npos || lastSig == by || t[lastSig].isOp(",")) unsupported("empty ORDER BY item", t, k);
                    itemEnds.push_back(lastSig);
                    lastSig = k;
                    continue;
                }
                if (tok.isOp(";") || tok.is("LIMIT") || tok.is("OFFSET") || tok.is("UNION") ||
                    tok.is("INTERSECT") || tok.is("EXCEPT") || tok.is("MINUS") || tok.is("ROWS") ||
                    tok.is("RANGE") || tok.is("GROUPS") || tok.is("FOR"))
                    break;
            }
            lastSig = k;
        }
        if (lastSig != npos && t[lastSig].isOp(",")) unsupported("empty ORDER BY item", t, lastSig);
        if (lastSig != npos && lastSig > by) itemEnds.push_back(lastSig);
        // from the last item back, so earlier indices stay valid
        for (size_t n = itemEnds.size(); n-- > 0;) {
            const size_t end = itemEnds[n];
            size_t start = n == 0 ? by : itemEnds[n - 1];
            bool hasNulls = false;
            for (size_t j = start + 1; j <= end; ++j) hasNulls = hasNulls || t[j].is("NULLS");
            if (hasNulls) continue;
            const QString place = t[end].is("DESC") ? "FIRST" : "LAST";
            t.insert(t.begin() + static_cast<long>(end) + 1, {space(), word("NULLS"), space(), word(place)});
        }
    }
}

void emptyInList(Tokens& t) {
    for (size_t i = 0; i < t.size(); ++i) {
        if (!t[i].is("IN")) continue;
        const size_t open = nextSig(t, i + 1);
        if (open == npos || !t[open].isOp("(")) continue;
        const size_t close = nextSig(t, open + 1);
        if (close != npos && t[close].isOp(")")) throw DatabaseError("ORA-00936: missing expression");
    }
}

}  // namespace data::sqlite::passes

// Oracle's text functions and operators, registered over SQLite's own where
// they differ: '' is NULL, positions start at 1 even when written 0, padding
// cuts, case mapping covers accented letters, LIKE tells case apart.

#include "platform/data/sqlite/engine.h"
#include "platform/data/sqlite/functions.h"
#include "platform/data/sqlite/values.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace data::sqlite::functions {

namespace {

const FunctionState* stateOf(sqlite3_context* ctx) { return static_cast<FunctionState*>(sqlite3_user_data(ctx)); }

QString textArg(sqlite3_context* ctx, sqlite3_value* v) { return oracleText(readValue(v), stateOf(ctx), true); }

// Cut toward zero, so 2.9 gives 2 and -2.9 gives -2. A value toNumber cannot read gives no value,
// which the callers treat as NULL.
std::optional<long long> integerArg(sqlite3_value* v) {
    const auto n = toNumber(readValue(v));
    if (!n) return std::nullopt;
    return static_cast<long long>(std::trunc(*n));
}

// DECODE comes as a CASE from the rewriter; these give its comparisons and its
// results Oracle's rules. ORA_DECODE_KEY(x, s1): the key x is compared by, a number
// when the first search is one (none, so no match, for a text that is no number),
// else Oracle's text; NULL is a key of its own, so that NULL matches NULL.
void decodeKey(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Value x = readValue(argv[0]);
    // A NULL key is returned as a one-byte blob. SQLite never finds a blob equal to a number or a
    // text, and equal blobs compare equal, so NULL matches only NULL.
    if (x.isNull()) {
        static const char nullKey = 0;
        sqlite3_result_blob(ctx, &nullKey, 1, SQLITE_STATIC);
        return;
    }
    // With a numeric first search the key is x's number: '10' against 10 matches, while 'abc'
    // becomes NULL, which equals nothing.
    if (readValue(argv[1]).isNumber()) {
        const auto n = toNumber(x);
        if (n)
            resultNumber(ctx, *n);
        else
            sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, oracleText(x, stateOf(ctx), false));
}

// ORA_DECODE_AS(v, first): a result in the kind of the first result.
void decodeAs(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Value v = readValue(argv[0]);
    // With a number first result, each result becomes a number or raises ORA-01722. With a text
    // first result, a number result becomes its Oracle text; any other result passes unchanged.
    if (v.isNull()) {
        sqlite3_result_null(ctx);
    } else if (readValue(argv[1]).isNumber()) {
        const auto n = toNumber(v);
        if (!n) throw DatabaseError("ORA-01722: invalid number");
        resultNumber(ctx, *n);
    } else if (v.isNumber()) {
        resultText(ctx, oracleText(v, stateOf(ctx), false));
    } else {
        resultValue(ctx, v);
    }
}

void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
    const QString s = textArg(ctx, argv[0]);
    const auto n = integerArg(argv[1]);
    const QString p = argc > 2 ? textArg(ctx, argv[2]) : QStringLiteral(" ");
    // The result is NULL for an empty string or pad, a missing length, or a length under 1. A
    // string already n long or more keeps its first n characters, for LPAD and RPAD alike.
    if (s.isEmpty() || !n || *n < 1 || p.isEmpty()) { sqlite3_result_null(ctx); return; }
    if (s.size() >= *n) { resultText(ctx, s.left(static_cast<qsizetype>(*n))); return; }
    // The pad repeats past the gap and is then cut to fit: LPAD('ab', 5, 'xy') builds 'xyxy', cuts
    // it to 'xyx' and gives 'xyxab'.
    QString fill;
    while (fill.size() < *n - s.size()) fill += p;
    fill.truncate(static_cast<qsizetype>(*n) - s.size());
    resultText(ctx, left ? fill + s : s + fill);
}

void lpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { pad(ctx, argc, argv, true); }
void rpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { pad(ctx, argc, argv, false); }

void substr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const QString s = textArg(ctx, argv[0]);
    auto p = integerArg(argv[1]);
    const auto l = argc > 2 ? integerArg(argv[2]) : std::optional<long long>(s.size());
    if (s.isEmpty() || !p || !l || *l < 1) { sqlite3_result_null(ctx); return; }
    // Position 0 counts as 1, and a negative one counts from the end: SUBSTR('hello', -3, 2)
    // starts at 5 - 3 + 1 = 3 and gives 'll'. A start before 1 or past the end gives NULL.
    long long from = *p == 0 ? 1 : *p < 0 ? s.size() + *p + 1 : *p;
    if (from < 1 || from > s.size()) { sqlite3_result_null(ctx); return; }
    resultText(ctx, s.mid(static_cast<qsizetype>(from - 1), static_cast<qsizetype>(std::min<long long>(*l, s.size()))));
}

void trim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const QString s = textArg(ctx, argv[0]);
    const QString set = argc > 1 ? textArg(ctx, argv[1]) : QStringLiteral(" ");
    if (s.isEmpty() || set.isEmpty()) { sqlite3_result_null(ctx); return; }
    // Every character found in the set is stripped from both ends, in any order: TRIM('xyaxy',
    // 'xy') gives 'a'.
    qsizetype a = 0, b = s.size();
    while (a < b && set.contains(s[a])) ++a;
    while (b > a && set.contains(s[b - 1])) --b;
    resultText(ctx, s.mid(a, b - a));
}

// QString's case mapping covers letters beyond ASCII, which SQLite's built-in UPPER and LOWER
// leave alone.
void upper(sqlite3_context* ctx, int, sqlite3_value** argv) { resultText(ctx, textArg(ctx, argv[0]).toUpper()); }
void lower(sqlite3_context* ctx, int, sqlite3_value** argv) { resultText(ctx, textArg(ctx, argv[0]).toLower()); }

// Hexadecimal text as raw bytes (how a script writes a picture into a BLOB).
void hextoraw(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const QString hex = textArg(ctx, argv[0]);
    if (hex.isEmpty()) { sqlite3_result_null(ctx); return; }
    // Only ASCII hex digits, in pairs, are accepted: '0AFF' gives the two bytes 0x0A and 0xFF. An
    // odd count or any other character raises ORA-01465.
    const bool digitsOnly = std::all_of(hex.begin(), hex.end(), [](QChar c) { return std::isxdigit(c.unicode()) && c.unicode() < 128; });
    if (!digitsOnly || hex.size() % 2) throw DatabaseError("ORA-01465: invalid hex number");
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    sqlite3_result_blob(ctx, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

bool likeMatch(const QString& pat, qsizetype pi, const QString& s, qsizetype si, QChar esc) {
    while (pi < pat.size()) {
        const QChar c = pat[pi];
        // An escape before a character matches that character literally; an escape as the
        // pattern's last character is an ordinary one. Characters compare exactly, so case
        // matters.
        if (!esc.isNull() && c == esc && pi + 1 < pat.size()) {
            if (si >= s.size() || s[si] != pat[pi + 1]) return false;
            pi += 2;
            ++si;
        } else if (c == '%') {
            while (pi < pat.size() && pat[pi] == '%') ++pi;
            // A run of % counts as one, and a trailing one takes the rest. Otherwise every split
            // point is tried in turn: 'a%c' against 'abbc' tries 'c' at 'bbc', 'bc' and 'c', and
            // matches at the last.
            if (pi == pat.size()) return true;
            for (qsizetype k = si; k <= s.size(); ++k)
                if (likeMatch(pat, pi, s, k, esc)) return true;
            return false;
        } else {
            if (si >= s.size() || (c != '_' && c != s[si])) return false;
            ++pi;
            ++si;
        }
    }
    return si == s.size();
}

// SQLite calls X LIKE Y as like(Y, X), so the pattern comes first. A third argument is the ESCAPE,
// which must be one character.
void like(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const Value pat = readValue(argv[0]);
    const Value s = readValue(argv[1]);
    if (pat.isNull() || s.isNull()) { sqlite3_result_null(ctx); return; }
    QChar esc;
    if (argc > 2) {
        const QString e = textArg(ctx, argv[2]);
        if (e.size() != 1) throw DatabaseError("ORA-01425: escape character must be character string of length 1");
        esc = e[0];
    }
    sqlite3_result_int(ctx, likeMatch(oracleText(pat, stateOf(ctx), true), 0, oracleText(s, stateOf(ctx), true), 0, esc));
}

void concat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QString out;
    for (int k = 0; k < argc; ++k) out += textArg(ctx, argv[k]);
    resultText(ctx, out);
}

// ORA_LISTAGG(x, sep, key): the values joined in the order of their keys.
struct ListAgg {
    // Set from the first row of the group only.
    QString separator;
    std::vector<std::pair<Value, QString>> items;
};

// Numbers compare numerically and any other pair as text, with no session state. NULL keys sort
// after all others.
bool keyLess(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return !a.isNull() && b.isNull();  // NULL keys last
    if (a.isNumber() && b.isNumber()) return *toNumber(a) < *toNumber(b);
    return oracleText(a, nullptr, false) < oracleText(b, nullptr, false);
}

void listaggStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The aggregate context holds only a pointer to a heap ListAgg, since SQLite's zeroed memory
    // cannot hold a QString. listaggFinal frees it.
    auto** slot = static_cast<ListAgg**>(sqlite3_aggregate_context(ctx, sizeof(ListAgg*)));
    if (!slot) { sqlite3_result_error_nomem(ctx); return; }
    if (!*slot) {
        *slot = new ListAgg;
        (*slot)->separator = textArg(ctx, argv[1]);
    }
    const Value x = readValue(argv[0]);
    if (x.isNull()) return;
    (*slot)->items.emplace_back(readValue(argv[2]), oracleText(x, stateOf(ctx), true));
}

void listaggFinal(sqlite3_context* ctx) {
    // Not wrapped by guarded, so it times itself.
    const functionTime::Scope counted;
    auto** slot = static_cast<ListAgg**>(sqlite3_aggregate_context(ctx, 0));
    // A group with no rows never reached the step function, so the result is NULL. A group of only
    // NULL values still has a ListAgg and joins to an empty text.
    if (!slot || !*slot) { sqlite3_result_null(ctx); return; }
    ListAgg* agg = *slot;
    // stable_sort keeps rows with equal keys in the order they arrived.
    std::stable_sort(agg->items.begin(), agg->items.end(),
                     [](const auto& a, const auto& b) { return keyLess(a.first, b.first); });
    QStringList parts;
    for (const auto& item : agg->items) parts << item.second;
    const QString joined = parts.join(agg->separator);
    delete agg;
    *slot = nullptr;
    resultText(ctx, joined);
}

}  // namespace

// A name and argument count matching one of SQLite's built-in functions, such as SUBSTR, TRIM,
// UPPER or LIKE, replaces that function for that count.
void registerText(sqlite3* db, FunctionState* state) {
    add(db, state, "ORA_DECODE_KEY", 2, &guarded<decodeKey>, true);
    add(db, state, "ORA_DECODE_AS", 2, &guarded<decodeAs>, true);
    add(db, state, "LPAD", 2, &guarded<lpad>, true);
    add(db, state, "LPAD", 3, &guarded<lpad>, true);
    add(db, state, "RPAD", 2, &guarded<rpad>, true);
    add(db, state, "RPAD", 3, &guarded<rpad>, true);
    add(db, state, "SUBSTR", 2, &guarded<substr>, true);
    add(db, state, "SUBSTR", 3, &guarded<substr>, true);
    add(db, state, "TRIM", 1, &guarded<trim>, true);
    add(db, state, "TRIM", 2, &guarded<trim>, true);
    add(db, state, "UPPER", 1, &guarded<upper>, true);
    add(db, state, "LOWER", 1, &guarded<lower>, true);
    add(db, state, "HEXTORAW", 1, &guarded<hextoraw>, true);
    add(db, state, "LIKE", 2, &guarded<like>, true);
    add(db, state, "LIKE", 3, &guarded<like>, true);
    add(db, state, "ORA_CONCAT", -1, &guarded<concat>, true);
    addAggregate(db, state, "ORA_LISTAGG", 3, &guarded<listaggStep>, listaggFinal);
}

}  // namespace data::sqlite::functions

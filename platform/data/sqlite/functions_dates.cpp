// Oracle's number and date functions, the session's pseudo-columns and the
// sequences. Dates are the stored text "YYYY-MM-DD HH:MM:SS".

#include "platform/data/sqlite/engine.h"
#include "platform/data/sqlite/functions.h"
#include "platform/data/sqlite/values.h"

#include <climits>
#include <cmath>

namespace data::sqlite::functions {

namespace {

// The user data is the FunctionState given to add() at registration.
FunctionState* stateOf(sqlite3_context* ctx) { return static_cast<FunctionState*>(sqlite3_user_data(ctx)); }

// A value that toNumber cannot read raises ORA-01722, and guarded makes that DatabaseError the
// statement's error.
double number(const Value& v) {
    const auto n = toNumber(v);
    if (!n) throw DatabaseError("ORA-01722: invalid number");
    return *n;
}

// Only a text can be a date here; a number never is, whatever its digits.
std::optional<QDateTime> dateOf(const Value& v) {
    return v.kind == Value::Text ? parseDate(v.s) : std::nullopt;
}

// Toward zero at `digits` decimals, forgiving the binary representation (0.29 stays 0.29).
double truncate(double v, int digits) {
    const double f = std::pow(10.0, digits);
    double x = v * f;
    const double r = std::round(x);
    // Worked: 0.29 * 100 is 28.999999999999996, within 1e-9 of 29, so it snaps to 29 before trunc.
    // 2.567 at 2 digits gives 256.7, which is not near 257, so the result is 2.56. Negative digits
    // cut whole places: 1234 at -2 gives 1200.
    if (std::fabs(x - r) < 1e-9 * std::max(1.0, std::fabs(x))) x = r;
    return std::trunc(x) / f;
}

// A date text is cut to midnight. MM, MON or MONTH take it to the month's first day; YYYY, YEAR,
// YY or Y take it to the year's. DD (the default), DDD or J keep its own day, and any other format
// raises ORA-01898. Any other value is a number cut at the second argument's digits, themselves
// cut toward zero.
void trunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const Value v = readValue(argv[0]);
    if (v.isNull()) { sqlite3_result_null(ctx); return; }
    if (const auto dt = dateOf(v)) {
        const QString fmt = argc > 1 ? oracleText(readValue(argv[1]), stateOf(ctx), false).toUpper()
                                     : QStringLiteral("DD");
        QDate d = dt->date();
        if (fmt == "MM" || fmt == "MON" || fmt == "MONTH") d = QDate(d.year(), d.month(), 1);
        else if (fmt == "YYYY" || fmt == "YEAR" || fmt == "YY" || fmt == "Y") d = QDate(d.year(), 1, 1);
        else if (fmt != "DD" && fmt != "DDD" && fmt != "J") throw DatabaseError("ORA-01898: too many precision specifiers");
        resultText(ctx, storedDate(QDateTime(d, QTime(0, 0))));
        return;
    }
    const int digits = argc > 1 ? static_cast<int>(number(readValue(argv[1]))) : 0;
    resultNumber(ctx, truncate(number(v), digits));
}

// The result is the whole months from years and months alone when the days of month match, or when
// both are their months' last days. Otherwise day plus time of day is added over a 31-day month:
// day 15 at noon against day 1 at midnight of one month gives 14.5 / 31, about 0.468.
void monthsBetween(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Value a = readValue(argv[0]), b = readValue(argv[1]);
    if (a.isNull() || b.isNull()) { sqlite3_result_null(ctx); return; }
    const auto d1 = dateOf(a), d2 = dateOf(b);
    if (!d1 || !d2) throw DatabaseError("ORA-01858: a non-numeric character was found where a numeric was expected");
    const QDate x = d1->date(), y = d2->date();
    const double months = (x.year() - y.year()) * 12.0 + (x.month() - y.month());
    const bool lastDays = x.day() == x.daysInMonth() && y.day() == y.daysInMonth();
    if (x.day() == y.day() || lastDays) { resultNumber(ctx, months); return; }
    auto dayAndTime = [](const QDateTime& d) { return d.date().day() + d.time().msecsSinceStartOfDay() / 86400000.0; };
    sqlite3_result_double(ctx, months + (dayAndTime(*d1) - dayAndTime(*d2)) / 31.0);
}

void toChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const Value v = readValue(argv[0]);
    if (v.isNull()) { sqlite3_result_null(ctx); return; }
    FunctionState* st = stateOf(ctx);
    if (argc == 1) { resultText(ctx, oracleText(v, st, true)); return; }
    const Value fmt = readValue(argv[1]);
    if (fmt.isNull()) { sqlite3_result_null(ctx); return; }
    const QString f = oracleText(fmt, st, false);
    // Formatted as a date only when the text is a full 19-character stored date. Any other text
    // goes to number formatting and must then be a number.
    if (const auto dt = dateOf(v); dt && v.s.size() == 19) { resultText(ctx, formatDate(*dt, f)); return; }
    QString chars = nlsNumericCharacters(st);
    // The third argument replaces the session's pair. "NLS_NUMERIC_CHARACTERS=',.'" gives the two
    // characters after its first quote, ",.". Fewer than two characters there, or another
    // parameter name, raises ORA-12702.
    if (argc > 2) {
        // 'NLS_NUMERIC_CHARACTERS=''dg'''
        const QString nls = oracleText(readValue(argv[2]), st, false);
        const qsizetype q = nls.indexOf('\'');
        if (!nls.trimmed().startsWith(QLatin1String("NLS_NUMERIC_CHARACTERS"), Qt::CaseInsensitive) || q < 0 ||
            nls.size() < q + 3)
            throw DatabaseError("ORA-12702: invalid NLS parameter string used in SQL function");
        chars = nls.mid(q + 1, 2);
    }
    resultText(ctx, formatNumber(number(v), f, chars[0], chars[1]));
}

// An operand of + - * /: a number, or a text Oracle takes as one; SQLite would
// read 'abc' as 0 and the year of a date as a number.
Value arithmeticOperand(sqlite3_value* v) {
    // sqlite3_value_numeric_type applies numeric affinity first, so the text '12' arrives as the
    // integer 12. A text still left over passes on as NULL if readValue reads it so; otherwise it
    // is refused, with its own message when it is a stored date.
    Value n;
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_NULL: return n;
    case SQLITE_INTEGER: n.kind = Value::Int; n.i = sqlite3_value_int64(v); return n;
    case SQLITE_FLOAT: n.kind = Value::Real; n.d = sqlite3_value_double(v); return n;
    default: break;
    }
    const Value text = readValue(v);
    if (text.isNull()) return n;
    if (text.kind == Value::Text && isStoredDate(text.s))
        throw DatabaseError("Date arithmetic is not supported by the substitute database: " + text.s);
    throw DatabaseError("ORA-01722: invalid number");
}

void oraNum(sqlite3_context* ctx, int, sqlite3_value** argv) { resultValue(ctx, arithmeticOperand(argv[0])); }

// Oracle's division: exact (7 / 2 is 3.5, where SQLite gives 3), and never by zero.
void oraDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Value a = arithmeticOperand(argv[0]), b = arithmeticOperand(argv[1]);
    if (a.isNull() || b.isNull()) { sqlite3_result_null(ctx); return; }
    const double divisor = b.kind == Value::Int ? double(b.i) : b.d;
    // The test runs on the double, so a real 0.0 divisor is refused as well as an integer 0.
    if (divisor == 0.0) throw DatabaseError("ORA-01476: divisor is equal to zero");
    // The result is an integer only when both operands are integers and the division is exact: 6 /
    // 3 gives 2, while 7 / 2 gives 3.5. LLONG_MIN / -1 would overflow int64, so it goes the double
    // way.
    if (a.kind == Value::Int && b.kind == Value::Int && !(b.i == -1 && a.i == LLONG_MIN) && a.i % b.i == 0) {
        sqlite3_result_int64(ctx, a.i / b.i);
        return;
    }
    sqlite3_result_double(ctx, (a.kind == Value::Int ? double(a.i) : a.d) / divisor);
}

// Local time cut to whole seconds, so the text has the stored form of a date.
void sysdate(sqlite3_context* ctx, int, sqlite3_value**) {
    const QDateTime now = QDateTime::currentDateTime();
    resultText(ctx, storedDate(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()))));
}

void user(sqlite3_context* ctx, int, sqlite3_value**) {
    const FunctionState* st = stateOf(ctx);
    // An empty text when there is no state or no session.
    resultText(ctx, st && st->session ? st->session->user : QString());
}

// The UPDATE is prepared once as persistent and kept in the state for later calls. It raises the
// named sequence by its INCREMENT_BY and returns the new LAST_VALUE. The name is trimmed and
// upper-cased, so 'seq_a ' and 'SEQ_A' are one sequence.
void nextval(sqlite3_context* ctx, int, sqlite3_value** argv) {
    FunctionState* st = stateOf(ctx);
    const QString name = oracleText(readValue(argv[0]), st, false).trimmed().toUpper();
    sqlite3* db = sqlite3_context_db_handle(ctx);
    if (!st->nextval &&
        sqlite3_prepare_v3(db, "UPDATE ORA_SEQUENCE SET LAST_VALUE = LAST_VALUE + INCREMENT_BY WHERE NAME = ?1 RETURNING LAST_VALUE",
                           -1, SQLITE_PREPARE_PERSISTENT, &st->nextval, nullptr) != SQLITE_OK) {
        // Left null so the next call tries the prepare again.
        st->nextval = nullptr;
        throw DatabaseError(QStringLiteral("ORA-02289: sequence does not exist: %1 (%2)").arg(name, sqlite3_errmsg(db)));
    }
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(st->nextval, 1, n.constData(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st->nextval);
    const long long value = rc == SQLITE_ROW ? sqlite3_column_int64(st->nextval, 0) : 0;
    // The error text is taken first, since the further steps and the reset can change it.
    const QString error = rc == SQLITE_ROW || rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    // Running to the end completes the statement, and the reset lets the next call bind a new
    // name.
    while (sqlite3_step(st->nextval) == SQLITE_ROW) {}
    sqlite3_reset(st->nextval);
    if (!error.isEmpty()) throw DatabaseError(QStringLiteral("Sequence %1: %2").arg(name, error));
    // No row updated means there is no sequence of that name.
    if (rc != SQLITE_ROW) throw DatabaseError(QStringLiteral("ORA-02289: sequence does not exist: %1").arg(name));
    sqlite3_result_int64(ctx, value);
}

}  // namespace

void add(sqlite3* db, FunctionState* state, const char* name, int args, Scalar fn, bool deterministic) {
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    if (sqlite3_create_function_v2(db, name, args, flags, state, fn, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DatabaseError(QStringLiteral("Cannot register function %1: %2").arg(name, sqlite3_errmsg(db)));
}

// Only the step function comes in through guarded; the final function opens its own timing Scope.
void addAggregate(sqlite3* db, FunctionState* state, const char* name, int args, Scalar step,
                  void (*final)(sqlite3_context*)) {
    if (sqlite3_create_function_v2(db, name, args, SQLITE_UTF8, state, nullptr, step, final, nullptr) != SQLITE_OK)
        throw DatabaseError(QStringLiteral("Cannot register function %1: %2").arg(name, sqlite3_errmsg(db)));
}

void registerNumbersAndDates(sqlite3* db, FunctionState* state) {
    add(db, state, "TRUNC", 1, &guarded<trunc>, true);
    add(db, state, "TRUNC", 2, &guarded<trunc>, true);
    add(db, state, "MONTHS_BETWEEN", 2, &guarded<monthsBetween>, true);
    add(db, state, "TO_CHAR", 1, &guarded<toChar>, true);
    add(db, state, "TO_CHAR", 2, &guarded<toChar>, true);
    add(db, state, "TO_CHAR", 3, &guarded<toChar>, true);
    add(db, state, "ORA_NUM", 1, &guarded<oraNum>, true);
    add(db, state, "ORA_DIV", 2, &guarded<oraDiv>, true);
    // The clock, the session user and the sequences are registered non-deterministic, so SQLite
    // calls them again each time.
    add(db, state, "ORA_SYSDATE", 0, &guarded<sysdate>, false);
    add(db, state, "ORA_USER", 0, &guarded<user>, false);
    add(db, state, "ORA_NEXTVAL", 1, &guarded<nextval>, false);
}

}  // namespace data::sqlite::functions

namespace data::sqlite {

void registerFunctions(sqlite3* db, FunctionState* state) {
    functions::registerText(db, state);
    functions::registerNumbersAndDates(db, state);
}

}  // namespace data::sqlite

/*
 * Converts SQLite values into Value and back, and turns values into text by Oracle's rules. Dates
 * are texts of the stored form, checked by isStoredDate and parseDate, then written through
 * formatDate with the session's NLS_DATE_FORMAT. TO_CHAR number models are parsed into a
 * NumberModel, laid out by integerBody, and given a sign by withSign. Results go back through the
 * result functions, where empty text becomes NULL.
 */
#include "platform/data/sqlite/values.h"

#include "platform/data/sqlite/engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace data::sqlite {

Value readValue(sqlite3_value* v) {
    Value out;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: out.kind = Value::Int; out.i = sqlite3_value_int64(v); break;
    case SQLITE_FLOAT: out.kind = Value::Real; out.d = sqlite3_value_double(v); break;
    case SQLITE_TEXT: {
        const int n = sqlite3_value_bytes(v);
        // Zero-length text reads as Null, and so does a zero-length blob below.
        if (n == 0) break;
        out.kind = Value::Text;
        out.s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), n);
        break;
    }
    case SQLITE_BLOB: {
        const int n = sqlite3_value_bytes(v);
        if (n == 0) break;
        out.kind = Value::Blob;
        // Each byte is held as one Latin-1 QChar, so resultValue's toLatin1 gives the same bytes
        // back.
        out.s = QString::fromLatin1(static_cast<const char*>(sqlite3_value_blob(v)), n);
        break;
    }
    default: break;
    }
    return out;
}

bool isStoredDate(const QString& s) {
    // The shape is checked only up to the text's length, so a 10-character text is held to
    // "dddd-dd-dd". Ranges are left to parseDate.
    if (s.size() != 19 && s.size() != 10) return false;
    static const char shape[] = "dddd-dd-dd dd:dd:dd";
    for (qsizetype k = 0; k < s.size(); ++k) {
        if (shape[k] == 'd' ? !s[k].isDigit() : s[k] != QLatin1Char(shape[k])) return false;
    }
    return true;
}

std::optional<QDateTime> parseDate(const QString& s) {
    if (!isStoredDate(s)) return std::nullopt;
    const QDate d(s.mid(0, 4).toInt(), s.mid(5, 2).toInt(), s.mid(8, 2).toInt());
    const QTime t = s.size() == 19 ? QTime(s.mid(11, 2).toInt(), s.mid(14, 2).toInt(), s.mid(17, 2).toInt())
                                   : QTime(0, 0);
    // A text of the right shape with, say, a month of 13 fails here and gives nullopt.
    if (!d.isValid() || !t.isValid()) return std::nullopt;
    return QDateTime(d, t);
}

QString storedDate(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString numberText(double d, QChar decimal) {
    // Integral finite values print as plain digits: 3.0 gives "3". Anything else gets the shortest
    // fixed-notation text that reads back to the same double.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e18)
        return QString::number(static_cast<long long>(d));
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    QString s = QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf));
    // 0.5 gives ".5" and -0.5 gives "-.5". With decimal ',', 1.5 gives "1,5".
    if (s.startsWith(QLatin1String("0."))) s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0."))) s.remove(1, 1);
    if (decimal != '.') s.replace('.', decimal);
    return s;
}

std::optional<double> toNumber(const Value& v) {
    if (v.kind == Value::Int) return static_cast<double>(v.i);
    if (v.kind == Value::Real) return v.d;
    if (v.kind != Value::Text) return std::nullopt;
    bool ok = false;
    // Surrounding blanks are ignored: " 12 " gives 12. Blob and Null give nullopt.
    const double d = v.s.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

namespace {

QString sessionValue(const FunctionState* state, const char* name, const char* fallback) {
    if (state && state->session) {
        const auto it = state->session->values.find(QString::fromLatin1(name));
        // A setting that is missing, null or empty falls back to the default.
        if (it != state->session->values.end() && !it->second.isNullOrEmpty()) return it->second.toString();
    }
    return QString::fromLatin1(fallback);
}

}  // namespace

QString nlsDateFormat(const FunctionState* state) { return sessionValue(state, "NLS_DATE_FORMAT", "DD/MM/YYYY"); }

QString nlsNumericCharacters(const FunctionState* state) {
    const QString s = sessionValue(state, "NLS_NUMERIC_CHARACTERS", ".,");
    // The setting must be exactly two characters, the decimal mark and then the group mark.
    // Anything else uses ".,".
    return s.size() == 2 ? s : QStringLiteral(".,");
}

QString oracleText(const Value& v, const FunctionState* state, bool renderDates) {
    switch (v.kind) {
    case Value::Null: return QString();
    case Value::Int: return QString::number(v.i);
    case Value::Real: return numberText(v.d, nlsNumericCharacters(state)[0]);
    case Value::Text:
        // Only the 19-character date-time form is rendered. A date-only text comes back as stored.
        if (renderDates && v.s.size() == 19) {
            if (const auto dt = parseDate(v.s)) return formatDate(*dt, nlsDateFormat(state));
        }
        return v.s;
    case Value::Blob: return v.s;
    }
    return QString();
}

QString formatDate(const QDateTime& dt, const QString& format) {
    QString out;
    const QString f = format.toUpper();
    // two pads to two digits: 7 gives "07".
    auto two = [](int n) { return QString::number(n).rightJustified(2, '0'); };
    for (qsizetype i = 0; i < f.size();) {
        auto at = [&](const char* e) { return f.mid(i).startsWith(QLatin1String(e)); };
        // Longer elements are tried first, so "HH24" is not read as "HH" plus "24", and "YYYY" is
        // not read as two "YY". The 12-hour forms map hour 0 to (0+11)%12+1 = 12 and hour 13 to 1.
        if (at("HH24")) { out += two(dt.time().hour()); i += 4; }
        else if (at("HH12")) { out += two((dt.time().hour() + 11) % 12 + 1); i += 4; }
        else if (at("HH")) { out += two((dt.time().hour() + 11) % 12 + 1); i += 2; }
        else if (at("YYYY")) { out += QString::number(dt.date().year()).rightJustified(4, '0'); i += 4; }
        else if (at("YY")) { out += two(dt.date().year() % 100); i += 2; }
        else if (at("MM")) { out += two(dt.date().month()); i += 2; }
        else if (at("MI")) { out += two(dt.time().minute()); i += 2; }
        else if (at("DD")) { out += two(dt.date().day()); i += 2; }
        else if (at("SS")) { out += two(dt.time().second()); i += 2; }
        else if (f[i] == '"') {
            // The quoted text is taken from the original format, so its case is kept.
            const qsizetype end = format.indexOf('"', i + 1);
            if (end < 0) throw DatabaseError("ORA-01821: date format not recognized");
            out += format.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (QStringLiteral("/-:.,; ").contains(f[i])) { out += format[i]; ++i; }
        else throw DatabaseError("ORA-01821: date format not recognized");
    }
    return out;
}

namespace {

// A number format model (TO_CHAR): FM, a leading S or a trailing S or MI, then
// digits and group marks, then D or "." and the decimal digits.
struct NumberModel {
    // A trailing S is recorded only when there is neither a leading S nor a trailing MI.
    bool fm = false, leadingS = false, trailingMI = false, trailingS = false;
    // intPart holds only 0, 9, G and ','. fracPart holds only 0 and 9.
    QString intPart, fracPart;
    bool hasPoint = false;
    bool pointIsD = false;
};

// Prefixes and suffixes are stripped in this order: "FM999D99" gives fm, intPart "999", a D point
// and fracPart "99". A model with S at both ends keeps the trailing S inside intPart and is
// refused.
NumberModel parseNumberModel(const QString& format) {
    NumberModel m;
    QString f = format.toUpper();
    m.fm = f.startsWith(QLatin1String("FM"));
    if (m.fm) f.remove(0, 2);
    m.leadingS = f.startsWith('S');
    if (m.leadingS) f.remove(0, 1);
    m.trailingMI = f.endsWith(QLatin1String("MI"));
    if (m.trailingMI) f.chop(2);
    m.trailingS = !m.leadingS && !m.trailingMI && f.endsWith('S');
    if (m.trailingS) f.chop(1);
    qsizetype point = 0;
    while (point < f.size() && f[point] != 'D' && f[point] != '.') ++point;
    m.hasPoint = point < f.size();
    m.pointIsD = m.hasPoint && f[point] == 'D';
    m.intPart = f.left(point);
    m.fracPart = m.hasPoint ? f.mid(point + 1) : QString();
    for (QChar c : m.intPart)
        if (!QStringLiteral("09G,").contains(c)) throw DatabaseError("ORA-01481: invalid number format model");
    for (QChar c : m.fracPart)
        if (c != '0' && c != '9') throw DatabaseError("ORA-01481: invalid number format model");
    // Nothing left after stripping, as with "FM" alone, is refused.
    if (f.isEmpty()) throw DatabaseError("ORA-01481: invalid number format model");
    return m;
}

// The integer part laid into its positions right to left: a digit where the
// value has one, a 0 from the model's first 0 on, group marks once a digit printed.
QString integerBody(const NumberModel& m, const QString& intDigits, QChar group) {
    const QString& intPart = m.intPart;
    QString body(intPart.size(), ' ');
    // Positions at or right of the first '0' print 0 once the digits run out: 5 with "0999" gives
    // "0005", and with "9099" it gives " 005".
    const qsizetype firstZero = intPart.indexOf('0') < 0 ? intPart.size() : intPart.indexOf('0');
    qsizetype digit = intDigits.size();
    qsizetype lastDigitPos = -1;
    for (qsizetype k = intPart.size(); k-- > 0;) {
        if (intPart[k] != '0' && intPart[k] != '9') continue;
        if (lastDigitPos < 0) lastDigitPos = k;
        if (digit > 0) body[k] = intDigits[--digit];
        else if (k >= firstZero) body[k] = '0';
    }
    // With no integer digits and no decimals, the rightmost position shows 0, so 0 with "999"
    // gives "  0".
    if (intDigits.isEmpty() && m.fracPart.isEmpty() && lastDigitPos >= 0 && body[lastDigitPos] == ' ')
        body[lastDigitPos] = '0';
    bool printed = false;
    for (qsizetype k = 0; k < intPart.size(); ++k) {
        // A group mark stays blank until a digit has printed to its left: 12 with "9G999" gives "
        // 12", and 1234 gives "1,234" when the group mark is ','.
        if (intPart[k] == 'G' || intPart[k] == ',') body[k] = printed ? (intPart[k] == 'G' ? group : QChar(',')) : ' ';
        else printed = printed || body[k] != ' ';
    }
    return body;
}

QString withSign(const NumberModel& m, QString body, bool negative) {
    // firstChar is the first printed character, where a leading S or the default sign goes.
    qsizetype firstChar = 0;
    while (firstChar < body.size() && body[firstChar] == ' ') ++firstChar;
    if (m.leadingS) return body.insert(firstChar, negative ? '-' : '+');
    if (m.trailingS) return body + (negative ? '-' : '+');
    // With FM, MI adds a minus only. Without FM, a positive value gets a blank in its place.
    if (m.trailingMI) return m.fm ? body + (negative ? "-" : "") : body + (negative ? '-' : ' ');
    if (m.fm) return negative ? "-" + body : body;
    // the sign position Oracle keeps in front, blank for a positive value
    return QString(firstChar, ' ') + (negative ? '-' : ' ') + body.mid(firstChar);
}

}  // namespace

QString formatNumber(double v, const QString& format, QChar decimal, QChar group) {
    const NumberModel m = parseNumberModel(format);
    const int fracDigits = static_cast<int>(m.fracPart.size());
    // Rounding to the model's decimals happens here. An integer part of "0" is cleared, so the
    // model's 0 positions decide whether it shows.
    const QString fixed = QString::number(std::fabs(v), 'f', fracDigits);
    QString intDigits = fixed.section('.', 0, 0);
    if (intDigits == QLatin1String("0")) intDigits.clear();
    // The sign follows the rounded text: -0.001 with "9D99" rounds to zeros and shows no minus.
    const bool negative =
        v < 0 && std::any_of(fixed.begin(), fixed.end(), [](QChar c) { return c >= '1' && c <= '9'; });

    qsizetype positions = 0;
    for (QChar c : m.intPart) positions += (c == '0' || c == '9') ? 1 : 0;
    // Too many integer digits give '#' repeated one more time than the format's length: 1234 with
    // "999" gives "####".
    if (intDigits.size() > positions) return QString(format.size() + 1, '#');

    QString body = integerBody(m, intDigits, group);
    if (m.hasPoint) {
        QString frac = fracDigits ? fixed.section('.', 1, 1) : QString();
        if (m.fm)
            while (!frac.isEmpty() && frac.endsWith('0') && m.fracPart[frac.size() - 1] == '9') frac.chop(1);
        body += (m.pointIsD ? decimal : QChar('.')) + frac;
    }
    // FM also drops the blank padding left by integerBody.
    if (m.fm) body = body.trimmed();
    return withSign(m, body, negative);
}

void resultText(sqlite3_context* ctx, const QString& s) {
    // Empty text is returned as NULL, matching readValue.
    if (s.isEmpty()) { sqlite3_result_null(ctx); return; }
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context* ctx, double d) {
    // Integral values within the 64-bit range are returned as INTEGER. The bound keeps the cast
    // below 2^63.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) sqlite3_result_int64(ctx, static_cast<long long>(d));
    else sqlite3_result_double(ctx, d);
}

void resultValue(sqlite3_context* ctx, const Value& v) {
    switch (v.kind) {
    case Value::Null: sqlite3_result_null(ctx); break;
    case Value::Int: sqlite3_result_int64(ctx, v.i); break;
    case Value::Real: sqlite3_result_double(ctx, v.d); break;
    case Value::Text: resultText(ctx, v.s); break;
    case Value::Blob: {
        // This is the reverse of readValue's Latin-1 mapping, giving the original bytes.
        const QByteArray b = v.s.toLatin1();
        sqlite3_result_blob(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

}  // namespace data::sqlite

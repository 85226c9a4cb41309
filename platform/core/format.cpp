#include "platform/core/format.h"

#include "platform/core/exception.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <utility>

namespace core {

namespace {
const QDate kEpoch(1899, 12, 30);

// Rounds a non-negative value to `decimals` places, half away from zero, and
// returns its digits without a separator: the last `decimals` are the fraction.
QString roundedDigits(double v, int decimals) {
    // Three extra places are printed: the first decides the rounding and the other two are
    // dropped. For example, 2.345 to 2 places prints as 2.34500, giving digits 234500; the digit
    // at keep is 5, so 234 rounds up to 235, read as 2.35.
    QString fixed = QString::number(v, 'f', decimals + 3);  // room for the half test
    const int dot = fixed.indexOf('.');
    QString digits = dot < 0 ? fixed : fixed.left(dot) + fixed.mid(dot + 1);
    const int keep = digits.size() - 3;
    const bool up = digits.at(keep).digitValue() >= 5;
    digits.truncate(keep);
    if (up) {
        int i = digits.size() - 1;
        // This carries as in hand addition. 9.996 to two places gives 999, every 9 becomes 0, and
        // the 1 prepended below makes 1000, read as 10.00.
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                digits[i] = QChar('0' + digits[i].digitValue() + 1);
                break;
            }
        }
        if (i < 0) digits.prepend('1');
    }
    return digits;
}
}  // namespace

// One shared settings object, created on first use; every conversion reads it at call time, so a
// change affects later calls only.
FormatSettings& formatSettings() {
    static FormatSettings settings;
    return settings;
}

// Removes every code unit up to U+0020 from both ends, control characters included, and none above
// it, unlike QString::trimmed. A text of blanks only gives an empty string.
QString trim(const QString& text) {
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first).unicode() <= ' ') ++first;
    while (last > first && text.at(last - 1).unicode() <= ' ') --last;
    return text.mid(first, last - first);
}

QString floatToStr(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    // The 'g' format drops trailing zeros and switches to exponent form for large or small
    // magnitudes. The block below rewrites Qt's exponent, so 1e+20 becomes 1E20 and 1.5e-07
    // becomes 1,5E-7 with the default separator.
    QString s = QString::number(v, 'g', 15);
    const int e = s.indexOf('e');
    if (e >= 0) {
        QString mantissa = s.left(e);
        QString exponent = s.mid(e + 1);
        const bool negative = exponent.startsWith('-');
        exponent.remove(0, 1);
        while (exponent.size() > 1 && exponent.startsWith('0')) exponent.remove(0, 1);
        s = mantissa + "E" + (negative ? "-" : "") + exponent;
    }
    s.replace('.', formatSettings().decimalSeparator);
    return s;
}

namespace {

// Text around the figures of a mask ("Total : 0,") is copied as it stands, quotes removed.
QString literalText(QString text) {
    // Every quote character is removed, so quoted text is copied and the quotes themselves never
    // appear.
    return text.remove('"').remove('\'');
}

}  // namespace

QString formatFloat(const QString& fullMask, double v) {
    const FormatSettings& fs = formatSettings();
    static const QRegularExpression figures(R"([0#.,])");
    const qsizetype first = fullMask.indexOf(figures);
    const qsizetype last = fullMask.lastIndexOf(figures);
    if (first < 0) return literalText(fullMask);
    // The mask is split at its first and last figure characters: the text outside is literal, and
    // the middle goes through a second call in which first is 0 and last is the end, so the
    // recursion is one level deep.
    if (first > 0 || last < fullMask.size() - 1)
        return literalText(fullMask.left(first)) + formatFloat(fullMask.mid(first, last - first + 1), v) +
               literalText(fullMask.mid(last + 1));
    const QString& mask = fullMask;
    const int dot = mask.indexOf('.');
    const QString intMask = dot < 0 ? mask : mask.left(dot);
    const QString fracMask = dot < 0 ? QString() : mask.mid(dot + 1);
    // A comma anywhere in the integer mask turns grouping on; its position is not read, and groups
    // are always three digits.
    const bool grouping = intMask.contains(',');
    // Zeros set the minimum digits and fraction hashes the optional ones: ##0.0# means at least
    // one integer digit and one to two decimals.
    const int minInt = intMask.count('0');
    const int minFrac = fracMask.count('0');
    const int maxFrac = minFrac + fracMask.count('#');

    // Traced with ##,###,##0.00 and -1234.5: the digits are 123450, split into 1234 and 50. Both
    // decimals stay because minFrac is 2, grouping gives 1.234, and the sign gives -1.234,50.
    QString digits = roundedDigits(std::fabs(v), maxFrac);
    QString intPart = digits.left(digits.size() - maxFrac);
    QString fracPart = digits.right(maxFrac);
    while (fracPart.size() > minFrac && fracPart.endsWith('0')) fracPart.chop(1);
    while (intPart.size() > 1 && intPart.startsWith('0')) intPart.remove(0, 1);
    // With no zero in the integer mask, no leading 0 is printed: #.## on 0.5 gives ,5.
    if (intPart == "0" && minInt == 0) intPart.clear();
    while (intPart.size() < minInt) intPart.prepend('0');
    if (grouping) {
        for (int i = intPart.size() - 3; i > 0; i -= 3) intPart.insert(i, fs.thousandSeparator);
    }
    QString out = intPart;
    if (!fracPart.isEmpty()) out += fs.decimalSeparator + fracPart;
    // The sign is added only when some printed digit is non-zero, so -0.001 under 0.00 gives 0,00.
    const bool zero = !out.contains(QRegularExpression("[1-9]"));
    if (v < 0 && !zero) out.prepend('-');
    return out;
}

std::optional<double> tryStrToFloat(const QString& text) {
    const FormatSettings& fs = formatSettings();
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    QString normal;
    bool seenDecimal = false;
    // The decimal separator becomes a point and may appear only once. Thousand separators before
    // it are dropped wherever they stand, and any other character refuses the text. So 1.234,5
    // gives 1234.5, while a thousand separator after the decimal one gives nothing.
    for (QChar c : t) {
        if (c == fs.decimalSeparator) {
            if (seenDecimal) return std::nullopt;
            seenDecimal = true;
            normal += '.';
        } else if (c == fs.thousandSeparator && !seenDecimal) {
            continue;
        } else if (c.isDigit() || c == '-' || c == '+' || c == 'e' || c == 'E') {
            normal += c;
        } else {
            return std::nullopt;
        }
    }
    bool ok = false;
    const double v = normal.toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

double strToFloat(const QString& text) {
    auto v = tryStrToFloat(text);
    if (!v) throw Exception(QString("'%1' não é um número válido").arg(text));
    return *v;
}

std::optional<std::int64_t> tryStrToInt(const QString& text) {
    bool ok = false;
    // Uses trimmed, not trim, and reads base 10, so 1.000 or 12,5 is refused rather than cut
    // short.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return v;
}

std::int64_t strToInt(const QString& text) {
    auto v = tryStrToInt(text);
    if (!v) throw Exception(QString("'%1' não é um número inteiro válido").arg(text));
    return *v;
}

TDateTime toTDateTime(const QDateTime& dt) {
    // Whole days from kEpoch plus the time as a part of 86400000 ms. The date and time are read as
    // dt shows them.
    const double days = kEpoch.daysTo(dt.date());
    const double fraction = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return days + fraction;
}

namespace {

// The whole days and the milliseconds since that day's midnight.
// Before the epoch the fraction still counts forward from midnight.
std::pair<qint64, int> splitDayCount(TDateTime v) {
    // Example: -1.25 truncates to day -1 with fraction 0.25, which is 06:00 on the day before
    // kEpoch. When the fraction rounds to a full 86400000 ms, it is carried into the day, away
    // from zero like the day part.
    double dayPart = std::trunc(v);
    const double fraction = std::fabs(v - dayPart);
    qint64 msecs = std::llround(fraction * 86400000.0);
    if (msecs >= 86400000) {
        msecs -= 86400000;
        dayPart += v >= 0 ? 1 : -1;
    }
    return {static_cast<qint64>(dayPart), static_cast<int>(msecs)};
}

}  // namespace

QDateTime fromTDateTime(TDateTime v) {
    const auto [days, msecs] = splitDayCount(v);
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(msecs));
}

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar with a
// year 0, by the civil-calendar arithmetic: every date read from the database
// comes through here, and QDate's checks and calendar lookups cost more than the read.
constexpr long long daysFromCivil(int year, int month, int day) {
    // The year is shifted to start in March, so that the leap day ends it: January and February
    // count in the year before.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    // (153 * m + 2) / 5 gives the days before shifted month m: 0 for March, 31 for April and 61
    // for May.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097LL + dayOfEra - 719468;
}

// The inverse of daysFromCivil.
constexpr void civilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const int dayOfEra = int(z - era * 146097);
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = int(yearOfEra + era * 400) + (month <= 2 ? 1 : 0);
}

// Gregorian leap rule; month must be 1 to 12, which encodeDate checks before calling.
constexpr int daysInMonth(int year, int month) {
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

// Both branches count from kEpoch, so the epoch itself gives 0. Years 1 to 9999 with a valid month
// use the arithmetic after a day check; anything else goes to QDate, and any date it rejects
// raises.
TDateTime encodeDate(int year, int month, int day) {
    // years from 1 by arithmetic; QDate for the rest, which counts no year 0
    if (year >= 1 && year <= 9999 && month >= 1 && month <= 12) {
        if (day < 1 || day > daysInMonth(year, month)) throw Exception("Invalid argument to date encode");
        return double(daysFromCivil(year, month, day) - daysFromCivil(1899, 12, 30));
    }
    const QDate d(year, month, day);
    if (!d.isValid()) throw Exception("Invalid argument to date encode");
    return kEpoch.daysTo(d);
}

std::optional<DateTimeParts> decodeDateTime(TDateTime v, bool toSecond) {
    // day counts of 1/1/1 and 31/12/9999
    if (!(v > -693594.0 && v < 2958466.0)) return std::nullopt;
    auto [days, msecs] = splitDayCount(v);
    if (toSecond) {
        // Half up to the second: 86399600 ms becomes 86400000, which rolls into the next day at 0.
        msecs = (msecs + 500) / 1000 * 1000;
        if (msecs == 86400000) {
            msecs = 0;
            ++days;
        }
    }
    DateTimeParts p{};
    civilFromDays(days + daysFromCivil(1899, 12, 30), p.year, p.month, p.day);
    // Checked again because rounding can carry the last moment of 9999 into the next year.
    if (p.year < 1 || p.year > 9999) return std::nullopt;
    p.hour = msecs / 3600000;
    p.minute = msecs / 60000 % 60;
    p.second = msecs / 1000 % 60;
    p.msec = msecs % 1000;
    return p;
}

TDateTime encodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        throw Exception("Invalid argument to time encode");
    const int ms = ((hour * 60 + minute) * 60 + second) * 1000 + msec;
    return encodeDate(year, month, day) + ms / 86400000.0;
}

QString formatDateTime(const QString& format, TDateTime v) {
    const QDateTime dt = fromTDateTime(v);
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    int i = 0;
    // Counts the letters from i equal to c without regard to case. The whole run is consumed, so
    // hhh prints one two-digit hour.
    auto run = [&](QChar c) {
        int n = 0;
        while (i + n < format.size() && format[i + n].toLower() == c) ++n;
        return n;
    };
    while (i < format.size()) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        // Quoted text is copied without its quotes; an unclosed quote copies the rest of the
        // format.
        if (c == '"' || c == '\'') {
            const int end = format.indexOf(c, i + 1);
            out += format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        int n = 0;
        if (lc == 'd') {
            n = run('d');
            out += n >= 2 ? QString::asprintf("%02d", d.day()) : QString::number(d.day());
        } else if (lc == 'm') {
            n = run('m');
            out += n >= 2 ? QString::asprintf("%02d", d.month()) : QString::number(d.month());
        } else if (lc == 'y') {
            n = run('y');
            out += n >= 3 ? QString::asprintf("%04d", d.year()) : QString::asprintf("%02d", d.year() % 100);
        } else if (lc == 'h') {
            n = run('h');
            out += n >= 2 ? QString::asprintf("%02d", t.hour()) : QString::number(t.hour());
        } else if (lc == 'n') {
            n = run('n');
            out += n >= 2 ? QString::asprintf("%02d", t.minute()) : QString::number(t.minute());
        } else if (lc == 's') {
            n = run('s');
            out += n >= 2 ? QString::asprintf("%02d", t.second()) : QString::number(t.second());
        } else if (lc == 'z') {
            n = run('z');
            out += n >= 3 ? QString::asprintf("%03d", t.msec()) : QString::number(t.msec());
        } else if (c == '/') {
            n = 1;
            out += '/';
        } else {
            n = 1;
            out += c;
        }
        i += n;
    }
    return out;
}

QString dateToStr(TDateTime v) { return formatDateTime(formatSettings().shortDateFormat, v); }

QString dateTimeToStr(TDateTime v) {
    const QString date = dateToStr(v);
    // Midnight is judged after fromTDateTime rounds to the millisecond.
    if (fromTDateTime(v).time().msecsSinceStartOfDay() == 0) return date;
    return date + " " + formatDateTime(formatSettings().longTimeFormat, v);
}

std::optional<TDateTime> tryStrToDate(const QString& text) {
    // day, month and year in the order of the short date format, time optional
    static const QRegularExpression re(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{2,4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)");
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    int year = m.captured(3).toInt();
    // Two-digit years pivot at 50: 49 becomes 2049 and 50 becomes 1950; longer years are taken as
    // written.
    if (m.captured(3).size() <= 2) year += year < 50 ? 2000 : 1900;
    const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid()) return std::nullopt;
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!t.isValid()) return std::nullopt;
    return kEpoch.daysTo(d) + t.msecsSinceStartOfDay() / 86400000.0;
}

}  // namespace core

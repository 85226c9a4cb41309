#pragma once

#include "platform/core/variant.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace core {

// The library's number and date formats, set at start-up; each library has its own.
struct FormatSettings {
    QChar decimalSeparator = ',';
    QChar thousandSeparator = '.';
    QString shortDateFormat = "dd/mm/yyyy";
    QString longTimeFormat = "hh:nn:ss";
};
FormatSettings& formatSettings();

// FloatToStr: up to 15 significant digits, no trailing zeros, the decimal separator.
QString floatToStr(double v);
// FormatFloat with the masks the screens use ("##0.00", "##,###,##0.00", "###0000").
QString formatFloat(const QString& mask, double v);
// Numbers typed in the workstation's format: "1.234,5" is 1234.5; blanks around are allowed.
std::optional<double> tryStrToFloat(const QString& text);
double strToFloat(const QString& text);  // raises "'x' is not a valid floating point value"
std::optional<std::int64_t> tryStrToInt(const QString& text);
std::int64_t strToInt(const QString& text);  // raises "'x' is not a valid integer value"

// Trim as the workstation takes it: blanks and every control character off both ends.
QString trim(const QString& text);

// Day counts and the calendar.
TDateTime toTDateTime(const QDateTime& dt);
QDateTime fromTDateTime(TDateTime v);
TDateTime encodeDate(int year, int month, int day);
TDateTime encodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);
// The calendar date and time of a day count as fromTDateTime reads it, by
// arithmetic, without the time zone; none outside the years 1 to 9999.
// `toSecond` rounds the time to the nearest second, half up, first.
struct DateTimeParts {
    int year, month, day, hour, minute, second, msec;
};
std::optional<DateTimeParts> decodeDateTime(TDateTime v, bool toSecond = false);
// FormatDateTime with the codes d dd m mm yy yyyy h hh n nn s ss z zzz and literal text in quotes.
QString formatDateTime(const QString& format, TDateTime v);
// DateToStr, DateTimeToStr (no time part when it is midnight), StrToDate in the short date format.
QString dateToStr(TDateTime v);
QString dateTimeToStr(TDateTime v);
std::optional<TDateTime> tryStrToDate(const QString& text);

}  // namespace core

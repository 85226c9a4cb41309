#pragma once

// Values as the registered functions see them, and Oracle's rules for turning
// them into text: numbers without ".0", dates through the session's format.

#include <QDateTime>
#include <QString>
#include <optional>
#include <sqlite3.h>

namespace data::sqlite {

struct Session;

// The per-connection state the registered functions share.
struct FunctionState {
    Session* session = nullptr;
    sqlite3_stmt* nextval = nullptr;  // finalized by the engine before it closes
};

struct Value {
    enum Kind { Null, Int, Real, Text, Blob };
    Kind kind = Null;
    long long i = 0;
    double d = 0;
    QString s;

    bool isNull() const { return kind == Null; }
    bool isNumber() const { return kind == Int || kind == Real; }
};

// An empty text reads as NULL, as on Oracle.
Value readValue(sqlite3_value* v);

// "YYYY-MM-DD HH:MM:SS" (or just the date): the form every date is stored in.
bool isStoredDate(const QString& s);
std::optional<QDateTime> parseDate(const QString& s);
QString storedDate(const QDateTime& dt);

// Digits for an integral value, else the shortest exact decimal without a leading zero.
QString numberText(double d, QChar decimal = '.');
std::optional<double> toNumber(const Value& v);

// The session's NLS settings (defaults DD/MM/YYYY and ".,").
QString nlsDateFormat(const FunctionState* state);
QString nlsNumericCharacters(const FunctionState* state);

// Oracle's implicit text of a value; dates through NLS_DATE_FORMAT when asked.
QString oracleText(const Value& v, const FunctionState* state, bool renderDates);

// TO_CHAR's models; both raise DatabaseError on an element they do not know.
QString formatDate(const QDateTime& dt, const QString& format);
QString formatNumber(double v, const QString& format, QChar decimal, QChar group);

void resultText(sqlite3_context* ctx, const QString& s);  // '' gives NULL
void resultNumber(sqlite3_context* ctx, double d);        // integral values as INTEGER
void resultValue(sqlite3_context* ctx, const Value& v);

// Registers every function with Oracle's semantics on a connection.
void registerFunctions(sqlite3* db, FunctionState* state);

}  // namespace data::sqlite

/*
 * Builds and converts a tagged value: each factory sets the kind tag and fills one of three stores
 * (the integer i_, the floating d_ or the text s_), and each conversion switches on that tag to
 * read the matching store. A conversion the rules reject ends in refuse, which always throws
 * VariantError naming both kinds. equals and the three screen tests at the end rest on these
 * conversions.
 */
#include "platform/core/variant.h"

#include "platform/core/exception.h"
#include "platform/core/format.h"

#include <cmath>

namespace core {

Variant Variant::Null() {
    Variant v;
    v.type_ = VarType::Null;
    return v;
}

Variant Variant::ofType(VarType type, std::int64_t integer) {
    Variant v;
    v.type_ = type;
    v.i_ = integer;
    return v;
}

Variant Variant::single(float f) {
    Variant v;
    v.type_ = VarType::Single;
    v.d_ = f;
    return v;
}

Variant Variant::currency(double value) {
    Variant v;
    v.type_ = VarType::Currency;
    // Currency is held as a scaled integer: 1.23456 times 10000 is 12345.6, which llround takes to
    // 12346, and that is read back as 1.2346.
    v.i_ = std::llround(value * 10000.0);
    return v;
}

Variant Variant::dateTime(TDateTime value) {
    Variant v;
    v.type_ = VarType::DateTime;
    v.d_ = value;
    return v;
}

Variant Variant::ansiString(const QString& s) {
    // Built through the QString constructor, then retagged, so s_ keeps the text and only the kind
    // changes.
    Variant v(s);
    v.type_ = VarType::String;
    return v;
}

Variant Variant::oleString(const QString& s) {
    Variant v(s);
    v.type_ = VarType::OleStr;
    return v;
}

// Boolean, Currency and the text kinds are not integer kinds here, so toInt64 and equals take
// their converting paths for them.
bool Variant::isInteger() const {
    // clang-format off
    switch (type_) {
    case VarType::Int8: case VarType::UInt8: case VarType::Int16: case VarType::UInt16:
    case VarType::Int32: case VarType::Int64:
        return true;
    default:
        return false;
    }
    // clang-format on
}

bool Variant::isNumeric() const {
    return isInteger() || type_ == VarType::Single || type_ == VarType::Double || type_ == VarType::Currency;
}

bool Variant::isText() const {
    return type_ == VarType::String || type_ == VarType::UString || type_ == VarType::OleStr;
}

QString Variant::typeName(VarType t) {
    switch (t) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Boolean: return "Boolean";
    case VarType::Int8: return "ShortInt";
    case VarType::UInt8: return "Byte";
    case VarType::Int16: return "SmallInt";
    case VarType::UInt16: return "Word";
    case VarType::Int32: return "Integer";
    case VarType::Int64: return "Int64";
    case VarType::Single: return "Single";
    case VarType::Double: return "Double";
    case VarType::Currency: return "Currency";
    case VarType::DateTime: return "Date";
    case VarType::String: return "String";
    case VarType::UString: return "UnicodeString";
    case VarType::OleStr: return "OleStr";
    }
    // Reached only for a tag outside the listed kinds, since every enumerator returns above.
    return "Unknown";
}

void Variant::refuse(const char* target) const {
    throw VariantError(QString("Could not convert variant of type (%1) into type (%2)")
                           .arg(typeName(type_), QString::fromLatin1(target)));
}

QString Variant::toString() const {
    switch (type_) {
    case VarType::Empty:
    case VarType::Null:
        return QString();
    case VarType::Boolean:
        return i_ ? "True" : "False";
    case VarType::Single:
    case VarType::Double:
        return floatToStr(d_);
    case VarType::Currency:
        return floatToStr(static_cast<double>(i_) / 10000.0);
    case VarType::DateTime:
        return dateTimeToStr(d_);
    case VarType::String:
    case VarType::UString:
    case VarType::OleStr:
        return s_;
    default:
        // The integer kinds reach this branch and print their stored integer.
        return QString::number(i_);
    }
}

double Variant::toDouble() const {
    switch (type_) {
    case VarType::Empty:
        return 0;
    case VarType::Null:
        refuse("Double");
    case VarType::Boolean:
        // True converts to -1, not 1, and false to 0.
        return i_ ? -1 : 0;
    case VarType::Single:
    case VarType::Double:
    // A DateTime gives its raw day count with the time as a fraction.
    case VarType::DateTime:
        return d_;
    case VarType::Currency:
        return static_cast<double>(i_) / 10000.0;
    case VarType::String:
    case VarType::UString:
    case VarType::OleStr: {
        // Text that does not parse refuses instead of giving 0.
        auto parsed = tryStrToFloat(s_);
        if (!parsed) refuse("Double");
        return *parsed;
    }
    default:
        return static_cast<double>(i_);
    }
}

std::int64_t Variant::toInt64() const {
    // Integer kinds return their stored value with no trip through double, so an Int64 beyond 2^53
    // stays exact.
    if (isInteger()) return i_;
    switch (type_) {
    case VarType::Empty:
        return 0;
    case VarType::Null:
        refuse("Int64");
    case VarType::Boolean:
        return i_ ? -1 : 0;
    case VarType::String:
    case VarType::UString:
    case VarType::OleStr: {
        // Whole-number text is taken as it is; otherwise "2.5" parses as a float and nearbyint
        // rounds it in the current rounding mode, by default to even: 2, while "3.5" gives 4.
        if (auto whole = tryStrToInt(s_)) return *whole;
        auto parsed = tryStrToFloat(s_);
        if (!parsed) refuse("Int64");
        return static_cast<std::int64_t>(std::nearbyint(*parsed));
    }
    // A Double 2.5 also gives 2, and a Currency of 12346 units gives 1.2346 and so 1.
    default:
        // the platform rounds half to even, as the processor does
        return static_cast<std::int64_t>(std::nearbyint(toDouble()));
    }
}

int Variant::toInt() const {
    // Null is checked here so the refusal names Integer rather than Int64.
    if (type_ == VarType::Null) refuse("Integer");
    return static_cast<int>(toInt64());
}

bool Variant::toBool() const {
    switch (type_) {
    case VarType::Empty:
        return false;
    case VarType::Null:
        refuse("Boolean");
    case VarType::String:
    case VarType::UString:
    case VarType::OleStr: {
        // Text is trimmed and matched to True or False in any case first; other text counts as a
        // number, so " 0 " is false and "abc" refuses.
        const QString t = s_.trimmed();
        if (t.compare("True", Qt::CaseInsensitive) == 0) return true;
        if (t.compare("False", Qt::CaseInsensitive) == 0) return false;
        auto parsed = tryStrToFloat(t);
        if (!parsed) refuse("Boolean");
        return *parsed != 0;
    }
    default:
        // A Boolean reaches here as -1 or 0, and numbers are true when not zero.
        return toDouble() != 0;
    }
}

TDateTime Variant::toDateTime() const {
    if (type_ == VarType::Null) refuse("Date");
    if (isText()) {
        auto parsed = tryStrToDate(s_);
        if (!parsed) refuse("Date");
        return *parsed;
    }
    return toDouble();
}

bool Variant::equals(const Variant& other) const {
    // Null and Empty equal each other and nothing else: Null against 0 is false.
    if (isNullOrEmpty() || other.isNullOrEmpty()) return isNullOrEmpty() && other.isNullOrEmpty();
    // Two texts compare exactly, so "1" and "1.0" differ.
    if (isText() && other.isText()) return s_ == other.s_;
    if (isText() || other.isText()) {
        const Variant& text = isText() ? *this : other;
        const Variant& value = isText() ? other : *this;
        // A text against a non-text compares as numbers: "1" equals the Int32 1, and text that
        // does not parse equals nothing.
        auto parsed = tryStrToFloat(text.s_);
        return parsed && *parsed == value.toDouble();
    }
    // Two integer kinds compare their stored integers with no rounding.
    if (isInteger() && other.isInteger()) return i_ == other.i_;
    // A Boolean compares as -1 or 0 here, so Variant(true) equals Variant(-1).
    return toDouble() == other.toDouble();
}

// Because true converts to -1, isOne(true) is false.
bool isOne(const Variant& v) { return v.equals(Variant(1)); }
// Null and Empty never equal 0, so both count as not zero.
bool isNotZero(const Variant& v) { return !v.equals(Variant(0)); }
bool notEmptyAsText(const Variant& v) { return !v.toString().isEmpty(); }

}  // namespace core

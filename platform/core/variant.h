#pragma once

#include <QString>
#include <cstdint>

namespace core {

// The kinds of value the system tells apart. Empty is "never set", Null is
// "not informed"; the integer widths and the two text kinds matter where a
// routine chooses by kind (the scratch IN-list, the label field types).
enum class VarType {
    Empty, Null, Boolean,
    Int8, UInt8, Int16, UInt16, Int32, Int64,
    Single, Double, Currency, DateTime,
    String,   // 8-bit text
    UString,  // Unicode text
    OleStr,   // wide OLE text
};

// A day count from 30/12/1899 with the time as a fraction of a day.
using TDateTime = double;

// A nullable value with the conversion rules of the workstation platform:
// the text of Null is "", a conversion the platform refuses raises VariantError.
class Variant {
public:
    Variant() = default;  // Empty
    Variant(bool v) : type_(VarType::Boolean) { i_ = v ? 1 : 0; }
    Variant(int v) : type_(VarType::Int32) { i_ = v; }
    Variant(std::int64_t v) : type_(VarType::Int64) { i_ = v; }
    Variant(long long v) : type_(VarType::Int64) { i_ = v; }
    Variant(double v) : type_(VarType::Double) { d_ = v; }
    Variant(const QString& v) : type_(VarType::UString), s_(v) {}
    Variant(const char* v) : type_(VarType::UString), s_(QString::fromUtf8(v)) {}

    static Variant Null();
    static Variant ofType(VarType type, std::int64_t integer);  // an integer kind
    static Variant single(float v);
    static Variant currency(double v);  // kept to 4 decimals, as the platform does
    static Variant dateTime(TDateTime v);
    static Variant ansiString(const QString& v);
    static Variant oleString(const QString& v);

    VarType type() const { return type_; }
    bool isEmpty() const { return type_ == VarType::Empty; }
    bool isNull() const { return type_ == VarType::Null; }
    bool isNullOrEmpty() const { return isNull() || isEmpty(); }
    bool isNumeric() const;  // an integer kind, Single, Double or Currency
    bool isText() const;
    bool isInteger() const;

    // VarToStr: Null and Empty give "", 10.0 gives "10", 1.5 gives "1,5".
    QString toString() const;
    // Conversions of the platform's variants; Null raises, Empty gives 0.
    double toDouble() const;
    std::int64_t toInt64() const;
    int toInt() const;
    bool toBool() const;
    TDateTime toDateTime() const;
    // The value of a Currency kept as 1/10000 units.
    std::int64_t currencyUnits() const { return i_; }

    // The platform's comparison: Null and Empty equal only each other;
    // numbers compare by value, text with a number compares as numbers.
    bool equals(const Variant& other) const;

    static QString typeName(VarType t);

private:
    [[noreturn]] void refuse(const char* target) const;

    VarType type_ = VarType::Empty;
    std::int64_t i_ = 0;
    double d_ = 0;
    QString s_;
};

// The tests the screens make over and over on parameters and fields.
bool isOne(const Variant& v);          // false for Null and Empty
bool isNotZero(const Variant& v);      // true for Null and Empty
bool notEmptyAsText(const Variant& v); // 0 counts as not empty

}  // namespace core

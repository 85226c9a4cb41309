/*
 * Turns column metadata into field kinds and fetched values into those kinds. fieldDefFor parses a
 * declared type into a base name and up to two figures, then maps it under the chosen
 * MappingRules. fieldDefForValue picks a kind for an expression column from a sample value.
 * toFieldValue and toFieldKind bring each stored value into the field's kind, leaving a value that
 * does not fit as it came. fieldTypeName names a kind for messages.
 */
#include "platform/data/field_type.h"

#include "platform/core/exception.h"
#include "platform/core/format.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>

namespace data {

namespace {

struct Declared {
    QString base;       // "NUMBER", "VARCHAR2" ...
    int first = -1;     // first figure in parentheses, -1 when none
    int second = -1;
};

// Upper-cases the text and matches a base name, an optional "(n" or "(*", an optional BYTE or
// CHAR, an optional ", scale" and ")". Examples: "number(10, 2)" gives NUMBER, 10, 2; "VARCHAR2(40
// CHAR)" gives VARCHAR2, 40; "NUMBER(*,0)" gives NUMBER, -1, 0. Text with words after the
// parenthesis, like "TIMESTAMP(6) WITH TIME ZONE", does not match and becomes a base of the whole
// trimmed text with no figures.
Declared parse(const QString& text) {
    static const QRegularExpression re(
        R"(^\s*([A-Z_][A-Z0-9_ ]*?)\s*(?:\(\s*(\*|\d+)\s*(?:(?:BYTE|CHAR)\s*)?(?:,\s*(-?\d+)\s*)?\))?\s*$)");
    Declared d;
    const auto m = re.match(text.toUpper());
    if (!m.hasMatch()) {
        d.base = text.trimmed().toUpper();
        return d;
    }
    d.base = m.captured(1).simplified();
    if (m.capturedLength(2) > 0 && m.captured(2) != "*") d.first = m.captured(2).toInt();
    if (m.capturedLength(3) > 0) d.second = m.captured(3).toInt();
    return d;
}

bool isNumberKind(const QString& base) {
    return base == "NUMBER" || base == "NUMERIC" || base == "DECIMAL" || base == "DEC" ||
           base == "INTEGER" || base == "INT" || base == "SMALLINT";
}

bool isFloatKind(const QString& base) {
    return base == "FLOAT" || base == "BINARY_DOUBLE" || base == "BINARY_FLOAT" || base == "REAL" ||
           base == "DOUBLE PRECISION" || base == "DOUBLE";
}

// The Oracle driver's own kind of NUMBER(p,s), then the connection's mapping rules.
FieldType connectionNumber(int precision, int scale) {
    if (precision < 0) return FieldType::Float;  // NUMBER without precision
    // Scale 0 or negative picks an integer kind by width. Example: NUMBER(5) has precision 5 and
    // scale 0, so it gives Int32; NUMBER(12) gives BCD; NUMBER(20) gives FmtBCD.
    if (scale <= 0) {
        if (precision <= 2) return FieldType::SByte;
        if (precision <= 4) return FieldType::Int16;
        if (precision <= 8) return FieldType::Int32;
        if (precision <= 18) return FieldType::BCD;
        return FieldType::FmtBCD;
    }
    // With decimals, NUMBER(10,2) fits BCD's 18 digits and 4 decimals, while NUMBER(10,6) or
    // NUMBER(20,2) falls to Float.
    if (precision <= 18 && scale <= 4) return FieldType::BCD;
    return FieldType::Float;  // a formatted BCD with decimals becomes a double
}

}  // namespace

FieldDef fieldDefFor(const QString& declaredType, MappingRules rules) {
    FieldDef def;
    // An empty declared type keeps the default: Unknown, with zero size, precision and scale.
    if (declaredType.trimmed().isEmpty()) return def;
    const Declared d = parse(declaredType);
    const bool connection = rules == MappingRules::Connection;

    if (isNumberKind(d.base)) {
        // The integer aliases count as precision 38 and scale 0, so under Connection rules they
        // become FmtBCD. A NUMBER without precision keeps -1 and becomes Float. Database rules
        // make every number Float whatever its figures.
        const bool integerAlias = d.base == "INTEGER" || d.base == "INT" || d.base == "SMALLINT";
        def.precision = integerAlias ? 38 : d.first;
        def.scale = integerAlias ? 0 : (d.second < 0 ? 0 : d.second);
        def.type = connection ? connectionNumber(def.precision, def.scale) : FieldType::Float;
    } else if (isFloatKind(d.base)) {
        def.type = FieldType::Float;
    } else if (d.base == "DATE" || d.base.startsWith("TIMESTAMP")) {
        def.type = connection ? FieldType::TimeStamp : FieldType::DateTime;
    } else if (d.base == "VARCHAR2" || d.base == "VARCHAR" || d.base == "CHAR" || d.base == "CHARACTER") {
        def.type = FieldType::String;
        // A CHAR or CHARACTER without a length holds one character; a VARCHAR2 or VARCHAR without
        // one has size 0.
        def.size = d.first > 0 ? d.first : (d.base.startsWith("CHAR") ? 1 : 0);
    } else if (d.base == "NVARCHAR2" || d.base == "NCHAR" || d.base == "NVARCHAR") {
        def.type = FieldType::WideString;
        def.size = d.first > 0 ? d.first : (d.base == "NCHAR" ? 1 : 0);
    } else if (d.base == "CLOB" || d.base == "NCLOB" || d.base == "LONG") {
        def.type = FieldType::Memo;
    } else if (d.base == "BLOB" || d.base == "RAW" || d.base == "LONG RAW") {
        def.type = FieldType::Blob;
        def.size = d.first > 0 ? d.first : 0;
    } else {
        def.type = FieldType::String;  // a type of the substitute's own tables ("TEXT")
    }
    return def;
}

namespace {

std::optional<double> numberOf(const core::Variant& v) {
    if (v.isNumeric()) return v.toDouble();
    if (v.isText()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);  // stored text uses a point
        if (ok) return d;
    }
    return std::nullopt;
}

// "YYYY-MM-DD[ HH:MM:SS[.zzz]]", as the engine stores dates; read by hand, since
// QDateTime's parser consults the time zone on every call.
std::optional<core::TDateTime> dateOf(const QString& text) {
    QStringView t(text);
    if (!t.isEmpty() && (t.front().isSpace() || t.back().isSpace())) t = t.trimmed();
    // Only a date alone (10 characters) or a date-time of 19 or more characters can pass; lengths
    // 11 to 18 are refused.
    if (t.size() != 10 && t.size() < 19) return std::nullopt;
    auto digits = [&](int from, int count, int& out) {
        out = 0;
        for (int i = from; i < from + count; ++i) {
            const QChar c = t[i];
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c.unicode() - '0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0, ms = 0;
    if (!digits(0, 4, y) || t[4] != '-' || !digits(5, 2, mo) || t[7] != '-' || !digits(8, 2, d)) return std::nullopt;
    if (t.size() >= 19) {
        if ((t[10] != ' ' && t[10] != 'T') || !digits(11, 2, h) || t[13] != ':' || !digits(14, 2, mi) ||
            t[16] != ':' || !digits(17, 2, sec))
            return std::nullopt;
        if (t.size() > 19) {
            if (t[19] != '.' || t.size() < 21) return std::nullopt;
            // At most three fraction digits are read and scaled to milliseconds, and further
            // digits are ignored unchecked: ".5" gives 500 and ".12345" gives 123.
            const int n = std::min<int>(int(t.size()) - 20, 3);
            if (!digits(20, n, ms)) return std::nullopt;
            for (int i = n; i < 3; ++i) ms *= 10;
        }
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 59) return std::nullopt;
    try {
        return core::encodeDateTime(y, mo, d, h, mi, sec, ms);  // refuses the days a month lacks and year 0
    } catch (const core::Exception&) {
        return std::nullopt;
    }
}

// The engine's full date-time form only, so a date typed as text by TO_CHAR stays a text.
bool isStoredDateTime(const QString& text) {
    return text.size() >= 19 && dateOf(text).has_value();
}

core::VarType integerKind(FieldType type) {
    switch (type) {
    case FieldType::SByte: return core::VarType::Int8;
    case FieldType::Int16: return core::VarType::Int16;
    case FieldType::Int32: return core::VarType::Int32;
    default: return core::VarType::Int64;
    }
}

// Doubles are written with 15 significant digits, so 0.1 + 0.2 reads "0.3" rather than its full
// binary expansion. Every other kind uses the Variant's own text.
QString storedText(const core::Variant& v) {
    if (v.type() == core::VarType::Double || v.type() == core::VarType::Single)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

}  // namespace

FieldDef fieldDefForValue(const core::Variant& sample, MappingRules rules) {
    FieldDef def;
    // Order matters here. Integers are tested before other numbers. A text in the engine's
    // date-time form is tested before plain text, so it becomes a date kind. A Null sample gives
    // String.
    if (sample.isInteger()) {
        // an unconstrained NUMBER expression: not 32-bit on the Oracle driver
        def.type = rules == MappingRules::Connection ? FieldType::Int64 : FieldType::Float;
    } else if (sample.isNumeric()) {
        def.type = FieldType::Float;
    } else if (sample.isText() && isStoredDateTime(sample.toString())) {
        // NVL(d.DATA, TRUNC(SYSDATE)) and the like: a date in the engine's stored form
        def.type = rules == MappingRules::Connection ? FieldType::TimeStamp : FieldType::DateTime;
    } else if (sample.isText() || sample.isNullOrEmpty()) {
        def.type = FieldType::String;
    } else if (sample.type() == core::VarType::DateTime) {
        def.type = rules == MappingRules::Connection ? FieldType::TimeStamp : FieldType::DateTime;
    } else {
        def.type = FieldType::Blob;
    }
    return def;
}

core::Variant toFieldValue(const core::Variant& stored, FieldType type) {
    if (stored.isNullOrEmpty()) return core::Variant::Null();
    switch (type) {
    case FieldType::SByte:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64: {
        const core::VarType kind = integerKind(type);
        // Example: the Double 3.0 for an Int32 field becomes Int32 3, and the text "12" becomes
        // 12. A value of 3.5, an infinity or a text that is not a number is returned unchanged.
        if (stored.isInteger()) return core::Variant::ofType(kind, stored.toInt64());
        const auto n = numberOf(stored);
        if (n && std::isfinite(*n) && std::floor(*n) == *n) return core::Variant::ofType(kind, static_cast<std::int64_t>(*n));
        return stored;
    }
    case FieldType::BCD: {
        const auto n = numberOf(stored);
        return n ? core::Variant::currency(*n) : stored;
    }
    case FieldType::FmtBCD:
    case FieldType::Float: {
        const auto n = numberOf(stored);
        return n ? core::Variant(*n) : stored;
    }
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::TimeStamp: {
        if (stored.type() == core::VarType::DateTime) return stored;
        // A text not in the stored date form stays text; so does any other kind.
        if (stored.isText()) {
            if (const auto d = dateOf(stored.toString())) return core::Variant::dateTime(*d);
        }
        return stored;
    }
    case FieldType::String:
        return core::Variant::ansiString(storedText(stored));
    case FieldType::WideString:
        return core::Variant::oleString(storedText(stored));
    case FieldType::Memo:
        return core::Variant(storedText(stored));
    case FieldType::Boolean:
        // A numeric value becomes true when non-zero; anything else stays as it came.
        return stored.isNumeric() ? core::Variant(stored.toDouble() != 0) : stored;
    case FieldType::Blob:
    case FieldType::Unknown:
        return stored;
    }
    return stored;
}

// A quick pass before toFieldValue. A value already of the field's Variant type is kept, and the
// common Int64, Double and Unicode-text cases are rebuilt directly; everything else except Null
// goes through toFieldValue. Example: an Int64 fetched for a BCD field becomes a currency here,
// while an Int64 for a Float field falls through to toFieldValue, which makes a Double.
void toFieldKind(core::Variant& value, FieldType type) {
    using core::VarType;
    const VarType has = value.type();
    bool kept = false;
    switch (type) {
    case FieldType::Int64: kept = has == VarType::Int64; break;
    // the stored numbers of the usual NUMBER(p,s) columns, made as toFieldValue makes them
    case FieldType::SByte:
    case FieldType::Int16:
    case FieldType::Int32:
        if (has == VarType::Int64) {
            value = core::Variant::ofType(integerKind(type), value.toInt64());
            return;
        }
        break;
    case FieldType::BCD:
        if (has == VarType::Int64 || has == VarType::Double) {
            value = core::Variant::currency(value.toDouble());
            return;
        }
        break;
    case FieldType::FmtBCD:
    case FieldType::Float: kept = has == VarType::Double; break;
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::TimeStamp: kept = has == VarType::DateTime; break;
    case FieldType::Memo: kept = has == VarType::UString; break;
    case FieldType::String:
        if (has == VarType::UString) {
            value = core::Variant::ansiString(value.toString());
            return;
        }
        break;
    case FieldType::Blob:
    // Blob and Unknown keep any non-Empty value. An Empty value goes on to toFieldValue, which
    // turns it into Null.
    case FieldType::Unknown: kept = has != VarType::Empty; break;
    // Boolean and WideString have no shortcut, so their non-null values always pass through
    // toFieldValue.
    default: break;
    }
    if (!kept && has != VarType::Null) value = toFieldValue(value, type);
}

QString fieldTypeName(FieldType type) {
    switch (type) {
    case FieldType::Unknown: return "Unknown";
    case FieldType::Boolean: return "Boolean";
    case FieldType::SByte: return "SByte";
    case FieldType::Int16: return "Int16";
    case FieldType::Int32: return "Int32";
    case FieldType::Int64: return "Int64";
    case FieldType::BCD: return "BCD";
    case FieldType::FmtBCD: return "FmtBCD";
    case FieldType::Float: return "Float";
    case FieldType::Date: return "Date";
    case FieldType::DateTime: return "DateTime";
    case FieldType::TimeStamp: return "TimeStamp";
    case FieldType::String: return "String";
    case FieldType::WideString: return "WideString";
    case FieldType::Memo: return "Memo";
    case FieldType::Blob: return "Blob";
    }
    // Reached only for a value outside the enumerators.
    return "Unknown";
}

}  // namespace data

#pragma once

#include "platform/core/variant.h"

#include <QString>

namespace data {

// The field kinds the screens tell apart.
enum class FieldType {
    Unknown,
    Boolean,
    SByte, Int16, Int32, Int64,
    BCD,        // up to 18 digits, kept as Currency (4 decimals)
    FmtBCD,     // wider decimals; read as a double
    Float,
    Date,       // a parameter bound as a date (midnight)
    DateTime,   // the database kind's date-time field
    TimeStamp,  // what a DATE becomes on a tracepoint connection
    String,     // 8-bit text
    WideString,
    Memo,
    Blob,
};

// Which driver's rules turn a declared column type into a field kind:
// Connection (tracepoint, with its own mapping rules) or Database (tracedlots,
// integers and BCD switched off, so every NUMBER is a float).
enum class MappingRules { Connection, Database };

struct FieldDef {
    FieldType type = FieldType::Unknown;
    int size = 0;       // characters of a text field
    int precision = 0;  // digits of a NUMBER
    int scale = 0;
};

// The kind of a column from its declared type ("NUMBER(5)", "VARCHAR2(40)", "DATE").
// Unknown for an empty declared type (an expression column).
FieldDef fieldDefFor(const QString& declaredType, MappingRules rules);

// The kind of an expression column from the first non-null value the engine returned
// (an integer, a real, a text, or none at all).
FieldDef fieldDefForValue(const core::Variant& sample, MappingRules rules);

// A stored value in the field's own kind (a text date becomes a DateTime, an integer
// in a float field a Double ...). Null stays Null; a value that does not fit is kept as it came.
core::Variant toFieldValue(const core::Variant& stored, FieldType type);
// The same in place, for every value fetched: a value already of the field's kind is left as it is.
void toFieldKind(core::Variant& value, FieldType type);

QString fieldTypeName(FieldType type);

}  // namespace data

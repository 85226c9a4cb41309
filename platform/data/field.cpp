/*
 * Reads and writes one column of the query's current row. Getters fetch the value through the
 * Query and turn Null into a neutral default. Setters bring the value to the field's declared kind
 * before handing it to the Query. Text input and display masks are converted in both directions.
 * Every conversion failure goes through fail, which rethrows it as data::Error prefixed with the
 * query's display name and the field name, so the caller sees which column refused the value.
 */
#include "platform/data/field.h"

#include "platform/core/format.h"
#include "platform/data/error.h"
#include "platform/data/query.h"

namespace data {

core::Variant Field::Value() const {
    return dataSet_->fieldValue(index_);
}

core::Variant Field::OldValue() const {
    return dataSet_->fieldOldValue(index_);
}

bool Field::IsNull() const {
    return dataSet_->currentValue(index_).isNullOrEmpty();
}

// Example: a query shown as Q and a field PRICE give "Q: Field 'PRICE': " followed by the
// conversion's message. Being noreturn, it lets the As* getters end inside a catch without a
// return.
void Field::fail(const core::Exception& e) const {
    throw Error(QString("%1: Field '%2': %3").arg(dataSet_->displayName(), name_, e.message()));
}

QString Field::AsString() const {
    const core::Variant& v = dataSet_->currentValue(index_);
    return v.toString();
}

double Field::AsFloat() const {
    const core::Variant& v = dataSet_->currentValue(index_);
    // Null and Empty read as 0 without any conversion, so only a non-null value that the Variant
    // refuses reaches fail.
    if (v.isNullOrEmpty()) return 0.0;
    try {
        return v.toDouble();
    } catch (const core::Exception& e) {
        fail(e);
    }
}

std::int64_t Field::AsInteger() const {
    const core::Variant& v = dataSet_->currentValue(index_);
    if (v.isNullOrEmpty()) return 0;
    try {
        return v.toInt64();
    } catch (const core::Exception& e) {
        fail(e);
    }
}

core::TDateTime Field::AsDateTime() const {
    const core::Variant& v = dataSet_->currentValue(index_);
    if (v.isNullOrEmpty()) return 0.0;
    try {
        return v.toDateTime();
    } catch (const core::Exception& e) {
        fail(e);
    }
}

bool Field::AsBoolean() const {
    const core::Variant& v = dataSet_->currentValue(index_);
    if (v.isNullOrEmpty()) return false;
    try {
        return v.toBool();
    } catch (const core::Exception& e) {
        fail(e);
    }
}

// Brings a value to the field's declared kind before it is stored. Null, Empty and an empty text
// all become Null, so assigning '' clears the field. Example: 42 assigned to an Int16 field goes
// through toInt64 and is stored as an Int16 Variant; a BCD field stores a currency and a String
// field an ANSI string.
core::Variant Field::convert(const core::Variant& v) const {
    if (v.isNullOrEmpty()) return core::Variant::Null();
    if (v.isText() && v.toString().isEmpty()) return core::Variant::Null();
    try {
        switch (def_.type) {
        case FieldType::SByte:
            return core::Variant::ofType(core::VarType::Int8, v.toInt64());
        case FieldType::Int16:
            return core::Variant::ofType(core::VarType::Int16, v.toInt64());
        case FieldType::Int32:
            return core::Variant::ofType(core::VarType::Int32, v.toInt64());
        case FieldType::Int64:
            return core::Variant(v.toInt64());
        case FieldType::BCD:
            return core::Variant::currency(v.toDouble());
        case FieldType::FmtBCD:
        case FieldType::Float:
            return core::Variant(v.toDouble());
        case FieldType::Date:
        case FieldType::DateTime:
        case FieldType::TimeStamp:
            return core::Variant::dateTime(v.toDateTime());
        case FieldType::String:
            return core::Variant::ansiString(v.toString());
        case FieldType::WideString:
            return core::Variant::oleString(v.toString());
        case FieldType::Memo:
            return core::Variant(v.toString());
        case FieldType::Boolean:
            return core::Variant(v.toBool());
        case FieldType::Blob:
        case FieldType::Unknown:
            return v;
        }
    } catch (const core::Exception& e) {
        fail(e);
    }
    // Reached only for a type value outside the enumerators, since every FieldType is handled
    // above.
    return v;
}

void Field::SetValue(const core::Variant& v) {
    // outside Edit and Insert the query refuses the value before any conversion could
    const auto s = dataSet_->State();
    const bool editing = s == DataSetState::Edit || s == DataSetState::Insert;
    dataSet_->setFieldValue(*this, editing ? convert(v) : v);
}

void Field::SetAsString(const QString& v) {
    SetValue(core::Variant(v));
}

void Field::SetAsFloat(double v) {
    SetValue(core::Variant(v));
}

void Field::SetAsInteger(std::int64_t v) {
    SetValue(core::Variant(v));
}

void Field::SetAsDateTime(core::TDateTime v) {
    SetValue(core::Variant::dateTime(v));
}

void Field::Clear() {
    SetValue(core::Variant::Null());
}

// Blank or all-space text clears the field. Numeric kinds, integers included, are parsed as a
// float and then narrowed by convert inside SetValue. Dates go through the date parser. Every
// other kind keeps the text as typed.
void Field::SetText(const QString& text) {
    if (text.trimmed().isEmpty()) {
        Clear();
        return;
    }
    switch (def_.type) {
    case FieldType::SByte:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::BCD:
    case FieldType::FmtBCD:
    case FieldType::Float: {
        const auto n = core::tryStrToFloat(text);
        if (!n) fail(core::Exception(QString("'%1' não é um número válido").arg(text.trimmed())));
        SetValue(core::Variant(*n));
        return;
    }
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::TimeStamp: {
        const auto d = core::tryStrToDate(text);
        if (!d) fail(core::Exception(QString("'%1' não é uma data válida").arg(text.trimmed())));
        SetAsDateTime(*d);
        return;
    }
    default:
        SetAsString(text);
    }
}

void Field::SetDisplayFormat(const QString& mask) {
    // An unchanged mask returns early, so bound controls are not told of a change that did not
    // happen.
    if (displayFormat_ == mask) return;
    displayFormat_ = mask;
    dataSet_->fieldShownChanged(*this);
}

QString Field::DisplayText() const {
    return displayText(dataSet_->currentValue(index_));
}

// A mask applies only to a DateTime or a numeric value. Null, an empty mask and any other kind,
// text included, show plain toString text; for example, a text value under the mask "dd/mm/yyyy"
// is shown unchanged.
QString Field::displayText(const core::Variant& value) const {
    if (value.isNullOrEmpty() || displayFormat_.isEmpty()) return value.toString();
    if (value.type() == core::VarType::DateTime) return core::formatDateTime(displayFormat_, value.toDateTime());
    if (value.isNumeric()) return core::formatFloat(displayFormat_, value.toDouble());
    return value.toString();
}

}  // namespace data

#pragma once

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/field_type.h"
#include "platform/data/names.h"

#include <QString>

namespace data {

class Query;

// A column of an open query: its kind from the declared type, its value in the
// current row (or in the row being edited), the value before the edit.
class Field {
public:
    Field(Query& dataSet, int index, QString name, FieldDef def)
        : dataSet_(&dataSet), index_(index), name_(std::move(name)), asciiName_(asciiBytes(name_)), def_(def) {}

    const QString& FieldName() const { return name_; }
    FieldType DataType() const { return def_.type; }
    int Size() const { return def_.size; }
    int Precision() const { return def_.precision; }
    int Scale() const { return def_.scale; }
    int Index() const { return index_; }
    Query& DataSet() const { return *dataSet_; }

    // Null when there is no current row.
    core::Variant Value() const;
    // The value as fetched (or as last written by the cache's commit); Null in a new row.
    core::Variant OldValue() const;
    bool IsNull() const;

    // Null reads as "", 0 and the zero date; a value that does not convert raises
    // data::Error naming the field.
    QString AsString() const;
    double AsFloat() const;
    std::int64_t AsInteger() const;
    core::TDateTime AsDateTime() const;
    bool AsBoolean() const;

    // Only while the query is in Edit or Insert; the value is converted to the
    // field's kind ('' and Null clear it).
    void SetValue(const core::Variant& v);
    void SetAsString(const QString& v);
    void SetAsFloat(double v);
    void SetAsInteger(std::int64_t v);
    void SetAsDateTime(core::TDateTime v);
    void Clear();
    // Text as typed on the workstation ("1.234,5", "05/03/2024"), converted to the
    // field's kind; an empty text clears it. A text that does not convert raises
    // data::Error naming the field.
    void SetText(const QString& text);

    // The mask a control or a grid shows the value with ("##,###,##0.00" through
    // FormatFloat, "dd/mm/yyyy" through FormatDateTime); empty: the value's own
    // text. The controls bound to the field show it at once.
    const QString& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString& mask);
    QString DisplayText() const;
    // Any row's value as this field shows it, for painting and listings.
    QString displayText(const core::Variant& value) const;

    const FieldDef& definition() const { return def_; }
    // Whether a literal spells the name exactly (a quick test before the case-blind one).
    bool spelledAs(const char* name) const { return data::spelledAs(asciiName_, name); }
    void redefine(int index, FieldDef def) { index_ = index; def_ = def; }

private:
    core::Variant convert(const core::Variant& v) const;
    [[noreturn]] void fail(const core::Exception& e) const;

    Query* dataSet_;
    int index_;
    QString name_;
    QByteArray asciiName_;  // see asciiBytes
    FieldDef def_;
    QString displayFormat_;
};

}  // namespace data

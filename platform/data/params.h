#pragma once

#include "platform/core/variant.h"
#include "platform/data/engine.h"
#include "platform/data/field_type.h"
#include "platform/data/names.h"

#include <QString>
#include <vector>

namespace data {

// A named parameter of a statement. Its type is the one it was last set as
// (SetAsFloat binds a float ...); a value set with SetValue keeps a type set
// before and is converted to it when bound, so a wrong value fails naming the parameter.
class Param {
public:
    explicit Param(QString name) : name_(std::move(name)), asciiName_(asciiBytes(name_)) {}

    const QString& Name() const { return name_; }
    FieldType DataType() const { return type_; }
    void SetDataType(FieldType type) { type_ = type; }

    void SetAsFloat(double v);
    void SetAsInteger(std::int64_t v);
    void SetAsString(const QString& v);       // '' binds NULL, as Oracle treats it
    void SetAsDateTime(core::TDateTime v);
    void SetAsDate(core::TDateTime v);        // the day only
    void SetValue(const core::Variant& v);
    void Clear();                             // NULL, type kept

    const core::Variant& Value() const { return value_; }
    bool IsNull() const { return value_.isNullOrEmpty(); }
    QString AsString() const { return value_.toString(); }
    double AsFloat() const;
    std::int64_t AsInteger() const;
    core::TDateTime AsDateTime() const;

    // The value as it goes to the engine, converted to the parameter's type.
    core::Variant boundValue() const;

    // Whether a literal spells the name exactly (a quick test before the case-blind one).
    bool spelledAs(const char* name) const { return data::spelledAs(asciiName_, name); }

private:
    QString name_;
    QByteArray asciiName_;  // see asciiBytes
    FieldType type_ = FieldType::Unknown;
    core::Variant value_;
};

// The parameters of a statement, one per distinct name (a name used twice takes
// one value), matched without regard to case, in the order they first appear.
class Params {
public:
    int Count() const { return int(items_.size()); }
    Param& operator[](int i) { return items_.at(i); }
    const Param& operator[](int i) const { return items_.at(i); }
    Param* FindParam(const QString& name);
    const Param* FindParam(const QString& name) const;
    Param* FindParam(const char* name);  // UTF-8; a literal is matched without making a QString
    // Raises data::Error naming the parameter (and `owner`, when given) when missing.
    Param& ParamByName(const QString& name, const QString& owner = {});

    // Reads the names from the statement again; values of names that stay are kept.
    void rebuild(const QString& sql);
    std::vector<Bind> binds() const;

private:
    template <class Text> Param* find(Text name);

    std::vector<Param> items_;  // no two names alike without regard to case
    std::size_t nextGuess_ = 0; // where a search by name starts: after the last one found
};

// The parameter names of a statement in order of appearance, repeats included:
// ":NAME" and ":1"; never inside literals, quoted names or comments; "::" is a
// literal colon and ":=" an assignment.
std::vector<QString> parameterNames(const QString& sql);

}  // namespace data

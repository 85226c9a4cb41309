/*
 * Holds a statement's named parameters and turns their values into binds. Each Param keeps a value
 * and a kind set by the typed setters, and boundValue converts the value to that kind when the
 * statement is bound. Params is rebuilt from the SQL text through parameterNames, carrying over
 * the values of names that remain. Names are looked up case-blind, starting after the last hit.
 */
#include "platform/data/params.h"

#include "platform/core/format.h"
#include "platform/data/error.h"
#include "platform/data/names.h"

#include <cmath>

namespace data {

void Param::SetAsFloat(double v) {
    type_ = FieldType::Float;
    value_ = core::Variant(v);
}

void Param::SetAsInteger(std::int64_t v) {
    type_ = FieldType::Int64;
    value_ = core::Variant(v);
}

void Param::SetAsString(const QString& v) {
    type_ = FieldType::String;
    // An empty string is stored as Null, so binding '' sends a null.
    value_ = v.isEmpty() ? core::Variant::Null() : core::Variant(v);
}

void Param::SetAsDateTime(core::TDateTime v) {
    type_ = FieldType::DateTime;
    value_ = core::Variant::dateTime(v);
}

void Param::SetAsDate(core::TDateTime v) {
    type_ = FieldType::Date;
    // Drops the fraction of the day: 45000.75 becomes 45000.
    value_ = core::Variant::dateTime(std::floor(v));
}

void Param::SetValue(const core::Variant& v) {
    // Leaves the kind unchanged; only boundValue brings the value to it.
    value_ = v;
}

void Param::Clear() {
    value_ = core::Variant::Null();
}

double Param::AsFloat() const {
    return IsNull() ? 0.0 : value_.toDouble();
}

std::int64_t Param::AsInteger() const {
    return IsNull() ? 0 : value_.toInt64();
}

core::TDateTime Param::AsDateTime() const {
    return IsNull() ? 0.0 : value_.toDateTime();
}

core::Variant Param::boundValue() const {
    if (value_.isNullOrEmpty()) return core::Variant::Null();
    // A Boolean value is refused whatever the kind, before any conversion.
    if (value_.type() == core::VarType::Boolean)
        throw Error(QString("Parameter '%1': a Boolean value cannot be bound").arg(name_));
    try {
        switch (type_) {
        case FieldType::SByte:
        case FieldType::Int16:
        case FieldType::Int32:
        case FieldType::Int64:
            return value_.isInteger() ? value_ : core::Variant(value_.toInt64());
        case FieldType::BCD:
        case FieldType::FmtBCD:
        case FieldType::Float:
            return value_.type() == core::VarType::Double ? value_ : core::Variant(value_.toDouble());
        case FieldType::Date:
            return core::Variant::dateTime(std::floor(value_.toDateTime()));
        case FieldType::DateTime:
        case FieldType::TimeStamp:
            return value_.type() == core::VarType::DateTime ? value_ : core::Variant::dateTime(value_.toDateTime());
        case FieldType::String:
        case FieldType::WideString:
        case FieldType::Memo: {
            const QString text = value_.toString();
            return text.isEmpty() ? core::Variant::Null() : core::Variant(text);
        }
        default:
            // Unknown, Boolean and Blob kinds bind the value unchanged, except that an empty text
            // binds as Null.
            if (value_.isText() && value_.toString().isEmpty()) return core::Variant::Null();
            return value_;
        }
    } catch (const core::VariantError& e) {
        // A conversion failure is rethrown with the parameter's name and kind, as in "Parameter
        // 'ID' (Int64): " followed by the Variant's message.
        throw Error(QString("Parameter '%1' (%2): %3").arg(name_, fieldTypeName(type_), e.message()));
    }
}

// Parameters are set in turn, mostly in the same order each time: the search
// starts after the last one found and goes round (the names are distinct).
template <class Text>
Param* Params::find(Text name) {
    const std::size_t n = items_.size();
    std::size_t i = nextGuess_ < n ? nextGuess_ : 0;
    // Example: with A, B and C, and A just found, the guess is 1, so B is compared first. After C
    // is found the guess is 3, equal to n, and the next search starts at 0.
    for (std::size_t k = 0; k < n; ++k, ++i) {
        if (i == n) i = 0;
        if (sameName(items_[i].Name(), name)) {
            nextGuess_ = i + 1;
            return &items_[i];
        }
    }
    return nullptr;
}

Param* Params::FindParam(const QString& name) {
    return find(QStringView(name));
}

Param* Params::FindParam(const char* name) {
    // Fast path: the literal spelled exactly as the guessed parameter's name, advancing the guess
    // as find would.
    if (nextGuess_ < items_.size() && items_[nextGuess_].spelledAs(name)) return &items_[nextGuess_++];
    const std::optional<QLatin1StringView> ascii = asciiName(name);
    // An ASCII literal is compared without building a QString; any other literal is decoded as
    // UTF-8.
    return ascii ? find(*ascii) : find(QStringView(QString::fromUtf8(name)));
}

const Param* Params::FindParam(const QString& name) const {
    return const_cast<Params*>(this)->FindParam(name);
}

Param& Params::ParamByName(const QString& name, const QString& owner) {
    if (Param* p = FindParam(name)) return *p;
    throw Error(owner.isEmpty() ? QString("Parameter '%1' not found").arg(name)
                                : QString("%1: Parameter '%2' not found").arg(owner, name));
}

void Params::rebuild(const QString& sql) {
    std::vector<Param> next;
    for (const QString& name : parameterNames(sql)) {
        bool seen = false;
        for (const auto& p : next)
            if (sameName(p.Name(), name)) { seen = true; break; }
        if (seen) continue;
        // Lookups here still see the old list, since items_ is replaced only after the loop. A
        // name that remains keeps its value and kind, and a name repeated in the SQL is added
        // once.
        if (const Param* old = FindParam(name)) next.push_back(*old);
        else next.emplace_back(name);
    }
    items_ = std::move(next);
}

std::vector<Bind> Params::binds() const {
    std::vector<Bind> out;
    out.reserve(items_.size());
    // One bind per parameter, in order of first appearance. If a value cannot be bound, boundValue
    // throws and nothing is returned.
    for (const auto& p : items_) out.push_back({p.Name(), p.boundValue()});
    return out;
}

std::vector<QString> parameterNames(const QString& sql) {
    std::vector<QString> names;
    const int n = int(sql.size());
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$' || c == '#'; };
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // Quoted text is skipped, with a doubled quote standing for itself, so ':X' inside quotes
        // is not a parameter. An unclosed quote runs to the end.
        if (c == '\'' || c == '"') {
            ++i;
            while (i < n) {
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) { i += 2; continue; }
                    break;
                }
                ++i;
            }
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const int end = sql.indexOf("*/", i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == ':') {
            // "::" is skipped as a whole, and a ':' not followed by a name character yields
            // nothing. Example: "A = :ID AND B = :1" yields ID and 1.
            if (i + 1 < n && sql[i + 1] == ':') { i += 2; continue; }
            int j = i + 1;
            while (j < n && isNameChar(sql[j])) ++j;
            if (j > i + 1) names.push_back(sql.mid(i + 1, j - i - 1));
            i = j;
        } else {
            ++i;
        }
    }
    return names;
}

}  // namespace data

#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// JSON values in the exact text form the traceability service receives and
// the integration log stores: no blanks anywhere, members in the order first
// added, every character outside a small safe set written as \uXXXX, floating
// values as two-decimal strings. Replies of the service are read with Qt's
// reader; this reader exists for texts that must keep their member order.
class TJSONValue {
public:
    enum class Kind { Null, Boolean, Integer, Float, String, Object, Array };

    TJSONValue() = default;  // null
    TJSONValue(bool v) : kind_(Kind::Boolean), integer_(v ? 1 : 0) {}
    TJSONValue(int v) : kind_(Kind::Integer), integer_(v) {}
    TJSONValue(std::int64_t v) : kind_(Kind::Integer), integer_(v) {}
    TJSONValue(long long v) : kind_(Kind::Integer), integer_(v) {}
    TJSONValue(double v) : kind_(Kind::Float), float_(v) {}
    TJSONValue(const QString& v) : kind_(Kind::String), text_(v) {}
    TJSONValue(const char* v) : kind_(Kind::String), text_(QString::fromUtf8(v)) {}

    static TJSONValue Object();
    static TJSONValue Array();

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool asBoolean() const { return integer_ != 0; }
    std::int64_t asInteger() const { return integer_; }
    double asFloat() const { return float_; }
    const QString& asString() const { return text_; }

    // Object: adds the member last, or replaces the value of a key already
    // present where it stands.
    void put(const QString& key, TJSONValue value);
    int length() const;  // members of an object, items of an array
    const QString& key(int i) const;
    const TJSONValue& at(int i) const;
    const TJSONValue* find(const QString& key) const;  // nullptr when absent
    // Array: appends.
    void append(TJSONValue value);

    QString toString() const;

private:
    struct Member;
    Kind kind_ = Kind::Null;
    std::int64_t integer_ = 0;
    double float_ = 0;
    QString text_;
    std::shared_ptr<std::vector<Member>> items_;  // members, or items with empty keys
};

struct TJSONValue::Member {
    QString key;
    TJSONValue value;
};

// A string in the service's quoted form, quotes included.
QString JSONQuote(const QString& text);
// A floating value in the service's form: two decimals, "." and no grouping,
// e.g. 1234.5 gives 1234.50 (without the quotes that the writer adds).
QString JSONFloatText(double value);

// Reads a JSON text; raises core::Exception "JSON syntax error at position N: ..."
// on anything that is not one whole JSON value.
TJSONValue ParseJSON(const QString& text);

// The text as it stands but for what would give a secret away: the value of
// each member named in memberNames (in any letter case) becomes "***", and a
// string, number or literal that holds one of secrets is written again as a
// string with it as "***", so the text stays JSON. A text that is not one whole
// JSON value comes back unchanged.
QString JSONMaskSecrets(const QString& text, const QStringList& memberNames, const QStringList& secrets = {});

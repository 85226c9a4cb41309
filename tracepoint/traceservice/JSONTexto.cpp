/*
 * Builds, writes and reads JSON values in the service's compact form. TJSONValue holds scalars
 * inline, and members or items in a shared vector that put and append copy before changing it, so
 * copies of a value stay independent. toString walks the tree, quoting strings with JSONQuote and
 * floating values with JSONFloatText. A private recursive Reader parses text into the same values
 * and, when given a Masking, records text edits as it goes. ParseJSON uses the Reader without
 * masking, and JSONMaskSecrets splices the recorded edits into the original text.
 */
#include "tracepoint/traceservice/JSONTexto.h"

#include "platform/core/exception.h"

#include <cmath>
#include <cstdio>
#include <limits>

// The vector is created empty here, so an empty object has items_ set, unlike the default null
// value whose items_ stays empty.
TJSONValue TJSONValue::Object() {
    TJSONValue v;
    v.kind_ = Kind::Object;
    v.items_ = std::make_shared<std::vector<Member>>();
    return v;
}

// Same as Object: an empty array still owns a vector of its own, with every key left empty.
TJSONValue TJSONValue::Array() {
    TJSONValue v;
    v.kind_ = Kind::Array;
    v.items_ = std::make_shared<std::vector<Member>>();
    return v;
}

// The keys are searched in order, so a key put again keeps its first place. For example, put a=1,
// put b=2, put a=3 writes {"a":3,"b":2}.
void TJSONValue::put(const QString& key, TJSONValue value) {
    if (kind_ != Kind::Object) throw core::Exception("JSON value is not an object");
    // A copy of this value shares the same vector. The vector is cloned first, so the change never
    // shows through the other copy.
    if (items_.use_count() > 1) items_ = std::make_shared<std::vector<Member>>(*items_);
    for (auto& m : *items_) {
        if (m.key == key) {
            m.value = std::move(value);
            return;
        }
    }
    items_->push_back({key, std::move(value)});
}

// Items are stored as members with an empty key, so length, at and toString treat both kinds
// alike.
void TJSONValue::append(TJSONValue value) {
    if (kind_ != Kind::Array) throw core::Exception("JSON value is not an array");
    if (items_.use_count() > 1) items_ = std::make_shared<std::vector<Member>>(*items_);
    items_->push_back({QString(), std::move(value)});
}

// Scalars have no vector, so they report 0.
int TJSONValue::length() const { return items_ ? static_cast<int>(items_->size()) : 0; }
const QString& TJSONValue::key(int i) const { return items_->at(static_cast<size_t>(i)).key; }
const TJSONValue& TJSONValue::at(int i) const { return items_->at(static_cast<size_t>(i)).value; }

// The first match is the only one, because put never stores a key twice.
const TJSONValue* TJSONValue::find(const QString& key) const {
    if (kind_ != Kind::Object) return nullptr;
    for (const auto& m : *items_)
        if (m.key == key) return &m.value;
    return nullptr;
}

// Writes the value with no blanks anywhere, members in stored order. A boolean is read from
// integer_, which its constructor sets to 1 or 0.
QString TJSONValue::toString() const {
    switch (kind_) {
    case Kind::Null:
        return "null";
    case Kind::Boolean:
        return integer_ ? "true" : "false";
    case Kind::Integer:
        return QString::number(integer_);
    case Kind::Float:
        // Floating values go out as quoted text. For example, 1234.5 is written as "1234.50" with
        // the quotes.
        return '"' + JSONFloatText(float_) + '"';
    case Kind::String:
        return JSONQuote(text_);
    case Kind::Object: {
        QString out = "{";
        for (size_t i = 0; i < items_->size(); ++i) {
            if (i) out += ',';
            out += JSONQuote((*items_)[i].key) + ':' + (*items_)[i].value.toString();
        }
        return out + '}';
    }
    case Kind::Array: {
        QString out = "[";
        for (size_t i = 0; i < items_->size(); ++i) {
            if (i) out += ',';
            out += (*items_)[i].value.toString();
        }
        return out + ']';
    }
    }
    return {};
}

QString JSONQuote(const QString& text) {
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(text.size() + 2);
    out += '"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\b': out += "\\b"; continue;
        case '\t': out += "\\t"; continue;
        case '\n': out += "\\n"; continue;
        case '\f': out += "\\f"; continue;
        case '\r': out += "\\r"; continue;
        case '/': out += (i > 0 && text[i - 1] == '<') ? "\\/" : "/"; continue;
        default: break;
        }
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '@' || c == '!' || c == '$' || c == '\'' || c == '(' || c == ')' ||
                           c == '*' || c == '-' || c == '.' || c == '_';
        if (plain) {
            out += QChar(c);
        } else {
            out += "\\u";
            out += QChar(hex[(c >> 12) & 0xF]);
            out += QChar(hex[(c >> 8) & 0xF]);
            out += QChar(hex[(c >> 4) & 0xF]);
            out += QChar(hex[c & 0xF]);
        }
    }
    out += '"';
    return out;
}

// For example, 0.125 has eighths 1 (odd) and value*100 of 12.5, so it goes through std::round and
// gives 0.13. By contrast, 2.675 is not a multiple of 1/8, so it is printed from its binary value
// and gives 2.67. The buffer fits %.2f of any finite double.
QString JSONFloatText(double value) {
    if (!std::isfinite(value)) throw core::Exception("Invalid floating point value for JSON");
    char buf[400];
    // A value exactly halfway between two cents is a multiple of 1/8 (the only
    // such halves a double can hold); it rounds away from zero, as people do.
    // Everything else rounds to the nearest cent of its exact binary value.
    const double eighths = value * 8;
    if (std::fabs(value) < 1e15 && eighths == std::floor(eighths) && std::fmod(std::fabs(eighths), 2) == 1 &&
        std::fmod(std::fabs(value * 100), 1) == 0.5) {
        std::snprintf(buf, sizeof buf, "%.2f", std::round(value * 100) / 100);
    } else {
        std::snprintf(buf, sizeof buf, "%.2f", value);
    }
    QString text = QString::fromLatin1(buf);
    // A small negative value such as -0.004 prints as "-0.00" and is written as "0.00".
    if (text == "-0.00") text = "0.00";
    return text;
}

namespace {

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

// A string quoted with the fewest escapes JSON allows, as most writers do: a
// masked reply stays as readable as the service wrote it.
QString plainQuote(const QString& text) {
    QString out = "\"";
    for (const QChar c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c.unicode() < 0x20)
            out += QString::asprintf("\\u%04X", c.unicode());
        else
            out += c;
    }
    return out + '"';
}

// A single left-to-right pass over s_, with at_ as the current position. s_ is a reference, so the
// text must outlive the Reader. Without a Masking, the masking steps return at once.
class Reader {
public:
    // What JSONMaskSecrets asks of a reading: the edits it collects, in the
    // order of the text and never overlapping.
    struct Masking {
        struct Edit {
            qsizetype from, to;
            QString text;
        };
        const QStringList& names;
        const QStringList& secrets;
        std::vector<Edit> edits;
    };

    explicit Reader(const QString& text, Masking* masking = nullptr) : s_(text), masking_(masking) {}

    // One value, optionally surrounded by blanks; anything after it raises.
    TJSONValue document() {
        TJSONValue v = value();
        blanks();
        if (at_ != s_.size()) fail("unexpected text after the value");
        return v;
    }

private:
    // The position is reported 1-based: at_ 0 is reported as position 1.
    [[noreturn]] void fail(const char* what) const {
        throw core::Exception(QString("JSON syntax error at position %1: %2").arg(at_ + 1).arg(QString::fromLatin1(what)));
    }
    void blanks() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r')) ++at_;
    }
    // Skips blanks before it looks, so callers need not.
    bool take(QChar c) {
        blanks();
        if (at_ < s_.size() && s_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    void expect(QChar c, const char* what) {
        if (!take(c)) fail(what);
    }
    // Matches only at at_, without skipping blanks; value has already skipped them.
    bool word(const char* w) {
        const QString lit = QString::fromLatin1(w);
        if (s_.mid(at_, lit.size()) != lit) return false;
        at_ += lit.size();
        return true;
    }

    // Nesting deeper than 512 containers raises instead of recursing further. The first character
    // picks the branch: "-" or a digit gives a number, and anything else not listed raises.
    TJSONValue value() {
        if (++depth_ > 512) fail("nested too deeply");
        blanks();
        if (at_ >= s_.size()) fail("a value was expected");
        TJSONValue v;
        const qsizetype from = at_;
        const QChar c = s_[at_];
        if (c == '{') v = object();
        else if (c == '[') v = array();
        else if (c == '"') v = TJSONValue(string());
        else if (word("true")) v = TJSONValue(true);
        else if (word("false")) v = TJSONValue(false);
        else if (word("null")) v = TJSONValue();
        else if (c == '-' || c.isDigit()) v = number();
        else fail("a value was expected");
        // A container is never masked here as a whole, and a string has already been masked inside
        // string with its decoded text. Only a number or literal is checked, in its raw text; for
        // example, 12345 with secret "234" becomes "1***5".
        if (c != '{' && c != '[' && c != '"') maskSecretsIn(from, s_.mid(from, at_ - from));
        --depth_;
        return v;
    }

    // A string, number or literal holding a secret is written again as a
    // string with the secret as "***", so the text stays JSON.
    void maskSecretsIn(qsizetype from, QString plain) {
        // Each non-empty secret is replaced in turn. The edit spans from the value's start to at_,
        // its end, and replaces it with the quoted result.
        if (!masking_) return;
        bool held = false;
        for (const QString& secret : masking_->secrets) {
            if (!secret.isEmpty() && plain.contains(secret)) {
                plain.replace(secret, "***");
                held = true;
            }
        }
        if (held) masking_->edits.push_back({from, at_, plainQuote(plain)});
    }

    // A member named as secret has its whole value masked, whatever it holds.
    void maskMember(const QString& key, qsizetype from) {
        // Called after the value has been read, so edits already recorded inside it (from >= the
        // value's start) are dropped and replaced by one edit for the whole value. This keeps the
        // edits in text order and non-overlapping. The edit for the member's name starts earlier
        // and stays.
        if (!masking_) return;
        for (const QString& name : masking_->names) {
            if (key.compare(name, Qt::CaseInsensitive) != 0) continue;
            auto& edits = masking_->edits;
            while (!edits.empty() && edits.back().from >= from) edits.pop_back();
            edits.push_back({from, at_, QStringLiteral("\"***\"")});
            return;
        }
    }

    // Names go through string too, so a name holding a secret is rewritten as well. With a
    // duplicate name, put keeps the first position and the last value: {"a":1,"a":2} reads as
    // {"a":2}.
    TJSONValue object() {
        TJSONValue o = TJSONValue::Object();
        ++at_;
        if (take('}')) return o;
        do {
            blanks();
            if (at_ >= s_.size() || s_[at_] != '"') fail("a member name was expected");
            const QString key = string();
            expect(':', "':' was expected");
            blanks();
            const qsizetype from = at_;
            o.put(key, value());
            // at_ now stands just past the value, which gives the masking edit its end.
            maskMember(key, from);
        } while (take(','));
        expect('}', "'}' or ',' was expected");
        return o;
    }

    // "[]" returns an empty array; a trailing comma raises at the next value.
    TJSONValue array() {
        TJSONValue a = TJSONValue::Array();
        ++at_;
        if (take(']')) return a;
        do a.append(value());
        while (take(','));
        expect(']', "']' or ',' was expected");
        return a;
    }

    QString string() {
        QString out;
        const qsizetype from = at_++;
        for (;;) {
            if (at_ >= s_.size()) fail("unterminated string");
            const QChar c = s_[at_++];
            if (c == '"') {
                maskSecretsIn(from, out);
                return out;
            }
            if (c.unicode() < 0x20) fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= s_.size()) fail("unterminated string");
            const QChar e = s_[at_++];
            switch (e.unicode()) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                char16_t unit = 0;
                for (int k = 0; k < 4; ++k, ++at_) {
                    const int d = at_ < s_.size() ? hexDigit(s_[at_]) : -1;
                    if (d < 0) fail("bad \\u escape");
                    unit = static_cast<char16_t>(unit * 16 + d);
                }
                out += QChar(unit);
                break;
            }
            default:
                fail("bad escape");
            }
        }
    }

    // Follows JSON's number grammar. A fraction or exponent makes a Float, as does an integer
    // outside 64 bits: -12 gives Integer -12, 1e2 gives Float 100, and 99999999999999999999 fails
    // toLongLong and becomes a Float.
    TJSONValue number() {
        const qsizetype start = at_;
        if (s_[at_] == '-') ++at_;
        auto digits = [this] {
            const qsizetype from = at_;
            while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
            return at_ - from;
        };
        const qsizetype whole = at_;
        if (digits() == 0) fail("a digit was expected");
        // "01" and "-01" raise, while "0" and "0.5" pass.
        if (s_[whole] == '0' && at_ - whole > 1) fail("leading zero");
        bool fraction = false;
        if (at_ < s_.size() && s_[at_] == '.') {
            ++at_;
            fraction = true;
            if (digits() == 0) fail("a digit was expected");
        }
        if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
            ++at_;
            fraction = true;
            if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
            if (digits() == 0) fail("a digit was expected");
        }
        const QString text = s_.mid(start, at_ - start);
        if (!fraction) {
            bool ok = false;
            const qlonglong n = text.toLongLong(&ok);
            if (ok) return TJSONValue(static_cast<std::int64_t>(n));
        }
        return TJSONValue(text.toDouble());
    }

    const QString& s_;
    Masking* masking_;
    qsizetype at_ = 0;
    int depth_ = 0;
};

}  // namespace

// Parses without masking, so syntax errors reach the caller.
TJSONValue ParseJSON(const QString& text) { return Reader(text).document(); }

// A first pass only collects the edits. A text that does not parse comes back unchanged. Otherwise
// the unchanged stretches between edits are copied around each replacement. For example,
// {"senha":"x","n":1} with memberNames "SENHA" gives {"senha":"***","n":1}.
QString JSONMaskSecrets(const QString& text, const QStringList& memberNames, const QStringList& secrets) {
    Reader::Masking masking{memberNames, secrets, {}};
    try {
        Reader(text, &masking).document();
    } catch (const core::Exception&) {
        return text;
    }
    QString out;
    qsizetype copied = 0;
    for (const auto& edit : masking.edits) {
        out += QStringView(text).mid(copied, edit.from - copied);
        out += edit.text;
        copied = edit.to;
    }
    out += QStringView(text).mid(copied);
    return out;
}

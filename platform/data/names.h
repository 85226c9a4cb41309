#pragma once

// Field and parameter names are matched without regard to case many times per
// statement; names are nearly always ASCII, so that case is compared by hand and
// anything else goes to QString's case-blind comparison.

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <cstring>
#include <optional>

namespace data {

namespace detail {
inline char16_t foldAscii(char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c; }
}  // namespace detail

inline bool sameName(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;  // case folding keeps the length
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y) continue;
        if ((x | y) >= 0x80) return a.compare(b, Qt::CaseInsensitive) == 0;
        if (x != y && detail::foldAscii(x) != detail::foldAscii(y)) return false;
    }
    return true;
}

// `b` holds ASCII only (see asciiName).
inline bool sameName(QStringView a, QLatin1StringView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = static_cast<unsigned char>(b[i].toLatin1());
        if (x == y) continue;
        if (x >= 0x80) return a.compare(b, Qt::CaseInsensitive) == 0;  // the Kelvin sign folds to k
        if (x != y && detail::foldAscii(x) != detail::foldAscii(y)) return false;
    }
    return true;
}

// A name's bytes when it is all ASCII, empty otherwise: code mostly spells a
// literal name as the database returns it, and one byte comparison with this
// settles that case (see spelledAs).
inline QByteArray asciiBytes(const QString& name) {
    for (const QChar c : name)
        if (c.unicode() >= 0x80) return {};
    return name.toLatin1();
}

// Whether the literal `name` is exactly the name these bytes (from asciiBytes) hold.
inline bool spelledAs(const QByteArray& ascii, const char* name) {
    return !ascii.isEmpty() && std::strcmp(ascii.constData(), name) == 0;
}

// A literal name as it stands when it is ASCII (one pass for the check and the
// length); none otherwise, for the caller to make a QString of it.
inline std::optional<QLatin1StringView> asciiName(const char* s) {
    const char* p = s;
    for (; *p; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80) return std::nullopt;
    return QLatin1StringView(s, p - s);
}

}  // namespace data

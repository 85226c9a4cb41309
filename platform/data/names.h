#pragma once

// Field and parameter names are matched without regard to case many times per
// statement; names are nearly always ASCII, so that case is compared by hand and
// anything else goes to QString's case-blind comparison.

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

namespace data {

namespace detail {
inline char16_t foldAscii(char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c; }
}  // namespace detail

inline bool sameName(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;  // case folding keeps the length
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if ((x | y) >= 0x80) return a.compare(b, Qt::CaseInsensitive) == 0;
        if (x != y && detail::foldAscii(x) != detail::foldAscii(y)) return false;
    }
    return true;
}

// `b` holds ASCII only (see isAscii).
inline bool sameName(QStringView a, QLatin1StringView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = static_cast<unsigned char>(b[i].toLatin1());
        if (x >= 0x80) return a.compare(b, Qt::CaseInsensitive) == 0;  // the Kelvin sign folds to k
        if (x != y && detail::foldAscii(x) != detail::foldAscii(y)) return false;
    }
    return true;
}

inline bool isAscii(const char* s) {
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) >= 0x80) return false;
    return true;
}

}  // namespace data

#include "platform/core/codepage.h"

#include "platform/core/exception.h"

#include <QList>
#include <iconv.h>
#include <algorithm>
#include <cerrno>

namespace core {

namespace {
// One conversion through iconv; a character the target lacks becomes `fallback`
// (in the source's own encoding) and the conversion goes on.
QByteArray convert(const char* to, const char* from, const QByteArray& in, const QByteArray& fallback, int unitSize) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw Exception(QString("Code page %1 is not available").arg(to));
    QByteArray out;
    QByteArray buffer(4096, '\0');
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = static_cast<size_t>(buffer.size());
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer.constData(), buffer.size() - static_cast<int>(outLeft));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // unmappable or invalid: skip one unit of the source, write the stand-in
            out.append(fallback);
            const size_t skip = std::min<size_t>(static_cast<size_t>(unitSize), inLeft);
            inPtr += skip;
            inLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}
}  // namespace

QByteArray toAnsi(const QString& text) {
    // UTF-32 keeps one unit per character, so a refused character is skipped whole.
    const QList<uint> ucs4 = text.toUcs4();
    const QByteArray in(reinterpret_cast<const char*>(ucs4.constData()), ucs4.size() * 4);
    return convert("WINDOWS-1252", "UTF-32LE", in, "?", 4);
}

QString fromAnsi(const QByteArray& bytes) {
    // The five bytes Windows-1252 leaves undefined become "?".
    const QByteArray utf8 = convert("UTF-8", "WINDOWS-1252", bytes, "?", 1);
    return QString::fromUtf8(utf8);
}

}  // namespace core

#include "tracepoint/traceservice/FMXUtils.h"

#include "platform/core/exception.h"

namespace {
// A pair that is not hexadecimal raises the platform's conversion error.
int hexValue(const QString& digits) {
    bool ok = !digits.isEmpty();
    for (const QChar c : digits)
        ok = ok && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'));
    if (!ok) throw core::Exception(QString("'%1' não é um número inteiro válido").arg(digits));
    return digits.toInt(nullptr, 16);
}
}  // namespace

QString TFMXUtils::StringToHex(const QString& S) {
    QString out;
    for (const QChar c : S) out += QString::number(c.unicode(), 16).toUpper().rightJustified(2, '0');
    return out;
}

QString TFMXUtils::HexToString(const QString& H) {
    QString text;
    for (qsizetype i = 0; i + 1 < H.size(); i += 2) text += QChar(hexValue(H.mid(i, 2)));
    return text.mid(1).left(100);
}

QString TFMXUtils::ReplaceHexToString(const QString& H) {
    QString text = H;
    for (qsizetype at = text.indexOf("\\u"); at >= 0; at = text.indexOf("\\u")) {
        const QString escape = text.mid(at, 6);
        const QString digits = escape.mid(2);
        QString decoded;
        if (digits.size() == 4) {
            // one UTF-16 code unit; the pair-wise reading would turn U+20AC into U+00AC
            decoded = QChar(static_cast<char16_t>(hexValue(digits)));
        } else {
            decoded = HexToString(digits);
        }
        text.replace(escape, decoded);
    }
    return text;
}

QString TFMXUtils::ReplaceCommaText(const QString& ALista) {
    QString out = ALista;
    out.remove('"');
    return out;
}

QString TFMXUtils::RemoveAcento(const QString& AInputString) {
    // a letter with marks decomposes into the base letter and its marks
    QString out;
    for (const QChar c : AInputString.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        out += c.unicode() < 0x80 ? c : QChar('?');
    }
    return out;
}

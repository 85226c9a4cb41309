#pragma once

#include <QString>

// Small text conversions of the service client.
class TFMXUtils {
public:
    // Each character's code in upper-case hexadecimal, at least two digits.
    static QString StringToHex(const QString& S);
    // Pairs of hexadecimal digits as characters 0 to 255 (an odd last digit is
    // ignored), without the first character, cut to 100 characters: "0041" gives "A".
    static QString HexToString(const QString& H);
    // Every "\uXXXX" escape in H decoded.
    static QString ReplaceHexToString(const QString& H);
    // ALista without double quotes.
    static QString ReplaceCommaText(const QString& ALista);
    // Accented letters without their accents; other characters outside
    // 7-bit ASCII become "?".
    static QString RemoveAcento(const QString& AInputString);
};

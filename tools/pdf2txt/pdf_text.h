#pragma once

#include <QString>
#include <QStringList>

namespace pdf2txt {

// The text of the PDF's pages one after another, each page laid out by
// layoutPage. Raises core::Exception with what is wrong with the file: it
// cannot be read, is no PDF, is protected by a password, or holds no text.
QStringList pdfTextLines(const QString& pdfPath);

// Writes the lines in the system's ANSI code page, each ended by CR LF. The
// file appears whole or not at all; a failure raises core::Exception.
void writeTextFile(const QString& textPath, const QStringList& lines);

}  // namespace pdf2txt

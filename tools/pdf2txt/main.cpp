// Pdf2Txt.exe PDF TXT S: writes the text of the PDF to TXT, each line's
// characters in the columns their glyphs hold on the page, for the pre-summary
// import that cuts its fields at fixed positions.
#include "platform/core/exception.h"
#include "tools/pdf2txt/pdf_text.h"

#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <exception>

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

void complain(const QString& message) { std::fprintf(stderr, "Pdf2Txt: %s\n", message.toLocal8Bit().constData()); }

int convert(const QString& pdfPath, const QString& textPath) {
    const QFileInfo pdf(pdfPath), text(textPath);
    if (pdf.exists() && text.exists() && pdf.canonicalFilePath() == text.canonicalFilePath()) {
        complain(textPath + ": the text file would overwrite the PDF");
        return kFailed;
    }
    pdf2txt::writeTextFile(textPath, pdf2txt::pdfTextLines(pdfPath));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || QString::fromLocal8Bit(argv[3]).compare("S", Qt::CaseInsensitive) != 0) {
        std::fprintf(stderr, "usage: Pdf2Txt.exe PDF TXT S\n");
        return kUsage;
    }
    try {
        return convert(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    } catch (const core::Exception& e) {
        complain(e.message());
    } catch (const std::exception& e) {
        complain(QString::fromLocal8Bit(e.what()));
    }
    return kFailed;
}

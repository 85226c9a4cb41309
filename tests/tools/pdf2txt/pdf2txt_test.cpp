/*
 * Runs the Pdf2Txt program at PDF2TXT as a separate process and checks the bytes of the text file
 * it writes. Input PDFs are either painted with QPdfWriter in DejaVu Sans Mono or assembled by
 * hand with an unembedded Courier. Outcome carries the exit code, whether the process crashed and
 * its standard error. The tests expect exit code 0 with empty standard error on success, 1 with a
 * "Pdf2Txt: " message and no text file on bad input, and 2 with a usage line on wrong arguments.
 * Successful output uses CRLF line ends in a single-byte code page.
 */
#include "support/temp_dir.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using testsupport::TempDir;

// One string drawn at x and baseline in points, 9-point regular by default.
struct Text {
    double x;
    double baseline;
    QString text;
    double size = 9;
    bool bold = false;
};
using Page = std::vector<Text>;

QString monoFamily() {
    // Static, so the font file is registered once per process. value(0) yields an empty family if
    // the file could not be added, which writePdf asserts against.
    static const QString family = QFontDatabase::applicationFontFamilies(
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf")).value(0);
    return family;
}

// A PDF as a report would print it, in points, in DejaVu Sans Mono.
void writePdf(const QString& path, const std::vector<Page>& pages) {
    ASSERT_FALSE(monoFamily().isEmpty()) << "fonts-dejavu-core is missing";
    QPdfWriter writer(path);
    // At 72 dots per inch one painter unit is one point, so Text coordinates are PDF points.
    writer.setResolution(72);
    QPainter painter(&writer);
    for (size_t i = 0; i < pages.size(); ++i) {
        // A new page comes before every page but the first, so the file has no leading blank page.
        if (i > 0) writer.newPage();
        for (const Text& t : pages[i]) {
            QFont font(monoFamily());
            font.setPointSizeF(t.size);
            font.setBold(t.bold);
            painter.setFont(font);
            painter.drawText(QPointF(t.x, t.baseline), t.text);
        }
    }
}

// A page of lines at the left margin, one every 12 points.
Page linesPage(const QStringList& lines) {
    Page page;
    // Baselines fall at 60, 72, 84 and so on, all at x 40.
    for (qsizetype i = 0; i < lines.size(); ++i) page.push_back({40, 60 + 12.0 * i, lines[i]});
    return page;
}

struct Outcome {
    int exitCode = -1;
    bool crashed = true;
    QString err;
};

Outcome convert(const QStringList& args) {
    QProcess p;
    // Waits up to 60 seconds. A timeout fails the test but still returns whatever exit code and
    // status QProcess then reports.
    p.start(PDF2TXT, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.exitStatus() != QProcess::NormalExit, QString::fromLocal8Bit(p.readAllStandardError())};
}

QByteArray read(const QString& path) {
    QFile f(path);
    // A missing or unreadable file reads as empty bytes, so comparisons fail instead of throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// DIA number at positions 1-15, age 18-19, sex 24, birth date 28-35, 48 in all
const QStringList kDiaLines{
    "123456789012345  24    M   01/02/23  ABCDEFGHIJK",
    "000000000000077   7    F   15/11/24  X         Y",
    "987654321098765  36    M   29/02/20  ----------Z",
};

TEST(Pdf2Txt, PreSummaryKeepsItsFixedColumns) {
    TempDir dir;
    const QString pdf = dir.file("pre.pdf"), txt = dir.file("pre.txt");
    Page page{
        {40, 40, QString::fromUtf8("PRÉ-SUMÁRIO DE ABATE"), 14, true},
        {40, 70, QString::fromUtf8("Fornecedor: Fazenda São João       Página 1")},
        {40, 90, "DIA            Idade Sexo Nascimento"},
    };
    // The DIA lines sit at baselines 110, 122 and 134, one per text line.
    for (qsizetype i = 0; i < kDiaLines.size(); ++i) page.push_back({40, 110 + 12.0 * i, kDiaLines[i]});
    // Indented by three mono pitches, so the output line begins with three blanks.
    page.push_back({40 + 3 * 5.406, 160, "Total de animais: 3"});
    // The euro sign and the Omega check the code-page conversion. A character the code page cannot
    // hold comes out as '?'.
    page.push_back({40, 172, QString::fromUtf8("Frete 12,50 € (Ω fora da página de código)")});
    writePdf(pdf, {page});

    const Outcome run = convert({pdf, txt, "S"});
    ASSERT_FALSE(run.crashed);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "");

    // clang-format off
    const QByteArray expected = QByteArray("PR\xC9-SUM\xC1RIO DE ABATE\r\n")
                                + "Fornecedor: Fazenda S\xE3o Jo\xE3o       P\xE1gina 1\r\n"
                                + "DIA            Idade Sexo Nascimento\r\n"
                                + kDiaLines.join("\r\n").toLatin1() + "\r\n"
                                + "   Total de animais: 3\r\n"
                                + "Frete 12,50 \x80 (? fora da p\xE1gina de c\xF3" "digo)\r\n";
    // clang-format on
    EXPECT_EQ(read(txt), expected);

    // the import's fields, cut from the lines as written
    const QStringList lines = QString::fromLatin1(read(txt)).split("\r\n");
    ASSERT_GE(lines.size(), 6);
    // mid is zero-based. The comment's positions 18-19 for age are mid(17, 2), and the birth date
    // at 28-35 is mid(27, 8).
    EXPECT_EQ(lines[3].mid(0, 15), "123456789012345");
    EXPECT_EQ(lines[3].mid(17, 2), "24");
    EXPECT_EQ(lines[3].mid(23, 1), "M");
    EXPECT_EQ(lines[3].mid(27, 8), "01/02/23");
    // A one-digit age is right-aligned, so the field includes its leading blank.
    EXPECT_EQ(lines[4].mid(17, 2), " 7");
    EXPECT_EQ(lines[5].mid(27, 8), "29/02/20");
}

TEST(Pdf2Txt, PagesFollowOneAnother) {
    TempDir dir;
    const QString pdf = dir.file("two.pdf"), txt = dir.file("two.txt");
    writePdf(pdf, {linesPage({"Pagina 1", kDiaLines[0], kDiaLines[1]}), linesPage({"Pagina 2", kDiaLines[2]})});
    const Outcome run = convert({pdf, txt, "S"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList expected{"Pagina 1", kDiaLines[0], kDiaLines[1], "Pagina 2", kDiaLines[2]};
    EXPECT_EQ(read(txt), (expected.join("\r\n") + "\r\n").toLatin1());
}

// A PDF written by hand: the objects numbered from 1, the first the catalogue,
// with a cross-reference table and `trailer` added to the trailer dictionary.
QByteArray rawPdf(const std::vector<QByteArray>& objects, const QByteArray& trailer = {}) {
    QByteArray pdf = "%PDF-1.4\n";
    // Object 0 is the free head entry, so there is one entry more than there are objects.
    QByteArray xref = "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t i = 0; i < objects.size(); ++i) {
        // Each offset is taken before the object is appended, so it points at the object's "N 0
        // obj" line, written as the ten-digit field the table format requires.
        xref += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // startxref must hold the byte offset of the "xref" keyword, which is the PDF's size before
    // the table is appended.
    const QByteArray start = QByteArray::number(pdf.size());
    return pdf + xref + "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R " + trailer
           + " >>\nstartxref\n" + start + "\n%%EOF\n";
}

// One A4 page of `content` with the standard Courier as /F1, which no file embeds.
QByteArray courierPdf(const QByteArray& content) {
    // /Length is the stream's exact byte count. Catalogue, page tree, page, content and font are
    // objects 1 to 5, matching the references inside them.
    return rawPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
                   " /Resources << /Font << /F1 5 0 R >> >> >>",
                   "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
                   "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>"});
}

// A PDF whose security handler takes a password other than the empty one.
QByteArray passwordProtectedPdf() {
    // Both halves of /ID are the same string. The handler dictionary becomes object 4, which the
    // trailer names as /Encrypt.
    const QByteArray id = "<" + QByteArray(32, '3') + ">";
    return rawPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
                   "<< /Filter /Standard /V 1 /R 2 /O <" + QByteArray(64, '1') + "> /U <" + QByteArray(64, '2')
                       + "> /P -4 >>"},
                  "/Encrypt 4 0 R /ID [" + id + " " + id + "]");
}

TEST(Pdf2Txt, FieldsPlacedOneByOneInAStandardFont) {
    // as report generators write it: each field its own text object, in any
    // order; Courier 10 has a pitch of 6 points, the line starts at x 80
    const QByteArray content =
        "BT /F1 10 Tf 1 0 0 1 242 700 Tm (01/02/23) Tj ET\n"
        "BT /F1 10 Tf 1 0 0 1 80 700 Tm (123456789012345) Tj ET\n"
        "BT /F1 10 Tf 1 0 0 1 182 700 Tm (24) Tj ET\n"
        "BT /F1 10 Tf 1 0 0 1 218 700 Tm (M) Tj ET\n"
        "BT /F1 10 Tf 1 0 0 1 302 700 Tm (ABCDEFGHIJK) Tj ET\n"
        "BT /F1 12 Tf 1 0 0 1 80 730 Tm (Pr\xe9-Sum\xe1rio) Tj ET\n"
        // bold faked by printing twice, a little apart
        "BT /F1 10 Tf 1 0 0 1 80 680 Tm (TOTAL 1) Tj ET\n"
        "BT /F1 10 Tf 1 0 0 1 80.4 680 Tm (TOTAL 1) Tj ET\n"
        // blanks made by moving the pen, one and two columns
        "BT /F1 10 Tf 1 0 0 1 80 660 Tm [(AB) -600 (CD) -1200 (EF)] TJ ET\n"
        // printed up the left edge: neither a row of its own nor a margin for the others
        "BT /F1 8 Tf 0 1 -1 0 30 500 Tm (Emitido em 01/02/2024) Tj ET\n";
    TempDir dir;
    const QString pdf = dir.write("fields.pdf", courierPdf(content)), txt = dir.file("fields.txt");
    const Outcome run = convert({pdf, txt, "S"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Courier 10 has a 6-point pitch, so x 182 gives (182 - 80) / 6 = 17, x 218 gives 23, x 242
    // gives 27 and x 302 gives 37, rebuilding kDiaLines[0]. The double print, 0.4 points apart,
    // appears once. TJ offsets of -600 and -1200 are 6 and 12 points, giving one and two blanks.
    // The rotated note adds no line and moves no column.
    EXPECT_EQ(read(txt), QByteArray("Pr\xe9-Sum\xe1rio\r\n") + kDiaLines[0].toLatin1() + "\r\n"
                             + "TOTAL 1\r\n"
                             + "AB CD  EF\r\n");
}

TEST(Pdf2Txt, BadInputEndsWithAMessageAndNoTextFile) {
    TempDir dir;
    const QString good = dir.file("good.pdf");
    writePdf(good, {linesPage({kDiaLines[0]})});
    const QByteArray goodBytes = read(good);

    const QString noText = dir.file("blank.pdf");
    {
        QPdfWriter writer(noText);
        QPainter painter(&writer);
        // Only a rectangle is drawn, so the file is a valid PDF with no text.
        painter.drawRect(100, 100, 2000, 1000);  // a scanned page has pictures, no text
    }
    dir.write("protected.pdf", passwordProtectedPdf());
    dir.write("garbage.pdf", "%PDF-1.4\nnothing of a PDF here\n%%EOF\n");
    dir.write("half.pdf", goodBytes.left(goodBytes.size() / 2));
    dir.write("empty.pdf", "");
    dir.write("letter.pdf", "Dear supplier,\nplease find the list attached.\n");
    // An empty regular file, so "a file/good.txt" cannot be created beneath it.
    dir.write("a file", "");

    struct Case {
        const char* name;
        QString pdf;
        QString txt;
        QString message;
    };
    const Case cases[] = {
        {"missing file", dir.file("absent.pdf"), dir.file("absent.txt"), "absent.pdf: No such file"},
        {"a folder", dir.path(), dir.file("folder.txt"), "is a directory"},
        {"empty file", dir.file("empty.pdf"), dir.file("empty.txt"), "not a PDF"},
        {"text, not a PDF", dir.file("letter.pdf"), dir.file("letter.txt"), "not a PDF"},
        {"damaged PDF", dir.file("garbage.pdf"), dir.file("garbage.txt"), "not a PDF"},
        {"PDF cut in half", dir.file("half.pdf"), dir.file("half.txt"), "half.pdf:"},
        {"password-protected PDF", dir.file("protected.pdf"), dir.file("protected.txt"), "protected by a password"},
        {"PDF without text", noText, dir.file("blank.txt"), "holds no text"},
        {"text path in a missing folder", good, dir.file("no such folder/good.txt"), "good.txt:"},
        {"text path below a file", good, dir.file("a file/good.txt"), "good.txt:"},
        {"text path is a folder", good, dir.path(), dir.path() + ":"},
        {"text path is the PDF", good, good, "would overwrite the PDF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = convert({c.pdf, c.txt, "S"});
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.startsWith("Pdf2Txt: ") && run.err.contains(c.message)) << run.err.toStdString();
        // Those two paths exist before the run, so checking that they are absent would be
        // meaningless.
        if (c.txt != good && c.txt != dir.path()) {
            EXPECT_FALSE(QFileInfo::exists(c.txt));
        }
    }
    // The good PDF must survive unchanged, including the case where it was also named as the text
    // path.
    EXPECT_EQ(read(good), goodBytes);
}

TEST(Pdf2Txt, ArgumentsOtherThanPdfTextAndSAreRefused) {
    TempDir dir;
    const QString pdf = dir.file("a.pdf");
    writePdf(pdf, {linesPage({"A"})});
    // Covers no arguments, one, two, a wrong third, and a fourth extra one.
    const QStringList cases[] = {{}, {pdf}, {pdf, dir.file("a.txt")}, {pdf, dir.file("a.txt"), "X"},
                                 {pdf, dir.file("a.txt"), "S", "S"}};
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Outcome run = convert(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith("usage: Pdf2Txt.exe PDF TXT S"));
        EXPECT_FALSE(QFileInfo::exists(dir.file("a.txt")));
    }
    // The third argument is accepted in lower case too.
    EXPECT_EQ(convert({pdf, dir.file("a.txt"), "s"}).exitCode, 0);
}

TEST(Pdf2Txt, ReplacesAnEarlierTextFile) {
    TempDir dir;
    // The older file is longer than the new text, so an exact match shows it was replaced as a
    // whole rather than written over in place.
    const QString pdf = dir.file("a.pdf"), txt = dir.write("a.txt", "an older, longer text\r\nof two lines\r\n");
    writePdf(pdf, {linesPage({kDiaLines[0]})});
    ASSERT_EQ(convert({pdf, txt, "S"}).exitCode, 0);
    EXPECT_EQ(read(txt), kDiaLines[0].toLatin1() + "\r\n");
}

TEST(Pdf2Txt, ProgramAndMarkerLieBesideTheHost) {
    // Pdf2Txt.exe lives in the host's directory, beside PDFtext.dll and the zelta-host executable.
    EXPECT_EQ(QFileInfo(PDF2TXT).absolutePath(), QFileInfo(ZELTA_HOST_DIR).absoluteFilePath());
    EXPECT_EQ(QFileInfo(PDF2TXT).fileName(), "Pdf2Txt.exe");
    EXPECT_TRUE(QFileInfo(ZELTA_HOST_DIR "/PDFtext.dll").isFile());
    EXPECT_TRUE(QFileInfo(ZELTA_HOST_DIR "/zelta-host").isExecutable());
}

}  // namespace

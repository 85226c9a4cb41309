/*
 * Renders the fixture's grouped report to a PDF and reads it back with the pdfinfo and pdftotext
 * tools, checking the page count, the title, the landscape page size and each page's text. A
 * second test checks that writing to a path that cannot be created raises core::Exception.
 */
#include "platform/core/exception.h"
#include "platform/report/document.h"
#include "tests/platform/report/report_fixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Failures are recorded with EXPECT, so the caller still gets whatever output there was.
QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(ReportPdf, ReadBackHoldsTitleCountsUserAndPageNumbers) {
    reporttest::Fixture f;
    reporttest::addThreePermits(f);
    reporttest::GroupedReport grouped(f.dias());
    grouped.report.PageOrientation = report::Orientation::Landscape;
    const QString pdf = f.dir.file("dias.pdf");
    report::writePdf(grouped.report.Generate(), pdf);

    // "-f 1 -l 3" makes pdfinfo also print a size line for each of pages 1 to 3; 842 x 595 pts is
    // A4 turned landscape.
    const QString info = run("pdfinfo", {"-f", "1", "-l", "3", pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Relação de teste"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Page\\s+3 size:\\s+842 x 595 pts"))) << info.toStdString();

    // pdftotext ends each page with a form feed, so splitting on it gives one string per page.
    const QStringList pages = run("pdftotext", {"-layout", pdf, "-"}).split('\f');
    const struct {
        const char* gta;
        const char* total;
        const char* page;
    } expected[] = {{"GTA-10", "Total de DIAs: 2", "Página 1 de 3"},
                    {"GTA-20", "Total de DIAs: 3", "Página 2 de 3"},
                    {"GTA-30", "Total de DIAs: 1", "Página 3 de 3"}};
    // Pages follow the permits because each group starts a new page: GTA-10 holds 2 DIAs, GTA-20
    // holds 3 and GTA-30 holds 1.
    ASSERT_GE(pages.size(), 3);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        const QString text = pages[p].simplified();
        EXPECT_TRUE(text.contains("Relação de DIA's")) << text.toStdString();
        EXPECT_TRUE(text.contains(QString("Número GTA: ") + expected[p].gta)) << text.toStdString();
        EXPECT_TRUE(text.contains(expected[p].total)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString("Bravolde Software OPERADOR"))) << text.toStdString();
        EXPECT_TRUE(text.contains(expected[p].page)) << text.toStdString();
    }
    // the long motive is printed whole, over several lines
    EXPECT_EQ(pages[1].count("comprido"), 12);
}

TEST(ReportPdf, AFileThatCannotBeWrittenRaises) {
    // A one-page portrait document with no items.
    report::Document doc{"x", {report::Page{report::paperSize(report::Orientation::Portrait), {}, {}}}};
    EXPECT_THROW(report::writePdf(doc, "/nonexistent/folder/x.pdf"), core::Exception);
}

}  // namespace

/*
 * Tests report::PrintWithDialog with ui::ScriptedDialogs answering the print dialog. Each scripted
 * choice prints to a PDF file, which pdftotext reads back to show which pages came out and in what
 * order. `printDialogs` records the page count passed to each dialog shown. The last test instead
 * drives the station's real QPrintDialog: a timer finds it as the active modal widget, checks its
 * options and rejects it.
 */
#include "platform/core/exception.h"
#include "platform/report/printing.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Four pages, each saying which it is.
report::Document fourPages() {
    // Each page holds only its own number text, so the read-back reveals page order and copies
    // directly.
    report::Document doc{"Quatro páginas", {}};
    for (int n = 1; n <= 4; ++n) {
        report::Page page{report::paperSize(report::Orientation::Portrait), report::Orientation::Portrait, {}};
        report::PageItem text;
        text.name = "numero";
        text.rect = QRectF(report::mm(20), report::mm(20), report::mm(100), report::mm(10));
        text.text = QString("Página %1").arg(n);
        text.font = QFont("DejaVu Sans", 12);
        page.items.push_back(text);
        doc.pages.push_back(page);
    }
    return doc;
}

// The text of each page of a PDF file, in order.
QStringList pagesOf(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split('\f');
    // pdftotext ends its output with a form feed after the last page, leaving a blank trailing
    // piece that is dropped here.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    for (QString& page : pages) page = page.simplified();
    return pages;
}

TEST(PrintWithDialog, PrintsThePagesAndCopiesChosenInTheDialog) {
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        int fromPage, toPage, copies;
        bool collate, lastPageFirst;
        QStringList pages;
    };
    // A range of 0 to 0 prints every page. Collated copies repeat the whole range, uncollated
    // copies repeat each page in turn, and lastPageFirst reverses the order.
    const Case cases[] = {
        {"every page", 0, 0, 1, true, false, {"Página 1", "Página 2", "Página 3", "Página 4"}},
        {"a range", 2, 3, 1, true, false, {"Página 2", "Página 3"}},
        {"one page", 4, 4, 1, true, false, {"Página 4"}},
        {"collated copies", 2, 3, 2, true, false, {"Página 2", "Página 3", "Página 2", "Página 3"}},
        {"copies not collated", 2, 3, 2, false, false, {"Página 2", "Página 2", "Página 3", "Página 3"}},
        {"last page first", 1, 3, 1, true, true, {"Página 3", "Página 2", "Página 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scripted dialog for each case, so printDialogs holds only this case's dialog.
        ui::ScriptedDialogs dialogs;
        ui::ScriptedDialogs::PrintChoice choice;
        choice.outputFile = dir.file(QString(c.name).replace(' ', '_') + ".pdf");
        choice.fromPage = c.fromPage;
        choice.toPage = c.toPage;
        choice.copies = c.copies;
        choice.collate = c.collate;
        choice.lastPageFirst = c.lastPageFirst;
        dialogs.printChoices.push_back(choice);
        report::PrintWithDialog(fourPages());
        // 4 is the page count of fourPages().
        EXPECT_EQ(dialogs.printDialogs, std::vector<int>{4});
        EXPECT_EQ(pagesOf(choice.outputFile), c.pages);
    }
}

TEST(PrintWithDialog, ACancelledDialogPrintsNothing) {
    testsupport::TempDir dir;
    // Records default-printer jobs, so the test can show a cancelled dialog does not fall back to
    // the default printer.
    report::RecordingSpooler defaultPrinter;
    ui::ScriptedDialogs dialogs;
    ui::ScriptedDialogs::PrintChoice cancelled;
    cancelled.cancel = true;
    cancelled.outputFile = dir.file("x.pdf");
    dialogs.printChoices.push_back(cancelled);
    report::PrintWithDialog(fourPages());
    // No scripted choice is left for this call.
    report::PrintWithDialog(fourPages());  // closed without a choice
    EXPECT_EQ(dialogs.printDialogs, (std::vector<int>{4, 4}));
    EXPECT_FALSE(QFile::exists(dir.file("x.pdf")));
    EXPECT_TRUE(defaultPrinter.jobs.empty());
}

TEST(PrintWithDialog, AFileThatCannotBeWrittenRaises) {
    ui::ScriptedDialogs dialogs;
    ui::ScriptedDialogs::PrintChoice unwritable;
    unwritable.outputFile = "/nonexistent/folder/x.pdf";
    dialogs.printChoices.push_back(unwritable);
    EXPECT_THROW(report::PrintWithDialog(fourPages()), core::Exception);
}

// The station's own dialog offers a file in place of a printer, the copies and
// the page range over the document's pages; with no printer installed it
// starts on the file.
TEST(PrintWithDialog, TheStationsDialogOffersFilePagesAndCopies) {
    QPrinter printer(QPrinter::HighResolution);
    bool seen = false;
    // PrintDialog runs a modal loop; the timer fires inside it every 20 ms until the dialog
    // appears, checks it and rejects it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!box) return;
        seen = true;
        EXPECT_TRUE(box->testOption(QAbstractPrintDialog::PrintToFile));
        EXPECT_TRUE(box->testOption(QAbstractPrintDialog::PrintPageRange));
        EXPECT_TRUE(box->testOption(QAbstractPrintDialog::PrintCollateCopies));
        EXPECT_EQ(box->minPage(), 1);
        EXPECT_EQ(box->maxPage(), 4);
        // Only when no printer is installed must the printer already be set to PDF output.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
        }
        box->reject();
    });
    poll.start(20);
    // A rejected dialog returns false, and `seen` proves the checks above actually ran.
    EXPECT_FALSE(ui::Dialogs().PrintDialog(printer, 4));
    EXPECT_TRUE(seen);
}

}  // namespace

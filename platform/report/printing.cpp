/*
 * Sends generated documents to printers. PrintWithDialog lets the user pick a printer or file, a
 * range, an order and copies, expands those choices into a list of page numbers and hands it to
 * paintPages. spooler() returns the installed Spooler, or else a static DefaultPrinterSpooler.
 * RecordingSpooler installs itself through SetSpooler for as long as it lives and puts the
 * previous spooler back on destruction.
 */
#include "platform/report/printing.h"

#include "platform/core/exception.h"
#include "platform/ui/dialogs.h"

#include <QPageRanges>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

namespace report {

namespace {
// Shared by the whole process; nullptr means the default printer.
Spooler* installed = nullptr;

// The page numbers of one job: the chosen range in the chosen order, and each
// copy that the printer does not make itself (a PDF file makes none).
std::vector<int> chosenPages(const QPrinter& printer, int pageCount) {
    const QPageRanges ranges = printer.pageRanges();
    // A range counts only when the dialog chose PageRange and gave pages; otherwise every page
    // goes.
    const bool ranged = printer.printRange() == QPrinter::PageRange && !ranges.isEmpty();
    std::vector<int> pages;
    for (int n = 1; n <= pageCount; ++n)
        if (!ranged || ranges.contains(n)) pages.push_back(n);
    if (printer.pageOrder() == QPrinter::LastPageFirst) std::reverse(pages.begin(), pages.end());

    // A printer that makes its own copies gets each page once, or it would multiply the copies a
    // second time.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    std::vector<int> job;
    // With pages 1,2 and two copies, collated gives 1,2,1,2 and uncollated gives 1,1,2,2.
    if (printer.collateCopies()) {
        for (int c = 0; c < copies; ++c) job.insert(job.end(), pages.begin(), pages.end());
    } else {
        for (int n : pages) job.insert(job.end(), std::size_t(copies), n);
    }
    return job;
}
}  // namespace

void DefaultPrinterSpooler::Print(const Document& document) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) throw core::Exception("Não há impressora padrão instalada.");
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(document.title);
    // Full page puts the painter's origin at the paper's corner, matching the page coordinates.
    printer.setFullPage(true);  // the pages carry their own margins
    paintDocument(document, printer);
}

void PrintWithDialog(const Document& document) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document.title);
    printer.setFullPage(true);
    const int pageCount = int(document.pages.size());
    if (!ui::dialogs().PrintDialog(printer, pageCount)) return;
    paintPages(document, chosenPages(printer, pageCount), printer);
}

Spooler& spooler() {
    static DefaultPrinterSpooler defaultPrinter;
    return installed ? *installed : defaultPrinter;
}

Spooler* SetSpooler(Spooler* spooler) {
    Spooler* previous = installed;
    installed = spooler;
    return previous;
}

// Recorders nest only if destroyed in reverse order of creation, each restoring the one it
// replaced.
RecordingSpooler::RecordingSpooler() : previous_(SetSpooler(this)) {}

RecordingSpooler::~RecordingSpooler() {
    SetSpooler(previous_);
}

}  // namespace report

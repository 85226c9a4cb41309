#include "platform/report/printing.h"

#include "platform/core/exception.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace report {

namespace {
Spooler* installed = nullptr;
}

void DefaultPrinterSpooler::Print(const Document& document) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) throw core::Exception("Não há impressora padrão instalada.");
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(document.title);
    printer.setFullPage(true);  // the pages carry their own margins
    paintDocument(document, printer);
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

RecordingSpooler::RecordingSpooler() : previous_(SetSpooler(this)) {}

RecordingSpooler::~RecordingSpooler() {
    SetSpooler(previous_);
}

}  // namespace report

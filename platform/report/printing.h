#pragma once

// Printing a generated report: as the user chooses in the print dialog (a
// printer or a PDF file, copies, pages), or, where a screen prints straight
// away, through one spooler: the station's default printer (through CUPS)
// unless a test installed a recorder.

#include "platform/report/document.h"

#include <vector>

namespace report {

class Spooler {
public:
    virtual ~Spooler() = default;
    // Sends the document as one job; raises core::Exception when it cannot.
    virtual void Print(const Document& document) = 0;
};

// The default printer of the station, as the print system names it.
class DefaultPrinterSpooler : public Spooler {
public:
    void Print(const Document& document) override;
};

// The spooler in use.
Spooler& spooler();
// Installs a spooler (nullptr: the default printer again); returns the one it replaces.
Spooler* SetSpooler(Spooler* spooler);

// One job of the spooler in use.
inline void Print(const Document& document) { spooler().Print(document); }

// Opens the print dialog (ui::dialogs()) and prints what the user chose there;
// a cancelled dialog prints nothing. Raises core::Exception when the job cannot start.
void PrintWithDialog(const Document& document);

// Keeps every job instead of printing it. It installs itself while it lives.
class RecordingSpooler : public Spooler {
public:
    RecordingSpooler();
    ~RecordingSpooler() override;
    RecordingSpooler(const RecordingSpooler&) = delete;
    RecordingSpooler& operator=(const RecordingSpooler&) = delete;

    void Print(const Document& document) override { jobs.push_back(document); }
    std::vector<Document> jobs;

private:
    Spooler* previous_;
};

}  // namespace report

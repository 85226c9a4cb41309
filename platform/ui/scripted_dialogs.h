#pragma once

#include "platform/ui/dialogs.h"

#include <QString>
#include <deque>
#include <functional>
#include <vector>

namespace ui {

// A dialogs service that answers for the user: message boxes are recorded and
// answered from a queue (else with their first button), beeps are counted, and
// a modal form is shown live, handed to the next of the queued steps (else to
// onModal) and closed with the modal result that step left (Cancel when it left
// none). Steps run in the order the user would meet them: a step may show a
// further form, which takes the step after it. A close that the form's close
// handler refuses hands the form the next step; with none left the form stays
// open (ShowModal returns mrNone, the name goes into leftOpen). Nothing ever
// blocks. It installs itself while it lives.
class ScriptedDialogs : public Dialogs {
public:
    struct Message {
        QString text;
        QString caption;
        MsgIcon icon;
        MsgButtons buttons;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    int MessageBox(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons) override;
    int ShowModal(Form& form) override;
    void Beep() override;
    // Records the box and answers from `inputs` (else as a cancel: the default).
    QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue) override;

    std::vector<Message> messages;
    std::deque<int> answers;
    int beeps = 0;
    std::deque<std::function<void(Form&)>> steps;
    std::function<void(Form&)> onModal;  // the first turn of a form when no step is queued
    std::vector<QString> leftOpen;
    std::vector<QString> modalForms;  // object names, in the order shown
    struct Input {
        QString caption;
        QString prompt;
    };
    std::vector<Input> inputBoxes;
    std::deque<QString> inputs;
    // Records the dialog and answers from `fileNames` (else as a cancel: "").
    QString OpenFileName(const OpenDialog& dialog) override;
    std::vector<OpenDialog> fileDialogs;
    std::deque<QString> fileNames;

    // What the user takes in a print dialog; with none queued it is cancelled.
    struct PrintChoice {
        bool cancel = false;
        QString printerName;  // empty: the one the dialog opened on
        QString outputFile;   // a PDF file in place of the printer
        int fromPage = 0;     // 0: every page
        int toPage = 0;
        int copies = 1;
        bool collate = true;
        bool lastPageFirst = false;
    };
    // Records the page count offered and sets the next choice on the printer.
    bool PrintDialog(QPrinter& printer, int pageCount) override;
    std::vector<int> printDialogs;
    std::deque<PrintChoice> printChoices;

private:
    Dialogs* previous_;
};

}  // namespace ui

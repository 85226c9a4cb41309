/*
 * Answers dialog requests from queues the caller fills and records each request in the public
 * vectors. The constructor installs the object through SetDialogs and the destructor puts back the
 * one it replaced, so nested instances have to end in the reverse order they were made. ShowModal
 * loops over queued steps until the form closes or none are left.
 */
#include "platform/ui/scripted_dialogs.h"

#include "platform/ui/form.h"

#include <QPrinter>

namespace ui {

ScriptedDialogs::ScriptedDialogs() : previous_(SetDialogs(this)) {}

ScriptedDialogs::~ScriptedDialogs() {
    SetDialogs(previous_);
}

int ScriptedDialogs::MessageBox(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons) {
    messages.push_back({text, caption, icon, buttons});
    if (answers.empty()) return firstButton(buttons);
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

int ScriptedDialogs::ShowModal(Form& form) {
    modalForms.push_back(form.objectName());
    form.BeginModal();
    // The first turn takes a queued step or else onModal; every later turn takes only queued
    // steps.
    for (bool first = true;; first = false) {
        std::function<void(Form&)> step;
        if (!steps.empty()) {
            step = std::move(steps.front());
            steps.pop_front();
        } else if (first) {
            step = onModal;
        }
        try {
            // A step runs only while the form has no result yet.
            if (step && form.ModalResult() == mrNone) step(form);
        } catch (...) {
            // Ends the modal state before rethrowing, so a throwing step does not leave the form
            // modal.
            form.EndModal();
            throw;
        }
        if (form.ModalResult() == mrNone) form.SetModalResult(mrCancel);
        // A close that the close handler refuses falls through, and the next queued step gets the
        // form.
        if (form.CloseModal()) return form.EndModal();
        if (steps.empty()) {
            leftOpen.push_back(form.objectName());
            return form.LeaveModalOpen();
        }
    }
}

QString ScriptedDialogs::OpenFileName(const OpenDialog& dialog) {
    fileDialogs.push_back(dialog);
    // With no name queued the answer is "", as for a cancelled dialog.
    if (fileNames.empty()) return {};
    QString answer = fileNames.front();
    fileNames.pop_front();
    return answer;
}

bool ScriptedDialogs::PrintDialog(QPrinter& printer, int pageCount) {
    printDialogs.push_back(pageCount);
    if (printChoices.empty()) return false;
    const PrintChoice choice = printChoices.front();
    printChoices.pop_front();
    if (choice.cancel) return false;
    if (!choice.printerName.isEmpty()) printer.setPrinterName(choice.printerName);
    if (!choice.outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(choice.outputFile);
    }
    // With fromPage 0 the printer's range is left as it was.
    if (choice.fromPage > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(choice.fromPage, choice.toPage);
    }
    // Copies, collation and page order are set on every choice, defaults included.
    printer.setCopyCount(choice.copies);
    printer.setCollateCopies(choice.collate);
    printer.setPageOrder(choice.lastPageFirst ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
    return true;
}

void ScriptedDialogs::Beep() {
    ++beeps;
}

QString ScriptedDialogs::InputBox(const QString& caption, const QString& prompt, const QString& defaultValue) {
    inputBoxes.push_back({caption, prompt});
    if (inputs.empty()) return defaultValue;
    QString answer = inputs.front();
    inputs.pop_front();
    return answer;
}

}  // namespace ui

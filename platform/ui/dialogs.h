#pragma once

#include <QString>
#include <functional>

class QPrinter;

namespace ui {

class Form;

// Modal results and message-box answers, numbered as on the workstation.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

// A file-open dialog as a form defines it. Filter pairs a description and a
// pattern, each after a "|": "Documentos PDF (*.pdf)|*.pdf|Todos (*.*)|*.*";
// FilterIndex counts the pairs from 1.
struct OpenDialog {
    QString Title;
    QString InitialDir;
    QString Filter;
    int FilterIndex = 1;
    QString DefaultExt;  // added to a name typed without one ("pdf" or "*.pdf")
};

// Everything that would block on the user or make a noise goes through here,
// so that tests can answer for the user (see ScriptedDialogs).
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message box; the answer is one of the mr* values of its buttons.
    virtual int MessageBox(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons);
    // Runs the modal loop of a form until it has a modal result, and returns it.
    virtual int ShowModal(Form& form);
    // The workstation's default beep.
    virtual void Beep();
    // A one-line input box; the default value when the user cancels it.
    virtual QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue);
    // The chosen file's path, "" when the user cancels.
    virtual QString OpenFileName(const OpenDialog& dialog);
    // The print dialog over `printer`: the printer or a PDF file, the copies and
    // a range of the pages 1 to pageCount, set on the printer; false when the
    // user cancels it.
    virtual bool PrintDialog(QPrinter& printer, int pageCount);
};

// The Qt form of an OpenDialog's filter: "Documentos PDF (*.pdf);;Todos (*.*)".
QString qtFilter(const QString& filter);

// The service in use; the real one unless a test installed another.
Dialogs& dialogs();
// Installs a service (nullptr: the real one again); returns the one it replaces.
Dialogs* SetDialogs(Dialogs* service);

// The answer a message box gives when the user takes its first button.
int firstButton(MsgButtons buttons);

// The text of a message box's button, by the answer it gives: Portuguese, the
// workstation's language ("&Sim", "&Não", "Cancelar"...), unless a library with
// languages of its own installed its table (an empty function: the default again).
using ButtonTexts = std::function<QString(int answer)>;
void SetButtonTexts(ButtonTexts texts);
QString buttonText(int answer);

}  // namespace ui

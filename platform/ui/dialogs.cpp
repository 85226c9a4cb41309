/*
 * Implements the Dialogs service over Qt's message box, input, file and print dialogs, and runs a
 * form's modal loop. dialogs() hands out a test's installed service, or else a default built on
 * first use. Message boxes pair each MsgButtons set with Qt buttons and mr* answers, label them
 * through buttonText, and turn the clicked button back into its answer. File choices share a
 * session-wide last folder, which the next choice without a folder starts from.
 */
#include "platform/ui/dialogs.h"

#include "platform/ui/form.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <algorithm>

namespace ui {

namespace {
// Set by SetDialogs; while null, dialogs() returns the built-in service.
Dialogs* installed = nullptr;

QMessageBox::Icon qtIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonAnswer {
    QMessageBox::StandardButton button;
    int answer;
};

// The first pair is the box's default button and the answer firstButton gives, so order matters:
// YesNoCancel defaults to Yes.
std::vector<ButtonAnswer> buttonsOf(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok: return {{QMessageBox::Ok, mrOk}};
    case MsgButtons::OkCancel: return {{QMessageBox::Ok, mrOk}, {QMessageBox::Cancel, mrCancel}};
    case MsgButtons::YesNo: return {{QMessageBox::Yes, mrYes}, {QMessageBox::No, mrNo}};
    case MsgButtons::YesNoCancel:
        return {{QMessageBox::Yes, mrYes}, {QMessageBox::No, mrNo}, {QMessageBox::Cancel, mrCancel}};
    case MsgButtons::RetryCancel: return {{QMessageBox::Retry, mrRetry}, {QMessageBox::Cancel, mrCancel}};
    case MsgButtons::AbortRetryIgnore:
        return {{QMessageBox::Abort, mrAbort}, {QMessageBox::Retry, mrRetry}, {QMessageBox::Ignore, mrIgnore}};
    }
    return {{QMessageBox::Ok, mrOk}};
}
}  // namespace

namespace {
ButtonTexts& installedButtonTexts() {
    static ButtonTexts texts;
    return texts;
}
}  // namespace

void SetButtonTexts(ButtonTexts texts) {
    installedButtonTexts() = std::move(texts);
}

QString buttonText(int answer) {
    // A non-empty installed table labels every answer; without one, an answer outside the mr*
    // values gets an empty text.
    if (const ButtonTexts& texts = installedButtonTexts()) return texts(answer);
    switch (answer) {
    case mrOk: return QStringLiteral("OK");
    case mrCancel: return QStringLiteral("Cancelar");
    case mrAbort: return QStringLiteral("&Anular");
    case mrRetry: return QStringLiteral("&Repetir");
    case mrIgnore: return QStringLiteral("&Ignorar");
    case mrYes: return QStringLiteral("&Sim");
    case mrNo: return QString::fromUtf8("&Não");
    }
    return {};
}

int firstButton(MsgButtons buttons) {
    return buttonsOf(buttons).front().answer;
}

int Dialogs::MessageBox(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons) {
    QMessageBox box(qtIcon(icon), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    const auto answers = buttonsOf(buttons);
    for (const auto& a : answers) box.addButton(a.button)->setText(buttonText(a.answer));
    box.setDefaultButton(answers.front().button);
    const int clicked = box.exec();
    // exec returns the standard button clicked; anything matching none of this box's buttons falls
    // through to mrCancel.
    for (const auto& a : answers)
        if (a.button == clicked) return a.answer;
    return mrCancel;  // the close box
}

int Dialogs::ShowModal(Form& form) {
    form.BeginModal();
    for (;;) {
        if (form.ModalResult() == mrNone) {
            QEventLoop loop;
            // The form holds a pointer to the loop only while it runs; it is cleared before the
            // loop, a local, is destroyed.
            form.modalLoop_ = &loop;
            loop.exec(QEventLoop::DialogExec);
            form.modalLoop_ = nullptr;
        }
        if (form.CloseModal()) break;  // a close handler that answers "none" keeps it open
    }
    return form.EndModal();
}

void Dialogs::Beep() {
    QApplication::beep();
}

Dialogs& dialogs() {
    static Dialogs real;
    // The real service is a function-local static, built on first call and used whenever no other
    // service is installed.
    return installed ? *installed : real;
}

Dialogs* SetDialogs(Dialogs* service) {
    Dialogs* previous = installed;
    installed = service;
    // Returning the previous service lets a test put it back when done.
    return previous;
}

QString Dialogs::InputBox(const QString& caption, const QString& prompt, const QString& defaultValue) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, defaultValue, &ok);
    // Cancelling gives the default value, so a caller cannot tell a cancel from an unchanged
    // answer.
    return ok ? answer : defaultValue;
}

QString qtFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(';', ' ');
        // Qt reads the patterns from the brackets of the description
        if (!description.contains('(')) description += " (" + patterns + ')';
        entries << description;
    }
    return entries.join(";;");
}

namespace {

QString& lastChosenFolder() {
    static QString folder;
    return folder;
}

// A choice whose caller names no folder opens where the last one of this
// session was made, else in the user's documents, else at home: never in the
// folder the host happened to be started from.
QString startFolder(const QString& initialDir) {
    if (!initialDir.isEmpty()) return initialDir;
    if (!lastChosenFolder().isEmpty() && QDir(lastChosenFolder()).exists()) return lastChosenFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

}  // namespace

QString Dialogs::OpenFileName(const OpenDialog& dialog) {
    QFileDialog box(QApplication::activeWindow(), dialog.Title, startFolder(dialog.InitialDir));
    box.setAcceptMode(QFileDialog::AcceptOpen);
    box.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = qtFilter(dialog.Filter).split(";;", Qt::SkipEmptyParts);
    box.setNameFilters(filters);
    // FilterIndex counts from 1; an index outside the filters leaves Qt's own choice.
    if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size()) box.selectNameFilter(filters[dialog.FilterIndex - 1]);
    QString ext = dialog.DefaultExt;
    // Works on a copy of DefaultExt: "*.pdf" and ".pdf" both become "pdf".
    box.setDefaultSuffix(ext.remove(QStringLiteral("*.")).remove(QChar('.')));
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return {};
    const QString chosen = box.selectedFiles().front();
    // Remembered for startFolder, so the next choice without an InitialDir opens here.
    lastChosenFolder() = QFileInfo(chosen).absolutePath();
    return chosen;
}

bool Dialogs::PrintDialog(QPrinter& printer, int pageCount) {
    QPrintDialog box(&printer, QApplication::activeWindow());
    box.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                   QAbstractPrintDialog::PrintCollateCopies);
    // The upper bound is at least 1, so a pageCount of 0 still offers page 1.
    box.setMinMax(1, std::max(1, pageCount));
    return box.exec() == QDialog::Accepted;
}

}  // namespace ui

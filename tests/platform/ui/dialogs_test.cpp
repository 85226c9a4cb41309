/*
 * Drives the real Qt dialogs: before each blocking call a zero-delay timer is armed, and its
 * callback runs inside the dialog's own modal loop, finds the dialog as the active modal widget,
 * reads what it shows and then answers or closes it. The message-box tests check the button
 * captions in the station's language and their replacement through SetButtonTexts. The file-dialog
 * fixture points the home and config folders at a temporary tree so the starting folder can be
 * predicted. The translation test switches Qt's catalogues. Some of this state is process-wide, so
 * the tests put back the text function, the environment and the catalogues they change.
 */
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_translations.h"
#include "tests/harness/qt_texts.h"
#include "support/temp_dir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

// The texts of the real box's buttons, read while it waits for the user, and
// the answer its last button gives.
struct ShownBox {
    // Captions in the order box->buttons() returns them; the last of these is the one clicked.
    QStringList texts;
    // Holds MessageBox's return value; -1 only until that call comes back.
    int answer = -1;
};

ShownBox showAndTakeLastButton(ui::MsgButtons buttons) {
    ShownBox shown;
    // A zero-delay timer fires only once an event loop runs, which here is the box's own modal
    // loop inside MessageBox, so the lambda finds the box already up. The by-reference capture is
    // sound because MessageBox blocks until the lambda has closed the box.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // In a void lambda the ASSERT returns from the lambda only, not from the test.
        ASSERT_NE(box, nullptr);
        const QList<QAbstractButton*> all = box->buttons();
        for (QAbstractButton* b : all) shown.texts << b->text();
        // Clicking the last button answers with that button's code; for YesNo that is No.
        all.back()->click();
    });
    // Text, caption and icon are fixed, so only the button set differs between calls.
    shown.answer = ui::dialogs().MessageBox("Deseja Reabrir a GTA?", "Confirmação", ui::MsgIcon::Question, buttons);
    return shown;
}

TEST(Dialogs, AMessageBoxSpeaksTheStationsLanguageUnlessALibraryGaveItsOwn) {
    ShownBox shown = showAndTakeLastButton(ui::MsgButtons::YesNo);
    // With no replacement function installed, the buttons carry the station's own captions.
    EXPECT_EQ(shown.texts, QStringList({"&Sim", QString::fromUtf8("&Não")}));
    EXPECT_EQ(shown.answer, ui::mrNo);
    EXPECT_EQ(showAndTakeLastButton(ui::MsgButtons::OkCancel).texts, QStringList({"OK", "Cancelar"}));

    // The function maps an answer code to a caption; here every code other than mrYes becomes
    // "&No".
    ui::SetButtonTexts([](int answer) { return answer == ui::mrYes ? QString("&Yes") : QString("&No"); });
    shown = showAndTakeLastButton(ui::MsgButtons::YesNo);
    EXPECT_EQ(shown.texts, QStringList({"&Yes", "&No"}));
    // Only the captions change; the box still returns the same answer codes.
    EXPECT_EQ(shown.answer, ui::mrNo) << "the answers stay what they were";

    // An empty function puts the default captions back, checked here through buttonText.
    ui::SetButtonTexts({});
    EXPECT_EQ(ui::buttonText(ui::mrYes), "&Sim");
}

// The folder the real file dialog opens in; it is then given `file` to choose,
// or cancelled when there is none.
QString folderShownChoosing(const ui::OpenDialog& dialog, const QString& file, QString* chosen) {
    // Read before anything is selected, so this is the folder the dialog opened in.
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->directory().absolutePath();
        // An empty file name means cancel; rejecting makes OpenFileName return an empty string.
        if (file.isEmpty()) {
            box->reject();
            return;
        }
        box->selectFile(file);
        // QFileDialog's accept is protected, so it is reached by name through the meta-object
        // system.
        QMetaObject::invokeMethod(box, "accept");
    });
    *chosen = ui::dialogs().OpenFileName(dialog);
    return shown;
}

// A home of the test's own, so the user's documents folder is one we made.
class FileDialogStart : public ::testing::Test {
protected:
    // The old values are kept so TearDown can put them back. HOME decides where the documents
    // folder is looked for, and XDG_CONFIG_HOME keeps the user's own folder settings out of the
    // lookup.
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) saved.emplace_back(name, qgetenv(name));
        ::setenv("HOME", QFile::encodeName(dir.file("home")).constData(), 1);
        ::setenv("XDG_CONFIG_HOME", QFile::encodeName(dir.file("home/.config")).constData(), 1);
        // Only home is made here; the test creates Documents itself to show both cases.
        QDir().mkpath(dir.file("home"));
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) ::setenv(name, value.constData(), 1);
    }
    // Owns the temporary tree that HOME and XDG_CONFIG_HOME point into during the test.
    testsupport::TempDir dir;
    std::vector<std::pair<const char*, QByteArray>> saved;
};

// The same OpenDialog is passed by const reference throughout, so the remembered folder is kept
// outside it.
TEST_F(FileDialogStart, OpensInTheDocumentsThenWhereTheLastChoiceWasMade) {
    QString chosen;
    ui::OpenDialog d;
    d.Filter = "Documentos PDF (*.pdf)|*.pdf";
    // Without a Documents folder the dialog falls back to the home folder itself.
    EXPECT_EQ(folderShownChoosing(d, {}, &chosen), QDir(dir.file("home")).absolutePath()) << "no documents folder";

    // Once home/Documents exists, a dialog with no history opens there.
    QDir().mkpath(dir.file("home/Documents"));
    EXPECT_EQ(folderShownChoosing(d, {}, &chosen), QDir(dir.file("home/Documents")).absolutePath());
    EXPECT_EQ(chosen, "");

    QDir().mkpath(dir.file("supplier"));
    // write creates the file with the given contents and returns its full path.
    const QString pdf = dir.write("supplier/PRE.pdf", "%PDF-1.4");
    folderShownChoosing(d, pdf, &chosen);
    EXPECT_EQ(chosen, pdf);
    // After a file was chosen in supplier, the next dialog opens in supplier, not in Documents.
    EXPECT_EQ(folderShownChoosing(d, {}, &chosen), QDir(dir.file("supplier")).absolutePath());

    // An explicit InitialDir takes precedence over both the documents folder and the last choice.
    d.InitialDir = dir.file("home");
    EXPECT_EQ(folderShownChoosing(d, {}, &chosen), QDir(dir.file("home")).absolutePath()) << "the caller's folder wins";
}

// The texts of Qt's own dialogs follow the catalogue of the language asked for,
// and go back to Qt's English when the catalogues are dropped.
TEST(QtTranslations, QtsOwnDialogsSpeakTheLanguageAskedFor) {
    // The helper's text starts in Qt's English, so the test begins with no catalogue installed.
    const auto lookIn = testsupport::fileDialogLookIn;
    ASSERT_EQ(lookIn(), "Look in:");
    // UseQtTranslations returns false when the catalogues cannot be loaded, so the test stops here
    // instead of failing each comparison.
    ASSERT_TRUE(ui::UseQtTranslations("pt_BR")) << "Qt's catalogues (qt6-translations-l10n) are missing";
    EXPECT_EQ(lookIn(), "Procurar em:");
    ASSERT_TRUE(ui::UseQtTranslations("es"));
    EXPECT_EQ(lookIn(), "Ver en:");
    // Asking for "en" also succeeds and gives Qt's English back.
    EXPECT_TRUE(ui::UseQtTranslations("en"));
    EXPECT_EQ(lookIn(), "Look in:");
    ui::UseQtTranslations("pt_BR");
    // Dropping removes whatever catalogue is installed, here the pt_BR one loaded just before.
    ui::DropQtTranslations();
    EXPECT_EQ(lookIn(), "Look in:");
}

}  // namespace

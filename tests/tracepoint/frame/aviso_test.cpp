/*
 * Tests MostraAviso, which shows a modal notice. ScriptedDialogs runs each test's onModal callback
 * while the TF_Aviso is showing, so the form can be inspected and its result recorded. The tests
 * check the trimmed text and label layout, the lone OK button closing on Enter, line breaks at
 * carriage returns under the caption, the beep counted for the error sound, and that the form is
 * deleted both after a normal close and when showing throws.
 */
#include "platform/core/exception.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/scripted_dialogs.h"
#include "tracepoint/frame/U_Aviso.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(Aviso, ShowsTheTextTrimmedWithOneOkButtonAndEnterClosesIt) {
    ui::ScriptedDialogs dialogs;
    QPointer<TF_Aviso> shown;
    dialogs.onModal = [&](ui::Form& form) {
        auto& aviso = static_cast<TF_Aviso&>(form);
        shown = &aviso;
        EXPECT_TRUE(aviso.isVisible());
        EXPECT_EQ(aviso.lblAviso->text(), "Texto do aviso");
        EXPECT_EQ(aviso.lblAviso->font().pointSize(), 15);
        EXPECT_TRUE(aviso.lblAviso->font().bold());
        EXPECT_TRUE(aviso.lblAviso->wordWrap());
        EXPECT_EQ(aviso.lblAviso->alignment(), Qt::AlignCenter);
        EXPECT_TRUE(ui::IsVisible(aviso.btnOk));
        EXPECT_FALSE(ui::IsVisible(aviso.btnSim));
        EXPECT_FALSE(ui::IsVisible(aviso.btnNao));
        EXPECT_EQ(aviso.size(), QSize(605, 222));
        // Return goes to the focused control, or to the form if nothing has focus; Enter closes
        // the form only because OK is the default button.
        QTest::keyClick(aviso.ActiveControl() ? aviso.ActiveControl() : &aviso, Qt::Key_Return);
        EXPECT_NE(aviso.ModalResult(), ui::mrNone) << "Enter, on the default button, closed it";
    };
    // The blanks, CR and LF around the text are expected to be trimmed. 15 is the point size
    // checked above, and false asks for no error sound.
    MostraAviso("  \n Texto do aviso \r\n ", 15, false);
    EXPECT_EQ(dialogs.modalForms, std::vector<QString>{"F_Aviso"});
    EXPECT_EQ(dialogs.beeps, 0);
    // Runs the queued deleteLater requests; until they run the form still exists and shown stays
    // non-null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull()) << "released after the call";
}

// Carriage returns break the notice's lines as line feeds do; the notice has
// the library's caption, not the host program's name.
TEST(Aviso, BreaksItsLinesAtCarriageReturnsUnderTheLibrarysCaption) {
    ui::ScriptedDialogs dialogs;
    QString texto, titulo;
    int linhas = 0;
    dialogs.onModal = [&](ui::Form& form) {
        auto& aviso = static_cast<TF_Aviso&>(form);
        texto = aviso.lblAviso->text();
        titulo = aviso.windowTitle();
        const QRect r = aviso.lblAviso->contentsRect();
        const QFontMetrics m(aviso.lblAviso->font());
        // Measures the text in the label's content rectangle with the label's font, then divides
        // the height by the line spacing: three lines of height h give 3h / h = 3.
        linhas = m.boundingRect(r, Qt::AlignCenter | Qt::TextWordWrap, texto).height() / m.lineSpacing();
    };
    MostraAviso("Primeira linha\rSegunda linha\r\nTerceira", 15, false);
    EXPECT_EQ(texto, "Primeira linha\nSegunda linha\nTerceira");
    EXPECT_EQ(linhas, 3);
    EXPECT_EQ(titulo, "Aviso");
}

TEST(Aviso, TheErrorSoundFallsBackToTheBeep) {
    ui::ScriptedDialogs dialogs;
    MostraAviso("Falha", 15, true);
    EXPECT_EQ(dialogs.beeps, 1);
}

TEST(Aviso, TheDialogIsReleasedAlsoWhenShowingFails) {
    ui::ScriptedDialogs dialogs;
    QPointer<ui::Form> shown;
    dialogs.onModal = [&](ui::Form& form) {
        shown = &form;
        // Throwing inside the modal loop checks that the exception leaves MostraAviso and that the
        // form is freed on that path too.
        throw core::Exception("falhou");
    };
    EXPECT_THROW(MostraAviso("x", 15, false), core::Exception);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
}

}  // namespace

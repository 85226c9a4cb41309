/*
 * Tests TF_Preview, which Execute shows modally over a report of five numbered rows. The tests
 * check the page count, the status text and the initial zoom; moving between pages with the page
 * field and the keys, together with the vertical scroll position; the zoom list and where the
 * focus goes afterwards; and printing through the print dialog to a PDF, whose text is read back
 * with pdftotext.
 */
#include "platform/data/query.h"
#include "platform/report/printing.h"
#include "platform/report/report.h"
#include "platform/report/viewer.h"
#include "platform/ui/button.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/host_session.h"
#include "tracedlots/framework/U_Preview.h"
#include "common/NumEdit.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Five rows, each on a page of its own.
class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        host.sync();
        rows.SetDatabaseName("Data_Base");
        rows.SQL = {"select 1 n from dual union all select 2 from dual union all select 3 from dual",
                    "union all select 4 from dual union all select 5 from dual"};
        rows.Open();
        relatorio.DataSet = &rows;
        relatorio.AddBand("cabecalho", report::BandKind::PageHeader, 30).AddLabel("titulo", "Cinco páginas", 0, 0, 300, 20);
        relatorio.AddGroup("grupo", "N", 20, 0, true).Header->AddData("numero", "N", 0, 0, 100, 16);
    }

    // Runs the preview; `drive` acts on the open window.
    void run(const std::function<void(TF_Preview&)>& drive) {
        // The scripted dialogs exist before Execute, so drive runs while the preview is modal. The
        // assertion then confirms that F_Preview was the only modal form, which the static_cast
        // relies on.
        ui::ScriptedDialogs dialogs;
        dialogs.onModal = [&](ui::Form& form) { drive(static_cast<TF_Preview&>(form)); };
        TF_Preview preview;
        preview.Execute(relatorio);
        ASSERT_EQ(dialogs.modalForms, std::vector<QString>{"F_Preview"});
    }

    testsupport::HostSession host;
    data::Query rows;
    report::Report relatorio;
};

// Digits go into the page field and Return applies them.
void type(TF_Preview& p, const QString& text) {
    QTest::keyClicks(p.NumEdit1, text);
    QTest::keyClick(p.NumEdit1, Qt::Key_Return);
}

// Keys go to whichever control has the focus, as they do from a user.
void key(TF_Preview& p, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(p.ActiveControl(), k, modifiers);
}

TEST_F(Preview, OpeningGeneratesThePagesAtPageWidth) {
    run([](TF_Preview& p) {
        EXPECT_TRUE(p.Executed);
        EXPECT_EQ(p.ActiveControl(), p.NumEdit1);
        EXPECT_EQ(p.ppViewer1->PageCount(), 5);
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 1);
        EXPECT_EQ(p.NumEdit1->Value(), 1);
        EXPECT_EQ(p.L_Status->text(), "Página 1 de 5");
        EXPECT_EQ(p.AdrockComboBox1->currentText(), "Largura da Página");
        EXPECT_EQ(p.ppViewer1->ZoomSetting(), report::Viewer::Zoom::PageWidth);
        EXPECT_GT(p.ppViewer1->verticalScrollBar()->maximum(), 0);  // the page is longer than the window
    });
}

// Typing 9 with five pages clamps to page 5 and the field shows 5. Ctrl+Shift+End stays on the
// page and scrolls to its bottom. Page Down scrolls ten single steps, capped at the bottom; at the
// bottom it opens the next page at the top. Page Up at the top opens the previous page at its
// bottom, and the next Page Up scrolls ten steps up, stopping at 0.
TEST_F(Preview, ThePageFieldsKeysMoveThroughThePages) {
    run([](TF_Preview& p) {
        QScrollBar* v = p.ppViewer1->verticalScrollBar();
        const int step = v->singleStep();
        SCOPED_TRACE("a page typed with Enter");
        type(p, "3");
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 3);
        EXPECT_EQ(p.L_Status->text(), "Página 3 de 5");
        type(p, "9");  // past the end: the last page, and the field says so
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 5);
        EXPECT_EQ(p.NumEdit1->Value(), 5);

        SCOPED_TRACE("Ctrl+Home, Ctrl+End, Home and End");
        key(p, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 1);
        key(p, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 5);
        EXPECT_EQ(p.NumEdit1->Value(), 5);
        key(p, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);  // not Ctrl alone: the bottom of the page
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 5);
        EXPECT_EQ(v->value(), v->maximum());
        key(p, Qt::Key_Home);
        EXPECT_EQ(v->value(), 0);

        SCOPED_TRACE("Page Down within a page, then at its bottom");
        key(p, Qt::Key_Home, Qt::ControlModifier);
        key(p, Qt::Key_PageDown);
        EXPECT_EQ(v->value(), std::min(10 * step, v->maximum()));
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 1);
        key(p, Qt::Key_End);
        key(p, Qt::Key_PageDown);
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 2);
        EXPECT_EQ(v->value(), 0);

        SCOPED_TRACE("Page Up at the top: the previous page at its bottom");
        key(p, Qt::Key_PageUp);
        EXPECT_EQ(p.ppViewer1->AbsolutePageNo(), 1);
        EXPECT_EQ(v->value(), v->maximum());
        key(p, Qt::Key_PageUp);
        EXPECT_EQ(v->value(), std::max(0, v->maximum() - 10 * step));

        SCOPED_TRACE("Up and Down, one step");
        key(p, Qt::Key_Home);
        key(p, Qt::Key_Down);
        EXPECT_EQ(v->value(), step);
        key(p, Qt::Key_Up);
        EXPECT_EQ(v->value(), 0);
    });
}

TEST_F(Preview, TheZoomListSetsTheZoomAndGivesThePageFieldBackTheFocus) {
    run([](TF_Preview& p) {
        // Ctrl+Z focuses the zoom list; choosing an entry hands the focus back to the page field.
        key(p, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(p.ActiveControl(), p.AdrockComboBox1);
        key(p, Qt::Key_Down);  // "Página Inteira"
        EXPECT_EQ(p.ppViewer1->ZoomSetting(), report::Viewer::Zoom::WholePage);
        EXPECT_EQ(p.ActiveControl(), p.NumEdit1);
        EXPECT_EQ(p.ppViewer1->verticalScrollBar()->maximum(), 0);  // the whole page is in view

        const struct {
            const char* entry;
            double scale;
        } percentages[] = {{"Tamanho Normal", 1.0}, {"10%", 0.1}, {"50%", 0.5}, {"150%", 1.5}};
        for (const auto& c : percentages) {
            // The change handler is called directly after the text is set, so each entry's scale
            // is applied and checked: for example, "50%" gives 0.5.
            p.AdrockComboBox1->setCurrentText(c.entry);
            p.AdrockComboBox1Change();
            EXPECT_DOUBLE_EQ(p.ppViewer1->Scale(), c.scale) << c.entry;
        }
    });
}

// Imprime asks where and what to print, also from Ctrl+P: a cancel prints
// nothing, a PDF file with a page range gets those pages alone.
TEST_F(Preview, PrintingAsksForThePrinterAndThePagesAndClosesWithEsc) {
    // Records anything sent to the default printer; the test expects nothing there.
    report::RecordingSpooler defaultPrinter;
    const QString pdf = host.dir.file("cinco.pdf");
    std::vector<int> offered;
    run([&](TF_Preview& p) {
        // The dialogs object belongs to run, so printDialogs is copied out before run ends.
        auto& dialogs = static_cast<ui::ScriptedDialogs&>(ui::dialogs());
        ui::ScriptedDialogs::PrintChoice choice;
        choice.outputFile = pdf;
        choice.cancel = true;
        // The first choice cancels, so Ctrl+P writes no PDF. The second prints pages 2 to 4 to the
        // file, and both dialogs are offered 5 pages.
        dialogs.printChoices.push_back(choice);
        key(p, Qt::Key_P, Qt::ControlModifier);
        EXPECT_FALSE(QFile::exists(pdf));

        choice.cancel = false;
        choice.fromPage = 2;
        choice.toPage = 4;
        dialogs.printChoices.push_back(choice);
        p.B_Imprime->Click();
        offered = dialogs.printDialogs;
        key(p, Qt::Key_Escape);
        EXPECT_EQ(p.ModalResult(), ui::mrCancel);
    });
    EXPECT_EQ(offered, (std::vector<int>{5, 5}));
    EXPECT_TRUE(defaultPrinter.jobs.empty()) << "nothing goes to the default printer unasked";

    QProcess text;
    // pdftotext with "-" writes the text to standard output and separates pages with form feeds.
    // Empty pieces, such as the one after the last form feed, are removed before the comparison.
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split('\f');
    for (QString& page : pages) page = page.simplified();
    pages.removeAll(QString());
    EXPECT_EQ(pages, QStringList({"Cinco páginas 2", "Cinco páginas 3", "Cinco páginas 4"}));
}

}  // namespace

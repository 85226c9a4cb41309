// The labels, line edits and drop-down boxes of a window under a deferred
// paint: only those that end up looking different are painted, and the screen
// shows what a fresh paint of the window shows.

#include "platform/ui/combo_box.h"
#include "platform/ui/deferred_paint.h"
#include "support/paint_count.h"

#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

class HeldUpdatesTest : public ::testing::Test {
protected:
    HeldUpdatesTest()
        : panel(new QLabel(QStringLiteral("painel"), &window)),
          label(new QLabel(QStringLiteral("rotulo"), panel)),
          other(new QLabel(QStringLiteral("outro"), &window)),
          field(new QLineEdit(QStringLiteral("campo"), panel)),
          box(new ui::ComboBox(panel)),
          focused(new QLineEdit(&window)) {
        window.resize(320, 200);
        panel->setGeometry(10, 10, 140, 180);
        panel->setAlignment(Qt::AlignBottom | Qt::AlignRight);
        panel->setAutoFillBackground(true);
        label->setGeometry(10, 10, 120, 24);
        other->setGeometry(170, 20, 120, 24);
        focused->setGeometry(170, 120, 120, 28);
        field->setGeometry(10, 50, 120, 28);
        box->setGeometry(10, 90, 120, 28);
        box->addItems({QStringLiteral("um"), QStringLiteral("dois")});
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        focused->setFocus();                // a focused field blinks its cursor: it is never held
        QCoreApplication::processEvents();  // the first paint done
    }

    // What the screen shows of the window, beside what a fresh paint of it draws.
    void screenShowsWhatAFreshPaintShows() {
        const QImage onScreen = window.screen()->grabWindow(window.winId()).toImage();
        const QImage fresh = window.grab().toImage();
        ASSERT_EQ(onScreen.size(), fresh.size());
        EXPECT_TRUE(onScreen.convertToFormat(QImage::Format_RGB32) == fresh.convertToFormat(QImage::Format_RGB32));
    }

    QWidget window;
    QLabel* panel;
    QLabel* label;
    QLabel* other;
    QLineEdit* field;
    ui::ComboBox* box;
    QLineEdit* focused;
};

// Emptied and given back, turned red and back: not painted. The one whose text
// changed is painted, once, and shows its new text.
TEST_F(HeldUpdatesTest, OnlyWhatEndsDifferentIsPainted) {
    struct Case {
        const char* name;
        std::function<void()> steps;
        int labelPaints, fieldPaints, boxPaints;
    };
    const auto redAndBack = [](QWidget* w) {
        const QPalette before = w->palette();
        QPalette p = before;
        p.setColor(QPalette::Base, Qt::red);
        p.setColor(QPalette::WindowText, Qt::red);
        w->setPalette(p);
        w->setPalette(before);
    };
    const Case cases[] = {
        {"emptied and given back",
         [&] {
             label->clear();
             label->setText(QStringLiteral("rotulo"));
             field->clear();
             field->setText(QStringLiteral("campo"));
             box->setCurrentIndex(-1);
             box->setCurrentIndex(0);
         },
         0, 0, 0},
        {"red and back",
         [&] {
             redAndBack(label);
             redAndBack(field);
             redAndBack(box);
         },
         0, 0, 0},
        {"changed",
         [&] {
             label->setText(QStringLiteral("novo"));
             field->setText(QStringLiteral("outro campo"));
             box->setCurrentIndex(1);
         },
         1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::PaintCount paints;
        {
            const ui::DeferredPaint deferred(&window);
            c.steps();
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(paints.of(label), c.labelPaints);
        EXPECT_EQ(paints.of(field), c.fieldPaints);
        EXPECT_EQ(paints.of(box), c.boxPaints);
        EXPECT_EQ(paints.of(other), 0) << "untouched";
        screenShowsWhatAFreshPaintShows();
    }
    EXPECT_EQ(label->text(), "novo");
}

// A field given a new text is painted inside its frame only, and shows what a
// whole paint of it shows, whatever its size, colours and state; one given
// another colour, or one a panel lay over as the hold began, is painted whole.
TEST_F(HeldUpdatesTest, ANewTextIsPaintedInsideTheFrame) {
    // over the field's panel, as the screens lay a notice over a field
    auto* cover = new QLabel(QStringLiteral("aguardando"), &window);
    cover->setAutoFillBackground(true);
    cover->setFrameStyle(QFrame::Panel | QFrame::Raised);
    cover->hide();
    const auto coverField = [&] {
        cover->setGeometry(QRect(field->mapTo(&window, QPoint()), field->size()));
        cover->show();
    };
    struct Case {
        const char* name;
        QSize size;
        std::function<void()> prepare;
        std::function<void()> step;
        bool insideTheFrame;
    };
    const auto setColour = [](QWidget* w, QPalette::ColorRole role, const QColor& colour) {
        QPalette p = w->palette();
        p.setColor(role, colour);
        w->setPalette(p);
    };
    const auto newText = [&] { field->setText(field->text() + QStringLiteral(" mais")); };
    const Case cases[] = {
        {"plain", {120, 28}, [] {}, newText, true},
        {"large", {490, 38}, [] {}, newText, true},
        {"small", {40, 16}, [] {}, newText, true},
        {"coloured",
         {120, 28},
         [&] {
             setColour(field, QPalette::Base, Qt::red);
             setColour(field, QPalette::Text, Qt::white);
         },
         newText,
         true},
        {"read-only, right-aligned",
         {120, 28},
         [&] {
             field->setReadOnly(true);
             field->setAlignment(Qt::AlignRight);
         },
         newText,
         true},
        {"disabled with its panel", {120, 28}, [&] { panel->setEnabled(false); }, newText, true},
        {"text margins", {120, 28}, [&] { field->setTextMargins(6, 2, 6, 2); }, newText, true},
        {"right to left", {120, 28}, [&] { field->setLayoutDirection(Qt::RightToLeft); }, newText, true},
        {"emptied", {120, 28}, [] {}, [&] { field->clear(); }, true},
        {"placeholder shown",
         {120, 28},
         [&] { field->setPlaceholderText(QStringLiteral("Brinco")); },
         [&] { field->clear(); },
         true},
        {"top-aligned", {120, 40}, [&] { field->setAlignment(Qt::AlignLeft | Qt::AlignTop); }, newText, true},
        {"a large font",
         {490, 38},
         [&] {
             QFont f = field->font();
             f.setPointSize(20);
             field->setFont(f);
         },
         newText,
         true},
        {"letters above and below the line",
         {120, 28},
         [] {},
         [&] { field->setText(QString::fromUtf8("\u00c7\u00c3\u00c9 gjpq \u2603")); },
         true},
        {"a tag's digits and capitals",
         {120, 28},
         [] {},
         [&] { field->setText(QStringLiteral("BR 1055200001000033")); },
         true},
        {"no frame", {120, 28}, [&] { field->setFrame(false); }, newText, true},
        {"new colour", {120, 28}, [] {}, [&] { setColour(field, QPalette::Base, Qt::yellow); }, false},
        {"uncovered",
         {120, 28},
         coverField,
         [&] {
             cover->hide();
             newText();
         },
         false},
    };
    struct PaintedRegion : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } region;
    field->installEventFilter(&region);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->resize(c.size);
        field->setText(QStringLiteral("campo"));
        c.prepare();
        QCoreApplication::processEvents();
        region.painted = QRegion();
        {
            const ui::DeferredPaint deferred(&window);
            c.step();
        }
        QCoreApplication::processEvents();
        ASSERT_FALSE(region.painted.isEmpty());
        // the frame's corners are left as they were drawn
        EXPECT_EQ(region.painted.contains(QPoint(0, 0)), !c.insideTheFrame);
        EXPECT_EQ(region.painted.contains(QPoint(c.size.width() - 1, c.size.height() - 1)), !c.insideTheFrame);
        screenShowsWhatAFreshPaintShows();
        field->setPalette(QPalette());
        field->setReadOnly(false);
        field->setAlignment(Qt::AlignLeft);
        field->setTextMargins(0, 0, 0, 0);
        field->setLayoutDirection(Qt::LeftToRight);
        field->setFrame(true);
        field->setPlaceholderText(QString());
        field->setFont(QFont());
        panel->setEnabled(true);
        cover->hide();
    }
}

// A control hidden, moved or deleted in the hold leaves its old place painted
// anew; one disabled with its panel shows so.
TEST_F(HeldUpdatesTest, APlaceLeftIsPaintedAgain) {
    const std::function<void()> steps[] = {
        [&] { label->hide(); },
        [&] { other->move(170, 60); },
        [&] { delete field; },
        [&] { panel->setEnabled(false); },
    };
    for (const auto& step : steps) {
        {
            const ui::DeferredPaint deferred(&window);
            step();
        }
        QCoreApplication::processEvents();
        screenShowsWhatAFreshPaintShows();
    }
}

// A dialog's loop paints the window behind it with the held controls as they stand.
TEST_F(HeldUpdatesTest, ADialogsLoopShowsTheControlsAsTheyStand) {
    testsupport::PaintCount paints;
    const ui::DeferredPaint deferred(&window);
    label->setText(QStringLiteral("antes do dialogo"));
    QDialog dialog(&window);
    struct OnPaint : QObject {
        QDialog* dialog;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
            return false;
        }
    } onPaint;
    onPaint.dialog = &dialog;
    label->installEventFilter(&onPaint);
    QTimer::singleShot(10000, &dialog, &QDialog::reject);  // only so a fault cannot hang the run
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    label->removeEventFilter(&onPaint);
    EXPECT_EQ(paints.of(label), 1);
    screenShowsWhatAFreshPaintShows();
}

}  // namespace

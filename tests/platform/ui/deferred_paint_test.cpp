// A window's repaint held back while work changes it in steps.

#include "platform/ui/deferred_paint.h"
#include "support/paint_count.h"

#include <QEventLoop>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class DeferredPaintTest : public ::testing::Test {
protected:
    DeferredPaintTest() : label(new QLabel(QStringLiteral("a"), &window)) {
        window.resize(200, 100);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();  // the first paint done
    }

    QWidget window;
    QLabel* label;
};

// Messages run inside the hold, the window paints nothing there, and once
// after it; without a hold it paints as it always did.
TEST_F(DeferredPaintTest, MessagesRunButTheWindowPaintsOnceAfterTheHold) {
    testsupport::PaintCount paints;
    bool ran = false;
    {
        const ui::DeferredPaint deferred(label);
        label->setText(QStringLiteral("b"));
        QMetaObject::invokeMethod(
            qApp, [&] { ran = true; }, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran) << "a message queued meanwhile runs";
        label->setText(QStringLiteral("c"));
        QCoreApplication::processEvents();
        EXPECT_EQ(paints.of(label), 0) << "nothing painted in the middle";
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.of(label), 1) << "painted once, as the hold left it";

    label->setText(QStringLiteral("d"));
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.of(label), 2) << "no hold: painted at once";
}

// A modal dialog runs its own loop inside the hold: the window behind it paints there.
TEST_F(DeferredPaintTest, ALoopOfItsOwnPaintsTheWindowBehindIt) {
    testsupport::PaintCount paints;
    const ui::DeferredPaint deferred(label);
    label->setText(QStringLiteral("b"));
    QCoreApplication::processEvents();  // the request taken in the hold
    ASSERT_EQ(paints.of(label), 0);

    QEventLoop dialog;
    struct OnPaint : QObject {
        QEventLoop* loop;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) loop->quit();
            return false;
        }
    } onPaint;
    onPaint.loop = &dialog;
    label->installEventFilter(&onPaint);
    QTimer::singleShot(10000, &dialog, &QEventLoop::quit);  // only so a fault cannot hang the run
    dialog.exec();
    label->removeEventFilter(&onPaint);
    EXPECT_EQ(paints.of(label), 1);
}

}  // namespace

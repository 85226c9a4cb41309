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
    DeferredPaintTest() : rotulo(new QLabel(QStringLiteral("a"), &janela)) {
        janela.resize(200, 100);
        janela.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&janela));
        QCoreApplication::processEvents();  // the first paint done
    }

    QWidget janela;
    QLabel* rotulo;
};

// Messages run inside the hold, the window paints nothing there, and once
// after it; without a hold it paints as it always did.
TEST_F(DeferredPaintTest, MessagesRunButTheWindowPaintsOnceAfterTheHold) {
    testsupport::PaintCount pinturas;
    bool rodou = false;
    {
        const ui::DeferredPaint espera(rotulo);
        rotulo->setText(QStringLiteral("b"));
        QMetaObject::invokeMethod(
            qApp, [&] { rodou = true; }, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        EXPECT_TRUE(rodou) << "a message queued meanwhile runs";
        rotulo->setText(QStringLiteral("c"));
        QCoreApplication::processEvents();
        EXPECT_EQ(pinturas.of(rotulo), 0) << "nothing painted in the middle";
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(pinturas.of(rotulo), 1) << "painted once, as the hold left it";

    rotulo->setText(QStringLiteral("d"));
    QCoreApplication::processEvents();
    EXPECT_EQ(pinturas.of(rotulo), 2) << "no hold: painted at once";
}

// A modal dialog runs its own loop inside the hold: the window behind it paints there.
TEST_F(DeferredPaintTest, ALoopOfItsOwnPaintsTheWindowBehindIt) {
    testsupport::PaintCount pinturas;
    const ui::DeferredPaint espera(rotulo);
    rotulo->setText(QStringLiteral("b"));
    QCoreApplication::processEvents();  // the request taken in the hold
    ASSERT_EQ(pinturas.of(rotulo), 0);

    QEventLoop dialogo;
    struct AoPintar : QObject {
        QEventLoop* loop;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) loop->quit();
            return false;
        }
    } aoPintar;
    aoPintar.loop = &dialogo;
    rotulo->installEventFilter(&aoPintar);
    QTimer::singleShot(10000, &dialogo, &QEventLoop::quit);  // only so a fault cannot hang the run
    dialogo.exec();
    rotulo->removeEventFilter(&aoPintar);
    EXPECT_EQ(pinturas.of(rotulo), 1);
}

}  // namespace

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
        : painel(new QLabel(QStringLiteral("painel"), &janela)),
          rotulo(new QLabel(QStringLiteral("rotulo"), painel)),
          outro(new QLabel(QStringLiteral("outro"), &janela)),
          campo(new QLineEdit(QStringLiteral("campo"), painel)),
          lista(new ui::ComboBox(painel)),
          foco(new QLineEdit(&janela)) {
        janela.resize(320, 200);
        painel->setGeometry(10, 10, 140, 180);
        painel->setAlignment(Qt::AlignBottom | Qt::AlignRight);
        painel->setAutoFillBackground(true);
        rotulo->setGeometry(10, 10, 120, 24);
        outro->setGeometry(170, 20, 120, 24);
        foco->setGeometry(170, 120, 120, 28);
        campo->setGeometry(10, 50, 120, 28);
        lista->setGeometry(10, 90, 120, 28);
        lista->addItems({QStringLiteral("um"), QStringLiteral("dois")});
        janela.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&janela));
        foco->setFocus();                   // a focused field blinks its cursor: it is never held
        QCoreApplication::processEvents();  // the first paint done
    }

    // What the screen shows of the window, beside what a fresh paint of it draws.
    void mostraOQueUmaPinturaNovaMostra() {
        const QImage naTela = janela.screen()->grabWindow(janela.winId()).toImage();
        const QImage nova = janela.grab().toImage();
        ASSERT_EQ(naTela.size(), nova.size());
        EXPECT_TRUE(naTela.convertToFormat(QImage::Format_RGB32) == nova.convertToFormat(QImage::Format_RGB32));
    }

    QWidget janela;
    QLabel* painel;
    QLabel* rotulo;
    QLabel* outro;
    QLineEdit* campo;
    ui::ComboBox* lista;
    QLineEdit* foco;
};

// Emptied and given back, turned red and back: not painted. The one whose text
// changed is painted, once, and shows its new text.
TEST_F(HeldUpdatesTest, OnlyWhatEndsDifferentIsPainted) {
    struct Caso {
        const char* nome;
        std::function<void()> passos;
        int pinturasDoRotulo, pinturasDoCampo, pinturasDaLista;
    };
    const auto vermelhoEVolta = [](QWidget* w) {
        const QPalette antes = w->palette();
        QPalette p = antes;
        p.setColor(QPalette::Base, Qt::red);
        p.setColor(QPalette::WindowText, Qt::red);
        w->setPalette(p);
        w->setPalette(antes);
    };
    const Caso casos[] = {
        {"emptied and given back",
         [&] {
             rotulo->clear();
             rotulo->setText(QStringLiteral("rotulo"));
             campo->clear();
             campo->setText(QStringLiteral("campo"));
             lista->setCurrentIndex(-1);
             lista->setCurrentIndex(0);
         },
         0, 0, 0},
        {"red and back",
         [&] {
             vermelhoEVolta(rotulo);
             vermelhoEVolta(campo);
             vermelhoEVolta(lista);
         },
         0, 0, 0},
        {"changed",
         [&] {
             rotulo->setText(QStringLiteral("novo"));
             campo->setText(QStringLiteral("outro campo"));
             lista->setCurrentIndex(1);
         },
         1, 1, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        testsupport::PaintCount pinturas;
        {
            const ui::DeferredPaint espera(&janela);
            c.passos();
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(pinturas.of(rotulo), c.pinturasDoRotulo);
        EXPECT_EQ(pinturas.of(campo), c.pinturasDoCampo);
        EXPECT_EQ(pinturas.of(lista), c.pinturasDaLista);
        EXPECT_EQ(pinturas.of(outro), 0) << "untouched";
        mostraOQueUmaPinturaNovaMostra();
    }
    EXPECT_EQ(rotulo->text(), "novo");
}

// A control hidden, moved or deleted in the hold leaves its old place painted
// anew; one disabled with its panel shows so.
TEST_F(HeldUpdatesTest, APlaceLeftIsPaintedAgain) {
    const std::function<void()> passos[] = {
        [&] { rotulo->hide(); },
        [&] { outro->move(170, 60); },
        [&] { delete campo; },
        [&] { painel->setEnabled(false); },
    };
    for (const auto& passo : passos) {
        {
            const ui::DeferredPaint espera(&janela);
            passo();
        }
        QCoreApplication::processEvents();
        mostraOQueUmaPinturaNovaMostra();
    }
}

// A dialog's loop paints the window behind it with the held controls as they stand.
TEST_F(HeldUpdatesTest, ADialogsLoopShowsTheControlsAsTheyStand) {
    testsupport::PaintCount pinturas;
    const ui::DeferredPaint espera(&janela);
    rotulo->setText(QStringLiteral("antes do dialogo"));
    QDialog dialogo(&janela);
    struct AoPintar : QObject {
        QDialog* dialogo;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) QMetaObject::invokeMethod(dialogo, &QDialog::accept, Qt::QueuedConnection);
            return false;
        }
    } aoPintar;
    aoPintar.dialogo = &dialogo;
    rotulo->installEventFilter(&aoPintar);
    QTimer::singleShot(10000, &dialogo, &QDialog::reject);  // only so a fault cannot hang the run
    EXPECT_EQ(dialogo.exec(), QDialog::Accepted);
    rotulo->removeEventFilter(&aoPintar);
    EXPECT_EQ(pinturas.of(rotulo), 1);
    mostraOQueUmaPinturaNovaMostra();
}

}  // namespace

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

// A field given a new text is painted inside its frame only, and shows what a
// whole paint of it shows, whatever its size, colours and state; one given
// another colour, or one a panel lay over as the hold began, is painted whole.
TEST_F(HeldUpdatesTest, ANewTextIsPaintedInsideTheFrame) {
    // over the field's panel, as the screens lay a notice over a field
    auto* capa = new QLabel(QStringLiteral("aguardando"), &janela);
    capa->setAutoFillBackground(true);
    capa->setFrameStyle(QFrame::Panel | QFrame::Raised);
    capa->hide();
    const auto cobre = [&] {
        capa->setGeometry(QRect(campo->mapTo(&janela, QPoint()), campo->size()));
        capa->show();
    };
    struct Caso {
        const char* nome;
        QSize tamanho;
        std::function<void()> prepara;
        std::function<void()> passo;
        bool dentroDaMoldura;
    };
    const auto pinta = [](QWidget* w, QPalette::ColorRole papel, const QColor& cor) {
        QPalette p = w->palette();
        p.setColor(papel, cor);
        w->setPalette(p);
    };
    const auto novoTexto = [&] { campo->setText(campo->text() + QStringLiteral(" mais")); };
    const Caso casos[] = {
        {"plain", {120, 28}, [] {}, novoTexto, true},
        {"large", {490, 38}, [] {}, novoTexto, true},
        {"small", {40, 16}, [] {}, novoTexto, true},
        {"coloured",
         {120, 28},
         [&] {
             pinta(campo, QPalette::Base, Qt::red);
             pinta(campo, QPalette::Text, Qt::white);
         },
         novoTexto,
         true},
        {"read-only, right-aligned",
         {120, 28},
         [&] {
             campo->setReadOnly(true);
             campo->setAlignment(Qt::AlignRight);
         },
         novoTexto,
         true},
        {"disabled with its panel", {120, 28}, [&] { painel->setEnabled(false); }, novoTexto, true},
        {"text margins", {120, 28}, [&] { campo->setTextMargins(6, 2, 6, 2); }, novoTexto, true},
        {"right to left", {120, 28}, [&] { campo->setLayoutDirection(Qt::RightToLeft); }, novoTexto, true},
        {"emptied", {120, 28}, [] {}, [&] { campo->clear(); }, true},
        {"placeholder shown",
         {120, 28},
         [&] { campo->setPlaceholderText(QStringLiteral("Brinco")); },
         [&] { campo->clear(); },
         true},
        {"top-aligned", {120, 40}, [&] { campo->setAlignment(Qt::AlignLeft | Qt::AlignTop); }, novoTexto, true},
        {"a large font",
         {490, 38},
         [&] {
             QFont f = campo->font();
             f.setPointSize(20);
             campo->setFont(f);
         },
         novoTexto,
         true},
        {"letters above and below the line",
         {120, 28},
         [] {},
         [&] { campo->setText(QString::fromUtf8("\u00c7\u00c3\u00c9 gjpq \u2603")); },
         true},
        {"a tag's digits and capitals",
         {120, 28},
         [] {},
         [&] { campo->setText(QStringLiteral("BR 1055200001000033")); },
         true},
        {"no frame", {120, 28}, [&] { campo->setFrame(false); }, novoTexto, true},
        {"new colour", {120, 28}, [] {}, [&] { pinta(campo, QPalette::Base, Qt::yellow); }, false},
        {"uncovered",
         {120, 28},
         cobre,
         [&] {
             capa->hide();
             novoTexto();
         },
         false},
    };
    struct Regiao : QObject {
        QRegion pintada;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) pintada += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } regiao;
    campo->installEventFilter(&regiao);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        campo->resize(c.tamanho);
        campo->setText(QStringLiteral("campo"));
        c.prepara();
        QCoreApplication::processEvents();
        regiao.pintada = QRegion();
        {
            const ui::DeferredPaint espera(&janela);
            c.passo();
        }
        QCoreApplication::processEvents();
        ASSERT_FALSE(regiao.pintada.isEmpty());
        // the frame's corners are left as they were drawn
        EXPECT_EQ(regiao.pintada.contains(QPoint(0, 0)), !c.dentroDaMoldura);
        EXPECT_EQ(regiao.pintada.contains(QPoint(c.tamanho.width() - 1, c.tamanho.height() - 1)), !c.dentroDaMoldura);
        mostraOQueUmaPinturaNovaMostra();
        campo->setPalette(QPalette());
        campo->setReadOnly(false);
        campo->setAlignment(Qt::AlignLeft);
        campo->setTextMargins(0, 0, 0, 0);
        campo->setLayoutDirection(Qt::LeftToRight);
        campo->setFrame(true);
        campo->setPlaceholderText(QString());
        campo->setFont(QFont());
        painel->setEnabled(true);
        capa->hide();
    }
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

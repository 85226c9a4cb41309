// A form on a screen smaller than itself opens inside the screen's available
// area: a fixed form laid out by hand keeps its size and scrolls its controls
// into reach; any other is shrunk into the area. On a screen large enough the
// form is centred at its own size.

#include "platform/ui/button.h"
#include "platform/ui/form.h"
#include "tests/harness/screen_reach.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace testsupport;

// Laid out by hand as the system's screens are: a tool strip that spans the
// form, a red line at the strip's right end, controls at the other corners.
class HandLaidForm : public ui::Form {
public:
    HandLaidForm(QSize own, bool fixed) {
        FixedBorder = fixed;
        ScreenCenter = true;
        strip = new QFrame(this);
        sair = new ui::Button("B_Sair", "Sair", strip);
        sair->setGeometry(0, 2, 65, 26);
        aviso = new QLabel("Leitor desconectado", strip);
        aviso->setObjectName("aviso");
        aviso->setGeometry(own.width() - 420, 2, 420, 26);
        campo = new QLineEdit(this);
        campo->setObjectName("campo");
        campo->setGeometry(5, own.height() - 30, 100, 22);
        confirma = new ui::Button("btnConfirma", "Confirma", this);
        confirma->setGeometry(own.width() - 140, own.height() - 60, 138, 58);
        resize(own);
        OnShow = [this] { sizesAtShow.push_back(size()); };
    }

    QFrame* strip;
    ui::Button* sair;
    QLabel* aviso;
    QLineEdit* campo;
    ui::Button* confirma;
    std::vector<QSize> sizesAtShow;
    std::vector<int> stripWidths;  // every width the strip was laid out at

protected:
    void resizeEvent(QResizeEvent* event) override {
        ui::Form::resizeEvent(event);
        strip->setGeometry(0, 0, width(), 30);
        stripWidths.push_back(width());
    }
};

// The form shown on one of the test screens, by name.
struct FormScreen : ::testing::Test {
    HandLaidForm& showOn(const char* screen, QSize size = {1194, 742}, bool fixed = true) {
        QScreen* s = ScreenNamed(screen);
        if (!s) throw std::runtime_error(std::string("no screen ") + screen);
        area = s->availableGeometry();
        form = std::make_unique<HandLaidForm>(size, fixed);
        ShowOn(*form, s);
        EXPECT_EQ(form->screen(), s);
        return *form;
    }
    QScrollBar* across() const { return WindowScrollBar(*form, Qt::Horizontal); }
    bool scrolls() const { return Shown(across()) || Shown(WindowScrollBar(*form, Qt::Vertical)); }

    QRect area;  // the screen's available area
    std::unique_ptr<HandLaidForm> form;
};

}  // namespace

TEST_F(FormScreen, AFixedFormLargerThanTheScreenKeepsItsSizeAndScrollsEveryControlIntoReach) {
    HandLaidForm& f = showOn("small");
    EXPECT_TRUE(area.contains(f.frameGeometry())) << "opens inside the screen";
    EXPECT_EQ(f.sizesAtShow, std::vector<QSize>{QSize(1194, 742)}) << "the show handler finds the form's own size";
    for (int w : f.stripWidths) EXPECT_EQ(w, 1194) << "the controls are laid out at the form's size alone";
    EXPECT_EQ(f.strip->width(), 1194);
    ASSERT_TRUE(Shown(across()));
    for (QWidget* c : std::initializer_list<QWidget*>{f.sair, f.aviso, f.campo, f.confirma})
        EXPECT_TRUE(Reachable(f, c, area)) << c->objectName().toStdString();

    // by the keyboard: the control that takes the focus comes into view
    across()->setValue(0);
    ASSERT_FALSE(InReach(f, f.confirma, area));
    f.SetFocus(f.confirma);
    EXPECT_TRUE(InReach(f, f.confirma, area));
    f.SetFocus(f.campo);
    EXPECT_TRUE(InReach(f, f.campo, area));

    // the wheel, turned as a mouse's is, scrolls the window where no control takes it
    across()->setValue(0);
    QWheelEvent wheel(QPointF(500, 300), f.mapToGlobal(QPointF(500, 300)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&f, &wheel);
    EXPECT_GT(across()->value(), 0);

    // shown again: the same, with no second set of bars
    f.Hide();
    f.Show();
    EXPECT_EQ(f.sizesAtShow.back(), QSize(1194, 742));
    EXPECT_TRUE(area.contains(f.frameGeometry()));
    EXPECT_EQ(f.findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly).size(), 2);
    EXPECT_TRUE(Reachable(f, f.aviso, area));
}

TEST_F(FormScreen, AFormGivenANewSizeWhileItScrollsIsLaidOutAtItAndFittedAgain) {
    HandLaidForm& f = showOn("small");
    ASSERT_TRUE(Shown(across()));

    f.setFixedSize(1300, 742);  // wider still
    EXPECT_EQ(f.strip->width(), 1300);
    EXPECT_TRUE(Shown(across()));
    EXPECT_EQ(across()->maximum(), 1300 - f.width());
    EXPECT_TRUE(area.contains(f.frameGeometry()));
    EXPECT_TRUE(Reachable(f, f.aviso, area));

    f.setFixedSize(753, 664);  // fits: no bars
    EXPECT_EQ(f.size(), QSize(753, 664));
    EXPECT_EQ(f.strip->width(), 753);
    EXPECT_FALSE(scrolls());
    EXPECT_TRUE(area.contains(f.frameGeometry()));
    EXPECT_TRUE(InReach(f, f.sair, area));
}

TEST_F(FormScreen, OnAScreenLargeEnoughTheFormIsCentredAtItsOwnSize) {
    HandLaidForm& f = showOn("workstation");
    EXPECT_EQ(f.size(), QSize(1194, 742));
    EXPECT_FALSE(scrolls());
    const QPoint off = f.frameGeometry().center() - area.center();
    EXPECT_LE(std::abs(off.x()), 1);
    EXPECT_LE(std::abs(off.y()), 1);
    for (QWidget* c : std::initializer_list<QWidget*>{f.sair, f.aviso, f.campo, f.confirma})
        EXPECT_TRUE(InReach(f, c, area)) << c->objectName().toStdString();
}

TEST_F(FormScreen, AResizableFormLargerThanTheScreenIsShrunkIntoIt) {
    HandLaidForm& f = showOn("small", QSize(1100, 800), false);
    EXPECT_TRUE(area.contains(f.frameGeometry()));
    EXPECT_EQ(f.strip->width(), f.width()) << "its own layout follows the window";
    EXPECT_FALSE(scrolls());
}

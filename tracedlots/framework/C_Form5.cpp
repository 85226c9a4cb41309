/*
 * Builds the base plain screen and the shared tool-strip pieces of the library's forms.
 * TF_Single_Form5 adds "Sair" to the strip inherited from TF_Global_Form5, routes the popup's Esc
 * item through that button's click, and hands Enter to RegraEnter. FaixaModelo, BotaoModelo and
 * Divisor build a separate white strip, its buttons and its dividers, each added after the
 * controls already on the tool bar. AcompanhaLargura then keeps that strip as wide as its form.
 */
#include "tracedlots/framework/C_Form5.h"

#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/guard.h"
#include "platform/ui/menu.h"
#include "platform/ui/tool_bar.h"

#include <QEvent>
#include <QFrame>
#include <QPlainTextEdit>
#include <QTextEdit>

// Gives a fixed 65 by 26 size, a bold 8-point font and a navy caption under the icon; both "Sair"
// and every BotaoModelo button go through here.
void EstiloBotao(ui::SpeedButton* button) {
    button->resize(65, 26);
    QFont font("MS Sans Serif", 8);
    font.setBold(true);
    button->setFont(font);
    QPalette navy = button->palette();
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    button->setPalette(navy);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

TF_Single_Form5::TF_Single_Form5(QWidget* owner) : TF_Global_Form5(owner) {
    FixedBorder = false;
    KeyPreview = true;
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);
    setPalette(black);

    B_Sair = new ui::SpeedButton("B_Sair", "&Sair", ToolBar1);
    EstiloBotao(B_Sair);
    B_Sair->setToolTip("Fechar a tela");
    // first on the strip, before the spacer
    B_Sair->move(0, 0);
    // B_Sair is placed by move, not added through ToolBar1->Add, so the separator is pushed right
    // by the button's width (65 after EstiloBotao, so a separator at x 0 ends at x 65) to keep the
    // two from overlapping.
    Panel_Separator_1->move(Panel_Separator_1->x() + B_Sair->width(), Panel_Separator_1->y());
    B_Sair->OnClick = [this] { B_SairClick(); };

    PopupMenu3 = new ui::PopupMenu("PopupMenu3", this);
    Sair1 = PopupMenu3->AddItem("Sair1", "&Sair", Qt::Key_Escape);
    Sair1->OnClick = [this] { Sair1Click(); };
    PopupMenu = PopupMenu3;

    OnKeyPress = [this](QChar& key) { FormKeyPress(key); };
    OnShow = [this] { FormShow(); };
    // Runs last, after every handler above is bound.
    FormCreate();
}

void TF_Single_Form5::B_SairClick() {
    Close();
}

void TF_Single_Form5::Sair1Click() {
    // Clicks the button instead of calling Close, so a handler a descendant binds to B_Sair's
    // OnClick also runs on Esc.
    B_Sair->Click();
}

void TF_Single_Form5::FormCreate() {
    ui::ProcessMessages();
}

void TF_Single_Form5::FormKeyPress(QChar& Key) {
    RegraEnter(*this, Key, true);
}

void RegraEnter(ui::Form& form, QChar& Key, bool memoGuardaEnter) {
    // Only Enter (character 13) is handled; any other key returns untouched.
    if (Key != QChar(13)) return;
    QWidget* focused = form.ActiveControl();
    if (auto* grid = qobject_cast<ui::DBGrid*>(focused)) {
        const int next = grid->SelectedIndex() + 1;
        // Wraps from the last column to the first: with 5 columns, index 4 gives 5, which is not
        // below 5, so 0. Key is left as Enter, so the grid still receives it.
        grid->SetSelectedIndex(next < grid->ColumnCount() ? next : 0);
        return;
    }
    if (memoGuardaEnter && (qobject_cast<QPlainTextEdit*>(focused) || qobject_cast<QTextEdit*>(focused))) return;
    // Clearing the reference parameter consumes Enter before the focus moves on.
    Key = QChar(0);
    form.SelectNext(focused, true);
}

namespace {
// Keeps the strip as wide as its form.
class AcompanhaLargura : public QObject {
public:
    // Parented to the panel, so it goes away with the panel; installed on the form, so it sees the
    // form's resize events.
    AcompanhaLargura(QWidget* form, QFrame* panel, QWidget* toolBar) : QObject(panel), panel_(panel), toolBar_(toolBar) {
        form->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize) {
            const int width = static_cast<QWidget*>(o)->width();
            panel_->resize(width, panel_->height());
            toolBar_->resize(width, toolBar_->height());
        }
        // Returning false lets the form handle its resize as usual.
        return false;
    }

private:
    QFrame* panel_;
    QWidget* toolBar_;
};
}  // namespace

TFaixaModelo FaixaModelo(ui::Form* form) {
    TFaixaModelo f;
    f.Template_Panel1 = ui::ColourPanel("Template_Panel1", Qt::white, form);
    // The strip is 41 pixels high, and the tool bar sits inside it at y 6, 30 pixels high; both
    // start at the form's current width.
    f.Template_Panel1->setGeometry(0, 0, form->width(), 41);
    f.ToolBar1 = new ui::ToolBar("ToolBar1", f.Template_Panel1);
    f.ToolBar1->setGeometry(0, 6, form->width(), 30);
    f.ToolBar1->ButtonWidth = 70;
    f.ToolBar1->ButtonHeight = 26;
    new AcompanhaLargura(form, f.Template_Panel1, f.ToolBar1);
    // The 4-pixel spacer is the tool bar's first control, so BotaoModelo and Divisor place their
    // controls right of it.
    f.Template_Separator1 = ui::ColourPanel("Template_Separator1", Qt::white, f.ToolBar1);
    f.Template_Separator1->resize(4, 26);
    f.ToolBar1->Add(f.Template_Separator1);
    return f;
}

ui::SpeedButton* BotaoModelo(ui::ToolBar* toolBar, const char* name, const char* caption, const char* hint) {
    auto* b = new ui::SpeedButton(QString::fromUtf8(name), QString::fromUtf8(caption), toolBar);
    EstiloBotao(b);
    b->setToolTip(QString::fromUtf8(hint));
    toolBar->Add(b);
    return b;
}

QFrame* Divisor(const QString& name, ui::ToolBar* toolBar) {
    auto* line = new QFrame(toolBar);
    line->setObjectName(name);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->resize(8, 26);
    toolBar->Add(line);
    return line;
}

/*
 * Implements the report preview window. The constructor builds a tool bar with exit, print, paging
 * and zoom controls, the viewer, a status line, and a popup menu whose items reach the same
 * actions. Execute stores the report and shows the window modally. FormShow applies the initial
 * zoom and focuses the page field, whose first focus per show generates the pages, guarded by
 * Executed. Viewer events keep the page field and status label in step, and the page field's keys
 * scroll and page the viewer.
 */
#include "tracedlots/framework/U_Preview.h"

#include "platform/report/report.h"
#include "platform/report/viewer.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/tool_bar.h"
#include "tracedlots/framework/C_Form5.h"
#include "common/NumEdit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Page Up and Page Down move this many scroll steps.
constexpr int passosPorPagina = 10;

// Makes a fixed 26 by 26 paging button with no text, only the style's standard icon, and the hint
// as tool tip.
ui::SpeedButton* botaoPagina(const QString& name, QStyle::StandardPixmap icon, const QString& hint, QWidget* parent) {
    auto* b = new ui::SpeedButton(name, QString(), parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setFixedSize(26, 26);
    return b;
}
}  // namespace

TF_Preview::TF_Preview(QWidget* owner) : ui::Form(owner) {
    setObjectName("F_Preview");
    SetCaption("Visualização");
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);
    resize(1024, 740);

    // The tool bar must exist before the layout below adds ToolBar1 first.
    CriaBarra();
    ppViewer1 = new report::Viewer("ppViewer1", this);
    ppViewer1->OnPageChange = [this] { ppViewer1PageChange(); };
    ppViewer1->OnStatusChange = [this] { ppViewer1StatusChange(); };

    auto* barraStatus = new QFrame(this);
    barraStatus->setObjectName("StatusBar1");
    barraStatus->setFrameShape(QFrame::StyledPanel);
    L_Status = new QLabel(barraStatus);
    L_Status->setObjectName("L_Status");
    QFont negrito = L_Status->font();
    negrito.setBold(true);
    L_Status->setFont(negrito);
    auto* statusLayout = new QHBoxLayout(barraStatus);
    statusLayout->setContentsMargins(4, 2, 4, 2);
    statusLayout->addWidget(L_Status);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(ppViewer1, 1);
    layout->addWidget(barraStatus);

    auto* menu = new ui::PopupMenu("PopupMenu1", this);
    // Shortcuts: Ctrl+P prints, Ctrl+G goes to the page field, Ctrl+Z to the zoom list, Esc exits.
    Imprime1 = menu->AddItem("Imprime1", "Imprime", QKeyCombination(Qt::ControlModifier, Qt::Key_P));
    menu->AddSeparator("N1");
    Irparapgina1 = menu->AddItem("Irparapgina1", "Ir para página ...", QKeyCombination(Qt::ControlModifier, Qt::Key_G));
    Zoom1 = menu->AddItem("Zoom1", "Zoom", QKeyCombination(Qt::ControlModifier, Qt::Key_Z));
    menu->AddSeparator("N2");
    Sair1 = menu->AddItem("Sair1", "Sair", Qt::Key_Escape);
    Imprime1->OnClick = [this] { Imprime1Click(); };
    Irparapgina1->OnClick = [this] { Irparapgina1Click(); };
    Zoom1->OnClick = [this] { Zoom1Click(); };
    Sair1->OnClick = [this] { Sair1Click(); };
    PopupMenu = menu;

    OnShow = [this] { FormShow(); };
}

void TF_Preview::CriaBarra() {
    ToolBar1 = new ui::ToolBar("ToolBar1", this);
    ToolBar1->setFixedHeight(52);
    auto* barra = new QHBoxLayout(ToolBar1);
    barra->setContentsMargins(4, 2, 4, 2);

    B_Sair = new ui::SpeedButton("B_Sair", "&Sair", ToolBar1);
    EstiloBotao(B_Sair);
    B_Sair->setToolTip("Fechar a janela");
    B_Sair->OnClick = [this] { B_SairClick(); };
    B_Imprime = new ui::SpeedButton("B_Imprime", "&Imprime", ToolBar1);
    EstiloBotao(B_Imprime);
    B_Imprime->setToolTip("Imprimir o relatório");
    B_Imprime->OnClick = [this] { B_ImprimeClick(); };

    GroupBoxPaginacao = new QGroupBox("Paginação", ToolBar1);
    GroupBoxPaginacao->setObjectName("GroupBoxPaginacao");
    SpeedButton3 = botaoPagina("SpeedButton3", QStyle::SP_MediaSkipBackward, "Primeira página", GroupBoxPaginacao);
    SpeedButton4 = botaoPagina("SpeedButton4", QStyle::SP_MediaSeekBackward, "Página anterior", GroupBoxPaginacao);
    NumEdit1 = new TNumEdit(GroupBoxPaginacao);
    NumEdit1->setObjectName("NumEdit1");
    NumEdit1->SetDecimals(0);
    NumEdit1->SetAlignment(Qt::AlignHCenter);
    // Shows page 1 before any pages exist; ppViewer1PageChange overwrites it afterwards.
    NumEdit1->SetValue(1);
    NumEdit1->setToolTip("Ir para a página ...");
    NumEdit1->setFixedWidth(50);
    SpeedButton5 = botaoPagina("SpeedButton5", QStyle::SP_MediaSeekForward, "Próxima página", GroupBoxPaginacao);
    SpeedButton6 = botaoPagina("SpeedButton6", QStyle::SP_MediaSkipForward, "Última página", GroupBoxPaginacao);
    auto* paginas = new QHBoxLayout(GroupBoxPaginacao);
    paginas->setContentsMargins(4, 0, 4, 2);
    for (QWidget* w : {static_cast<QWidget*>(SpeedButton3), static_cast<QWidget*>(SpeedButton4),
                       static_cast<QWidget*>(NumEdit1), static_cast<QWidget*>(SpeedButton5),
                       static_cast<QWidget*>(SpeedButton6)})
        paginas->addWidget(w);
    SpeedButton3->OnClick = [this] { SpeedButton3Click(); };
    SpeedButton4->OnClick = [this] { SpeedButton4Click(); };
    SpeedButton5->OnClick = [this] { SpeedButton5Click(); };
    SpeedButton6->OnClick = [this] { SpeedButton6Click(); };
    ui::Events& pagina = ui::events(NumEdit1);
    pagina.OnEnter = [this] { NumEdit1Enter(); };
    pagina.OnExit = [this] { NumEdit1Exit(); };
    pagina.OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { NumEdit1KeyDown(key, shift); };

    GroupBoxZoom = new QGroupBox("Zoom", ToolBar1);
    GroupBoxZoom->setObjectName("GroupBoxZoom");
    AdrockComboBox1 = new QComboBox(GroupBoxZoom);
    AdrockComboBox1->setObjectName("AdrockComboBox1");
    // The first three entries are named settings and the rest are percentages;
    // AdrockComboBox1Change chooses the zoom by this text.
    AdrockComboBox1->addItems({"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%", "75%",
                               "100%", "150%"});
    auto* zoom = new QHBoxLayout(GroupBoxZoom);
    zoom->setContentsMargins(4, 0, 4, 2);
    zoom->addWidget(AdrockComboBox1);
    // the user's choice only: the entry chosen at show changes nothing
    connect(AdrockComboBox1, &QComboBox::activated, this, [this] { ui::Guard([this] { AdrockComboBox1Change(); }); });

    barra->addWidget(B_Sair);
    barra->addWidget(B_Imprime);
    barra->addWidget(GroupBoxPaginacao);
    barra->addWidget(GroupBoxZoom);
    barra->addStretch(1);
}

// Only a pointer to the report is kept and used while the window is shown. The pages are generated
// later, when the page field takes the focus.
void TF_Preview::Execute(report::Report& Report) {
    report_ = &Report;
    ShowModal();
}

void TF_Preview::FormShow() {
    // Executed is reset on every show, so each show generates the pages again.
    Executed = false;
    AdrockComboBox1->setCurrentText(ZoomInicial);
    // The activated signal fires only on a user's choice, so any other initial entry is applied
    // here by hand; for page width no zoom is set here.
    if (ZoomInicial != "Largura da Página") AdrockComboBox1Change();
    // the page field is the window's first control: taking the focus generates the pages
    SetFocus(NumEdit1);
}

void TF_Preview::NumEdit1Enter() {
    // Runs once per show; later focus changes keep the generated pages.
    if (Executed) return;
    Gera();
}

void TF_Preview::Gera() {
    // Without Execute there is no report, nothing is generated and Executed stays false.
    if (!report_) return;
    ppViewer1->SetDocument(report_->Generate());
    // Set only after the viewer has the document, so a throwing Generate leaves it false and the
    // next focus tries again.
    Executed = true;
}

void TF_Preview::NumEdit1Exit() {
    // Runs on leaving the field and on Enter, so typing a number and pressing Enter moves the
    // viewer.
    ppViewer1->GotoPage(int(NumEdit1->Value()));
    // a number outside the report shows the page the viewer went to
    NumEdit1->SetValue(ppViewer1->AbsolutePageNo());
}

void TF_Preview::NumEdit1KeyDown(int& Key, Qt::KeyboardModifiers Shift) {
    QScrollBar* vertical = ppViewer1->verticalScrollBar();
    QScrollBar* horizontal = ppViewer1->horizontalScrollBar();
    const int passo = vertical->singleStep();
    // Ctrl counts even with the keypad flag, so Ctrl+Home on the numeric keypad still goes to page
    // 1; Ctrl with Shift or Alt does not.
    const bool soCtrl = (Shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (Key) {
    case ui::VK_RETURN:
        NumEdit1Exit();
        break;
    case ui::VK_PRIOR:
        // Page Up scrolls within the page until its top, then opens the previous page at its
        // bottom so reading goes on without a jump; at the top of page 1 it does nothing.
        if (vertical->value() > 0) {
            vertical->setValue(vertical->value() - passosPorPagina * passo);
        } else if (ppViewer1->AbsolutePageNo() > 1) {
            ppViewer1->PriorPage();
            vertical->setValue(vertical->maximum());
        }
        break;
    case ui::VK_NEXT:
        // Page Down mirrors it: at the bottom it opens the next page unless this is the last,
        // elsewhere it scrolls ten steps. QScrollBar clamps values past its range.
        if (vertical->value() >= vertical->maximum()) {
            if (ppViewer1->AbsolutePageNo() < ppViewer1->PageCount()) ppViewer1->NextPage();
        } else {
            vertical->setValue(vertical->value() + passosPorPagina * passo);
        }
        break;
    case ui::VK_HOME:
        // Home and End alone go to the top or bottom of the page; with Ctrl, to the first or last
        // page.
        soCtrl ? ppViewer1->FirstPage() : vertical->setValue(0);
        break;
    case ui::VK_END:
        soCtrl ? ppViewer1->LastPage() : vertical->setValue(vertical->maximum());
        break;
    case ui::VK_UP:
        vertical->setValue(vertical->value() - passo);
        break;
    case ui::VK_DOWN:
        vertical->setValue(vertical->value() + passo);
        break;
    case ui::VK_LEFT:
        horizontal->setValue(horizontal->value() - horizontal->singleStep());
        break;
    case ui::VK_RIGHT:
        horizontal->setValue(horizontal->value() + horizontal->singleStep());
        break;
    default:
        // Other keys return before Key is cleared, so digits and editing keys still reach the
        // field.
        return;
    }
    Key = 0;  // the page moved; the field's text stays as it is
}

void TF_Preview::ppViewer1PageChange() {
    // Follows the viewer whatever moved it: buttons, keys or the viewer itself.
    NumEdit1->SetValue(ppViewer1->AbsolutePageNo());
}

void TF_Preview::ppViewer1StatusChange() {
    L_Status->setText(ppViewer1->Status());
}

void TF_Preview::SpeedButton3Click() {
    ppViewer1->FirstPage();
}

void TF_Preview::SpeedButton4Click() {
    ppViewer1->PriorPage();
}

void TF_Preview::SpeedButton5Click() {
    ppViewer1->NextPage();
}

void TF_Preview::SpeedButton6Click() {
    ppViewer1->LastPage();
}

void TF_Preview::AdrockComboBox1Change() {
    const QString zoom = AdrockComboBox1->currentText();
    // Named entries map to viewer settings and "Tamanho Normal" to 100%. Any other text becomes
    // its number without the percent sign, so "75%" gives 75.
    if (zoom == "Largura da Página")
        ppViewer1->SetZoomSetting(report::Viewer::Zoom::PageWidth);
    else if (zoom == "Página Inteira")
        ppViewer1->SetZoomSetting(report::Viewer::Zoom::WholePage);
    else if (zoom == "Tamanho Normal")
        ppViewer1->SetZoomPercentage(100);
    else
        ppViewer1->SetZoomPercentage(QString(zoom).remove('%').toInt());
    // The focus returns to the page field so the paging keys work at once. Called from FormShow,
    // taking the focus may generate the pages through NumEdit1Enter.
    SetFocus(NumEdit1);
}

void TF_Preview::B_ImprimeClick() {
    // Printing works before the page field ever had the focus: the pages are generated first if
    // needed.
    if (!Executed) Gera();
    ppViewer1->Print();
}

void TF_Preview::B_SairClick() {
    Close();
}

// Menu items click the tool bar buttons, so both paths run the same handlers.
void TF_Preview::Imprime1Click() {
    B_Imprime->Click();
}

void TF_Preview::Irparapgina1Click() {
    // Going to a page only focuses the page field; the user types a number and presses Enter.
    SetFocus(NumEdit1);
}

void TF_Preview::Zoom1Click() {
    SetFocus(AdrockComboBox1);
}

void TF_Preview::Sair1Click() {
    B_Sair->Click();
}

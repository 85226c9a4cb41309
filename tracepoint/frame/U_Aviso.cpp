/*
 * A fixed-size modal notice: a sunken panel holding a centred, word-wrapped label and three
 * buttons, each carrying a modal result. MostraAviso creates the form, sets the label's font size
 * and trimmed text, shows only OK, and runs the form modally. On show the form may beep, then
 * processes pending events so it paints before the caller continues.
 */
#include "tracepoint/frame/U_Aviso.h"

#include "platform/core/format.h"
#include "platform/ui/button.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "tracepoint/frame/U_Biblioteca.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The texts break their lines with carriage returns, as the workstation's
// dialogs read them; a label breaks only at line feeds.
QString lineBreaks(QString text) {
    // "\r\n" is replaced first, so a CRLF pair becomes one line feed rather than two; "a\r\nb\rc"
    // becomes "a\nb\nc".
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}
}  // namespace

TF_Aviso::TF_Aviso(QWidget* owner) : ui::Form(owner) {
    setObjectName("F_Aviso");
    SetCaption(QString::fromUtf8(kCaptionAviso));  // else the window takes the host program's name
    ScreenCenter = true;
    setFixedSize(605, 222);

    pnlAviso = new QFrame(this);
    pnlAviso->setObjectName("pnlAviso");
    pnlAviso->setFrameShape(QFrame::Panel);
    pnlAviso->setFrameShadow(QFrame::Sunken);
    pnlAviso->setLineWidth(1);
    pnlAviso->setAutoFillBackground(true);
    QPalette p = pnlAviso->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));  // the menu colour
    p.setColor(QPalette::WindowText, QColor(128, 0, 0));
    pnlAviso->setPalette(p);
    QFont font("Microsoft Sans Serif");
    font.setBold(true);
    pnlAviso->setFont(font);

    lblAviso = new QLabel(pnlAviso);
    lblAviso->setObjectName("lblAviso");
    lblAviso->setAlignment(Qt::AlignCenter);
    lblAviso->setWordWrap(true);

    btnOk = new ui::Button("btnOk", "OK", pnlAviso);
    btnOk->ModalResult = ui::mrOk;
    btnOk->setDefault(true);
    btnOk->OnClick = [this] { btnOkClick(); };
    btnSim = new ui::Button("btnSim", "&Sim", pnlAviso);
    btnSim->ModalResult = ui::mrYes;
    btnNao = new ui::Button("btnNao", "&Não", pnlAviso);
    btnNao->ModalResult = ui::mrNo;

    // Stretches on both sides keep the visible buttons centred, whichever of them are hidden.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSim);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnNao);
    buttons->addStretch();
    auto* inner = new QVBoxLayout(pnlAviso);
    inner->setContentsMargins(4, 4, 4, 8);
    // Stretch factor 1 gives the label all the spare height, which holds the buttons at the bottom
    // of the panel.
    inner->addWidget(lblAviso, 1);
    inner->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlAviso);

    OnShow = [this] { FormShow(); };
}

void TF_Aviso::btnOkClick() {
    Close();
}

void TF_Aviso::FormShow() {
    if (DisparaSomErro) TocaSomErro();
    ui::ProcessMessages();  // paint now, before the caller's work goes on
}

void TF_Aviso::TocaSomErro() {
    // this workstation has no media player: the default beep stands in for the file too
    try {
        // Any exception from the beep is swallowed, so a failed sound never stops the notice from
        // showing.
        ui::dialogs().Beep();
    } catch (...) {
    }
}

void MostraAviso(const QString& texto, int tamanhoFonte, bool disparaSomErro) {
    auto* aviso = new TF_Aviso(LibraryApplication());
    // Release is called from the guard's destructor, so the form is released after ShowModal
    // returns or if any step before it throws.
    struct Release {
        TF_Aviso* form;
        ~Release() { form->Release(); }
    } release{aviso};
    QFont font = aviso->lblAviso->font();
    font.setPointSize(tamanhoFonte);
    aviso->lblAviso->setFont(font);
    // Blanks are trimmed first, then carriage returns are turned into label line breaks.
    aviso->lblAviso->setText(lineBreaks(core::trim(texto)));
    aviso->DisparaSomErro = disparaSomErro;
    aviso->btnSim->hide();
    aviso->btnNao->hide();
    aviso->btnOk->show();
    // Blocks until the form closes; the OK button closes it through btnOkClick.
    aviso->ShowModal();
}

/*
 * Shows the library's error dialog. Translate asks the server's mensagem_erro for the user's text,
 * falls back to the raw message and the platform's advice, and shows the result modally. Messages
 * containing CTB_ONLINE take another road: the inconsistencies are recorded, listed in their own
 * screen when there are any, and then cleared, and the first failure is rethrown. The raw text is
 * kept in sMensagemTecnica so the popup menu can copy it together with the shown text.
 */
#include "tracedlots/entry/U_Erro.h"

#include "platform/core/exception.h"
#include "platform/data/user_advice.h"
#include "platform/data/query.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/menu.h"
#include "tracedlots/entry/U_Biblioteca.h"
#include "tracedlots/entry/U_ProcessarContabilizacaoInconsistencia.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

TF_Erro* F_Erro = nullptr;

TF_Erro::TF_Erro(QWidget* owner) : ui::Form(owner) {
    setObjectName("F_Erro");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ScreenCenter = true;
    FixedBorder = true;
    setFixedSize(479, 208);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    PopupMenu1 = new ui::PopupMenu("PopupMenu1", this);
    Copiarinformaestcnicas1 = PopupMenu1->AddItem("Copiarinformaestcnicas1", "Copiar informações técnicas");
    Copiarinformaestcnicas1->OnClick = [this] { Copiarinformaestcnicas1Click(); };
    Fechar1 = PopupMenu1->AddItem("Fechar1", "Fechar", Qt::Key_Return);
    Fechar1->OnClick = [this] { SpeedButton1Click(); };

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    QPalette navy = Memo1->palette();
    navy.setColor(QPalette::Text, QColor(0, 0, 128));
    Memo1->setPalette(navy);
    Memo1->setGeometry(70, 30, 390, 130);
    // The memo and the form share one menu, so a right-click on either offers copy and close.
    ui::events(Memo1).PopupMenu = PopupMenu1;
    PopupMenu = PopupMenu1;

    SpeedButton1 = new ui::SpeedButton("SpeedButton1", "&OK", this);
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    SpeedButton1->setPalette(navy);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setGeometry(380, 170, 75, 26);
    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
}

void TF_Erro::Translate(const std::exception& e) {
    const QString message = core::exceptionText(e);
    // This is checked before the technical text is stored, so on this road sMensagemTecnica keeps
    // the previous message and no dialog opens.
    if (message.contains("CTB_ONLINE")) {
        ProcessaInconsistencias();
        return;
    }
    sMensagemTecnica = message;
    QString shown;
    try {
        data::Query q;
        q.SetDatabaseName("Data_Base");
        q.SQL = {"select zelta.pkg_erro.mensagem_erro(:1) mensagem from dual"};
        q.ParamByName("1").SetAsString(message);
        q.Open();
        shown = q.FieldByName("mensagem").AsString();
    } catch (const std::exception&) {
        // without the server's text the user still learns what failed
        shown = message;
    }
    // an engine's or the disk's own text the server does not translate is told in the user's words
    const QString conselho = data::userAdvice(message);
    // Advice is added only when the server gave the message back unchanged or the query failed,
    // and a real translation is shown as it is. Example: a disk-full text that the server returns
    // as is, with advice found for it, becomes the fixed prefix followed by that advice.
    if (shown == message && !conselho.isEmpty())
        shown = QString::fromUtf8("Falha no banco de dados: a operação não foi concluída. ") + conselho;
    Memo1->setPlainText(shown);
    ShowModal();
}

void TF_Erro::ProcessaInconsistencias() {
    // the clean-up runs whatever came before it; the first failure is the one the clerk needs
    std::exception_ptr falha;
    try {
        data::Query grava;
        grava.SetDatabaseName("Data_Base");
        grava.SQL = {"BEGIN  ZELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"};
        grava.ExecSQL();
        MostraInconsistencias();
    } catch (...) {
        falha = std::current_exception();
    }
    // The list screen is freed before the clear step, whether recording or showing it failed.
    delete F_ProcessarContabilizacaoInconsistencia;
    F_ProcessarContabilizacaoInconsistencia = nullptr;
    try {
        data::Query zera;
        zera.SetDatabaseName("Data_Base");
        zera.SQL = {"BEGIN  ZELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
                    "  DELETE ZELTA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"};
        zera.ExecSQL();
    } catch (...) {
        // A failure of the clear step is rethrown only when nothing failed before it. Otherwise it
        // is dropped in favour of the first failure.
        if (!falha) throw;
    }
    // The first failure is raised even when the clear step itself succeeded.
    if (falha) std::rethrow_exception(falha);
}

void TF_Erro::MostraInconsistencias() {
    // The library application owns the screen, and the global points at it until
    // ProcessaInconsistencias deletes it.
    F_ProcessarContabilizacaoInconsistencia = new TF_ProcessarContabilizacaoInconsistencia(LibraryApplication());
    auto& lista = *F_ProcessarContabilizacaoInconsistencia;
    lista.Q_Inconsistencia.Close();
    lista.Q_Inconsistencia.Open();
    // An empty result shows nothing, and the caller still runs the clear step.
    if (!lista.Q_Inconsistencia.IsEmpty()) {
        lista.Mostra();
        lista.ShowModal();
    }
}

void TF_Erro::SpeedButton1Click() {
    // The OK button and the Fechar menu item both end the modal loop with OK.
    SetModalResult(ui::mrOk);
}

QString TF_Erro::InformacoesTecnicas() const {
    // The copied text is the title line, the shown text, a blank line, the second title and the
    // raw message, each on its own lines.
    return "****** Mensagem Exibida ******\n" + Memo1->toPlainText() + "\n\n****** Mensagem Técnica ******\n" +
           sMensagemTecnica;
}

void TF_Erro::Copiarinformaestcnicas1Click() {
    QGuiApplication::clipboard()->setText(InformacoesTecnicas());
}

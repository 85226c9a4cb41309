/*
 * Sends the files of the packages chosen in TF_ImpressaoGRF7 to the printer port saved in sPorta,
 * one at a time. The form has no file list of its own: its grid and loops use the chooser's
 * Q_GrfItem, so ticks and statuses changed here are the chooser's cached rows. btnConfirmarClick
 * requires at least one ticked file, then calls EnviaArquivo for each ticked row. EnviaArquivo
 * opens the port, loads the stored content through Q_ArqGRF, writes it, unticks the row and adds
 * an audit row. Failures go to Falhou, which logs the line in Memo1 and sets STATUS. sPorta has to
 * be set before ShowModal.
 */
#include "tracepoint/labels/U_ImpressaoGRF7_Enviar.h"

#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"
#include "tracepoint/labels/U_ImpressaoGRF7.h"

#include "platform/core/exception.h"
#include "platform/print/printer_port.h"
#include "platform/ui/button.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/tool_bar.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPlainTextEdit>
#include <memory>

// Set by the chooser only for the duration of ShowModal.
TF_ImpressaoGRF7_Enviar* F_ImpressaoGRF7_Enviar = nullptr;

namespace {

void mensagem(const QString& texto, ui::MsgIcon icone) {
    ui::dialogs().MessageBox(texto, QCoreApplication::applicationName(), icone, ui::MsgButtons::Ok);
}

// Only exactly 1 counts as ticked; 0 and any other value do not.
bool marcado(const data::Query& item) {
    return item.FieldByName("SELECIONADO").AsInteger() == 1;
}

}  // namespace

// escolha_ is the chooser whose DS_GrfItem and Q_GrfItem this form reads and edits.
TF_ImpressaoGRF7_Enviar::TF_ImpressaoGRF7_Enviar(TF_ImpressaoGRF7* owner)
    : TCF_Single_Form7(owner), escolha_(owner) {
    setObjectName(QStringLiteral("F_ImpressaoGRF7_Enviar"));
    SetCaption(QStringLiteral("Selecionar Arquivos"));
    resize(640, 460);

    btnConfirmar = new ui::SpeedButton(QStringLiteral("btnConfirmar"), QStringLiteral("&Enviar"), ToolBar1);
    btnConfirmar->setFont(B_Sair->font());
    btnConfirmar->setPalette(B_Sair->palette());
    btnConfirmar->setToolTip(QStringLiteral("Envia .GRF para a Impressora"));
    // the send comes first on the bar, "Sair" after it
    btnConfirmar->setGeometry(1, 0, 75, B_Sair->height());
    // Sair and the separators are moved to follow the send button, each one after the previous
    // widget's width.
    int x = btnConfirmar->x() + btnConfirmar->width();
    for (QWidget* w : {static_cast<QWidget*>(B_Sair), static_cast<QWidget*>(Template_Separator1),
                       static_cast<QWidget*>(Panel_Separator_1)}) {
        w->move(x, w->y());
        x += w->width();
    }
    btnConfirmar->OnClick = [this] { btnConfirmarClick(); };

    Q_ArqGRF.Name = QStringLiteral("Q_ArqGRF");
    Q_ArqGRF.SetConnection(&Global_Library->DBXConnection);
    // Fetches one file's content by its id; it is reopened with a new id for each file.
    Q_ArqGRF.SQL = {"SELECT ARQUIVO", "FROM ZELTA_PCP.ARQUIVOS_GRF ", "WHERE ID_ARQUIVOS_GRF = :ID_ARQUIVOS_GRF"};

    const int topo = Panel_ToolBar->height();
    grdGRFItem = new ui::DBGrid(QStringLiteral("grdGRFItem"), this);
    // The grid takes 3/5 of the height under the toolbar and the memo the rest. For example, 420
    // pixels left gives a 252-pixel grid.
    grdGRFItem->setGeometry(0, topo, width(), (height() - topo) * 3 / 5);
    ListaPacotes(*grdGRFItem, escolha_->DS_GrfItem,
                 {{QString(), "SELECIONADO"},
                  {QStringLiteral("Arquivo GRF"), "NOME_ARQUIVO"},
                  {QStringLiteral("ID"), "ID_ARQUIVOS_GRF"},
                  {QStringLiteral("Pacote"), "DESCRICAO_PACOTE"},
                  {QStringLiteral("Status"), "STATUS"}});
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setGeometry(0, grdGRFItem->y() + grdGRFItem->height(), width(),
                       height() - grdGRFItem->y() - grdGRFItem->height());
}

TF_ImpressaoGRF7_Enviar::~TF_ImpressaoGRF7_Enviar() = default;

void TF_ImpressaoGRF7_Enviar::btnConfirmarClick() {
    data::Query& item = escolha_->Q_GrfItem;
    Memo1->clear();

    bool algum = false;
    // Stops at the first ticked row, since the condition checks !algum; the cursor is reset before
    // the sending loop.
    for (item.First(); !item.Eof() && !algum; item.Next()) algum = marcado(item);
    if (!algum) {
        mensagem(QString::fromUtf8("É Necessário selecionar ao menos um arquivo!"), ui::MsgIcon::Warning);
        throw core::Abort();
    }

    const QString estacao = GetNomeEstacaoTerminal();
    // Counts files that failed, either through a false return or a caught exception, and only
    // decides which closing message is shown.
    int falhas = 0;
    for (item.First(); !item.Eof(); item.Next()) {
        if (!marcado(item)) continue;
        const QString nome = item.FieldByName("NOME_ARQUIVO").AsString();
        try {
            if (!EnviaArquivo(item, estacao)) ++falhas;
        } catch (const std::exception& e) {
            ++falhas;
            Falhou(item, QStringLiteral("FALHA: ") + core::exceptionText(e) + QStringLiteral(". Arquivo ") + nome);
        }
        // Closed after every file so no file's content stays loaded into the next round.
        Q_ArqGRF.Close();
    }
    // The loop ends at Eof; this returns the grid to its first file.
    item.First();

    if (falhas > 0)
        mensagem(QString::fromUtf8("Procedimento de Envio concluído com falhas, verifique e tente novamente!"),
                 ui::MsgIcon::Warning);
    else
        mensagem(QString::fromUtf8("Procedimento de Envio concluído!"), ui::MsgIcon::Information);
}

// False when the port did not open (the file's failure is already shown);
// raises on any other failure.
bool TF_ImpressaoGRF7_Enviar::EnviaArquivo(data::Query& item, const QString& estacao) {
    const QString nome = item.FieldByName("NOME_ARQUIVO").AsString();
    // GENERIC is rejected for the whole run: the message is shown and Abort stops the loop at the
    // first ticked file.
    if (sPorta == QLatin1String("GENERIC")) {
        mensagem(QString::fromUtf8("Porta inválida! (") + sPorta + ")", ui::MsgIcon::Error);
        throw core::Abort();
    }

    std::unique_ptr<print::PrinterPort> porta;
    try {
        // A port that cannot be opened marks only this file as failed and lets the loop go on to
        // the next one.
        porta = std::make_unique<print::PrinterPort>(sPorta, print::Output::GrfFile, print::PrnName::DefaultPrinter);
    } catch (const std::exception&) {
        Falhou(item, QStringLiteral("FALHA: Acesso Negado. Arquivo ") + nome);
        return false;
    }

    Q_ArqGRF.Close();
    Q_ArqGRF.ParamByName("ID_ARQUIVOS_GRF").SetAsFloat(item.FieldByName("ID_ARQUIVOS_GRF").AsFloat());
    Q_ArqGRF.Open();
    // Writes the stored content as it was read, with nothing added.
    porta->write(Q_ArqGRF.FieldByName("ARQUIVO").AsString());
    porta->close();

    Memo1->appendPlainText(QStringLiteral("SUCESSO: Arquivo ") + nome + QStringLiteral(" OK!"));
    // A sent file is unticked, so a second click sends only the files still ticked, such as the
    // ones that failed.
    item.Edit();
    item.FieldByName("SELECIONADO").SetAsInteger(0);
    item.FieldByName("STATUS").SetAsString(QStringLiteral("Enviado com sucesso!"));
    item.Post();

    // the block's commit ends the connection's whole transaction
    data::Query auditoria(Global_Library->DBXConnection);
    auditoria.SQL = {"BEGIN",
                     "  INSERT INTO zelta_pcp.arquivos_grf_impressao",
                     "    (id_arquivos_grf_impressao, id_arquivos_grf, descricao_pacote, nome_arquivo,",
                     "     data_impressao, usuario_impressao, estacao_trabalho, porta_impressao)",
                     "  VALUES",
                     "    (zelta_pcp.sq_arquivos_grf_impressao.nextval, :id_arquivos_grf, :descricao_pacote,",
                     "     :nome_arquivo, sysdate, trim(user), :estacao_trabalho, :porta_impressao);",
                     "commit ;",
                     " end ;"};
    auditoria.ParamByName("id_arquivos_grf").SetAsFloat(item.FieldByName("ID_ARQUIVOS_GRF").AsFloat());
    auditoria.ParamByName("descricao_pacote").SetAsString(item.FieldByName("DESCRICAO_PACOTE").AsString());
    auditoria.ParamByName("nome_arquivo").SetAsString(nome);
    auditoria.ParamByName("estacao_trabalho").SetAsString(estacao);
    auditoria.ParamByName("porta_impressao").SetAsString(sPorta);
    auditoria.ExecSQL();
    return true;
}

// Any edit left open by the failure is cancelled first, then the row is marked "Falhou". Its tick
// is left as it was, so a retry sends it again.
void TF_ImpressaoGRF7_Enviar::Falhou(data::Query& item, const QString& linha) {
    Memo1->appendPlainText(linha);
    if (item.State() != data::DataSetState::Browse) item.Cancel();
    item.Edit();
    item.FieldByName("STATUS").SetAsString(QStringLiteral("Falhou"));
    item.Post();
}

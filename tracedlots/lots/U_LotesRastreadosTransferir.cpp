/*
 * Moves the ticked DIAs of one permit to another permit of the same purchase order.
 * b_tranferirClick first asks the permit for its ticked DIAs, refuses when there are none or when
 * any DIA read from scratch key 1 has a slaughter record, and then opens the modal screen with the
 * origin's order, receipt, permit and lot. On the screen the target permit is chosen by search
 * (the button or F3) or by typing a receipt number. v_idGTA holds the chosen permit and
 * textoDoAlvo_ holds the edit text it was found for, so a lookup runs again only when that text
 * changes. A failed lookup clears the target, warns, and throws core::Abort. Confirm updates every
 * DIA under key 1 to the target and then calls reabreDias when one was given.
 */
#include "tracedlots/lots/U_LotesRastreadosTransferir.h"

#include "platform/core/exception.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/keys.h"
#include "platform/ui/tool_bar.h"
#include "tracedlots/framework/C_PesquisaGlobal5.h"
#include "tracedlots/framework/siLang.h"
#include "tracedlots/lots/U_LotesRastreadosD7Detalhe_Sql.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>

namespace {

// The permit number and its lot sequence; a permit without a lot takes its
// receipt's lot sequences.
const char* const kDescricao =
    "'GTA: '||G.NUMERO_GTA||' Seq.Lote: '||SUBSTR(DECODE(G.ID_LOTE_ABATE, NULL, "
    "ZELTA_PEC.PKG_GTA.CONCATENA_SEQUENCIA_LOTE(G.ID_RECEBIMENTO_GADO), LA.SEQUENCIA), 1, 30) DESCRICAO";
// These tables are listed for BuscaRegistro without joins. The joins, including the outer join to
// LA, come from joinsDaPesquisa.
const char* const kTabelas = "ZELTA_PEC.GTA G, ZELTA_PEC.LOTE_ABATE LA, ZELTA_PEC.RECEBIMENTO_GADO R";

// The update has no condition besides key 1, so whatever key 1 holds when Confirma is pressed is
// what moves.
const char* const kTransfere[] = {"Begin",
                                  "UPDATE ZELTA_PEC.DIA D",
                                  "   SET ID_GTA = :ID_GTA",
                                  " WHERE ID_DIA IN (SELECT NUMERO FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 1);",
                                  "End;"};

// The ear tags of the ticked DIAs that have a slaughter record, ordered, joined with ",".
// A DIA stored twice, in its two forms, is one animal: the slaughter of either refuses both.
QString DIAAbatidos() {
    // The first branch takes the ticked DIAs themselves. The second adds every DIA whose number
    // SqlMesmoDIA matches to a ticked one, so a slaughter under either stored form is found. Over
    // no rows, LISTAGG still gives one row with Null, which the caller reads as blank.
    DbQuery q;
    q.SQL = {" select LISTAGG(r.numero_brinco, ',') WITHIN GROUP(ORDER BY r.numero_brinco) DIA_ABATE ",
             " from zelta_pec.registro_abate r ",
             "  where r.id_dia in (select c.numero ",
             "                       from zelta.clausula_in c ",
             "                      where c.chave = 1 ",
             "                     union all ",
             "                     select t.id_dia ",
             "                       from zelta.clausula_in c, zelta_pec.dia d, zelta_pec.dia t ",
             "                      where c.chave = 1 ",
             "                        and d.id_dia = c.numero ",
             "                        and " + lotesrastreados::SqlMesmoDIA("t.numero_dia", "d.numero_dia") + ") "};
    q.Open();
    return q.Fields(0).AsString();
}

// A Null or empty id reads as 0, the value the screen treats as "none".
int inteiro(const core::Variant& v) { return v.isNullOrEmpty() ? 0 : v.toInt(); }

void aviso(const char* texto) { MessageDlg(QString::fromUtf8(texto), ui::MsgIcon::Warning, ui::MsgButtons::Ok); }

}  // namespace

void b_tranferirClick(QWidget* detalhe, const TransferenciaDIA& gta) {
    if (!gta.selecionaDIAMarcados()) {
        aviso("Não há D.I.A. selecionados para transferência!");
        return;
    }
    // The slaughter check runs before the screen is built, so a refusal never shows it.
    const QString abatidos = DIAAbatidos();
    if (!abatidos.trimmed().isEmpty()) {
        MessageDlg(QString::fromUtf8("Atenção, Operação não permitida! D.I.A.(s) ( ") + abatidos +
                       QString::fromUtf8(" ) já registrado(s) no Ponto de Controle #1"),
                   ui::MsgIcon::Warning, ui::MsgButtons::Ok);
        return;
    }
    auto* tela = new TF_LotesRastreadosTransferir(detalhe);
    // The guard releases the screen on every exit from this function, including an exception out
    // of ShowModal.
    const auto libera = qScopeGuard([tela] { tela->Release(); });
    tela->v_OrdemCompra = inteiro(gta.idOrdemCompraGado);
    tela->v_Recebimento = inteiro(gta.idRecebimentoGado);
    tela->v_idGTAOrigem = inteiro(gta.idGta);
    // A permit without a lot gives 0 here. For example, with origin lot 0, a target permit without
    // a lot compares NVL(...,-1) = -1 <> 0 and is accepted. With origin lot 15, every permit of
    // lot 15 is excluded.
    tela->v_IdLoteAbate = std::max(inteiro(gta.idLoteAbate), 0);
    tela->reabreDias = gta.reabreDias;
    tela->ShowModal();
}

TF_LotesRastreadosTransferir::TF_LotesRastreadosTransferir(QWidget* owner) : TF_Single_Form5(owner) {
    setObjectName("F_LotesRastreadosTransferir");
    SetCaption(QString::fromUtf8("Transferir D.I.A."));
    resize(430, 160);

    B_CONFIRMA = new ui::SpeedButton("B_CONFIRMA", "&Confirma", ToolBar1);
    EstiloBotao(B_CONFIRMA);
    B_CONFIRMA->setToolTip(QString::fromUtf8("Confirma Transferência"));
    ToolBar1->Add(B_CONFIRMA);
    B_CONFIRMA->OnClick = [this] { B_CONFIRMAClick(); };

    lblOrdemCompra = new QLabel("Ordem Compra:", this);
    lblOrdemCompra->setObjectName("lblOrdemCompra");
    lblOrdemCompra->setGeometry(8, 48, 100, 16);
    txtOrdemCompra = new QLabel(this);
    txtOrdemCompra->setObjectName("txtOrdemCompra");
    txtOrdemCompra->setGeometry(112, 48, 120, 16);

    gbGTADestino = new QGroupBox("GTA Destino", this);
    gbGTADestino->setObjectName("gbGTADestino");
    gbGTADestino->setGeometry(8, 70, 414, 80);
    edtRecebimento = new QLineEdit(gbGTADestino);
    edtRecebimento->setObjectName("edtRecebimento");
    edtRecebimento->setGeometry(8, 20, 100, 21);
    b_recebimento = new ui::SpeedButton("b_recebimento", "...", gbGTADestino);
    b_recebimento->setToolTip("Pesquisa (F3)");
    b_recebimento->setGeometry(110, 20, 23, 21);
    b_recebimento->OnClick = [this] { b_recebimentoClick(); };
    txtRecebimento = new QLabel(gbGTADestino);
    txtRecebimento->setObjectName("txtRecebimento");
    txtRecebimento->setGeometry(8, 48, 398, 16);

    ui::Events& e = ui::events(edtRecebimento);
    e.OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { edtRecebimentoKeyDown(key, shift); };
    e.OnExit = [this] { edtRecebimentoExit(); };
    // The v_ fields are set only after construction, so they are read in FormShow, which runs on
    // ShowModal.
    OnShow = [this] { FormShow(); };
}

void TF_LotesRastreadosTransferir::FormShow() {
    TF_Single_Form5::FormShow();
    txtOrdemCompra->setText(QString::number(v_OrdemCompra));
    // Each showing starts with no target, so a confirm needs a new pick.
    v_idGTA = 0;
    txtRecebimento->clear();
    textoDoAlvo_.clear();
}

// The statement's joins and the order: the condition both lookups and the search share.
QString TF_LotesRastreadosTransferir::joinsDaPesquisa() const {
    // The order is inlined as a number. For example, v_OrdemCompra 812 ends the text with
    // "R.ID_ORDEM_COMPRA_GADO = 812". Callers append their own "   AND" conditions after it.
    return "G.ID_RECEBIMENTO_GADO  = R.ID_RECEBIMENTO_GADO "
           "AND G.ID_LOTE_ABATE        = LA.ID_LOTE_ABATE(+) "
           "AND R.ID_ORDEM_COMPRA_GADO = " +
           QString::number(v_OrdemCompra);
}

void TF_LotesRastreadosTransferir::b_recebimentoClick() {
    ui::SetFocus(edtRecebimento);
    const QString sql =
        "SELECT G.ID_GTA \"chave\", G.NUMERO_GTA \"GTA\", R.ID_RECEBIMENTO_GADO \"Recebimento\", "
        "SUBSTR(DECODE(G.ID_LOTE_ABATE, NULL, ZELTA_PEC.PKG_GTA.CONCATENA_SEQUENCIA_LOTE(R.ID_RECEBIMENTO_GADO), "
        "LA.SEQUENCIA), 1, 30) \"Seq. Lote\", R.DATA_EMISSAO \"" + QString::fromUtf8("Emissão") + "\" "
        "FROM ZELTA_PEC.GTA G, ZELTA_PEC.RECEBIMENTO_GADO R, ZELTA_PEC.LOTE_ABATE LA "
        "WHERE " + joinsDaPesquisa() + "   AND G.ID_GTA <> " + QString::number(v_idGTAOrigem);
    // An empty choice returns here and leaves the current target as it was. Unlike a typed
    // receipt, the search excludes only the origin permit, not the origin's receipt or lot.
    const core::Variant escolhido = F_PesquisaGlobal5->Open(sql, 1, 1, 1, pgWordSearch);
    if (escolhido.isNullOrEmpty()) return;
    v_idGTA = escolhido.toInt();
    // The edit shows the chosen permit's receipt. LocalizaPorGTA then records that text, so the
    // exit that follows does not look the permit up again by receipt.
    edtRecebimento->setText(BuscaValorCampo("ZELTA_PEC.GTA", "ID_RECEBIMENTO_GADO", "ID_GTA", v_idGTA).toString());
    LocalizaPorGTA();
}

void TF_LotesRastreadosTransferir::LocalizaPorGTA() {
    const auto registro = BuscaRegistro(kTabelas, kDescricao, "G.ID_GTA", v_idGTA,
                                        joinsDaPesquisa() + "   AND G.ID_GTA <> " + QString::number(v_idGTAOrigem));
    // naoLocalizado throws, so the next line runs only with a record.
    if (!registro) naoLocalizado();
    txtRecebimento->setText(registro->ParamByName("DESCRICAO"));
    textoDoAlvo_ = edtRecebimento->text();
}

void TF_LotesRastreadosTransferir::edtRecebimentoKeyDown(int& Key, Qt::KeyboardModifiers) {
    if (Key == ui::VK_F3)
        b_recebimentoClick();
    else if (Key == ui::VK_RETURN)
        edtRecebimentoExit();
}

void TF_LotesRastreadosTransferir::edtRecebimentoExit() {
    if (alvoConfere()) return;
    LocalizaPorRecebimento();
}

bool TF_LotesRastreadosTransferir::alvoConfere() const {
    // No lookup is needed while a target exists and the edit still shows the text it was found
    // for.
    return v_idGTA != 0 && edtRecebimento->text() == textoDoAlvo_;
}

// A permit of another receipt of the same order, whose lot differs from the origin's.
void TF_LotesRastreadosTransferir::LocalizaPorRecebimento() {
    const QString texto = edtRecebimento->text().trimmed();
    // An emptied edit clears the target without a warning.
    if (texto.isEmpty()) {
        txtRecebimento->clear();
        v_idGTA = 0;
        textoDoAlvo_.clear();
        return;
    }
    // a receipt is a number: anything else is simply not found, as it would
    // otherwise make the server refuse the statement
    static const QRegularExpression digitos("^[0-9]{1,18}$");
    // Up to 18 digits always fits toLongLong. Longer or non-numeric text throws through
    // naoLocalizado before any statement runs.
    if (!digitos.match(texto).hasMatch()) naoLocalizado();
    const auto registro =
        BuscaRegistro(kTabelas, QString("G.ID_GTA, ") + kDescricao, "G.ID_RECEBIMENTO_GADO",
                      core::Variant(texto.toLongLong()),
                      joinsDaPesquisa() + "   AND R.ID_RECEBIMENTO_GADO <> " + QString::number(v_Recebimento) +
                          "   AND NVL(G.ID_LOTE_ABATE, -1) <> " + QString::number(v_IdLoteAbate));
    // The origin's own receipt and lot are excluded here on top of the order.
    if (!registro) naoLocalizado();
    v_idGTA = registro->ParamByName("ID_GTA").toInt();
    txtRecebimento->setText(registro->ParamByName("DESCRICAO"));
    textoDoAlvo_ = edtRecebimento->text();
}

void TF_LotesRastreadosTransferir::naoLocalizado() {
    aviso("ATENÇÃO! Recebimento não localizado. Por favor verifique.");
    v_idGTA = 0;
    txtRecebimento->clear();
    textoDoAlvo_.clear();
    // The throw stops the handler that called this, so an exit or a confirm goes no further after
    // the warning.
    throw core::Abort();
}

void TF_LotesRastreadosTransferir::B_CONFIRMAClick() {
    // "Confirma" takes no focus: a receipt typed without leaving the edit is
    // looked up now, so the DIAs go where the screen says
    if (edtRecebimento->text() != textoDoAlvo_) LocalizaPorRecebimento();
    // This also catches a failed lookup, since that lookup clears v_idGTA before it throws.
    if (v_idGTA == 0) {
        aviso("É necessário informar um Recebimento Válido!");
        ui::SetFocus(edtRecebimento);
        return;
    }
    DbQuery q;
    // The block is sent line by line, and only :ID_GTA is bound. The screen stays open after the
    // update.
    for (const char* line : kTransfere) q.SQL.Add(line);
    q.ParamByName("ID_GTA").SetAsInteger(v_idGTA);
    q.ExecSQL();
    aviso("Transferência concluída!");
    if (reabreDias) reabreDias();
}

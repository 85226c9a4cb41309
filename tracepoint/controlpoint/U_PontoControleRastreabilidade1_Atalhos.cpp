// Part of TF_PontoControleRastreabilidade1, the control point screen: the field state machine and keys.

#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"
#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1_Cores.h"
#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1_Regras.h"

// Field state machine and keys: every key, field handler, reader command and
// confirmation moves the screen through AcionaAtalho and nowhere else.

#include "tracepoint/frame/U_Aviso.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include "platform/core/format.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>

using namespace pontocontrole;

namespace {

// The range test assumes the codes from VK_F1 to VK_F12 run consecutively. Key codes pass straight
// into atalhoAcionado and are compared with the atalho constants, so a function key is itself a
// shortcut number.
bool ehTeclaFuncao(int key) {
    return key >= ui::VK_F1 && key <= ui::VK_F12;
}

// Covers the four arrow keys, on the assumption that their codes run consecutively from VK_LEFT to
// VK_DOWN.
bool ehSeta(int key) {
    return key >= ui::VK_LEFT && key <= ui::VK_DOWN;
}

// Enter or a function key leaves a field.
bool ehTeclaDeSaida(int key) {
    return key == ui::VK_RETURN || ehTeclaFuncao(key);
}

// The drop-down counts as open only while its popup view exists and is visible. A combo without a
// view counts as closed.
bool listaAberta(const QComboBox* lista) {
    return lista->view() && lista->view()->isVisible();
}

// Runs a handler when the drop-down list of a combo closes, however it closes.
class FechamentoLista : public QObject {
public:
    // Parented to the combo, so Qt deletes it with the combo and no delete is needed. The filter
    // sits on the popup's window, because that window is what hides whether the list closes by a
    // pick, Escape, a click outside or hidePopup.
    FechamentoLista(QComboBox* lista, std::function<void()> aoFechar)
        : QObject(lista), aoFechar_(std::move(aoFechar)) {
        lista->view()->window()->installEventFilter(this);
    }
    // Each Hide event runs the handler through ui::Guard. Returning false lets the event go on to
    // the window unchanged.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide) ui::Guard(aoFechar_);
        return false;
    }

private:
    std::function<void()> aoFechar_;
};

}  // namespace

// ---------------------------------------------------------------------------
// The state machine

void TF_PontoControleRastreabilidade1::AcionaAtalho() {
    // The order matters. Open lists are closed first, so their close handlers run. Disabling every
    // field then runs the Exit handler of the focused one, so its value is evaluated before the
    // new state arms another field.
    FechaListas();
    DesabilitaCampos();
    if (PainelDoAtalhoOculto()) return;

    // Several handlers rewrite atalhoAcionado: AtalhoInicial, AtalhoBrinco, AtalhoCracha,
    // AtalhoGenero and PrecisaBrinco can all do so. The repaint, the highlight and the confirm
    // check below therefore see the state the handler left, not the key that was pressed.
    switch (operacaoTela.atalhoAcionado) {
    case atalhoInicial: AtalhoInicial(); break;
    case atalhoProximoAnimal: AtalhoProximoAnimal(); break;
    case atalhoTipificacao: AtalhoClassificacaoCarcaca(true); break;
    case atalhoQualidade: AtalhoClassificacaoCarcaca(false); break;
    case atalhoBrinco: AtalhoBrinco(); break;
    case atalhoLote: AtalhoLote(); break;
    case atalhoCracha: AtalhoCracha(); break;
    case atalhoSexo: AtalhoSexo(); break;
    case atalhoIdade: AtalhoIdade(); break;
    case atalhoRaca: AtalhoRaca(); break;
    case atalhoDesclassificacao: AtalhoDesclassificacao(); break;
    case atalhoGenero: AtalhoGenero(); break;
    case atalhoCarimbo: AtalhoCarimbo(); break;
    default: break;  // atalhoConfirma, atalhoSaiCampo: nothing is armed
    }

    PintaAnomalias();
    // AtualizaBotaoConfirma also repaints the shortcut highlights, so they follow the button's new
    // enabled state.
    AtualizaBotaoConfirma();

    // the confirmation makes its own checks, so it runs with the button disabled too
    if (operacaoTela.atalhoAcionado == atalhoConfirma) btnConfirma->Click();

    // a reading queued meanwhile runs here, inside this call
    ui::ProcessMessages();
}

// The field reset paints the main message white; a message the new state does
// not replace keeps the colour its rule gave it, so a refusal stays red.
void TF_PontoControleRastreabilidade1::AcionaAtalhoMantendoCorMensagem() {
    const QString texto = lblMensagem->text();
    const QColor cor = lblMensagem->palette().color(QPalette::WindowText);
    AcionaAtalho();
    // The saved colour is put back only when the text is unchanged. If the new state writes any
    // message of its own, that message keeps the colour it was shown with.
    if (lblMensagem->text() == texto) pintaFonte(lblMensagem, cor);
}

// F1, F11, F9 and F10 leave right after the fields are disabled while their
// panel is hidden: no repaint, no confirm-button update.
bool TF_PontoControleRastreabilidade1::PainelDoAtalhoOculto() const {
    // Only the typing, quality, genre and stamp shortcuts have panels that can be hidden. Every
    // other shortcut always goes ahead.
    switch (operacaoTela.atalhoAcionado) {
    case atalhoTipificacao:
    case atalhoQualidade: return !ui::IsVisible(pnlTipificacaoQualidade);
    case atalhoGenero: return !ui::IsVisible(pnlGeneroContainer);
    case atalhoCarimbo: return !ui::IsVisible(pnlCarimboContainer);
    default: return false;
    }
}

void TF_PontoControleRastreabilidade1::AtalhoInicial() {
    // The badge flag, the animal data and the RFID identifier are all cleared, and the lot legends
    // become "?". A new lot must be chosen before anything else is armed.
    operacaoTela.leuCracha = false;
    LimpaDadosAnimal();
    LimpaIdentificadorRFID();
    operacaoTela.atalhoAcionado = atalhoLote;  // the lot is awaited; nothing is armed
    operacaoTela.selecionouLoteAbate = false;
    lblDescricaoLote->setText(QStringLiteral("?"));
    lblDescricaoQtd->setText(QStringLiteral("?"));
    lblDescricaoDestino->setText(QStringLiteral("?"));
    // A previous animal that carried a real tag gets its tag and animal fields reset, including
    // the age-in-months legend. After a sigla animal those fields are left as they are.
    if (BrincoAnteriorReal()) {
        edtBrinco->setText(QStringLiteral("?"));
        LimpaCamposAnimal(true);
    }
}

void TF_PontoControleRastreabilidade1::AtalhoProximoAnimal() {
    operacaoTela.leuCracha = false;
    lblMensagem->clear();
    lblMensagemTecnica->clear();
    LimpaDadosAnimal();
    edtBrinco->setText(QStringLiteral("?"));
    ui::SetVisible(pnlAguardandoBrinco, true);
    if (BrincoAnteriorReal()) LimpaCamposAnimal(true);
    // When utilizaSeqLoteAutomatica is 1, the next lot comes from the slaughter scale. Otherwise
    // the current lot is reloaded.
    if (!core::isOne(Parametros.utilizaSeqLoteAutomatica))
        CarregaLoteAbate();
    else
        SelecionaLoteEscala();
    MostraLegendasLote();
    CalculaSequenciaAbate();
    // The legends and the sequence are refreshed before this test, so it uses the reloaded counts.
    // When the counts show the lot used up, for example 40 of 40, the message is red. With no lot
    // selected and heads left, the message stays cleared.
    if (loteEsgotado(RegistroAbate.quantidadeCbAbatidaLote, RegistroAbate.quantidadeCbLote))
        MostraMensagem(QStringLiteral("LOTE ENCERRADO!"), Qt::red);
    else if (operacaoTela.selecionouLoteAbate)
        MostraMensagem(QStringLiteral("Aguardando Leitura do BRINCO!"), Qt::white);
    operacaoTela.leuCracha = false;
    operacaoTela.atalhoAcionado = atalhoBrinco;  // the reader is awaited; the field is not armed
}

// F1 (typing) and F11 (quality) differ only in their list.
void TF_PontoControleRastreabilidade1::AtalhoClassificacaoCarcaca(bool tipificacao) {
    // The lookup is closed and reopened on every activation, so its rows follow the current data.
    // Without an accepted ear tag nothing is armed and the prompt is shown instead.
    if (!PrecisaBrinco()) return;
    data::Query& lista = tipificacao ? CDS_Tipificacao : CDS_Qualidade;
    lista.Close();
    lista.Open();
    lblMensagemTecnica->clear();
    if (tipificacao) {
        ArmaCampo(pnlEdtTipificacao, DBLkTipificacao, false);
        AtualizaTipificacao();
    } else {
        ArmaCampo(pnlEdtQualidade, DBLkQualidade, false);
        AtualizaQualidade();
    }
}

void TF_PontoControleRastreabilidade1::AtalhoBrinco() {
    // The tag field is armed with its text selected, so the first typed character replaces the "?"
    // placeholder. Without a lot the state falls back to atalhoLote.
    if (operacaoTela.selecionouLoteAbate) {
        ui::SetVisible(pnlAguardandoBrinco, false);
        ArmaCampo(pnlEdtBrinco, edtBrinco, true);
    } else {
        operacaoTela.atalhoAcionado = atalhoLote;
        MostraMensagem(QStringLiteral("Selecione o Lote para informar o Brinco!"), Qt::white);
    }
}

void TF_PontoControleRastreabilidade1::AtalhoLote() {
    lblMensagem->clear();
    lblMensagemTecnica->clear();
    if (!core::isOne(Parametros.utilizaSeqLoteAutomatica)) {
        EscolheLoteNaPesquisa();
    } else {
        SelecionaLoteEscala();
        MostraMensagem(QStringLiteral("Está parametrizado para seguir a sequência da ESCALA DE ABATE."), Qt::white);
    }
    // a keyboard-wedge station has the ear-tag field armed by the search already
    if (operacaoTela.selecionouLoteAbate && Parametros.tipo_leitor.toString() != QLatin1String("L")) {
        operacaoTela.atalhoAcionado = atalhoBrinco;
        ui::SetVisible(pnlAguardandoBrinco, true);
        CalculaSequenciaAbate();
        edtBrinco->setText(QStringLiteral("?"));
        if (BrincoAnteriorReal()) LimpaCamposAnimal(false);
    }
    MostraLegendasLote();
    // The stamps are reloaded whenever the lot has an id. The chosen receiving is set to Null
    // after every lot action, so a stamp has to be taken again for the new lot.
    if (!RegistroAbate.idLoteAbate.isNullOrEmpty()) CarregaCarimbos(RegistroAbate.idLoteAbate.toDouble());
    RegistroAbate.id_recebimento_gado = core::Variant::Null();
}

// By the badge's point and the identification method: the badge is read
// here, at the second point, or a label is printed in its place.
void TF_PontoControleRastreabilidade1::AtalhoCracha() {
    const bool pontoCracha = core::isOne(Parametros.pontoLeituraCracha);
    const QString metodo = Parametros.metodoIdentificaAnimalAbate.toString();
    // The cases, with point meaning pontoLeituraCracha is 1. Not the point and a method other than
    // C: only the label message. Not the point with method C: the warning, then sex or back to the
    // tag. The point with method C: the badge field is armed once the tag is read. The point with
    // method E: the confirm message. Any other method at the point does nothing.
    if (!pontoCracha && metodo != QLatin1String("C")) {
        MostraMensagem(QStringLiteral("A Etiqueta será impressa no 2º PONTO!"), Qt::white);
    } else if (!pontoCracha) {
        MostraAviso(QStringLiteral("O Crachá será lido no 2º Ponto de Controle!"), 15, false);
        if (operacaoTela.leuBrinco) {
            operacaoTela.atalhoAcionado = atalhoSexo;
        } else {
            operacaoTela.atalhoAcionado = atalhoBrinco;
            MostraMensagem(QStringLiteral("É necessário LER O BRINCO antes!"), Qt::white);
        }
    } else if (metodo == QLatin1String("C")) {
        if (operacaoTela.leuBrinco) {
            ArmaCampo(pnlEdtCracha, edtCracha, true);
        } else {
            operacaoTela.atalhoAcionado = atalhoBrinco;
            MostraMensagem(QStringLiteral("É necessário LER O BRINCO antes!"), Qt::white);
        }
    } else if (metodo == QLatin1String("E")) {
        MostraMensagem(QStringLiteral("A Etiqueta será impressa ao CONFIRMAR com F12!"), Qt::white);
    }
}

// Each activation flips the sex.
void TF_PontoControleRastreabilidade1::AtalhoSexo() {
    // PrecisaBrinco(false) leaves the state at atalhoSexo. Any value other than "F", including an
    // empty one, becomes "F"; "F" becomes "M". So the first press on a new animal gives F and the
    // second gives M.
    if (!PrecisaBrinco(false)) return;
    ArmaCampo(pnlEdtSexo, edtSexo, false);
    RegistroAbate.sexo.value =
        RegistroAbate.sexo.value.toString() == QLatin1String("F") ? QStringLiteral("M") : QStringLiteral("F");
    edtSexo->setText(RegistroAbate.sexo.value.toString());
    AvaliaDesclassificacaoSexo();
}

void TF_PontoControleRastreabilidade1::AtalhoIdade() {
    if (!PrecisaBrinco()) return;
    // The age text is selected, so a newly typed code replaces the old one. The disqualification
    // is re-evaluated at once for the age already shown.
    ArmaCampo(pnlEdtIdade, edtIdade, true);
    AvaliaDesclassificacaoIdade();
}

void TF_PontoControleRastreabilidade1::AtalhoRaca() {
    if (!PrecisaBrinco()) return;
    ArmaCampo(pnlEdtRaca, dblkRaca, false);
    AvaliaDesclassificacaoRaca();
}

void TF_PontoControleRastreabilidade1::AtalhoDesclassificacao() {
    if (!PrecisaBrinco()) return;
    // The flag is cleared and the motive list rebuilt with nothing ticked. Arming the combo then
    // toggles its popup: an open list closes, and a visible, closed one opens.
    RegistroAbate.anomalias.desclassificadoCanaleta = false;
    RecarregaMotivos();
    ArmaCampo(pnlEdtDesclassificacao, dblkDesclassificacao, false);
    if (listaAberta(dblkDesclassificacao))
        dblkDesclassificacao->hidePopup();
    else if (dblkDesclassificacao->isVisible())
        dblkDesclassificacao->showPopup();
    DesmarcaMotivos();
    MarcaDesclassificacaoCanaleta();
}

// The genres depend on the age class and the sex, so the age comes first.
void TF_PontoControleRastreabilidade1::AtalhoGenero() {
    const QString idade = edtIdade->text().trimmed();
    // This check runs before the ear-tag check, so a missing or unregistered age sends the state
    // to atalhoIdade even when no tag has been read. The reason goes to the technical label at 15
    // points.
    if (idade.isEmpty() || !IdadeCadastrada(idade)) {
        operacaoTela.atalhoAcionado = atalhoIdade;
        QFont f = lblMensagemTecnica->font();
        f.setPointSize(15);
        lblMensagemTecnica->setFont(f);
        pintaFonte(lblMensagemTecnica, Qt::white);
        lblMensagemTecnica->setText(idade.isEmpty() ? QStringLiteral("É necessário informar a Idade antes !")
                                                    : QStringLiteral("IDADE informada não cadastrada!!"));
        return;
    }
    if (!PrecisaBrinco()) return;
    CDS_Genero.Close();
    const QString sexo = edtSexo->text().trimmed();
    // An empty sex is sent to the query as "X", so the genres are filtered by the lot and that
    // value.
    CDS_Genero.ParamByName("sexo").SetAsString(sexo.isEmpty() ? QStringLiteral("X") : sexo);
    CDS_Genero.ParamByName("ID_LOTE_ABATE").SetValue(RegistroAbate.idLoteAbate);
    CDS_Genero.Open();
    lblMensagemTecnica->clear();
    ArmaCampo(pnlEdtGenero, DBLkGenero, false);
    LeGeneroSelecionado();
}

// A lot with one receiving stamp has it taken at once.
void TF_PontoControleRastreabilidade1::AtalhoCarimbo() {
    if (!PrecisaBrinco()) return;
    ui::SetEnabled(pnlEdtCarimbo, true);
    ui::SetEnabled(dblkCarimbo, true);
    // With exactly one receiving for the lot, it is picked at once and KeyPreview is turned back
    // on. In every case the combo then takes the focus and the selection is read again.
    if (CDS_Carimbo.Active() && CDS_Carimbo.RecordCount() == 1) {
        CDS_Carimbo.First();
        DefineChaveLookup(dblkCarimbo, CDS_Carimbo.FieldByName("ID_RECEBIMENTO_GADO").Value());
        LeCarimboSelecionado();
        KeyPreview = true;
    }
    ui::SetFocus(dblkCarimbo);
    LeCarimboSelecionado();
}

// The items of the motive list, one per sigla, none ticked.
void TF_PontoControleRastreabilidade1::RecarregaMotivos() {
    // The cast assumes the combo's model is a QStandardItemModel. The list is emptied even when
    // the motive query is closed, so a closed query leaves no motives to tick.
    auto* motivos = static_cast<QStandardItemModel*>(dblkDesclassificacao->model());
    motivos->clear();
    if (!Q_MotivoDesclassificacao.Active()) return;
    for (Q_MotivoDesclassificacao.First(); !Q_MotivoDesclassificacao.Eof(); Q_MotivoDesclassificacao.Next()) {
        auto* item = new QStandardItem(Q_MotivoDesclassificacao.FieldByName("SIGLA").AsString());
        // Each sigla becomes a user-checkable row that starts unticked, in the query's row order.
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setData(Qt::Unchecked, Qt::CheckStateRole);
        motivos->appendRow(item);
    }
}

void TF_PontoControleRastreabilidade1::DesabilitaCampos() {
    // All twelve shortcut panels go grey. The one for the new state is highlighted again later by
    // DestacaAtalho.
    for (QWidget* atalho : std::initializer_list<QWidget*>{
             pnlAtalhoTipificacao, pnlAtalhoBrinco, pnlAtalhoLote, pnlAtalhoCracha, pnlAtalhoSexo, pnlAtalhoIdade,
             pnlAtalhoRaca, pnlAtalhoDesclassificacao, pnlAtalhoGenero, pnlAtalhoCarimbo, pnlAtalhoQualidade,
             pnlAtalhoConfirma})
        pintaFundo(atalho, corSilver);

    struct Campo {
        QWidget* painel;
        QWidget* painelInterno;
        QWidget* campo;
    };
    const Campo campos[] = {
        {pnlBrinco, pnlEdtBrinco, edtBrinco},
        {pnlCracha, pnlEdtCracha, edtCracha},
        {pnlIdentificadorRFIDContainer, pnlEdtIdentificadorRFID, edtIdentificadorRFID},
        {pnlSexo, pnlEdtSexo, edtSexo},
        {pnlIdade, pnlEdtIdade, edtIdade},
        {pnlRaca, pnlEdtRaca, dblkRaca},
        {pnlGenero, pnlEdtGenero, DBLkGenero},
        {pnlCarimbo, pnlEdtCarimbo, dblkCarimbo},
        {pnlDesclassificacao, pnlEdtDesclassificacao, dblkDesclassificacao},
        {pnlTipificacao, pnlEdtTipificacao, DBLkTipificacao},
        {pnlQualidade, pnlEdtQualidade, DBLkQualidade},
    };
    // Every panel, inner panel and field goes back to the plain face colour before being disabled,
    // so no armed colour stays on a disabled field.
    for (const Campo& c : campos) {
        pintaFundo(c.painel, corBtnFace);
        pintaFundo(c.painelInterno, corBtnFace);
        pintaFundo(c.campo, corBtnFace);
    }
    // disabling the panel of the focused field runs that field's Exit handler
    for (const Campo& c : campos) ui::SetEnabled(c.painelInterno, false);

    // The waiting-for-tag panel is hidden here on every call. AtalhoProximoAnimal and AtalhoLote
    // show it again after this.
    ui::SetVisible(pnlAguardandoBrinco, false);
    pintaFonte(lblMensagem, Qt::white);

    // The badge panel is enabled only at point 1. The warning panel shows only when the point is
    // set and equals 2; the null check runs before the comparison.
    ui::SetEnabled(pnlCracha, core::isOne(Parametros.pontoLeituraCracha));
    ui::SetVisible(pnlAvisoPontoCracha,
                   !Parametros.pontoLeituraCracha.isNullOrEmpty() && Parametros.pontoLeituraCracha.equals(2));

    AplicaNaoAlteraClassifPontoAnt();
}

void TF_PontoControleRastreabilidade1::DestacaAtalho() {
    for (QWidget* atalho : std::initializer_list<QWidget*>{pnlAtalhoLote, pnlAtalhoBrinco, pnlAtalhoCracha,
                                                            pnlAtalhoSexo, pnlAtalhoIdade, pnlAtalhoRaca,
                                                            pnlAtalhoConfirma, pnlAtalhoGenero})
        pintaFundo(atalho, corSilver);

    // Each field state highlights its own shortcut, and the starting and next-animal states
    // highlight lot and tag. States with no panel of their own, such as atalhoSaiCampo or the
    // disqualification, highlight confirm only while btnConfirma is enabled.
    const int estado = operacaoTela.atalhoAcionado;
    QWidget* destaque = nullptr;
    switch (estado) {
    case atalhoInicial:
    case atalhoLote: destaque = pnlAtalhoLote; break;
    case atalhoProximoAnimal:
    case atalhoBrinco: destaque = pnlAtalhoBrinco; break;
    case atalhoTipificacao: destaque = pnlAtalhoTipificacao; break;
    case atalhoCracha: destaque = pnlAtalhoCracha; break;
    case atalhoSexo: destaque = pnlAtalhoSexo; break;
    case atalhoIdade: destaque = pnlAtalhoIdade; break;
    case atalhoRaca: destaque = pnlAtalhoRaca; break;
    case atalhoGenero: destaque = pnlAtalhoGenero; break;
    case atalhoCarimbo: destaque = pnlAtalhoCarimbo; break;
    case atalhoQualidade: destaque = pnlAtalhoQualidade; break;
    default:
        if (estado == atalhoConfirma || ui::IsEnabled(btnConfirma)) destaque = pnlAtalhoConfirma;
        break;
    }
    if (destaque) pintaFundo(destaque, corDestaque);

    // This differs from the button rule. Here the badge counts whenever the point is 1, whatever
    // the method, and an RFID error counts only when AtivaLeitor2 is 1. A complete animal lights
    // the confirm panel and six data shortcuts at once.
    const bool completo = operacaoTela.selecionouLoteAbate && operacaoTela.leuBrinco &&
                          restaCabeca(RegistroAbate.quantidadeCbAbatidaLote, RegistroAbate.quantidadeCbLote) &&
                          (!core::isOne(Parametros.pontoLeituraCracha) || operacaoTela.leuCracha) &&
                          (parametroPeriferico.AtivaLeitor2 != 1 || !operacaoTela.erroLeituraRFID);
    if (completo)
        for (QWidget* atalho : std::initializer_list<QWidget*>{pnlAtalhoConfirma, pnlAtalhoSexo, pnlAtalhoIdade,
                                                                pnlAtalhoRaca, pnlAtalhoGenero, pnlAtalhoTipificacao,
                                                                pnlAtalhoQualidade})
            pintaFundo(atalho, corDestaque);
}

void TF_PontoControleRastreabilidade1::AtualizaBotaoConfirma() {
    // The badge is required only at point 1 with method C. At point 1 with method E, for example,
    // confirm is enabled without a badge, because the label replaces it.
    const bool exigeCracha = core::isOne(Parametros.pontoLeituraCracha) &&
                             Parametros.metodoIdentificaAnimalAbate.toString() == QLatin1String("C");
    ui::SetEnabled(btnConfirma, !operacaoTela.erroLeituraRFID && operacaoTela.selecionouLoteAbate &&
                                    operacaoTela.leuBrinco &&
                                    restaCabeca(RegistroAbate.quantidadeCbAbatidaLote, RegistroAbate.quantidadeCbLote) &&
                                    (!exigeCracha || operacaoTela.leuCracha));
    // DestacaAtalho runs after the button is set, because its default case reads whether
    // btnConfirma is enabled.
    DestacaAtalho();
}

void TF_PontoControleRastreabilidade1::FechaListas() {
    // Covers the six drop-down lookups. Each open popup closes through hidePopup, which fires its
    // FechamentoLista handler.
    for (QComboBox* lista : {dblkRaca, DBLkGenero, dblkCarimbo, DBLkTipificacao, DBLkQualidade, dblkDesclassificacao})
        if (listaAberta(lista)) lista->hidePopup();
}

// ---------------------------------------------------------------------------
// Pieces of the state table

void TF_PontoControleRastreabilidade1::ArmaCampo(QWidget* painelInterno, QWidget* campo, bool selecionaTudo) {
    // The inner panel is enabled first, because in Qt a child of a disabled widget stays disabled
    // and cannot take the focus. The select-all flag only affects QLineEdit fields; combos ignore
    // it.
    ui::SetEnabled(painelInterno, true);
    ui::SetEnabled(campo, true);
    ui::SetFocus(campo);
    if (selecionaTudo)
        if (auto* edit = qobject_cast<QLineEdit*>(campo)) edit->selectAll();
}

// False, with the prompt, while no ear tag was accepted for the animal.
bool TF_PontoControleRastreabilidade1::PrecisaBrinco(bool mudaEstado) {
    // With mudaEstado false the state is left as it is, and only the prompt is shown.
    if (operacaoTela.leuBrinco) return true;
    if (mudaEstado) operacaoTela.atalhoAcionado = atalhoBrinco;
    MostraMensagem(QStringLiteral("É necessário LER O BRINCO antes !"), Qt::white);
    return false;
}

void TF_PontoControleRastreabilidade1::SaiDoCampo(int Key) {
    // Enter becomes atalhoSaiCampo, which arms nothing, so leaving a field by Enter only disables
    // the fields and refreshes the screen. A function key jumps straight to that shortcut.
    KeyPreview = true;
    operacaoTela.atalhoAcionado = Key == ui::VK_RETURN ? atalhoSaiCampo : Key;
    AcionaAtalho();
}

void TF_PontoControleRastreabilidade1::LimpaCamposAnimal(bool limpaIdadeMeses) {
    // The badge and RFID fields get the "?" placeholder. Sex and age are emptied, and the race,
    // typing and quality keys become Null. The genre and stamp lookups are left untouched.
    edtCracha->setText(QStringLiteral("?"));
    edtIdentificadorRFID->setText(QStringLiteral("?"));
    edtSexo->clear();
    edtIdade->clear();
    if (limpaIdadeMeses) lblDescricaoIdadeMeses->clear();
    for (QComboBox* lookup : {dblkRaca, DBLkTipificacao, DBLkQualidade}) DefineChaveLookup(lookup, core::Variant::Null());
    DesmarcaMotivos();
}

// The animal before was identified by a tag of its own, not by a sigla.
bool TF_PontoControleRastreabilidade1::BrincoAnteriorReal() const {
    return !EhSigla(vDIAOld);
}

void TF_PontoControleRastreabilidade1::MostraLegendasLote() {
    lblDescricaoLote->setText(RegistroAbate.sequenciaLote.toString());
    // The count legend shows slaughtered heads, then the lot size. For example, 12 heads
    // slaughtered of a 40-head lot reads "12 - 40".
    lblDescricaoQtd->setText(RegistroAbate.quantidadeCbAbatidaLote.toString() + QStringLiteral(" - ") +
                             RegistroAbate.quantidadeCbLote.toString());
    lblDescricaoDestino->setText(RegistroAbate.destino.siglaDestinoRebaixada.toString());
}

// ---------------------------------------------------------------------------
// Keys of the form (while no field has the focus)

void TF_PontoControleRastreabilidade1::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) {
    // A key taken by the USB capture goes no further.
    if (CapturaUSBTomaEnter(Key)) return;
    const bool ctrlShift = (Shift & Qt::ControlModifier) && (Shift & Qt::ShiftModifier);
    if (ehTeclaFuncao(Key)) {
        // The function key code itself becomes the state, so AcionaAtalho dispatches it by value.
        operacaoTela.atalhoAcionado = Key;
        AcionaAtalho();
    } else if (ctrlShift && Key == 'B') {
        const QString leitura = ui::dialogs().InputBox(QStringLiteral("Código de Barras - MANUAL"),
                                                       QStringLiteral("Código de Barras:"), QString());
        // Ctrl+Shift+B feeds the typed code, upper-cased, into the same packet handler a reading
        // uses. Blank input is ignored.
        if (!leitura.trimmed().isEmpty()) ComDataPacketPacket(leitura.toUpper());
    } else if (ctrlShift && Key == 'D') {
        const QString data =
            ui::dialogs().InputBox(QStringLiteral("Alteração Data Abate"), QStringLiteral("Data Abate:"), QString());
        if (!data.trimmed().isEmpty()) {
            // A date that cannot be parsed falls back to the server date, so a bad entry still
            // changes the slaughter date. Blank input leaves it alone.
            const std::optional<core::TDateTime> lida = core::tryStrToDate(data.trimmed());
            edtDataAbate->setDate(core::fromTDateTime(lida ? *lida : DataServidor()).date());
        }
    } else if (Key == ui::VK_RETURN) {
        // With a sequence above zero, each reprint flag prints its label as a second copy, so both
        // labels can come out from one Enter. A zero or negative sequence closes the sequence
        // panel instead.
        if (edtSequenciaAbate->Value() > 0) {
            if (vReimprimirEtiquetaIdentificacao) {
                segundaVia = true;
                EmiteEtiquetaIdentificacao();
            }
            if (vReimprimirEtiquetaCouro) {
                segundaVia = true;
                EmiteEtiquetaCouro();
            }
        } else {
            ui::SetVisible(PanelSequenciaAbate, false);
            edtSequenciaAbate->clear();
        }
    }
}

// ---------------------------------------------------------------------------
// Field handlers

void TF_PontoControleRastreabilidade1::edtBrincoKeyDown(int& Key) {
    // Any key other than Enter or a function key marks the tag as typed by hand and goes to the
    // field.
    if (Key != ui::VK_RETURN && !ehTeclaFuncao(Key)) {
        operacaoTela.brincoManual = 1;
        return;
    }
    // Only a tag not yet accepted is validated. Enter and the tag's own function key stop there
    // and leave the field armed, while any other function key moves to that shortcut.
    if (!operacaoTela.leuBrinco) ValidaDigitacao();
    KeyPreview = true;
    if (Key != ui::VK_RETURN && Key != atalhoBrinco) {
        operacaoTela.atalhoAcionado = Key;
        AcionaAtalho();
    }
}

void TF_PontoControleRastreabilidade1::edtCrachaKeyDown(int& Key) {
    // This works like the tag handler but does not mark the entry as manual.
    if (Key != ui::VK_RETURN && !ehTeclaFuncao(Key)) return;
    if (!operacaoTela.leuCracha) ValidaDigitacao();
    KeyPreview = true;
    if (Key != ui::VK_RETURN && Key != atalhoCracha) {
        operacaoTela.atalhoAcionado = Key;
        AcionaAtalho();
    }
}

void TF_PontoControleRastreabilidade1::edtSexoKeyPress(QChar& Key) {
    // Backspace passes through. Any other key is consumed after M or F is written, so 'm' gives
    // "M" and 'x' changes nothing, and the field holds one letter at most.
    if (Key == QChar(ui::VK_BACK)) return;
    const QChar letra = Key.isLower() ? Key.toUpper() : Key;
    if (letra == QLatin1Char('M') || letra == QLatin1Char('F')) {
        edtSexo->setText(QString(letra));
        RegistroAbate.sexo.value = QString(letra);
    }
    Key = QChar();
}

void TF_PontoControleRastreabilidade1::PesquisaIncremental(QComboBox* lookup, data::Query& lista,
                                                           const char* campoChave, const char* campoPesquisa,
                                                           QString& pesquisa, QChar& Key) {
    // Enter passes through to the combo. Every other character extends the search text, which is
    // located as a partial, case-insensitive match. For example, typing 'a' then 'n' searches for
    // "an". A failed search keeps the current selection, and the text keeps growing until entering
    // the field, an arrow or a closing popup clears it.
    if (Key == QChar(ui::VK_RETURN)) return;
    pesquisa += Key;
    Key = QChar();  // the list follows the search, not the combo's own typing
    try {
        if (lista.Active() &&
            lista.Locate(QString::fromLatin1(campoPesquisa), pesquisa, {.caseInsensitive = true, .partialKey = true}))
            DefineChaveLookup(lookup, lista.FieldByName(campoChave).Value());
    } catch (const std::exception&) {
        // a search that cannot be made leaves the list where it was
    }
}

// A genre the age class does not admit drops the age, silently.
void TF_PontoControleRastreabilidade1::ValidaIdadeGenero() {
    // The species comes from the genre lookup or, when its key is empty, from the current row of
    // the genre list. A missing age range is sent as 0.
    core::Variant especie = ChaveLookup(DBLkGenero);
    if (especie.isNullOrEmpty() && CDS_Genero.Active() && !CDS_Genero.IsEmpty())
        especie = CDS_Genero.FieldByName("ID_ESPECIE_GADO").Value();
    // without a genre row the species is Null: the check admits nothing and the age goes
    Q_ValidaIdadeGenero.Close();
    const core::Variant& faixa = RegistroAbate.idade.idFaixa;
    Q_ValidaIdadeGenero.ParamByName("ID_IDADE").SetAsFloat(faixa.isNullOrEmpty() ? 0 : faixa.toDouble());
    Q_ValidaIdadeGenero.ParamByName("ID_ESPECIE_GADO").SetValue(especie);
    Q_ValidaIdadeGenero.Open();
    // The age is admitted when the check query returns any row. The query is closed again either
    // way.
    const bool admitido = !Q_ValidaIdadeGenero.IsEmpty();
    Q_ValidaIdadeGenero.Close();
    if (admitido) return;
    edtIdade->clear();
    lblDescricaoIdadeMeses->clear();
    RegistroAbate.idade.codigoFaixa = core::Variant::Null();
    RegistroAbate.idade.idFaixa = core::Variant::Null();
}

void TF_PontoControleRastreabilidade1::dblkDesclassificacaoCloseUp() {
    pesquisaMotivo.clear();
    // After the popup closes, the focus goes back to the combo so that its keys keep reaching
    // these handlers. A combo that cannot take the focus is skipped.
    if (ui::CanFocus(dblkDesclassificacao)) ui::SetFocus(dblkDesclassificacao);
}

void TF_PontoControleRastreabilidade1::LigaAtalhos() {
    // Form keys go to FormKeyDown only while KeyPreview is on. Each field's Enter handler turns it
    // off, and its Exit handler turns it back on.
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { FormKeyDown(key, shift); };
    LigaBrincoCracha();
    LigaIdentificadorRFID();
    LigaDadosAnimal();
    LigaLookups();
    LigaDesclassificacao();
}

void TF_PontoControleRastreabilidade1::LigaBrincoCracha() {
    // an accepted ear tag or badge counts until its field's text changes
    connect(edtBrinco, &QLineEdit::textChanged, this, [this] { operacaoTela.leuBrinco = false; });
    connect(edtCracha, &QLineEdit::textChanged, this, [this] { operacaoTela.leuCracha = false; });

    {
        ui::Events& e = ui::events(edtBrinco);
        // Entering the tag field empties it unless a tag was already accepted, so an accepted tag
        // stays visible.
        e.OnEnter = [this] {
            KeyPreview = false;
            if (!operacaoTela.leuBrinco) edtBrinco->clear();
        };
        e.OnExit = [this] { KeyPreview = true; };
        e.OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { edtBrincoKeyDown(key); };
    }
    {
        ui::Events& e = ui::events(edtCracha);
        // Entering the badge field always empties it and makes the badge the current state. This
        // applies even when the focus comes by mouse, so the badge shortcut is highlighted.
        e.OnEnter = [this] {
            edtCracha->clear();
            KeyPreview = false;
            operacaoTela.atalhoAcionado = atalhoCracha;
            DestacaAtalho();
        };
        e.OnExit = [this] { KeyPreview = true; };
        e.OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { edtCrachaKeyDown(key); };
    }
}

void TF_PontoControleRastreabilidade1::LigaIdentificadorRFID() {
    ui::Events& e = ui::events(edtIdentificadorRFID);
    e.OnEnter = [this] { KeyPreview = false; };
    e.OnExit = [this] { KeyPreview = true; };
    // Only Enter or a function key is handled; every other key goes to the field.
    e.OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        if (ehTeclaDeSaida(key)) SaiDoCampo(key);
    };
}

// Sex and age.
void TF_PontoControleRastreabilidade1::LigaDadosAnimal() {
    {
        ui::Events& e = ui::events(edtSexo);
        e.OnEnter = [this] { KeyPreview = false; };
        e.OnExit = [this] {
            KeyPreview = true;
            // In automatic mode, leaving the field re-evaluates the sex disqualification.
            if (modoAutomatico(Parametros)) AvaliaDesclassificacaoSexo();
        };
        e.OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
            if (!ehTeclaDeSaida(key)) return;
            KeyPreview = true;
            if (modoAutomatico(Parametros)) AvaliaDesclassificacaoSexo();
            SaiDoCampo(key);
        };
        e.OnKeyPress = [this](QChar& key) { edtSexoKeyPress(key); };
    }
    {
        ui::Events& e = ui::events(edtIdade);
        // Manual mode resolves the age from its code. Automatic mode re-evaluates the age
        // disqualification.
        auto avalia = [this] {
            if (!modoAutomatico(Parametros))
                AtualizaIdadePorCodigo();
            else
                AvaliaDesclassificacaoIdade();
        };
        e.OnEnter = [this] { KeyPreview = false; };
        e.OnExit = [this, avalia] {
            KeyPreview = true;
            avalia();
        };
        e.OnKeyDown = [this, avalia](int& key, Qt::KeyboardModifiers) {
            if (!ehTeclaDeSaida(key)) return;
            KeyPreview = true;
            avalia();
            SaiDoCampo(key);
        };
        // Letters of either case are dropped. Digits and all other characters reach the field.
        e.OnKeyPress = [](QChar& key) {
            if ((key >= QLatin1Char('A') && key <= QLatin1Char('Z')) || (key >= QLatin1Char('a') && key <= QLatin1Char('z')))
                key = QChar();
        };
    }
}

// The lookups: Enter or a function key leaves, an arrow restarts the search,
// any other character extends it.
void TF_PontoControleRastreabilidade1::LigaLookups() {
    // naSaida runs when the combo loses the focus. naTecla runs on Enter or a function key, just
    // before the field is left.
    struct Lookup {
        QComboBox* combo;
        data::Query* lista;
        const char* chave;
        const char* pesquisaPor;
        QString* pesquisa;
        std::function<void()> naSaida;
        std::function<void()> naTecla;
    };
    const Lookup lookups[] = {
        {dblkRaca, &CDS_Raca, "ID_RACA", "DESCRICAO", &pesquisaRaca, [this] { LeRacaSelecionada(); },
         [this] {
             if (modoAutomatico(Parametros)) AvaliaDesclassificacaoRaca();
         }},
        {DBLkTipificacao, &CDS_Tipificacao, "ID_TIPIFICACAO_CARCACA", "DESCRICAO", &pesquisaTipificacao,
         [this] { LeTipificacaoSelecionada(); }, [this] { AtualizaTipificacao(); }},
        {DBLkQualidade, &CDS_Qualidade, "ID_QUALIDADE_CARCACA", "DESCRICAO", &pesquisaQualidade,
         [this] { LeQualidadeSelecionada(); }, [this] { AtualizaQualidade(); }},
        {DBLkGenero, &CDS_Genero, "ID_ESPECIE_GADO", "DESCRICAO", &pesquisaGenero, [this] { ValidaIdadeGenero(); },
         [this] { LeGeneroSelecionado(); }},
        {dblkCarimbo, &CDS_Carimbo, "ID_RECEBIMENTO_GADO", "CARIMBO_RECEPCAO", &pesquisaCarimbo, [] {},
         [this] { LeCarimboSelecionado(); }},
    };
    for (const Lookup& l : lookups) {
        ui::Events& e = ui::events(l.combo);
        QString* pesquisa = l.pesquisa;
        e.OnEnter = [this, pesquisa] {
            KeyPreview = false;
            pesquisa->clear();
        };
        e.OnExit = [this, naSaida = l.naSaida] {
            KeyPreview = true;
            naSaida();
        };
        e.OnKeyDown = [this, pesquisa, naTecla = l.naTecla](int& key, Qt::KeyboardModifiers) {
            if (ehSeta(key)) {
                pesquisa->clear();
            } else if (ehTeclaDeSaida(key)) {
                naTecla();
                SaiDoCampo(key);
            }
        };
        // The table is a local array, so each lambda captures its row by value. Capturing by
        // reference would leave them pointing at a destroyed array once this function returns.
        e.OnKeyPress = [this, l](QChar& key) {
            PesquisaIncremental(l.combo, *l.lista, l.chave, l.pesquisaPor, *l.pesquisa, key);
        };
        // The close watcher is parented to the combo and lives as long as it does. Closing the
        // list clears that lookup's search text.
        new FechamentoLista(l.combo, [pesquisa] { pesquisa->clear(); });
    }
}

// The manual motives: leaving the list flags the animal by its ticks.
void TF_PontoControleRastreabilidade1::LigaDesclassificacao() {
    ui::Events& e = ui::events(dblkDesclassificacao);
    e.OnEnter = [this] {
        KeyPreview = false;
        pesquisaMotivo.clear();
    };
    e.OnExit = [this] {
        KeyPreview = true;
        // On exit the flag is set from the ticks alone, whatever it held before. With no motive
        // ticked it becomes false.
        bool marcado = false;
        auto* motivos = static_cast<QStandardItemModel*>(dblkDesclassificacao->model());
        for (int i = 0; i < motivos->rowCount(); ++i)
            if (motivos->item(i)->checkState() == Qt::Checked) marcado = true;
        RegistroAbate.anomalias.desclassificadoCanaleta = marcado;
    };
    e.OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        if (ehSeta(key)) {
            pesquisaMotivo.clear();
        } else if (ehTeclaDeSaida(key)) {
            MarcaDesclassificacaoCanaleta();
            SaiDoCampo(key);
        }
    };
    e.OnKeyPress = [this](QChar& key) {
        // Enter passes through to the combo. Other characters are collected in pesquisaMotivo and
        // kept away from the combo.
        if (key == QChar(ui::VK_RETURN)) return;
        pesquisaMotivo += key;
        key = QChar();  // the list itself does not move
    };
    // Closing the motive popup clears the typed text and puts the focus back on the list.
    new FechamentoLista(dblkDesclassificacao, [this] { dblkDesclassificacaoCloseUp(); });
}

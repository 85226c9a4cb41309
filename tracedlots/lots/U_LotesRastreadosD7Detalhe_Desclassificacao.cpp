// Part of TF_LotesRastreadosD7Detalhe, the permit editor: disqualification.
// The screen's side of disqualifying the lot or single DIAs and of closing and
// reopening the permit: its buttons, the DIA cells, the motives page. The
// statements and their transactions are U_DesclassificacaoGTA's.

#include "tracedlots/lots/U_LotesRastreadosD7Detalhe.h"

#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_choices.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/db_grid.h"
#include "tracedlots/framework/C_PesquisaMultiplaSelecao.h"
#include "tracedlots/lots/U_DesclassificacaoGTA.h"
#include "tracedlots/lots/U_LotesRastreadosD7.h"

#include <QVBoxLayout>

using namespace lotesrastreados;

namespace {

std::optional<QStringList> escolheMotivos(const QString& sql) {
    // a dialog of its own for each choice, freed with it
    TF_PesquisaMultiplaSelecao pesquisa(nullptr);
    return pesquisa.Open(sql, 1, 2, 3, {});
}

}  // namespace

void TF_LotesRastreadosD7Detalhe::criaDesclassificacao() {
    Q_Motivos.SetDatabaseName("Data_Base");
    Q_Motivos.SQL = SqlMotivos();
    auto* layout = new QVBoxLayout(tabMotivos);
    grdMotivo = new ui::DBGrid("grdMotivo", tabMotivos);
    layout->addWidget(grdMotivo);
    grdMotivo->SetDataSource(&dsMotivos);
    grdMotivo->SetReadOnly(true);
    grdMotivo->AddColumn("MOTIVO_DESCLASSIFICACAO", "Motivo").SetReadOnly(true).SetWidth(120);
    grdMotivo->AddColumn("DESCRICAO", "Desclassificação").SetReadOnly(true).SetWidth(480);
    grdMotivo->AddColumn("RESULTADO_CLASSIFICACAO", "Resultado Desclassificação").SetReadOnly(true).SetWidth(200);
    ui::events(grdMotivo).PopupMenu = PopupMenu2;
    ReabreMotivos = [this] {
        Q_Motivos.Close();
        Q_Motivos.ParamByName("id_gta").SetValue(campo("ID_GTA").Value());
        Q_Motivos.Open();
    };

    DTVDia->OnCellChanged = [this](ui::GridColumn& coluna) {
        if (&coluna == colDesclassificado_) DTVDiaColumn2PropertiesChange();
    };
    colCodigo_->AsButton([this] { DTVDiaColumn3PropertiesButtonClick(); });
}

TelaDesclassificacao TF_LotesRastreadosD7Detalhe::telaDesclassificacao() {
    TelaDesclassificacao tela;
    tela.gta = MainTable;
    tela.dia = &Q_Dia;
    const data::Query& parametros = lista_->Q_Parametros;
    tela.gtaPorLote = parametros.Active() && !parametros.IsEmpty()
                          ? parametros.FieldByName("CADASTRAR_GTA_LOTE_ABATE").Value()
                          : core::Variant::Null();
    tela.grava = [this] {
        Grava();
        Altera();
    };
    tela.diaAlterado = [this] { ReleDiasAlterados(); };
    tela.focaSeqLote = [this] {
        if (ui::CanFocus(cmbSeqLote)) SetFocus(cmbSeqLote);
    };
    tela.focaNumeroGTA = [this] {
        if (ui::CanFocus(DBEdit1)) SetFocus(DBEdit1);
    };
    tela.temAbates = [this] {
        Q_Rastreabilidade.Close();
        Q_Rastreabilidade.ParamByName("ID_RECEBIMENTO_GADO").SetValue(campo("ID_RECEBIMENTO_GADO").Value());
        Q_Rastreabilidade.Open();
        return !Q_Rastreabilidade.IsEmpty();
    };
    tela.escolheMotivos = escolheMotivos;
    tela.variosDIAMarcados = [this] { return VariosDIAMarcados(); };
    // locked DIAs or a closed permit; the after-scroll rule's "not editable" is a separate matter
    tela.codigoSomenteLeitura = [this] { return diasTravados_ || DTVDia->ReadOnly(); };
    tela.codigoNaoEditavel = [this] { colCodigo_->SetReadOnly(true); };
    return tela;
}

void TF_LotesRastreadosD7Detalhe::b_DesclassificaClick() {
    // the caption, not the column, decides which action runs
    const bool desclassificar = b_Desclassifica->text() == "&Desclassificar Lote";
    const auto mostraMotivos = [this] {
        if (ReabreMotivos) ReabreMotivos();
        AtualizaPaginasModelo();
    };
    FimAcao fim;
    try {
        fim = desclassificar ? DesclassificaLote(telaDesclassificacao()) : ClassificaLote(telaDesclassificacao());
    } catch (...) {
        try {
            mostraMotivos();
        } catch (...) {  // the action's failure is the one to report
        }
        throw;
    }
    if (fim == FimAcao::Feita) {
        b_Desclassifica->setText(desclassificar ? "&Classificar Lote" : "&Desclassificar Lote");
        ui::SetVisible(Panel4, desclassificar);
    }
    if (fim != FimAcao::Recusada) mostraMotivos();
}

void TF_LotesRastreadosD7Detalhe::DTVDiaColumn2PropertiesChange() {
    // the grid has already written the tick: before it, the box showed the other state
    const bool marcado = Q_Dia.FieldByName("DESCLASSIFICADO").AsFloat() == 1;
    DesclassificadoDIAMudou(telaDesclassificacao(), core::Variant(marcado ? 0 : 1), true);
}

void TF_LotesRastreadosD7Detalhe::DTVDiaColumn3PropertiesButtonClick() {
    EscolheMotivosDIA(telaDesclassificacao());
}

void TF_LotesRastreadosD7Detalhe::btnFecharClick() {
    const TelaDesclassificacao tela = telaDesclassificacao();
    const bool feito = btnFechar->text() == "&Fechar" ? FechaGTA(tela) : ReabreGTA(tela);
    if (!feito) return;
    AtualizaEstadoFechamento();  // caption and lock by the row's new FECHADO
    ReabreDia();
}

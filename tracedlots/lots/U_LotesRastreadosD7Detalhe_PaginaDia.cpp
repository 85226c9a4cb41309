// Part of TF_LotesRastreadosD7Detalhe, the permit editor: its D.I.A. page.
// The grid of the permit's DIAs, the rules every DIA row passes before it is
// posted, the write of each post, the ticks and the locks.

#include "tracedlots/lots/U_LotesRastreadosD7Detalhe.h"

#include "platform/core/exception.h"
#include "platform/data/error.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/kept_view.h"
#include "platform/ui/menu.h"
#include "tracedlots/framework/siLang.h"
#include "tracedlots/lots/U_LotesRastreadosD7.h"
#include "tracedlots/lots/U_LotesRastreadosD7DetalheDia.h"
#include "tracedlots/lots/U_LotesRastreadosD7Detalhe_Sql.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QScopedValueRollback>
#include <vector>

using namespace lotesrastreados;

namespace {
// The cells a user may change besides the tick and the disqualification.
const char* const kColunasEditaveis[] = {"MOTIVOS_DESCLAS", "DATA_NASCIMENTO", "IDADE_MESES",
                                         "DESCRICAO_SEXO",  "DESCRICAO_RACA",  "RESULTADO_CLASSIFICACAO"};
}  // namespace

// Closes and reopens Q_Dia with the permit's current ID_GTA. DTVDia is the view passed along so
// that its layout is kept when the same rows come back.
void TF_LotesRastreadosD7Detalhe::ReabreDia() {
    // the permit shown again, its DIAs as they were: the grid keeps them as drawn
    ui::KeepViewWhenRowsStay(ds_Dia,
                             [this] {
                                 Q_Dia.Close();
                                 Q_Dia.ParamByName("GTA").SetAsInteger(campo("ID_GTA").AsInteger());
                                 Q_Dia.Open();
                             },
                             {DTVDia});
}

bool TF_LotesRastreadosD7Detalhe::consultando() const {
    // True only when the user lacks the update right, a permit row exists and that row is not
    // being inserted. A new permit therefore keeps its DIAs editable even without the right.
    return NO_Update && MainTable && MainTable->State() != data::DataSetState::Insert;
}

void TF_LotesRastreadosD7Detalhe::PageControlGTAChange() {
    // Runs only when the D.I.A. tab is reached. The tab's locks are worked out afresh on every
    // visit.
    if (PageControlGTA->currentWidget() != TabSheet2) return;
    ReabreDia();
    // a user without the update right only looks
    diasTravados_ = consultando();
    // Adding is switched on here only for an open permit that is not locked. Otherwise the button
    // keeps whatever state it had until the blocks below.
    if (!fechado() && !diasTravados_) ui::SetEnabled(B_Adiciona, true);
    colDesclassificado_->SetReadOnly(diasTravados_);
    colCodigo_->SetReadOnly(diasTravados_);
    Q_Rastreabilidade.Close();
    Q_Rastreabilidade.ParamByName("ID_RECEBIMENTO_GADO").SetValue(campo("ID_RECEBIMENTO_GADO").Value());
    Q_Rastreabilidade.Open();
    // Once any lot of this receipt has a slaughter record, the DIAs lock unless the parameter
    // PERMITE_ALTERAR_DIA is 1 and the permit is open. For example, a slaughtered receipt with the
    // parameter at 0 locks even for a user with every right.
    if (!Q_Rastreabilidade.IsEmpty() &&
        (lista_->Q_Parametros.FieldByName("PERMITE_ALTERAR_DIA").AsFloat() != 1 || fechado()))
        diasTravados_ = true;
    if (diasTravados_) {
        for (ui::SpeedButton* b : {B_Adiciona, B_Exclui, B_AlteraDIA}) ui::SetEnabled(b, false);
        Adiciona1->SetEnabled(false);
        Exclui1->SetEnabled(false);
        colDesclassificado_->SetReadOnly(true);
        colCodigo_->SetReadOnly(true);
    } else if (!Q_Rastreabilidade.IsEmpty()) {
        for (ui::SpeedButton* b : {B_Adiciona, B_Exclui, B_AlteraDIA}) ui::SetEnabled(b, true);
        Adiciona1->SetEnabled(true);
        Exclui1->SetEnabled(true);
        colDesclassificado_->SetReadOnly(false);
        colCodigo_->SetReadOnly(false);
    }
    // locked, the grid's cells are the tick's alone: each post writes at once
    for (const char* c : kColunasEditaveis) DTVDia->ColumnByField(c)->SetReadOnly(diasTravados_);
    // Passes false so that the Modifica1 menu item is left alone on entering the tab.
    aplicaAbateDia(false);
}

void TF_LotesRastreadosD7Detalhe::aplicaAbateDia(bool modificaSegue) {
    // With no row there is nothing to check, and the locks set by the caller stand.
    if (!Q_Dia.Active() || Q_Dia.IsEmpty()) return;
    Q_VerificaDiaAbate.Close();
    Q_VerificaDiaAbate.ParamByName("id_dia").SetValue(Q_Dia.FieldByName("ID_DIA").Value());
    Q_VerificaDiaAbate.Open();
    const bool abatido = !Q_VerificaDiaAbate.IsEmpty();
    // Only presence matters, so the query is closed at once.
    Q_VerificaDiaAbate.Close();
    if (!abatido && (fechado() || diasTravados_)) return;  // the lock stays as it was set
    const bool livre = !abatido;
    colDesclassificado_->SetReadOnly(!livre);
    // The motive button is offered only on a free row that is disqualified (DESCLASSIFICADO = 1).
    // A free row that is not disqualified keeps it read-only.
    colCodigo_->SetReadOnly(!livre || Q_Dia.FieldByName("desclassificado").AsFloat() != 1);
    // A slaughtered row turns these off even when the page is otherwise free. A free row turns
    // them on only when the page is not closed or locked, because of the early return above.
    ui::SetEnabled(B_Exclui, livre);
    ui::SetEnabled(B_AlteraDIA, livre);
    Exclui1->SetEnabled(livre);
    if (modificaSegue) Modifica1->SetEnabled(livre);
}

void TF_LotesRastreadosD7Detalhe::Q_DiaAfterScroll(data::Query&) {
    // Skipped during the tick walks, which call aplicaAbateDia once at their end instead of once
    // per row.
    if (vDesabilitaScroll) return;
    aplicaAbateDia(true);
}

void TF_LotesRastreadosD7Detalhe::Q_DiaAfterInsert(data::Query& DataSet) {
    // The new row takes a fresh id from the sequence and the permit's id and number. Birth date,
    // age, sex and breed come from registroDIA, which the last successful BeforePost filled, so
    // each new animal starts as a copy of the one saved before it.
    DataSet.FieldByName("ID_DIA").SetAsFloat(ProximoValorSequence("ZELTA_PEC.SQ_DIA"));
    DataSet.FieldByName("ID_GTA").SetValue(campo("ID_GTA").Value());
    DataSet.FieldByName("DESCLASSIFICADO").SetAsFloat(0);
    // as the permit holds it: a number with other characters still shows
    DataSet.FieldByName("NUMERO_GTA").SetValue(campo("NUMERO_GTA").Value());
    DataSet.FieldByName("data_nascimento").SetValue(registroDIA.dataNascimento);
    DataSet.FieldByName("idade_meses").SetValue(registroDIA.idadeMeses);
    DataSet.FieldByName("sexo").SetValue(registroDIA.sexo);
    DataSet.FieldByName("id_raca").SetValue(registroDIA.idRaca);
    DataSet.FieldByName("TRANSFERIR").SetAsFloat(0);
}

void TF_LotesRastreadosD7Detalhe::recusaNumeroDia(const QString& mensagem) {
    MessageDlg(mensagem, ui::MsgIcon::Warning, ui::MsgButtons::Ok);
    // also a post from the grid, with the entry screen hidden: the focus only when it can go there
    QWidget* numero = F_LotesRastreadosD7DetalheDia->DBEdit3;
    if (ui::CanFocus(numero)) ui::SetFocus(numero);
    // Stops the post after the warning. The row is not written and AfterPost does not run.
    throw core::Abort();
}

void TF_LotesRastreadosD7Detalhe::Q_DiaBeforePost(data::Query& DataSet) {
    // Tick posts from MarcaTodosDIA and InverteSelecaoDIA bypass all of these rules.
    if (vDesabilitaScroll) return;
    // Only "F" gives Fêmea. Any other value, empty included, is described as Macho.
    DataSet.FieldByName("descricao_sexo")
        .SetAsString(DataSet.FieldByName("sexo").AsString() == "F" ? "Fêmea" : "Macho");

    const core::Variant raca = DataSet.FieldByName("id_raca").Value();
    if (!raca.isNullOrEmpty()) {
        data::Query q;
        q.SetDatabaseName("Data_Base");
        q.SQL = SqlRaca();
        q.ParamByName("id_raca").SetValue(raca);
        q.Open();
        // An unknown breed only warns. The post still goes on with the old description.
        if (!q.IsEmpty())
            DataSet.FieldByName("descricao_raca").SetValue(q.FieldByName("descricao").Value());
        else
            MessageDlg("Atenção! Raça não Cadastrada!", ui::MsgIcon::Warning, ui::MsgButtons::Ok);
    }

    const QString numero = DataSet.FieldByName("NUMERO_DIA").AsString();
    // Length is counted in characters: 13 or 17 are refused, while 14, 15 and 16 pass.
    if (numero.size() < 14 || numero.size() > 16)
        recusaNumeroDia("O D.I.A. deve ter um tamanho de 14, 15 ou 16 caracteres ! ");

    // The duplicate check runs only on insert, and it finds the number in any permit in either of
    // its forms, for example a 15-character number against "0" followed by it.
    if (DataSet.State() == data::DataSetState::Insert) {
        data::Query q;
        q.SetDatabaseName("Data_Base");
        q.SQL = SqlDiaExistente();
        q.ParamByName("DIA").SetAsString(numero);
        q.Open();
        if (!q.IsEmpty()) recusaNumeroDia("Já existe este Documento de Identificação Animal !");
    }

    const data::Field& nascimento = DataSet.FieldByName("DATA_NASCIMENTO");
    if (!nascimento.IsNull()) {
        const core::Variant meses = MesesEntreDatas(DataServidor(), nascimento.AsDateTime());
        const data::Field& idade = DataSet.FieldByName("IDADE_MESES");
        // For example, a birth date 14 months before the server date with IDADE_MESES 12 asks
        // about (12) against (14). Answering No aborts the post.
        if (!meses.isNullOrEmpty() && idade.AsFloat() != meses.toDouble()) {
            const QString texto = QStringLiteral(
                                      "A \"Idade Meses\" informada(%1) é diferente da quantidade de meses "
                                      "entre a data de nascimento e hoje(%2).\rDeseja continuar?")
                                      .arg(idade.AsString(), QString::number(meses.toDouble(), 'f', 0));
            if (ui::dialogs().MessageBox(texto, ".:: Advertência ::.", ui::MsgIcon::Question, ui::MsgButtons::YesNo) !=
                ui::mrYes)
                throw core::Abort();
        }
    }

    // Kept only after every rule has passed, so a refused row never becomes the template for the
    // next insert.
    registroDIA.dataNascimento = DataSet.FieldByName("data_nascimento").Value();
    registroDIA.idadeMeses = DataSet.FieldByName("IDADE_MESES").Value();
    registroDIA.sexo = DataSet.FieldByName("sexo").Value();
    registroDIA.idRaca = DataSet.FieldByName("id_raca").Value();
    registroDIA.idDia = DataSet.FieldByName("id_dia").Value();
    registroDIA.transferir = DataSet.FieldByName("Transferir").Value();
}

void TF_LotesRastreadosD7Detalhe::Q_DiaAfterPost(data::Query& DataSet) {
    if (vDesabilitaScroll) return;
    try {
        // Each post is written to the database at once, so the grid never holds pending DIA
        // changes.
        DataSet.ApplyUpdates();
    } catch (const data::RowChangedError&) {
        // The row no longer matches what was read. The grid is reread and TRegistroRelido is
        // raised instead, and CommitUpdates is not reached.
        ReleDiasAlterados();
        throw TRegistroRelido();
    }
    DataSet.CommitUpdates();
}

void TF_LotesRastreadosD7Detalhe::ReleDiasAlterados() {
    // The current id is taken before the reopen moves the cursor, so the same DIA can be found
    // again afterwards.
    const core::Variant id =
        Q_Dia.Active() && !Q_Dia.IsEmpty() ? Q_Dia.FieldByName("ID_DIA").Value() : core::Variant::Null();
    MessageDlg(QString::fromUtf8(kDIAAlterado), ui::MsgIcon::Warning, ui::MsgButtons::Ok);
    ReabreDia();
    // When the DIA is gone or there was no row, the cursor stays where the reopen left it.
    if (!id.isNullOrEmpty()) Q_Dia.Locate("ID_DIA", id);
}

void TF_LotesRastreadosD7Detalhe::Q_DiaConfereNumeroGravado() {
    // Checks only rows still marked as inserted.
    if (!Q_Dia.Active() || Q_Dia.IsEmpty() || Q_Dia.CurrentUpdateStatus() != data::UpdateStatus::Inserted) return;
    data::Query q;
    q.SetDatabaseName("Data_Base");
    q.SQL = SqlDiaExistente();
    // The appended condition excludes the row itself, so a row already applied does not count as
    // its own duplicate.
    q.SQL.Add("   AND ID_DIA <> :ID_DIA");
    q.ParamByName("DIA").SetAsString(Q_Dia.FieldByName("NUMERO_DIA").AsString());
    q.ParamByName("ID_DIA").SetValue(Q_Dia.FieldByName("ID_DIA").Value());
    q.Open();
    if (!q.IsEmpty()) throw core::Exception("Já existe este Documento de Identificação Animal !");
}

// ---------------------------------------------------------------------------
// Ticks

std::vector<core::Variant> TF_LotesRastreadosD7Detalhe::idsDaGrade() const {
    // Ids are read from the grid's rows, in the grid's order, before any row is edited.
    std::vector<core::Variant> ids;
    const ui::GridColumn* id = DTVDia->ColumnByField("ID_DIA");
    for (int r = 0; r < DTVDia->RowCount(); ++r) ids.push_back(id->Value(r));
    return ids;
}

void TF_LotesRastreadosD7Detalhe::MarcaTodosDIA(int valor) {
    {
        // The guard is restored at the end of the block even if a post throws. Until then the
        // scroll and post handlers return early, so TRANSFERIR is set only in the data set.
        const QScopedValueRollback desliga(vDesabilitaScroll, true);
        for (const core::Variant& id : idsDaGrade()) {
            // An id the data set no longer holds is skipped.
            if (!Q_Dia.Locate("ID_DIA", id)) continue;
            Q_Dia.Edit();
            Q_Dia.FieldByName("TRANSFERIR").SetAsFloat(valor);
            Q_Dia.Post();
        }
    }
    // The handlers were silent during the walk, so the locks are set once for the row the walk
    // ended on.
    aplicaAbateDia(true);  // the row the walk ended on
}

void TF_LotesRastreadosD7Detalhe::InverteSelecaoDIA() {
    {
        const QScopedValueRollback desliga(vDesabilitaScroll, true);
        const int linhas = DTVDia->RowCount();
        for (int r = 0; r < linhas; ++r) {
            // Rows are reached by record number, which starts at 1.
            Q_Dia.SetRecNo(r + 1);
            // Any nonzero tick counts as ticked and becomes 0. A 0 becomes 1.
            const bool marcado = Q_Dia.FieldByName("TRANSFERIR").AsFloat() != 0;
            Q_Dia.Edit();
            Q_Dia.FieldByName("TRANSFERIR").SetAsFloat(marcado ? 0 : 1);
            Q_Dia.Post();
        }
    }
    aplicaAbateDia(true);
}

bool TF_LotesRastreadosD7Detalhe::SelecionaDIAMarcados() {
    const ui::GridColumn* tick = DTVDia->ColumnByField("TRANSFERIR");
    const ui::GridColumn* id = DTVDia->ColumnByField("ID_DIA");
    std::vector<core::Variant> marcados;
    for (int r = 0; r < DTVDia->RowCount(); ++r)
        if (tick->Value(r).toDouble() == 1) marcados.push_back(id->Value(r));
    // The ids go to scratch key 1, the key SqlExcluiDiasMarcados reads. The scratch is filled even
    // when nothing is ticked.
    PreencheClausulaIn(1, marcados);
    return !marcados.empty();
}

bool TF_LotesRastreadosD7Detalhe::VariosDIAMarcados() {
    const ui::GridColumn* tick = DTVDia->ColumnByField("TRANSFERIR");
    int marcados = 0;
    for (int r = 0; r < DTVDia->RowCount(); ++r)
        if (tick->IsChecked(r) && ++marcados > 1) return true;
    return false;
}

void TF_LotesRastreadosD7Detalhe::b_SelecionarTodosClick() {
    MarcaTodosDIA(1);
}

void TF_LotesRastreadosD7Detalhe::b_DesmarcarTodosClick() {
    MarcaTodosDIA(0);
}

void TF_LotesRastreadosD7Detalhe::b_InverterSelecaoClick() {
    InverteSelecaoDIA();
}

// ---------------------------------------------------------------------------
// Adding, altering, deleting

void TF_LotesRastreadosD7Detalhe::B_AdicionaClick() {
    gravaPermissaoSeEditando();
    F_LotesRastreadosD7DetalheDia->NovoRegistro(Q_Dia);
}

void TF_LotesRastreadosD7Detalhe::B_AlteraDIAClick() {
    // The state that the locks gave the button also guards calls that do not come from a button
    // press.
    if (!ui::IsEnabled(B_AlteraDIA)) return;
    gravaPermissaoSeEditando();
    F_LotesRastreadosD7DetalheDia->AlteraRegistro(Q_Dia);
}

void TF_LotesRastreadosD7Detalhe::B_ExcluiClick() {
    if (MessageDlg("Deseja Excluir os Registros selecionados?", ui::MsgIcon::Question, ui::MsgButtons::YesNo) !=
        ui::mrYes)
        return;
    // Confirmation comes before the tick check, so an empty selection is reported only after Yes.
    if (!SelecionaDIAMarcados()) {
        MessageDlg("ATENÇÃO! É necessário selecionar o(s) D.I.A(s), para realizar esta operação.", ui::MsgIcon::Warning,
                   ui::MsgButtons::Ok);
        return;
    }
    try {
        data::Query exclui;
        exclui.SetDatabaseName("Data_Base");
        exclui.SQL = SqlExcluiDiasMarcados();
        exclui.ParamByName("ID_GTA").SetValue(campo("ID_GTA").Value());
        // One block deletes every ticked DIA of this permit. The permit id binds the statement, so
        // a tick left from another permit's grid is not deleted.
        exclui.ExecSQL();
    } catch (...) {
        try {
            // The grid is reread even after a failure, to show what the database now holds. A
            // failing reread is swallowed so that the delete's error is the one raised.
            ReabreDia();
        } catch (...) {  // the delete's failure is the one to report
        }
        throw;
    }
    ReabreDia();
}

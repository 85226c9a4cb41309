#pragma once

// The modal editor of one permit (GTA) of the traced-lots list: it edits the
// list's own current row, through the list's data sources, and the permit's
// DIAs in a grid of its own.

#include "platform/core/variant.h"
#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "tracedlots/framework/C_DetailGrid5.h"

#include <functional>
#include <vector>

class QFrame;
class QLabel;
class QTabWidget;
class QWidget;
class TF_LotesRastreadosD7;
class TF_LotesRastreadosD7DetalheDia;
namespace lotesrastreados {
struct TelaDesclassificacao;
}
namespace ui {
class DBCheckBox;
class DBDateEdit;
class DBEdit;
class DBGrid;
class DBLookupComboBox;
class DBRadioGroup;
class DBText;
class GridColumn;
class SpeedButton;
}  // namespace ui

// The last DIA row posted: the defaults of the next new one.
struct TRegistroDIA {
    core::Variant sexo = core::Variant::Null();
    core::Variant dataNascimento = core::Variant::Null();
    core::Variant idadeMeses = core::Variant::Null();
    core::Variant idRaca = core::Variant::Null();
    core::Variant idDia = core::Variant::Null();
    core::Variant transferir = core::Variant::Null();
};

class TF_LotesRastreadosD7Detalhe : public TF_DetailGrid5 {
    Q_OBJECT

public:
    explicit TF_LotesRastreadosD7Detalhe(TF_LotesRastreadosD7* lista);
    ~TF_LotesRastreadosD7Detalhe() override;

    // The controls the list's before-post rules put the focus on; the two
    // description edits are those of the model page on screen.
    ui::DBEdit* DBEditOUTRO_DESCRICAO = nullptr;
    ui::DBEdit* DBEditVACINA_OUTRA_DESCRICAO = nullptr;
    ui::DBDateEdit* cxDBDataValidade = nullptr;

    // The permit's DIAs; the DIA entry screen edits them through ds_Dia.
    data::Query Q_Dia;
    data::UpdateSql upd_Dia;
    data::DataSource ds_Dia{&Q_Dia};

    // Header
    QFrame* Panel1 = nullptr;
    ui::DBText* DBText4 = nullptr;  // company
    ui::DBText* DBText1 = nullptr;  // receipt
    ui::DBText* DBText3 = nullptr;  // purchase order
    ui::DBEdit* DBEdit1 = nullptr;  // permit number
    ui::DBEdit* DBEdit34 = nullptr;  // series
    ui::DBEdit* DBEdit35 = nullptr;  // state
    ui::SpeedButton* SpeedButton1 = nullptr;
    ui::DBDateEdit* cxDBDataEmissao = nullptr;
    QLabel* lblSeqLote = nullptr;
    ui::DBLookupComboBox* cmbSeqLote = nullptr;
    ui::DBEdit* DBEdit19 = nullptr;  // producer invoice
    ui::SpeedButton* b_Nota = nullptr;
    ui::DBRadioGroup* DBRadioGroup3 = nullptr;  // model
    ui::DBEdit* DBEdit33 = nullptr;  // value
    ui::DBEdit* edtCodEstabelecimento = nullptr;
    QFrame* Panel4 = nullptr;  // "Lote Desclassificado"

    // Pages
    QTabWidget* PageControlGTA = nullptr;
    QWidget* TabGuia072006 = nullptr;
    QWidget* TabGuia011995 = nullptr;
    QWidget* TabSheet2 = nullptr;  // D.I.A.
    QWidget* tabMotivos = nullptr;

    // Toolbar
    ui::SpeedButton* b_Desclassifica = nullptr;
    ui::SpeedButton* B_ImportarPreSumario = nullptr;
    ui::SpeedButton* btnFechar = nullptr;

    // The D.I.A. page
    ui::DBGrid* DTVDia = nullptr;
    QFrame* PanelBotoesDia = nullptr;
    ui::SpeedButton* B_Exclui = nullptr;
    ui::SpeedButton* B_Adiciona = nullptr;
    ui::SpeedButton* b_tranferir = nullptr;
    ui::SpeedButton* B_AlteraDIA = nullptr;
    ui::SpeedButton* b_SelecionarTodos = nullptr;
    ui::SpeedButton* b_DesmarcarTodos = nullptr;
    ui::SpeedButton* b_InverterSelecao = nullptr;

    data::Query Q_Pesquisa;
    data::Query Q_LoteAbate;
    data::DataSource DS_LoteAbate{&Q_LoteAbate};
    data::Query Q_Transsacao;
    data::Query Q_Rastreabilidade;
    data::Query Q_VerificaDiaAbate;

    // The DIA entry screen, created with this one and owned by it.
    TF_LotesRastreadosD7DetalheDia* F_LotesRastreadosD7DetalheDia = nullptr;

    TRegistroDIA registroDIA;
    // While set, the DIA dataset's before-post, after-post and after-scroll do nothing.
    bool vDesabilitaScroll = false;

    // Run on each show, for the disqualification motives of the permit.
    std::function<void()> ReabreMotivos;
    // The motives of the lot's disqualification, on tabMotivos.
    data::Query Q_Motivos;
    data::DataSource dsMotivos{&Q_Motivos};
    ui::DBGrid* grdMotivo = nullptr;

    // Used by the disqualification, closing, import and transfer as well.
    void AtualizaPaginasModelo();
    void AtualizaEstadoFechamento();
    void CalculaTotaisFaixas();
    void CarregaSequenciaLote();
    // Q_Dia reopened for the permit on screen (which drops its cache).
    void ReabreDia();
    // Another user changed a DIA since Q_Dia read it and nothing was written: the
    // user is told, and the DIAs are read again, on the same DIA when it is still there.
    void ReleDiasAlterados();
    static constexpr const char* kDIAAlterado =
        "Outro usuário alterou este D.I.A. depois que ele foi lido. "
        "Nada foi gravado: os D.I.A.s serão lidos novamente.";
    void InverteSelecaoDIA();
    void MarcaTodosDIA(int valor);
    bool SelecionaDIAMarcados();
    bool VariosDIAMarcados();

    // Handlers
    void FormShow();
    void FormDestroy();
    void FormClose(ui::CloseAction& Action);
    void B_GravaClick();
    void B_SairClick();
    void DBRadioGroup3Click();
    void DBEditOUTRO_DESCRICAOExit();
    void DBEditVACINA_OUTRA_DESCRICAOExit();
    void DBEdit34KeyPress(QChar& Key);
    void DBEdit35Exit();
    void DBEdit35KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void SpeedButton1Click();
    void DBEdit19Exit();
    void DBEdit19KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void b_NotaClick();
    void cmbSeqLoteCloseUp();
    void B_ImportarPreSumarioClick();

    void PageControlGTAChange();
    void Q_DiaAfterInsert(data::Query& DataSet);
    void Q_DiaBeforePost(data::Query& DataSet);
    void Q_DiaAfterPost(data::Query& DataSet);
    void Q_DiaAfterScroll(data::Query& DataSet);
    // Inside the DIA entry's save, after the write: the rules' duplicate check
    // ran before the write lock was taken, with the user's questions after it,
    // so a new DIA's number stored by another station meanwhile refuses the
    // save here, which then rolls back.
    void Q_DiaConfereNumeroGravado();
    void B_AdicionaClick();
    void B_AlteraDIAClick();
    void B_ExcluiClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

    // Built by the disqualification, closing and transfer.
    void b_DesclassificaClick();
    void DTVDiaColumn2PropertiesChange();
    void DTVDiaColumn3PropertiesButtonClick();
    void btnFecharClick();
    void b_tranferirClick();

private:
    // The motives page and grid, and the DIA cells' handlers of the disqualification.
    void criaDesclassificacao();
    // What the disqualification and closing need of this screen.
    lotesrastreados::TelaDesclassificacao telaDesclassificacao();

    // The edits of one model page; both pages bind the same permit columns.
    struct PaginaModelo {
        QWidget* pagina = nullptr;
        ui::DBEdit* outroDescricao = nullptr;
        ui::DBEdit* vacinaOutraDescricao = nullptr;
        QLabel* faixa5 = nullptr;
    };
    PaginaModelo criaPaginaModelo(const QString& sufixo, const QStringList& faixas);
    void criaCabecalho();
    void criaPaginaDia();
    data::Field& campo(const char* nome) const;
    // The permit row in edit or insert: saved, and put back into edit.
    void gravaPermissaoSeEditando();
    // After another user's save of the permit: the list's row read again and shown in edit.
    void releGTA();
    // Slaughtered or not, the current DIA row's commands and cells.
    void aplicaAbateDia(bool modificaSegue);
    void volteFocoPara(QWidget* control);
    // The DIA number refused: the message, the focus on the entry screen's
    // number field when it can take it, and the post abandoned.
    [[noreturn]] void recusaNumeroDia(const QString& mensagem);
    // The grid's DIA ids, in the order shown.
    std::vector<core::Variant> idsDaGrade() const;
    // The permit in consult mode: nothing on it is changed.
    bool consultando() const;
    // The box ticked exactly when its description is filled.
    void marcaSeDescrito(const char* caixa, const char* descricao);
    bool fechado() const;

    TF_LotesRastreadosD7* lista_;
    PaginaModelo pagina072006_;
    PaginaModelo pagina011995_;
    ui::GridColumn* colDesclassificado_ = nullptr;
    ui::GridColumn* colCodigo_ = nullptr;
    // The company's rule against changing DIAs of a slaughtered receipt holds.
    bool diasTravados_ = false;
    bool mudandoPagina_ = false;  // the code, not the user, changes the page
    bool fechando_ = false;       // the list searches again as the form closes
};

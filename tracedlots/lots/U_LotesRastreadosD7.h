#pragma once

// The traced-lots list: for one company and slaughter date, or one DIA number,
// the cattle receipts with their permits (GTA).

#include "platform/core/variant.h"
#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "tracedlots/framework/C_EntryGrid5.h"
#include "tracedlots/lots/U_LotesRastreadosD7_Regras.h"

#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class TF_LotesRastreadosD7Detalhe;
namespace ui {
class DateEdit;
class DBGrid;
class DBLookupComboBox;
class SpeedButton;
}  // namespace ui

class TF_LotesRastreadosD7 : public TF_EntryGrid5 {
    Q_OBJECT

public:
    explicit TF_LotesRastreadosD7(QWidget* owner = nullptr);
    ~TF_LotesRastreadosD7() override;

    // What the GTA detail screen reads of the list, by these names:
    // MainTable and DS_MainTable (the base's), DS_Empresa, Q_Parametros,
    // edtDataAbateLote and B_Localiza (the base's).
    data::Query Q_Empresa;
    data::DataSource DS_Empresa{&Q_Empresa};
    data::Query Q_Parametros;
    data::Query Q_Relatorio;
    data::DataSource DS_Relatorio{&Q_Relatorio};

    QFrame* Panel1 = nullptr;  // the filter panel under the tool strip
    QLabel* Label1 = nullptr;  // "Empresa"
    QLabel* Label2 = nullptr;  // "Data Abate"
    ui::DBLookupComboBox* DBLookupComboBox1 = nullptr;
    ui::DateEdit* edtDataAbateLote = nullptr;
    QCheckBox* cb_DIA = nullptr;
    QLineEdit* edtDIA = nullptr;
    ui::SpeedButton* b_SelecionarTodos = nullptr;
    ui::SpeedButton* b_DesmarcarTodos = nullptr;
    ui::SpeedButton* b_InverterSelecao = nullptr;
    // The banded list; the grid and its view are one control here.
    ui::DBGrid* cxGrid3 = nullptr;
    ui::DBGrid* cxGrid3DBBandedTableView1 = nullptr;

    // "Relação de DIA's": the DIAs of the ticked permits, a page per permit.
    report::Report ppReport1;
    report::Item* ppImage2 = nullptr;  // the company logo, loaded once (Tag)

    // The one detail screen, created with the list and owned by it.
    TF_LotesRastreadosD7Detalhe* F_LotesRastreadosD7Detalhe = nullptr;

    void FormShow();
    void B_LocalizaClick();
    void DBLookupComboBox1Click();
    void edtDataAbateLoteExit();
    void edtDIAExit();
    void cb_DIAClick();
    void B_NovoClick();
    void B_AlteraClick();
    void B_ExcluiClick();
    void cxGrid3DBBandedTableView1DblClick();
    void MainTableBeforeInsert(data::Query& DataSet);
    void MainTableAfterInsert(data::Query& DataSet);
    void MainTableBeforePost(data::Query& DataSet);
    void MainTableAfterScroll(data::Query& DataSet);
    void MainTableAfterOpen(data::Query& DataSet);
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void B_PrintClick();
    void ppReport1BeforePrint();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void MontaGrade();
    void MontaRelatorio();
    // Applies the availability rule of that moment to the commands and their popup entries.
    void AplicaDisponibilidade(lotesrastreados::Momento momento);
    // The chosen company: the current row of Q_Empresa.
    core::Variant EmpresaEscolhida() const;
    core::TDateTime DataAbate() const;  // the date box, the zero date when empty
    bool EscalaAbateFechada() const;
    void VoltaAoDia();  // the focus on the DIA field, when it can take it
    // Walks the list and sets FLAG on every row with a permit number to what `marca` gives.
    void Marca(const std::function<std::optional<int>(int atual)>& marca);
    // Runs a walk of the list with its controls held back until it ends.
    void PercorreSemControles(const std::function<void()>& passeio);
    // The controls held back by a walk follow the list again (once), the grid in its column.
    void LiberaControles();

    // The row that was current when an insert began.
    core::Variant vRecebimento, vOrdemCompra, vTotalRecebido;
    bool saindoDoCampo_ = false;  // a search run by leaving the date or the DIA field
    bool controlesRetidos_ = false;  // a walk holds the list's controls back
    int colunaRetida_ = -1;          // the grid's column when the walk began
};

// The screen of the last export call.
extern TF_LotesRastreadosD7* F_LotesRastreadosD7;

// Ex_F_LotesRastreadosD7: a new list, held in F_LotesRastreadosD7, shown as the
// low byte of `modal` says.
void MostraLotesRastreados(std::uintptr_t modal);

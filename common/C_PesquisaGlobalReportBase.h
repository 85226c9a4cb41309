#pragma once

// The report-parameter search dialog that both libraries have: the caller fills
// a parameter record and calls Open; the rows of its statement are narrowed by
// the word search and by an active/inactive status column, and the chosen value,
// or the values of the ticked rows, come back as a list. It keeps the search
// panel, tool strip and keys of the single-choice search dialog; it neither
// orders by a title click nor hides ROWID columns. One source, compiled into
// both libraries; each gives it its name, its database and its result column.

#include "platform/core/variant.h"
#include "common/C_PesquisaGlobalBase.h"

#include <QStringList>
#include <optional>

class QCheckBox;

namespace ui {
struct CellStyle;
class GridColumn;
}  // namespace ui

// What a caller sets before each Open; OK, cancel and failures put the defaults back.
struct TParametrosPesquisa {
    // In multiple choice its first column is SEL (0 or 1), the tick of a row.
    QString Sql;
    core::Variant ResultField = 1;
    // Counted from 1 over the columns offered (without SEL and the status column).
    core::Variant DefaultField = 2;
    core::Variant DefaultOperator = 3;  // "Contendo"
    // The status column (1 active, 0 inactive) in upper case; empty for none.
    QString nomeCampoAtivo;
    pgStyle Style = pgWordSearch;  // the dialog always searches by word
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobalReportBase : public TF_PesquisaPalavraBase {
    Q_OBJECT
    friend struct ReportSearchDialogProbe;  // tests read the refusals that Open keeps to itself

public:
    ~TF_PesquisaGlobalReportBase() override;

    TParametrosPesquisa parametrosPesquisa;

    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* B_Tabela;  // hidden, no action
    ui::DBGrid*& cxGrid1 = DBGrid1;
    QFrame* pnlAtivo;
    QCheckBox* chkAtivos;
    QCheckBox* chkInativos;
    QFrame* pnlMultiplasSelecao;
    ui::SpeedButton* b_SelecionarTodos;
    ui::SpeedButton* b_DesmarcarTodos;
    ui::SpeedButton* b_InverterSelecao;

    // The value chosen (single choice) or those of the ticked rows; no list when
    // the user cancels or anything fails, which is not reported.
    std::optional<QStringList> Open();

    void FormShow() override;
    void FormClose();
    void B_LocalizaClick();
    void chkAtivosClick();
    void chkInativosClick();
    void cxGrid1DBTableView1DblClick();
    void cxGrid1DBTableView1CustomDrawCell(int row, const ui::GridColumn& column, ui::CellStyle& style) const;
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

protected:
    TF_PesquisaGlobalReportBase(QWidget* owner, const QString& name);

    // The result column counted from 0 over the caller's columns (SEL not counted).
    virtual int ColunaResultado() const = 0;
    // A tick or clear of a status box: by default a plain search.
    virtual void SituacaoAlterada();
    // Whether a search that leaves one row confirms the dialog with it.
    virtual bool ConfirmaLinhaUnica() const { return true; }

private:
    std::optional<QStringList> executa();
    void MontaSqlBase();
    void baseStatement();
    void LimpaParametros();
    void montaColunas(bool multipla);
    void selecionaPadroes();
    QStringList resultado(bool multipla);
    void statusLine();

    QString campoAtivo_;  // the status field as the result names it; empty without a status filter
};

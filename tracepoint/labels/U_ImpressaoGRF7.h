#pragma once

// The GRF package chooser: the packages the host keeps, those of the label
// layouts under scratch key 99 ticked beforehand, and the layouts themselves.
// "&Arquivos" puts the ticked packages under scratch key 1 and opens the
// sender on their files; "&Porta" opens the port picker.

#include "tracepoint/frame/C_Single_Form.h"

#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"

#include <QString>
#include <initializer_list>

class QTabWidget;
class QWidget;
namespace ui {
class Button;
class DBGrid;
class SpeedButton;
}  // namespace ui

class TF_ImpressaoGRF7 : public TCF_Single_Form7 {
    Q_OBJECT

public:
    explicit TF_ImpressaoGRF7(QWidget* owner);
    ~TF_ImpressaoGRF7() override;

    ui::SpeedButton* btnConfirmar;
    ui::SpeedButton* btnPorta;
    QTabWidget* PageControl1;
    QWidget* TabPacotes;
    QWidget* TabLayouts;
    ui::DBGrid* grdPacotes;
    ui::DBGrid* grdLayouts;
    ui::Button* b_SelecionarTodos;
    ui::Button* b_DesmarcarTodos;
    ui::Button* b_InverterSelecao;

    data::Query Q_Grf;
    data::Query Q_ExpGRF;
    data::Query Q_Layout;
    data::Query Q_GrfItem;
    // Empty: the ticks and statuses live in memory only.
    data::UpdateSql U_Grf;
    data::UpdateSql U_GrfItem;
    data::DataSource DS_Grf;
    data::DataSource DS_Layout;
    data::DataSource DS_GrfItem;

    void FormShow();
    void btnConfirmarClick();
    void btnPortaClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void B_SairClick();

    void MarcaTodos(int valor);
    void InverteSelecao();

private:
    void PreSelecionaPacotes();
};

// The GRF screens' lists: whole rows chosen one at a time, nothing typed; the
// SELECIONADO column is the tick (1 ticked, 0 not), which posts at once.
struct ColunaLista {
    QString titulo;
    const char* campo;
};
void ListaPacotes(ui::DBGrid& grade, data::DataSource& fonte, std::initializer_list<ColunaLista> colunas);

extern TF_ImpressaoGRF7* F_ImpressaoGRF7;

#pragma once

// The lot search of the control point: the day's lots of the company, one row
// each, from which the operator takes the lot being slaughtered. The screen
// binds and opens Q_PesquisaLote before the show and reads its current row
// after an OK.

#include "tracepoint/frame/C_Single_Form.h"

#include "platform/data/data_source.h"
#include "platform/data/query.h"

namespace ui {
class DBGrid;
class SpeedButton;
}  // namespace ui

class TF_PontoControlePesquisaLote : public TCF_Single_Form7 {
public:
    explicit TF_PontoControlePesquisaLote(QWidget* owner);

    ui::SpeedButton* B_Ok;
    ui::DBGrid* gridLotes;
    data::Query Q_PesquisaLote;
    data::DataSource ds_PesquisaLote;

    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void B_OkClick();
    void B_SairClick();
    void gridLotesDblClick();
};

#pragma once

// The traced-lots list: for one company and slaughter date, or one DIA number,
// the cattle receipts with their permits (GTA).

#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "tracedlots/framework/C_EntryGrid5.h"

#include <cstdint>

class QCheckBox;
class QLineEdit;
class TF_LotesRastreadosD7Detalhe;
namespace ui {
class DateEdit;
class DBLookupComboBox;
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

    ui::DBLookupComboBox* DBLookupComboBox1 = nullptr;
    ui::DateEdit* edtDataAbateLote = nullptr;
    QCheckBox* cb_DIA = nullptr;
    QLineEdit* edtDIA = nullptr;

    // The one detail screen, created with the list and owned by it.
    TF_LotesRastreadosD7Detalhe* F_LotesRastreadosD7Detalhe = nullptr;
};

// The screen of the last export call.
extern TF_LotesRastreadosD7* F_LotesRastreadosD7;

// Ex_F_LotesRastreadosD7: a new list, held in F_LotesRastreadosD7, shown as the
// low byte of `modal` says.
void MostraLotesRastreados(std::uintptr_t modal);

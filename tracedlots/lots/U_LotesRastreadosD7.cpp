#include "tracedlots/lots/U_LotesRastreadosD7.h"

#include "platform/ui/db_choices.h"
#include "platform/ui/db_edits.h"
#include "tracedlots/lots/U_LotesRastreadosD7Detalhe.h"

#include <QCheckBox>
#include <QLineEdit>

#include "tracedlots/entry/U_Biblioteca.h"
#include "tracedlots/routines/U_Rotinas5.h"
#include "tracepoint/frame/MostraFormularioPrincipal.h"

TF_LotesRastreadosD7* F_LotesRastreadosD7 = nullptr;

TF_LotesRastreadosD7::TF_LotesRastreadosD7(QWidget* owner) : TF_EntryGrid5(owner) {
    setObjectName("F_LotesRastreadosD7");
    SetCaption("Lotes Rastreados");
    resize(1100, 640);  // twelve columns under four bands
    DBLookupComboBox1 = new ui::DBLookupComboBox("DBLookupComboBox1", this);
    edtDataAbateLote = new ui::DateEdit("edtDataAbateLote", this);
    cb_DIA = new QCheckBox("DIA", this);
    cb_DIA->setObjectName("cb_DIA");
    edtDIA = new QLineEdit(this);
    edtDIA->setObjectName("edtDIA");
    edtDIA->setMaxLength(17);
    edtDIA->hide();
    // named first: the detail screen's controls bind to this screen's data sources
    F_LotesRastreadosD7Detalhe = new TF_LotesRastreadosD7Detalhe(this);
}

TF_LotesRastreadosD7::~TF_LotesRastreadosD7() = default;

void MostraLotesRastreados(std::uintptr_t modal) {
    auto* tela = new TF_LotesRastreadosD7(LibraryApplication());
    F_LotesRastreadosD7 = tela;
    // the global never outlives the screen it names
    QObject::connect(tela, &QObject::destroyed, [tela] {
        if (F_LotesRastreadosD7 == tela) F_LotesRastreadosD7 = nullptr;
    });
    MostraFormularioPrincipal(tela, (modal & 0xFF) != 0, DataServidor);
}

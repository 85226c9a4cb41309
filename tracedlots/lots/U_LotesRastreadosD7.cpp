#include "tracedlots/lots/U_LotesRastreadosD7.h"

#include "tracedlots/entry/U_Biblioteca.h"
#include "tracedlots/routines/U_Rotinas5.h"
#include "tracepoint/frame/MostraFormularioPrincipal.h"

TF_LotesRastreadosD7* F_LotesRastreadosD7 = nullptr;

TF_LotesRastreadosD7::TF_LotesRastreadosD7(QWidget* owner) : TF_Single_Form5(owner) {
    setObjectName("F_LotesRastreadosD7");
    SetCaption("Lotes Rastreados");
    resize(1100, 640);  // twelve columns under four bands
}

void MostraLotesRastreados(std::uintptr_t modal) {
    auto* tela = new TF_LotesRastreadosD7(LibraryApplication());
    F_LotesRastreadosD7 = tela;
    // the global never outlives the screen it names
    QObject::connect(tela, &QObject::destroyed, [tela] {
        if (F_LotesRastreadosD7 == tela) F_LotesRastreadosD7 = nullptr;
    });
    MostraFormularioPrincipal(tela, (modal & 0xFF) != 0, DataServidor);
}

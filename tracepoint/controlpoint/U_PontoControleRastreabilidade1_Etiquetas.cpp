#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"

// Labels at the control point.

void TF_PontoControleRastreabilidade1::B_SegundaViaClick() {
}

void TF_PontoControleRastreabilidade1::B_UltimaEtiquetaClick() {
}

void TF_PontoControleRastreabilidade1::B_ImpressoraClick() {
}

void TF_PontoControleRastreabilidade1::B_CarregarGRFClick() {
}

void TF_PontoControleRastreabilidade1::Q_GrfBeforeOpen() {
    Q_Grf.ParamByName("ID_LAYOUT_EXP").SetAsFloat(Layout_EXP_GRF());
}

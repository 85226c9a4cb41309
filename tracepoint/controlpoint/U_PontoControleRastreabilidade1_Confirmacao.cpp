#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"

// Confirmation of the animal.

void TF_PontoControleRastreabilidade1::btnConfirmaClick() {
}

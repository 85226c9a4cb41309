#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"

// Disqualification rules and classification lookups.

void TF_PontoControleRastreabilidade1::CarregaGeneros() {
    // to be filled with the genres admitted for the lot
}

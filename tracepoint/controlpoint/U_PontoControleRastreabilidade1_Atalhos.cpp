#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"

// Field state machine and keys.

void TF_PontoControleRastreabilidade1::AcionaAtalho() {
    // to be filled with the state table
}

#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"

// Lot choice and slaughter sequence.

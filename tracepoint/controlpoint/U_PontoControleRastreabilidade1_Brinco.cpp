#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"

// Ear tag and badge.

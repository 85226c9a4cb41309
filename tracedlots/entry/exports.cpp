// The C exports the host calls. None catches: a failure reaches the host as
// the exception the library raised, as the host expects.

#include "tracedlots/entry/U_Biblioteca.h"
#include "tracedlots/lots/U_LotesRastreadosD7.h"

#include <cstdint>

#define ZELTA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Loading the library runs its start-up; the host has created its QApplication first.
__attribute__((constructor)) void onLoad() { InicializaBiblioteca(); }
}  // namespace

// The second argument is the host's open database handle: on this platform the
// host's data::Engine.
ZELTA_EXPORT void DBSync(void*, void* handle, void*) {
    GaranteBibliotecaIniciada();
    SincronizaBanco(handle);
}

// The low byte of the second argument is the modal flag.
ZELTA_EXPORT void Ex_F_LotesRastreadosD7(void*, std::uintptr_t modal) {
    GaranteBibliotecaIniciada();
    MostraLotesRastreados(modal);
}

ZELTA_EXPORT void LibExit() { FinalizaBiblioteca(); }

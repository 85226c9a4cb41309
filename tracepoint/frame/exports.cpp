// The C exports the host calls. None catches: a failure reaches the host as
// the exception the library raised, as the host expects.

#include "tracepoint/frame/U_Biblioteca.h"

#include <cstdint>

#define ZELTA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Loading the library runs its start-up; the host has created its QApplication first.
__attribute__((constructor)) void onLoad() { InicializaBiblioteca(); }
}  // namespace

ZELTA_EXPORT void DBSyncXE(void*, void*, const char* textoConexao) {
    GaranteBibliotecaIniciada();
    ConectaBiblioteca(textoConexao);
}

ZELTA_EXPORT void SetEmpresa(double empresa) {
    GaranteBibliotecaIniciada();
    DefineEmpresa(empresa);
}

ZELTA_EXPORT void Ex_F_PontoControleRastreabilidade1(void*, std::uintptr_t modal) {
    GaranteBibliotecaIniciada();
    MostraPontoControle(modal);
}

ZELTA_EXPORT void LibExit() { FinalizaBiblioteca(); }

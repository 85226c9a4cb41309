#pragma once

// The library's life: start-up when it is loaded, the bodies of the exports,
// and what LibExit frees. The C exports themselves are in exports.cpp.

class QWidget;

// The library's application object: owner of the data module and the screens.
QWidget* LibraryApplication();

void InicializaBiblioteca();
// Start-up again when the library is called after LibExit without having been
// unloaded (a dlclose need not unload it, so the load-time start-up does not rerun).
void GaranteBibliotecaIniciada();
void FinalizaBiblioteca();  // LibExit

// DBSync: works on the host's handle from now on and takes over the host's
// session parameters. `handle` is the host's data::Engine; it stays the
// host's and must live until LibExit.
void SincronizaBanco(void* handle);

#pragma once

// The library's life: start-up when it is loaded, the bodies of the exports,
// and what LibExit frees. The C exports themselves are in exports.cpp.

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <cstdint>

class QWidget;

// The library's application object: owner of the data module, the shared
// dialogs and the screens.
QWidget* LibraryApplication();

void InicializaBiblioteca();
// Start-up again when the library is called after LibExit without having been
// unloaded (a dlclose need not unload it, so the load-time start-up does not rerun).
void GaranteBibliotecaIniciada();
void FinalizaBiblioteca();  // LibExit

// name=value lines, names in upper case; a line without "=" is ignored.
QMap<QString, QString> SeparaTextoConexao(const QByteArray& texto);

void ConectaBiblioteca(const char* textoConexao);  // DBSyncXE
void DefineEmpresa(double empresa);                // SetEmpresa
// Ex_F_PontoControleRastreabilidade1: the control-point screen, modal when the
// low byte of the flag is not 0.
void MostraPontoControle(std::uintptr_t modal);

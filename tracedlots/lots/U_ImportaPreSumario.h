#pragma once

// Import of a supplier's pre-summary into the permits (GTA) of a purchase order:
// a text file, or a PDF the outside converter beside the host turns into one.
// The GTA detail screen's "Importar Pré-Sumário" button (disabled while the
// permit is closed) calls B_ImportarPreSumarioClick with the permit on screen:
//     PreSumarioGTA gta;
//     gta.idGta = <permit row's ID_GTA>;
//     gta.idOrdemCompraGado = <its receipt's ID_ORDEM_COMPRA_GADO>;
//     gta.gravaSeEditando = [this] { if editing or inserting: Grava(), then Edit() again; };
//     gta.reabreDias = [this] { reopen Q_Dia with GTA := ID_GTA; };
//     B_ImportarPreSumarioClick(gta);   // errors go to the error dialog as any handler's
// Statements run on "Data_Base", with no transaction of their own.

#include <QString>
#include <functional>

struct PreSumarioGTA {
    double idGta = 0;              // the permit on screen
    double idOrdemCompraGado = 0;  // its purchase order
    // The base save when the permit row is being edited or inserted, the row put back into edit.
    std::function<void()> gravaSeEditando;
    // Reopens Q_Dia for the permit; runs in every case.
    std::function<void()> reabreDias;
    // How long the converter may run before it is killed.
    int limiteConversorMs = 5 * 60 * 1000;
};

// The whole action of the button: the file (ui::dialogs().OpenFileName), converter checks,
// conversion, reading, messages.
void B_ImportarPreSumarioClick(const PreSumarioGTA& gta);

// Reads the text file and inserts its new DIAs, the permit on screen first, then
// the order's other permits by lot sequence; one message at the end.
void ImportaArquivoPreSumario(const QString& arquivoTexto, double idGta, double idOrdemCompraGado);

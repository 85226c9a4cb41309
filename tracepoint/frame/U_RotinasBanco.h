#pragma once

// The shared routines of tracepoint: one-value lookups, the host's
// configuration, the current company, sequences, the server's clock, the
// scratch IN-list table, small text and layout routines, the station's name.
// Each database routine runs one statement on the library's connection, in
// whatever transaction is open, and starts or ends none.

#include "platform/core/variant.h"

#include <QString>
#include <functional>

class QWidget;

QString GetNomeEstacao();
QString GetNomeEstacaoTerminal();

// Table, column, key column and condition come from the program, never from a
// user's typing; the names are checked as identifiers all the same.
core::Variant BuscaValorCampo(const QString& tabela, const QString& campo, const QString& campoChave,
                              const core::Variant& valorChave, const QString& condicao = {});
core::Variant BuscaConfig(const QString& campo);
core::Variant GetEmpresaAtual();
double ProximoValorSequence(const QString& sequence);
core::TDateTime DataServidor();
void LimpaClausulaIn(int chave);
void InsereClausulaIn(int chave, const core::Variant& valor);
bool ContemNaoNumerico(const QString& texto);
void MarcaUtilizacaoLayout(double idLayoutExp);
// The date of use of a layout once its port was written to: the labels are out,
// so a failure to record it (a lock another station holds, a trigger) goes to
// the library's log and never turns a printed label into a failed one.
void MarcaUtilizacaoLayoutAposImpressao(double idLayoutExp) noexcept;
// Lays the visible controls of a tool bar out from the left in the order of their "Tag" property.
void OrdenaBotoesToolBar(QWidget* toolBar);

// Where the station's names come from; tests replace them.
struct StationEnvironment {
    std::function<QString()> clientName;
    std::function<QString()> computerName;
};
void setStationEnvironment(StationEnvironment environment);
void resetStationEnvironment();

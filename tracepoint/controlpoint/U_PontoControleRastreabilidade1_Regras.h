#pragma once

// The control point's rules that need neither a widget nor a statement: the
// age window, the classification result, the RFID tag of a reader line and
// the heads a lot has left. Plain functions on the screen's records, so each
// rule can be read, and tested, apart from the screen.

#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1_Registros.h"

#include <QString>

namespace pontocontrole {

// A check counts against the animal only when the lot's destination counts its motive.
bool contaAnomalia(const TAnomaliaItem& item);

// "NR" for the SB and NR siglas, "EX" for the SB-EX sigla whatever the checks
// say; otherwise "NE" when a counting check failed, else "EX". An empty sigla
// matches no ear tag.
QString resultadoClassificacao(const QString& brinco, const TSiglaRastreabilidade& siglas, const TAnomalia& anomalias);

// Mode 2 compares the animal with its DIA; any other mode, or none, lets the
// operator flip each check by hand.
bool modoAutomatico(const TParametros& parametros);

// The animal's months inside its class widened by the tolerance on both
// sides, bounds included. A class or an age not informed is outside.
bool idadeNaFaixa(const TIdade& idade, double toleranciaMeses);

// The age check after one evaluation, given how it stood before: by hand it
// flips; automatic, against the DIA's class exactly when the tolerance is
// switched off (0), else by the window with the tolerance in months (none
// counts as 0). An animal whose DIA has no class is never out by age.
bool desclassificaIdade(const TParametros& parametros, const TIdade& idade, const core::Variant& classeDia,
                        bool desclassificado);

// The tag in a reader line: trimmed, then characters 8 to 22 of a line of 34
// or more, the first 15 of a longer one, the line itself otherwise.
QString tagRFIDDaLeitura(const QString& linha);

// A lot whose counts are not both informed is neither open for one more head
// nor exhausted: it neither enables the confirmation nor refuses an ear tag.
bool restaCabeca(const core::Variant& abatidas, const core::Variant& total);
bool loteEsgotado(const core::Variant& abatidas, const core::Variant& total);

}  // namespace pontocontrole

#pragma once

// Disqualifying the lot of a permit (GTA) or single DIAs with motives of the
// host's catalogue, undoing it, and closing or reopening the permit. The GTA
// detail screen fills a TelaDesclassificacao with its queries and the few
// things only it can do, and calls the action of the button or cell; nothing
// here opens a window of its own (messages go through MessageDlg, the motive
// choice through the callback).
//
// What goes to the database together: a lot action's history rows and the
// permit row commit in one transaction; a DIA's history rows and its row commit
// in one. Each row is posted before its transaction starts, so a question of
// the before-post rules never waits for a person while the write lock is held.
// A failure leaves the rows as the database holds them and reaches the caller.

#include "platform/core/variant.h"
#include "platform/data/string_list.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace data {
class Query;
}

namespace lotesrastreados {

// Scratch keys of ZELTA.CLAUSULA_IN holding the chosen motive codes.
constexpr int kClausulaMotivosLote = 10;
constexpr int kClausulaMotivosDIA = 11;

// The text of an id that ends a statement: written from its whole number, so
// nothing but digits (and a sign) ever reaches the SQL; raises for a Null, a
// fraction or a text.
QString TextoId(const core::Variant& id);

// Q_Motivos (:id_gta twice): the permit's history motives with their
// description and result; without history, its own motive with the result 'NE'.
data::StringList SqlMotivos();
// The motives offered for the lot ("Motivo", "Descrição"): visible in the
// corral, active, not yet in the permit's history.
QString SqlMotivosLote(const core::Variant& idGta);
// The same for a DIA, leaving out the motives already in its history.
QString SqlMotivosDIA(const core::Variant& idDia);

// The result the destination of the receipt's purchase order gives a motive:
// its first row that disqualifies, "EX" when there is none.
core::Variant ResultadoMotivo(const core::Variant& idRecebimentoGado, const QString& motivo);

// The history statements. None starts or ends a transaction.
// Q_Insere_Anomalia: per code of key 10, a permit row and a 'CUR' row on every
// slaughter record of the receipt (those Q_Rastreabilidade lists) that lacks that code.
void InsereAnomaliaLote(const core::Variant& idRecebimentoGado, const core::Variant& idGta);
// Q_Apaga_Anomalia: the receipt's slaughter-record rows of the permit's
// motives (whatever their control point), then the permit's rows.
void ApagaAnomaliaLote(const core::Variant& idRecebimentoGado, const core::Variant& idGta);
// Q_InseriAnomaliaDIA: per code of key 11, a DIA row unless it has that code,
// and a 'CUR' row on each of its slaughter records that lacks it.
void InsereAnomaliaDIA(const core::Variant& idRecebimentoGado, const core::Variant& idDia);
// Q_ApagaAnomaliaDIA: its slaughter records' rows of the DIA's motives, then the DIA's rows.
void ApagaAnomaliaDIA(const core::Variant& idDia);

// The guards' questions to the database.
bool GTATemAnomalia(const core::Variant& idGta);
bool DIATemAnomalia(const core::Variant& idDia);
bool DIAsDaGTATemAnomalia(const core::Variant& idGta);

// The motive choice (the multiple-choice dialog on `sql`): the chosen codes,
// empty when none was ticked, std::nullopt when cancelled.
using EscolhaMotivos = std::function<std::optional<QStringList>(const QString& sql)>;

// What the actions need of the GTA detail screen.
struct TelaDesclassificacao {
    data::Query* gta = nullptr;  // the list's permit row
    data::Query* dia = nullptr;  // Q_Dia
    core::Variant gtaPorLote;    // CADASTRAR_GTA_LOTE_ABATE of the company
    std::function<void()> grava;            // the base save, then the row back into edit
    std::function<void()> diaAlterado;      // another user changed the DIA: told, and the DIAs read again
    std::function<void()> focaSeqLote;      // "Seq. Lote" takes the focus when it can
    std::function<void()> focaNumeroGTA;    // "Número GTA" likewise
    std::function<bool()> temAbates;        // Q_Rastreabilidade for the receipt has rows
    EscolhaMotivos escolheMotivos;
    std::function<bool()> variosDIAMarcados;
    std::function<bool()> codigoSomenteLeitura;  // the "Código" column is read-only
    std::function<void()> codigoNaoEditavel;     // makes the "Código" column not editable
};

// How a lot action ended, for the caption, the panel and the motives page.
enum class FimAcao {
    Recusada,   // a guard refused: nothing to show again
    Desistiu,   // an answer or the choice stopped it: the motives are shown again
    Feita,      // done and committed
};

// The guards: each shows its message and gives false when the action must stop.
bool VerificaSequenciaLote(const TelaDesclassificacao& tela);
bool VerificaGTADesclassificada(const TelaDesclassificacao& tela);
bool VerificaDIADesclassificado(const TelaDesclassificacao& tela);

// "&Desclassificar Lote" and "&Classificar Lote". Feita leaves the permit
// row's new state written and the row in edit.
FimAcao DesclassificaLote(const TelaDesclassificacao& tela);
FimAcao ClassificaLote(const TelaDesclassificacao& tela);

// The "Desclassificado" cell of the current DIA changed from `anterior`;
// `colunaEmEdicao` tells whether that column is the one being edited.
void DesclassificadoDIAMudou(const TelaDesclassificacao& tela, const core::Variant& anterior, bool colunaEmEdicao);
// The motive choice for the current DIA (and, on the group question, for every ticked one).
void EscolheMotivosDIA(const TelaDesclassificacao& tela);

// "&Fechar" and "&Reabrir": true when the server closed, respectively reopened,
// the permit; the row then holds the new values (posted, back in edit). A
// close refused by the list's rules leaves the server alone; a reopen calls
// the server first, and a row the rules then refuse keeps the new values in
// edit, unposted.
bool FechaGTA(const TelaDesclassificacao& tela);
bool ReabreGTA(const TelaDesclassificacao& tela);

}  // namespace lotesrastreados

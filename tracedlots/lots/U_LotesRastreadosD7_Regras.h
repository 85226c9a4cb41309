#pragma once

// The rules of the traced-lots list that need no control: which commands a row
// allows, whether the slaughter scale of a day is closed, and the checks a
// permit row passes before it is posted.

#include "platform/core/variant.h"
#include "platform/ui/dialogs.h"

#include <QString>
#include <optional>

namespace data {
class Query;
}

namespace lotesrastreados {

// When the commands are worked out again.
enum class Momento {
    Rolagem,       // the list moved to a row
    FimPesquisa,   // a search ended
    FimExibicao,   // the screen finished showing
    ListaFechada,  // the DIA box closed the list: no row to act on
};

// What the rules read of the list and of its current row.
struct SituacaoLinha {
    bool naoVazia = false;  // the list has at least one row
    bool temIdGta = false;
    bool temIdLoteAbate = false;
    double qtdeLote = 0;    // QTDE_LOTE: lots of the receipt still without a permit
};

struct Direitos {
    bool inserir = true;
    bool excluir = true;
};

// A command's new state; std::nullopt leaves it as it was.
struct Comandos {
    std::optional<bool> novo, altera, exclui;
};

// The availability table: the moment, whether the company registers permits per
// slaughter lot (CADASTRAR_GTA_LOTE_ABATE = 1), the row; capped by the rights.
Comandos DisponibilidadeComandos(Momento momento, bool gtaPorLote, const SituacaoLinha& linha, const Direitos& direitos);
// The same situation read from the list's current row.
SituacaoLinha SituacaoDe(const data::Query& mainTable);

// True when some lot of that day on a line of the company had its scale closed.
bool EscalaAbateFechada(const core::Variant& empresa, core::TDateTime dataAbate);

// The controls of the detail screen a refusal puts the focus on.
enum class Foco { Nenhum, OutroDescricao, VacinaOutraDescricao, DataValidade };

struct Recusa {
    QString mensagem;
    ui::MsgIcon icone = ui::MsgIcon::Information;
    Foco foco = Foco::Nenhum;
};

// True when a field other than FLAG holds a change (a new row always does).
bool AlteracaoAlemDaMarca(const data::Query& mainTable);
// The band totals as the ten band columns give them, Null counting 0.
double TotalMachos(const data::Query& mainTable);
double TotalFemeas(const data::Query& mainTable);

// The before-post rules in their order, on the row being posted. They fill what
// they fill (OUTRO, VACINA_OUTRA, TOTAL_MACHO, TOTAL_FEMEA, JUSTIFICATIVA,
// DATA_RECEBIMENTO, ID_LOTE_ABATE) and give back the first refusal, if any.
// `dataAbate` is the list's slaughter date: a new permit must still be valid on it.
// A post that only ticks the row sends no statement: the receipt date it checks
// is the row's own.
std::optional<Recusa> RegrasAntesDeGravar(data::Query& mainTable, const core::Variant& gtaPorLote,
                                          core::TDateTime dataAbate);

// Scratch key 0 cleared, then the id of every ticked row (FLAG = 1) added under it,
// walking the list from its first row to its end; an empty id adds 0. The key is
// written in one transaction.
void MarcadosNaClausulaIn(data::Query& mainTable);

}  // namespace lotesrastreados

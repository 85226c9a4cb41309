// The traced-lots list's rules that need no control, kept out of TF_LotesRastreadosD7.

#include "tracedlots/lots/U_LotesRastreadosD7_Regras.h"

#include "platform/core/format.h"
#include "platform/data/query.h"
#include "tracedlots/lots/U_LotesRastreadosD7_Sql.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <vector>

namespace lotesrastreados {

namespace {

// A row-bound command is on only while the list has a row.
Comandos Disponibilidade(Momento momento, bool gtaPorLote, const SituacaoLinha& l) {
    // True for a row with no permit, or with one whose QTDE_LOTE is above 0. For example, a permit
    // with QTDE_LOTE 2 gives true, and with 0 gives false.
    const bool novoSemGtaOuLotePendente = l.naoVazia && (!l.temIdGta || l.qtdeLote > 0);
    switch (momento) {
    case Momento::Rolagem:
        if (gtaPorLote) {
            const bool comPermit = l.temIdGta || l.temIdLoteAbate;
            // With a permit per lot, a row holding a permit and a lot with a count of 0 gets the
            // first command off and the other two on.
            return {l.naoVazia && (!l.temIdGta || (l.temIdLoteAbate && l.qtdeLote > 0)), comPermit, comPermit};
        }
        // Without a permit per lot, only the permit id decides: the first command is on without
        // it, and the other two are on with it.
        return {!l.temIdGta, l.temIdGta, l.temIdGta};
    case Momento::FimPesquisa:
        // std::nullopt is passed for the last two commands here, so this moment sets only the
        // first.
        return {novoSemGtaOuLotePendente, std::nullopt, std::nullopt};
    case Momento::FimExibicao:
        return {gtaPorLote ? novoSemGtaOuLotePendente : l.naoVazia && !l.temIdGta, l.naoVazia && l.temIdGta,
                std::nullopt};
    case Momento::ListaFechada:
        return {false, false, false};
    }
    // Reached only by a Momento outside the cases, which yields default Comandos.
    return {};
}

double Contagem(const data::Query& q, const char* campo) {
    const core::Variant v = q.FieldByName(campo).Value();
    // A null or empty count counts as 0.
    return v.isNullOrEmpty() ? 0 : v.toDouble();
}

double SomaFaixas(const data::Query& q, char sexo) {
    double total = 0;
    // Sums FAIXA1_M through FAIXA5_M, or the _F fields. For example, FAIXA1_M of 10 and FAIXA3_M
    // of 5 with the rest null give 15.
    for (int faixa = 1; faixa <= 5; ++faixa)
        total += Contagem(q, QString("FAIXA%1_%2").arg(faixa).arg(QChar(sexo)).toLatin1().constData());
    return total;
}

// Writes only a different value, so a post that only ticks the row changes nothing else.
void Atribui(data::Field& campo, const core::Variant& valor) {
    const core::Variant atual = campo.Value();
    // A null and an empty value count as the same, so replacing one with the other is not a
    // change.
    if (atual.isNullOrEmpty() && valor.isNullOrEmpty()) return;
    if (atual.isNullOrEmpty() == valor.isNullOrEmpty() && atual.equals(valor)) return;
    campo.SetValue(valor);
}

bool Vazio(const data::Query& q, const char* campo) { return q.FieldByName(campo).AsString().isEmpty(); }

// Step 2: the head counts and the descriptions of the other exam and vaccination.
std::optional<Recusa> VerificaTotaisEDescricoes(data::Query& q) {
    const double machos = TotalMachos(q), femeas = TotalFemeas(q);
    // The totals are written before the check, so a refused row still shows the computed sums.
    Atribui(q.FieldByName("TOTAL_MACHO"), machos);
    Atribui(q.FieldByName("TOTAL_FEMEA"), femeas);
    // For example, 40 males and 35 females against a TOTAL_RECEBIDO of 80 are refused.
    if (machos + femeas != Contagem(q, "TOTAL_RECEBIDO"))
        return Recusa{"A somatória da quantidade de Machos e Fêmeas está diferente do Total Recebido! "};
    const auto tick = [&](const char* marca, const char* descricao) -> bool {
        const core::Variant v = q.FieldByName(marca).Value();
        // A set mark with no description refuses. A description with no mark sets the mark to 1
        // and passes.
        if (core::isOne(v)) return Vazio(q, descricao);
        if (!Vazio(q, descricao)) q.FieldByName(marca).SetAsInteger(1);
        return false;
    };
    // The exam is checked before the vaccination, so only the first refusal is reported.
    if (tick("OUTRO", "OUTRO_DESCRICAO"))
        return Recusa{"É necessário informar o atestado de exame! ", ui::MsgIcon::Information, Foco::OutroDescricao};
    if (tick("VACINA_OUTRA", "VACINA_OUTRA_DESCRICAO"))
        return Recusa{"É necessário informar qual a vacinação realizada! ", ui::MsgIcon::Information,
                      Foco::VacinaOutraDescricao};
    return std::nullopt;
}

// Step 4: the date of the order's receipts, the zero date when it has none.
core::TDateTime DataRecebimento(const core::Variant& ordem) {
    data::Query q;
    q.SetDatabaseName("Data_Base");
    q.SQL = SqlDataRecebimento();
    q.ParamByName("ID_ORDEM_COMPRA_GADO").SetValue(ordem);
    q.Open();
    // Without a receipt, the result is the zero date.
    return q.IsEmpty() ? 0 : q.FieldByName("DATA_RECEBIMENTO").AsDateTime();
}

// Steps 5 and 6, and for a new permit its validity on the slaughter date.
std::optional<Recusa> VerificaValidade(const data::Query& q, core::TDateTime dataAbate) {
    const core::TDateTime validade = q.FieldByName("DATA_VALIDADE").AsDateTime();
    // Checked in order: issue date, then receipt date, then the slaughter date. The first failure
    // is the one reported.
    if (validade < q.FieldByName("DATA_EMISSAO").AsDateTime())
        return Recusa{"Data de validade não pode ser menor que data de emissão !", ui::MsgIcon::Warning,
                      Foco::DataValidade};
    const core::TDateTime recebimento = q.FieldByName("DATA_RECEBIMENTO").AsDateTime();
    if (validade < recebimento)
        return Recusa{"Data de validade não pode ser menor que data de recebimento! " + core::dateToStr(recebimento) + ".",
                      ui::MsgIcon::Warning, Foco::DataValidade};
    // Only a new permit with a validity date is checked against the slaughter date. For example, a
    // validity on the 10th and a slaughter on the 12th is refused.
    if (q.State() == data::DataSetState::Insert && !q.FieldByName("DATA_VALIDADE").IsNull() && validade < dataAbate)
        return Recusa{"Atenção! GTA Vencida! Verifique o campo Data Validade", ui::MsgIcon::Warning, Foco::DataValidade};
    return std::nullopt;
}

}  // namespace

Comandos DisponibilidadeComandos(Momento momento, bool gtaPorLote, const SituacaoLinha& linha, const Direitos& direitos) {
    Comandos c = Disponibilidade(momento, gtaPorLote, linha);
    // Missing rights can only turn a command off, never on.
    if (!direitos.inserir && c.novo) c.novo = false;
    if (!direitos.excluir && c.exclui) c.exclui = false;
    return c;
}

SituacaoLinha SituacaoDe(const data::Query& q) {
    SituacaoLinha l;
    // A closed or empty list yields the default situation.
    if (!q.Active() || q.IsEmpty()) return l;
    l.naoVazia = true;
    l.temIdGta = !q.FieldByName("ID_GTA").IsNull();
    l.temIdLoteAbate = !q.FieldByName("ID_LOTE_ABATE").IsNull();
    l.qtdeLote = Contagem(q, "QTDE_LOTE");
    return l;
}

bool EscalaAbateFechada(const core::Variant& empresa, core::TDateTime dataAbate) {
    data::Query q;
    q.SetDatabaseName("Data_Base");
    q.SQL = SqlEscalaAbateFechada();
    q.ParamByName("data_abate").SetAsDateTime(dataAbate);
    q.ParamByName("codigo_empresa").SetValue(empresa);
    q.Open();
    // Any row means the schedule is closed for that company and date.
    return !q.IsEmpty();
}

bool AlteracaoAlemDaMarca(const data::Query& q) {
    for (int i = 0; i < q.FieldCount(); ++i) {
        const data::Field& f = q.Fields(i);
        // FLAG is the tick column and is skipped in any letter case.
        if (f.FieldName().compare("FLAG", Qt::CaseInsensitive) == 0) continue;
        const core::Variant novo = f.Value(), antigo = f.OldValue();
        // Any difference in emptiness, or in value, between the current and the old value counts
        // as a change.
        if (novo.isNullOrEmpty() != antigo.isNullOrEmpty() || !novo.equals(antigo)) return true;
    }
    return false;
}

double TotalMachos(const data::Query& q) { return SomaFaixas(q, 'M'); }
double TotalFemeas(const data::Query& q) { return SomaFaixas(q, 'F'); }

std::optional<Recusa> RegrasAntesDeGravar(data::Query& q, const core::Variant& gtaPorLote, core::TDateTime dataAbate) {
    // Taken before any rule below writes to the row, so the rules' own writes cannot make a
    // tick-only post look changed.
    const bool alterada = AlteracaoAlemDaMarca(q);
    if (alterada)
        if (auto recusa = VerificaTotaisEDescricoes(q)) return recusa;
    // A disqualified permit takes its motive's description as its justification.
    if (core::isOne(q.FieldByName("DESCLASSIFICADO").Value()))
        Atribui(q.FieldByName("JUSTIFICATIVA"), q.FieldByName("DESCRICAO_MOTIVO").Value());
    // A tick changes no permit, so it asks the database nothing: the row already
    // holds a receipt date of its order, as the list read it.
    if (alterada || q.State() != data::DataSetState::Edit)
        Atribui(q.FieldByName("DATA_RECEBIMENTO"),
                core::Variant::dateTime(DataRecebimento(q.FieldByName("ID_ORDEM_COMPRA_GADO").Value())));
    // Validity is checked on every post, ticks included.
    if (auto recusa = VerificaValidade(q, dataAbate)) return recusa;
    // no parameter counts as one permit per receipt, as the list reads it
    if (gtaPorLote.isNullOrEmpty() || gtaPorLote.toDouble() == 0) Atribui(q.FieldByName("ID_LOTE_ABATE"), core::Variant::Null());
    return std::nullopt;
}

void MarcadosNaClausulaIn(data::Query& q) {
    std::vector<core::Variant> marcados;
    // Walks the whole list from its first row and leaves it at its end.
    for (q.First(); !q.Eof(); q.Next()) {
        if (!core::isOne(q.FieldByName("FLAG").Value())) continue;
        // a whole number as a float: ids of ten digits pass 32 bits
        const data::Field& id = q.FieldByName("ID_GTA");
        marcados.push_back(core::Variant(id.IsNull() ? 0.0 : double(id.AsInteger())));
    }
    // The ids go to scratch key 0, apart from key 1, which the DIA delete uses.
    PreencheClausulaIn(0, marcados);
}

}  // namespace lotesrastreados

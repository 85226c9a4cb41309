// The control point's rules that need no widget, kept out of TF_PontoControleRastreabilidade1.

#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1_Regras.h"

#include "platform/core/format.h"

namespace pontocontrole {

// An item counts only when both of its flags are set. Validar alone, or desclassificado alone,
// leaves the animal classified.
bool contaAnomalia(const TAnomaliaItem& item) {
    return item.validar && item.desclassificado;
}

QString resultadoClassificacao(const QString& brinco, const TSiglaRastreabilidade& siglas, const TAnomalia& a) {
    // The empty-sigla test keeps an unset sigla from matching an empty ear tag.
    auto eh = [&brinco](const QString& sigla) { return !sigla.isEmpty() && brinco == sigla; };
    if (eh(siglas.SB) || eh(siglas.NR)) return QStringLiteral("NR");
    if (eh(siglas.SB_EX)) return QStringLiteral("EX");
    // The pre-abate check has its own two flags rather than a TAnomaliaItem. Any one counting
    // check is enough for "NE".
    if ((a.validarPreAbate && a.desclassificadoPreAbate) || contaAnomalia(a.DIA) || contaAnomalia(a.sexo) ||
        contaAnomalia(a.idade) || contaAnomalia(a.raca) || contaAnomalia(a.cronologia))
        return QStringLiteral("NE");
    return QStringLiteral("EX");
}

bool modoAutomatico(const TParametros& parametros) {
    return parametros.modoDesclassificacaoRastreab.equals(core::Variant(2));
}

bool idadeNaFaixa(const TIdade& idade, double toleranciaMeses) {
    return idade.faixaInicial.isNumeric() && idade.faixaFinal.isNumeric() && idade.meses.isNumeric() &&
           idade.faixaInicial.toDouble() - toleranciaMeses <= idade.meses.toDouble() &&
           idade.meses.toDouble() <= idade.faixaFinal.toDouble() + toleranciaMeses;
}

bool desclassificaIdade(const TParametros& p, const TIdade& idade, const core::Variant& classeDia,
                        bool desclassificado) {
    const bool diaTemClasse = !classeDia.isNullOrEmpty();
    // By hand, each evaluation toggles the stored state: false becomes true, then false again.
    if (!modoAutomatico(p)) return !desclassificado;
    if (p.utiliza_tolerancia_descl_idade.equals(core::Variant(0)))
        return diaTemClasse && !idade.idFaixa.equals(classeDia);
    // a missing tolerance setting takes this path too: only 0 asks for the exact class
    const double tolerancia = p.tolerancia_mes.isNumeric() ? p.tolerancia_mes.toDouble() : 0;
    // Example: class 12 to 24 and tolerance 2 give the window 10 to 26. At 26 months the animal is
    // inside, at 26.5 outside, and outside counts only if the DIA has a class.
    return !idadeNaFaixa(idade, tolerancia) && diaTemClasse;
}

QString tagRFIDDaLeitura(const QString& linha) {
    const QString t = core::trim(linha);
    // Example: a trimmed line of 40 characters yields the 15 from index 7. One of 20 yields its
    // first 15. One of 12 comes back whole.
    if (t.size() >= 34) return t.mid(7, 15);
    if (t.size() > 15) return t.left(15);
    return t;
}

bool restaCabeca(const core::Variant& abatidas, const core::Variant& total) {
    if (abatidas.isNullOrEmpty() || total.isNullOrEmpty()) return false;
    // With both counts informed, this and loteEsgotado are exact opposites. With either count
    // missing, both return false.
    return abatidas.toDouble() < total.toDouble();
}

bool loteEsgotado(const core::Variant& abatidas, const core::Variant& total) {
    if (abatidas.isNullOrEmpty() || total.isNullOrEmpty()) return false;
    return abatidas.toDouble() >= total.toDouble();
}

}  // namespace pontocontrole

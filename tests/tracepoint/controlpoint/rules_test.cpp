// The control point's rules on plain values: the age window, the
// classification result, the RFID tag cut and the heads a lot has left.

#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1_Regras.h"

#include "platform/core/exception.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace pontocontrole;
using core::Variant;

const Variant nulo = Variant::Null();
const Variant nunca;  // a field never set: Empty

// Builds a TIdade from the class start, the class end and the animal's age in months, with class
// id 2 by default, which the DIA-class cases compare against; passing nulo for start, end and id
// models a typed code that has no class.
TIdade classe(const Variant& inicio, const Variant& fim, const Variant& meses, const Variant& id = 2) {
    TIdade idade;
    idade.idFaixa = id;
    idade.faixaInicial = inicio;
    idade.faixaFinal = fim;
    idade.meses = meses;
    return idade;
}

// ---------------------------------------------------------------------------
// Age

TEST(ControlPointRules, AgeWindowIsTheClassWidenedByTheToleranceBoundsIncluded) {
    // Each case gives a class, a tolerance in months and whether idadeNaFaixa counts the age as
    // inside the widened class.
    struct Caso {
        const char* nome;
        TIdade idade;
        double tolerancia;
        bool dentro;
    };
    // With class 13..24 and a tolerance of 2 the window is 11..26 with both ends included, so 11
    // and 26 are inside and 10 and 27 are outside; a null, empty or text value in months, start or
    // end always gives false, and text such as "20" is not read as a number.
    const Caso casos[] = {
        {"two months under the start", classe(13, 24, 11), 2, true},
        {"three months under the start", classe(13, 24, 10), 2, false},
        {"two months past the end", classe(13, 24, 26), 2, true},
        {"three months past the end", classe(13, 24, 27), 2, false},
        {"no tolerance: the start", classe(13, 24, 13), 0, true},
        {"no tolerance: before the start", classe(13, 24, 12), 0, false},
        {"no tolerance: the end", classe(13, 24, 24), 0, true},
        {"no tolerance: after the end", classe(13, 24, 25), 0, false},
        {"half a month of tolerance", classe(13, 24, 12.5), 0.5, true},
        {"months as a fraction past the end", classe(13, 24, 24.5), 0, false},
        {"age not informed", classe(13, 24, nulo), 2, false},
        {"age never set", classe(13, 24, nunca), 2, false},
        {"a typed code without a class", classe(nulo, nulo, 20, nulo), 2, false},
        {"a class without an end", classe(13, nulo, 20), 2, false},
        {"an age held as text is no number", classe(13, 24, "20"), 2, false},
    };
    // SCOPED_TRACE puts the case name on any failure in the loop body, so a failing row is named.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(idadeNaFaixa(c.idade, c.tolerancia), c.dentro);
    }
}

// Each row sets the mode, the tolerance setting and the tolerance months, and gives the age, the
// DIA's class and the flag before (antes); desclassificaIdade returns the flag after (depois).
TEST(ControlPointRules, AgeCheckByModeToleranceSettingAndTheDiasClass) {
    struct Caso {
        const char* nome;
        Variant modo, usaTolerancia, tolerancia;
        TIdade idade;
        Variant classeDia;
        bool antes, depois;
    };
    // Class 2 at 20 months is inside even with no tolerance, while 27 months lies past a 2-month
    // window that ends at 26.
    const TIdade classe2aos20 = classe(13, 24, 20, 2);
    const TIdade classe2aos27 = classe(13, 24, 27, 2);
    const TIdade semClasse = classe(nulo, nulo, 20, nulo);
    // In the rows, numeric mode 2 with setting 0 compares class ids: an equal id, including the
    // text "2", clears the flag, a different id or no typed class sets it, and no DIA class clears
    // it. With setting 1, or with a null setting, the window decides; a null or text tolerance
    // counts as 0, so 25 months falls outside. Mode 1, null or Empty only inverts antes.
    const Caso casos[] = {
        // exact class
        {"same class", 2, 0, 2, classe2aos20, 2, true, false},
        {"other class", 2, 0, 2, classe2aos20, 3, false, true},
        {"class as text equal in number", 2, 0, 2, classe2aos20, "2", false, false},
        {"no class typed", 2, 0, 2, semClasse, 2, false, true},
        {"no DIA class", 2, 0, 2, classe(13, 24, 20, 3), nulo, true, false},
        {"DIA class never set", 2, 0, 2, classe(13, 24, 20, 3), nunca, true, false},
        // the window, whatever the DIA's class
        {"inside the window of another class", 2, 1, 2, classe2aos20, 3, true, false},
        {"outside the window", 2, 1, 2, classe2aos27, 2, false, true},
        {"outside, no DIA class", 2, 1, 2, classe2aos27, nulo, true, false},
        {"no class typed is outside", 2, 1, 2, semClasse, 2, false, true},
        {"no tolerance months count as none", 2, 1, nulo, classe(13, 24, 25, 2), 2, false, true},
        {"tolerance months as text count as none", 2, 1, "2", classe(13, 24, 25, 2), 2, false, true},
        {"a missing tolerance setting takes the window", 2, nulo, 2, classe(13, 24, 26, 2), 3, true, false},
        {"a tolerance setting never read takes the window", 2, nunca, 2, classe2aos27, 3, false, true},
        {"mode as text is the automatic mode", "2", 0, 2, classe2aos20, 3, false, true},
        // by hand each evaluation flips the check
        {"mode 1 flips up", 1, 0, 0, classe2aos20, 2, false, true},
        {"mode 1 flips down", 1, 0, 0, classe2aos20, 2, true, false},
        {"no mode flips", nulo, 0, 0, classe2aos20, 3, false, true},
        {"mode never read flips", nunca, 1, 2, classe2aos27, 2, true, false},
    };
    // Only the three parameters the rule reads are set; every other TParametros field keeps its
    // default.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TParametros p;
        p.modoDesclassificacaoRastreab = c.modo;
        p.utiliza_tolerancia_descl_idade = c.usaTolerancia;
        p.tolerancia_mes = c.tolerancia;
        EXPECT_EQ(desclassificaIdade(p, c.idade, c.classeDia, c.antes), c.depois);
    }
}

// ---------------------------------------------------------------------------
// Classification result

TEST(ControlPointRules, ResultFollowsTheSiglaThenTheCountingChecks) {
    // From the cases, an ear tag equal to the first or third sigla gives "NR" and one equal to the
    // second gives "EX", whatever checks failed.
    const TSiglaRastreabilidade siglas{"UE-NR", "UE-SBX", "UE-SB"};
    const TSiglaRastreabilidade semSiglas{};
    // A check counts toward "NE" only when both flags are set: validar, which the destination
    // counts, and desclassificado, which marks the failure; the cases with only one flag set stay
    // "EX".
    auto ativa = [](TAnomaliaItem& i) { i.validar = i.desclassificado = true; };
    struct Caso {
        const char* nome;
        const char* brinco;
        const TSiglaRastreabilidade& siglas;
        std::function<void(TAnomalia&)> anomalias;
        const char* resultado;
    };
    // The rows show that a matching sigla decides first; otherwise one counted failure among DIA,
    // sexo, idade, raca, cronologia or pre-slaughter gives "NE", and sexoRecebimento and
    // desclassificadoCanaleta never do. An empty ear tag against empty siglas still gives "NE", so
    // empty siglas match nothing.
    const Caso casos[] = {
        {"nothing failed", "105000000000017", siglas, [](TAnomalia&) {}, "EX"},
        {"the DIA check counts", "105000000000017", siglas, [&](TAnomalia& a) { ativa(a.DIA); }, "NE"},
        {"sex counts", "105000000000017", siglas, [&](TAnomalia& a) { ativa(a.sexo); }, "NE"},
        {"age counts", "105000000000017", siglas, [&](TAnomalia& a) { ativa(a.idade); }, "NE"},
        {"breed counts", "105000000000017", siglas, [&](TAnomalia& a) { ativa(a.raca); }, "NE"},
        {"chronology counts", "105000000000017", siglas, [&](TAnomalia& a) { ativa(a.cronologia); }, "NE"},
        {"failed but not counted by the destination", "105000000000017", siglas,
         [](TAnomalia& a) { a.sexo.desclassificado = a.idade.desclassificado = true; }, "EX"},
        {"counted but not failed", "105000000000017", siglas, [](TAnomalia& a) { a.raca.validar = true; }, "EX"},
        {"received sex never changes the result", "105000000000017", siglas,
         [&](TAnomalia& a) { ativa(a.sexoRecebimento); }, "EX"},
        {"manual motives never change the result", "105000000000017", siglas,
         [](TAnomalia& a) { a.desclassificadoCanaleta = true; }, "EX"},
        {"pre-slaughter anomaly counted", "105000000000017", siglas,
         [](TAnomalia& a) { a.validarPreAbate = a.desclassificadoPreAbate = true; }, "NE"},
        {"pre-slaughter anomaly not counted", "105000000000017", siglas,
         [](TAnomalia& a) { a.desclassificadoPreAbate = true; }, "EX"},
        {"SB sigla: NR whatever failed", "UE-SB", siglas, [&](TAnomalia& a) { ativa(a.sexo); }, "NR"},
        {"NR sigla: NR", "UE-NR", siglas, [&](TAnomalia& a) { ativa(a.DIA); }, "NR"},
        {"SB-EX sigla: EX whatever failed", "UE-SBX", siglas, [&](TAnomalia& a) { ativa(a.raca); }, "EX"},
        {"a sigla of another destination is an ear tag", "SB", siglas, [&](TAnomalia& a) { ativa(a.raca); }, "NE"},
        {"an empty ear tag matches no empty sigla", "", semSiglas, [&](TAnomalia& a) { ativa(a.idade); }, "NE"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh TAnomalia for each case keeps the flags set by one row from reaching the next.
        TAnomalia a;
        c.anomalias(a);
        EXPECT_EQ(resultadoClassificacao(QString::fromLatin1(c.brinco), c.siglas, a), c.resultado);
    }
}

// ---------------------------------------------------------------------------
// RFID tag

TEST(ControlPointRules, RFIDTagIsCutFromTheReaderLine) {
    // A 40-character line: 7 leading characters, the 15-digit tag, then 18 trailing ones. The rows
    // show that a trimmed line of 34 or more characters gives the 15 characters after the first 7,
    // a shorter one gives its first 15 characters, and one under 15 gives the whole trimmed line;
    // for example 33 characters give "123456798200022".
    const QString quarenta = "1234567" + QString("982000222222222") + "ABCDEFGHIJKLMNOPQR";
    struct Caso {
        QString linha, tag;
    };
    const Caso casos[] = {
        {quarenta, "982000222222222"},
        {quarenta.left(34), "982000222222222"},
        {"   " + quarenta.left(34) + "  ", "982000222222222"},  // the length is that of the trimmed line
        {"\t" + quarenta.left(34) + "\r\n", "982000222222222"},
        {quarenta.left(33), "123456798200022"},
        {"98200033333333344444", "982000333333333"},
        {"9820004444444445", "982000444444444"},
        {"982000444444444", "982000444444444"},
        {"  0123456789 ", "0123456789"},
        {"   ", ""},
        {"", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linha.toStdString());
        EXPECT_EQ(tagRFIDDaLeitura(c.linha), c.tag);
    }
}

// ---------------------------------------------------------------------------
// Heads left

TEST(ControlPointRules, HeadsLeftAndExhaustedLotNeedBothCounts) {
    // restaCabeca is true only while slaughtered < total, and loteEsgotado only when slaughtered
    // >= total, so 0 of 0 is exhausted. Both are false when either count is null or Empty, and
    // numeric text such as "3" and "20" is converted.
    struct Caso {
        const char* nome;
        Variant abatidas, total;
        bool resta, esgotado;
    };
    const Caso casos[] = {
        {"room for more", 3, 20, true, false},
        {"the last head", 19, 20, true, false},
        {"every head slaughtered", 20, 20, false, true},
        {"more slaughtered than the lot holds", 21, 20, false, true},
        {"an empty lot", 0, 0, false, true},
        {"counts as floats", 9.5, 10.0, true, false},
        {"counts as text", "3", "20", true, false},
        {"slaughtered not informed", nulo, 20, false, false},
        {"heads not informed", 3, nulo, false, false},
        {"no lot loaded yet", nunca, nunca, false, false},
        {"heads never set", 20, nunca, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(restaCabeca(c.abatidas, c.total), c.resta);
        EXPECT_EQ(loteEsgotado(c.abatidas, c.total), c.esgotado);
    }
    // a count that is no number is a fault of the lot's row, not a lot with room
    EXPECT_THROW(restaCabeca(Variant("três"), Variant(20)), core::VariantError);
    // The total alone being non-numeric also throws, even with a valid slaughtered count.
    EXPECT_THROW(loteEsgotado(Variant(3), Variant("vinte")), core::VariantError);
}

}  // namespace

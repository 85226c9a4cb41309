// Part of TF_PontoControleRastreabilidade1, the control point screen: disqualification rules and lookups.

#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"
#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1_Cores.h"
#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1_Regras.h"

// Disqualification rules and classification lookups: which motives the lot's
// destination counts, the sex, age, chronology and breed checks of the
// animal, the painting that shows their outcome, and the lookups whose
// choices go into the animal's record.

#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include "platform/ui/control.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QVariant>

using namespace pontocontrole;

namespace {

const char* const propriedadeChave = "chaveLookup";

// Turns a core variant into the QVariant kept as combo item data. Null or empty gives an invalid
// QVariant, a number gives a double and anything else gives a string, so stored keys only ever
// have these two kinds.
QVariant paraQt(const core::Variant& v) {
    if (v.isNullOrEmpty()) return {};
    if (v.isNumeric()) return v.toDouble();
    return v.toString();
}

// Reverses paraQt. An invalid or null QVariant gives Null, a double stays numeric and any other
// kind is read as text. For example, an item stored from the key 5 comes back as the number 5.0,
// which DefineChaveLookup then compares with equals.
core::Variant deQt(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return core::Variant::Null();
    if (v.typeId() == QMetaType::Double) return core::Variant(v.toDouble());
    return core::Variant(v.toString());
}

// A head count read from a sum: a lot without rows sums to Null, which counts as none.
int contagem(const data::Field& campo) {
    return campo.IsNull() ? 0 : static_cast<int>(campo.AsInteger());
}

// A variant count: anything that is not numeric, such as Null or text, counts as zero heads.
int contagem(const core::Variant& v) {
    return v.isNumeric() ? v.toInt() : 0;
}

// Binds by the variant's kind: a number as float, null or empty as Null, anything else as a
// string. So a Null lot id binds as Null and matches no row instead of failing.
void ligaParametro(data::Query& q, const char* nome, const core::Variant& valor) {
    if (valor.isNumeric())
        q.ParamByName(nome).SetAsFloat(valor.toDouble());
    else if (valor.isNullOrEmpty())
        q.ParamByName(nome).SetValue(core::Variant::Null());
    else
        q.ParamByName(nome).SetAsString(valor.toString());
}

}  // namespace

// ---------------------------------------------------------------------------
// Statements and lists

void TF_PontoControleRastreabilidade1::PreparaDesclassificacao() {
    // Every statement this part owns runs on the library's shared connection. The connection must
    // be set before any of them is opened.
    for (data::Query* q : {&Q_MotivoDesclassifica, &Q_Gta, &Q_FaixaAnimaisAbatidos, &Q_ValidaIdadeGenero,
                           &Q_LinhaAbate, &Q_Idade})
        q->SetConnection(&Global_Library->DBXConnection);

    CriaConsultasAnomalias();
    CriaConsultasIdadeRaca();
    CriaListasClassificacao();
    // Wiring comes last because it opens the typing and quality lists at once, and their AfterOpen
    // handlers fill the combo boxes from those rows.
    LigaListasClassificacao();
}

// What the lot's destination counts and what its permits and records hold.
void TF_PontoControleRastreabilidade1::CriaConsultasAnomalias() {
    // Returns the DESCLASSIFICA flag for one destination and one motive. A motive with ATIVO 0
    // yields no row, while a NULL ATIVO counts as active through NVL.
    Q_MotivoDesclassifica.SQL = {
        "SELECT DM.DESCLASSIFICA ",
        "  FROM ZELTA_PEC.DESTINO_ABATE_MOTIVO DM ",
        "  JOIN ZELTA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = DM.ID_DESTINO_ABATE ",
        "  JOIN ZELTA_PEC.MOTIVO_DESCLASSIFICACAO M ON M.SIGLA = DM.MOTIVO_DESCLASSIFICACAO ",
        " WHERE D.SIGLA = :SIGLA_DESTINO ",
        "   AND M.SIGLA = :SIGLA_MOTIVO ",
        "   AND NVL(m.ATIVO,1) = 1 "};

    // the lot's permits: a permit whose receipt fed several corrals of the lot counts once
    Q_Gta.SQL = {
        "SELECT NVL(SUM(NVL(G.FAIXA1_M,0) + NVL(G.FAIXA2_M,0) + NVL(G.FAIXA3_M,0) + NVL(G.FAIXA4_M,0) + ",
        "               NVL(G.FAIXA5_M,0)), 0) QTD_MACHO, ",
        "       NVL(SUM(NVL(G.FAIXA1_F,0) + NVL(G.FAIXA2_F,0) + NVL(G.FAIXA3_F,0) + NVL(G.FAIXA4_F,0) + ",
        "               NVL(G.FAIXA5_F,0)), 0) QTD_FEMEA, ",
        "       (SELECT COUNT(1) FROM ZELTA_PEC.DIA D ",
        "         WHERE D.ID_GTA IN (SELECT G2.ID_GTA FROM ZELTA_PEC.GTA G2 ",
        "                             WHERE G2.ID_RECEBIMENTO_GADO IN (SELECT IR.ID_RECEBIMENTO_GADO ",
        "                                                                FROM ZELTA_PEC.ITEM_RECEBIMENTO_GADO IR ",
        "                                                                JOIN ZELTA_PEC.LOTE_ABATE_CURRAL LC ",
        "                                                                  ON LC.ID_ITEM_RECEBIMENTO_GADO = IR.ID_ITEM_RECEBIMENTO_GADO ",
        "                                                               WHERE LC.ID_LOTE_ABATE = :ID_LOTE_ABATE))) QUANTIDADE_DIA ",
        "  FROM ZELTA_PEC.GTA G ",
        " WHERE G.ID_RECEBIMENTO_GADO IN (SELECT IR.ID_RECEBIMENTO_GADO ",
        "                                   FROM ZELTA_PEC.ITEM_RECEBIMENTO_GADO IR ",
        "                                   JOIN ZELTA_PEC.LOTE_ABATE_CURRAL LC ",
        "                                     ON LC.ID_ITEM_RECEBIMENTO_GADO = IR.ID_ITEM_RECEBIMENTO_GADO ",
        "                                  WHERE LC.ID_LOTE_ABATE = :ID_LOTE_ABATE) "};

    // Counts the lot's recorded slaughters per sex. When the lot has no rows, both sums are NULL,
    // which contagem reads as zero.
    Q_FaixaAnimaisAbatidos.SQL = {"SELECT SUM(decode(R.SEXO,'M',1,0)) QTD_MACHO,",
                                  "       SUM(decode(R.SEXO,'F',1,0)) QTD_FEMEA ",
                                  "  FROM ZELTA_PEC.REGISTRO_ABATE R ",
                                  " WHERE R.ID_LOTE_ABATE = :ID_LOTE_ABATE "};
}

// The genres an age class admits, the breed's slaughter line and the age classes.
void TF_PontoControleRastreabilidade1::CriaConsultasIdadeRaca() {
    // genres tied to the class, and genres tied to no class at all (admitted at every age)
    Q_ValidaIdadeGenero.SQL = {
        "SELECT DISTINCT GI.ID_GENERO ",
        "  FROM ZELTA_PEC.GENERO_IDADE GI ",
        " WHERE GI.ID_IDADE = DECODE (:ID_IDADE, 0 , GI.ID_IDADE ,  :ID_IDADE  ) ",
        "   AND EXISTS (SELECT 1 FROM ZELTA_PEC.ESPECIE_GADO E ",
        "                WHERE E.ID_GENERO = GI.ID_GENERO ",
        "                  AND E.ID_ESPECIE_GADO = DECODE (:ID_ESPECIE_GADO, 0 , E.ID_ESPECIE_GADO , :ID_ESPECIE_GADO )) ",
        "UNION ",
        "SELECT DISTINCT E.ID_GENERO ",
        "  FROM ZELTA_PEC.ESPECIE_GADO E ",
        " WHERE E.ID_GENERO IS NOT NULL ",
        "   AND E.ID_ESPECIE_GADO = DECODE (:ID_ESPECIE_GADO, 0 , E.ID_ESPECIE_GADO , :ID_ESPECIE_GADO ) ",
        "   AND NOT EXISTS (SELECT 1 FROM ZELTA_PEC.GENERO_IDADE GI WHERE GI.ID_GENERO = E.ID_GENERO) "};

    // The two branches exclude each other. The first gives the breed's own line; when that join
    // finds nothing (unknown breed, or a breed without a line), the second gives every line with
    // PADRAO = 1. CarregaLinhaAbate keeps only the first row.
    Q_LinhaAbate.SQL = {
        "SELECT L.ID_LINHA_ABATE ",
        "  FROM ZELTA_PEC.RACA R ",
        "  JOIN ZELTA_PEC.LINHA_ABATE L ON L.ID_LINHA_ABATE = R.ID_LINHA_ABATE ",
        " WHERE R.ID_RACA = :ID_RACA ",
        "UNION ALL ",
        "SELECT L.ID_LINHA_ABATE ",
        "  FROM ZELTA_PEC.LINHA_ABATE L ",
        " WHERE L.PADRAO = 1 ",
        "   AND NOT EXISTS (SELECT 1 FROM ZELTA_PEC.RACA R ",
        "                     JOIN ZELTA_PEC.LINHA_ABATE L2 ON L2.ID_LINHA_ABATE = R.ID_LINHA_ABATE ",
        "                    WHERE R.ID_RACA = :ID_RACA) "};

    // stand-in until Q_Idade's statement lands with the ear tag
    if (Q_Idade.SQL.Count() == 0)
        Q_Idade.SQL = {"SELECT I.ID_IDADE, I.CODIGO_IDADE, I.MESES_INICIO, I.MESES_FIM ",
                       "  FROM ZELTA_PEC.IDADE I ",
                       " WHERE :MES = 1 AND :IDADE_MESES BETWEEN I.MESES_INICIO AND I.MESES_FIM ",
                       "UNION ALL ",
                       "SELECT I.ID_IDADE, I.CODIGO_IDADE, I.MESES_INICIO, I.MESES_FIM ",
                       "  FROM ZELTA_PEC.IDADE I ",
                       " WHERE :MES = 0 AND I.CODIGO_IDADE = :CODIGO_IDADE "};
    // end of stand-in
}

// The lists of the genre and stamp lookups.
void TF_PontoControleRastreabilidade1::CriaListasClassificacao() {
    // the species of the admitted genres; a company that slaughters genres it did
    // not buy sees them all, otherwise only those of the lot's order
    CDS_Genero.SQL = {
        "SELECT E.ID_ESPECIE_GADO, E.DESCRICAO, E.SEXO, E.ID_GENERO ",
        "  FROM ZELTA_PEC.ESPECIE_GADO E ",
        " WHERE e.ativo = 1 ",
        "   AND E.ID_GENERO IN (SELECT C.NUMERO FROM ZELTA.CLAUSULA_IN C WHERE C.CHAVE = 10) ",
        "   AND e.sexo = decode(:sexo,'X',e.sexo,:sexo) ",
        "   AND (EXISTS (SELECT 1 ",
        "                  FROM ZELTA_PEC.LOTE_ABATE LA ",
        "                  JOIN ZELTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO ",
        "                  JOIN ZELTA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA ",
        "                 WHERE LA.ID_LOTE_ABATE = :ID_LOTE_ABATE ",
        "                   AND P.ABATE_GENERO_NAO_NEGOCIADO = 1) ",
        "        OR E.ID_ESPECIE_GADO IN (SELECT IOC.ID_ESPECIE_GADO ",
        "                                   FROM ZELTA_PEC.ITEM_ORDEM_COMPRA_GADO IOC ",
        "                                   JOIN ZELTA_PEC.LOTE_ABATE LA ON LA.ID_ORDEM_COMPRA_GADO = IOC.ID_ORDEM_COMPRA_GADO ",
        "                                  WHERE LA.ID_LOTE_ABATE = :ID_LOTE_ABATE)) ",
        " ORDER BY E.DESCRICAO "};

    // One row per distinct reception stamp of the lot's corrals, keyed by the lowest reception id
    // that carries it. A stamp seen on several receptions therefore appears once.
    CDS_Carimbo.SQL = {
        "SELECT min(r.id_recebimento_gado) id_recebimento_gado, e.carimbo_recepcao, lc.id_lote_abate ",
        "  FROM zelta_pec.recebimento_gado r ",
        "  JOIN zelta_fro.equipamento e ON e.equipamento_codigo = r.equipamento_codigo ",
        "  JOIN zelta_pec.item_recebimento_gado ir ON ir.id_recebimento_gado = r.id_recebimento_gado ",
        "  JOIN zelta_pec.lote_abate_curral lc ON lc.id_item_recebimento_gado = ir.id_item_recebimento_gado ",
        " WHERE lc.id_lote_abate = :id_lote_abate ",
        " GROUP BY e.carimbo_recepcao, lc.id_lote_abate ",
        " ORDER BY e.carimbo_recepcao "};
}

// After each open, PreencheLookup rebuilds the combo box from the list's rows. The key chosen
// before the refill is kept.
void TF_PontoControleRastreabilidade1::LigaListasClassificacao() {
    // each lookup shows its list as it stands after every open
    CDS_Raca.AfterOpen = [this](data::Query& q) { PreencheLookup(dblkRaca, q, "ID_RACA", "DESCRICAO"); };
    CDS_Genero.AfterOpen = [this](data::Query& q) {
        PreencheLookup(DBLkGenero, q, "ID_ESPECIE_GADO", "DESCRICAO");
    };
    CDS_Carimbo.AfterOpen = [this](data::Query& q) {
        PreencheLookup(dblkCarimbo, q, "ID_RECEBIMENTO_GADO", "CARIMBO_RECEPCAO");
    };
    CDS_Tipificacao.AfterOpen = [this](data::Query& q) {
        PreencheLookup(DBLkTipificacao, q, "ID_TIPIFICACAO_CARCACA", "DESCRICAO");
    };
    CDS_Qualidade.AfterOpen = [this](data::Query& q) {
        PreencheLookup(DBLkQualidade, q, "ID_QUALIDADE_CARCACA", "DESCRICAO");
    };
    // fixed lists, open from the start like the breeds
    CDS_Tipificacao.Open();
    CDS_Qualidade.Open();
}

// The list is refilled and the key kept: a key no longer in the list still
// answers as the key, with no text shown, until another row is chosen.
void TF_PontoControleRastreabilidade1::PreencheLookup(QComboBox* lookup, data::Query& lista, const char* campoChave,
                                                      const char* campoTexto) {
    // The key is read before clear(), since clearing drops the current row and with it the
    // selection.
    const core::Variant chave = ChaveLookup(lookup);
    {
        // Signals stay blocked while items are rebuilt. Handlers on index changes therefore never
        // see the empty box or the first item added on the way.
        const QSignalBlocker bloqueio(lookup);
        lookup->clear();
        lista.First();
        while (!lista.Eof()) {
            lookup->addItem(lista.FieldByName(campoTexto).AsString(), paraQt(lista.FieldByName(campoChave).Value()));
            lista.Next();
        }
        // The walk leaves the query at Eof. Rewinding puts it back on its first row for any code
        // that reads the list afterwards.
        lista.First();
    }
    // The kept key selects its row again if the new list has it. If not, the box shows no text but
    // ChaveLookup still reports the key.
    DefineChaveLookup(lookup, chave);
}

void TF_PontoControleRastreabilidade1::DefineChaveLookup(QComboBox* lookup, const core::Variant& chave) {
    // Index -1 means no row selected, for which Qt shows no text.
    int linha = -1;
    // An empty key never matches. The loop stops at the first equal item, so with duplicate keys
    // the first row wins.
    if (!chave.isNullOrEmpty())
        for (int i = 0; i < lookup->count() && linha < 0; ++i)
            if (deQt(lookup->itemData(i)).equals(chave)) linha = i;
    // The key is stored even when no row matched, so ChaveLookup can fall back to it.
    lookup->setProperty(propriedadeChave, paraQt(chave));
    lookup->setCurrentIndex(linha);
}

core::Variant TF_PontoControleRastreabilidade1::ChaveLookup(const QComboBox* lookup) {
    // A selected row's data wins over the stored property. The property only answers when nothing
    // is selected, for instance after a refill lost the key.
    if (lookup->currentIndex() >= 0) return deQt(lookup->currentData());
    return deQt(lookup->property(propriedadeChave));
}

QString TF_PontoControleRastreabilidade1::TextoLookup(const QComboBox* lookup) {
    // No selection gives an empty string, not leftover text from an earlier row.
    return lookup->currentIndex() >= 0 ? lookup->currentText() : QString();
}

// ---------------------------------------------------------------------------
// The lot: which motives count, and what its permits declare

void TF_PontoControleRastreabilidade1::CarregaValidacaoAnomalias() {
    // Pre-slaughter validation is always on. Every other check starts off and is switched on only
    // by a destination row that says so.
    TAnomalia& a = RegistroAbate.anomalias;
    a.validarPreAbate = true;
    for (TAnomaliaItem* item : {&a.DIA, &a.sexo, &a.idade, &a.raca, &a.cronologia, &a.sexoRecebimento})
        item->validar = false;

    const QString siglaDestino = RegistroAbate.destino.siglaDestinoAbate.toString();
    // Without a lot or a destination sigla, all checks stay off and formaClassificacao keeps
    // whatever value it had before.
    if (RegistroAbate.idLoteAbate.isNullOrEmpty() || siglaDestino.isEmpty()) return;

    // A motive with no row for this destination leaves validar false. A row found sets validar to
    // whether DESCLASSIFICA is one.
    auto valida = [&](TAnomaliaItem& item, const QString& motivo) {
        Q_MotivoDesclassifica.Close();
        Q_MotivoDesclassifica.ParamByName("SIGLA_DESTINO").SetAsString(siglaDestino);
        Q_MotivoDesclassifica.ParamByName("SIGLA_MOTIVO").SetAsString(motivo);
        Q_MotivoDesclassifica.Open();
        if (!Q_MotivoDesclassifica.IsEmpty())
            item.validar = core::isOne(Q_MotivoDesclassifica.FieldByName("DESCLASSIFICA").Value());
        Q_MotivoDesclassifica.Close();
    };
    for (TAnomaliaItem* item : {&a.DIA, &a.sexo, &a.sexoRecebimento, &a.idade, &a.raca})
        valida(*item, item->siglaMotivo);
    // without a chronology motive the chronology check never fires
    if (!RegistroAbate.destino.motivoDesclassCronologia.isNullOrEmpty())
        valida(a.cronologia, RegistroAbate.destino.motivoDesclassCronologia.toString());

    // The DIA check decides the classification form. AvaliaDesclassificacaoSexo compares against
    // the permit counts unless the form is DIA.
    a.formaClassificacao = a.DIA.validar ? QStringLiteral("DIA") : QStringLiteral("GTA");
}

void TF_PontoControleRastreabilidade1::CarregaFaixasGta() {
    Q_Gta.Close();
    // A Null lot id binds as Null. The NVL sums then give 0 and the DIA count gives 0, so all
    // three counts come back zero.
    ligaParametro(Q_Gta, "ID_LOTE_ABATE", RegistroAbate.idLoteAbate);
    Q_Gta.Open();
    RegistroAbate.Gta.qtdMacho = contagem(Q_Gta.FieldByName("QTD_MACHO"));
    RegistroAbate.Gta.qtdFemea = contagem(Q_Gta.FieldByName("QTD_FEMEA"));
    // QUANTIDADE_DIA counts the DIA rows of every permit of every reception that feeds the lot's
    // corrals.
    RegistroAbate.Gta.qtdDIAGTA = Q_Gta.FieldByName("QUANTIDADE_DIA").IsNull()
                                      ? 0
                                      : Q_Gta.FieldByName("QUANTIDADE_DIA").AsFloat();
    Q_Gta.Close();
}

// ---------------------------------------------------------------------------
// Age and chronology

void TF_PontoControleRastreabilidade1::AtualizaIdadePorCodigo() {
    // Runs only after an ear tag was read; otherwise the age fields keep their values.
    if (!operacaoTela.leuBrinco) return;
    const QString codigo = edtIdade->text().trimmed();
    RegistroAbate.idade.codigoFaixa = codigo.isEmpty() ? core::Variant::Null() : core::Variant(codigo);

    Q_Idade.Close();
    // MES 0 selects the by-code branch of Q_Idade, so the months parameter is bound as Null and
    // plays no part.
    Q_Idade.ParamByName("MES").SetAsInteger(0);
    Q_Idade.ParamByName("IDADE_MESES").SetValue(core::Variant::Null());
    Q_Idade.ParamByName("CODIGO_IDADE").SetAsString(codigo);
    Q_Idade.Open();
    // A code that matches no class leaves idFaixa and both month bounds Null.
    const bool existe = !Q_Idade.IsEmpty();
    RegistroAbate.idade.idFaixa = existe ? Q_Idade.FieldByName("ID_IDADE").Value() : core::Variant::Null();
    RegistroAbate.idade.faixaInicial = existe ? Q_Idade.FieldByName("MESES_INICIO").Value() : core::Variant::Null();
    RegistroAbate.idade.faixaFinal = existe ? Q_Idade.FieldByName("MESES_FIM").Value() : core::Variant::Null();

    // CDS_Genero only lists genres held under clause key 10. The key is emptied first, so a code
    // with no class leaves the genre list empty when it is reopened.
    LimpaClausulaIn(10);
    // Species 0 acts as a wildcard in Q_ValidaIdadeGenero. Every genre tied to this class, plus
    // those tied to no class, goes into the filter.
    if (existe) CarregaGenerosDaIdade(RegistroAbate.idade.idFaixa, core::Variant(0));
    Q_Idade.Close();
    // Reopens the genre list against the new filter and the current content of the sex field.
    CarregaGeneros();
}

void TF_PontoControleRastreabilidade1::AvaliaDesclassificacaoIdade() {
    if (!operacaoTela.leuBrinco) return;
    // Refreshes the class from the typed code before judging it.
    AtualizaIdadePorCodigo();

    const TIdade& idade = RegistroAbate.idade;
    bool& desclassificado = RegistroAbate.anomalias.idade.desclassificado;
    // The current flag goes in with the parameters, the typed class and the DIA's class, and the
    // result replaces it.
    desclassificado = desclassificaIdade(Parametros, idade, RegistroAbate.DIA.idade.idFaixa, desclassificado);

    const TDestino& destino = RegistroAbate.destino;
    // The chronology check runs only when the point is set to CAL, the destination requires
    // chronology and it names a motive. Otherwise the cronologia item keeps its state.
    if (Parametros.ponto_desclass_cronologia.toString() == QLatin1String("CAL") &&
        core::isOne(destino.exigenciaCronologia) && !destino.motivoDesclassCronologia.isNullOrEmpty()) {
        TAnomaliaItem& cronologia = RegistroAbate.anomalias.cronologia;
        // a class without a start, or a destination without a maximum, cannot pass the limit
        if (idade.faixaInicial.isNumeric() && destino.mesMaximoCronologia.isNumeric() &&
            idade.faixaInicial.toDouble() >= destino.mesMaximoCronologia.toDouble()) {
            // The destination's motive is written on the item, so the record carries the motive
            // that actually fired.
            cronologia.siglaMotivo = destino.motivoDesclassCronologia.toString();
            cronologia.desclassificado = true;
        } else {
            cronologia.desclassificado = false;
            cronologia.siglaMotivo.clear();
        }
    }

    // Repaints every group, since both age and chronology feed the age panel.
    PintaAnomalias();
}

// ---------------------------------------------------------------------------
// Sex

void TF_PontoControleRastreabilidade1::AvaliaDesclassificacaoSexo() {
    // an empty field is a sex not informed, as the record stores it
    const QString sexo = edtSexo->text().trimmed();
    RegistroAbate.sexo.value = sexo.isEmpty() ? core::Variant::Null() : core::Variant(sexo);
    TAnomalia& a = RegistroAbate.anomalias;

    // A lot not classified by DIA compares against the permits. In automatic mode the sex
    // disqualifies only when the DIA gives one and it differs. In manual mode each call flips the
    // flag, so two calls restore it.
    if (a.formaClassificacao != QLatin1String("DIA"))
        a.sexo.desclassificado = SexoExcedeGta(QStringLiteral("SEXO"));
    else if (modoAutomatico(Parametros))
        a.sexo.desclassificado = !RegistroAbate.DIA.sexo.value.isNullOrEmpty() &&
                                 !RegistroAbate.sexo.value.equals(RegistroAbate.DIA.sexo.value);
    else
        a.sexo.desclassificado = !a.sexo.desclassificado;

    // an animal without a DIA is checked against what the lot received
    if (RegistroAbate.DIA.idDIA.isNullOrEmpty()) {
        Q_FaixaAnimaisAbatidos.Close();
        ligaParametro(Q_FaixaAnimaisAbatidos, "ID_LOTE_ABATE", RegistroAbate.idLoteAbate);
        Q_FaixaAnimaisAbatidos.Open();
        const int machos = contagem(Q_FaixaAnimaisAbatidos.FieldByName("QTD_MACHO"));
        const int femeas = contagem(Q_FaixaAnimaisAbatidos.FieldByName("QTD_FEMEA"));
        Q_FaixaAnimaisAbatidos.Close();
        // Example: the lot received 10 males and 10 are already recorded, so 10 < 10 + 1 and this
        // eleventh male is disqualified. A sex other than M or F leaves the item unchanged.
        if (sexo == QLatin1String("M"))
            a.sexoRecebimento.desclassificado = contagem(RegistroAbate.qtdeMachoRecebimento) < machos + 1;
        else if (sexo == QLatin1String("F"))
            a.sexoRecebimento.desclassificado = contagem(RegistroAbate.qtdeFemeaRecebimento) < femeas + 1;
    }

    // Repaints so the sex panel shows both the sex item and the reception item.
    PintaAnomalias();
}

bool TF_PontoControleRastreabilidade1::SexoExcedeGta(const QString& tipo) {
    // Only the SEXO kind is handled; any other text answers false without a query.
    if (tipo != QLatin1String("SEXO")) return false;
    Q_FaixaAnimaisAbatidos.Close();
    ligaParametro(Q_FaixaAnimaisAbatidos, "ID_LOTE_ABATE", RegistroAbate.idLoteAbate);
    Q_FaixaAnimaisAbatidos.Open();
    const int machos = contagem(Q_FaixaAnimaisAbatidos.FieldByName("QTD_MACHO"));
    const int femeas = contagem(Q_FaixaAnimaisAbatidos.FieldByName("QTD_FEMEA"));
    Q_FaixaAnimaisAbatidos.Close();
    const QString sexo = RegistroAbate.sexo.value.toString();
    // Same counting rule as the reception check, but against the heads the permits declare, loaded
    // by CarregaFaixasGta. For example, 5 males declared and 5 recorded gives 5 < 6, so true.
    if (sexo == QLatin1String("M")) return RegistroAbate.Gta.qtdMacho < machos + 1;
    if (sexo == QLatin1String("F")) return RegistroAbate.Gta.qtdFemea < femeas + 1;
    // A sex that is empty or other than M or F never exceeds the permits.
    return false;
}

// ---------------------------------------------------------------------------
// Breed and slaughter line

void TF_PontoControleRastreabilidade1::AvaliaDesclassificacaoRaca() {
    // The breed is read from the lookup first, so the comparison and the slaughter line both use
    // the current choice.
    LeRacaSelecionada();
    bool& flag = RegistroAbate.anomalias.raca.desclassificado;
    // Automatic mode disqualifies only when the DIA names a breed and it differs. Manual mode
    // flips the flag on each call.
    if (modoAutomatico(Parametros))
        flag = !RegistroAbate.DIA.Raca.idRaca.isNullOrEmpty() &&
               !RegistroAbate.raca.idRaca.equals(RegistroAbate.DIA.Raca.idRaca);
    else
        flag = !flag;
    PintaAnomalias();
    // The slaughter line is reloaded after painting, from the breed just read.
    CarregaLinhaAbate();
}

void TF_PontoControleRastreabilidade1::LeRacaSelecionada() {
    RegistroAbate.raca.idRaca = ChaveLookup(dblkRaca);
    RegistroAbate.raca.descricao = TextoLookup(dblkRaca);
}

void TF_PontoControleRastreabilidade1::CarregaLinhaAbate() {
    Q_LinhaAbate.Close();
    // breed 0 matches none, which yields the default line
    Q_LinhaAbate.ParamByName("ID_RACA").SetAsFloat(
        RegistroAbate.raca.idRaca.isNumeric() ? RegistroAbate.raca.idRaca.toDouble() : 0);
    Q_LinhaAbate.Open();
    // With no row, idLinhaAbate keeps its previous value. That happens only when the breed yields
    // no line and no line is marked as the default.
    if (!Q_LinhaAbate.IsEmpty()) RegistroAbate.idLinhaAbate = Q_LinhaAbate.FieldByName("ID_LINHA_ABATE").Value();
    Q_LinhaAbate.Close();
}

// ---------------------------------------------------------------------------
// Genre and receiving stamp

void TF_PontoControleRastreabilidade1::CarregaGenerosDaIdade(const core::Variant& idIdade,
                                                             const core::Variant& idEspecieGado) {
    Q_ValidaIdadeGenero.Close();
    // Both ids bind through ligaParametro, and 0 in either acts as a wildcard in the statement.
    ligaParametro(Q_ValidaIdadeGenero, "ID_IDADE", idIdade);
    ligaParametro(Q_ValidaIdadeGenero, "ID_ESPECIE_GADO", idEspecieGado);
    Q_ValidaIdadeGenero.Open();
    while (!Q_ValidaIdadeGenero.Eof()) {
        // Each genre is appended under clause key 10. This only adds, so callers clear the key
        // first, as AtualizaIdadePorCodigo does.
        InsereClausulaIn(10, Q_ValidaIdadeGenero.FieldByName("ID_GENERO").Value());
        Q_ValidaIdadeGenero.Next();
    }
    Q_ValidaIdadeGenero.Close();
}

void TF_PontoControleRastreabilidade1::CarregaGeneros() {
    // When genres are not informed at this point, nothing is loaded and the panel stays as it was.
    if (!core::isOne(Parametros.informa_genero_primeiro_ponto)) return;
    ui::SetVisible(pnlGeneroContainer, true);
    CDS_Genero.Close();
    const QString sexo = edtSexo->text().trimmed();
    // X is the statement's wildcard for sex, used when the sex field is empty.
    CDS_Genero.ParamByName("sexo").SetAsString(sexo.isEmpty() ? QStringLiteral("X") : sexo);
    ligaParametro(CDS_Genero, "ID_LOTE_ABATE", RegistroAbate.idLoteAbate);
    CDS_Genero.Open();

    // A chosen species that the new list no longer offers is dropped. A zero or non-numeric id is
    // left untouched.
    core::Variant& especie = RegistroAbate.especie.idEspecieGado;
    if (especie.isNumeric() && especie.toDouble() > 0 && !CDS_Genero.Locate("ID_ESPECIE_GADO", especie))
        especie = core::Variant::Null();
}

void TF_PontoControleRastreabilidade1::LeGeneroSelecionado() {
    // The lookup is read only when genres are informed at this point; otherwise the record carries
    // no species.
    if (core::isOne(Parametros.informa_genero_primeiro_ponto)) {
        RegistroAbate.especie.idEspecieGado = ChaveLookup(DBLkGenero);
        RegistroAbate.especie.descricao = TextoLookup(DBLkGenero);
    } else {
        RegistroAbate.especie.idEspecieGado = core::Variant::Null();
        RegistroAbate.especie.descricao = core::Variant::Null();
    }
}

void TF_PontoControleRastreabilidade1::CarregaCarimbos(double idLoteAbate) {
    // Without the vehicle parameter the stamp list is never opened, so its lookup keeps its old
    // rows.
    if (!core::isOne(Parametros.informar_veiculo_ponto1)) return;
    CDS_Carimbo.Close();
    // The AfterOpen handler refills dblkCarimbo from the rows this open returns.
    CDS_Carimbo.ParamByName("ID_LOTE_ABATE").SetAsFloat(idLoteAbate);
    CDS_Carimbo.Open();
}

// A stamp belongs to its lot: a new lot drops the one chosen and lists its own
// (none without a lot).
void TF_PontoControleRastreabilidade1::TrocaCarimbosDoLote() {
    RegistroAbate.id_recebimento_gado = core::Variant::Null();
    // The stored key is cleared as well, so the refilled list cannot reselect the previous lot's
    // stamp.
    DefineChaveLookup(dblkCarimbo, core::Variant::Null());
    // Lot 0 matches no corral, so the list comes back empty when there is no lot.
    CarregaCarimbos(RegistroAbate.idLoteAbate.isNumeric() ? RegistroAbate.idLoteAbate.toDouble() : 0);
}

void TF_PontoControleRastreabilidade1::LeCarimboSelecionado() {
    // The stamp reaches the record only while the vehicle parameter is on.
    RegistroAbate.id_recebimento_gado =
        core::isOne(Parametros.informar_veiculo_ponto1) ? ChaveLookup(dblkCarimbo) : core::Variant::Null();
}

// ---------------------------------------------------------------------------
// Carcass typing and quality

void TF_PontoControleRastreabilidade1::LeTipificacaoSelecionada() {
    RegistroAbate.Tipificacao.idTipificacao = ChaveLookup(DBLkTipificacao);
    RegistroAbate.Tipificacao.descricao = TextoLookup(DBLkTipificacao);
}

void TF_PontoControleRastreabilidade1::LeQualidadeSelecionada() {
    RegistroAbate.Qualidade.idQualidade = ChaveLookup(DBLkQualidade);
    RegistroAbate.Qualidade.descricao = TextoLookup(DBLkQualidade);
}

// Without the keep-classification parameter the operator must choose again.
void TF_PontoControleRastreabilidade1::AtualizaTipificacao() {
    if (core::isOne(Parametros.NaoAlteraClassifPontoAnt)) {
        LeTipificacaoSelecionada();
    } else {
        RegistroAbate.Tipificacao.idTipificacao = core::Variant::Null();
        RegistroAbate.Tipificacao.descricao = core::Variant::Null();
    }
}

// Same rule as AtualizaTipificacao, applied to carcass quality.
void TF_PontoControleRastreabilidade1::AtualizaQualidade() {
    if (core::isOne(Parametros.NaoAlteraClassifPontoAnt)) {
        LeQualidadeSelecionada();
    } else {
        RegistroAbate.Qualidade.idQualidade = core::Variant::Null();
        RegistroAbate.Qualidade.descricao = core::Variant::Null();
    }
}

// ---------------------------------------------------------------------------
// Manual motives

void TF_PontoControleRastreabilidade1::MarcaDesclassificacaoCanaleta() {
    // Nothing in this part clears this flag. While it is set, PintaAnomalias paints the motives
    // lookup red.
    RegistroAbate.anomalias.desclassificadoCanaleta = true;
    PintaAnomalias();
}

void TF_PontoControleRastreabilidade1::DesmarcaMotivos() {
    // Only a QStandardItemModel is handled here; with any other model nothing is unchecked.
    auto* motivos = qobject_cast<QStandardItemModel*>(dblkDesclassificacao->model());
    if (!motivos) return;
    for (int i = 0; i < motivos->rowCount(); ++i) motivos->item(i)->setCheckState(Qt::Unchecked);
}

// ---------------------------------------------------------------------------
// Painting

void TF_PontoControleRastreabilidade1::PintaAnomalias() {
    const TAnomalia& a = RegistroAbate.anomalias;
    struct Grupo {
        QWidget* painel;
        QWidget* controle;
        bool vermelho;
    };
    // Each group ties an input panel and its control to the anomalies it shows. The sex and age
    // groups each combine two items.
    const Grupo grupos[] = {
        {pnlEdtBrinco, edtBrinco, contaAnomalia(a.DIA)},
        {pnlEdtSexo, edtSexo, contaAnomalia(a.sexo) || contaAnomalia(a.sexoRecebimento)},
        {pnlEdtIdade, edtIdade, contaAnomalia(a.idade) || contaAnomalia(a.cronologia)},
        {pnlEdtRaca, dblkRaca, contaAnomalia(a.raca)},
        {pnlEdtDesclassificacao, dblkDesclassificacao, a.desclassificadoCanaleta},
    };
    for (const Grupo& g : grupos) {
        // Red with white text marks an anomaly. corBtnFace with blue text is the neutral look
        // restored once the group is clear.
        const QColor fundo = g.vermelho ? QColor(Qt::red) : corBtnFace;
        const QColor fonte = g.vermelho ? QColor(Qt::white) : QColor(Qt::blue);
        pintaFundoFonteEBotao(g.painel, fundo, fonte);
        pintaFundoFonteEBotao(g.controle, fundo, fonte);
    }
    // One update call after all groups, so the widget repaints once.
    update();
}

// ---------------------------------------------------------------------------
// Yes/no lookups of the confirmation

bool TF_PontoControleRastreabilidade1::ExisteClassificacaoPesagem(int codigoEmpresa, int idEspecieGado) {
    // A local query on the shared connection, used for this answer only and destroyed on return.
    data::Query q(Global_Library->DBXConnection);
    q.SQL = {"SELECT 1 FROM ZELTA_PEC.CLASSIFICACAO_PESAGEM ",
             " WHERE codigo_empresa = :codigo_empresa ",
             "   AND id_especie_gado = :id_especie_gado "};
    q.ParamByName("codigo_empresa").SetAsInteger(codigoEmpresa);
    q.ParamByName("id_especie_gado").SetAsInteger(idEspecieGado);
    q.Open();
    // True when at least one row exists for the company and species pair.
    return !q.IsEmpty();
}

// A species that is not found passes; one without a sex matches no sex.
bool TF_PontoControleRastreabilidade1::SexoConfereGenero(int idEspecieGado, const QString& sexo) {
    data::Query q(Global_Library->DBXConnection);
    q.SQL = {"select sexo sexo_genero from ZELTA_PEC.ESPECIE_GADO where id_especie_gado = :id_especie_gado"};
    q.ParamByName("id_especie_gado").SetAsInteger(idEspecieGado);
    q.Open();
    if (q.IsEmpty()) return true;
    const QString sexoGenero = q.FieldByName("SEXO_GENERO").AsString();
    // An empty sex on the species never matches. The comparison is exact, case included, so
    // species sex M against sexo m gives false.
    return !sexoGenero.isEmpty() && sexoGenero == sexo;
}

bool TF_PontoControleRastreabilidade1::IdadeCadastrada(const QString& codigoIdade) {
    data::Query q(Global_Library->DBXConnection);
    q.SQL = {"Select 1 from ZELTA_PEC.IDADE where codigo_idade = :id_dade"};
    q.ParamByName("id_dade").SetAsString(codigoIdade);
    q.Open();
    // True when any age class carries this code; the parameter is bound under the name the
    // statement uses.
    return !q.IsEmpty();
}

// Part of TF_PontoControleRastreabilidade1, the control point screen: the ear tag and the badge.

#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"
#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1_Regras.h"

// Ear tag and badge: the reading turned into a sigla or a DIA of the lot, the
// DIA's data, duplicates, pre-slaughter anomalies, corral corrections, the
// operator's badge, and the reset of the animal before each new ear tag.

#include "tracepoint/frame/U_Aviso.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/ui/control.h"
#include "platform/ui/guard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace {

constexpr QLatin1Char crlf('\r');  // the notice's line break, as the workstation writes it

// Not yet slaughtered: no slaughter record carries the DIA.
const char* const naoAbatido = "   AND NOT EXISTS (SELECT 1 FROM ZELTA_PEC.REGISTRO_ABATE RA WHERE RA.ID_DIA = D.ID_DIA) ";

}  // namespace

// Binds all nine queries to the global connection, then gives each one its name and SQL text. The
// methods below only set parameters and open these queries, so they rely on this having run first.
void TF_PontoControleRastreabilidade1::CriaComandosBrinco() {
    // A query left out of this list has no connection when it is opened.
    for (data::Query* q : {&Q_14Digitos, &Q_SISBOV, &Q_SISBOVLote, &Q_VerificaDia, &Q_Idade, &Q_RegistroAbate,
                           &Q_Desclassificacao, &Q_VerificaDiaCurral, &Q_VerificaCracha})
        q->SetConnection(&Global_Library->DBXConnection);

    Q_14Digitos.Name = QStringLiteral("Q_14Digitos");
    // Takes the six-digit SISBOV part from either layout: characters 8–13 of a 14-character
    // NUMERO_DIA, or characters 10–15 of a 16-character one. QTDE_DATA counts the DIAs not yet
    // slaughtered that share that part and the same slaughter date. Rows are sorted by slaughter
    // date descending, and NormalizaBrinco reads only the first row.
    Q_14Digitos.SQL = {
        "SELECT /*PRG#7413*/ NUMERO_DIA, SISBOV, DATA_ABATE, QTDE_DATA ",
        "  FROM (SELECT D.NUMERO_DIA, ",
        "               CASE WHEN LENGTH(D.NUMERO_DIA) = 14 THEN SUBSTR(D.NUMERO_DIA, 8, 6) ",
        "                    ELSE SUBSTR(D.NUMERO_DIA, 10, 6) END SISBOV, ",
        "               O.DATA_ABATE, ",
        "               COUNT(*) OVER (PARTITION BY O.DATA_ABATE) QTDE_DATA ",
        "          FROM ZELTA_PEC.DIA D ",
        "          JOIN ZELTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA ",
        "          JOIN ZELTA_PEC.RECEBIMENTO_GADO RG ON RG.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO ",
        "          JOIN ZELTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = RG.ID_ORDEM_COMPRA_GADO ",
        "         WHERE ((LENGTH(D.NUMERO_DIA) = 14 AND SUBSTR(D.NUMERO_DIA, 8, 6) = :SISBOV) ",
        "             OR (LENGTH(D.NUMERO_DIA) = 16 AND SUBSTR(D.NUMERO_DIA, 10, 6) = :SISBOV)) ",
        naoAbatido,
        "       ) ",
        " ORDER BY DATA_ABATE DESC "};

    Q_SISBOV.Name = QStringLiteral("Q_SISBOV");
    // The fallback for a short form. It matches characters 10–15 without checking the length, and
    // only DIAs of the given slaughter date and company. QUANTIDADE counts every matching row, and
    // the NUMERO_DIA sort decides which row comes first.
    Q_SISBOV.SQL = {
        "SELECT D.NUMERO_DIA, SUBSTR(D.NUMERO_DIA, 10, 6) SISBOV, COUNT(*) OVER () QUANTIDADE ",
        "  FROM ZELTA_PEC.DIA D ",
        "  JOIN ZELTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA ",
        "  JOIN ZELTA_PEC.RECEBIMENTO_GADO RG ON RG.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO ",
        "  JOIN ZELTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = RG.ID_ORDEM_COMPRA_GADO ",
        " WHERE SUBSTR(D.NUMERO_DIA, 10, 6) = :SISBOV ",
        "   AND O.DATA_ABATE = :DATA_ABATE ",
        "   AND O.CODIGO_EMPRESA = :EMPRESA ",
        naoAbatido,
        " ORDER BY D.NUMERO_DIA "};

    Q_SISBOVLote.Name = QStringLiteral("Q_SISBOVLote");
    // Narrows the same SISBOV part to DIAs whose reception feeds a corral of the given lot.
    Q_SISBOVLote.SQL = {
        "SELECT D.NUMERO_DIA ",
        "  FROM ZELTA_PEC.DIA D ",
        "  JOIN ZELTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA ",
        " WHERE SUBSTR(D.NUMERO_DIA, 10, 6) = :SISBOV ",
        naoAbatido,
        "   AND EXISTS (SELECT 1 ",
        "                 FROM ZELTA_PEC.ITEM_RECEBIMENTO_GADO IR ",
        "                 JOIN ZELTA_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_ITEM_RECEBIMENTO_GADO = IR.ID_ITEM_RECEBIMENTO_GADO ",
        "                WHERE IR.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO ",
        "                  AND LC.ID_LOTE_ABATE = :LOTE) ",
        " ORDER BY D.NUMERO_DIA "};

    // A company without the setting links its GTAs to the lot through the corrals.
    Q_VerificaDia.Name = QStringLiteral("Q_VerificaDia");
    // In the second branch, the setting equal to 1 ties the GTA to the lot directly. The branches
    // exclude each other per company. In both, :DIA matches the whole number or its SISBOV part.
    // Missing IDADE_MESES falls back to whole months since birth: born 30 months and 10 days ago
    // gives 30.
    Q_VerificaDia.SQL = {
        "SELECT D.ID_DIA, D.SEXO, NVL(D.IDADE_MESES, TRUNC(months_between(sysdate, D.DATA_NASCIMENTO))) IDADE_MESES, ",
        "       D.ID_RACA, R.DESCRICAO DESCRICAO_RACA ",
        "  FROM ZELTA_PEC.DIA D ",
        "  JOIN ZELTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA ",
        "  JOIN ZELTA_PEC.RECEBIMENTO_GADO RG ON RG.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO ",
        "  JOIN ZELTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = RG.ID_ORDEM_COMPRA_GADO ",
        "  LEFT JOIN ZELTA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA ",
        "  LEFT JOIN ZELTA_PEC.RACA R ON R.ID_RACA = D.ID_RACA ",
        " WHERE (P.CADASTRAR_GTA_LOTE_ABATE IS NULL OR P.CADASTRAR_GTA_LOTE_ABATE <> 1) ",
        "   AND (D.NUMERO_DIA = :DIA OR SUBSTR(D.NUMERO_DIA, 10, 6) = :DIA) ",
        "   AND EXISTS (SELECT 1 ",
        "                 FROM ZELTA_PEC.ITEM_RECEBIMENTO_GADO IR ",
        "                 JOIN ZELTA_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_ITEM_RECEBIMENTO_GADO = IR.ID_ITEM_RECEBIMENTO_GADO ",
        "                WHERE IR.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO ",
        "                  AND LC.ID_LOTE_ABATE = :LOTE) ",
        "UNION ALL ",
        "SELECT D.ID_DIA, D.SEXO, NVL(D.IDADE_MESES, TRUNC(months_between(sysdate, D.DATA_NASCIMENTO))) IDADE_MESES, ",
        "       D.ID_RACA, R.DESCRICAO DESCRICAO_RACA ",
        "  FROM ZELTA_PEC.DIA D ",
        "  JOIN ZELTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA ",
        "  JOIN ZELTA_PEC.RECEBIMENTO_GADO RG ON RG.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO ",
        "  JOIN ZELTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = RG.ID_ORDEM_COMPRA_GADO ",
        "  JOIN ZELTA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA ",
        "  LEFT JOIN ZELTA_PEC.RACA R ON R.ID_RACA = D.ID_RACA ",
        " WHERE P.CADASTRAR_GTA_LOTE_ABATE = 1 ",
        "   AND (D.NUMERO_DIA = :DIA OR SUBSTR(D.NUMERO_DIA, 10, 6) = :DIA) ",
        "   AND G.ID_LOTE_ABATE = :LOTE "};

    Q_Idade.Name = QStringLiteral("Q_Idade");
    // :MES picks the branch. With 1, it finds the class whose inclusive MESES_INICIO..MESES_FIM
    // range holds the months: 24 months falls in a class 13–24, not in 25–36. With 0, it looks the
    // class up by its code.
    Q_Idade.SQL = {
        "SELECT I.ID_IDADE, I.CODIGO_IDADE, I.DESCRICAO, I.MESES_INICIO, I.MESES_FIM ",
        "  FROM ZELTA_PEC.IDADE I ",
        " WHERE :MES = 1 ",
        "   AND :IDADE_MESES BETWEEN I.MESES_INICIO AND I.MESES_FIM ",
        "UNION ALL ",
        "SELECT I.ID_IDADE, I.CODIGO_IDADE, I.DESCRICAO, I.MESES_INICIO, I.MESES_FIM ",
        "  FROM ZELTA_PEC.IDADE I ",
        " WHERE :MES = 0 ",
        "   AND I.CODIGO_IDADE = :CODIGO_IDADE "};

    Q_RegistroAbate.Name = QStringLiteral("Q_RegistroAbate");
    // :TIPO picks the branch. 'DIA' finds records of that DIA on the date, whatever the lot.
    // 'BRINCO' finds records of the lot and date with the same tag text. It skips tags equal to a
    // sigla identification of the lot's slaughter destination, so those siglas never count as
    // duplicates.
    Q_RegistroAbate.SQL = {
        "SELECT R.ID_REGISTRO_ABATE, COUNT(*) OVER () QUANTIDADE ",
        "  FROM ZELTA_PEC.REGISTRO_ABATE R ",
        " WHERE :TIPO = 'DIA' ",
        "   AND R.DATA_ABATE = :DATA_ABATE ",
        "   AND R.ID_DIA = :ID_DIA ",
        "UNION ALL ",
        "SELECT R.ID_REGISTRO_ABATE, COUNT(*) OVER () QUANTIDADE ",
        "  FROM ZELTA_PEC.REGISTRO_ABATE R ",
        " WHERE :TIPO = 'BRINCO' ",
        "   AND R.DATA_ABATE = :DATA_ABATE ",
        "   AND R.ID_LOTE_ABATE = :ID_LOTE_ABATE ",
        "   AND R.NUMERO_BRINCO = :NUMERO_BRINCO ",
        "   AND NOT EXISTS (SELECT 1 ",
        "                     FROM ZELTA_PEC.LOTE_ABATE LA ",
        "                     JOIN ZELTA_PEC.V_SIGLA_IDENT_RASTREABILIDADE V ",
        "                       ON V.ID_DESTINO_PROCEDENCIA = LA.ID_DESTINO_ABATE ",
        "                    WHERE LA.ID_LOTE_ABATE = R.ID_LOTE_ABATE ",
        "                      AND V.IDENTIFICACAO_SIGLA = R.NUMERO_BRINCO) "};

    Q_Desclassificacao.Name = QStringLiteral("Q_Desclassificacao");
    // Joins reasons from the GTA's anomaly history, counted only when the GTA's reception feeds a
    // corral of the lot, with those from the DIA's own history. It keeps a reason only when the
    // destination named by :SIGLA_DESTINO marks it DESCLASSIFICA = 1. The windowed WM_CONCAT puts
    // every reason and description on each row, and qtde_linhas counts the rows.
    Q_Desclassificacao.SQL = {
        "SELECT DISTINCT MOTIVO, ",
        "       CAST (WM_CONCAT(MOTIVO) OVER() AS VARCHAR2(40) )  MOTIVOS_AB, ",
        "       CAST (WM_CONCAT(DESCRICAO) OVER() AS VARCHAR2(100) )  DESCRICAO, ",
        "       RESULTADO_CLASSIFICACAO, ",
        "       count(1) over() qtde_linhas ",
        "  FROM (SELECT HG.MOTIVO_DESCLASSIFICACAO MOTIVO, M.DESCRICAO, HG.RESULTADO_CLASSIFICACAO ",
        "          FROM ZELTA_PEC.DIA D ",
        "          JOIN ZELTA_PEC.GTA G ON G.ID_GTA = D.ID_GTA ",
        "          JOIN ZELTA_PEC.HISTORICO_ANOMALIA_GTA HG ON HG.ID_GTA = G.ID_GTA ",
        "          JOIN ZELTA_PEC.DESTINO_ABATE DA ON DA.SIGLA = :SIGLA_DESTINO ",
        "          JOIN ZELTA_PEC.DESTINO_ABATE_MOTIVO DM ON DM.ID_DESTINO_ABATE = DA.ID_DESTINO_ABATE ",
        "                                               AND DM.MOTIVO_DESCLASSIFICACAO = HG.MOTIVO_DESCLASSIFICACAO ",
        "          JOIN ZELTA_PEC.MOTIVO_DESCLASSIFICACAO M ON M.SIGLA = HG.MOTIVO_DESCLASSIFICACAO ",
        "         WHERE D.ID_DIA = :DIA ",
        "           AND G.DESCLASSIFICADO = 1 ",
        "           AND DM.DESCLASSIFICA = 1 ",
        "           AND EXISTS (SELECT 1 ",
        "                         FROM ZELTA_PEC.ITEM_RECEBIMENTO_GADO IR ",
        "                         JOIN ZELTA_PEC.LOTE_ABATE_CURRAL LC ",
        "                           ON LC.ID_ITEM_RECEBIMENTO_GADO = IR.ID_ITEM_RECEBIMENTO_GADO ",
        "                        WHERE IR.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO ",
        "                          AND LC.ID_LOTE_ABATE = :ID_LOTE_ABATE) ",
        "        UNION ALL ",
        "        SELECT HD.MOTIVO_DESCLASSIFICACAO MOTIVO, M.DESCRICAO, HD.RESULTADO_CLASSIFICACAO ",
        "          FROM ZELTA_PEC.DIA D ",
        "          JOIN ZELTA_PEC.HISTORICO_ANOMALIA_DIA HD ON HD.ID_DIA = D.ID_DIA ",
        "          JOIN ZELTA_PEC.DESTINO_ABATE DA ON DA.SIGLA = :SIGLA_DESTINO ",
        "          JOIN ZELTA_PEC.DESTINO_ABATE_MOTIVO DM ON DM.ID_DESTINO_ABATE = DA.ID_DESTINO_ABATE ",
        "                                               AND DM.MOTIVO_DESCLASSIFICACAO = HD.MOTIVO_DESCLASSIFICACAO ",
        "          JOIN ZELTA_PEC.MOTIVO_DESCLASSIFICACAO M ON M.SIGLA = HD.MOTIVO_DESCLASSIFICACAO ",
        "         WHERE D.ID_DIA = :DIA ",
        "           AND D.DESCLASSIFICADO = 1 ",
        "           AND DM.DESCLASSIFICA = 1) "};

    Q_VerificaDiaCurral.Name = QStringLiteral("Q_VerificaDiaCurral");
    // The corral record of this DIA in the lot. Its sex, age class and breed can differ from the
    // DIA's, and AplicaRegistroCurral treats any difference as a correction.
    Q_VerificaDiaCurral.SQL = {
        "SELECT RC.ID_DIA, RC.SEXO, I.CODIGO_IDADE, ",
        "       NVL(RC.IDADE_MESES, TRUNC(MONTHS_BETWEEN(SYSDATE, RC.DATA_NASCIMENTO))) IDADE_MESES, ",
        "       RC.ID_RACA, RC.ID_IDADE, R.DESCRICAO DESCRICAO_RACA ",
        "  FROM ZELTA_PEC.REGISTRO_CURRAL RC ",
        "  JOIN ZELTA_PEC.DIA D ON D.ID_DIA = RC.ID_DIA ",
        "  LEFT JOIN ZELTA_PEC.IDADE I ON I.ID_IDADE = RC.ID_IDADE ",
        "  LEFT JOIN ZELTA_PEC.RACA R ON R.ID_RACA = RC.ID_RACA ",
        " WHERE RC.ID_LOTE_ABATE = :LOTE ",
        "   AND (D.NUMERO_DIA = :DIA OR SUBSTR(D.NUMERO_DIA, 10, 6) = :DIA) "};

    Q_VerificaCracha.Name = QStringLiteral("Q_VerificaCracha");
    // The parameter named BRINCO carries the badge. A row means some slaughter record of that date
    // already used it.
    Q_VerificaCracha.SQL = {"SELECT 1 ",
                            "  FROM ZELTA_PEC.REGISTRO_ABATE R ",
                            " WHERE R.CRACHA = :BRINCO ",
                            "   AND R.DATA_ABATE = :DATA "};
}

// ---------------------------------------------------------------------------

QString TF_PontoControleRastreabilidade1::NormalizaBrinco(const QString& leitura) {
    // Readings outside the ear tag shortcut are only trimmed. The sigla and SISBOV lookups below
    // apply only when the ear tag shortcut is active.
    const QString texto = leitura.trimmed();
    if (operacaoTela.atalhoAcionado != atalhoBrinco) return texto;

    // The prefix tests run in order: "SB " with its space, then the first five characters against
    // SB_EX, then the first two against NR. SB_EX and NR take part only when set. A reading caught
    // by an earlier test never reaches a later one.
    if (texto.left(3) == QLatin1String("SB ")) return SiglaRastreabilidade.SB;
    if (!SiglaRastreabilidade.SB_EX.isEmpty() && texto.left(5) == SiglaRastreabilidade.SB_EX)
        return SiglaRastreabilidade.SB_EX;
    if (!SiglaRastreabilidade.NR.isEmpty() && texto.left(2) == SiglaRastreabilidade.NR)
        return SiglaRastreabilidade.NR;
    // Only a six-character reading is treated as a SISBOV short form. "123456" goes on, and
    // "1234567" comes back unchanged.
    if (texto.length() != 6) return texto;

    // the SISBOV short form
    Q_14Digitos.Close();
    // Each query is closed before its parameters are set, so a query left open is run again with
    // the new value.
    Q_14Digitos.ParamByName("SISBOV").SetAsString(texto);
    Q_14Digitos.Open();
    if (!Q_14Digitos.IsEmpty()) {
        const double qtdeData = Q_14Digitos.FieldByName("QTDE_DATA").AsFloat();
        const QString numeroDia = Q_14Digitos.FieldByName("NUMERO_DIA").AsString();
        Q_14Digitos.Close();
        // Example: two DIAs not yet slaughtered with part 123456 on the latest date give QTDE_DATA
        // 2, and the reading is refused. If they sit on two different dates, the first row has
        // count 1 and its DIA is returned. The query is closed before the throw, so it is not left
        // open.
        if (qtdeData > 1) {
            MostraAviso(QStringLiteral("Operação não permitida! ") + crlf +
                            QStringLiteral("Identificado mais de um brinco com o número informado.") + crlf +
                            QStringLiteral("Informe o brinco inteiro."),
                        15, false);
            // The abort leaves without a result, so the caller does not go on with this reading.
            throw core::Abort();
        }
        return numeroDia;
    }
    Q_14Digitos.Close();

    // Nothing on any date, so the search falls back to today's slaughter date and the default
    // company.
    Q_SISBOV.Close();
    Q_SISBOV.ParamByName("SISBOV").SetAsString(texto);
    Q_SISBOV.ParamByName("DATA_ABATE").SetAsDate(DataAbate());
    Q_SISBOV.ParamByName("EMPRESA").SetValue(Parametros.defaultCompany);
    Q_SISBOV.Open();
    if (Q_SISBOV.IsEmpty()) {
        Q_SISBOV.Close();
        // With no match, the six characters come back as read. LeDiaDoLote can still match them
        // through the SISBOV part of :DIA.
        return texto;
    }
    QString resultado = Q_SISBOV.FieldByName("NUMERO_DIA").AsString();
    const double quantidade = Q_SISBOV.FieldByName("QUANTIDADE").AsFloat();
    Q_SISBOV.Close();
    // With several candidates, the one in the current lot wins. Without one, the first row of
    // Q_SISBOV stays, the lowest NUMERO_DIA.
    if (quantidade > 1) {
        Q_SISBOVLote.Close();
        Q_SISBOVLote.ParamByName("SISBOV").SetAsString(texto);
        Q_SISBOVLote.ParamByName("LOTE").SetValue(RegistroAbate.idLoteAbate);
        Q_SISBOVLote.Open();
        if (!Q_SISBOVLote.IsEmpty()) resultado = Q_SISBOVLote.FieldByName("NUMERO_DIA").AsString();
        Q_SISBOVLote.Close();
    }
    return resultado;
}

// ---------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::ProcessaBrinco(const QString& brinco) {
    // Every call bumps the counter and keeps its own value. A later mismatch shows that a nested
    // call started while messages were being processed.
    const unsigned geracao = ++geracaoBrinco;

    // The previous animal is cleared first, so even a refused reading leaves no old data on
    // screen.
    LimpaDadosAnimal();
    ui::SetVisible(pnlAguardandoBrinco, false);

    // Each early return runs this, so anomalies, the confirm button and the slaughter line always
    // match what was cleared or read. When a newer reading has taken over, the final exit skips it
    // and leaves that to the newer call.
    const auto finaliza = [this] {
        PintaAnomalias();
        AtualizaBotaoConfirma();
        CarregaLinhaAbate();
        ui::ProcessMessages();
    };

    if (!operacaoTela.selecionouLoteAbate) {
        MostraMensagem(QStringLiteral("Selecione o Lote para informar o Brinco!"), Qt::red);
        return finaliza();
    }
    // The lot is checked against its slaughtered and total head counts before the tag is looked
    // at.
    if (pontocontrole::loteEsgotado(RegistroAbate.quantidadeCbAbatidaLote, RegistroAbate.quantidadeCbLote)) {
        MostraMensagem(QStringLiteral("Lote Esgotado !"), Qt::red);
        return finaliza();
    }
    const QString aparado = brinco.trimmed();
    // "?" counts as no reading. The shortcut goes back to the ear tag so the next reading is taken
    // as one.
    if (aparado.isEmpty() || aparado == QLatin1String("?")) {
        operacaoTela.atalhoAcionado = atalhoBrinco;
        MostraMensagem(QStringLiteral("Informe o Número do BRINCO antes!"), Qt::white);
        return finaliza();
    }

    LeDiaDoLote(brinco);
    // An age class is looked up only when the DIA has months. Without a DIA, LeDiaDoLote left them
    // Null.
    if (!RegistroAbate.DIA.idade.meses.isNullOrEmpty()) CarregaIdadeDoDia();

    // the DIA's data become the animal's, unless the tag is a sigla
    const bool sigla = EhSigla(brinco);
    // The tag is stored whether it is a sigla or a DIA number. Only a DIA number overwrites sex,
    // age and breed.
    RegistroAbate.numeroBrinco = brinco;
    if (!sigla) AssumeDadosDoDia();

    // This must follow LeDiaDoLote: a found DIA id chooses the duplicate check by id, and
    // otherwise the check is by tag text.
    VerificaBrincoLido(brinco, sigla);

    AplicaRegistroCurral(brinco, geracao);
    if (geracao != geracaoBrinco) return;  // a reading handled meanwhile took the screen over

    // Reached only when no newer reading took over, so these evaluations apply to this animal's
    // final data.
    AvaliaDesclassificacaoSexo();
    LeGeneroSelecionado();
    finaliza();
}

// The DIA in the lot, or all of its data Null when the tag is none of the lot's.
void TF_PontoControleRastreabilidade1::LeDiaDoLote(const QString& brinco) {
    // Only the first row is read. Without a row, every DIA field is set to Null, so nothing from
    // an earlier animal remains.
    const core::Variant nulo = core::Variant::Null();
    TDia& dia = RegistroAbate.DIA;
    Q_VerificaDia.Close();
    Q_VerificaDia.ParamByName("DIA").SetAsString(brinco);
    Q_VerificaDia.ParamByName("LOTE").SetValue(RegistroAbate.idLoteAbate);
    Q_VerificaDia.Open();
    if (!Q_VerificaDia.IsEmpty()) {
        dia.idDIA = Q_VerificaDia.FieldByName("ID_DIA").Value();
        dia.sexo.value = Q_VerificaDia.FieldByName("SEXO").Value();
        dia.idade.meses = Q_VerificaDia.FieldByName("IDADE_MESES").Value();
        dia.Raca.idRaca = Q_VerificaDia.FieldByName("ID_RACA").Value();
        dia.Raca.descricao = Q_VerificaDia.FieldByName("DESCRICAO_RACA").Value();
    } else {
        dia.idDIA = nulo;
        dia.sexo.value = nulo;
        dia.idade.meses = nulo;
        dia.Raca.idRaca = nulo;
        dia.Raca.descricao = nulo;
    }
    Q_VerificaDia.Close();
}

// The age class of the DIA's months, and the genres admitted for it.
void TF_PontoControleRastreabilidade1::CarregaIdadeDoDia() {
    const core::Variant nulo = core::Variant::Null();
    TDia& dia = RegistroAbate.DIA;
    Q_Idade.Close();
    // MES = 1 selects the range branch, so CODIGO_IDADE is not used and is passed as Null.
    Q_Idade.ParamByName("MES").SetAsInteger(1);
    Q_Idade.ParamByName("IDADE_MESES").SetValue(dia.idade.meses);
    Q_Idade.ParamByName("CODIGO_IDADE").SetValue(nulo);
    Q_Idade.Open();
    // With no class for these months, both the class id and its code become Null.
    dia.idade.idFaixa = Q_Idade.IsEmpty() ? nulo : Q_Idade.FieldByName("ID_IDADE").Value();
    dia.idade.codigoFaixa = Q_Idade.IsEmpty() ? nulo : Q_Idade.FieldByName("CODIGO_IDADE").Value();
    Q_Idade.Close();
    // The genre list is rebuilt in this order: clear, load the genres of the class found, then
    // CarregaGeneros.
    LimpaClausulaIn(10);
    CarregaGenerosDaIdade(dia.idade.idFaixa, core::Variant(0));
    CarregaGeneros();
}

// Runs only for tags that are not siglas. When LeDiaDoLote found no DIA, every value copied is
// Null and the fields come out empty. The genre lookup takes the record's current species, not a
// value from the DIA.
void TF_PontoControleRastreabilidade1::AssumeDadosDoDia() {
    const TDia& dia = RegistroAbate.DIA;
    RegistroAbate.sexo.value = dia.sexo.value;
    RegistroAbate.idade.idFaixa = dia.idade.idFaixa;
    RegistroAbate.idade.codigoFaixa = dia.idade.codigoFaixa;
    RegistroAbate.idade.meses = dia.idade.meses;
    RegistroAbate.raca.idRaca = dia.Raca.idRaca;
    RegistroAbate.raca.descricao = dia.Raca.descricao;
    edtIdade->setText(dia.idade.codigoFaixa.toString());
    lblDescricaoIdadeMeses->setText(dia.idade.meses.toString());
    edtSexo->setText(dia.sexo.value.toString());
    DefineChaveLookup(dblkRaca, dia.Raca.idRaca);
    DefineChaveLookup(DBLkGenero, RegistroAbate.especie.idEspecieGado);
}

// Duplicates of the slaughter date: a DIA by its id, any other tag by its text.
void TF_PontoControleRastreabilidade1::VerificaBrincoLido(const QString& brinco, bool sigla) {
    // Date and lot are bound here for both branches. Each branch binds TIPO and the rest and opens
    // the query itself.
    Q_RegistroAbate.Close();
    Q_RegistroAbate.ParamByName("DATA_ABATE").SetAsDate(DataAbate());
    Q_RegistroAbate.ParamByName("ID_LOTE_ABATE").SetValue(RegistroAbate.idLoteAbate);
    if (!RegistroAbate.DIA.idDIA.isNullOrEmpty())
        VerificaDiaJaLido();
    else
        VerificaBrincoSemDia(brinco, sigla);
}

// A DIA slaughtered on this date, in any lot, is read once; one not yet
// slaughtered brings its pre-slaughter anomalies.
void TF_PontoControleRastreabilidade1::VerificaDiaJaLido() {
    // The 'DIA' branch ignores the tag text and the lot, so NUMERO_BRINCO goes as Null.
    Q_RegistroAbate.ParamByName("TIPO").SetAsString(QStringLiteral("DIA"));
    Q_RegistroAbate.ParamByName("ID_DIA").SetValue(RegistroAbate.DIA.idDIA);
    Q_RegistroAbate.ParamByName("NUMERO_BRINCO").SetValue(core::Variant::Null());
    Q_RegistroAbate.Open();
    const bool duplicado = !Q_RegistroAbate.IsEmpty();
    Q_RegistroAbate.Close();
    if (duplicado) {
        // With leuBrinco false, ProcessaCracha refuses the badge until another ear tag is read.
        operacaoTela.leuBrinco = false;
        MostraMensagem(QStringLiteral("Brinco já foi lido"), Qt::red);
        return;
    }
    operacaoTela.leuBrinco = true;
    CarregaAnomaliasPreAbate();
}

void TF_PontoControleRastreabilidade1::CarregaAnomaliasPreAbate() {
    Q_Desclassificacao.Close();
    Q_Desclassificacao.ParamByName("DIA").SetValue(RegistroAbate.DIA.idDIA);
    Q_Desclassificacao.ParamByName("SIGLA_DESTINO").SetValue(RegistroAbate.destino.siglaDestinoAbate);
    Q_Desclassificacao.ParamByName("ID_LOTE_ABATE").SetValue(RegistroAbate.idLoteAbate);
    Q_Desclassificacao.Open();
    if (!Q_Desclassificacao.IsEmpty()) {
        // The message shows the joined descriptions from the first row.
        MostraMensagem(Q_Desclassificacao.FieldByName("DESCRICAO").AsString(), Qt::red);
        RegistroAbate.anomalias.desclassificadoPreAbate = true;
        TListaPreAbate& preAbate = RegistroAbate.anomalias.preAbate;
        const int linhas = static_cast<int>(Q_Desclassificacao.FieldByName("QTDE_LINHAS").AsInteger());
        // The list is sized by QTDE_LINHAS, with a negative count clamped to 0.
        preAbate.assign(static_cast<size_t>(std::max(linhas, 0)), TAnomaliaItem{});
        size_t i = 0;
        // The loop stops at the end of the rows or of the list, whichever comes first, so it never
        // writes past the list.
        for (Q_Desclassificacao.First(); !Q_Desclassificacao.Eof() && i < preAbate.size();
             Q_Desclassificacao.Next(), ++i) {
            preAbate[i].siglaMotivo = Q_Desclassificacao.FieldByName("MOTIVO").AsString();
            preAbate[i].resultadoClassificacao = Q_Desclassificacao.FieldByName("RESULTADO_CLASSIFICACAO").AsString();
        }
    } else {
        MostraMensagem(QStringLiteral("Brinco OK"), Qt::white);
    }
    Q_Desclassificacao.Close();
}

// A sigla or a number that is no DIA of the lot fails the DIA's checks; the
// same tag in the lot on this date is read once, unless it is one of the
// destination's own siglas.
void TF_PontoControleRastreabilidade1::VerificaBrincoSemDia(const QString& brinco, bool sigla) {
    TAnomalia& a = RegistroAbate.anomalias;
    // Without a DIA there is nothing to compare sex, age and breed against, so all four are marked
    // disqualified.
    a.DIA.desclassificado = true;
    a.sexo.desclassificado = true;
    a.idade.desclassificado = true;
    a.raca.desclassificado = true;
    Q_RegistroAbate.ParamByName("TIPO").SetAsString(QStringLiteral("BRINCO"));
    Q_RegistroAbate.ParamByName("ID_DIA").SetValue(core::Variant::Null());
    Q_RegistroAbate.ParamByName("NUMERO_BRINCO").SetAsString(brinco);
    Q_RegistroAbate.Open();
    const bool duplicado = !Q_RegistroAbate.IsEmpty();
    Q_RegistroAbate.Close();
    // Only a duplicate blocks the badge. Siglas and unknown numbers still let the operator go on.
    operacaoTela.leuBrinco = !duplicado;
    // The duplicate message takes priority. A non-sigla gets the not-found message in the default
    // colour. SB_EX is tested before SB, and any other sigla, such as NR, is an untracked animal.
    if (duplicado)
        MostraMensagem(QStringLiteral("Brinco já foi lido"), Qt::red);
    else if (!sigla)
        MostraMensagem(QStringLiteral("D.I.A. Não Localizado!"));
    else if (brinco == SiglaRastreabilidade.SB_EX)
        MostraMensagem(QStringLiteral("Animal sem Brinco - Exportável!"), Qt::white);
    else if (brinco == SiglaRastreabilidade.SB)
        MostraMensagem(QStringLiteral("Animal Sem Brinco!"), Qt::white);
    else
        MostraMensagem(QStringLiteral("Animal Não Rastreado!"), Qt::white);
}

// The state machine lets pending messages run, and a reading among them runs
// ProcessaBrinco again for another animal: the corral row is copied first, and
// nothing more of it is applied once that has happened.
void TF_PontoControleRastreabilidade1::AplicaRegistroCurral(const QString& brinco, unsigned geracao) {
    Q_VerificaDiaCurral.Close();
    Q_VerificaDiaCurral.ParamByName("DIA").SetAsString(brinco);
    Q_VerificaDiaCurral.ParamByName("LOTE").SetValue(RegistroAbate.idLoteAbate);
    Q_VerificaDiaCurral.Open();
    if (Q_VerificaDiaCurral.IsEmpty()) {
        Q_VerificaDiaCurral.Close();
        return;
    }
    // The row goes into locals and the query is closed before any AcionaAtalho, because a nested
    // call opens this same query again.
    const core::Variant sexo = Q_VerificaDiaCurral.FieldByName("SEXO").Value();
    const core::Variant idIdade = Q_VerificaDiaCurral.FieldByName("ID_IDADE").Value();
    const core::Variant codigoIdade = Q_VerificaDiaCurral.FieldByName("CODIGO_IDADE").Value();
    const core::Variant idRaca = Q_VerificaDiaCurral.FieldByName("ID_RACA").Value();
    Q_VerificaDiaCurral.Close();

    const TDia& dia = RegistroAbate.DIA;
    // Corrections compare the corral row with the DIA's data, not with the record. Example: DIA
    // sex M and corral F sets corrigeSexo, while equal breed ids leave the breed alone.
    const bool corrigeSexo = !sexo.equals(dia.sexo.value);
    const bool corrigeIdade = !idIdade.equals(dia.idade.idFaixa);
    const bool corrigeRaca = !idRaca.equals(dia.Raca.idRaca);

    // Each correction writes its field, evaluates it where an evaluation exists, and fires the
    // shortcut. The generation is checked after each one, so a newer reading's screen is never
    // overwritten.
    if (corrigeSexo) {
        edtSexo->setText(sexo.toString());
        AcionaAtalho();
        if (geracao != geracaoBrinco) return;
    }
    if (corrigeIdade) {
        edtIdade->setText(codigoIdade.toString());
        AvaliaDesclassificacaoIdade();
        AcionaAtalho();
        if (geracao != geracaoBrinco) return;
    }
    if (corrigeRaca) {
        DefineChaveLookup(dblkRaca, idRaca);
        AvaliaDesclassificacaoRaca();
        // The generation is not checked after the breed, because nothing else of the row is
        // applied after it.
        AcionaAtalho();
    }
}

// ---------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::ProcessaCracha(const QString& cracha) {
    // The badge counts as read only when the last branch accepts it.
    operacaoTela.leuCracha = false;
    // No valid ear tag yet, so the shortcut goes back to the ear tag.
    if (!operacaoTela.leuBrinco) {
        DesabilitaCampos();
        PintaAnomalias();
        operacaoTela.atalhoAcionado = atalhoBrinco;
        MostraMensagem(QStringLiteral("Informe o BRINCO para poder continuar!"), Qt::white);
    } else if (Parametros.metodoIdentificaAnimalAbate.toString() == QLatin1String("E")) {
        // the label number is produced at confirmation
        DesabilitaCampos();
        PintaAnomalias();
        // leuCracha stays false here, and the flow moves on to sex without a badge.
        operacaoTela.atalhoAcionado = atalhoSexo;
    } else {
        Q_VerificaCracha.Close();
        Q_VerificaCracha.ParamByName("BRINCO").SetAsString(cracha);
        Q_VerificaCracha.ParamByName("DATA").SetAsDate(DataAbate());
        Q_VerificaCracha.Open();
        const bool usado = !Q_VerificaCracha.IsEmpty();
        Q_VerificaCracha.Close();
        // A badge already used on this date is refused, and the stored badge is cleared so
        // confirmation cannot use it.
        operacaoTela.leuCracha = !usado;
        if (usado) {
            RegistroAbate.numeroCracha = core::Variant::Null();
            MostraMensagem(QStringLiteral("Crachá já lido nesta data de abate (") +
                               edtDataAbate->date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(") !"));
        } else {
            RegistroAbate.numeroCracha = cracha;
            // An accepted badge moves the flow on to the sex field.
            DesabilitaCampos();
            PintaAnomalias();
            operacaoTela.atalhoAcionado = atalhoSexo;
        }
    }
    // Every branch ends by refreshing the confirm button and letting pending messages run.
    AtualizaBotaoConfirma();
    ui::ProcessMessages();
}

// ---------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::LimpaDadosAnimal() {
    const core::Variant nulo = core::Variant::Null();
    RegistroAbate.idRegistroAbate = nulo;
    RegistroAbate.resultadoClassificacao = nulo;
    RegistroAbate.idLinhaAbate = nulo;

    // after a sigla animal the next one starts with its data, unless the plant asks for clearing
    const bool mantem = EhSigla(vDIAOld) && !core::isOne(Parametros.limpa_brinco_primeiro_ponto);
    if (!mantem) {
        RegistroAbate.numeroBrinco = nulo;
        RegistroAbate.sexo.value = nulo;
        RegistroAbate.idade.idFaixa = nulo;
        RegistroAbate.idade.codigoFaixa = nulo;
        RegistroAbate.idade.meses = nulo;
        RegistroAbate.idade.faixaInicial = nulo;
        RegistroAbate.idade.faixaFinal = nulo;
        RegistroAbate.raca.idRaca = nulo;
        RegistroAbate.raca.descricao = nulo;
        RegistroAbate.DIA.sexo.value = nulo;
        RegistroAbate.DIA.idade.idFaixa = nulo;
        RegistroAbate.DIA.idade.codigoFaixa = nulo;
        RegistroAbate.DIA.idade.meses = nulo;
        RegistroAbate.DIA.Raca.idRaca = nulo;
        RegistroAbate.DIA.Raca.descricao = nulo;
        // what the stamp, typing and quality lookups showed goes too, so the record
        // never stores a value the screen hides; the genre stays, for the next ear
        // tag selects it again
        RegistroAbate.id_recebimento_gado = nulo;
        RegistroAbate.Tipificacao.idTipificacao = nulo;
        RegistroAbate.Tipificacao.descricao = nulo;
        RegistroAbate.Qualidade.idQualidade = nulo;
        RegistroAbate.Qualidade.descricao = nulo;
        for (QComboBox* lookup : {dblkRaca, DBLkGenero, dblkCarimbo, DBLkTipificacao, DBLkQualidade})
            DefineChaveLookup(lookup, nulo);
        // The badge field goes back to the "?" placeholder.
        edtCracha->setText(QStringLiteral("?"));
        edtSexo->clear();
        edtIdade->clear();
        lblDescricaoIdadeMeses->clear();
    }

    // These clear in every case, even when the data carry over. Because the DIA id is always
    // cleared, VerificaBrincoLido decides by the new reading alone.
    dblkDesclassificacao->clear();
    DesmarcaMotivos();
    RegistroAbate.DIA.idDIA = nulo;
    TAnomalia& a = RegistroAbate.anomalias;
    a.desclassificadoPreAbate = false;
    a.desclassificadoCanaleta = false;
    // All six anomaly items are reset, including chronology and reception sex, along with both
    // disqualification flags.
    for (TAnomaliaItem* item : {&a.DIA, &a.sexo, &a.idade, &a.raca, &a.cronologia, &a.sexoRecebimento})
        item->desclassificado = false;
    // The badge stays blocked until the new ear tag passes its duplicate check.
    operacaoTela.leuBrinco = false;
}

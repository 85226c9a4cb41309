// The permit editor's statements, kept out of TF_LotesRastreadosD7Detalhe.

#include "tracedlots/lots/U_LotesRastreadosD7Detalhe_Sql.h"

#include "platform/core/exception.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"

#include <cmath>

namespace lotesrastreados {

data::StringList SqlLoteAbate() {
    // the lot's head count: its corrals' animals less their emergencies
    const QString total = "(SELECT NVL(SUM(C2.QUANTIDADE), 0) - NVL(SUM(C2.QUANTIDADE_EMERGENCIA), 0)"
                          "   FROM ZELTA_PEC.LOTE_ABATE_CURRAL C2 WHERE C2.ID_LOTE_ABATE = L.ID_LOTE_ABATE) TOTAL_ANIMAIS,";
    const QString doDia = " WHERE L.DATA = :DATA_ABATE"
                          "   AND EXISTS (SELECT 1 FROM ZELTA_PEC.LOTE_ABATE_CURRAL C, ZELTA_PEC.ITEM_RECEBIMENTO_GADO I"
                          "                WHERE C.ID_LOTE_ABATE = L.ID_LOTE_ABATE"
                          "                  AND I.ID_ITEM_RECEBIMENTO_GADO = C.ID_ITEM_RECEBIMENTO_GADO"
                          "                  AND I.ID_RECEBIMENTO_GADO = :ID_RECEBIMENTO_GADO)";
    // both parts count the day's lots, so the permit's own lot of that day comes once
    const QString daGta = " WHERE G.ID_LOTE_ABATE = L.ID_LOTE_ABATE AND G.ID_GTA = :ID_GTA";
    // The same count on every row, taken over the day's lots that hold this receipt's items.
    const QString qtde = "(SELECT COUNT(*) FROM ZELTA_PEC.LOTE_ABATE L" + doDia + ") QTDE_LOTES";
    // UNION removes duplicate rows, so a lot reached by both parts is listed once.
    return {"SELECT L.ID_LOTE_ABATE, L.SEQUENCIA, L.DATA,",
            "       " + total,
            "       " + qtde,
            "  FROM ZELTA_PEC.LOTE_ABATE L",
            doDia,
            "UNION",
            "SELECT L.ID_LOTE_ABATE, L.SEQUENCIA, L.DATA,",
            "       " + total,
            "       " + qtde,
            "  FROM ZELTA_PEC.LOTE_ABATE L, ZELTA_PEC.GTA G",
            daGta};
}

QString SqlPesquisaEstado() {
    return "SELECT UF \"Sigla\", NOME \"Descricao\" FROM ZELTA_MAT.ESTADO ORDER BY \"Sigla\"";
}

QString SqlPesquisaNotaFiscal(const core::Variant& idOrdemCompraGado) {
    // A null or empty id becomes NaN and is refused below together with infinities.
    const double ordem = idOrdemCompraGado.isNullOrEmpty() ? NAN : idOrdemCompraGado.toDouble();
    // Only whole numbers up to 2^53 in size pass, the range in which a double holds every integer
    // exactly. For example, 1234.0 is written as 1234 and 12.5 raises.
    if (!std::isfinite(ordem) || ordem != std::trunc(ordem) || std::fabs(ordem) > 9007199254740992.0)
        throw core::Exception("Ordem de compra inválida: " + idOrdemCompraGado.toString());
    return "SELECT NE.NUMERO_NOTA_FISCAL_PRODUTOR \"Nota Fiscal\", NE.ID_NOTA_FISCAL_PRODUTOR \"Código\","
           " (SELECT SUM(I.QUANTIDADE) FROM ZELTA_PEC.ITEM_NOTA_FISCAL_PRODUTOR I"
           "   WHERE I.ID_NOTA_FISCAL_PRODUTOR = NE.ID_NOTA_FISCAL_PRODUTOR) \"Quantidade Cabeças\""
           " FROM ZELTA_PEC.NOTA_FISCAL_PRODUTOR NE"
           " WHERE NE.ID_ORDEM_COMPRA_GADO = " +
           QString::number(static_cast<long long>(ordem));
}

data::StringList SqlNotaFiscal() {
    // All joins are inner, so an invoice whose property or postal code has no match returns no
    // row.
    return {"SELECT CI.DESCRICAO CIDADE, CI.UF, PR.DESCRICAO, P.NOME, NE.ID_NOTA_FISCAL_PRODUTOR",
            "  FROM ZELTA_PEC.NOTA_FISCAL_PRODUTOR NE, ZELTA_PEC.PROPRIEDADE_RURAL PR, ZELTA_VEN.ENTIDADE P,",
            "       ZELTA_FIN.CEP CE, ZELTA_FIN.CIDADE CI",
            " WHERE PR.ID_PROPRIEDADE_RURAL = NE.ID_PROPRIEDADE_RURAL",
            "   AND P.ID_ENTIDADE = NE.ID_ENTIDADE",
            "   AND CE.CEP = PR.CEP",
            "   AND CI.ID_CIDADE = CE.CODIGO_CIDADE",
            "   AND NE.NUMERO_NOTA_FISCAL_PRODUTOR = :NOTA",
            "   AND NE.ID_ORDEM_COMPRA_GADO        = :ORDEM"};
}

data::StringList SqlDia() {
    // The (+) outer joins keep a DIA that has no breed, motive, corral result or slaughter record.
    // COUNT OVER () gives every row the number of DIAs of the permit.
    return {"SELECT /*PRG# 7387*/ D.*,",
            "       DECODE(D.SEXO,'M','Macho','F','Femea','') DESCRICAO_SEXO,",
            "       R.DESCRICAO DESCRICAO_RACA, G.NUMERO_GTA,",
            "       MD.CODIGO, MD.DESCRICAO, MD.SIGLA,",
            "       RC.RESULTADO_CLASSIFICACAO,",
            "       0 TRANSFERIR,",
            "       RE.ID_REGISTRO_ABATE, RE.SEQUENCIA_ABATE,",
            "       COUNT(D.ID_DIA) OVER () QTDE,",
            "       SUBSTR(zelta_pec.pkg_historico_anomalia_dia.concatena_anomalias_dia(d.id_dia), 1, 70) MOTIVOS_DESCLAS",
            "  FROM ZELTA_PEC.DIA D, ZELTA_PEC.GTA G, ZELTA_PEC.RACA R, ZELTA_PEC.MOTIVO_DESCLASSIFICACAO MD,",
            "       ZELTA_PEC.REGISTRO_CURRAL RC, ZELTA_PEC.REGISTRO_ABATE RE",
            " WHERE G.ID_GTA = D.ID_GTA",
            "   AND D.ID_RACA = R.ID_RACA(+)",
            "   AND D.MOTIVO_DESCLASSIFICACAO = MD.SIGLA(+)",
            "   AND D.ID_DIA = RC.ID_DIA(+)",
            "   AND D.ID_DIA = RE.ID_DIA(+)",
            "   AND D.ID_GTA                  = :GTA",
            " ORDER BY d.id_dia, d.id_sem_brinco"};
}

void DeclaraCamposDia(data::Query& dia) {
    using data::FieldType;
    // The length of 10 holds the texts the DECODE in SqlDia produces.
    dia.DeclareField("DESCRICAO_SEXO", FieldType::String, 10);
    dia.DeclareField("TRANSFERIR", FieldType::Float);
    dia.DeclareField("QTDE", FieldType::Float);
    // The length of 70 matches the SUBSTR cut of the motives text in SqlDia.
    dia.DeclareField("MOTIVOS_DESCLAS", FieldType::String, 70);
    // TRANSFERIR is declared a selection field, the tick the grid shows for each row.
    dia.DeclareSelectionField("TRANSFERIR");
}

void PreparaUpdDia(data::UpdateSql& upd) {
    // DESCLASSIFICADO and MOTIVO_DESCLASSIFICACAO are not inserted, so a new DIA gets whatever the
    // table gives those columns.
    upd.InsertSQL = {"INSERT INTO ZELTA_PEC.DIA",
                     "  (ID_DIA, NUMERO_DIA, ID_GTA, SEXO, DATA_NASCIMENTO, IDADE_MESES, ID_IDADE, ID_RACA)",
                     "VALUES",
                     "  (:ID_DIA, :NUMERO_DIA, :ID_GTA, :SEXO, :DATA_NASCIMENTO, :IDADE_MESES, :ID_IDADE, :ID_RACA)"};
    // The row is found by its old id, and TRANSFERIR is in no statement.
    upd.ModifySQL = {"UPDATE ZELTA_PEC.DIA",
                     "   SET DESCLASSIFICADO = :DESCLASSIFICADO,",
                     "       NUMERO_DIA = :NUMERO_DIA,",
                     "       MOTIVO_DESCLASSIFICACAO = :MOTIVO_DESCLASSIFICACAO,",
                     "       SEXO = :SEXO,",
                     "       DATA_NASCIMENTO = :DATA_NASCIMENTO,",
                     "       IDADE_MESES = :IDADE_MESES,",
                     "       ID_IDADE = :ID_IDADE,",
                     "       ID_RACA = :ID_RACA",
                     " WHERE ID_DIA = :OLD_ID_DIA"};
    // the grid's rows may be old: another user's disqualification or transfer is not written over
    upd.CheckSQL = {"SELECT 1 FROM ZELTA_PEC.DIA",
                    " WHERE ID_DIA = :OLD_ID_DIA",
                    "   AND DECODE(ID_GTA, :OLD_ID_GTA, 1, 0) = 1",
                    "   AND DECODE(DESCLASSIFICADO, :OLD_DESCLASSIFICADO, 1, 0) = 1",
                    "   AND DECODE(NUMERO_DIA, :OLD_NUMERO_DIA, 1, 0) = 1",
                    "   AND DECODE(MOTIVO_DESCLASSIFICACAO, :OLD_MOTIVO_DESCLASSIFICACAO, 1, 0) = 1",
                    "   AND DECODE(SEXO, :OLD_SEXO, 1, 0) = 1",
                    "   AND DECODE(DATA_NASCIMENTO, :OLD_DATA_NASCIMENTO, 1, 0) = 1",
                    "   AND DECODE(IDADE_MESES, :OLD_IDADE_MESES, 1, 0) = 1",
                    "   AND DECODE(ID_IDADE, :OLD_ID_IDADE, 1, 0) = 1",
                    "   AND DECODE(ID_RACA, :OLD_ID_RACA, 1, 0) = 1"};
}

data::StringList SqlRastreabilidade() {
    // Any row means some lot holding this receipt's items already has a slaughter record.
    return {"SELECT RA.ID_REGISTRO_ABATE",
            "  FROM ZELTA_PEC.REGISTRO_ABATE RA",
            " WHERE RA.ID_LOTE_ABATE IN (SELECT C.ID_LOTE_ABATE",
            "                              FROM ZELTA_PEC.LOTE_ABATE_CURRAL C, ZELTA_PEC.ITEM_RECEBIMENTO_GADO I",
            "                             WHERE C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO",
            "                               AND I.ID_RECEBIMENTO_GADO = :ID_RECEBIMENTO_GADO)"};
}

data::StringList SqlVerificaDiaAbate() {
    return {"select 1", "  from zelta_pec.registro_abate r, zelta_pec.dia d", " where r.id_dia = d.id_dia",
            "   and d.id_dia = :id_dia"};
}

data::StringList SqlRaca() {
    return {" select r.descricao ", "   from zelta_pec.raca r ", "  where r.id_raca = :id_raca"};
}

data::StringList SqlDiaExistente() {
    // There is no permit filter, so a number used in any permit counts. The condition ends the
    // statement, which lets callers append further AND clauses.
    return {"SELECT /*PRG# 7387*/ 1 FROM ZELTA_PEC.DIA WHERE " + SqlMesmoDIA("NUMERO_DIA", ":DIA")};
}

QString SqlMesmoDIA(const QString& coluna, const QString& numero) {
    // For example, a 15-character number '123456789012345' matches itself or '0123456789012345'. A
    // 16-character number starting with '0' matches itself or its last 15 characters. Any other
    // length leaves the CASE null, and only the number itself matches.
    return coluna + " IN (" + numero + ", CASE WHEN LENGTH(" + numero + ") = 15 THEN '0' || " + numero +
           " WHEN LENGTH(" + numero + ") = 16 AND SUBSTR(" + numero + ", 1, 1) = '0' THEN SUBSTR(" + numero +
           ", 2) END)";
}

data::StringList SqlExcluiDiasMarcados() {
    // the permit is bound, not written into the text
    return {"Begin", "DELETE FROM ZELTA_PEC.DIA D", "  WHERE ID_GTA = :ID_GTA",
            "  AND ID_DIA IN (SELECT NUMERO FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 1);", "End;"};
}

// Only the ASCII ranges are tested, so accented letters such as 'Ç' are refused as well.
bool AceitaCaractereSerie(QChar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace lotesrastreados

// The traced-lots list's statements, kept out of TF_LotesRastreadosD7.

#include "tracedlots/lots/U_LotesRastreadosD7_Sql.h"

#include "platform/data/query.h"
#include "platform/data/update_sql.h"

#include <QStringList>

namespace lotesrastreados {

namespace {

// The permit's columns the update statements write, in their order.
const char* const kColunasGta[] = {
    "CODIGO_EMPRESA",
    "ID_GTA",
    "NUMERO_GTA",
    "ID_RECEBIMENTO_GADO",
    "ID_NOTA_FISCAL_PRODUTOR",
    "ESPECIE_ANIMAL",
    "MARCA_REBANHO",
    "FAIXA1_M",
    "FAIXA2_M",
    "FAIXA3_M",
    "FAIXA4_M",
    "FAIXA5_M",
    "FAIXA1_F",
    "FAIXA2_F",
    "FAIXA3_F",
    "FAIXA4_F",
    "FAIXA5_F",
    "GUIA_RECOLHIMENTO",
    "BRUCELOSE",
    "TUBERCULOSE",
    "AIE",
    "OUTRO",
    "OUTRO_DESCRICAO",
    "VACINA_FEBRE_AFTOSA",
    "VACINA_PESTE_SUINA",
    "VACINA_MAREK",
    "VACINA_BRUCELOSE",
    "VACINA_OUTRA",
    "DATA_FEBRE_AFTOSA",
    "DATA_PESTE_SUINA",
    "DATA_MAREK",
    "DATA_BRUCELOSE",
    "DATA_OUTRA",
    "VACINA_OUTRA_DESCRICAO",
    "DESCLASSIFICADO",
    "JUSTIFICATIVA",
    "MODELO",
    "MOTIVO_DESCLASSIFICACAO",
    "VALOR_GTA",
    "SERIE",
    "UF",
    "DATA_EMISSAO",
    "DATA_VALIDADE",
    "DATA_DESCLASSIFICACAO",
    "USUARIO_DESCLASSIFICACAO",
    "ID_LOTE_ABATE",
    "FECHADO",
    "DATA_FECHAMENTO",
    "USUARIO_FECHAMENTO",
    "CODIGO_ESTAB_ORIGEM",
};

// The three columns this is true for are still written by the insert, but they get no SET
// assignment and no check condition. So a modify never moves a permit to another company or
// receipt. ID_GTA is matched only through :OLD_ID_GTA.
bool SemCodigoDeChave(const QString& coluna) {
    return coluna == "CODIGO_EMPRESA" || coluna == "ID_GTA" || coluna == "ID_RECEBIMENTO_GADO";
}

// The row's field behind a column: only the state is not named as in the table.
QString Parametro(const QString& coluna) {
    // The row holds the permit's state as UF_GTA because the main statement aliases G.UF that way.
    // The plain UF of the row is the city's state (CI.UF). For example, Parametro("UF") gives
    // ":UF_GTA", while Parametro("FAIXA1_M") gives "NVL(:FAIXA1_M,0)".
    const QString campo = coluna == "UF" ? QStringLiteral("UF_GTA") : coluna;
    // an empty count or value is stored as 0
    if (coluna.startsWith("FAIXA") || coluna == "VALOR_GTA") return "NVL(:" + campo + ",0)";
    // Every other column binds the row's field of the same name unchanged, so an empty text or
    // date goes to the table as Null.
    return ":" + campo;
}

// The stored column still holds what the row read: the value the modify would
// put in its place, taken from the old values (DECODE matches Null with Null).
QString Inalterada(const QString& coluna) {
    // The parameter text has exactly one colon, so this turns it into the old-value form. For
    // example, "NVL(:FAIXA1_M,0)" becomes "NVL(:OLD_FAIXA1_M,0)" and ":UF_GTA" becomes
    // ":OLD_UF_GTA".
    QString lida = Parametro(coluna);
    lida.replace(":", ":OLD_");
    // The stored side gets the same NVL as the bound side, so a stored Null band still matches an
    // old value read as 0. For example, FAIXA1_M gives "DECODE(NVL(FAIXA1_M,0),
    // NVL(:OLD_FAIXA1_M,0), 1, 0) = 1" and UF gives "DECODE(UF, :OLD_UF_GTA, 1, 0) = 1".
    const QString guardada = lida.startsWith("NVL(") ? "NVL(" + coluna + ",0)" : coluna;
    return "DECODE(" + guardada + ", " + lida + ", 1, 0) = 1";
}

}  // namespace

// ZELTA.PERMISSAO_EMPRESA filters the companies per user. The outer select exists only to sort by
// the formatted text, so the order follows the padded code prefix.
data::StringList SqlEmpresa() {
    return {"select /*PRG# 7386*/ * from(",
            " select codigo_empresa,",
            "        to_char(codigo_empresa,'09')||' - '||razao_social razao_social",
            "   from zelta_fis.empresa",
            "  where ZELTA.PERMISSAO_EMPRESA( empresa.codigo_empresa) = 1",
            ")order by razao_social"};
}

// The statement has no fallback: a company with no PARAMETROS row gives no row at all.
data::StringList SqlParametros() {
    return {"SELECT P.PERMITE_ALTERAR_DIA", ",P.CADASTRAR_GTA_LOTE_ABATE", "  FROM ZELTA_PEC.PARAMETROS P",
            " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"};
}

// The innermost select joins each receipt of the order to its permit with an outer join, so a
// receipt with no permit still gives a row with a Null ID_GTA. The company test lets that row
// through. Y adds the received totals, and X copies TOTAL_GERAL_RECEBIDO as TOTAL_RECEBIDO and
// adds FLAG as a constant 0 that the screen ticks. A permit without a lot shows the receipt's
// concatenated lot sequences and today's date as DATA. DESCRICAO_RASTREADO is 'R' as soon as any
// pen of the receipt is traced, else 'NR'. QTDE_LOTE is 0 unless CADASTRAR_GTA_LOTE_ABATE is set.
data::StringList SqlMainTable() {
    return {
        "SELECT /*PRG# 7386*/ X.*, X.TOTAL_GERAL_RECEBIDO TOTAL_RECEBIDO, 0 FLAG",
        "  FROM (SELECT Y.*,",
        "               NVL((SELECT SUM(I.QUANTIDADE)",
        "                      FROM ZELTA_PEC.ITEM_RECEBIMENTO_GADO I",
        "                     WHERE I.ID_RECEBIMENTO_GADO = Y.RECEBIMENTO), 0) TOTAL_GERAL_RECEBIDO,",
        "               NVL((SELECT SUM(NVL(C.QUANTIDADE_EMERGENCIA, 0))",
        "                      FROM ZELTA_PEC.ITEM_RECEBIMENTO_GADO I, ZELTA_PEC.LOTE_ABATE_CURRAL C",
        "                     WHERE I.ID_RECEBIMENTO_GADO = Y.RECEBIMENTO",
        "                       AND C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO",
        "                       AND C.RASTREADO = DECODE(Y.DESCRICAO_RASTREADO, 'R', 1, 0)), 0) TOTAL_EMERGENTES_RECEBIDO",
        "          FROM (SELECT G.ID_GTA, G.NUMERO_GTA, G.SERIE, G.UF UF_GTA, G.MODELO, G.CODIGO_EMPRESA,",
        "                       G.ID_RECEBIMENTO_GADO, G.ID_NOTA_FISCAL_PRODUTOR, G.ID_LOTE_ABATE, G.CODIGO_ESTAB_ORIGEM,",
        "                       G.ESPECIE_ANIMAL, G.MARCA_REBANHO, G.GUIA_RECOLHIMENTO, G.VALOR_GTA, G.DATA_EMISSAO, G.DATA_VALIDADE,",
        "                       G.FAIXA1_M, G.FAIXA2_M, G.FAIXA3_M, G.FAIXA4_M, G.FAIXA5_M,",
        "                       G.FAIXA1_F, G.FAIXA2_F, G.FAIXA3_F, G.FAIXA4_F, G.FAIXA5_F,",
        "                       G.BRUCELOSE, G.TUBERCULOSE, G.AIE, G.OUTRO, G.OUTRO_DESCRICAO,",
        "                       G.VACINA_FEBRE_AFTOSA, G.VACINA_PESTE_SUINA, G.VACINA_MAREK, G.VACINA_BRUCELOSE, G.VACINA_OUTRA,",
        "                       G.VACINA_OUTRA_DESCRICAO, G.DATA_FEBRE_AFTOSA, G.DATA_PESTE_SUINA, G.DATA_MAREK, G.DATA_BRUCELOSE,",
        "                       G.DATA_OUTRA, G.DESCLASSIFICADO, G.MOTIVO_DESCLASSIFICACAO, G.JUSTIFICATIVA,",
        "                       G.DATA_DESCLASSIFICACAO, G.USUARIO_DESCLASSIFICACAO,",
        "                       G.FECHADO, G.DATA_FECHAMENTO, G.USUARIO_FECHAMENTO,",
        "                       DECODE(G.ID_LOTE_ABATE, NULL, ZELTA_PEC.PKG_GTA.CONCATENA_SEQUENCIA_LOTE(R.ID_RECEBIMENTO_GADO), LA.SEQUENCIA) SEQUENCIA,",
        "                       O.ID_ORDEM_COMPRA_GADO, R.ID_RECEBIMENTO_GADO RECEBIMENTO, R.DATA_EMISSAO DATA_RECEBIMENTO,",
        "                       CI.DESCRICAO CIDADE, CI.UF, NE.NUMERO_NOTA_FISCAL_PRODUTOR,",
        "                       PR.DESCRICAO PROPRIEDADE_RURAL, P.NOME PECUARISTA, E.NOME PECUARISTA_RECEBIMENTO,",
        "                       M.DESCRICAO DESCRICAO_MOTIVO,",
        "                       DECODE((SELECT SUM(I.QUANTIDADE)",
        "                                 FROM ZELTA_PEC.ITEM_RECEBIMENTO_GADO I, ZELTA_PEC.LOTE_ABATE_CURRAL C",
        "                                WHERE I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO",
        "                                  AND C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO",
        "                                  AND C.RASTREADO = 1), NULL, 'NR', 'R') DESCRICAO_RASTREADO,",
        "                       NVL(G.FAIXA1_M, 0) + NVL(G.FAIXA2_M, 0) + NVL(G.FAIXA3_M, 0) + NVL(G.FAIXA4_M, 0) + NVL(G.FAIXA5_M, 0) TOTAL_MACHO,",
        "                       NVL(G.FAIXA1_F, 0) + NVL(G.FAIXA2_F, 0) + NVL(G.FAIXA3_F, 0) + NVL(G.FAIXA4_F, 0) + NVL(G.FAIXA5_F, 0) TOTAL_FEMEA,",
        "                       SUBSTR(ZELTA_PEC.PKG_ITEM_RECEBIMENTO_GADO.ESPECIE_GADO_RECEBIMENTO(R.ID_RECEBIMENTO_GADO, G.ID_LOTE_ABATE), 0, 100) ESPECIE,",
        "                       NVL(PA.CADASTRAR_GTA_LOTE_ABATE, 0) CADASTRAR_GTA_LOTE_ABATE,",
        "                       DECODE(NVL(PA.CADASTRAR_GTA_LOTE_ABATE, 0), 0, 0,",
        "                              NVL((SELECT COUNT(*)",
        "                                     FROM ZELTA_PEC.ITEM_RECEBIMENTO_GADO I, ZELTA_PEC.LOTE_ABATE_CURRAL C, ZELTA_PEC.LOTE_ABATE L",
        "                                    WHERE I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO",
        "                                      AND C.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO",
        "                                      AND L.ID_LOTE_ABATE = C.ID_LOTE_ABATE",
        "                                      AND NOT EXISTS (SELECT 1 FROM ZELTA_PEC.GTA GL WHERE GL.ID_LOTE_ABATE = L.ID_LOTE_ABATE)), 0)) QTDE_LOTE,",
        "                       nvl(LA.DATA,trunc(sysdate)) data",
        "                  FROM ZELTA_PEC.RECEBIMENTO_GADO R, ZELTA_PEC.ORDEM_COMPRA_GADO O, ZELTA_PEC.GTA G,",
        "                       ZELTA_PEC.NOTA_FISCAL_PRODUTOR NE, ZELTA_PEC.PROPRIEDADE_RURAL PR, ZELTA_VEN.ENTIDADE P,",
        "                       ZELTA_VEN.ENTIDADE E, ZELTA_PEC.MOTIVO_DESCLASSIFICACAO M, ZELTA_FIN.CEP CE, ZELTA_FIN.CIDADE CI,",
        "                       ZELTA_PEC.LOTE_ABATE LA, ZELTA_PEC.PARAMETROS PA",
        "                 WHERE R.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO",
        "                   AND G.ID_RECEBIMENTO_GADO(+) = R.ID_RECEBIMENTO_GADO",
        "                   AND NE.ID_NOTA_FISCAL_PRODUTOR(+) = G.ID_NOTA_FISCAL_PRODUTOR",
        "                   AND PR.ID_PROPRIEDADE_RURAL = NVL(NE.ID_PROPRIEDADE_RURAL, O.ID_PROPRIEDADE_RURAL)",
        "                   AND P.ID_ENTIDADE = NVL(NE.ID_ENTIDADE, O.ID_ENTIDADE_PROPRIETARIO)",
        "                   AND E.ID_ENTIDADE = R.ID_ENTIDADE_PROPRIETARIO",
        "                   AND M.SIGLA(+) = G.MOTIVO_DESCLASSIFICACAO",
        "                   AND CE.CEP = PR.CEP",
        "                   AND CI.ID_CIDADE = CE.CODIGO_CIDADE",
        "                   AND LA.ID_LOTE_ABATE(+) = G.ID_LOTE_ABATE",
        "                   AND PA.CODIGO_EMPRESA = O.CODIGO_EMPRESA",
        "                   AND (G.CODIGO_EMPRESA = O.CODIGO_EMPRESA OR G.ID_GTA IS NULL)",
        "                   AND O.CODIGO_EMPRESA = :EMPRESA",
        "                   /*P_DATA_ABATE(I)*/",
        "                   AND  exists (select 1",
        "                                  from zelta_pec.lote_abate lo",
        "                                 where lo.id_ordem_compra_gado = o.id_ordem_compra_gado",
        "                                   and lo.data  = :DATA )",
        "                   /*P_DATA_ABATE(F)*/",
        "                   /*P_NUMERO_DIA(I)*/",
        "                   AND G.ID_GTA IN (SELECT D.ID_GTA",
        "                                      FROM ZELTA_PEC.DIA D",
        "                                     WHERE D.NUMERO_DIA = :NUMERO_DIA)",
        "                   /*P_NUMERO_DIA(F)*/",
        "               ) Y",
        "       ) X",
    };
}

// These are the columns computed by SqlMainTable, which the permit table does not hold. FLAG is
// declared as Float alongside the totals, so ticking stores a number. DESCRICAO_RASTREADO needs 2
// characters for 'NR'. ESPECIE is capped at 100, matching the SUBSTR in the statement.
void DeclaraCamposMainTable(data::Query& q) {
    using data::FieldType;
    q.DeclareField("DATA", FieldType::DateTime);
    for (const char* n : {"TOTAL_MACHO", "TOTAL_FEMEA", "TOTAL_GERAL_RECEBIDO", "TOTAL_EMERGENTES_RECEBIDO", "TOTAL_RECEBIDO",
                          "QTDE_LOTE", "CADASTRAR_GTA_LOTE_ABATE", "FLAG"})
        q.DeclareField(n, FieldType::Float);
    q.DeclareField("DESCRICAO_RASTREADO", FieldType::String, 2);
    q.DeclareField("SEQUENCIA", FieldType::String, 4000);
    q.DeclareField("ESPECIE", FieldType::String, 100);
}

// A single walk over kColunasGta fills all four lists. Because of that, the insert's column list
// and its value list stay in the same order, and each SET assignment has its check condition.
void PreparaUpdMainTable(data::UpdateSql& upd) {
    QStringList colunas, valores, atribuicoes, inalteradas;
    for (const char* c : kColunasGta) {
        const QString coluna = QString::fromLatin1(c);
        colunas << coluna;
        valores << Parametro(coluna);
        // This sits after the insert lists are filled, so only the modify and the check leave the
        // key columns out.
        if (SemCodigoDeChave(coluna)) continue;
        atribuicoes << coluna + " = " + Parametro(coluna);
        inalteradas << Inalterada(coluna);
    }
    upd.InsertSQL = {"INSERT INTO ZELTA_PEC.GTA", "  (" + colunas.join(", ") + ")", "VALUES",
                     "  (" + valores.join(", ") + ")"};
    // The assignments are joined into one element with line breaks, one column per line. FLAG and
    // the derived columns appear in neither statement because they are not in kColunasGta.
    upd.ModifySQL = {"UPDATE ZELTA_PEC.GTA", "   SET " + atribuicoes.join(",\n       "),
                     " WHERE ID_GTA = :OLD_ID_GTA"};
    // Both the delete and the modify find the row by its old id, so an edited ID_GTA field cannot
    // change which row they reach.
    upd.DeleteSQL = {"DELETE /*PRG# 7386*/ FROM ZELTA_PEC.GTA", " WHERE ID_GTA = :OLD_ID_GTA"};
    // the list's row may be old: a close or a count another clerk saved since is not written over
    upd.CheckSQL = {"SELECT 1 FROM ZELTA_PEC.GTA", " WHERE ID_GTA = :OLD_ID_GTA",
                    "   AND " + inalteradas.join("\n   AND ")};
}

// Lots are reached through the purchase order's production line, whose company must match. A
// closed day is one with any lot of that date whose DATA_FECHAMENTO is set, so a single returned
// row is enough.
data::StringList SqlEscalaAbateFechada() {
    return {"select l.id_lote_abate",
            "  from zelta_pec.lote_abate l, zelta_pec.ordem_compra_gado o, zelta_pcp.linha_producao lp",
            " where l.id_ordem_compra_gado = o.id_ordem_compra_gado",
            "   and o.id_linha_producao = lp.id_linha_producao",
            "   and lp.codigo_empresa = :codigo_empresa",
            "   and l.data = :data_abate ",
            "   and l.data_fechamento is not null "};
}

// The statement is keyed by the order, not by the receipt, and has no ORDER BY. An order with
// several receipts gives several rows in the server's order.
data::StringList SqlDataRecebimento() {
    return {" SELECT R.DATA_EMISSAO DATA_RECEBIMENTO ", "   FROM ZELTA_PEC.RECEBIMENTO_GADO  R ",
            "  WHERE R.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO "};
}

// The permits come from scratch key 0, which MarcadosNaClausulaIn fills. DIAs with ID_SEM_BRINCO
// set are left out. IDADE takes the age table's text when ID_IDADE is set; otherwise it uses
// IDADE_MESES or the whole months since birth. For example, a DIA with no ID_IDADE and IDADE_MESES
// 30 shows "30 Meses". SEXO other than M or F gives Null.
data::StringList SqlRelatorio() {
    return {"SELECT /*PRG# 7386 */ TRIM(USER) USUARIO, R.ID_RECEBIMENTO_GADO, D.NUMERO_DIA,",
            "       DECODE(D.SEXO,'M','Macho','F','Fêmea') SEXO,",
            "       DECODE(NVL(D.ID_IDADE,0),0,to_char(NVL(D.IDADE_MESES, TRUNC(months_between(sysdate, D.DATA_NASCIMENTO)))||' '||'Meses'),I.DESCRICAO) IDADE,",
            "       G.NUMERO_GTA, G.ID_GTA, O.ID_ORDEM_COMPRA_GADO, E.NOME PECUARISTA, PR.DESCRICAO PROPRIEDADE,",
            "       RA.DESCRICAO DESCRIACAO_RACA,",
            "       ZELTA_PEC.PKG_GTA.CONCATENA_MOTIVOS_DESCLAS (d.id_dia ) MOTIVO_DESCLASSIFICACAO",
            "  FROM ZELTA_PEC.DIA D, ZELTA_PEC.GTA G, ZELTA_PEC.RECEBIMENTO_GADO R, ZELTA_PEC.ORDEM_COMPRA_GADO O,",
            "       ZELTA_PEC.PROPRIEDADE_RURAL PR, ZELTA_VEN.ENTIDADE E, ZELTA_PEC.IDADE I, ZELTA_PEC.RACA RA",
            " WHERE G.ID_GTA = D.ID_GTA",
            "   AND R.ID_RECEBIMENTO_GADO = G.ID_RECEBIMENTO_GADO",
            "   AND O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO",
            "   AND PR.ID_PROPRIEDADE_RURAL = R.ID_PROPRIEDADE_RURAL",
            "   AND E.ID_ENTIDADE = R.ID_ENTIDADE_PROPRIETARIO",
            "   AND I.ID_IDADE(+) = D.ID_IDADE",
            "   AND RA.ID_RACA(+) = D.ID_RACA",
            "   AND G.ID_GTA                 IN ( SELECT numero FROM zelta.clausula_in WHERE chave = 0 )",
            "   AND D.id_sem_brinco      IS NULL",
            " ORDER BY G.ID_GTA"};
}

}  // namespace lotesrastreados

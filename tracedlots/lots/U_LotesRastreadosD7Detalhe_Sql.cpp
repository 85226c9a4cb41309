#include "tracedlots/lots/U_LotesRastreadosD7Detalhe_Sql.h"

#include "platform/core/exception.h"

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
    const QString qtde = "(SELECT COUNT(*) FROM ZELTA_PEC.LOTE_ABATE L" + doDia + ") QTDE_LOTES";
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
    const double ordem = idOrdemCompraGado.isNullOrEmpty() ? NAN : idOrdemCompraGado.toDouble();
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

bool AceitaCaractereSerie(QChar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace lotesrastreados

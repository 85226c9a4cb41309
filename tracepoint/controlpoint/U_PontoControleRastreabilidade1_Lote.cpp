// Part of TF_PontoControleRastreabilidade1, the control point screen: the lot choice and the slaughter sequence.

#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"

#include "tracepoint/controlpoint/U_PontoControlePesquisaLote.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include "platform/core/exception.h"
#include "platform/core/first_failure.h"
#include "platform/core/format.h"
#include "platform/ui/control.h"
#include "platform/ui/dialogs.h"

#include <QDateEdit>
#include <QLabel>

#include <memory>

// Lot choice and slaughter sequence.
//
// Every lot statement derives the lot's downgraded destination and the
// leather-label flag the same way, so the pieces are written once here.

namespace {

// clang-format off
// The heads of each lot by the sex of their species, over its corrals. Only the
// corrals of the lots the statement is about (`LOTES`) are grouped: the join
// that picks the lot does not reach inside the group, and every corral of the
// plant's history would be summed for each statement.
#define ZP_CABECAS_LOTE(LOTES)                                                                 \
    "SELECT LC.ID_LOTE_ABATE, SUM(LC.QUANTIDADE) QUANTIDADE_CABECAS, "                          \
    "       SUM(DECODE(E.SEXO, 'M', LC.QUANTIDADE, 0)) QTDE_MACHO, "                           \
    "       SUM(DECODE(E.SEXO, 'F', LC.QUANTIDADE, 0)) QTDE_FEMEA "                            \
    "  FROM ZELTA_PEC.LOTE_ABATE_CURRAL LC "                                                    \
    "  LEFT JOIN ZELTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO " \
    "  LEFT JOIN ZELTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO "            \
    " WHERE " LOTES                                                                             \
    " GROUP BY LC.ID_LOTE_ABATE "

// The lots of the slaughter date :DATA_ABATE, as the lot search and the schedule take them.
#define ZP_LOTES_DO_DIA                                                                        \
    "LC.ID_LOTE_ABATE IN (SELECT LD.ID_LOTE_ABATE FROM ZELTA_PEC.LOTE_ABATE LD WHERE LD.DATA = :DATA_ABATE) "
// clang-format on

// The destination columns, the downgraded destination and the leather flag of lot L.
#define ZP_DESTINO_COLUNAS                                                                     \
    "       D.SIGLA SIGLA_DESTINO, D.DESTINO_UTILIZA_CRONOLOGIA, D.FORMA_CLASSIFICACAO_CRONOLOGIA, " \
    "       D.EXIGENCIA_CRONOLOGIA, D.MES_MININO_CRONOLOGIA, D.MES_MAXIMO_CRONOLOGIA, "        \
    "       D.MOTIVO_DESCLASS_CRONOLOGIA, "                                                     \
    "       ZELTA_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, 0, L.ID_LOTE_ABATE) " \
    "         ID_DESTINO_ABATE_REBAIXADO, "                                                     \
    "       NVL(DR.SIGLA, D.SIGLA) SIGLA_DESTINO_REBAIXADA, "                                   \
    "       DECODE(NVL(P.IMPRIMIR_ETIQUETA_COURO_P1, 0), 0, 0, NVL(O.IMPRIMIR_ETIQUETA_COURO, 0)) " \
    "         IMPRIMIR_ETIQUETA_COURO "

#define ZP_DESTINO_JUNCOES                                                                     \
    "  LEFT JOIN ZELTA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE "        \
    "  LEFT JOIN ZELTA_PEC.DESTINO_ABATE DR "                                                   \
    "    ON DR.ID_DESTINO_ABATE = ZELTA_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, 0, L.ID_LOTE_ABATE) " \
    "  LEFT JOIN ZELTA_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = O.CODIGO_EMPRESA "

// The slaughter date as the lots store it: the day, without a time.
core::TDateTime diaDe(const QDateEdit* edit) {
    return core::toTDateTime(edit->date().startOfDay());
}

// A configuration value taken as a number; missing or not a number counts as 0.
bool numeroNaoZero(const core::Variant& v) {
    if (v.isNullOrEmpty()) return false;
    if (v.isText()) {
        const std::optional<double> n = core::tryStrToFloat(v.toString());
        return n && *n != 0;
    }
    try {
        return v.toDouble() != 0;
    } catch (const std::exception&) {
        // a value that is no number counts as a missing one
        return false;
    }
}

double idComoNumero(const core::Variant& v) {
    return v.isNullOrEmpty() ? 0 : v.toDouble();
}

}  // namespace

void TF_PontoControleRastreabilidade1::CriaConsultasLote() {
    for (data::Query* q : {&Q_LoteAbateAutomaticoEscala, &Q_LoteAbate, &Q_SeqLote, &Q_SeqGlobal})
        q->SetConnection(&Global_Library->DBXConnection);
    Q_LoteAbateAutomaticoEscala.Name = QStringLiteral("Q_LoteAbateAutomaticoEscala");
    Q_LoteAbate.Name = QStringLiteral("Q_LoteAbate");
    Q_SeqLote.Name = QStringLiteral("Q_SeqLote");
    Q_SeqGlobal.Name = QStringLiteral("Q_SeqGlobal");

    // clang-format off
    // The day's lots end to end in schedule order; the next sequence of the
    // date falls in the range of the lot being slaughtered.
    Q_LoteAbateAutomaticoEscala.SQL = {
        "SELECT /*PRG #8445*/ X.*, 1 ACHOU ",
        "  FROM (SELECT B.*, ",
        "               SUM(B.QUANTIDADE_CABECAS) OVER (ORDER BY B.SEQUENCIA_LOTE) MAXIMA_SEQ_LOTE, ",
        "               SUM(B.QUANTIDADE_CABECAS) OVER (ORDER BY B.SEQUENCIA_LOTE) - B.QUANTIDADE_CABECAS + 1 MINIMA_SEQ, ",
        "               (SELECT NVL(MAX(RA.SEQUENCIA_ABATE), 0) + 1 ",
        "                  FROM ZELTA_PEC.REGISTRO_ABATE RA ",
        "                 WHERE RA.DATA_ABATE = :DATA_ABATE ",
        "                   AND (:EMPRESA_SEQUENCIA = 0 OR RA.CODIGO_EMPRESA = :EMPRESA_SEQUENCIA)) SEQUENCIA_LIDA, ",
        "               (SELECT COUNT(*) ",
        "                  FROM ZELTA_PEC.REGISTRO_ABATE RA ",
        "                 WHERE RA.ID_LOTE_ABATE = B.ID_LOTE_ABATE ",
        "                   AND RA.DATA_ABATE = :DATA_ABATE) QUANTIDADE_CABECAS_ABATIDAS ",
        "          FROM (SELECT DISTINCT L.ID_LOTE_ABATE, L.SEQUENCIA SEQUENCIA_LOTE, L.NUMERO_LOTE, ",
        "                       L.ID_ORDEM_COMPRA_GADO, ",
        "                       NVL(C.QUANTIDADE_CABECAS, 0) QUANTIDADE_CABECAS, ",
        "                       NVL(C.QTDE_MACHO, 0) QTDE_MACHO, NVL(C.QTDE_FEMEA, 0) QTDE_FEMEA, ",
        ZP_DESTINO_COLUNAS,
        "                  FROM ZELTA_PEC.LOTE_ABATE L ",
        "                  JOIN ZELTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO ",
        "                  LEFT JOIN (" ZP_CABECAS_LOTE(ZP_LOTES_DO_DIA) ") C ON C.ID_LOTE_ABATE = L.ID_LOTE_ABATE ",
        ZP_DESTINO_JUNCOES,
        "                 WHERE L.DATA = :DATA_ABATE ",
        "                   AND O.CODIGO_EMPRESA = :EMPRESA) B) X ",
        " WHERE X.SEQUENCIA_LIDA BETWEEN X.MINIMA_SEQ AND X.MAXIMA_SEQ_LOTE ",
        " ORDER BY X.SEQUENCIA_LOTE "};

    // The chosen lot again, one row per corral item; its slaughtered heads on any date.
    Q_LoteAbate.SQL = {
        "SELECT /*PRG #8445*/ L.ID_LOTE_ABATE, L.SEQUENCIA SEQUENCIA_LOTE, L.NUMERO_LOTE, L.RASTREADO, ",
        "       L.ID_ORDEM_COMPRA_GADO, LC.ID_ITEM_RECEBIMENTO_GADO, LC.CURRAL, LC.QUANTIDADE, ",
        "       NVL(C.QUANTIDADE_CABECAS, 0) QUANTIDADE_CABECAS, ",
        "       NVL(C.QTDE_MACHO, 0) QTDE_MACHO, NVL(C.QTDE_FEMEA, 0) QTDE_FEMEA, ",
        "       (SELECT COUNT(*) FROM ZELTA_PEC.REGISTRO_ABATE RA ",
        "         WHERE RA.ID_LOTE_ABATE = L.ID_LOTE_ABATE) QUANTIDADE_CABECAS_ABATIDAS, ",
        ZP_DESTINO_COLUNAS,
        "  FROM ZELTA_PEC.LOTE_ABATE L ",
        "  LEFT JOIN ZELTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO ",
        "  LEFT JOIN ZELTA_PEC.LOTE_ABATE_CURRAL LC ON LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE ",
        "  LEFT JOIN (" ZP_CABECAS_LOTE("LC.ID_LOTE_ABATE = :ID_LOTE_ABATE") ") C ON C.ID_LOTE_ABATE = L.ID_LOTE_ABATE ",
        ZP_DESTINO_JUNCOES,
        " WHERE L.ID_LOTE_ABATE = :ID_LOTE_ABATE ",
        " ORDER BY LC.ID_ITEM_RECEBIMENTO_GADO "};
    Q_LoteAbate.AfterOpen = [this](data::Query&) { Q_LoteAbateAfterOpen(); };

    // The lot's place in the day of its purchase orders, and the last sequence it used.
    Q_SeqLote.SQL = {
        "SELECT X.SEQ_LIDA_LOTE, X.MINIMA_SEQ ",
        "  FROM (SELECT L.ID_LOTE_ABATE, ",
        "               SUM(NVL(C.QUANTIDADE_CABECAS, 0)) OVER (ORDER BY L.SEQUENCIA) ",
        "                 - NVL(C.QUANTIDADE_CABECAS, 0) + 1 MINIMA_SEQ, ",
        "               (SELECT NVL(MAX(RA.SEQUENCIA_ABATE), 0) FROM ZELTA_PEC.REGISTRO_ABATE RA ",
        "                 WHERE RA.ID_LOTE_ABATE = L.ID_LOTE_ABATE) SEQ_LIDA_LOTE ",
        "          FROM ZELTA_PEC.LOTE_ABATE L ",
        "          JOIN ZELTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO ",
        "          LEFT JOIN (" ZP_CABECAS_LOTE(
            "LC.ID_LOTE_ABATE IN (SELECT LD.ID_LOTE_ABATE FROM ZELTA_PEC.LOTE_ABATE LD "
            "                       JOIN ZELTA_PEC.ORDEM_COMPRA_GADO OD ON OD.ID_ORDEM_COMPRA_GADO = LD.ID_ORDEM_COMPRA_GADO "
            "                      WHERE OD.DATA_ABATE = :DATA AND OD.CODIGO_EMPRESA = :CODIGO_EMPRESA) ") ") C "
        "            ON C.ID_LOTE_ABATE = L.ID_LOTE_ABATE ",
        "         WHERE O.DATA_ABATE = :DATA ",
        "           AND O.CODIGO_EMPRESA = :CODIGO_EMPRESA) X ",
        " WHERE X.ID_LOTE_ABATE = :ID_LOTE_ABATE "};

    Q_SeqGlobal.SQL = {"SELECT NVL(MAX(R.SEQUENCIA_ABATE), 0) SEQUENCIA ",
                       "  FROM ZELTA_PEC.REGISTRO_ABATE R ",
                       " WHERE R.DATA_ABATE = :DATA ",
                       "   AND (:CODIGO_EMPRESA = 0 OR R.CODIGO_EMPRESA = :CODIGO_EMPRESA) "};
    // clang-format on
}

// The search's rows for the day: one per lot of the company.
static void preparaPesquisa(data::Query& q) {
    // clang-format off
    q.SQL = {
        "SELECT /*PRG #8447*/ L.ID_LOTE_ABATE, L.SEQUENCIA SEQUENCIA_LOTE, L.NUMERO_LOTE, L.RASTREADO, ",
        "       DECODE(L.RASTREADO, 1, 'RASTR.', NULL) DESCRICAO_RASTREADO, ",
        "       SUBSTR(ZELTA_PEC.PKG_LOTE_ABATE.CURRAIS(L.ID_LOTE_ABATE), 1, 40) CURRAL, ",
        "       NVL(C.QUANTIDADE_CABECAS, 0) QUANTIDADE_CABECAS, ",
        "       NVL(C.QTDE_MACHO, 0) QTDE_MACHO, NVL(C.QTDE_FEMEA, 0) QTDE_FEMEA, ",
        "       NVL(C.QUANTIDADE_ESPECIE, 0) QUANTIDADE_ESPECIE, ",
        "       (SELECT COUNT(*) FROM ZELTA_PEC.REGISTRO_ABATE RA ",
        "         WHERE RA.ID_LOTE_ABATE = L.ID_LOTE_ABATE ",
        "           AND RA.DATA_ABATE = :DATA_ABATE) QUANTIDADE_CABECAS_ABATIDAS, ",
        "       L.ID_ORDEM_COMPRA_GADO, ",
        "       NVL(SUBSTR(ZELTA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(L.ID_LOTE_ABATE), 1, 200), ",
        "           DECODE(O.ID_ENTIDADE_PROPRIETARIO, NULL, SUBSTR(EA.NOME, 1, 200), ",
        "                  NVL(SUBSTR(ZELTA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA(O.ID_ORDEM_COMPRA_GADO), 1, 200), ",
        "                      SUBSTR(EA.NOME, 1, 200)))) PECUARISTA, ",
        "       SUBSTR(NVL(ZELTA_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE(L.ID_LOTE_ABATE), ",
        "                  ZELTA_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL(O.ID_ORDEM_COMPRA_GADO)), 1, 200) PROCEDENCIA, ",
        "       PR.DESCRICAO PROPRIEDADE_RURAL, ",
        "       SUBSTR(ZELTA_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(L.ID_ORDEM_COMPRA_GADO, NULL, L.ID_LOTE_ABATE), ",
        "              1, 200) ESPECIE, ",
        ZP_DESTINO_COLUNAS,
        "  FROM ZELTA_PEC.LOTE_ABATE L ",
        "  JOIN ZELTA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO ",
        // heads of the lot's corrals that came on this order's receipts
        "  LEFT JOIN (SELECT LC.ID_LOTE_ABATE, R.ID_ORDEM_COMPRA_GADO, SUM(LC.QUANTIDADE) QUANTIDADE_CABECAS, ",
        "                    SUM(DECODE(E.SEXO, 'M', LC.QUANTIDADE, 0)) QTDE_MACHO, ",
        "                    SUM(DECODE(E.SEXO, 'F', LC.QUANTIDADE, 0)) QTDE_FEMEA, ",
        "                    COUNT(DISTINCT I.ID_ESPECIE_GADO) QUANTIDADE_ESPECIE ",
        "               FROM ZELTA_PEC.LOTE_ABATE_CURRAL LC ",
        "               JOIN ZELTA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO ",
        "               JOIN ZELTA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO ",
        "               LEFT JOIN ZELTA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO ",
        "              WHERE " ZP_LOTES_DO_DIA,
        "              GROUP BY LC.ID_LOTE_ABATE, R.ID_ORDEM_COMPRA_GADO) C ",
        "    ON C.ID_LOTE_ABATE = L.ID_LOTE_ABATE AND C.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO ",
        "  LEFT JOIN ZELTA_VEN.ENTIDADE EA ON EA.ID_ENTIDADE = O.ID_ENTIDADE_ACESSOR ",
        "  LEFT JOIN ZELTA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL ",
        ZP_DESTINO_JUNCOES,
        " WHERE L.DATA = :DATA_ABATE ",
        "   AND O.CODIGO_EMPRESA = :EMPRESA ",
        " ORDER BY L.SEQUENCIA, L.NUMERO_LOTE "};
    // clang-format on
}

// The lot fields the search and the schedule take from their current row, and
// the reload of the chosen lot from its first: the reload keeps the lot's id
// and reads the head counts as numbers.
void TF_PontoControleRastreabilidade1::CopiaLote(data::Query& lote, TCargaLote carga) {
    const bool recarga = carga == TCargaLote::Recarga;
    auto v = [&lote](const char* campo) { return lote.FieldByName(campo).Value(); };
    auto cabecas = [&](const char* campo) {
        return recarga ? core::Variant(lote.FieldByName(campo).AsFloat()) : v(campo);
    };
    RegistroAbate.idOrdemCompraGado = v("ID_ORDEM_COMPRA_GADO");
    RegistroAbate.ImprimirEtiquetaCouro = int(lote.FieldByName("IMPRIMIR_ETIQUETA_COURO").AsInteger());
    ui::SetVisible(pnlEtiquetaCouro, RegistroAbate.ImprimirEtiquetaCouro == 1);
    if (!recarga) RegistroAbate.idLoteAbate = v("ID_LOTE_ABATE");
    RegistroAbate.numeroLoteAbate = v("NUMERO_LOTE");
    RegistroAbate.quantidadeCbLote = cabecas("QUANTIDADE_CABECAS");
    RegistroAbate.quantidadeCbAbatidaLote = cabecas("QUANTIDADE_CABECAS_ABATIDAS");
    RegistroAbate.sequenciaLote = v("SEQUENCIA_LOTE");
    RegistroAbate.destino.siglaDestinoAbate = v("SIGLA_DESTINO_REBAIXADA");
    RegistroAbate.destino.siglaDestinoRebaixada = v("SIGLA_DESTINO_REBAIXADA");
    RegistroAbate.destino.exigenciaCronologia = v("EXIGENCIA_CRONOLOGIA");
    RegistroAbate.destino.mesMinimoCronologia = v("MES_MININO_CRONOLOGIA");
    RegistroAbate.destino.mesMaximoCronologia = v("MES_MAXIMO_CRONOLOGIA");
    RegistroAbate.destino.motivoDesclassCronologia = v("MOTIVO_DESCLASS_CRONOLOGIA");
    RegistroAbate.qtdeFemeaRecebimento = lote.FieldByName("QTDE_FEMEA").AsFloat();
    RegistroAbate.qtdeMachoRecebimento = lote.FieldByName("QTDE_MACHO").AsFloat();
}

// No lot: every field a lot copy sets is Null, and no leather label.
void TF_PontoControleRastreabilidade1::LimpaLote() {
    const core::Variant nulo = core::Variant::Null();
    RegistroAbate.idOrdemCompraGado = nulo;
    RegistroAbate.idLoteAbate = nulo;
    RegistroAbate.numeroLoteAbate = nulo;
    RegistroAbate.quantidadeCbLote = nulo;
    RegistroAbate.quantidadeCbAbatidaLote = nulo;
    RegistroAbate.sequenciaLote = nulo;
    RegistroAbate.destino.siglaDestinoAbate = nulo;
    RegistroAbate.destino.siglaDestinoRebaixada = nulo;
    RegistroAbate.destino.exigenciaCronologia = nulo;
    RegistroAbate.destino.mesMinimoCronologia = nulo;
    RegistroAbate.destino.mesMaximoCronologia = nulo;
    RegistroAbate.destino.motivoDesclassCronologia = nulo;
    RegistroAbate.qtdeFemeaRecebimento = nulo;
    RegistroAbate.qtdeMachoRecebimento = nulo;
    RegistroAbate.ImprimirEtiquetaCouro = 0;
    ui::SetVisible(pnlEtiquetaCouro, false);
}

void TF_PontoControleRastreabilidade1::EscolheLoteNaPesquisa() {
    LimpaDadosAnimal();
    LimpaIdentificadorRFID();

    std::unique_ptr<TF_PontoControlePesquisaLote> pesquisa;
    // the closing steps run whatever happened, an error included; when the
    // search failed, its error is the one that goes on
    core::FirstFailure falhas;
    falhas.run([&] {
        pesquisa = std::make_unique<TF_PontoControlePesquisaLote>(this);
        data::Query& q = pesquisa->Q_PesquisaLote;
        preparaPesquisa(q);
        q.ParamByName("EMPRESA").SetAsString(Parametros.defaultCompany.toString());
        q.ParamByName("DATA_ABATE").SetAsDate(diaDe(edtDataAbate));
        q.Open();
        // an OK without a row is a cancel: the lot chosen before stays
        if (pesquisa->ShowModal() == ui::mrOk && !q.IsEmpty()) {
            CopiaLote(q, TCargaLote::Escolha);
            if (RegistroAbate.idLoteAbate.isNullOrEmpty()) RegistroAbate.idLoteAbate = 0;
            CarregaSiglasRastreabilidade(idComoNumero(RegistroAbate.idLoteAbate));
        }
    });
    falhas.run([&] {
        operacaoTela.selecionouLoteAbate = core::notEmptyAsText(RegistroAbate.idLoteAbate);
        if (Parametros.tipo_leitor.toString() == QLatin1String("L")) {
            operacaoTela.atalhoAcionado = atalhoBrinco;
            AcionaAtalho();
        }
        pesquisa.reset();
        CarregaFaixasGta();
        CarregaValidacaoAnomalias();
        CarregaGeneros();
        AtualizaSequenciasGeradas();
    });
    falhas.rethrow();
}

void TF_PontoControleRastreabilidade1::SelecionaLoteEscala() {
    LimpaDadosAnimal();
    LimpaIdentificadorRFID();
    const core::Variant loteAnterior = RegistroAbate.idLoteAbate;

    data::Query& q = Q_LoteAbateAutomaticoEscala;
    q.Close();
    q.ParamByName("EMPRESA").SetAsString(Parametros.defaultCompany.toString());
    q.ParamByName("DATA_ABATE").SetAsDate(diaDe(edtDataAbate));
    q.ParamByName("EMPRESA_SEQUENCIA")
        .SetAsFloat(Parametros.tipo_sequencia_abate.toString() == QLatin1String("E")
                        ? idComoNumero(Parametros.defaultCompany)
                        : 0);
    q.Open();
    if (!q.IsEmpty()) {
        CopiaLote(q, TCargaLote::Escolha);
        CarregaSiglasRastreabilidade(idComoNumero(RegistroAbate.idLoteAbate));
    } else {
        LimpaLote();
    }
    q.Close();
    operacaoTela.selecionouLoteAbate = core::notEmptyAsText(RegistroAbate.idLoteAbate);

    if (!RegistroAbate.idLoteAbate.isNull()) {
        CarregaFaixasGta();
        CarregaGeneros();
        CarregaValidacaoAnomalias();
    }
    // after a confirmation the schedule moves on to the next lot by itself:
    // the stamps offered, and the one chosen, are the new lot's
    if (!RegistroAbate.idLoteAbate.equals(loteAnterior)) TrocaCarimbosDoLote();
}

void TF_PontoControleRastreabilidade1::CarregaLoteAbate() {
    if (operacaoTela.selecionouLoteAbate) {
        data::Query& q = Q_LoteAbate;
        q.Close();
        q.ParamByName("ID_LOTE_ABATE").SetAsFloat(idComoNumero(RegistroAbate.idLoteAbate));
        q.Open();
        q.First();
        CopiaLote(q, TCargaLote::Recarga);
        lblDescricaoLote->setText(RegistroAbate.sequenciaLote.toString());
        lblDescricaoQtd->setText(RegistroAbate.quantidadeCbAbatidaLote.toString() + QStringLiteral(" - ") +
                                 RegistroAbate.quantidadeCbLote.toString());
        lblDescricaoDestino->setText(q.FieldByName("SIGLA_DESTINO_REBAIXADA").AsString());
    }
    CarregaFaixasGta();
    CarregaValidacaoAnomalias();
}

void TF_PontoControleRastreabilidade1::Q_LoteAbateAfterOpen() {
    CarregaGeneros();
}

void TF_PontoControleRastreabilidade1::CalculaSequenciaAbate() {
    const bool porEmpresa = Parametros.tipo_sequencia_abate.toString() == QLatin1String("E");
    const core::TDateTime dia = diaDe(edtDataAbate);
    double sequencia = 0;
    if (numeroNaoZero(Parametros.buscaSequenciaRastreabilidade) && porEmpresa) {
        data::Query& q = Q_SeqLote;
        q.Close();
        q.ParamByName("DATA").SetAsDate(dia);
        q.ParamByName("CODIGO_EMPRESA").SetAsFloat(idComoNumero(Parametros.defaultCompany));
        q.ParamByName("ID_LOTE_ABATE").SetAsFloat(idComoNumero(RegistroAbate.idLoteAbate));
        q.Open();
        // a lot outside the day's orders of the company has no place: sequence 0
        const double lida = q.IsEmpty() ? 0 : q.FieldByName("SEQ_LIDA_LOTE").AsFloat();
        const double minima = q.IsEmpty() ? 0 : q.FieldByName("MINIMA_SEQ").AsFloat();
        q.Close();
        sequencia = lida != 0 ? lida + 1 : minima;
    } else {
        data::Query& q = Q_SeqGlobal;
        q.Close();
        q.ParamByName("DATA").SetAsDate(dia);
        q.ParamByName("CODIGO_EMPRESA").SetAsFloat(porEmpresa ? idComoNumero(Parametros.defaultCompany) : 0);
        q.Open();
        sequencia = q.FieldByName("SEQUENCIA").AsFloat() + 1;
        q.Close();
    }

    const auto inteira = static_cast<long long>(sequencia);
    if (BuscaConfig(QStringLiteral("codigo_pais_empresa")).toString() == QLatin1String("5860"))
        RegistroAbate.numeroBrinco = QString::number(inteira);
    RegistroAbate.sequenciaAbate = inteira;
    lblDescricaoSeqAbate->setText(QString::number(inteira));
}

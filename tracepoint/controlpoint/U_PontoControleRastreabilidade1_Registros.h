#pragma once

// The records the control point keeps for the animal in the making, its lot,
// the screen's operation state and the company's parameters. Plain values:
// every routine of the screen reads and writes their fields directly, and
// nothing resets a record as a whole (each field is reset where it must be).
// A Null or never-set variant equals neither 0 nor 1 (core::isOne).

#include "platform/core/variant.h"

#include <QString>
#include <vector>

struct TSexo {
    core::Variant value;  // "M" or "F"
};

// An age class of ZELTA_PEC.IDADE.
struct TIdade {
    core::Variant idFaixa;      // ID_IDADE
    core::Variant codigoFaixa;  // CODIGO_IDADE, the code the operator types
    core::Variant meses;        // age in months
    core::Variant faixaInicial; // MESES_INICIO
    core::Variant faixaFinal;   // MESES_FIM
};

struct TRaca {
    core::Variant idRaca;
    core::Variant descricao;
};

struct TTipificacao {
    core::Variant idTipificacao;
    core::Variant descricao;
};

struct TQualidade {
    core::Variant idQualidade;
    core::Variant descricao;
};

// The genre chosen for the animal.
struct TEspecieGado {
    core::Variant idEspecieGado;
    core::Variant descricao;
};

// One disqualification check.
struct TAnomaliaItem {
    QString siglaMotivo;            // motive written to the anomaly history
    bool validar = false;           // the lot's destination counts the motive as disqualifying
    bool desclassificado = false;   // the check failed for the current animal
    QString resultadoClassificacao; // stored with a pre-slaughter anomaly
};

// The pre-slaughter anomalies of the animal's DIA and GTA.
using TListaPreAbate = std::vector<TAnomaliaItem>;

struct TAnomalia {
    QString formaClassificacao;  // "DIA" or "GTA"
    TListaPreAbate preAbate;
    TAnomaliaItem DIA;
    TAnomaliaItem sexo;
    TAnomaliaItem idade;
    TAnomaliaItem raca;
    TAnomaliaItem cronologia;
    bool validarPreAbate = false;
    bool desclassificadoPreAbate = false;
    bool desclassificadoCanaleta = false;
    TAnomaliaItem sexoRecebimento;
};

// What the DIA row says of the animal.
struct TDia {
    core::Variant idDIA;
    TSexo sexo;
    TIdade idade;
    TRaca Raca;
};

// Head counts of the lot's GTAs.
struct TGta {
    int qtdMacho = 0;
    int qtdFemea = 0;
    core::Variant faixa1_m, faixa1_f;
    core::Variant faixa2_m, faixa2_f;
    core::Variant faixa3_m, faixa3_f;
    core::Variant faixa4_m, faixa4_f;
    core::Variant faixa5_m, faixa5_f;
    double qtdDIAGTA = 0;
};

// The lot's slaughter destination.
struct TDestino {
    core::Variant siglaDestinoAbate;
    core::Variant exigenciaCronologia;
    core::Variant mesMinimoCronologia;  // column MES_MININO_CRONOLOGIA
    core::Variant mesMaximoCronologia;
    core::Variant motivoDesclassCronologia;
    core::Variant siglaDestinoRebaixada;  // shown as the lot's "Habilitação"
};

// The current animal and its lot: one slaughter record in the making.
struct TRegistroAbate {
    core::Variant idRegistroAbate;
    core::Variant idOrdemCompraGado;
    core::Variant idLoteAbate;
    TDestino destino;
    core::Variant numeroLoteAbate;
    core::Variant quantidadeCbLote;
    core::Variant quantidadeCbAbatidaLote;
    core::Variant sequenciaLote;
    core::Variant sequenciaAbate;
    core::Variant numeroCracha;
    core::Variant numeroBrinco;
    core::Variant resultadoClassificacao;  // "EX", "NE" or "NR"
    TSexo sexo;
    TIdade idade;
    TRaca raca;
    TEspecieGado especie;
    TDia DIA;
    TGta Gta;
    TAnomalia anomalias;
    core::Variant idLinhaAbate;
    core::Variant id_recebimento_gado;
    core::Variant qtdeMachoRecebimento;
    core::Variant qtdeFemeaRecebimento;
    core::Variant tagRFID;
    TTipificacao Tipificacao;
    TQualidade Qualidade;
    int ImprimirEtiquetaCouro = 0;
};

// The identification siglas of the lot's destination: an ear tag equal to
// one of them means the animal has no individual tag.
struct TSiglaRastreabilidade {
    QString NR;
    QString SB_EX;
    QString SB;
};

// The screen's operation state.
struct TOperacao {
    int atalhoAcionado = 0;  // 0, 1, 112..123 (F1..F12) or -1
    bool selecionouLoteAbate = false;
    int brincoManual = 0;    // 1 typed, 0 from a reader
    bool leuBrinco = false;
    bool leuCracha = false;
    bool erroLeituraRFID = false;
};

// The company's and the station's parameters.
struct TParametros {
    core::Variant defaultCompany;
    core::Variant pontoLeituraCracha;
    core::Variant metodoIdentificaAnimalAbate;  // "C" badge, "E" printed label
    core::Variant idLayoutEtqIdentificaAbate;
    core::Variant portaImpressora;
    core::Variant modoDesclassificacaoRastreab;
    core::Variant motivoDesclassificacaoCanaleta;
    core::Variant utilizaSeqLoteAutomatica;
    core::Variant buscaSequenciaRastreabilidade;
    core::Variant permiteAlterarSeq;
    core::Variant limpa_brinco_primeiro_ponto;
    core::Variant tipo_leitor;
    core::Variant estacao;
    core::Variant tipo_sequencia_abate;
    core::Variant obriga_raca_primeiro_ponto;
    core::Variant informa_genero_primeiro_ponto;
    core::Variant tolerancia_mes;
    core::Variant utiliza_tolerancia_descl_idade;
    core::Variant layout_etiqueta_ativo;
    core::Variant exibi_quadro_sequencia_gerada;
    core::Variant informar_veiculo_ponto1;  // the receiving stamp, not a vehicle
    core::Variant ponto_desclass_cronologia;
    core::Variant novo_layout;
    core::Variant NaoAlteraClassifPontoAnt;
    core::Variant portaImpressoraCouro;
    core::Variant layout_etiqueta_couro;
    core::Variant imprimir_etiqueta_couro_p1;
    core::Variant layout_etiqueta_couro_ativo;
    core::Variant novo_layout_etiqueta_couro;
};

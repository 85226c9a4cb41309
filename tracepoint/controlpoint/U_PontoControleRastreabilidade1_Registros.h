#pragma once

// The records the control point keeps for the animal in the making, its lot,
// the screen's operation state and the company's parameters. Plain values:
// every routine of the screen reads and writes their fields directly, and
// nothing resets a record as a whole (each field is reset where it must be).
// A Null or never-set variant equals neither 0 nor 1 (core::isOne).

#include "platform/core/variant.h"
#include "platform/ui/keys.h"

#include <QString>
#include <cstdint>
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

// The field states of the screen. A function key's state is the key's own
// virtual-key code, so the key handlers store the key they got as the state;
// the three states without a key lie outside the keys' range.
enum TAtalho : std::int32_t {
    atalhoSaiCampo = -1,           // Enter in a field: the field is left, none is armed
    atalhoInicial = 0,             // reset at show: the lot is awaited
    atalhoProximoAnimal = 1,       // after a confirmation: the next animal
    atalhoTipificacao = 112,       // F1 carcass typing
    atalhoBrinco = 113,            // F2 ear tag
    atalhoLote = 114,              // F3 lot
    atalhoCracha = 115,            // F4 badge or label number
    atalhoSexo = 116,              // F5 sex
    atalhoIdade = 117,             // F6 age class
    atalhoRaca = 118,              // F7 breed
    atalhoDesclassificacao = 119,  // F8 manual disqualification motives
    atalhoGenero = 120,            // F9 genre
    atalhoCarimbo = 121,           // F10 receiving stamp
    atalhoQualidade = 122,         // F11 carcass quality
    atalhoConfirma = 123,          // F12 confirm
};
static_assert(atalhoTipificacao == ui::VK_F1 && atalhoBrinco == ui::VK_F2 && atalhoLote == ui::VK_F3 &&
                  atalhoCracha == ui::VK_F4 && atalhoSexo == ui::VK_F5 && atalhoIdade == ui::VK_F6 &&
                  atalhoRaca == ui::VK_F7 && atalhoDesclassificacao == ui::VK_F8 && atalhoGenero == ui::VK_F9 &&
                  atalhoCarimbo == ui::VK_F10 && atalhoQualidade == ui::VK_F11 && atalhoConfirma == ui::VK_F12,
              "a function key's state is its virtual-key code");
static_assert(atalhoSaiCampo < ui::VK_F1 && atalhoProximoAnimal < ui::VK_F1,
              "the states without a key stay outside the function keys");

// The screen's operation state.
struct TOperacao {
    std::int32_t atalhoAcionado = atalhoInicial;  // a TAtalho: the key handlers store the key's code itself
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

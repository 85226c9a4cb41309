#pragma once

// Tests reach the control point's private state and routines through this
// friend of the screen. Add accessors in the block of the behaviour you test.

#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"

struct ControlPointProbe {
    using Tela = TF_PontoControleRastreabilidade1;

    // state shared by every routine
    static TParametros& Parametros(Tela& t) { return t.Parametros; }
    static TSiglaRastreabilidade& SiglaRastreabilidade(Tela& t) { return t.SiglaRastreabilidade; }
    static TRegistroAbate& RegistroAbate(Tela& t) { return t.RegistroAbate; }
    static TOperacao& operacaoTela(Tela& t) { return t.operacaoTela; }
    static TParametrizacaoPeriferico& parametroPeriferico(Tela& t) { return t.parametroPeriferico; }

    // life cycle, parameters, layout, sequences, readers
    static void CarregaSiglasRastreabilidade(Tela& t, double lote) { t.CarregaSiglasRastreabilidade(lote); }

    // field state machine
    static void AcionaAtalho(Tela& t) { t.AcionaAtalho(); }

    // lot choice and slaughter sequence

    // reader input

    // ear tag and badge

    // disqualification rules and lookups

    // confirmation

    // labels
};

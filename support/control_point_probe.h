/*
 * Gives tests one friend through which they call the control-point screen's private routines and
 * read or change its private fields. Every function here is static and takes the screen (Tela),
 * except the wrappers of the screen's own static helpers, which take only their arguments. The
 * accessors that return references let a test set the screen's state before a routine runs and
 * inspect it afterwards, in whatever order the test needs. Apart from ProcessaLeituraRFID, which
 * reads back a flag, and Consultas, which gathers query objects, each function only forwards to
 * the screen.
 */
#pragma once

// Tests and benchmarks reach the control point's private state and routines
// through this friend of the screen. Add accessors in the block of the behaviour
// you test.

#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"

// Holds no screen of its own, so each call names the screen it works on, and any reference it
// returns lives only as long as that screen.
struct ControlPointProbe {
    using Tela = TF_PontoControleRastreabilidade1;

    // state shared by every routine
    static TParametros& Parametros(Tela& t) { return t.Parametros; }
    static TSiglaRastreabilidade& SiglaRastreabilidade(Tela& t) { return t.SiglaRastreabilidade; }
    static TRegistroAbate& RegistroAbate(Tela& t) { return t.RegistroAbate; }
    // operacaoTela is the field from which ProcessaLeituraRFID below reads erroLeituraRFID.
    static TOperacao& operacaoTela(Tela& t) { return t.operacaoTela; }
    static TParametrizacaoPeriferico& parametroPeriferico(Tela& t) { return t.parametroPeriferico; }

    // life cycle, parameters, layout, sequences, readers
    static void CarregaSiglasRastreabilidade(Tela& t, double lote) { t.CarregaSiglasRastreabilidade(lote); }
    static void AtualizaSequenciasGeradas(Tela& t) { t.AtualizaSequenciasGeradas(); }
    static void AcrescentaSequenciasGeradas(Tela& t) { t.AcrescentaSequenciasGeradas(); }

    // field state machine
    static void AcionaAtalho(Tela& t) { t.AcionaAtalho(); }
    // KeyPreview comes back by value, so a test can read it here but cannot set it.
    static bool KeyPreview(Tela& t) { return t.KeyPreview; }
    static void AtualizaBotaoConfirma(Tela& t) { t.AtualizaBotaoConfirma(); }

    // lot choice and slaughter sequence
    static void EscolheLoteNaPesquisa(Tela& t) { t.EscolheLoteNaPesquisa(); }
    static void SelecionaLoteEscala(Tela& t) { t.SelecionaLoteEscala(); }
    static void CarregaLoteAbate(Tela& t) { t.CarregaLoteAbate(); }
    static void CalculaSequenciaAbate(Tela& t) { t.CalculaSequenciaAbate(); }

    // reader input
    static void InterpretaLeitura(Tela& t, const QString& leitura) { t.InterpretaLeitura(leitura); }
    // a packet of reader 1, as the serial layer hands it over
    static void ComDataPacketPacket(Tela& t, const QString& pacote) { t.ComDataPacketPacket(pacote); }
    static void ValidaDigitacao(Tela& t) { t.ValidaDigitacao(); }
    // ValidaTagRFID returns the screen's own answer, unlike ProcessaLeituraRFID below, which
    // derives its result from a flag.
    static bool ValidaTagRFID(Tela& t) { return t.ValidaTagRFID(); }
    // a packet of the RFID reader; true when its tag is accepted
    static bool ProcessaLeituraRFID(Tela& t, const QString& pacote) {
        // Acceptance is read back from operacaoTela.erroLeituraRFID after the routine runs, not
        // taken from a return value.
        t.ProcessaLeituraRFID(pacote);
        return !t.operacaoTela.erroLeituraRFID;
    }
    static void LimpaIdentificadorRFID(Tela& t) { t.LimpaIdentificadorRFID(); }
    // Returned by reference so a test can set or inspect vCodigoBarraUSB around the routines it
    // calls.
    static QString& vCodigoBarraUSB(Tela& t) { return t.vCodigoBarraUSB; }
    // These helpers are static on the screen and need no instance. auto passes on whatever type
    // the screen's functions return.
    static core::Variant ChaveLookup(const QComboBox* lookup) { return Tela::ChaveLookup(lookup); }
    static auto ComandosLeitura() { return Tela::ComandosLeitura(); }
    static auto ComandosPrefixo() { return Tela::ComandosPrefixo(); }
    static auto AchaComandoLeitura(const QString& leitura) { return Tela::AchaComandoLeitura(leitura); }
    static auto AchaComandoPrefixo(const QString& leitura) { return Tela::AchaComandoPrefixo(leitura); }

    // ear tag and badge
    static QString NormalizaBrinco(Tela& t, const QString& leitura) { return t.NormalizaBrinco(leitura); }
    static void ProcessaBrinco(Tela& t, const QString& brinco) { t.ProcessaBrinco(brinco); }
    static void ProcessaCracha(Tela& t, const QString& cracha) { t.ProcessaCracha(cracha); }
    static void LimpaDadosAnimal(Tela& t) { t.LimpaDadosAnimal(); }
    // brincoAnterior is the probe's name for the screen's vDIAOld field, and the reference lets a
    // test preset it.
    static QString& brincoAnterior(Tela& t) { return t.vDIAOld; }

    // disqualification rules and lookups
    static void CarregaValidacaoAnomalias(Tela& t) { t.CarregaValidacaoAnomalias(); }
    // Each of these forwards to the screen routine of the same name with the same arguments and
    // adds no checks of its own.
    static void CarregaFaixasGta(Tela& t) { t.CarregaFaixasGta(); }
    static void AtualizaIdadePorCodigo(Tela& t) { t.AtualizaIdadePorCodigo(); }
    static void AvaliaDesclassificacaoIdade(Tela& t) { t.AvaliaDesclassificacaoIdade(); }
    static void AvaliaDesclassificacaoSexo(Tela& t) { t.AvaliaDesclassificacaoSexo(); }
    static bool SexoExcedeGta(Tela& t, const QString& tipo) { return t.SexoExcedeGta(tipo); }
    static void AvaliaDesclassificacaoRaca(Tela& t) { t.AvaliaDesclassificacaoRaca(); }
    static void CarregaLinhaAbate(Tela& t) { t.CarregaLinhaAbate(); }
    static void CarregaGenerosDaIdade(Tela& t, const core::Variant& idade, const core::Variant& especie) {
        t.CarregaGenerosDaIdade(idade, especie);
    }
    static void CarregaGeneros(Tela& t) { t.CarregaGeneros(); }
    static void LeGeneroSelecionado(Tela& t) { t.LeGeneroSelecionado(); }
    static void CarregaCarimbos(Tela& t, double lote) { t.CarregaCarimbos(lote); }
    static void LeCarimboSelecionado(Tela& t) { t.LeCarimboSelecionado(); }
    static void LeRacaSelecionada(Tela& t) { t.LeRacaSelecionada(); }
    static void LeTipificacaoSelecionada(Tela& t) { t.LeTipificacaoSelecionada(); }
    static void LeQualidadeSelecionada(Tela& t) { t.LeQualidadeSelecionada(); }
    static void AtualizaTipificacao(Tela& t) { t.AtualizaTipificacao(); }
    static void AtualizaQualidade(Tela& t) { t.AtualizaQualidade(); }
    static void MarcaDesclassificacaoCanaleta(Tela& t) { t.MarcaDesclassificacaoCanaleta(); }
    static void DesmarcaMotivos(Tela& t) { t.DesmarcaMotivos(); }
    static void PintaAnomalias(Tela& t) { t.PintaAnomalias(); }
    // The int arguments are passed to the screen routine unchanged.
    static bool ExisteClassificacaoPesagem(Tela& t, int empresa, int especie) {
        return t.ExisteClassificacaoPesagem(empresa, especie);
    }
    static bool SexoConfereGenero(Tela& t, int especie, const QString& sexo) {
        return t.SexoConfereGenero(especie, sexo);
    }
    static bool IdadeCadastrada(Tela& t, const QString& codigo) { return t.IdadeCadastrada(codigo); }
    // Like ChaveLookup, this takes only a combo box, so a test can use it on a QComboBox it builds
    // itself.
    static void DefineChaveLookup(QComboBox* lookup, const core::Variant& chave) {
        Tela::DefineChaveLookup(lookup, chave);
    }
    // These are the screen's own query objects, not copies, so whatever a test reads or changes
    // here is what the screen uses.
    static data::Query& CDS_Genero(Tela& t) { return t.CDS_Genero; }
    static data::Query& CDS_Carimbo(Tela& t) { return t.CDS_Carimbo; }

    // confirmation
    static void btnConfirmaClick(Tela& t) { t.btnConfirmaClick(); }

    // labels
    static void EmiteEtiquetaIdentificacao(Tela& t) { t.EmiteEtiquetaIdentificacao(); }
    static void EmiteEtiquetaCouro(Tela& t) { t.EmiteEtiquetaCouro(); }
    // Forwards to the screen's GravaConfirmacao under another name.
    static void GravaConfirmacaoComEtiquetas(Tela& t) { t.GravaConfirmacao(); }
    // These flags come back by reference so a test can set the label state a routine starts from
    // and check what the routine leaves.
    static bool& segundaVia(Tela& t) { return t.segundaVia; }
    static bool& ultimaEtiqueta(Tela& t) { return t.ultimaEtiqueta; }
    static bool& vImprimiuEtiqueta(Tela& t) { return t.vImprimiuEtiqueta; }
    static bool& vReimprimirEtiquetaIdentificacao(Tela& t) { return t.vReimprimirEtiquetaIdentificacao; }
    static bool& vReimprimirEtiquetaCouro(Tela& t) { return t.vReimprimirEtiquetaCouro; }

    // the statements the screen keeps
    static const data::Query& SequenciasNovas(Tela& t) { return t.Q_SequenciasNovas; }
    // Returns pointers to 38 of the screen's query objects, valid only while t lives. Each call
    // builds a fresh vector. Q_SequenciasNovas is also reachable read-only through
    // SequenciasNovas.
    static std::vector<data::Query*> Consultas(Tela& t) {
        return {&t.CDS_Raca,
                &t.CDS_Tipificacao,
                &t.CDS_Qualidade,
                &t.CDS_Genero,
                &t.CDS_Carimbo,
                &t.Q_MotivoDesclassificacao,
                &t.Q_TestaMetodo,
                &t.Q_SiglaRastreabilidade,
                &t.Q_SequenciaGerada,
                &t.Q_SequenciasNovas,
                &t.Q_ContaSequencias,
                &t.Q_Grf,
                &t.Q_LoteAbateAutomaticoEscala,
                &t.Q_LoteAbate,
                &t.Q_SeqLote,
                &t.Q_SeqGlobal,
                &t.Q_Idade,
                &t.Q_14Digitos,
                &t.Q_SISBOV,
                &t.Q_SISBOVLote,
                &t.Q_VerificaDia,
                &t.Q_RegistroAbate,
                &t.Q_Desclassificacao,
                &t.Q_VerificaDiaCurral,
                &t.Q_VerificaCracha,
                &t.Q_MotivoDesclassifica,
                &t.Q_Gta,
                &t.Q_FaixaAnimaisAbatidos,
                &t.Q_ValidaIdadeGenero,
                &t.Q_LinhaAbate,
                &t.Q_VerificaIdentificadorRFIDLote,
                &t.Q_InsereRegistro,
                &t.Q_AuxiliarUpd,
                &t.Q_Correlacionamento,
                &t.Q_SQL,
                &t.Q_Campos,
                &t.Q_UltimaEtiqueta,
                &t.Q_SegundaVia};
    }
};

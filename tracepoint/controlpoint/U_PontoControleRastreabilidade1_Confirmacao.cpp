// Part of TF_PontoControleRastreabilidade1, the control point screen: the animal's confirmation.

#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"
#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1_Cores.h"
#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1_Regras.h"

#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"
#include "tracepoint/traceservice/UCorrelacionamentoEcoTrace.h"

#include "platform/core/exception.h"
#include "platform/core/first_failure.h"
#include "platform/core/format.h"
#include "platform/data/error.h"
#include "platform/data/user_advice.h"
#include "platform/ui/deferred_paint.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStandardItemModel>

// Confirmation of the animal: the checks, the slaughter record with its
// anomaly history and the correlation in one transaction, then the labels.

using namespace pontocontrole;

namespace {
// The operator's word on a confirmation the database refused: nothing of it was kept.
QString MensagemFalhaGravacao(const QString& tecnica) {
    QString conselho = data::userAdvice(tecnica);
    if (conselho.isEmpty()) conselho = QStringLiteral("Tente de novo; se a falha continuar, chame o suporte.");
    return QStringLiteral("Falha ao gravar a confirmação: nada foi registrado. ") + conselho;
}

// Whether the record is in the file as a new start of the station will read it:
// a session of its own looks, after the failed one is closed.
bool registroNoArquivo(data::Connection& conexao, const core::Variant& idRegistro) {
    try {
        conexao.Reconnect();
        data::Query q(conexao);
        q.SQL = {"SELECT 1 FROM ZELTA_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE"};
        q.ParamByName("ID_REGISTRO_ABATE").SetAsFloat(idRegistro.toDouble());
        q.Open();
        return !q.IsEmpty();
    } catch (const std::exception&) {  // the file cannot be read now: the commit's own failure is the one to tell
        return false;
    }
}

// A commit refused by the disk (a sync that failed) may still be in the file:
// the record found there is confirmed, labels and all; only one that is not
// there is a refusal, with nothing written.
void confirmaCommit(data::Connection& conexao, const core::Variant& idRegistro) {
    try {
        conexao.Commit();
    } catch (const std::exception&) {
        if (!registroNoArquivo(conexao, idRegistro)) throw;
    }
}

// A value bound with the statement's declared type; Null stays NULL.
void liga(data::Query& q, const char* nome, data::FieldType tipo, const core::Variant& valor) {
    data::Param& p = q.ParamByName(nome);
    p.SetDataType(tipo);
    if (valor.isNullOrEmpty())
        p.Clear();
    else
        p.SetValue(valor);
}

}  // namespace

void TF_PontoControleRastreabilidade1::PreparaConfirmacao() {
    for (data::Query* q : {&Q_InsereRegistro, &Q_AuxiliarUpd, &Q_Correlacionamento})
        q->SetConnection(&Global_Library->DBXConnection);

    Q_InsereRegistro.SQL = {
        "begin ",
        "  INSERT /*PRG #8445*/ INTO ZELTA_PEC.REGISTRO_ABATE ",
        "    (ID_REGISTRO_ABATE, DATA_ABATE, CODIGO_EMPRESA, CRACHA, NUMERO_BRINCO, ID_DIA, ",
        "     ID_LOTE_ABATE, SEQUENCIA_ABATE, SEXO, ID_IDADE, IDADE_MESES, ID_RACA, ",
        "     RESULTADO_CLASSIFICACAO, MANUAL, ID_LINHA_ABATE, ID_ESPECIE, ID_RECEBIMENTO_GADO, ",
        "     TAG_RFID, ID_TIPIFICACAO, ID_QUALIDADE) ",
        "  VALUES ",
        "    (:ID_REGISTRO_ABATE, :DATA_ABATE, :CODIGO_EMPRESA, :CRACHA, :NUMERO_BRINCO, :ID_DIA, ",
        "     :ID_LOTE_ABATE, :SEQUENCIA_ABATE, :SEXO, :ID_IDADE, :IDADE_MESES, :ID_RACA, ",
        "     :RESULTADO_CLASSIFICACAO, :MANUAL, :ID_LINHA_ABATE, :ID_ESPECIE, :ID_RECEBIMENTO_GADO, ",
        "     :TAG_RFID, :ID_TIPIFICACAO, :ID_QUALIDADE); ",
        "end;"};

    // One statement on both engines: the row is written only when the record
    // has no row of that motive and point yet, so a motive is never doubled.
    Q_AuxiliarUpd.SQL = {
        "INSERT INTO ZELTA_PEC.HISTORICO_ANOMALIA ",
        "  (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, RESULTADO_CLASSIFICACAO, MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE) ",
        "SELECT ZELTA_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL, :ID_REGISTRO_ABATE, :RESULTADO_CLASSIFICACAO, ",
        "       :MOTIVO_DESCLASSIFICACAO, NVL(:PONTO_CONTROLE, 'CAL' ) ",
        "  FROM DUAL ",
        " WHERE NOT EXISTS (SELECT 1 ",
        "                     FROM ZELTA_PEC.HISTORICO_ANOMALIA H ",
        "                    WHERE H.ID_REGISTRO_ABATE       = :ID_REGISTRO_ABATE ",
        "                      AND H.MOTIVO_DESCLASSIFICACAO = :MOTIVO_DESCLASSIFICACAO ",
        "                      AND H.PONTO_CONTROLE          = NVL(:PONTO_CONTROLE, 'CAL' )) "};

    Q_Correlacionamento.SQL = {
        "SELECT R.DATA_ABATE data_abate, ",
        "       NVL(PR.CNPJ_PROPRIEDADE, E.CPF_CNPJ) st_forn_cpf_cnpj, ",
        "       NVL(PR.INSCRICAO_PRODUTOR, E.RG_INSCRICAO) st_forn_ie, ",
        "       zelta_pec.pkg_nota_fiscal_produtor.CONCATENA_NOTA_PRODUTOR(OC.ID_ORDEM_COMPRA_GADO) forn_nfs, ",
        "       lote.id_ordem_compra_gado||'-'||lote.sequencia nr_lote_abate, ",
        "       R.SEQUENCIA_ABATE nr_sequencial, ",
        "       (SELECT MIN(R2.SEQUENCIA_ABATE) ",
        "          FROM ZELTA_PEC.REGISTRO_ABATE R2 ",
        "         WHERE R2.ID_LOTE_ABATE = :id_lote_abate_1) + ",
        "       (SELECT NVL(SUM(C.QUANTIDADE), 0) ",
        "          FROM ZELTA_PEC.LOTE_ABATE_CURRAL C ",
        "         WHERE C.ID_LOTE_ABATE = :id_lote_abate_2) - 1 nr_sequencial_final, ",
        "       lote.sequencia id_escala_abate, ",
        "       R.ID_REGISTRO_ABATE id_registro_abate ",
        "  FROM ZELTA_PEC.REGISTRO_ABATE R ",
        "  JOIN ZELTA_PEC.LOTE_ABATE lote ON lote.ID_LOTE_ABATE = R.ID_LOTE_ABATE ",
        "  JOIN ZELTA_PEC.ESPECIE_GADO EG ON EG.ID_ESPECIE_GADO = R.ID_ESPECIE ",
        "  JOIN ZELTA_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = lote.ID_ORDEM_COMPRA_GADO ",
        "  JOIN ZELTA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = OC.ID_PROPRIEDADE_RURAL ",
        "  JOIN ZELTA_VEN.ENTIDADE E ON E.ID_ENTIDADE = OC.ID_ENTIDADE_PROPRIETARIO ",
        " WHERE R.ID_LOTE_ABATE = :id_lote_abate_1 ",
        "   AND R.ID_REGISTRO_ABATE = :id_registro_abate "};
}

void TF_PontoControleRastreabilidade1::RecusaConfirmacao(const QString& mensagem, const QColor& cor, TAtalho estado) {
    MostraMensagem(mensagem, cor);
    operacaoTela.atalhoAcionado = estado;
    DestacaAtalho();
}

// The first check of the table that fails refuses; false when all pass.
bool TF_PontoControleRastreabilidade1::CampoFaltandoParaConfirmar() {
    const QColor branco(Qt::white), vermelho(Qt::red);
    const bool pontoCracha = core::isOne(Parametros.pontoLeituraCracha);
    const bool genero = core::isOne(Parametros.informa_genero_primeiro_ponto);

    if (!operacaoTela.leuBrinco || RegistroAbate.numeroBrinco.toString().trimmed().size() < 2) {
        RecusaConfirmacao(QStringLiteral("Informe o BRINCO para poder CONFIRMAR!"), branco, atalhoBrinco);
        return true;
    }
    if (pontoCracha && Parametros.metodoIdentificaAnimalAbate.toString() == QLatin1String("C")) {
        const QString cracha = RegistroAbate.numeroCracha.toString();
        if (!(operacaoTela.leuCracha && cracha != QLatin1String("?") && !cracha.isEmpty())) {
            RecusaConfirmacao(QStringLiteral("Informe o CRACHÁ para poder CONFIRMAR!"), branco, atalhoCracha);
            return true;
        }
    }
    if (pontoCracha && RegistroAbate.sexo.value.toString().trimmed().isEmpty()) {
        RecusaConfirmacao(QStringLiteral("Informe o SEXO para poder CONFIRMAR!"), branco, atalhoSexo);
        return true;
    }
    if (pontoCracha && RegistroAbate.idade.idFaixa.isNullOrEmpty()) {
        const QString codigo = edtIdade->text().trimmed();
        QString mensagem = lblMensagem->text();
        if (codigo.isEmpty())
            mensagem = QStringLiteral("Informe a IDADE para poder CONFIRMAR!");
        else if (!IdadeCadastrada(codigo))
            mensagem = QStringLiteral("IDADE informada não cadastrada!!");
        RecusaConfirmacao(mensagem, branco, atalhoIdade);
        return true;
    }
    if (core::isOne(Parametros.obriga_raca_primeiro_ponto) && RegistroAbate.raca.idRaca.isNullOrEmpty()) {
        RecusaConfirmacao(QStringLiteral("Informe a RAÇA para poder CONFIRMAR!"), branco, atalhoRaca);
        return true;
    }
    if (genero && RegistroAbate.especie.idEspecieGado.isNullOrEmpty()) {
        RecusaConfirmacao(QStringLiteral("Informe o GÊNERO para poder CONFIRMAR!"), branco, atalhoGenero);
        return true;
    }
    if (genero && !ExisteClassificacaoPesagem(Parametros.defaultCompany.toInt(),
                                              RegistroAbate.especie.idEspecieGado.toInt())) {
        RecusaConfirmacao(QStringLiteral("Não existe Classificação Pesagem para o Gênero Selecionado!"), vermelho,
                          atalhoGenero);
        return true;
    }
    if (genero &&
        !SexoConfereGenero(RegistroAbate.especie.idEspecieGado.toInt(), RegistroAbate.sexo.value.toString())) {
        RecusaConfirmacao(QStringLiteral("Sexo informado difere do Sexo do Gênero Selecionado!"), vermelho, atalhoSexo);
        return true;
    }
    if (core::isOne(Parametros.informar_veiculo_ponto1) && RegistroAbate.id_recebimento_gado.isNullOrEmpty()) {
        RecusaConfirmacao(QStringLiteral("Informe o CARIMBO para poder CONFIRMAR!"), vermelho, atalhoCarimbo);
        return true;
    }
    return false;
}

// A label that failed after the commit leaves the screen on the animal; its
// record stays unless the identification label deleted it again. A second
// confirmation of that animal would write a second record (an animal without a
// DIA passes the duplicate check), so it is refused while the record exists.
bool TF_PontoControleRastreabilidade1::AnimalJaConfirmado() {
    if (vRegistroConfirmado.isNullOrEmpty() || RegistroAbate.idRegistroAbate.isNullOrEmpty() ||
        !vRegistroConfirmado.equals(RegistroAbate.idRegistroAbate))
        return false;
    data::Query q(Global_Library->DBXConnection);
    q.SQL = {"SELECT R.SEQUENCIA_ABATE FROM ZELTA_PEC.REGISTRO_ABATE R WHERE R.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE"};
    q.ParamByName("ID_REGISTRO_ABATE").SetAsFloat(RegistroAbate.idRegistroAbate.toDouble());
    q.Open();
    if (q.IsEmpty()) {
        vRegistroConfirmado = core::Variant::Null();
        return false;
    }
    RecusaConfirmacao(QStringLiteral("Animal já CONFIRMADO na sequência ") +
                          SequenciaComTresDigitos(q.FieldByName("SEQUENCIA_ABATE").AsString()) +
                          QStringLiteral("! Reimprima pela Ultima Etiqueta."),
                      Qt::red, atalhoBrinco);
    return true;
}

// Zero-padded to three digits and never cut: a day's sequences pass 999.
QString TF_PontoControleRastreabilidade1::SequenciaComTresDigitos(const QString& sequencia) {
    return sequencia.rightJustified(3, QLatin1Char('0'));
}

void TF_PontoControleRastreabilidade1::InsereRegistroAbate() {
    if (RegistroAbate.sequenciaAbate.isNullOrEmpty() || RegistroAbate.sequenciaAbate.toDouble() == 0)
        CalculaSequenciaAbate();

    using data::FieldType;
    data::Query& q = Q_InsereRegistro;
    core::Variant cracha = RegistroAbate.numeroCracha;
    if (Parametros.metodoIdentificaAnimalAbate.toString() == QLatin1String("E") &&
        core::isOne(Parametros.pontoLeituraCracha))
        cracha = core::formatFloat(QStringLiteral("##########################0000"),
                                   RegistroAbate.sequenciaAbate.isNullOrEmpty() ? 0.0
                                                                                : RegistroAbate.sequenciaAbate.toDouble());

    liga(q, "ID_REGISTRO_ABATE", FieldType::Float, RegistroAbate.idRegistroAbate);
    q.ParamByName("DATA_ABATE").SetAsDate(DataAbate());
    liga(q, "CODIGO_EMPRESA", FieldType::Float, Parametros.defaultCompany);
    liga(q, "CRACHA", FieldType::String, cracha);
    liga(q, "NUMERO_BRINCO", FieldType::String, RegistroAbate.numeroBrinco);
    liga(q, "ID_DIA", FieldType::Int32, RegistroAbate.DIA.idDIA);
    liga(q, "ID_LOTE_ABATE", FieldType::Float, RegistroAbate.idLoteAbate);
    liga(q, "SEQUENCIA_ABATE", FieldType::Float, RegistroAbate.sequenciaAbate);
    liga(q, "SEXO", FieldType::String, RegistroAbate.sexo.value);
    liga(q, "ID_IDADE", FieldType::Float, RegistroAbate.idade.idFaixa);
    liga(q, "IDADE_MESES", FieldType::Int32, RegistroAbate.idade.meses);
    liga(q, "ID_RACA", FieldType::Int32, RegistroAbate.raca.idRaca);
    liga(q, "RESULTADO_CLASSIFICACAO", FieldType::String, RegistroAbate.resultadoClassificacao);
    liga(q, "MANUAL", FieldType::Int32, core::Variant(operacaoTela.brincoManual));
    liga(q, "ID_LINHA_ABATE", FieldType::Float, RegistroAbate.idLinhaAbate);
    liga(q, "ID_ESPECIE", FieldType::Float, RegistroAbate.especie.idEspecieGado);
    liga(q, "ID_RECEBIMENTO_GADO", FieldType::Float, RegistroAbate.id_recebimento_gado);
    liga(q, "TAG_RFID", FieldType::String, RegistroAbate.tagRFID);
    liga(q, "ID_TIPIFICACAO", FieldType::Float, RegistroAbate.Tipificacao.idTipificacao);
    liga(q, "ID_QUALIDADE", FieldType::Float, RegistroAbate.Qualidade.idQualidade);
    q.ExecSQL();
}

void TF_PontoControleRastreabilidade1::GravaHistoricoAnomalia(const core::Variant& resultado, const QString& motivo,
                                                              const QString& ponto) {
    data::Query& q = Q_AuxiliarUpd;
    liga(q, "ID_REGISTRO_ABATE", data::FieldType::Float, RegistroAbate.idRegistroAbate);
    liga(q, "RESULTADO_CLASSIFICACAO", data::FieldType::String, resultado);
    liga(q, "MOTIVO_DESCLASSIFICACAO", data::FieldType::String, core::Variant(motivo));
    liga(q, "PONTO_CONTROLE", data::FieldType::String, core::Variant(ponto));
    q.ExecSQL();
}

// DESCLASSIFICA of the lot's destination for a motive; Null when the
// destination has no row for it.
core::Variant TF_PontoControleRastreabilidade1::DesclassificaDoDestino(const QString& siglaMotivo) {
    Q_MotivoDesclassifica.Close();
    Q_MotivoDesclassifica.ParamByName("sigla_destino").SetAsString(RegistroAbate.destino.siglaDestinoAbate.toString());
    Q_MotivoDesclassifica.ParamByName("sigla_motivo").SetAsString(siglaMotivo);
    Q_MotivoDesclassifica.Open();
    if (Q_MotivoDesclassifica.IsEmpty()) return core::Variant::Null();
    core::Variant v = Q_MotivoDesclassifica.FieldByName("DESCLASSIFICA").Value();
    return v.isNullOrEmpty() ? core::Variant(0) : v;
}

void TF_PontoControleRastreabilidade1::InsereHistoricoAnomalias() {
    const TAnomalia& a = RegistroAbate.anomalias;
    const QString brinco = RegistroAbate.numeroBrinco.toString();
    const bool sigla = EhSigla(brinco);
    const core::Variant resultado = RegistroAbate.resultadoClassificacao;
    const QString cal = QStringLiteral("CAL");

    if (contaAnomalia(a.DIA) && !sigla) GravaHistoricoAnomalia(resultado, a.DIA.siglaMotivo, cal);
    const QString& sb = SiglaRastreabilidade.SB;
    const bool brincoSB = (!sb.isEmpty() && brinco == sb) ||
                          (!SiglaRastreabilidade.SB_EX.isEmpty() && brinco == SiglaRastreabilidade.SB_EX);
    if (a.DIA.desclassificado && brincoSB && RegistroAbate.Gta.qtdDIAGTA > 0 &&
        core::isOne(DesclassificaDoDestino(sb)))
        GravaHistoricoAnomalia(QStringLiteral("NE"), sb, cal);
    if (contaAnomalia(a.sexo) && !sigla) GravaHistoricoAnomalia(resultado, QStringLiteral("S#D.I.A."), cal);
    if (contaAnomalia(a.sexoRecebimento)) GravaHistoricoAnomalia(resultado, QStringLiteral("S#RECEB"), cal);
    if (contaAnomalia(a.idade) && !sigla) GravaHistoricoAnomalia(resultado, QStringLiteral("I#D.I.A."), cal);
    if (contaAnomalia(a.cronologia)) GravaHistoricoAnomalia(resultado, a.cronologia.siglaMotivo, cal);
    if (contaAnomalia(a.raca) && !sigla) GravaHistoricoAnomalia(resultado, QStringLiteral("R#D.I.A."), cal);

    if (a.desclassificadoCanaleta) {
        const auto* motivos = static_cast<const QStandardItemModel*>(dblkDesclassificacao->model());
        for (int i = 0; i < motivos->rowCount(); ++i) {
            const QStandardItem* item = motivos->item(i);
            if (!item || item->checkState() != Qt::Checked) continue;
            const core::Variant desclassifica = DesclassificaDoDestino(item->text());
            if (desclassifica.isNull()) continue;
            GravaHistoricoAnomalia(core::isOne(desclassifica) ? QStringLiteral("NE") : QStringLiteral("EX"),
                                   item->text(), cal);
        }
    }

    if (a.desclassificadoPreAbate && a.validarPreAbate && !sigla)
        for (const TAnomaliaItem& item : a.preAbate)
            if (core::isOne(DesclassificaDoDestino(item.siglaMotivo)))
                GravaHistoricoAnomalia(core::Variant(item.resultadoClassificacao), item.siglaMotivo,
                                       QStringLiteral("CUR"));
}

void TF_PontoControleRastreabilidade1::EnviaCorrelacionamentoEcoTrace() {
    EnviaCorrelacionamentoRegistroAbate(Global_Library->DBXConnection, Q_Correlacionamento, Parametros.defaultCompany,
                                        RegistroAbate.idLoteAbate, RegistroAbate.idRegistroAbate);
}

void TF_PontoControleRastreabilidade1::btnConfirmaClick() {
    // the screen goes on to the next animal in steps, letting messages run on
    // the way: it paints once, as the confirmation leaves it
    const ui::DeferredPaint umaPintura(this);
    if (RegistroAbate.numeroBrinco.toString().isEmpty()) RegistroAbate.numeroBrinco = core::Variant(edtBrinco->text());
    vDIAOld = RegistroAbate.numeroBrinco.toString();

    if (AvisaSessaoPerdida()) return;
    try {
        ConfirmaAnimal();  // a refusal leaves the screen on the animal, at the field named
    } catch (const data::SessionLostError&) {
        // lost by this confirmation's commit, which the main line tells already
    }

    if (Parametros.tipo_leitor.toString() == QLatin1String("L")) {
        operacaoTela.atalhoAcionado = atalhoBrinco;
        AcionaAtalhoMantendoCorMensagem();
    }
}

bool TF_PontoControleRastreabilidade1::AvisaSessaoPerdida() {
    const QString motivo = Global_Library->DBXConnection.LostReason();
    if (motivo.isEmpty()) return false;
    const QString conselho = data::userAdvice(motivo);
    MostraMensagem(conselho.isEmpty() ? motivo : conselho, Qt::red);
    MostraFalhaTecnica(motivo);
    return true;
}

// Steps from the RFID check to the labels; false when a check refused.
bool TF_PontoControleRastreabilidade1::ConfirmaAnimal() {
    if (!ValidaTagRFID()) {
        DestacaAtalho();
        return false;
    }
    if (AnimalJaConfirmado()) return false;
    if (!operacaoTela.selecionouLoteAbate) {
        RecusaConfirmacao(QStringLiteral("Selecione o LOTE para poder CONFIRMAR!"), Qt::white, atalhoLote);
        return false;
    }
    if (CampoFaltandoParaConfirmar()) return false;

    operacaoTela.leuBrinco = true;
    // the generated sequences are shown again after every attempt, failed or not
    core::FirstFailure falha;
    falha.run([this] { GravaConfirmacao(); });
    falha.run([this] { AcrescentaSequenciasGeradas(); });
    falha.rethrow();
    return true;
}

void TF_PontoControleRastreabilidade1::GravaConfirmacao() {
    if (modoAutomatico(Parametros))
        AvaliaDesclassificacaoIdade();
    else
        AtualizaIdadePorCodigo();

    data::Connection& conexao = Global_Library->DBXConnection;
    if (conexao.InTransaction()) conexao.Rollback();
    // a step that refuses writes its own main message; emptied here, so a failure that wrote none shows
    const QString mensagemAnterior = lblMensagem->text();
    MostraMensagem(QString());
    bool gravou = false;
    try {
        // inside: a database kept busy by other stations is told on the screen like any failure
        conexao.StartTransaction();
        GravaRegistroConfirmado();
        confirmaCommit(conexao, RegistroAbate.idRegistroAbate);
        gravou = true;
        vRegistroConfirmado = RegistroAbate.idRegistroAbate;
        ConcluiConfirmacao();
    } catch (const std::exception& e) {
        // swallowed: a confirmation that failed is told on the screen and the animal stays on it for another try
        if (conexao.InTransaction()) conexao.Rollback();
        const QString tecnica = core::exceptionText(e);
        if (lblMensagem->text().isEmpty()) {
            if (gravou)
                MostraMensagem(mensagemAnterior);
            else
                MostraMensagem(MensagemFalhaGravacao(tecnica), Qt::red);
        }
        pintaFonte(lblMensagemTecnica, Qt::white);
        QFont fonte = lblMensagemTecnica->font();
        fonte.setPointSize(11);
        lblMensagemTecnica->setFont(fonte);
        MostraFalhaTecnica(tecnica);
    }
}

// The writes of the confirmation, all inside its transaction.
void TF_PontoControleRastreabilidade1::GravaRegistroConfirmado() {
    RecusaDiaDuplicado();

    RegistroAbate.idRegistroAbate = core::Variant(ProximoValorSequence(QStringLiteral("ZELTA_PEC.SQ_REGISTRO_ABATE")));
    CalculaSequenciaAbate();
    RegistroAbate.resultadoClassificacao = core::Variant(
        resultadoClassificacao(RegistroAbate.numeroBrinco.toString(), SiglaRastreabilidade, RegistroAbate.anomalias));

    InsereRegistroAbate();
    InsereHistoricoAnomalias();
    CorrelacionaRegistroConfirmado();
}

// A DIA already slaughtered on the date refuses the animal with the sequence it got.
void TF_PontoControleRastreabilidade1::RecusaDiaDuplicado() {
    if (RegistroAbate.DIA.idDIA.isNullOrEmpty()) return;
    data::Query duplicado(Global_Library->DBXConnection);
    duplicado.SQL = {
        " SELECT R.ID_REGISTRO_ABATE, R.SEQUENCIA_ABATE ",
        "    FROM ZELTA_PEC.REGISTRO_ABATE R ",
        "   WHERE R.DATA_ABATE = :DATA_ABATE ",
        "     AND R.ID_DIA     = :ID_DIA ",
    };
    duplicado.ParamByName("DATA_ABATE").SetAsDate(DataAbate());
    duplicado.ParamByName("ID_DIA").SetAsInteger(RegistroAbate.DIA.idDIA.toInt64());
    duplicado.Open();
    if (duplicado.IsEmpty()) return;
    MostraMensagem(QStringLiteral("Atenção! Brinco já registrado na sequência ") +
                   SequenciaComTresDigitos(duplicado.FieldByName("SEQUENCIA_ABATE").AsString()));
    operacaoTela.atalhoAcionado = atalhoBrinco;
    DestacaAtalho();
    throw core::Exception(QStringLiteral(" "));
}

// Only a company with the integration row correlates; a failed correlation is
// told in red on the confirm field and goes on to cancel the transaction.
void TF_PontoControleRastreabilidade1::CorrelacionaRegistroConfirmado() {
    if (!Q_TestaMetodo.Active()) Q_TestaMetodo.Open();
    Q_TestaMetodo.Last();
    if (Q_TestaMetodo.RecordCount() <= 0) return;
    auto avisaFalha = qScopeGuard([this] {
        MostraMensagem(QStringLiteral("Falha na Integração Ecotrace - Correlacionamento"), Qt::red);
        operacaoTela.atalhoAcionado = atalhoConfirma;
        DestacaAtalho();
    });
    EnviaCorrelacionamentoEcoTrace();
    avisaFalha.dismiss();
}

// After the commit: the labels, then the screen moves on to the next animal.
void TF_PontoControleRastreabilidade1::ConcluiConfirmacao() {
    if (Parametros.metodoIdentificaAnimalAbate.toString() == QLatin1String("E")) EmiteEtiquetaIdentificacao();
    EmiteEtiquetaCouro();

    operacaoTela.atalhoAcionado = atalhoProximoAnimal;
    AcionaAtalho();
    LimpaIdentificadorRFID();
    MostraMensagem(QStringLiteral("CONFIRMADO!"));
}

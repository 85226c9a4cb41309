// Part of TF_PontoControleRastreabilidade1, the control point screen: reader input, command barcodes and RFID.

#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"
#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1_Cores.h"
#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1_Regras.h"

#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include "platform/core/exception.h"
#include "platform/core/first_failure.h"
#include "platform/core/format.h"
#include "platform/ui/deferred_paint.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>

#include <optional>

// Reader input, command barcodes and RFID: every reading of the serial
// reader, the keyboard-wedge reader and the manual barcode box ends in
// InterpretaLeitura; RFID tags take their own path.

using namespace pontocontrole;

namespace {

QString rfidJaLido() {
    return QStringLiteral("O Identificador RFID já foi lido neste lote!");
}

// A command's value: the rest of the reading, trimmed, read as the workstation
// reads a number: its decimal separator and no digit grouping, so "0.2" is no
// number at all rather than a 2.
std::optional<double> numero(const QString& resto) {
    const QString valor = core::trim(resto);
    if (valor.contains(core::formatSettings().thousandSeparator)) return std::nullopt;
    return core::tryStrToFloat(valor);
}

}  // namespace

// Positions a lookup's list on the row whose column holds the value and makes
// that row's key the lookup's key. A closed list, or no such row, changes nothing.
void TF_PontoControleRastreabilidade1::PosicionaLookup(QComboBox* lookup, data::Query& lista, const char* coluna,
                                                       double valor, const char* chave) {
    if (!lista.Active() || !lista.Locate(QString::fromLatin1(coluna), core::Variant(valor))) return;
    DefineChaveLookup(lookup, lista.FieldByName(chave).Value());
}

void TF_PontoControleRastreabilidade1::LigaLeituras() {
    OnKeyPress = [this](QChar& key) { FormKeyPress(key); };
    Q_VerificaIdentificadorRFIDLote.SetConnection(&Global_Library->DBXConnection);
    Q_VerificaIdentificadorRFIDLote.Name = QStringLiteral("Q_VerificaIdentificadorRFIDLote");
    Q_VerificaIdentificadorRFIDLote.SQL = {"SELECT R.ID_LOTE_ABATE ",
                                           "  FROM ZELTA_PEC.REGISTRO_ABATE R ",
                                           " WHERE R.ID_LOTE_ABATE = :LOTE ",
                                           "   AND R.TAG_RFID = :TAG_RFID "};
}

// ---------------------------------------------------------------------------
// Sources

void TF_PontoControleRastreabilidade1::ComDataPacketPacket(const QString& str) {
    ui::Guard([&] {
        if (operacaoTela.atalhoAcionado == atalhoBrinco) operacaoTela.brincoManual = 0;
        InterpretaLeitura(str);
    });
}

void TF_PontoControleRastreabilidade1::ComDataPacketRFIDPacket(const QString& str) {
    ui::Guard([&] { ProcessaLeituraRFID(str); });
}

// The wedge reader types "X", the code and Enter; key preview hands us the keys
// while no field has the focus.
void TF_PontoControleRastreabilidade1::FormKeyPress(QChar& Key) {
    TCF_Global_Form7::FormKeyPress(Key);
    const QChar enter(13);
    if ((Key == QLatin1Char('x') || Key == QLatin1Char('X')) &&
        !vCodigoBarraUSB.startsWith(QLatin1Char('X'), Qt::CaseInsensitive)) {
        vCodigoBarraUSB = Key;
        Key = QChar(0);
    } else if (!vCodigoBarraUSB.isEmpty() && !Key.isNull() && Key != enter) {
        vCodigoBarraUSB += Key;
        Key = QChar(0);
    } else if (!vCodigoBarraUSB.isEmpty()) {
        Key = QChar(0);
        EntregaCapturaUSB();
    }
}

// An open capture takes its Enter at key-down: the focused button would
// otherwise take it first, confirming the animal with the code still held.
bool TF_PontoControleRastreabilidade1::CapturaUSBTomaEnter(int& Key) {
    if (Key != ui::VK_RETURN || vCodigoBarraUSB.isEmpty()) return false;
    Key = 0;
    EntregaCapturaUSB();
    return true;
}

void TF_PontoControleRastreabilidade1::EntregaCapturaUSB() {
    const QString leitura = vCodigoBarraUSB.mid(1).toUpper();
    // emptied first: keys that arrive while the reading runs start a new capture
    vCodigoBarraUSB.clear();
    InterpretaLeitura(leitura);
}

// ---------------------------------------------------------------------------
// Interpretation

void TF_PontoControleRastreabilidade1::InterpretaLeitura(const QString& leitura) {
    // the pending messages the reading lets run still run, readings of the other
    // port among them, but the screen paints once, as the reading leaves it
    const ui::DeferredPaint umaPintura(this);
    // each reading starts from the prompt colour, so a message that keeps the
    // colour it finds does not inherit an earlier reading's red
    MostraMensagem({}, Qt::white);
    lblMensagemTecnica->setText(QString());  // unlike clear(), an empty line is not painted again
    if (AvisaSessaoPerdida()) return;
    const QString l = core::trim(leitura);

    // the message the reading left keeps the colour its rule gave it: a
    // refusal in red must not turn white as the fields are disabled
    auto atualizaTela = [this] {
        const QPalette corMensagem = lblMensagem->palette();
        DesabilitaCampos();
        lblMensagem->setPalette(corMensagem);
        PintaAnomalias();
        AtualizaBotaoConfirma();
    };
    // the screen is refreshed also when the reading was abandoned or failed, so
    // the operator sees where it stands; the reading's own failure is the one
    // that reaches the caller
    core::FirstFailure falhas;
    falhas.run([&] {
        if (!InterpretaComando(l)) LeBrincoOuCracha(l);
    });
    falhas.run(atualizaTela);
    falhas.rethrow();
}

// clang-format off
auto TF_PontoControleRastreabilidade1::ComandosLeitura() -> std::span<const TComandoLeitura> {
    // "F10" and "F12" are no commands: they are read as ear tags
    static constexpr TComandoLeitura comandos[] = {
        // reading  field state
        {"900000",  atalhoConfirma},
        {"F11",     atalhoQualidade},
        {"F1",      atalhoTipificacao},
        {"F2",      atalhoBrinco},
        {"F3",      atalhoLote},
        {"F4",      atalhoCracha},
        {"F5",      atalhoSexo},
        {"F6",      atalhoIdade},
        {"F7",      atalhoRaca},
        {"F8",      atalhoDesclassificacao},
        {"F9",      atalhoGenero},
    };
    return comandos;
}

auto TF_PontoControleRastreabilidade1::ComandosPrefixo() -> std::span<const TComandoPrefixo> {
    using T = TF_PontoControleRastreabilidade1;
    static constexpr TComandoPrefixo comandos[] = {
        // prefix  unless    first                field state             then, with the rest of the reading
        {"S",      "SB",     nullptr,             atalhoSexo,             &T::ComandoSexo},
        {"I",      nullptr,  nullptr,             atalhoIdade,            &T::ComandoIdade},
        {"R",      nullptr,  nullptr,             atalhoRaca,             &T::ComandoRaca},
        {"T",      nullptr,  nullptr,             atalhoTipificacao,      &T::ComandoTipificacao},
        {"Q",      nullptr,  nullptr,             atalhoQualidade,        &T::ComandoQualidade},
        {"G",      nullptr,  &T::CarregaGeneros,  atalhoGenero,           &T::ComandoGenero},
        {"DM",     nullptr,  nullptr,             atalhoDesclassificacao, &T::ComandoMotivo},
        {"BC",     nullptr,  nullptr,             atalhoBrinco,           &T::LeBrinco},
    };
    return comandos;
}
// clang-format on

auto TF_PontoControleRastreabilidade1::AchaComandoLeitura(const QString& leitura) -> const TComandoLeitura* {
    for (const TComandoLeitura& c : ComandosLeitura())
        if (leitura == QLatin1String(c.leitura)) return &c;
    return nullptr;
}

// The first row whose prefix begins the reading wins.
auto TF_PontoControleRastreabilidade1::AchaComandoPrefixo(const QString& leitura) -> const TComandoPrefixo* {
    for (const TComandoPrefixo& c : ComandosPrefixo())
        if (leitura.startsWith(QLatin1String(c.prefixo)) && !(c.exceto && leitura.startsWith(QLatin1String(c.exceto))))
            return &c;
    return nullptr;
}

// Whole readings first, then prefixes; false when the reading is no command.
bool TF_PontoControleRastreabilidade1::InterpretaComando(const QString& leitura) {
    if (const TComandoLeitura* c = AchaComandoLeitura(leitura)) {
        operacaoTela.atalhoAcionado = c->estado;
        AcionaAtalho();
        return true;
    }
    const TComandoPrefixo* c = AchaComandoPrefixo(leitura);
    if (!c) return false;
    if (c->antes) (this->*c->antes)();
    operacaoTela.atalhoAcionado = c->estado;
    AcionaAtalho();
    (this->*c->depois)(leitura.mid(int(qstrlen(c->prefixo))));
    return true;
}

void TF_PontoControleRastreabilidade1::ComandoSexo(const QString& resto) {
    if (const auto n = numero(resto)) {
        if (*n == 1)
            edtSexo->setText(QStringLiteral("M"));
        else if (*n == 2)
            edtSexo->setText(QStringLiteral("F"));
    }
    AvaliaDesclassificacaoSexo();
}

void TF_PontoControleRastreabilidade1::ComandoIdade(const QString& resto) {
    if (const auto n = numero(resto)) edtIdade->setText(core::floatToStr(*n));
    AvaliaDesclassificacaoIdade();
}

void TF_PontoControleRastreabilidade1::ComandoRaca(const QString& resto) {
    if (const auto n = numero(resto)) PosicionaLookup(dblkRaca, CDS_Raca, "CODIGO_RACA", *n, "ID_RACA");
    AvaliaDesclassificacaoRaca();
}

void TF_PontoControleRastreabilidade1::ComandoTipificacao(const QString& resto) {
    if (const auto n = numero(resto))
        PosicionaLookup(DBLkTipificacao, CDS_Tipificacao, "ID_TIPIFICACAO_CARCACA", *n, "ID_TIPIFICACAO_CARCACA");
    AtualizaTipificacao();
}

void TF_PontoControleRastreabilidade1::ComandoQualidade(const QString& resto) {
    if (const auto n = numero(resto))
        PosicionaLookup(DBLkQualidade, CDS_Qualidade, "ID_QUALIDADE_CARCACA", *n, "ID_QUALIDADE_CARCACA");
    AtualizaQualidade();
}

void TF_PontoControleRastreabilidade1::ComandoGenero(const QString& resto) {
    if (const auto n = numero(resto)) PosicionaLookup(DBLkGenero, CDS_Genero, "ID_ESPECIE_GADO", *n, "ID_ESPECIE_GADO");
    LeGeneroSelecionado();
}

void TF_PontoControleRastreabilidade1::ComandoMotivo(const QString& resto) {
    MarcaMotivoLido(core::trim(resto));
    MarcaDesclassificacaoCanaleta();
}

// A reading that is no command: the ear tag, or the badge, the field awaits.
void TF_PontoControleRastreabilidade1::LeBrincoOuCracha(const QString& leitura) {
    const QString brinco = NormalizaBrinco(leitura);
    if (core::trim(brinco).isEmpty()) return;
    if (operacaoTela.atalhoAcionado == atalhoBrinco) {
        LeBrinco(brinco);
    } else if (operacaoTela.atalhoAcionado == atalhoCracha) {
        edtCracha->setText(brinco);
        ProcessaCracha(brinco);
        if (operacaoTela.leuCracha) operacaoTela.atalhoAcionado = atalhoSexo;
    }
}

// The ear tag as it stands; an accepted one moves on to the badge or the sex
// field when the station reads badges.
void TF_PontoControleRastreabilidade1::LeBrinco(const QString& brinco) {
    edtBrinco->setText(brinco);
    ProcessaBrinco(brinco);
    if (operacaoTela.leuBrinco && core::isOne(Parametros.pontoLeituraCracha))
        operacaoTela.atalhoAcionado =
            (Parametros.metodoIdentificaAnimalAbate.toString() != QLatin1String("C") || operacaoTela.leuCracha)
                ? atalhoSexo
                : atalhoCracha;
}

// The motive the "DM" barcode names ends as the only ticked item of the list,
// whatever the list held after the F8 activation; one not in the table ticks nothing.
void TF_PontoControleRastreabilidade1::MarcaMotivoLido(const QString& sigla) {
    auto* motivos = static_cast<QStandardItemModel*>(dblkDesclassificacao->model());
    if (motivos->rowCount() > 8) {
        dblkDesclassificacao->setUpdatesEnabled(false);
        motivos->clear();
        dblkDesclassificacao->setUpdatesEnabled(true);
    }
    bool existe = false;
    if (Q_MotivoDesclassificacao.Active())
        for (Q_MotivoDesclassificacao.First(); !Q_MotivoDesclassificacao.Eof(); Q_MotivoDesclassificacao.Next())
            if (Q_MotivoDesclassificacao.FieldByName("SIGLA").AsString() == sigla) {
                existe = true;
                break;
            }
    if (!existe) return;
    QStandardItem* lido = nullptr;
    for (int i = 0; i < motivos->rowCount(); ++i)
        if (motivos->item(i)->text() == sigla) lido = motivos->item(i);
    if (!lido) {
        lido = new QStandardItem(sigla);
        lido->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        motivos->appendRow(lido);
    }
    for (int i = 0; i < motivos->rowCount(); ++i)
        motivos->item(i)->setData(motivos->item(i) == lido ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

// A typed ear tag is digits or a sigla; a badge anything but empty or "?".
void TF_PontoControleRastreabilidade1::ValidaDigitacao() {
    if (operacaoTela.atalhoAcionado == atalhoBrinco) {
        const QString t = core::trim(edtBrinco->text());
        const bool sigla = EhSigla(t);
        if (t.isEmpty() || t == QLatin1String("?") || (ContemNaoNumerico(t) && !sigla)) {
            operacaoTela.atalhoAcionado = atalhoBrinco;
            MostraMensagem(QStringLiteral("NÚMERO DO BRINCO INVÁLIDO!"), Qt::white);
            return;
        }
        InterpretaLeitura(edtBrinco->text());
    } else if (operacaoTela.atalhoAcionado == atalhoCracha) {
        const QString t = core::trim(edtCracha->text());
        if (t.isEmpty() || t == QLatin1String("?")) {
            operacaoTela.atalhoAcionado = atalhoCracha;
            MostraMensagem(QStringLiteral("NÚMERO DO CRACHÁ INVÁLIDO!"), Qt::white);
            return;
        }
        InterpretaLeitura(edtCracha->text());
    }
}

// ---------------------------------------------------------------------------
// RFID

void TF_PontoControleRastreabilidade1::ProcessaLeituraRFID(const QString& str) {
    if (AvisaSessaoPerdida()) return;
    if (operacaoTela.atalhoAcionado == atalhoBrinco) {
        // the ear-tag field is armed again: an RFID reading does not leave it
        KeyPreview = true;
        operacaoTela.atalhoAcionado = atalhoBrinco;
        AcionaAtalho();
    }
    edtIdentificadorRFID->setText(NormalizaTagRFID(str));
    RegistroAbate.tagRFID = edtIdentificadorRFID->text();
    ValidaTagRFID();
}

// A long reader line carries the tag at characters 8 to 22.
QString TF_PontoControleRastreabilidade1::NormalizaTagRFID(const QString& texto) {
    return tagRFIDDaLeitura(texto);
}

bool TF_PontoControleRastreabilidade1::ValidaTagRFID() {
    operacaoTela.erroLeituraRFID = false;
    pintaFundoEFonte(edtIdentificadorRFID, corBtnFace, Qt::blue);
    pintaFundoEFonte(pnlEdtIdentificadorRFID, corBtnFace, Qt::blue);
    bool aceito = true;
    if (parametroPeriferico.AtivaLeitor2 == 1) {
        Q_VerificaIdentificadorRFIDLote.Close();
        Q_VerificaIdentificadorRFIDLote.ParamByName("LOTE").SetValue(RegistroAbate.idLoteAbate);
        Q_VerificaIdentificadorRFIDLote.ParamByName("TAG_RFID").SetValue(RegistroAbate.tagRFID);
        Q_VerificaIdentificadorRFIDLote.Open();
        aceito = Q_VerificaIdentificadorRFIDLote.IsEmpty();
        Q_VerificaIdentificadorRFIDLote.Close();
    }
    if (aceito) {
        // a tag accepted while an earlier refusal waits to be cleared stays on show
        if (TimerLimpaMensagem->isActive() && !RegistroAbate.tagRFID.isNullOrEmpty()) {
            TimerLimpaMensagem->stop();
            if (lblMensagem->text() == rfidJaLido()) {
                lblMensagem->clear();
                lblMensagemTecnica->clear();
            }
            AtualizaBotaoConfirma();
        }
        return true;
    }
    MostraMensagem(rfidJaLido(), Qt::white);
    operacaoTela.erroLeituraRFID = true;
    pintaFundoEFonte(edtIdentificadorRFID, Qt::red, Qt::white);
    pintaFundoEFonte(pnlEdtIdentificadorRFID, Qt::red, Qt::white);
    RegistroAbate.tagRFID = core::Variant::Null();
    // a second refusal within the wait does not lengthen it
    if (!TimerLimpaMensagem->isActive()) TimerLimpaMensagem->start();
    AtualizaBotaoConfirma();
    return false;
}

void TF_PontoControleRastreabilidade1::TimerLimpaMensagemTimer() {
    // only the refusal's own message goes: a newer reading's message stays
    if (lblMensagem->text() == rfidJaLido()) {
        lblMensagem->clear();
        lblMensagemTecnica->clear();
    }
    operacaoTela.erroLeituraRFID = false;
    TimerLimpaMensagem->stop();
    edtIdentificadorRFID->clear();
    pintaFundoEFonte(edtIdentificadorRFID, corBtnFace, Qt::blue);
    pintaFundoEFonte(pnlEdtIdentificadorRFID, corBtnFace, Qt::blue);
    AtualizaBotaoConfirma();
}

void TF_PontoControleRastreabilidade1::LimpaIdentificadorRFID() {
    RegistroAbate.tagRFID = core::Variant::Null();
    edtIdentificadorRFID->setText(QStringLiteral("?"));
    operacaoTela.erroLeituraRFID = false;
}

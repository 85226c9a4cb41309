#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"
#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1_Cores.h"

#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/ui/guard.h"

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

const QString kRFIDJaLido = QStringLiteral("O Identificador RFID já foi lido neste lote!");

void cores(QWidget* w, const QColor& fundo, const QColor& texto) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, fundo);
    p.setColor(QPalette::Base, fundo);
    p.setColor(QPalette::WindowText, texto);
    p.setColor(QPalette::Text, texto);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// A command's value read with the workstation's number format.
std::optional<double> numero(const QString& valor) {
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
        const QString leitura = vCodigoBarraUSB.mid(1).toUpper();
        // emptied first: keys that arrive while the reading runs start a new capture
        vCodigoBarraUSB.clear();
        InterpretaLeitura(leitura);
    }
}

// ---------------------------------------------------------------------------
// Interpretation

void TF_PontoControleRastreabilidade1::InterpretaLeitura(const QString& leitura) {
    // each reading starts from the prompt colour, so a message that keeps the
    // colour it finds does not inherit an earlier reading's red
    MostraMensagem({}, Qt::white);
    lblMensagemTecnica->clear();
    const QString l = core::trim(leitura);

    auto aciona = [this](TAtalho estado) {
        operacaoTela.atalhoAcionado = estado;
        AcionaAtalho();
    };
    auto seguimentoBrinco = [this] {
        if (operacaoTela.leuBrinco && core::isOne(Parametros.pontoLeituraCracha))
            operacaoTela.atalhoAcionado =
                (Parametros.metodoIdentificaAnimalAbate.toString() != QLatin1String("C") || operacaoTela.leuCracha)
                    ? atalhoSexo
                    : atalhoCracha;
    };

    auto interpreta = [&] {
        static const std::pair<const char*, TAtalho> comandos[] = {
            {"900000", atalhoConfirma}, {"F11", atalhoQualidade},       {"F1", atalhoTipificacao}, {"F2", atalhoBrinco},
            {"F3", atalhoLote},         {"F4", atalhoCracha},           {"F5", atalhoSexo},        {"F6", atalhoIdade},
            {"F7", atalhoRaca},         {"F8", atalhoDesclassificacao}, {"F9", atalhoGenero},
        };
        for (const auto& [texto, estado] : comandos)
            if (l == QLatin1String(texto)) {
                aciona(estado);
                return;
            }

        const QString valor = core::trim(l.mid(1));
        if (l.startsWith(QLatin1Char('S')) && l.mid(1, 1) != QLatin1String("B")) {
            aciona(atalhoSexo);
            if (const auto n = numero(valor)) {
                if (*n == 1)
                    edtSexo->setText(QStringLiteral("M"));
                else if (*n == 2)
                    edtSexo->setText(QStringLiteral("F"));
            }
            AvaliaDesclassificacaoSexo();
        } else if (l.startsWith(QLatin1Char('I'))) {
            aciona(atalhoIdade);
            if (const auto n = numero(valor)) edtIdade->setText(core::floatToStr(*n));
            AvaliaDesclassificacaoIdade();
        } else if (l.startsWith(QLatin1Char('R'))) {
            aciona(atalhoRaca);
            if (const auto n = numero(valor)) PosicionaLookup(dblkRaca, CDS_Raca, "CODIGO_RACA", *n, "ID_RACA");
            AvaliaDesclassificacaoRaca();
        } else if (l.startsWith(QLatin1Char('T'))) {
            aciona(atalhoTipificacao);
            if (const auto n = numero(valor))
                PosicionaLookup(DBLkTipificacao, CDS_Tipificacao, "ID_TIPIFICACAO_CARCACA", *n,
                                "ID_TIPIFICACAO_CARCACA");
            AtualizaTipificacao();
        } else if (l.startsWith(QLatin1Char('Q'))) {
            aciona(atalhoQualidade);
            if (const auto n = numero(valor))
                PosicionaLookup(DBLkQualidade, CDS_Qualidade, "ID_QUALIDADE_CARCACA", *n, "ID_QUALIDADE_CARCACA");
            AtualizaQualidade();
        } else if (l.startsWith(QLatin1Char('G'))) {
            CarregaGeneros();
            aciona(atalhoGenero);
            if (const auto n = numero(valor))
                PosicionaLookup(DBLkGenero, CDS_Genero, "ID_ESPECIE_GADO", *n, "ID_ESPECIE_GADO");
            LeGeneroSelecionado();
        } else if (l.startsWith(QLatin1String("DM"))) {
            aciona(atalhoDesclassificacao);
            MarcaMotivoLido(core::trim(l.mid(2)));
            MarcaDesclassificacaoCanaleta();
        } else if (l.startsWith(QLatin1String("BC"))) {
            aciona(atalhoBrinco);
            const QString brinco = l.mid(2);
            edtBrinco->setText(brinco);
            ProcessaBrinco(brinco);
            seguimentoBrinco();
        } else {
            const QString brinco = NormalizaBrinco(l);
            if (core::trim(brinco).isEmpty()) return;
            if (operacaoTela.atalhoAcionado == atalhoBrinco) {
                edtBrinco->setText(brinco);
                ProcessaBrinco(brinco);
                seguimentoBrinco();
            } else if (operacaoTela.atalhoAcionado == atalhoCracha) {
                edtCracha->setText(brinco);
                ProcessaCracha(brinco);
                if (operacaoTela.leuCracha) operacaoTela.atalhoAcionado = atalhoSexo;
            }
        }
    };

    // the screen is refreshed also when the reading was abandoned or failed, so
    // the operator sees where it stands; the failure still reaches the caller
    // the message the reading left keeps the colour its rule gave it: a
    // refusal in red must not turn white as the fields are disabled
    auto atualizaTela = [this] {
        const QPalette corMensagem = lblMensagem->palette();
        DesabilitaCampos();
        lblMensagem->setPalette(corMensagem);
        PintaAnomalias();
        AtualizaBotaoConfirma();
    };
    try {
        interpreta();
    } catch (...) {
        try {
            atualizaTela();
        } catch (...) {
        }
        throw;
    }
    atualizaTela();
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
    const QString t = core::trim(texto);
    if (t.size() >= 34) return t.mid(7, 15);
    if (t.size() > 15) return t.left(15);
    return t;
}

bool TF_PontoControleRastreabilidade1::ValidaTagRFID() {
    operacaoTela.erroLeituraRFID = false;
    cores(edtIdentificadorRFID, corBtnFace, Qt::blue);
    cores(pnlEdtIdentificadorRFID, corBtnFace, Qt::blue);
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
            if (lblMensagem->text() == kRFIDJaLido) {
                lblMensagem->clear();
                lblMensagemTecnica->clear();
            }
            AtualizaBotaoConfirma();
        }
        return true;
    }
    MostraMensagem(kRFIDJaLido, Qt::white);
    operacaoTela.erroLeituraRFID = true;
    cores(edtIdentificadorRFID, Qt::red, Qt::white);
    cores(pnlEdtIdentificadorRFID, Qt::red, Qt::white);
    RegistroAbate.tagRFID = core::Variant::Null();
    // a second refusal within the wait does not lengthen it
    if (!TimerLimpaMensagem->isActive()) TimerLimpaMensagem->start();
    AtualizaBotaoConfirma();
    return false;
}

void TF_PontoControleRastreabilidade1::TimerLimpaMensagemTimer() {
    // only the refusal's own message goes: a newer reading's message stays
    if (lblMensagem->text() == kRFIDJaLido) {
        lblMensagem->clear();
        lblMensagemTecnica->clear();
    }
    operacaoTela.erroLeituraRFID = false;
    TimerLimpaMensagem->stop();
    edtIdentificadorRFID->clear();
    cores(edtIdentificadorRFID, corBtnFace, Qt::blue);
    cores(pnlEdtIdentificadorRFID, corBtnFace, Qt::blue);
    AtualizaBotaoConfirma();
}

void TF_PontoControleRastreabilidade1::LimpaIdentificadorRFID() {
    RegistroAbate.tagRFID = core::Variant::Null();
    edtIdentificadorRFID->setText(QStringLiteral("?"));
    operacaoTela.erroLeituraRFID = false;
}

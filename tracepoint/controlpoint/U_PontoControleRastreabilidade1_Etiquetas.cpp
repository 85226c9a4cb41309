// Part of TF_PontoControleRastreabilidade1, the control point screen: the labels, their reprints and the GRF layouts.

#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"
#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1_Cores.h"

#include "tracepoint/controlpoint/U_Impressora.h"
#include "tracepoint/controlpoint/U_ImpressoraCouro.h"
#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1SelecionarEtiqueta.h"
#include "tracepoint/frame/U_Aviso.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"
#include "tracepoint/labels/U_EtiquetaZPLD7.h"
#include "tracepoint/labels/U_ImpressaoGRF7.h"

#include "platform/core/exception.h"
#include "platform/core/first_failure.h"
#include "platform/core/format.h"
#include "platform/print/printer_port.h"
#include "platform/ui/control.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

// Labels at the control point: the identification label and the leather
// label of a slaughtered animal, new or reprinted, by the ZPL engine or as
// fixed-width text built by the database from the layout's registers.

using namespace pontocontrole;

namespace {

const char* const avisoSemLayoutIdentificacao =
    "É necessário informar o layout a ser impresso no programa \"Parâmetros Compra de Gado\" - Aba \"Abate\" - "
    "\"Rastreabilidade\" - \"Ponto de Controle\" - Campo \"Layout Etiqueta Identificação!";
const char* const avisoSemSQLIdentificacao =
    "É necessário informar o SQL para o Layout %1, informado em: \"Parâmetros Compra de Gado\" - Aba \"Abate\" - "
    "\"Rastreabilidade\" - \"Ponto de Controle\" - Campo \"Layout Etiqueta Identificação!";
const char* const avisoSemLayoutCouro =
    "É necessário informar o layout a ser impresso no programa \"Parâmetros Compra de Gado\" - Aba \"Abate\" - "
    "\"Rastreabilidade\" - \"Ponto de Controle\" - Campo \"Layout\" em \"Imprimir Etiqueta Rastreabilidade Couro ";
const char* const avisoSemSQLCouro =
    "É necessário informar o SQL para o Layout %1, informado em: \"Parâmetros Compra de Gado\" - Aba \"Abate\" - "
    "\"Rastreabilidade\" - \"Ponto de Controle\" - Campo \"Layout\" em \"Imprimir Etiqueta Rastreabilidade Couro!";

// The notice of a refused layout, then the silent abort that the routine's
// failure handler treats like any other failure.
[[noreturn]] void recusaLayout(const QString& aviso) {
    MostraAviso(aviso, 15, false);
    throw core::Abort();
}

void avisaLoteSemCouro(const QString& sequencia) {
    MostraAviso(QStringLiteral("Atenção! Animal sequência ") + sequencia +
                    QStringLiteral(" não pertence a um Lote com Impressão de Etiqueta do Couro Ativa!"),
                15, false);
}

QString textoDaFalha(const std::exception_ptr& falha) {
    try {
        std::rethrow_exception(falha);
    } catch (const std::exception& e) {
        return core::exceptionText(e);
    } catch (...) {
        return QStringLiteral("Falha desconhecida");
    }
}

// A layout id as the notices and the layout lookup write it: 17, not 17.0.
QString idInteiro(const core::Variant& id) {
    if (id.isNumeric()) return core::floatToStr(id.toDouble());
    return id.toString();
}

QString literalSql(const QString& texto) {
    QString t = texto;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// A layout row is site data pasted into SQL: a column name must be a plain
// identifier and a width or register order a whole number, or the layout is refused.
bool identificadorSimples(const QString& nome) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    return re.match(nome).hasMatch();
}

std::optional<qint64> numeroInteiro(const data::Field& campo) {
    const core::Variant v = campo.Value();
    if (v.isNullOrEmpty()) return std::nullopt;
    if (v.isInteger()) return v.toInt64();
    if (v.isNumeric()) {
        const double d = v.toDouble();
        if (d == std::floor(d) && std::abs(d) < 1e15) return qint64(d);
        return std::nullopt;
    }
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (ok) return n;
    return std::nullopt;
}

}  // namespace

void TF_PontoControleRastreabilidade1::PreparaEtiquetas() {
    if (etiquetasPreparadas) return;
    etiquetasPreparadas = true;
    for (data::Query* q : {&Q_SQL, &Q_Campos, &Q_UltimaEtiqueta, &Q_SegundaVia})
        q->SetConnection(&Global_Library->DBXConnection);

    Q_Campos.SQL = {"SELECT /*PRG#7796*/ R.ORDEM AS ORDEM_REGISTRO, L.ID_LAYOUT_EXP_CAMPO, L.ID_LAYOUT_EXP_REGISTRO, ",
                    "       L.ORDEM, L.TIPO, L.FORMATO, L.TAMANHO, L.CONTEUDO, L.NOME ",
                    "  FROM ZELTA_VEN.LAYOUT_EXP_CAMPO L ",
                    "  JOIN ZELTA_VEN.LAYOUT_EXP_REGISTRO R ON R.ID_LAYOUT_EXP_REGISTRO = L.ID_LAYOUT_EXP_REGISTRO ",
                    " WHERE R.ID_LAYOUT_EXP = :ID_LAYOUT_EXP ",
                    " ORDER BY R.ORDEM, L.ORDEM"};
    Q_UltimaEtiqueta.SQL = {
        "SELECT rr.*, o.imprimir_etiqueta_couro ",
        "  FROM zelta_pec.registro_abate rr ",
        "  JOIN zelta_pec.lote_abate l ON l.id_lote_abate = rr.id_lote_abate ",
        "  JOIN zelta_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado ",
        " WHERE rr.data_abate = :data_abate ",
        "   AND rr.codigo_empresa = :codigo_empresa ",
        "   AND rr.sequencia_abate = (SELECT MAX(r2.sequencia_abate) ",
        "                               FROM zelta_pec.registro_abate r2 ",
        "                              WHERE r2.data_abate = :data_abate ",
        "                                AND r2.codigo_empresa = :codigo_empresa) "};
    Q_SegundaVia.SQL = {"SELECT r.*, o.imprimir_etiqueta_couro ",
                        "  FROM zelta_pec.registro_abate r ",
                        "  JOIN zelta_pec.lote_abate l ON l.id_lote_abate = r.id_lote_abate ",
                        "  JOIN zelta_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado ",
                        " WHERE r.data_abate = :data_abate ",
                        "   AND r.sequencia_abate = :sequencia_abate ",
                        "   AND r.codigo_empresa = :codigo_empresa "};
}

// ---------------------------------------------------------------------------
// The two label routines

void TF_PontoControleRastreabilidade1::EmiteEtiquetaIdentificacao() {
    PreparaEtiquetas();
    TEtiquetaRegistro registro{RegistroAbate.idRegistroAbate, RegistroAbate.sequenciaAbate, true, {}};
    // last of all, after the failure handler too
    const auto encerra = qScopeGuard([this] {
        segundaVia = false;
        ultimaEtiqueta = false;
        vReimprimirEtiquetaIdentificacao = false;
    });
    try {
        // before the failure handler; a leather reprint that follows still needs the typed sequence
        const auto fechaSegundaVia = qScopeGuard([this] {
            if (segundaVia && !vReimprimirEtiquetaCouro) FechaSequenciaAbate();
        });
        ImprimeEtiquetaIdentificacao(registro);
    } catch (...) {
        FalhaEtiqueta(registro, std::current_exception());
        // The label of a new record: the record goes again, at once. A failed
        // delete is the failure that goes on, since the record then stays.
        if (!ultimaEtiqueta && !segundaVia) ApagaRegistroSemEtiqueta(registro);
        throw;
    }
}

void TF_PontoControleRastreabilidade1::ImprimeEtiquetaIdentificacao(TEtiquetaRegistro& registro) {
    vImprimiuEtiqueta = true;
    const core::TDateTime dataAbate = DataAbate();
    if (ultimaEtiqueta) {
        AbreUltimaEtiqueta(dataAbate);
        TomaRegistroDaConsulta(registro, Q_UltimaEtiqueta);
    }
    if (segundaVia) {
        if (!AbreSegundaVia(dataAbate)) return;
        TomaRegistroDaConsulta(registro, Q_SegundaVia);
    }
    ImprimeLayoutEtiqueta({Parametros.idLayoutEtqIdentificaAbate, Parametros.layout_etiqueta_ativo,
                           Parametros.novo_layout, Parametros.portaImpressora.toString(),
                           QString::fromUtf8(avisoSemLayoutIdentificacao), QString::fromUtf8(avisoSemSQLIdentificacao)},
                          registro);
}

// The id is the one copied on entry, whatever a notice let run since.
void TF_PontoControleRastreabilidade1::ApagaRegistroSemEtiqueta(const TEtiquetaRegistro& registro) {
    if (registro.idRegistroAbate.isNullOrEmpty()) return;
    data::Query apaga(Global_Library->DBXConnection);
    apaga.SQL = {"delete from zelta_pec.registro_abate where id_registro_abate = :id_registro_abate"};
    apaga.ParamByName("id_registro_abate").SetAsFloat(registro.idRegistroAbate.toDouble());
    apaga.ExecSQL();
}

void TF_PontoControleRastreabilidade1::EmiteEtiquetaCouro() {
    PreparaEtiquetas();
    TEtiquetaRegistro registro{RegistroAbate.idRegistroAbate, RegistroAbate.sequenciaAbate, true, {}};
    try {
        // before the failure handler
        const auto encerra = qScopeGuard([this] {
            if (segundaVia) FechaSequenciaAbate();
            segundaVia = false;
            ultimaEtiqueta = false;
            vReimprimirEtiquetaCouro = false;
        });
        ImprimeEtiquetaCouro(registro);
    } catch (...) {
        // the record stays: the animal is slaughtered, only its leather label is missing
        FalhaEtiqueta(registro, std::current_exception());
        throw;
    }
}

void TF_PontoControleRastreabilidade1::ImprimeEtiquetaCouro(TEtiquetaRegistro& registro) {
    vImprimiuEtiqueta = true;
    if (!EtiquetaCouroPedida()) return;
    if ((ultimaEtiqueta || segundaVia) && !TomaReimpressaoCouro(registro)) return;
    // the leather label's columns follow the same rule as the identification's
    ImprimeLayoutEtiqueta({Parametros.layout_etiqueta_couro, Parametros.layout_etiqueta_couro_ativo,
                           Parametros.novo_layout_etiqueta_couro, Parametros.portaImpressoraCouro.toString(),
                           QString::fromUtf8(avisoSemLayoutCouro), QString::fromUtf8(avisoSemSQLCouro)},
                          registro);
}

// The point prints leather labels, a reprint asked for one, and the lot on the screen has them.
bool TF_PontoControleRastreabilidade1::EtiquetaCouroPedida() const {
    if (!core::isNotZero(Parametros.imprimir_etiqueta_couro_p1)) return false;
    if ((ultimaEtiqueta || segundaVia) && !vReimprimirEtiquetaCouro) return false;
    return RegistroAbate.ImprimirEtiquetaCouro != 0;
}

// The record a leather reprint prints; false, with the operator told why,
// when the day has none or its lot prints no leather label.
bool TF_PontoControleRastreabilidade1::TomaReimpressaoCouro(TEtiquetaRegistro& registro) {
    const core::TDateTime dataAbate = DataAbate();
    if (ultimaEtiqueta) {
        AbreUltimaEtiqueta(dataAbate);
        if (Q_UltimaEtiqueta.IsEmpty()) {
            MostraAviso(QStringLiteral("Atenção! Nenhum Animal localizado para esta Data de Abate ") +
                            edtDataAbate->text() + QStringLiteral("!"),
                        15, false);
            return false;
        }
        if (Q_UltimaEtiqueta.FieldByName("imprimir_etiqueta_couro").AsInteger() == 0) {
            avisaLoteSemCouro(Q_UltimaEtiqueta.FieldByName("sequencia_abate").AsString());
            return false;
        }
        TomaRegistroDaConsulta(registro, Q_UltimaEtiqueta);
    }
    if (segundaVia) {
        if (!AbreSegundaVia(dataAbate)) return false;
        if (Q_SegundaVia.FieldByName("imprimir_etiqueta_couro").AsInteger() == 0) {
            avisaLoteSemCouro(edtSequenciaAbate->text());
            return false;
        }
        TomaRegistroDaConsulta(registro, Q_SegundaVia);
    }
    return true;
}

void TF_PontoControleRastreabilidade1::FalhaEtiqueta(const TEtiquetaRegistro& registro,
                                                     const std::exception_ptr& falha) {
    vImprimiuEtiqueta = false;
    MostraMensagem(
        QStringLiteral("Atenção! Falha na Impressão da Etiqueta! Sequência: ") + registro.sequenciaAbate.toString(),
        Qt::red);
    pintaFonte(lblMensagemTecnica, Qt::red);
    QFont fonte = lblMensagemTecnica->font();
    fonte.setPointSize(9);
    lblMensagemTecnica->setFont(fonte);
    MostraFalhaTecnica(textoDaFalha(falha));
}

// Raises nothing (the sequence field has no exit handler), so the scope guards may call it.
void TF_PontoControleRastreabilidade1::FechaSequenciaAbate() {
    edtSequenciaAbate->clear();
    ui::SetVisible(PanelSequenciaAbate, false);
}

// The record a reprint query found; id 0 and an empty badge when it found none.
TF_PontoControleRastreabilidade1::TEtiquetaRegistro TF_PontoControleRastreabilidade1::RegistroDaConsulta(
    data::Query& q) const {
    TEtiquetaRegistro r;
    if (q.IsEmpty()) {
        r.idRegistroAbate = core::Variant(0.0);
        r.cracha = core::Variant(QString());
        return r;
    }
    r.idRegistroAbate = core::Variant(q.FieldByName("id_registro_abate").AsFloat());
    r.cracha = core::Variant(q.FieldByName("CRACHA").AsString());
    return r;
}

// The day's last label, for a reprint of it.
void TF_PontoControleRastreabilidade1::AbreUltimaEtiqueta(core::TDateTime dataAbate) {
    Q_UltimaEtiqueta.Close();
    Q_UltimaEtiqueta.ParamByName("data_abate").SetAsDate(dataAbate);
    Q_UltimaEtiqueta.ParamByName("codigo_empresa").SetAsFloat(Parametros.defaultCompany.toDouble());
    Q_UltimaEtiqueta.Open();
}

// The label of the typed sequence; false, with the operator told and the
// sequence field closed, when the day has none.
bool TF_PontoControleRastreabilidade1::AbreSegundaVia(core::TDateTime dataAbate) {
    Q_SegundaVia.Close();
    Q_SegundaVia.ParamByName("data_abate").SetAsDate(dataAbate);
    Q_SegundaVia.ParamByName("sequencia_abate").SetAsFloat(edtSequenciaAbate->Value());
    Q_SegundaVia.ParamByName("codigo_empresa").SetAsFloat(Parametros.defaultCompany.toDouble());
    Q_SegundaVia.Open();
    if (!Q_SegundaVia.IsEmpty()) return true;
    ui::dialogs().MessageBox(QStringLiteral("Etiqueta não encontrada"), QCoreApplication::applicationName(),
                             ui::MsgIcon::None, ui::MsgButtons::Ok);
    FechaSequenciaAbate();
    return false;
}

// A reprint prints the record the query found, with the badge it was printed with.
void TF_PontoControleRastreabilidade1::TomaRegistroDaConsulta(TEtiquetaRegistro& registro, data::Query& q) const {
    const TEtiquetaRegistro lido = RegistroDaConsulta(q);
    registro.idRegistroAbate = lido.idRegistroAbate;
    registro.cracha = lido.cracha;
    registro.lerCracha = false;
}

// ---------------------------------------------------------------------------
// One layout: checks, data query, parameters, then the ZPL engine or the fixed-width builder

void TF_PontoControleRastreabilidade1::ImprimeLayoutEtiqueta(const TLayoutEtiqueta& layout,
                                                             TEtiquetaRegistro& registro) {
    if (layout.idLayout.isNullOrEmpty() || layout.idLayout.toString().isEmpty()) recusaLayout(layout.avisoSemLayout);
    if (!core::isNotZero(layout.ativo))
        recusaLayout(QStringLiteral("O Layout (") + layout.idLayout.toString() +
                     QStringLiteral(") parametrizado nos Parâmetros de Compra Gado, encontrasse \"Inativo\", "
                                    "alterar o Layout no cadastro de Parâmetros de Compra Gado!"));

    const QString id = idInteiro(layout.idLayout);
    const core::Variant sql = BuscaValorCampo(QStringLiteral("ZELTA_VEN.LAYOUT_EXP"), QStringLiteral("SQL"),
                                              QStringLiteral("ID_LAYOUT_EXP"), core::Variant(id),
                                              QStringLiteral("ATIVO = 1"));
    if (sql.isNullOrEmpty() || sql.toString().trimmed().isEmpty()) recusaLayout(layout.avisoSemSQL.arg(id));
    const QString sqlDados = sql.toString();

    Q_SQL.Close();
    Q_SQL.SQL.SetText(sqlDados);
    LigaParametrosEtiqueta(registro);

    const double idLayout = layout.idLayout.toDouble();
    if (core::isOne(layout.novoLayout))
        ImprimeEtiquetasDaQuery(Q_SQL, layout.porta, QString(), idLayout);
    else
        ImprimeTextoFixo(idLayout, layout.porta, sqlDados, registro);
}

void TF_PontoControleRastreabilidade1::LigaParametrosEtiqueta(TEtiquetaRegistro& registro) {
    if (data::Param* p = Q_SQL.FindParam("ID_REGISTRO_ABATE")) {
        p->SetDataType(data::FieldType::Float);
        if (registro.idRegistroAbate.isNullOrEmpty())
            p->Clear();
        else
            p->SetAsFloat(registro.idRegistroAbate.toDouble());
    }
    if (data::Param* p = Q_SQL.FindParam("CRACHA")) {
        // A new record's badge is the one written to its row (for labels, the
        // zero-padded sequence): the same a reprint of it prints.
        if (registro.lerCracha) {
            registro.lerCracha = false;
            if (!registro.idRegistroAbate.isNullOrEmpty()) {
                data::Query q(Global_Library->DBXConnection);
                q.SQL = {"SELECT R.CRACHA FROM ZELTA_PEC.REGISTRO_ABATE R WHERE R.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE"};
                q.ParamByName("ID_REGISTRO_ABATE").SetAsFloat(registro.idRegistroAbate.toDouble());
                q.Open();
                if (!q.IsEmpty()) registro.cracha = core::Variant(q.FieldByName("CRACHA").AsString());
            }
        }
        p->SetDataType(data::FieldType::String);
        p->SetAsString(registro.cracha.isNullOrEmpty() ? QString() : registro.cracha.toString());
    }
    if (data::Param* p = Q_SQL.FindParam("DATA_ABATE"))
        p->SetAsDateTime(DataAbate());
    if (data::Param* p = Q_SQL.FindParam("EMPRESA")) p->SetAsFloat(Parametros.defaultCompany.toDouble());
}

// ---------------------------------------------------------------------------
// Fixed-width labels

// Appends the column of the current Q_Campos row to S; false when the field
// is left off the label (a column kind the label does not print).
bool TF_PontoControleRastreabilidade1::MontaColunaLayout(QString& S, const QString& idLayout) {
    const QString tipo = Q_Campos.FieldByName("TIPO").AsString();
    const QString conteudo = Q_Campos.FieldByName("CONTEUDO").AsString();
    const QString nome = Q_Campos.FieldByName("NOME").AsString();
    const auto recusa = [&](const QString& motivo) {
        throw core::Exception(QStringLiteral("Layout ") + idLayout + QStringLiteral(", campo \"") + nome +
                              QStringLiteral("\": ") + motivo);
    };
    const std::optional<qint64> largura = numeroInteiro(Q_Campos.FieldByName("TAMANHO"));
    if (!largura || *largura < 0)
        recusa(QStringLiteral("o tamanho \"") + Q_Campos.FieldByName("TAMANHO").AsString() +
               QStringLiteral("\" não é um número inteiro."));
    const std::optional<qint64> registro = numeroInteiro(Q_Campos.FieldByName("ORDEM_REGISTRO"));
    if (!registro || *registro < 0)
        recusa(QStringLiteral("a ordem do registro \"") + Q_Campos.FieldByName("ORDEM_REGISTRO").AsString() +
               QStringLiteral("\" não é um número inteiro."));
    const QString W = QString::number(*largura);
    const QString alias = QStringLiteral(" AS X") + QString::number(*registro);
    const QString F = literalSql(Q_Campos.FieldByName("FORMATO").AsString());

    const bool variavel = tipo == QLatin1String("V");
    QString coluna;
    if (!variavel) {
        coluna = QStringLiteral("RPAD(") + literalSql(conteudo) + QStringLiteral(", ") + W + QStringLiteral(")") + alias;
    } else {
        if (!identificadorSimples(conteudo))
            recusa(QStringLiteral("a coluna \"") + conteudo + QStringLiteral("\" não é um nome de coluna válido."));
        const QString C = QLatin1Char('"') + conteudo + QLatin1Char('"');
        switch (Q_SQL.FieldByName(conteudo).DataType()) {
        case data::FieldType::Int32:
        case data::FieldType::Float:
            coluna = QStringLiteral("RPAD(TRIM(TO_CHAR(") + C + QStringLiteral(", ") + F +
                     QStringLiteral(", 'NLS_NUMERIC_CHARACTERS='',.''')), ") + W + QStringLiteral(")") + alias;
            break;
        case data::FieldType::DateTime:
            coluna = QStringLiteral("RPAD(TO_CHAR(") + C + QStringLiteral(" , ") + F + QStringLiteral("), ") + W +
                     QStringLiteral(")") + alias;
            break;
        case data::FieldType::String:
            coluna = QStringLiteral("RPAD(") + C + QStringLiteral(", ") + W + QStringLiteral(")") + alias;
            break;
        default:
            return false;
        }
    }
    if (S.isEmpty())
        S = QStringLiteral("SELECT ") + coluna;
    else if (!variavel)
        S += QStringLiteral("\n, ") + coluna;
    else
        S += QStringLiteral(", ") + coluna;
    return true;
}

void TF_PontoControleRastreabilidade1::ImprimeTextoFixo(double idLayout, const QString& porta,
                                                        const QString& sqlDados, TEtiquetaRegistro& registro) {
    const QString id = core::floatToStr(idLayout);
    Q_SQL.Open();  // the kinds of the data query's columns

    // The register of every column appended, so that its line is known
    // without relying on how the database names repeated aliases.
    std::vector<qint64> registros;
    QString S;
    Q_Campos.Close();
    Q_Campos.ParamByName("ID_LAYOUT_EXP").SetAsInteger(qint64(idLayout));
    Q_Campos.Open();
    while (!Q_Campos.Eof()) {
        if (MontaColunaLayout(S, id)) registros.push_back(Q_Campos.FieldByName("ORDEM_REGISTRO").AsInteger());
        Q_Campos.Next();
    }
    Q_Campos.Close();
    if (S.isEmpty()) {
        S = QStringLiteral("SELECT NULL LINHA FROM (") + sqlDados + QStringLiteral(")");
        registros.push_back(0);
    } else {
        S += QStringLiteral("   FROM (") + sqlDados + QStringLiteral(")");
    }

    Q_SQL.Close();
    Q_SQL.SQL.SetText(S);
    LigaParametrosEtiqueta(registro);
    Q_SQL.Open();

    print::PrinterPort P(porta, print::Output::FixedWidthLabel, print::PrnName::Device);
    // Once the port is open it is closed and the date of use recorded, also
    // after a failed write; the first failure is the one reported.
    core::FirstFailure falhas;
    falhas.run([&] {
        const int colunas = std::min(Q_SQL.FieldCount(), int(registros.size()));
        Q_SQL.First();
        while (!Q_SQL.Eof()) {
            QString linha;
            for (int i = 0; i < colunas; ++i) {
                if (i > 0 && registros[size_t(i)] != registros[size_t(i - 1)]) {
                    P.writeLine(core::trim(linha));
                    linha.clear();
                }
                linha += Q_SQL.Fields(i).AsString();
            }
            P.writeLine(core::trim(linha));
            Q_SQL.Next();
        }
    });
    falhas.run([&] { P.close(); });
    MarcaUtilizacaoLayoutAposImpressao(idLayout);
    falhas.rethrow();
}

// ---------------------------------------------------------------------------
// Buttons

// Which labels a reprint covers: the identification label, unless a point
// that prints leather labels lets the operator choose.
void TF_PontoControleRastreabilidade1::EscolheEtiquetasReimpressao() {
    vReimprimirEtiquetaCouro = false;
    vReimprimirEtiquetaIdentificacao = true;
    if (core::isOne(Parametros.imprimir_etiqueta_couro_p1)) {
        auto escolha = std::make_unique<TF_PontoControleRastreabilidade1SelecionarEtiqueta>(this);
        escolha->ShowModal();
        // read whichever way it was closed
        vReimprimirEtiquetaCouro = escolha->chkEtiquetaCouro->isChecked();
        vReimprimirEtiquetaIdentificacao = escolha->chkEtiquetaIdentificacao->isChecked();
    }
}

void TF_PontoControleRastreabilidade1::B_SegundaViaClick() {
    EscolheEtiquetasReimpressao();
    if ((vReimprimirEtiquetaIdentificacao || vReimprimirEtiquetaCouro) &&
        Parametros.metodoIdentificaAnimalAbate.toString() == QLatin1String("E")) {
        ui::SetVisible(PanelSequenciaAbate, true);
        QPalette p = edtSequenciaAbate->palette();
        p.setColor(QPalette::Text, Qt::blue);
        edtSequenciaAbate->setPalette(p);
        ui::SetFocus(edtSequenciaAbate);
    }
}

void TF_PontoControleRastreabilidade1::B_UltimaEtiquetaClick() {
    EscolheEtiquetasReimpressao();
    if (vReimprimirEtiquetaIdentificacao && Parametros.metodoIdentificaAnimalAbate.toString() == QLatin1String("E")) {
        ultimaEtiqueta = true;
        EmiteEtiquetaIdentificacao();
    }
    if (vReimprimirEtiquetaCouro) {
        ultimaEtiqueta = true;
        EmiteEtiquetaCouro();
    }
}

// A chosen port lasts until the screen's next show reloads the parameters.
void TF_PontoControleRastreabilidade1::B_ImpressoraClick() {
    if (core::isOne(Parametros.imprimir_etiqueta_couro_p1)) {
        auto dialogo = std::make_unique<TF_ImpressoraCouro>(this);
        SelecionaPorta(dialogo->cbPortaImpressao, Parametros.portaImpressora.toString());
        SelecionaPorta(dialogo->cbPortaImpressaoEtqCouro, Parametros.portaImpressoraCouro.toString());
        if (dialogo->ShowModal() == ui::mrOk) {
            Parametros.portaImpressora = dialogo->cbPortaImpressao->currentText();
            Parametros.portaImpressoraCouro = dialogo->cbPortaImpressaoEtqCouro->currentText();
        }
        return;
    }
    auto dialogo = std::make_unique<TF_Impressora>(this);
    SelecionaPorta(dialogo->cbPortaImpressao, Parametros.portaImpressora.toString());
    if (dialogo->ShowModal() == ui::mrOk) Parametros.portaImpressora = dialogo->cbPortaImpressao->currentText();
}

// Scratch key 99 holds the identification layout whose GRF packages the
// chooser pre-selects.
void TF_PontoControleRastreabilidade1::B_CarregarGRFClick() {
    LimpaClausulaIn(99);
    InsereClausulaIn(99, core::Variant(Layout_EXP_GRF()));
    auto escolha = std::make_unique<TF_ImpressaoGRF7>(this);
    F_ImpressaoGRF7 = escolha.get();
    const auto solta = qScopeGuard([] { F_ImpressaoGRF7 = nullptr; });
    escolha->ShowModal();
}

void TF_PontoControleRastreabilidade1::Q_GrfBeforeOpen() {
    Q_Grf.ParamByName("ID_LAYOUT_EXP").SetAsFloat(Layout_EXP_GRF());
}

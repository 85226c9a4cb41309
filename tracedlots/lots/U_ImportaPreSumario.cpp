#include "tracedlots/lots/U_ImportaPreSumario.h"

#include "platform/core/clock.h"
#include "platform/core/codepage.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/data/query.h"
#include "platform/ui/dialogs.h"
#include "tracedlots/framework/siLang.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>

namespace {

constexpr const char* kDatabase = "data_base";

struct DbQuery : data::Query {
    DbQuery() { SetDatabaseName(kDatabase); }
};

const char* const kVerificaDIA =
    "select 1 from zelta_pec.dia where  NUMERO_DIA = LPAD(SUBSTR(:NUMERO_DIA, 1, 16), 16, '0')";

// One row per (permit, lot sequence) of the order: a permit without a lot goes
// with every lot of the order, a permit with one with its own; the permit on
// screen first, then by lot sequence.
const char* const kProximoGTALote = R"(SELECT P.ORDEM, P.ID_GTA, P.SEQUENCIA,
       SUM(P.TOTAL_RECEBIDO) TOTAL_GERAL_RECEBIDO,
       (SELECT COUNT(*) FROM ZELTA_PEC.DIA D WHERE D.ID_GTA = P.ID_GTA) QUANTIDADE_DIA
  FROM (SELECT DISTINCT DECODE(G.ID_GTA, :ID_GTA, 0, 1) ORDEM, G.ID_GTA, L.ID_LOTE_ABATE, L.SEQUENCIA,
               CASE WHEN NVL((SELECT PA.CADASTRAR_GTA_LOTE_ABATE
                                FROM ZELTA_PEC.PARAMETROS PA, ZELTA_PEC.ORDEM_COMPRA_GADO O
                               WHERE O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO
                                 AND PA.CODIGO_EMPRESA = O.CODIGO_EMPRESA), 0) = 1
                    THEN NVL((SELECT SUM(NVL(LC.QUANTIDADE, I.QUANTIDADE))
                                FROM ZELTA_PEC.ITEM_RECEBIMENTO_GADO I, ZELTA_PEC.LOTE_ABATE_CURRAL LC
                               WHERE I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO
                                 AND LC.ID_ITEM_RECEBIMENTO_GADO = I.ID_ITEM_RECEBIMENTO_GADO
                                 AND LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE), 0)
                    ELSE NVL((SELECT SUM(I.QUANTIDADE)
                                FROM ZELTA_PEC.ITEM_RECEBIMENTO_GADO I
                               WHERE I.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO), 0)
               END TOTAL_RECEBIDO
          FROM ZELTA_PEC.RECEBIMENTO_GADO R, ZELTA_PEC.GTA G, ZELTA_PEC.LOTE_ABATE L
         WHERE R.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
           AND G.ID_RECEBIMENTO_GADO = R.ID_RECEBIMENTO_GADO
           AND L.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
           AND (G.ID_LOTE_ABATE IS NULL OR G.ID_LOTE_ABATE = L.ID_LOTE_ABATE)) P
 GROUP BY P.ORDEM, P.ID_GTA, P.SEQUENCIA
 ORDER BY P.ORDEM, P.SEQUENCIA)";

const char* const kInsereDIA =
    "BEGIN "
    "  INSERT INTO ZELTA_PEC.DIA( ID_DIA, NUMERO_DIA, ID_GTA, SEXO, DATA_NASCIMENTO, DESCLASSIFICADO, IDADE_MESES) "
    "  VALUES(ZELTA_PEC.SQ_DIA.NEXTVAL, :NUMERO_DIA, :ID_GTA, :SEXO, :DATA_NASCIMENTO, :DESCLASSIFICADO, :IDADE_MESES); "
    "END; ";

constexpr int kTamanhoLinha = 48;

// Positions counted from 1, cut from the line as read, then trimmed.
QString campo(const QString& linha, int de, int ate) { return core::trim(linha.mid(de - 1, ate - de + 1)); }

// A short date with a two-digit year is put in the hundred years up to today:
// these are birth dates.
core::TDateTime dataNascimento(const QString& texto) {
    static const QRegularExpression doisDigitos(R"(^(\d{1,2})/(\d{1,2})/(\d{2})$)");
    QString completo = texto;
    if (const auto m = doisDigitos.match(texto); m.hasMatch()) {
        const int anoAtual = core::fromTDateTime(core::today()).date().year();
        int ano = anoAtual / 100 * 100 + m.captured(3).toInt();
        if (ano > anoAtual) ano -= 100;
        completo = m.captured(1) + "/" + m.captured(2) + "/" + QString::number(ano);
    }
    const auto data = core::tryStrToDate(completo);
    if (!data) throw core::Exception("'" + texto + "' is not a valid date");
    return *data;
}

// Lines as the workstation's text reading gives them: CR, LF or CR LF end a line.
QStringList linhasDoArquivo(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw core::Exception("Não foi possível abrir o arquivo \"" + caminho + "\": " + f.errorString());
    const QByteArray bytes = f.readAll();
    QStringList linhas;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        linhas << core::fromAnsi(bytes.mid(inicio, i - inicio));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        inicio = i + 1;
    }
    if (inicio < bytes.size()) linhas << core::fromAnsi(bytes.mid(inicio));
    return linhas;
}

// The stored form of a DIA number: its first 16 characters, left-filled with '0'.
QString numeroArmazenado(const QString& numero) { return numero.left(16).rightJustified(16, '0'); }

}  // namespace

void ImportaArquivoPreSumario(const QString& arquivoTexto, double idGta, double idOrdemCompraGado) {
    const QStringList linhas = linhasDoArquivo(arquivoTexto);

    DbQuery Q_ProximoGTALote;
    Q_ProximoGTALote.SQL = {kProximoGTALote};
    Q_ProximoGTALote.ParamByName("ID_GTA").SetAsFloat(idGta);
    Q_ProximoGTALote.ParamByName("ID_ORDEM_COMPRA_GADO").SetAsFloat(idOrdemCompraGado);
    Q_ProximoGTALote.Open();
    Q_ProximoGTALote.First();
    const bool semPermissoes = Q_ProximoGTALote.IsEmpty();
    auto valor = [&](const char* coluna) {
        return semPermissoes ? 0.0 : Q_ProximoGTALote.FieldByName(coluna).AsFloat();
    };
    double contador = valor("QUANTIDADE_DIA");
    bool falhou = false;
    QString ultimoErro;

    DbQuery Q_VerificaDIA;
    Q_VerificaDIA.SQL = {kVerificaDIA};

    for (const QString& linha : linhas) {
        if (core::trim(linha).size() != kTamanhoLinha) continue;
        const QString numero = campo(linha, 1, 15);
        Q_VerificaDIA.Close();
        Q_VerificaDIA.ParamByName("NUMERO_DIA").SetAsString(numero);
        Q_VerificaDIA.Open();
        if (!Q_VerificaDIA.IsEmpty()) continue;
        contador += 1;
        try {
            DbQuery insere;
            insere.SQL = {kInsereDIA};
            insere.ParamByName("NUMERO_DIA").SetAsString(numeroArmazenado(numero));
            insere.ParamByName("SEXO").SetAsString(campo(linha, 24, 24));
            insere.ParamByName("DATA_NASCIMENTO").SetAsDate(dataNascimento(campo(linha, 28, 35)));
            insere.ParamByName("DESCLASSIFICADO").SetAsInteger(0);
            insere.ParamByName("IDADE_MESES").SetAsFloat(core::strToFloat(campo(linha, 18, 19)));
            bool insereNaLinha = valor("TOTAL_GERAL_RECEBIDO") >= contador;
            if (!insereNaLinha) {
                // the last permit stays current when there is no next one
                if (!semPermissoes) Q_ProximoGTALote.Next();
                contador = valor("QUANTIDADE_DIA") + 1;
                insereNaLinha = valor("TOTAL_GERAL_RECEBIDO") >= contador;
            }
            if (insereNaLinha) {
                insere.ParamByName("ID_GTA").SetAsFloat(valor("ID_GTA"));
                insere.ExecSQL();
            }
        } catch (const std::exception& e) {
            falhou = true;
            ultimoErro = core::exceptionText(e);
        }
    }

    if (falhou)
        MessageDlg(QString::fromUtf8("Alguns DIA's não foram importados. Por favor verifique se o arquivo está correto.") +
                       "\r\n" + ultimoErro,
                   ui::MsgIcon::Error, ui::MsgButtons::Ok);
    else
        MessageDlg(QString::fromUtf8("DIA's impotados com sucesso!"), ui::MsgIcon::Information, ui::MsgButtons::Ok);
}

namespace {

void importaPreSumario(const PreSumarioGTA& gta) {
    if (gta.gravaSeEditando) gta.gravaSeEditando();

    ui::OpenDialog OpenDialog1;
    OpenDialog1.Filter = "Documentos de Texto (*.txt)|*.txt|Documentos PDF (*.pdf)|*.pdf";
    OpenDialog1.FilterIndex = 2;
    OpenDialog1.DefaultExt = "*.pdf";
    const QString escolhido = ui::dialogs().OpenFileName(OpenDialog1);
    if (escolhido.isEmpty()) return;

    const QFileInfo info(escolhido);
    // a text file is read where it is: its extension may be written in capitals
    const QString arquivoTexto = info.suffix().toUpper() == "TXT"
                                     ? escolhido
                                     : info.dir().filePath(info.completeBaseName() + ".txt");
    QString pasta = PastaExecutavel();
    if (!pasta.endsWith('/')) pasta += '/';
    const QString conversor = pasta + "Pdf2Txt.exe";

    if (!QFileInfo::exists(conversor))
        throw core::Exception(QString::fromUtf8("Atenção arquivo Pdf2Txt.exe não localizado em ") + pasta);
    if (!QFileInfo::exists(pasta + "PDFtext.dll"))
        throw core::Exception(QString::fromUtf8("Atenção arquivo PDFtext.dll não localizado em ") + pasta);

    if (info.suffix().toUpper() == "PDF") {
        QFile::remove(arquivoTexto);
        try {
            // an argument list, no shell: names with blanks or quotes stay one argument
            ExecutaEAguarda(conversor, {escolhido, arquivoTexto, "S"}, gta.limiteConversorMs);
        } catch (const std::exception& e) {
            MessageDlg("Falha na leitura do Arquivo (" + info.fileName() + ")\r\n" + core::exceptionText(e),
                       ui::MsgIcon::Error, ui::MsgButtons::Ok);
            throw;
        }
    }

    if (QFileInfo::exists(arquivoTexto))
        ImportaArquivoPreSumario(arquivoTexto, gta.idGta, gta.idOrdemCompraGado);
    else
        MessageDlg(conversor + "\r" + escolhido + "\r" + arquivoTexto + "\r" +
                       QString::fromUtf8("OPERAÇÃO CANCELADA! Falha na geração do Arquivo (") +
                       QFileInfo(arquivoTexto).fileName() + ") ou Arquivo inexistente.",
                   ui::MsgIcon::Error, ui::MsgButtons::Ok);
}

}  // namespace

void B_ImportarPreSumarioClick(const PreSumarioGTA& gta) {
    // the grid shows what was stored whatever ended the action
    try {
        importaPreSumario(gta);
    } catch (...) {
        if (gta.reabreDias) gta.reabreDias();
        throw;
    }
    if (gta.reabreDias) gta.reabreDias();
}

#include "tracedlots/lots/U_ImportaPreSumario.h"

#include "platform/core/clock.h"
#include "platform/core/codepage.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/data/query.h"
#include "platform/ui/dialogs.h"
#include "tracedlots/framework/siLang.h"
#include "tracedlots/lots/U_LotesRastreadosD7Detalhe_Sql.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstddef>
#include <map>
#include <optional>
#include <vector>

namespace {

// One row per (permit, lot sequence) of the order: a permit without a lot goes
// with every lot of the order, a permit with one with its own; the permit on
// screen first, then by lot sequence. The company's parameter tells whether a
// row's head count is the lot's share of the receipt or the whole receipt.
const char* const kProximoGTALote = R"(SELECT P.ORDEM, P.ID_GTA, P.SEQUENCIA,
       SUM(P.TOTAL_RECEBIDO) TOTAL_GERAL_RECEBIDO,
       (SELECT COUNT(*) FROM ZELTA_PEC.DIA D WHERE D.ID_GTA = P.ID_GTA) QUANTIDADE_DIA,
       (SELECT NVL(MAX(PA.CADASTRAR_GTA_LOTE_ABATE), 0)
          FROM ZELTA_PEC.PARAMETROS PA, ZELTA_PEC.ORDEM_COMPRA_GADO O
         WHERE O.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO
           AND PA.CODIGO_EMPRESA = O.CODIGO_EMPRESA) CADASTRAR_GTA_LOTE_ABATE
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
    if (!data) throw core::Exception("'" + texto + "' não é uma data válida");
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

// Whether the number is stored in any permit, in either of its forms.
bool jaArmazenado(data::Query& Q_VerificaDIA, const QString& numero) {
    Q_VerificaDIA.Close();
    Q_VerificaDIA.ParamByName("NUMERO_DIA").SetAsString(numeroArmazenado(numero));
    Q_VerificaDIA.Open();
    return !Q_VerificaDIA.IsEmpty();
}

// The free places of the order's permits, walked in the list's order: the
// permit on screen first, then by lot sequence. A permit listed once per lot
// keeps one count of its DIAs against its whole head count: the sum of its
// lots' shares when GTAs go by slaughter lot, else the receipt's total that
// each of its rows repeats.
class Vagas {
public:
    explicit Vagas(data::Query& Q_ProximoGTALote) {
        for (Q_ProximoGTALote.First(); !Q_ProximoGTALote.Eof(); Q_ProximoGTALote.Next()) {
            const double gta = Q_ProximoGTALote.FieldByName("ID_GTA").AsFloat();
            const double recebido = Q_ProximoGTALote.FieldByName("TOTAL_GERAL_RECEBIDO").AsFloat();
            const bool porLote = Q_ProximoGTALote.FieldByName("CADASTRAR_GTA_LOTE_ABATE").AsFloat() == 1;
            destinos_.push_back({gta, recebido});
            cabecas_[gta] = porLote ? cabecas_[gta] + recebido : recebido;
            dias_[gta] = Q_ProximoGTALote.FieldByName("QUANTIDADE_DIA").AsFloat();
        }
    }
    // The permit of the first pair, from the current one on, whose lot holds
    // some of its animals and that still has a place; none when every one is
    // full. A full permit stays full, so the walk never goes back.
    std::optional<double> proxima() {
        for (; atual_ < destinos_.size(); ++atual_) {
            const Destino& d = destinos_[atual_];
            if (d.totalRecebido > 0 && dias_[d.idGta] < cabecas_[d.idGta]) return d.idGta;
        }
        return std::nullopt;
    }
    void ocupa(double idGta) { dias_[idGta] += 1; }

private:
    struct Destino {
        double idGta;
        double totalRecebido;  // of the pair: the lot's share, or the receipt's total
    };
    std::vector<Destino> destinos_;
    std::map<double, double> cabecas_;
    std::map<double, double> dias_;
    std::size_t atual_ = 0;
};

// What became of the file's DIA lines.
struct Contagem {
    int lidas = 0;
    int importadas = 0;
    int jaExistentes = 0;
    int recusadas = 0;
    int semVaga = 0;
    QString ultimoErro;  // of the last refused line
};

// The success text when no line was refused or left without a place (a line
// stored already is done); otherwise what became of them, with the last
// refusal's text as the failure message gives it.
void mensagemFinal(const Contagem& c) {
    if (c.recusadas == 0 && c.semVaga == 0) {
        MessageDlg(QString::fromUtf8("DIA's impotados com sucesso!"), ui::MsgIcon::Information, ui::MsgButtons::Ok);
        return;
    }
    const QString contagem = QString::fromUtf8(
                                 "Linhas de DIA lidas: %1\r\nImportadas: %2\r\nJá existentes: %3\r\n"
                                 "Recusadas: %4\r\nSem GTA com vaga: %5")
                                 .arg(c.lidas)
                                 .arg(c.importadas)
                                 .arg(c.jaExistentes)
                                 .arg(c.recusadas)
                                 .arg(c.semVaga);
    if (c.recusadas > 0)
        MessageDlg(
            QString::fromUtf8("Alguns DIA's não foram importados. Por favor verifique se o arquivo está correto.") +
                "\r\n" + c.ultimoErro + "\r\n\r\n" + contagem,
            ui::MsgIcon::Error, ui::MsgButtons::Ok);
    else
        MessageDlg(
            QString::fromUtf8(c.importadas == 0 ? "Nenhum DIA foi importado." : "Alguns DIA's não foram importados.") +
                "\r\n\r\n" + contagem,
            ui::MsgIcon::Warning, ui::MsgButtons::Ok);
}

}  // namespace

void ImportaArquivoPreSumario(const QString& arquivoTexto, double idGta, double idOrdemCompraGado) {
    const QStringList linhas = linhasDoArquivo(arquivoTexto);

    DbQuery Q_ProximoGTALote;
    Q_ProximoGTALote.SQL = {kProximoGTALote};
    Q_ProximoGTALote.ParamByName("ID_GTA").SetAsFloat(idGta);
    Q_ProximoGTALote.ParamByName("ID_ORDEM_COMPRA_GADO").SetAsFloat(idOrdemCompraGado);
    Q_ProximoGTALote.Open();
    Vagas vagas(Q_ProximoGTALote);

    DbQuery Q_VerificaDIA;
    Q_VerificaDIA.SQL = {"select 1 from zelta_pec.dia where  " +
                         lotesrastreados::SqlMesmoDIA("NUMERO_DIA", ":NUMERO_DIA")};
    // one insert for the whole file, bound again for each line; each still commits by itself
    DbQuery insere;
    insere.SQL = {kInsereDIA};

    Contagem c;
    for (const QString& linha : linhas) {
        if (core::trim(linha).size() != kTamanhoLinha) continue;
        ++c.lidas;
        const QString numero = campo(linha, 1, 15);
        if (jaArmazenado(Q_VerificaDIA, numero)) {
            ++c.jaExistentes;
            continue;
        }
        try {
            insere.ParamByName("NUMERO_DIA").SetAsString(numeroArmazenado(numero));
            insere.ParamByName("SEXO").SetAsString(campo(linha, 24, 24));
            insere.ParamByName("DATA_NASCIMENTO").SetAsDate(dataNascimento(campo(linha, 28, 35)));
            insere.ParamByName("DESCLASSIFICADO").SetAsInteger(0);
            insere.ParamByName("IDADE_MESES").SetAsFloat(core::strToFloat(campo(linha, 18, 19)));
            const std::optional<double> gta = vagas.proxima();
            if (!gta) {
                ++c.semVaga;
                continue;
            }
            insere.ParamByName("ID_GTA").SetAsFloat(*gta);
            insere.ExecSQL();
            vagas.ocupa(*gta);
            ++c.importadas;
        } catch (const std::exception& e) {
            ++c.recusadas;
            c.ultimoErro = core::exceptionText(e);
        }
    }
    mensagemFinal(c);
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
        const QString falhaLeitura = "Falha na leitura do Arquivo (" + info.fileName() + ")\r\n";
        std::optional<int> saida;
        try {
            // an argument list, no shell: names with blanks or quotes stay one argument
            saida = ExecutaEAguarda(conversor, {escolhido, arquivoTexto, "S"}, gta.limiteConversorMs);
        } catch (const std::exception& e) {
            MessageDlg(falhaLeitura + core::exceptionText(e), ui::MsgIcon::Error, ui::MsgButtons::Ok);
            throw;
        }
        // the converter ran and could not read the PDF (damaged, or not a PDF at all):
        // the clerk is told so, not handed the paths of a text that was never written
        if (saida && *saida != 0) {
            MessageDlg(falhaLeitura + QString::fromUtf8("Não foi possível ler o arquivo PDF. Verifique se o arquivo "
                                                        "está correto."),
                       ui::MsgIcon::Error, ui::MsgButtons::Ok);
            return;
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

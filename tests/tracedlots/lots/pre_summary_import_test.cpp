#include "support/host_session.h"

#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/data/statement_log.h"
#include "platform/ui/scripted_dialogs.h"
#include "tracedlots/lots/U_ImportaPreSumario.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

namespace {

using testsupport::HostSession;
using testsupport::TempDir;

const QString kSucesso = QString::fromUtf8("DIA's impotados com sucesso!");
const QString kFalha =
    QString::fromUtf8("Alguns DIA's não foram importados. Por favor verifique se o arquivo está correto.\r\n");

// What became of the file's DIA lines, as the final message lists it.
QString contagem(int lidas, int importadas, int existentes, int recusadas, int semVaga) {
    return QString::fromUtf8(
               "\r\n\r\nLinhas de DIA lidas: %1\r\nImportadas: %2\r\nJá existentes: %3\r\nRecusadas: %4\r\n"
               "Sem GTA com vaga: %5")
        .arg(lidas)
        .arg(importadas)
        .arg(existentes)
        .arg(recusadas)
        .arg(semVaga);
}

// A DIA line as the pre-summary prints it: number 1-15, age 18-19, sex 24, birth date 28-35, 48 in all.
QString diaLine(const QString& numero, const QString& idade, const QString& sexo, const QString& nascimento) {
    return numero.leftJustified(17, ' ') + idade.rightJustified(2) + "    " + sexo + "   " + nascimento +
           "  FAZENDA-SJ1";
}

// A PDF of these lines, one every 12 points, in a fixed-pitch font.
void writePdf(const QString& path, const QStringList& lines) {
    const QString family = QFontDatabase::applicationFontFamilies(
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf")).value(0);
    ASSERT_FALSE(family.isEmpty()) << "fonts-dejavu-core is missing";
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font(family);
    font.setPointSizeF(9);
    painter.setFont(font);
    for (qsizetype i = 0; i < lines.size(); ++i) painter.drawText(QPointF(40, 60 + 12.0 * i), lines[i]);
}

// One order (company 1), four receipts each with one permit in a lot of its own:
// G1 (the permit on screen) received 10 and holds 8 DIAs, G2 received 1 and holds
// none, G3 received 2 and is full, G4 received 2 and holds 1.
struct Import : ::testing::Test {
    void SetUp() override {
        host.sync();
        core::setClock([] { return core::encodeDate(2026, 12, 16); });
        sql("INSERT INTO ZELTA_PEC.PARAMETROS (CODIGO_EMPRESA, CADASTRAR_GTA_LOTE_ABATE) VALUES (1, 0)");
        sql("INSERT INTO ZELTA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA) VALUES (50, 1)");
        const int recebido[] = {10, 1, 2, 2}, armazenados[] = {8, 0, 2, 1};
        for (int g = 1; g <= 4; ++g) {
            const QString n = QString::number(g);
            sql("INSERT INTO ZELTA_PEC.RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ORDEM_COMPRA_GADO) VALUES (" + n + ", 50)");
            sql("INSERT INTO ZELTA_PEC.ITEM_RECEBIMENTO_GADO (ID_ITEM_RECEBIMENTO_GADO, ID_RECEBIMENTO_GADO, QUANTIDADE) "
                "VALUES (" + n + ", " + n + ", " + QString::number(recebido[g - 1]) + ")");
            // lot sequences run against the permit ids, so the order is the lots' and not the ids'
            sql("INSERT INTO ZELTA_PEC.LOTE_ABATE (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, SEQUENCIA) VALUES (" + n +
                ", 50, " + QString::number(g == 1 ? 9 : g) + ")");
            sql("INSERT INTO ZELTA_PEC.GTA (ID_GTA, CODIGO_EMPRESA, ID_RECEBIMENTO_GADO, ID_LOTE_ABATE) VALUES (" + n +
                ", 1, " + n + ", " + n + ")");
            for (int d = 0; d < armazenados[g - 1]; ++d)
                sql("INSERT INTO ZELTA_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA) VALUES (ZELTA_PEC.SQ_DIA.NEXTVAL, '" +
                    QString("99%1%2").arg(g).arg(d).rightJustified(16, '0') + "', " + n + ")");
        }
        host.takeLog();
    }
    void TearDown() override {
        core::resetClock();
        setPastaExecutavel({});
    }
    void sql(const QString& text) { host.engine().execute(text); }
    int dias(int gta) {
        return int(host.engine().execute("SELECT COUNT(*) FROM ZELTA_PEC.DIA WHERE ID_GTA = " + QString::number(gta))
                       .rows.at(0).at(0).toDouble());
    }
    // A host folder with a converter of the test's own (a shell script) and, when asked, the marker.
    QString fakeHost(const QByteArray& script, bool marker = true) {
        const QString exe = converterDir.write("Pdf2Txt.exe", "#!/bin/sh\n" + script);
        QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
        if (marker) converterDir.write("PDFtext.dll", "");
        setPastaExecutavel(converterDir.path());
        return converterDir.path() + "/";
    }
    PreSumarioGTA button(const QString& file) {
        PreSumarioGTA gta;
        gta.idGta = 1;
        gta.idOrdemCompraGado = 50;
        dialogs.fileNames.push_back(file);
        gta.reabreDias = [this] { ++reopened; };
        return gta;
    }

    HostSession host;
    TempDir files, converterDir;
    ui::ScriptedDialogs dialogs;
    int reopened = 0;
};

#ifdef ZELTA_HOST_DIR
TEST_F(Import, PdfThroughTheConverterFillsEachPermitUpToItsHeadCountInLotOrder) {
    setPastaExecutavel(ZELTA_HOST_DIR);
    ASSERT_TRUE(QFileInfo::exists(QString(ZELTA_HOST_DIR) + "/PDFtext.dll"));
    const QString pdf = files.file("pre sumario.pdf");
    writePdf(pdf, {
                      QString::fromUtf8("PRÉ-SUMÁRIO DE ABATE"),
                      "DIA              Idade Sexo Nascimento",
                      diaLine("105520000100001", "24", "M", "01/02/23"),  // G1
                      diaLine("105520000100002", "7", "F", "15/11/25"),   // G1, now full
                      diaLine("000000000009910", "30", "M", "01/01/24"),  // stored already in G1: skipped
                      diaLine("105520000100003", "36", "M", "29/02/20"),  // G2's one place
                      diaLine("105520000100004", "12", "F", "01/03/25"),  // G3 is full: G4's one place
                      diaLine("105520000100005", "12", "F", "01/03/25"),  // every permit full: no place
                      diaLine("105520000100006", "12", "M", "01/03/25"),  // nor for this one
                      diaLine("105520000100007", "12", "M", "31/02/23"),  // no such date: refused
                      "Total de animais: 8",
                  });
    B_ImportarPreSumarioClick(button(pdf));

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, kFalha + "'31/02/23' não é uma data válida" + contagem(8, 4, 1, 1, 2));
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Error);
    EXPECT_EQ(reopened, 1);
    EXPECT_TRUE(QFileInfo::exists(files.file("pre sumario.txt")));
    EXPECT_EQ(dias(1), 10);
    EXPECT_EQ(dias(2), 1);
    EXPECT_EQ(dias(3), 2);
    EXPECT_EQ(dias(4), 2);
    auto rows = host.engine().execute(
        "SELECT NUMERO_DIA, ID_GTA, SEXO, DATA_NASCIMENTO, IDADE_MESES, DESCLASSIFICADO FROM ZELTA_PEC.DIA "
        "WHERE NUMERO_DIA LIKE '01055%' ORDER BY NUMERO_DIA").rows;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0].toString(), "0105520000100001");
    EXPECT_EQ(rows[0][1].toDouble(), 1);
    EXPECT_EQ(rows[0][2].toString(), "M");
    EXPECT_EQ(rows[0][3].toString().left(10), "2023-02-01");
    EXPECT_EQ(rows[0][4].toDouble(), 24);
    EXPECT_EQ(rows[0][5].toDouble(), 0);
    EXPECT_EQ(rows[1][4].toDouble(), 7);
    EXPECT_EQ(rows[2][1].toDouble(), 2);
    EXPECT_EQ(rows[2][3].toString().left(10), "2020-02-29");
    EXPECT_EQ(rows[3][0].toString(), "0105520000100004");
    EXPECT_EQ(rows[3][1].toDouble(), 4);
}
#endif

TEST_F(Import, TextFileIsReadDirectlyInTheCodePageWithTheFieldsCutFromTheLineAsRead) {
    const QString ran = converterDir.file("ran");
    fakeHost("touch '" + ran.toUtf8() + "'\n");
    const QString txt = files.write(
        "pre.TXT", QByteArray("PR\xC9-SUM\xC1RIO\r\n\r\n") +
                       diaLine("12345678901234", "5", QChar(0xC7), "01/02/26").toLatin1() + "\r\n" +  // 14 digits, this year
                       diaLine("12345678901235", "5", "F", "17/12/26").toLatin1() + "\n" +      // this year, a day ahead: the window goes by the year
                       diaLine("12345678901236", "5", "F", "01/02/27").toLatin1() + "\r" +      // 1927
                       diaLine("12345678901236", "5", "F", "01/02/27").toLatin1() + "\r\n" +    // twice: once
                       diaLine("12345678901237", "5", "F", "01/02/2").toLatin1() + "\r\n" +     // 47: ignored
                       (diaLine("12345678901238", "5", "F", "01/02/20") + "X").toLatin1());      // 49: ignored
    B_ImportarPreSumarioClick(button(txt));
    EXPECT_FALSE(QFileInfo::exists(ran));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, kSucesso);  // the repeated line is stored: done
    auto rows = host.engine().execute(
        "SELECT NUMERO_DIA, SEXO, DATA_NASCIMENTO FROM ZELTA_PEC.DIA WHERE NUMERO_DIA LIKE '%1234567890123%' "
        "ORDER BY NUMERO_DIA").rows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0].toString(), "0012345678901234");
    EXPECT_EQ(rows[0][1].toString(), QString::fromUtf8("Ç"));
    EXPECT_EQ(rows[0][2].toString().left(10), "2026-02-01");
    EXPECT_EQ(rows[1][2].toString().left(10), "2026-12-17");
    EXPECT_EQ(rows[2][2].toString().left(10), "1927-02-01");
    EXPECT_EQ(reopened, 1);
}

TEST_F(Import, ABadLineFailsAloneAndTakesNoPlace) {
    fakeHost("exit 0\n");
    // G1 has two places: the bad age and the bad date take neither, so the good line
    // after them goes to G1 still; the last error is the one reported.
    const QString txt = files.write("pre.txt", (QStringList{
        diaLine("300000000000001", "x", "M", "01/02/23"),
        diaLine("300000000000002", "12", "M", "30/02/23"),
        diaLine("300000000000003", "7", "M", "01/02/23"),
    }.join("\r\n")).toLatin1());
    B_ImportarPreSumarioClick(button(txt));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, kFalha + "'30/02/23' não é uma data válida" + contagem(3, 1, 0, 2, 0));
    EXPECT_EQ(dias(1), 9);
    EXPECT_EQ(dias(2), 0);
}

// The permit list once, then per DIA line its existence query and, when it is
// placed, its insert; nothing else, and no transaction of the import's own.
TEST_F(Import, EachLineSendsItsExistenceQueryAndItsInsertAndNothingElse) {
    const QString txt =
        files.write("pre.txt", (QStringList{
                                    diaLine("310000000000001", "7", "M", "01/02/23"),  // G1
                                    diaLine("000000000009910", "7", "M", "01/02/23"),  // stored already
                                    diaLine("310000000000002", "x", "M", "01/02/23"),  // refused before its insert
                                    diaLine("310000000000003", "7", "M", "01/02/23"),  // G1, now full
                                    diaLine("310000000000004", "7", "M", "01/02/23"),  // G2
                                }
                                    .join("\r\n"))
                                   .toLatin1());
    data::StatementLog::instance().clear();
    ImportaArquivoPreSumario(txt, 1, 50);
    QString enviados;
    for (const QString& s : data::StatementLog::instance().texts()) {
        if (s.contains("TOTAL_GERAL_RECEBIDO"))
            enviados += 'L';
        else if (s.startsWith("select 1 from zelta_pec.dia"))
            enviados += 'V';
        else if (s.contains("INSERT INTO ZELTA_PEC.DIA"))
            enviados += 'I';
        else
            enviados += "[" + s + "]";
    }
    EXPECT_EQ(enviados, "LVIVVVIVI");
    EXPECT_EQ(dias(1), 10);
    EXPECT_EQ(dias(2), 1);
}

TEST_F(Import, PerLotHeadCountsPairAPermitWithoutALotWithEveryLotAndLinesPassEmptyPairs) {
    fakeHost("exit 0\n");
    sql("UPDATE ZELTA_PEC.PARAMETROS SET CADASTRAR_GTA_LOTE_ABATE = 1");
    // receipt 1's animals are all in lot 1's corral (sequence 9); G5 is a second permit of it, without a lot
    sql("INSERT INTO ZELTA_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE, ID_ITEM_RECEBIMENTO_GADO, QUANTIDADE) VALUES (1, 1, 10)");
    sql("INSERT INTO ZELTA_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE, ID_ITEM_RECEBIMENTO_GADO, QUANTIDADE) VALUES (2, 2, NULL)");
    sql("INSERT INTO ZELTA_PEC.GTA (ID_GTA, CODIGO_EMPRESA, ID_RECEBIMENTO_GADO, ID_LOTE_ABATE) VALUES (5, 1, 1, NULL)");
    // G5 comes once per lot, sequences 2, 3 and 4 with no head count, then 9 with 10:
    // the lines pass the empty pairs and all reach G5
    QStringList lines;
    for (int i = 1; i <= 4; ++i) lines << diaLine("60000000000000" + QString::number(i), "20", "M", "01/02/24");
    const QString txt = files.write("pre.txt", lines.join("\r\n").toLatin1());
    PreSumarioGTA gta = button(txt);
    gta.idGta = 5;
    B_ImportarPreSumarioClick(gta);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, kSucesso);
    auto rows = host.engine().execute(
        "SELECT NUMERO_DIA FROM ZELTA_PEC.DIA WHERE ID_GTA = 5 ORDER BY NUMERO_DIA").rows;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0].toString(), "0600000000000001");
    EXPECT_EQ(rows[3][0].toString(), "0600000000000004");
    EXPECT_EQ(dias(2), 0);
}

// A permit never takes more DIAs than its head count, whatever pairs it is listed
// in; lines left without a place are not announced as imported.
TEST_F(Import, NoPermitPassesItsHeadCountAndUnplacedLinesAreCounted) {
    struct Case {
        const char* nome;
        const char* preparo;  // SQL run first, or none
        int linhas;
        int gtaNaTela;
        std::vector<int> esperado;  // DIAs of G1 to G5 afterwards
        QString mensagem;
        ui::MsgIcon icone;
    };
    // G1 to G4 hold as many DIAs as they received
    const char* const cheias =
        "UPDATE ZELTA_PEC.ITEM_RECEBIMENTO_GADO SET QUANTIDADE = DECODE(ID_ITEM_RECEBIMENTO_GADO, 1, 8, 2, 0, 3, 2, 1)";
    // G5, a second permit of receipt 1, without a lot: one pair with each of the four lots
    const char* const semLote =
        "INSERT INTO ZELTA_PEC.GTA (ID_GTA, CODIGO_EMPRESA, ID_RECEBIMENTO_GADO, ID_LOTE_ABATE) VALUES (5, 1, 1, NULL)";
    const QString nenhum = QString::fromUtf8("Nenhum DIA foi importado."),
                  alguns = QString::fromUtf8("Alguns DIA's não foram importados.");
    const ui::MsgIcon aviso = ui::MsgIcon::Warning;
    const Case cases[] = {
        {"every permit full", cheias, 3, 1, {8, 0, 2, 1, 0}, nenhum + contagem(3, 0, 0, 0, 3), aviso},
        {"more lines than places", nullptr, 6, 1, {10, 1, 2, 2, 0}, alguns + contagem(6, 4, 0, 0, 2), aviso},
        {"a permit listed once per lot", semLote, 15, 5, {10, 1, 2, 2, 10}, alguns + contagem(15, 14, 0, 0, 1), aviso},
        {"every line placed", nullptr, 4, 1, {10, 1, 2, 2, 0}, kSucesso, ui::MsgIcon::Information},
    };
    int serie = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        sql("DELETE FROM ZELTA_PEC.DIA WHERE NUMERO_DIA LIKE '07%'");
        sql("DELETE FROM ZELTA_PEC.GTA WHERE ID_GTA = 5");
        sql("UPDATE ZELTA_PEC.ITEM_RECEBIMENTO_GADO SET QUANTIDADE = DECODE(ID_ITEM_RECEBIMENTO_GADO, 1, 10, 2, 1, 2)");
        if (c.preparo) sql(c.preparo);
        QStringList lines;
        for (int i = 0; i < c.linhas; ++i)
            lines << diaLine(QString("7%1").arg(++serie, 14, 10, QChar('0')), "20", "M", "01/02/24");
        dialogs.messages.clear();
        ImportaArquivoPreSumario(files.write("pre.txt", lines.join("\r\n").toLatin1()), c.gtaNaTela, 50);
        std::vector<int> obtido;
        for (int g = 1; g <= 5; ++g) obtido.push_back(dias(g));
        EXPECT_EQ(obtido, c.esperado);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, c.mensagem);
        EXPECT_EQ(dialogs.messages[0].icon, c.icone);
    }
}

// With GTAs per slaughter lot a permit without a lot is listed once per lot,
// each row with that lot's share: it takes DIAs up to the shares' sum.
TEST_F(Import, APermitWithoutALotTakesItsWholeHeadCountOverItsLots) {
    sql("UPDATE ZELTA_PEC.PARAMETROS SET CADASTRAR_GTA_LOTE_ABATE = 1");
    // receipt 1's 10 head: 5 in lot 1's corral, 5 in lot 2's; G5 is its permit without a lot, with 1 DIA
    sql("INSERT INTO ZELTA_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE, ID_ITEM_RECEBIMENTO_GADO, QUANTIDADE) VALUES (1, 1, "
        "5)");
    sql("INSERT INTO ZELTA_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE, ID_ITEM_RECEBIMENTO_GADO, QUANTIDADE) VALUES (2, 1, "
        "5)");
    sql("INSERT INTO ZELTA_PEC.GTA (ID_GTA, CODIGO_EMPRESA, ID_RECEBIMENTO_GADO, ID_LOTE_ABATE) VALUES (5, 1, 1, "
        "NULL)");
    sql("INSERT INTO ZELTA_PEC.DIA (ID_DIA, NUMERO_DIA, ID_GTA) VALUES (ZELTA_PEC.SQ_DIA.NEXTVAL, '0000000000009950', "
        "5)");
    struct Case {
        const char* nome;
        int linhas;
        int dias;  // of G5 afterwards
        QString mensagem;
    };
    const Case cases[] = {
        {"its nine free places", 9, 10, kSucesso},
        {"never past its head count", 2, 10, QString::fromUtf8("Nenhum DIA foi importado.") + contagem(2, 0, 0, 0, 2)},
    };
    int serie = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        QStringList lines;
        for (int i = 0; i < c.linhas; ++i)
            lines << diaLine(QString("8%1").arg(++serie, 14, 10, QChar('0')), "20", "M", "01/02/24");
        dialogs.messages.clear();
        ImportaArquivoPreSumario(files.write("pre.txt", lines.join("\r\n").toLatin1()), 5, 50);
        EXPECT_EQ(dias(5), c.dias);
        EXPECT_EQ(dias(1), 8);  // G1's lot share of 5 is full
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, c.mensagem);
    }
}

// A line whose DIA is stored already is done: only a refused line or one left
// without a place keeps the success text away.
TEST_F(Import, ALineStoredAlreadyCountsAsDone) {
    struct Case {
        const char* nome;
        QStringList numeros;
        QString mensagem;
        ui::MsgIcon icone;
    };
    const Case cases[] = {
        {"three new, two stored",
         {"900000000000001", "000000000009910", "900000000000002", "000000000009911", "900000000000003"},
         kSucesso,
         ui::MsgIcon::Information},
        {"all stored", {"000000000009910", "000000000009911"}, kSucesso, ui::MsgIcon::Information},
        {"stored and no place",
         {"000000000009910", "900000000000004", "900000000000005", "900000000000006", "900000000000007",
          "900000000000008"},
         QString::fromUtf8("Alguns DIA's não foram importados.") + contagem(6, 4, 1, 0, 1),
         ui::MsgIcon::Warning},
    };
    // the four permits have four places in all
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        sql("DELETE FROM ZELTA_PEC.DIA WHERE NUMERO_DIA LIKE '09%'");
        QStringList lines;
        for (const QString& n : c.numeros) lines << diaLine(n, "20", "M", "01/02/24");
        dialogs.messages.clear();
        ImportaArquivoPreSumario(files.write("pre.txt", lines.join("\r\n").toLatin1()), 1, 50);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, c.mensagem);
        EXPECT_EQ(dialogs.messages[0].icon, c.icone);
    }
}

TEST_F(Import, EitherConverterFileMissingStopsWithItsTextAlsoForATextFile) {
    const QString txt = files.write("pre.txt", diaLine("400000000000001", "1", "M", "01/02/23").toLatin1());
    const QString folder = fakeHost("exit 0\n", false);
    try {
        B_ImportarPreSumarioClick(button(txt));
        ADD_FAILURE();
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Atenção arquivo PDFtext.dll não localizado em ") + folder);
    }
    QFile::remove(folder + "Pdf2Txt.exe");
    converterDir.write("PDFtext.dll", "");
    try {
        B_ImportarPreSumarioClick(button(txt));
        ADD_FAILURE();
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Atenção arquivo Pdf2Txt.exe não localizado em ") + folder);
    }
    EXPECT_EQ(dias(1), 8);
    EXPECT_EQ(reopened, 2);  // also when the action ends with an error
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Import, AHangingConverterIsKilledAtTheLimitAndTheOldTextIsGone) {
    const QString folder = fakeHost("sleep 30\n");
    const QString pdf = files.write("PRE.PDF", "%PDF-1.4\n");
    files.write("PRE.txt", diaLine("500000000000001", "1", "M", "01/02/23").toLatin1());  // an earlier conversion
    PreSumarioGTA gta = button(pdf);
    gta.limiteConversorMs = 300;
    QElapsedTimer t;
    t.start();
    B_ImportarPreSumarioClick(gta);
    EXPECT_LT(t.elapsed(), 5000);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              folder + "Pdf2Txt.exe\r" + pdf + "\r" + files.file("PRE.txt") + "\r" +
                  QString::fromUtf8("OPERAÇÃO CANCELADA! Falha na geração do Arquivo (PRE.txt) ou Arquivo inexistente."));
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Error);
    EXPECT_EQ(dias(1), 8);
    EXPECT_EQ(reopened, 1);
}

// A PDF the converter cannot read says so, in the clerk's words, and imports nothing.
TEST_F(Import, ADamagedPdfSaysItCouldNotBeRead) {
    std::vector<std::pair<const char*, QString>> hosts{{"a converter that fails", fakeHost("exit 1\n")}};
#ifdef ZELTA_HOST_DIR
    hosts.push_back({"the real converter", ZELTA_HOST_DIR});
#endif
    const QString pdf = files.write("Danificado.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog\n");
    for (const auto& [nome, pasta] : hosts) {
        SCOPED_TRACE(nome);
        setPastaExecutavel(pasta);
        files.write("Danificado.txt", diaLine("500000000000002", "1", "M", "01/02/23").toLatin1());  // an earlier one
        dialogs.messages.clear();
        reopened = 0;
        B_ImportarPreSumarioClick(button(pdf));
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text,
                  QString::fromUtf8("Falha na leitura do Arquivo (Danificado.pdf)\r\nNão foi possível ler o arquivo "
                                    "PDF. Verifique se o arquivo está correto."));
        EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Error);
        EXPECT_EQ(dias(1), 8);
        EXPECT_EQ(reopened, 1);
    }
}

TEST_F(Import, CancellingTheChoiceOnlyReopensTheDias) {
    fakeHost("exit 0\n");
    int saved = 0;
    PreSumarioGTA gta = button("");
    gta.gravaSeEditando = [&] { ++saved; };
    B_ImportarPreSumarioClick(gta);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(reopened, 1);
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs[0].Filter, "Documentos de Texto (*.txt)|*.txt|Documentos PDF (*.pdf)|*.pdf");
    EXPECT_EQ(dialogs.fileDialogs[0].FilterIndex, 2);  // the PDF entry
    EXPECT_EQ(dialogs.fileDialogs[0].DefaultExt, "*.pdf");
}

}  // namespace

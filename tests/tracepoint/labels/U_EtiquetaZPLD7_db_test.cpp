/*
 * Runs ImprimeEtiquetasDaQuery against a freshly created host database. The station INI names a
 * default printer command that appends each job, then "END", to jobs.txt, so the tests can read
 * back exactly what reached the printer. open() creates the database, points ZELTA_STATION_INI at
 * the generated INI, installs and connects the global library as company 1, and then runs a
 * fixture script statement by statement; TearDown undoes this in reverse order. imprime binds the
 * control point's four values. dataDeUsoGravada reads DATA_UTILIZACAO, which shows whether a
 * layout was marked as used before or after each failure.
 */
#include "hostdb/hostdb.h"
#include "hostdb/script.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/core/station.h"
#include "platform/data/query.h"
#include "support/temp_dir.h"
#include "tracepoint/frame/U_Biblioteca.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"
#include "tracepoint/labels/U_EtiquetaZPLD7.h"

#include <QFile>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testing::HasSubstr;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    // The "<missing>" sentinel lets a test assert that a port file or job file was never created.
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

// A database, the library connected to it as company 1, and a default printer
// that appends every job to jobs.txt followed by "END".
class LabelsDatabase : public testing::Test {
protected:
    void open(const QString& seed, const QString& fixture) {
        // An empty seed gives the bare schema used with a fixture script; "demo" gives the demo
        // data with no script.
        const auto created = hostdb::createDatabase(dir.file("host.db"), seed);
        jobs = dir.file("jobs.txt");
        // cat takes the job from stdin and appends it, and echo END then marks where each job
        // ends, so consecutive jobs stay distinguishable in one file.
        const QString ini = dir.write("station.ini", ("[Security]\nRolePasswordFile=" + created.rolePasswordFile +
                                                      "\n[Printing]\nDefaultPrinterCommand=sh -c 'cat >> \"" + jobs +
                                                      "\"; echo END >> \"" + jobs + "\"'\n")
                                                         .toUtf8());
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The previous value is kept so TearDown can restore it for tests that run later.
        previousIni = qgetenv("ZELTA_STATION_INI");
        qputenv("ZELTA_STATION_INI", ini.toLocal8Bit());
        // reload is called after every change of ZELTA_STATION_INI, so the new file is the one in
        // use.
        core::StationSettings::reload();
        // EST300 is the default station, which is why the default-printer tests expect the "300"
        // template.
        useStation("EST300");

        library = std::make_unique<TGlobal_Library>(nullptr);
        // Global_Library points into the unique_ptr, so resetting library in TearDown ends the
        // library that ConectaBiblioteca used.
        Global_Library = library.get();
        ConectaBiblioteca(("SERVER NAME=" + created.databasePath + "\nUSER NAME=OPERADOR\nPASSWORD=x\nDEFAULT COMPANY=1\n")
                              .toUtf8()
                              .constData());
        // The demo seed needs no script, so open stops once the library is connected.
        if (fixture.isEmpty()) return;
        const QString script = hostdb::readScript(testsupport::sourcePath("tests/tracepoint/labels/fixtures/" + fixture));
        // Each split statement runs through its own Query on the library's connection, in script
        // order.
        for (const QString& statement : hostdb::splitStatements(script)) {
            data::Query q(Global_Library->DBXConnection);
            q.SQL.SetText(statement);
            q.ExecSQL();
        }
    }

    void TearDown() override {
        // The library goes first, while the station environment and INI it was set up with are
        // still in place.
        library.reset();
        resetStationEnvironment();
        qputenv("ZELTA_STATION_INI", previousIni);
        core::StationSettings::reload();
    }

    static void useStation(const QString& name) {
        setStationEnvironment({[name] { return name; }, [] { return QString("HOSTPC"); }});
    }

    // The control point's query: the four values of the slaughter record.
    bool imprime(const QString& porta, double idLayout, double idRegistro = 101, int dia = 5) {
        // The defaults select record 101 on 05/03/2024; day 6 yields the record printed as BR0004
        // Rui, and day 7 yields no rows.
        data::Query Q_SQL(Global_Library->DBXConnection);
        Q_SQL.SQL = {"SELECT :ID_REGISTRO_ABATE A, :CRACHA B, :DATA_ABATE C, :EMPRESA D FROM DUAL"};
        Q_SQL.ParamByName("ID_REGISTRO_ABATE").SetAsFloat(idRegistro);
        Q_SQL.ParamByName("CRACHA").SetAsString("C1");
        Q_SQL.ParamByName("DATA_ABATE").SetAsDateTime(core::encodeDate(2024, 3, dia));
        Q_SQL.ParamByName("EMPRESA").SetAsFloat(1);
        // Only the query, the port and the layout id are given; the third argument is left empty.
        return ImprimeEtiquetasDaQuery(Q_SQL, porta, {}, idLayout);
    }

    std::string falha(const QString& porta, double idLayout) {
        try {
            // Only core::Exception is caught; any other exception type leaves the test through the
            // throw.
            imprime(porta, idLayout);
        } catch (const core::Exception& e) {
            return e.message().toStdString();
        }
        return "<no exception>";
    }

    bool dataDeUsoGravada(int idLayout) {
        data::Query q(Global_Library->DBXConnection);
        q.SQL = {"SELECT DATA_UTILIZACAO FROM ZELTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :ID"};
        q.ParamByName("ID").SetAsInteger(idLayout);
        q.Open();
        // True once DATA_UTILIZACAO is set; the refusal tests show which checks run before and
        // which run after that write.
        return !q.FieldByName("DATA_UTILIZACAO").IsNull();
    }

    testsupport::TempDir dir;
    QString jobs;
    QByteArray previousIni;
    std::unique_ptr<TGlobal_Library> library;
};

// The label fixture: stations of every resolution, three animals of 05/03/2024, layouts 17 to 22.
class ZplLabels : public LabelsDatabase {
protected:
    void SetUp() override { open({}, "zpl_layouts.sql"); }
};

class DemoSeedLabels : public LabelsDatabase {
protected:
    void SetUp() override { open("demo", {}); }
};

}  // namespace

TEST_F(ZplLabels, OneLabelPerRowEachItsOwnPrintJob) {
    // Each row becomes its own job, so "END" follows every label; the second animal's null name
    // leaves nothing between BR0002 and ^FS.
    EXPECT_TRUE(imprime("TSPRN", 17));
    // the default printer is a text device in the ANSI code page; a Null value prints nothing
    EXPECT_EQ(readAll(jobs), "^XA^FD300 1 BR0001 Jo\xE3o^FS^XZ\r\nEND\n"
                             "^XA^FD300 2 BR0002 ^FS^XZ\r\nEND\n"
                             "^XA^FD300 3 BR0003 Ana^FS^XZ\r\nEND\n");
    EXPECT_TRUE(dataDeUsoGravada(17));
}

TEST_F(ZplLabels, FilePortGetsEachLabelAsUtf8WithCrLf) {
    const QString porta = dir.file("zebra.prn");
    // The station is switched before printing, so the template comes from the station current at
    // that moment.
    useStation("EST203");
    EXPECT_TRUE(imprime(porta, 17, 101, 6));
    EXPECT_EQ(readAll(porta), "^XA^FD203 1 BR0004 Rui^FS^XZ\r\n");
    // each label opens the port anew, so the file holds the last of three
    EXPECT_TRUE(imprime(porta, 17));
    EXPECT_EQ(readAll(porta), "^XA^FD203 3 BR0003 Ana^FS^XZ\r\n");
    useStation("EST600");
    EXPECT_TRUE(imprime(porta, 17, 101, 6));
    EXPECT_EQ(readAll(porta), "^XA^FD600 1 BR0004 Rui^FS^XZ\r\n");
    // A file port bypasses the default printer altogether, so jobs.txt is never created.
    EXPECT_EQ(readAll(jobs), "<missing>");
}

TEST_F(ZplLabels, StationResolutionChoosesTheTemplate) {
    struct Case { const char* estacao; double empresa; const char* marca; };
    const Case cases[] = {
        {"SEMLINHA", 1, "203"},  // a station without a row prints 203 dpi
        {"EST203", 1, "203"},
        {"EST300", 1, "300"},
        {"EST600", 1, "600"},
        {"EST300", 2, "600"},  // the row of the current company
    };
    const QString porta = dir.file("label.prn");
    for (const auto& c : cases) {
        useStation(c.estacao);
        // DefineEmpresa changes the current company, and with it which station row supplies the
        // resolution (EST300 prints 600 dpi under company 2).
        DefineEmpresa(c.empresa);
        EXPECT_TRUE(imprime(porta, 17, 101, 6)) << c.estacao;
        // HasSubstr is used because the port file is rewritten by every label and only the
        // template's mark is compared.
        EXPECT_THAT(readAll(porta).toStdString(), HasSubstr(std::string("^FD") + c.marca)) << c.estacao;
    }
}

TEST_F(ZplLabels, UnknownResolutionIsRefusedNamingStationAndCode) {
    const QString porta = dir.file("label.prn");
    useStation("ESTNULA");
    // A null resolution prints as empty parentheses in the refusal, and the station name is
    // included.
    EXPECT_THAT(falha(porta, 17), HasSubstr("Resolução da Impressora Zebra () da Estação ESTNULA"));
    useStation("EST4");
    EXPECT_THAT(falha(porta, 17), HasSubstr("Resolução da Impressora Zebra (4) da Estação EST4"));
    // The refusal comes before the port is opened and before the date of use is written.
    EXPECT_EQ(readAll(porta), "<missing>");
    EXPECT_FALSE(dataDeUsoGravada(17));
}

TEST_F(ZplLabels, RefusedLayoutsGetNoDateOfUse) {
    struct Case { int layout; const char* mensagem; };
    const Case cases[] = {
        {19, "Layout Etiqueta (19) não localizado. Por favor verifique."},
        {99, "Layout Etiqueta (99) não localizado. Por favor verifique."},
        {20, "O campo Comando SQL do Layout Etiqueta (20) está vazio. Por favor verifique."},
        {21, "O campo Código ZPL 300 dpi do Layout Etiqueta (21) está vazio. Por favor verifique."},
    };
    for (const auto& c : cases) {
        // A layout that does not exist (99) and layout 19 give the same "not located" message.
        EXPECT_EQ(falha("TSPRN", c.layout), c.mensagem) << c.layout;
        EXPECT_FALSE(dataDeUsoGravada(c.layout)) << c.layout;
    }
    EXPECT_EQ(readAll(jobs), "<missing>");
}

TEST_F(ZplLabels, ParameterTheCallerLacksIsRefusedAfterTheDateOfUse) {
    // LOTE is used by layout 18's SQL but not bound by imprime, and that refusal comes after the
    // date of use has been recorded.
    EXPECT_EQ(falha("TSPRN", 18),
              "Parâmetro (LOTE) informado no SQL do Layout de Etiqueta (18) não previsto na Rotina de Impressão");
    EXPECT_TRUE(dataDeUsoGravada(18));
    EXPECT_EQ(readAll(jobs), "<missing>");
}

TEST_F(ZplLabels, NoRowsOrABlankLabelSendNothingAndSucceed) {
    const QString porta = dir.file("label.prn");
    // No matching rows still succeeds and still records the date of use.
    EXPECT_TRUE(imprime(porta, 17, 101, 7));
    EXPECT_TRUE(dataDeUsoGravada(17));
    // Record 102 fills layout 22 into a blank label, which is not sent, so the port file is never
    // created.
    EXPECT_TRUE(imprime(porta, 22, 102));
    EXPECT_TRUE(dataDeUsoGravada(22));
    EXPECT_EQ(readAll(porta), "<missing>");
    EXPECT_TRUE(imprime(porta, 22, 103));
    // Record 103's label is sent exactly as filled, blanks included, followed by CR LF.
    EXPECT_EQ(readAll(porta), " Ana \r\n");
}

TEST_F(ZplLabels, PortThatCannotBeOpenedIsReportedAfterTheDateOfUse) {
    const QString porta = dir.file("missing/zebra.prn");
    // A port inside a folder that does not exist fails to open; the date of use was already
    // written.
    EXPECT_EQ(falha(porta, 17), "Problemas ao abrir conexão com a porta " + porta.toStdString() + " da impressora !");
    EXPECT_TRUE(dataDeUsoGravada(17));

    // a failing printer stops at the first label
    testsupport::TempDir other;
    // The second printer command appends the job and then exits with status 1, which makes the
    // first label fail.
    const QString ini = other.write(
        "station.ini", ("[Printing]\nDefaultPrinterCommand=sh -c 'cat >> \"" + jobs + "\"; exit 1'\n").toUtf8());
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qputenv("ZELTA_STATION_INI", ini.toLocal8Bit());
    core::StationSettings::reload();
    EXPECT_EQ(falha("TSPRN", 17), "Problemas ao abrir conexão com a porta TSPRN da impressora !");
    // Only the first label arrived, with no "END", so printing stopped at the first failing job.
    EXPECT_EQ(readAll(jobs), "^XA^FD300 1 BR0001 Jo\xE3o^FS^XZ\r\n");
}

TEST_F(DemoSeedLabels, SeededLayoutsFillEveryPlaceholderAtEachResolution) {
    data::Query q(Global_Library->DBXConnection);
    // The lowest slaughter record of company 1 in the demo seed feeds every layout below.
    q.SQL = {"SELECT MIN(ID_REGISTRO_ABATE) ID FROM ZELTA_PEC.REGISTRO_ABATE WHERE CODIGO_EMPRESA = 1"};
    q.Open();
    const double id = q.Fields(0).AsFloat();
    const QString porta = dir.file("zebra.prn");
    // Two seeded stations plus one with no row, so each resolution branch of the seeded layouts is
    // printed.
    for (const char* estacao : {"ESTACAO01", "ESTACAO02", "SEMLINHA"}) {
        useStation(estacao);
        for (int layout : {1, 2}) {
            // Removing the file first makes each read show only this label.
            QFile::remove(porta);
            EXPECT_TRUE(imprime(porta, layout, id)) << estacao << " " << layout;
            const std::string etiqueta = readAll(porta).toStdString();
            EXPECT_THAT(etiqueta, testing::StartsWith("^XA")) << estacao << " " << layout;
            EXPECT_THAT(etiqueta, testing::EndsWith("^XZ\r\n")) << estacao << " " << layout;
            // A leftover "<<" would mean a placeholder was not filled.
            EXPECT_THAT(etiqueta, testing::Not(HasSubstr("<<"))) << etiqueta;
        }
    }
}

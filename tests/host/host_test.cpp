/*
 * Tests the host's option parsing and connection text directly, loads the tracepoint library in
 * this process through Plugin, and runs the zelta-host program as a child against a database of
 * the test's own. Station makes that database with hostdb::createDatabase and writes station
 * settings that name the role password file and a statement log. The tests read the log to see
 * which statements ran and in what order, and that the role password is always shown as ***.
 * runHost, askLocal and errorOutputUntil run the host from outside and talk to the fake
 * traceability service it can serve. The in-process tests set ZELTA_STATION_INI for this process
 * and put the previous value back afterwards.
 */
#include "host/host_options.h"
#include "host/plugin.h"
#include "hostdb/hostdb.h"
#include "platform/core/exception.h"
#include "platform/data/sqlite/engine.h"
#include "support/temp_dir.h"

#include "tools/fakeservice/fake_trace_service.h"
#include "tools/fakeservice/local_http_server.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <arpa/inet.h>
#include <csignal>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A database and station settings of the test's own, the statement log on.
struct Station {
    // Each Station has its own temporary folder, so tests never share a database, settings or log;
    // the seed goes straight to hostdb::createDatabase, and one test passes "demo" to get the demo
    // plant.
    explicit Station(const QString& seed = {}) {
        const auto db = hostdb::createDatabase(dir.file("host.db"), seed);
        database = db.databasePath;
        logFile = dir.file("statements.log");
        // The settings hold only the path of the role password file, never the password itself,
        // plus the statement log that the tests read back.
        settings = dir.write("station.ini", ("[Security]\nRolePasswordFile=" + db.rolePasswordFile +
                                             "\n[Log]\nStatementLog=" + logFile + "\n").toUtf8());
        QFile::setPermissions(settings, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The password is read here only so tests can check that it never appears in the statement
        // log or in the host's output.
        QFile pw(db.rolePasswordFile);
        pw.open(QIODevice::ReadOnly);
        rolePassword = QString::fromUtf8(pw.readAll()).trimmed();
    }
    // The host program runs offscreen with these settings.
    void prepare(QProcess& host) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZELTA_STATION_INI", settings);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // An inherited ZELTA_ROLE_PASSWORD would be used by the host (the wrong-password case
        // below feeds one in), so it is removed and the settings file becomes the only source.
        env.remove("ZELTA_ROLE_PASSWORD");
        host.setProcessEnvironment(env);
    }
    // If the log cannot be opened this returns an empty text, so indexOf gives -1 and count gives
    // 0, and the expectations fail instead of crashing.
    QString log() const {
        QFile f(logFile);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    testsupport::TempDir dir;
    QString database, logFile, settings, rolePassword;
};

}  // namespace

TEST(HostOptions, CommandLine) {
    QString error;
    // One parse sets every optional field, so the checks below read them back from the same
    // result.
    auto o = parseHostOptions({"tracepoint", "--db", "/x.db", "--company", "3", "--modal", "--quit-after", "50"}, &error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->database, "/x.db");
    EXPECT_EQ(o->company, "3");
    EXPECT_TRUE(o->modal);
    EXPECT_EQ(o->quitAfterMs, 50);
    // Each of these is refused: no --db, --db with no value, an unknown command, and --password,
    // which is not an option the parser accepts.
    EXPECT_FALSE(parseHostOptions({"tracepoint"}, &error));
    EXPECT_FALSE(parseHostOptions({"tracepoint", "--db"}, &error));
    EXPECT_FALSE(parseHostOptions({"other", "--db", "x"}, &error));
    EXPECT_FALSE(parseHostOptions({"tracepoint", "--db", "x", "--password", "p"}, &error));
    // Without --fake-service the port stays 0.
    EXPECT_EQ(o->fakeServicePort, 0);
    auto f = parseHostOptions({"tracepoint", "--db", "x", "--fake-service", "8089"}, &error);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->fakeServicePort, 8089);
    // Only a plain number from 1 to 65535 is taken: 0, 65536, a whole URL and a negative number
    // are all refused.
    for (const char* port : {"0", "65536", "http://127.0.0.1:8089", "-1"})
        EXPECT_FALSE(parseHostOptions({"tracepoint", "--db", "x", "--fake-service", port}, &error)) << port;
    // The lines are joined with CR LF, USER NAME falls back to ZELTA because no --user was given,
    // and "sé" comes out as the single Latin-1 byte 0xE9, not the two bytes UTF-8 would give.
    EXPECT_EQ(connectionText(*o, QString::fromUtf8("sé")),
              QByteArray("SERVER NAME=/x.db\r\nUSER NAME=ZELTA\r\nPASSWORD=s\xE9\r\nDEFAULT COMPANY=3\r\n"));

    // a line break would add a line of its own to the connection text
    for (const char* odd : {"ZELTA\r\nSERVER NAME=/other.db", "ZELTA\n", "ZE\rLTA"}) {
        // The first value would add a SERVER NAME line of its own; a lone LF or a lone CR is
        // refused just the same, whether it sits in the user or in the password.
        HostOptions withUser = *o;
        withUser.user = odd;
        EXPECT_THROW(connectionText(withUser, "pw"), core::Exception) << odd;
        EXPECT_THROW(connectionText(*o, odd), core::Exception) << odd;
    }
}

// The refusal names what holds the line break, in Portuguese, and never the password.
TEST(HostOptions, ALineBreakIsRefusedNamingTheValue) {
    QString error;
    // This dereferences the parse result without checking it; /x.db with the tracepoint command
    // was accepted in the test above.
    const HostOptions plain = *parseHostOptions({"tracepoint", "--db", "/x.db"}, &error);
    struct Case {
        const char* field;
        const char* refusal;
    };
    const Case cases[] = {
        {"user", "O nome do usuário (--user) não pode ter quebra de linha."},
        {"password", "A senha do usuário (ZELTA_USER_PASSWORD) não pode ter quebra de linha."},
        {"company", "A empresa (--company) não pode ter quebra de linha."},
        {"database", "O caminho do banco (--db) não pode ter quebra de linha."},
    };
    // The same value, holding a line break and a second SERVER NAME, goes into exactly one field
    // per case, so each refusal text has to name that field and no other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        HostOptions o = plain;
        QString password = "pw";
        const QString odd = "secret\nSERVER NAME=/other.db";
        if (QLatin1String(c.field) == "user") o.user = odd;
        if (QLatin1String(c.field) == "password") password = odd;
        if (QLatin1String(c.field) == "company") o.company = odd;
        if (QLatin1String(c.field) == "database") o.database = odd;
        // lineBreakRefusal returns the refusal text, and connectionText throws that same text as
        // the message of a core::Exception.
        EXPECT_EQ(lineBreakRefusal(o, password), QString::fromUtf8(c.refusal));
        try {
            connectionText(o, password);
            ADD_FAILURE() << "no refusal";
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.refusal));
        }
    }
    // With no line break anywhere the refusal is an empty string.
    EXPECT_EQ(lineBreakRefusal(plain, "pw"), "");
}

TEST(HostEndToEnd, LoadsTheLibraryAndCallsItsExports) {
    // Loads the library in this process, so the settings path has to be set in this process's own
    // environment before the Plugin is made.
    Station station;
    const QByteArray oldIni = qgetenv("ZELTA_STATION_INI");
    qputenv("ZELTA_STATION_INI", station.settings.toLocal8Bit());
    qunsetenv("ZELTA_ROLE_PASSWORD");
    {
        Plugin plugin(TRACEPOINT_LIBRARY);
        auto dbSync = plugin.function<void (*)(void*, void*, const char*)>("DBSyncXE");
        auto setEmpresa = plugin.function<void (*)(double)>("SetEmpresa");
        auto libExit = plugin.function<void (*)()>("LibExit");
        // The text carries no PASSWORD line, so the role password can only come from the settings'
        // RolePasswordFile.
        const QByteArray text = "SERVER NAME=" + station.database.toUtf8() + "\r\nUSER NAME=ZELTA\r\nDEFAULT COMPANY=2\r\n";
        dbSync(nullptr, nullptr, text.constData());
        setEmpresa(3);
        // LibExit runs before the block ends and the Plugin goes out of scope, and the log is read
        // only after that.
        libExit();
    }
    qputenv("ZELTA_STATION_INI", oldIni);
    const QString log = station.log();
    // The order has to be role, then NLS parameters, then company; a missing statement gives -1,
    // which fails the comparisons that follow.
    const int role = log.indexOf("SET ROLE ZELTA_USER IDENTIFIED BY ***");
    const int nls = log.indexOf("BEGIN ZELTA.SET_NLS_PARAMETERS; END;");
    const int company = log.indexOf("BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(:empresa); END;");
    EXPECT_GE(role, 0) << log.toStdString();
    EXPECT_GT(nls, role);
    EXPECT_GT(company, nls);
    // SET_EMPRESA has to appear a second time after the first, with the connection text carrying
    // DEFAULT COMPANY=2 and SetEmpresa(3) called once.
    EXPECT_GT(log.indexOf("BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(:empresa); END;", company + 1), company);
    EXPECT_FALSE(log.contains(station.rolePassword));
}

TEST(HostEndToEnd, TheHostProgramRunsAndEnds) {
    Station station;
    QProcess host;
    station.prepare(host);
    // --quit-after 300 ends the run on its own after 300 ms, so a clean exit code 0 is the whole
    // check.
    host.start(ZELTA_HOST, {"tracepoint", "--db", station.database, "--library", TRACEPOINT_LIBRARY, "--quit-after", "300"});
    ASSERT_TRUE(host.waitForFinished(60000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    EXPECT_TRUE(station.log().contains("SET ROLE ZELTA_USER IDENTIFIED BY ***"));
}

// A shutdown, a logout, a kill or Ctrl+C ends the host as the operator's close
// does: LibExit closes the database, and its log and shared memory go with it.
TEST(HostEndToEnd, ASignalToEndClosesTheDatabaseAsTheOperatorsCloseDoes) {
    struct Case {
        const char* name;
        int signal;  // 0: the run ends by --quit-after
        bool modal;
    };
    const Case cases[] = {
        {"the operator's close", 0, false},
        {"SIGTERM", SIGTERM, false},
        {"SIGINT under a modal screen", SIGINT, true},
        {"SIGHUP", SIGHUP, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Station station;
        QProcess host;
        station.prepare(host);
        QStringList args{"tracepoint", "--db", station.database, "--library", TRACEPOINT_LIBRARY};
        if (c.modal) args << "--modal";
        // Only the operator's-close case ends by --quit-after; the signal cases keep running until
        // they are killed.
        if (!c.signal)
            args << "--quit-after"
                 << "300";
        host.start(ZELTA_HOST, args);
        ASSERT_TRUE(host.waitForStarted());
        if (c.signal) {
            // the company set a second time: the connection is open and the screen on its way
            const QString company = "BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(:empresa); END;";
            QDeadlineTimer deadline(60000);
            // Polls every 20 ms and stops early if the host has already ended or 60 s have passed,
            // so a host that dies at start fails the assertion instead of hanging the test.
            while (station.log().count(company) < 2 && host.state() == QProcess::Running && !deadline.hasExpired())
                QTest::qWait(20);
            ASSERT_EQ(station.log().count(company), 2) << host.readAllStandardError().toStdString();
            // A -wal file beside the database shows it is open in WAL mode, which makes its
            // absence at the end a real check of the close.
            ASSERT_TRUE(QFileInfo::exists(station.database + "-wal")) << "the database is open";
            ASSERT_EQ(::kill(static_cast<pid_t>(host.processId()), c.signal), 0);
        }
        ASSERT_TRUE(host.waitForFinished(60000));
        // A normal exit with code 0, together with no -wal and no -shm left behind, shows the
        // signal went through LibExit rather than killing the process.
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
        EXPECT_FALSE(QFileInfo::exists(station.database + "-wal"));
        EXPECT_FALSE(QFileInfo::exists(station.database + "-shm"));
    }
}

// The traced-lots list of the demo plant, searched on its opening day, and its picture.
TEST(HostEndToEnd, TheTracedLotsListOfTheDemoPlantIsShownAndPictured) {
    // The "demo" seed gives the demo plant, which the traced-lots search of company 1 needs for
    // rows to show.
    Station station("demo");
    QProcess host;
    station.prepare(host);
    const QString picture = station.dir.file("lots.png");
    host.start(ZELTA_HOST, {"tracedlots", "--db", station.database, "--company", "1", "--library", TRACEDLOTS_LIBRARY,
                            "--screenshot", picture, "--quit-after", "1500"});
    ASSERT_TRUE(host.waitForFinished(60000));
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    const QImage image(picture);
    EXPECT_FALSE(image.isNull());
    // A width above 200 rules out an empty or tiny picture.
    EXPECT_GT(image.width(), 200);
}

namespace {

// One request to 127.0.0.1:port; the whole answer, empty when nobody listens.
QByteArray askLocal(int port, const QByteArray& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    QByteArray answer;
    // The answer is read only if the connect worked and the whole request was written; otherwise
    // the empty answer is returned.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::write(fd, request.constData(), size_t(request.size())) == request.size()) {
        char buf[1024];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) answer.append(buf, n);
    }
    ::close(fd);
    return answer;
}

// What the host wrote on its standard error until a line holding `notice`, or
// until it ended without one; the limit is for a host that hangs.
QByteArray errorOutputUntil(QProcess& host, const QByteArray& notice) {
    QByteArray seen;
    host.setReadChannel(QProcess::StandardError);
    while (!seen.contains(notice) && host.waitForReadyRead(60000)) seen += host.readAllStandardError();
    return seen;
}

}  // namespace

// The demo's host serves the traceability service's double beside the screen.
TEST(HostEndToEnd, TheHostServesTheFakeServiceWhenAsked) {
    Station station;
    // The host is expected to be able to listen on this port.
    const int port = fakeservice::closedLocalPort();
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZELTA_STATION_INI", station.settings);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    host.setProcessEnvironment(env);
    host.start(ZELTA_HOST, {"tracepoint", "--db", station.database, "--library", TRACEPOINT_LIBRARY,
                            "--fake-service", QString::number(port), "--quit-after", "3000"});
    ASSERT_TRUE(host.waitForStarted());
    // the host says so once the service listens, and ends on its own a while after
    QByteArray said =
        errorOutputUntil(host, "fake traceability service at http://127.0.0.1:" + QByteArray::number(port));
    ASSERT_TRUE(said.contains("fake traceability service at")) << said.toStdString();
    // Content-Length 2 matches the body "{}" exactly; with a wrong length the server would wait
    // for more bytes or cut the body short.
    const QByteArray request = "POST /Ecotrace/Autenticacao HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "Content-Length: 2\r\nConnection: close\r\n\r\n{}";
    const QByteArray answer = askLocal(port, request);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.toStdString();
    EXPECT_TRUE(answer.contains(R"({"token":"token-1"})")) << answer.toStdString();
    ASSERT_TRUE(host.waitForFinished(60000));
    // What the host wrote after the notice is added so that a failed exit code comes with the
    // whole of its stderr.
    said += host.readAllStandardError();
    EXPECT_EQ(host.exitCode(), 0) << said.toStdString();

    // a port already taken: the host says so and ends
    fakeservice::LocalHttpServer taken([](const fakeservice::ReceivedRequest&) { return QByteArray(); });
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(ZELTA_HOST, {"tracepoint", "--db", station.database, "--library", TRACEPOINT_LIBRARY,
                              "--fake-service", QString::number(taken.port()), "--quit-after", "300"});
    ASSERT_TRUE(second.waitForFinished(60000));
    // A port that cannot be listened on ends the run with exit code 1.
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("cannot listen on 127.0.0.1:"));
}

TEST(HostEndToEnd, ALibraryLoadedAgainAfterLibExitStartsAgain) {
    Station station;
    const QByteArray oldIni = qgetenv("ZELTA_STATION_INI");
    qputenv("ZELTA_STATION_INI", station.settings.toLocal8Bit());
    qunsetenv("ZELTA_ROLE_PASSWORD");
    const QByteArray text = "SERVER NAME=" + station.database.toUtf8() + "\r\nUSER NAME=ZELTA\r\n";
    // unloading need not unload the library, so its load-time start-up may not run again
    for (int load = 0; load < 2; ++load) {
        Plugin plugin(TRACEPOINT_LIBRARY);
        plugin.function<void (*)(void*, void*, const char*)>("DBSyncXE")(nullptr, nullptr, text.constData());
        plugin.function<void (*)()>("LibExit")();
    }
    qputenv("ZELTA_STATION_INI", oldIni);
    EXPECT_EQ(station.log().count("SET ROLE ZELTA_USER IDENTIFIED BY ***"), 2);
}

// A printer command started while the fake service listens may outlive the
// host; it must not keep the port, or the next start of the host fails.
TEST(HostEndToEnd, TheFakeServicePortIsNotInheritedByChildren) {
    int port = 0;
    QProcess printer;
    {
        // The service listens only inside this block, and the printer's child process is started
        // while it does.
        fakeservice::FakeTraceService service;
        port = QUrl(service.baseUrl()).port();
        printer.start("sleep", {"20"});
        ASSERT_TRUE(printer.waitForStarted());
    }
    // Opening the same port again fails if the still-running sleep inherited the listening socket,
    // since that socket would keep the port bound.
    EXPECT_NO_THROW(fakeservice::FakeTraceService again(port));
    // The sleep is killed and reaped so it does not outlive the test.
    printer.kill();
    printer.waitForFinished();
}

namespace {

// zelta-host run from outside: its exit status, its standard output and error.
struct HostRun {
    // -1 stays when the host timed out or did not exit normally, which no expectation of 0 or 1
    // can match.
    int status = -1;
    QString out, err;
};

HostRun runHost(const QStringList& args, const QString& settings = {}, bool withDisplay = true, int waitMs = 60000,
                const std::vector<std::pair<QString, QString>>& extraEnvironment = {}) {
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no settings given, ZELTA_STATION_INI is whatever this process inherited.
    if (!settings.isEmpty()) env.insert("ZELTA_STATION_INI", settings);
    env.remove("ZELTA_ROLE_PASSWORD");
    env.remove("ZELTA_USER_PASSWORD");
    // Extra variables go in after the password variables are removed, so a test can still give a
    // password on purpose.
    for (const auto& [name, value] : extraEnvironment) env.insert(name, value);
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // Both display variables are gone, so withDisplay false leaves Qt no platform at all, the same
    // as a machine without a display, while true gives the offscreen one.
    if (withDisplay) env.insert("QT_QPA_PLATFORM", "offscreen");
    else env.remove("QT_QPA_PLATFORM");
    host.setProcessEnvironment(env);
    host.start(ZELTA_HOST, args);
    // A host that hangs is killed and the default HostRun is returned: status -1 and both outputs
    // empty.
    if (!host.waitForFinished(waitMs)) {
        host.kill();
        host.waitForFinished();
        return {};
    }
    return {host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1, QString::fromUtf8(host.readAllStandardOutput()),
            QString::fromUtf8(host.readAllStandardError())};
}

}  // namespace

// Help needs neither a display nor a library, and tells what a station sets.
TEST(HostEndToEnd, HelpWithoutADisplay) {
    // Both the top-level --help and a command's -h are checked, each run with no display at all.
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"tracepoint", "-h"}}) {
        const HostRun run = runHost(args, {}, false);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        for (const char* told :
             {"ZELTA_STATION_INI", "[Devices]", "[Printing]", "[Security]", "[Log]", "station's name", "stop string",
              "hostdb create", "socat", "ends each\nreading with \"#\"", "with CR LF"})
            EXPECT_TRUE(run.out.contains(told)) << told;
    }
}

// The demo plant's readings (DemoPlant.TheTagsTheHelpNamesReadAsItSays reads them) and the station-name rule
// are told alike by the help and the README.
TEST(HostEndToEnd, TheHelpAndTheReadmeNameTheDemoPlantsReadings) {
    const HostRun run = runHost({"--help"}, {}, false);
    QFile readme(QString(ZELTA_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString guide = QString::fromUtf8(readme.readAll());
    for (const char* told : {"1055200001000033#", "1055200001000044#", "1055200001000055#", "G1#", "G3#", "F10",
                             "900000#", "1055200001000011#", "982000123456789#"}) {
        EXPECT_TRUE(run.out.contains(told)) << "help: " << told;
        EXPECT_TRUE(guide.contains(told)) << "README: " << told;
    }
    EXPECT_TRUE(run.out.contains("\"Console\"")) << "the station's name falls back as the library does";
    EXPECT_TRUE(run.out.contains("shorter than 4 characters"));
}

// A database that is missing, empty or not one of ours is refused before
// anything opens it; the empty file stays empty.
TEST(HostEndToEnd, ADatabaseThatIsNotOneIsRefused) {
    Station station;
    const QString empty = station.dir.write("empty.db", "");
    const QString text = station.dir.write("notes.db", "SERVER NAME=x\r\n");
    const QString missing = station.dir.file("missing.db");
    struct Case { QString path; const char* says; };
    // The cases are a path with no file, a zero-byte file, a text file and a folder; only the
    // missing file points to hostdb create.
    const Case cases[] = {
        {missing, "hostdb create"},
        {empty, "não é um banco de dados deste sistema"},
        {text, "não é um banco de dados deste sistema"},
        {station.dir.path(), "não é um banco de dados deste sistema"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const HostRun run = runHost({"tracepoint", "--db", c.path, "--library", TRACEPOINT_LIBRARY, "--quit-after", "300"},
                                station.settings);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
    }
    // The empty file is still zero bytes and the missing one was never made, so the refusal comes
    // before any open that could create or write a database.
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// A copy of a real database cut short is refused, and nothing is made beside
// it (the WAL's "-wal" and "-shm" come with any open that writes).
TEST(HostEndToEnd, ACutCopyOfADatabaseIsRefusedWithNothingBesideIt) {
    Station station;
    QFile whole(station.database);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // More than 8192 bytes keeps every cut below shorter than the whole file and different from
    // the others.
    ASSERT_GT(bytes.size(), 8192);
    // The cuts are 50 bytes, 4096 bytes, half of the file, and all of it but the last 4096 bytes.
    for (const qsizetype size : {qsizetype(50), qsizetype(4096), bytes.size() / 2, bytes.size() - 4096}) {
        SCOPED_TRACE(size);
        const testsupport::TempDir cut;
        const QString copy = cut.write("plant.db", bytes.left(size));
        for (const QStringList& command :
             {QStringList{"tracepoint", "--library", TRACEPOINT_LIBRARY}, QStringList{"tracedlots"}}) {
            const std::string library = command.front().toStdString();
            const HostRun run = runHost(command + QStringList{"--db", copy, "--quit-after", "300"}, station.settings);
            EXPECT_EQ(run.status, 1) << library;
            EXPECT_TRUE(run.err.contains(QString::fromUtf8("não é um banco de dados deste sistema")))
                << run.err.toStdString();
            // Hidden and system files are listed too, so a -wal, -shm or journal file left by any
            // open would show up here.
            EXPECT_EQ(QDir(cut.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"plant.db"})
                << library;
        }
    }
}

// A traced-lots run that cannot start says why on stderr and in a box, pictured
// as the run ends: from a desktop launcher stderr reaches no one.
TEST(HostEndToEnd, ATracedLotsRunThatCannotStartSaysWhyInABoxToo) {
    Station station;
    // Only a [Log] section, so there is no RolePasswordFile and the connection has no role
    // password.
    const QString bare = station.dir.write("bare.ini", "[Log]\n");  // no role password
    QFile::setPermissions(bare, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    struct Case {
        const char* what;
        QString database, settings;
        const char* says;
    };
    const Case cases[] = {
        {"a missing database", station.dir.file("missing.db"), station.settings, "hostdb create"},
        {"settings without the role password", station.database, bare, "RolePasswordFile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // &c - cases is the case's index, so the two runs write "box 0.png" and "box 1.png" and
        // never overwrite each other's picture.
        const QString png = station.dir.file(QString("box %1.png").arg(&c - cases));
        const HostRun run =
            runHost({"tracedlots", "--db", c.database, "--screenshot", png, "--quit-after", "1500"}, c.settings);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
        // The picture has to exist even though the run failed, because it records the box with the
        // reason.
        EXPECT_TRUE(QFileInfo::exists(png)) << run.err.toStdString();
    }
    // without a display the run still ends, and stderr alone tells it
    const HostRun headless = runHost({"tracedlots", "--db", station.dir.file("missing.db")}, station.settings, false);
    EXPECT_EQ(headless.status, 1);
    EXPECT_TRUE(headless.err.contains("hostdb create")) << headless.err.toStdString();
}

// A connection the library refuses (here: no role password set) ends the run with a failure.
TEST(HostEndToEnd, AFailedConnectionIsAFailedRun) {
    Station station;
    const QString bare = station.dir.write("bare.ini", "[Log]\n");
    QFile::setPermissions(bare, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const HostRun run = runHost({"tracepoint", "--db", station.database, "--library", TRACEPOINT_LIBRARY, "--quit-after", "500"},
                            bare);
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    // The failure names DBSyncXE, the export whose connection was refused.
    EXPECT_TRUE(run.err.contains("DBSyncXE")) << run.err.toStdString();
}

// What stops a run at its start is told in Portuguese, for both libraries: a wrong
// role password with what to check and the database's text whole, settings that
// are not there with where they were looked for, a line break in the user's name
// or password before anything opens (no display needed).
TEST(HostEndToEnd, StartUpRefusalsAreToldInPortuguese) {
    Station station;
    const QString wrong = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012";  // well formed, not the database's
    const QString absent = station.dir.file("absent.ini");
    const QString& usual = station.settings;
    struct Case {
        const char* what;
        QString settings;
        QStringList extra;    // after the library's name
        QString environment;  // NAME=VALUE, or empty
        bool withDisplay;
        const char* says;
    };
    const Case cases[] = {
        {"a wrong role password",
         usual,
         {},
         "ZELTA_ROLE_PASSWORD=" + wrong,
         true,
         "A senha do papel ZELTA_USER não está configurada ou é inválida (configurações da estação, [Security] "
         "RolePasswordFile). (ORA-01979: missing or invalid password for role 'ZELTA_USER' [statement: SET ROLE "
         "ZELTA_USER IDENTIFIED BY ***])"},
        {"absent settings",
         absent,
         {},
         {},
         true,
         "O arquivo de configurações da estação %1 não existe (indicado por ZELTA_STATION_INI)."},
        {"a user name with a line break",
         usual,
         {"--user", "ZELTA\nX"},
         {},
         false,
         "O nome do usuário (--user) não pode ter quebra de linha."},
        {"a password with a line break",
         usual,
         {},
         "ZELTA_USER_PASSWORD=pw\nPASSWORD=x",
         true,
         "A senha do usuário (ZELTA_USER_PASSWORD) não pode ter quebra de linha."},
    };
    for (const Case& c : cases) {
        for (const QString library : {"tracepoint", "tracedlots"}) {
            SCOPED_TRACE(library.toStdString() + ", " + c.what);
            QStringList args = QStringList{library, "--db", station.database, "--quit-after", "500"} + c.extra;
            if (library == "tracepoint") args << "--library" << TRACEPOINT_LIBRARY;
            std::vector<std::pair<QString, QString>> environment;
            if (!c.environment.isEmpty())
                environment = {{c.environment.section('=', 0, 0), c.environment.section('=', 1)}};
            const HostRun run = runHost(args, c.settings, c.withDisplay, 60000, environment);
            EXPECT_EQ(run.status, 1);
            // Only the absent-settings text holds %1, which becomes the absent path; the texts
            // without %1 come back from arg unchanged.
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says).arg(absent))) << run.err.toStdString();
            EXPECT_FALSE(run.err.contains(wrong));
            EXPECT_FALSE(run.err.contains("PASSWORD=x"));
        }
    }
}

// The picture is taken as the run ends, so it shows what the run came to.
TEST(HostEndToEnd, TheScreenshotIsTakenWhenTheRunEnds) {
    Station station;
    const QString png = station.dir.file("screen.png");
    const QDateTime started = QDateTime::currentDateTime();
    const HostRun run = runHost({"tracepoint", "--db", station.database, "--library", TRACEPOINT_LIBRARY, "--screenshot", png,
                             "--quit-after", "2500"},
                            station.settings);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    ASSERT_TRUE(QFileInfo::exists(png)) << run.err.toStdString();
    // With --quit-after 2500, a picture modified at least 2000 ms after the start was taken near
    // the end of the run, not at its start.
    EXPECT_GE(started.msecsTo(QFileInfo(png).lastModified()), 2000);
}

// The demo plant's service rows follow the fake service to another port.
TEST(HostEndToEnd, TheFakeServiceOnAnotherPortRepointsTheDemoPlant) {
    Station station;
    hostdb::install();
    {
        // The Engine lives only in this block, so the rows are written and the database closed
        // before the host opens it.
        data::sqlite::Engine plant(station.database, "ZELTA", {});
        // API 1 points at port 8089 and API 2 elsewhere; resource 1 holds a full URL under API 1,
        // and resource 9 holds a relative path.
        for (const char* sql :
             {"INSERT INTO ZELTA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (1, 'ECOTRACE', 'http://127.0.0.1:8089')",
              "INSERT INTO ZELTA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (2, 'OUTRA', 'https://servico.exemplo')",
              "INSERT INTO ZELTA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE) "
              "VALUES (1, 1, 'EnviaCorrelacionamentoAbate', 'http://127.0.0.1:8089/Ecotrace/EnviaCorrelacionamentoAbate')",
              "INSERT INTO ZELTA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE) "
              "VALUES (9, 1, 'ConsultaSequencial', '/ia/consulta-sequencial')"})
            plant.execute(sql);
    }
    const int port = fakeservice::closedLocalPort();
    const HostRun run = runHost({"tracepoint", "--db", station.database, "--library", TRACEPOINT_LIBRARY, "--fake-service",
                                 QString::number(port), "--quit-after", "300"},
                                station.settings);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QString base = QString("http://127.0.0.1:%1").arg(port);
    EXPECT_TRUE(run.err.contains("service rows now point at " + base)) << run.err.toStdString();
    data::sqlite::Engine check(station.database, "ZELTA", {});
    // one returns the first column of the first row as text, and each query below selects a single
    // value by its id.
    auto one = [&](const QString& sql) { return check.execute(sql).rows.at(0).at(0).toString(); };
    // API 1's URL and resource 1's prefix move to the new port, while API 2 and the relative path
    // are left as they were.
    EXPECT_EQ(one("SELECT URL FROM ZELTA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 1"), base);
    EXPECT_EQ(one("SELECT URL FROM ZELTA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 2"), "https://servico.exemplo");
    EXPECT_EQ(one("SELECT STORED_PROCEDURE FROM ZELTA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 1"),
              base + "/Ecotrace/EnviaCorrelacionamentoAbate");
    EXPECT_EQ(one("SELECT STORED_PROCEDURE FROM ZELTA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 9"),
              "/ia/consulta-sequencial");
}

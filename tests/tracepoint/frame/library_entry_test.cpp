/*
 * Tests the library's entry points against a database that LibraryFixture prepares. The tests
 * cover how the connection text is parsed, the default company of a session, the statements a
 * session opens with, and how the role password is kept out of the log and error texts. They also
 * cover the Portuguese messages for failed connects, what InicializaBiblioteca creates and
 * FinalizaBiblioteca frees, and the daily files SaveLog writes. Globals such as environment
 * variables, the clock and the log folder are set and put back within the test that changes them.
 */
#include "platform/core/exception.h"
#include "platform/data/query.h"
#include "platform/data/statement_log.h"
#include "support/library_fixture.h"
#include "tests/harness/qt_texts.h"
#include "tracepoint/frame/C_PesquisaGlobal7.h"
#include "tracepoint/frame/C_PesquisaGlobal7Report.h"
#include "tracepoint/frame/U_Biblioteca.h"
#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include "platform/core/clock.h"
#include "platform/core/format.h"

#include <QDialog>
#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>

using testsupport::LibraryFixture;

TEST(ConnectionText, NamesInAnyCaseValueAfterTheFirstEquals) {
    // Keys match in any case and the value is everything after the first '=', so '/db/a=b' keeps
    // its second '='. CR LF and LF both end a line, a line without '=' is dropped, and an absent
    // key reads as empty.
    const auto v = SeparaTextoConexao("server name=/db/a=b\r\nUser Name=ana\nno equals here\nPASSWORD=\n");
    EXPECT_EQ(v.value("SERVER NAME"), "/db/a=b");
    EXPECT_EQ(v.value("USER NAME"), "ana");
    EXPECT_EQ(v.value("PASSWORD"), "");
    EXPECT_FALSE(v.contains("NO EQUALS HERE"));
    EXPECT_EQ(v.value("DEFAULT COMPANY"), "");
    // the workstation's code page: "ção" in Windows-1252
    EXPECT_EQ(SeparaTextoConexao("USER NAME=\xE7\xE3o").value("USER NAME"), QString::fromUtf8("ção"));
}

TEST(LibraryEntry, DefaultCompanyOfTheSession) {
    struct Case { const char* line; int company; };
    // An empty, non-numeric or missing DEFAULT COMPANY gives company 0. The key matches in any
    // case.
    const Case cases[] = {
        {"DEFAULT COMPANY=7\n", 7},
        {"default company=3\n", 3},
        {"DEFAULT COMPANY=\n", 0},
        {"DEFAULT COMPANY=abc\n", 0},
        {"", 0},
    };
    LibraryFixture lib;
    InicializaBiblioteca();
    for (const auto& c : cases) {
        // Every pass connects again to the same database, changing only the default company line.
        const QByteArray text = "SERVER NAME=" + lib.databasePath().toUtf8() + "\nUSER NAME=ZELTA\n" + c.line;
        ConectaBiblioteca(text.constData());
        EXPECT_EQ(GetEmpresaAtual().toInt(), c.company) << c.line;
    }
}

TEST(LibraryEntry, SessionStatementsInOrderWithThePasswordMasked) {
    LibraryFixture lib;
    QFile pw(lib.rolePasswordFile());
    ASSERT_TRUE(pw.open(QIODevice::ReadOnly));
    const QString password = QString::fromUtf8(pw.readAll()).trimmed();
    // Cleared first, so that entries 0 to 2 are this connect's statements alone.
    data::StatementLog::instance().clear();
    lib.connect("5");
    const auto log = data::StatementLog::instance().entries();
    ASSERT_GE(log.size(), 3u);
    // The logged SET ROLE shows *** in place of the password. The loop below checks that no
    // statement text or bind value holds it.
    EXPECT_EQ(log[0].sql, "SET ROLE ZELTA_USER IDENTIFIED BY ***");
    EXPECT_EQ(log[1].sql, "BEGIN ZELTA.SET_NLS_PARAMETERS; END;\n");
    EXPECT_EQ(log[2].sql, "BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(:empresa); END;\n");
    ASSERT_EQ(log[2].binds.size(), 1u);
    // The company is passed as a Double bind rather than written into the SQL text. Its value 5
    // comes from the '5' given to connect.
    EXPECT_EQ(log[2].binds[0].value.type(), core::VarType::Double);
    EXPECT_EQ(log[2].binds[0].value.toInt(), 5);
    for (const auto& e : log) {
        EXPECT_FALSE(e.sql.contains(password));
        for (const auto& b : e.binds) EXPECT_FALSE(b.value.toString().contains(password));
    }
}

TEST(LibraryEntry, SetEmpresaChangesTheSessionAndReconnectingRestoresTheDefault) {
    LibraryFixture lib;
    lib.connect("2");
    Global_Library->SetEmpresa(9);
    EXPECT_EQ(GetEmpresaAtual().toInt(), 9);
    DefineEmpresa(4);
    EXPECT_EQ(GetEmpresaAtual().toInt(), 4);
    // Connecting again puts back the connection text's default, 2, replacing the 4 that
    // DefineEmpresa set.
    lib.connect("2");
    EXPECT_EQ(GetEmpresaAtual().toInt(), 2);
}

TEST(LibraryEntry, AWrongRolePasswordFailsTheConnectWithoutShowingIt) {
    LibraryFixture lib;
    const QString wrong = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012";  // well formed, not the database's
    // A well-formed but wrong value here makes SET ROLE fail. The failure must come out as the
    // Portuguese explanation followed by the database's own message.
    qputenv("ZELTA_ROLE_PASSWORD", wrong.toUtf8());
    InicializaBiblioteca();
    try {
        ConectaBiblioteca(lib.connectionText().constData());
        ADD_FAILURE() << "connected with a wrong role password";
    } catch (const std::exception& e) {
        // the station's operator reads what to check, then the database's text whole
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QString::fromUtf8("Não foi possível conectar ao banco de dados. A senha do papel ZELTA_USER não "
                                    "está configurada ou é inválida (configurações da estação, [Security] "
                                    "RolePasswordFile). (ORA-01979: missing or invalid password for role "
                                    "'ZELTA_USER' [statement: SET ROLE ZELTA_USER IDENTIFIED BY ***])"));
    }
    // a malformed setting never reaches the statement
    const QString odd = "X' OR 1=1 --";
    // A value holding a quote and spaces must be refused before any statement runs with it.
    // Neither the error text nor any logged statement may contain it.
    qputenv("ZELTA_ROLE_PASSWORD", odd.toUtf8());
    data::StatementLog::instance().clear();
    try {
        ConectaBiblioteca(lib.connectionText().constData());
        ADD_FAILURE() << "connected with a malformed role password";
    } catch (const std::exception& e) {
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(odd));
    }
    for (const auto& text : data::StatementLog::instance().texts()) EXPECT_FALSE(text.contains("OR 1=1"));
    // Unset so the variable does not carry into other tests in the same process.
    qunsetenv("ZELTA_ROLE_PASSWORD");
}

// A station whose database cannot be opened (a read-only or missing folder)
// is told in Portuguese what to check; the engine's text follows.
TEST(LibraryEntry, ADatabaseThatCannotBeOpenedIsToldInPortuguese) {
    LibraryFixture lib;
    InicializaBiblioteca();
    try {
        // A database file inside a folder that does not exist. The engine's message is expected
        // after the Portuguese prefix.
        ConectaBiblioteca("SERVER NAME=/nonexistent/folder/plant.db\nUSER NAME=ZELTA\n");
        ADD_FAILURE() << "connected to a database that is not there";
    } catch (const std::exception& e) {
        const QString texto = QString::fromUtf8(e.what());
        EXPECT_TRUE(
            texto.startsWith(QString::fromUtf8("Não foi possível conectar ao banco de dados. Não foi possível "
                                               "abrir o arquivo do banco de dados. Verifique")))
            << e.what();
        EXPECT_TRUE(texto.contains("unable to open database file")) << e.what();
    }
    // A failed connect must leave the library able to connect again with good settings.
    ConectaBiblioteca(lib.connectionText().constData());  // the usual one still connects
    EXPECT_TRUE(Global_Library->DBXConnection.Connected());
}

TEST(LibraryEntry, StartUpCreatesTheDataModuleThenTheSearchDialogs) {
    LibraryFixture lib;
    InicializaBiblioteca();
    QStringList made;
    for (QObject* child : LibraryApplication()->children())
        if (!child->objectName().isEmpty()) made << child->objectName();
    // Only named children are collected, and their order shows that the data module is created
    // before the two search dialogs.
    EXPECT_EQ(made, QStringList({"Global_Library", "F_PesquisaGlobal7", "F_PesquisaGlobal7Report"}));
    EXPECT_EQ(F_PesquisaGlobal7->parent(), LibraryApplication());
    EXPECT_EQ(F_PesquisaGlobal7Report->parent(), LibraryApplication());
}

TEST(LibraryEntry, LibExitFreesWhatStartUpCreated) {
    LibraryFixture lib;
    lib.connect();
    QPointer<QWidget> dialog = F_PesquisaGlobal7;
    QPointer<QWidget> report = F_PesquisaGlobal7Report;
    QPointer<QWidget> app = LibraryApplication();
    // A window parented to the library's application object, to show that exit also frees windows
    // that start-up did not create.
    auto* screen = new QDialog(app);
    QPointer<QDialog> watch = screen;
    screen->show();
    // Afterwards the three globals are null, and every QPointer, including the one on the
    // application object, has gone null.
    FinalizaBiblioteca();
    EXPECT_EQ(Global_Library, nullptr);
    EXPECT_EQ(F_PesquisaGlobal7, nullptr);
    EXPECT_EQ(F_PesquisaGlobal7Report, nullptr);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(report.isNull());
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(app.isNull());
}

// Qt's own dialogs under the screens speak Portuguese while the library is loaded.
TEST(LibraryEntry, QtsOwnDialogsSpeakPortugueseUntilLibExit) {
    LibraryFixture lib;
    InicializaBiblioteca();
    // The Portuguese label on Qt's file dialog shows that a translator is installed while the
    // library is loaded.
    EXPECT_EQ(testsupport::fileDialogLookIn(), "Procurar em:");
    FinalizaBiblioteca();
    EXPECT_EQ(testsupport::fileDialogLookIn(), "Look in:") << "nothing of an unloaded library stays installed";
}

TEST(LibraryEntry, SaveLogLines) {
    LibraryFixture lib;
    InicializaBiblioteca();
    setSaveLogFolder(lib.dir.path());
    // A fixed clock makes both the date in the file name (two digits each for year, month and day)
    // and the stamp at the start of each line predictable.
    core::setClock([] { return core::encodeDateTime(2026, 12, 16, 8, 30, 5); });
    Global_Library->SaveLog("INICIO do turno");
    Global_Library->SaveLog("leitura");
    Global_Library->SaveLog("FIM do turno");
    Global_Library->SaveLog("outro", "Erros_");
    core::resetClock();
    QFile f(lib.dir.file("LogPDV/Notificacoes_261216.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Here the INICIO and FIM lines carry no stamp and the middle line gets 'date time - ' before
    // it. Every line ends in CR LF, and an empty line follows FIM. The 'Erros_' argument replaces
    // the 'Notificacoes_' prefix of the file name.
    EXPECT_EQ(f.readAll(), QByteArray("INICIO do turno\r\n16/12/2026 08:30:05 - leitura\r\nFIM do turno\r\n\r\n"));
    EXPECT_TRUE(QFile::exists(lib.dir.file("LogPDV/Erros_261216.txt")));
    // The log folder is created for its owner only (0700), and the file readable and writable by
    // its owner only (0600).
    EXPECT_EQ(testsupport::modeOf(lib.dir.file("LogPDV")), 0700);
    EXPECT_EQ(testsupport::modeOf(lib.dir.file("LogPDV/Notificacoes_261216.txt")), 0600);
    // Clearing the folder setting keeps it from reaching other tests.
    setSaveLogFolder({});
}

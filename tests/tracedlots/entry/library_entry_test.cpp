/*
 * Exercises the library's entry points against a scripted host session. The tests cover how the
 * host's session rows become the library database's parameters and active language, and how a
 * second sync resets them. They also cover the library's own session when no sync has happened,
 * loading the localizer file, and what FinalizaBiblioteca tears down. Each test builds its own
 * HostSession, so no state carries from one test to the next.
 */
#include "support/host_session.h"
#include "tests/harness/qt_texts.h"

#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/data/query.h"
#include "tracedlots/entry/U_Biblioteca.h"
#include "tracedlots/entry/U_Datamodule_Library.h"
#include "tracedlots/lots/U_LotesRastreadosD7.h"
#include "tracedlots/routines/U_Rotinas5.h"
#include "platform/core/clock.h"
#include "platform/ui/scripted_dialogs.h"

#include <QPointer>
#include <QScopeGuard>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using testsupport::HostSession;

// One session row as a test seeds it: name, text value, and the number that orders rows sharing
// the hand-over.
struct Row {
    QString name, value;
    int nValue;
};

// LIKE treats '*' as a literal, so this counts only names that begin with "*BDE*".
int rowsWithPrefix(HostSession& host) {
    const auto r = host.engine().execute("select count(*) from zelta.zelta_session where name like '*BDE*%'");
    return r.rows.at(0).at(0).toInt();
}

// A row set to seed, the parameter lines the sync must produce in order, and the language it must
// activate.
struct HandOverCase {
    const char* what;
    std::vector<Row> rows;
    QStringList lines;
    int language;
};

TEST(DBSync, TakesOverTheHostsSessionParametersAndDeletesTheirRows) {
    // The lines follow n_value order. In the duplicate case, n_value 5 ("3") comes before 9 ("2"),
    // and the language taken is the first one, 3. A non-numeric or unknown language falls back to
    // 1. In the last case "A*BDE*B" becomes "AB", because the "*BDE*" text is cut out of the
    // middle of the name.
    const std::vector<HandOverCase> cases = {
        {"language and server", {{"LANGUAGE", "2", 2}, {"SERVER NAME", "srv", 1}}, {"SERVER NAME=srv", "LANGUAGE=2"}, 2},
        {"a name twice: the lower n_value first", {{"LANGUAGE", "2", 9}, {"LANGUAGE", "3", 5}},
         {"LANGUAGE=3", "LANGUAGE=2"}, 3},
        {"no rows", {}, {}, 1},
        {"not a number", {{"LANGUAGE", "x", 1}}, {"LANGUAGE=x", }, 1},
        {"no such language", {{"LANGUAGE", "7", 1}}, {"LANGUAGE=7"}, 1},
        {"the prefix anywhere in the name goes", {{"A*BDE*B", "1", 1}}, {"AB=1"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostSession host;
        for (const Row& r : c.rows) host.addSessionRow(r.name, r.value, r.nValue);
        // A row written directly, not through addSessionRow. It must appear neither in the
        // parameter lines nor be deleted.
        host.engine().execute("insert into zelta.zelta_session (name, c_value, n_value) values ('OTHER', 'kept', 1)");
        host.sync();
        EXPECT_EQ(DataModule_Library->Database1.Params.lines(), c.lines);
        EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.ActiveLanguage(), c.language);
        EXPECT_EQ(rowsWithPrefix(host), 0);
        const auto other = host.engine().execute("select c_value from zelta.zelta_session where name = 'OTHER'");
        EXPECT_EQ(other.rows.size(), 1u);
    }
}

TEST(DBSync, AttachesWithoutPreparingTheSessionAgainAndTellsTheLanguage) {
    HostSession host;
    // The host fixes company 7 in its own session before the library attaches.
    host.engine().execute("BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(:empresa); END;", {{"empresa", 7.0}});
    host.addSessionRow("LANGUAGE", "3", 1);
    InicializaBiblioteca();
    std::vector<int> told;
    // The follower is registered after InicializaBiblioteca and before the sync, so it records
    // exactly the languages the sync announces.
    DataModule_Library->siLangDispatcher_Main.addFollower([&](int l) { told.push_back(l); });
    // This result is dropped, so the log checked below holds only what the sync sent.
    host.takeLog();
    host.sync();
    const QString log = host.takeLog();
    EXPECT_FALSE(log.contains("SET ROLE")) << log.toStdString();
    EXPECT_FALSE(log.contains("SET_EMPRESA")) << log.toStdString();
    // the host's company stays: the library works on the host's session
    EXPECT_EQ(GetEmpresaAtual().toInt(), 7);
    EXPECT_EQ(told, std::vector<int>{3});
}

// Qt's own dialogs follow the language of the screens, and leave with LibExit.
TEST(DBSync, QtsOwnDialogsSpeakTheSessionsLanguage) {
    struct Case {
        const char* language;
        const char* lookIn;
    };
    // An empty language value falls back to the Portuguese texts, the same as "1". After
    // FinalizaBiblioteca, every case must show the English "Look in:" again.
    const Case cases[] = {{"1", "Procurar em:"}, {"2", "Ver en:"}, {"3", "Look in:"}, {"", "Procurar em:"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        HostSession host;
        host.addSessionRow("LANGUAGE", c.language, 1);
        InicializaBiblioteca();
        host.sync();
        EXPECT_EQ(testsupport::fileDialogLookIn(), c.lookIn);
        FinalizaBiblioteca();
        EXPECT_EQ(testsupport::fileDialogLookIn(), "Look in:");
    }
}

// The second sync finds no new rows. It must still close the open query, empty the parameters and
// return the language to 1, and the query must reopen afterwards.
TEST(DBSync, ASecondCallClosesTheLibrarysDatasetsAndResetsTheParameters) {
    HostSession host;
    host.addSessionRow("LANGUAGE", "2", 1);
    host.sync();
    data::Query open;
    open.SetDatabaseName("data_base");  // any letter case names the same database
    open.SQL = {"select * from dual"};
    open.Open();
    ASSERT_TRUE(open.Active());
    host.sync();  // the host wrote no new rows
    EXPECT_FALSE(open.Active());
    EXPECT_EQ(DataModule_Library->Database1.Params.Count(), 0);
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.ActiveLanguage(), 1);
    open.Open();  // on the same host handle again
    EXPECT_TRUE(open.Active());
}

// A null handle is rejected with core::Exception rather than attached.
TEST(DBSync, RefusesAMissingHandle) {
    HostSession host;
    InicializaBiblioteca();
    EXPECT_THROW(SincronizaBanco(nullptr), core::Exception);
}

// With no sync, GetEmpresaAtual opens the library's own session from Database1's parameters.
// Closing first makes each call reconnect with the parameter just set. Both an empty and a
// non-numeric DEFAULT COMPANY come out as company 1, "4" gives 4, and a SetEmpresa(5) call
// afterwards wins.
TEST(DataModule, OwnSessionBeforeDBSyncRunsTheAfterConnectStatementsWithCompanyOneByDefault) {
    HostSession host;
    InicializaBiblioteca();
    EXPECT_EQ(core::formatSettings().shortDateFormat, "dd/mm/yyyy");
    data::Database& db = DataModule_Library->Database1;
    EXPECT_EQ(db.Params.Values("DEFAULT COMPANY"), "1");
    EXPECT_EQ(db.Params.Values("SQLPASSTHRU MODE"), "SHARED AUTOCOMMIT");
    for (const char* company : {"", "abc"}) {
        db.Close();
        db.Params.SetValue("DEFAULT COMPANY", company);
        EXPECT_EQ(GetEmpresaAtual().toInt(), 1) << company;  // opens a session of its own
    }
    db.Close();
    db.Params.SetValue("DEFAULT COMPANY", "4");
    EXPECT_EQ(GetEmpresaAtual().toInt(), 4);
    DataModule_Library->SetEmpresa(5);
    EXPECT_EQ(GetEmpresaAtual().toInt(), 5);
}

TEST(DataModule, OwnSessionRefusesABadRolePasswordWithoutShowingIt) {
    HostSession host;
    InicializaBiblioteca();
    // The variable is set only after InicializaBiblioteca, so it reaches the session that
    // GetEmpresaAtual opens.
    qputenv("ZELTA_ROLE_PASSWORD", "short");
    try {
        GetEmpresaAtual();
        ADD_FAILURE() << "no failure";
    } catch (const core::Exception& e) {
        // The refusal message must never echo the password value it was given.
        EXPECT_FALSE(e.message().contains("short"));
    }
    // The variable is cleared before the last check, so it does not leak into later tests.
    qunsetenv("ZELTA_ROLE_PASSWORD");
    EXPECT_FALSE(DataModule_Library->Database1.Connected());
}

TEST(DataModule, LoadsTheLocalizerFileOnlyWhenPresent) {
    {
        HostSession host;
        InicializaBiblioteca();
        EXPECT_FALSE(DataModule_Library->cxLocalizer.Active);
    }
    HostSession host;
    // The file is written into the host's directory before InicializaBiblioteca, which reads it at
    // start-up.
    host.dir.write("traducaodevexpress.ini", "[Portuguese]\nGroupBox=Agrupe aqui\n");
    InicializaBiblioteca();
    EXPECT_TRUE(DataModule_Library->cxLocalizer.Active);
    EXPECT_EQ(DataModule_Library->cxLocalizer.Language, 1);
    EXPECT_EQ(DataModule_Library->cxLocalizer.texts().value("Portuguese", "GroupBox"), "Agrupe aqui");
}

TEST(LibExit, FreesWhatStartUpMadeAndLeavesTheHostsHandleOpen) {
    HostSession host;
    host.sync();
    // A window parented to the library's application object must be destroyed by
    // FinalizaBiblioteca; the QPointer goes null when that happens.
    QPointer<QWidget> screen = new QWidget(LibraryApplication());
    screen->show();
    data::Query q;
    q.SetDatabaseName("Data_Base");
    q.SQL = {"select * from dual"};
    q.Open();
    FinalizaBiblioteca();
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_TRUE(screen.isNull());
    EXPECT_FALSE(q.Active());
    // The alias is unregistered from the database list, while the host's own engine keeps working.
    EXPECT_EQ(data::Database::find("Data_Base"), nullptr);
    EXPECT_NO_THROW(host.engine().execute("select * from dual"));
}

TEST(Language, ParameterTextToLanguage) {
    const std::vector<std::pair<QString, int>> cases = {
        {"1", 1}, {"2", 2}, {"3", 3}, {" 3 ", 3}, {"", 1}, {"x", 1}, {"0", 1}, {"4", 1}, {"2.5", 1}};
    for (const auto& [text, language] : cases) EXPECT_EQ(TsiLangDispatcher::languageOf(text), language) << text.toStdString();
}

// A server clock hours away from the workstation's: the list is not shown, and
// the warning's title is the standard one of the active language.
TEST(ExFLotesRastreadosD7, AServerClockFarOffIsWarnedUnderTheLanguagesWarningTitle) {
    // The message text is Portuguese in every case; only the caption follows the language.
    const std::vector<std::pair<QString, QString>> cases = {{"1", QString::fromUtf8("Advertência")}, {"3", "Warning"}};
    for (const auto& [language, title] : cases) {
        SCOPED_TRACE(language.toStdString());
        HostSession host;
        host.addSessionRow("LANGUAGE", language, 1);
        host.sync();
        host.engine().execute("insert into subst.config (nome, valor) values ('SYSDATE_FIXO', '2026-12-16 09:15:00')");
        // The workstation clock reads 13:00 against the server's fixed 09:15, a gap of 3 hours 45
        // minutes.
        core::setClock([] { return core::encodeDateTime(2026, 12, 16, 13, 0, 0, 0); });
        // The guard restores the real clock even when an ASSERT leaves the loop body early.
        const auto restore = qScopeGuard([] { core::resetClock(); });
        ui::ScriptedDialogs dialogs;
        MostraLotesRastreados(1);
        EXPECT_TRUE(dialogs.modalForms.empty());
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text,
                  QString::fromUtf8("Data/hora do servidor é muito diferente do computador local."));
        EXPECT_EQ(dialogs.messages[0].caption, title);
        EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Warning);
    }
}

}  // namespace

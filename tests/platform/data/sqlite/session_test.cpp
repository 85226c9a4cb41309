// Routines, the role, blocks and temporary tables, through a small extension
// of the test's own.

#include "fixture.h"

#include <sqlite3.h>

using data::sqlite::Bind;
using data::sqlite::DatabaseError;
using data::sqlite::Engine;
using data::sqlite::Session;
using enginetest::EngineTest;

namespace {

// Extension used by the tests. On attach it registers two SQL functions, it answers which dotted
// names are functions, it runs a few named procedures by recording them, and it checks SET ROLE.
// calls and lastArgs let the tests see what reached it.
class TestExtension : public data::sqlite::Extension {
public:
    void attach(Session& session, const QString& password) override {
        // The message contains the password, so the refused-login test can check that the engine
        // keeps that text out of the error its caller receives.
        if (password == "wrong") throw DatabaseError("ORA-01017: invalid username/password; logon denied (" + password + ")");
        session.values["EMPRESA"] = core::Variant::Null();
        // The session is passed as the function's user data, so getEmpresa reads the current
        // EMPRESA on each call, and the session must stay alive while the connection can call it.
        // The functions are registered under double-underscore names, while isFunction answers for
        // the dotted names the SQL uses.
        sqlite3_create_function_v2(session.db, "ZELTA__PKG_ZELTA__GET_EMPRESA", 0, SQLITE_UTF8, &session, getEmpresa,
                                   nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(session.db, "ZELTA__DOBRO", 1, SQLITE_UTF8, nullptr, dobro, nullptr, nullptr, nullptr);
    }
    bool isFunction(const QString& name) const override {
        return name == "ZELTA.PKG_ZELTA.GET_EMPRESA" || name == "ZELTA.DOBRO";
    }
    // Returns true when the name was handled and false otherwise.
    // ProcedureArgumentsPositionalOrNamed expects an unhandled name to reach the caller as
    // PLS-00201.
    bool callProcedure(Session& session, const QString& name, std::vector<core::Variant>& args) override {
        calls.push_back(name);
        if (name == "ZELTA.PKG_ZELTA.SET_EMPRESA") {
            session.values["EMPRESA"] = args.at(0);
            return true;
        }
        if (name == "ZELTA.SET_NLS_PARAMETERS") return true;
        if (name == "ZELTA_MAT.PKG_LOG.GRAVA") {
            lastArgs = args;
            return true;
        }
        // Throwing partway through a block lets the tests check which of the block's writes are
        // undone.
        if (name == "ZELTA.FALHA") throw DatabaseError("ORA-20001: falhou");
        return false;
    }
    // Only GRAVA declares names. The named-argument test expects its arguments to arrive in this
    // ID, TEXTO, DATAHORA order whatever order the call uses.
    std::vector<QString> parameterNames(const QString& name) const override {
        if (name == "ZELTA_MAT.PKG_LOG.GRAVA") return {"ID", "TEXTO", "DATAHORA"};
        return {};
    }
    // Only this role and password are accepted. The error text includes the password, and the role
    // test checks that it reaches neither the caller nor the observer.
    void setRole(Session& session, const QString& role, const QString& password) override {
        if (role != "ZELTA_USER" || password != "segredo-certo")
            throw DatabaseError("ORA-01979: missing or invalid password for role '" + role + "': " + password);
        session.values["ROLE"] = core::Variant(1);
    }

    std::vector<QString> calls;
    std::vector<core::Variant> lastArgs;

private:
    // Gives NULL while EMPRESA is null or empty, and its 64-bit integer value otherwise. at()
    // throws if attach never set the key.
    static void getEmpresa(sqlite3_context* ctx, int, sqlite3_value**) {
        const auto* s = static_cast<Session*>(sqlite3_user_data(ctx));
        const core::Variant& v = s->values.at("EMPRESA");
        if (v.isNullOrEmpty()) sqlite3_result_null(ctx);
        else sqlite3_result_int64(ctx, v.toInt64());
    }
    // Returns twice the argument, read as a 64-bit integer.
    static void dobro(sqlite3_context* ctx, int, sqlite3_value** argv) {
        sqlite3_result_int64(ctx, 2 * sqlite3_value_int64(argv[0]));
    }
};

// Fixture whose connection is opened with a TestExtension installed, so attach runs on its
// session.
class Sessions : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ext = std::make_shared<TestExtension>();
        data::sqlite::setExtension(ext);
        // Replacing engine destroys the one the base SetUp opened with no extension and opens a
        // new one on the same file with the extension in place.
        engine = std::make_unique<Engine>(path, "operador", "", false);
        // The rewriter turns ZELTA_PEC.T into the plain table ZELTA_PEC__T, so the dotted name
        // needs no attached schema.
        run("CREATE TABLE ZELTA_PEC.T (N NUMBER)");
    }
    std::shared_ptr<TestExtension> ext;
};

}  // namespace

// A function named without parentheses is still called: it gives NULL before SET_EMPRESA and 3
// after. The bound 3.0 reads back as 3 because getEmpresa returns an integer, and DOBRO doubles it
// to 6. A procedure with no argument list still reaches the extension.
TEST_F(Sessions, RoutinesWithAndWithoutParentheses) {
    EXPECT_TRUE(value("select ZELTA.PKG_ZELTA.Get_Empresa EMPRESA from dual").isNull());
    run("BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(:empresa); END;", {{"EMPRESA", 3.0}});
    EXPECT_EQ(text(value("select ZELTA.PKG_ZELTA.Get_Empresa EMPRESA from dual")), "3");
    EXPECT_EQ(text(value("SELECT ZELTA.DOBRO(ZELTA.PKG_ZELTA.GET_EMPRESA()) FROM DUAL")), "6");
    run("BEGIN ZELTA.SET_NLS_PARAMETERS; END;");
    EXPECT_EQ(ext->calls.back(), "ZELTA.SET_NLS_PARAMETERS");
}

TEST_F(Sessions, ProcedureArgumentsPositionalOrNamed) {
    // Named arguments arrive in the declared order and are evaluated first, so 'a' || :t arrives
    // as ab.
    run("begin zelta_mat.pkg_log.grava(datahora => :dh, id => 5, texto => 'a' || :t); end;",
        {{"DH", "01/02/2024  10:00:00"}, {"T", "b"}});
    ASSERT_EQ(ext->lastArgs.size(), 3u);
    EXPECT_EQ(text(ext->lastArgs[0]), "5");
    EXPECT_EQ(text(ext->lastArgs[1]), "ab");
    EXPECT_EQ(text(ext->lastArgs[2]), "01/02/2024  10:00:00");
    // A positional call passes only the arguments given, so two arrive, and the empty text arrives
    // as NULL.
    run("begin zelta_mat.pkg_log.grava(:id, ''); end;", {{"id", 9}});
    ASSERT_EQ(ext->lastArgs.size(), 2u);
    EXPECT_EQ(text(ext->lastArgs[0]), "9");
    EXPECT_TRUE(ext->lastArgs[1].isNull());
    // A parameter name the procedure does not declare throws, and an unknown procedure reports
    // PLS-00201.
    EXPECT_THROW(run("begin zelta_mat.pkg_log.grava(nada => 1); end;"), DatabaseError);
    try {
        run("BEGIN ZELTA.NAO_EXISTE(1); END;");
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("PLS-00201")) << e.message().toStdString();
    }
}

// Inside an open transaction a failing block undoes only its own insert of 2 and leaves the
// caller's 1 pending. In auto-commit the whole block is undone, so the 4 is gone. The block that
// succeeds inserts 4 and then adds 1 to both rows: 1 + 2 = 3 rows affected and a sum of 2 + 5 = 7.
TEST_F(Sessions, AFailingBlockUndoesItselfOnly) {
    engine->begin();
    run("INSERT INTO ZELTA_PEC.T VALUES (1)");
    EXPECT_THROW(run("BEGIN INSERT INTO ZELTA_PEC.T VALUES (2); ZELTA.FALHA; END;"), DatabaseError);
    EXPECT_TRUE(engine->inTransaction()) << "the caller's transaction stays open";
    EXPECT_EQ(text(value("SELECT SUM(N) FROM ZELTA_PEC.T")), "1");
    engine->commit();
    // in auto-commit the block is its own transaction
    EXPECT_THROW(run("BEGIN INSERT INTO ZELTA_PEC.T VALUES (4); INSERT INTO NADA VALUES (1); END;"), DatabaseError);
    EXPECT_FALSE(engine->inTransaction());
    EXPECT_EQ(text(value("SELECT SUM(N) FROM ZELTA_PEC.T")), "1");
    const auto r = run("BEGIN INSERT INTO ZELTA_PEC.T VALUES (4); UPDATE ZELTA_PEC.T SET N = N + 1; END;");
    EXPECT_EQ(r.rowsAffected, 3);
    EXPECT_FALSE(engine->inTransaction());
    EXPECT_EQ(text(value("SELECT SUM(N) FROM ZELTA_PEC.T")), "7");
}

// A COMMIT inside a block also commits the caller's earlier insert, which a second connection
// confirms with a sum of 3. In the failing block only the work after its COMMIT, the 20, is
// undone, so 3 + 10 = 13.
TEST_F(Sessions, ACommitInsideABlockCommitsTheWholeTransaction) {
    engine->begin();
    run("INSERT INTO ZELTA_PEC.T VALUES (1)");
    run(" begin \n  INSERT INTO ZELTA_PEC.T VALUES (2); \n  commit ;\n end;");
    EXPECT_FALSE(engine->inTransaction());
    Engine other(path, "outro", "", false);
    EXPECT_EQ(text(other.execute("SELECT SUM(N) FROM ZELTA_PEC.T").rows.at(0).at(0)), "3");
    // what follows a COMMIT is undone alone when it fails
    EXPECT_THROW(run("BEGIN INSERT INTO ZELTA_PEC.T VALUES (10); COMMIT; INSERT INTO ZELTA_PEC.T VALUES (20); "
                     "ZELTA.FALHA; END;"),
                 DatabaseError);
    EXPECT_EQ(text(value("SELECT SUM(N) FROM ZELTA_PEC.T")), "13");
}

// ROLLBACK discards both the caller's 1 and the block's 2. The 3 inserted after it remains, and no
// transaction is left open.
TEST_F(Sessions, ARollbackInsideABlockEndsTheWholeTransaction) {
    engine->begin();
    run("INSERT INTO ZELTA_PEC.T VALUES (1)");
    run("BEGIN INSERT INTO ZELTA_PEC.T VALUES (2); ROLLBACK; INSERT INTO ZELTA_PEC.T VALUES (3); END;");
    EXPECT_FALSE(engine->inTransaction());
    EXPECT_EQ(text(value("SELECT SUM(N) FROM ZELTA_PEC.T")), "3");
}

// The observer sees both the accepted and the refused SET ROLE, each with the password masked as
// ***. The refused one's error leaves out the password that setRole put in its message.
TEST_F(Sessions, TheRolePasswordNeverReachesTheLogOrAnError) {
    std::vector<data::sqlite::LoggedStatement> seen;
    engine->setObserver([&](const data::sqlite::LoggedStatement& s) { seen.push_back(s); });
    run("SET ROLE ZELTA_USER IDENTIFIED BY segredo-certo");
    EXPECT_EQ(text(core::Variant(engine->session().values["ROLE"])), "1");
    try {
        run("SET ROLE ZELTA_USER IDENTIFIED BY errado#1");
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("ORA-01979"));
        EXPECT_FALSE(e.message().contains("errado"));
    }
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& s : seen) {
        EXPECT_FALSE(s.sql.contains("segredo") || s.sql.contains("errado")) << s.sql.toStdString();
        EXPECT_FALSE(s.error.contains("errado"));
        EXPECT_TRUE(s.sql.contains("IDENTIFIED BY ***"));
    }
}

// The Engine constructor runs attach, which throws with the password in its text. The error that
// reaches the caller must still name ORA-01017 but not contain the password.
TEST_F(Sessions, ALoginRefusedKeepsThePasswordOutOfTheError) {
    try {
        Engine refused(path, "operador", "wrong", false);
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("ORA-01017"));
        EXPECT_FALSE(e.message().contains("wrong"));
    }
}

// Each connection has its own copy of the temporary table. The other engine sees none of this
// one's rows, and its insert under the same key leaves this sum at 1. The DELETE without FROM then
// clears this connection's rows.
TEST_F(Sessions, GlobalTemporaryTablesArePrivateToEachConnection) {
    run("CREATE GLOBAL TEMPORARY TABLE ZELTA.CLAUSULA_IN (CHAVE NUMBER(5), NUMERO NUMBER) ON COMMIT PRESERVE ROWS");
    run("INSERT INTO ZELTA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )", {{"CHAVE", 10}, {"DADOS", 1}});
    Engine other(path, "outro", "", false);
    EXPECT_EQ(text(other.execute("SELECT COUNT(*) FROM ZELTA.CLAUSULA_IN").rows.at(0).at(0)), "0");
    other.execute("INSERT INTO ZELTA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (10, 2)");
    EXPECT_EQ(text(value("SELECT SUM(NUMERO) FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 10")), "1");
    run("DELETE ZELTA.CLAUSULA_IN WHERE CHAVE = :Chave", {{"CHAVE", 10}});
    EXPECT_EQ(text(value("SELECT COUNT(*) FROM ZELTA.CLAUSULA_IN")), "0");
}

/*
 * Checks the session rules of the host database through the fixture's connections. A role is
 * enabled only by SET ROLE with the password whose hash is stored in SUBST.CONFIG. A login is
 * checked against SUBST.USUARIO only when that user has a stored password. The ZELTA.CLAUSULA_IN
 * scratch list is seen only by the connection that filled it. Each test opens its own connections
 * with connect(), so no session state carries from one test to the next.
 */
#include "tests/hostdb/fixture.h"

#include "hostdb/session_state.h"

namespace hostdbtest {
namespace {

using core::Variant;
using data::sqlite::DatabaseError;
using data::sqlite::Engine;

class Session : public Database {
protected:
    Session() : Database({"session.sql"}) {}
};

TEST_F(Session, RolePasswordRightEnablesTheRoleWrongIsRefusedWithoutShowingIt) {
    auto db = connect();
    EXPECT_FALSE(hostdb::roleEnabled(db->session()));
    // a password that is also a piece of the text ("1", "USER") leaves the text whole
    for (const QString& wrong : {"ERRADA" + rolePassword().mid(6), QString("1"), QString("USER")}) {
        try {
            db->execute("SET ROLE ZELTA_USER IDENTIFIED BY " + wrong);
            ADD_FAILURE() << "a wrong role password was accepted: " << wrong.toStdString();
        } catch (const DatabaseError& e) {
            // The statement quoted in the message has the password replaced by ***, for every
            // wrong value tried.
            EXPECT_EQ(e.message(),
                      "ORA-01979: missing or invalid password for role 'ZELTA_USER' "
                      "[statement: SET ROLE ZELTA_USER IDENTIFIED BY ***]");
        }
    }
    EXPECT_FALSE(hostdb::roleEnabled(db->session()));

    db->execute("SET ROLE ZELTA_USER IDENTIFIED BY " + rolePassword());
    EXPECT_TRUE(hostdb::roleEnabled(db->session()));
    // The right password opens only ZELTA_USER; naming another role with it still fails.
    EXPECT_THROW(db->execute("SET ROLE OUTRO_PAPEL IDENTIFIED BY " + rolePassword()), DatabaseError);
}

TEST_F(Session, WithoutAStoredRolePasswordNoPasswordIsRight) {
    auto db = connect();
    // Removing the stored hash leaves nothing to compare with, so both the real password and an
    // empty quoted one are refused.
    db->execute("DELETE SUBST.CONFIG WHERE NOME = 'ROLE_PASSWORD_HASH'");
    EXPECT_THROW(db->execute("SET ROLE ZELTA_USER IDENTIFIED BY " + rolePassword()), DatabaseError);
    EXPECT_THROW(db->execute("SET ROLE ZELTA_USER IDENTIFIED BY \"\""), DatabaseError);
}

TEST_F(Session, LoginIsCheckedOnlyForUsersWithAPassword) {
    {
        auto db = connect();
        db->execute("INSERT INTO SUBST.USUARIO (USUARIO, SENHA) VALUES ('BALANCA', SUBST.SENHA_HASH(:SENHA))",
                    {{"SENHA", Variant("s3nha da balança")}});
        const QString stored = value(*db, "SELECT SENHA FROM SUBST.USUARIO WHERE USUARIO = 'BALANCA'").toString();
        // SUBST.SENHA_HASH keeps the plain password out of the stored column.
        EXPECT_FALSE(stored.contains("s3nha"));
    }
    // The lowercase user name still finds the BALANCA row.
    EXPECT_NO_THROW(connect("balanca", "s3nha da balança"));
    try {
        connect("BALANCA", "outra");
        FAIL() << "a wrong login was accepted";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), "ORA-01017: invalid username/password; logon denied");
    }
    EXPECT_THROW(connect("BALANCA", ""), DatabaseError);
    // users without a row, or a row without a password (the fixture's CONSULTA), are not checked
    EXPECT_NO_THROW(connect("QUALQUER", "x"));
    EXPECT_NO_THROW(connect("CONSULTA", ""));
}

TEST_F(Session, ScratchListIsPrivateToEachConnection) {
    auto a = connect();
    auto b = connect();
    a->execute("INSERT INTO ZELTA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )",
               {{"CHAVE", Variant(10)}, {"DADOS", Variant(3)}});
    EXPECT_EQ(value(*a, "SELECT COUNT(*) FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 10").toInt(), 1);
    EXPECT_EQ(value(*b, "SELECT COUNT(*) FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 10").toInt(), 0);
    // The bind is named CHAVE while the statement says :Chave, and the row is still removed, so
    // bind names match regardless of case.
    a->execute("DELETE ZELTA.CLAUSULA_IN WHERE CHAVE = :Chave", {{"CHAVE", Variant(10)}});
    EXPECT_EQ(value(*a, "SELECT COUNT(*) FROM ZELTA.CLAUSULA_IN").toInt(), 0);
}

}  // namespace
}  // namespace hostdbtest

/*
 * Tests of hostdb::createDatabase and hostdb::splitStatements on databases made in a temporary
 * directory. Each database comes either from the DemoDatabase fixture, which creates it with the
 * demo seed in SetUp, or from a direct createDatabase call. The tests then check the files on disk
 * and query the result through the sqlite Engine. The returned CreatedDatabase gives the paths of
 * the database, its integration log and its role password file, and the tests compare each path
 * with what exists on disk. The checks cover file modes, the password's form and storage,
 * refusals, declared column types, where sequences start, and how a script is split into
 * statements.
 */
#include "tests/hostdb/fixture.h"

#include "hostdb/files.h"
#include "hostdb/script.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace hostdbtest {
namespace {

using data::sqlite::Engine;

TEST_F(DemoDatabase, CreatesTheDatabaseItsLogAndAnOwnerOnlyRolePassword) {
    EXPECT_TRUE(QFileInfo::exists(created.databasePath));
    // The log path must be exactly the one integrationLogPath derives from the database path, so
    // any code that derives it on its own finds the same file.
    EXPECT_EQ(created.integrationLogPath, hostdb::integrationLogPath(created.databasePath));
    EXPECT_TRUE(QFileInfo::exists(created.integrationLogPath));

    const QFileInfo pw(created.rolePasswordFile);
    ASSERT_TRUE(pw.exists());
    // Masks away the owner and user read and write bits; any bit left over, such as group or other
    // access or an execute bit, makes the result non-empty and fails the check.
    EXPECT_EQ(pw.permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                   QFileDevice::WriteUser),
              QFileDevice::Permissions());
    const QString password = rolePassword();
    // The length check and the anchored pattern together allow exactly 29 characters, all
    // upper-case letters or digits and nothing else.
    EXPECT_EQ(password.size(), 29);
    EXPECT_TRUE(QRegularExpression("^[A-Z0-9]{29}$").match(password).hasMatch()) << password.toStdString();

    // the database keeps a hash, never the password
    auto db = connect();
    const QString stored = value(*db, "SELECT VALOR FROM SUBST.CONFIG WHERE NOME = 'ROLE_PASSWORD_HASH'").toString();
    // Only the pbkdf2-sha256$ form is stored; the loop below also checks that no other CONFIG row
    // holds the password text.
    EXPECT_TRUE(stored.startsWith("pbkdf2-sha256$"));
    EXPECT_FALSE(stored.contains(password));
    const auto all = db->execute("SELECT NOME, VALOR FROM SUBST.CONFIG");
    for (const auto& row : all.rows) EXPECT_FALSE(row[1].toString().contains(password));
}

// The database holds the service's password: it, its -wal and -shm, the
// integration log and the write queue are the owner's alone, whatever the umask.
TEST(CreateDatabase, EveryFileBesideTheDatabaseIsOwnerOnly) {
    testsupport::TempDir dir;
    // Made outside the fixture so that this test owns the directory and can list every file in it.
    const auto created = hostdb::createDatabase(dir.file("plant.db"), "demo");
    {
        Engine db(created.databasePath, "OPERADOR", {});
        db.begin();
        // Sets a column to itself: no data changes, but the committed write makes the -wal and
        // -shm files exist before the listing.
        db.execute("UPDATE ZELTA_FIS.EMPRESA SET RAZAO_SOCIAL = RAZAO_SOCIAL");
        db.commit();
        // The directory is listed while the Engine is still open, inside the braces, so the files
        // it keeps open are still there to be counted.
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        for (const char* name : {"plant.db", "plant.db-wal", "plant.db-shm", "plant.db-turns",
                                 "plant.db.integracao_log", "plant.db.role_password"})
            EXPECT_TRUE(files.contains(name)) << name << " in " << files.join(' ').toStdString();
        // Every file in the directory is checked, not only the six named above, so a new side file
        // that is not mode 0600 fails the test.
        for (const QString& name : files) EXPECT_EQ(testsupport::modeOf(dir.file(name)), 0600) << name.toStdString();
    }
}

TEST_F(DemoDatabase, TwoDatabasesGetDifferentRolePasswords) {
    // Made with no seed in the fixture's own directory, so the two role password files sit side by
    // side and are compared.
    const auto other = hostdb::createDatabase(dir.file("other.db"));
    QFile f(other.rolePasswordFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_NE(QString::fromUtf8(f.readAll()).trimmed(), rolePassword());
}

TEST_F(DemoDatabase, RefusesToOverwriteAnExistingDatabase) {
    const qint64 size = QFileInfo(created.databasePath).size();
    // The second create must throw without touching the file: its size stays the same and the demo
    // seed's two EMPRESA rows can still be read.
    EXPECT_THROW(hostdb::createDatabase(created.databasePath, "demo"), core::Exception);
    EXPECT_EQ(QFileInfo(created.databasePath).size(), size);
    auto db = connect();
    EXPECT_EQ(value(*db, "SELECT COUNT(*) FROM ZELTA_FIS.EMPRESA").toInt(), 2);
}

TEST(CreateDatabase, AnUnknownSeedLeavesNoFileBehind) {
    testsupport::TempDir dir;
    EXPECT_THROW(hostdb::createDatabase(dir.file("x.db"), "nope"), core::Exception);
    // The throw happens before anything is left at the path, so a later create with a valid seed
    // is not refused as an overwrite.
    EXPECT_FALSE(QFileInfo::exists(dir.file("x.db")));
}

TEST(CreateDatabase, WithoutSeedEveryTableIsThereAndEmpty) {
    testsupport::TempDir dir;
    const auto created = hostdb::createDatabase(dir.file("empty.db"));
    Engine db(created.databasePath, "OPERADOR", QString());
    // With no seed, each table exists, so the query does not fail, and holds zero rows.
    EXPECT_EQ(db.execute("SELECT COUNT(*) FROM ZELTA_PEC.REGISTRO_ABATE").rows[0][0].toInt(), 0);
    EXPECT_EQ(db.execute("SELECT COUNT(*) FROM ZELTA_MAT.INTEGRACAO_LOG").rows[0][0].toInt(), 0);
    EXPECT_EQ(db.execute("SELECT COUNT(*) FROM ZELTA.CLAUSULA_IN").rows[0][0].toInt(), 0);
}

// Every table and column of the schema scripts exists with its declared type,
// so field kinds map as on the host's database.
TEST_F(DemoDatabase, ColumnsKeepTheirDeclaredTypes) {
    auto db = connect();
    struct Case { const char* sql; const char* column; const char* declared; };
    // The declared type is compared as its whole text, precision and scale included, so
    // NUMBER(12,2) and NUMBER(3,1) must each keep both numbers.
    const Case cases[] = {
        {"SELECT ID_REGISTRO_ABATE FROM ZELTA_PEC.REGISTRO_ABATE", "ID_REGISTRO_ABATE", "NUMBER(10)"},
        {"SELECT SEQUENCIA_ABATE FROM ZELTA_PEC.REGISTRO_ABATE", "SEQUENCIA_ABATE", "NUMBER(6)"},
        {"SELECT DATA_ABATE FROM ZELTA_PEC.REGISTRO_ABATE", "DATA_ABATE", "DATE"},
        {"SELECT TAG_RFID FROM ZELTA_PEC.REGISTRO_ABATE", "TAG_RFID", "VARCHAR2(15)"},
        {"SELECT VALOR_GTA FROM ZELTA_PEC.GTA", "VALOR_GTA", "NUMBER(12,2)"},
        {"SELECT BITS_PARADA FROM ZELTA_PCP.PARAMETRO_BALANCA", "BITS_PARADA", "NUMBER(3,1)"},
        {"SELECT ARQUIVO FROM ZELTA_PCP.ARQUIVOS_GRF", "ARQUIVO", "CLOB"},
        {"SELECT LOGOTIPO FROM ZELTA_FIS.EMPRESA", "LOGOTIPO", "BLOB"},
        {"SELECT NUMERO FROM ZELTA.CLAUSULA_IN", "NUMERO", "NUMBER"},
        {"SELECT JSON_ENVIO FROM ZELTA_MAT.INTEGRACAO_LOG", "JSON_ENVIO", "CLOB"},
    };
    for (const auto& c : cases) {
        const auto r = db->execute(c.sql);
        // Each query selects exactly one column, so columns[0] is the one named in the case.
        ASSERT_EQ(r.columns.size(), 1u) << c.sql;
        EXPECT_EQ(r.columns[0].name, c.column) << c.sql;
        EXPECT_EQ(r.columns[0].declType, c.declared) << c.sql;
    }
}

TEST_F(DemoDatabase, SequencesStartAboveTheSeededIds) {
    auto db = connect();
    struct Case { const char* sequence; const char* maxId; };
    const Case cases[] = {
        {"ZELTA_PEC.SQ_REGISTRO_ABATE", "SELECT MAX(ID_REGISTRO_ABATE) FROM ZELTA_PEC.REGISTRO_ABATE"},
        {"ZELTA_PEC.SQ_GTA", "SELECT MAX(ID_GTA) FROM ZELTA_PEC.GTA"},
        {"ZELTA_PEC.SQ_DIA", "SELECT MAX(ID_DIA) FROM ZELTA_PEC.DIA"},
        {"ZELTA_PEC.SQ_HISTORICO_ANOMALIA", "SELECT MAX(ID_HISTORICO_ANOMALIA) FROM ZELTA_PEC.HISTORICO_ANOMALIA"},
        {"ZELTA_PEC.SQ_HISTORICO_ANOMALIA_GTA", "SELECT MAX(ID_HISTORICO_ANOMALIA_GTA) FROM ZELTA_PEC.HISTORICO_ANOMALIA_GTA"},
        {"ZELTA_PEC.SQ_HISTORICO_ANOMALIA_DIA", "SELECT MAX(ID_HISTORICO_ANOMALIA_DIA) FROM ZELTA_PEC.HISTORICO_ANOMALIA_DIA"},
        {"ZELTA_PCP.SQ_ARQUIVOS_GRF_IMPRESSAO", "SELECT NVL(MAX(ID_ARQUIVOS_GRF_IMPRESSAO), 0) FROM ZELTA_PCP.ARQUIVOS_GRF_IMPRESSAO"},
    };
    for (const auto& c : cases) {
        // For each sequence, the first NEXTVAL is one above the seeded maximum and the second is
        // one above that: with a maximum of 5 the reads give 6, then 7. NVL turns the MAX of an
        // empty table into 0, so its sequence must start at 1.
        const long long top = value(*db, c.maxId).toInt64();
        const long long next = value(*db, QString("SELECT %1.NEXTVAL SEQUENCIAL FROM DUAL").arg(c.sequence)).toInt64();
        const long long after = value(*db, QString("SELECT %1.NEXTVAL SEQUENCIAL FROM DUAL").arg(c.sequence)).toInt64();
        EXPECT_EQ(next, top + 1) << c.sequence;
        EXPECT_EQ(after, next + 1) << c.sequence;
    }
    // Naming a sequence that does not exist is a DatabaseError, not a NULL.
    EXPECT_THROW(db->execute("SELECT ZELTA_PEC.SQ_NAO_EXISTE.NEXTVAL SEQUENCIAL FROM DUAL"), data::sqlite::DatabaseError);
}

TEST(Script, SplitsAtSemicolonsOutsideLiteralsCommentsAndBlocks) {
    const QStringList s = hostdb::splitStatements(
        "-- a comment; with a semicolon\n"
        "INSERT INTO T VALUES ('a;b', \"x;y\");\n"
        "/* block; comment */ SELECT 1 FROM DUAL;\n"
        "BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(1); COMMIT; END;\n"
        "  ;  -- only a comment\n"
        "SELECT 'it''s' FROM DUAL");
    // Five pieces come out of the split: the INSERT, the SELECT, the block, an empty piece before
    // the lone semicolon, and the last statement. The empty piece is dropped, which leaves four.
    ASSERT_EQ(s.size(), 4);
    // A leading comment stays with the statement that follows it, and the ending semicolon is
    // removed.
    EXPECT_EQ(s[0], "-- a comment; with a semicolon\nINSERT INTO T VALUES ('a;b', \"x;y\")");
    EXPECT_EQ(s[1], "/* block; comment */ SELECT 1 FROM DUAL");
    // A block keeps its final "END;", because that semicolon belongs to the block.
    EXPECT_EQ(s[2], "BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(1); COMMIT; END;");
    // The spaces around the lone semicolon are trimmed, the comment after it joins the last
    // statement, the doubled quote in 'it''s' does not close the literal, and the last statement
    // needs no semicolon.
    EXPECT_EQ(s[3], "-- only a comment\nSELECT 'it''s' FROM DUAL");
}

}  // namespace
}  // namespace hostdbtest

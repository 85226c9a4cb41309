// The rewritten constructs, run: what a caller sees in the rows.

#include "fixture.h"

using data::sqlite::DatabaseError;
using enginetest::EngineTest;

namespace {

// Turns column c of every row, in row order, into strings through EngineTest::text, so that a NULL
// shows as the "<null>" marker the expected vectors use.
std::vector<std::string> columnOf(const data::sqlite::Result& r, size_t c = 0) {
    std::vector<std::string> out;
    for (const auto& row : r.rows) out.push_back(EngineTest::text(row.at(c)));
    return out;
}

}  // namespace

// Every test here relies on these rows: DIA 2 has a NULL MOTIVO, DIA 4 has motive 'Z', which has
// no MOTIVO row, and a NULL ID_GTA.
class Dialect : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        run("CREATE TABLE ZELTA_PEC.DIA (ID_DIA NUMBER(10), MOTIVO VARCHAR2(5), ID_GTA NUMBER(10))");
        run("CREATE TABLE ZELTA_PEC.MOTIVO (SIGLA VARCHAR2(5), DESCRICAO VARCHAR2(40))");
        run("INSERT INTO ZELTA_PEC.DIA VALUES (1, 'A', 1), (2, NULL, 1), (3, 'B', 2), (4, 'Z', NULL)");
        run("INSERT INTO ZELTA_PEC.MOTIVO VALUES ('A', 'Alfa'), ('B', 'Beta')");
    }
};

TEST_F(Dialect, NullsComeLastAscendingAndFirstDescending) {
    // SQLite on its own puts NULL first in an ascending sort. Here NULL comes last ascending and
    // first descending, as on Oracle.
    EXPECT_EQ(columnOf(run("SELECT MOTIVO FROM ZELTA_PEC.DIA ORDER BY MOTIVO")),
              (std::vector<std::string>{"A", "B", "Z", "<null>"}));
    EXPECT_EQ(columnOf(run("SELECT MOTIVO FROM ZELTA_PEC.DIA ORDER BY MOTIVO DESC")),
              (std::vector<std::string>{"<null>", "Z", "B", "A"}));
    // The NULL rule also holds when the outer query sorts by a quoted alias taken from a subquery.
    EXPECT_EQ(columnOf(run("SELECT * FROM (SELECT MOTIVO \"Sigla\" FROM ZELTA_PEC.DIA) ORDER BY \"Sigla\" ASC")),
              (std::vector<std::string>{"A", "B", "Z", "<null>"}));
}

TEST_F(Dialect, OuterJoinKeepsRowsWithoutAMatch) {
    // The (+) makes MOTIVO the optional side, so DIA 2 stays with a NULL DESCRICAO. ID_DIA < 4
    // leaves out DIA 4.
    const auto r = run("SELECT D.ID_DIA, MD.DESCRICAO FROM ZELTA_PEC.DIA D, ZELTA_PEC.MOTIVO MD "
                       "WHERE D.MOTIVO = MD.SIGLA(+) AND D.ID_DIA < 4 ORDER BY D.ID_DIA");
    EXPECT_EQ(columnOf(r, 0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(columnOf(r, 1), (std::vector<std::string>{"Alfa", "<null>", "Beta"}));
    // inside the AND group a caller appends
    const auto s = run("SELECT D.ID_DIA FROM ZELTA_PEC.DIA D, ZELTA_PEC.MOTIVO MD WHERE D.ID_DIA = :1 "
                       "AND (D.MOTIVO = MD.SIGLA(+))",
                       {{"1", 2}});
    // The outer join written inside a parenthesised AND group still keeps DIA 2, which has no
    // matching motive.
    EXPECT_EQ(columnOf(s), (std::vector<std::string>{"2"}));
}

TEST_F(Dialect, AnExistsAndAnOuterJoinTheWhereFiltersKeepTheirRows) {
    // the DIAs of a permit with a motive 'A' or 'B'; the missing permit and motive stay out
    run("CREATE TABLE ZELTA_PEC.GTA (ID_GTA NUMBER(10), UF VARCHAR2(2))");
    // The duplicate (1, 'GO') must not double DIA 1 under EXISTS. The NULL ID_GTA never equals
    // anything, so it matches no DIA.
    run("INSERT INTO ZELTA_PEC.GTA VALUES (1, 'GO'), (1, 'GO'), (2, 'MT'), (NULL, 'GO')");
    EXPECT_EQ(columnOf(run("SELECT D.ID_DIA FROM ZELTA_PEC.DIA D WHERE EXISTS (SELECT 1 FROM ZELTA_PEC.GTA G "
                           "WHERE G.ID_GTA = D.ID_GTA AND G.UF = 'GO') ORDER BY D.ID_DIA")),
              (std::vector<std::string>{"1", "2"}));
    // DIA 4 lands here because its NULL ID_GTA finds no GTA row. DIA 3's permit is 'MT'.
    EXPECT_EQ(columnOf(run("SELECT D.ID_DIA FROM ZELTA_PEC.DIA D WHERE NOT EXISTS (SELECT 1 FROM ZELTA_PEC.GTA G "
                           "WHERE G.ID_GTA = D.ID_GTA AND G.UF = 'GO') ORDER BY D.ID_DIA")),
              (std::vector<std::string>{"3", "4"}));
    // A condition on the optional side written without (+) filters after the join. DIA 2 and DIA 4
    // have a NULL SIGLA, which fails the IN, so only 1 and 3 stay.
    const auto r =
        run("SELECT D.ID_DIA, MD.DESCRICAO FROM ZELTA_PEC.DIA D, ZELTA_PEC.MOTIVO MD "
            "WHERE D.MOTIVO = MD.SIGLA(+) AND MD.SIGLA IN ('A', 'B') ORDER BY D.ID_DIA");
    EXPECT_EQ(columnOf(r, 0), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(columnOf(r, 1), (std::vector<std::string>{"Alfa", "Beta"}));
}

// The counts follow the fixture rows. The UPDATE sets DIA 2, the first DELETE removes DIA 4 (NULL
// ID_GTA), the DELETE without FROM removes DIA 3, and the bare-table qualifier removes DIA 1.
TEST_F(Dialect, DeleteAndUpdateWithOracleShapes) {
    EXPECT_EQ(run("UPDATE ZELTA_PEC.DIA D SET MOTIVO = 'C' WHERE D.ID_DIA = 2").rowsAffected, 1);
    EXPECT_EQ(run("DELETE FROM ZELTA_PEC.DIA D WHERE D.ID_GTA IS NULL").rowsAffected, 1);
    EXPECT_EQ(run("DELETE ZELTA_PEC.DIA WHERE ID_GTA = 2").rowsAffected, 1);
    EXPECT_EQ(run("DELETE FROM ZELTA_PEC.DIA WHERE DIA.ID_DIA = 1").rowsAffected, 1);
    EXPECT_EQ(columnOf(run("SELECT MOTIVO FROM ZELTA_PEC.DIA")), (std::vector<std::string>{"C"}));
}

TEST_F(Dialect, WmConcatCastCutsTheText) {
    // The window runs over the three non-NULL motives A, B and Z. The CAST to VARCHAR2(3) cuts the
    // text to 3 characters, and DISTINCT folds the identical rows into one.
    const auto r = run("SELECT DISTINCT CAST(WM_CONCAT(MOTIVO) OVER () AS VARCHAR2(3)) M, count(1) over() N "
                       "FROM ZELTA_PEC.DIA WHERE MOTIVO IS NOT NULL");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(text(r.rows[0][0]).size(), 3u);
    EXPECT_EQ(text(r.rows[0][1]), "3");
}

TEST_F(Dialect, AnEmptyInListIsRefused) {
    // The empty IN list raises DatabaseError even though AND 1 = 0 would give no rows anyway.
    EXPECT_THROW(run("SELECT 1 FROM ZELTA_PEC.DIA WHERE \"ID_DIA\" IN () AND 1 = 0"), DatabaseError);
}

TEST_F(Dialect, ParametersInCommentsAreNotParameters) {
    // The :: and the names inside the block comment are not taken as placeholders. Only :ID_DIA
    // binds, and it matches "id_dia" without regard to case.
    const auto r = run("SELECT ID_DIA FROM ZELTA_PEC.DIA /*P_DATA_ABATE(R) and x = ::DATA P_DATA_ABATE(R)*/ "
                       "WHERE ID_DIA = :ID_DIA",
                       {{"id_dia", 3}});
    EXPECT_EQ(columnOf(r), (std::vector<std::string>{"3"}));
    // A statement made only of a comment runs and returns no result set.
    EXPECT_FALSE(run("/* inserido para permitir alterar */").hasResultSet);
}

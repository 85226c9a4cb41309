/*
 * Checks Engine::rewrite, the static step that turns Oracle statement text into the SQLite text
 * the engine runs, with no database opened. Most tests give pairs of input and expected output to
 * expectRewrites, which compares the exact strings. Others give pairs of input and message
 * fragment to expectRefused, which wants a DatabaseError containing the fragment. Expected outputs
 * fix spacing and letter case, so any change in the shape of the rewriter's output shows up here.
 * The last test only feeds truncated or broken text and requires that rewrite returns or throws
 * DatabaseError.
 */
#include "tests/platform/data/sqlite/rewrite_cases.h"

#include <gtest/gtest.h>

using data::sqlite::DatabaseError;
using data::sqlite::Engine;
using rewritecases::expectRefused;
using rewritecases::expectRewrites;

// A dotted name under a listed schema becomes one identifier joined by a double underscore, and a
// column reference written the same way, ZELTA_FIS.EMPRESA_X, is joined too. A table left without
// an alias gains AS plus its bare name, so its qualified references still have a name to bind to.
// A schema such as OUTRO stays as written.
TEST(Rewrite, SchemaNamesAndFromItemAliases) {
    expectRewrites({
        {"SELECT * FROM ZELTA_PEC.DIA D", "SELECT * FROM ZELTA_PEC__DIA D"},
        {"select x from zelta_fis.empresa where ZELTA_FIS.EMPRESA_X = 1",
         "select x from ZELTA_FIS__EMPRESA AS EMPRESA where ZELTA_FIS__EMPRESA_X = 1"},
        {"SELECT 1 FROM ZELTA.A, ZELTA_PCP.B b, SUBST.C JOIN ZELTA_FRO.D ON 1=1 WHERE 1=1",
         "SELECT 1 FROM ZELTA__A AS A, ZELTA_PCP__B b, SUBST__C AS C JOIN ZELTA_FRO__D AS D ON 1=1 WHERE 1=1"},
        {"INSERT INTO ZELTA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )",
         "INSERT INTO ZELTA__CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )"},
        // (a type without checks: they have their own case)
        {"CREATE TABLE ZELTA_PEC.DIA (FOTO BLOB)", "CREATE TABLE ZELTA_PEC__DIA (FOTO BLOB)"},
        {"SELECT OUTRO.TABELA.X FROM OUTRO.TABELA", "SELECT OUTRO.TABELA.X FROM OUTRO.TABELA"},
        // literals, quoted names and comments are never touched
        {"SELECT 'ZELTA.DIA', \"ZELTA.DIA\" /* ZELTA.DIA */ FROM DUAL -- ZELTA.DIA",
         "SELECT 'ZELTA.DIA', \"ZELTA.DIA\" /* ZELTA.DIA */ FROM DUAL -- ZELTA.DIA"},
    });
}

// sequence.nextval becomes ORA_NEXTVAL with the upper-cased name as text. SYSDATE and USER become
// calls only as standalone words, not after a dot or inside a longer name. DELETE gains its
// missing FROM, and an alias after DELETE FROM or UPDATE gains AS.
TEST(Rewrite, SequencesPseudoColumnsAndDmlShapes) {
    expectRewrites({
        {"SELECT zelta_pec.sq_dia.nextval SEQUENCIAL FROM DUAL",
         "SELECT ORA_NEXTVAL('ZELTA_PEC.SQ_DIA') SEQUENCIAL FROM DUAL"},
        {"SELECT SYSDATE \"Data\", user \"USER\", trim(USER) FROM dual",
         "SELECT ORA_SYSDATE() \"Data\", ORA_USER() \"USER\", trim(ORA_USER()) FROM dual"},
        {"SELECT T.USER, SYSDATE_X FROM T", "SELECT T.USER, SYSDATE_X FROM T"},
        {"DELETE ZELTA.CLAUSULA_IN WHERE CHAVE = :Chave", "DELETE FROM ZELTA__CLAUSULA_IN WHERE CHAVE = :Chave"},
        {"delete zelta.zelta_session", "delete FROM ZELTA__ZELTA_SESSION"},
        {"DELETE FROM ZELTA_PEC.DIA D WHERE D.ID_DIA = 1", "DELETE FROM ZELTA_PEC__DIA AS D WHERE D.ID_DIA = 1"},
        {"UPDATE ZELTA_PEC.DIA D SET D.X = 1", "UPDATE ZELTA_PEC__DIA AS D SET D.X = 1"},
        {"UPDATE ZELTA_PEC.DIA SET X = 1", "UPDATE ZELTA_PEC__DIA SET X = 1"},
    });
}

// Each (+) condition moves from WHERE into the ON of a LEFT JOIN and leaves 1 = 1 in its place, so
// the surrounding ANDs and parentheses stay balanced. Conditions on the same outer table share one
// ON. In the second case LA.ID and LA.K both join on LA and leave ( 1 = 1 AND 1 = 1 ).
TEST(Rewrite, OuterJoinsBecomeLeftJoins) {
    // clang-format off
    expectRewrites({
        {"SELECT D.ID FROM ZELTA_PEC.DIA D, ZELTA_PEC.MOTIVO MD WHERE D.MOTIVO = MD.SIGLA(+) AND D.ID = 1",
         "SELECT D.ID FROM ZELTA_PEC__DIA D LEFT JOIN ZELTA_PEC__MOTIVO MD ON D.MOTIVO = MD.SIGLA WHERE 1 = 1 AND D.ID = 1"},
        {"SELECT 1 FROM G, LA WHERE G.X = 1 AND ( LA.ID (+) = G.ID AND LA.K(+) = 2 )",
         "SELECT 1 FROM G LEFT JOIN LA ON LA.ID = G.ID AND LA.K = 2 WHERE G.X = 1 AND ( 1 = 1 AND 1 = 1 )"},
        {"SELECT * FROM (SELECT 1 FROM A, B WHERE A.K = B.K(+)) T",
         "SELECT * FROM (SELECT 1 FROM A LEFT JOIN B ON A.K = B.K WHERE 1 = 1) T"},
        // inner tables the joins do not name come after them, free to be read after the joined ones
        {"SELECT A.X FROM A, P, B, C WHERE A.K = B.K(+) AND P.ID = B.P AND C.K(+) = B.K",
         "SELECT A.X FROM A LEFT JOIN B ON A.K = B.K LEFT JOIN C ON C.K = B.K, P WHERE 1 = 1 AND P.ID = B.P AND 1 = 1"},
        // unless a bare * takes its columns in the FROM's order
        {"SELECT * FROM A, P, B WHERE A.K = B.K(+) AND P.ID = B.P",
         "SELECT * FROM A, P LEFT JOIN B ON A.K = B.K WHERE 1 = 1 AND P.ID = B.P"},
        // a WHERE that refuses the NULL row of an outer table makes its join an inner one
        {"SELECT A.X FROM A, B, C WHERE B.K(+) = A.K AND C.K(+) = B.K AND B.Y IN (SELECT Y FROM T)",
         "SELECT A.X FROM B LEFT JOIN C ON C.K = B.K, A WHERE B.K = A.K AND 1 = 1 AND B.Y IN (SELECT Y FROM T)"},
        {"SELECT A.X FROM A, B WHERE B.K(+) = A.K AND (B.Y = 1 OR B.Y IS NULL)",
         "SELECT A.X FROM A LEFT JOIN B ON B.K = A.K WHERE 1 = 1 AND (B.Y = 1 OR B.Y IS NULL)"},
    });
    // clang-format on
    expectRefused({
        {"SELECT 1 FROM A, B WHERE A.K = B.K(+) OR A.X = 1", "(+) join beside OR"},
        {"SELECT 1 FROM A, B WHERE A.K(+) = B.K(+)", "(+) on both sides"},
        {"SELECT 1 FROM A, B WHERE A.K = C.K(+)", "not in FROM"},
    });
}

// An EXISTS that correlates through one equality and also filters on its own becomes outer column
// IN (SELECT inner column ...), and that equality is dropped from the subquery. In the first case
// L.ID_ORDEM = O.ID turns into O.ID IN (SELECT L.ID_ORDEM ...). Other correlated conditions, such
// as C.Q > D.Q, stay inside. The loop checks that each listed statement comes back unchanged.
TEST(Rewrite, ACorrelatedExistsWithAFilterOfItsOwnBecomesAnIn) {
    // clang-format off
    expectRewrites({
        {"SELECT O.ID FROM ZELTA_PEC.ORDEM O WHERE O.E = :E AND EXISTS (SELECT 1 FROM ZELTA_PEC.LOTE L "
         "WHERE L.ID_ORDEM = O.ID AND L.DATA = :DATA )",
         "SELECT O.ID FROM ZELTA_PEC__ORDEM O WHERE O.E = :E AND O.ID IN (SELECT L.ID_ORDEM FROM ZELTA_PEC__LOTE L "
         "WHERE L.DATA = :DATA)"},
        {"SELECT D.N FROM ZELTA_PEC.DIA D WHERE EXISTS (SELECT 1 FROM ZELTA_PEC.ITEM I JOIN ZELTA_PEC.CURRAL C "
         "ON C.I = I.ID WHERE I.R = D.R AND C.LOTE = 7 AND C.Q > D.Q)",
         "SELECT D.N FROM ZELTA_PEC__DIA D WHERE D.R IN (SELECT I.R FROM ZELTA_PEC__ITEM I JOIN ZELTA_PEC__CURRAL C "
         "ON C.I = I.ID WHERE C.LOTE = 7 AND C.Q > D.Q)"},
    });
    // without a filter of its own the IN would read its table whole; NOT EXISTS, OR and grouping stay
    for (const char* kept : {
             "SELECT D.N FROM ZELTA_PEC__DIA D WHERE EXISTS (SELECT 1 FROM ZELTA_PEC__REG R WHERE R.ID_DIA = D.ID)",
             "SELECT D.N FROM ZELTA_PEC__DIA D WHERE NOT EXISTS (SELECT 1 FROM ZELTA_PEC__REG R WHERE R.ID_DIA = D.ID AND R.K = 1)",
             "SELECT D.N FROM ZELTA_PEC__DIA D WHERE D.X = 1 OR EXISTS (SELECT 1 FROM ZELTA_PEC__REG R WHERE R.ID_DIA = D.ID AND R.K = 1)",
             "SELECT D.N FROM ZELTA_PEC__DIA D WHERE EXISTS (SELECT 1 FROM ZELTA_PEC__REG R WHERE R.ID_DIA = D.ID AND R.K = 1 GROUP BY R.K)",
             "SELECT D.N FROM ZELTA_PEC__DIA D WHERE EXISTS (SELECT 1 FROM ZELTA_PEC__REG R WHERE R.ID_DIA = D.ID AND R.K IN (SELECT 1 FROM DUAL))",
         })
        expectRewrites({{kept, kept}});
    // clang-format on
}

// Each run of || becomes a single ORA_CONCAT taking all its operands, and a parenthesised run gets
// its own call. || next to + in the same expression is refused rather than given a precedence.
TEST(Rewrite, ConcatenationFollowsOracleNullRule) {
    expectRewrites({
        {"SELECT (I.CODIGO_IDADE || ' - ' || I.DESCRICAO) LEGENDA FROM T I",
         "SELECT (ORA_CONCAT(I.CODIGO_IDADE, ' - ', I.DESCRICAO)) LEGENDA FROM T I"},
        {"select to_char(codigo_empresa,'09')||' - '||razao_social razao_social from t",
         "select ORA_CONCAT(to_char(codigo_empresa,'09'), ' - ', razao_social) razao_social from t"},
        {"SELECT :A || (B || 'x') FROM T", "SELECT ORA_CONCAT(:A, (ORA_CONCAT(B, 'x'))) FROM T"},
    });
    expectRefused({{"SELECT 1 + A || B FROM T", "|| mixed with arithmetic"}});
}

// An ORDER BY item with no explicit NULLS gains NULLS LAST when ascending and NULLS FIRST when
// descending, inside subqueries and window clauses too. An explicit NULLS is kept, and ORDER BY or
// ASC inside a comment is not treated as a keyword.
TEST(Rewrite, NullOrderingFollowsOracle) {
    expectRewrites({
        {"SELECT * FROM T ORDER BY A, B DESC, C ASC", "SELECT * FROM T ORDER BY A NULLS LAST, B DESC NULLS FIRST, C ASC NULLS LAST"},
        {"SELECT * FROM (SELECT * FROM T ORDER BY \"Sigla\") /* Clausula ORDER BY */",
         "SELECT * FROM (SELECT * FROM T ORDER BY \"Sigla\" NULLS LAST) /* Clausula ORDER BY */"},
        {"SELECT COUNT(1) OVER (PARTITION BY A ORDER BY B DESC) FROM T ORDER BY 1 NULLS FIRST",
         "SELECT COUNT(1) OVER (PARTITION BY A ORDER BY B DESC NULLS FIRST) FROM T ORDER BY 1 NULLS FIRST"},
        {"SELECT * FROM T order by \"F\" ASC /* ORDER ASC */", "SELECT * FROM T order by \"F\" ASC NULLS LAST /* ORDER ASC */"},
    });
}

// WM_CONCAT becomes group_concat with a comma, and CAST to VARCHAR2(n) becomes a text cast that
// SUBSTR cuts to n characters. LISTAGG ... WITHIN GROUP (ORDER BY y) becomes ORA_LISTAGG with y as
// its third argument, and other casts pass through unchanged. An empty IN list is refused with
// ORA-00936.
TEST(Rewrite, OracleAggregatesAndCasts) {
    expectRewrites({
        {"SELECT CAST(WM_CONCAT(X) OVER () AS VARCHAR2(40)) M FROM T",
         "SELECT SUBSTR(CAST(group_concat(X, ',') OVER () AS TEXT), 1, 40) M FROM T"},
        {"SELECT LISTAGG(X, ', ') WITHIN GROUP (ORDER BY Y) FROM T", "SELECT ORA_LISTAGG(X, ', ', Y) FROM T"},
        {"SELECT CAST(X AS NUMBER) FROM T", "SELECT CAST(X AS NUMBER) FROM T"},
    });
    expectRefused({{"SELECT 1 FROM T WHERE X IN ( )", "ORA-00936: missing expression"}});
}

// CREATE SEQUENCE keeps its text without NOCACHE. A global temporary table becomes TEMP TABLE IF
// NOT EXISTS, and each NUMBER column gets CHECK constraints named with the ORA-01722 and ORA-01438
// texts, so a failed check reports that name. NUMBER(5) allows -99999.5 < x < 99999.5, the values
// that round to five digits. The role password becomes ***, and a statement that is only a comment
// rewrites to empty text.
TEST(Rewrite, StatementsTheEngineAnswersItself) {
    expectRewrites({
        {"CREATE SEQUENCE ZELTA_PEC.SQ_DIA START WITH 100 INCREMENT BY 1 NOCACHE",
         "CREATE SEQUENCE ZELTA_PEC.SQ_DIA START WITH 100 INCREMENT BY 1"},
        {"CREATE GLOBAL TEMPORARY TABLE ZELTA.CLAUSULA_IN (CHAVE NUMBER(5), NUMERO NUMBER) ON COMMIT PRESERVE ROWS",
         "CREATE TEMP TABLE IF NOT EXISTS ZELTA__CLAUSULA_IN (CHAVE NUMBER(5) CONSTRAINT \"ORA-01722: invalid number for "
         "column \"\"ZELTA\"\".\"\"CLAUSULA_IN\"\".\"\"CHAVE\"\"\" CHECK (typeof(\"CHAVE\") <> 'text' OR \"CHAVE\" = '') "
         "CONSTRAINT \"ORA-01438: value larger than specified precision allowed for this column "
         "\"\"ZELTA\"\".\"\"CLAUSULA_IN\"\".\"\"CHAVE\"\" NUMBER(5)\" CHECK (typeof(\"CHAVE\") = 'text' OR "
         "(\"CHAVE\" > -99999.5 AND \"CHAVE\" < 99999.5)), "
         "NUMERO NUMBER CONSTRAINT \"ORA-01722: invalid number for column \"\"ZELTA\"\".\"\"CLAUSULA_IN\"\".\"\"NUMERO\"\"\" "
         "CHECK (typeof(\"NUMERO\") <> 'text' OR \"NUMERO\" = ''))"},
        {"SET ROLE ZELTA_USER IDENTIFIED BY segredo", "SET ROLE ZELTA_USER IDENTIFIED BY ***"},
        {"/* only a comment */", ""},
    });
}

// A BEGIN ... END block becomes its statements, one per line. A procedure becomes CALL with its
// name upper-cased and () added, and commit and null become COMMIT and NULL. In the third case
// each argument expression becomes a SELECT of its own, and named-argument names are upper-cased.
TEST(Rewrite, BlocksSplitIntoTheirPieces) {
    expectRewrites({
        {"BEGIN  ZELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE ZELTA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;",
         "CALL ZELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA();\n"
         "DELETE FROM ZELTA_FIS__INCONSISTENCIA_CONTABILIZACAO"},
        {" begin \n  zelta_pec.pkg_gta.fechar_gta(:id_gta); \n  commit ;\n end;",
         "CALL ZELTA_PEC.PKG_GTA.FECHAR_GTA(:id_gta);\nCOMMIT"},
        {"begin x.p(a => :A, b => 'q' || :B, 3); null; end ;", "CALL X.P(A => :A, B => SELECT ORA_CONCAT('q', :B), SELECT 3);\nNULL"},
    });
    // Declarations, control flow and assignment share one refusal message. A block without END, or
    // without the semicolon after END, is refused, and a trailing comment does not count as that
    // semicolon.
    expectRefused({
        {"DECLARE X NUMBER; BEGIN NULL; END;", "PL/SQL não suportado pelo substituto"},
        {"BEGIN IF 1 = 1 THEN NULL; END IF; END;", "PL/SQL não suportado pelo substituto"},
        {"BEGIN X := 1; END;", "PL/SQL não suportado pelo substituto"},
        {"BEGIN NULL;", "block without END"},
        {"BEGIN DELETE FROM ZELTA_PEC.RACA WHERE ID_RACA = 4; END", "expecting \";\" after END"},
        {"begin null; end -- no end of block", "expecting \";\" after END"},
    });
}

// Each operand of +, - and * is wrapped in ORA_NUM, except numeric literals, so 3 * 4 and X = -1
// stay bare. / becomes ORA_DIV, nested left to right: A / B / -C gives ORA_DIV(ORA_DIV(A, B),
// -ORA_NUM(C)). NVL becomes COALESCE(NULLIF(x, ''), y), which treats empty text as NULL.
TEST(Rewrite, ArithmeticOperandsAreCheckedAsNumbers) {
    expectRewrites({
        {"SELECT A + B FROM T", "SELECT ORA_NUM(A) + ORA_NUM(B) FROM T"},
        {"SELECT A - B * C FROM T", "SELECT ORA_NUM(A) - ORA_NUM(B) * ORA_NUM(C) FROM T"},
        {"SELECT A / 2, 3 * 4 FROM T", "SELECT ORA_DIV(A, 2), 3 * 4 FROM T"},
        {"SELECT A * B / C + 1 FROM T", "SELECT ORA_DIV(ORA_NUM(A) * ORA_NUM(B), C) + 1 FROM T"},
        {"SELECT A / B / -C FROM T", "SELECT ORA_DIV(ORA_DIV(A, B), -ORA_NUM(C)) FROM T"},
        {"SELECT COUNT(*) * 2, T.* FROM T", "SELECT ORA_NUM(COUNT(*)) * 2, T.* FROM T"},
        {"SELECT -A FROM T WHERE X = -1", "SELECT -ORA_NUM(A) FROM T WHERE X = -1"},
        {"SELECT NVL(MAX(T.A), 0) + 1 FROM T", "SELECT ORA_NUM(COALESCE(NULLIF(MAX(T.A), ''), 0)) + 1 FROM T"},
        {"SELECT CASE WHEN A = 1 THEN B END + 1 FROM T", "SELECT ORA_NUM(CASE WHEN A = 1 THEN B END) + 1 FROM T"},
        {"SELECT COUNT(1) OVER (PARTITION BY A) - 1 FROM T",
         "SELECT ORA_NUM(COUNT(1) OVER (PARTITION BY A)) - 1 FROM T"},
        {"UPDATE T SET A = :A + (B - 1)", "UPDATE T SET A = ORA_NUM(:A) + ORA_NUM((ORA_NUM(B) - 1))"},
        {"SELECT DISTINCT -A FROM T", "SELECT DISTINCT -ORA_NUM(A) FROM T"},
    });
    // A semicolon that ends a statement or separates two is refused with ORA-00911, even with a
    // comment after it. One inside a literal does not count.
    expectRefused({
        {"SELECT 1 FROM DUAL; DELETE FROM ZELTA_PEC.DIA", "ORA-00911"},
        {"SELECT 1 FROM DUAL;", "ORA-00911"},
        {"DELETE FROM T WHERE A = ';' ; -- done", "ORA-00911"},
    });
}

// A dotted routine name that the rewriter cannot resolve is refused with ORA-00904, with or
// without an argument list.
TEST(Rewrite, UnknownRoutinesAreInvalidIdentifiers) {
    expectRefused({
        {"SELECT ZELTA.PKG_ZELTA.GET_NADA FROM DUAL", "ORA-00904: invalid identifier"},
        {"SELECT ZELTA.NADA(1) FROM DUAL", "ORA-00904: invalid identifier"},
    });
}

// Each text stops or breaks at a point where a rewrite step reads ahead. The test passes as long
// as rewrite returns or throws DatabaseError, and any other exception or a crash fails it.
TEST(Rewrite, MalformedStatementsRaiseOrPassThroughButNeverCrash) {
    const char* texts[] = {
        "SELECT ||", "SELECT 'a' ||", "SELECT 'a' || )", "SELECT 'a' || (", "SELECT X(+)", "WHERE A.B(+)",
        "SELECT 1 FROM A WHERE (+)", "SELECT 1 FROM A, B WHERE A.K = (+)", "SELECT CAST(", "SELECT CAST(x AS)",
        "SELECT CAST(x AS VARCHAR2()", "SELECT LISTAGG(x) WITHIN GROUP (ORDER BY)", "SELECT LISTAGG(x) WITHIN",
        "SELECT 1 FROM T ORDER BY", "SELECT 1 FROM T ORDER BY ,", "SELECT 1 FROM T ORDER BY A,", "DELETE", "DELETE FROM",
        "UPDATE", "SET ROLE", "SET ROLE R IDENTIFIED", "CREATE SEQUENCE", "CREATE SEQUENCE S START WITH",
        "CREATE GLOBAL TEMPORARY", "CREATE GLOBAL TEMPORARY TABLE", "CREATE GLOBAL TEMPORARY TABLE X",
        "BEGIN", "BEGIN END", "BEGIN x.p(; END;", "BEGIN x.p(a =>); END;", "BEGIN commit work; END;", "'unterminated",
        "/* unterminated", "SELECT ZELTA.", "SELECT ZELTA_PEC.X.", ";;;", "SELECT 1 FROM T WHERE X IN (",
    };
    for (const char* sql : texts) {
        SCOPED_TRACE(sql);
        try {
            Engine::rewrite(QString::fromUtf8(sql));
        } catch (const DatabaseError&) {
        }
    }
}

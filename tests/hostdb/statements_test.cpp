/*
 * Runs statements in the text the plant screens send, against rows loaded from statements.sql, and
 * checks what they return. Each test gets a fresh OPERADOR connection whose company is set to 1
 * through ZELTA.PKG_ZELTA.SET_EMPRESA. Later statements read that company back through Get_Empresa
 * and PERMISSAO_EMPRESA. The statements keep their mixed case, comments, Oracle functions and
 * outer-join marks, so the tests show the engine takes them as written.
 */
#include "tests/hostdb/fixture.h"

namespace hostdbtest {
namespace {

using core::Variant;

// Statements as the screens send them, on the rows they read.
class PlantStatements : public Database {
protected:
    PlantStatements() : Database({"statements.sql"}) {}
    void SetUp() override {
        Database::SetUp();
        db = connect("OPERADOR");
        db->execute("BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(:empresa); END;", {{"empresa", Variant(1.0)}});
    }
    // Opened anew in SetUp for each test and owned by the fixture.
    std::unique_ptr<data::sqlite::Engine> db;
};

TEST_F(PlantStatements, ControlPointLookups) {
    auto legend = db->execute(
        "SELECT /*PRG #8445*/ (I.CODIGO_IDADE || ' - ' || I.DESCRICAO) LEGENDA   FROM ZELTA_PEC.IDADE I ORDER BY I.MESES_INICIO");
    ASSERT_EQ(legend.rows.size(), 4u);
    EXPECT_EQ(legend.rows[0][0].toString(), "1 - ATE 12 MESES");

    // Lowercase schema, table and column names find the same objects that the uppercase statements
    // use.
    EXPECT_EQ(value(*db, "select id_integracao_api from zelta_mat.integracao_api where nome = 'ECOTRACE'").toInt(), 1);
    // Get_Empresa returns the company chosen in SetUp, so this reads company 1's scale parameters
    // for ESTACAO02.
    EXPECT_EQ(value(*db, " select B.RESOLUCAO_IMPRESSORA_ZEBRA    from zelta_pcp.parametro_balanca b "
                         "  where b.codigo_empresa = ZELTA.PKG_ZELTA.Get_Empresa     and b.estacao = :estacao ",
                    {{"estacao", Variant("ESTACAO02")}})
                  .toString(),
              "3");
    const char* zpl = "SELECT L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, L.LAYOUT_ETIQUETA_600dpi "
                      "  FROM ZELTA_VEN.LAYOUT_EXP L  WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP    AND L.NOVO_LAYOUT = 1 ";
    EXPECT_EQ(db->execute(zpl, {{"ID_LAYOUT_EXP", Variant(1.0)}}).rows.size(), 1u);
    EXPECT_TRUE(db->execute(zpl, {{"ID_LAYOUT_EXP", Variant(3.0)}}).rows.empty());  // the text layout is not a ZPL one
}

TEST_F(PlantStatements, TheZplLayoutsDataQueryFindsTheDaysAnimal) {
    const QString sql = value(*db, "SELECT SQL FROM ZELTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = :1 AND (ATIVO = 1)",
                              {{"1", Variant(1)}})
                            .toString();
    // The SQL text stored in the layout row is run as it is, with the names it binds supplied
    // here.
    const auto r = db->execute(sql, {{"ID_REGISTRO_ABATE", Variant(2.0)}, {"EMPRESA", Variant(1.0)}});
    ASSERT_EQ(r.rows.size(), 1u);
    QStringList names;
    for (const auto& c : r.columns) names << c.name;
    EXPECT_EQ(names.join(','), "ID_REGISTRO_ABATE,SEQUENCIA,DATA_ABATE,NUMERO_BRINCO,SEXO,RESULTADO_CLASSIFICACAO,"
                               "NUMERO_LOTE,DESTINO,EMPRESA,CODIGO_BARRAS");
    // The sequence comes back zero-padded to four digits, and the bar code in column 9 ends with
    // those same digits.
    EXPECT_EQ(r.rows[0][1].toString(), "0002");
    EXPECT_EQ(r.rows[0][7].toString(), "UE");
    EXPECT_EQ(r.rows[0][9].toString(), "202403150002");
    // every template names only columns the query returns
    const auto layouts = db->execute("SELECT LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300DPI, LAYOUT_ETIQUETA_600DPI "
                                     "FROM ZELTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 1");
    for (const auto& zpl : layouts.rows.at(0)) {
        const QString text = zpl.toString();
        // Each layout must be a whole ZPL label, opening with ^XA and closing with ^XZ.
        EXPECT_TRUE(text.startsWith("^XA") && text.endsWith("^XZ"));
        // Placeholders are written <<NAME>> in uppercase letters and underscores; the captured
        // name is looked up among the query's columns.
        QRegularExpressionMatchIterator it = QRegularExpression("<<([A-Z_]+)>>").globalMatch(text);
        while (it.hasNext()) EXPECT_TRUE(names.contains(it.next().captured(1)));
    }
}

TEST_F(PlantStatements, GrfAuditBlockAndAnomalyHistoryInsertOnce) {
    // The block commits on its own; the audit row takes its id from the sequence and its user from
    // trim(user).
    db->execute(" begin insert into zelta_pcp.arquivos_grf_impressao (id_arquivos_grf_impressao, id_arquivos_grf,"
                " descricao_pacote, nome_arquivo, data_impressao, usuario_impressao, estacao_trabalho, porta_impressao)"
                " values (zelta_pcp.sq_arquivos_grf_impressao.nextval, :id_arquivos_grf, :descricao_pacote, :nome_arquivo,"
                " sysdate, trim(user), :estacao_trabalho, :porta_impressao); commit ; end ;",
                {{"id_arquivos_grf", Variant(1.0)}, {"descricao_pacote", Variant("LOGOTIPOS DO FRIGORIFICO")},
                 {"nome_arquivo", Variant("LOGO.GRF")}, {"estacao_trabalho", Variant("ESTACAO01")},
                 {"porta_impressao", Variant("LPT1")}});
    const auto audit = db->execute("SELECT ID_ARQUIVOS_GRF_IMPRESSAO, USUARIO_IMPRESSAO FROM ZELTA_PCP.ARQUIVOS_GRF_IMPRESSAO");
    ASSERT_EQ(audit.rows.size(), 1u);
    // The sequence's first value is 1, and the user is the one the fixture logged in as.
    EXPECT_EQ(audit.rows[0][0].toInt(), 1);
    EXPECT_EQ(audit.rows[0][1].toString(), "OPERADOR");

    const QString history =
        "BEGIN INSERT INTO ZELTA_PEC.HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, RESULTADO_CLASSIFICACAO,"
        " MOTIVO_DESCLASSIFICACAO, PONTO_CONTROLE) SELECT ZELTA_PEC.SQ_HISTORICO_ANOMALIA.NEXTVAL, :ID_REGISTRO_ABATE,"
        " :RESULTADO_CLASSIFICACAO, :MOTIVO_DESCLASSIFICACAO, NVL(:PONTO_CONTROLE,'CAL') FROM DUAL WHERE NOT EXISTS"
        " (SELECT 1 FROM ZELTA_PEC.HISTORICO_ANOMALIA H WHERE H.ID_REGISTRO_ABATE = :ID_REGISTRO_ABATE AND"
        " H.MOTIVO_DESCLASSIFICACAO = :MOTIVO_DESCLASSIFICACAO AND H.PONTO_CONTROLE = NVL(:PONTO_CONTROLE,'CAL')); END;";
    const std::vector<data::sqlite::Bind> binds{{"ID_REGISTRO_ABATE", Variant(1.0)}, {"RESULTADO_CLASSIFICACAO", Variant("NE")},
                                                {"MOTIVO_DESCLASSIFICACAO", Variant("HEMATOMA")}, {"PONTO_CONTROLE", Variant("")}};
    db->execute(history, binds);
    // The second run finds the row the first one inserted and adds nothing.
    db->execute(history, binds);
    EXPECT_EQ(value(*db, "SELECT COUNT(*) FROM ZELTA_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = 1").toInt(), 1);
}

TEST_F(PlantStatements, TracedLotsStatements) {
    const auto companies = db->execute(
        "select /*PRG# 7386*/ * from( select codigo_empresa, to_char(codigo_empresa,'09')||' - '||razao_social razao_social"
        " from zelta_fis.empresa where ZELTA.PERMISSAO_EMPRESA( empresa.codigo_empresa) = 1 )order by razao_social");
    ASSERT_EQ(companies.rows.size(), 2u);
    // to_char with '09' leaves a leading space for the sign before the two digits.
    EXPECT_EQ(companies.rows[0][1].toString(), " 01 - FRIGORIFICO BOA VISTA LTDA");

    const auto dias = db->execute(
        "SELECT D.ID_DIA, DECODE(D.SEXO,'M','Macho','F','Femea','') DESCRICAO_SEXO, MD.DESCRICAO, COUNT(D.ID_DIA) OVER () QTDE"
        " FROM ZELTA_PEC.DIA D, ZELTA_PEC.GTA G, ZELTA_PEC.MOTIVO_DESCLASSIFICACAO MD"
        " WHERE G.ID_GTA = D.ID_GTA AND D.MOTIVO_DESCLASSIFICACAO = MD.SIGLA(+) AND D.ID_GTA = :GTA"
        " ORDER BY d.id_dia, d.id_sem_brinco",
        {{"GTA", Variant(1)}});
    ASSERT_EQ(dias.rows.size(), 6u);  // the DIA without a motive is not lost
    EXPECT_EQ(dias.rows[0][1].toString(), "Macho");
    // The (+) outer join keeps the first DIA, whose motive is missing, with NULL for the
    // description.
    EXPECT_TRUE(dias.rows[0][2].isNull());
    EXPECT_EQ(dias.rows[5][2].toString(), "IDADE NAO CONFERE COM A D.I.A.");
    // COUNT OVER () puts the total of all six rows on every row.
    EXPECT_EQ(dias.rows[0][3].toInt(), 6);

    // Key 1 is given DIA ids 2 and 1; the join with REGISTRO_ABATE then lists their NUMERO_BRINCO
    // values sorted.
    db->execute("INSERT INTO ZELTA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )", {{"CHAVE", Variant(1)}, {"DADOS", Variant(2)}});
    db->execute("INSERT INTO ZELTA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )", {{"CHAVE", Variant(1)}, {"DADOS", Variant(1)}});
    EXPECT_EQ(value(*db, " select LISTAGG(r.numero_brinco, ',') WITHIN GROUP(ORDER BY r.numero_brinco) DIA_ABATE "
                         " from zelta_pec.registro_abate r        ,zelta.clausula_in c   where c.numero = r.id_dia     and c.chave = 1 ")
                  .toString(),
              "1055200001000011,1055200001000022");
}

}  // namespace
}  // namespace hostdbtest

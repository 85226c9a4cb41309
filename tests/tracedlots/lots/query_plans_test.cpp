// The traced-lots statements, planned on a small plant of believable data: none
// reads a table of the plant's history whole, so the list and the editor cost
// what they show, however many years the database keeps. The screens run on
// their fixture; what they send is planned on the plant.

#include "tests/tracedlots/lots/gta_fixture.h"

#include "platform/data/query.h"
#include "platform/data/sqlite/engine.h"
#include "platform/data/statement_log.h"
#include "platform/data/update_sql.h"
#include "support/query_plans.h"
#include "tests/harness/small_plant.h"
#include "tracedlots/lots/U_LotesRastreadosD7Detalhe_Sql.h"
#include "tracedlots/lots/U_LotesRastreadosD7_Sql.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QCheckBox>
#include <QTabWidget>
#include <algorithm>
#include <QLineEdit>

namespace {

using lotesrastreados::SqlMainTable;

struct Named {
    QString name;
    QString sql;
};

// The list's statement with one of its blocks switched on, as its search sends it.
QString listaPor(const char* bloco) {
    data::Query q;
    q.SQL = SqlMainTable();
    AlternaBlocosSQL(q, {"P_DATA_ABATE", "P_NUMERO_DIA"}, false);
    AlternaBlocosSQL(q, {bloco}, true);
    return q.SQL.Text();
}

}  // namespace

struct Plans : GtaFixture {
    // Fails naming each statement that reads a growing table whole, with its plan.
    void semLeituraInteira(const std::vector<Named>& statements) {
        sqlite3* db = testsupport::smallPlant();
        for (const Named& s : statements) {
            SCOPED_TRACE(s.name.toStdString());
            const QStringList reads = testsupport::fullReadsOfOracle(db, s.sql);
            EXPECT_TRUE(reads.isEmpty()) << reads.join('\n').toStdString() << "\n"
                                         << testsupport::plan(db, data::sqlite::Engine::rewrite(s.sql)).toStdString();
        }
    }
};

TEST_F(Plans, TheListAndTheEditorStatementsReadOnlyWhatTheyShow) {
    data::UpdateSql gta, dia;
    lotesrastreados::PreparaUpdMainTable(gta);
    lotesrastreados::PreparaUpdDia(dia);
    semLeituraInteira({
        {"list by slaughter date", listaPor("P_DATA_ABATE")},
        {"list by DIA", listaPor("P_NUMERO_DIA")},
        {"companies", lotesrastreados::SqlEmpresa().Text()},
        {"parameters", lotesrastreados::SqlParametros().Text()},
        {"closed scale", lotesrastreados::SqlEscalaAbateFechada().Text()},
        {"receipt date", lotesrastreados::SqlDataRecebimento().Text()},
        {"DIA report", lotesrastreados::SqlRelatorio().Text()},
        {"permit insert", gta.InsertSQL.Text()},
        {"permit modify", gta.ModifySQL.Text()},
        {"permit delete", gta.DeleteSQL.Text()},
        {"lots of the permit", lotesrastreados::SqlLoteAbate().Text()},
        {"invoice search", lotesrastreados::SqlPesquisaNotaFiscal(1)},
        {"invoice", lotesrastreados::SqlNotaFiscal().Text()},
        {"DIA grid", lotesrastreados::SqlDia().Text()},
        {"DIA insert", dia.InsertSQL.Text()},
        {"DIA modify", dia.ModifySQL.Text()},
        {"slaughter records of the receipt", lotesrastreados::SqlRastreabilidade().Text()},
        {"DIA slaughtered", lotesrastreados::SqlVerificaDiaAbate().Text()},
        {"breed", lotesrastreados::SqlRaca().Text()},
        {"DIA number taken", lotesrastreados::SqlDiaExistente().Text()},
        {"ticked DIAs deleted", lotesrastreados::SqlExcluiDiasMarcados().Text()},
    });
}

TEST_F(Plans, WhatTheListAndTheEditorSendReadsOnlyWhatTheyShow) {
    data::StatementLog::instance().clear();
    abre(1, hoje(), 1);  // a slaughtered receipt: its DIAs, their records and anomalies
    mostra([this] { tela->PageControlGTA->setCurrentWidget(tela->TabSheet2); });
    abre(2, hoje() + 1, 8);  // a company that registers permits per lot: its lots
    mostra([] {});
    abre(1, hoje() + 1, 7);
    lista->cb_DIA->setChecked(true);
    lista->edtDIA->setText(valor("SELECT NUMERO_DIA FROM ZELTA_PEC.DIA WHERE ID_GTA = :ID", 7));
    lista->B_LocalizaClick();
    EXPECT_EQ(lista->MainTable.FieldByName("ID_GTA").AsInteger(), 7);
    std::vector<Named> sent;
    for (const QString& sql : data::StatementLog::instance().texts()) {
        if (std::none_of(sent.begin(), sent.end(), [&](const Named& s) { return s.sql == sql; }))
            sent.push_back({sql.simplified().left(120), sql});
    }
    EXPECT_GT(sent.size(), 10u) << "the list, the editor and the DIA search ran";
    semLeituraInteira(sent);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

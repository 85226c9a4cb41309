/*
 * Builds the traced-lots list and its permit editor over the rows loaded from permit_editor.sql,
 * wiring the list's main query by hand (its SQL, cached updates, update object and field
 * declarations) instead of leaving that to the list's show. abre opens the company, parameter and
 * main queries for one company and day, then puts the cursor on a permit or a receipt. mostra and
 * novo queue a scripted-dialog step and then show the editor, so the step runs while the editor is
 * up. valor and conta read straight from the host engine, and exceptions that reach the library's
 * handler are collected in erros. abre comes before mostra or novo, because both act on the main
 * query's current row.
 */
#include "tests/tracedlots/lots/gta_fixture.h"

#include "hostdb/script.h"
#include "platform/core/exception.h"
#include "platform/ui/button.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/guard.h"
#include "tracedlots/lots/U_LotesRastreadosD7_Sql.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <cmath>

GtaFixture::GtaFixture() {
    // The fixture's rows are loaded and synced before any query of the list is built or opened.
    hostdb::runScript(host.engine(), testsupport::sourcePath("tests/tracedlots/lots/fixtures/permit_editor.sql"));
    host.sync();
    // The handler captures this, so the destructor clears it; until then every exception raised
    // under the UI is kept as text in erros for the tests to inspect.
    ui::SetExceptionHandler([this](const std::exception& e) { erros << core::exceptionText(e); });
    lista = std::make_unique<TF_LotesRastreadosD7>();
    // tela is not owned: it points into the form held by lista and is only valid while lista
    // lives.
    tela = lista->F_LotesRastreadosD7Detalhe;
    data::Query& main = lista->MainTable;
    main.SetDatabaseName("Data_Base");
    main.SQL = lotesrastreados::SqlMainTable();
    // With CachedUpdates set, the main query's writes go through UPD_MainTable, which must be
    // prepared before it is attached on the next lines.
    main.CachedUpdates = true;
    lotesrastreados::PreparaUpdMainTable(lista->UPD_MainTable);
    main.UpdateObject = &lista->UPD_MainTable;
    lotesrastreados::DeclaraCamposMainTable(main);
    lista->Q_Parametros.SetDatabaseName("Data_Base");
    lista->Q_Parametros.SQL = lotesrastreados::SqlParametros();
    lista->Q_Empresa.SetDatabaseName("Data_Base");
    lista->Q_Empresa.SQL = lotesrastreados::SqlEmpresa();
    // Replacing OnClick means the search button no longer searches here; it only counts clicks in
    // buscas, so a test can see whether the editor asked the list to search again.
    lista->B_Localiza->OnClick = [this] { ++buscas; };
}

GtaFixture::~GtaFixture() {
    // The form is destroyed before the handler is cleared, so exceptions raised while the list and
    // editor are torn down still land in erros.
    lista.reset();
    ui::SetExceptionHandler({});
}

core::TDateTime GtaFixture::hoje() const {
    // floor drops the time fraction of the server's date-time, leaving midnight of the server's
    // day.
    return std::floor(DataServidor());
}

void GtaFixture::abre(double empresa, core::TDateTime dia, long long idGta, long long recebimento) {
    // The company query is reopened and positioned before the parameter query is opened for the
    // same company.
    lista->Q_Empresa.Close();
    lista->Q_Empresa.Open();
    lista->Q_Empresa.Locate("CODIGO_EMPRESA", empresa);
    lista->Q_Parametros.Close();
    lista->Q_Parametros.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
    lista->Q_Parametros.Open();
    lista->edtDataAbateLote->SetDate(dia);
    data::Query& main = lista->MainTable;
    // The main query is closed before its parameters change, so the new company and day take
    // effect on Open.
    main.Close();
    // The P_NUMERO_DIA block is switched off (false), which leaves the main query filtering by
    // company and day.
    AlternaBlocosSQL(main, {"P_NUMERO_DIA"}, false);
    main.ParamByName("EMPRESA").SetAsFloat(empresa);
    main.ParamByName("DATA").SetAsDateTime(dia);
    main.Open();
    // An idGta of zero switches to the receipt lookup: abre(1, d, 0, 208) locates RECEBIMENTO 208
    // instead of a permit.
    const bool achou = idGta ? main.Locate("ID_GTA", idGta) : main.Locate("RECEBIMENTO", recebimento);
    // A failed ASSERT only returns from abre; the calling test goes on unless it checks for a
    // fatal failure itself.
    ASSERT_TRUE(achou) << "permit " << idGta << " receipt " << recebimento;
}

void GtaFixture::mostra(const std::function<void()>& passo) {
    // The step is queued before AlteraRegistro because the editor's modal show is what runs the
    // queued steps; the form argument is ignored.
    dialogs.steps.push_back([passo](ui::Form&) { passo(); });
    tela->AlteraRegistro(lista->MainTable);
}

void GtaFixture::novo(long long recebimento, long long ordem, const std::function<void()>& passo) {
    data::Query& main = lista->MainTable;
    // The list's own AfterInsert is saved here and put back once NovoRegistro returns, so only
    // this one insert gets the defaults below.
    const data::DataSetEvent daLista = main.AfterInsert;
    // This handler replaces the saved one rather than chaining to it; recebimento and ordem are
    // copied into the lambda.
    main.AfterInsert = [=](data::Query& q) {
        // Each insert draws a fresh value from ZELTA_PEC.SQ_GTA as the new permit's key.
        q.FieldByName("ID_GTA").SetAsFloat(ProximoValorSequence("ZELTA_PEC.SQ_GTA"));
        q.FieldByName("ID_RECEBIMENTO_GADO").SetAsInteger(recebimento);
        q.FieldByName("ID_ORDEM_COMPRA_GADO").SetAsInteger(ordem);
        q.FieldByName("MODELO").SetAsString("072006");
    };
    dialogs.steps.push_back([passo](ui::Form&) { passo(); });
    tela->NovoRegistro(main);
    main.AfterInsert = daLista;
}

QString GtaFixture::valor(const QString& sql, const core::Variant& id) {
    const auto r = host.engine().execute(sql, {{"ID", id}});
    return r.rows.empty() ? QStringLiteral("<none>") : r.rows.at(0).at(0).toString();
}

int GtaFixture::conta(const QString& sql, const core::Variant& id) {
    // A null id runs the SQL with no parameters; any other id is bound to :ID. The first row is
    // read without a check, so the SQL has to return at least one row, as a COUNT does.
    const auto r = id.isNull() ? host.engine().execute(sql) : host.engine().execute(sql, {{"ID", id}});
    return r.rows.at(0).at(0).toInt();
}

QStringList GtaFixture::mensagens() const {
    QStringList out;
    for (const auto& m : dialogs.messages) out << m.text;
    return out;
}

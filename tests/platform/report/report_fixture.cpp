/*
 * Builds a throwaway SQLite database in the fixture's temporary folder, opens it through
 * data::Connection as user OPERADOR and creates the dia table. `addThreePermits` fills that table,
 * `dias()` opens an ordered query over it, and `GroupedReport` lays out header, group, detail and
 * footer bands over that query. The report only points at the rows, so the Fixture and the query
 * from `dias()` must outlive the report.
 */
#include "tests/platform/report/report_fixture.h"

#include <sqlite3.h>

namespace reporttest {

Fixture::Fixture() {
    // the engine opens only a file that already is a database
    const QString path = dir.file("report.db");
    sqlite3* db = nullptr;
    // Opening alone leaves an empty file; setting user_version makes SQLite write its header, so
    // the file becomes a real database.
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    connection.DatabaseName = path;
    connection.UserName = "OPERADOR";
    connection.Open();
    // The Oracle-style column types are accepted by SQLite through its type affinity rules.
    exec({"create table dia (id_dia number(10), id_gta number(10), numero_gta varchar2(20), numero_dia varchar2(20), "
          "sexo varchar2(10), motivo varchar2(1000), usuario varchar2(30))"});
}

void Fixture::exec(const QStringList& statements) {
    for (const QString& sql : statements) {
        data::Query q(connection);
        q.SQL = {sql};
        q.ExecSQL();
    }
}

data::Query& Fixture::dias() {
    // Each call replaces the previous query, so a reference from an earlier call no longer refers
    // to a live query.
    dias_ = std::make_unique<data::Query>(connection);
    dias_->SQL = {"select * from dia order by id_gta, id_dia"};
    dias_->Open();
    return *dias_;
}

void addThreePermits(Fixture& f) {
    // The phrase repeated 12 times forces the memo to wrap over several lines; the PDF test counts
    // those 12 occurrences.
    const QString longo = QString("Motivo de desclassificação muito comprido ").repeated(12).trimmed();
    // Permit 10 gets 2 rows, permit 20 gets 3 rows (one with the long motive) and permit 30 gets 1
    // row, each with user OPERADOR.
    f.exec({
        "insert into dia values (1, 10, 'GTA-10', '105000000000001', 'Macho', null, 'OPERADOR')",
        "insert into dia values (2, 10, 'GTA-10', '105000000000002', 'Fêmea', 'Sem brinco', 'OPERADOR')",
        "insert into dia values (3, 20, 'GTA-20', '105000000000003', 'Macho', '" + longo + "', 'OPERADOR')",
        "insert into dia values (4, 20, 'GTA-20', '105000000000004', 'Macho', null, 'OPERADOR')",
        "insert into dia values (5, 20, 'GTA-20', '105000000000005', 'Fêmea', null, 'OPERADOR')",
        "insert into dia values (6, 30, 'GTA-30', '105000000000006', 'Fêmea', null, 'OPERADOR')",
    });
}

GroupedReport::GroupedReport(data::Query& rows, bool newPage) {
    using report::BandKind;
    using report::ItemKind;
    report.Title = "Relação de teste";
    report.DataSet = &rows;
    // The band width places the header title and the page number flush with the right edge.
    const double width = report.BandWidth();
    report::Band& header = report.AddBand("cabecalho", BandKind::PageHeader, 40);
    header.AddLabel("titulo", "Relação de DIA's", 0, 0, width, 24).Alignment = Qt::AlignRight;

    // The group breaks on ID_GTA, and with newPage each permit starts a page of its own, so the
    // three permits give three pages.
    report::Group& gta = report.AddGroup("grupoGta", "ID_GTA", 20, 20, newPage);
    gta.Header->AddLabel("rotuloGta", "Número GTA:", 0, 2, 90, 16);
    gta.Header->AddData("numeroGta", "NUMERO_GTA", 92, 2, 120, 16);
    gta.Footer->AddLabel("rotuloTotal", "Total de DIAs:", 0, 2, 100, 16);
    // A Count item over NUMERO_DIA gives each permit's total, for example 3 for GTA-20.
    gta.Footer->Add("totalDias", ItemKind::Count, 102, 2, 40, 16).DataField = "NUMERO_DIA";

    report::Band& detail = report.AddBand("detalhe", BandKind::Detail, 17);
    detail.AddData("numeroDia", "NUMERO_DIA", 0, 1, 130, 15).Alignment = Qt::AlignRight;
    detail.AddData("sexo", "SEXO", 140, 1, 60, 15);
    report::Item& motivo = detail.AddData("motivo", "MOTIVO", 210, 1, 300, 15);
    // As a stretching memo, the motive wraps, and its band grows to fit instead of clipping the
    // text.
    motivo.Kind = ItemKind::Memo;
    motivo.Stretch = true;

    report::Band& footer = report.AddBand("rodape", BandKind::PageFooter, 20);
    footer.AddLabel("marca", "Bravolde Software", 0, 2, 150, 16);
    footer.AddData("usuario", "USUARIO", 160, 2, 100, 16);
    report::Item& page = footer.Add("pagina", ItemKind::SystemText, width - 120, 2, 120, 16);
    page.System = report::SystemValue::PageOfPages;
    // {N} and {M} become the page number and the page count, for example "Página 2 de 3".
    page.Caption = "Página {N} de {M}";
    page.Alignment = Qt::AlignRight;
}

}  // namespace reporttest

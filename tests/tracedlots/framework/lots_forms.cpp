/*
 * Builds a browse and detail pair of test forms and the fixture that drives them. TF_LoteDetalhe
 * counts its shows and, on each commit, records the flag and inserts a row into TESTE_COMMIT.
 * TF_Lotes browses TESTE_LOTE with its own insert, modify and delete SQL, binds the detail's edits
 * to its data source, and routes its buttons to the detail's NovoRegistro, AlteraRegistro and
 * ExcluiRegistro. LotsFixture loads the table script, collects the text of exceptions that reach
 * the UI handler, and offers helpers for user rights, reading names and commit rows, and typing.
 */
#include "tests/tracedlots/framework/lots_forms.h"

#include "hostdb/script.h"
#include "platform/core/exception.h"
#include "platform/data/query.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/guard.h"
#include "support/temp_dir.h"

#include <QTest>

TF_LoteDetalhe::TF_LoteDetalhe() {
    setObjectName("F_LoteDetalhe");
    edtNome = new ui::DBEdit("edtNome", this);
    edtNome->setGeometry(10, 60, 200, 22);
    edtQuantidade = new ui::DBEdit("edtQuantidade", this);
    edtQuantidade->setGeometry(10, 90, 200, 22);
    DBGrid1 = new ui::DBGrid("DBGrid1", this);
    DBGrid1->setGeometry(10, 120, 300, 100);
    FirstTabField = edtNome;
    // The base FormShow runs before the counter, so the base form's setup on showing is kept.
    OnShow = [this] {
        TF_DetailGrid5::FormShow();
        ++shows;
    };
    // Each commit leaves a database row, so commitRows shows how many commits actually reached the
    // database; 1 marks a deletion, 0 anything else.
    OnCommit = [this](bool exclusao) {
        commits.push_back(exclusao);
        data::Query q;
        q.SetDatabaseName("Data_Base");
        q.SQL = {"INSERT INTO ZELTA_PEC.TESTE_COMMIT (EXCLUSAO) VALUES (:EXCLUSAO)"};
        q.ParamByName("EXCLUSAO").SetAsInteger(exclusao ? 1 : 0);
        q.ExecSQL();
    };
}

TF_Lotes::TF_Lotes() {
    setObjectName("F_Lotes");
    SetCaption("Lotes");
    MainTable.SQL = {"SELECT ID_LOTE, NOME, QUANTIDADE FROM ZELTA_PEC.TESTE_LOTE"};
    UPD_MainTable.InsertSQL = {"INSERT INTO ZELTA_PEC.TESTE_LOTE (ID_LOTE, NOME, QUANTIDADE) "
                               "VALUES (:ID_LOTE, :NOME, :QUANTIDADE)"};
    UPD_MainTable.ModifySQL = {"UPDATE ZELTA_PEC.TESTE_LOTE SET NOME = :NOME, QUANTIDADE = :QUANTIDADE "
                               "WHERE ID_LOTE = :OLD_ID_LOTE"};
    // Modify and delete find the row by OLD_ID_LOTE, its id before the edit.
    UPD_MainTable.DeleteSQL = {"DELETE ZELTA_PEC.TESTE_LOTE WHERE ID_LOTE = :OLD_ID_LOTE"};
    detalhe.edtNome->SetDataSource(&DS_MainTable);
    detalhe.edtNome->SetDataField("NOME");
    detalhe.edtQuantidade->SetDataSource(&DS_MainTable);
    detalhe.edtQuantidade->SetDataField("QUANTIDADE");
    // A new row's id is the query's RecordCount at that moment plus 100; with 2 records that gives
    // 102.
    MainTable.AfterInsert = [](data::Query& q) { q.FieldByName("ID_LOTE").SetAsInteger(q.RecordCount() + 100); };
    B_Novo->OnClick = [this] { detalhe.NovoRegistro(MainTable); };
    // The base handler runs before the detail form opens on the current record.
    B_Altera->OnClick = [this] {
        B_AlteraClick();
        detalhe.AlteraRegistro(MainTable);
    };
    B_Exclui->OnClick = [this] {
        B_ExcluiClick();
        detalhe.ExcluiRegistro(MainTable, true, 0);
    };
}

LotsFixture::LotsFixture() {
    host.sync();
    hostdb::runScript(host.engine(), testsupport::sourcePath("tests/tracedlots/framework/fixtures/lots_table.sql"));
    // Exceptions become text in errors instead of dialogs; the destructor clears the handler so
    // later code never writes into a destroyed fixture.
    ui::SetExceptionHandler([this](const std::exception& e) { errors << core::exceptionText(e); });
}

LotsFixture::~LotsFixture() {
    ui::SetExceptionHandler({});
}

void LotsFixture::rights(const core::Variant& noInsert, const core::Variant& noUpdate, const core::Variant& noDelete) {
    // The old row is deleted first, so repeated calls leave exactly one rights row for ZELTA.
    host.engine().execute("DELETE FROM SUBST.USUARIO WHERE USUARIO = 'ZELTA'");
    host.engine().execute("INSERT INTO SUBST.USUARIO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES ('ZELTA', :i, :u, :d)",
                          {{"i", noInsert}, {"u", noUpdate}, {"d", noDelete}});
}

QStringList LotsFixture::nomes() {
    QStringList out;
    // Ordered by ID_LOTE, so the list follows insertion ids.
    for (const auto& row : host.engine().execute("SELECT NOME FROM ZELTA_PEC.TESTE_LOTE ORDER BY ID_LOTE").rows)
        out << row[0].toString();
    return out;
}

int LotsFixture::commitRows() {
    return host.engine().execute("SELECT COUNT(*) FROM ZELTA_PEC.TESTE_COMMIT").rows[0][0].toInt();
}

void LotsFixture::type(QLineEdit* edit, const QString& text) {
    // Select all and Delete clear the edit through key events before typing, so the text is
    // replaced the way a user would replace it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

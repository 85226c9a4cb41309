/*
 * Tests the list screen TF_Lotes on the LotsFixture database. They check how insert and delete
 * rights and an empty or filled list enable its buttons and menu entries, and that a failed open
 * reaches the error dialog. Title clicks rewrite the ORDER BY lines of MainTable's SQL and roll
 * back when the new statement fails. The filter dialog is made through FabricaFiltroGlobal2 and
 * keeps only criteria confirmed with OK. Other tests cover the CopiaRegistros and ColunasDaGrade
 * helpers, the grid's selection tick and the Enter-to-next-control rule. gradeDe adds a grid
 * because f.Grid starts unset, and clicaTitulo sends a real mouse press so the grid's own title
 * path runs.
 */
#include "tests/tracedlots/framework/lots_forms.h"

#include "platform/core/exception.h"
#include "platform/data/query.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/menu.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <deque>
#include <tuple>
#include <QTest>

namespace {

// The list's grid, bound to its data source as a descendant builds it.
ui::DBGrid* gradeDe(TF_EntryGrid5& f) {
    auto* grid = new ui::DBGrid("DBGrid1", &f);
    grid->setGeometry(10, 50, 400, 150);
    grid->SetDataSource(&f.DS_MainTable);
    grid->AddColumn("ID_LOTE", "Lote");
    grid->AddColumn("NOME", "Nome");
    grid->AddColumn("QUANTIDADE");
    // Setting f.Grid is what lets B_Print find a grid; the print test expects no listing before
    // this.
    f.Grid = grid;
    return grid;
}

// A click on a column's title, as the user makes it.
void clicaTitulo(ui::DBGrid* grid, const QString& field) {
    QHeaderView* header = grid->horizontalHeader();
    const int section = grid->ColumnByField(field)->Index();
    // The press lands 5 pixels into the section at mid-height. sectionViewportPosition accounts
    // for header scrolling, so the right section is hit.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
}

using Browse = LotsFixture;

// Holds the four enable states in button order and compares them as one value, so a case reports a
// single mismatch. operator<< prints them as four 0/1 digits.
struct Buttons {
    bool novo, altera, exclui, print;
    bool operator==(const Buttons&) const = default;
};

Buttons buttonsOf(TF_Lotes& f) {
    return {ui::IsEnabled(f.B_Novo), ui::IsEnabled(f.B_Altera), ui::IsEnabled(f.B_Exclui), ui::IsEnabled(f.B_Print)};
}

Buttons itemsOf(TF_Lotes& f) {
    return {f.Novo1->Enabled(), f.Altera1->Enabled(), f.Exclui1->Enabled(), f.Imprime1->Enabled()};
}

std::ostream& operator<<(std::ostream& os, const Buttons& b) {
    return os << b.novo << b.altera << b.exclui << b.print;
}

TEST_F(Browse, TheRightsAndTheListSetTheButtonsAndMenuEntries) {
    const core::Variant null = core::Variant::Null();
    struct Case {
        const char* name;
        core::Variant noInsert, noUpdate, noDelete;
        bool rows;
        Buttons expected;
    };
    // Traced from the cases: only the value 1 refuses; 2 and Null count as no refusal. The update
    // right never disables Altera. An empty list disables Altera, Exclui and Print whatever the
    // rights are.
    const Case cases[] = {
        {"all allowed, empty", 0, 0, 0, false, {true, false, false, false}},
        {"all allowed, rows", 0, 0, 0, true, {true, true, true, true}},
        {"no insert", 1, 0, 0, true, {false, true, true, true}},
        {"no delete", 0, 0, 1, true, {true, true, false, true}},
        {"insert 2 is no refusal", 2, 0, 0, false, {true, false, false, false}},
        {"insert Null is no refusal", null, 0, 0, true, {true, true, true, true}},
        {"the update right is the detail's", 0, 1, 0, true, {true, true, true, true}},
        {"every refusal", 1, 1, 1, true, {false, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rights and table rows are set before each new form is shown, so every case starts from a
        // fresh TF_Lotes.
        rights(c.noInsert, c.noUpdate, c.noDelete);
        host.engine().execute("DELETE FROM ZELTA_PEC.TESTE_LOTE");
        if (c.rows) host.engine().execute("INSERT INTO ZELTA_PEC.TESTE_LOTE (ID_LOTE, NOME) VALUES (1, 'LOTE A')");
        TF_Lotes f;
        f.show();
        EXPECT_EQ(buttonsOf(f), c.expected);
        EXPECT_EQ(itemsOf(f), c.expected) << "the menu entries follow their buttons";
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// The criteria query opens before MainTable. Its CAMPO and VALOR2 sizes, 30 and 40, match the rpad
// widths of its empty select.
TEST_F(Browse, AFailingOpenReachesTheErrorDialogAndLeavesTheListClosed) {
    TF_Lotes f;
    f.MainTable.SQL = {"SELECT ID_LOTE, NOME FROM ZELTA_PEC.NAO_EXISTE"};
    f.show();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(f.MainTable.Active());
    EXPECT_TRUE(f.Q_Criterio_Filtro2.Active()) << "the criteria cache opened first";
    EXPECT_EQ(f.Q_Criterio_Filtro2.FieldByName("CAMPO").Size(), 30);
    EXPECT_EQ(f.Q_Criterio_Filtro2.FieldByName("VALOR2").Size(), 40);
}

// Append, Post and Delete on MainTable re-enable and disable the buttons and menu entries with no
// reopen.
TEST_F(Browse, TheButtonsFollowAPostAndADelete) {
    TF_Lotes f;
    f.show();
    host.engine().execute("DELETE FROM ZELTA_PEC.TESTE_LOTE");
    f.MainTable.Close();
    f.MainTable.Open();
    EXPECT_EQ(buttonsOf(f), (Buttons{true, false, false, false}));
    f.MainTable.Append();
    f.MainTable.FieldByName("NOME").SetAsString("NOVO");
    f.MainTable.Post();
    EXPECT_EQ(buttonsOf(f), (Buttons{true, true, true, true}));
    f.MainTable.Delete();
    EXPECT_EQ(buttonsOf(f), (Buttons{true, false, false, false}));
    EXPECT_EQ(itemsOf(f), (Buttons{true, false, false, false}));
}

// Ctrl+F runs B_Filtro's handler even after the button was disabled. With insert refused, however,
// the Insert key reaches nothing, because the menu entry itself is off.
TEST_F(Browse, AMenuEntryClicksItsButtonEvenWhenTheButtonIsOff) {
    TF_Lotes f;
    int filters = 0;
    f.B_Filtro->OnClick = [&] { ++filters; };
    f.show();
    ui::SetEnabled(f.B_Filtro, false);
    QTest::keyClick(&f, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(filters, 1) << "the program's click runs the handler of a disabled button";

    rights(1, 0, 0);
    TF_Lotes g;
    int novos = 0;
    g.B_Novo->OnClick = [&] { ++novos; };
    g.show();
    QTest::keyClick(&g, Qt::Key_Insert);
    EXPECT_EQ(novos, 0) << "an entry switched off takes no key";
}

TEST_F(Browse, LocalizaHandsTheEditedValueOver) {
    TF_Lotes f;
    auto* edt = new QLineEdit(&f);
    QString handed;
    // OnExit stands for the editor's exit handler. Clicking B_Localiza must run it, which happens
    // by clearing the active control.
    ui::events(edt).OnExit = [&] { handed = edt->text(); };
    f.show();
    f.SetFocus(edt);
    QTest::keyClicks(edt, "12");
    f.B_Localiza->Click();
    EXPECT_EQ(handed, "12");
    EXPECT_EQ(f.ActiveControl(), nullptr);
}

TEST_F(Browse, TitleClicksRewriteOnlyTheOrderLines) {
    TF_Lotes f;
    ui::DBGrid* grid = gradeDe(f);
    f.show();
    const QString base = f.MainTable.SQL[0];
    auto names = [&] {
        QStringList out;
        for (int r = 0; r < grid->RowCount(); ++r) out << grid->ColumnByField("NOME")->Text(r);
        return out;
    };
    // The row is inserted after the open, so it appears only when a title click reopens the query.
    // Its quantity, 30, is above those of LOTE A and LOTE B.
    host.engine().execute("INSERT INTO ZELTA_PEC.TESTE_LOTE (ID_LOTE, NOME, QUANTIDADE) VALUES (3, 'LOTE 0', 30)");

    clicaTitulo(grid, "NOME");
    // The first click appends a WHERE marker, an ORDER BY marker and the order clause after the
    // original line.
    EXPECT_EQ(f.MainTable.SQL.lines(), (QStringList{base, "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                                   "ORDER BY \"NOME\""}));
    EXPECT_EQ(names(), (QStringList{"LOTE 0", "LOTE A", "LOTE B"}));
    clicaTitulo(grid, "QUANTIDADE");
    // Later clicks replace only the last line; the WHERE marker is not added again.
    EXPECT_EQ(f.MainTable.SQL.Text().count("/* Clausula WHERE */"), 1);
    EXPECT_EQ(f.MainTable.SQL.lines().last(), "ORDER BY \"QUANTIDADE\"");
    EXPECT_EQ(names(), (QStringList{"LOTE A", "LOTE B", "LOTE 0"}));
    clicaTitulo(grid, "QUANTIDADE");
    EXPECT_EQ(f.MainTable.SQL.lines().last(), "ORDER BY \"QUANTIDADE\"") << "every click ascends";

    // a quote inside the name is doubled
    f.CliqueTitulo(grid->AddColumn("A\"B"));
    EXPECT_EQ(f.MainTable.SQL.lines().last(), "ORDER BY \"A\"\"B\"");

    // a statement that fails to open: the error reaches the user, the previous
    // statement is back and open. The substitute reads an unknown quoted name as
    // a text where the host's database refuses it, so the refusal is the host's.
    clicaTitulo(grid, "QUANTIDADE");
    grid->AddColumn("NAO_EXISTE", "Erro");
    // BeforeOpen throws for any statement naming NAO_EXISTE, so the rewritten statement fails on
    // open.
    f.MainTable.BeforeOpen = [](data::Query& q) {
        if (q.SQL.Text().contains("NAO_EXISTE")) throw core::Exception("ORA-00904: \"NAO_EXISTE\": invalid identifier");
    };
    const QStringList good = f.MainTable.SQL.lines();
    // CliqueTitulo rethrows the error after putting back the previous lines and reopening them,
    // with the same row order and no override cursor left.
    EXPECT_THROW(f.CliqueTitulo(*grid->ColumnByField("NAO_EXISTE")), core::Exception);
    EXPECT_EQ(f.MainTable.SQL.lines(), good);
    EXPECT_TRUE(f.MainTable.Active());
    EXPECT_EQ(names(), (QStringList{"LOTE A", "LOTE B", "LOTE 0"}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the hourglass is gone";

    // a marker on the first line counts as none
    data::Query q;
    q.SetDatabaseName("Data_Base");
    q.SQL = {"/* Clausula ORDER BY */ SELECT NOME FROM ZELTA_PEC.TESTE_LOTE"};
    data::DataSource ds{&q};
    ui::DBGrid other("other", &f);
    other.SetDataSource(&ds);
    f.CliqueTitulo(other.AddColumn("NOME"));
    // A marker on the first line is not taken as the order section, so the markers and clause are
    // appended, which gives four lines.
    EXPECT_EQ(q.SQL.Count(), 4);
    EXPECT_TRUE(q.Active());
}

// The detail's CliqueTitulo adds its own WHERE marker with the first order, even though the
// statement already has one, and does not add it again on the second click. CliqueTituloCxGrid, in
// contrast, alternates ASC and DESC on the same column and starts at ASC on any other column.
TEST_F(Browse, TheDetailsTitleClickAndTheGridViewsDirection) {
    TF_Lotes f;
    ui::DBGrid* grid = gradeDe(f);
    f.show();
    data::Query q;
    q.SetDatabaseName("Data_Base");
    q.SQL = {"SELECT NOME, QUANTIDADE FROM ZELTA_PEC.TESTE_LOTE", "/* Clausula WHERE */"};
    data::DataSource ds{&q};
    f.detalhe.DBGrid1->SetDataSource(&ds);
    ui::GridColumn& nome = f.detalhe.DBGrid1->AddColumn("NOME");
    f.detalhe.CliqueTitulo(nome);
    EXPECT_EQ(q.SQL.Text().count("/* Clausula WHERE */"), 2) << "the detail adds it with its first order";
    f.detalhe.CliqueTitulo(nome);
    EXPECT_EQ(q.SQL.Text().count("/* Clausula WHERE */"), 2);

    grid->OnTitleClick = [&](ui::GridColumn& c) { f.CliqueTituloCxGrid(c); };
    const char* expected[] = {"ORDER BY \"QUANTIDADE\" ASC", "ORDER BY \"QUANTIDADE\" DESC", "ORDER BY \"NOME\" ASC",
                              "ORDER BY \"QUANTIDADE\" ASC"};
    const char* clicked[] = {"QUANTIDADE", "QUANTIDADE", "NOME", "QUANTIDADE"};
    for (int i = 0; i < 4; ++i) {
        clicaTitulo(grid, clicked[i]);
        EXPECT_EQ(f.MainTable.SQL.lines().last(), expected[i]) << i;
    }
    // After the final ascending order by QUANTIDADE, the first row holds quantity 10.
    EXPECT_EQ(grid->ColumnByField("QUANTIDADE")->Value(0).toInt(), 10);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A filter dialog that applies the criteria it was given plus one of its own.
class FakeFiltro : public FiltroCriterios {
public:
    // The criteria query has the same empty, sized shape as the screen's own. Cached updates and
    // an insert statement let Append and Post work without writing to the database.
    FakeFiltro(QWidget* owner, bool ok, std::vector<QString>& opened) : ok_(ok), opened_(opened) {
        form_ = new ui::Form(owner);
        criterios_.SetDatabaseName("Data_Base");
        criterios_.SQL = {"select rpad(' ',2) conector, rpad(' ',30) campo, rpad(' ',15) operador, rpad(' ',40) valor1, "
                          "rpad(' ',40) valor2 from dual where 1 = 0"};
        criterios_.CachedUpdates = true;
        upd_.InsertSQL = {"/* inserido para permitir inserir */"};
        criterios_.UpdateObject = &upd_;
        criterios_.Open();
    }
    ui::Form& Form() override { return *form_; }
    data::Query& Q_Criterio() override { return criterios_; }
    void Filtro(data::Query&) override {
        QString seen;
        // Records the VALOR1 values the dialog was handed, each followed by ";". Then it adds its
        // own row "V<n>", where n is the number of uses so far.
        for (criterios_.First(); !criterios_.Eof(); criterios_.Next()) seen += criterios_.FieldByName("VALOR1").AsString() + ";";
        opened_.push_back(seen);
        criterios_.Append();
        criterios_.FieldByName("VALOR1").SetAsString("V" + QString::number(opened_.size()));
        criterios_.Post();
    }
    bool OK() const override { return ok_; }

private:
    bool ok_;
    std::vector<QString>& opened_;
    ui::Form* form_;
    data::UpdateSql upd_;
    data::Query criterios_;
};

TEST_F(Browse, TheFilterRemembersTheCriteriaLastApplied) {
    std::vector<QString> opened;
    std::deque<bool> oks = {true, false, true};
    std::vector<QPointer<ui::Form>> dialogsMade;
    std::vector<std::unique_ptr<FakeFiltro>> fakes;
    // Each dialog made takes the next OK result from oks. The QPointer in dialogsMade shows
    // afterwards whether its form was deleted.
    FabricaFiltroGlobal2 = [&](QWidget* owner) {
        fakes.push_back(std::make_unique<FakeFiltro>(owner, oks.front(), opened));
        oks.pop_front();
        dialogsMade.emplace_back(&fakes.back()->Form());
        return fakes.back().get();
    };
    // The global factory is reset on exit so that later tests build the real dialog.
    const auto reset = qScopeGuard([] { FabricaFiltroGlobal2 = nullptr; });
    TF_Lotes f;
    f.show();
    f.B_Filtro->Click();  // OK: V1 is remembered
    f.B_Filtro->Click();  // cancelled: V2 is not
    f.B_Filtro->Click();
    // The second use, cancelled, saw V1. Its V2 is not passed on, so the third use also sees only
    // V1.
    EXPECT_EQ(opened, (std::vector<QString>{"", "V1;", "V1;"}));
    EXPECT_EQ(f.F_FiltroGlobal2, nullptr);
    // Forms released with deferred deletion are gone only after the posted DeferredDelete events
    // run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& d : dialogsMade) EXPECT_TRUE(d.isNull()) << "each dialog is released";

    f.Close();
    f.show();
    oks = {true};
    f.B_Filtro->Click();
    // After a close and a new show, the dialog starts with no criteria.
    EXPECT_EQ(opened.back(), "") << "a new show starts without criteria";
}

TEST_F(Browse, CopiaRegistrosCopiesEveryRowInOrder) {
    TF_Lotes f;
    f.show();
    data::Query destino;
    destino.SetDatabaseName("Data_Base");
    destino.SQL = {"SELECT ID_LOTE, NOME, QUANTIDADE FROM ZELTA_PEC.TESTE_LOTE WHERE 1 = 0"};
    destino.CachedUpdates = true;
    data::UpdateSql upd;
    upd.InsertSQL = {"/* inserido para permitir inserir */"};
    destino.UpdateObject = &upd;
    destino.Open();
    destino.Append();
    destino.FieldByName("NOME").SetAsString("VELHA");
    destino.Post();
    f.MainTable.Append();
    f.MainTable.FieldByName("NOME").SetAsString("TERCEIRO");  // still being edited: posted first
    // The row VELHA, posted to destino beforehand, is not among the rows afterwards. MainTable's
    // unposted append arrives last, after the two stored rows.
    CopiaRegistros(destino, f.MainTable);
    QStringList names;
    for (destino.First(); !destino.Eof(); destino.Next()) names << destino.FieldByName("NOME").AsString();
    EXPECT_EQ(names, (QStringList{"LOTE A", "LOTE B", "TERCEIRO"}));
}

TEST_F(Browse, ThePrintListsTheDataGridsOwnColumns) {
    TF_Lotes f;
    f.show();
    f.B_Print->Click();
    EXPECT_TRUE(dialogs.modalForms.empty()) << "no grid set: no listing";

    ui::DBGrid* grid = gradeDe(f);
    grid->Columns(0).SetVisible(false);
    grid->Columns(1).SetWidth(140);
    // Every grid column is listed, hidden ones with visible set to false. The title is the
    // caption, or the field name where none was given, and widths and the data set are carried
    // over.
    const report::GridColumns listed = ColunasDaGrade(grid, report::GridKind::DataGrid, &f.MainTable);
    ASSERT_EQ(listed.columns.size(), 3u);
    const std::tuple<QString, QString, bool> expected[] = {
        {"Lote", "ID_LOTE", false}, {"Nome", "NOME", true}, {"QUANTIDADE", "QUANTIDADE", true}};
    for (std::size_t i = 0; i < 3; ++i) {
        const report::ColumnDescription& c = listed.columns[i];
        EXPECT_EQ(std::tie(c.title, c.fieldName, c.visible), expected[i]) << i;
    }
    EXPECT_EQ(listed.columns[1].width, 140);
    EXPECT_EQ(listed.dataSet, &f.MainTable);

    f.B_Print->Click();
    EXPECT_EQ(dialogs.modalForms, std::vector<QString>{"F_Preview"}) << "the listing's preview";
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(Browse, TheGridPaintsInPlaceAndItsTickIsNeverWritten) {
    TF_Lotes f;
    // The SEL column gives every row a 0 that the grid shows as a check box, with "1" for ticked
    // and "0" for clear.
    f.MainTable.SQL = {"SELECT ID_LOTE, NOME, QUANTIDADE, 0 SEL FROM ZELTA_PEC.TESTE_LOTE"};
    f.MainTable.DeclareSelectionField("SEL");
    ui::DBGrid* grid = gradeDe(f);
    grid->AddColumn("SEL", "Sel").AsCheck("1", "0");
    int scrolls = 0;
    f.MainTable.AfterScroll = [&](data::Query&) { ++scrolls; };
    f.show();
    scrolls = 0;
    grid->resize(420, 160);
    // grab paints all rows; no AfterScroll may fire while painting, and the current row stays at
    // 1.
    grid->grab();  // a full paint of every row
    EXPECT_EQ(scrolls, 0) << "painting moves no row";
    EXPECT_EQ(f.MainTable.RecNo(), 1);

    // ticking the second row posts it at once, and the save leaves the table alone
    const QModelIndex tick = grid->model()->index(1, grid->ColumnByField("SEL")->Index());
    // Ticking row 1 posts at once and leaves the table in Browse with nothing pending. Grava then
    // commits once without running ModifySQL, so the names stay as they were and the tick stays on
    // screen.
    ASSERT_TRUE(grid->model()->setData(tick, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(f.MainTable.State(), data::DataSetState::Browse);
    EXPECT_EQ(grid->ColumnByField("SEL")->Value(1).toInt(), 1);
    EXPECT_FALSE(f.MainTable.UpdatesPending()) << "a tick makes no row pending";
    int modifies = 0;
    f.UPD_MainTable.ModifySQL = {"UPDATE ZELTA_PEC.TESTE_LOTE SET NOME = 'ESCRITO' WHERE ID_LOTE = :OLD_ID_LOTE"};
    f.detalhe.OnCommit = [&](bool) { ++modifies; };
    f.detalhe.MainTable = &f.MainTable;
    f.detalhe.Grava();
    EXPECT_EQ(modifies, 1);
    EXPECT_EQ(nomes(), (QStringList{"LOTE A", "LOTE B"})) << "no update statement ran";
    EXPECT_EQ(grid->ColumnByField("SEL")->Value(1).toInt(), 1) << "the tick stays on screen";
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(Browse, TheEnterRuleMovesOnFromAMemoToo) {
    TF_Lotes f;
    f.KeyPreview = true;  // as the list screen turns it on
    auto* memo = new QPlainTextEdit(&f);
    auto* edt = new QLineEdit(&f);
    f.show();
    f.SetFocus(memo);
    // With KeyPreview on, Enter in the memo moves focus to the next control and inserts no line
    // break. With KeyPreview off, the memo keeps the focus.
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(f.ActiveControl(), edt);
    EXPECT_EQ(memo->toPlainText(), "");

    f.KeyPreview = false;  // the base form's own setting: the rule is off
    f.SetFocus(memo);
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(f.ActiveControl(), memo);
}

}  // namespace

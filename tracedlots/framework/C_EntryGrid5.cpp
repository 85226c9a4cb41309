/*
 * Implements the list screen's base. The constructor wires the main query to its cached update
 * object, builds the tool strip buttons and a popup whose items forward to those buttons, and the
 * show reads the user's rights before opening the main query. The buttons' enabled state is worked
 * out again on each open, post and delete of the main query, and the menu items copy it. The
 * filter runs a criteria dialog on each click, moving the remembered criteria rows in and, only on
 * OK, back out. Printing builds a listing from the first grid that is set, and title clicks
 * reorder the grid's query through OrdenaQuery.
 */
#include "tracedlots/framework/C_EntryGrid5.h"

#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/guard.h"
#include "platform/ui/menu.h"
#include "platform/ui/tool_bar.h"
#include "tracedlots/framework/C_DetailGrid5.h"
#include "tracedlots/framework/C_FiltroGlobal2.h"
#include "tracedlots/framework/C_Form5.h"
#include "tracedlots/framework/U_Listagem5.h"

#include <QAbstractItemModel>
#include <QFrame>
#include <QTableView>
#include <utility>
#include <QScopeGuard>

// Empty by default, so the filter builds its own dialog; when set, its result is used instead and
// released the same way, through its form's Release.
std::function<FiltroCriterios*(QWidget* owner)> FabricaFiltroGlobal2;

namespace {
// The criteria filter dialog as the browse screen uses it.
class DialogoFiltro : public FiltroCriterios {
public:
    // The dialog is created with the browse screen as owner; this adapter only forwards to it and
    // never deletes it.
    explicit DialogoFiltro(QWidget* owner) : dialog_(new TF_FiltroGlobal2(owner)) {}
    ui::Form& Form() override { return *dialog_; }
    data::Query& Q_Criterio() override { return dialog_->Q_Criterio; }
    void Filtro(data::Query& dataSet) override { dialog_->Filtro(dataSet); }
    bool OK() const override { return dialog_->OK; }

private:
    TF_FiltroGlobal2* dialog_;  // released by the browse screen
};
}  // namespace

report::GridColumns ColunasDaGrade(QAbstractItemView* grid, report::GridKind kind, data::Query* dataSet) {
    report::GridColumns out{kind, {}, dataSet};
    // A data grid: the title falls back to the field name when the column has no caption, e.g. an
    // empty caption on field CODIGO gives the title CODIGO.
    if (auto* dbGrid = qobject_cast<ui::DBGrid*>(grid)) {
        // the data grid's own columns: the header's texts are only what it paints
        for (int c = 0; c < dbGrid->ColumnCount(); ++c) {
            const ui::GridColumn& column = dbGrid->Columns(c);
            const QString title = column.Caption().isEmpty() ? column.FieldName() : column.Caption();
            out.columns.push_back({title, column.FieldName(), column.Width(), column.Visible()});
        }
        return out;
    }
    // A view with no model yields a description with no columns.
    QAbstractItemModel* model = grid->model();
    if (!model) return out;
    auto* table = qobject_cast<QTableView*>(grid);
    for (int c = 0; c < model->columnCount(); ++c) {
        report::ColumnDescription d;
        d.title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // The header's edit role is taken as the field name; when it is empty, the title stands in
        // for it.
        d.fieldName = model->headerData(c, Qt::Horizontal, Qt::EditRole).toString();
        if (d.fieldName.isEmpty()) d.fieldName = d.title;
        // Width and visibility are read only from a QTableView; other views keep the description's
        // defaults.
        if (table) {
            d.width = table->columnWidth(c);
            d.visible = !table->isColumnHidden(c);
        }
        out.columns.push_back(d);
    }
    return out;
}

void CopiaRegistros(data::Query& destino, data::Query& origem) {
    // Close then Open empties the destination: its statement gives no row, and the rows appended
    // below live in its cache.
    destino.Close();
    destino.Open();
    origem.First();  // posts a row still being edited
    while (!origem.Eof()) {
        destino.Append();
        // Fields are paired by position up to the smaller of the two counts; any further
        // destination fields are left as Append made them.
        for (int i = 0; i < origem.FieldCount() && i < destino.FieldCount(); ++i)
            destino.Fields(i).SetValue(origem.Fields(i).Value());
        origem.Next();
        destino.Post();
    }
}

TF_EntryGrid5::TF_EntryGrid5(QWidget* owner)
    : ui::Form(owner), siLang_F_EntryGrid5("TF_EntryGrid5", siLangRows_F_EntryGrid5(), siLangStrings_F_EntryGrid5()) {
    setObjectName("EntryGrid5");
    SetCaption("EntryGrid5");
    resize(700, 450);

    // Cached updates with UPD_MainTable keep edits in the query's cache until applied; each open,
    // post and delete refreshes the buttons through the handlers below.
    MainTable.Name = "MainTable";
    MainTable.SetDatabaseName("Data_Base");
    MainTable.CachedUpdates = true;
    MainTable.UpdateObject = &UPD_MainTable;
    MainTable.AfterOpen = [this](data::Query& q) { MainTableAfterOpen(q); };
    MainTable.AfterPost = [this](data::Query& q) { MainTableAfterPost(q); };
    MainTable.AfterDelete = [this](data::Query& q) { MainTableAfterDelete(q); };

    Q_Criterio_Filtro2.Name = "Q_Criterio_Filtro2";
    // The remembered criteria get the same empty statement and cached, comment-only update object
    // as the dialog's own criteria query, so rows copy between the two field by field.
    PreparaCriterio(Q_Criterio_Filtro2, Upd_Criterio);

    const TFaixaModelo faixa = FaixaModelo(this);
    Template_Panel1 = faixa.Template_Panel1;
    ToolBar1 = faixa.ToolBar1;
    Template_Separator1 = faixa.Template_Separator1;
    auto button = [this](const char* name, const char* caption, const char* hint) {
        return BotaoModelo(ToolBar1, name, caption, hint);
    };
    // B_Novo gets no click handler here; the descendant binds it, and Novo1 reaches it through
    // B_Novo->Click.
    B_Novo = button("B_Novo", "&Novo", "Cria um novo registro");
    B_Altera = button("B_Altera", "&Altera", "Altera o registro corrente");
    B_Exclui = button("B_Exclui", "&Exclui", "Exclui o registro corrente");
    Template_Separator2 = Divisor("Template_Separator2", ToolBar1);
    B_Localiza = button("B_Localiza", "&Localiza", "Localiza um registro");
    B_Pesquisa_Principal = button("B_Pesquisa_Principal", "&Pesquisa", "Localiza um registro");
    // Hidden and unbound here; Ativa_Desativa_Botoes leaves a hidden button's state alone.
    B_Pesquisa_Principal->hide();
    B_Filtro = button("B_Filtro", "&Filtro", "Filtra os dados");
    B_Print = button("B_Print", "&Imprime", "Imprime relatório de conferência");
    Template_Separator3 = Divisor("Template_Separator3", ToolBar1);
    B_Sair = button("B_Sair", "&Sair", "Fechar a janela");
    B_Altera->OnClick = [this] { B_AlteraClick(); };
    B_Exclui->OnClick = [this] { B_ExcluiClick(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    B_Filtro->OnClick = [this] { B_FiltroClick(); };
    B_Print->OnClick = [this] { B_PrintClick(); };
    B_Sair->OnClick = [this] { B_SairClick(); };

    // Each item calls its button's Click, so the shortcuts given here and a descendant's button
    // handler end in the same place.
    PopupMenu1 = new ui::PopupMenu("PopupMenu1", this);
    Novo1 = PopupMenu1->AddItem("Novo1", "&Novo", Qt::Key_Insert);
    Altera1 = PopupMenu1->AddItem("Altera1", "&Altera", QKeyCombination(Qt::AltModifier, Qt::Key_Return));
    Exclui1 = PopupMenu1->AddItem("Exclui1", "&Exclui", QKeyCombination(Qt::ControlModifier, Qt::Key_Delete));
    PopupMenu1->AddSeparator("N1");
    Filtro1 = PopupMenu1->AddItem("Filtro1", "&Filtro", QKeyCombination(Qt::ControlModifier, Qt::Key_F));
    Imprime1 = PopupMenu1->AddItem("Imprime1", "&Imprime", QKeyCombination(Qt::ControlModifier, Qt::Key_P));
    PopupMenu1->AddSeparator("N2");
    Sair1 = PopupMenu1->AddItem("Sair1", "&Sair", QKeyCombination(Qt::AltModifier, Qt::Key_F4));
    Novo1->OnClick = [this] { Novo1Click(); };
    Altera1->OnClick = [this] { Altera1Click(); };
    Exclui1->OnClick = [this] { Exclui1Click(); };
    Filtro1->OnClick = [this] { Filtro1Click(); };
    Imprime1->OnClick = [this] { Imprime1Click(); };
    Sair1->OnClick = [this] { Sair1Click(); };
    PopupMenu = PopupMenu1;

    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    OnKeyPress = [this](QChar& key) { FormKeyPress(key); };
    siLang_F_EntryGrid5.Attach(this);
    // FormCreate runs last, once every control and handler above exists.
    FormCreate();
}

TF_EntryGrid5::~TF_EntryGrid5() {
    // Closes the main query before the members go.
    FormDestroy();
}

void TF_EntryGrid5::FormShow() {
    // Opened at each show and closed at each close, so the remembered criteria last only while the
    // form stays open.
    Q_Criterio_Filtro2.Open();
    ui::ProcessMessages();
    // Rights are read before the main query opens, so the AfterOpen refresh already sees them; if
    // LeDireitos throws, the main query stays closed.
    const TDireitos d = LeDireitos();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
    MainTable.Open();
    Ativa_Desativa_Botoes();
    // The base binds its always-ascending title click only when the descendant has put no handler
    // on Grid.
    if (Grid && !Grid->OnTitleClick) Grid->OnTitleClick = [this](ui::GridColumn& column) { CliqueTitulo(column); };
}

void TF_EntryGrid5::Ativa_Desativa_Botoes() {
    // a hidden button keeps whatever state it has
    auto set = [](ui::SpeedButton* b, bool on) {
        if (ui::IsVisible(b)) ui::SetEnabled(b, on);
    };
    set(B_Novo, !NO_Insert);
    // Alter and print need a row to act on; NO_Update is not checked here, so Alter stays
    // available to a user without that right.
    const bool rows = MainTable.Active() && !MainTable.IsEmpty();
    set(B_Altera, rows);
    set(B_Print, rows);
    set(B_Exclui, rows && !NO_Delete);
    // The menu items copy the buttons' resulting state, so a hidden button's item follows whatever
    // state the button kept.
    Novo1->SetEnabled(ui::IsEnabled(B_Novo));
    Altera1->SetEnabled(ui::IsEnabled(B_Altera));
    Exclui1->SetEnabled(ui::IsEnabled(B_Exclui));
    Imprime1->SetEnabled(ui::IsEnabled(B_Print));
}

void TF_EntryGrid5::FormClose(ui::CloseAction&) {
    Q_Criterio_Filtro2.Close();
}

void TF_EntryGrid5::FormDestroy() {
    MainTable.Close();
}

void TF_EntryGrid5::FormKeyPress(QChar& Key) {
    RegraEnter(*this, Key, false);
}

void TF_EntryGrid5::B_SairClick() {
    Close();
}

// Each menu handler delegates to its button's Click.
void TF_EntryGrid5::Novo1Click() {
    B_Novo->Click();
}

void TF_EntryGrid5::Altera1Click() {
    B_Altera->Click();
}

void TF_EntryGrid5::Exclui1Click() {
    B_Exclui->Click();
}

void TF_EntryGrid5::Filtro1Click() {
    B_Filtro->Click();
}

void TF_EntryGrid5::Imprime1Click() {
    B_Print->Click();
}

void TF_EntryGrid5::Sair1Click() {
    B_Sair->Click();
}

void TF_EntryGrid5::B_LocalizaClick() {
    SetActiveControl(nullptr);
}

void TF_EntryGrid5::B_FiltroClick() {
    // Holds the adapter only when no factory is set; it is declared before the guard, so it still
    // exists when the guard calls Release.
    std::unique_ptr<FiltroCriterios> proprio;
    if (FabricaFiltroGlobal2) {
        F_FiltroGlobal2 = FabricaFiltroGlobal2(this);
    } else {
        proprio = std::make_unique<DialogoFiltro>(this);
        F_FiltroGlobal2 = proprio.get();
    }
    // Runs on every exit, including an exception from Filtro: the dialog's form is released and
    // the pointer cleared, as F_FiltroGlobal2 is only valid while the filter runs.
    const auto release = qScopeGuard([this] {
        F_FiltroGlobal2->Form().Release();
        F_FiltroGlobal2 = nullptr;
    });
    // The remembered criteria go into the dialog first, so it opens showing the last accepted
    // ones.
    CopiaRegistros(F_FiltroGlobal2->Q_Criterio(), Q_Criterio_Filtro2);
    F_FiltroGlobal2->Filtro(MainTable);
    // Only an accepted filter replaces the remembered criteria; a cancel, a refused criterion or a
    // throw leaves them as they were.
    if (F_FiltroGlobal2->OK()) CopiaRegistros(Q_Criterio_Filtro2, F_FiltroGlobal2->Q_Criterio());
}

void TF_EntryGrid5::B_PrintClick() {
    // The first grid that is set wins, in the order Grid, cxGridTV, cxGridBandTV, each tagged with
    // its kind.
    const auto [grid, kind] = Grid ? std::pair<QAbstractItemView*, report::GridKind>{Grid, report::GridKind::DataGrid}
                            : cxGridTV ? std::pair<QAbstractItemView*, report::GridKind>{cxGridTV, report::GridKind::TableView}
                                       : std::pair<QAbstractItemView*, report::GridKind>{cxGridBandTV, report::GridKind::BandedView};
    if (!grid) return;
    const auto listagem = std::make_unique<TF_Listagem5>();
    listagem->CriaRelatorio(ColunasDaGrade(grid, kind, &MainTable));
    // The title is the localized IDS_0 text followed by this form's caption.
    listagem->QRLabel1->Caption = siLang_F_EntryGrid5.GetTextOrDefault("IDS_0") + Caption();
    // The listing is destroyed once Preview returns and the function ends.
    listagem->Preview();
}

void TF_EntryGrid5::CliqueTitulo(ui::GridColumn& Column) {
    // No direction and whereSempre false; a grid with no dataset does nothing.
    if (data::Query* query = Column.Grid().DataSet()) OrdenaQuery(*query, Column.FieldName(), {}, false);
}

void TF_EntryGrid5::CliqueTituloCxGrid(ui::GridColumn& Column) {
    data::Query* query = Column.Grid().DataSet();
    if (!query) return;
    // the clicked column and its own last order, not whichever column has the focus
    const QString& campo = Column.FieldName();
    const auto last = ascending_.find(campo);
    // A missing entry or a stored false gives ascending, a stored true descending: clicks on NOME
    // go ASC (stores true), DESC (stores false), then ASC again.
    const bool ascending = last == ascending_.end() || !last->second;
    OrdenaQuery(*query, campo, ascending ? "ASC" : "DESC", false);
    // Stored only after OrdenaQuery returns, so when it throws the next click tries the same
    // direction.
    ascending_[campo] = ascending;
}

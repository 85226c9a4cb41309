#pragma once

#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
#include "platform/report/columns.h"
#include "platform/ui/form.h"
#include "tracedlots/framework/siLang.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>

class QAbstractItemView;
class QFrame;
namespace ui {
class DBGrid;
class GridColumn;
class MenuItem;
class PopupMenu;
class SpeedButton;
class ToolBar;
}  // namespace ui

// What the browse screen asks of the criteria filter dialog: TF_FiltroGlobal2,
// unless a test sets FabricaFiltroGlobal2 to make another.
class FiltroCriterios {
public:
    virtual ~FiltroCriterios() = default;
    virtual ui::Form& Form() = 0;
    virtual data::Query& Q_Criterio() = 0;  // the criteria rows the dialog shows and applies
    // Shows the dialog; on OK it rewrites and reopens the dataset.
    virtual void Filtro(data::Query& dataSet) = 0;
    virtual bool OK() const = 0;
};
extern std::function<FiltroCriterios*(QWidget* owner)> FabricaFiltroGlobal2;

// What the listing needs of a grid: its columns in order (title, field name,
// width and visibility) and the query behind it. Another view gives its
// header's texts, the field name from the edit role when the model has one.
report::GridColumns ColunasDaGrade(QAbstractItemView* grid, report::GridKind kind, data::Query* dataSet);

// Empties the destination (closed and opened again: its statement gives no
// row) and appends each row of the source to it, field by position, in order.
void CopiaRegistros(data::Query& destino, data::Query& origem);

// The base of the library's list screens: the main query with its update
// object, the tool strip and popup, the user's rights, the buttons that follow
// them and the list, the criteria filter with its criteria remembered while the
// form is open, the generated listing and ordering by a title click. The
// descendant supplies the statements, the grid, the detail form and the new,
// alter and delete handlers.
// A descendant declares Q_OBJECT: the table's caption row is for this class alone.
class TF_EntryGrid5 : public ui::Form {
    Q_OBJECT

public:
    explicit TF_EntryGrid5(QWidget* owner = nullptr);
    ~TF_EntryGrid5() override;

    data::Query MainTable;
    data::UpdateSql UPD_MainTable;
    data::DataSource DS_MainTable{&MainTable};
    data::Query Q_Criterio_Filtro2;
    data::UpdateSql Upd_Criterio;
    TsiLang siLang_F_EntryGrid5;

    QFrame* Template_Panel1;
    ui::ToolBar* ToolBar1;
    QFrame* Template_Separator1;
    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Altera;
    ui::SpeedButton* B_Exclui;
    QFrame* Template_Separator2;
    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* B_Pesquisa_Principal;
    ui::SpeedButton* B_Filtro;
    ui::SpeedButton* B_Print;
    QFrame* Template_Separator3;
    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Novo1;
    ui::MenuItem* Altera1;
    ui::MenuItem* Exclui1;
    ui::MenuItem* Filtro1;
    ui::MenuItem* Imprime1;
    ui::MenuItem* Sair1;

    FiltroCriterios* F_FiltroGlobal2 = nullptr;  // only while the filter runs
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // The grid the listing shows: the first of the three that is set.
    ui::DBGrid* Grid = nullptr;
    QAbstractItemView* cxGridTV = nullptr;
    QAbstractItemView* cxGridBandTV = nullptr;

    void Ativa_Desativa_Botoes();

    void FormShow();
    void FormClose(ui::CloseAction& Action);
    void FormDestroy();
    void FormCreate() {}
    void FormKeyPress(QChar& Key);
    void B_SairClick();
    void Novo1Click();
    void Altera1Click();
    void Exclui1Click();
    void Filtro1Click();
    void Imprime1Click();
    void Sair1Click();
    void B_AlteraClick() {}
    void B_ExcluiClick() {}
    void B_LocalizaClick();
    void B_FiltroClick();
    void B_PrintClick();
    void MainTableAfterOpen(data::Query&) { Ativa_Desativa_Botoes(); }
    void MainTableAfterPost(data::Query&) { Ativa_Desativa_Botoes(); }
    void MainTableAfterDelete(data::Query&) { Ativa_Desativa_Botoes(); }
    // Orders the query behind the column's grid by the clicked column, always
    // ascending. The show binds it to the title click of `Grid` when that has none.
    void CliqueTitulo(ui::GridColumn& Column);
    // The same for a grid whose titles turn the order round: the clicked
    // column's first click ascends, each further click reverses it.
    void CliqueTituloCxGrid(ui::GridColumn& Column);

private:
    std::map<QString, bool> ascending_;  // by field name, the order each column last had
};

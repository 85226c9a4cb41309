#pragma once

#include "platform/core/exception.h"
#include "platform/ui/form.h"
#include "tracedlots/framework/siLang.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QFrame;
namespace data {
class Query;
}  // namespace data
namespace ui {
class DBGrid;
class GridColumn;
class MenuItem;
class PopupMenu;
class SpeedButton;
class ToolBar;
}  // namespace ui

// The user's rights as the host reports them; true forbids the action.
struct TDireitos {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};
// Asks the host on a query of its own; a failure reaches the caller.
TDireitos LeDireitos();

// Posts a row in edit or insert ahead of the transaction that writes it, so
// the before-post rules' questions wait for a person while no station is kept
// from writing. The after-post step (which may write the row at once) is held
// back and handed to the caller, to run once its apply and commit are done;
// empty when nothing was posted or the query has no such step.
std::function<void(data::Query&)> PostaAntesDaTransacao(data::Query& query);

// Orders a query by one of its fields: the lines from the last
// "/* Clausula ORDER BY */" on (one on the first line counts as none) give way
// to that marker and the ORDER BY line with the name quoted, and the query
// opens. The WHERE marker goes in before it when the text holds none, or
// always when no ORDER BY marker was there and `whereSempre`. A statement that
// fails to open gives way to the previous one again (opened when it was open)
// before the error goes on; the hourglass shows meanwhile.
void OrdenaQuery(data::Query& query, const QString& campo, const QString& direcao, bool whereSempre);

// A save refused because another user changed the row since it was read: the
// user was told and the row read again, so nothing of the refused action is to
// be put back. Silent, as any abort.
class TRegistroRelido : public core::Abort {};

// The base of the library's modal record editors. A browse screen keeps one and
// hands it its main query for each operation; the form saves by a post (whose
// questions come before any lock is taken) and one transaction (apply the
// cache, OnCommit, commit), asks before closing over unsaved changes, and turns
// read-only ("consult mode") for a user without the update right.
// A descendant declares Q_OBJECT: the table's caption row is for this class alone.
class TF_DetailGrid5 : public ui::Form {
    Q_OBJECT

public:
    explicit TF_DetailGrid5(QWidget* owner = nullptr);

    QFrame* Template_Panel1;
    ui::ToolBar* ToolBar1;
    QFrame* Template_Separator1;
    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Grava;
    QFrame* Template_Separator2;
    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Novo1;
    ui::MenuItem* Grava1;
    ui::MenuItem* Sair1;
    ui::PopupMenu* PopupMenu2;  // for the descendants' grids; the base binds nothing to it
    ui::MenuItem* Adiciona1;
    ui::MenuItem* Modifica1;
    ui::MenuItem* Exclui1;
    TsiLang siLang_F_DetailGrid5;

    data::Query* MainTable = nullptr;  // the browse screen's, not owned
    std::function<void(bool exclusao)> OnCommit;
    QWidget* FirstTabField = nullptr;
    // Another user changed the edited row since it was read: the save writes
    // nothing, shows this text and has the descendant read the row again.
    QString MensagemAlteradoPorOutro;
    std::function<void()> LeRegistroNovamente;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    // Operations of the browse screens.
    void NovoRegistro(data::Query& MTable);
    void AlteraRegistro(data::Query& MTable);
    // Retorno is the answer used when not asking; only Yes (6) deletes.
    void ExcluiRegistro(data::Query& MTable, bool Pergunta, int Retorno);
    void ConsultaRegistro(data::Query& MTable);

    // Operations of the descendants.
    void Novo();
    void Altera();
    void Grava();
    void Cancela();
    void ExecutaOnExit();

    void B_NovoClick();
    void B_GravaClick();
    void B_SairClick();
    void Novo1Click();
    void Grava1Click();
    void Sair1Click();
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose(ui::CloseAction& Action);
    void FormKeyPress(QChar& Key);
    // For a descendant's grid title click: orders the grid's query by the column's field.
    void CliqueTitulo(ui::GridColumn& Column);

private:
    struct TSavedObject {
        QPointer<QObject> SavedObject;
        QString SavedClass;
        bool Enabled = true;
        bool ReadOnly = false;
        std::function<void()> OnShow;
    };
    void leDireitos();
    void recordControls();
    void undoConsultMode();
    void cancelLeftRow();

    // Entry 0 keeps the show handler; one entry per control switched off after it.
    std::vector<TSavedObject> SavedObjects;
    bool SaveObjectsNow = false;
};

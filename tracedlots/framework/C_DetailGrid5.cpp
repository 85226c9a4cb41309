/*
 * Provides the base form for editing one row of a browse screen's query, plus helpers that the
 * library's forms share. NovoRegistro, AlteraRegistro, ConsultaRegistro and ExcluiRegistro bind
 * MainTable, read the session's rights, and then insert, edit, show read-only or delete. Saving
 * posts first, then applies the cached updates inside a transaction, commits, and only then runs
 * the held AfterPost handler. Consult mode is kept in SavedObjects: FormActivate records and
 * disables the controls, and undoConsultMode puts them back before the next use. OrdenaQuery
 * rewrites a query's ORDER BY behind marker comments when a column title is clicked.
 */
#include "tracedlots/framework/C_DetailGrid5.h"

#include "platform/core/exception.h"
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/cursor.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/menu.h"
#include "platform/ui/tool_bar.h"
#include "tracedlots/framework/C_Form5.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QFrame>
#include <QScopeGuard>

namespace {
const char* const kDatabase = "Data_Base";
const char* const kOrderMarker = "/* Clausula ORDER BY */";
const char* const kWhereMarker = "/* Clausula WHERE */";

// Only Edit and Insert count as editing. A null query is not editing.
bool editing(const data::Query* q) {
    return q && (q->State() == data::DataSetState::Edit || q->State() == data::DataSetState::Insert);
}

// The class name the consult mode goes by: only these exact classes count.
QString savedClassOf(const QObject* o) {
    // The meta-objects are compared exactly, so subclasses of these three classes are not recorded
    // by consult mode.
    const QMetaObject* m = o->metaObject();
    if (m == &ui::SpeedButton::staticMetaObject) return QStringLiteral("TSpeedButton");
    if (m == &ui::MenuItem::staticMetaObject) return QStringLiteral("TMenuItem");
    if (m == &ui::DBGrid::staticMetaObject) return QStringLiteral("TDBGrid");
    return {};
}

bool gridReadOnly(const ui::DBGrid* grid) {
    return grid->ReadOnly();
}

void setGridReadOnly(ui::DBGrid* grid, bool readOnly) {
    grid->SetReadOnly(readOnly);
}

// The data-bound edit and its descendants: the exit handler waits until the field is written.
bool isDataEdit(QWidget* w) {
    return qobject_cast<ui::DBEdit*>(w) != nullptr;
}
}  // namespace

TDireitos LeDireitos() {
    data::Query q;
    q.SetDatabaseName(kDatabase);
    q.SQL = {"SELECT NVL(zelta.pkg_zelta.get_NO_INSERT,0) NO_INSERT, NVL(zelta.pkg_zelta.get_NO_UPDATE,0) NO_UPDATE, "
             "NVL(zelta.pkg_zelta.get_NO_DELETE,0) NO_DELETE from DUAL"};
    q.Open();
    // 1 forbids; 0, Null or any other number allows
    auto forbids = [&q](const char* name) { return q.FieldByName(name).AsFloat() == 1; };
    return {forbids("NO_INSERT"), forbids("NO_UPDATE"), forbids("NO_DELETE")};
}

// Posts a row that is in Edit or Insert with AfterPost detached, and returns that handler so Grava
// can run it after the commit. When the query is not editing, nothing is posted and an empty
// function is returned. The guard puts the handler back on the query even when Post throws.
std::function<void(data::Query&)> PostaAntesDaTransacao(data::Query& query) {
    if (!editing(&query)) return {};
    std::function<void(data::Query&)> aposPost = std::exchange(query.AfterPost, nullptr);
    const auto devolve = qScopeGuard([&] { query.AfterPost = aposPost; });
    query.Post();
    return aposPost;
}

void OrdenaQuery(data::Query& query, const QString& campo, const QString& direcao, bool whereSempre) {
    ui::HourGlass hourGlass;
    const QStringList before = query.SQL.lines();  // a copy
    const bool wasOpen = query.Active();
    QStringList lines = before;
    int k = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(kOrderMarker)) k = i;
    if (k > 0) lines = lines.mid(0, k);
    const bool semOrder = k <= 0;
    if ((whereSempre && semOrder) || !lines.join('\n').contains(kWhereMarker)) lines << kWhereMarker;
    QString name = campo;
    // The field name is quoted and its own double quotes are doubled, so the whole name is read as
    // one identifier.
    QString order = "ORDER BY \"" + name.replace('"', "\"\"") + '"';
    if (!direcao.isEmpty()) order += ' ' + direcao;
    lines << kOrderMarker << order;
    query.SQL = lines;
    try {
        query.Open();
    } catch (...) {
        // one bad click must not leave the screen with a statement that never opens again
        query.SQL = before;
        // The query is reopened only when it was open before, so a query that was closed stays
        // closed.
        if (wasOpen) {
            try {
                query.Open();
            } catch (...) {  // the first failure is the one to report
            }
        }
        throw;
    }
}

TF_DetailGrid5::TF_DetailGrid5(QWidget* owner)
    : ui::Form(owner), siLang_F_DetailGrid5("TF_DetailGrid5", siLangRows_F_DetailGrid5(), siLangStrings_F_DetailGrid5()) {
    setObjectName("F_DetailGrid5");
    SetCaption("F_DetailGrid5");
    FixedBorder = true;
    ScreenCenter = true;
    KeyPreview = true;
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(500, 300);

    // The panel, toolbar and separator come from the shared template, and the form keeps them in
    // its own fields.
    const TFaixaModelo faixa = FaixaModelo(this);
    Template_Panel1 = faixa.Template_Panel1;
    ToolBar1 = faixa.ToolBar1;
    Template_Separator1 = faixa.Template_Separator1;
    auto button = [this](const char* name, const char* caption, const char* hint) {
        return BotaoModelo(ToolBar1, name, caption, hint);
    };
    B_Novo = button("B_Novo", "&Novo", "Gravar e inserir um registro");
    B_Grava = button("B_Grava", "&Grava", "Gravar e fechar a tela");
    Template_Separator2 = Divisor("Template_Separator2", ToolBar1);
    B_Sair = button("B_Sair", "&Sair", "Fechar a janela");
    B_Novo->OnClick = [this] { B_NovoClick(); };
    B_Grava->OnClick = [this] { B_GravaClick(); };
    B_Sair->OnClick = [this] { B_SairClick(); };

    PopupMenu1 = new ui::PopupMenu("PopupMenu1", this);
    Novo1 = PopupMenu1->AddItem("Novo1", "&Novo", Qt::Key_Insert);
    Grava1 = PopupMenu1->AddItem("Grava1", "&Grava", QKeyCombination(Qt::ControlModifier, Qt::Key_S));
    PopupMenu1->AddSeparator("N1");
    Sair1 = PopupMenu1->AddItem("Sair1", "&Sair", Qt::Key_Escape);
    Novo1->OnClick = [this] { Novo1Click(); };
    Grava1->OnClick = [this] { Grava1Click(); };
    Sair1->OnClick = [this] { Sair1Click(); };
    PopupMenu = PopupMenu1;

    PopupMenu2 = new ui::PopupMenu("PopupMenu2", this);
    Adiciona1 = PopupMenu2->AddItem("Adiciona1", "&Adiciona", Qt::Key_Insert);
    Modifica1 = PopupMenu2->AddItem("Modifica1", "&Modifica", Qt::Key_Return);
    Exclui1 = PopupMenu2->AddItem("Exclui1", "&Exclui", QKeyCombination(Qt::ControlModifier, Qt::Key_Delete));

    OnShow = [this] { FormShow(); };
    OnActivate = [this] { FormActivate(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    OnKeyPress = [this](QChar& key) { FormKeyPress(key); };
    siLang_F_DetailGrid5.Attach(this);
    // FormCreate runs last, so the ActiveControl it reads is whatever the built controls left
    // focused.
    FormCreate();
}

void TF_DetailGrid5::leDireitos() {
    const TDireitos d = LeDireitos();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
}

void TF_DetailGrid5::NovoRegistro(data::Query& MTable) {
    MainTable = &MTable;
    // The rights are read on every call, so a change of rights in the session takes effect the
    // next time the form opens.
    leDireitos();
    undoConsultMode();
    Novo();
    ShowModal();
    // An insert the user left without saving or cancelling is discarded after the modal loop ends.
    cancelLeftRow();
}

void TF_DetailGrid5::AlteraRegistro(data::Query& MTable) {
    MainTable = &MTable;
    leDireitos();
    // a consult mode left from before is undone first, so the next one records
    // the controls as they really are
    undoConsultMode();
    // With no update right, the controls are recorded and disabled on the next activation. The row
    // is still put in Edit, but it can only be viewed.
    SaveObjectsNow = NO_Update;
    Altera();
    ShowModal();
    cancelLeftRow();
}

void TF_DetailGrid5::ExcluiRegistro(data::Query& MTable, bool Pergunta, int Retorno) {
    // When Pergunta is false, the Retorno the caller passed decides. Only mrYes deletes.
    if (Pergunta)
        Retorno = MessageDlg(siLang_F_DetailGrid5.GetTextOrDefault("IDS_0"), ui::MsgIcon::Question, ui::MsgButtons::YesNo);
    if (Retorno != ui::mrYes) return;
    MainTable = &MTable;
    // the browse screen switches its button off; the operation checks the right as well
    leDireitos();
    if (NO_Delete) throw core::Exception("Usuário sem permissão para excluir registros.");
    data::CustomConnection& db = BancoDe(*MainTable);
    // A transaction the caller already opened is joined, and it is committed or rolled back here.
    if (!db.InTransaction()) db.StartTransaction();
    try {
        MainTable->Delete();
        MainTable->ApplyUpdates();
        // OnCommit receives true for a delete and false for a save, and runs inside the
        // transaction.
        if (OnCommit) OnCommit(true);
        if (db.InTransaction()) db.Commit();
    } catch (...) {
        if (db.InTransaction()) db.Rollback();
        Cancela();
        throw;
    }
    // The cached delete is marked applied only after the commit succeeded. On failure, Cancela has
    // already dropped it.
    MainTable->CommitUpdates();
}

void TF_DetailGrid5::ConsultaRegistro(data::Query& MTable) {
    MainTable = &MTable;
    undoConsultMode();
    struct Kept {
        QWidget* button;
        ui::MenuItem* item;
        bool button_, item_;
    };
    // The enabled states are kept before the controls are switched off, and the scope guard gives
    // them back when ShowModal returns or throws.
    const Kept kept[] = {{B_Grava, Grava1, ui::IsEnabled(B_Grava), Grava1->Enabled()},
                         {B_Novo, Novo1, ui::IsEnabled(B_Novo), Novo1->Enabled()}};
    for (const Kept& k : kept) {
        ui::SetEnabled(k.button, false);
        k.item->SetEnabled(false);
    }
    const auto restore = qScopeGuard([&] {
        for (const Kept& k : kept) {
            ui::SetEnabled(k.button, k.button_);
            k.item->SetEnabled(k.item_);
        }
    });
    ShowModal();
}

void TF_DetailGrid5::cancelLeftRow() {
    if (editing(MainTable)) MainTable->Cancel();
}

void TF_DetailGrid5::Novo() {
    // The right is checked before Insert, so a refused insert leaves the query as it was.
    if (NO_Insert) throw core::Exception("Usuário sem permissão para incluir registros.");
    MainTable->Insert();
}

void TF_DetailGrid5::Altera() {
    MainTable->Edit();
}

void TF_DetailGrid5::Grava() {
    data::CustomConnection& db = BancoDe(*MainTable);
    std::function<void(data::Query&)> aposPost;
    try {
        // the post's questions come first: while one waits for the user no station is kept from writing
        aposPost = PostaAntesDaTransacao(*MainTable);
        if (!db.InTransaction()) db.StartTransaction();
        MainTable->ApplyUpdates();
        if (OnCommit) OnCommit(false);
        // also a transaction the caller started: its rows go with this save
        if (db.InTransaction()) db.Commit();
    } catch (const data::RowChangedError&) {
        if (db.InTransaction()) db.Rollback();
        // what the user typed was made on a row that is no more: the row as stored now is shown
        Cancela();
        MessageDlg(MensagemAlteradoPorOutro, ui::MsgIcon::Warning, ui::MsgButtons::Ok);
        if (LeRegistroNovamente) LeRegistroNovamente();
        // The exception tells the caller that nothing was saved and that the row was read again.
        throw TRegistroRelido();
    } catch (...) {
        if (db.InTransaction()) db.Rollback();
        try {
            // Any other failure puts the row back into Edit, so the user can correct it and save
            // again.
            Altera();
        } catch (...) {  // the save's failure is the one to report
        }
        throw;
    }
    // AfterPost runs last, on the row as saved and committed.
    MainTable->CommitUpdates();
    if (aposPost) aposPost(*MainTable);
}

void TF_DetailGrid5::Cancela() {
    MainTable->CancelUpdates();
}

void TF_DetailGrid5::ExecutaOnExit() {
    // A QPointer, so the guard can tell when the exit handler destroyed the control.
    QPointer<QWidget> control = ActiveControl();
    ui::Events* events = isDataEdit(control) ? ui::findEvents(control) : nullptr;
    std::function<void()> held;
    // The handler is detached and the focus cleared first, so leaving the control does not fire
    // it. It then runs exactly once, here.
    if (events) held = std::exchange(events->OnExit, nullptr);
    const auto restore = qScopeGuard([&] {
        if (events && control) events->OnExit = held;
        if (control && ui::CanFocus(control)) {
            try {
                SetFocus(control);
            } catch (...) {  // the focus coming back is a courtesy; the exit's own failure matters
            }
        }
    });
    SetActiveControl(nullptr);
    if (held) held();
}

void TF_DetailGrid5::B_NovoClick() {
    ExecutaOnExit();
    Grava();
    Novo();
    // When OnShow is set, it puts the focus back on the first field for the new row.
    if (OnShow) OnShow();
}

void TF_DetailGrid5::B_GravaClick() {
    ExecutaOnExit();
    Grava();
    Close();
}

void TF_DetailGrid5::B_SairClick() {
    Close();
}

void TF_DetailGrid5::Novo1Click() {
    // The menu items run the same path as the buttons, including the exit handler and the save.
    B_Novo->Click();
}

void TF_DetailGrid5::Grava1Click() {
    B_Grava->Click();
}

void TF_DetailGrid5::Sair1Click() {
    B_Sair->Click();
}

void TF_DetailGrid5::FormCreate() {
    OnCommit = [](bool) {};
    MensagemAlteradoPorOutro = QString::fromUtf8(
        "Outro usuário alterou este registro depois que ele foi lido. "
        "Nada foi gravado: o registro será lido novamente.");
    // The control focused at creation becomes the field that FormShow focuses on each show.
    FirstTabField = ActiveControl();
}

void TF_DetailGrid5::FormShow() {
    if (FirstTabField && ui::CanFocus(FirstTabField)) SetFocus(FirstTabField);
}

void TF_DetailGrid5::FormActivate() {
    // Recording happens once per request, on the first activation after SaveObjectsNow was set.
    if (!SaveObjectsNow) return;
    raise();
    recordControls();
    SaveObjectsNow = false;
}

void TF_DetailGrid5::recordControls() {
    SavedObjects.clear();
    // Entry 0 holds the form itself and takes OnShow away, so the focus step does not run in
    // consult mode. undoConsultMode gives OnShow back from this entry.
    SavedObjects.push_back({this, {}, true, false, std::exchange(OnShow, nullptr)});
    for (QObject* o : findChildren<QObject*>()) {
        const QString cls = savedClassOf(o);
        // B_Sair and Sair1 keep their state, so the form can still be closed from them.
        if (cls.isEmpty() || o == B_Sair || o == Sair1) continue;
        TSavedObject saved{o, cls, true, false, {}};
        if (auto* b = qobject_cast<ui::SpeedButton*>(o)) {
            saved.Enabled = ui::IsEnabled(b);
            ui::SetEnabled(b, false);
        } else if (auto* item = qobject_cast<ui::MenuItem*>(o)) {
            saved.Enabled = item->Enabled();
            item->SetEnabled(false);
        } else if (auto* grid = qobject_cast<ui::DBGrid*>(o)) {
            saved.ReadOnly = gridReadOnly(grid);
            setGridReadOnly(grid, true);
        }
        SavedObjects.push_back(std::move(saved));
    }
}

void TF_DetailGrid5::undoConsultMode() {
    for (std::size_t i = 0; i < SavedObjects.size(); ++i) {
        TSavedObject& s = SavedObjects[i];
        if (i == 0) {
            OnShow = std::move(s.OnShow);
            continue;
        }
        if (!s.SavedObject) continue;
        if (auto* b = qobject_cast<ui::SpeedButton*>(s.SavedObject)) ui::SetEnabled(b, s.Enabled);
        else if (auto* item = qobject_cast<ui::MenuItem*>(s.SavedObject)) item->SetEnabled(s.Enabled);
        else if (auto* grid = qobject_cast<ui::DBGrid*>(s.SavedObject)) setGridReadOnly(grid, s.ReadOnly);
    }
    SavedObjects.clear();
    SaveObjectsNow = false;
}

void TF_DetailGrid5::FormClose(ui::CloseAction& Action) {
    // With no bound table or no update right, the form closes without asking.
    if (!MainTable || NO_Update) return;
    if (editing(MainTable)) ExecutaOnExit();
    // The question is asked only when updates are cached and either some are pending or the row
    // was changed.
    if (!MainTable->CachedUpdates || !(MainTable->UpdatesPending() || RegistroAlterado(MainTable))) return;
    switch (MessageDlg(siLang_F_DetailGrid5.GetTextOrDefault("IDS_1"), ui::MsgIcon::Question,
                       ui::MsgButtons::YesNoCancel)) {
    case ui::mrYes: Grava(); break;
    case ui::mrNo: Cancela(); break;
    // Cancel, or any other answer, keeps the form open.
    default: Action = ui::CloseAction::None; break;
    }
}

void TF_DetailGrid5::FormKeyPress(QChar& Key) {
    RegraEnter(*this, Key, true);
}

void TF_DetailGrid5::CliqueTitulo(ui::GridColumn& Column) {
    // No direction is passed, so the sort uses the database's default order. The where marker is
    // added whenever the statement had no order clause.
    if (data::Query* query = Column.Grid().DataSet()) OrdenaQuery(*query, Column.FieldName(), {}, true);
}

/*
 * Builds a row of tool buttons, one per NavigateButton, over the query a FieldLink follows. The
 * link calls show() whenever the data source reports a change, and show() enables each button from
 * the query's state. A click, or BtnClick from code, runs act() on the query under Guard and then
 * the screen's OnClick.
 */
#include "platform/ui/db_navigator.h"

#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QHBoxLayout>
#include <algorithm>

namespace ui {

namespace {

struct Look {
    NavigateButton button;
    const char* name;
    const char* glyph;
    const char* hint;
};

// Must list the buttons in NavigateButton order: buttons_ is filled in this order, and Button(),
// SetVisibleButtons and show() index it by the enum's value.
constexpr Look looks[] = {
    {NavigateButton::First, "First", "|<", "Primeiro"},  {NavigateButton::Prior, "Prior", "<", "Anterior"},
    {NavigateButton::Next, "Next", ">", "Próximo"},      {NavigateButton::Last, "Last", ">|", "Último"},
    {NavigateButton::Insert, "Insert", "+", "Inserir"},  {NavigateButton::Delete, "Delete", "-", "Excluir"},
    {NavigateButton::Edit, "Edit", "^", "Editar"},       {NavigateButton::Post, "Post", "v", "Gravar"},
    {NavigateButton::Cancel, "Cancel", "x", "Cancelar"}, {NavigateButton::Refresh, "Refresh", "@", "Atualizar"},
};

}  // namespace

DBNavigator::DBNavigator(const QString& name, QWidget* parent) : QWidget(parent), link_([this] { show(); }) {
    setObjectName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const Look& l : looks) {
        auto* b = new QToolButton(this);
        b->setObjectName(name + QString::fromLatin1(l.name));
        b->setText(QString::fromLatin1(l.glyph));
        b->setToolTip(QString::fromUtf8(l.hint));
        // With no focus of their own, the buttons leave focus in the control being edited when
        // clicked.
        b->setFocusPolicy(Qt::NoFocus);
        const NavigateButton which = l.button;
        connect(b, &QToolButton::clicked, this, [this, which] { BtnClick(which); });
        row->addWidget(b);
        buttons_.push_back(b);
    }
    show();
}

void DBNavigator::SetVisibleButtons(const std::vector<NavigateButton>& visible) {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setVisible(std::find(visible.begin(), visible.end(), NavigateButton(i)) != visible.end());
}

void DBNavigator::show() {
    const data::Query* q = link_.DataSet();
    const bool active = q && q->Active();
    const bool editing = active && (q->State() == data::DataSetState::Edit || q->State() == data::DataSetState::Insert);
    const bool rows = active && !q->IsEmpty();
    const bool notFirst = rows && !editing && q->RecNo() > 1;
    const bool notLast = rows && !editing && q->RecNo() < q->RecordCount();
    // In enum order. At row 1 of 3 in Browse, First and Prior are off and Next, Last, Insert,
    // Delete, Edit and Refresh are on, while Post and Cancel are off. In Edit or Insert, only
    // Insert, Post and Cancel are on, plus Delete when the query has rows.
    const bool enabled[] = {notFirst, notFirst, notLast, notLast, active, rows, rows && !editing,
                            editing,  editing,  active && !editing};
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setEnabled(enabled[i]);
}

void DBNavigator::BtnClick(NavigateButton which) {
    // The enabled state is checked here, so a call from code obeys the same rules as a click;
    // OnClick runs only when Guard reports that the action went through.
    if (!Button(which)->isEnabled()) return;
    if (!Guard([&] { act(which); })) return;
    if (OnClick) Guard([&] { OnClick(which); });
}

void DBNavigator::act(NavigateButton which) {
    data::Query* q = link_.DataSet();
    if (!q) return;
    switch (which) {
    case NavigateButton::First: q->First(); break;
    case NavigateButton::Prior: q->Prior(); break;
    case NavigateButton::Next: q->Next(); break;
    case NavigateButton::Last: q->Last(); break;
    case NavigateButton::Insert: q->Insert(); break;
    case NavigateButton::Delete:
        // Any answer but OK returns without deleting, including the close box, which gives
        // mrCancel.
        if (ConfirmDelete && dialogs().MessageBox(QStringLiteral("Excluir o registro?"), QString(), MsgIcon::Question,
                                                  MsgButtons::OkCancel) != mrOk)
            return;
        q->Delete();
        break;
    case NavigateButton::Edit: q->Edit(); break;
    case NavigateButton::Post: q->Post(); break;
    case NavigateButton::Cancel: q->Cancel(); break;
    case NavigateButton::Refresh:
        // Closing and opening again reruns the query, so its rows are read anew.
        q->Close();
        q->Open();
        break;
    }
}

}  // namespace ui

/*
 * Binds choice controls to a field through FieldLink: each link calls its control's show when the
 * field changes, and each user choice goes through choose, which writes under Guard and runs
 * OnClick only after that block ran through. Every show blocks signals, so a shown value is never
 * taken for a user choice. The lookup combo reads a second link's query to fill its items and
 * their keys.
 */
#include "platform/ui/db_choices.h"

#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/ui/guard.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTimer>

namespace ui {

namespace {

QString fieldText(const FieldLink& link) {
    const data::Field* f = link.Field();
    // A link with no field gives an empty text, so a check box shows unchecked.
    return f ? f->AsString() : QString();
}

// The user's choice written to the field, then the screen's handler; a failing
// write shows the field's value again.
void choose(FieldLink& link, const core::Variant& value, const std::function<void()>& onClick,
            const std::function<void()>& show) {
    // When the link can't modify, nothing is written, yet the block counts as run: OnClick still
    // runs and the control keeps the user's choice on screen.
    const bool ran = Guard([&] {
        if (link.CanModify()) link.Write(value);
    });
    // The block didn't run through, so the control goes back to the field's value instead of
    // keeping the rejected choice.
    if (!ran) {
        show();
        return;
    }
    if (onClick) Guard([&] { onClick(); });
}

}  // namespace

// ---------------------------------------------------------------------------

DBCheckBox::DBCheckBox(const QString& name, const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent), Link([this] { show(); }) {
    setObjectName(name);
    connect(this, &QCheckBox::clicked, this, [this](bool on) {
        // clicked comes from the user, not from setChecked, so show never reaches here.
        choose(Link, core::Variant(on ? ValueChecked : ValueUnchecked), OnClick, [this] { show(); });
    });
}

void DBCheckBox::show() {
    const QSignalBlocker quiet(this);
    // Trimming lets a padded field, such as "1 ", still count as checked.
    setChecked(fieldText(Link).trimmed() == ValueChecked);
}

// ---------------------------------------------------------------------------

DBRadioGroup::DBRadioGroup(const QString& name, const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent), Link([this] { show(); }) {
    setObjectName(name);
    new QGridLayout(this);
}

void DBRadioGroup::SetItems(const QStringList& items, const QStringList& values) {
    // Deleting a button also takes it out of the grid.
    for (QRadioButton* b : buttons_) delete b;
    buttons_.clear();
    items_ = items;
    values_ = values;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(objectName() + QString::number(i));
        // The item's index is captured, so chosen gets its position in the lists.
        connect(b, &QRadioButton::clicked, this, [this, i] { chosen(i); });
        buttons_.push_back(b);
    }
    placeButtons();
    // The new buttons show the field's current value at once.
    show();
}

void DBRadioGroup::SetColumns(int columns) {
    // Fewer than one column is taken as one, which also keeps placeButtons from dividing by zero.
    columns_ = qMax(1, columns);
    placeButtons();
}

void DBRadioGroup::placeButtons() {
    auto* grid = static_cast<QGridLayout*>(layout());
    // Row by row: five buttons in two columns sit at (0,0), (0,1), (1,0), (1,1), (2,0).
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        grid->addWidget(buttons_[i], int(i) / columns_, int(i) % columns_);
}

QRadioButton* DBRadioGroup::TabStop() const {
    if (buttons_.empty()) return nullptr;
    const int i = ItemIndex();
    // With none checked the first button is the stop, so the group stays reachable by Tab.
    return buttons_[std::size_t(i < 0 ? 0 : i)];
}

int DBRadioGroup::ItemIndex() const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return int(i);
    return -1;
}

void DBRadioGroup::SetItemIndex(int index) {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const QSignalBlocker quiet(buttons_[i]);
        // Exclusivity is off around setChecked because an exclusive button refuses to uncheck
        // itself; this lets index -1 clear every button.
        buttons_[i]->setAutoExclusive(false);
        buttons_[i]->setChecked(int(i) == index);
        buttons_[i]->setAutoExclusive(true);
    }
    // Tab and Enter pass over the other buttons; a click still reaches them
    for (QRadioButton* b : buttons_) b->setFocusPolicy(b == TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
}

QString DBRadioGroup::Value() const {
    const int i = ItemIndex();
    if (i < 0) return {};
    // Values shorter than items fall back to captions: items A, B, C with values 1, 2 give "2" for
    // B and "C" for C.
    return i < values_.size() ? values_[i] : items_[i];
}

void DBRadioGroup::show() {
    const QString v = fieldText(Link).trimmed();
    // A text not found gives -1: no button is checked.
    const QStringList& known = values_.isEmpty() ? items_ : values_;
    SetItemIndex(Link.Field() ? int(known.indexOf(v)) : -1);
}

void DBRadioGroup::chosen(int index) {
    // Checking first lets Value read the chosen item and moves the tab stop to it.
    SetItemIndex(index);
    choose(Link, core::Variant(Value()), OnClick, [this] { show(); });
}

// ---------------------------------------------------------------------------

DBComboBox::DBComboBox(const QString& name, QWidget* parent, bool dropDownList)
    : ComboBox(parent), Link([this] { show(); }, [this] { write(); }) {
    setObjectName(name);
    setEditable(!dropDownList);
    connect(this, &QComboBox::activated, this, [this](int index) {
        // A choice from the list clears typed_, so a later focus-out won't write the edit text
        // over it.
        typed_ = false;
        choose(Link, core::Variant(itemText(index)), OnClick, [this] { show(); });
    });
    if (!dropDownList)
        connect(this, &QComboBox::editTextChanged, this, [this] {
            // show and SetItems block signals while setting text, so only the user's typing marks
            // the box as typed and puts the link in edit.
            if (signalsBlocked()) return;
            typed_ = true;
            Guard([&] { Link.Edit(); });
        });
}

void DBComboBox::SetItems(const QStringList& items, bool sorted) {
    const QSignalBlocker quiet(this);
    QStringList list = items;
    if (sorted) list.sort();
    clear();
    addItems(list);
    show();
}

void DBComboBox::show() {
    const QSignalBlocker quiet(this);
    const QString v = fieldText(Link);
    // A text not among the items gives -1: a list box shows nothing, while an editable box still
    // shows the text itself.
    const int i = findText(v);
    setCurrentIndex(i);
    if (isEditable()) setEditText(v);
    typed_ = false;
}

void DBComboBox::write() {
    // Only typed text is written, once: both the link's second callback and focus-out call here.
    if (!typed_ || !Link.CanModify()) return;
    typed_ = false;
    Link.WriteText(currentText());
}

void DBComboBox::focusOutEvent(QFocusEvent* event) {
    Guard([&] { write(); });
    QComboBox::focusOutEvent(event);
}

// ---------------------------------------------------------------------------

DBLookupComboBox::DBLookupComboBox(const QString& name, QWidget* parent)
    : ComboBox(parent),
      Link([this] {
          const data::Field* f = Link.Field();
          // With no field the key stays as it was, so a key set by SetKeyValue survives a show.
          if (f) key_ = f->Value();
          showKey();
      }),
      list_([this] { fill(); }) {
    setObjectName(name);
    connect(this, &QComboBox::activated, this, [this](int index) { chosen(index); });
}

void DBLookupComboBox::SetListSource(data::DataSource* source, const QString& keyField, const QString& listField) {
    keyField_ = keyField;
    listField_ = listField;
    list_.SetDataField(listField);
    list_.SetDataSource(source);
}

// The list read in place: filling it moves no row of the list's query.
void DBLookupComboBox::fill() {
    data::Query* q = list_.DataSet();
    const data::Field* key = q ? q->FindField(keyField_) : nullptr;
    const data::Field* shown = q ? q->FindField(listField_) : nullptr;
    QScopedValueRollback busy(filling_, true);
    const QSignalBlocker quiet(this);
    clear();
    keys_.clear();
    if (key && shown)
        for (int r = 0; r < q->viewCount(); ++r) {
            keys_.push_back(q->viewValue(r, key->Index()));
            addItem(shown->displayText(q->viewValue(r, shown->Index())));
        }
    showKey();
}

void DBLookupComboBox::showKey() {
    const QSignalBlocker quiet(this);
    int found = -1;
    for (std::size_t i = 0; i < keys_.size() && found < 0; ++i)
        if (!key_.isNullOrEmpty() && keys_[i].equals(key_)) found = int(i);
    setCurrentIndex(found);
}

void DBLookupComboBox::SetKeyValue(const core::Variant& key) {
    key_ = key;
    data::Query* q = list_.DataSet();
    if (q && q->Active() && !key.isNullOrEmpty()) q->Locate(keyField_, key);
    showKey();
}

// Qt closes the list before it reports the choice: the handler waits for it.
void DBLookupComboBox::hidePopup() {
    // A visible popup tells a real close from a call while closed, so OnCloseUp runs once per
    // close.
    const bool wasOpen = view() && view()->window()->isVisible();
    QComboBox::hidePopup();
    if (wasOpen)
        QTimer::singleShot(0, this, [this] {
            if (OnCloseUp) Guard([&] { OnCloseUp(); });
        });
}

void DBLookupComboBox::chosen(int index) {
    // -1 or an index past keys_ chooses nothing.
    if (index < 0 || index >= int(keys_.size())) return;
    const core::Variant key = keys_[std::size_t(index)];
    const bool ran = Guard([&] {
        // key_ is set first, so if the locate or write fails, showKey still shows the chosen key.
        key_ = key;
        if (data::Query* q = list_.DataSet(); q && q->Active()) q->Locate(keyField_, key);
        if (Link.CanModify()) Link.Write(key);
    });
    if (!ran) {
        showKey();
        return;
    }
    if (OnClick) Guard([&] { OnClick(); });
}

}  // namespace ui

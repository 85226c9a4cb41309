#pragma once

#include "platform/core/variant.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/field_link.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QStringList>
#include <functional>
#include <vector>

class QRadioButton;

namespace ui {

// The controls that choose a value. Each writes its field at the user's choice
// and shows the field again when the row moves; OnClick runs for the user's
// choices only, never when code or a move of the row sets the value.

// A check box storing ValueChecked or ValueUnchecked ('1'/'0', 'S'/'N').
class DBCheckBox : public QCheckBox {
    Q_OBJECT

public:
    DBCheckBox(const QString& name, const QString& caption, QWidget* parent);
    FieldLink Link;
    void SetDataSource(data::DataSource* source) { Link.SetDataSource(source); }
    void SetDataField(const QString& field) { Link.SetDataField(field); }
    QString ValueChecked = QStringLiteral("1");
    QString ValueUnchecked = QStringLiteral("0");
    std::function<void()> OnClick;

private:
    void show();
};

// Radio buttons, one per item; the field holds the item's value (its caption
// when Values is empty). The group is one stop of the tab order: only the
// checked button (the first while none is) takes the focus by Tab or Enter.
class DBRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    DBRadioGroup(const QString& name, const QString& caption, QWidget* parent);
    FieldLink Link;
    void SetDataSource(data::DataSource* source) { Link.SetDataSource(source); }
    void SetDataField(const QString& field) { Link.SetDataField(field); }
    void SetItems(const QStringList& items, const QStringList& values = {});
    const QStringList& Items() const { return items_; }
    int ItemIndex() const;  // -1: none
    void SetItemIndex(int index);
    QString Value() const;
    // The buttons in this many columns, filled row by row.
    void SetColumns(int columns);
    // The button that takes the focus when the group gets it.
    QRadioButton* TabStop() const;
    std::function<void()> OnClick;

private:
    void show();
    void chosen(int index);
    void placeButtons();

    QStringList items_;
    QStringList values_;
    std::vector<QRadioButton*> buttons_;
    int columns_ = 1;
};

// A list of texts to choose from (a drop-down list) or to type into; the field
// holds the text.
class DBComboBox : public ComboBox {
    Q_OBJECT

public:
    DBComboBox(const QString& name, QWidget* parent, bool dropDownList = true);
    FieldLink Link;
    void SetDataSource(data::DataSource* source) { Link.SetDataSource(source); }
    void SetDataField(const QString& field) { Link.SetDataField(field); }
    void SetItems(const QStringList& items, bool sorted = false);
    std::function<void()> OnClick;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void show();
    void write();
    bool typed_ = false;
};

// The rows of a list source to choose from, shown by ListField and known by
// KeyField. The chosen key is KeyValue, written to the bound field when there
// is one. A key set from code positions the list's query on its row; a key not
// in the list shows nothing and leaves the list where it was.
class DBLookupComboBox : public ComboBox {
    Q_OBJECT

public:
    DBLookupComboBox(const QString& name, QWidget* parent);
    FieldLink Link;  // optional: the field the key is written to
    void SetDataSource(data::DataSource* source) { Link.SetDataSource(source); }
    void SetDataField(const QString& field) { Link.SetDataField(field); }
    void SetListSource(data::DataSource* source, const QString& keyField, const QString& listField);

    core::Variant KeyValue() const { return key_; }
    void SetKeyValue(const core::Variant& key);
    std::function<void()> OnClick;
    // The drop-down list closed, by a choice or not; runs once a choice is written.
    std::function<void()> OnCloseUp;

    void hidePopup() override;

private:
    void fill();
    void showKey();
    void chosen(int index);

    FieldLink list_;
    QString keyField_;
    QString listField_;
    std::vector<core::Variant> keys_;
    core::Variant key_ = core::Variant::Null();
    bool filling_ = false;
};

}  // namespace ui

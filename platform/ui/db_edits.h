#pragma once

#include "platform/core/variant.h"
#include "platform/ui/control.h"
#include "platform/ui/field_link.h"

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <functional>
#include <optional>

namespace ui {

// The rule of the controls that write on exit: what the user typed reaches the
// field when the control loses the focus, or before a post of its row, whichever
// comes first. A text that does not convert keeps the focus, with the error shown.
class ExitWriter : public FocusControl {
public:
    FieldLink Link;
    bool Modified() const { return modified_; }

    void DoEnter() override;
    bool DoExit() override;

protected:
    ExitWriter(QWidget* self, std::function<void()> show, std::function<void()> write);
    // The user changed the text: the row goes into edit at the first key, as it does on the workstation.
    void userChanged();
    // The field shown again: nothing typed is pending.
    void shown() { modified_ = false; }

private:
    bool commit();

    QWidget* self_;
    std::function<void()> write_;
    bool modified_ = false;
};

// An edit bound to a field: shows its display text, takes at most the field's size.
class DBEdit : public QLineEdit, public ExitWriter {
    Q_OBJECT

public:
    DBEdit(const QString& name, QWidget* parent);
    void SetDataSource(data::DataSource* source) { Link.SetDataSource(source); }
    void SetDataField(const QString& field) { Link.SetDataField(field); }

private:
    void show();
};

// A label showing a field.
class DBText : public QLabel {
    Q_OBJECT

public:
    DBText(const QString& name, QWidget* parent);
    void SetDataSource(data::DataSource* source) { link_.SetDataSource(source); }
    void SetDataField(const QString& field) { link_.SetDataField(field); }

private:
    FieldLink link_;
};

// A date typed as dd/mm/yyyy that may be empty (Qt's own date edit cannot be).
// OnChange runs for the user's changes only, never for SetDate. Taking the focus
// (a key, Tab, a click or the program) readies it for typing: an empty date
// puts the caret on its first digit, a filled one is selected whole.
class DateEdit : public QLineEdit, public FocusControl {
    Q_OBJECT

public:
    DateEdit(const QString& name, QWidget* parent);

    std::optional<core::TDateTime> Date() const;  // empty or not a date: none
    void SetDate(std::optional<core::TDateTime> date);
    bool IsEmpty() const;
    std::function<void()> OnChange;

    void DoEnter() override;
    bool DoExit() override;

protected:
    // A half-typed date refuses the exit with this error; nothing else checks it.
    bool checkTyped();
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void readyForTyping();
    bool hasLogicalFocus() const;
    bool enteredByClick_ = false;
};

// The date edit bound to a date field.
class DBDateEdit : public DateEdit {
    Q_OBJECT

public:
    DBDateEdit(const QString& name, QWidget* parent);
    FieldLink Link;
    void SetDataSource(data::DataSource* source) { Link.SetDataSource(source); }
    void SetDataField(const QString& field) { Link.SetDataField(field); }

    bool DoExit() override;

private:
    void show();
    void write();
    bool modified_ = false;
};

// A whole number with arrows, bound to a field; an empty field shows the minimum.
class DBSpinEdit : public QSpinBox, public ExitWriter {
    Q_OBJECT

public:
    DBSpinEdit(const QString& name, QWidget* parent);
    void SetDataSource(data::DataSource* source) { Link.SetDataSource(source); }
    void SetDataField(const QString& field) { Link.SetDataField(field); }

private:
    void show();
    bool showing_ = false;
};

}  // namespace ui

/*
 * Binds edit controls to query fields through a FieldLink, whose first callback shows the field
 * and whose second writes the user's text. ExitWriter keeps the pending-edit flag for DBEdit and
 * DBSpinEdit and writes through their write lambdas on exit or when the link asks. DateEdit is a
 * masked date field that readies itself for typing on focus and refuses an exit on a half-typed
 * date; DBDateEdit adds its own flag and write on top. DBText only shows.
 */
#include "platform/ui/db_edits.h"

#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/ui/form.h"
#include "platform/ui/guard.h"

#include <QFocusEvent>
#include <QRegularExpression>

namespace ui {

// ---------------------------------------------------------------------------

ExitWriter::ExitWriter(QWidget* self, std::function<void()> show, std::function<void()> write)
    : Link(std::move(show), [this] { commit(); }), self_(self), write_(std::move(write)) {}

// The flag is set before Edit runs, so a failed Edit is reported by Guard yet leaves the typing
// pending.
void ExitWriter::userChanged() {
    modified_ = true;
    Guard([&] { Link.Edit(); });
}

// Also the link's write callback; false only when write_ fails, leaving modified_ set so the next
// exit or post tries again.
bool ExitWriter::commit() {
    if (!modified_) return true;
    // A field that cannot be modified drops the typing rather than refusing the exit.
    if (!Link.CanModify()) {
        modified_ = false;
        return true;
    }
    if (!Guard([&] { write_(); })) return false;
    modified_ = false;
    return true;
}

void ExitWriter::DoEnter() {
    FireEnter(self_);
}

bool ExitWriter::DoExit() {
    // Exit handlers fire only once the text has reached the field.
    if (!commit()) return false;
    FireExit(self_);
    return true;
}

// ---------------------------------------------------------------------------

DBEdit::DBEdit(const QString& name, QWidget* parent)
    : QLineEdit(parent), ExitWriter(this, [this] { show(); }, [this] { Link.WriteText(text()); }) {
    setObjectName(name);
    // textEdited comes from the user's typing only, not from setText, so show() marks nothing
    // modified.
    connect(this, &QLineEdit::textEdited, this, [this] { userChanged(); });
}

void DBEdit::show() {
    const data::Field* f = Link.Field();
    const bool text = f && (f->DataType() == data::FieldType::String || f->DataType() == data::FieldType::WideString);
    // String fields with a positive size cap the text, e.g. a size of 40 allows 40 characters;
    // every other field allows 32767.
    setMaxLength(text && f->Size() > 0 ? f->Size() : 32767);
    setText(f ? f->DisplayText() : QString());
    setReadOnly(Link.ReadOnly);
    // Clears the flag after setText, so showing the field again discards pending typing.
    shown();
}

// ---------------------------------------------------------------------------

DBText::DBText(const QString& name, QWidget* parent)
    : QLabel(parent), link_([this] {
          const data::Field* f = link_.Field();
          setText(f ? f->DisplayText() : QString());
      }) {
    setObjectName(name);
}

// ---------------------------------------------------------------------------

DateEdit::DateEdit(const QString& name, QWidget* parent) : QLineEdit(parent) {
    setObjectName(name);
    // An untouched mask holds only the slashes, which is why IsEmpty looks for any digit.
    setInputMask(QStringLiteral("00/00/0000;_"));
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (OnChange) Guard([&] { OnChange(); });
    });
}

bool DateEdit::IsEmpty() const {
    return !text().contains(QRegularExpression(QStringLiteral("\\d")));
}

std::optional<core::TDateTime> DateEdit::Date() const {
    if (IsEmpty()) return std::nullopt;
    return core::tryStrToDate(text());
}

void DateEdit::SetDate(std::optional<core::TDateTime> date) {
    // The format matches the mask's digit order; no date gives an empty text.
    setText(date ? core::formatDateTime(QStringLiteral("dd/mm/yyyy"), *date) : QString());
    // a new text leaves the caret past the mask, where typing enters nothing
    if (hasLogicalFocus()) readyForTyping();
}

void DateEdit::readyForTyping() {
    if (IsEmpty())
        setCursorPosition(0);
    else
        selectAll();
}

bool DateEdit::hasLogicalFocus() const {
    const Form* form = Form::of(this);
    // Also counts as focused when the form records it as its active control without Qt's focus.
    return hasFocus() || (form && form->ActiveControl() == this);
}

void DateEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Remembered so the first press after a click entry can place the caret, since the base
    // handler has moved it by then.
    enteredByClick_ = event->reason() == Qt::MouseFocusReason;
}

// The press that brings the focus would put the caret where it landed, most
// often past the mask's end.
void DateEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (!enteredByClick_) return;
    enteredByClick_ = false;
    readyForTyping();
}

bool DateEdit::checkTyped() {
    // Empty or a valid date passes; anything else throws inside Guard, which reports the error
    // naming the typed text.
    if (IsEmpty() || Date()) return true;
    const QString typed = text();
    Guard([&] { throw core::Exception(QString("'%1' não é uma data válida").arg(typed)); });
    return false;
}

void DateEdit::DoEnter() {
    readyForTyping();
    FireEnter(this);
}

bool DateEdit::DoExit() {
    if (!checkTyped()) return false;
    FireExit(this);
    return true;
}

DBDateEdit::DBDateEdit(const QString& name, QWidget* parent)
    : DateEdit(name, parent), Link([this] { show(); }, [this] { write(); }) {
    // Runs besides DateEdit's own textEdited handler, so OnChange and the edit mark both happen.
    connect(this, &QLineEdit::textEdited, this, [this] {
        modified_ = true;
        Guard([&] { Link.Edit(); });
    });
}

void DBDateEdit::show() {
    const data::Field* f = Link.Field();
    SetDate(f && !f->IsNull() ? std::optional(f->AsDateTime()) : std::nullopt);
    setReadOnly(Link.ReadOnly);
    // Reset after SetDate, so a shown value is never written back.
    modified_ = false;
}

void DBDateEdit::write() {
    if (!modified_ || !Link.CanModify()) return;
    // An empty date writes Null rather than the mask's separators.
    if (IsEmpty())
        Link.Write(core::Variant::Null());
    else
        Link.WriteText(text());  // a half-typed date raises naming the field
    // Cleared only once the write returns; a throwing write leaves it set for the next try.
    modified_ = false;
}

bool DBDateEdit::DoExit() {
    // checkTyped runs first, so a half-typed date fails with the edit's own message before write
    // is tried.
    if (!checkTyped() || !Guard([&] { write(); })) return false;
    FireExit(this);
    return true;
}

// ---------------------------------------------------------------------------

DBSpinEdit::DBSpinEdit(const QString& name, QWidget* parent)
    : QSpinBox(parent), ExitWriter(this, [this] { show(); }, [this] { Link.Write(core::Variant(std::int64_t(value()))); }) {
    setObjectName(name);
    setRange(0, 999999);
    connect(this, &QSpinBox::valueChanged, this, [this] {
        // QSpinBox emits valueChanged for setValue too; showing_ keeps show() from counting as the
        // user's change.
        if (!showing_) userChanged();
    });
}

void DBSpinEdit::show() {
    const data::Field* f = Link.Field();
    showing_ = true;
    // A null field shows the minimum, 0 with the range set above.
    setValue(f && !f->IsNull() ? int(f->AsInteger()) : minimum());
    showing_ = false;
    setReadOnly(Link.ReadOnly);
    shown();
}

}  // namespace ui

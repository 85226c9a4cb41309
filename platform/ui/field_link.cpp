/*
 * Binds a control to one named field of a data source's query. It subscribes to the source's
 * events, calls show_ to redisplay and update_ when the source asks for data, and writes through
 * the field after putting the query in edit. alive_ tracks the source's lifetime, so a source
 * destroyed first is neither used nor unsubscribed from. writing_ marks the link's own edits, so
 * that the events they raise are not echoed back into the control.
 */
#include "platform/ui/field_link.h"

#include "platform/data/data_source.h"
#include "platform/data/error.h"
#include "platform/data/field.h"
#include "platform/data/query.h"

#include <QScopeGuard>

namespace ui {

FieldLink::FieldLink(std::function<void()> show, std::function<void()> update)
    : show_(std::move(show)), update_(std::move(update)) {}

FieldLink::~FieldLink() {
    if (source_ && !alive_.expired()) source_->unsubscribe(subscription_);
}

void FieldLink::SetDataSource(data::DataSource* source) {
    // Unsubscribing before taking the new source keeps at most one subscription per link; showNow
    // then redraws for the new source, or for none.
    if (source_ && !alive_.expired()) source_->unsubscribe(subscription_);
    source_ = source;
    alive_ = source ? source->lifetime() : std::weak_ptr<const void>();
    if (source_)
        subscription_ = source_->subscribe([this](data::DataEvent e, data::Field* f) { heard(int(e), f); });
    showNow();
}

data::DataSource* FieldLink::DataSource() const {
    return alive_.expired() ? nullptr : source_;
}

void FieldLink::SetDataField(const QString& name) {
    fieldName_ = name;
    showNow();
}

data::Query* FieldLink::DataSet() const {
    data::DataSource* s = DataSource();
    return s ? s->DataSet() : nullptr;
}

data::Field* FieldLink::Field() const {
    data::Query* q = DataSet();
    return q && !fieldName_.isEmpty() ? q->FindField(fieldName_) : nullptr;
}

// While the control itself puts the row in edit or writes, nothing shows back
// into it: the key being typed would be lost under the field's old text.
void FieldLink::heard(int event, data::Field* field) {
    if (writing_) return;
    if (data::DataEvent(event) == data::DataEvent::UpdateData) {
        if (update_) update_();
        return;
    }
    // A change to another field is ignored; a change with no field, or to this field, redraws.
    if (data::DataEvent(event) == data::DataEvent::FieldChange && field && field != Field()) return;
    if (Paused && Paused()) {
        // While Paused says so, events only mark the control as behind; CatchUp redraws it once
        // afterwards.
        behind_ = true;
        return;
    }
    showNow();
}

void FieldLink::CatchUp() {
    if (behind_) showNow();
}

void FieldLink::showNow() {
    behind_ = false;
    if (show_) show_();
}

bool FieldLink::CanModify() const {
    return !ReadOnly && Field() != nullptr && DataSource() && DataSource()->Enabled;
}

bool FieldLink::Edit() {
    data::Query* q = DataSet();
    if (!CanModify() || !q) return false;
    if (q->State() == data::DataSetState::Browse) {
        writing_ = true;
        // The guard clears writing_ even if Edit throws, so later events are not muted.
        const auto done = qScopeGuard([this] { writing_ = false; });
        q->Edit();
    }
    // Also true when the query was already in Edit or Insert; false when the link may not modify
    // or Edit left the query browsing.
    return q->State() == data::DataSetState::Edit || q->State() == data::DataSetState::Insert;
}

void FieldLink::write(const std::function<void(data::Field&)>& set) {
    data::Field* f = Field();
    if (!f) throw data::Error(QString("Field '%1' is not bound to an open dataset").arg(fieldName_));
    Edit();
    writing_ = true;
    const auto done = qScopeGuard([this] { writing_ = false; });
    set(*f);
}

void FieldLink::Write(const core::Variant& value) {
    write([&](data::Field& f) { f.SetValue(value); });
}

void FieldLink::WriteText(const QString& text) {
    write([&](data::Field& f) { f.SetText(text); });
}

}  // namespace ui

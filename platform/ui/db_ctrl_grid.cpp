/*
 * Shows a fixed number of row places for a query, with one real panel widget standing on the
 * current row and the other places painted as text. follow() is the link's show callback: it keeps
 * top_ so the current row lies within the places, then moves the panel there. paintEvent reads
 * each panel control's field through fieldOf and RowText, and a click maps its y position to a
 * place that ClickRow makes current.
 */
#include "platform/ui/db_ctrl_grid.h"

#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/ui/db_choices.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/guard.h"

#include <QMouseEvent>
#include <QPainter>

namespace ui {

DBCtrlGrid::DBCtrlGrid(const QString& name, QWidget* parent, int rowCount)
    : QWidget(parent), link_([this] { follow(); }), panel_(new QWidget(this)), rowCount_(rowCount) {
    setObjectName(name);
    panel_->setObjectName(name + "Panel");
    panel_->setAutoFillBackground(true);
    QPalette selected = panel_->palette();
    selected.setColor(QPalette::Window, SelectedColor);
    panel_->setPalette(selected);
    // The grid is one panel high per place, e.g. 28 × 8 = 224 pixels at the defaults.
    resize(width(), panelHeight_ * rowCount_);
    follow();
}

void DBCtrlGrid::SetPanelHeight(int height) {
    panelHeight_ = height;
    resize(width(), panelHeight_ * rowCount_);
    follow();
}

int DBCtrlGrid::PanelIndex() const {
    const data::Query* q = link_.DataSet();
    if (!q || !q->Active() || q->viewCurrent() < 0) return -1;
    // Places count from top_, e.g. current row 10 with top_ 3 is place 7.
    return q->viewCurrent() - top_;
}

// The panel goes where the current row is, the first place scrolling to keep it shown.
void DBCtrlGrid::follow() {
    const data::Query* q = link_.DataSet();
    const int current = q && q->Active() ? q->viewCurrent() : -1;
    if (current < 0) {
        top_ = 0;
    } else {
        if (current < top_) top_ = current;
        // Scrolls no more than needed: with 8 places, top_ 0 and current row 10, top_ becomes 10 -
        // 8 + 1 = 3.
        if (current >= top_ + rowCount_) top_ = current - rowCount_ + 1;
        // Keeps the last page full: top_ is at most viewCount - rowCount, and 0 when the query has
        // fewer rows than places.
        top_ = std::max(0, std::min(top_, q->viewCount() - rowCount_));
    }
    QPalette selected = panel_->palette();
    selected.setColor(QPalette::Window, SelectedColor);
    panel_->setPalette(selected);
    // Without a current row the panel sits on place 0, hidden by the next line.
    panel_->setGeometry(0, std::max(0, current - top_) * panelHeight_, width(), panelHeight_);
    panel_->setVisible(current >= 0);
    update();
}

// Only these four control kinds are read through their Link; any other control gives no field, so
// RowText shows nothing for it.
data::Field* DBCtrlGrid::fieldOf(QWidget* control) const {
    const FieldLink* link = nullptr;
    if (auto* e = dynamic_cast<ExitWriter*>(control)) link = &e->Link;
    else if (auto* c = dynamic_cast<DBComboBox*>(control)) link = &c->Link;
    else if (auto* d = dynamic_cast<DBDateEdit*>(control)) link = &d->Link;
    else if (auto* b = dynamic_cast<DBCheckBox*>(control)) link = &b->Link;
    return link ? link->Field() : nullptr;
}

QString DBCtrlGrid::RowText(int place, QWidget* control) const {
    const data::Query* q = link_.DataSet();
    data::Field* f = fieldOf(control);
    const int row = top_ + place;
    if (!q || !f || place < 0 || place >= rowCount_ || row >= q->viewCount()) return {};
    return f->displayText(q->viewValue(row, f->Index()));
}

void DBCtrlGrid::ClickRow(int place) {
    data::Query* q = link_.DataSet();
    if (!q || !q->Active() || place < 0 || place >= rowCount_) return;
    const int row = top_ + place;
    // MoveBy takes a distance from the current row, e.g. place 2 with top_ 3 and current row 7
    // moves by 5 - 7 = -2.
    if (row >= q->viewCount() || row == q->viewCurrent()) return;
    Guard([&] { q->MoveBy(row - q->viewCurrent()); });
}

// The rows the panel is not on show the panel's controls as plain text in their places.
void DBCtrlGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const data::Query* q = link_.DataSet();
    if (!q || !q->Active()) return;
    // Direct children only, so each control's geometry is relative to the panel and can be shifted
    // onto every slot.
    const QList<QWidget*> controls = panel_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (int place = 0; place < rowCount_ && top_ + place < q->viewCount(); ++place) {
        const QRect slot(0, place * panelHeight_, width(), panelHeight_);
        p.setPen(palette().mid().color());
        p.drawLine(slot.bottomLeft(), slot.bottomRight());
        // The panel widget covers its own row, so nothing is drawn under it.
        if (place == PanelIndex()) continue;
        p.setPen(palette().text().color());
        for (QWidget* c : controls)
            p.drawText(c->geometry().translated(slot.topLeft()).adjusted(3, 0, -3, 0),
                       Qt::AlignVCenter | Qt::AlignLeft, RowText(place, c));
    }
}

void DBCtrlGrid::mousePressEvent(QMouseEvent* event) {
    // The y position divided by the panel height gives the place, e.g. y 70 with height 28 is
    // place 2.
    ClickRow(int(event->position().y()) / panelHeight_);
    QWidget::mousePressEvent(event);
}

}  // namespace ui

/*
 * Gives the box its own item model and repaints the closed box whenever that model's rows or data
 * change, since the box's text is built anew from the ticked items at each paint.
 */
#include "platform/ui/check_combo_box.h"

#include <QStandardItemModel>

namespace ui {

CheckComboBox::CheckComboBox(QWidget* parent) : ComboBox(parent) {
    auto* model = new QStandardItemModel(this);
    setModel(model);
    // a tick changes what the box shows, not only what the list shows
    auto repaint = [this] { update(); };
    connect(model, &QAbstractItemModel::dataChanged, this, repaint);
    connect(model, &QAbstractItemModel::rowsInserted, this, repaint);
    connect(model, &QAbstractItemModel::rowsRemoved, this, repaint);
    connect(model, &QAbstractItemModel::modelReset, this, repaint);
}

QStandardItemModel* CheckComboBox::items() const { return static_cast<QStandardItemModel*>(model()); }

QString CheckComboBox::displayText() const {
    QStringList ticked;
    // Each paint walks every row; only fully checked items count, so a partially checked one is
    // left out.
    for (int i = 0; i < items()->rowCount(); ++i)
        if (items()->item(i)->checkState() == Qt::Checked) ticked << items()->item(i)->text();
    return ticked.join(QStringLiteral(", "));
}

}  // namespace ui

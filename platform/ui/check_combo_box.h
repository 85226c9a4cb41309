#pragma once

#include "platform/ui/combo_box.h"

#include <QString>

class QStandardItemModel;

namespace ui {

// A drop-down list of items the user ticks. Its box shows the ticked items'
// texts, joined, as the workstation's check combo does: never the current
// item, which says nothing of what is ticked.
class CheckComboBox : public ComboBox {
public:
    explicit CheckComboBox(QWidget* parent = nullptr);

    QStandardItemModel* items() const;
    // The ticked items' texts in list order, joined by ", "; empty when none is ticked.
    QString displayText() const;

protected:
    QString shownText() const override { return displayText(); }
};

}  // namespace ui

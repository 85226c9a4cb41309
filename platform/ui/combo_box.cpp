#include "platform/ui/combo_box.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace ui {

void ComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = shownText();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (!isEditable()) {
        // the room the style gives the label: its edit field, a pixel off each side, less an icon
        QRect room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        room.adjust(1, 0, -1, 0);
        if (!option.currentIcon.isNull()) room.setLeft(room.left() + option.iconSize.width() + 4);
        option.currentText = option.fontMetrics.elidedText(option.currentText, Qt::ElideRight, room.width());
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace ui

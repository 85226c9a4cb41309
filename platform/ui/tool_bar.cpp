/*
 * Places each added control just right of the visible children already on the bar.
 */
#include "platform/ui/tool_bar.h"

#include "platform/ui/control.h"

namespace ui {

ToolBar::ToolBar(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
}

void ToolBar::Add(QWidget* control) {
    int x = 0;
    // right() is x + width - 1, so a child at 0 with width 70 puts the next control at 70.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != control && IsVisible(w)) x = std::max(x, w->geometry().right() + 1);
    control->setParent(this);
    control->move(x, 0);
}

}  // namespace ui

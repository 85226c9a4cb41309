#pragma once

#include <QWidget>

namespace ui {

// A tool bar holds its controls side by side from the left, at their own widths.
class ToolBar : public QWidget {
    Q_OBJECT

public:
    ToolBar(const QString& name, QWidget* parent);

    int ButtonWidth = 70;
    int ButtonHeight = 26;
    // Puts a control right of the last one.
    void Add(QWidget* control);
};

}  // namespace ui

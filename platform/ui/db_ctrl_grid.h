#pragma once

#include "platform/ui/field_link.h"

#include <QColor>
#include <QWidget>

namespace data {
class Field;
}

namespace ui {

// A panel repeated once per row of a data source's query, RowCount rows shown.
// The screen places its data-aware controls on Panel(), bound to the same source:
// the panel stands on the current row, so they show and edit it; the other rows
// show what those controls would show there. A click on a row makes it current.
class DBCtrlGrid : public QWidget {
    Q_OBJECT

public:
    DBCtrlGrid(const QString& name, QWidget* parent, int rowCount = 8);
    void SetDataSource(data::DataSource* source) { link_.SetDataSource(source); }
    data::DataSource* DataSource() const { return link_.DataSource(); }

    QWidget* Panel() const { return panel_; }
    int RowCount() const { return rowCount_; }
    int PanelHeight() const { return panelHeight_; }
    void SetPanelHeight(int height);
    QColor SelectedColor = QColor(0xff, 0xff, 0xe1);

    int TopRow() const { return top_; }  // the query's row (from 0) on the first place
    int PanelIndex() const;              // the place of the current row; -1 without a row
    // What a control of the panel shows on a place of the grid ("" for an empty place).
    QString RowText(int place, QWidget* control) const;
    void ClickRow(int place);  // as the user's click on that place

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void follow();
    data::Field* fieldOf(QWidget* control) const;

    FieldLink link_;
    QWidget* panel_;
    int rowCount_;
    int panelHeight_ = 28;
    int top_ = 0;
};

}  // namespace ui

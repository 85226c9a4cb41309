#pragma once

#include "platform/core/variant.h"
#include "platform/ui/control.h"
#include "platform/ui/fitted_widths.h"
#include "platform/ui/grid_lines.h"

#include <QColor>
#include <QTableView>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLabel;

namespace data {
class DataSource;
class Field;
class Query;
}  // namespace data

namespace ui {

class DBGrid;
class GridModel;

enum class ColumnKind { Text, Check, Memo, Button };

// The look of one cell as a screen's style hook sets it; an invalid colour keeps the grid's.
struct CellStyle {
    QColor background;
    QColor foreground;
    bool bold = false;
};

// A column of a data grid, bound to a field by name. What a screen switches at
// run time (caption, width, visibility, read-only, colour) shows at once.
class GridColumn {
public:
    GridColumn(DBGrid& grid, int index, QString fieldName, QString caption);

    const QString& FieldName() const { return fieldName_; }
    int Index() const { return index_; }
    DBGrid& Grid() const { return *grid_; }
    data::Field* Field() const;  // nullptr while the query is closed or has no such field

    const QString& Caption() const { return caption_; }
    GridColumn& SetCaption(const QString& caption);
    int Width() const;  // the width shown
    GridColumn& SetWidth(int width);
    bool Visible() const { return visible_; }
    GridColumn& SetVisible(bool visible);
    // Unset: numbers to the right, the rest to the left.
    Qt::Alignment Alignment() const;
    GridColumn& SetAlignment(Qt::Alignment alignment);
    // Shown and focusable, never edited (the grid's own ReadOnly covers every column).
    bool ReadOnly() const { return readOnly_; }
    GridColumn& SetReadOnly(bool readOnly);
    const QColor& Color() const { return color_; }
    GridColumn& SetColor(const QColor& color);
    int Band() const { return band_; }  // -1: none
    GridColumn& SetBand(int band);

    ColumnKind Kind() const { return kind_; }
    // A check box storing `checked` or `unchecked`; with texts, the cell and a
    // listing show them ("R" / "NR"). Ticking posts the row at once.
    GridColumn& AsCheck(const QString& checked = "1", const QString& unchecked = "0",
                        const QString& checkedText = {}, const QString& uncheckedText = {});
    // Text that may hold line breaks, shown on one line.
    GridColumn& AsMemo();
    // A cell with a button in its editor; F3 in the cell clicks it too.
    GridColumn& AsButton(std::function<void()> onClick);
    const QString& ValueChecked() const { return checked_; }
    const QString& ValueUnchecked() const { return unchecked_; }
    void ClickButton() const;

    // Any row's value and text, read in place (no move, no event).
    core::Variant Value(int row) const;
    bool IsChecked(int row) const;
    QString Text(int row) const;

private:
    friend class DBGrid;
    void changed();

    DBGrid* grid_;
    int index_;
    QString fieldName_;
    mutable data::Field* field_ = nullptr;  // of fieldOf_'s fields of that generation
    mutable const data::Query* fieldOf_ = nullptr;
    mutable std::uint64_t fieldsGeneration_ = 0;
    QString caption_;
    int width_ = -1;
    bool visible_ = true;
    Qt::Alignment alignment_;
    bool readOnly_ = false;
    QColor color_;
    int band_ = -1;
    ColumnKind kind_ = ColumnKind::Text;
    QString checked_ = "1";
    QString unchecked_ = "0";
    QString checkedText_;
    QString uncheckedText_;
    std::function<void()> onButton_;
};

// The data grid: a table view over a data source's query. It reads the rows in
// place, so painting and listing fire no dataset event; the grid's current row
// and the query's follow each other; edits go to the row's fields and are posted
// when the row is left (a check box posts at once).
class DBGrid : public QTableView, public TabControl {
    Q_OBJECT

public:
    DBGrid(const QString& name, QWidget* parent);
    ~DBGrid() override;

    void SetDataSource(data::DataSource* source);
    data::DataSource* DataSource() const { return source_; }
    data::Query* DataSet() const;

    GridColumn& AddColumn(const QString& fieldName, const QString& caption = {});
    // Drops every column, for a grid whose columns follow the statement it shows.
    void ClearColumns();
    int ColumnCount() const;
    GridColumn& Columns(int index) const;
    GridColumn* ColumnAt(int index) const;  // nullptr out of range
    GridColumn* ColumnByField(const QString& fieldName) const;
    int SelectedIndex() const;  // the current column, -1 without one
    void SetSelectedIndex(int column);
    int RowCount() const;

    // Bands: a header row above the column titles; a column joins one with SetBand.
    int AddBand(const QString& caption);
    int BandCount() const { return int(bands_.size()); }
    const QString& BandCaption(int band) const { return bands_.at(band); }

    // A footer counting the rows whose field is filled, shown with a mask ("Total : 0,").
    void SetFooterCount(const QString& fieldName, const QString& mask);
    QString FooterText() const;

    // Editing of the grid as a whole; off, only the screen's code changes rows.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    bool TabMovesCells = false;  // Tab goes cell to cell instead of leaving the grid

    std::function<void(int row, const GridColumn& column, CellStyle& style)> OnCellStyle;
    std::function<void(GridColumn& column)> OnTitleClick;
    std::function<void()> OnDblClick;
    std::function<void(GridColumn& column)> OnCellChanged;  // a user's edit reached the field

    bool WantsTab(bool forward) const override;

    // Grid lines the grid filled itself since it was made, as Qt's view would draw them.
    int LinesFilled() const { return lines_.filled(); }

    // Used by the columns and the model.
    void columnChanged(GridColumn& column);
    bool cellEditable(const GridColumn& column) const;

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void keyPressEvent(QKeyEvent* event) override;
    // As Qt measures a column fitted to its contents, the rows' widths kept.
    int sizeHintForColumn(int column) const override;

private:
    void applyColumns();
    void headerChanged();
    void refreshFooter();
    void followDataSet();
    void commitEditor();
    void currentRowMoved(int row);
    void rowsAdded();
    bool fillFrame();

    data::DataSource* source_ = nullptr;
    std::weak_ptr<const void> sourceAlive_;
    int subscription_ = 0;
    GridModel* model_ = nullptr;
    std::vector<std::unique_ptr<GridColumn>> columns_;
    std::vector<QString> bands_;
    QLabel* footer_ = nullptr;
    QString footerField_;
    QString footerMask_;
    bool readOnly_ = false;
    bool following_ = false;  // moving the view's current row after the query's
    bool laying_ = false;
    mutable FittedWidths fitted_;
    GridLines lines_{*this};
};

}  // namespace ui

#pragma once

// A band report: bands of items laid out down A4 pages, one detail band per row
// of a query, groups that break on a field's value (optionally on a new page),
// memos that grow with their text, and the page's number and count.
//
// Generate() reads the query's rows in place, from its first to its last: the
// cursor does not move and no event of the query fires. Geometry is in page pixels at 96 dpi (report::mm converts millimetres);
// an item's position is relative to its band, a band's width is the page's
// width inside the margins.

#include "platform/report/document.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace data {
class Query;
}

namespace report {

enum class ItemKind {
    Label,       // Caption
    DataText,    // the field's value in the current row, on one line
    Memo,        // the field's value wrapped; Stretch lets it grow the band
    SystemText,  // the date, the date and time, the page number or "page N of M"
    Count,       // how many rows of the band's group hold a value in the field
    Line,        // a horizontal rule along the item's top
    Image,       // Picture, stretched into the item
};

enum class SystemValue { Date, DateTime, PageNumber, PageOfPages };

class Item {
public:
    QString Name;
    ItemKind Kind = ItemKind::Label;
    double Left = 0, Top = 0, Width = 0, Height = 0;
    QString Caption;  // a label's text; for PageOfPages the pattern, {N} and {M} replaced
    QString DataField;
    SystemValue System = SystemValue::PageNumber;
    Qt::Alignment Alignment = Qt::AlignLeft;
    QFont Font;
    QColor Colour = Qt::black;
    bool Enabled = true;
    bool Stretch = false;
    QImage Picture;
    int Tag = 0;

    double Right() const { return Left + Width; }
};

enum class BandKind { PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, PageFooter };

class Band {
public:
    Band(QString name, BandKind kind, double height, const QFont& font);

    QString Name;
    BandKind Kind;
    double Height;
    QColor Colour;           // invalid: transparent
    bool Enabled = true;
    bool FrameTop = false;   // a rule along the band's top
    std::function<void()> BeforePrint;

    // A new item with the report's font, placed in the band.
    Item& Add(const QString& name, ItemKind kind, double left, double top, double width, double height);
    Item& AddLabel(const QString& name, const QString& caption, double left, double top, double width, double height);
    Item& AddData(const QString& name, const QString& field, double left, double top, double width, double height);
    void Remove(const Item* item);
    Item* Find(const QString& name) const;
    const std::vector<std::unique_ptr<Item>>& Items() const { return items_; }
    // The right edge of the rightmost item; 0 when the band is empty.
    double RightmostEdge() const;

private:
    QFont font_;
    std::vector<std::unique_ptr<Item>> items_;
};

struct Group {
    QString Name;
    QString Field;         // a new group starts where this field's value changes
    bool NewPage = false;  // each group after the first starts on a new page
    Band* Header = nullptr;
    Band* Footer = nullptr;
};

class Report {
public:
    Report();
    virtual ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString Title = "Visualização";  // the printed document's name
    Orientation PageOrientation = Orientation::Portrait;
    QMarginsF Margins{mm(10), mm(10), mm(10), mm(10)};
    QFont Font;  // of items added from now on
    data::Query* DataSet = nullptr;
    std::function<void()> BeforePrint;

    Band& AddBand(const QString& name, BandKind kind, double height);
    // A group, outermost first, with its header and footer bands.
    Group& AddGroup(const QString& name, const QString& field, double headerHeight, double footerHeight,
                    bool newPage);
    Band* FindBand(const QString& name) const;
    Item* FindItem(const QString& name) const;
    const std::vector<std::unique_ptr<Band>>& Bands() const { return bands_; }

    // The width of the page inside the margins: every band's width.
    double BandWidth() const;

    // Lays the report out into pages; with no rows (or no query) a page of
    // headers and footers. Raises what the query raises.
    Document Generate();

private:
    class Layout;
    std::vector<std::unique_ptr<Band>> bands_;
    std::vector<std::unique_ptr<Group>> groups_;
};

}  // namespace report

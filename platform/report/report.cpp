/*
 * Lays out a banded report over a query's rows into a Document of pages. Report owns the bands and
 * the groups, and each group adds a header band and a footer band. Generate runs BeforePrint, then
 * a single-use Layout. For each row, Layout closes the footers of broken groups, opens their
 * headers, prints the detail bands, updates counts and saves the field values that footers show.
 * startPage prints the page and column headers, and finishPage sets the page footers just above
 * the bottom margin. "{M}" totals are filled in after the last page exists.
 */
#include "platform/report/report.h"

#include "platform/core/clock.h"
#include "platform/core/format.h"
#include "platform/data/query.h"

#include <QFontMetricsF>
#include <algorithm>
#include <map>
#include <set>

namespace report {

namespace {
// Texts are measured at the pages' own 96 dpi, whatever the screen's.
const QPaintDevice* measureDevice() {
    // A 1×1 image at 96 dpi serves only as a measuring device, built once.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(96 / 0.0254));
        image.setDotsPerMeterY(qRound(96 / 0.0254));
        return image;
    }();
    return &device;
}

double wrappedHeight(const QString& text, const QFont& font, double width, Qt::Alignment alignment) {
    const QFontMetricsF metrics(font, measureDevice());
    // The 1e6-high rect leaves the height unbounded, so only the width forces wraps.
    return metrics.boundingRect(QRectF(0, 0, width, 1e6), int(alignment) | Qt::TextWordWrap, text).height();
}

// Footers print once the query stands on the row after the ones they close,
// so they show the last row printed, as the page header does before any.
bool readsCurrentRow(BandKind kind) {
    return kind == BandKind::Detail || kind == BandKind::GroupHeader;
}

bool usesField(ItemKind kind) {
    return kind == ItemKind::DataText || kind == ItemKind::Memo;
}
}  // namespace

Band::Band(QString name, BandKind kind, double height, const QFont& font)
    : Name(std::move(name)), Kind(kind), Height(height), font_(font) {}

// Items sit behind unique_ptr, so the returned reference survives later Adds until Remove; each
// item copies the band's font at creation.
Item& Band::Add(const QString& name, ItemKind kind, double left, double top, double width, double height) {
    auto item = std::make_unique<Item>();
    item->Name = name;
    item->Kind = kind;
    item->Left = left;
    item->Top = top;
    item->Width = width;
    item->Height = height;
    item->Font = font_;
    items_.push_back(std::move(item));
    return *items_.back();
}

Item& Band::AddLabel(const QString& name, const QString& caption, double left, double top, double width,
                     double height) {
    Item& item = Add(name, ItemKind::Label, left, top, width, height);
    item.Caption = caption;
    return item;
}

Item& Band::AddData(const QString& name, const QString& field, double left, double top, double width,
                    double height) {
    Item& item = Add(name, ItemKind::DataText, left, top, width, height);
    item.DataField = field;
    return item;
}

void Band::Remove(const Item* item) {
    // A pointer this band does not hold removes nothing.
    std::erase_if(items_, [item](const std::unique_ptr<Item>& i) { return i.get() == item; });
}

Item* Band::Find(const QString& name) const {
    for (const auto& item : items_)
        if (item->Name == name) return item.get();
    return nullptr;
}

double Band::RightmostEdge() const {
    double right = 0;
    // A band with no items gives 0.
    for (const auto& item : items_) right = std::max(right, item->Right());
    return right;
}

// Bands copy Font when added, so a change to Font affects only bands added after it.
Report::Report() : Font("Arial", 10) {}
Report::~Report() = default;

Band& Report::AddBand(const QString& name, BandKind kind, double height) {
    bands_.push_back(std::make_unique<Band>(name, kind, height, Font));
    return *bands_.back();
}

Group& Report::AddGroup(const QString& name, const QString& field, double headerHeight, double footerHeight,
                        bool newPage) {
    auto group = std::make_unique<Group>();
    group->Name = name;
    group->Field = field;
    group->NewPage = newPage;
    // Groups keep their order of addition: the first is the outermost. Their bands are named by
    // suffixing the group name.
    group->Header = &AddBand(name + "Header", BandKind::GroupHeader, headerHeight);
    group->Footer = &AddBand(name + "Footer", BandKind::GroupFooter, footerHeight);
    groups_.push_back(std::move(group));
    return *groups_.back();
}

Band* Report::FindBand(const QString& name) const {
    for (const auto& band : bands_)
        if (band->Name == name) return band.get();
    return nullptr;
}

Item* Report::FindItem(const QString& name) const {
    for (const auto& band : bands_)
        if (Item* item = band->Find(name)) return item;
    return nullptr;
}

double Report::BandWidth() const {
    // Portrait A4 with 10-mm side margins gives about 793.7 − 2 × 37.8 ≈ 718 pixels.
    return paperSize(PageOrientation).width() - Margins.left() - Margins.right();
}

// One pass over the rows, page by page.
class Report::Layout {
public:
    explicit Layout(Report& report) : r_(report), now_(core::now()) {
        doc_.title = r_.Title;
        for (const auto& band : r_.bands_)
            for (const auto& item : band->Items())
                if (!readsCurrentRow(band->Kind) && usesField(item->Kind)) lastRowFields_.insert(item->DataField);
        groupValues_.resize(r_.groups_.size());
    }

    Document run() {
        data::Query* ds = r_.DataSet;
        // Without an active data set there are no rows, yet one page with its header and footer
        // bands is still made.
        const int rows = ds && ds->Active() ? ds->viewCount() : 0;
        // read in place: the caller's cursor, its grid and its scroll handlers are left alone
        startPage();
        for (row_ = 0; row_ < rows; ++row_) row();
        // Group footers close only if a row printed; with no rows no group was opened.
        if (rows > 0) closeGroups(0);
        finishPage();
        // "{M}" is replaced only now, when the total page count is known.
        for (auto [page, item] : pendingCounts_) {
            QString& text = doc_.pages[page].items[item].text;
            text.replace("{M}", QString::number(doc_.pages.size()));
        }
        return std::move(doc_);
    }

private:
    // The printed row's value of a field of the data set; Null without rows.
    const core::Variant& value(const QString& field) const {
        // A static Null lets the method return a reference on every path.
        static const core::Variant null = core::Variant::Null();
        data::Query* ds = r_.DataSet;
        if (!ds || !ds->Active() || ds->viewCount() == 0) return null;
        // After the row loop row_ equals the row count, so the last footers read the last row:
        // with 5 rows, row_ 5 reads row 4.
        return ds->viewValue(std::min(row_, ds->viewCount() - 1), ds->FieldByName(field).Index());
    }

    void row() {
        const std::size_t broke = firstBrokenGroup();
        // The first row has no open groups to close.
        if (printedRows_ > 0) closeGroups(broke);
        bool turned = false;  // nested groups that both ask for a page get one
        for (std::size_t g = broke; g < r_.groups_.size(); ++g) {
            const Group& group = *r_.groups_[g];
            // A new page is never forced on the first row, which already starts a fresh page.
            if (group.NewPage && printedRows_ > 0 && !turned) {
                newPage();
                turned = true;
            }
            // Counters in the footers of reopened groups restart at zero.
            for (const auto& item : group.Footer->Items()) counts_[item.get()] = 0;
            groupValues_[g] = groupValue(group);
            printBand(*group.Header);
        }
        for (const auto& band : r_.bands_)
            if (band->Kind == BandKind::Detail) printBand(*band);
        countRow();
        // Saved after printing, so footers and page footers show this row until the next one
        // prints.
        for (const QString& field : lastRowFields_) lastRow_[field] = value(field).toString();
        ++printedRows_;
    }

    std::size_t firstBrokenGroup() const {
        if (printedRows_ == 0) return 0;
        // Groups are checked from outermost in; a change at g breaks g and every group inside it.
        for (std::size_t g = 0; g < r_.groups_.size(); ++g)
            if (groupValue(*r_.groups_[g]) != groupValues_[g]) return g;
        return r_.groups_.size();
    }

    QString groupValue(const Group& group) const {
        const core::Variant& v = value(group.Field);
        // Null and empty share one fixed marker, so they form one group.
        return v.isNullOrEmpty() ? QStringLiteral("\x01null") : v.toString();
    }

    // Footers from the innermost group out to `outermost`.
    void closeGroups(std::size_t outermost) {
        // Counts down: with 3 groups and outermost 1, footers 2 then 1 print.
        for (std::size_t g = r_.groups_.size(); g-- > outermost;) printBand(*r_.groups_[g]->Footer);
    }

    void countRow() {
        for (const auto& band : r_.bands_)
            for (const auto& item : band->Items())
                if (item->Kind == ItemKind::Count && !value(item->DataField).isNullOrEmpty())
                    ++counts_[item.get()];
    }

    void startPage() {
        Page page;
        page.orientation = r_.PageOrientation;
        page.size = paperSize(r_.PageOrientation);
        doc_.pages.push_back(std::move(page));
        y_ = r_.Margins.top();
        bodyOnPage_ = false;
        // Page headers print before column headers, as non-body bands that never cause a page
        // break.
        for (BandKind kind : {BandKind::PageHeader, BandKind::ColumnHeader})
            for (const auto& band : r_.bands_)
                if (band->Kind == kind) printBand(*band, false);
    }

    void finishPage() {
        double height = 0;
        for (const auto& band : r_.bands_)
            if (band->Kind == BandKind::PageFooter && band->Enabled) height += band->Height;
        // Footer heights are summed first so the enabled footers end exactly at the bottom margin.
        y_ = doc_.pages.back().size.height() - r_.Margins.bottom() - height;
        for (const auto& band : r_.bands_)
            if (band->Kind == BandKind::PageFooter) printBand(*band, false);
    }

    void newPage() {
        finishPage();
        startPage();
    }

    double bodyBottom() const {
        double footer = 0;
        for (const auto& band : r_.bands_)
            if (band->Kind == BandKind::PageFooter && band->Enabled) footer += band->Height;
        return doc_.pages.back().size.height() - r_.Margins.bottom() - footer;
    }

    void printBand(Band& band, bool body = true) {
        // BeforePrint runs before the Enabled check, so the handler can hide the band or change
        // its items for this row.
        if (band.BeforePrint) band.BeforePrint();
        if (!band.Enabled) return;
        const double height = heightOf(band);
        // a band taller than a whole page goes where it is rather than loop
        if (body && bodyOnPage_ && y_ + height > bodyBottom()) newPage();
        place(band, height);
        y_ += height;
        bodyOnPage_ = bodyOnPage_ || body;
    }

    double heightOf(const Band& band) const {
        double height = band.Height;
        for (const auto& item : band.Items()) {
            if (!item->Enabled || item->Kind != ItemKind::Memo || !item->Stretch) continue;
            const double needed = wrappedHeight(text(band, *item), item->Font, item->Width, item->Alignment);
            // A band of 20 whose 15-high memo needs 40 grows to 20 + 40 − 15 = 45.
            height = std::max(height, band.Height + needed - item->Height);
        }
        return height;
    }

    void place(const Band& band, double height) {
        Page& page = doc_.pages.back();
        const double left = r_.Margins.left();
        const double width = r_.BandWidth();
        // An invalid colour means no fill.
        if (band.Colour.isValid())
            page.items.push_back({PageItem::Kind::Fill, band.Name, QRectF(left, y_, width, height), {}, {}, {}, false,
                                  band.Colour, {}});
        if (band.FrameTop)
            page.items.push_back({PageItem::Kind::Line, band.Name, QRectF(left, y_, width, 0), {}, {}, {}, false,
                                  Qt::black, {}});
        for (const auto& item : band.Items()) {
            if (!item->Enabled) continue;
            PageItem out;
            out.name = item->Name;
            out.rect = QRectF(left + item->Left, y_ + item->Top, item->Width, item->Height);
            out.colour = item->Colour;
            switch (item->Kind) {
            case ItemKind::Line:
                out.kind = PageItem::Kind::Line;
                break;
            case ItemKind::Image:
                out.kind = PageItem::Kind::Image;
                out.image = item->Picture;
                break;
            default:
                out.kind = PageItem::Kind::Text;
                out.text = text(band, *item);
                out.font = item->Font;
                // AlignTop is always added, so text starts at the item's top edge whatever
                // alignment it has.
                out.alignment = item->Alignment | Qt::AlignTop;
                out.wrap = item->Kind == ItemKind::Memo;
                // A stretched memo grows by the same amount as its band.
                if (out.wrap && item->Stretch) out.rect.setHeight(out.rect.height() + height - band.Height);
                if (item->Kind == ItemKind::SystemText && item->System == SystemValue::PageOfPages)
                    pendingCounts_.push_back({doc_.pages.size() - 1, page.items.size()});
            }
            page.items.push_back(std::move(out));
        }
    }

    QString text(const Band& band, const Item& item) const {
        switch (item.Kind) {
        case ItemKind::Label:
            return item.Caption;
        case ItemKind::DataText:
        case ItemKind::Memo:
            return fieldText(band, item.DataField);
        case ItemKind::Count: {
            const auto it = counts_.find(&item);
            // A counter never touched prints 0.
            return QString::number(it == counts_.end() ? 0 : it->second);
        }
        case ItemKind::SystemText:
            return systemText(item);
        default:
            return {};
        }
    }

    QString fieldText(const Band& band, const QString& field) const {
        if (!readsCurrentRow(band.Kind)) {
            const auto it = lastRow_.find(field);
            if (it != lastRow_.end()) return it->second;
        }
        return value(field).toString();
    }

    QString systemText(const Item& item) const {
        // The page being filled is the last one, so its number is the page count so far.
        const QString pageNo = QString::number(doc_.pages.size());
        switch (item.System) {
        case SystemValue::Date:
            return core::dateToStr(now_);
        case SystemValue::DateTime:
            return core::formatDateTime("dd/mm/yyyy hh:nn:ss", now_);
        case SystemValue::PageNumber:
            return pageNo;
        case SystemValue::PageOfPages:
            // "{N}" is filled now; "{M}" stays for the final pass in run.
            return QString(item.Caption).replace("{N}", pageNo);
        }
        return {};
    }

    Report& r_;
    const core::TDateTime now_;
    Document doc_;
    double y_ = 0;
    int row_ = 0;
    bool bodyOnPage_ = false;
    int printedRows_ = 0;
    std::vector<QString> groupValues_;
    std::map<const Item*, int> counts_;
    std::set<QString> lastRowFields_;
    std::map<QString, QString> lastRow_;
    std::vector<std::pair<std::size_t, std::size_t>> pendingCounts_;
};

Document Report::Generate() {
    if (BeforePrint) BeforePrint();
    return Layout(*this).run();
}

}  // namespace report

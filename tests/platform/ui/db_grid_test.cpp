#include "platform/core/exception.h"
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/ui/banded_header.h"
#include "platform/ui/cell_delegate.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/guard.h"
#include "platform/ui/plain_frame.h"
#include "platform/ui/row_header.h"
#include "platform/ui/text_recorder.h"
#include "tests/platform/data/data_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace {

// A grid over the three lots, with a print tick and a traced flag shown R/NR.
class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        datatest::openOn(conn, datatest::makeDatabase(dir, {"lots.sql"}));
        failures = ui::SetExceptionHandler([this](const std::exception& e) { errors << e.what(); });
        q.Name = "Q_Lote";
        q.SetConnection(&conn);
        q.SQL = {"SELECT ID_LOTE, NUMERO, QTDE, PESO, OBS, 0 FLAG,",
                 "       CASE WHEN QTDE > 15 THEN 'R' ELSE 'NR' END RASTREADO",
                 "  FROM LOTE ORDER BY ID_LOTE"};
        q.CachedUpdates = true;
        q.UpdateObject = &upd;
        upd.ModifySQL = {"UPDATE LOTE SET NUMERO = :NUMERO, PESO = :PESO WHERE ID_LOTE = :OLD_ID_LOTE"};
        q.DeclareSelectionField("FLAG");
        q.AfterScroll = [this](data::Query&) { ++scrolls; };
        ds.SetDataSet(&q);

        grid = new ui::DBGrid("grid", &form);
        grid->setGeometry(0, 0, 600, 200);
        grid->AddColumn("FLAG", "Imprime").AsCheck("1", "0");
        grid->AddColumn("NUMERO", "Lote");
        grid->AddColumn("QTDE", "Qtde");
        grid->AddColumn("PESO", "Peso");
        grid->AddColumn("RASTREADO", "Rastreado").AsCheck("R", "NR", "R", "NR");
        grid->AddColumn("OBS", "Obs").AsMemo();
        grid->SetDataSource(&ds);
        q.Open();
        scrolls = 0;
    }
    void TearDown() override { ui::SetExceptionHandler(failures); }

    QModelIndex cell(int row, int column) const { return grid->model()->index(row, column); }
    // A bold row, a coloured text, a coloured cell and a centred column.
    void lookOfEveryKind() {
        grid->OnCellStyle = [](int row, const ui::GridColumn& c, ui::CellStyle& s) {
            s.bold = row == 1;
            if (row == 2 && c.FieldName() == "QTDE") s.foreground = Qt::darkRed;
            if (row == 0 && c.FieldName() == "PESO") s.background = Qt::yellow;
        };
        grid->Columns(1).SetAlignment(Qt::AlignCenter);
    }
    QString text(int row, int column) const { return cell(row, column).data().toString(); }
    bool tick(int row, int column, bool on) {
        return grid->model()->setData(cell(row, column), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }

    testsupport::TempDir dir;
    data::Connection conn;
    data::UpdateSql upd;
    data::Query q;
    data::DataSource ds;
    ui::Form form;
    ui::DBGrid* grid = nullptr;
    int scrolls = 0;
    QStringList errors;
    ui::ExceptionHandler failures;
};

}  // namespace

TEST_F(GridTest, PaintingAndListingFireNoScroll) {
    q.SetRecNo(2);
    scrolls = 0;
    q.FieldByName("PESO").SetDisplayFormat("##,###,##0.00");
    form.resize(640, 240);
    form.show();
    grid->grab();  // paints every visible cell

    // a listing reads the columns and every row's texts
    QStringList listing;
    for (int r = 0; r < grid->RowCount(); ++r) {
        QStringList line;
        for (int c = 0; c < grid->ColumnCount(); ++c)
            if (grid->Columns(c).Visible()) line << grid->Columns(c).Text(r);
        listing << line.join("|");
    }
    EXPECT_EQ(listing, QStringList({"|L-001|10|4.500,50|NR|", "|L-002|20|9.000,25|R|second", "|L-003|30|13.500,00|R|"}));
    EXPECT_EQ(grid->Columns(1).Caption(), "Lote");
    EXPECT_EQ(grid->Columns(3).Alignment(), Qt::AlignRight);
    EXPECT_EQ(grid->Columns(1).Alignment(), Qt::AlignLeft);
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(q.RecNo(), 2);
}

TEST_F(GridTest, TheCurrentRowFollowsTheQueryBothWays) {
    EXPECT_EQ(grid->currentIndex().row(), 0);
    q.Last();
    EXPECT_EQ(grid->currentIndex().row(), 2);
    scrolls = 0;

    // the user's move: one scroll, the column kept
    grid->setCurrentIndex(cell(1, 3));
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(grid->SelectedIndex(), 3);

    // a new row has its place and is current; a cancel takes it away again
    q.Insert();
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(text(2, 1), "L-002");
    q.Cancel();
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    // leaving an untouched new row for one below it lands on that row, not the next
    q.Insert();
    grid->setCurrentIndex(cell(2, 1));
    EXPECT_EQ(q.State(), data::DataSetState::Browse);
    EXPECT_EQ(q.FieldByName("NUMERO").AsString(), "L-002");
    EXPECT_EQ(grid->currentIndex().row(), 1);
    scrolls = 0;

    // a refused post keeps the query on its row, and the grid with it
    q.Edit();
    q.FieldByName("NUMERO").SetAsString("X");
    q.BeforePost = [](data::Query&) { throw core::Exception("recusado"); };
    grid->setCurrentIndex(cell(0, 1));
    EXPECT_EQ(errors, QStringList{"recusado"});
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_EQ(q.State(), data::DataSetState::Edit);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(text(1, 1), "X");  // the row shows its edit
}

TEST_F(GridTest, ATickPostsAtOnceAndIsNeverWritten) {
    ASSERT_TRUE(tick(1, 0, true));
    EXPECT_EQ(q.State(), data::DataSetState::Browse);
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_EQ(q.FieldByName("FLAG").AsString(), "1");
    EXPECT_EQ(cell(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(cell(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(q.UpdatesPending());
    // an apply writes nothing: the lot's number is untouched in the table
    q.ApplyUpdates();
    q.Close();
    q.Open();
    EXPECT_EQ(q.FieldByName("FLAG").AsString(), "0");
}

TEST_F(GridTest, ACheckColumnStoresAndShowsItsOwnValues) {
    EXPECT_EQ(cell(0, 4).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(text(0, 4), "NR");
    EXPECT_EQ(text(1, 4), "R");
    EXPECT_EQ(cell(1, 4).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    std::vector<QString> changed;
    grid->OnCellChanged = [&](ui::GridColumn& c) { changed.push_back(c.FieldName() + "=" + c.Field()->AsString()); };
    ASSERT_TRUE(tick(0, 4, true));
    EXPECT_EQ(changed, std::vector<QString>{"RASTREADO=R"});
    EXPECT_EQ(text(0, 4), "R");
    ASSERT_TRUE(tick(1, 4, false));
    EXPECT_EQ(q.FieldByName("RASTREADO").AsString(), "NR");
    EXPECT_TRUE(q.UpdatesPending());  // unlike the print tick, this one is data
}

TEST_F(GridTest, ColumnsSwitchAtRunTime) {
    ui::GridColumn& obs = *grid->ColumnByField("obs");
    EXPECT_TRUE(cell(0, 1).flags() & Qt::ItemIsEditable);
    grid->Columns(1).SetReadOnly(true);
    EXPECT_FALSE(cell(0, 1).flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(cell(0, 0).flags() & Qt::ItemIsUserCheckable);
    grid->SetReadOnly(true);
    EXPECT_FALSE(cell(0, 0).flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(tick(0, 0, true));
    grid->SetReadOnly(false);

    obs.SetVisible(false);
    EXPECT_TRUE(grid->isColumnHidden(5));
    // the Enter rule's moves pass over a hidden column
    grid->Columns(3).SetVisible(false);
    grid->SetSelectedIndex(3);
    EXPECT_EQ(grid->SelectedIndex(), 4);
    grid->SetSelectedIndex(5);
    EXPECT_EQ(grid->SelectedIndex(), 0);
    grid->Columns(3).SetVisible(true);
    obs.SetVisible(true).SetWidth(77).SetCaption("Observação");
    EXPECT_FALSE(grid->isColumnHidden(5));
    EXPECT_EQ(obs.Width(), 77);
    EXPECT_EQ(grid->model()->headerData(5, Qt::Horizontal).toString(), "Observação");
    // a reopen keeps what the screen set
    q.Close();
    q.Open();
    EXPECT_EQ(obs.Width(), 77);
    grid->Columns(3).SetColor(QColor(Qt::yellow));
    EXPECT_EQ(cell(0, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));

    // another statement's columns: each column shows its field of the new set, or nothing
    EXPECT_EQ(text(1, 1), "L-002");
    q.Close();
    q.SQL = {"SELECT 'X' || NUMERO NUMERO, ID_LOTE, 0 FLAG FROM LOTE ORDER BY ID_LOTE"};
    q.Open();
    EXPECT_EQ(text(1, 1), "XL-002");
    EXPECT_EQ(text(1, 3), "");
}

// A screen sets a column's look again after each search: the same value
// resets neither the header nor the rows; another value still does.
TEST_F(GridTest, AColumnSetToWhatItHoldsRepaintsNothing) {
    ui::GridColumn& peso = grid->Columns(3);
    peso.SetColor(QColor(Qt::yellow)).SetWidth(70).SetCaption("Peso kg").SetAlignment(Qt::AlignRight);
    grid->ColumnByField("OBS")->AsMemo();
    QSignalSpy headers(grid->model(), &QAbstractItemModel::headerDataChanged);
    QSignalSpy cells(grid->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);

    peso.SetColor(QColor(Qt::yellow)).SetWidth(70).SetCaption("Peso kg").SetAlignment(Qt::AlignRight);
    peso.SetVisible(true).SetReadOnly(false).SetBand(-1);
    grid->ColumnByField("OBS")->AsMemo();
    grid->ColumnByField("RASTREADO")->AsCheck("R", "NR", "R", "NR");
    grid->SetReadOnly(grid->ReadOnly());
    EXPECT_EQ(headers.count() + cells.count() + resets.count(), 0);

    peso.SetColor(QColor(Qt::cyan));
    EXPECT_EQ(headers.count(), 1);
    EXPECT_EQ(cell(0, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::cyan));
    grid->ColumnByField("RASTREADO")->AsCheck("R", "NR");
    EXPECT_EQ(headers.count(), 2);
    EXPECT_EQ(text(0, 4), "");
    const auto shown = cells.count();
    grid->SetReadOnly(!grid->ReadOnly());
    EXPECT_EQ(cells.count(), shown + 1);
    EXPECT_FALSE(grid->model()->flags(cell(0, 3)).testFlag(Qt::ItemIsEditable));
}

TEST_F(GridTest, TypedCellsReachTheirFieldsAndPostWhenTheRowIsLeft) {
    ASSERT_TRUE(grid->model()->setData(cell(0, 3), "1.234,5", Qt::EditRole));
    EXPECT_EQ(q.State(), data::DataSetState::Edit);
    EXPECT_DOUBLE_EQ(q.FieldByName("PESO").AsFloat(), 1234.5);
    grid->setCurrentIndex(cell(2, 3));
    EXPECT_EQ(q.State(), data::DataSetState::Browse);
    EXPECT_EQ(q.RecNo(), 3);
    EXPECT_EQ(text(0, 3), "1234,5");
    EXPECT_TRUE(q.UpdatesPending());

    // a text that is no number is refused with the error, the field kept
    EXPECT_FALSE(grid->model()->setData(cell(2, 3), "12x", Qt::EditRole));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(q.FieldByName("PESO").AsFloat(), 13500);
}

TEST_F(GridTest, EventsBandsFooterAndStyle) {
    std::vector<QString> titles;
    grid->OnTitleClick = [&](ui::GridColumn& c) { titles.push_back(c.FieldName()); };
    int doubles = 0;
    grid->OnDblClick = [&] { ++doubles; };
    grid->OnCellStyle = [](int row, const ui::GridColumn& c, ui::CellStyle& s) {
        if (row == 1 && c.FieldName() == "QTDE") s.background = Qt::red;
        if (row == 2) s.bold = true;
    };
    grid->SetFooterCount("OBS", "Total : 0,");
    const int plain = grid->horizontalHeader()->sizeHint().height();
    const int band = grid->AddBand("Recebimento");
    grid->Columns(2).SetBand(band);
    grid->Columns(3).SetBand(band);
    form.resize(640, 240);
    form.show();

    EXPECT_GT(grid->horizontalHeader()->sizeHint().height(), plain);
    EXPECT_EQ(grid->BandCaption(0), "Recebimento");
    emit grid->horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(titles, std::vector<QString>{"PESO"});
    const QRect r = grid->visualRect(cell(1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_EQ(cell(1, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(cell(0, 2).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(cell(2, 0).data(Qt::FontRole).value<QFont>().bold());

    // the footer counts the filled values, also of a row being edited
    EXPECT_EQ(grid->FooterText(), "Total : 1");
    q.First();
    q.Edit();
    q.FieldByName("OBS").SetAsString("first");
    EXPECT_EQ(grid->FooterText(), "Total : 2");
    q.Cancel();
    EXPECT_EQ(grid->FooterText(), "Total : 1");
}

// A column's title, and a band's, shows whole where it fits and ends in "…"
// where its column is too narrow, never cut at both sides.
TEST_F(GridTest, TitlesShowWholeOrEndInAnEllipsis) {
    grid->Columns(1).SetCaption(QStringLiteral("Documento de Identificação Animal"));
    grid->Columns(5).SetCaption(QStringLiteral("Data Nascimento"));
    const int band = grid->AddBand(QStringLiteral("Recebimento do Gado em Pé"));
    grid->Columns(2).SetBand(band);
    form.resize(640, 240);
    form.show();
    QHeaderView* header = grid->horizontalHeader();
    header->resizeSection(0, 100);
    header->resizeSection(1, 140);
    header->resizeSection(2, 60);
    header->resizeSection(3, 60);
    header->resizeSection(5, 200);

    ui::TextRecorder recorder(header->logicalDpiY());
    header->render(&recorder);
    QStringList texts;
    for (const ui::TextRecorder::Text& t : recorder.texts()) texts << t.text;
    const QString ellipsis(QChar(0x2026));
    EXPECT_TRUE(texts.contains("Data Nascimento")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Imprime")) << texts.join('|').toStdString();
    auto cut = [&](const QString& whole) {
        for (const QString& t : texts)
            if (t.endsWith(ellipsis) && t.size() > 1 && whole.startsWith(t.chopped(1))) return true;
        return false;
    };
    EXPECT_TRUE(cut("Documento de Identificação Animal")) << texts.join('|').toStdString();
    EXPECT_TRUE(cut("Recebimento do Gado em Pé")) << texts.join('|').toStdString();

    // a column fitted to its contents still measures its whole title
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    EXPECT_GT(header->sectionSize(1), header->fontMetrics().horizontalAdvance("Documento de Identificação Animal"));
}

TEST_F(GridTest, TabMovesFromCellToCellWhenAsked) {
    auto* after = new QLineEdit(&form);
    after->setObjectName("after");
    form.show();
    form.SetFocus(grid);
    grid->setCurrentIndex(cell(0, 1));
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(form.ActiveControl(), after);  // by default Tab leaves the grid

    grid->TabMovesCells = true;
    form.SetFocus(grid);
    grid->setCurrentIndex(cell(0, 1));
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(form.ActiveControl(), grid);
    EXPECT_EQ(grid->SelectedIndex(), 2);
    grid->setCurrentIndex(cell(2, 5));
    QTest::keyClick(grid, Qt::Key_Tab);  // the last cell: on to the next control
    EXPECT_EQ(form.ActiveControl(), after);
}

// The grid keeps the sizes its cells ask for, so a grid whose columns fit their
// contents need not lay every row out again after each refresh: a size kept must
// be the one Qt's own delegate measures, for every look a cell can take.
TEST_F(GridTest, CellsAskForTheSizeTheStyleMeasures) {
    grid->OnCellStyle = [](int row, const ui::GridColumn&, ui::CellStyle& s) { s.bold = row == 1; };
    grid->setWordWrap(false);
    form.show();
    QStyleOptionViewItem option;
    option.initFrom(grid->viewport());
    option.widget = grid;
    const QStyledItemDelegate plain;
    const auto sameSizes = [&](const char* when) {
        SCOPED_TRACE(when);
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                for (int twice = 0; twice < 2; ++twice)
                    EXPECT_EQ(grid->itemDelegate()->sizeHint(option, cell(r, c)), plain.sizeHint(option, cell(r, c)))
                        << r << "," << c;
    };
    sameSizes("as opened");
    // the same text in bold, beside a check box, and a text that grows, each measured anew
    q.First();
    q.Edit();
    q.FieldByName("NUMERO").SetAsString("L-002");
    q.FieldByName("OBS").SetAsString("a much longer observation than before");
    q.Post();
    q.Last();
    q.Edit();
    q.FieldByName("NUMERO").SetAsString("NR");
    q.Post();
    grid->Columns(1).SetAlignment(Qt::AlignCenter);  // as the check column's
    sameSizes("after an edit");
    option.font.setPointSize(option.font.pointSize() + 6);
    sameSizes("in a larger font");
    EXPECT_GT(grid->itemDelegate()->sizeHint(option, cell(0, 5)).width(),
              grid->itemDelegate()->sizeHint(option, cell(2, 5)).width());
}

// Where two images of one size differ: the number of pixels and the rectangle around them.
std::string differences(const QImage& a, const QImage& b) {
    QRect around;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++n;
                around |= QRect(x, y, 1, 1);
            }
    if (n == 0) return {};
    return QString("%1 pixels in %2x%3 at %4,%5")
        .arg(n)
        .arg(around.width())
        .arg(around.height())
        .arg(around.x())
        .arg(around.y())
        .toStdString();
}

// Cells draw their texts from layouts kept between repaints: each must come out
// as Qt's own delegate paints it, pixel for pixel, in every state a cell can show.
TEST_F(GridTest, CellsPaintAsTheStyleDoes) {
    lookOfEveryKind();
    q.First();
    q.Edit();
    q.FieldByName("OBS").SetAsString("an observation far too long for its narrow cell");
    q.Post();
    form.show();
    const QStyledItemDelegate plain;
    struct Look {
        const char* name;
        QStyle::State state;
        int width;
        bool decorationSelected = false;  // the whole cell highlighted when selected, as some styles do
        bool wrap = false;                // as the grid asks by default
        const char* sheet = nullptr;      // the host application's style sheet
    };
    const Look looks[] = {
        {"as listed", QStyle::State_Enabled | QStyle::State_Active, 90},
        {"selected", QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Selected, 90},
        {"selected, window inactive", QStyle::State_Enabled | QStyle::State_Selected, 90},
        {"selected, whole cell", QStyle::State_Enabled | QStyle::State_Active | QStyle::State_Selected, 90, true},
        {"focused", QStyle::State_Enabled | QStyle::State_Active | QStyle::State_HasFocus, 90},
        {"disabled", QStyle::State_None, 90},
        {"narrow", QStyle::State_Enabled | QStyle::State_Active, 23},
        {"an odd width", QStyle::State_Enabled | QStyle::State_Active, 91},
        {"an odd width, whole cell", QStyle::State_Enabled | QStyle::State_Active, 77, true},
        {"wrapping", QStyle::State_Enabled | QStyle::State_Active, 90, false, true},
        {"wrapping, narrow", QStyle::State_Enabled | QStyle::State_Active, 23, false, true},
        {"under the host's sheet", QStyle::State_Enabled | QStyle::State_Active, 90, false, false,
         "QTableView::item { color: red; }"},
    };
    for (const Look& look : looks) {
        qApp->setStyleSheet(QString::fromLatin1(look.sheet));
        const auto noSheet = qScopeGuard([] { qApp->setStyleSheet({}); });
        QStyleOptionViewItem option;
        option.initFrom(grid->viewport());
        option.widget = grid;
        option.state = look.state;
        option.showDecorationSelected = look.decorationSelected;
        if (look.wrap) option.features |= QStyleOptionViewItem::WrapText;
        option.rect = QRect(3, 2, look.width, grid->rowHeight(0));
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            for (int c = 0; c < grid->model()->columnCount(); ++c) {
                const auto painted = [&](const QAbstractItemDelegate& d) {
                    QImage image(look.width + 6, option.rect.height() + 4, QImage::Format_ARGB32_Premultiplied);
                    image.fill(Qt::white);
                    QPainter p(&image);
                    d.paint(&p, option, cell(r, c));
                    return image;
                };
                // twice: the second from the kept layout
                const QImage expected = painted(plain);
                for (int twice = 0; twice < 2; ++twice)
                    EXPECT_EQ(differences(painted(*grid->itemDelegate()), expected), "")
                        << look.name << ", cell " << r << "," << c;
            }
    }

    // and the whole grid as the view paints it, its current row selected,
    // plain and under the host's sheet
    q.SetRecNo(2);
    for (const char* sheet : {"", "QTableView::item { color: red; }"}) {
        qApp->setStyleSheet(QString::fromLatin1(sheet));
        const auto noSheet = qScopeGuard([] { qApp->setStyleSheet({}); });
        const QImage ours = grid->grab().toImage();
        auto* own = grid->itemDelegate();
        QStyledItemDelegate qt;
        grid->setItemDelegate(&qt);
        EXPECT_EQ(differences(ours, grid->grab().toImage()), "") << sheet;
        grid->setItemDelegate(own);
    }
}

// A text cut short is laid out by the style and kept per look: cut another
// way, it is laid out again, not drawn as it was cut first.
TEST_F(GridTest, ATextCutAnotherWayIsLaidOutAgain) {
    q.First();
    q.Edit();
    q.FieldByName("OBS").SetAsString("an observation far too long for its narrow cell");
    q.Post();
    form.show();
    QStyleOptionViewItem option;
    option.initFrom(grid->viewport());
    option.widget = grid;
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    option.rect = QRect(3, 2, 90, grid->rowHeight(0));
    const auto painted = [&](const QAbstractItemDelegate& d) {
        QImage image(96, option.rect.height() + 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        d.paint(&p, option, cell(0, 5));
        return image;
    };
    const QStyledItemDelegate plain;
    for (const Qt::TextElideMode mode : {Qt::ElideRight, Qt::ElideLeft, Qt::ElideMiddle}) {
        option.textElideMode = mode;
        EXPECT_EQ(differences(painted(*grid->itemDelegate()), painted(plain)), "") << "elided " << mode;
    }
}

// A cell shown again as it was is copied from the image it was first drawn
// into: a second repaint draws no cell anew, a changed text draws its cell
// alone, and the grid comes out as Qt's own delegate paints it each time.
TEST_F(GridTest, CellsShownAgainAreCopiedAsTheyWereDrawn) {
    lookOfEveryKind();
    grid->Columns(5).SetWidth(40);  // its texts cut short
    form.show();
    q.SetRecNo(2);
    const auto& own = static_cast<const ui::CellDelegate&>(*grid->itemDelegate());
    const auto asQtPaints = [&] {
        auto* ours = grid->itemDelegate();
        QStyledItemDelegate qt;
        grid->setItemDelegate(&qt);
        const QImage image = grid->grab().toImage();
        grid->setItemDelegate(ours);
        return image;
    };

    const QImage first = grid->grab().toImage();
    const int made = own.ImagesMade();
    EXPECT_GT(made, 0);
    const QImage second = grid->grab().toImage();
    EXPECT_EQ(own.ImagesMade(), made) << "a second repaint";
    const QImage expected = asQtPaints();
    EXPECT_EQ(differences(first, expected), "");
    EXPECT_EQ(differences(second, expected), "");

    // the first row's number changed: that cell alone is drawn again
    q.First();
    q.Edit();
    q.FieldByName("NUMERO").SetAsString("9999");
    q.Post();
    q.SetRecNo(2);
    const QImage edited = grid->grab().toImage();
    EXPECT_EQ(own.ImagesMade(), made + 1);
    EXPECT_EQ(differences(edited, asQtPaints()), "");

    // a tick: its box alone, a cell without a text, is drawn again
    ASSERT_TRUE(tick(0, 0, true));
    q.SetRecNo(2);
    const QImage ticked = grid->grab().toImage();
    EXPECT_EQ(own.ImagesMade(), made + 2);
    EXPECT_EQ(differences(ticked, asQtPaints()), "");
}

// The grid fills its solid lines itself, one rectangle a line: the viewport
// comes out as Qt's own view over the same rows draws it, whole or in pieces,
// with hidden rows and columns, scrolled. A line of another style is Qt's.
TEST_F(GridTest, GridLinesAreFilledAsQtsViewDrawsThem) {
    lookOfEveryKind();
    grid->Columns(5).SetWidth(40);
    form.show();
    q.SetRecNo(2);
    QTableView qt(&form);
    qt.setModel(grid->model());
    qt.setSelectionModel(grid->selectionModel());
    qt.setGeometry(grid->geometry());
    qt.lower();
    qt.show();
    const QSize size = grid->viewport()->size();
    const auto rendered = [&](QWidget& viewport, const QRegion& region) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        viewport.render(&image, QPoint(), region);
        return image;
    };
    struct Case {
        const char* name;
        std::function<void()> set;
        QRegion region;
        bool filled = true;
    };
    const QRegion whole(QRect(QPoint(), size));
    // rects of one pixel across or along a line too
    const QRegion pieces = QRegion(10, 3, 120, 17) + QRegion(200, 30, 1, 40) + QRegion(150, 25, 60, 1) +
                           QRegion(300, 40, 1, 1) + QRegion(0, 60, size.width(), 3);
    const Case cases[] = {
        {"whole", [] {}, whole},
        {"in pieces", [] {}, pieces},
        {"a hidden column", [&] { grid->Columns(2).SetVisible(false); }, pieces},
        {"a hidden row", [&] { grid->setRowHidden(1, true); }, whole},
        {"scrolled across",
         [&] {
             grid->Columns(1).SetWidth(500);
             grid->horizontalScrollBar()->setValue(37);
         },
         whole},
        {"dashed, as Qt draws it", [&] { grid->setGridStyle(Qt::DashLine); }, pieces, false},
    };
    for (const Case& c : cases) {
        c.set();
        for (int k = 0; k < grid->model()->columnCount(); ++k) {
            qt.setColumnHidden(k, grid->isColumnHidden(k));
            qt.setColumnWidth(k, grid->columnWidth(k));
        }
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            qt.setRowHidden(r, grid->isRowHidden(r));
            qt.setRowHeight(r, grid->rowHeight(r));
        }
        qt.setGridStyle(grid->gridStyle());
        qt.horizontalScrollBar()->setValue(grid->horizontalScrollBar()->value());
        ASSERT_EQ(qt.horizontalHeader()->offset(), grid->horizontalHeader()->offset()) << c.name;
        const int before = grid->LinesFilled();
        const QImage ours = rendered(*grid->viewport(), c.region);
        EXPECT_EQ(grid->LinesFilled() > before, c.filled) << c.name;
        EXPECT_EQ(differences(ours, rendered(*qt.viewport(), c.region)), "") << c.name;
    }
}

// A change of the query that adds or drops rows resets the grid once, however
// many things it tells: each reset has columns fitted to their contents measure
// every row again. The current row follows the query's each time.
TEST_F(GridTest, AChangeOfRowsResetsTheGridOnce) {
    struct Step {
        const char* name;
        std::function<void()> change;
        int rows;
    };
    const Step steps[] = {
        {"a close", [&] { q.Close(); }, 0},
        {"an open", [&] { q.Open(); }, 3},
        {"an append", [&] { q.Append(); }, 4},
        {"its cancel", [&] { q.Cancel(); }, 3},
        {"a delete",
         [&] {
             q.First();
             q.Delete();
         },
         2},
    };
    for (const Step& s : steps) {
        QSignalSpy resets(grid->model(), &QAbstractItemModel::modelReset);
        s.change();
        EXPECT_EQ(resets.count(), 1) << s.name;
        EXPECT_EQ(grid->RowCount(), s.rows) << s.name;
        if (s.rows > 0) {
            EXPECT_EQ(grid->currentIndex().row(), q.viewCurrent()) << s.name;
        }
    }
}

// What a widget repainted, and the widget as it stands on screen.
class Repaints : public QObject {
public:
    explicit Repaints(QWidget& w) : widget_(w) { w.installEventFilter(this); }
    QRegion take() {
        QCoreApplication::processEvents();
        return std::exchange(region_, {});
    }
    QImage onScreen() {
        QCoreApplication::processEvents();
        const QPoint at = widget_.mapTo(widget_.window(), QPoint(0, 0));
        return widget_.screen()
            ->grabWindow(widget_.window()->winId(), at.x(), at.y(), widget_.width(), widget_.height())
            .toImage();
    }
    QImage afterWholeRepaint() {
        widget_.repaint();
        const QImage shown = onScreen();
        take();
        return shown;
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) region_ += static_cast<QPaintEvent*>(e)->region();
        return false;
    }

private:
    QWidget& widget_;
    QRegion region_;
};

// An edit, a post and a change of state show on the row being edited: that row
// alone is repainted, and the screen shows what a whole repaint would.
TEST_F(GridTest, AnEditRepaintsItsRowAlone) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    q.SetRecNo(2);
    Repaints viewport(*grid->viewport());
    viewport.take();
    const QRect row = grid->visualRect(cell(1, 0)).united(grid->visualRect(cell(1, 5)));
    // Qt's update of a row takes a pixel around it too
    const auto within = [&](const QRegion& r) { return (r - QRegion(row.adjusted(0, -2, 0, 2))).isEmpty(); };

    q.Edit();
    EXPECT_TRUE(within(viewport.take())) << "going into edit";
    q.FieldByName("PESO").SetAsFloat(812.5);
    const QRegion typed = viewport.take();
    EXPECT_FALSE(typed.isEmpty());
    EXPECT_TRUE(within(typed)) << "a field set";
    EXPECT_EQ(text(1, 3), "812,5");
    q.Post();
    EXPECT_TRUE(within(viewport.take())) << "the post";
    EXPECT_EQ(differences(viewport.onScreen(), viewport.afterWholeRepaint()), "");
}

// The rows found again leave the header as it was: it is not repainted
// (Qt repaints the current column's title alone as the current cell comes and
// goes). What changes it repaints it, the screen showing what a whole repaint would.
TEST_F(GridTest, TheHeaderIsRepaintedWhenWhatItShowsChanges) {
    grid->AddBand("Lote");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QHeaderView& header = *grid->horizontalHeader();
    Repaints shown(*header.viewport());
    struct Step {
        const char* name;
        std::function<void()> change;
        bool repainted;  // beyond the current column's title
    };
    const Step steps[] = {
        {"the rows found again",
         [&] {
             q.Close();
             q.Open();
         },
         false},
        {"a title", [&] { grid->Columns(1).SetCaption("Número"); }, true},
        {"a column joins a band", [&] { grid->Columns(2).SetBand(0); }, true},
        {"a column hidden", [&] { grid->Columns(3).SetVisible(false); }, true},
        {"a width", [&] { grid->Columns(4).SetWidth(150); }, true},
        {"the rows found again, as they now stand",
         [&] {
             q.Close();
             q.Open();
         },
         false},
    };
    for (const Step& s : steps) {
        shown.take();
        s.change();
        const int current = grid->currentIndex().column();
        const QRect title(header.sectionViewportPosition(current), 0, header.sectionSize(current), header.height());
        EXPECT_EQ((shown.take() - title).isEmpty(), !s.repainted) << s.name;
        EXPECT_EQ(differences(shown.onScreen(), shown.afterWholeRepaint()), "") << s.name;
    }
}

// A header's section is measured once per text and look: the rows found
// again measure none (the rows, all without a title, one size together), a
// new title alone is measured, and both headers ask for the sizes Qt's own
// header measures, after a change of font or of the host's sheet too.
TEST_F(GridTest, HeaderSectionsAreMeasuredOnceAsQtMeasuresThem) {
    form.show();
    auto& titles = static_cast<ui::BandedHeader&>(*grid->horizontalHeader());
    auto& rows = static_cast<ui::RowHeader&>(*grid->verticalHeader());
    QHeaderView qtTitles(Qt::Horizontal, &form);
    QHeaderView qtRows(Qt::Vertical, &form);
    qtTitles.setModel(grid->model());
    qtRows.setModel(grid->model());
    const auto asQtMeasures = [&](const char* when) {
        for (int r = 0; r < grid->RowCount(); ++r) qtRows.setSectionHidden(r, rows.isSectionHidden(r));
        EXPECT_EQ(rows.sizeHint(), qtRows.sizeHint()) << when;
        EXPECT_EQ(titles.sizeHint().width(), qtTitles.sizeHint().width()) << when;
        for (int c = 0; c < grid->ColumnCount(); ++c)
            EXPECT_EQ(titles.sectionSizeHint(c), qtTitles.sectionSizeHint(c)) << when << ", column " << c;
        for (int r = 0; r < grid->RowCount(); ++r)
            EXPECT_EQ(rows.sectionSizeHint(r), qtRows.sectionSizeHint(r)) << when << ", row " << r;
    };
    asQtMeasures("shown");
    const int measuredTitles = titles.Sizes().Measured();
    EXPECT_GT(measuredTitles, 0);
    EXPECT_EQ(rows.Sizes().Measured(), 1);

    q.Close();
    asQtMeasures("no rows");
    q.Open();
    grid->setRowHidden(0, true);
    asQtMeasures("a row hidden");
    q.Append();  // a row more
    asQtMeasures("the rows found again");
    EXPECT_EQ(titles.Sizes().Measured(), measuredTitles);
    EXPECT_EQ(rows.Sizes().Measured(), 1);

    grid->Columns(1).SetCaption("Lote do dia");
    asQtMeasures("a new title");
    EXPECT_EQ(titles.Sizes().Measured(), measuredTitles + 1);

    QFont big = form.font();
    big.setPointSize(big.pointSize() + 6);
    form.setFont(big);
    asQtMeasures("a bigger font");
    EXPECT_GT(titles.Sizes().Measured(), measuredTitles + 1);
    EXPECT_GT(rows.Sizes().Measured(), 1);

    qApp->setStyleSheet("QHeaderView::section { padding: 0 12px; }");
    const auto noSheet = qScopeGuard([] { qApp->setStyleSheet({}); });
    asQtMeasures("under the host's sheet");
}

// Qt's view repaints every row when its window gains or loses the focus. With
// a palette alike in both (the default) and the focus elsewhere nothing
// changes, so nothing is repainted; else the screen shows what a whole repaint
// would: the highlight of another colour, the focus gone from the current cell.
TEST_F(GridTest, AWindowsFocusRepaintsOnlyWhatItChanges) {
    ASSERT_TRUE(grid->palette().isEqual(QPalette::Active, QPalette::Inactive));
    QLineEdit elsewhere(&form);
    elsewhere.setGeometry(0, 210, 100, 20);
    form.show();
    QWidget other;
    other.setGeometry(700, 0, 50, 50);
    other.show();
    struct Case {
        const char* name;
        bool highlightFollows;  // the palette's highlight differs in an inactive window
        bool gridFocused;
    };
    const Case cases[] = {
        {"one look, the focus elsewhere", false, false},
        {"one look, the grid focused", false, true},
        {"the highlight follows the window", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.highlightFollows) {
            QPalette p = grid->palette();
            p.setColor(QPalette::Inactive, QPalette::Highlight, Qt::darkGreen);
            grid->setPalette(p);
        }
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        (c.gridFocused ? static_cast<QWidget*>(grid) : &elsewhere)->setFocus();
        q.SetRecNo(2);
        Repaints viewport(*grid->viewport());
        viewport.take();
        const QImage active = viewport.onScreen();

        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        const bool changes = c.highlightFollows || c.gridFocused;
        EXPECT_EQ(viewport.take().isEmpty(), !changes);
        const QImage inactive = viewport.onScreen();
        EXPECT_EQ(differences(inactive, active).empty(), !changes);
        EXPECT_EQ(differences(inactive, viewport.afterWholeRepaint()), "");

        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        EXPECT_EQ(viewport.take().isEmpty(), !changes);
        EXPECT_EQ(differences(viewport.onScreen(), active), "");
    }
}

// Rows a query takes in at its top (the newest first) show as a whole reopen
// shows them: the same rows in the same order, the columns fitted to their
// contents as wide as a reopen fits them, the same current row and scroll.
// Qt measures the first thousand rows only: past them, a row pushed out of
// those rows no longer widens its column.
TEST_F(GridTest, RowsTakenInShowAsAWholeReopenShowsThem) {
    struct Lado {
        data::Query q;
        data::DataSource ds;
        ui::DBGrid* grid = nullptr;
    };
    struct Case {
        const char* name;
        int rows;            // of the table before
        const char* oldest;  // the number of its oldest row
        int edited;          // a row made wider in place before the rows come, 0 none
        QStringList added;   // numbers of the rows that come
    };
    const Case cases[] = {
        {"a few rows, a wider one coming", 3, "L-001", 0, {"L-000000000000042"}},
        {"two narrow rows coming", 3, "L-001", 0, {"L-4", "L-5"}},
        {"a row widened in place, then one coming", 3, "L-001", 2, {"L-4"}},
        {"the widest pushed past the rows measured", 1000, "L-001-THE-WIDEST-OF-ALL", 0, {"L-1001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn.execute("DELETE FROM LOTE WHERE ID_LOTE > 3");
        conn.execute("UPDATE LOTE SET NUMERO = 'L-00' || ID_LOTE");
        conn.execute(QString("UPDATE LOTE SET NUMERO = '%1' WHERE ID_LOTE = 1").arg(c.oldest));
        for (int id = 4; id <= c.rows; ++id)
            conn.execute(QString("INSERT INTO LOTE (ID_LOTE, NUMERO, QTDE) VALUES (%1, 'L-%1', %1)").arg(id));

        ui::Form janela;
        janela.resize(800, 300);
        Lado lados[2];
        for (int k = 0; k < 2; ++k) {
            Lado& l = lados[k];
            l.q.SetConnection(&conn);
            l.q.SQL = {"SELECT ID_LOTE, NUMERO, QTDE, OBS FROM LOTE ORDER BY ID_LOTE DESC"};
            l.ds.SetDataSet(&l.q);
            l.grid = new ui::DBGrid(QString("grid%1").arg(k), &janela);
            l.grid->setGeometry(k * 400, 0, 380, 300);
            l.grid->AddColumn("NUMERO", "Lote");
            l.grid->AddColumn("QTDE", "Qtde");
            l.grid->AddColumn("OBS", "Obs");
            l.grid->SetDataSource(&l.ds);
            l.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
            l.grid->setSelectionMode(QAbstractItemView::SingleSelection);
            l.grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
            l.grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
            l.q.Open();
        }
        janela.show();
        QCoreApplication::processEvents();
        if (c.edited > 0) {
            const QString wider = QString("L-00%1-NOW-WIDER").arg(c.edited);
            conn.execute(QString("UPDATE LOTE SET NUMERO = '%1' WHERE ID_LOTE = %2").arg(wider).arg(c.edited));
            // the grid that gains rows hears of it as a change of the row's values
            Lado& a = lados[0];
            a.q.CachedUpdates = true;
            ASSERT_TRUE(a.q.Locate("ID_LOTE", core::Variant(double(c.edited))));
            a.q.Edit();
            a.q.FieldByName("NUMERO").SetAsString(wider);
            a.q.Post();
            a.q.CommitUpdates();
            a.q.CachedUpdates = false;
            QCoreApplication::processEvents();
        }
        // the user had moved down the list
        for (Lado& l : lados) {
            l.q.Last();
            l.grid->verticalScrollBar()->setValue(l.grid->verticalScrollBar()->maximum());
        }
        int id = c.rows;
        for (const QString& numero : c.added)
            conn.execute(
                QString("INSERT INTO LOTE (ID_LOTE, NUMERO, QTDE) VALUES (%1, '%2', 7)").arg(++id).arg(numero));

        Lado& ganha = lados[0];
        data::Query novas(conn);
        novas.SQL = {"SELECT ID_LOTE, NUMERO, QTDE, OBS FROM LOTE WHERE ID_LOTE > :ULTIMO ORDER BY ID_LOTE DESC"};
        novas.ParamByName("ULTIMO").SetAsFloat(c.rows);
        novas.Open();
        QSignalSpy resets(ganha.grid->model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(ganha.grid->model(), &QAbstractItemModel::rowsInserted);
        ganha.q.InsertRows(novas, 0);
        ganha.q.First();
        // a reopen measures the rows about where the view stood: from the top,
        // where it shows them after
        Lado& reabre = lados[1];
        reabre.q.First();
        reabre.grid->verticalScrollBar()->setValue(0);
        reabre.q.Close();
        reabre.q.Open();
        QCoreApplication::processEvents();

        EXPECT_EQ(resets.count(), 0);
        EXPECT_EQ(inserted.count(), 1);
        const auto visto = [](const Lado& l) {
            QStringList linhas;
            const QAbstractItemModel* m = l.grid->model();
            for (int r = 0; r < m->rowCount(); ++r)
                linhas << m->index(r, 0).data().toString() + "|" + m->index(r, 1).data().toString();
            return linhas;
        };
        const auto larguras = [](const Lado& l) {
            std::vector<int> w;
            for (int col = 0; col < 3; ++col) w.push_back(l.grid->columnWidth(col));
            return w;
        };
        EXPECT_EQ(visto(ganha), visto(reabre));
        EXPECT_EQ(larguras(ganha), larguras(reabre));
        EXPECT_EQ(ganha.grid->currentIndex(), ganha.grid->model()->index(0, 0));
        EXPECT_EQ(reabre.grid->currentIndex(), reabre.grid->model()->index(0, 0));
        EXPECT_EQ(ganha.q.RecNo(), reabre.q.RecNo());
        EXPECT_EQ(ganha.grid->verticalScrollBar()->value(), reabre.grid->verticalScrollBar()->value());
        const auto selecionadas = [](const Lado& l) {
            std::vector<int> rows;
            for (const QModelIndex& i : l.grid->selectionModel()->selectedRows()) rows.push_back(i.row());
            return rows;
        };
        EXPECT_EQ(selecionadas(ganha), selecionadas(reabre));
    }
}

// A grid hidden with its window asks nothing of its headers' layout: shown
// again, or changed while hidden, it stands as a grid that stayed shown. A
// header hidden alone in a shown grid still lays the grid out without it.
TEST_F(GridTest, AGridHiddenWholeIsLaidOutAsItShowsAgain) {
    const auto make = [&](ui::Form& window, const QString& name) {
        auto* g = new ui::DBGrid(name, &window);
        g->setGeometry(0, 0, 600, 200);
        g->AddColumn("FLAG", "Imprime").AsCheck("1", "0");
        g->AddColumn("NUMERO", "Lote");
        g->AddColumn("OBS", "Obs").AsMemo();
        g->SetFooterCount("OBS", "Total : 0,");
        g->AddBand("Recebimento");
        g->SetDataSource(&ds);
        window.resize(640, 240);
        window.show();
        return g;
    };
    const auto geometry = [](const ui::DBGrid& g) {
        const QWidget* footer = g.findChild<QLabel*>(g.objectName() + "Footer");
        return std::vector<QRect>{g.viewport()->geometry(), g.horizontalHeader()->geometry(),
                                  g.verticalHeader()->geometry(), footer ? footer->geometry() : QRect(),
                                  QRect(g.verticalScrollBar()->minimum(), g.verticalScrollBar()->maximum(),
                                        g.horizontalScrollBar()->minimum(), g.horizontalScrollBar()->maximum())};
    };
    ui::Form hidden, stays;
    ui::DBGrid& grid = *make(hidden, "hidden");
    const ui::DBGrid& other = *make(stays, "stays");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hidden));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stays));
    const auto shown = geometry(grid);
    EXPECT_EQ(shown, geometry(other));

    QSignalSpy columns(grid.horizontalHeader(), &QHeaderView::geometriesChanged);
    QSignalSpy rows(grid.verticalHeader(), &QHeaderView::geometriesChanged);
    hidden.hide();
    EXPECT_EQ(columns.count() + rows.count(), 0);
    hidden.show();
    EXPECT_GT(columns.count(), 0);
    EXPECT_EQ(geometry(grid), shown);

    // rows enough to scroll come while it is hidden
    hidden.hide();
    conn.execute("INSERT INTO LOTE (ID_LOTE, NUMERO, QTDE) SELECT ID_LOTE + 10, NUMERO, QTDE FROM LOTE");
    conn.execute("INSERT INTO LOTE (ID_LOTE, NUMERO, QTDE) SELECT ID_LOTE + 100, NUMERO, QTDE FROM LOTE");
    q.Close();
    q.Open();
    hidden.show();
    QCoreApplication::processEvents();
    EXPECT_NE(geometry(grid), shown);
    EXPECT_EQ(geometry(grid), geometry(other));

    grid.horizontalHeader()->hide();
    EXPECT_EQ(grid.viewport()->geometry().top(), grid.frameWidth());
}

// The grid's frame is filled with the pixels Qt's style strokes for a view's
// frame: shown, disabled, with the focus, in a palette of its own, with one
// scroll bar or both and the corner between them. A corner widget is Qt's.
TEST_F(GridTest, TheFrameIsFilledAsTheStyleDrawsIt) {
    form.resize(640, 240);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTableView qt(&form);
    qt.setModel(grid->model());
    qt.lower();
    qt.show();
    // the view itself without its parts: its frame and the corner between its scroll bars
    const auto own = [](QWidget& w) {
        QImage image(w.size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        w.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return image;
    };
    struct Case {
        const char* name;
        std::function<void(QWidget&)> set;
        QSize size;
        bool filled = true;
    };
    QPalette orange = form.palette();
    orange.setColor(QPalette::Window, QColor(200, 120, 40));
    const Case cases[] = {
        {"shown", [](QWidget&) {}, {600, 200}},
        {"small, without scroll bars",
         [](QWidget& w) {
             static_cast<QAbstractScrollArea&>(w).setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
             static_cast<QAbstractScrollArea&>(w).setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
         },
         {9, 7}},
        {"disabled", [](QWidget& w) { w.setEnabled(false); }, {600, 200}},
        {"with the focus", [](QWidget& w) { w.setFocus(); }, {600, 200}},
        {"a palette of its own", [&](QWidget& w) { w.setPalette(orange); }, {600, 200}},
        {"a scroll bar", [](QWidget&) {}, {760, 60}},
        {"both scroll bars", [](QWidget&) {}, {200, 60}},
        {"a corner widget, as Qt draws it",
         [](QWidget& w) { static_cast<QAbstractScrollArea&>(w).setCornerWidget(new QWidget); },
         {200, 60},
         false},
    };
    for (const Case& c : cases) {
        for (QWidget* w : std::initializer_list<QWidget*>{grid, &qt}) {
            w->setEnabled(true);
            w->setPalette(QPalette());
            static_cast<QAbstractScrollArea*>(w)->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            static_cast<QAbstractScrollArea*>(w)->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            w->setGeometry(QRect(QPoint(), c.size));
            c.set(*w);
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(qt.verticalScrollBar()->isVisible(), grid->verticalScrollBar()->isVisible()) << c.name;
        ASSERT_EQ(qt.horizontalScrollBar()->isVisible(), grid->horizontalScrollBar()->isVisible()) << c.name;
        const int before = ui::PlainFramesFilled();
        const QImage ours = own(*grid);
        EXPECT_EQ(ui::PlainFramesFilled() > before, c.filled) << c.name;
        EXPECT_EQ(differences(ours, own(qt)), "") << c.name;
    }
}

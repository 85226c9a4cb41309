/*
 * Tests how TF_Listagem5::CriaRelatorio lays out a listing from a report::GridColumns description
 * over a query: which columns it keeps and where they sit, the page orientation and the footer's
 * shift, alignment by field and grid kind, hidden columns, the generated page text and how often
 * the logo is read. The fixture opens a one-row query with four text columns, a float and a date.
 * Each test builds a fresh listing, calls CriaRelatorio once, then inspects its bands or the
 * document that Generate returns.
 */
#include "platform/data/query.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/host_session.h"
#include "tracedlots/framework/U_Listagem5.h"

#include <gtest/gtest.h>

namespace {

using report::GridKind;

class Listing : public ::testing::Test {
protected:
    // The declared field names must match the select's aliases in upper case (C1 to C4, VALOR,
    // DATA), because the column descriptions refer to fields by those names.
    void SetUp() override {
        host.sync();
        rows.SetDatabaseName("Data_Base");
        rows.SQL = {"select 'a' c1, 'b' c2, 'c' c3, 'd' c4, 2.5 valor, trunc(sysdate) data from dual"};
        for (const char* text : {"C1", "C2", "C3", "C4"}) rows.DeclareField(text, data::FieldType::String, 10);
        rows.DeclareField("VALOR", data::FieldType::Float);
        rows.DeclareField("DATA", data::FieldType::DateTime);
        rows.Open();
    }

    // Every grid points at the fixture's query, which outlives each listing built inside a test.
    report::GridColumns grid(GridKind kind, std::vector<report::ColumnDescription> columns) {
        return {kind, std::move(columns), &rows};
    }

    testsupport::HostSession host;
    data::Query rows;
};

// Captions in band order, so comparing lists also checks the order of the columns.
QStringList titles(const report::Band& band) {
    QStringList out;
    for (const auto& item : band.Items()) out << item->Caption;
    return out;
}

std::vector<double> lefts(const report::Band& band) {
    std::vector<double> out;
    for (const auto& item : band.Items()) out.push_back(item->Left);
    return out;
}

// Lefts start at 1 and each next left is the previous left plus its width plus 10: 1,
// 1+100+10=111, 111+200+10=321. Columns 300, 300, 200 end at 621+200=821, past portrait, so the
// page turns landscape. Columns of 400 put the third at 821 ending at 1221, past landscape; the
// fourth, 100 wide, still fits at 821 and ends at 921. A single 1100 column is dropped entirely,
// yet the page still turns landscape.
TEST_F(Listing, ColumnsSideBySideTurnLandscapeAndThoseThatDoNotFitAreLeftOut) {
    struct Case {
        const char* what;
        std::vector<int> widths;
        QStringList kept;
        std::vector<double> lefts;
        report::Orientation orientation;
    };
    const auto portrait = report::Orientation::Portrait;
    const auto landscape = report::Orientation::Landscape;
    const Case cases[] = {
        {"all fit the portrait page", {100, 200, 300}, {"A", "B", "C"}, {1, 111, 321}, portrait},
        {"the third passes the portrait width", {300, 300, 200}, {"A", "B", "C"}, {1, 311, 621}, landscape},
        {"the third passes the landscape width; a narrower fourth still fits",
         {400, 400, 400, 100}, {"A", "B", "D"}, {1, 411, 821}, landscape},
        {"one column wider than the landscape page", {1100}, {}, {}, landscape},
    };
    const char* names[] = {"A", "B", "C", "D"};
    const char* fields[] = {"C1", "C2", "C3", "C4"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<report::ColumnDescription> columns;
        for (std::size_t i = 0; i < c.widths.size(); ++i) columns.push_back({names[i], fields[i], c.widths[i], true});
        TF_Listagem5 listing;
        // Footer positions are read before CriaRelatorio, so the expected shift is measured
        // against the designed layout.
        const double footer[] = {listing.QRLabel5->Left, listing.QRSysData1->Left, listing.QRLabel6->Left,
                                 listing.QRSysData2->Left};
        listing.CriaRelatorio(grid(GridKind::DataGrid, columns));

        EXPECT_EQ(titles(*listing.ColumnHeaderBand1), c.kept);
        EXPECT_EQ(lefts(*listing.ColumnHeaderBand1), c.lefts);
        EXPECT_EQ(lefts(*listing.DetailBand1), c.lefts);
        EXPECT_EQ(listing.PageOrientation, c.orientation);
        // In landscape every footer item moves right by 328; in portrait none of them moves.
        const double shift = c.orientation == landscape ? 328 : 0;
        const report::Item* moved[] = {listing.QRLabel5, listing.QRSysData1, listing.QRLabel6, listing.QRSysData2};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(moved[i]->Left, footer[i] + shift) << moved[i]->Name.toStdString();
        // what is kept lies inside the page it is printed on
        for (const auto& item : listing.DetailBand1->Items()) EXPECT_LE(item->Right(), listing.BandWidth());
    }
}

// A float column aligns right in every grid kind; text and dates align left only in a DataGrid and
// right in the other kinds. The header takes the same alignment as its detail item and is bold.
TEST_F(Listing, AlignmentFollowsTheFieldKindAndTheGridKind) {
    struct Case {
        const char* field;
        GridKind kind;
        Qt::Alignment expected;
    };
    const Case cases[] = {
        {"VALOR", GridKind::DataGrid, Qt::AlignRight},  {"VALOR", GridKind::TableView, Qt::AlignRight},
        {"C1", GridKind::DataGrid, Qt::AlignLeft},      {"C1", GridKind::TableView, Qt::AlignRight},
        {"C1", GridKind::BandedView, Qt::AlignRight},   {"DATA", GridKind::DataGrid, Qt::AlignLeft},
        {"DATA", GridKind::BandedView, Qt::AlignRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " in grid kind " + std::to_string(int(c.kind)));
        TF_Listagem5 listing;
        listing.CriaRelatorio(grid(c.kind, {{"Coluna", c.field, 80, true}}));
        // Asserted before indexing item 0, so a missing column fails the test instead of reading
        // out of range.
        ASSERT_EQ(listing.DetailBand1->Items().size(), 1u);
        EXPECT_EQ(listing.ColumnHeaderBand1->Items()[0]->Alignment, c.expected);
        EXPECT_EQ(listing.DetailBand1->Items()[0]->Alignment, c.expected);
        EXPECT_TRUE(listing.ColumnHeaderBand1->Items()[0]->Font.bold());
    }
}

// The middle column is marked not visible; only BandedView drops it, while the other kinds list
// all three columns.
TEST_F(Listing, OnlyABandedViewLeavesItsHiddenColumnsOut) {
    const std::vector<report::ColumnDescription> columns = {
        {"Um", "C1", 80, true}, {"Oculta", "C2", 80, false}, {"Três", "C3", 80, true}};
    for (auto [kind, expected] : {std::pair{GridKind::BandedView, QStringList{"Um", "Três"}},
                                  std::pair{GridKind::TableView, QStringList{"Um", "Oculta", "Três"}},
                                  std::pair{GridKind::DataGrid, QStringList{"Um", "Oculta", "Três"}}}) {
        TF_Listagem5 listing;
        listing.CriaRelatorio(grid(kind, columns));
        EXPECT_EQ(titles(*listing.ColumnHeaderBand1), expected) << int(kind);
    }
}

// The single row fits on one page; the float prints as "2,5", with a decimal comma, next to the
// fixed footer text and the page number.
TEST_F(Listing, PrintsTheTitleTheRowsAndTheFooterOnEveryPage) {
    TF_Listagem5 listing;
    listing.CriaRelatorio(grid(GridKind::DataGrid, {{"Texto", "C1", 80, true}, {"Valor", "VALOR", 80, true}}));
    listing.QRLabel1->Caption = "Listagem Lotes Rastreados";
    const report::Document doc = listing.Generate();
    ASSERT_EQ(doc.pages.size(), 1u);
    const QStringList texts = doc.pages[0].texts();
    for (const char* expected : {"Listagem Lotes Rastreados", "Texto", "Valor", "a", "2,5", " ZELTA - Sistemas Corporativos",
                                 "Emissão:", "Página:", "1"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
}

// With a null query, no column is laid out, yet Generate still produces one page.
TEST_F(Listing, WithoutAQueryTheListingStaysEmpty) {
    TF_Listagem5 listing;
    listing.CriaRelatorio({GridKind::TableView, {{"Um", "C1", 80, true}}, nullptr});
    EXPECT_TRUE(listing.ColumnHeaderBand1->Items().empty());
    EXPECT_EQ(listing.Generate().pages.size(), 1u);
}

// Company 99 has no row, so the logo query finds nothing. The log is emptied before generating, so
// the count covers both Generate calls and shows the logo is read once. The image stays null and
// no message is shown. A listing whose image is disabled issues no logo query, even without
// CriaRelatorio.
TEST_F(Listing, TheLogoIsReadOncePerReportAndAMissingOneSaysNothing) {
    ui::ScriptedDialogs dialogs;
    host.engine().execute("BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(:empresa); END;", {{"empresa", 99.0}});  // no such company
    TF_Listagem5 listing;
    listing.CriaRelatorio(grid(GridKind::DataGrid, {{"Um", "C1", 80, true}}));
    host.takeLog();
    listing.Generate();
    listing.Generate();
    EXPECT_EQ(host.takeLog().count("SELECT LOGOTIPO"), 1);
    EXPECT_TRUE(listing.QRImage1->Picture.isNull());
    EXPECT_TRUE(dialogs.messages.empty());
    // a report whose logo is switched off never asks
    TF_Listagem5 semLogo;
    semLogo.QRImage1->Enabled = false;
    semLogo.Generate();
    EXPECT_EQ(host.takeLog().count("SELECT LOGOTIPO"), 0);
}

}  // namespace

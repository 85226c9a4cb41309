/*
 * Tests the banded report engine through the GroupedReport fixture. Permit rows are loaded into a
 * query, the report is generated into a Document of pages, and each page's items are checked by
 * name. The tests cover grouping, page breaks, memo growth, the query's position and events,
 * failures, empty input, disabled bands and items, and dates taken from the clock.
 */
#include "platform/core/clock.h"
#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "tests/platform/report/report_fixture.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using reporttest::Fixture;
using reporttest::GroupedReport;

// Collects, in page order, the text of every Text item with this name. Items of other kinds with
// the same name are skipped, so a name that is not on the page gives an empty list rather than a
// failure.
QStringList textsOf(const report::Page& page, const QString& item) {
    QStringList out;
    for (const report::PageItem& i : page.items)
        if (i.kind == report::PageItem::Kind::Text && i.name == item) out << i.text;
    return out;
}

// Callers dereference the result without checking it, so the named item must be on the page.
const report::PageItem* first(const report::Page& page, const QString& item) {
    return page.find(item);
}

// With a new page per group, the six rows of addThreePermits split 2, 3 and 1 over GTA-10, GTA-20
// and GTA-30, so the expected table has one row per page.
TEST(BandReport, EachGroupOnItsOwnPageWithItsCountAndPageOfPages) {
    Fixture f;
    reporttest::addThreePermits(f);
    GroupedReport grouped(f.dias());
    const report::Document doc = grouped.report.Generate();

    // Asserted rather than expected, because the loop below indexes pages 0 to 2.
    ASSERT_EQ(doc.pages.size(), 3u);
    const struct {
        const char* gta;
        QStringList dias;
        const char* total;
        const char* page;
    } expected[] = {
        {"GTA-10", {"105000000000001", "105000000000002"}, "2", "Página 1 de 3"},
        {"GTA-20", {"105000000000003", "105000000000004", "105000000000005"}, "3", "Página 2 de 3"},
        {"GTA-30", {"105000000000006"}, "1", "Página 3 de 3"},
    };
    for (int p = 0; p < 3; ++p) {
        // Failures are labelled with the 1-based page number.
        SCOPED_TRACE(p + 1);
        const report::Page& page = doc.pages[p];
        EXPECT_EQ(textsOf(page, "titulo"), QStringList{"Relação de DIA's"});
        EXPECT_EQ(textsOf(page, "numeroGta"), QStringList{expected[p].gta});
        EXPECT_EQ(textsOf(page, "numeroDia"), expected[p].dias);
        EXPECT_EQ(textsOf(page, "totalDias"), QStringList{expected[p].total});
        EXPECT_EQ(textsOf(page, "pagina"), QStringList{expected[p].page});
        // The user text comes from the row data; the empty-query test expects it to be blank.
        EXPECT_EQ(textsOf(page, "usuario"), QStringList{"OPERADOR"});
    }
}

TEST(BandReport, GroupsWithoutNewPageFollowOneAnother) {
    Fixture f;
    reporttest::addThreePermits(f);
    // Passing false keeps groups from starting pages of their own, so all three groups share one
    // page.
    GroupedReport grouped(f.dias(), false);
    // a footer shows the last row of its own group, not the first of the next
    grouped.report.FindBand("grupoGtaFooter")->AddData("ultimoDia", "NUMERO_DIA", 150, 2, 130, 16);
    const report::Document doc = grouped.report.Generate();
    ASSERT_EQ(doc.pages.size(), 1u);
    // The totals come in group order, one per footer: 2, 3, 1.
    EXPECT_EQ(textsOf(doc.pages[0], "totalDias"), (QStringList{"2", "3", "1"}));
    EXPECT_EQ(textsOf(doc.pages[0], "ultimoDia"), (QStringList{"105000000000002", "105000000000005", "105000000000006"}));
    // each footer closes its group before the next header
    const QStringList order = doc.pages[0].texts().filter(QRegularExpression("^(GTA-|\\d$)"));
    EXPECT_EQ(order, (QStringList{"GTA-10", "2", "GTA-20", "3", "GTA-30", "1"}));
}

TEST(BandReport, RowsThatPassThePageGoOnTheNextOneAndNoneIsLost) {
    Fixture f;
    QStringList inserts;
    // One group of 150 rows, each numbered D plus three zero-padded digits (i = 7 gives D007), so
    // text order follows row order.
    for (int i = 1; i <= 150; ++i)
        inserts << QString("insert into dia values (%1, 10, 'GTA-10', 'D%2', 'Macho', null, 'OPERADOR')")
                       .arg(i)
                       .arg(i, 3, 10, QChar('0'));
    f.exec(inserts);
    GroupedReport grouped(f.dias());
    const report::Document doc = grouped.report.Generate();

    // More than two pages means at least one page with no group header or footer on it.
    ASSERT_GT(doc.pages.size(), 2u);
    QStringList all;
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        const report::Page& page = doc.pages[p];
        all << textsOf(page, "numeroDia");
        EXPECT_EQ(textsOf(page, "titulo").size(), 1) << "page header on page " << p + 1;
        // The page count in the footer is the final total, so it is known only once the whole
        // layout is done.
        EXPECT_EQ(textsOf(page, "pagina"), QStringList{QString("Página %1 de %2").arg(p + 1).arg(doc.pages.size())});
        // the body stops above the page footer
        const double footerTop = first(page, "marca")->rect.top() - 2;
        for (const report::PageItem& item : page.items)
            if (item.name == "numeroDia") EXPECT_LE(item.rect.bottom(), footerTop + 1e-6);
    }
    // The count matches the inserts, and the ends are the first and last rows, so the page breaks
    // lose nothing at either edge.
    ASSERT_EQ(all.size(), 150);
    EXPECT_EQ(all.first(), "D001");
    EXPECT_EQ(all.last(), "D150");
    // The group total prints once, after the last row, so the first page has none.
    EXPECT_EQ(textsOf(doc.pages.back(), "totalDias"), QStringList{"150"});
    EXPECT_TRUE(textsOf(doc.pages.front(), "totalDias").isEmpty());
}

TEST(BandReport, AMemoGrowsItsBandAndPushesTheNextRowDown) {
    Fixture f;
    reporttest::addThreePermits(f);
    GroupedReport grouped(f.dias());
    const report::Document doc = grouped.report.Generate();
    // Index 1 is the second group only because each group starts a new page.
    const report::Page& page = doc.pages[1];  // GTA-20: the long motive, then two short rows

    std::vector<const report::PageItem*> motives, numbers;
    for (const report::PageItem& item : page.items) {
        if (item.name == "motivo") motives.push_back(&item);
        if (item.name == "numeroDia") numbers.push_back(&item);
    }
    ASSERT_EQ(motives.size(), 3u);
    ASSERT_EQ(numbers.size(), 3u);
    EXPECT_TRUE(motives[0]->wrap);
    // Taller than three 15-unit lines, so the memo grew its band rather than being clipped.
    EXPECT_GT(motives[0]->rect.height(), 3 * 15.0);  // several lines of text
    EXPECT_GE(numbers[1]->rect.top(), motives[0]->rect.bottom());
    // short rows keep the band's own height
    EXPECT_DOUBLE_EQ(numbers[2]->rect.top() - numbers[1]->rect.top(), 17.0);
}

// Generation starts at record 4 and must leave the query there. The report's BeforePrint runs once
// per Generate, and the page header's runs once per page.
TEST(BandReport, LeavesTheQueryOnItsRowAndRunsBeforePrintOncePerPageHeader) {
    Fixture f;
    reporttest::addThreePermits(f);
    data::Query& rows = f.dias();
    rows.SetRecNo(4);
    GroupedReport grouped(rows);
    int reports = 0, headers = 0;
    grouped.report.BeforePrint = [&] { ++reports; };
    grouped.report.FindBand("cabecalho")->BeforePrint = [&] { ++headers; };
    const report::Document doc = grouped.report.Generate();
    EXPECT_EQ(rows.RecNo(), 4);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(headers, int(doc.pages.size()));
    rows.Last();
    grouped.report.Generate();
    // The second run starts from Last, and both the record number (the sixth of six rows) and the
    // Eof flag are back as they were.
    EXPECT_EQ(rows.RecNo(), 6);
    EXPECT_TRUE(rows.Eof());  // as Last left it
}

// A scroll counter that stays at zero shows the rows were read without firing AfterScroll. Summing
// the DIA numbers over all pages checks that every row was still printed.
TEST(BandReport, ReadsTheRowsInPlaceWithoutScrollEvents) {
    Fixture f;
    reporttest::addThreePermits(f);
    data::Query& rows = f.dias();
    rows.SetRecNo(4);
    int scrolls = 0;
    rows.AfterScroll = [&](data::Query&) { ++scrolls; };
    GroupedReport grouped(rows);
    const report::Document doc = grouped.report.Generate();
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(rows.RecNo(), 4);
    int dias = 0;
    for (const auto& page : doc.pages) dias += textsOf(page, "numeroDia").size();
    EXPECT_EQ(dias, rows.RecordCount());
}

TEST(BandReport, AFailureOnTheWayReachesTheCallerWithTheQueryWhereItWas) {
    Fixture f;
    reporttest::addThreePermits(f);
    data::Query& rows = f.dias();
    rows.SetRecNo(4);
    GroupedReport grouped(rows);
    int details = 0;
    // The third detail row throws, so the failure happens partway through the rows.
    grouped.report.FindBand("detalhe")->BeforePrint = [&] {
        if (++details == 3) throw core::Exception("falha no terceiro");
    };
    EXPECT_THROW(grouped.report.Generate(), core::Exception);
    // Even after an exception, the record is restored and the controls are enabled again.
    EXPECT_EQ(rows.RecNo(), 4);
    EXPECT_FALSE(rows.ControlsDisabled());
}

TEST(BandReport, WithoutRowsOnePageOfHeadersAndFooters) {
    Fixture f;
    // Both an empty query and a closed one must give a single page with the headers and the page
    // footer, a blank user and no group total.
    for (bool open : {true, false}) {
        SCOPED_TRACE(open ? "empty query" : "closed query");
        data::Query& rows = f.dias();
        if (!open) rows.Close();
        GroupedReport grouped(rows);
        const report::Document doc = grouped.report.Generate();
        ASSERT_EQ(doc.pages.size(), 1u);
        EXPECT_EQ(textsOf(doc.pages[0], "titulo"), QStringList{"Relação de DIA's"});
        EXPECT_EQ(textsOf(doc.pages[0], "pagina"), QStringList{"Página 1 de 1"});
        EXPECT_EQ(textsOf(doc.pages[0], "usuario"), QStringList{""});
        EXPECT_TRUE(textsOf(doc.pages[0], "totalDias").isEmpty());
    }
}

// The group footer and the sexo item are disabled, and a date-time system text is added to the
// page footer.
TEST(BandReport, DisabledBandsAndItemsAreNotPrintedAndDatesComeFromTheClock) {
    Fixture f;
    reporttest::addThreePermits(f);
    GroupedReport grouped(f.dias(), false);
    grouped.report.FindBand("grupoGtaFooter")->Enabled = false;
    grouped.report.FindItem("sexo")->Enabled = false;
    report::Item& issued = grouped.report.FindBand("rodape")->Add("emissao", report::ItemKind::SystemText, 300, 2, 130, 16);
    issued.System = report::SystemValue::DateTime;
    // A fixed clock makes the printed stamp known; the expected text shows day, month, year, then
    // time.
    core::setClock([] { return core::toTDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 5))); });
    const report::Document doc = grouped.report.Generate();
    // Resetting the clock here keeps the fixed value from reaching later tests.
    core::resetClock();
    EXPECT_TRUE(textsOf(doc.pages[0], "totalDias").isEmpty());
    EXPECT_TRUE(textsOf(doc.pages[0], "sexo").isEmpty());
    EXPECT_EQ(textsOf(doc.pages[0], "emissao"), QStringList{"05/03/2024 14:30:05"});
}

}  // namespace

#pragma once

// A database of DIAs in three permits, and a grouped report over them shaped as
// the permit lists are: a group per permit on a page of its own, its count at
// the foot, the user and "page N of M" in the page footer.

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "support/temp_dir.h"

#include <QStringList>
#include <memory>

namespace reporttest {

class Fixture {
public:
    Fixture();
    // Runs statements on the database (set-up only).
    void exec(const QStringList& statements);
    // The DIA rows ordered by permit, open.
    data::Query& dias();

    testsupport::TempDir dir;
    data::Connection connection;

private:
    std::unique_ptr<data::Query> dias_;
};

// Permits 10 (2 DIAs), 20 (3 DIAs, one with a long motive) and 30 (1 DIA).
void addThreePermits(Fixture& f);

// The grouped report over `rows`; newPage as the permit list asks.
struct GroupedReport {
    explicit GroupedReport(data::Query& rows, bool newPage = true);
    report::Report report;
};

}  // namespace reporttest

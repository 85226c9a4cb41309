// The hourglass while a station waits behind others for its turn to write.

#include "platform/data/sqlite/engine.h"
#include "platform/data/sqlite/write_turn.h"
#include "platform/ui/form.h"
#include "support/temp_dir.h"
#include "tests/harness/waiting_stations.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

using data::sqlite::DatabaseError;
using data::sqlite::Engine;
using data::sqlite::WriteTurn;

int cursorNow() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? int(c->shape()) : -1;
}

// The screen's hourglass shows as the wait starts and goes as it ends, whether
// the turn came or the wait gave up; a write that waits for no one leaves the cursor alone.
TEST(Cursor, TheHourGlassShowsWhileAStationWaitsForItsTurn) {
    testsupport::TempDir dir;
    const QString path = dir.file("host.db");
    Engine station(path, "a", "", true);
    station.execute("CREATE TABLE T (N NUMBER)");
    const ui::Form form;  // the library's first form sets the hourglass up
    const WriteTurn::WaitNotice screens = WriteTurn::waitNotice();
    ASSERT_TRUE(screens);
    std::vector<int> seen;  // the cursor after each notice
    WriteTurn::setWaitNotice([&](bool waiting) {
        screens(waiting);
        seen.push_back(cursorNow());
    });
    ASSERT_EQ(cursorNow(), -1);

    station.execute("INSERT INTO T VALUES (1)");
    EXPECT_TRUE(seen.empty()) << "no one ahead: no hourglass";

    // the station ahead ends its turn while this one waits
    {
        const testsupport::WaitingStations waiting;
        auto ahead = std::make_unique<WriteTurn>(path, 1000);
        std::thread other([&] {
            EXPECT_TRUE(waiting.reach(1));
            ahead.reset();
        });
        station.execute("INSERT INTO T VALUES (2)");
        other.join();
    }
    EXPECT_EQ(seen, (std::vector<int>{Qt::WaitCursor, -1}));

    // the station ahead keeps its turn past the limit
    seen.clear();
    station.setBusyTimeout(150);
    {
        const WriteTurn keeps(path, 1000);
        EXPECT_THROW(station.execute("INSERT INTO T VALUES (3)"), DatabaseError);
    }
    EXPECT_EQ(seen, (std::vector<int>{Qt::WaitCursor, -1}));
    EXPECT_EQ(cursorNow(), -1);
    WriteTurn::setWaitNotice(screens);
}

}  // namespace

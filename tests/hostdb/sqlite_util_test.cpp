#include "hostdb/sqlite_util.h"
#include "platform/core/format.h"
#include "platform/data/sqlite/engine.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The database's own routines bind and read through the engine's rules, so a
// value they store reads back as one the screens stored.
TEST(SqliteUtil, ARoutineStoresAValueAsTheEngineDoes) {
    testsupport::TempDir dir;
    data::sqlite::Engine engine(dir.file("t.db"), "ZELTA", "", true);
    sqlite3* db = engine.session().db;
    const core::Variant date = core::Variant::dateTime(core::encodeDateTime(2024, 5, 10, 12, 0, 0, 700));

    const auto rows = hostdb::sql::Statement(db, "SELECT ?1, typeof(?2), ?3, ?4")
                          .bind(1, date)
                          .bind(2, core::Variant(2.0))
                          .bind(3, core::Variant(QString()))
                          .bind(4, core::Variant(QString("x")))
                          .rows();
    ASSERT_EQ(rows.size(), 1u);
    const auto engines = engine.execute("SELECT :D FROM DUAL", {{"D", date}});
    EXPECT_EQ(rows[0][0].toString(), "2024-05-10 12:00:01");
    EXPECT_EQ(rows[0][0].toString(), engines.rows.at(0).at(0).toString());
    EXPECT_EQ(rows[0][1].toString(), "real") << "a double is bound as a double";
    EXPECT_TRUE(rows[0][2].isNull()) << "an empty text is NULL";
    EXPECT_EQ(rows[0][3].toString(), "x");
}

}  // namespace

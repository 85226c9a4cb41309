/*
 * Exercises hostdb::sql, the layer that runs statements straight on the engine's sqlite3 handle.
 * Statement binds Variants and returns rows, and StatementCache keeps prepared statements for
 * reuse on one handle. scalar and tableExists are shortcuts over the cache. The checks compare
 * results with those of data::sqlite::Engine on the same database file.
 */
#include "hostdb/sqlite_util.h"
#include "platform/core/format.h"
#include "platform/data/sqlite/engine.h"
#include "support/temp_dir.h"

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
    // The time 12:00:00.700 reads back as 12:00:01, rounded to whole seconds, both here and
    // through the engine.
    EXPECT_EQ(rows[0][0].toString(), "2024-05-10 12:00:01");
    EXPECT_EQ(rows[0][0].toString(), engines.rows.at(0).at(0).toString());
    EXPECT_EQ(rows[0][1].toString(), "real") << "a double is bound as a double";
    EXPECT_TRUE(rows[0][2].isNull()) << "an empty text is NULL";
    EXPECT_EQ(rows[0][3].toString(), "x");
}

// A routine whose statement calls the routine again: the inner call finds the
// kept statement running and prepares one of its own.
void countDown(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The cache is the user data given when CONTA was registered, so it must outlive every call of
    // the routine.
    auto& cache = *static_cast<hostdb::sql::StatementCache*>(sqlite3_user_data(ctx));
    const int n = sqlite3_value_int(argv[0]);
    if (n <= 0) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    try {
        // CONTA(n) yields CONTA(n - 1) + 1 down to 0 at n <= 0, so CONTA(3) is 3; each level
        // prepares the same text while the level above is still stepping it.
        const auto rows = hostdb::sql::Statement(cache, "SELECT CONTA(?1) + 1").bind(1, core::Variant(n - 1)).rows();
        sqlite3_result_int64(ctx, rows.at(0).at(0).toInt64());
    } catch (const std::exception& e) {
        // An exception must not unwind through SQLite's C frames, so it is turned into the
        // statement's error instead.
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

TEST(SqliteUtil, AKeptStatementServesEveryUseAndOneWithinItself) {
    testsupport::TempDir dir;
    data::sqlite::Engine engine(dir.file("t.db"), "ZELTA", "", true);
    sqlite3* db = engine.session().db;
    hostdb::sql::StatementCache cache(db);
    ASSERT_EQ(sqlite3_create_function_v2(db, "CONTA", 1, SQLITE_UTF8, &cache, countDown, nullptr, nullptr, nullptr),
              SQLITE_OK);

    for (int n : {3, 0, 5}) {
        SCOPED_TRACE(n);
        const auto rows = hostdb::sql::Statement(cache, "SELECT CONTA(?1) + 1").bind(1, core::Variant(n)).rows();
        // For n = 3 the routine gives 3 and the outer + 1 gives 4; n = 0 stops at the first call
        // and gives 1.
        EXPECT_EQ(rows.at(0).at(0).toInt64(), n + 1);
    }
    // a value bound for one use is gone at the next
    EXPECT_TRUE(hostdb::sql::Statement(cache, "SELECT ?1").rows().at(0).at(0).isNull());
    EXPECT_EQ(hostdb::sql::scalar(cache, "SELECT ?1", {core::Variant(7)}).toInt64(), 7);
    EXPECT_TRUE(hostdb::sql::Statement(cache, "SELECT ?1").rows().at(0).at(0).isNull());
    EXPECT_TRUE(hostdb::sql::tableExists(cache, "DUAL"));
    EXPECT_FALSE(hostdb::sql::tableExists(cache, "NENHUMA"));
    // Preparing against a missing table throws from the constructor, before any row is read.
    EXPECT_THROW(hostdb::sql::Statement(cache, "SELECT * FROM NENHUMA"), data::sqlite::DatabaseError);
}

}  // namespace

#include "platform/data/sqlite/engine.h"
#include "platform/data/sqlite/function_time.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

namespace ft = data::sqlite::functionTime;

// The calls of a query's functions are counted while asked, once per row, and
// a call made inside another counts in the outer one.
TEST(FunctionTime, CountsTheOutermostCallsOnlyWhileAsked) {
    testsupport::TempDir dir;
    data::sqlite::Engine engine(dir.file("t.db"), "ZELTA", "", true);
    const char* query =
        "SELECT LPAD(X, 3, 0) FROM (SELECT 1 X FROM DUAL UNION ALL SELECT NULL FROM DUAL"
        " UNION ALL SELECT 3 FROM DUAL)";
    engine.execute(query);  // not asked: nothing counted

    ft::start();
    ASSERT_EQ(engine.execute(query).rows.size(), 3u);
    const ft::Spent spent = ft::stop();
    EXPECT_EQ(spent.calls, 3);
    EXPECT_GT(spent.nanoseconds, 0);

    engine.execute(query);
    ft::start();
    {
        const ft::Scope outer;
        const ft::Scope inner;
    }
    EXPECT_EQ(ft::stop().calls, 1);
}

}  // namespace

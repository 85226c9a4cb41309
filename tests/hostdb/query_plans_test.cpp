// The host's routines run statements of their own for each row of the query that
// calls them: on a small plant of believable data none reads a table of the
// plant's history whole.

#include "hostdb/routines.h"
#include "platform/data/sqlite/engine.h"
#include "support/query_plans.h"
#include "tests/harness/small_plant.h"

#include <gtest/gtest.h>

namespace hostdbtest {
namespace {

// The functions only read: they run on the plant itself.
TEST(RoutinePlans, EveryFunctionLooksUpOnlyTheRowsOfItsArguments) {
    data::sqlite::Engine db(testsupport::smallPlantPath(), "OPERADOR", QString());
    int statements = 0;
    for (const hostdb::Function& f : hostdb::functions()) {
        SCOPED_TRACE(f.name.toStdString());
        QStringList args;
        for (int k = 0; k < f.arity; ++k) args << "1";
        testsupport::StatementRecorder recorder(db.handle());
        try {
            db.execute(QString("SELECT %1%2 FROM DUAL").arg(f.name, f.arity ? "(" + args.join(", ") + ")" : ""));
        } catch (const data::sqlite::DatabaseError&) {
            // a routine that refuses these arguments has still run its statements
        }
        for (const QString& sql : recorder.statements()) {
            if (sql.contains("FROM DUAL")) continue;  // the call itself
            ++statements;
            const QStringList reads = testsupport::fullReads(db.handle(), sql);
            EXPECT_TRUE(reads.isEmpty()) << reads.join('\n').toStdString() << "\n"
                                         << testsupport::plan(db.handle(), sql).toStdString();
        }
    }
    EXPECT_GE(statements, 15);
}

}  // namespace
}  // namespace hostdbtest

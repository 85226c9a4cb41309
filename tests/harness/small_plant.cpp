#include "tests/harness/small_plant.h"

#include "hostdb/hostdb.h"
#include "hostdb/sqlite_util.h"
#include "platform/data/sqlite/engine.h"
#include "support/query_plans.h"
#include "support/temp_dir.h"

#include <cmath>
#include <memory>

namespace testsupport {

namespace {

constexpr double kYears = 0.02;  // five slaughter days

// Five days' statistics plan as a plant of five days would: a Bloom filter
// over the few lots of those days, say, where a plant that has kept its years
// looks each one up. So the growing tables count a year's rows, and their rows
// per key stay as the five days have them: the plans are then those of the
// plants of one and five years.
void statisticsOfAYear(const QString& path) {
    data::sqlite::Engine engine(path, "HOSTDB", QString());
    sqlite3* db = engine.handle();
    for (const hostdb::sql::Row& row : hostdb::sql::Statement(db, "SELECT ROWID, TBL, STAT FROM sqlite_stat1").rows()) {
        if (isSetUpTable(row[1].toString())) continue;
        const QString stat = row[2].toString();
        const qsizetype space = stat.indexOf(' ');
        const long long rows = std::llround(stat.left(space).toDouble() / kYears);
        hostdb::sql::Statement(db, "UPDATE sqlite_stat1 SET STAT = ?1 WHERE ROWID = ?2")
            .bind(1, core::Variant(QString::number(rows) + (space < 0 ? QString() : stat.mid(space))))
            .bind(2, row[0])
            .run();
    }
}

}  // namespace

const QString& smallPlantPath() {
    static const TempDir dir;
    static const QString path = [] {
        hostdb::SeedOptions options;
        options.years = kYears;
        const QString made = hostdb::createDatabase(dir.file("plant.db"), "volume", options).databasePath;
        statisticsOfAYear(made);
        return made;
    }();
    return path;
}

sqlite3* smallPlant() {
    static const std::unique_ptr<data::sqlite::Engine> engine =
        std::make_unique<data::sqlite::Engine>(smallPlantPath(), "OPERADOR", QString());
    return engine->handle();
}

}  // namespace testsupport

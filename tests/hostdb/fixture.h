#pragma once

// A database of the test's own per test, and the hostdb program.

#include "hostdb/hostdb.h"
#include "hostdb/script.h"
#include "platform/data/sqlite/engine.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <memory>
#include <utility>

namespace hostdbtest {

// A run of the built `hostdb` program.
struct CommandRun {
    int exitCode;
    QString out;
    QString err;
};

inline CommandRun hostdbCommand(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(ZELTA_BINARY_DIR "/hostdb/hostdb"), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// A fresh database per test made from the schema and then the test's own
// fixture files (tests/hostdb/fixtures/), or the demo seed for the tests of the
// seed itself; and connections to it through the engine.
class Database : public ::testing::Test {
protected:
    explicit Database(QStringList fixtures, QString seed = {})
        : fixtures_(std::move(fixtures)), seed_(std::move(seed)) {}

    void SetUp() override {
        created = hostdb::createDatabase(dir.file("plant.db"), seed_);
        if (fixtures_.isEmpty()) return;
        data::sqlite::Engine engine(created.databasePath, "HOSTDB", QString());
        for (const QString& file : fixtures_)
            hostdb::runScript(engine, testsupport::sourcePath("tests/hostdb/fixtures/" + file));
    }

    std::unique_ptr<data::sqlite::Engine> connect(const QString& user = "OPERADOR", const QString& password = {}) {
        return std::make_unique<data::sqlite::Engine>(created.databasePath, user, password);
    }

    QString rolePassword() const {
        QFile f(created.rolePasswordFile);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll()).trimmed();
    }

    // The one value of a one-row, one-column query.
    static core::Variant value(data::sqlite::Engine& db, const QString& sql, const std::vector<data::sqlite::Bind>& binds = {}) {
        const auto r = db.execute(sql, binds);
        EXPECT_EQ(r.rows.size(), 1u) << sql.toStdString();
        if (r.rows.empty() || r.rows.front().empty()) return {};
        return r.rows.front().front();
    }

    testsupport::TempDir dir;
    hostdb::CreatedDatabase created;

private:
    QStringList fixtures_;
    QString seed_;
};

// The demo plant, for what `hostdb create --seed demo` makes.
class DemoDatabase : public Database {
protected:
    DemoDatabase() : Database({}, "demo") {}
};

}  // namespace hostdbtest

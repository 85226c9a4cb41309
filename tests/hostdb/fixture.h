#pragma once

// A fresh demo database per test, and a connection to it through the engine.

#include "hostdb/hostdb.h"
#include "platform/data/sqlite/engine.h"
#include "tests/support/qt_print.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <memory>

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

class DemoDatabase : public ::testing::Test {
protected:
    void SetUp() override { created = hostdb::createDatabase(dir.file("plant.db"), "demo"); }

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
};

}  // namespace hostdbtest

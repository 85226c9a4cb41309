#pragma once

#include "platform/data/sqlite/engine.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace enginetest {

// A fresh database file per test, with one connection open on it.
class EngineTest : public ::testing::Test {
public:
    // The text of a value as a test compares it; Null reads "<null>".
    static std::string text(const core::Variant& v) {
        if (v.isNull()) return "<null>";
        if (v.type() == core::VarType::Double) return QString::number(v.toDouble(), 'g', 15).toStdString();
        return v.toString().toStdString();
    }

protected:
    void SetUp() override {
        data::sqlite::setExtension(nullptr);
        path = dir.file("host.db");
        engine = std::make_unique<data::sqlite::Engine>(path, "operador", "", true);
    }
    void TearDown() override {
        engine.reset();
        data::sqlite::setExtension(nullptr);
    }

    data::sqlite::Result run(const QString& sql, const std::vector<data::sqlite::Bind>& binds = {}) {
        return engine->execute(sql, binds);
    }
    // The single value of a one-row, one-column query.
    core::Variant value(const QString& sql, const std::vector<data::sqlite::Bind>& binds = {}) {
        const auto r = run(sql, binds);
        EXPECT_EQ(r.rows.size(), 1u) << sql.toStdString();
        if (r.rows.empty() || r.rows[0].empty()) return core::Variant();
        return r.rows[0][0];
    }
    testsupport::TempDir dir;
    QString path;
    std::unique_ptr<data::sqlite::Engine> engine;
};

}  // namespace enginetest

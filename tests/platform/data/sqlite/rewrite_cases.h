#pragma once

// Tables of Oracle statements and what the rewriter makes of them, or the
// error it refuses them with.

#include "platform/data/sqlite/engine.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace rewritecases {

struct Case {
    const char* oracle;
    const char* sqlite;
};

inline void expectRewrites(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oracle);
        try {
            EXPECT_EQ(data::sqlite::Engine::rewrite(QString::fromUtf8(c.oracle)).toStdString(), c.sqlite);
        } catch (const data::sqlite::DatabaseError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
}

// Each statement is refused with an error that holds its text.
inline void expectRefused(const std::vector<std::pair<const char*, const char*>>& cases) {
    for (const auto& [sql, message] : cases) {
        SCOPED_TRACE(sql);
        try {
            data::sqlite::Engine::rewrite(QString::fromUtf8(sql));
            ADD_FAILURE() << "accepted";
        } catch (const data::sqlite::DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(message))) << e.message().toStdString();
        }
    }
}

}  // namespace rewritecases

// A station whose database file was removed, or had a copy moved over it,
// while it held it open: its commits are refused, so nothing is confirmed into
// a file that no later process opens.

#include "fixture.h"

#include "platform/data/sqlite/opened_file.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

using data::sqlite::DatabaseError;
using data::sqlite::Engine;
using data::sqlite::OpenedFile;
using enginetest::EngineTest;

namespace {

// Every way a station writes: a transaction, a write in auto-commit, a block of its own, a block's COMMIT.
struct Write {
    const char* name;
    std::function<void(Engine&, const std::vector<data::sqlite::Bind>&)> write;
};

const std::vector<Write>& writes() {
    static const std::vector<Write> all = {
        {"transaction",
         [](Engine& e, const auto& n) {
             e.begin();
             e.execute("INSERT INTO T VALUES (:N)", n);
             e.commit();
         }},
        {"auto-commit write", [](Engine& e, const auto& n) { e.execute("INSERT INTO T VALUES (:N)", n); }},
        {"block", [](Engine& e, const auto& n) { e.execute("BEGIN INSERT INTO T VALUES (:N); END;", n); }},
        {"block's COMMIT",
         [](Engine& e, const auto& n) {
             e.begin();
             e.execute("BEGIN INSERT INTO T VALUES (:N); COMMIT; END;", n);
         }},
    };
    return all;
}

}  // namespace

TEST_F(EngineTest, ACommitIntoAFileNoLongerAtItsPathIsRefused) {
    run("CREATE TABLE T (N NUMBER)");
    run("INSERT INTO T VALUES (1)");
    sqlite3_wal_checkpoint_v2(engine->handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    const QString backup = dir.file("backup.db");
    ASSERT_TRUE(QFile::copy(path, backup));
    engine.reset();  // a file of its own gets a log of its own

    struct Case {
        const char* name;
        std::function<void()> move;
        bool fileAfter;  // a file at the path for a later station
    };
    const Case cases[] = {
        {"removed with its log and shared memory",
         [&] {
             for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + suffix);
         },
         false},
        {"a copy moved over it",
         [&] {
             QFile::remove(dir.file("copy.db"));
             ASSERT_TRUE(QFile::copy(backup, dir.file("copy.db")));
             ASSERT_EQ(
                 std::rename(QFile::encodeName(dir.file("copy.db")).constData(), QFile::encodeName(path).constData()),
                 0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(backup, path));
        Engine station(path, "estacao", "", false);
        station.setBusyTimeout(200);
        for (const Write& w : writes()) {
            SCOPED_TRACE(w.name);
            EXPECT_NO_THROW(w.write(station, {{"N", 5ll}})) << "the file in place: written";
        }
        EXPECT_EQ(text(station.execute("SELECT COUNT(*) FROM T WHERE N = 5").rows.at(0).at(0)), "4");
        // the log emptied into the file, so a later station does not read this one's log over the copy
        sqlite3_wal_checkpoint_v2(station.handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        c.move();
        for (const Write& w : writes()) {
            SCOPED_TRACE(w.name);
            try {
                w.write(station, {{"N", 10ll}});
                ADD_FAILURE() << "committed into a file no longer there";
            } catch (const DatabaseError& e) {
                EXPECT_EQ(e.reason(), OpenedFile::goneMessage(QFileInfo(path).absoluteFilePath()));
            }
            EXPECT_FALSE(station.inTransaction()) << "rolled back";
        }
        if (c.fileAfter) {
            Engine later(path, "depois", "", false);
            later.setBusyTimeout(200);
            EXPECT_EQ(text(later.execute("SELECT COUNT(*) FROM T").rows.at(0).at(0)), "1") << "the copy as it was";
            EXPECT_EQ(text(later.execute("SELECT COUNT(*) FROM T WHERE N = 10").rows.at(0).at(0)), "0");
            EXPECT_NO_THROW(later.execute("INSERT INTO T VALUES (2)")) << "the refused station holds no turn";
        } else {
            EXPECT_FALSE(QFileInfo::exists(path));
        }
    }
}

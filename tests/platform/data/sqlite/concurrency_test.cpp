// Two stations on one file: writers are serialised, never interleaved.

#include "fixture.h"

#include <QElapsedTimer>
#include <atomic>
#include <set>
#include <thread>

using data::sqlite::DatabaseError;
using data::sqlite::Engine;
using enginetest::EngineTest;

TEST_F(EngineTest, ASecondWriterWaitsForTheFirstToCommit) {
    run("CREATE TABLE T (N NUMBER)");
    run("CREATE SEQUENCE ZELTA_PEC.SQ_T");
    Engine second(path, "outro", "", false);
    engine->begin();
    // the first station reads max + 1 inside its transaction
    const auto next = value("SELECT NVL(MAX(N), 0) + 1 FROM T").toInt64();
    run("INSERT INTO T VALUES (:N)", {{"N", static_cast<long long>(next)}});
    std::atomic<bool> secondDone{false};
    long long secondValue = 0;
    std::thread other([&] {
        second.begin();  // waits here until the first commits
        secondValue = second.execute("SELECT NVL(MAX(N), 0) + 1 FROM T").rows.at(0).at(0).toInt64();
        second.execute("INSERT INTO T VALUES (:N)", {{"N", static_cast<long long>(secondValue)}});
        second.commit();
        secondDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(secondDone);
    engine->commit();
    other.join();
    EXPECT_EQ(secondValue, 2) << "the second saw the first's committed row";
    EXPECT_EQ(text(value("SELECT COUNT(DISTINCT N) FROM T")), "2");
}

TEST_F(EngineTest, SequencesStayUniqueAcrossConnections) {
    run("CREATE SEQUENCE ZELTA_PEC.SQ_T");
    Engine second(path, "outro", "", false);
    std::vector<long long> a, b;
    std::thread other([&] {
        for (int i = 0; i < 50; ++i)
            b.push_back(second.execute("SELECT ZELTA_PEC.SQ_T.NEXTVAL FROM DUAL").rows.at(0).at(0).toInt64());
    });
    for (int i = 0; i < 50; ++i) a.push_back(value("SELECT ZELTA_PEC.SQ_T.NEXTVAL FROM DUAL").toInt64());
    other.join();
    std::set<long long> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    EXPECT_EQ(all.size(), 100u);
}

TEST_F(EngineTest, ALockHeldBeyondTheTimeoutFailsCleanly) {
    run("CREATE TABLE T (N NUMBER)");
    Engine second(path, "outro", "", false);
    second.setBusyTimeout(200);
    engine->begin();
    run("INSERT INTO T VALUES (1)");
    QElapsedTimer timer;
    timer.start();
    try {
        second.execute("INSERT INTO T VALUES (2)");
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("database is locked")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("INSERT INTO T")) << "names what failed";
    }
    EXPECT_GE(timer.elapsed(), 150);
    EXPECT_THROW(second.begin(), DatabaseError);
    EXPECT_FALSE(second.inTransaction());
    // a reader is not blocked, and sees only what is committed
    EXPECT_EQ(text(second.execute("SELECT COUNT(*) FROM T").rows.at(0).at(0)), "0");
    engine->commit();
    EXPECT_EQ(second.execute("INSERT INTO T VALUES (2)").rowsAffected, 1);
}

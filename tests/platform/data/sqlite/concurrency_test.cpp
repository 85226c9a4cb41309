// Two stations on one file: writers are serialised, never interleaved.

#include "fixture.h"

#include "platform/data/sqlite/write_turn.h"
#include "tests/harness/waiting_stations.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using data::sqlite::DatabaseError;
using data::sqlite::Engine;
using data::sqlite::WriteTurn;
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
    const testsupport::WaitingStations waiting;
    std::thread other([&] {
        second.begin();  // waits here until the first commits
        secondValue = second.execute("SELECT NVL(MAX(N), 0) + 1 FROM T").rows.at(0).at(0).toInt64();
        second.execute("INSERT INTO T VALUES (:N)", {{"N", static_cast<long long>(secondValue)}});
        second.commit();
        secondDone = true;
    });
    EXPECT_TRUE(waiting.reach(1));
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
        EXPECT_EQ(e.reason(), WriteTurn::busyMessage(200)) << "the operator's text, not SQLite's";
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

// A station that took the SQLite lock without a turn (a program of its own on
// the file): the turn comes at once, the lock does not, and the operator still
// reads the busy message.
TEST_F(EngineTest, ALockTakenOutsideTheQueueIsToldAsBusy) {
    run("CREATE TABLE T (N NUMBER)");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    engine->setBusyTimeout(200);
    for (const char* write : {"INSERT INTO T VALUES (1)", "BEGIN INSERT INTO T VALUES (1); END;"}) {
        SCOPED_TRACE(write);
        try {
            run(write);
            ADD_FAILURE() << "wrote past a lock held";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.reason(), WriteTurn::busyMessage(200));
        }
        EXPECT_FALSE(engine->inTransaction());
    }
    EXPECT_THROW(engine->begin(), DatabaseError);
    sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(raw);
    EXPECT_EQ(text(value("SELECT COUNT(*) FROM T")), "0");
}

namespace {

// The order in which stations got the write lock, as they record it inside their transactions.
class TurnLog {
public:
    void took(const std::string& who) {
        std::lock_guard lock(mutex_);
        order_.push_back(who);
    }
    std::vector<std::string> order() {
        std::lock_guard lock(mutex_);
        return order_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> order_;
};

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The queue's counter set to the ticket the next station draws (little-endian, as stored).
void setCounter(const QString& path, unsigned long long counter) {
    QFile queue(WriteTurn::pathFor(path));
    ASSERT_TRUE(queue.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray bytes(8, 0);
    for (int i = 0; i < 8; ++i) bytes[i] = char((counter >> (8 * i)) & 0xff);
    queue.write(bytes);
}

// A first station holds its turn; the next one waits until it lets go.
void nextWaitsForTheFirst(const QString& path) {
    auto first = std::make_unique<WriteTurn>(path, 1000);
    std::atomic<bool> next{false};
    const testsupport::WaitingStations waiting;
    std::thread waiter([&] {
        const WriteTurn after(path, 5000);
        next = true;
    });
    EXPECT_TRUE(waiting.reach(1));
    EXPECT_FALSE(next) << "went ahead of the ticket before it";
    first.reset();
    waiter.join();
    EXPECT_TRUE(next);
}

}  // namespace

// A station that commits and at once begins again (the next animal) goes
// behind those already waiting, instead of winning the lock every time.
TEST_F(EngineTest, StationsTakeTheWriteLockInTheOrderTheyAsked) {
    Engine b(path, "b", "", false), c(path, "c", "", false);
    TurnLog log;
    const testsupport::WaitingStations waiting;
    engine->begin();
    log.took("a");
    auto station = [&](Engine& e, const std::string& name) {
        return std::thread([&e, &log, name] {
            e.begin();
            log.took(name);
            pause(60);
            e.commit();
        });
    };
    std::thread tb = station(b, "b");
    EXPECT_TRUE(waiting.reach(1));
    std::thread tc = station(c, "c");
    EXPECT_TRUE(waiting.reach(2));
    engine->commit();
    engine->begin();  // the next animal of the first station
    log.took("a");
    engine->commit();
    tb.join();
    tc.join();
    EXPECT_EQ(log.order(), (std::vector<std::string>{"a", "b", "c", "a"}));
}

// The wait is bounded per station ahead, not in all: each turn ahead may take
// up to the limit, and one that takes longer makes the waiter give up with a
// message for the operator, its place freed for those behind it.
TEST_F(EngineTest, AWaitingStationGivesUpWhenTheTurnAheadOutlastsTheLimit) {
    Engine b(path, "b", "", false), c(path, "c", "", false);
    c.setBusyTimeout(250);
    const testsupport::WaitingStations waiting;
    engine->begin();
    std::thread tb([&] {
        b.begin();
        pause(150);
        b.commit();
    });
    EXPECT_TRUE(waiting.reach(1));
    std::thread first([&] {
        pause(150);
        engine->commit();
    });
    QElapsedTimer timer;
    timer.start();
    c.begin();  // 150 ms for a, then 150 ms for b: each under the limit, together over it
    EXPECT_GE(timer.elapsed(), 250);
    EXPECT_TRUE(c.inTransaction());
    c.commit();
    first.join();
    tb.join();

    engine->begin();
    timer.restart();
    try {
        c.begin();
        FAIL() << "waited past the limit";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), "Banco de dados ocupado: outra estação não liberou a gravação em 0,25 segundos. "
                               "Nada foi gravado; tente novamente.");
    }
    EXPECT_GE(timer.elapsed(), 250);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(c.inTransaction());
    // the one that gave up holds no place: the next writer goes as soon as the lock is free
    engine->commit();
    timer.restart();
    b.begin();
    EXPECT_LT(timer.elapsed(), 200);
    b.rollback();
}

// A block's COMMIT ends the transaction without commit(): the turn ends with it.
TEST_F(EngineTest, ATurnEndsWithTheTransactionWhateverEndsIt) {
    run("CREATE TABLE T (N NUMBER)");
    Engine b(path, "b", "", false);
    b.setBusyTimeout(300);
    engine->begin();
    run("BEGIN INSERT INTO T VALUES (1); COMMIT; END;");
    EXPECT_FALSE(engine->inTransaction());
    EXPECT_NO_THROW(b.begin());
    b.rollback();
}

// A COMMIT that fails and ends the transaction with it (a full disk; here a
// hook that refuses it) gives the turn back at once, not at the station's next
// statement, which may be an animal away.
TEST_F(EngineTest, AFailedCommitGivesTheTurnBackAtOnce) {
    run("CREATE TABLE T (N NUMBER)");
    Engine b(path, "b", "", false);
    b.setBusyTimeout(200);
    sqlite3_commit_hook(
        engine->handle(), [](void*) { return 1; }, nullptr);
    engine->begin();
    run("INSERT INTO T VALUES (1)");
    EXPECT_THROW(engine->commit(), DatabaseError);
    ASSERT_FALSE(engine->inTransaction()) << "the failed COMMIT ended the transaction";
    EXPECT_NO_THROW(b.begin()) << "the next station goes";
    b.rollback();

    sqlite3_commit_hook(engine->handle(), nullptr, nullptr);
    engine->begin();
    run("INSERT INTO T VALUES (2)");
    engine->commit();
    EXPECT_NO_THROW(b.begin()) << "as after a commit that succeeds";
    EXPECT_EQ(text(b.execute("SELECT NVL(SUM(N), 0) FROM T").rows.at(0).at(0)), "2");
    b.rollback();
}

// The same for a write outside a transaction, which commits on its own: a
// COMMIT that fails, ending the transaction or leaving it open (a key checked
// at the end), or the statement itself refused, and nothing of the write is
// kept and the turn goes back with the statement.
TEST_F(EngineTest, AFailedWriteOutsideATransactionGivesTheTurnBackAtOnce) {
    run("CREATE TABLE T (N NUMBER PRIMARY KEY)");
    run("INSERT INTO T VALUES (1)");
    ASSERT_EQ(sqlite3_exec(engine->handle(),
                           "CREATE TABLE C (N INTEGER REFERENCES T (N) DEFERRABLE INITIALLY DEFERRED); "
                           "PRAGMA foreign_keys = ON",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    Engine b(path, "b", "", false);
    b.setBusyTimeout(200);
    struct Case {
        const char* name;
        const char* sql;
        int (*commitHook)(void*);
    };
    const Case cases[] = {
        {"its COMMIT refused", "INSERT INTO T VALUES (2)", [](void*) { return 1; }},
        {"its COMMIT failed, the transaction still open", "INSERT INTO C VALUES (9)", nullptr},
        {"the statement refused", "INSERT INTO T VALUES (1)", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sqlite3_commit_hook(engine->handle(), c.commitHook, nullptr);
        EXPECT_THROW(run(c.sql), DatabaseError);
        ASSERT_FALSE(engine->inTransaction()) << "rolled back";
        EXPECT_NO_THROW(b.begin()) << "the next station goes";
        b.rollback();
    }
    sqlite3_commit_hook(engine->handle(), nullptr, nullptr);
    run("INSERT INTO C VALUES (1)");
    EXPECT_NO_THROW(b.begin()) << "as after a write that succeeds";
    EXPECT_EQ(text(b.execute("SELECT SUM(N) FROM T").rows.at(0).at(0)), "1") << "nothing of the failed writes";
    EXPECT_EQ(text(b.execute("SELECT SUM(N) FROM C").rows.at(0).at(0)), "1");
    b.rollback();
}

// The queue file sits beside the database, readable by its owner alone.
TEST_F(EngineTest, TheWriteQueueIsAFileOfTheOwnerOnly) {
    engine->begin();
    engine->commit();
    EXPECT_EQ(testsupport::modeOf(path + "-turns"), 0600);
}

// A write outside a transaction (a label's date of use, a transfer, an
// import's line, a delete) takes its turn like a transaction: it waits behind
// the station whose turn it is, even before that one takes the lock, and gives
// up with the operator's message. Reads go past the queue.
TEST_F(EngineTest, AWriteOutsideATransactionTakesItsTurn) {
    run("CREATE TABLE T (N NUMBER)");
    run("INSERT INTO T VALUES (1)");
    Engine b(path, "b", "", false);
    b.execute("CREATE TEMP TABLE LISTA (N NUMBER)");
    const char* writes[] = {"INSERT INTO T VALUES (2)", "UPDATE T SET N = 2", "DELETE FROM T",
                            "BEGIN UPDATE T SET N = 2; END;"};
    b.setBusyTimeout(200);
    {
        const WriteTurn ahead(path, 1000);  // another station's turn
        for (const char* write : writes) {
            SCOPED_TRACE(write);
            QElapsedTimer timer;
            timer.start();
            try {
                b.execute(write);
                ADD_FAILURE() << "went ahead of the turn";
            } catch (const DatabaseError& e) {
                EXPECT_EQ(e.reason(), WriteTurn::busyMessage(200));
            }
            EXPECT_GE(timer.elapsed(), 150);
            EXPECT_FALSE(b.inTransaction());
        }
        // had they queued behind the turn held ahead, they would wait for it the whole limit and be refused
        b.setBusyTimeout(30000);
        const testsupport::WaitingStations waiting;
        EXPECT_EQ(text(b.execute("SELECT N FROM T").rows.at(0).at(0)), "1") << "nothing was written";
        EXPECT_EQ(waiting.count(), 0) << "a read does not queue";
        EXPECT_EQ(b.execute("INSERT INTO LISTA VALUES (1)").rowsAffected, 1);
        EXPECT_EQ(b.execute("DELETE FROM LISTA").rowsAffected, 1);
        EXPECT_EQ(waiting.count(), 0) << "nor does a write to the connection's own TEMP table";
    }

    // within the limit it waits, then goes in its place: before a station that asked after it
    b.setBusyTimeout(30000);
    Engine c(path, "c", "", false);
    auto ahead = std::make_unique<WriteTurn>(path, 1000);
    std::atomic<bool> written{false};
    const testsupport::WaitingStations waiting;
    std::thread tb([&] {
        b.execute("UPDATE T SET N = 2");
        written = true;
    });
    EXPECT_TRUE(waiting.reach(1));
    std::string cSaw;
    std::thread tc([&] {
        c.begin();
        cSaw = text(c.execute("SELECT N FROM T").rows.at(0).at(0));
        c.commit();
    });
    EXPECT_TRUE(waiting.reach(2));
    EXPECT_FALSE(written) << "waits while the turn ahead is held";
    ahead.reset();
    tb.join();
    tc.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(cSaw, "2") << "the station that asked later went after the write";
}

// The counter's largest value: the ticket after it still waits for it.
TEST_F(EngineTest, TheTicketAfterTheLargestWaitsForIt) {
    setCounter(path, ~0ull);
    nextWaitsForTheFirst(path);
    EXPECT_NO_THROW(engine->begin()) << "and the queue goes on";
    engine->rollback();
}

// Wherever the tickets stand on the ring of slots, the next one waits for the
// one before it: the window it looks back over may lie in one run of slots, end
// on the ring's last slot or wrap round to its first.
TEST_F(EngineTest, TheNextTicketWaitsForTheOneBeforeItAnywhereOnTheRing) {
    struct Case {
        const char* name;
        unsigned long long counter;  // the ticket the first station draws
    };
    const Case cases[] = {
        {"the window inside the ring", 100},
        {"the window ending on the ring's last slot", 1087},
        {"the first ticket on the last slot", 1023},
        {"the window wrapping round", 1030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setCounter(path, c.counter);
        nextWaitsForTheFirst(path);
    }
}

// Something else where the queue goes (a FIFO, a folder, a link) is refused
// with a message that names it, before anything is written, and left as it is.
TEST_F(EngineTest, AQueueThatIsNotAFileIsRefused) {
    run("CREATE TABLE T (N NUMBER)");
    const QString queue = WriteTurn::pathFor(path);
    const QString target = dir.file("elsewhere");
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(queue).constData(), 0600), 0); }},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(queue)); }},
        {"link to a file",
         [&] {
             QFile f(target);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_TRUE(QFile::link(target, queue));
         }},
        {"link to nothing", [&] { ASSERT_TRUE(QFile::link(dir.file("nowhere"), queue)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(queue);  // the one the table's creation made
        c.make();
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(queue).constData(), &before), 0);
        for (const std::function<void()>& write :
             std::vector<std::function<void()>>{[&] { engine->begin(); }, [&] { run("INSERT INTO T VALUES (1)"); }}) {
            try {
                write();
                ADD_FAILURE() << "wrote with no queue";
            } catch (const DatabaseError& e) {
                EXPECT_EQ(e.reason(), WriteTurn::notAFileMessage(queue));
                EXPECT_TRUE(e.reason().contains(queue)) << "names the file";
            }
            EXPECT_FALSE(engine->inTransaction());
        }
        EXPECT_EQ(text(value("SELECT COUNT(*) FROM T")), "0");
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(queue).constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << "left as it was";
        EXPECT_EQ(QFileInfo(target).size(), 0) << "nothing written through a link";
        EXPECT_FALSE(QFileInfo::exists(dir.file("nowhere"))) << "nothing made at a link's end";
        if (QFileInfo(queue).isDir() && !QFileInfo(queue).isSymLink())
            QDir().rmdir(queue);
        else
            QFile::remove(queue);
        QFile::remove(target);
    }
    EXPECT_NO_THROW(run("INSERT INTO T VALUES (1)")) << "a queue made afresh once the thing is gone";
}

namespace {

// The descriptors this process has open.
int openDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// Files can grow no more while it lives (the write gets EFBIG, not the signal).
class NoFileGrowth {
public:
    NoFileGrowth() {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        rlimit none = before_;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
        signal_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~NoFileGrowth() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, signal_);
    }
    NoFileGrowth(const NoFileGrowth&) = delete;
    NoFileGrowth& operator=(const NoFileGrowth&) = delete;

private:
    rlimit before_{};
    void (*signal_)(int) = SIG_DFL;
};

}  // namespace

// A turn that fails while opening the queue, drawing its ticket or waiting
// for those ahead closes the queue it opened, and with it every lock it took:
// the next station draws its ticket and goes without waiting.
TEST_F(EngineTest, ATurnThatFailsAtAnyStepLeavesNoDescriptorNorLockBehind) {
    const QString queue = WriteTurn::pathFor(path);
    struct Case {
        const char* name;
        QString expected;
        std::function<void()> fail;  // raises the turn's error
        std::function<void()> after;
    };
    std::unique_ptr<WriteTurn> ahead;
    const Case cases[] = {
        {"opened, then found to be a FIFO", WriteTurn::notAFileMessage(queue),
         [&] {
             QFile::remove(queue);
             ASSERT_EQ(::mkfifo(QFile::encodeName(queue).constData(), 0600), 0);
             const WriteTurn turn(path, 1000);
         },
         [&] { QFile::remove(queue); }},
        {"a folder that does not open", WriteTurn::notAFileMessage(queue),
         [&] {
             QFile::remove(queue);
             ASSERT_TRUE(QDir().mkdir(queue));
             const WriteTurn turn(path, 1000);
         },
         [&] { QDir().rmdir(queue); }},
        {"the ticket not written", QStringLiteral("Cannot write the write queue %1: ").arg(queue),
         [&] {
             const NoFileGrowth full;
             const WriteTurn turn(path, 1000);
         },
         [] {}},
        {"given up behind the turn ahead", WriteTurn::busyMessage(50),
         [&] {
             ahead = std::make_unique<WriteTurn>(path, 1000);
             const int withAhead = openDescriptors();
             try {
                 const WriteTurn turn(path, 50);
             } catch (const DatabaseError&) {
                 EXPECT_EQ(openDescriptors(), withAhead);
                 throw;
             }
         },
         [&] { ahead.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = openDescriptors();
        try {
            c.fail();
            ADD_FAILURE() << "the turn did not fail";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.reason().startsWith(c.expected)) << e.reason().toStdString();
        }
        c.after();
        // a lock left behind would hold the next ticket up for good: stop before taking it
        ASSERT_EQ(openDescriptors(), before) << "a descriptor left open";
        const testsupport::WaitingStations waiting;
        const WriteTurn next(path, 1000);
        EXPECT_EQ(waiting.count(), 0) << "the next station waited for one that failed";
    }
}

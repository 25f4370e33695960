#include "services/BackgroundQuery.h"
#include "services/db/Connection.h"
#include "services/db/DbError.h"
#include "services/db/ResultTable.h"
#include "services/db/Transaction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

namespace tavi::db {
namespace {

// Counts far past anything a test waits for: only a cancel ends it in time.
const QString kEndless = QStringLiteral(
    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 4000000000) "
    "select count(*) from n");

class CancelTest : public ::testing::TestWithParam<Connection::Kind>
{
protected:
    void SetUp() override
    {
        file.open(connection, GetParam());
        connection.execute(QStringLiteral("create table goods(id int, name varchar(20))"));
        connection.execute(QStringLiteral("insert into goods values(1, 'tea')"));
    }
    int goods()
    {
        return connection.queryReadOnly(QStringLiteral("select count(*) from goods"))
            ->column(0)
            .value(0)
            .toInt();
    }

    test::TestDatabase file;
    Connection connection;
};

// A statement that reaches the connection from another thread while a worker reads waits for
// the worker: a connection serves one thread at a time, and sharing it would corrupt it.
TEST_P(CancelTest, AnotherThreadWaitsForTheWorkersStatementOnTheSameConnection)
{
    // Counted while the worker's rows come in, so inside its statement.
    std::atomic<int> batches = 0;
    connection.engine().setRowsWatcher([&](const ResultTable &rows) {
        if (rows.rowCount() >= 64)
            ++batches;
    });
    std::atomic<bool> started = false;
    int fetched = 0;
    QString failure;
    std::thread worker([&] {
        started = true;
        try {
            fetched = connection
                          .queryReadOnly(QStringLiteral(
                              "with recursive n(i) as (select 1 union all select i + 1 from n "
                              "where i < 1000000) select i from n"))
                          ->rowCount();
        } catch (const DbError &e) {
            failure = e.message();
        }
    });
    while (!started)
        std::this_thread::yield();
    QThread::msleep(50);
    const int seen = goods();
    const int batchesSeen = batches;
    worker.join();
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(fetched, 1000000) << failure.toStdString();
    EXPECT_GT(batches, 0);
    EXPECT_EQ(batchesSeen, batches) << "the second statement ran beside the worker's";
}

// The statement runs on a worker while this thread goes on taking events; a cancel from here
// stops it, the work learns it was cancelled, and the connection is fit for the next statement
// with no transaction left open.
TEST_P(CancelTest, ACancelFromTheWindowsThreadStopsALongStatement)
{
    BackgroundQuery query(connection);
    bool cancelled = false;
    bool ended = false;
    QObject::connect(&query, &BackgroundQuery::finished, [&] { ended = true; });
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (++ticks == 20)
            query.cancel();
    });
    ticker.start();
    ASSERT_TRUE(query.start([&] {
        try {
            connection.queryReadOnly(kEndless);
        } catch (const CancelledError &) {
            cancelled = true;
        }
    }));
    EXPECT_TRUE(query.isRunning());
    EXPECT_FALSE(query.start([] {})) << "one statement at a time";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 30000)) << "the cancel did not stop it";
    EXPECT_GE(ticks, 20) << "events went on while it ran";
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(query.wasCancelled());
    EXPECT_FALSE(query.isRunning());
    EXPECT_TRUE(query.error().isEmpty());

    EXPECT_EQ(connection.transactionDepth(), 0);
    EXPECT_EQ(goods(), 1) << "the next statement runs";
    Transaction write(connection, TransactionKind::Write);
    connection.execute(QStringLiteral("insert into goods values(2, 'coffee')"));
    write.commit();
    EXPECT_EQ(goods(), 2);
}

// A cancel that comes before the statement starts (while the work composes it) still stops it;
// commands and transaction control are never stopped, so a rollback after it is never lost.
TEST_P(CancelTest, AnInterruptStopsLaterReadsButNeverCommands)
{
    const std::unique_ptr<PreparedRead> prepared =
        connection.prepareReadOnly(QStringLiteral("select name from goods where id=?"));
    connection.engine().interrupt();
    EXPECT_THROW(connection.queryReadOnly(QStringLiteral("select * from goods")), CancelledError);
    EXPECT_THROW(connection.queryReadOnly(QStringLiteral("select * from goods"), {}, 1),
                 CancelledError);
    EXPECT_THROW(prepared->run({1}), CancelledError);
    {
        Transaction write(connection, TransactionKind::Write);
        connection.execute(QStringLiteral("insert into goods values(2, 'coffee')"));
        write.rollback();
    }
    connection.engine().clearInterrupt();
    EXPECT_EQ(goods(), 1);
    EXPECT_EQ(prepared->run({1})->column(0).value(0).toString(), QStringLiteral("tea"));

    // A new piece of work starts with the interrupt cleared.
    connection.engine().interrupt();
    BackgroundQuery query(connection);
    int rows = -1;
    ASSERT_TRUE(query.start([&] { rows = goods(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !query.isRunning(); }, 10000));
    EXPECT_EQ(rows, 1);
}

// Closing the window while a statement runs cancels it and waits for the worker.
TEST_P(CancelTest, DestroyingTheRunnerStopsItsStatement)
{
    bool cancelled = false;
    {
        BackgroundQuery query(connection);
        query.start([&] {
            try {
                connection.queryReadOnly(kEndless);
            } catch (const CancelledError &) {
                cancelled = true;
            }
        });
        QTest::qWait(100);
    }
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(goods(), 1);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, CancelTest,
                         ::testing::Values(Connection::Kind::Local, Connection::Kind::Server),
                         [](const ::testing::TestParamInfo<Connection::Kind> &engine) {
                             return engine.param == Connection::Kind::Local ? "Local" : "Server";
                         });

}  // namespace
}  // namespace tavi::db

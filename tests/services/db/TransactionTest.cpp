/*
 * Checks the Transaction guard over Connection on both the local and the server engine. Nested
 * guards raise and lower transactionDepth. An inner guard destroyed without commit undoes only its
 * own work. An outer guard destroyed without commit undoes everything, including committed inner
 * work. A separate test uses two connections to one file to show that a write transaction waits
 * for another writer's lock instead of failing at its first write.
 */
#include "services/db/Connection.h"
#include "services/db/DbError.h"
#include "services/db/Recordset.h"
#include "services/db/Transaction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <chrono>
#include <thread>

namespace tavi::db {
namespace {

// Both engines: the local one, and the server engine over the SQLite ODBC driver.
class TransactionTest : public ::testing::TestWithParam<Connection::Kind>
{
protected:
    void SetUp() override
    {
        // Every parameterised test starts from a fresh file holding an empty table t.
        file.open(connection, GetParam());
        connection.execute(QStringLiteral("create table t(v int)"));
    }
    int count()
    {
        return int(
            connection.openQuery(QStringLiteral("select count(*) from t"))->valueAt(0, 0).toInt());
    }
    // Binds v to the ? placeholder instead of splicing it into the text.
    void insert(int v) { connection.execute(QStringLiteral("insert into t(v) values(?)"), {v}); }

    test::TestDatabase file;
    Connection connection;
};

// The first inner guard leaves scope uncommitted, so 2 is undone. 3 is committed into the outer
// transaction, which leaves 1 and 3: count 2, sum 4.
TEST_P(TransactionTest, InnerWorkUndoneAloneOuterWorkKept)
{
    {
        Transaction outer(connection);
        insert(1);
        {
            Transaction inner(connection);
            insert(2);
            EXPECT_EQ(connection.transactionDepth(), 2);
        }
        {
            Transaction inner(connection);
            insert(3);
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(connection.transactionDepth(), 0);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(connection.openQuery(QStringLiteral("select sum(v) from t"))->valueAt(0, 0).toInt(),
              4);
}

// The failing insert throws before outer.commit(). The guards are destroyed while the exception
// unwinds, which rolls back both inserts, the committed inner one included, and the depth returns
// to 0.
TEST_P(TransactionTest, LeavingWithoutCommitUndoesEverything)
{
    try {
        Transaction outer(connection);
        insert(1);
        Transaction inner(connection);
        insert(2);
        inner.commit();
        connection.execute(QStringLiteral("insert into nowhere values(1)"));
        outer.commit();
        FAIL() << "the statement should have failed";
    } catch (const DbError &) {
    }
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(connection.transactionDepth(), 0);
    insert(5);
    EXPECT_EQ(count(), 1) << "the connection works on after the rollback";
}

// A transaction that reads before it writes cannot wait for another writer at its first write (the
// engine refuses at once rather than risk a deadlock), so one that will write takes the lock
// first, waiting for the other to finish.
TEST(WriteTransactionTest, WaitsForAnotherWriterInsteadOfFailingAtItsFirstWrite)
{
    test::TestDatabase file;
    Connection mine;
    file.open(mine, Connection::Kind::Local);
    mine.execute(QStringLiteral("create table t(v int)"));
    Connection other;
    other.openLocal(file.path());
    // other holds the write lock with an uncommitted row, and a thread commits it after 300 ms.
    // mine's Transaction has to wait for that; then its read and insert succeed, giving two rows.
    other.execute(QStringLiteral("BEGIN IMMEDIATE"));
    other.execute(QStringLiteral("insert into t values(1)"));
    std::thread finish([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.execute(QStringLiteral("COMMIT"));
    });
    try {
        Transaction work(mine);
        mine.openQuery(QStringLiteral("select count(*) from t"));
        mine.execute(QStringLiteral("insert into t values(2)"));
        work.commit();
    } catch (const DbError &e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    // Joined before the final count, so other's commit has finished.
    finish.join();
    EXPECT_EQ(mine.openQuery(QStringLiteral("select count(*) from t"))->valueAt(0, 0), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, TransactionTest,
                         ::testing::Values(Connection::Kind::Local, Connection::Kind::Server));

}  // namespace
}  // namespace tavi::db

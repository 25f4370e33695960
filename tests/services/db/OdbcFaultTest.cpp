#include "services/db/DbError.h"
#include "services/db/OdbcEngine.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

// Faults of the server engine that need no server: a host that takes the connection and never
// answers, one that hangs up during the login, and a statement that waits on a lock longer than
// the driver allows. Each ends in the driver's own words, and the engine stays usable.

using tavi::db::DbError;
using tavi::db::OdbcEngine;

namespace {

// A listener on a free loopback port. Unanswered, the kernel still completes the handshake, so
// the client waits for a login reply that never comes; hanging up closes every connection as
// soon as it is taken.
class LoopbackListener
{
public:
    explicit LoopbackListener(bool hangUp)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(m_fd, 4) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        if (hangUp)
            m_thread = std::thread([this] {
                while (!m_stop) {
                    const int client = ::accept(m_fd, nullptr, nullptr);
                    if (client >= 0)
                        ::close(client);
                }
            });
    }
    ~LoopbackListener()
    {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
    }
    int port() const { return m_port; }
    QString connectionString() const
    {
        return QStringLiteral(
                   "DRIVER=FreeTDS;Server=127.0.0.1;Port=%1;Database=hotel;TDS_Version=7.4;"
                   "ClientCharset=UTF-8;UID=tavi;PWD=none")
            .arg(m_port);
    }

private:
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

QString connectError(const QString &connectionString, int loginTimeout)
{
    try {
        OdbcEngine engine(connectionString, loginTimeout);
    } catch (const DbError &e) {
        return e.message();
    }
    return QStringLiteral("<connected>");
}

TEST(OdbcFault, AServerThatNeverAnswersEndsWithTheLoginTimeout)
{
    const LoopbackListener silent(false);
    ASSERT_NE(silent.port(), 0);
    const QString message = connectError(silent.connectionString(), 2);
    EXPECT_TRUE(message.startsWith(QLatin1String("[FreeTDS]"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("Timeout expired"))) << message.toStdString();
}

TEST(OdbcFault, AServerThatHangsUpDuringTheLoginIsNamed)
{
    const LoopbackListener hangsUp(true);
    ASSERT_NE(hangsUp.port(), 0);
    const QString message = connectError(hangsUp.connectionString(), 2);
    EXPECT_TRUE(message.startsWith(QLatin1String("[FreeTDS]"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("connection failed"))) << message.toStdString();
}

// The driver gives up on a lock after its timeout (Timeout=, in milliseconds) with its own text;
// once the lock is gone the same engine carries on.
TEST(OdbcFault, AStatementThatWaitsTooLongOnALockFailsAndTheEngineCarriesOn)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("odbc.db"));
    const QString connection = QStringLiteral("DRIVER=SQLite3;Database=") + file;
    OdbcEngine engine(connection + QStringLiteral(";Timeout=300"));
    engine.execute(QStringLiteral("create table t(id integer primary key, name text)"));
    engine.execute(QStringLiteral("insert into t(name) values('张三')"));
    {
        OdbcEngine other(connection);
        other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        QString message;
        try {
            engine.execute(QStringLiteral("update t set name = '李四'"));
        } catch (const DbError &e) {
            message = e.message();
        }
        EXPECT_TRUE(message.contains(QLatin1String("locked"))) << message.toStdString();
        other.execute(QStringLiteral("ROLLBACK"));
    }
    EXPECT_EQ(engine.execute(QStringLiteral("update t set name = '李四'")), 1);
    EXPECT_EQ(engine.query(QStringLiteral("select name from t"))->column(0).value(0),
              QVariant(QStringLiteral("李四")));
}

}  // namespace

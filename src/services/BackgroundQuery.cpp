/*
 * Runs one piece of database work at a time on a QThread created for each start, and turns a
 * db::DbError or std::exception the work lets out into the text of error(). The thread's finished
 * signal reaches collect, which joins and deletes the thread before emitting finished, so
 * isRunning is already false in its slots. cancel interrupts the connection's engine from outside
 * the worker. The interrupt is cleared before each start, after a cancelled run and in the
 * destructor, so later statements run.
 */
#include "BackgroundQuery.h"

#include "db/Connection.h"
#include "db/DbError.h"

#include <QThread>
#include <exception>

namespace tavi {

BackgroundQuery::BackgroundQuery(db::Connection &connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{}

BackgroundQuery::~BackgroundQuery()
{
    if (!m_thread)
        return;
    cancel();
    m_thread->wait();
    delete m_thread;
    if (m_connection.isOpen())
        m_connection.engine().clearInterrupt();
}

bool BackgroundQuery::start(std::function<void()> work)
{
    if (m_thread)
        return false;
    m_cancelled = false;
    m_error.clear();
    if (m_connection.isOpen())
        m_connection.engine().clearInterrupt();
    m_clock.start();
    m_thread = QThread::create([this, work = std::move(work)] {
        try {
            work();
        } catch (const db::DbError &e) {
            m_error = e.message();
        } catch (const std::exception &e) {
            m_error = QString::fromLocal8Bit(e.what());
        }
    });
    // The thread object lives here, so its end is delivered to this object's thread.
    connect(m_thread, &QThread::finished, this, &BackgroundQuery::collect);
    m_thread->start();
    return true;
}

void BackgroundQuery::cancel()
{
    if (!m_thread || m_cancelled)
        return;
    m_cancelled = true;
    if (m_connection.isOpen())
        m_connection.engine().interrupt();
}

void BackgroundQuery::collect()
{
    if (!m_thread)
        return;
    // QThread::finished is emitted from the worker itself, so wait for run() to fully return
    // before deleting the thread.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // The interrupt was for that work; statements of this thread run again.
    if (m_cancelled && m_connection.isOpen())
        m_connection.engine().clearInterrupt();
    Q_EMIT finished();
}

}  // namespace tavi

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>

class QThread;

namespace tavi {

namespace db {
class Connection;
}

/// Runs database work on a worker thread beside the window that asked for it, so the window
/// repaints, moves and takes Esc meanwhile. The work must not touch widgets, and the window
/// must not use the connection until `finished`. A cancel interrupts the running statement from
/// outside the worker on either engine.
class BackgroundQuery : public QObject
{
    Q_OBJECT

public:
    explicit BackgroundQuery(db::Connection &connection, QObject *parent = nullptr);
    /// Cancels work still running and waits for it to stop.
    ~BackgroundQuery() override;

    /// Starts `work` on a worker thread; false, and nothing started, while earlier work runs.
    bool start(std::function<void()> work);
    /// Stops the statement the work is running, and any it starts after; `finished` still
    /// comes, once the work has returned.
    void cancel();
    /// From `start` until `finished` has been delivered.
    bool isRunning() const { return m_thread != nullptr; }
    /// Whether the last work was cancelled before it ended.
    bool wasCancelled() const { return m_cancelled; }
    /// An exception the work let out, as text; empty when it returned normally.
    const QString &error() const { return m_error; }
    /// Milliseconds since the running work started.
    qint64 elapsed() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }

Q_SIGNALS:
    /// The work has returned; delivered on the thread that owns this object.
    void finished();

private:
    void collect();

    db::Connection &m_connection;
    QThread *m_thread = nullptr;
    bool m_cancelled = false;
    QString m_error;
    QElapsedTimer m_clock;
};

}  // namespace tavi

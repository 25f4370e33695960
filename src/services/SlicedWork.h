#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace tavi {

/// Long work that must stay on the window's thread (it reads the grid the window shows, or
/// paints): done a slice at a time between the window's events, so the window repaints and
/// takes a cancel meanwhile. Each slice runs steps for about 25 ms.
class SlicedWork : public QObject
{
    Q_OBJECT

public:
    /// One step: does a little of the work and returns how much of the whole is done, or -1
    /// when the work failed and must stop.
    using Step = std::function<int()>;

    explicit SlicedWork(QObject *parent = nullptr);

    /// Starts taking steps until `total` is done; false while earlier work runs.
    bool start(int total, Step step);
    /// Takes no further step; `finished` comes with `Outcome::Cancelled`.
    void cancel();
    bool isRunning() const { return bool(m_step); }
    int done() const { return m_done; }
    int total() const { return m_total; }
    /// Milliseconds since the work started.
    qint64 elapsed() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }

    enum class Outcome
    {
        Done,
        Failed,
        Cancelled
    };

Q_SIGNALS:
    void progressed(int done, int total);
    void finished(tavi::SlicedWork::Outcome outcome);

private:
    void slice();
    void end(Outcome outcome);

    Step m_step;
    int m_total = 0;
    int m_done = 0;
    bool m_cancelling = false;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

}  // namespace tavi

#include "SlicedWork.h"

namespace tavi {

namespace {

// Long enough for a step's fixed cost to vanish, short enough that the window keeps up.
constexpr qint64 kSliceMs = 25;

}  // namespace

SlicedWork::SlicedWork(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &SlicedWork::slice);
}

bool SlicedWork::start(int total, Step step)
{
    if (isRunning() || !step)
        return false;
    m_step = std::move(step);
    m_total = total;
    m_done = 0;
    m_clock.start();
    m_timer.start();
    return true;
}

void SlicedWork::cancel()
{
    if (!isRunning() || m_cancelling)
        return;
    m_cancelling = true;
    m_timer.stop();
    // Delivered from the event loop, as every other end is, never inside the caller.
    QTimer::singleShot(0, this, [this] { end(Outcome::Cancelled); });
}

void SlicedWork::slice()
{
    if (!isRunning() || m_cancelling)
        return;
    QElapsedTimer clock;
    clock.start();
    do {
        const int done = m_step();
        if (done < 0) {
            end(Outcome::Failed);
            return;
        }
        m_done = done;
    } while (m_done < m_total && clock.elapsed() < kSliceMs);
    Q_EMIT progressed(m_done, m_total);
    if (m_done >= m_total)
        end(Outcome::Done);
    else
        m_timer.start();
}

void SlicedWork::end(Outcome outcome)
{
    if (!isRunning())
        return;
    m_step = nullptr;
    m_cancelling = false;
    Q_EMIT finished(outcome);
}

}  // namespace tavi

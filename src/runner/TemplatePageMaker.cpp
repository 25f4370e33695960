#include "TemplatePageMaker.h"

#include "TemplateDocument.h"
#include "TemplatePrintout.h"

#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace tavi {

namespace {

using Stage = TemplatePageMaker::Stage;
constexpr int kStages = 3;

// Each stage's time per row, as measured on the daily report: the layout is nine tenths of the
// work and one step for a table, so its progress is told by the time it has taken.
constexpr double kMsPerRow[kStages] = {0.02, 0.07, 0.58};

std::function<void(Stage)> &stageHook()
{
    static std::function<void(Stage)> hook;
    return hook;
}

}  // namespace

// One page's work, shared by the window's thread and its worker: the worker drops it when it
// ends, the window when it cancels or the page it made goes.
struct TemplatePageMaker::Job
{
    explicit Job(Order o) : order(std::move(o)), hook(stageHook()) {}

    Order order;
    /// The stage hook as it was when the work started.
    const std::function<void(Stage)> hook;
    std::atomic<bool> stop{false};
    std::atomic<Stage> stage{Stage::Fill};
    /// When the stage began, in milliseconds of `clock`.
    std::atomic<qint64> stageStart{0};
    QElapsedTimer clock;
    /// Guards the hand-over: the page moves to the window's thread only when not cancelled.
    std::mutex mutex;
    std::unique_ptr<Page> page;
    QString error;
    /// Released when the page made goes, or the work is cancelled: then the worker ends.
    QSemaphore hold;

    void enter(Stage next)
    {
        stageStart = clock.elapsed();
        stage = next;
        if (hook)
            hook(next);
    }
    /// Makes the page and tells `maker`; returns only once the page made is no longer used.
    void run(const std::shared_ptr<Job> &self, TemplatePageMaker *maker);
    /// Makes the page and hands it over in `page`; false when cancelled or failed.
    bool make(QThread *window);
};

TemplatePageMaker::Page::~Page()
{
    // The printout's copy is a child of the document; both hold the worker's fonts.
    printout.reset();
    document.reset();
}

bool TemplatePageMaker::Job::make(QThread *window)
{
    enter(Stage::Fill);
    QString problem;
    const QString html = !order.page.isEmpty()
                             ? order.page
                             : ReportTemplate::render(order.templateText, order.rows,
                                                      order.variables, &problem, &stop);
    if (stop)
        return false;
    if (!problem.isEmpty()) {
        error = problem;
        return false;
    }
    enter(Stage::Read);
    auto made = std::make_unique<Page>();
    made->document = std::make_unique<TemplateDocument>();
    made->document->setFolder(order.folder);
    made->document->setPage(html);
    made->refused = made->document->refused();
    made->html = html;
    if (stop)
        return false;
    enter(Stage::LayOut);
    made->printout = std::make_unique<TemplatePrintout>(*made->document, order.sourceDpi);
    made->printout->setPrinterLayout(order.printer);
    made->printout->layOut(
        QPageLayout(order.printer.pageSize(), order.printer.orientation(), QMarginsF()));
    std::lock_guard lock(mutex);
    if (stop)
        return false;
    // Objects made here are used there from now on; the window parents them itself.
    made->document->moveToThread(window);
    page = std::move(made);
    return true;
}

void TemplatePageMaker::Job::run(const std::shared_ptr<Job> &self, TemplatePageMaker *maker)
{
    const bool handed = make(maker->thread());
    if (stop && !handed)
        return;
    // Queued to the maker; dropped unread when the maker has gone.
    QMetaObject::invokeMethod(
        maker, [maker, self] { maker->collect(self); }, Qt::QueuedConnection);
    if (handed)
        hold.acquire();
}

TemplatePageMaker::TemplatePageMaker(QObject *parent) : QObject(parent) {}

TemplatePageMaker::~TemplatePageMaker()
{
    cancel();
    for (QThread *thread : std::as_const(m_abandoned)) {
        // Waited for now: it must not wait behind everything else on a busy machine.
        thread->setPriority(QThread::NormalPriority);
        thread->wait();
        delete thread;
    }
}

void TemplatePageMaker::setStageHook(std::function<void(Stage)> hook)
{
    stageHook() = std::move(hook);
}

bool TemplatePageMaker::start(Order order)
{
    if (isRunning())
        return false;
    m_error.clear();
    m_page.reset();
    m_clock.start();
    m_job = std::make_shared<Job>(std::move(order));
    m_job->clock.start();
    m_thread = QThread::create([job = m_job, this] { job->run(job, this); });
    m_thread->start();
    return true;
}

void TemplatePageMaker::cancel()
{
    if (!m_job)
        return;
    const std::shared_ptr<Job> job = std::move(m_job);
    std::unique_ptr<Page> dropped;
    {
        std::lock_guard lock(job->mutex);
        job->stop = true;
        // Made and handed over already: it lives here now and goes here.
        dropped = std::move(job->page);
    }
    dropped.reset();
    job->hold.release();
    // The worker finishes the step it is in on its own; it no longer holds up anything else.
    QThread *thread = std::exchange(m_thread, nullptr);
    thread->setPriority(QThread::IdlePriority);
    m_abandoned << thread;
    connect(thread, &QThread::finished, this, [this, thread] { forget(thread); });
    m_cancelling = true;
    // Delivered from the event loop, as every other end is, never inside the caller.
    QTimer::singleShot(0, this, [this] {
        m_cancelling = false;
        Q_EMIT finished(Outcome::Cancelled);
    });
}

void TemplatePageMaker::forget(QThread *thread)
{
    if (!m_abandoned.removeOne(thread))
        return;
    thread->wait();
    delete thread;
}

void TemplatePageMaker::collect(const std::shared_ptr<Job> &job)
{
    if (job != m_job)
        return;
    m_job.reset();
    QThread *thread = std::exchange(m_thread, nullptr);
    {
        std::lock_guard lock(job->mutex);
        m_page = std::move(job->page);
    }
    m_error = job->error;
    if (!m_page) {
        thread->wait();
        delete thread;
        Q_EMIT finished(Outcome::Failed);
        return;
    }
    m_page->worker = std::shared_ptr<void>(nullptr, [job, thread](void *) {
        job->hold.release();
        thread->wait();
        delete thread;
    });
    Q_EMIT finished(Outcome::Done);
}

int TemplatePageMaker::percent() const
{
    if (!m_job)
        return 0;
    const int stage = int(m_job->stage.load());
    double before = 0;
    double all = 0;
    for (int s = 0; s < kStages; ++s) {
        before += s < stage ? kMsPerRow[s] : 0;
        all += kMsPerRow[s];
    }
    // Within the stage: steadily up to nine tenths of it in the time expected, then ever slower,
    // never past its end.
    const double expected = std::max(20.0, kMsPerRow[stage] * m_job->order.rows.taken());
    const double spent = double(m_job->clock.elapsed() - m_job->stageStart) / expected;
    const double within = spent < 1 ? 0.9 * spent : 1 - 0.1 * std::exp(1 - spent);
    return int(100 * (before + kMsPerRow[stage] * within) / all);
}

}  // namespace tavi

#pragma once

#include "services/report/ReportTemplate.h"
#include "services/report/TemplateRows.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPageLayout>
#include <QPointF>
#include <QStringList>
#include <functional>
#include <memory>

class QThread;

namespace tavi {

class TemplateDocument;
class TemplatePrintout;

/// Makes a template report's page on a worker thread beside the window: fills the template with
/// rows copied from the grid, reads the page into a document and lays it out on the paper, so
/// the window repaints and takes a cancel meanwhile. The page made is handed over on the
/// window's thread.
class TemplatePageMaker : public QObject
{
    Q_OBJECT

public:
    /// Everything the page is made of, taken on the window's thread.
    struct Order
    {
        QString templateText;
        TemplateRows rows;
        /// A page filled already: read and laid out as it is, without the template and rows.
        QString page;
        ReportTemplate::Variables variables;
        /// Where the page's images and style sheets come from.
        QString folder;
        /// The page setup the page is laid out for.
        QPageLayout printer;
        /// The screen's resolution (`TemplatePrintout::screenDpi`).
        QPointF sourceDpi;
    };
    /// A page made: the document and its printout, laid out.
    struct Page
    {
        /// The worker that laid the page out, kept waiting while the page lives: the layout
        /// holds its fonts, which end with it. Goes last.
        std::shared_ptr<void> worker;
        std::unique_ptr<TemplateDocument> document;
        std::unique_ptr<TemplatePrintout> printout;
        /// The page as it was read.
        QString html;
        /// Why each resource the page asked for was not loaded.
        QStringList refused;
        ~Page();
    };
    /// The steps of making a page, in order.
    enum class Stage
    {
        Fill,
        Read,
        LayOut
    };
    enum class Outcome
    {
        Done,
        Failed,
        Cancelled
    };

    explicit TemplatePageMaker(QObject *parent = nullptr);
    /// Stops the work still going and waits for it.
    ~TemplatePageMaker() override;

    /// Starts making the page; false while a page is being made.
    bool start(Order order);
    /// Gives the control back at once: `finished` comes with `Outcome::Cancelled` from the event
    /// loop, and the half-made page is thrown away by the worker, which stops at its next step
    /// and meanwhile yields the processor to everything else.
    void cancel();
    /// From `start` until `finished` has been delivered.
    bool isRunning() const { return m_job || m_cancelling; }
    /// How far the page is, from 0 to 100: the stages' shares, and within the layout (one step
    /// for a table) an estimate from the time taken so far.
    int percent() const;
    /// Milliseconds since the page was started.
    qint64 elapsed() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }
    /// Why the last page was not made (the template's mistake); empty otherwise.
    const QString &error() const { return m_error; }
    /// The page made by the last work that ended `Done`; once.
    std::unique_ptr<Page> takePage() { return std::move(m_page); }

    /// Run on the worker before each stage (tests hold it up with it); empty by default.
    static void setStageHook(std::function<void(Stage)> hook);

Q_SIGNALS:
    void finished(tavi::TemplatePageMaker::Outcome outcome);

private:
    struct Job;
    void collect(const std::shared_ptr<Job> &job);
    void forget(QThread *thread);

    std::shared_ptr<Job> m_job;
    QThread *m_thread = nullptr;
    /// Cancelled, and `finished` not yet delivered.
    bool m_cancelling = false;
    /// Workers cancelled but not yet ended; waited for on destruction.
    QList<QThread *> m_abandoned;
    std::unique_ptr<Page> m_page;
    QString m_error;
    QElapsedTimer m_clock;
};

}  // namespace tavi

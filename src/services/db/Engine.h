#pragma once

#include "PreparedRead.h"
#include "ResultTable.h"

#include <QStringList>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace tavi::db {

/// What an outermost transaction is for; it decides how the engine locks.
enum class TransactionKind
{
    /// Will write: takes the write lock at the start, so it waits for other writers instead of
    /// failing when its first write finds them.
    Write,
    /// Only reads, and all its reads see one state of the database.
    Read,
    /// Work that is always undone (a trial run where the engine cannot tell reading from
    /// writing).
    Scratch,
};

/// One open database behind a `Connection`. Errors are thrown as `DbError` with the engine's
/// own message. Parameters are bound positionally to `?` markers; a text without parameters is
/// sent as it stands (colons and question marks inside it are ordinary characters).
class Engine
{
public:
    virtual ~Engine() = default;

    /// Runs a command (DDL, INSERT, UPDATE, DELETE); returns the number of rows it changed,
    /// or -1 when the engine does not tell.
    virtual qint64 execute(const QString &sql, const QVariantList &params = {}) = 0;

    /// Runs a statement and fetches its result: all of it, or its first `maxRows` rows when
    /// `maxRows` is not negative.
    virtual std::unique_ptr<ResultTable> query(const QString &sql, const QVariantList &params = {},
                                               int maxRows = -1) = 0;

    /// Like `query`, for a statement that must not change data (a report, a trial run, a
    /// lookup): one that would is refused with `DbError::Cause::WritesData` before it runs.
    /// This default decides on the words of the statement; an engine that can tell exactly
    /// does. The connection adds a rolled-back transaction where the engine cannot tell.
    virtual std::unique_ptr<ResultTable> queryReadOnly(const QString &sql,
                                                       const QVariantList &params = {},
                                                       int maxRows = -1);

    /// A read-only statement (refused like `queryReadOnly`) prepared once, to be run for one set
    /// of parameter values after another; null from an engine that cannot keep one.
    virtual std::unique_ptr<PreparedRead> prepareReadOnly(const QString &sql);

    /// Whether `queryReadOnly` is decided by the engine itself, with nothing left to undo.
    virtual bool decidesReadOnly() const { return false; }

    /// Inserts one row into a table and returns the value the database gave `autoColumn`
    /// (null when `autoColumn` is empty).
    virtual QVariant insertRow(const QString &table, const QStringList &columns,
                               const QVariantList &values, const QString &autoColumn) = 0;

    /// The value a true boolean is stored as: -1 on the local (Jet-like) engine, 1 on the server.
    virtual int trueValue() const = 0;

    /// How long a statement waits for a lock another connection holds before it fails.
    virtual void setLockWait(int milliseconds) { (void)milliseconds; }
    static constexpr int kDefaultLockWaitMs = 5000;

    /// Name of the database product, for messages.
    virtual QString productName() const = 0;

    /// Called now and then while a statement runs (a window keeps itself responsive in it);
    /// returning true cancels the statement, which then fails with "查询已取消". Engines that
    /// cannot interrupt a statement never call it.
    using Progress = std::function<bool()>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    /// Watches the rows of every result fetched from now on (see `ResultTable::RowsWatcher`).
    void setRowsWatcher(ResultTable::RowsWatcher watcher) { m_rowsWatcher = std::move(watcher); }

    /// Stops the reading statement (`query`, `queryReadOnly`) running on another thread, and
    /// every one started after it until `clearInterrupt`; each fails with `CancelledError`.
    /// Commands and transaction control are never stopped, so a rollback after a cancel still
    /// runs. Any thread may call it.
    void interrupt();
    /// Lets reading statements run again after an interrupt.
    void clearInterrupt() { m_interrupted = false; }
    bool isInterrupted() const { return m_interrupted; }

    /// Opens a transaction at a nesting depth (0 the outermost); deeper ones are save points.
    virtual void beginTransaction(int depth, TransactionKind kind)
    {
        (void)kind;
        execute(QStringLiteral("SAVEPOINT tavi_tx%1").arg(depth));
    }
    /// Makes the work since the matching begin permanent (for depth 0) or part of the outer one.
    virtual void commitTransaction(int depth)
    {
        execute(QStringLiteral("RELEASE tavi_tx%1").arg(depth));
    }
    /// Undoes the work since the matching begin and closes that level.
    virtual void rollbackTransaction(int depth)
    {
        execute(QStringLiteral("ROLLBACK TO tavi_tx%1").arg(depth));
        execute(QStringLiteral("RELEASE tavi_tx%1").arg(depth));
    }

    /// An identifier quoted for statements this layer composes itself.
    static QString quoteIdentifier(const QString &name)
    {
        QString n = name;
        n.replace(QLatin1String("]"), QLatin1String("]]"));
        return QLatin1Char('[') + n + QLatin1Char(']');
    }

protected:
    /// Marks a reading statement as running for its lifetime so that `interrupt` reaches it;
    /// throws `CancelledError` when an interrupt came first.
    class RunningRead
    {
    public:
        RunningRead(Engine &engine, void *statement);
        ~RunningRead();
        RunningRead(const RunningRead &) = delete;
        RunningRead &operator=(const RunningRead &) = delete;

    private:
        Engine &m_engine;
    };

    /// Stops the statement a `RunningRead` marked, from another thread.
    virtual void cancelRunning(void *statement) { (void)statement; }
    /// True while a marked reading statement runs and an interrupt has come.
    bool readInterrupted() const { return m_interrupted && m_readRunning; }
    /// Held for whatever the connection does, by the engine's entry points: a connection serves
    /// one thread at a time, so a thread that reaches it while a worker reads waits for the
    /// worker rather than corrupting the connection. `interrupt` does not take it.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> inUse() const
    {
        return std::unique_lock<std::recursive_mutex>(m_inUse);
    }

    Progress m_progress;
    ResultTable::RowsWatcher m_rowsWatcher;

private:
    std::atomic<bool> m_interrupted = false;
    std::atomic<bool> m_readRunning = false;
    std::mutex m_runningLock;
    mutable std::recursive_mutex m_inUse;
    void *m_running = nullptr;
};

}  // namespace tavi::db

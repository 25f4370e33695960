/*
 * Holds the default read-only check and the interrupt handshake: `interrupt` flags the engine and
 * cancels whatever statement a `RunningRead` registered, under the lock that `RunningRead` shares.
 */
#include "Engine.h"

#include "DbError.h"
#include "tools/SqlQueryShape.h"

namespace tavi::db {

std::unique_ptr<ResultTable> Engine::queryReadOnly(const QString &sql, const QVariantList &params,
                                                   int maxRows)
{
    // Always judged as Transact-SQL whatever the engine; an empty reason means the text only
    // reads.
    const QString reason = sqlReadOnlyQueryError(sql, SqlDialect::TransactSql);
    if (!reason.isEmpty())
        throw DbError(reason, DbError::Cause::WritesData);
    return query(sql, params, maxRows);
}

std::unique_ptr<PreparedRead> Engine::prepareReadOnly(const QString &sql)
{
    (void)sql;
    return nullptr;
}

void Engine::interrupt()
{
    // Set before taking the lock, so a read registering afterwards sees it in `RunningRead` and
    // throws; one already registered is cancelled below.
    m_interrupted = true;
    const std::lock_guard<std::mutex> lock(m_runningLock);
    if (m_running)
        cancelRunning(m_running);
}

Engine::RunningRead::RunningRead(Engine &engine, void *statement) : m_engine(engine)
{
    const std::lock_guard<std::mutex> lock(engine.m_runningLock);
    if (engine.m_interrupted)
        throw CancelledError();
    engine.m_running = statement;
    engine.m_readRunning = true;
}

Engine::RunningRead::~RunningRead()
{
    const std::lock_guard<std::mutex> lock(m_engine.m_runningLock);
    m_engine.m_running = nullptr;
    m_engine.m_readRunning = false;
}

}  // namespace tavi::db

/*
 * A Connection owns at most one Engine, replaced on every open after the previous one is closed,
 * and keeps the progress callback itself so each new engine receives it. Statements go through
 * `engine()`, which throws `DbError` when nothing is open. A read-only query goes straight to an
 * engine that decides read-only itself; otherwise it runs inside a Scratch transaction that is
 * then rolled back. Prepared reads fall back to `QueryEachRun`, which calls back into
 * `queryReadOnly` for each run.
 */
#include "Connection.h"

#include "DbError.h"
#include "OdbcEngine.h"
#include "Recordset.h"
#include "SqliteEngine.h"
#include "Transaction.h"

namespace tavi::db {

Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::openLocal(const QString &fileName, bool create)
{
    // Closing first destroys the old engine and resets the transaction depth before the new engine
    // is made.
    close();
    m_engine = std::make_unique<SqliteEngine>(fileName, create);
    m_engine->setProgress(m_progress);
    m_kind = Kind::Local;
}

void Connection::openServer(const QString &odbcConnectionString)
{
    close();
    m_engine = std::make_unique<OdbcEngine>(odbcConnectionString);
    m_engine->setProgress(m_progress);
    m_kind = Kind::Server;
}

void Connection::openWith(std::unique_ptr<Engine> engine, Kind kind)
{
    close();
    m_engine = std::move(engine);
    m_engine->setProgress(m_progress);
    m_kind = kind;
}

void Connection::close()
{
    m_engine.reset();
    m_transactionDepth = 0;
}

Engine &Connection::engine()
{
    if (!m_engine)
        throw DbError(QStringLiteral("数据库连接没有打开。"));
    return *m_engine;
}

void Connection::setProgress(Engine::Progress progress)
{
    m_progress = std::move(progress);
    if (m_engine)
        m_engine->setProgress(m_progress);
}

qint64 Connection::execute(const QString &sql, const QVariantList &params)
{
    return engine().execute(sql, params);
}

namespace {

// For an engine without prepared statements: each run is a read-only query of its own.
class QueryEachRun : public PreparedRead
{
public:
    QueryEachRun(Connection &connection, const QString &sql) : m_connection(connection), m_sql(sql)
    {}
    std::unique_ptr<ResultTable> run(const QVariantList &params, int maxRows) override
    {
        // Going through the connection gives each run the rolled-back transaction when the engine
        // needs one; the held reference means the connection must outlive this object.
        return m_connection.queryReadOnly(m_sql, params, maxRows);
    }

private:
    Connection &m_connection;
    QString m_sql;
};

}  // namespace

std::unique_ptr<ResultTable> Connection::queryReadOnly(const QString &sql,
                                                       const QVariantList &params, int maxRows)
{
    Engine &e = engine();
    if (e.decidesReadOnly())
        return e.queryReadOnly(sql, params, maxRows);
    Transaction scratch(*this, TransactionKind::Scratch);
    std::unique_ptr<ResultTable> rows = e.queryReadOnly(sql, params, maxRows);
    // Rolled back even though the statement should only read, so anything it did change is undone
    // before the rows are returned.
    scratch.rollback();
    return rows;
}

std::unique_ptr<PreparedRead> Connection::prepareReadOnly(const QString &sql)
{
    if (std::unique_ptr<PreparedRead> prepared = engine().prepareReadOnly(sql))
        return prepared;
    return std::make_unique<QueryEachRun>(*this, sql);
}

std::unique_ptr<Recordset> Connection::openQuery(const QString &sql)
{
    auto rs = std::make_unique<Recordset>(this);
    rs->setSql(sql);
    rs->open();
    return rs;
}

}  // namespace tavi::db

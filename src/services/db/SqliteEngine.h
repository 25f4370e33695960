/*
 * Runs Jet-dialect text on one SQLite connection: each call translates the text into SQLite
 * statements, binds the parameter list in order across them, and runs them while holding the
 * engine in use. Transactions at depth zero become BEGIN, COMMIT or ROLLBACK; deeper levels go to
 * Engine.
 */
#pragma once

#include "Engine.h"

struct sqlite3;

namespace tavi::db {

/// The local engine: a SQLite file that answers the Jet dialect the system sends to Access.
class SqliteEngine : public Engine
{
public:
    /// Opens a database file; throws `DbError` when it is missing (unless `create`) or unreadable.
    SqliteEngine(const QString &fileName, bool create);
    ~SqliteEngine() override;

    qint64 execute(const QString &sql, const QVariantList &params = {}) override;
    std::unique_ptr<ResultTable> query(const QString &sql, const QVariantList &params = {},
                                       int maxRows = -1) override;
    std::unique_ptr<ResultTable> queryReadOnly(const QString &sql, const QVariantList &params = {},
                                               int maxRows = -1) override;
    // The returned object keeps a reference to this engine, so it must not outlive it.
    std::unique_ptr<PreparedRead> prepareReadOnly(const QString &sql) override;
    // SQLite judges read-only at prepare time, through an authorizer and sqlite3_stmt_readonly.
    bool decidesReadOnly() const override { return true; }
    void beginTransaction(int depth, TransactionKind kind) override;
    void commitTransaction(int depth) override;
    void rollbackTransaction(int depth) override;
    QVariant insertRow(const QString &table, const QStringList &columns, const QVariantList &values,
                       const QString &autoColumn) override;
    // Booleans are bound as -1, the same value.
    int trueValue() const override { return -1; }
    QString productName() const override { return QStringLiteral("SQLite"); }

    sqlite3 *handle() const { return m_db; }
    void setLockWait(int milliseconds) override;

protected:
    // Ignores the statement and interrupts the whole connection.
    void cancelRunning(void *statement) override;

private:
    class Prepared;

    static int progressHandler(void *engine);
    static QStringList translateQuery(const QString &sql, bool readOnly);
    std::unique_ptr<ResultTable> runQuery(const QString &sql, const QVariantList &params,
                                          bool readOnly, int maxRows);

    sqlite3 *m_db = nullptr;
};

}  // namespace tavi::db

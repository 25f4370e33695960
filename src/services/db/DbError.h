#pragma once

#include <QString>
#include <stdexcept>

namespace tavi::db {

/// An error of the database engine or of the data access layer, carrying the engine's own text.
class DbError : public std::runtime_error
{
public:
    /// What the caller may need to tell apart; the text stays the engine's.
    enum class Cause
    {
        Other,
        /// Another connection holds a lock the statement needed.
        Busy,
        /// The table or column named does not exist.
        MissingObject,
        /// A statement that must only read would change data.
        WritesData,
    };

    explicit DbError(const QString &message, Cause cause = Cause::Other)
        : std::runtime_error(message.toStdString()), m_message(message), m_cause(cause)
    {}

    /// The message as the engine gave it.
    const QString &message() const noexcept { return m_message; }
    Cause cause() const noexcept { return m_cause; }

private:
    QString m_message;
    Cause m_cause;
};

/// A write through a result set found its row changed or deleted by someone else since it was
/// read; nothing was written.
class RowConflictError : public DbError
{
public:
    RowConflictError(const QString &message, bool gone) : DbError(message), m_gone(gone) {}

    /// The row no longer exists (rather than holding other values).
    bool gone() const noexcept { return m_gone; }

private:
    bool m_gone;
};

/// A statement stopped on request (see `Engine::interrupt` and `Engine::setProgress`).
class CancelledError : public DbError
{
public:
    CancelledError() : DbError(QStringLiteral("查询已取消")) {}
};

}  // namespace tavi::db

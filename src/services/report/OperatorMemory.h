#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace tavi {

struct Session;

/// Small things kept per operator beside the parameter values (the centre's last tab, the
/// sizes of the centre and the wizard), so that an operator finds them at any workstation.
/// Nothing is kept or read for an empty operator name.
class OperatorMemory
{
public:
    explicit OperatorMemory(Session &session);

    /// The value last kept under a key; empty when none.
    QString value(const QString &key) const;
    /// Keeps values by key beside the others; a lock held elsewhere skips it rather than waits.
    /// False when nothing was kept.
    bool setValues(const QList<QPair<QString, QString>> &values);

private:
    Session &m_session;
};

}  // namespace tavi

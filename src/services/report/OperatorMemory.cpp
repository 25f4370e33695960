/*
 * Keeps per-operator key/value pairs in the parameter memory table as one entry list under report
 * id 0. Each key is stored as the placeholder "{key}" with the kind "centre". Both methods trim
 * the session's user name first and do nothing for an empty one; `setValues` loads the whole list,
 * merges the new values into it and saves it back.
 */
#include "OperatorMemory.h"

#include "ParameterMemory.h"
#include "services/Session.h"

#include <algorithm>

namespace tavi {

namespace {

// The entries live under report id 0, which no report has.
constexpr int kOperatorEntries = 0;
const QString kKind = QStringLiteral("centre");

QString placeholder(const QString &key)
{
    return u'{' + key + u'}';
}

}  // namespace

OperatorMemory::OperatorMemory(Session &session) : m_session(session) {}

QString OperatorMemory::value(const QString &key) const
{
    const QString user = m_session.SysInfo.UserName.trimmed();
    if (user.isEmpty())
        return QString();
    for (const RememberedValue &v : ParameterMemory(m_session).load(kOperatorEntries, user)) {
        if (v.placeholder == placeholder(key))
            return v.value;
    }
    return QString();
}

bool OperatorMemory::setValues(const QList<QPair<QString, QString>> &values)
{
    const QString user = m_session.SysInfo.UserName.trimmed();
    if (user.isEmpty())
        return false;
    ParameterMemory memory(m_session);
    QList<RememberedValue> kept = memory.load(kOperatorEntries, user);
    for (const auto &[key, value] : values) {
        const RememberedValue entry{placeholder(key), kKind, value};
        // A key already kept has its entry overwritten in place, and a new key is appended, so
        // earlier keys keep their order.
        const auto at = std::find_if(kept.begin(), kept.end(), [&](const RememberedValue &v) {
            return v.placeholder == entry.placeholder;
        });
        if (at == kept.end())
            kept << entry;
        else
            *at = entry;
    }
    // False for waiting makes a lock held elsewhere fail the save at once instead of blocking.
    return memory.save(kOperatorEntries, user, kept, nullptr, false);
}

}  // namespace tavi

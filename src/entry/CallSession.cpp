/*
 * Sets up the shared session for one caller. The constructor fills `SysInfo` and installs an owned
 * `Tdm` as `session().dm`. `CnParamTable` is set there because `ConnectDatabase` reads it. `open`
 * must come after construction: it connects, checks the report tables and loads the settings. The
 * destructor closes the connection and clears the pointer.
 */
#include "CallSession.h"

#include "ConnectDatabase.h"
#include "SessionSettings.h"
#include "UpgradeReportTables.h"
#include "services/Messages.h"
#include "services/Session.h"
#include "services/Tdm.h"

namespace tavi {

CallSession::CallSession(int dbType, const QString &userName, const QString &officeName)
    : m_dbType(dbType)
{
    session().SysInfo.CnParamTable = 1;
    session().SysInfo.CentreStyle = 1;
    session().SysInfo.UserName = userName;
    session().SysInfo.OfficeName = officeName;
    m_dm = std::make_unique<Tdm>();
    session().dm = m_dm.get();
    session().SysInfo.DbType = dbType;
}

CallSession::~CallSession()
{
    // Closes before `m_dm` destroys the `Tdm`, and the pointer is cleared so the session never
    // points at a freed object.
    m_dm->adoConn.close();
    session().dm = nullptr;
}

bool CallSession::open()
{
    if (!ConnectDatabase(m_dbType))
        return false;
    const UpgradeResult upgrade = UpgradeReportTables();
    // Failed steps are only reported and do not stop opening. A stopped upgrade returns false
    // before any session settings are loaded.
    for (const QString &failure : upgrade.failedSteps)
        MsgInfo(nullptr, failure);
    if (!upgrade.stopped.isEmpty()) {
        MsgWarning(nullptr,
                   QStringLiteral("检查报表设置表时出错，检查停止，没有改动任何报表设置：\n") +
                       upgrade.stopped);
        return false;
    }
    LoadSessionSettings();
    return true;
}

}  // namespace tavi

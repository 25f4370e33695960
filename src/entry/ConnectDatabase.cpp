/*
 * Opens the session's connection from `Setting.ini` in the host directory: a SQL Server through
 * the FreeTDS ODBC driver when `dbType` is non-zero, otherwise a local file. On the server path,
 * when `DZT` is "1" and `CnParamTable` is 1, it first opens the configured server and looks up the
 * user's row joined to `dzt`. If that row is found, its server, database, user and password
 * replace the ones from the ini. A `db::DbError` from the final open is shown and yields false.
 */
#include "ConnectDatabase.h"

#include "HostPaths.h"
#include "services/Messages.h"
#include "services/OpenQuery.h"
#include "services/Session.h"
#include "services/Settings.h"
#include "services/SqlQuote.h"
#include "services/Tdm.h"
#include "services/crypto/SettingCipher.h"
#include "services/db/DbError.h"

#include <QDir>

namespace tavi {

namespace {

const char *const kConnectFailed = "数据库连接失败！请确认您的配置正确或与软件供应商联系";
const char *const kDatabaseBusy = "数据库正忙：另一个程序正在使用它。请稍后再试";

// An ODBC attribute value, braced when it holds characters that would end it.
QString odbcValue(const QString &value)
{
    // Plain values pass unchanged. Otherwise the value is braced and only `}` is doubled, so "a;b"
    // becomes "{a;b}" and "x}y" becomes "{x}}y}".
    if (!value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') &&
        !value.startsWith(u' ') && !value.endsWith(u' '))
        return value;
    QString v = value;
    v.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

// The fixed text, then what the engine said, so an administrator can see the cause. A lock
// held elsewhere is no fault of the configuration and passes by itself.
QString failureText(const db::DbError &e)
{
    // A busy database gets its own text; every other cause gets the configuration message.
    return QString::fromUtf8(e.cause() == db::DbError::Cause::Busy ? kDatabaseBusy
                                                                   : kConnectFailed) +
           QStringLiteral("\n\n") + e.message();
}

struct ServerSettings
{
    QString server, database, user, password;
};

void openServer(const ServerSettings &s)
{
    // Closes any earlier connection first, so the second open below replaces the lookup
    // connection.
    session().dm->adoConn.close();
    session().dm->adoConn.openServer(
        ServerConnectionString(s.server, s.database, s.user, s.password));
}

}  // namespace

QString ServerConnectionString(const QString &server, const QString &database, const QString &user,
                               const QString &password)
{
    QString host = server.trimmed();
    QString port;
    // A comma splits off the port, so "srv, 1500" gives Server=srv and Port=1500; without a comma
    // no Port attribute is written.
    const qsizetype comma = host.indexOf(u',');
    if (comma >= 0) {
        port = host.mid(comma + 1).trimmed();
        host = host.left(comma).trimmed();
    }
    QString s = QStringLiteral("DRIVER=FreeTDS;Server=") + odbcValue(host);
    if (!port.isEmpty())
        s += QStringLiteral(";Port=") + odbcValue(port);
    s += QStringLiteral(";Database=") + odbcValue(database) +
         QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8;UID=") + odbcValue(user) +
         QStringLiteral(";PWD=") + odbcValue(password);
    return s;
}

QString LocalDatabasePath(const QString &appPath, const QString &accDbName)
{
    QString name = accDbName.trimmed();
    // Backslashes become slashes so a Windows-style relative name still joins onto the app path.
    // An empty name falls back to the default file.
    name.replace(u'\\', u'/');
    if (name.isEmpty())
        name = QStringLiteral("pelto.mdb");
    return QDir::cleanPath(QDir(appPath).filePath(name));
}

bool ConnectDatabase(int dbType)
{
    session().SysInfo.AppPath = hostDirectory();
    session().SysInfo.IniFileName = session().SysInfo.AppPath + QStringLiteral("Setting.ini");
    try {
        if (dbType != 0) {
            const QString fm = QStringLiteral("FrmMain");
            ServerSettings s{ReadSetting(fm, QStringLiteral("StrDbServer"), QString()),
                             ReadSetting(fm, QStringLiteral("StrDbName"), QString()),
                             ReadSetting(fm, QStringLiteral("StrDbUser"), QString()),
                             ReadSetting(fm, QStringLiteral("StrDbPsw"), QString())};
            if (ReadSetting(fm, QStringLiteral("DZT"), QStringLiteral("0")) == QLatin1String("1") &&
                session().SysInfo.CnParamTable == 1) {
                // A failed lookup connection is only reported. The `isOpen` and `isEmpty` check
                // below then lets the ini settings stand.
                try {
                    openServer(s);
                } catch (const db::DbError &e) {
                    MsgInfo(nullptr, failureText(e));
                }
                OpenQuery(session().dm->qryTemp,
                          QStringLiteral("select * from dzt a, 管理员 b where a.id=b.ztid and "
                                         "b.用户名=") +
                              quotedStr(session().SysInfo.UserName));
                if (session().dm->qryTemp.isOpen() && !session().dm->qryTemp.isEmpty()) {
                    s = {session().dm->qryTemp.asString(QStringLiteral("dbserver")),
                         session().dm->qryTemp.asString(QStringLiteral("dbname")),
                         session().dm->qryTemp.asString(QStringLiteral("dbuser")),
                         session().dm->qryTemp.asString(QStringLiteral("dbpsw"))};
                }
            }
            // Runs in both cases, with the looked-up or the ini settings; a failure here goes to
            // the outer catch.
            openServer(s);
        } else {
            const QString name =
                ReadSetting(QStringLiteral("Db"), QStringLiteral("AccDbName"), QString());
            // Access files carried a password; a SQLite file has none, so it is read and not
            // used, and a text that does not decrypt must not stop the call.
            try {
                (void)DecryptSettingText(
                    ReadSetting(QStringLiteral("Db"), QStringLiteral("AccDbPsw"), QString()));
            } catch (const std::exception &) {
            }
            session().dm->adoConn.close();
            session().dm->adoConn.openLocal(LocalDatabasePath(session().SysInfo.AppPath, name));
        }
        return true;
    } catch (const db::DbError &e) {
        MsgInfo(nullptr, failureText(e));
        return false;
    }
}

}  // namespace tavi

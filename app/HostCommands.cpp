/*
 * Implements the open and init-db subcommands, which act as a host program would. open reads its
 * options and can point calls at an app directory. It can also create the Qt application object
 * named by --host-app. It then calls TaviReportPrint with its texts in GBK and prints the result
 * code, plus the selected text when the result is 1. init-db creates a directory with a new local
 * database and fills it with the definition tables through a temporary session. Only after that
 * succeeds does it write a Setting.ini naming that database.
 */
#include "Commands.h"

#include "entry/UpgradeReportTables.h"
#include "services/LocalDatabase.h"
#include "services/Session.h"
#include "services/Tdm.h"
#include "services/db/DbError.h"
#include "tools/Gbk.h"

#include <tavireport.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tavi::app {

namespace {

// The value after an option, or false when it is missing.
bool takeValue(const QStringList &args, qsizetype &i, QString *value)
{
    // Advances i past the value so the caller's loop skips it. For example, args {"--user"} with
    // i=0 fails because 1 >= 1.
    if (i + 1 >= args.size())
        return false;
    *value = args[++i];
    return true;
}

}  // namespace

int runOpenCommand(const QStringList &args)
{
    QTextStream err(stderr);
    const char *usage =
        "usage: tavireport open [--db-type N] [--user U] [--office O] "
        "[--title T] [--option O] [--toolbar N] [--app-dir DIR] [--console] "
        "[--host-app core|gui]\n";
    int dbType = 0;
    int toolbar = 0;
    QString user, office, title, option, appDir, hostApp;
    // Every argument but --console takes the next one as its value before its name is checked. So
    // an unknown name is refused only after its value is taken, and a trailing option with no
    // value gives the usage whether it is known or not.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--console")) {
            // Messages to standard error and every question answered no: for scripts.
            qputenv("TAVI_UI", "console");
            continue;
        }
        QString v;
        bool ok = takeValue(args, i, &v);
        if (!ok) {
            err << usage;
            return 2;
        }
        // toInt resets ok, so "--db-type x" fails the check below just as an unknown name does.
        if (a == QLatin1String("--db-type"))
            dbType = v.toInt(&ok);
        else if (a == QLatin1String("--toolbar"))
            toolbar = v.toInt(&ok);
        else if (a == QLatin1String("--user"))
            user = v;
        else if (a == QLatin1String("--office"))
            office = v;
        else if (a == QLatin1String("--title"))
            title = v;
        else if (a == QLatin1String("--option"))
            option = v;
        else if (a == QLatin1String("--app-dir"))
            appDir = v;
        else if (a == QLatin1String("--host-app"))
            hostApp = v;
        else
            ok = false;
        if (!ok) {
            err << usage;
            return 2;
        }
    }
    // Done before the library call so that the call works on that directory.
    if (!appDir.isEmpty())
        useAppDir(appDir);

    // A host that is a Qt program without widgets: a console or a QML program.
    int argc = 1;
    // QCoreApplication keeps references to argc and argv, so both stay alive until the function
    // returns, as the application object does.
    char name[] = "host";
    char *argv[] = {name, nullptr};
    // With no --host-app no application object is created here.
    std::unique_ptr<QCoreApplication> host;
    if (hostApp == QLatin1String("core")) {
        host = std::make_unique<QCoreApplication>(argc, argv);
    } else if (hostApp == QLatin1String("gui")) {
        host = std::make_unique<QGuiApplication>(argc, argv);
    } else if (!hostApp.isEmpty()) {
        err << usage;
        return 2;
    }

    // A host hands its texts over in GBK.
    const QByteArray u = Gbk::encode(user), o = Gbk::encode(office), t = Gbk::encode(title),
                     opt = Gbk::encode(option);
    // Filled by the call and released with std::free below, which does nothing on null.
    char *selected = nullptr;
    const int result = TaviReportPrint(dbType, u.constData(), o.constData(), "", t.constData(),
                                       opt.constData(), toolbar, &selected);
    QTextStream out(stdout);
    // The call's result code is printed whatever it is. The command itself returns 0, so scripts
    // read the printed code.
    out << result << "\n";
    // Selected is printed only for result 1, decoded from GBK. A null pointer prints an empty
    // line.
    if (result == 1)
        out << (selected ? Gbk::decode(QByteArrayView(selected, qsizetype(std::strlen(selected))))
                         : QString())
            << "\n";
    std::free(selected);
    return 0;
}

int runInitDbCommand(const QStringList &args)
{
    QTextStream err(stderr);
    const char *usage = "usage: tavireport init-db DIR [--db-type 0]\n";
    QString dirName;
    // --db-type accepts only 0. The first other argument is the directory, and a second one is an
    // error.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--db-type")) {
            QString v;
            if (!takeValue(args, i, &v) || v != QLatin1String("0")) {
                err << "tavireport init-db: only a local database (--db-type 0) can be created; "
                       "a SQL Server database is prepared by the first call that opens it\n";
                return 2;
            }
        } else if (dirName.isEmpty()) {
            dirName = args[i];
        } else {
            err << usage;
            return 2;
        }
    }
    if (dirName.isEmpty()) {
        err << usage;
        return 2;
    }
    QDir dir(dirName);
    // mkpath(".") creates DIR and any missing parents, and also succeeds when DIR already exists.
    if (!dir.mkpath(QStringLiteral("."))) {
        err << "tavireport init-db: cannot create " << dirName << "\n";
        return 1;
    }
    const QString ini = dir.filePath(QStringLiteral("Setting.ini"));
    const QString database = dir.filePath(QStringLiteral("pelto.mdb"));
    // Refuses to touch an existing setup, so a rerun cannot overwrite a database or its settings.
    if (QFile::exists(ini) || QFile::exists(database)) {
        err << "tavireport init-db: " << dirName
            << " already holds Setting.ini or pelto.mdb; nothing was changed\n";
        return 1;
    }
    if (!CreateAccessDatabase(database)) {
        err << "tavireport init-db: cannot create " << database << "\n";
        return 1;
    }
    // A session for this scope whose data module is the local Tdm with database type 0, so
    // UpgradeReportTables works on the new file.
    ScopedSession scoped;
    Tdm data;
    scoped->dm = &data;
    scoped->SysInfo.DbType = 0;
    int status = 0;
    try {
        data.adoConn.openLocal(database);
        UpgradeReportTables();
    } catch (const db::DbError &e) {
        err << "tavireport init-db: " << e.message() << "\n";
        status = 1;
    }
    QFile file(ini);
    if (status == 0 && file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        // The database is named by file name only. The password is left empty and DesFlag is 0.
        file.write("[Db]\nAccDbName=pelto.mdb\nAccDbPsw=\n\n[Main]\nDesFlag=0\n");
        QTextStream(stdout) << "created " << QDir(dirName).absolutePath() << "\n";
    } else if (status == 0) {
        err << "tavireport init-db: cannot write " << ini << "\n";
        status = 1;
    }
    return status;
}

}  // namespace tavi::app

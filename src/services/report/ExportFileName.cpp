/*
 * Builds and adjusts export file names around one process-wide folder string. remember sets that
 * folder from a written file, forget clears it, and proposal puts its generated name inside it
 * when it is set.
 */
#include "ExportFileName.h"

#include "services/Clock.h"

#include <QDir>
#include <QFileInfo>

namespace tavi {

namespace {

QString &lastFolder()
{
    static QString folder;
    return folder;
}

}  // namespace

QString ExportFileName::proposal(const QString &reportName, const QString &suffix)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString name;
    for (const QChar c : reportName.trimmed())
        name += forbidden.contains(c) || c.unicode() < 0x20 ? QChar(u'_') : c;
    if (name.isEmpty())
        name = QStringLiteral("报表");
    name += Clock::today().toString(QStringLiteral("_yyyyMMdd.")) + suffix;
    return lastFolder().isEmpty() ? name : QDir(lastFolder()).filePath(name);
}

QString ExportFileName::withSuffix(const QString &typed, const QString &suffix,
                                   const QString &oldSuffix)
{
    const QString given = QFileInfo(typed).suffix();
    if (given.compare(suffix, Qt::CaseInsensitive) == 0)
        return typed;
    if (!oldSuffix.isEmpty() && given.compare(oldSuffix, Qt::CaseInsensitive) == 0)
        return typed.left(typed.size() - given.size()) + suffix;
    return typed + QLatin1Char('.') + suffix;
}

void ExportFileName::remember(const QString &fileName)
{
    // Only the absolute folder is kept, not the file name.
    lastFolder() = QFileInfo(fileName).absolutePath();
}

void ExportFileName::forget()
{
    lastFolder().clear();
}

}  // namespace tavi

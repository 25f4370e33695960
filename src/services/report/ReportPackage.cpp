/*
 * Carries one report definition in a small local database file. Export creates the package tables
 * in a new file and copies the host's report into it with its id kept; on any failure the file is
 * deleted. Reading never opens the given file itself, only a temporary copy. It first builds a
 * scratch file with the same tables to learn which triggers the engine adds on its own, then
 * refuses views, other triggers, virtual tables and missing tables. It then reads the single
 * report-list row and, by that row's id, the rows of the other three tables, checking each value's
 * stored type, range and length against the host. Import reads, then saves the rows to the host as
 * a new report in a given category.
 */
#include "ReportPackage.h"

#include "ReportSchema.h"
#include "ReportStore.h"
#include "WizardRules.h"
#include "services/db/Connection.h"
#include "services/db/DbError.h"
#include "services/db/Recordset.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <climits>
#include <memory>

namespace tavi {

namespace {

// The user text put before the copy or save error when export or add fails.
const QString kCopyFailed = QStringLiteral("导入数据发生错误，请重试");

using Column = ReportSchema::PackageColumn;
using Row = QHash<QString, QVariant>;

// A reason the package is refused; the reader stops at the first.
struct Refused
{
    // Shown on the line after the `notAPackage` text.
    QString reason;
};

// Runs a statement with bound parameters on a connection and returns a recordset that owns the
// rows, read by row and column index; an engine error propagates to the caller.
std::unique_ptr<db::Recordset> select(db::Connection &package, const QString &sql,
                                      const QVariantList &params = {})
{
    auto rows = std::make_unique<db::Recordset>(&package);
    rows->setSql(sql);
    rows->open(package.engine().query(sql, params));
    return rows;
}

// Only plain tables are read: a view, a trigger or a virtual table would run the package's own
// statements (an endless recursive view hangs the host's window) or another module's code. The
// triggers the local engine gives yes/no columns are the package's own, when they are exactly
// those: `engineTriggers` holds them by name.
void checkObjects(db::Connection &package, const QHash<QString, QString> &engineTriggers)
{
    // The engine's list of schema objects also holds indexes; they match none of the checks below
    // and are allowed.
    const auto objects =
        select(package, QStringLiteral("select type, name, sql from sqlite_master"));
    QHash<QString, QString> tables;
    for (int r = 0; r < objects->recordCount(); ++r) {
        const QString type = objects->valueAt(r, 0).toString();
        const QString name = objects->valueAt(r, 1).toString();
        const QString sql = objects->valueAt(r, 2).toString();
        // The scan throws at the first refused object, so only that object is named.
        if (type == QLatin1String("view"))
            throw Refused{QStringLiteral("其中的 %1 是视图，报表文件只能有表。").arg(name)};
        // A trigger passes only when `engineTriggers` holds the same name with exactly the same
        // statement text.
        if (type == QLatin1String("trigger") && engineTriggers.value(name) != sql)
            throw Refused{QStringLiteral("其中有触发器 %1，报表文件不能有触发器。").arg(name)};
        // Virtual tables are listed with type "table", and only their create statement tells them
        // apart. `simplified()` collapses runs of whitespace, so "CREATE   VIRTUAL TABLE" still
        // matches the case-insensitive prefix.
        if (type == QLatin1String("table") &&
            sql.simplified().startsWith(QLatin1String("create virtual"), Qt::CaseInsensitive))
            throw Refused{QStringLiteral("其中的 %1 是虚拟表，报表文件只能有普通的表。").arg(name)};
        // Keyed in lower case because the engine matches table names without regard to case: a
        // table "reportlist" in the file satisfies "ReportList".
        if (type == QLatin1String("table"))
            tables.insert(name.toLower(), name);
    }
    // Only the presence of the names is checked here; extra tables are allowed and never read.
    for (const ReportSchema::PackageTable &table : ReportSchema::packageContent(0)) {
        if (!tables.contains(table.name.toLower()))
            throw Refused{QStringLiteral("其中没有表 %1。").arg(table.name)};
    }
}

// The triggers the local engine makes with the package tables, by name.
QHash<QString, QString> engineTriggers(const QString &scratchFile)
{
    // A throwaway database in the temporary folder, given the same create statements as
    // `exportReport` runs, so that a genuine package shows the same triggers with the same text.
    db::Connection shape;
    shape.openLocal(scratchFile, true);
    for (const QString &statement : ReportSchema::packageTables())
        shape.execute(statement);
    const auto rows =
        select(shape, QStringLiteral("select name, sql from sqlite_master where type='trigger'"));
    QHash<QString, QString> triggers;
    for (int r = 0; r < rows->recordCount(); ++r)
        triggers.insert(rows->valueAt(r, 0).toString(), rows->valueAt(r, 1).toString());
    return triggers;
}

// The rows of one table that belong to the report (all rows of the report list), each value
// checked against the kind and length the host stores.
QList<Row> readTable(db::Connection &package, const ReportSchema::PackageTable &table,
                     const QVariant &reportId, int hostDbType)
{
    // Each value comes with its stored type, and only when it has the right one: the package's
    // column types are only declarations, and any value fits any column.
    QStringList parts;
    // Each column becomes two select items: its storage type, and its value only when that type is
    // the wanted one. Column i therefore sits at result indexes 2*i and 2*i+1. Example: title
    // (Text), Width (Integer) give "typeof(title), case when typeof(title)='text' then title end,
    // typeof(Width), case when typeof(Width)='integer' then Width end".
    for (const Column &c : table.columns) {
        const QString wanted =
            c.kind == Column::Kind::Text ? QStringLiteral("text") : QStringLiteral("integer");
        parts << QStringLiteral("typeof(%1)").arg(c.name)
              << QStringLiteral("case when typeof(%1)='%2' then %1 end").arg(c.name, wanted);
    }
    QString sql = QStringLiteral("select ") + parts.join(QStringLiteral(", ")) +
                  QStringLiteral(" from ") + table.name;
    QVariantList params;
    // A table with no report column (the report list) is read whole; the others only give rows
    // whose report column equals the bound `reportId`.
    if (!table.reportColumn.isEmpty()) {
        sql += QStringLiteral(" where ") + table.reportColumn + QStringLiteral("=?");
        params << reportId;
    }
    // One row over the limit is asked for, so that exceeding it shows without reading the whole
    // table. With 1000, the statement says "limit 1001", and getting 1001 rows is refused. The
    // schema's order fixes the row numbers the messages give.
    sql += QStringLiteral(" order by ") + table.order +
           QStringLiteral(" limit %1").arg(ReportPackage::kMaxRows + 1);
    const auto rows = select(package, sql, params);
    if (rows->recordCount() > ReportPackage::kMaxRows)
        throw Refused{QStringLiteral("表 %1 中这个报表的行数超过了 %2 行。")
                          .arg(table.name)
                          .arg(ReportPackage::kMaxRows)};
    QList<Row> result;
    for (int r = 0; r < rows->recordCount(); ++r) {
        Row row;
        for (int i = 0; i < table.columns.size(); ++i) {
            const Column &c = table.columns[i];
            const QString type = rows->valueAt(r, 2 * i).toString();
            const QVariant value = rows->valueAt(r, 2 * i + 1);
            // The place named in any refusal: table, 1-based row in the read order, and column.
            const QString where =
                QStringLiteral("表 %1 第 %2 行的 %3").arg(table.name).arg(r + 1).arg(c.name);
            // A stored null is accepted for every kind and kept as a null value. The helpers below
            // then read it as empty text, 0, or false.
            if (type == QLatin1String("null")) {
                row.insert(c.name, QVariant());
                continue;
            }
            if (c.kind == Column::Kind::Text) {
                if (type != QLatin1String("text"))
                    throw Refused{where + QStringLiteral("不是文字。")};
                const QString text = value.toString();
                // Length is counted as the host will store it, and the message names the unit:
                // characters for host kind 0, bytes otherwise.
                if (WizardRules::storedLength(text, hostDbType) > c.maxLength)
                    throw Refused{where + QStringLiteral("超过了 %1 个%2。")
                                              .arg(c.maxLength)
                                              .arg(hostDbType == 0 ? QStringLiteral("字符")
                                                                   : QStringLiteral("字节"))};
                row.insert(c.name, text);
                continue;
            }
            // Integer and yes/no columns need storage type integer and a value that fits in an
            // int; yes/no also needs -1..1. For example, 3000000000 fails the int range, and 2 in
            // a Bit column fails the yes/no range.
            bool whole = type == QLatin1String("integer");
            const qint64 number = value.toLongLong();
            whole = whole && number >= INT_MIN && number <= INT_MAX;
            if (c.kind == Column::Kind::Bit)
                whole = whole && number >= -1 && number <= 1;
            if (!whole)
                throw Refused{where + (c.kind == Column::Kind::Bit
                                           ? QStringLiteral("不是是否值（0、1 或 -1）。")
                                           : QStringLiteral("不是整数。"))};
            // The range check above makes this narrowing exact.
            row.insert(c.name, int(number));
        }
        result << row;
    }
    return result;
}

QString text(const Row &row, const char *name)
{
    return row.value(QLatin1String(name)).toString();
}

int number(const Row &row, const char *name)
{
    return row.value(QLatin1String(name)).toInt();
}

// Null and 0 read as false; 1 and -1 read as true.
bool flag(const Row &row, const char *name)
{
    const QVariant v = row.value(QLatin1String(name));
    return !v.isNull() && v.toInt() != 0;
}

// Reads the four tables in the order `packageContent` lists them: report list, columns,
// parameters, editable fields. The host's kind sets the length rules.
ReportDefinitionRows readReport(db::Connection &package, int hostDbType)
{
    const QList<ReportSchema::PackageTable> tables = ReportSchema::packageContent(hostDbType);
    // The list is read without a report filter and must hold exactly one row. That row's id
    // selects the rows of the other tables, so rows of any other id in the file are ignored.
    const QList<Row> list = readTable(package, tables[0], QVariant(), hostDbType);
    if (list.size() != 1)
        throw Refused{
            QStringLiteral("表 ReportList 应当只有一个报表，实有 %1 个。").arg(list.size())};
    const Row &head = list.first();
    if (head.value(QStringLiteral("id")).isNull())
        throw Refused{QStringLiteral("报表没有编号（id）。")};
    ReportDefinitionRows rows;
    ReportDefinition &d = rows.report;
    // Marks the definition as present; `ReportRun` refuses to run one that is not.
    d.found = true;
    d.id = number(head, "id");
    d.title = text(head, "title");
    d.bh = text(head, "bh");
    d.category = number(head, "lb");
    d.sql = text(head, "ssql");
    d.groupField = text(head, "groupfield");
    d.flags = text(head, "CsList").trimmed();
    d.typeCode = number(head, "Type");

    for (const Row &r : readTable(package, tables[1], d.id, hostDbType)) {
        ReportColumnDef c;
        c.title = text(r, "Title");
        c.field = text(r, "Field");
        c.fieldFormat = text(r, "FieldFormat");
        c.width = number(r, "Width");
        c.hjFlag = flag(r, "HJFlag");
        c.sortId = number(r, "SortID");
        c.isShow = flag(r, "isShow");
        c.isPrint = flag(r, "isPrint");
        c.align = number(r, "Align");
        rows.columns << c;
    }
    for (const Row &r : readTable(package, tables[2], d.id, hostDbType)) {
        ReportParam p;
        p.csValue = text(r, "CSValue");
        p.csName = text(r, "CSName");
        p.cslx = text(r, "CSLX");
        p.csDefault = text(r, "CSDefault");
        p.csList = text(r, "CSList");
        p.csSql = text(r, "CSSql");
        p.sort = number(r, "sort");
        rows.params << p;
    }
    for (const Row &r : readTable(package, tables[3], d.id, hostDbType)) {
        ReportEditField f;
        f.title = text(r, "Title");
        f.field = text(r, "Field");
        f.lx = text(r, "LX");
        f.fieldValue = text(r, "FieldValue");
        f.fieldSql = text(r, "FieldSql");
        f.fieldDefault = text(r, "FieldDefault");
        f.fieldList = text(r, "FieldList");
        f.noEmpty = flag(r, "NoEmpty");
        f.checkExists = flag(r, "CheckExists");
        f.sortId = number(r, "SortID");
        rows.editFields << f;
    }
    return rows;
}

}  // namespace

// Only the file's own name is shown, without its folder.
QString ReportPackage::notAPackage(const QString &fileName)
{
    return QStringLiteral("文件[") + QFileInfo(fileName).fileName() +
           QStringLiteral("]不是一个有效的报表文件！");
}

// Checks run before anything is created. The caller's `*error` is expected to be empty on entry,
// since it is tested below to tell whether creating the tables failed.
bool ReportPackage::exportReport(const ReportStore &host, int reportId, const QString &fileName,
                                 QString *error)
{
    if (!host.load(reportId).found) {
        *error = QStringLiteral("找不到报表相关配置！");
        return false;
    }
    // Refusing an existing file means an export never overwrites or adds to another file.
    if (QFileInfo::exists(fileName)) {
        *error = fileName + QStringLiteral(" 文件存在!");
        return false;
    }
    bool written = false;
    {
        db::Connection package;
        try {
            package.openLocal(fileName, true);
            for (const QString &statement : ReportSchema::packageTables())
                package.execute(statement);
        } catch (const db::DbError &e) {
            *error = QStringLiteral("导出报表数据失败！\n") + e.message();
        }
        if (error->isEmpty()) {
            // A store on the package connection, as local kind 0.
            ReportStore target(package, 0);
            QString copyError;
            // The package keeps the host's report id; `add` replaces it on import.
            written = ReportStore::copyReportKeepingId(host, reportId, target, &copyError);
            if (!written)
                *error = kCopyFailed + u'\n' + copyError;
        }
    }
    // Any failure, including one in creating the tables, removes the partly written file.
    if (!written)
        QFile::remove(fileName);
    return written;
}

bool ReportPackage::read(const QString &fileName, int hostDbType, ReportDefinitionRows *rows,
                         QString *error)
{
    const QFileInfo info(fileName);
    if (!info.exists()) {
        *error = QStringLiteral("文件[") + fileName + QStringLiteral("]不存在！");
        return false;
    }
    // Every refusal after the existence check starts with the `notAPackage` line, followed by the
    // reason.
    const auto refuse = [&](const QString &reason) {
        *error = notAPackage(fileName) + u'\n' + reason;
        return false;
    };
    // A device or a pipe would be read without end.
    if (!info.isFile())
        return refuse(QStringLiteral("它不是一个普通文件。"));
    // The limit in MB is the byte count shifted by 20: 8388608 >> 20 gives 8.
    if (info.size() > kMaxFileBytes)
        return refuse(
            QStringLiteral("文件大于 %1 MB，报表文件只有几十 KB。").arg(kMaxFileBytes >> 20));
    // Opening a database file may write to it (a journal left behind is rolled back), and a
    // package may be read-only or shared: only a copy is ever opened.
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("package.qvp"));
    if (!scratch.isValid() || !QFile::copy(fileName, copy)) {
        *error = QStringLiteral("无法读取文件[") + fileName + QStringLiteral("]");
        return false;
    }
    // QFile::copy keeps the source's permissions, so a read-only package would give a read-only
    // copy. Owner read/write lets the engine open it.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    // The engine names the file it could not open: the copy's name means nothing to the user.
    const auto engineText = [&copy](const db::DbError &e) {
        QString text = e.message();
        // Strips ": <full path of the copy>" from the engine's text.
        text.remove(QStringLiteral(": ") + QFileInfo(copy).absoluteFilePath());
        return text;
    };
    QHash<QString, QString> ownTriggers;
    db::Connection package;
    try {
        // The reference triggers come from the host's own schema, so a failure here is reported as
        // unreadable, not as "not a package".
        ownTriggers = engineTriggers(scratch.filePath(QStringLiteral("shape.qvp")));
    } catch (const db::DbError &e) {
        *error = QStringLiteral("无法读取文件[") + fileName + QStringLiteral("]\n") + e.message();
        return false;
    }
    try {
        package.openLocal(copy);
    } catch (const db::DbError &e) {
        return refuse(engineText(e));
    }
    QElapsedTimer clock;
    clock.start();
    package.setProgress([&clock] { return clock.elapsed() > kMaxReadMillis; });
    try {
        // Nothing in the file may call a function or write while it is read.
        package.execute(QStringLiteral("PRAGMA trusted_schema=OFF"));
        package.execute(QStringLiteral("PRAGMA query_only=ON"));
        // The objects are checked before any table is read, so no view or trigger can run during
        // `readReport`.
        checkObjects(package, ownTriggers);
        *rows = readReport(package, hostDbType);
    } catch (const Refused &r) {
        return refuse(r.reason);
    } catch (const db::DbError &e) {
        // A timeout is reported in whole seconds: 5000 ms gives 5.
        if (clock.elapsed() > kMaxReadMillis)
            return refuse(
                QStringLiteral("读取它用了 %1 秒还没有完成。").arg(kMaxReadMillis / 1000));
        return refuse(engineText(e));
    }
    return true;
}

// The rows are taken by value so the host-specific fields can be overwritten here.
bool ReportPackage::add(ReportDefinitionRows rows, ReportStore &host, int categoryId, int *newId,
                        QString *error, int replaceId)
{
    if (host.categoryName(categoryId).isEmpty()) {
        *error = QStringLiteral("报表类别[%1]不存在！").arg(categoryId);
        return false;
    }
    // With `replaceId` 0 the report is saved as a new one; the id the save leaves in
    // `rows.report.id` is reported through `newId`.
    rows.report.id = replaceId;
    rows.report.category = categoryId;
    // Template and added-report names and the favourite mark belong to the host they came from and
    // are not carried over.
    rows.report.mxReportName.clear();
    rows.report.addReportName.clear();
    rows.report.favourite = false;
    QString saveError;
    if (!host.save(rows, true, &saveError)) {
        *error = kCopyFailed + u'\n' + saveError;
        return false;
    }
    if (newId)
        *newId = rows.report.id;
    return true;
}

// The file and the category are checked before the package is read, so a wrong category costs no
// read. `add` checks the category again.
bool ReportPackage::importReport(const QString &fileName, ReportStore &host, int categoryId,
                                 int *newId, QString *error)
{
    if (!QFileInfo(fileName).exists()) {
        *error = QStringLiteral("文件[") + fileName + QStringLiteral("]不存在！");
        return false;
    }
    if (host.categoryName(categoryId).isEmpty()) {
        *error = QStringLiteral("报表类别[%1]不存在！").arg(categoryId);
        return false;
    }
    ReportDefinitionRows rows;
    // The host's database kind is passed so text lengths are measured as this host stores them.
    return read(fileName, host.dbType(), &rows, error) &&
           add(std::move(rows), host, categoryId, newId, error);
}

}  // namespace tavi

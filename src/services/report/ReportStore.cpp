/*
 * Reads and writes report definitions, meaning a ReportList row plus its ReportField, ReportCS and
 * ReportEditField rows, and the report categories in ReportLB, all through one db::Connection.
 * Reads go through select, which turns a database error into an optional message and a null
 * result, so read methods return empty or default values on failure. Writes run inside a
 * db::Transaction, put a DbError's message into error and return false. m_dbType picks between the
 * local and server spellings of the shown-column test. loadRows and write move a whole definition
 * at once, and the copy methods combine the two to copy a report from one store to another.
 */
#include "ReportStore.h"

#include "services/Session.h"
#include "services/Tdm.h"
#include "services/TextRoutines.h"
#include "services/db/Connection.h"
#include "services/db/DbError.h"
#include "services/db/Recordset.h"
#include "services/db/Transaction.h"

#include <optional>

namespace tavi {

namespace {

// A column the table lacks reads as empty text, 0 or the given default. The same readers therefore
// work on older or package-shaped tables that are missing later columns.
QString text(const db::Recordset &rows, const char *name)
{
    const QString n = QLatin1String(name);
    return rows.hasField(n) ? rows.asString(n) : QString();
}

int number(const db::Recordset &rows, const char *name)
{
    const QString n = QLatin1String(name);
    return rows.hasField(n) ? int(rows.asInteger(n)) : 0;
}

bool flag(const db::Recordset &rows, const char *name, bool absent = false)
{
    const QString n = QLatin1String(name);
    if (!rows.hasField(n))
        return absent;
    // A null bit in an existing column reads as false; only an absent column yields the default.
    return !rows.value(n).isNull() && rows.asBool(n);
}

ReportParam paramOf(const db::Recordset &rows)
{
    ReportParam p;
    p.id = number(rows, "id");
    p.csValue = text(rows, "CSValue");
    p.csName = text(rows, "CSName");
    p.cslx = text(rows, "CSLX");
    p.csDefault = text(rows, "CSDefault");
    p.csList = text(rows, "CSList");
    p.csSql = text(rows, "CSSql");
    p.sort = number(rows, "sort");
    return p;
}

ReportEditField editFieldOf(const db::Recordset &rows)
{
    ReportEditField f;
    f.id = number(rows, "id");
    f.title = text(rows, "Title");
    f.field = text(rows, "Field");
    f.lx = text(rows, "LX");
    f.fieldValue = text(rows, "FieldValue");
    f.fieldSql = text(rows, "FieldSql");
    f.fieldDefault = text(rows, "FieldDefault");
    f.noEmpty = flag(rows, "NoEmpty");
    f.checkExists = flag(rows, "CheckExists");
    f.sortId = number(rows, "SortID");
    f.fieldList = text(rows, "FieldList");
    return f;
}

// Its five characters are compared with left(field, 5) in shownColumns. Template rows whose field
// starts with them are left out of the plain part and expanded once per cross-table value instead.
const QString kCrossTableTemplate = QStringLiteral("[交叉表列");

}  // namespace

// The store keeps a reference to the session's connection, so the connection must outlive it.
ReportStore::ReportStore(Session &session)
    : m_connection(session.dm->adoConn), m_dbType(session.SysInfo.DbType)
{}

ReportStore::ReportStore(db::Connection &connection, int dbType)
    : m_connection(connection), m_dbType(dbType)
{}

// setSql records the statement on the recordset before it is opened with the engine's result. On a
// DbError the result is null, and the message goes into error only when error is given.
std::unique_ptr<db::Recordset> ReportStore::select(const QString &sql, const QVariantList &params,
                                                   QString *error) const
{
    auto rows = std::make_unique<db::Recordset>(&m_connection);
    try {
        rows->setSql(sql);
        rows->open(m_connection.engine().query(sql, params));
    } catch (const db::DbError &e) {
        if (error)
            *error = e.message();
        return nullptr;
    }
    return rows;
}

QStringList ReportStore::tableColumns(const QString &table) const
{
    db::Recordset rows(&m_connection);
    // Because of where 1=0, the query returns no rows but still reports every column name. Errors
    // are not caught here; they reach the caller as DbError.
    rows.open(m_connection.engine().query(QStringLiteral("select * from ") + table +
                                          QStringLiteral(" where 1=0")));
    return rows.fieldNames();
}

QString ReportStore::shownTest() const
{
    // The local engine keeps a true bit at -1, the server at 1.
    return m_dbType != 0 ? QStringLiteral("isShow=1") : QStringLiteral("isShow<>0");
}

QVariant ReportStore::boolValue(bool value) const
{
    // A true value is written as the engine's own true, so rows written here pass shownTest on
    // either engine; false is 0 on both.
    return value ? m_connection.engine().trueValue() : 0;
}

// The fields are read through the helpers, so a table without BH or fav gives empty text and
// not-favourite. Only a fav of exactly 1 counts, matching what setFavourite writes. baseTable is
// derived from the stored statement.
ReportDefinition ReportStore::definitionOf(const db::Recordset &rows) const
{
    ReportDefinition def;
    def.id = number(rows, "id");
    def.found = true;
    def.title = text(rows, "title");
    def.bh = text(rows, "BH");
    def.category = number(rows, "lb");
    def.sql = text(rows, "sSql");
    def.groupField = text(rows, "groupfield");
    def.flags = text(rows, "CsList").trimmed();
    def.typeCode = number(rows, "Type");
    def.addReportName = text(rows, "AddReportName").trimmed();
    def.mxReportName = text(rows, "MXReportName");
    def.favourite = number(rows, "fav") == 1;
    def.baseTable = TableNameFromSql(def.sql);
    return def;
}

// A missing row or a failed read gives found false, but id is still set to the requested id.
ReportDefinition ReportStore::load(int reportId, QString *error) const
{
    const auto rows =
        select(QStringLiteral("select * from ReportList where id=?"), {reportId}, error);
    if (rows && !rows->isEmpty())
        return definitionOf(*rows);
    ReportDefinition none;
    none.id = reportId;
    return none;
}

ReportDefinition ReportStore::findByTitle(const QString &title, QString *error) const
{
    const auto rows =
        select(QStringLiteral("select * from ReportList where title=?"), {title}, error);
    return rows && !rows->isEmpty() ? definitionOf(*rows) : ReportDefinition();
}

// Panel excludes both CSLX kinds that CrossTables and CategorySources select. All is unfiltered.
// Every set is sorted by sort then CSValue.
QList<ReportParam> ReportStore::params(int reportId, ParamSet set, QString *error) const
{
    QString sql = QStringLiteral("select * from ReportCS where ReportID=?");
    switch (set) {
    case ParamSet::Panel:
        sql += QStringLiteral(" and CSLX<>'交叉表' and CSLX<>'分类表'");
        break;
    case ParamSet::CrossTables:
        sql += QStringLiteral(" and CSLX='交叉表'");
        break;
    case ParamSet::CategorySources:
        sql += QStringLiteral(" and CSLX='分类表'");
        break;
    case ParamSet::All:
        break;
    }
    sql += QStringLiteral(" order by sort, CSValue");
    QList<ReportParam> result;
    const auto rows = select(sql, {reportId}, error);
    if (!rows)
        return result;
    for (rows->first(); !rows->eof(); rows->next())
        result << paramOf(*rows);
    return result;
}

// No error pointer is passed, so a failed read and a missing parameter both give nullopt.
std::optional<ReportParam> ReportStore::param(int reportId, int paramId) const
{
    const auto rows = select(QStringLiteral("select * from ReportCS where ReportID=? and id=?"),
                             {reportId, paramId}, nullptr);
    if (!rows || rows->isEmpty())
        return std::nullopt;
    return paramOf(*rows);
}

QList<ReportColumnDef> ReportStore::readColumns(const QString &sql, const QVariantList &params,
                                                QString *error) const
{
    QList<ReportColumnDef> columns;
    const auto rows = select(sql, params, error);
    if (!rows)
        return columns;
    for (rows->first(); !rows->eof(); rows->next()) {
        ReportColumnDef c;
        c.field = text(*rows, "field");
        c.title = text(*rows, "title");
        c.fieldFormat = text(*rows, "FieldFormat");
        c.width = number(*rows, "Width");
        c.hjFlag = flag(*rows, "HJFlag");
        c.sortId = number(*rows, "SortID");
        // isShow and isPrint default to true when the table lacks them, so columns from an older
        // table stay visible and printable.
        c.isShow = flag(*rows, "isShow", true);
        c.isPrint = flag(*rows, "isPrint", true);
        c.align = number(*rows, "Align");
        columns << c;
    }
    return columns;
}

QList<ReportColumnDef> ReportStore::shownColumns(int reportId, QString *error) const
{
    return readColumns(QStringLiteral("select * from ReportField where ") + shownTest() +
                           QStringLiteral(" and ReportID=? order by sortid, id"),
                       {reportId}, error);
}

// Builds one union. The first branch holds the report's shown columns that are not templates. Each
// value of each cross-table list then adds a branch that copies the template row: the placeholder
// in its title is replaced by the value, and its field becomes Tavi_Field_Tmp plus IntToZeroStr of
// a counter k. k runs across all lists, starting at 0.
QList<ReportColumnDef> ReportStore::shownColumns(int reportId,
                                                 const QList<CrossTableList> &crossTables,
                                                 QString *error) const
{
    const QString columns = QStringLiteral("fieldformat, width, HJFlag, SortID, isShow, isPrint ");
    QString sql = QStringLiteral("select title, field, ") + columns +
                  QStringLiteral("from ReportField where ") + shownTest() +
                  QStringLiteral(" and ReportID=? and left(field, 5)<>?");
    // Parameters must follow the placeholders in order: report id and template prefix for the
    // first branch, then value, generated field name, report id and template field for each later
    // branch.
    QVariantList params{reportId, kCrossTableTemplate};
    int k = 0;
    for (const CrossTableList &list : crossTables) {
        for (const QString &value : list.values) {
            sql += QStringLiteral(" union select replace(title, '[交叉表列]', ?), ?, ") + columns +
                   QStringLiteral("from ReportField where ") + shownTest() +
                   QStringLiteral(" and ReportID=? and field=?");
            params << value << QString(QStringLiteral("Tavi_Field_Tmp") + IntToZeroStr(k, 2))
                   << reportId << list.templateField;
            ++k;
        }
    }
    // Sorting by sortid then field places the generated columns at their template's SortID
    // position.
    return readColumns(sql + QStringLiteral(" order by sortid, field"), params, error);
}

QList<ReportColumnDef> ReportStore::allColumns(int reportId, QString *error) const
{
    // Unlike shownColumns, hidden columns are included, because loadRows needs every row to copy a
    // report whole.
    return readColumns(
        QStringLiteral("select * from ReportField where ReportID=? order by sortid, id"),
        {reportId}, error);
}

QList<ReportEditField> ReportStore::editFields(int reportId, QString *error) const
{
    QList<ReportEditField> fields;
    const auto rows =
        select(QStringLiteral("select * from ReportEditField where ReportID=? order by sortid, id"),
               {reportId}, error);
    if (!rows)
        return fields;
    for (rows->first(); !rows->eof(); rows->next())
        fields << editFieldOf(*rows);
    return fields;
}

ReportDefinitionRows ReportStore::loadRows(int reportId, QString *error) const
{
    ReportDefinitionRows rows;
    // One state of the database: a save elsewhere meanwhile must not mix two versions.
    std::optional<db::Transaction> snapshot;
    try {
        // If the read transaction cannot start, nothing is read and the result has found false.
        snapshot.emplace(m_connection, db::TransactionKind::Read);
    } catch (const db::DbError &e) {
        if (error)
            *error = e.message();
        return rows;
    }
    // When the report row is missing, the child reads are skipped. Otherwise every read runs, and
    // a failing one leaves its message in error while later ones carry on; copyReport refuses the
    // copy if any message is set.
    rows.report = load(reportId, error);
    if (!rows.report.found)
        return rows;
    rows.columns = allColumns(reportId, error);
    rows.params = params(reportId, ParamSet::All, error);
    rows.editFields = editFields(reportId, error);
    return rows;
}

QString ReportStore::storedFieldTitle(const QString &field) const
{
    // Searches every report's ReportField rows, not one report's, and returns the title of the
    // first row returned.
    const auto rows =
        select(QStringLiteral("select title from reportfield where field=?"), {field}, nullptr);
    return rows && !rows->isEmpty() ? db::Recordset::textOf(rows->valueAt(0, 0)) : QString();
}

int ReportStore::storedFieldWidth(const QString &field) const
{
    // Rows at width 80 are excluded, so the first non-80 width any report stores for this field
    // wins. A failed read, no match or a null width gives 80.
    const auto rows =
        select(QStringLiteral("select width from reportfield where field=? and width<>80"), {field},
               nullptr);
    if (!rows || rows->isEmpty() || rows->valueAt(0, 0).isNull())
        return 80;
    return rows->valueAt(0, 0).toInt();
}

QStringList ReportStore::reportTitles(int typeCode) const
{
    QStringList titles;
    const auto rows =
        select(QStringLiteral("select title from ReportList where Type=? order by id"), {typeCode},
               nullptr);
    // A failed read ends the loop at once and gives an empty list.
    for (int i = 0; rows && i < rows->recordCount(); ++i)
        titles << db::Recordset::textOf(rows->valueAt(i, 0));
    return titles;
}

QString ReportStore::unusedTitle(const QString &title) const
{
    // Tries (2), (3) and so on, cutting the title so that title plus suffix fits 50 characters.
    // Example: a 50-character title becomes its first 47 characters plus "(2)". A lookup that
    // fails reads as not found, so that candidate is returned.
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral("(%1)").arg(n);
        QString candidate = title.left(50 - suffix.size()) + suffix;
        if (!findByTitle(candidate).found)
            return candidate;
    }
}

bool ReportStore::saveLayout(int reportId, const QList<LayoutColumn> &columns, QString *error)
{
    // A report id of 0 or less has no stored fields, so nothing is written and the call succeeds.
    if (reportId <= 0)
        return true;
    try {
        db::Transaction transaction(m_connection);
        // sortid becomes the column's 0-based position in the given list. Only width and sortid
        // change, and a field with no row is skipped without error.
        for (qsizetype i = 0; i < columns.size(); ++i)
            m_connection.execute(
                QStringLiteral(
                    "update reportfield set width=?, sortid=? where reportid=? and field=?"),
                {columns[i].width, int(i), reportId, columns[i].field});
        transaction.commit();
    } catch (const db::DbError &e) {
        *error = e.message();
        return false;
    }
    return true;
}

void ReportStore::insertRows(const ReportDefinitionRows &rows, int reportId, bool withEditFields)
{
    db::Engine &engine = m_connection.engine();
    // Columns added by later versions are written where the table has them.
    const bool withAlign = tableColumns(QStringLiteral("ReportField"))
                               .contains(QStringLiteral("Align"), Qt::CaseInsensitive);
    // Stored sort numbers are not copied but renumbered in list order: fields and edit fields from
    // 1, parameters from 0. A copy keeps the order but not gaps in it.
    int r = 0;
    for (const ReportColumnDef &c : rows.columns) {
        QStringList names{
            QStringLiteral("ReportID"),    QStringLiteral("Title"),  QStringLiteral("Field"),
            QStringLiteral("FieldFormat"), QStringLiteral("Width"),  QStringLiteral("HJFlag"),
            QStringLiteral("SortID"),      QStringLiteral("isShow"), QStringLiteral("isPrint")};
        QVariantList values{reportId,
                            c.title,
                            c.field,
                            c.fieldFormat,
                            c.width,
                            boolValue(c.hjFlag),
                            ++r,
                            boolValue(c.isShow),
                            boolValue(c.isPrint)};
        if (withAlign) {
            names << QStringLiteral("Align");
            values << c.align;
        }
        engine.insertRow(QStringLiteral("ReportField"), names, values, QString());
    }
    int i = 0;
    for (const ReportParam &p : rows.params)
        engine.insertRow(
            QStringLiteral("ReportCS"),
            {QStringLiteral("ReportID"), QStringLiteral("CSValue"), QStringLiteral("CSName"),
             QStringLiteral("CSLX"), QStringLiteral("CSDefault"), QStringLiteral("CSList"),
             QStringLiteral("CSSql"), QStringLiteral("sort")},
            {reportId, p.csValue, p.csName, p.cslx, p.csDefault, p.csList, p.csSql, i++},
            QString());
    // Without edit fields, the existing ReportEditField rows stay as they are, which matches write
    // deleting them only when withEditFields is set.
    if (!withEditFields)
        return;
    r = 0;
    for (const ReportEditField &f : rows.editFields)
        engine.insertRow(
            QStringLiteral("ReportEditField"),
            {QStringLiteral("ReportID"), QStringLiteral("Title"), QStringLiteral("Field"),
             QStringLiteral("LX"), QStringLiteral("FieldValue"), QStringLiteral("FieldDefault"),
             QStringLiteral("FieldSql"), QStringLiteral("NoEmpty"), QStringLiteral("CheckExists"),
             QStringLiteral("SortID"), QStringLiteral("FieldList")},
            {reportId, f.title, f.field, f.lx, f.fieldValue, f.fieldDefault, f.fieldSql,
             boolValue(f.noEmpty), boolValue(f.checkExists), ++r, f.fieldList},
            QString());
}

bool ReportStore::save(ReportDefinitionRows &rows, bool withEditFields, QString *error)
{
    // An id that already exists is updated in place; any other id gets a newly generated one.
    return write(rows, withEditFields, false, error);
}

bool ReportStore::write(ReportDefinitionRows &rows, bool withEditFields, bool keepId,
                        QString *error)
{
    ReportDefinition &d = rows.report;
    try {
        // Everything the rows written depend on is read inside the transaction, and a read
        // that fails refuses the save: under another program's lock a read answered with
        // nothing would store a report without its title or category.
        db::Transaction transaction(m_connection);
        // A category name overrides d.category with that name's id. A name with no match returns
        // false before anything is written.
        if (!rows.categoryName.isEmpty()) {
            db::Recordset category(&m_connection);
            category.open(m_connection.engine().query(
                QStringLiteral("select id from ReportLB where name=?"), {rows.categoryName}));
            if (category.isEmpty()) {
                *error = QStringLiteral("报表类别“%1”不存在，请重新选择").arg(rows.categoryName);
                return false;
            }
            d.category = number(category, "id");
        }
        // A package's list table lacks some columns: only those the table has are written.
        const QStringList present = tableColumns(QStringLiteral("ReportList"));
        QStringList names;
        QVariantList values;
        // A column and its value are added together, and only when ReportList has that column
        // (compared case-insensitively), so names and values stay aligned.
        const auto put = [&](const char *name, const QVariant &value) {
            const QString n = QLatin1String(name);
            if (present.contains(n, Qt::CaseInsensitive)) {
                names << n;
                values << value;
            }
        };
        put("title", d.title);
        put("BH", d.bh);
        put("sSql", d.sql);
        put("lb", d.category);
        put("groupfield", d.groupField);
        put("CsList", d.flags);
        put("Type", d.typeCode);
        put("AddReportName", d.addReportName);
        put("MXReportName", d.mxReportName);
        // There are three paths. An existing id updates the row and replaces its children. With
        // keepId, a positive id not yet present is inserted as is. Otherwise the engine generates
        // the id and returns it.
        int id = d.id;
        bool exists = false;
        if (id > 0) {
            const auto found = m_connection.engine().query(
                QStringLiteral("select id from ReportList where id=?"), {id});
            exists = found->rowCount() > 0;
        }
        if (exists) {
            QStringList sets;
            for (const QString &n : names)
                sets << n + QStringLiteral("=?");
            m_connection.execute(QStringLiteral("update ReportList set ") +
                                     sets.join(QStringLiteral(", ")) +
                                     QStringLiteral(" where id=?"),
                                 values + QVariantList{id});
            // The children are deleted here and written again by insertRows under the same id, so
            // afterwards the stored child rows are exactly the ones given.
            const QVariantList key{id};
            m_connection.execute(QStringLiteral("delete from ReportField where reportid=?"), key);
            m_connection.execute(QStringLiteral("delete from ReportCS where reportid=?"), key);
            if (withEditFields)
                m_connection.execute(QStringLiteral("delete from ReportEditField where reportid=?"),
                                     key);
        } else if (keepId && id > 0) {
            m_connection.engine().insertRow(QStringLiteral("ReportList"),
                                            QStringList{QStringLiteral("id")} + names,
                                            QVariantList{id} + values, QString());
        } else {
            id = m_connection.engine()
                     .insertRow(QStringLiteral("ReportList"), names, values, QStringLiteral("id"))
                     .toInt();
        }
        insertRows(rows, id, withEditFields);
        transaction.commit();
        // id and found change only after the commit, so a failed save leaves the caller's id as it
        // was (0 for a new report).
        rows.report.id = id;
        rows.report.found = true;
    } catch (const db::DbError &e) {
        *error = e.message();
        return false;
    }
    return true;
}

bool ReportStore::remove(int reportId, QString *error)
{
    // Children are deleted before the list row, inside one transaction. An id that does not exist
    // deletes nothing and still succeeds.
    try {
        db::Transaction transaction(m_connection);
        const QVariantList key{reportId};
        m_connection.execute(QStringLiteral("delete from reportfield where reportid=?"), key);
        m_connection.execute(QStringLiteral("delete from reportcs where reportid=?"), key);
        m_connection.execute(QStringLiteral("delete from reportEditfield where reportid=?"), key);
        m_connection.execute(QStringLiteral("delete from ReportList where id=?"), key);
        transaction.commit();
    } catch (const db::DbError &e) {
        *error = e.message();
        return false;
    }
    return true;
}

bool ReportStore::copyReport(const ReportStore &from, int reportId, ReportStore &to, int categoryId,
                             int *newId, QString *error)
{
    QString readError;
    // from and to may be the same store. Only the definition's category id changes below, so a
    // read error is checked even when the report was found.
    ReportDefinitionRows rows = from.loadRows(reportId, &readError);
    if (!rows.report.found) {
        *error = readError.isEmpty() ? QStringLiteral("报表不存在") : readError;
        return false;
    }
    if (!readError.isEmpty()) {
        *error = readError;
        return false;
    }
    // Id 0 forces write to generate a fresh id, and the copy is filed under categoryId because
    // loadRows leaves categoryName empty.
    rows.report.id = 0;
    rows.report.category = categoryId;
    if (!to.save(rows, true, error))
        return false;
    if (newId)
        *newId = rows.report.id;
    return true;
}

bool ReportStore::copyReportKeepingId(const ReportStore &from, int reportId, ReportStore &to,
                                      QString *error)
{
    QString readError;
    ReportDefinitionRows rows = from.loadRows(reportId, &readError);
    if (!rows.report.found || !readError.isEmpty()) {
        *error = readError.isEmpty() ? QStringLiteral("报表不存在") : readError;
        return false;
    }
    // keepId with edit fields: the copy keeps the source id, and updates in place if the target
    // already holds that id.
    return to.write(rows, true, true, error);
}

QList<ReportDefinition> ReportStore::reports(int categoryTag, const QString &search,
                                             QString *error) const
{
    return matching(reports(categoryTag, error), search);
}

QList<ReportDefinition> ReportStore::matching(const QList<ReportDefinition> &reports,
                                              const QString &search)
{
    // Matching runs in memory as a case-insensitive substring test on title or BH. A blank search
    // returns the list unchanged.
    const QString needle = search.trimmed();
    if (needle.isEmpty())
        return reports;
    // Typed text is matched as plain text, so % and _ mean themselves.
    QList<ReportDefinition> result;
    for (const ReportDefinition &r : reports) {
        if (r.title.contains(needle, Qt::CaseInsensitive) ||
            r.bh.contains(needle, Qt::CaseInsensitive))
            result << r;
    }
    return result;
}

QList<ReportDefinition> ReportStore::reports(int categoryTag, QString *error) const
{
    // A categoryTag above 0 filters by category, -1 selects favourites, and any other value
    // returns every report. Results are ordered by bh.
    QString sql = QStringLiteral("select * from reportlist where 1=1 ");
    QVariantList params;
    if (categoryTag > 0) {
        sql += QStringLiteral(" and lb=?");
        params << categoryTag;
    } else if (categoryTag == -1) {
        sql += QStringLiteral(" and fav=1");
    }
    QList<ReportDefinition> result;
    const auto rows = select(sql + QStringLiteral(" order by bh"), params, error);
    if (!rows)
        return result;
    for (rows->first(); !rows->eof(); rows->next())
        result << definitionOf(*rows);
    return result;
}

bool ReportStore::setFavourite(int reportId, bool favourite, QString *error)
{
    try {
        // fav is written as the integer 1 or 0 rather than the engine's true value, because
        // definitionOf and reports test it for exactly 1.
        m_connection.execute(QStringLiteral("update ReportList set fav=? where id=?"),
                             {favourite ? 1 : 0, reportId});
    } catch (const db::DbError &e) {
        *error = e.message();
        return false;
    }
    return true;
}

QList<ReportCategory> ReportStore::categories(QString *error) const
{
    QList<ReportCategory> result;
    // Categories come back in the order the engine returns them; no sort is applied.
    const auto rows = select(QStringLiteral("select * from ReportLB"), {}, error);
    if (!rows)
        return result;
    for (rows->first(); !rows->eof(); rows->next())
        result << ReportCategory{number(*rows, "id"), text(*rows, "name"),
                                 number(*rows, "orderid")};
    return result;
}

QString ReportStore::categoryName(int categoryId) const
{
    const auto rows =
        select(QStringLiteral("select name from ReportLB where id=?"), {categoryId}, nullptr);
    // A missing category and a failed read both give empty text.
    return rows && !rows->isEmpty() ? text(*rows, "name") : QString();
}

int ReportStore::categoryId(const QString &name) const
{
    const auto rows =
        select(QStringLiteral("select id from ReportLB where name=?"), {name}, nullptr);
    // A missing name and a failed read both give 0.
    return rows && !rows->isEmpty() ? number(*rows, "id") : 0;
}

bool ReportStore::addCategory(const QString &name, int orderId, int *newId, QString *error)
{
    try {
        // Asking for the id column makes insertRow return the generated id, which goes into newId
        // when given.
        const QVariant id = m_connection.engine().insertRow(
            QStringLiteral("ReportLB"), {QStringLiteral("name"), QStringLiteral("orderid")},
            {name, orderId}, QStringLiteral("id"));
        if (newId)
            *newId = id.toInt();
    } catch (const db::DbError &e) {
        *error = e.message();
        return false;
    }
    return true;
}

bool ReportStore::updateCategory(const ReportCategory &category, QString *error)
{
    try {
        // An id with no row updates nothing and still succeeds.
        m_connection.execute(QStringLiteral("update ReportLB set name=?, orderid=? where id=?"),
                             {category.name, category.orderId, category.id});
    } catch (const db::DbError &e) {
        *error = e.message();
        return false;
    }
    return true;
}

bool ReportStore::removeCategory(int categoryId, QString *error)
{
    try {
        // Only the category row is deleted; reports whose lb still holds this id are not changed
        // here.
        m_connection.execute(QStringLiteral("delete from ReportLB where id=?"), {categoryId});
    } catch (const db::DbError &e) {
        *error = e.message();
        return false;
    }
    return true;
}

}  // namespace tavi

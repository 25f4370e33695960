/*
 * Describes the report definition tables in three forms: the ordered upgrade steps that create or
 * extend them in a host database, the fixed statements that build a new package file, and the
 * columns an import reads from a package. upgradeSteps changes only the key clause and the
 * statement column between a local and a server database, so both kinds get the same tables with
 * engine-specific types. Each Step's test is checked against the database and its statements run
 * in list order, so a step that adds a column to a table relies on an earlier step having created
 * that table. packageContent covers the same four tables packageTables creates, in the same order,
 * with text limits that depend on the host kind.
 */
#include "ReportSchema.h"

namespace tavi {

QList<ReportSchema::Step> ReportSchema::upgradeSteps(int dbType)
{
    using T = Step::Test;
    // Any nonzero kind counts as a server; only 0 selects the local engine's clauses.
    const bool server = dbType != 0;
    // The key clause is spliced into every create statement below, so each table gets an
    // auto-numbered id on either engine: an identity column on the server, a counter locally.
    const QString key = server ? QStringLiteral("id int IDENTITY (1, 1) PRIMARY KEY")
                               : QStringLiteral("id counter PRIMARY KEY");
    // The statement column is a 4000-character varchar on the server and a Text column locally.
    // packageContent makes the same split (4000 against 65536) when it bounds an imported
    // statement.
    const QString memo =
        server ? QStringLiteral("sSql varchar(4000)") : QStringLiteral("sSql Text");
    // Literals are converted as UTF-8 so that the non-ASCII text in the category insert and the
    // column list arrives intact.
    const auto s = [](const char *text) { return QString::fromUtf8(text); };
    // ReportList is named by most of the steps, so its name is built once.
    const QString list = s("ReportList");
    // Order matters: each create comes before the column steps for its table. Some creates already
    // hold columns that later steps test for (Type, AddReportName, MXReportName, sort), so those
    // steps find nothing missing on a new database. The Type step's update gives old rows 0
    // instead of null. The isShow step sets existing rows to 1; locally a true bit is -1, but
    // ReportStore's local shown test is isShow<>0, so these rows still count as shown. The last
    // step adds three columns with a single statement.
    return {
        {T::TableMissing,
         list,
         {},
         {s("create table ReportList(") + key + s(", title varchar(50), lb int,") + memo +
          s(", groupfield varchar(50), CsList varchar(100), Type int, ") +
          s("AddReportName varchar(50), MXReportName varchar(50))")}},
        {T::ColumnMissing,
         list,
         s("Type"),
         {s("Alter table ReportList add Type int"), s("update ReportList set Type=0")}},
        {T::TableMissing,
         s("ReportLB"),
         {},
         {s("create table ReportLB(") + key + s(", name varchar(50), orderid int)")}},
        {T::TableMissing,
         s("ReportField"),
         {},
         {s("create table ReportField(") + key + s(", ReportID int, Title varchar(50), ") +
          s("Field varchar(50), FieldFormat varchar(250), Width int, HJFlag bit,  SortID int)")}},
        {T::TableMissing,
         s("ReportCS"),
         {},
         {s("create table ReportCS(") + key + s(", ReportID int, CSValue varchar(50), ") +
          s("CSName varchar(50), CSLX varchar(50), CSDefault varchar(250), CSList varchar(250), ") +
          s("CSSql varchar(250), sort int)")}},
        {T::ColumnMissing, s("ReportCS"), s("sort"), {s("alter table ReportCS add sort int")}},
        {T::TableMissing,
         s("ReportEditField"),
         {},
         {s("create table ReportEditField(") + key + s(", ReportID int, Title varchar(50), ") +
          s("Field varchar(50), LX varchar(30), FieldValue varchar(50), FieldSql varchar(250), ") +
          s("FieldDefault varchar(250), FieldList varchar(250), NoEmpty bit, CheckExists bit, ") +
          s("SortID int)")}},
        {T::NoCategory,
         s("ReportLB"),
         {},
         {s("insert into ReportLB(name, orderid) values('综合报表', 0)")}},
        {T::ColumnMissing,
         list,
         s("AddReportName"),
         {s("Alter table ReportList add AddReportName varchar(50)")}},
        {T::ColumnMissing,
         list,
         s("MXReportName"),
         {s("Alter table ReportList Add MXReportName varchar(50)")}},
        {T::ColumnMissing, list, s("BH"), {s("Alter table ReportList Add BH varchar(50)")}},
        {T::ColumnMissing, list, s("fav"), {s("Alter table ReportList Add fav int")}},
        {T::ColumnMissing,
         s("ReportField"),
         s("isShow"),
         {s("Alter table ReportField Add isShow bit, isPrint bit, Align int"),
          s("update ReportField set isShow=1, isPrint=1")}},
    };
}

// Unlike upgradeSteps, these statements ignore the host kind: they always use the local counter
// key and fixed sizes. ReportList's id is a plain int rather than a counter, so whatever writes a
// package row supplies its id. AddReportName, MXReportName and fav are left out of ReportList.
QStringList ReportSchema::packageTables()
{
    // Packages travel between hosts of every version: their shape never changes.
    return {
        QStringLiteral("create table ReportList(id int, title varchar(50),lb int, ssql text, "
                       "CsList varchar(100), groupfield varchar(50), Type int, bh varchar(50))"),
        QStringLiteral("create table ReportField(id counter PRIMARY KEY, ReportID int, "
                       "Title varchar(50), Field varchar(50), FieldFormat varchar(50), Width int, "
                       "HJFlag bit,  SortID int, isShow bit, isPrint bit, Align int)"),
        QStringLiteral(
            "create table ReportCS(id counter PRIMARY KEY, ReportID int, "
            "CSValue varchar(50), CSName varchar(50), CSLX varchar(50), "
            "CSDefault varchar(250), CSList varchar(250), CSSql varchar(250), sort int)"),
        QStringLiteral("create table ReportEditField(id counter PRIMARY KEY, ReportID int, "
                       "Title varchar(50), Field varchar(50), LX varchar(30), "
                       "FieldValue varchar(50), FieldSql varchar(250), FieldDefault varchar(250), "
                       "FieldList varchar(250), NoEmpty bit, CheckExists bit, SortID int)"),
    };
}

// For each package table, gives the columns an import copies, the column that ties a row to its
// report, and the order to read rows in. The orders match those ReportStore reads with: fields by
// SortID then id, parameters by sort then CSValue.
QList<ReportSchema::PackageTable> ReportSchema::packageContent(int hostDbType)
{
    using K = PackageColumn::Kind;
    // A text column carries the most characters the host column stores, counted in the way the
    // header describes.
    const auto text = [](const char *name, int length) {
        return PackageColumn{QLatin1String(name), K::Text, length};
    };
    // Numbers have no length limit here, so their maxLength stays 0.
    const auto number = [](const char *name) {
        return PackageColumn{QLatin1String(name), K::Integer, 0};
    };
    // A bit column is read as an integer, and its kind tells the import to treat -1 or 1 as yes.
    const auto bit = [](const char *name) { return PackageColumn{QLatin1String(name), K::Bit, 0}; };
    // A local host keeps the statement as a memo; a package's statement longer than a page of
    // text is not a report anyone wrote.
    const int statement = hostDbType != 0 ? 4000 : 65536;
    // Never carried: MXReportName and AddReportName name a template file and reports of the
    // host the package came from, and the favourite mark is an operator's.
    return {
        {QStringLiteral("ReportList"),
         QString(),
         QStringLiteral("id"),
         {number("id"), text("title", 50), text("bh", 50), number("lb"), text("ssql", statement),
          text("groupfield", 50), text("CsList", 100), number("Type")}},
        {QStringLiteral("ReportField"),
         QStringLiteral("ReportID"),
         QStringLiteral("SortID, id"),
         {text("Title", 50), text("Field", 50), text("FieldFormat", 250), number("Width"),
          bit("HJFlag"), number("SortID"), bit("isShow"), bit("isPrint"), number("Align")}},
        {QStringLiteral("ReportCS"),
         QStringLiteral("ReportID"),
         QStringLiteral("sort, CSValue"),
         {text("CSValue", 50), text("CSName", 50), text("CSLX", 50), text("CSDefault", 250),
          text("CSList", 250), text("CSSql", 250), number("sort")}},
        {QStringLiteral("ReportEditField"),
         QStringLiteral("ReportID"),
         QStringLiteral("SortID, id"),
         {text("Title", 50), text("Field", 50), text("LX", 30), text("FieldValue", 50),
          text("FieldSql", 250), text("FieldDefault", 250), text("FieldList", 250), bit("NoEmpty"),
          bit("CheckExists"), number("SortID")}},
    };
}

}  // namespace tavi

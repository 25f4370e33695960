/*
 * Tests exporting one report definition into a standalone package database and importing it into
 * another host, including the refusal of damaged or altered packages. Each test uses two hosts: a
 * source that saves and exports, and a target prepared with an existing report 41 and a category
 * 5. An import takes the next id from the target and files the report under the category it is
 * given. It keeps only the definition and, when it fails, must leave both the target's tables and
 * the package file exactly as they were. The hostile cases alter an exported package with SQL
 * statements before importing it.
 */
#include "entry/UpgradeReportTables.h"
#include "services/Session.h"
#include "services/Tdm.h"
#include "services/report/ReportPackage.h"
#include "services/report/ReportPackageSummary.h"
#include "services/report/ReportStore.h"
#include "support/ScriptedUiPlatform.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace tavi {
namespace {

// Two host databases with the definition tables and a folder for package files.
class PackageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // UpgradeReportTables runs with the session pointing at each host in turn, so both hosts
        // get the definition tables. The session ends up pointing at the target.
        for (auto *host : {&source, &target}) {
            host->file.open(host->data.adoConn, db::Connection::Kind::Local);
            scoped->dm = &host->data;
            UpgradeReportTables();
        }
    }

    struct Host
    {
        test::TestDatabase file;
        Tdm data;
        // Built after data, since members initialise in declaration order and the store uses
        // data's connection.
        ReportStore store{data.adoConn, 0};

        // Returns the first cell of the first row as an integer, for counts and single ids.
        int count(const QString &sql) { return data.adoConn.openQuery(sql)->valueAt(0, 0).toInt(); }
        void exec(const QString &sql) { data.adoConn.execute(sql); }
    };

    // A report with three columns and two parameters, and editable fields when asked.
    static ReportDefinitionRows report(const char *title, bool withEditFields = false)
    {
        ReportDefinitionRows rows;
        rows.report.title = QString::fromUtf8(title);
        rows.report.bh = QStringLiteral("B07");
        rows.report.sql = QStringLiteral("select * from 住宿 where 1=1 {1} {2}");
        rows.report.flags = QStringLiteral(",2");
        rows.report.typeCode = withEditFields ? 1 : 0;
        rows.report.category = 1;
        rows.report.mxReportName = QStringLiteral("明细");
        for (const char *field : {"房号", "入住日期", "房费"})
            rows.columns << ReportColumnDef{QString::fromUtf8(field),
                                            QString::fromUtf8(field),
                                            QString(),
                                            80,
                                            false,
                                            0,
                                            true,
                                            true,
                                            2};
        // The two parameters match the placeholders {1} and {2} in the statement, each with its
        // own condition text and sort position.
        rows.params = {
            {0, QStringLiteral("{1}"), QStringLiteral("房号"), QStringLiteral("文本型"), QString(),
             QString(), QStringLiteral("and 房号='{1}'"), 0},
            {0, QStringLiteral("{2}"), QStringLiteral("入住日期"), QStringLiteral("日期型"),
             QString(), QString(), QStringLiteral("and 入住日期 between {2}"), 1}};
        if (withEditFields)
            rows.editFields = {{0, QStringLiteral("房型"), QStringLiteral("房型"),
                                QStringLiteral("下拉框"), QString(), QString(), QString(), true,
                                false, 1, QStringLiteral("标准间\n大床房")}};
        return rows;
    }

    QString path(const char *name) const
    {
        return QDir(folder.path()).filePath(QLatin1String(name));
    }
    static QByteArray digest(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly)
                   ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                   : QByteArray();
    }
    // Highest report id 41 and a category 5, as a host that has been in use.
    void prepareTarget()
    {
        target.exec(
            QStringLiteral("insert into ReportList(id, title, lb) values(41, '旧报表', 1)"));
        target.exec(QStringLiteral("insert into ReportLB(id, name, orderid) values(5, '客房', 5)"));
    }

    // Declared before the hosts, so the session is built before SetUp points it at either host and
    // is destroyed after both.
    ScopedSession scoped;
    test::ScriptedUiPlatform ui;
    Host source;
    Host target;
    QTemporaryDir folder;
    QString error;
};

TEST_F(PackageTest, ExportedReportImportsUnderTheIdTheHostGaveIt)
{
    ReportDefinitionRows rows = report("住宿明细");
    ASSERT_TRUE(source.store.save(rows, true, &error)) << error.toStdString();
    const int id = rows.report.id;
    const QString file = path("住宿明细.QVP");
    ASSERT_TRUE(ReportPackage::exportReport(source.store, id, file, &error)) << error.toStdString();

    // The package is itself a database, opened directly here to check its rows.
    db::Connection package;
    package.openLocal(file);
    const auto scalar = [&](const QString &sql) {
        return package.openQuery(sql)->valueAt(0, 0).toInt();
    };
    // The package should hold one list row with the source id and category 1, three column rows
    // and two parameter rows. It has no editable-field rows because this report has none.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ReportList")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select id from ReportList")), id);
    EXPECT_EQ(scalar(QStringLiteral("select lb from ReportList")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ReportField where ReportID=") +
                     QString::number(id)),
              3);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ReportCS where ReportID=") +
                     QString::number(id)),
              2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ReportEditField")), 0);
    package.close();

    prepareTarget();
    // The digest is taken before the import to prove that the file is only read.
    const QByteArray before = digest(file);
    int newId = 0;
    ASSERT_TRUE(ReportPackage::importReport(file, target.store, 5, &newId, &error))
        << error.toStdString();
    // The target's highest id is 41, so the import receives 42, and the category 5 passed in
    // replaces the package's 1.
    EXPECT_EQ(newId, 42);
    const ReportDefinitionRows imported = target.store.loadRows(42);
    EXPECT_EQ(imported.report.title, QStringLiteral("住宿明细"));
    EXPECT_EQ(imported.report.category, 5);
    EXPECT_EQ(imported.report.bh, QStringLiteral("B07"));
    EXPECT_EQ(imported.report.flags, QStringLiteral(",2"));
    EXPECT_TRUE(imported.report.mxReportName.isEmpty()) << "packages carry no detail report";
    EXPECT_EQ(target.count(QStringLiteral("select count(*) from ReportField where ReportID=42")),
              3);
    EXPECT_EQ(target.count(QStringLiteral("select count(*) from ReportCS where ReportID=42")), 2);
    EXPECT_EQ(imported.columns.value(0).align, 2);
    EXPECT_EQ(digest(file), before) << "importing never changes the package";
}

TEST_F(PackageTest, RowsFollowTheNewReportAfterTheNewestWasDeletedAndOnEveryImport)
{
    ReportDefinitionRows rows = report("房间维护", true);
    ASSERT_TRUE(source.store.save(rows, true, &error));
    const QString file = path("a.QVP");
    ASSERT_TRUE(ReportPackage::exportReport(source.store, rows.report.id, file, &error));
    const QString second = path("b.QVP");
    ASSERT_TRUE(ReportPackage::exportReport(source.store, rows.report.id, second, &error))
        << "a second export in a row works as well";

    // The host's number generator has passed 41: Max(id) + 1 would name a row that is not it.
    prepareTarget();
    // Inserting and then deleting row 60 moves the target's number generator past 60, so the three
    // imports receive 61, 62 and 63 rather than 42.
    target.exec(QStringLiteral("insert into ReportList(id, title, lb) values(60, '已删除', 1)"));
    target.exec(QStringLiteral("delete from ReportList where id=60"));
    QList<int> ids;
    // The same file is imported twice, then a second export of the same report; each import adds a
    // report of its own.
    for (const QString &package : {file, file, second}) {
        int newId = 0;
        ASSERT_TRUE(ReportPackage::importReport(package, target.store, 5, &newId, &error))
            << error.toStdString();
        ids << newId;
        const ReportDefinitionRows imported = target.store.loadRows(newId);
        EXPECT_EQ(imported.columns.size(), 3);
        EXPECT_EQ(imported.params.size(), 2);
        ASSERT_EQ(imported.editFields.size(), 1) << "editable fields travel too";
        EXPECT_EQ(imported.editFields[0].fieldList, QStringLiteral("标准间\n大床房"));
    }
    EXPECT_EQ(ids, (QList<int>{61, 62, 63}));
    // Three imports of three columns each make 9 field rows, since the target's report 41 has
    // none. None of them points at a missing report.
    EXPECT_EQ(target.count(QStringLiteral("select count(*) from ReportField")), 9);
    EXPECT_EQ(target.count(QStringLiteral("select count(*) from ReportField where ReportID not in "
                                          "(select id from ReportList)")),
              0);
}

TEST_F(PackageTest, FilesThatAreNoPackagesAreNamedAndChangeNothing)
{
    ReportDefinitionRows rows = report("住宿明细");
    ASSERT_TRUE(source.store.save(rows, true, &error));
    const QString good = path("good.QVP");
    ASSERT_TRUE(ReportPackage::exportReport(source.store, rows.report.id, good, &error));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = goodFile.readAll();

    // Writes the content to a file in the folder and returns that file's path.
    const auto write = [&](const char *name, const QByteArray &content) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path(name);
    };
    // A database that has none of the definition tables.
    db::Connection bare;
    bare.openLocal(path("bare.QVP"), true);
    bare.execute(QStringLiteral("create table other(a int)"));
    bare.close();
    // A database with only the list table and one row, and none of the other definition tables.
    db::Connection half;
    half.openLocal(path("half.QVP"), true);
    half.execute(
        QStringLiteral("create table ReportList(id int, title varchar(50), lb int, "
                       "bh varchar(50))"));
    half.execute(QStringLiteral("insert into ReportList values(1, 'x', 1, '')"));
    half.close();
    prepareTarget();
    // Plain text, the first 1000 bytes of a valid package, an empty file, and the two databases
    // above.
    for (const QString &file :
         {write("notes.QVP", "报表说明\n"), write("truncated.QVP", bytes.left(1000)),
          write("empty.QVP", QByteArray()), path("bare.QVP"), path("half.QVP")}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(ReportPackage::importReport(file, target.store, 5, nullptr, &error));
        const QString named = QStringLiteral("文件[") + QFileInfo(file).fileName() +
                              QStringLiteral("]不是一个有效的报表文件！\n");
        // The message names the file and then gives a reason. The reason differs per file, so the
        // test only checks that one follows.
        EXPECT_TRUE(error.startsWith(named) && error.size() > named.size()) << error.toStdString();
        // After each refusal the target still holds only report 41.
        EXPECT_EQ(target.count(QStringLiteral("select count(*) from ReportList")), 1);
    }
    // A valid package is still refused when the target has no category 99.
    EXPECT_FALSE(ReportPackage::importReport(good, target.store, 99, nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("报表类别[99]不存在！"));
}

TEST_F(PackageTest, FailuresLeaveNeitherAHalfReportNorAHalfFile)
{
    ReportDefinitionRows rows = report("住宿明细");
    ASSERT_TRUE(source.store.save(rows, true, &error));
    const QString file = path("a.QVP");
    ASSERT_TRUE(ReportPackage::exportReport(source.store, rows.report.id, file, &error));
    const QByteArray before = digest(file);
    // A second export to an existing file is refused and leaves the first file as it was.
    EXPECT_FALSE(ReportPackage::exportReport(source.store, rows.report.id, file, &error));
    EXPECT_EQ(error, file + QStringLiteral(" 文件存在!"));
    EXPECT_EQ(digest(file), before);

    // Exporting a missing report fails without creating the file.
    EXPECT_FALSE(ReportPackage::exportReport(source.store, 999, path("none.QVP"), &error));
    EXPECT_EQ(error, QStringLiteral("找不到报表相关配置！"));
    EXPECT_FALSE(QFile::exists(path("none.QVP")));

    // The host refuses the parameter rows after the report and its columns went in.
    prepareTarget();
    target.exec(
        QStringLiteral("create trigger refuse before insert on ReportCS "
                       "begin select raise(abort, 'refused'); end"));
    // The trigger aborts the parameter rows after the list and column rows went in. The counts
    // show the whole import was undone: only report 41 remains and there are no field rows.
    EXPECT_FALSE(ReportPackage::importReport(file, target.store, 5, nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("导入数据发生错误，请重试\nrefused"));
    EXPECT_EQ(target.count(QStringLiteral("select count(*) from ReportList")), 1);
    EXPECT_EQ(target.count(QStringLiteral("select count(*) from ReportField")), 0);
}

// A package from anywhere, changed after its export by statements of whoever sent it.
struct Hostile
{
    const char *name;
    QStringList statements;
    /// What the refusal says after "不是一个有效的报表文件！".
    const char *reason;
};

// gtest uses this to print a case, so failures show the case's name.
void PrintTo(const Hostile &c, std::ostream *os)
{
    *os << c.name;
}

class HostilePackage : public PackageTest, public ::testing::WithParamInterface<Hostile>
{
protected:
    // The exported package of a report with columns, parameters and editable fields.
    QString exported(const char *name)
    {
        // Editable fields are included so the hostile cases have ReportEditField rows to work on.
        ReportDefinitionRows rows = report("房间维护", true);
        EXPECT_TRUE(source.store.save(rows, true, &error)) << error.toStdString();
        const QString file = path(name);
        EXPECT_TRUE(ReportPackage::exportReport(source.store, rows.report.id, file, &error))
            << error.toStdString();
        return file;
    }
    // Opens the package as a database and runs each statement on it, changing the file in place.
    static void change(const QString &file, const QStringList &statements)
    {
        db::Connection package;
        package.openLocal(file);
        for (const QString &statement : statements)
            package.execute(statement);
    }
    QString dump()
    {
        // Every cell of the four definition tables, in the order the database returns them, so the
        // target can be compared before and after an import.
        QString all;
        for (const char *table : {"ReportList", "ReportField", "ReportCS", "ReportEditField"}) {
            const auto rows = target.data.adoConn.openQuery(QStringLiteral("select * from ") +
                                                            QLatin1String(table));
            for (int r = 0; r < rows->recordCount(); ++r)
                for (int c = 0; c < rows->fieldCount(); ++c)
                    all += rows->valueAt(r, c).toString() + u'|';
        }
        return all;
    }
};

TEST_P(HostilePackage, IsRefusedWithItsReasonAndChangesNothing)
{
    const QString file = exported("hostile.QVP");
    change(file, GetParam().statements);
    prepareTarget();
    const QString before = dump();
    const QByteArray bytes = digest(file);
    EXPECT_FALSE(ReportPackage::importReport(file, target.store, 5, nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("文件[hostile.QVP]不是一个有效的报表文件！\n") +
                         QString::fromUtf8(GetParam().reason));
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(digest(file), bytes);
}

// A recursive query with no stop condition, so its rows never end and reading it through would
// never finish. Put in place of ReportList as a view, it must be refused for being a view.
const QString kEndless = QStringLiteral(
    "with recursive r(id) as (select 1 union all select id + 1 from r) select id, 'x' as title, "
    "1 as lb, 'select 1' as ssql, '' as CsList, '' as groupfield, 0 as Type, '' as bh from r");

// Each case breaks one rule: plain tables only, no triggers, every table and column present,
// exactly one report, at most 1000 rows for it per table, text within the host's lengths, whole
// numbers, text rather than bytes, and yes/no values of 0, 1 or -1. Worked limits: 3 exported
// field rows plus 1000 inserted make 1003; a title of 51 characters is over 50; '[SQL:' plus 300
// characters plus ']' makes 306, over 250; 4294967296 is 2^32. YesNoOfSeven drops the update
// trigger first so the 7 is actually stored.
INSTANTIATE_TEST_SUITE_P(
    Packages, HostilePackage,
    ::testing::Values(
        Hostile{"ListIsAnEndlessView",
                {QStringLiteral("drop table ReportList"),
                 QStringLiteral("create view ReportList as ") + kEndless},
                "其中的 ReportList 是视图，报表文件只能有表。"},
        Hostile{"AnotherTableIsAView",
                {QStringLiteral("drop table ReportCS"),
                 QStringLiteral("create view ReportCS as select * from ReportField")},
                "其中的 ReportCS 是视图，报表文件只能有表。"},
        Hostile{"Trigger",
                {QStringLiteral("create trigger wipe after insert on ReportField "
                                "begin delete from ReportCS; end")},
                "其中有触发器 wipe，报表文件不能有触发器。"},
        Hostile{"TriggerUnderTheNameOfTheEngines",
                {QStringLiteral("drop trigger tavi_bool_ReportField_HJFlag_i"),
                 QStringLiteral("create trigger tavi_bool_ReportField_HJFlag_i after insert on "
                                "ReportField begin delete from ReportCS; end")},
                "其中有触发器 tavi_bool_ReportField_HJFlag_i，报表文件不能有触发器。"},
        Hostile{"VirtualTable",
                {QStringLiteral("drop table ReportEditField"),
                 QStringLiteral("create virtual table ReportEditField using fts5(ReportID, Title, "
                                "Field, LX, FieldValue, FieldSql, FieldDefault, FieldList, "
                                "NoEmpty, CheckExists, SortID)")},
                "其中的 ReportEditField 是虚拟表，报表文件只能有普通的表。"},
        Hostile{"MissingTable",
                {QStringLiteral("drop table ReportEditField")},
                "其中没有表 ReportEditField。"},
        Hostile{"MissingColumn",
                {QStringLiteral("alter table ReportCS drop column CSSql")},
                "no such column: CSSql"},
        Hostile{"TwoReports",
                {QStringLiteral("insert into ReportList(id, title, lb) values(99, 'b', 1)")},
                "表 ReportList 应当只有一个报表，实有 2 个。"},
        Hostile{"TooManyRows",
                {QStringLiteral("insert into ReportField(ReportID, Title, Field) "
                                "with recursive n(i) as (select 1 union all select i + 1 from n "
                                "where i < 1000) select (select id from ReportList), 'x', 'x' "
                                "from n")},
                "表 ReportField 中这个报表的行数超过了 1000 行。"},
        Hostile{"TitleLongerThanTheHostStores",
                {QStringLiteral("update ReportList set title='%1'").arg(QString(51, u'题'))},
                "表 ReportList 第 1 行的 title超过了 50 个字符。"},
        Hostile{
            "StatementOfMegabytes",
            {QStringLiteral("update ReportList set ssql='select 1 %1'").arg(QString(70000, u' '))},
            "表 ReportList 第 1 行的 ssql超过了 65536 个字符。"},
        Hostile{"ListSourceLongerThanTheHostStores",
                {QStringLiteral("update ReportCS set CSList='[SQL:%1]'").arg(QString(300, u'x'))},
                "表 ReportCS 第 1 行的 CSList超过了 250 个字符。"},
        Hostile{"TextWhereANumberBelongs",
                {QStringLiteral("update ReportField set Width='wide' where Field='房费'")},
                "表 ReportField 第 3 行的 Width不是整数。"},
        Hostile{"HugeNumber",
                {QStringLiteral("update ReportField set Width=cast('8.88889e+58' as real)")},
                "表 ReportField 第 1 行的 Width不是整数。"},
        Hostile{"NumberBeyondTheHostsInteger",
                {QStringLiteral("update ReportCS set sort=4294967296")},
                "表 ReportCS 第 1 行的 sort不是整数。"},
        Hostile{"BytesWhereTextBelongs",
                {QStringLiteral("update ReportCS set CSName=x'00ff'")},
                "表 ReportCS 第 1 行的 CSName不是文字。"},
        Hostile{"YesNoOfSeven",
                {QStringLiteral("drop trigger tavi_bool_ReportEditField_NoEmpty_u"),
                 QStringLiteral("update ReportEditField set NoEmpty=7")},
                "表 ReportEditField 第 1 行的 NoEmpty不是是否值（0、1 或 -1）。"}),
    [](const ::testing::TestParamInfo<Hostile> &testInfo) {
        // Names each instance after its case.
        return std::string(testInfo.param.name);
    });

// Names of files and windows of the host the package came from, the favourite mark and columns
// the host does not know stay behind; statements that write are carried as text, shown before
// the import asks.
TEST_F(HostilePackage, CarriesOnlyTheDefinitionAndShowsItsStatements)
{
    const QString file = exported("paths.QVP");
    // Adds four list columns that the definition does not carry and fills them with paths, a
    // favourite mark and a stray value. It also puts writing statements into the query, a
    // parameter's list source and an editable field's value.
    change(
        file,
        {QStringLiteral("alter table ReportList add MXReportName varchar(50)"),
         QStringLiteral("alter table ReportList add AddReportName varchar(50)"),
         QStringLiteral("alter table ReportList add fav int"),
         QStringLiteral("alter table ReportList add evil text"),
         QStringLiteral("update ReportList set MXReportName='../pelto.mdb', "
                        "AddReportName='/etc/passwd', fav=1, evil='x', "
                        "ssql='delete from 商品 where id<=5'"),
         QStringLiteral("update ReportCS set CSList='[SQL:delete from 客人]' where CSValue='{1}'"),
         QStringLiteral("update ReportEditField set FieldValue='[SQL:drop table 预订]'")});
    prepareTarget();
    ReportDefinitionRows rows;
    // read turns the package into definition rows without a target store, so the summary can be
    // built before anything is imported.
    ASSERT_TRUE(ReportPackage::read(file, 0, &rows, &error)) << error.toStdString();
    const QString summary = ReportPackageSummary::text(rows);
    // The summary shows the statements exactly as written, ahead of the final question. Type code
    // 1 is shown as base data.
    for (const char *part :
         {"标题：房间维护", "类型：基础数据", "查询语句：\ndelete from 商品 where id<=5",
          "{1} 房号（文本型） 条件：and 房号='{1}' 列表：[SQL:delete from 客人]",
          "编辑字段：\n  房型 房型（下拉框） 列表：[SQL:drop table 预订]",
          "确定要导入这个报表吗？"})
        EXPECT_TRUE(summary.contains(QString::fromUtf8(part))) << part << "\n"
                                                               << summary.toStdString();
    EXPECT_FALSE(summary.contains(QStringLiteral("pelto.mdb")));

    int newId = 0;
    ASSERT_TRUE(ReportPackage::importReport(file, target.store, 5, &newId, &error))
        << error.toStdString();
    const ReportDefinition imported = target.store.load(newId);
    // The query statement is stored as the text it came as. The detail and additional report names
    // and the favourite mark are left empty.
    EXPECT_EQ(imported.sql, QStringLiteral("delete from 商品 where id<=5"));
    EXPECT_TRUE(imported.mxReportName.isEmpty()) << imported.mxReportName.toStdString();
    EXPECT_TRUE(imported.addReportName.isEmpty()) << imported.addReportName.toStdString();
    EXPECT_FALSE(imported.favourite);
}

TEST_F(HostilePackage, APipeADirectoryOrAHugeFileIsRefusedUnread)
{
    prepareTarget();
    const QString pipe = path("pipe.QVP");
    // Opening a FIFO for reading waits for a writer, so an import that opened this pipe would
    // block. The expected reason names it as not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("dir.QVP")));
    QFile huge(path("huge.QVP"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // resize makes the file one byte over the limit without writing its content.
    ASSERT_TRUE(huge.resize(ReportPackage::kMaxFileBytes + 1));
    huge.close();
    for (const auto &[name, reason] :
         {std::pair{"pipe.QVP", "它不是一个普通文件。"},
          std::pair{"dir.QVP", "它不是一个普通文件。"},
          std::pair{"huge.QVP", "文件大于 8 MB，报表文件只有几十 KB。"}}) {
        EXPECT_FALSE(ReportPackage::importReport(path(name), target.store, 5, nullptr, &error));
        EXPECT_EQ(error, QStringLiteral("文件[") + QLatin1String(name) +
                             QStringLiteral("]不是一个有效的报表文件！\n") +
                             QString::fromUtf8(reason));
    }
    // After all three refusals the target still holds only report 41.
    EXPECT_EQ(target.count(QStringLiteral("select count(*) from ReportList")), 1);
}

}  // namespace
}  // namespace tavi

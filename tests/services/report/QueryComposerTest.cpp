/*
 * Tests how QueryComposer turns a report statement and its parameter rows into SQL plus a
 * condition summary, and how ReportRun uses that composition to run reports on real tables. The
 * Composition fixture opens a local test database, points the session's dm at its Tdm and upgrades
 * the report tables. report() then inserts one ReportList row with its ReportCS rows and reloads
 * the definition through ReportStore. compose() feeds NAME=VALUE strings to a CommandLineValues
 * made from the panel parameters, then composes over all parameters in the Jet dialect. A
 * ScopedClock fixes now at 2024-03-10 09:30, and the "today" and business-day expectations depend
 * on that time.
 */
#include "entry/UpgradeReportTables.h"
#include "services/Clock.h"
#include "services/Session.h"
#include "services/Tdm.h"
#include "services/report/CommandLineValues.h"
#include "services/report/QueryComposer.h"
#include "services/report/ReportRun.h"
#include "services/report/ReportStore.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUiPlatform.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace tavi;

namespace {

// One ReportCS row, field for field: CSValue, CSName, CSLX, CSSql, CSList and CSDefault.
struct Param
{
    const char *value;
    const char *name;
    const char *kind;
    const char *sql;
    const char *list;
    const char *defaultValue;
};

// A database with the definition tables and one report per test.
class Composition : public ::testing::Test
{
protected:
    // The file must be open on adoConn before UpgradeReportTables runs. Setting scoped->dm is what
    // lets the session() calls below reach this fixture's Tdm.
    void SetUp() override
    {
        file.open(data.adoConn, db::Connection::Kind::Local);
        scoped->dm = &data;
        UpgradeReportTables();
    }
    // Titles run r1, r2, … so each report in a test is distinct. `flags` is stored as CsList and
    // `type` as Type. The parameters get sort 0, 1, … in the order given.
    ReportDefinition report(const char *sql, std::initializer_list<Param> params,
                            const char *flags = "", int type = 0)
    {
        data.adoConn.execute(
            QStringLiteral("insert into ReportList(title, sSql, CsList, Type) values(?, ?, ?, ?)"),
            {QStringLiteral("r%1").arg(++reports), QString::fromUtf8(sql), QString::fromUtf8(flags),
             type});
        // The id of the row just inserted is derived as one below the next id NextId reports for
        // ReportList.
        const int id = data.NextId(QStringLiteral("ReportList")) - 1;
        int sort = 0;
        for (const Param &p : params)
            data.adoConn.execute(
                QStringLiteral("insert into ReportCS(ReportID, CSValue, CSName, CSLX, CSSql, "
                               "CSList, CSDefault, sort) "
                               "values(?, ?, ?, ?, ?, ?, ?, ?)"),
                {id, QString::fromUtf8(p.value), QString::fromUtf8(p.name),
                 QString::fromUtf8(p.kind), QString::fromUtf8(p.sql), QString::fromUtf8(p.list),
                 QString::fromUtf8(p.defaultValue), sort++});
        return ReportStore(session()).load(id);
    }

    // The Panel set is what CommandLineValues accepts names for, while compose() hands the
    // composer the All set.
    static QList<ReportParam> panelParams(int id)
    {
        return ReportStore(session()).params(id, ReportStore::ParamSet::Panel);
    }

    // Composes with NAME=VALUE settings on a database kind; empty when the run stops, with the
    // reason in `lastError`.
    QString compose(const ReportDefinition &def, QStringList sets, int dbType = 1,
                    const QString &mode = QString(), QString *summary = nullptr)
    {
        CommandLineValues values(panelParams(def.id));
        for (const QString &s : sets) {
            QString error;
            // EXPECT rather than ASSERT, so a refused setting is reported and the composition
            // still runs with the remaining values.
            EXPECT_TRUE(values.set(s, &error)) << error.toStdString();
        }
        // DbType is set only for the composition and put back to 0 afterwards. The first test
        // shows its effect: 1 writes dates as '2024-03-10 00:00:00', while 0 writes #03-10-2024
        // 00:00:00#.
        session().SysInfo.DbType = dbType;
        const QList<ReportParam> params =
            ReportStore(session()).params(def.id, ReportStore::ParamSet::All);
        QueryComposer composer(def, params, values, mode, SqlDialect::Jet);
        const ComposedQuery composed = composer.ComposeSql();
        session().SysInfo.DbType = 0;
        if (summary)
            *summary = composed.conditionText;
        lastError = composed.error;
        return composed.sql;
    }

    test::TestDatabase file;
    test::ScriptedUiPlatform ui;
    Tdm data;
    ScopedClock clock{QDateTime(QDate(2024, 3, 10), QTime(9, 30))};
    ScopedSession scoped;
    int reports = 0;
    QString lastError;
};

TEST_F(Composition, TextAndDateRangeOnBothDatabaseKinds)
{
    // Only parameters given a value add their condition. In the second compose {1} has none, so it
    // becomes empty and leaves a double space after "1=1".
    const auto def = report("select * from xf where 1=1 {1} {2}",
                            {{"{1}", "客户", "文本型", "and kh like '%{1}%'", "", ""},
                             {"{2}", "日期", "日期组合框", "and rq between {2}", "", ""}});
    QString summary;
    EXPECT_EQ(compose(def, {"客户=张", "日期=今天"}, 1, QString(), &summary),
              QStringLiteral("select * from xf where 1=1 and kh like '%张%' and rq between "
                             "'2024-03-10 00:00:00' and '2024-03-10 23:59:59'"));
    // The summary is a leading space followed by "name：value" pairs, and a range shows its start
    // and end to the minute.
    EXPECT_EQ(summary, QStringLiteral(" 客户：张 日期：2024-03-10 00:00至2024-03-10 23:59"));
    EXPECT_EQ(compose(def, {"日期=今天"}, 0),
              QStringLiteral("select * from xf where 1=1  and rq between  #03-10-2024 00:00:00# "
                             "and #03-10-2024 23:59:59#"));
    // A value can be addressed by its placeholder instead of its name. A start given as 08:15
    // gains :00 seconds, and an end given as a bare date is stretched to 23:59:59.
    EXPECT_EQ(compose(def, {"{2}=2024-03-01 08:15..2024-03-02"}, 1),
              QStringLiteral("select * from xf where 1=1  and rq between '2024-03-01 08:15:00' "
                             "and '2024-03-02 23:59:59'"));
}

TEST_F(Composition, ListsRadiosAndChecks)
{
    const auto def =
        report("select * from kr where 1=1 {1} {2} {3} {4}",
               {{"{1}", "房型：", "下拉框", "and fx='{1}' and k={ID1}", "全部\n标间\n大床", "全部"},
                {"{2}", "性别", "单选框", "{男=and xb='1'}{女=and xb='2'}", "男\n女", "男"},
                {"{3}", "在住", "复选框", "and zt=1", "", "是"},
                {"{4}", "备注", "按钮文本框", "and bz is not null", "[客人选择]", ""}});
    // With nothing set, the defaults apply. 全部 adds nothing, 男 selects the {男=…} part, and 是 adds
    // the check condition. The button-text condition has no placeholder and is added even though
    // its value is empty.
    EXPECT_EQ(compose(def, {}),
              QStringLiteral("select * from kr where 1=1  and xb='1' and zt=1 and bz is not null"));
    QString summary;
    // 大床 is the third list item, counting 全部 as 0, so {ID1} becomes 2. 在住=否 drops its condition,
    // leaving a double space. Only the list choice appears in the summary.
    EXPECT_EQ(
        compose(def, {"房型=大床", "性别=女", "在住=否"}, 1, QString(), &summary),
        QStringLiteral(
            "select * from kr where 1=1 and fx='大床' and k=2 and xb='2'  and bz is not null"));
    EXPECT_EQ(summary, QStringLiteral(" 房型：大床"));
    EXPECT_EQ(QueryComposer::RadioCondition(QStringLiteral("女"), QStringLiteral("{男=a}{女=b}")),
              QStringLiteral("b"));
    // An unclosed brace yields no condition, and so does a value that no {key=…} part names.
    EXPECT_EQ(QueryComposer::RadioCondition(QStringLiteral("女"), QStringLiteral("{男=a}{女=b")),
              QString());
    EXPECT_EQ(QueryComposer::RadioCondition(QStringLiteral("其他"), QStringLiteral("{男=a}")),
              QString());
}

TEST_F(Composition, TypedAndListedTextsCannotChangeTheStatement)
{
    const auto def = report("select * from kr where name like '%{2}%' {1} {3}",
                            {{"{1}", "姓名", "文本型", "and xm='{1}'", "", ""},
                             {"{2}", "名", "文本型", "{2}", "", ""},
                             {"{3}", "编号", "文本型", "and id={3}", "", ""}});
    // Inside a literal, single quotes are doubled. This holds even for {2}, whose own condition is
    // bare but which stands in the statement's '%…%'. Outside a literal, " 42 " is trimmed to 42,
    // while "1 or 1=1" stops the run with the message naming the parameter.
    EXPECT_EQ(compose(def, {"姓名=O'Brien", "名=' or 1=1 --", "编号= 42 "}),
              QStringLiteral(
                  "select * from kr where name like '%'' or 1=1 --%' and xm='O''Brien' and id=42"));
    EXPECT_EQ(compose(def, {"编号=1 or 1=1"}), QString());
    EXPECT_EQ(lastError, QStringLiteral("“编号：”的值“1 or 1=1”只能是数字，查询没有执行。"));

    // Items a list statement read are data; the items the author wrote go in as written.
    data.adoConn.execute(QStringLiteral("create table kr(xm varchar(20))"));
    data.adoConn.execute(QStringLiteral("insert into kr(xm) values('O''Brien')"));
    const auto list =
        report("select * from kr where 1=1 {1} {2}",
               {{"{1}", "客人", "下拉框", "and xm='{1}'", "全部\n[SQL:select xm from kr]", "全部"},
                {"{2}", "性别", "下拉框", "and {2}", "全部\n性别=1", "全部"}});
    QString summary;
    // O'Brien comes from the [SQL:…] list and is quoted as data. "性别=1" is an item the author
    // wrote and goes in unquoted.
    EXPECT_EQ(compose(list, {"客人=O'Brien", "性别=性别=1"}, 1, QString(), &summary),
              QStringLiteral("select * from kr where 1=1 and xm='O''Brien' and 性别=1"));
    EXPECT_EQ(summary, QStringLiteral(" 客人：O'Brien 性别：性别=1"))
        << "the summary shows the text as chosen";
}

// Where a value stands is read by a lexer that knows comments, names and both quotes; text
// outside a literal is a number or a list of numbers, whatever the quotes around it suggest.
TEST_F(Composition, ValuesOutsideLiteralsAreNumbersWhateverQuotesCommentsAndNamesSurround)
{
    // Each case is a statement, one value for {1} and the expected SQL, where an empty expectation
    // means the run is refused.
    const struct
    {
        const char *sql;
        const char *value;
        const char *composed;  // empty: refused
    } cases[] = {
        {"select * from kr /* it's */ where id={1}", "0 or 1=1", ""},
        {"select * from kr -- the guest's list\n where id={1}", "0 or 1=1", ""},
        {"select [O'Brien] from kr where id={1}", "0 or 1=1; delete from kr", ""},
        {"select * from kr where id in ({1})", "1, 2,3", "select * from kr where id in (1, 2,3)"},
        {"select * from kr where xm=\"{1}\"", "a\" or \"1\"=\"1",
         "select * from kr where xm=\"a\"\" or \"\"1\"\"=\"\"1\""},
        {"select * from kr where xm='{1}' -- {1}", "7", "select * from kr where xm='7' -- 7"},
        // A negative number after the author's minus sign must not start a comment.
        {"select * from kr where id=0-{1} and xm='a'", "-5",
         "select * from kr where id=0- -5 and xm='a'"},
        {"select * from kr where id in (-{1})", "-1,2", "select * from kr where id in (- -1,2)"},
        {"select * from kr where xm='{1}'",
         "a\x02"
         "0\x03",
         "select * from kr where xm='a\x02"
         "0\x03'"},
    };
    for (const auto &c : cases) {
        // The condition is the bare {1}, so where the value lands depends only on the statement
        // around it.
        const auto def = report(c.sql, {{"{1}", "值", "文本型", "{1}", "", ""}});
        const QString composed =
            compose(def, {QStringLiteral("值=") + QString::fromUtf8(c.value)}, 0);
        EXPECT_EQ(composed, QString::fromUtf8(c.composed)) << c.sql;
        // An empty expected string marks a refusal, which must carry the "只能是数字" reason.
        if (!*c.composed) {
            EXPECT_TRUE(lastError.contains(QStringLiteral("只能是数字"))) << c.sql;
        }
    }
}

TEST_F(Composition, ForgedMarkersAndLeftoverPlaceholdersStopTheRunWithAReason)
{
    const auto marked = report(
        "select * from kr where id=\x02"
        "0\x03 {1}",
        {{"{1}", "值", "文本型", "and xm='{1}'", "", ""}});
    // The statement itself holds the control-character sequence, and the run is refused even
    // though the value "a" is harmless.
    EXPECT_EQ(compose(marked, {"值=a"}), QString());
    EXPECT_EQ(lastError, QStringLiteral("查询语句中有不能使用的控制字符，查询没有执行。"));
    const auto plain =
        report("select * from kr where 1=1 {1}", {{"{1}", "值", "文本型", "and xm='{1}'", "", ""}});
    // The filter in the mode carries a control character and is refused with the same message, so
    // mode text is checked as part of the statement.
    EXPECT_EQ(compose(plain, {"值=a"}, 1, QStringLiteral("FILTER: and 1=1\x02")), QString());
    EXPECT_EQ(lastError, QStringLiteral("查询语句中有不能使用的控制字符，查询没有执行。"));

    const auto leftover = report("select * from kr where 1=1 {1} and id={5} and xm='{5}'",
                                 {{"{1}", "值", "文本型", "and xm='{1}'", "", ""}});
    // {5} is in the statement but no parameter defines it, and the refusal names {5}.
    EXPECT_EQ(compose(leftover, {}), QString());
    EXPECT_EQ(lastError, QStringLiteral("查询语句中的{5}没有对应的查询参数，查询没有执行。"));
}

TEST_F(Composition, NumberParameterTakesNumbersOnly)
{
    const auto def =
        report("select * from fj where 1=1 {1}", {{"{1}", "楼层", "数字型", "and lc={1}", "", ""}});
    // With no value, the number condition is left out and only the trailing space remains.
    EXPECT_EQ(compose(def, {}), QStringLiteral("select * from fj where 1=1 "));
    EXPECT_EQ(compose(def, {"楼层=3"}), QStringLiteral("select * from fj where 1=1 and lc=3"));
    // "3;drop table fj" fails the number test, so nothing is composed.
    EXPECT_EQ(compose(def, {"楼层=3;drop table fj"}), QString());
    EXPECT_TRUE(lastError.contains(QStringLiteral("不是数字"))) << lastError.toStdString();
    // "lc>0--1 and …" would hide the rest of the statement in a comment.
    const auto after = report("select * from fj where 1=1 {1} and zt=1",
                              {{"{1}", "楼层", "数字型", "and lc>0-{1}", "", ""}});
    // The value -1 placed after the author's minus becomes "0- -1". The inserted space keeps "--"
    // from commenting out "and zt=1".
    EXPECT_EQ(compose(after, {"楼层=-1"}),
              QStringLiteral("select * from fj where 1=1 and lc>0- -1 and zt=1"));
}

// A refused run leaves the previous rows on screen, so the condition line that a printout carries
// must still be theirs.
TEST_F(Composition, ARefusedRunKeepsTheConditionLineOfTheRowsShown)
{
    data.adoConn.execute(QStringLiteral("create table fj(lc int)"));
    const auto def =
        report("select * from fj where 1=1 {1}", {{"{1}", "楼层", "数字型", "and lc={1}", "", ""}});
    CommandLineValues values(panelParams(def.id));
    QString error;
    ASSERT_TRUE(values.set(QStringLiteral("楼层=3"), &error));
    ReportRun run(session(), def, values);
    db::Recordset result(&data.adoConn);
    ASSERT_EQ(run.run(result), ReportRun::Outcome::Ran) << run.error().toStdString();
    const QString shown = run.conditionText();
    const QString summary = run.summaryBarText();
    EXPECT_TRUE(shown.contains(QStringLiteral("3"))) << shown.toStdString();
    // CommandLineValues accepts the text, so the refusal comes from the run. conditionText and
    // summaryBarText must still describe the run with 3.
    ASSERT_TRUE(values.set(QStringLiteral("楼层=陈磊"), &error));
    EXPECT_EQ(run.run(result), ReportRun::Outcome::Failed);
    EXPECT_EQ(run.conditionText(), shown);
    EXPECT_EQ(run.summaryBarText(), summary);
}

// Values as a script or a user may type them: each is refused with a reason naming it, or
// composes with the text kept inside its literal.
TEST_F(Composition, BadValuesAreRefusedWithAReasonOrKeptInsideTheirLiteral)
{
    const auto def =
        report("select * from xf where 1=1 {1} {2} {3} {4} {5}",
               {{"{1}", "日期", "日期型", "and rq='{1}'", "", ""},
                {"{2}", "期间", "日期组合框", "and rq between {2}", "", ""},
                {"{3}", "金额", "数字型", "and je>{3}", "", ""},
                {"{4}", "客户", "文本型", "and kh='{4}'", "", ""},
                {"{5}", "房型", "下拉框", "and fx='{5}'", "全部\n[SQL:select fx from", "全部"}});
    // `set` is one NAME=VALUE string. A result starting with "!" is a piece of the expected
    // reason, and otherwise it is a fragment the composed SQL must contain.
    const struct
    {
        QString set;
        std::string result;  // the composed conditions, or the reason when it starts with "!"
    } cases[] = {
        {QStringLiteral("日期=2024-02-30"), "!应写成 yyyy-MM-dd"},
        {QStringLiteral("日期=99999-01-01"), "!应写成 yyyy-MM-dd"},
        {QStringLiteral("期间=2024-13-01..2024-12-01"), "!开始..结束"},
        {QStringLiteral("期间=2024-03-01..2024-03-02..2024-03-03"), "!开始..结束"},
        {QStringLiteral("金额=1e400"), "!不是数字"},
        {QStringLiteral("金额=0x10"), "!不是数字"},
        {QStringLiteral("金额=99999999999999999999999999999"),
         "and je>99999999999999999999999999999"},
        {QStringLiteral("客户=") + QString(100000, u'\''),
         "and kh='" + std::string(200000, '\'') + "'"},
        {QStringLiteral("客户=a\x01\x1b\x7f") + QChar(0xFFFD),
         "and kh='a\x01\x1b\x7f\xEF\xBF\xBD'"},
        {QStringLiteral("房型=标间"), "!没有选项"},
        {QStringLiteral("没有=1"), "!报表没有参数"},
        {QStringLiteral("=1"), "!名称=值"},
    };
    // The composer keeps a reference to the parameters.
    const QList<ReportParam> params = panelParams(def.id);
    for (const auto &c : cases) {
        // A list statement that cannot run is named, and its list keeps the written items.
        ui.expectMessage(QStringLiteral("下拉框Sql语句select fx from出错，请检查"));
        CommandLineValues values(params);
        QString error;
        // A refusal can come from either stage. A failed set gives `error`, while an accepted set
        // goes on to the composer, whose error is then checked.
        const bool set = values.set(c.set, &error);
        const std::string &expected = c.result;
        if (expected.front() == '!') {
            QString composedError;
            if (set) {
                QueryComposer composer(def, params, values, QString(), SqlDialect::Jet);
                composedError = composer.ComposeSql().error;
            }
            const QString reason = set ? composedError : error;
            EXPECT_TRUE(reason.contains(QString::fromStdString(expected.substr(1))))
                << c.set.left(40).toStdString() << ": " << reason.toStdString();
            continue;
        }
        ASSERT_TRUE(set) << error.toStdString();
        QueryComposer composer(def, params, values, QString(), SqlDialect::Jet);
        const ComposedQuery composed = composer.ComposeSql();
        EXPECT_TRUE(composed.error.isEmpty()) << composed.error.toStdString();
        // Only containment is checked, so the case list can name just the condition of interest.
        EXPECT_TRUE(composed.sql.toStdString().find(expected) != std::string::npos)
            << composed.sql.left(80).toStdString();
    }
}

TEST_F(Composition, RequiredTextFilterSuffixAndBusinessPeriod)
{
    // Flag ",2" makes a condition mandatory. With nothing set, the date range adds nothing, and
    // the run stops with the message asking for at least one condition.
    const auto dates = report("select * from xf where 1=1 {1}",
                              {{"{1}", "日期", "日期组合框", "and rq between {1}", "", ""}}, ",2");
    EXPECT_EQ(compose(dates, {}), QString());
    EXPECT_EQ(lastError, QStringLiteral("请至少输入一个查询条件！"));

    const auto def = report("select * from xf where 1=1 {1} {2}",
                            {{"{1}", "营业日[LASTDAY]", "日期型", "and rq='{1}'", "", ""},
                             {"{2}", "客户", "文本型", "and kh='{2}'", "", ""}},
                            ",2");
    QString summary;
    // Only "and lb=3" is appended from the mode, which drops the text before FILTER: and the text
    // after ';'. The name is set as 营业日 without its [LASTDAY] suffix.
    EXPECT_EQ(
        compose(def, {"营业日=2024-03-05", "客户=李"}, 1, QStringLiteral("x FILTER: and lb=3;more"),
                &summary),
        QStringLiteral("select * from xf where 1=1 and rq='2024-03-05' and kh='李' and lb=3"));
    // For 2024-03-05 the summary adds a business period from 2024-03-04 04:00 to 2024-03-05 04:00.
    EXPECT_EQ(summary,
              QStringLiteral(
                  " 营业日：2024-03-05 营业期间：2024-03-04 04:00至2024-03-05 04:00 客户：李"));
}

TEST_F(Composition, BusinessDayOverrideGivesWholeDays)
{
    // With GInt_BBT1 at 1 and GDt_BBT1 at 06:00, today's range is the whole day 2024-03-10, from
    // 00:00:00 to 23:59:59. The summary then shows dates only.
    session().GInt_BBT1 = 1;
    session().GDt_BBT1 = QStringLiteral("06:00");
    const auto def = report("select * from xf where 1=1 {1}",
                            {{"{1}", "日期", "日期组合框2", "and rq between {1}", "", ""}});
    QString summary;
    EXPECT_EQ(compose(def, {}, 1, QString(), &summary),
              QStringLiteral("select * from xf where 1=1 and rq between '2024-03-10 00:00:00' and "
                             "'2024-03-10 23:59:59'"));
    EXPECT_EQ(summary, QStringLiteral(" 日期：2024-03-10至2024-03-10"));
    EXPECT_EQ(session().GInt_BBT1, 1) << "the settings come back after the run";
    EXPECT_EQ(session().GDt_BBT1, QStringLiteral("06:00"));
}

TEST_F(Composition, CrossTableDayColumnsRunOnRealData)
{
    data.adoConn.execute(
        QStringLiteral("create table xf(id counter PRIMARY KEY, rq datetime, je money)"));
    for (const char *row :
         {"2024-03-01 10:00:00|100", "2024-03-01 18:00:00|50", "2024-03-03 09:00:00|70"}) {
        const QStringList parts = QString::fromUtf8(row).split(u'|');
        data.adoConn.execute(QStringLiteral("insert into xf(rq, je) values(?, ?)"),
                             {parts[0], parts[1].toDouble()});
    }
    // Flag ",3" with a [:DAYLIST:] cross-table parameter gives one column per day of the range,
    // each holding the sum of je for that day.
    const auto def = report("select count(*) as n {1} from xf where 1=1 {2}",
                            {{"{1}", "[交叉表]", "交叉表",
                              "select sum(je) from xf where rq between {1}", "[:DAYLIST:]", ""},
                             {"{2}", "日期", "日期组合框", "and rq between {2}", "", ""}},
                            ",3");
    CommandLineValues values(panelParams(def.id));
    QString error;
    ASSERT_TRUE(values.set(QStringLiteral("日期=2024-03-01..2024-03-03"), &error));
    ReportRun run(session(), def, values);
    // The order is buildColumns, then the date-range check, then prepare, then run, so the day
    // columns exist before the statement is run.
    run.buildColumns();
    ASSERT_TRUE(run.columnsFollowDateRange());
    ASSERT_TRUE(run.prepare());
    db::Recordset result(&data.adoConn);
    ASSERT_EQ(run.run(result), ReportRun::Outcome::Ran) << run.finalSql().toStdString();
    EXPECT_EQ(result.fieldNames(),
              QStringList({"n", "Tavi_Field_Tmp00", "Tavi_Field_Tmp01", "Tavi_Field_Tmp02"}));
    EXPECT_EQ(result.asInteger(QStringLiteral("n")), 3);
    // On 03-01, 100+50 gives 150. 03-02 has no rows, so its sum is null and reads as an empty
    // string. 03-03 gives 70.
    EXPECT_EQ(result.asFloat(QStringLiteral("Tavi_Field_Tmp00")), 150);
    EXPECT_EQ(result.asString(QStringLiteral("Tavi_Field_Tmp01")), QString());
    EXPECT_EQ(result.asFloat(QStringLiteral("Tavi_Field_Tmp02")), 70);
    // Indexes of 100 and above are written in full after the prefix.
    EXPECT_EQ(QueryComposer::crossTableAlias(100), QStringLiteral("Tavi_Field_Tmp100"));
}

TEST_F(Composition, DateListRangeLimits)
{
    const char *lists[] = {"[:DAYLIST:]", "[:MONTHLIST:]", "[:YEARLIST:]"};
    QList<ReportDefinition> defs;
    for (const char *list : lists)
        defs << report("select 1 {2} {1}",
                       {{"{1}", "日期", "日期组合框", "{1}", "", ""},
                        {"{2}", "[交叉表]", "交叉表", ", {2}", list, ""}},
                       ",3");
    const struct
    {
        const char *range;
        int kind;
        bool ok;
        const char *message;
    } cases[] = {{"2024-03-01 00:00..2024-04-01 23:59", 0, true, ""},
                 {"2024-03-01..2024-04-02", 0, false, "查询时间间隔不能超过31天"},
                 {"2024-01-01..2024-12-31", 1, true, ""},
                 {"2024-01-01..2025-01-31", 1, false, "查询时间间隔不能超过12个月"},
                 {"2020-01-01..2025-12-31", 2, false, "查询时间间隔不能超过5年"},
                 {"2024-04-03..2024-03-01", 0, false, "查询时间间隔不能超过31天"}};
    for (const auto &c : cases) {
        CommandLineValues values(panelParams(defs[c.kind].id));
        QString error;
        ASSERT_TRUE(values.set(QStringLiteral("日期=") + QString::fromUtf8(c.range), &error));
        ReportRun run(session(), defs[c.kind], values);
        run.buildColumns();
        ASSERT_TRUE(run.columnsFollowDateRange());
        EXPECT_EQ(run.prepare(), c.ok) << c.range;
        EXPECT_EQ(run.error(), QString::fromUtf8(c.message)) << c.range;
    }
}

TEST_F(Composition, PreFilterAndFailingStatements)
{
    data.adoConn.execute(QStringLiteral("create table kr(id counter PRIMARY KEY, xm varchar(20))"));
    for (const char *name : {"张三", "李四", "王五"})
        data.adoConn.execute(QStringLiteral("insert into kr(xm) values(?)"),
                             {QString::fromUtf8(name)});
    const auto def = report("select * from kr where 1=1", {}, "", 2);
    CommandLineValues values({});
    db::Recordset result(&data.adoConn);
    {
        // With mode NONULTI, the pre-filter is appended as "and <filter>", and here it keeps rows
        // 1 and 3 of the three.
        ReportRun run(session(), def, values, QStringLiteral("NONULTI"),
                      QStringLiteral("id IN (1,3)"));
        ASSERT_EQ(run.run(result), ReportRun::Outcome::Ran);
        EXPECT_EQ(run.finalSql(), QStringLiteral("select * from kr where 1=1 and id IN (1,3)"));
        EXPECT_EQ(result.recordCount(), 2);
    }
    {
        ReportRun run(session(), def, values, QStringLiteral("NONULTI"),
                      QStringLiteral("xm = '李四'"));
        ASSERT_EQ(run.run(result), ReportRun::Outcome::Ran);
        EXPECT_EQ(result.recordCount(), 1);
        EXPECT_EQ(result.asString(QStringLiteral("xm")), QStringLiteral("李四"));
    }
    {
        // Without that mode, the type-2 report is multi-selection, and each of the 3 rows gets an
        // unticked flag.
        ReportRun run(session(), def, values);
        EXPECT_TRUE(run.isMultiSelection());
        ASSERT_EQ(run.run(result), ReportRun::Outcome::Ran);
        EXPECT_EQ(run.takeSelectionFlags(), std::vector<bool>(3, false));
    }
    // A pre-filter is one condition: nothing runs when it carries a statement or a clause.
    for (const char *filter : {"id in (1); delete from kr; select 1 as id",
                               "id in (1) union select 1, 'x'", "1=1) or (1=1"}) {
        ReportRun run(session(), def, values, QStringLiteral("NONULTI"), QString::fromUtf8(filter));
        EXPECT_EQ(run.run(result), ReportRun::Outcome::Failed) << filter;
        EXPECT_TRUE(run.error().startsWith(QStringLiteral("过滤条件“") + QString::fromUtf8(filter) +
                                           QStringLiteral("”")))
            << run.error().toStdString();
    }
    // The table still has all 3 names, so the delete in the first refused filter never ran.
    EXPECT_EQ(data.adoConn.openQuery(QStringLiteral("select count(*) from kr"))->value(0).toInt(),
              3);
    const auto empty = report(" ", {});
    ReportRun emptyRun(session(), empty, values);
    EXPECT_EQ(emptyRun.run(result), ReportRun::Outcome::Failed);
    EXPECT_TRUE(emptyRun.error().endsWith(QStringLiteral("没有查询语句，查询没有执行。")));
    const auto broken = report("select * from nowhere", {});
    ReportRun run(session(), broken, values);
    EXPECT_EQ(run.run(result), ReportRun::Outcome::Failed);
    // A failing statement reports the engine's text and leaves the result closed.
    EXPECT_TRUE(run.error().contains(QStringLiteral("no such table: nowhere")))
        << run.error().toStdString();
    EXPECT_FALSE(result.isOpen());
}

TEST_F(Composition, ACancelledRunKeepsThePreviousRows)
{
    data.adoConn.execute(QStringLiteral("create table kr(id counter PRIMARY KEY, xm varchar(20))"));
    for (const char *name : {"张三", "李四"})
        data.adoConn.execute(QStringLiteral("insert into kr(xm) values(?)"),
                             {QString::fromUtf8(name)});
    const auto quick = report("select * from kr", {}, "", 2);
    // The recursive count runs to 5000000 and returns no row, which is long enough for the
    // progress handler to be asked.
    const auto slow = report(
        "with recursive n(i) as (select 1 union all select i + 1 from n "
        "where i < 5000000) select i as id from n where i < 0",
        {}, "", 2);
    CommandLineValues values({});
    db::Recordset result(&data.adoConn);
    ReportRun quickRun(session(), quick, values);
    ASSERT_EQ(quickRun.run(result), ReportRun::Outcome::Ran);
    ASSERT_EQ(result.recordCount(), 2);
    EXPECT_EQ(quickRun.takeSelectionFlags().size(), 2u);

    // The handler returns true, which stops the query, so the run ends as Cancelled. It is cleared
    // right after so later queries run to the end.
    data.adoConn.setProgress([] { return true; });
    ReportRun slowRun(session(), slow, values);
    EXPECT_EQ(slowRun.run(result), ReportRun::Outcome::Cancelled);
    data.adoConn.setProgress({});
    EXPECT_EQ(result.recordCount(), 2) << "the rows of the last run stay";
    EXPECT_EQ(result.asString(QStringLiteral("xm")), QStringLiteral("张三"));
    EXPECT_TRUE(slowRun.takeSelectionFlags().empty()) << "and no fresh ticks replace the old";
}

}  // namespace

/*
 * Tests ReportTemplate, which fills a template written in Mustache-style tags from a
 * ReportGridModel and three page values to make an HTML page, and which reads template and
 * resource files from a Report folder. The Template fixture builds a grid over three stored rows
 * with three columns: a lookup, a formatted amount with a total, and a note. Its tests cover
 * variables, row sections, raw values, totals, partial tags, nested sections, syntax errors and
 * the limits on table nesting and page length. TemplateFiles builds a temporary host folder whose
 * Report/ also holds a pipe, links and a subfolder. It checks that read, writeError and
 * readResource accept only a regular file named directly in that folder, within a size limit.
 * TemplateSyntax checks the text of syntaxError, which names the line and column of a mistake.
 */
#include "GridDatabase.h"

#include "services/OpenQuery.h"
#include "services/report/ReportGridModel.h"
#include "services/report/ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>

using namespace tavi;

namespace {

class Template : public test::GridDatabase
{
protected:
    void SetUp() override
    {
        GridDatabase::SetUp();
        addGuestsAndBills();
        // Row 3's note gets HTML special characters, so the rows test can see them escaped.
        exec("update xf set note = '<b>&' where id = 3");
        // The lookup's {1} takes the row's kh value. As the totals test shows, the amount column
        // is formatted with #,##0.00 and has a total, while the note column has none.
        const int id = report({{"客人", "kh", "[SQL:select name from kh where id={1}]"},
                               {"金额", "amount", "#,##0.00", 80, true},
                               {"备注", "note"}});
        // Only ids 1 to 3, in id order, so {{count}} is 3 and each _row equals the row's id.
        OpenQuery(result, QStringLiteral("select * from xf where id <= 3 order by id"));
        model.setColumns(columnsOf(id), false);
    }
    // The three page values fill OfficeName, FTJ and username, in that order, as the first test
    // shows. error receives the reason whenever the page comes back empty.
    QString render(const char *text, QString *error = nullptr)
    {
        return ReportTemplate::render(
            QString::fromUtf8(text), model,
            {QStringLiteral("海景酒店"), QStringLiteral("日期：今天"), QStringLiteral("王")},
            error);
    }

    // result must be declared before model: model is built from &result, and members are
    // initialised in declaration order.
    db::Recordset result{&data.adoConn};
    ReportGridModel model{&result};
};

TEST_F(Template, VariablesRowsRawValuesAndTotals)
{
    EXPECT_EQ(render("{{OfficeName}}|{{FTJ}}|{{username}}|{{count}}"), "海景酒店|日期：今天|王|3");
    // Each row: the grid's texts by field name, the stored values under raw., fields without a
    // column as stored; values are escaped, the template's own HTML is not.
    EXPECT_EQ(render("{{#rows}}<i>{{_row}}:{{kh}}/{{raw.kh}}:{{amount}}/{{raw.amount}}:{{id}}:"
                     "{{note}}</i>{{/rows}}"),
              "<i>1:张三/7:1,200.50/1200.5:1:b</i>"
              "<i>2:李四/8:-200.00/-200:2:</i>"
              "<i>3:张三/7:1,000.00/1000:3:&lt;b&gt;&amp;</i>");
    // The amounts 1200.5, -200 and 1000 sum to 2000.5, which the column's format prints as
    // 2,000.50. The note column has no total, so its tag renders empty.
    EXPECT_EQ(render("{{totals.amount}}|{{totals.note}}"), "2,000.50|");
}

// A value holding tags stays text: partials would render it as a template, and one naming itself
// would recurse until the stack ran out.
TEST_F(Template, TheDesignerOffersEveryNameATemplateCanUse)
{
    // The names a template can use are checked one by one: the page values, the field names, _row,
    // and the raw. and totals. prefixes.
    const QStringList names = ReportTemplate::names(model);
    for (const char *name : {"OfficeName", "FTJ", "username", "count", "kh", "amount", "_row",
                             "raw.amount", "raw.note", "totals.amount"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;
    // A totals. name exists only for a column that has a total.
    EXPECT_FALSE(names.contains(QStringLiteral("totals.note"))) << "no total, no name";
}

TEST_F(Template, PartialTagsNeverRenderAValueAsATemplate)
{
    // If this value were treated as a template, it would include itself or repeat x once per row.
    exec("update xf set note = '{{>note}}{{#rows}}x{{/rows}}' where id = 1");
    OpenQuery(result, QStringLiteral("select * from xf where id = 1"));
    // Both partial tags render nothing. {{note}} prints the stored text with > escaped and the
    // braces left literal.
    EXPECT_EQ(render("[{{>note}}]{{#rows}}[{{>note}}|{{note}}]{{/rows}}"),
              "[][|{{&gt;note}}{{#rows}}x{{/rows}}]");
    // A page value that names itself as a partial also yields an empty page, with no recursion.
    const QString page =
        ReportTemplate::render(QStringLiteral("{{>OfficeName}}"), model,
                               {QStringLiteral("{{>OfficeName}}"), QString(), QString()});
    EXPECT_EQ(page, QString());
}

// Nested, the list would repeat for every row at every level; inside a row it is empty.
TEST_F(Template, RowsInsideRowsRenderNothing)
{
    // Inside a row, the inner rows list is empty, so its section prints nothing and the inverted
    // section prints "-".
    EXPECT_EQ(render("{{#rows}}{{_row}}({{#rows}}{{_row}}{{/rows}}{{^rows}}-{{/rows}}){{/rows}}"),
              "1(-)2(-)3(-)");
    std::string deep;
    for (int i = 0; i < 40; ++i)
        deep = "{{#rows}}x" + deep + "{{/rows}}";
    EXPECT_EQ(render(deep.c_str()), "xxx");
}

TEST_F(Template, ABrokenTemplateOrAMissingFileIsNamed)
{
    QString error;
    EXPECT_TRUE(render("{{#rows}}{{kh}}", &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("第1行第1列：区段“rows”没有结束标记{{/rows}}"));
    // Only the file name of the path appears in the message.
    EXPECT_EQ(ReportTemplate::missingMessage(QStringLiteral("/app/Report/日报.html")),
              "报表模板文件日报.html不存在，请检查");
    QString text;
    EXPECT_FALSE(ReportTemplate::read(QStringLiteral("/nonexistent"), QStringLiteral("日报.html"),
                                      &text, &error));
    EXPECT_EQ(error, "报表模板文件日报.html不存在，请检查");
}

// Layout work grows with each level of nested tables (50 levels never finished), and with the
// page's length: such pages are refused with the reason instead.
TEST_F(Template, DeeplyNestedTablesAndHugePagesAreRefusedWithTheReason)
{
    // The mixed-case <TABLE> and the closing "</table >" with a space still count as one level
    // each: kMaxTableDepth of them passes, and one more is refused.
    const auto nested = [](int levels) {
        std::string page;
        for (int i = 0; i < levels; ++i)
            page = "<TABLE border=1><tr><td>" + page + "</td></tr></table >";
        return page;
    };
    // Tables left open, then one more for each of the three rows.
    const auto open = [](int levels) {
        std::string page;
        for (int i = 0; i < levels; ++i)
            page += "<table><tr><td>";
        return page + "{{#rows}}<table><tr><td>{{/rows}}";
    };
    QString error;
    // Side by side, tables do not nest.
    for (const std::string &page : {nested(ReportTemplate::kMaxTableDepth),
                                    nested(8) + nested(8) + "<tables><tablex>", open(5)}) {
        EXPECT_FALSE(render(page.c_str(), &error).isEmpty());
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    for (const std::string &page :
         {nested(50), nested(ReportTemplate::kMaxTableDepth + 1), open(6)}) {
        EXPECT_EQ(render(page.c_str(), &error), QString());
        EXPECT_EQ(error, "报表模板的表格嵌套超过了 8 层，无法排版。");
    }
    // The text is repeated once per row. Three rows give 3 × (kMaxPageChars/3 + 1) characters,
    // which is just over kMaxPageChars.
    const std::string wide(ReportTemplate::kMaxPageChars / 3 + 1, 'x');
    EXPECT_EQ(render(("{{#rows}}" + wide + "{{/rows}}").c_str(), &error), QString());
    EXPECT_EQ(error, "报表页面太长（超过 1 M 个字符），请缩小查询范围或简化模板。");
}

// A host folder: Report/ with a template and a logo, beside the database and the settings with
// their password, and things in Report/ that are no files to read.
class TemplateFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(app.path()).mkpath(QStringLiteral("Report")));
        folder = ReportTemplate::folder(app.path());
        write(QStringLiteral("Report/日报.html"), "<p>{{OfficeName}}</p>");
        write(QStringLiteral("Report/logo.png"), "PNG");
        // Files beside Report/ that no template or resource name may reach.
        write(QStringLiteral("pelto.mdb"), "SQLite format 3");
        write(QStringLiteral("Setting.ini"), "[SysInfo]\nPassWord=secret\n");
        // A named pipe: opening it for reading would wait for a writer.
        ASSERT_EQ(::mkfifo(QFile::encodeName(inReport("pipe.html")).constData(), 0600), 0);
        // A link to an endless device, and a relative link leading out of Report/.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), inReport("zero.html")));
        ASSERT_TRUE(QFile::link(QStringLiteral("../pelto.mdb"), inReport("db.html")));
        // A folder whose name looks like a template name.
        ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("sub.html")));
    }
    void write(const QString &relative, const QByteArray &bytes)
    {
        // The path is relative to the temporary host folder, not to Report/.
        QFile f(QDir(app.path()).filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString inReport(const char *name) const
    {
        return QDir(folder).filePath(QString::fromUtf8(name));
    }

    QTemporaryDir app;
    QString folder;
    QString text;
    QString error;
};

TEST_F(TemplateFiles, ATemplateIsARegularFileOfTheReportFolderWithinItsSize)
{
    ASSERT_TRUE(ReportTemplate::read(folder, QStringLiteral("日报.html"), &text, &error));
    EXPECT_EQ(text, "<p>{{OfficeName}}</p>");
    // An empty writeError means the name may be saved, whether the file exists or is new.
    EXPECT_EQ(ReportTemplate::writeError(folder, QStringLiteral("日报.html")), QString());
    EXPECT_EQ(ReportTemplate::writeError(folder, QStringLiteral("新模板.html")), QString());

    // An empty name gets the plain missing-file message from read, yet writeError still refuses
    // it.
    EXPECT_FALSE(ReportTemplate::read(folder, QString(), &text, &error));
    EXPECT_EQ(error, "报表模板文件不存在，请检查");
    EXPECT_NE(ReportTemplate::writeError(folder, QString()), QString());
    // Parent references, absolute paths, subpaths and backslash names all fail the name check.
    // read leaves text empty, and writeError returns the same message.
    for (const char *name : {"../pelto.mdb", "../Setting.ini", "/etc/passwd", "..", ".",
                             "Report/日报.html", "..\\Setting.ini"}) {
        SCOPED_TRACE(name);
        text.clear();
        EXPECT_FALSE(ReportTemplate::read(folder, QString::fromUtf8(name), &text, &error));
        EXPECT_EQ(error, QStringLiteral("报表模板文件名“") + QString::fromUtf8(name) +
                             QStringLiteral(
                                 "”无效：模板只能是 Report 文件夹中的一个文件名，不能带路径。"));
        EXPECT_EQ(text, QString());
        EXPECT_EQ(ReportTemplate::writeError(folder, QString::fromUtf8(name)), error);
    }
    // These names pass the name check, but their targets fail. The pipe and the folder are not
    // regular files, and both links end outside the folder. The read and save messages differ only
    // in their last words.
    for (const auto &[name, reason] :
         {std::pair{"pipe.html", "不是普通文件"}, std::pair{"sub.html", "不是普通文件"},
          std::pair{"zero.html", "不在 Report 文件夹中"},
          std::pair{"db.html", "不在 Report 文件夹中"}}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ReportTemplate::read(folder, QString::fromUtf8(name), &text, &error));
        const QString expected =
            QStringLiteral("报表模板文件") + QString::fromUtf8(name) + QString::fromUtf8(reason);
        EXPECT_EQ(error, expected + QStringLiteral("，不能使用。"));
        EXPECT_EQ(ReportTemplate::writeError(folder, QString::fromUtf8(name)),
                  expected + QStringLiteral("，不能保存。"));
    }
    // A file of exactly kMaxTemplateBytes is read; one byte more is refused, so the limit is
    // inclusive.
    write(QStringLiteral("Report/big.html"), QByteArray(ReportTemplate::kMaxTemplateBytes, 'x'));
    EXPECT_TRUE(ReportTemplate::read(folder, QStringLiteral("big.html"), &text, &error));
    write(QStringLiteral("Report/big.html"),
          QByteArray(ReportTemplate::kMaxTemplateBytes + 1, 'x'));
    EXPECT_FALSE(ReportTemplate::read(folder, QStringLiteral("big.html"), &text, &error));
    EXPECT_EQ(error, "报表模板文件big.html大于 1 MB，不能使用。");
}

TEST_F(TemplateFiles, APageLoadsOnlyRegularFilesOfTheReportFolder)
{
    QByteArray bytes;
    // From any working folder, by its name or its whole path.
    for (const QUrl &logo :
         {QUrl(QStringLiteral("logo.png")), QUrl::fromLocalFile(inReport("logo.png"))}) {
        bytes.clear();
        EXPECT_TRUE(ReportTemplate::readResource(folder, logo, &bytes, &error))
            << error.toStdString();
        EXPECT_EQ(bytes, "PNG");
    }
    const QString outside = QStringLiteral("：文件%1不在 Report 文件夹中");
    for (const auto &[url, reason] :
         {std::pair{QStringLiteral("file:///etc/shadow"), outside.arg(QStringLiteral("shadow"))},
          std::pair{QStringLiteral("../Setting.ini"), outside.arg(QStringLiteral("Setting.ini"))},
          std::pair{QStringLiteral("sub.html/../../pelto.mdb"),
                    outside.arg(QStringLiteral("pelto.mdb"))},
          std::pair{QStringLiteral("db.html"), outside.arg(QStringLiteral("db.html"))},
          std::pair{QStringLiteral("zero.html"), outside.arg(QStringLiteral("zero.html"))},
          std::pair{QStringLiteral("file:///dev/zero"), outside.arg(QStringLiteral("zero"))},
          std::pair{QStringLiteral("pipe.html"), QStringLiteral("：文件pipe.html不是普通文件")},
          std::pair{QStringLiteral("/etc/passwd"),
                    QStringLiteral("：只能显示 Report 文件夹中的文件")},
          std::pair{QStringLiteral("http://example.com/logo.png"),
                    QStringLiteral("：只能显示 Report 文件夹中的文件")}}) {
        SCOPED_TRACE(url.toStdString());
        bytes.clear();
        EXPECT_FALSE(ReportTemplate::readResource(folder, QUrl(url), &bytes, &error));
        // Every message starts with the URL exactly as the page gave it.
        EXPECT_EQ(error, url + reason);
        EXPECT_TRUE(bytes.isEmpty());
    }
    write(QStringLiteral("Report/photo.png"),
          QByteArray(ReportTemplate::kMaxResourceBytes + 1, 'x'));
    EXPECT_FALSE(
        ReportTemplate::readResource(folder, QUrl(QStringLiteral("photo.png")), &bytes, &error));
    EXPECT_EQ(error, "photo.png：文件photo.png大于 16 MB");
}

}  // namespace

namespace {

// text is a template. error is the exact message syntaxError should return, and an empty one means
// the template is valid.
struct SyntaxCase
{
    const char *text;
    const char *error;
};

// gtest prints the template text for a failing case instead of the struct's bytes.
void PrintTo(const SyntaxCase &c, std::ostream *os)
{
    *os << c.text;
}

class TemplateSyntax : public ::testing::TestWithParam<SyntaxCase>
{};

// An author finds the mistake by its line and column, counted in characters, in Chinese.
TEST_P(TemplateSyntax, ErrorsSayWhatAndWhere)
{
    EXPECT_EQ(ReportTemplate::syntaxError(QString::fromUtf8(GetParam().text)),
              QString::fromUtf8(GetParam().error));
}

INSTANTIATE_TEST_SUITE_P(
    Templates, TemplateSyntax,
    ::testing::Values(SyntaxCase{"<p>{{OfficeName}}</p>\n{{#rows}}<td>{{kh}}</td>{{/rows}}", ""},
                      SyntaxCase{"<h1>营业日报</h1>\n<table>\n  {{#明细}}<tr>",
                                 "第3行第3列：区段“明细”没有结束标记{{/明细}}"},
                      SyntaxCase{"合计{{/totals}}",
                                 "第1行第3列：结束标记{{/totals}}前面没有开始标记{{#totals}}"},
                      SyntaxCase{"第一行\n金额：{{amount", "第2行第4列：标记没有用}}结束"}));

}  // namespace

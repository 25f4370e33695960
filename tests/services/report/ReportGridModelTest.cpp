/*
 * Exercises ReportGridModel, which shows the current run of a db::Recordset as a Qt item model
 * laid out by a stored report's columns, and LookupCache, which turns stored values into texts
 * through lookup statements. The Grid fixture fills a test database with guests (kh) and bills
 * (xf). It opens queries into one recordset through run() and loads a report's columns into the
 * model through show(); tests call the two in either order. QAbstractItemModelTester watches every
 * signal the model emits, so any test that drives the recordset also checks the model's
 * notifications. LookupAnswers compares a lookup bound per value with the same statement written
 * out by hand.
 */
#include "GridDatabase.h"

#include "services/OpenQuery.h"
#include "services/Session.h"
#include "services/crypto/SessionCipher.h"
#include "services/report/ReportGridModel.h"
#include "tools/SqlToAccess.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace tavi;

namespace {

// Fixture shared by the grid tests: one recordset and one model bound to it for the whole test.
class Grid : public test::GridDatabase
{
protected:
    // The base SetUp must run first so the database exists before guests and bills are inserted
    // into it.
    void SetUp() override
    {
        GridDatabase::SetUp();
        addGuestsAndBills();
    }

    // Opens a statement into the result set as a new run.
    void run(const char *sql = "select * from xf order by id")
    {
        // The recordset stays bound to the model, so opening a new statement here reaches the
        // model as a fresh run without any call on the model.
        OpenQuery(result, QString::fromUtf8(sql));
        ASSERT_TRUE(result.isOpen());
    }
    void show(int id, bool multiSelection = false)
    {
        // Columns come from the stored report; multiSelection asks columnsOf for an extra leading
        // tick column, which is why such grids have one more column than the report defines.
        model.setColumns(columnsOf(id, multiSelection),
                         ReportStore(session()).load(id).twoLevelTitles());
    }
    QString text(int row, int column) const
    {
        return model.data(model.index(row, column)).toString();
    }
    // Collects the shown text of one column in view order, so sorting and filtering can be checked
    // as a list.
    QStringList columnTexts(int column) const
    {
        QStringList t;
        for (int r = 0; r < model.rowCount(); ++r)
            t << text(r, column);
        return t;
    }

    // Declared before model so it is built first and destroyed last; the model holds its address.
    db::Recordset result{&data.adoConn};
    // Declared before tester, which needs a constructed model; members are destroyed in reverse
    // order, so the tester goes first.
    ReportGridModel model{&result};
    // Every change the model announces is checked against what it then reports.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// Format strings apply per column, and a NULL value shows as an empty cell rather than a formatted
// zero.
TEST_F(Grid, CellsShowFormattedValuesAndAlignNumbersRight)
{
    show(report({{"编号", "id"},
                 {"金额", "amount", "#,##0.00"},
                 {"日期", "rq", "yyyy-mm-dd"},
                 {"备注", "note"},
                 {"无此列", "missing"}}));
    run();
    ASSERT_EQ(model.rowCount(), 5);
    ASSERT_EQ(model.columnCount(), 5);
    // The fourth bill has no amount, so both its amount and its date are empty while the other
    // rows are formatted.
    EXPECT_EQ(columnTexts(1), QStringList({"1,200.50", "-200.00", "1,000.00", "", "0.25"}));
    EXPECT_EQ(columnTexts(2),
              QStringList({"2024-03-01", "2024-03-02", "2024-03-03", "", "2024-03-05"}));
    EXPECT_EQ(columnTexts(3), QStringList({"b", "", "a", "c", "a"}));
    // A report column whose field is not in the result shows empty texts instead of failing the
    // model.
    EXPECT_EQ(columnTexts(4), QStringList({"", "", "", "", ""}));

    // Only the horizontal bits are compared, so any vertical alignment the model adds does not
    // matter.
    const auto alignment = [this](int column) {
        return model.data(model.index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(1), Qt::AlignRight);
    EXPECT_EQ(alignment(3), Qt::AlignLeft);
    // Cells are read only; ticks are the only editable state, tested below.
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
}

TEST_F(Grid, LongTextIsShownWhole)
{
    exec("create table memo(body text)");
    // 3000 characters is well past a short varchar, so this checks memo text is not cut.
    const QString body = QString(3000, u'长');
    exec("insert into memo values(?)", {body});
    show(report({{"内容", "body"}}));
    run("select * from memo");
    EXPECT_EQ(text(0, 0), body);
}

// Totalled columns sum the rows that pass the filter; the row count goes under the first column
// without a total.
TEST_F(Grid, FootersTotalTheShownRowsAndCountThemUnderTheFirstUntotalledColumn)
{
    show(report({{"金额", "amount", "#,##0.00", 80, true},
                 {"客人", "kh"},
                 {"编号", "id", "", 80, true},
                 {"备注", "note"}}));
    // Before any run there are no rows, and the count label is empty rather than a zero count.
    EXPECT_EQ(model.footerText(1), "");
    run();
    // 1200.50 - 200.00 + 1000.00 + 0.25 = 2000.75; the NULL amount adds nothing.
    EXPECT_EQ(model.footerText(0), "2,000.75");
    // Column 1 is the first without a total; column 3 is also untotalled but stays empty.
    EXPECT_EQ(model.footerText(1), "共计5条记录");
    // Ids 1 to 5 sum to 15, formatted with an empty format string.
    EXPECT_EQ(model.footerText(2), "15");
    EXPECT_EQ(model.footerText(3), "");

    QSignalSpy changed(&model, &ReportGridModel::footerChanged);
    // Changing the filter on the recordset alone is enough for the model to recompute the footers
    // and signal.
    result.setFilter(QStringLiteral("note = 'a'"));
    EXPECT_GE(changed.count(), 1);
    // Only ids 3 and 5 have note 'a': 1000.00 + 0.25 = 1000.25, and 3 + 5 = 8.
    EXPECT_EQ(model.footerText(0), "1,000.25");
    EXPECT_EQ(model.footerText(1), "共计2条记录");
    EXPECT_EQ(model.footerText(2), "8");
}

TEST_F(Grid, TwoLevelTitlesShareTheUpperCellOfAdjacentColumns)
{
    // A '|' splits a title into upper and lower parts; the ",1" passed with the report makes
    // twoLevelTitles() true.
    show(report({{"营业|现金", "amount"},
                 {"营业|挂账", "amount"},
                 {"备注", "note"},
                 {"营业|其他", "amount"},
                 {"客房|金额", "amount"}},
                ",1"));
    ASSERT_TRUE(model.twoLevelTitles());
    const QStringList upper = {"营业", "营业", "", "营业", "客房"};
    const QStringList lower = {"现金", "挂账", "备注", "其他", "金额"};
    // A span is (first column, column count). Columns 0 and 1 both report {0, 2} because their
    // upper titles are equal and adjacent. Column 3 repeats 营业 but stands alone, since 备注
    // separates it from them.
    const std::vector<std::pair<int, int>> spans = {{0, 2}, {0, 2}, {2, 1}, {3, 1}, {4, 1}};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, ReportGridModel::UpperTitleRole).toString(),
                  upper[c]);
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, ReportGridModel::LowerTitleRole).toString(),
                  lower[c]);
        // The plain display role gives the lower title, so views without two-level headers still
        // read sensibly.
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), lower[c]);
        EXPECT_EQ(model.upperTitleSpan(c), spans[size_t(c)]) << c;
    }
}

TEST_F(Grid, FindLooksAtTheShownTextsRoundFromAGivenCellBothWays)
{
    show(report({{"客人", "kh", "[SQL:select name from kh where id={1}]"},
                 {"金额", "amount", "#,##0.00"},
                 {"备注", "note"}}));
    // With no run open there are no rows, so nothing is found.
    EXPECT_FALSE(model.findNext(QStringLiteral("张"), {}).isValid());
    run();
    const auto at = [](const QModelIndex &i) { return std::make_pair(i.row(), i.column()); };
    // An invalid start index makes the search begin at the first cell; 张三 shows in rows 0, 2 and 4
    // of the lookup column.
    QModelIndex found = model.findNext(QStringLiteral("张"), {});
    EXPECT_EQ(at(found), std::make_pair(0, 0));
    found = model.findNext(QStringLiteral("张"), found);
    EXPECT_EQ(at(found), std::make_pair(2, 0));
    found = model.findNext(QStringLiteral("张"), found);
    EXPECT_EQ(at(found), std::make_pair(4, 0));
    // Past the last match the search goes round to the first; upwards it runs the other way.
    EXPECT_EQ(at(model.findNext(QStringLiteral("张"), found)), std::make_pair(0, 0));
    // Searching upwards from (4, 0) finds the previous match at (2, 0).
    EXPECT_EQ(at(model.findNext(QStringLiteral("张"), found, true)), std::make_pair(2, 0));
    // Upwards from the first match the search wraps to the last one.
    EXPECT_EQ(at(model.findNext(QStringLiteral("张"), model.index(0, 0), true)),
              std::make_pair(4, 0));
    // Upwards with no start it begins from the bottom of the grid.
    EXPECT_EQ(at(model.findNext(QStringLiteral("张"), {}, true)), std::make_pair(4, 0));
    EXPECT_FALSE(model.findNext(QStringLiteral("没有的字"), found).isValid());

    // The search matches formatted text: 1000.00 shows as "1,000.00", so the raw digits "1000" do
    // not match.
    EXPECT_EQ(at(model.findNext(QStringLiteral("1,000"), {})), std::make_pair(2, 1));
    EXPECT_FALSE(model.findNext(QStringLiteral("1000"), {}).isValid());
    // Case is ignored: "A" finds the note 'a'. Starting from (0, 2) skips that cell and lands on
    // row 2.
    EXPECT_EQ(at(model.findNext(QStringLiteral("A"), model.index(0, 2))), std::make_pair(2, 2));
    EXPECT_EQ(at(model.findNext(QStringLiteral("a"), model.index(2, 2))), std::make_pair(4, 2));
    // An empty search string never matches.
    EXPECT_FALSE(model.findNext(QString(), {}).isValid());
}

// Within one run each distinct key value is looked up once, however often its cells are read.
TEST_F(Grid, LookupsRunOncePerDistinctValueInARun)
{
    show(report({{"客人", "kh", "[SQL:select name from kh where id={1}]"}, {"编号", "id"}}));
    run();
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(columnTexts(0), QStringList({"张三", "李四", "张三", "", "张三"}));
    // Three passes over five rows reading ids 7 and 8 still make only two lookups.
    EXPECT_EQ(model.lookups().lookupCount(), 2);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);

    // Sorting reorders rows within the run and keeps the cache, so no new lookups happen.
    model.toggleSort(1);
    columnTexts(0);
    EXPECT_EQ(model.lookups().lookupCount(), 2);

    exec("update kh set name='张三丰' where id=7");
    // A new run drops the sort and the cached texts, so the changed name shows and 7 and 8 are
    // looked up again: 2 + 2 = 4.
    run();
    EXPECT_EQ(model.sortColumn(), -1);
    EXPECT_EQ(columnTexts(0), QStringList({"张三丰", "李四", "张三丰", "", "张三丰"}));
    EXPECT_EQ(model.lookups().lookupCount(), 4);
}

// An id met as a stored integer, a whole double or its digits as text is one value: one text,
// one lookup. A cleared cache keeps its tables and looks up afresh.
TEST_F(Grid, LookupsKeyAValueByTheTextItShows)
{
    LookupCache lookups;
    const QString byIdTemplate = QStringLiteral("select name from kh where id={1}");
    // table() returns one Table per template text; a second call with the same template gives the
    // same object.
    LookupCache::Table &byId = lookups.table(byIdTemplate);
    EXPECT_EQ(&byId, &lookups.table(byIdTemplate));
    EXPECT_EQ(lookups.LookupFieldText(byId, QVariant(qint64(7))), QStringLiteral("张三"));
    // qint64 7, double 7.0, the text "7" and numberText 7 all key as the text "7", so four reads
    // make one lookup.
    EXPECT_EQ(lookups.LookupFieldText(byId, QVariant(7.0)), QStringLiteral("张三"));
    EXPECT_EQ(lookups.LookupFieldText(byIdTemplate, QStringLiteral("7")), QStringLiteral("张三"));
    EXPECT_EQ(lookups.numberText(byId, 7), QStringLiteral("张三"));
    EXPECT_EQ(lookups.lookupCount(), 1);
    // 7.5 shows nothing, and together with the null value it raises the count by only one, to 2.
    EXPECT_EQ(lookups.LookupFieldText(byId, QVariant(7.5)), QString());
    EXPECT_EQ(lookups.LookupFieldText(byId, QVariant()), QString());
    EXPECT_EQ(lookups.lookupCount(), 2);

    exec("update kh set name='李四郎' where id=8");
    // clear() drops cached texts but keeps Table objects, so byId stays valid and the changed name
    // is read.
    lookups.clear();
    EXPECT_EQ(lookups.LookupFieldText(byId, QStringLiteral("8")), QStringLiteral("李四郎"));
    EXPECT_EQ(lookups.LookupFieldText(byId, QVariant(int(8))), QStringLiteral("李四郎"));
    // After the clear, "8" and int 8 share one lookup and 7 needs a new one: 2 + 2 = 4.
    EXPECT_EQ(lookups.numberText(byId, 7), QStringLiteral("张三"));
    EXPECT_EQ(lookups.lookupCount(), 4);
}

// A stored value fills a lookup's literal with its quotes doubled; outside a literal only a
// number passes, and anything else shows nothing instead of what an injected statement selects.
TEST_F(Grid, LookupsTakeStoredValuesAsDataNotAsStatement)
{
    // These updates store values with doubled quotes and a trailing statement fragment as plain
    // text in the tables.
    exec("update xf set note='O''Brien'' union select secret from kh --' where id=1");
    exec("update xf set note='8' where id=2");
    exec("update kh set secret='机密'");
    exec("insert into kh(id, name) values(10, 'O''Brien'' union select secret from kh --')");
    LookupCache lookups;
    const QString byName = QStringLiteral("select id from kh where name='{1}'");
    const QString byId = QStringLiteral("select name from kh where id={1}");
    // Inside a quoted literal the whole value, quotes included, is matched as data, so the guest
    // with id 10 is found.
    EXPECT_EQ(
        lookups.LookupFieldText(byName, QStringLiteral("O'Brien' union select secret from kh --")),
        QStringLiteral("10"));
    // In a numeric place a value that is not a number shows nothing, so the secret is never
    // selected.
    EXPECT_EQ(lookups.LookupFieldText(byId, QStringLiteral("0 union select secret from kh")),
              QString());
    // Surrounding blanks are allowed around a number in a numeric place.
    EXPECT_EQ(lookups.LookupFieldText(byId, QStringLiteral(" 8 ")), QStringLiteral("李四"));
    // An apostrophe after a line comment does not count as opening a literal, so {1} is still
    // filled.
    EXPECT_EQ(lookups.LookupFieldText(QStringLiteral("select name from kh where id={1} -- it's"),
                                      QStringLiteral("7")),
              QStringLiteral("张三"));
}

TEST_F(Grid, LookupTextsAreDecryptedOnRequest)
{
    // The session key is set before any value is encrypted, so EncryptWithSessionKey and the
    // model's decryption use the same key.
    session().SysInfo.DesKey = QStringLiteral("tavi8key");
    exec("update kh set secret=? where id=7", {EncryptWithSessionKey(QStringLiteral("甲密"))});
    exec("update kh set secret=? where id=8", {EncryptWithSessionKey(QStringLiteral("乙密"))});
    exec("create table card(id int, code varchar(100))");
    // Card rows hold whole-value ciphertext, text that is not ciphertext, NULL and per-character
    // ciphertext, in that order.
    exec("insert into card values(1, ?), (2, 'not hex'), (3, NULL), (4, ?)",
         {EncryptWithSessionKey(QStringLiteral("房卡8001")),
          EncryptPerChar(QStringLiteral("0571-房8"))});
    // Guest 10 has no secret, so decrypting its lookup gives an empty text.
    exec("insert into kh(id, name) values(10, '无密')");

    struct Case
    {
        const char *format;
        const char *field;
        const char *sql;
        QStringList shown;
    } cases[] = {
        // A value encrypted character by character (searchable) reads as plainly.
        {"[SQL:DESDECRY]",
         "code",
         "select code from card order by id",
         {"房卡8001", "", "", "0571-房8"}},
        {"[SQL:desdecry]", "code", "select code from card where id < 4", {"房卡8001", "", ""}},
        {"[SQL:DESDECRY:select secret from kh where id={1}]",
         "id",
         "select id from kh where id in (7, 8, 10) union select 11 order by id",
         {"甲密", "乙密", "", ""}},
        {"[SQL:select secret from kh where id={1}]",
         "id",
         "select id from kh where id=7",
         {EncryptWithSessionKey(QStringLiteral("甲密"))}},
    };
    // Each case shows one column with its format and runs its own statement, so one model is
    // reused across formats.
    for (const Case &c : cases) {
        show(report({{"值", c.field, c.format}}));
        run(c.sql);
        EXPECT_EQ(columnTexts(0), c.shown) << c.format;
    }
}

// The lookup column shows each bill's note by id; sorting on it follows the shown text, not the
// stored id.
TEST_F(Grid, ALookupColumnSortsByTheTextItShows)
{
    // The names go c, -, a, b, a by id; by name the ids come 2, 3, 5, 1, 4.
    show(report({{"编号", "id"}, {"备注", "id", "[SQL:select note from xf where id={1}]"}}));
    run();
    ASSERT_EQ(columnTexts(1), QStringList({"b", "", "a", "c", "a"}));
    ASSERT_TRUE(model.toggleSort(1));
    // Ascending by shown note: "" (2), a (3), a (5), b (1), c (4).
    EXPECT_EQ(columnTexts(0), QStringList({"2", "3", "5", "1", "4"}));
    EXPECT_EQ(columnTexts(1), QStringList({"", "a", "a", "b", "c"}));
    ASSERT_TRUE(model.toggleSort(1));
    // Descending gives c, b, a, a, "": ids 4, 1, 3, 5, 2. The tie keeps 3 before 5, as in the
    // ascending order.
    EXPECT_EQ(columnTexts(0), QStringList({"4", "1", "3", "5", "2"}));
    EXPECT_EQ(model.sortOrder(), Qt::DescendingOrder);
    // The recordset reports the sort on the column's own field even though rows follow the
    // looked-up text.
    EXPECT_EQ(result.sort(), QStringLiteral("id DESC"));
    // A click on another column starts it ascending.
    ASSERT_TRUE(model.toggleSort(0));
    EXPECT_EQ(columnTexts(0), QStringList({"1", "2", "3", "4", "5"}));
}

// One parameter row for LookupAnswers.
struct LookupCase
{
    const char *lookupTemplate;
    const char *value;
    /// The statement written out for the value; null where the value cannot stand.
    const char *written;
};

// Lets gtest print a case by template and value instead of raw bytes.
void PrintTo(const LookupCase &c, std::ostream *os)
{
    *os << c.lookupTemplate << " <- " << c.value;
}

// A lookup prepared once and bound per value answers what the statement written out for that
// value answers, wherever the value stands and whatever it holds.
class LookupAnswers : public test::GridDatabase, public ::testing::WithParamInterface<LookupCase>
{
protected:
    // Guest 10 has a name with an apostrophe and guest 11 a NULL name, for the literal and NULL
    // cases.
    void SetUp() override
    {
        GridDatabase::SetUp();
        addGuestsAndBills();
        exec("insert into kh(id, name) values(10, 'O''Brien'), (11, NULL)");
    }
};

TEST_P(LookupAnswers, ThePreparedStatementAnswersAsTheWrittenOutOne)
{
    const LookupCase &c = GetParam();
    QString expected;
    // With no written statement the value cannot stand in its place, so the expected text stays
    // empty.
    if (c.written) {
        // The written statement passes through ConvertSqlToAcc before being opened, and only its
        // first row and column count.
        const auto rows = data.adoConn.openQuery(ConvertSqlToAcc(QString::fromUtf8(c.written)));
        if (!rows->isEmpty())
            expected = db::Recordset::textOf(rows->valueAt(0, 0));
    }
    LookupCache lookups;
    LookupCache::Table &table = lookups.table(QString::fromUtf8(c.lookupTemplate));
    {
        // While the Batch lives the lookups share one read transaction; it ends when the Batch
        // goes out of scope.
        const LookupCache::Batch reading(lookups);
        EXPECT_EQ(lookups.LookupFieldText(table, QString::fromUtf8(c.value)), expected);
        EXPECT_EQ(data.adoConn.transactionDepth(), 1) << "one read transaction";
    }
    EXPECT_EQ(data.adoConn.transactionDepth(), 0);
    EXPECT_TRUE(lookups.error().isEmpty()) << lookups.error().toStdString();
    // A cleared cache must reach the same answer when the lookup runs again without a Batch.
    lookups.clear();
    EXPECT_EQ(lookups.LookupFieldText(table, QString::fromUtf8(c.value)), expected) << "afresh";
}

// Cases cover numeric and quoted places, several {1} in one template, {1} inside a comment or
// bracket, next to other digits, and after a minus sign. "-{1}" with -7 writes "- -7", so the
// count is of kh = 7. "{1}0" with 1 writes id=10.
INSTANTIATE_TEST_SUITE_P(
    PlacesAndValues, LookupAnswers,
    ::testing::Values(
        LookupCase{"select name from kh where id={1}", "8", "select name from kh where id=8"},
        LookupCase{"select name from kh where id={1}", " 9 ", "select name from kh where id=9"},
        LookupCase{"select name from kh where id={1}", "8.0", "select name from kh where id=8.0"},
        LookupCase{"select name from kh where id={1}", "42", "select name from kh where id=42"},
        LookupCase{"select name from kh where id={1}", "11", "select name from kh where id=11"},
        LookupCase{"select name from kh where id={1}", "李四", nullptr},
        LookupCase{"select name from kh where id = {1}", "0 union select secret from kh", nullptr},
        LookupCase{"select id from kh where name='{1}'", "李四",
                   "select id from kh where name='李四'"},
        LookupCase{"select id from kh where name='{1}'", "O'Brien",
                   "select id from kh where name='O''Brien'"},
        LookupCase{"select id from kh where name='张{1}'", "三",
                   "select id from kh where name='张三'"},
        LookupCase{"select name & '/{1}' from kh where id={1}", "7",
                   "select name & '/7' from kh where id=7"},
        LookupCase{"select amount from xf where id={1}", "3", "select amount from xf where id=3"},
        LookupCase{"select rq from xf where id={1}", "2", "select rq from xf where id=2"},
        LookupCase{"select count(*) from xf where kh=-{1}", "-7",
                   "select count(*) from xf where kh=- -7"},
        LookupCase{"select {1} * 2 from kh where id=7", "1.5", "select 1.5 * 2 from kh where id=7"},
        LookupCase{"select {1} / 2 from kh where id=7", "5", "select 5 / 2 from kh where id=7"},
        LookupCase{"select isnull(name, '无') from kh where id={1}", "11",
                   "select isnull(name, '无') from kh where id=11"},
        LookupCase{"select note from xf where note like '%{1}%'", "a",
                   "select note from xf where note like '%a%'"},
        LookupCase{"select [{1}] from kh where id=7", "name", "select [name] from kh where id=7"},
        LookupCase{"select name from kh where id={1} -- {1}", "7",
                   "select name from kh where id=7 -- 7"},
        LookupCase{"select id from kh where name=\"{1}\"", "李四",
                   "select id from kh where name=\"李四\""},
        LookupCase{"select name from kh where id={1}0", "1", "select name from kh where id=10"}));

TEST_F(Grid, TitleClicksToggleTheSortAndTicksStayWithTheirRows)
{
    std::vector<bool> ticks;
    // With multi-selection a tick column comes first, so amount, id and the missing field sit at
    // 1, 2 and 3.
    show(report({{"金额", "amount"}, {"编号", "id"}, {"无此列", "missing"}}, "", 2), true);
    run();
    // Ticks are kept by record id outside the model, so they stay with their records whatever the
    // view order.
    ticks.assign(size_t(result.recordCount()), false);
    result.addCalculatedField(
        QStringLiteral("FieldSel"),
        [&ticks](const db::Recordset &, int rowId) { return bool(ticks[size_t(rowId)]); },
        [&ticks](db::Recordset &, int rowId, bool value) { ticks[size_t(rowId)] = value; });
    // Three report columns plus the tick column.
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);

    const auto checks = [this] {
        QStringList ids;
        for (int r = 0; r < model.rowCount(); ++r) {
            if (model.data(model.index(r, 0), Qt::CheckStateRole).toInt() == Qt::Checked)
                ids << text(r, 2);
        }
        return ids;
    };
    // The current record is set before ticking to check that setData does not move it.
    result.setPosition(3);
    EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(model.setData(model.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(model.setData(model.index(2, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(model.setData(model.index(4, 0), Qt::Checked, Qt::CheckStateRole));
    // Only the tick column accepts a check state.
    EXPECT_FALSE(model.setData(model.index(1, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(result.position(), 3);
    EXPECT_EQ(checks(), QStringList({"1", "5"}));

    struct Click
    {
        int column;
        bool sorts;
        QStringList ids;
    };
    // 金额 holds NULL in row 4; the missing field's sort fails and leaves the marker on 编号,
    // so the last click flips 编号 back to ascending.
    const Click clicks[] = {
        {1, true, {"4", "2", "5", "3", "1"}},  {1, true, {"1", "3", "5", "2", "4"}},
        {1, true, {"4", "2", "5", "3", "1"}},  {2, true, {"1", "2", "3", "4", "5"}},
        {2, true, {"5", "4", "3", "2", "1"}},  {0, false, {"5", "4", "3", "2", "1"}},
        {3, false, {"5", "4", "3", "2", "1"}}, {2, true, {"1", "2", "3", "4", "5"}},
    };
    for (const Click &c : clicks) {
        SCOPED_TRACE(c.column);
        // Amount ascending puts the NULL of id 4 first: 4, 2, 5, 3, 1. Columns 0 and 3 return
        // false and leave order and marker alone.
        EXPECT_EQ(model.toggleSort(c.column), c.sorts);
        EXPECT_EQ(columnTexts(2), c.ids);
        QStringList ticked = checks();
        ticked.sort();
        EXPECT_EQ(ticked, QStringList({"1", "5"}));
    }
    // Sort column and order are those of the last click that succeeded.
    EXPECT_EQ(model.sortColumn(), 2);
    EXPECT_EQ(model.sortOrder(), Qt::AscendingOrder);

    // Moving column 2 before column 1 carries the sort marker with it.
    ASSERT_TRUE(model.moveColumns({}, 2, 1, {}, 1));
    EXPECT_EQ(model.sortColumn(), 1);
    EXPECT_TRUE(model.toggleSort(1));
    EXPECT_EQ(columnTexts(1), QStringList({"5", "4", "3", "2", "1"}));
}

TEST_F(Grid, WidthChangesMarkTheLayoutExceptForTemplates)
{
    show(report({{"金额", "amount"}, {"编号", "id"}}));
    // 80 equals the width the report already has, so nothing is marked changed.
    model.setColumnWidth(0, 80);
    EXPECT_FALSE(model.LayoutChanged());
    model.setColumnWidth(0, 120);
    EXPECT_TRUE(model.LayoutChanged());
    EXPECT_EQ(model.column(0).width, 120);

    model.setLayoutChanged(false);
    // For a template report width changes are kept but not marked as a layout change.
    model.setTemplateReport(true);
    model.setColumnWidth(1, 150);
    EXPECT_FALSE(model.LayoutChanged());
}

TEST_F(Grid, SavedLayoutComesBackOnReopening)
{
    // Two reports, so the save can be checked to leave the other one's rows alone.
    const int id = report({{"金额", "amount"}, {"编号", "id"}, {"备注", "note"}}, "", 2);
    const int other = report({{"金额", "amount"}});
    show(id, true);
    model.setColumnWidth(1, 133);
    // With the tick column at 0, this moves note to position 1, giving tick, note, amount, id;
    // amount keeps the 133 set before the move.
    ASSERT_TRUE(model.moveColumns({}, 3, 1, {}, 1));
    EXPECT_EQ(model.column(1).field, "note");

    QString error;
    ASSERT_TRUE(ReportStore(session()).saveLayout(id, model.layout(), &error))
        << error.toStdString();

    const auto rows = data.adoConn.openQuery(
        QStringLiteral("select field, width, sortid from ReportField where ReportID=%1 "
                       "order by sortid")
            .arg(id));
    QStringList stored;
    for (rows->first(); !rows->eof(); rows->next())
        stored << rows->asString(QStringLiteral("field")) + u' ' +
                      rows->asString(QStringLiteral("width")) + u' ' +
                      rows->asString(QStringLiteral("sortid"));
    // Stored sortid counts from 1 in the new order, and the tick column is not stored.
    EXPECT_EQ(stored, QStringList({"note 80 1", "amount 133 2", "id 80 3"}));
    EXPECT_EQ(scalar(QStringLiteral("select width from ReportField where ReportID=%1").arg(other)),
              "80");

    // Reloading with multi-selection puts the tick column back in front of the three stored ones.
    const QList<ReportColumn> reopened = columnsOf(id, true);
    ASSERT_EQ(reopened.size(), 4);
    EXPECT_EQ(reopened[1].field, "note");
    EXPECT_EQ(reopened[2].field, "amount");
    EXPECT_EQ(reopened[2].width, 133);

    // Without a stored report nothing is written.
    EXPECT_TRUE(ReportStore(session()).saveLayout(0, model.layout(), &error));
}

}  // namespace

namespace tavi {
namespace {

// An added or deleted record reaches the views as one row, not as a reset of the whole grid, so
// a view keeps its position and selection; the footers follow.
// A row the editor saves in a sorted grid goes where the sort puts it, under the marker that
// still shows; the current row goes with it, and a filter keeps showing the rows it showed.
TEST_F(Grid, ASavedRowTakesItsPlaceInTheSortedGrid)
{
    // The kh column shows the guest name looked up by id.
    show(report({{"编号", "id"},
                 {"备注", "note"},
                 {"客人", "kh", "[SQL:select name from kh where id={1}]"}}));
    run("select id, note, kh from xf order by id");
    // Ascending by note gives ids 2, 3, 5, 1, 4.
    ASSERT_TRUE(model.toggleSort(1));
    ASSERT_EQ(columnTexts(0), QStringList({"2", "3", "5", "1", "4"}));

    // Position 1 is id 3 in view order; its note becomes "z", so after the post it moves to the
    // end and stays current at 4.
    result.setPosition(1);
    result.edit();
    result.setValue(QStringLiteral("note"), QStringLiteral("z"));
    result.post();
    EXPECT_EQ(model.sortColumn(), 1);
    EXPECT_EQ(columnTexts(0), QStringList({"2", "5", "1", "4", "3"}));
    EXPECT_EQ(columnTexts(1), QStringList({"", "a", "b", "c", "z"}));
    EXPECT_EQ(result.position(), 4);

    // The new row with note "bb" goes between b (id 1) and c (id 4), at position 3.
    result.append();
    result.setValue(QStringLiteral("id"), 6);
    result.setValue(QStringLiteral("note"), QStringLiteral("bb"));
    result.post();
    EXPECT_EQ(columnTexts(0), QStringList({"2", "5", "1", "6", "4", "3"}));
    EXPECT_EQ(result.position(), 3);

    // By a lookup column the order is that of the names shown: as a fresh sort gives it.
    ASSERT_TRUE(model.toggleSort(2));
    // Re-sorting with the current column and order must leave the ids unchanged if saving put the
    // row in its place.
    const auto sortedAfresh = [this] {
        const QStringList ids = columnTexts(0);
        model.sort(model.sortColumn(), model.sortOrder());
        return columnTexts(0) == ids;
    };
    // Guest 7 is written to the first row, guests 9 and 8 to the last, so rows move in both
    // directions.
    for (int kh : {9, 8, 7}) {
        result.setPosition(kh == 7 ? 0 : result.recordCount() - 1);
        const QVariant id = result.value(QStringLiteral("id"));
        result.edit();
        result.setValue(QStringLiteral("kh"), kh);
        result.post();
        EXPECT_EQ(result.value(QStringLiteral("id")), id) << "the saved row stays current";
        EXPECT_TRUE(sortedAfresh()) << kh << ": " << columnTexts(2).join(u',').toStdString();
    }

    // The filter hides every note 'a', checked before a row is given that note.
    result.setFilter(QStringLiteral("note <> 'a'"));
    ASSERT_TRUE(model.toggleSort(1));
    QStringList notes = columnTexts(1);
    ASSERT_FALSE(notes.contains(QStringLiteral("a")));
    ASSERT_GE(notes.size(), 2);
    // The row saved with note 'a' stays visible despite the filter and sorts first, so the current
    // row becomes 0.
    result.setPosition(1);
    result.edit();
    result.setValue(QStringLiteral("note"), QStringLiteral("a"));
    result.post();
    notes[1] = QStringLiteral("a");
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(columnTexts(1), notes) << "the row saved stays in view, in its place";
    EXPECT_EQ(result.position(), 0);
}

// The footer uses format "0.00", so totals show without a thousands separator.
TEST_F(Grid, AddedAndDeletedRowsArriveAsRowsNotAsAReset)
{
    show(report({{"编号", "id"}, {"金额", "amount", "0.00", 80, true}}));
    run("select id, amount from xf order by id");
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    result.append();
    result.setValue(QStringLiteral("id"), 6);
    result.setValue(QStringLiteral("amount"), 100);
    result.post();
    // Argument 1 of rowsInserted is the first row, 5: after the five bills ordered by id.
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 5);
    EXPECT_EQ(model.rowCount(), 6);
    // 2000.75 + 100 = 2100.75.
    EXPECT_EQ(model.footerText(1), QStringLiteral("2100.75"));

    result.setPosition(1);
    // Deleting id 2 at row 1 removes its -200.00 amount: 2100.75 + 200 = 2300.75, and id 3 moves
    // up to row 1.
    result.deleteRow();
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(text(1, 0), QStringLiteral("3"));
    EXPECT_EQ(model.footerText(1), QStringLiteral("2300.75"));
    // Neither change reset the model.
    EXPECT_EQ(resets.size(), 0);
}

}  // namespace
}  // namespace tavi

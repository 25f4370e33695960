/*
 * Parameterised tests run one set of Recordset scenarios on a Local and a Server connection. SetUp
 * fills a guest table with five rows plus a sixth that has nothing but a null name (ids 1 to 6 in
 * insert order) and opens "select * from guest" as rs. The tests cover field kinds and
 * case-insensitive lookup, navigation and bookmarks, client-side sorting and ADO-style filters,
 * and calculated fields. They also cover append, edit and delete posting back to the table,
 * including how rows without an id, or rows changed by another connection, are matched or refused.
 * Signals are watched with QSignalSpy.
 */
#include "services/db/Connection.h"
#include "services/db/DbError.h"
#include "services/db/Recordset.h"
#include "support/TestDatabase.h"

#include <QSignalSpy>
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace tavi;
using namespace tavi::db;

namespace {

// The same recordset behaviour on the local engine and through ODBC (the SQLite ODBC driver
// standing in for SQL Server).
class RecordsetOnEngine : public ::testing::TestWithParam<Connection::Kind>
{
protected:
    // vip is written as engine().trueValue(), so "true" follows the engine's own spelling. The
    // last row's other columns are all null, which later tests use for null handling; 张三 is id 1,
    // 李四 2, abc 3, 王五 4, ABD 5 and the null row 6.
    void SetUp() override
    {
        m_db.open(conn, GetParam());
        conn.execute(
            QStringLiteral("create table guest(id integer primary key autoincrement, "
                           "name varchar(20), rq datetime, je money, vip bit)"));
        const struct
        {
            const char *name;
            const char *rq;
            double je;
            bool vip;
        } rows[] = {{"张三", "2026-12-01 10:00:00", 300.5, true},
                    {"李四", "2026-11-30 08:00:00", 120, false},
                    {"abc", "2026-12-03 12:00:00", 88, false},
                    {"王五", "2026-12-02 09:30:00", 120, true},
                    {"ABD", "2026-12-04 00:00:00", 1000, false}};
        for (const auto &r : rows) {
            conn.execute(
                QStringLiteral("insert into guest(name, rq, je, vip) values(?, ?, ?, ?)"),
                {QString::fromUtf8(r.name),
                 QDateTime::fromString(QLatin1String(r.rq), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 r.je, r.vip ? conn.engine().trueValue() : 0});
        }
        conn.execute(QStringLiteral("insert into guest(name) values(null)"));
        rs = conn.openQuery(QStringLiteral("select * from guest"));
    }

    // Walks from first() to eof in the current sort and filter order, so it leaves the cursor at
    // eof.
    QStringList column(const QString &name)
    {
        QStringList out;
        for (rs->first(); !rs->eof(); rs->next())
            out << rs->asString(name);
        return out;
    }

    QString scalar(const QString &sql)
    {
        const auto q = conn.openQuery(sql);
        return q->isEmpty() ? QStringLiteral("<none>") : Recordset::textOf(q->value(0));
    }

    test::TestDatabase m_db;
    Connection conn;
    std::unique_ptr<Recordset> rs;
};

TEST_P(RecordsetOnEngine, ReadsKindsAndValuesByNameIgnoringCase)
{
    // guest has five columns (id, name, rq, je, vip), and each must map to its own FieldKind on
    // both engines.
    ASSERT_EQ(rs->fieldCount(), 5);
    EXPECT_EQ(rs->field(0).kind, FieldKind::Integer);
    EXPECT_EQ(rs->field(1).kind, FieldKind::Text);
    EXPECT_EQ(rs->field(2).kind, FieldKind::DateTime);
    EXPECT_EQ(rs->field(3).kind, FieldKind::Currency);
    EXPECT_EQ(rs->field(4).kind, FieldKind::Boolean);
    // The length 20 comes from varchar(20) and is counted in characters, not bytes; the datetime
    // column reports 0.
    EXPECT_EQ(rs->field(1).length, 20) << "a text input is limited by its column";
    EXPECT_FALSE(rs->field(1).lengthInBytes);
    EXPECT_EQ(rs->field(2).length, 0);
    EXPECT_EQ(rs->recordCount(), 6);
    EXPECT_EQ(rs->asString(QStringLiteral("NAME")), QStringLiteral("张三"));
    EXPECT_EQ(rs->asDateTime(QStringLiteral("Rq")), QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
    EXPECT_DOUBLE_EQ(rs->asFloat(QStringLiteral("je")), 300.5);
    EXPECT_TRUE(rs->asBool(QStringLiteral("vip")));
    // The last row is the null-name row: a null reads as an empty string and as integer 0, but its
    // raw value is invalid. An unknown field name throws.
    rs->last();
    EXPECT_EQ(rs->asString(QStringLiteral("name")), QString());
    EXPECT_EQ(rs->asInteger(QStringLiteral("je")), 0);
    EXPECT_FALSE(rs->value(QStringLiteral("je")).isValid());
    EXPECT_THROW(rs->value(QStringLiteral("nosuch")), DbError);
}

TEST_P(RecordsetOnEngine, NavigatesAndKeepsBookmarks)
{
    // Positions are 0-based in fetch order, so two next() calls reach the third row, abc.
    EXPECT_FALSE(rs->bof());
    EXPECT_EQ(rs->position(), 0);
    rs->next();
    rs->next();
    const int mark = rs->bookmark();
    EXPECT_EQ(rs->asString(QStringLiteral("name")), QStringLiteral("abc"));
    // Six rows put the last one at position 5. Stepping past it sets eof with position -1, and
    // reading a value there throws.
    rs->last();
    EXPECT_EQ(rs->position(), 5);
    rs->next();
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->position(), -1);
    EXPECT_THROW(rs->value(0), DbError);
    rs->first();
    // prior() from the first row sets bof instead of wrapping round.
    rs->prior();
    EXPECT_TRUE(rs->bof());
    ASSERT_TRUE(rs->gotoBookmark(mark));
    EXPECT_EQ(rs->asString(QStringLiteral("name")), QStringLiteral("abc"));
    // Changing the sort keeps the current row current, so the cursor stays on abc.
    rs->setSort(QStringLiteral("je DESC"));
    EXPECT_EQ(rs->asString(QStringLiteral("name")), QStringLiteral("abc")) << "sort keeps the row";
    // With six rows, position 6 is out of range and setPosition reports false.
    EXPECT_FALSE(rs->setPosition(6));

    // An empty result is at both eof and bof but still describes all five fields.
    const auto empty = conn.openQuery(QStringLiteral("select * from guest where 1=0"));
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_TRUE(empty->eof());
    EXPECT_TRUE(empty->bof());
    EXPECT_EQ(empty->fieldCount(), 5);
}

TEST_P(RecordsetOnEngine, SortsOnTheClient)
{
    rs->setSort(QStringLiteral("name ASC"));
    // NULL first; letter case ignored; Chinese in pinyin order (li, wang, zhang).
    EXPECT_EQ(column(QStringLiteral("name")),
              QStringList({"", "abc", "ABD", "李四", "王五", "张三"}));
    // In DESC order the null je comes last. The two 120 rows are ordered by name, with li before
    // wang.
    rs->setSort(QStringLiteral("je DESC, name"));
    EXPECT_EQ(column(QStringLiteral("name")),
              QStringList({"ABD", "张三", "李四", "王五", "abc", ""}));
    // The bracketed column name is accepted, and the lower-case asc is read the same as ASC. In
    // ascending order the null je comes first.
    rs->setSort(QStringLiteral("[je] asc"));
    // Stable: the two rows of 120 keep their fetch order.
    EXPECT_EQ(column(QStringLiteral("name")),
              QStringList({"", "abc", "李四", "王五", "张三", "ABD"}));
    // rq DESC puts ABD (12-04) first and the null rq last.
    rs->setSort(QStringLiteral("rq DESC"));
    EXPECT_EQ(column(QStringLiteral("name")).first(), QStringLiteral("ABD"));
    EXPECT_EQ(column(QStringLiteral("name")).last(), QString());
    // An empty sort goes back to fetch order, which starts with 张三.
    rs->setSort(QString());
    EXPECT_EQ(column(QStringLiteral("name")).first(), QStringLiteral("张三"));
    // Sorting on an unknown column throws.
    EXPECT_THROW(rs->setSort(QStringLiteral("nosuch DESC")), DbError);
}

// One filter and the names it must leave. Both lists are sorted before comparing, so the filter's
// row order does not matter.
struct FilterCase
{
    const char *filter;
    std::vector<const char *> names;
};

TEST_P(RecordsetOnEngine, FiltersWithTheAdoSyntax)
{
    // vip = true and vip=-1 both match the stored true value. AND binds tighter than OR, and text
    // comparison ignores letter case, so 'ABC' finds abc. LIKE accepts both * and % as wildcards,
    // and '' escapes a quote. Dates can be given between # marks as M/d/yyyy or ISO, or as quoted
    // text. "= NULL" matches the null name, which reads as "".
    const FilterCase cases[] = {
        {"je > 100", {"张三", "李四", "王五", "ABD"}},
        {"je = 120 AND vip = true", {"王五"}},
        {"je=120 and vip=-1 or name='ABC'", {"abc", "王五"}},
        {"(je < 100 OR je >= 1000) AND name <> 'abd'", {"abc"}},
        {"name LIKE 'ab*'", {"abc", "ABD"}},
        {"name like '%五'", {"王五"}},
        {"name = 'O''Brien'", {}},
        {"rq >= #12/02/2026# AND rq < #2026-12-04#", {"abc", "王五"}},
        {"rq > '2026-12-03'", {"abc", "ABD"}},
        {"name = NULL", {""}},
        {"name IS NOT NULL AND je <= 88", {"abc"}},
        {"[name] = '李四'", {"李四"}},
    };
    for (const FilterCase &c : cases) {
        rs->setFilter(QString::fromUtf8(c.filter));
        QStringList expected;
        for (const char *n : c.names)
            expected << QString::fromUtf8(n);
        QStringList got = column(QStringLiteral("name"));
        got.sort();
        expected.sort();
        EXPECT_EQ(got, expected) << c.filter;
        // recordCount counts only the rows that pass the filter, not all rows fetched.
        EXPECT_EQ(rs->recordCount(), int(c.names.size())) << c.filter;
    }
    rs->setFilter(QString());
    EXPECT_EQ(rs->recordCount(), 6);
}

TEST_P(RecordsetOnEngine, InvalidFilterIsAnErrorAndKeepsTheRows)
{
    // je > 100 leaves four rows. Every bad filter below must throw and leave that filter and its
    // four rows in place.
    rs->setFilter(QStringLiteral("je > 100"));
    for (const char *bad : {"je >", "nosuch = 1", "name = 'open", "(je > 1", "je ~ 3",
                            "rq > #yesterday#", "je > 1 AND"}) {
        EXPECT_THROW(rs->setFilter(QString::fromUtf8(bad)), DbError) << bad;
        EXPECT_EQ(rs->recordCount(), 4) << bad;
        EXPECT_EQ(rs->filter(), QStringLiteral("je > 100"));
    }
    try {
        // The error for an unknown column must name that column.
        rs->setFilter(QStringLiteral("nosuch = 1"));
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nosuch"))) << e.message().toStdString();
    }
}

TEST_P(RecordsetOnEngine, DeepNestingIsRefusedAndLongChainsWork)
{
    // 20000 levels must be refused with the nesting message naming 256 levels, and the rows stay
    // unfiltered at 6. 200 levels are accepted.
    const QString deep = QString(20000, u'(') + QStringLiteral("je > 100") + QString(20000, u')');
    try {
        rs->setFilter(deep);
        FAIL() << "20000 nested parentheses were accepted";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("括号嵌套超过 256 层")))
            << e.message().toStdString();
    }
    EXPECT_EQ(rs->recordCount(), 6);
    rs->setFilter(QString(200, u'(') + QStringLiteral("je > 100") + QString(200, u')'));
    EXPECT_EQ(rs->recordCount(), 4);
    // A long chain stays one level deep however many terms it has.
    QString chain = QStringLiteral("je > 100");
    // The chain has 200001 comparisons with AND binding tighter. Each added term reduces to je >
    // 100 OR je < -1, so only the four je > 100 rows remain.
    for (int i = 0; i < 100000; ++i)
        chain += QStringLiteral(" AND je > 100 OR je < -1");
    rs->setFilter(chain);
    EXPECT_EQ(rs->recordCount(), 4);
}

TEST_P(RecordsetOnEngine, CalculatedColumnFollowsItsCallback)
{
    QSet<int> ticked;
    // The getter reads the ticked set by row index and the setter adds to it or removes from it.
    // The field is appended after the five table columns, at index 5.
    const int col = rs->addCalculatedField(
        QStringLiteral("FIELDSEL"),
        [&](const Recordset &, int row) { return ticked.contains(row); },
        [&](Recordset &, int row, bool on) {
            if (on)
                ticked.insert(row);
            else
                ticked.remove(row);
        });
    EXPECT_EQ(col, 5);
    EXPECT_EQ(rs->field(col).kind, FieldKind::Boolean);
    EXPECT_TRUE(rs->field(col).calculated);
    EXPECT_FALSE(rs->asBool(QStringLiteral("fieldsel")));
    QSignalSpy changed(rs.get(), &Recordset::rowChanged);
    // next() moves to row 1, 李四. Setting the calculated field emits one rowChanged and, unlike a
    // table column, does not start an edit.
    rs->next();
    rs->setValue(QStringLiteral("FIELDSEL"), true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(rs->state(), Recordset::State::Browse) << "ticking is not an edit";
    EXPECT_TRUE(rs->asBool(QStringLiteral("FIELDSEL")));
    // Filters and sorts can use the calculated value like any stored column.
    rs->setFilter(QStringLiteral("FIELDSEL = true"));
    EXPECT_EQ(column(QStringLiteral("name")), QStringList({"李四"}));
    rs->setFilter(QString());
    rs->setSort(QStringLiteral("FIELDSEL DESC"));
    EXPECT_EQ(column(QStringLiteral("name")).first(), QStringLiteral("李四"));
}

TEST_P(RecordsetOnEngine, AppendPostGetsTheNewIdAndWritesTheRow)
{
    QSignalSpy inserted(rs.get(), &Recordset::rowInserted);
    // append emits rowInserted at once and puts the recordset in Insert state before any value is
    // set.
    rs->append();
    EXPECT_EQ(rs->state(), Recordset::State::Insert);
    EXPECT_EQ(inserted.count(), 1);
    rs->setValue(QStringLiteral("name"), QStringLiteral("O'Brien"));
    rs->setValue(QStringLiteral("je"), 9.75);
    rs->setValue(QStringLiteral("vip"), true);
    rs->setValue(QStringLiteral("rq"), QDateTime(QDate(2026, 12, 11), QTime(14, 5, 6)));
    // post writes the row and reads back the autoincrement id, 7 after the six rows from SetUp.
    // The quote in O'Brien is stored intact, and vip is stored as the engine's true value.
    rs->post();
    EXPECT_EQ(rs->state(), Recordset::State::Browse);
    EXPECT_EQ(rs->asInteger(QStringLiteral("id")), 7);
    EXPECT_EQ(rs->recordCount(), 7);
    EXPECT_EQ(
        scalar(QStringLiteral("select name || '|' || je || '|' || vip from guest where id=7")),
        QStringLiteral("O'Brien|9.75|") + QString::number(conn.engine().trueValue()));
    const auto back = conn.openQuery(QStringLiteral("select rq from guest where id=7"));
    EXPECT_EQ(back->asDateTime(QStringLiteral("rq")),
              QDateTime(QDate(2026, 12, 11), QTime(14, 5, 6)));

    // Over "where 1=0", the way definitions are appended.
    const auto blank = conn.openQuery(QStringLiteral("select * from guest where 1=0"));
    // Appending into a result opened over "where 1=0" also gets its new id, 8.
    blank->append();
    blank->setValue(QStringLiteral("name"), QStringLiteral("新客"));
    blank->post();
    EXPECT_EQ(blank->asInteger(QStringLiteral("ID")), 8);
}

TEST_P(RecordsetOnEngine, EditPostWritesOnlyThatRow)
{
    // Sorted by name, position 0 is the null row and position 1 is abc.
    rs->setSort(QStringLiteral("name"));
    rs->setPosition(1);
    ASSERT_EQ(rs->asString(QStringLiteral("name")), QStringLiteral("abc"));
    rs->edit();
    rs->setValue(QStringLiteral("je"), 77);
    rs->setValue(QStringLiteral("vip"), true);
    rs->post();
    EXPECT_EQ(scalar(QStringLiteral("select je || ',' || vip from guest where name='abc'")),
              QStringLiteral("77,") + QString::number(conn.engine().trueValue()));
    // Exactly one row has je 77, so the update reached only the edited row.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from guest where je=77")),
              QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(rs->asFloat(QStringLiteral("je")), 77);

    // setValue while browsing starts the edit itself.
    rs->setValue(QStringLiteral("name"), QStringLiteral("abz"));
    // setValue while browsing started an Edit, and post then writes it.
    EXPECT_EQ(rs->state(), Recordset::State::Edit);
    rs->post();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from guest where name='abz'")),
              QStringLiteral("1"));
}

TEST_P(RecordsetOnEngine, CancelDiscardsAnAppendAndRestoresAnEdit)
{
    QSignalSpy removed(rs.get(), &Recordset::rowRemoved);
    // Cancelling an append drops the pending row, emits rowRemoved and leaves the table at six
    // rows.
    rs->append();
    rs->setValue(QStringLiteral("name"), QStringLiteral("temp"));
    rs->cancel();
    EXPECT_EQ(rs->recordCount(), 6);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from guest")), QStringLiteral("6"));

    rs->first();
    // Cancelling an edit restores every original value, including je after it was set to null, and
    // nothing reaches the table.
    rs->edit();
    rs->setValue(QStringLiteral("name"), QStringLiteral("changed"));
    rs->setValue(QStringLiteral("je"), QVariant());
    rs->cancel();
    EXPECT_EQ(rs->asString(QStringLiteral("name")), QStringLiteral("张三"));
    EXPECT_DOUBLE_EQ(rs->asFloat(QStringLiteral("je")), 300.5);
    EXPECT_EQ(scalar(QStringLiteral("select name from guest where id=1")), QStringLiteral("张三"));
}

TEST_P(RecordsetOnEngine, DeleteRemovesTheRowFromTableAndResult)
{
    // je = 120 leaves 李四 then 王五. deleteRow removes 李四 from both the table and the result, and the
    // cursor moves on to 王五.
    rs->setFilter(QStringLiteral("je = 120"));
    ASSERT_EQ(rs->recordCount(), 2);
    QSignalSpy removed(rs.get(), &Recordset::rowRemoved);
    rs->deleteRow();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->asString(QStringLiteral("name")), QStringLiteral("王五"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from guest")), QStringLiteral("5"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from guest where name='李四'")),
              QStringLiteral("0"));
    rs->setFilter(QString());
    EXPECT_EQ(rs->recordCount(), 5);

    // A row someone else deleted cannot be deleted or changed again.
    conn.execute(QStringLiteral("delete from guest where name='王五'"));
    // The client-side filter still shows 王五 after the external delete. deleteRow throws, and
    // setValue starts an edit whose post throws while the Edit state and the change are kept.
    rs->setFilter(QStringLiteral("name='王五'"));
    EXPECT_THROW(rs->deleteRow(), DbError);
    rs->setValue(QStringLiteral("je"), 1);
    EXPECT_THROW(rs->post(), DbError);
    EXPECT_EQ(rs->state(), Recordset::State::Edit) << "a refused post keeps the change";
    rs->cancel();
}

TEST_P(RecordsetOnEngine, TableWithoutIdIsMatchedByEveryOriginalValue)
{
    // xtcs has no id column, so the row to write is found by all of its original values.
    conn.execute(QStringLiteral("create table xtcs(csmc varchar(50), zfcs varchar(50))"));
    conn.execute(QStringLiteral("insert into xtcs values('a', '1')"));
    conn.execute(QStringLiteral("insert into xtcs values('b', null)"));
    const auto q = conn.openQuery(QStringLiteral("select * from xtcs"));
    // next() reaches ('b', null), which must be found through its null zfcs for the update to
    // land.
    q->next();
    q->setValue(QStringLiteral("zfcs"), QStringLiteral("2"));
    q->post();
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(csmc || zfcs) from xtcs")),
              QStringLiteral("a1,b2"));
    q->first();
    q->deleteRow();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from xtcs")), QStringLiteral("1"));
    q->append();
    q->setValue(QStringLiteral("csmc"), QStringLiteral("c"));
    q->post();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from xtcs")), QStringLiteral("2"));
}

// Without an id two identical rows cannot be told apart: a write that would reach both is undone
// and refused, and a write that reaches none is an error too.
TEST_P(RecordsetOnEngine, AWriteThatWouldReachSeveralRowsChangesNothing)
{
    // Two identical ('a', '1') rows and a unique ('b', null) row. The cursor starts on one of the
    // twins.
    conn.execute(QStringLiteral("create table xtcs(csmc varchar(50), zfcs varchar(50))"));
    for (const char *row : {"('a', '1')", "('a', '1')", "('b', null)"})
        conn.execute(QStringLiteral("insert into xtcs values") + QLatin1String(row));
    const auto q = conn.openQuery(QStringLiteral("select * from xtcs"));
    const QString rows = QStringLiteral(
        "select group_concat(csmc || ifnull(zfcs, '-'), ',') "
        "from (select * from xtcs order by 1, 2)");

    q->setValue(QStringLiteral("zfcs"), QStringLiteral("2"));
    try {
        // The post would reach two rows, so it is undone and refused. The message states the count
        // and that nothing changed.
        q->post();
        FAIL() << "a change that reaches two rows was posted";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("2 条记录与这条记录完全相同")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("什么也没有改变")));
    }
    // The refused post stays in Edit with the typed value, and the table is unchanged.
    EXPECT_EQ(q->state(), Recordset::State::Edit) << "the typed value is kept";
    EXPECT_EQ(scalar(rows), QStringLiteral("a1,a1,b-"));
    q->cancel();

    // Deleting a twin is refused the same way, and the row stays in the result: 3 rows.
    EXPECT_THROW(q->deleteRow(), DbError);
    EXPECT_EQ(scalar(rows), QStringLiteral("a1,a1,b-"));
    EXPECT_EQ(q->recordCount(), 3) << "the row stays in the result";

    // The row that is unique is reached, also by its NULL.
    q->last();
    // The last row ('b', null) is unique, so it is found through its null, updated and then
    // deleted.
    q->setValue(QStringLiteral("csmc"), QStringLiteral("c"));
    q->post();
    EXPECT_EQ(scalar(rows), QStringLiteral("a1,a1,c-"));
    q->deleteRow();
    EXPECT_EQ(scalar(rows), QStringLiteral("a1,a1"));

    // A row another program removed meanwhile is not silently "saved".
    conn.execute(QStringLiteral("delete from xtcs"));
    // After all rows are deleted elsewhere, both post and deleteRow report a RowConflictError
    // instead of writing nothing silently.
    q->first();
    q->setValue(QStringLiteral("zfcs"), QStringLiteral("3"));
    EXPECT_THROW(q->post(), RowConflictError);
    q->cancel();
    EXPECT_THROW(q->deleteRow(), RowConflictError);
}

// Two workstations on one file: a save over a row the other one changed after it was read is
// refused, whichever column the other one changed, and the row can be read again.
TEST_P(RecordsetOnEngine, ARowChangedElsewhereIsNotOverwritten)
{
    // The added notes column lets a change to a column the recordset never edits still count as a
    // conflict. other is a second connection on the same file.
    conn.execute(QStringLiteral("alter table guest add notes text"));
    Connection other;
    m_db.open(other, GetParam());
    const auto fresh = [&] { return conn.openQuery(QStringLiteral("select * from guest")); };

    // Each change touches a single column of one row, by as little as one second of rq or 0.01 of
    // je. Row 6 is the null-name row.
    const struct
    {
        const char *change;
        int row;
    } changes[] = {
        {"update guest set name='张三丰' where id=1", 1},
        {"update guest set je=300.51 where id=1", 1},
        {"update guest set vip=0 where id=1", 1},
        {"update guest set rq='2026-12-01 10:00:01' where id=1", 1},
        {"update guest set je=1 where id=6", 6},
        {"update guest set notes='x' where id=1", 1},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.change);
        rs = fresh();
        // Ids follow fetch order, so row id n is at position n - 1.
        rs->setPosition(c.row - 1);
        other.execute(QString::fromUtf8(c.change));
        // stored records the other connection's values, so the test can show that the refused post
        // overwrote nothing.
        const QString stored = scalar(QStringLiteral("select ifnull(name,'') || '|' || "
                                                     "ifnull(je,'') from guest where id=%1")
                                          .arg(c.row));
        rs->setValue(QStringLiteral("name"), QStringLiteral("mine"));
        try {
            rs->post();
            ADD_FAILURE() << "the later save overwrote the other change";
        } catch (const RowConflictError &e) {
            // gone() is false because the row still exists but differs from what was read.
            EXPECT_FALSE(e.gone());
            EXPECT_TRUE(e.message().contains(QStringLiteral("已被其他用户修改")))
                << e.message().toStdString();
        }
        EXPECT_EQ(rs->state(), Recordset::State::Edit);
        EXPECT_EQ(rs->asString(QStringLiteral("name")), QStringLiteral("mine"));
        EXPECT_EQ(scalar(QStringLiteral("select ifnull(name,'') || '|' || ifnull(je,'') from "
                                        "guest where id=%1")
                             .arg(c.row)),
                  stored);
        rs->cancel();
        // After cancel the recordset still compares with the old values, so a delete conflicts
        // too. refreshRow rereads the row, returns true, and the next post succeeds.
        EXPECT_THROW(rs->deleteRow(), RowConflictError);
        EXPECT_TRUE(rs->refreshRow());
        rs->setValue(QStringLiteral("name"), QStringLiteral("mine"));
        rs->post();
        EXPECT_EQ(scalar(QStringLiteral("select name from guest where id=%1").arg(c.row)),
                  QStringLiteral("mine"));
    }

    // Gone meanwhile: told so, and reading it again takes it out of the result.
    rs = fresh();
    // The fresh result sits on id 1, which the other connection then deletes; the post reports
    // gone() and a delete message.
    other.execute(QStringLiteral("delete from guest where id=1"));
    rs->setValue(QStringLiteral("je"), 5);
    try {
        rs->post();
        ADD_FAILURE() << "a deleted row was saved";
    } catch (const RowConflictError &e) {
        EXPECT_TRUE(e.gone());
        EXPECT_TRUE(e.message().contains(QStringLiteral("已被其他用户删除")));
    }
    // refreshRow finds no row, returns false and drops the row from the result, leaving 5.
    EXPECT_FALSE(rs->refreshRow());
    EXPECT_EQ(rs->recordCount(), 5);
}

// Values another program spelled otherwise (a date without its time, a true stored as 1 or -1)
// are the values that were read: saving over them is no conflict.
TEST_P(RecordsetOnEngine, EqualValuesSpelledOtherwiseAreNoConflict)
{
    // A date with no time, a time with milliseconds, and true stored as 1 and as -1 must compare
    // equal to the values read back, so each post goes through.
    conn.execute(
        QStringLiteral("insert into guest(name, rq, je, vip) "
                       "values('other', '2026-12-05', 12.25, 1)"));
    conn.execute(
        QStringLiteral("insert into guest(name, rq, je, vip) "
                       "values('other2', '2026-12-05 08:00:00.000', 0.1, -1)"));
    rs = conn.openQuery(QStringLiteral("select * from guest where name like 'other%'"));
    for (rs->first(); !rs->eof(); rs->next()) {
        rs->setValue(QStringLiteral("name"), QString(rs->asString(QStringLiteral("name")) + u'!'));
        rs->post();
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from guest where name like 'other%!'")),
              QStringLiteral("2"));
}

// Where the table has a row version, it is the one criterion besides the key, and never written.
TEST_P(RecordsetOnEngine, ARowVersionDecidesWhetherTheRowChanged)
{
    conn.execute(
        QStringLiteral("create table room(id integer primary key, no varchar(10), "
                       "notes text, ver integer)"));
    conn.execute(QStringLiteral("insert into room(no, notes, ver) values('101', 'a', 1)"));
    // The ver column is marked as the row version on the ResultTable before it is handed to open,
    // so the Recordset builds its criteria from it.
    const auto versioned = [&] {
        std::unique_ptr<ResultTable> t = conn.engine().query(QStringLiteral("select * from room"));
        t->info(t->indexOf(QStringLiteral("ver"))).rowVersion = true;
        auto q = std::make_unique<Recordset>(&conn);
        q->setSql(QStringLiteral("select * from room"));
        q->open(std::move(t));
        return q;
    };
    auto q = versioned();
    // Only ver changed elsewhere, and that is enough for a conflict.
    conn.execute(QStringLiteral("update room set ver=2"));
    q->setValue(QStringLiteral("no"), QStringLiteral("102"));
    EXPECT_THROW(q->post(), RowConflictError);
    q->cancel();

    conn.execute(QStringLiteral("update room set ver=1"));
    q = versioned();
    // With ver unchanged, a change to notes elsewhere is no conflict, because only the key and ver
    // are compared. ver itself is never written, so "102b1" keeps notes b and ver 1.
    conn.execute(QStringLiteral("update room set notes='b'"));
    q->setValue(QStringLiteral("no"), QStringLiteral("102"));
    q->post();
    EXPECT_EQ(scalar(QStringLiteral("select no || notes || ver from room")),
              QStringLiteral("102b1"));

    // The version the database gave the row on a write is the one the next write compares with.
    conn.execute(
        QStringLiteral("create trigger bump after update of no, notes on room "
                       "begin update room set ver = ver + 1 where id = new.id; end"));
    // The trigger raises ver on each update. The first post reads back 2, and the second post
    // compares with 2 and leaves 3, giving "104b3".
    q->setValue(QStringLiteral("no"), QStringLiteral("103"));
    q->post();
    q->setValue(QStringLiteral("no"), QStringLiteral("104"));
    q->post();
    EXPECT_EQ(scalar(QStringLiteral("select no || notes || ver from room")),
              QStringLiteral("104b3"));
}

TEST_P(RecordsetOnEngine, ViewsAreToldOfEveryChange)
{
    QSignalSpy reset(rs.get(), &Recordset::reset);
    QSignalSpy reordering(rs.get(), &Recordset::orderAboutToChange);
    QSignalSpy reordered(rs.get(), &Recordset::orderChanged);
    QSignalSpy changed(rs.get(), &Recordset::rowChanged);
    // Sorting and filtering keep the rows: views hear of a new order, not of new rows.
    rs->setSort(QStringLiteral("je"));
    rs->setFilter(QStringLiteral("je > 0"));
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(reordering.count(), 2);
    EXPECT_EQ(reordered.count(), 2);
    rs->first();
    rs->setValue(QStringLiteral("name"), QStringLiteral("x"));
    rs->post();
    // Two rowChanged signals arrive across the setValue and the post, and the second one carries
    // row 0, the first row in the sorted view.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 0);
    // close emits reset and leaves the recordset closed.
    rs->close();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_FALSE(rs->isOpen());
}

// Texts that share long beginnings, and texts equal but for letter case, in runs that the sort
// settles from their collation prefixes or by reading them; ties keep the fetch order.
TEST(RecordsetSort, TextsSharingLongBeginningsAndEqualTextsInFetchOrder)
{
    test::TestDatabase db;
    Connection conn;
    db.open(conn, Connection::Kind::Local);
    conn.execute(QStringLiteral("create table t(id integer primary key, name varchar(40))"));
    // Ids are 1 to 9 in insert order, and the null is id 8.
    const char *names[] = {"第一个很长的名字乙",
                           "abc",
                           "第一个很长的名字甲",
                           "ABC",
                           "Abc",
                           "第一个很长的名字乙",
                           "x",
                           nullptr,
                           "第一个很长的名字甲a"};
    for (const char *n : names)
        conn.execute(QStringLiteral("insert into t(name) values(?)"),
                     {n ? QVariant(QString::fromUtf8(n)) : QVariant()});
    const auto rs = conn.openQuery(QStringLiteral("select * from t"));
    const auto ids = [&] {
        QStringList out;
        for (rs->first(); !rs->eof(); rs->next())
            out << rs->asString(QStringLiteral("id"));
        return out.join(u',');
    };
    rs->setSort(QStringLiteral("name"));
    // The null comes first, then the abc/ABC/Abc ties in fetch order (2, 4, 5), then x, then the
    // Chinese names with 甲 before 甲a before 乙.
    EXPECT_EQ(ids(), QStringLiteral("8,2,4,5,7,3,9,1,6"));
    rs->setSort(QStringLiteral("name DESC"));
    // DESC reverses the order of the keys, but equal texts still keep fetch order: 1 before 6, and
    // 2, 4, 5.
    EXPECT_EQ(ids(), QStringLiteral("1,6,9,3,7,2,4,5,8"));
    // An edited text sorts by its new value.
    rs->setSort(QString());
    // With the sort cleared, position 6 is id 7 ("x"). Its new text sorts by the edited value,
    // between the x slot and 甲, and id DESC reverses each group of equal texts.
    rs->setPosition(6);
    rs->setValue(QStringLiteral("name"), QStringLiteral("第一个很长的名字丙"));
    rs->setSort(QStringLiteral("name, id DESC"));
    EXPECT_EQ(ids(), QStringLiteral("8,5,4,2,7,3,9,6,1"));
}

// The lambda names the instances Local and Odbc.
INSTANTIATE_TEST_SUITE_P(Engines, RecordsetOnEngine,
                         ::testing::Values(Connection::Kind::Local, Connection::Kind::Server),
                         [](const auto &testInfo) {
                             return testInfo.param == Connection::Kind::Local ? "Local" : "Odbc";
                         });

}  // namespace

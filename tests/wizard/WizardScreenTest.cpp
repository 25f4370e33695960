/*
 * Screen-level wizard tests. They cover closing with and without changes, resizing and the size
 * remembered per operator, testing a statement before its parameters exist, the field and grid
 * pages, the parameter list height, inserting schema names by double-click, and the colours of
 * SqlHighlighter. Tests that call testLoudly first queue the message the statement test is
 * expected to show.
 */
#include "WizardFixture.h"
#include "wizard/SqlHighlighter.h"
#include "wizard/WizardGridDelegate.h"

#include <QHeaderView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace tavi::test {
namespace {

class WizardScreen : public WizardFixture
{
protected:
    static void testLoudly(TfrmNewReport &w)
    {
        // Passes true and then waits until the statement test has ended.
        w.testStatement(true);
        settle(w);
    }
};

// Esc, the close box and 取消 all end in reject: a change is thrown away only on yes.
TEST_F(WizardScreen, ClosingAChangedDefinitionAsksFirstAndAnUnchangedOneClosesAtOnce)
{
    auto fresh = openNew();
    // A wizard with nothing typed closes on reject without asking anything.
    fresh->reject();
    EXPECT_FALSE(fresh->isVisible()) << "nothing typed: no question";

    auto w = openNew();
    setText(*w, "edtTitle", QStringLiteral("夜审报表"));
    // Each "no" keeps the window open, whether the close came from Esc or the close box; the "yes"
    // to 取消 closes it as Rejected.
    ui.expectQuestion(QStringLiteral("放弃对报表的修改吗？"), false);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    ui.expectQuestion(QStringLiteral("放弃对报表的修改吗？"), false);
    w->close();
    EXPECT_TRUE(w->isVisible());
    ui.expectQuestion(QStringLiteral("放弃对报表的修改吗？"), true);
    click(*w, "btnCancel");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Rejected);

    // A stored report walked through without changes closes at once; an untick on a page the
    // walk built counts as a change.
    auto stored = openWizard(reportId("客人资料查询"));
    next(*stored);
    ASSERT_EQ(stored->page(), TfrmNewReport::PageFields);
    EXPECT_FALSE(stored->isModified());
    auto *fields = child<QListWidget>(*stored, "lsvField");
    // Flips item 0 whatever its current state, so the change counts as a modification either way.
    fields->item(0)->setCheckState(fields->item(0)->checkState() == Qt::Checked ? Qt::Unchecked
                                                                                : Qt::Checked);
    EXPECT_TRUE(stored->isModified());
    ui.expectQuestion(QStringLiteral("放弃对报表的修改吗？"), true);
    stored->reject();
    EXPECT_FALSE(stored->isVisible());
}

TEST_F(WizardScreen, TheWizardResizesWithItsContentsAndTheOperatorFindsItsSizeAgain)
{
    auto w = openNew();
    // A new wizard opens at 576×412. After it is resized to 760×540 and rejected, the next one
    // opens at 760×540 for the same operator.
    EXPECT_EQ(w->size(), QSize(576, 412));
    EXPECT_LT(w->minimumSize().width(), 576) << "it can be made smaller, not only larger";
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    auto *sql = child<QPlainTextEdit>(*w, "mmoSql");
    const QSize sqlBefore = sql->size();
    w->resize(1000, 700);
    QApplication::processEvents();
    // Widening the window by 424 pixels should widen the statement box by more than 300.
    EXPECT_GT(sql->width(), sqlBefore.width() + 300);
    EXPECT_GT(sql->height(), sqlBefore.height());
    w->resize(760, 540);
    w->reject();
    EXPECT_EQ(openNew()->size(), QSize(760, 540));

    // Another operator, and an unnamed one, keep their own (none for no name).
    scoped->SysInfo.UserName = QStringLiteral("王芳");
    EXPECT_EQ(openNew()->size(), QSize(576, 412));
    scoped->SysInfo.UserName.clear();
    auto unnamed = openNew();
    unnamed->resize(800, 600);
    unnamed->reject();
    EXPECT_EQ(openNew()->size(), QSize(576, 412));
}

// A statement written before its parameters is tested as a run with empty inputs would run it,
// and the wizard says which parameters are still missing.
TEST_F(WizardScreen, AStatementIsTestedBeforeItsParametersExistAndTheMissingOnesAreNamed)
{
    auto w = openNew();
    setText(*w, "edtTitle", QStringLiteral("客人名单"));
    setText(*w, "mmoSql",
            QStringLiteral("select id, 姓名 from 客人 where 1=1 {1} and 姓名<>'{2}' {3}"));
    ui.expectMessage(QStringLiteral("语句中的{1}、{3}还没有对应的查询参数"),
                     UiPlatform::Icon::Warning);
    testLoudly(*w);
    // Although parameters are missing, the test passes and yields column names, because the
    // placeholders are tested as they would run with empty input.
    EXPECT_TRUE(w->SqlTestPassed());
    EXPECT_FALSE(w->statementTest().columnNames().isEmpty());

    // The walk stops until they exist.
    ui.expectMessage(QStringLiteral("请添加查询参数{1}、{3}"), UiPlatform::Icon::Warning);
    next(*w);
    // The warning blocks next, so the walk stays on the report page until every placeholder has a
    // parameter.
    EXPECT_EQ(w->page(), TfrmNewReport::PageReport);
    addParam(*w, QStringLiteral("姓名"), QStringLiteral("文本型"),
             QStringLiteral(" and 姓名 like '%{1}%'"));
    addParam(*w, QStringLiteral("性别"), QStringLiteral("数字型"), QStringLiteral(" and 性别={2}"));
    ui.expectMessage(QStringLiteral("语句中的{3}还没有"), UiPlatform::Icon::Warning);
    next(*w);
    addParam(*w, QStringLiteral("证件"), QStringLiteral("文本型"),
             QStringLiteral(" and 证件号='{3}'"));
    next(*w);
    EXPECT_EQ(w->page(), TfrmNewReport::PageFields);

    // Where taking a placeholder out still leaves no statement, the missing parameter comes
    // first, then the engine's own words, with the error icon.
    auto broken = openNew();
    setText(*broken, "mmoSql", QStringLiteral("select * from 客人 where 姓名 = {4}"));
    // Dropping {4} leaves "姓名 = " with nothing after it, so the test fails with the error icon.
    ui.expectMessage(QStringLiteral("语句中的{4}还没有对应的查询参数"), UiPlatform::Icon::Error);
    testLoudly(*broken);
    EXPECT_FALSE(broken->SqlTestPassed());
    const QString shown = ui.shown().back().text;
    ASSERT_FALSE(broken->statementTest().error().isEmpty());
    // The missing-parameter text must come before the engine's error within the same message.
    EXPECT_LT(shown.indexOf(QStringLiteral("{4}")), shown.indexOf(broken->statementTest().error()))
        << shown.toStdString();
}

TEST_F(WizardScreen, PagesTwoToFiveOfferTickAllFormatSumsAndShowWholeTexts)
{
    auto w = openNew();
    setText(*w, "edtTitle", QStringLiteral("账单合计"));
    setText(*w, "mmoSql",
            QStringLiteral("select 项目, sum(金额), avg(金额) as 平均, count(*) as 笔数 from 账单 "
                           "group by 项目"));
    next(*w);
    ASSERT_EQ(w->page(), TfrmNewReport::PageFields);
    auto *fields = child<QListWidget>(*w, "lsvField");
    // On entry no field is ticked; the all and none buttons then tick or clear every item.
    EXPECT_TRUE(items(fields, true).isEmpty());
    click(*w, "btnAllFields");
    EXPECT_EQ(items(fields, true), items(fields));
    click(*w, "btnNoneFields");
    EXPECT_TRUE(items(fields, true).isEmpty());
    click(*w, "btnAllFields");
    next(*w);
    ASSERT_EQ(w->page(), TfrmNewReport::PageFieldGrid);
    const auto *grid = child<QTableWidget>(*w, "grdField");
    QStringList formats;
    for (int r = 0; r < grid->rowCount(); ++r)
        formats << grid->item(r, 0)->text() + u'=' + grid->item(r, 3)->text();
    // sum and avg columns get the 0.00 format by default; the text column and the count get none.
    EXPECT_EQ(formats, (QStringList{QStringLiteral("项目="), QStringLiteral("sum(金额)=0.00"),
                                    QStringLiteral("平均=0.00"), QStringLiteral("笔数=")}));

    // List content of several lines reads whole in its cell.
    WizardGridDelegate delegate;
    // Both CRLF and LF break lines, and the trailing space on a line is dropped before the parts
    // are joined with " | ".
    EXPECT_EQ(delegate.displayText(QStringLiteral("男\r\n女 \n未知"), QLocale()),
              QStringLiteral("男 | 女 | 未知"));
}

TEST_F(WizardScreen, TheParameterListShowsWholeRows)
{
    auto w = openWizard(reportId("客人资料查询"));
    auto *list = child<QTreeWidget>(*w, "lsvCS");
    // Pads the list to seven rows so it can hold more than are shown; at both sizes the viewport
    // must be exactly kParamRows rows tall.
    while (list->topLevelItemCount() < 7)
        new QTreeWidgetItem(list, {QStringLiteral("{%1}").arg(list->topLevelItemCount() + 1)});
    for (const QSize size : {QSize(576, 412), QSize(1100, 760)}) {
        w->resize(size);
        QApplication::processEvents();
        const int rowHeight = list->visualItemRect(list->topLevelItem(0)).height();
        ASSERT_GT(rowHeight, 0);
        EXPECT_EQ(list->viewport()->height(), TfrmNewReport::kParamRows * rowHeight)
            << size.width();
    }
}

TEST_F(WizardScreen, TheStatementBoxListsTheTablesAndColumnsToInsertByDoubleClick)
{
    auto w = openNew();
    auto *schema = child<QTreeWidget>(*w, "tvSchema");
    // The schema tree fills in the background, so the test waits up to 30 seconds for its first
    // table.
    ASSERT_TRUE(QTest::qWaitFor([schema] { return schema->topLevelItemCount() > 0; }, 30000));
    const QList<QTreeWidgetItem *> bills =
        schema->findItems(QStringLiteral("账单"), Qt::MatchExactly);
    ASSERT_EQ(bills.size(), 1);
    QTreeWidgetItem *amount = nullptr;
    for (int i = 0; i < bills[0]->childCount(); ++i) {
        if (bills[0]->child(i)->text(0) == QStringLiteral("金额"))
            amount = bills[0]->child(i);
    }
    ASSERT_NE(amount, nullptr);
    auto *sql = child<QPlainTextEdit>(*w, "mmoSql");
    sql->setPlainText(QStringLiteral("select  from "));
    QTextCursor at = sql->textCursor();
    // Position 7 falls between the two spaces, so the double-click gives "select 金额 from "; with
    // the cursor moved to the end, the table name then completes "select 金额 from 账单".
    at.setPosition(7);
    sql->setTextCursor(at);
    Q_EMIT schema->itemDoubleClicked(amount, 0);
    sql->moveCursor(QTextCursor::End);
    Q_EMIT schema->itemDoubleClicked(bills[0], 0);
    EXPECT_EQ(sql->toPlainText(), QStringLiteral("select 金额 from 账单"));

    // A test asked for while the list is read waits for it and then runs.
    w->testStatement(false);
    settle(*w);
    EXPECT_TRUE(w->SqlTestPassed());
}

// Each role's colour where the text has it; a literal and a comment run on over line breaks.
TEST(SqlHighlighter, ColoursKeywordsLiteralsCommentsAndPlaceholdersAcrossLines)
{
    // The quoted literal and the block comment both span a line break, and {1} inside the literal
    // takes the literal colour rather than the placeholder colour.
    QTextDocument doc(QStringLiteral("select 'a\nb{1}' from [x y] /* c\nd */ where n=12 {2} -- e"));
    SqlHighlighter highlighter(&doc);
    highlighter.rehighlight();
    // Finds the block holding the position and returns the foreground of the format range covering
    // it, or an invalid QColor if no range covers it.
    const auto colourAt = [&doc](int position) {
        const QTextBlock block = doc.findBlock(position);
        for (const QTextLayout::FormatRange &r : block.layout()->formats()) {
            const int offset = position - block.position();
            if (offset >= r.start && offset < r.start + r.length)
                return r.format.foreground().color();
        }
        return QColor();
    };
    const QString text = doc.toPlainText();
    const auto colourOf = [&](const char *part) {
        return colourAt(int(text.indexOf(QString::fromUtf8(part))));
    };
    using Role = SqlHighlighter::Role;
    const auto colour = [](Role role) { return SqlHighlighter::format(role).foreground().color(); };
    EXPECT_EQ(colourOf("select"), colour(Role::Keyword));
    EXPECT_EQ(colourOf("'a"), colour(Role::Literal));
    EXPECT_EQ(colourOf("b{1}"), colour(Role::Literal)) << "the literal goes on on line two";
    EXPECT_EQ(colourOf("from"), colour(Role::Keyword));
    EXPECT_EQ(colourOf("[x y]"), colour(Role::Name));
    EXPECT_EQ(colourOf("d */"), colour(Role::Comment));
    EXPECT_EQ(colourOf("where"), colour(Role::Keyword));
    EXPECT_EQ(colourOf("12"), colour(Role::Number));
    EXPECT_EQ(colourOf("{2}"), colour(Role::Placeholder));
    EXPECT_EQ(colourOf("-- e"), colour(Role::Comment));
    // Plain text between the coloured parts has no format range, so its colour is invalid.
    EXPECT_FALSE(colourOf("n=").isValid());
}

}  // namespace
}  // namespace tavi::test

/*
 * Tests open demo reports by title and check the chart pane that sits beside each report's grid.
 * F10 shows and hides the pane through the window's shortcut. While shown, the pane redraws
 * whenever the grid is filtered or sorted; while hidden, it draws nothing. The chosen chart and
 * whether it is shown are saved in ChartMemory for the report, so the next operator who opens it
 * sees the same chart. The helpers read the drawn bars back out of the QChart and list a grid
 * column's distinct values, which the tests compare with the chart's categories.
 */
#include "DemoRunner.h"

#include "runner/ReportChartPane.h"
#include "services/report/ChartMemory.h"
#include "services/report/ReportGridModel.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLineSeries>
#include <QMenu>
#include <QPieSeries>
#include <QSet>
#include <QShortcut>
#include <QToolButton>

using namespace tavi;

namespace {

class ChartPaneTest : public test::DemoRunner
{
protected:
    // Emitting activated on the QShortcut bound to F10 runs the same connected slots a key press
    // would, without needing keyboard focus. If no F10 shortcut exists, the test gets a non-fatal
    // failure and goes on with the pane unchanged.
    static void pressF10(TfrmReportShow &w)
    {
        for (QShortcut *s : w.findChildren<QShortcut *>()) {
            if (s->key() == QKeySequence(Qt::Key_F10)) {
                Q_EMIT s->activated();
                return;
            }
        }
        ADD_FAILURE() << "no F10";
    }
    // The bars drawn per category, as "category=value" of the first bar set.
    static QStringList bars(const ReportChartPane &pane)
    {
        QStringList out;
        QChart *chart = pane.view()->chart();
        // A missing chart or one with no series gives an empty list, so size checks fail instead
        // of crashing.
        if (!chart || chart->series().isEmpty())
            return out;
        // Only the first series is read; a pie or line series fails the cast and gives an empty
        // list.
        auto *series = qobject_cast<QBarSeries *>(chart->series().first());
        if (!series)
            return out;
        // Names come from the pane's chart data and are paired with bar values by index; value(i)
        // yields an empty name past the end of the list.
        const QStringList categories = pane.chart().data().categories;
        const QBarSet *set = series->barSets().first();
        for (int i = 0; i < set->count(); ++i)
            out << categories.value(i) + u'=' + QString::number(set->at(i));
        return out;
    }
    // The distinct values of a grid column, in the grid's order.
    static QStringList distinct(const ReportGridModel &model, int column)
    {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString v = model.data(model.index(row, column)).toString();
            // The linear contains check keeps the first-seen order, so the result follows the
            // grid's current sort.
            if (!out.contains(v))
                out << v;
        }
        return out;
    }
};

TEST_F(ChartPaneTest, PaneIsOffUntilF10ThenFollowsEveryFilterAndSortOfTheGrid)
{
    auto w = open(QStringLiteral("房间收入统计"));
    ReportChartPane &pane = *w->chartPane();
    EXPECT_TRUE(pane.isHidden());
    ASSERT_EQ(w->gridModel()->rowCount(), 30);
    // Baseline for the hidden pane: a later filter change must leave drawCount where it is.
    const int drawnHidden = pane.drawCount();
    w->resultSet().setFilter(QStringLiteral("楼层 = 2"));
    EXPECT_EQ(pane.drawCount(), drawnHidden) << "a hidden pane draws nothing";
    // The filter is cleared so the F10 suggestion sees all 30 rooms.
    w->resultSet().setFilter(QString());

    pressF10(*w);
    ASSERT_TRUE(pane.isVisible());
    // The suggestion: rooms as categories, the summed columns as bars; thirty rooms are cut to
    // fourteen and the rest.
    EXPECT_EQ(pane.chart().spec().toString(), QStringLiteral("bar:房号:入住次数,房费合计"));
    ASSERT_EQ(pane.view()->chart()->series().size(), 1);
    EXPECT_EQ(bars(pane).size(), 15);
    EXPECT_EQ(pane.chart().data().categories.last(), QStringLiteral("其他"));

    const int drawn = pane.drawCount();
    w->resultSet().setFilter(QStringLiteral("楼层 = 2"));
    EXPECT_GT(pane.drawCount(), drawn);
    ASSERT_EQ(w->gridModel()->rowCount(), 10);
    // Ten floor-2 rooms fit under the cut, so there is no catch-all category, and the categories
    // follow the grid row for row.
    EXPECT_EQ(pane.chart().data().categories, distinct(*w->gridModel(), 0));
    EXPECT_EQ(bars(pane).size(), 10);

    const int sorted = pane.drawCount();
    w->gridModel()->sort(0, Qt::DescendingOrder);
    EXPECT_GT(pane.drawCount(), sorted);
    // After the descending sort on column 0, the first bar is room 210, so the chart takes the
    // grid's new order.
    EXPECT_EQ(bars(pane).value(0).section(u'=', 0, 0), QStringLiteral("210"));

    // Shown or not is kept with the chart.
    bool shown = false;
    // load returns the stored spec and writes the shown flag through the pointer.
    EXPECT_EQ(ChartMemory(session()).load(w->reportId(), &shown), pane.chart().spec());
    EXPECT_TRUE(shown);
    pressF10(*w);
    EXPECT_TRUE(pane.isHidden());
    // Loading again after the second F10 shows that hiding is saved as well.
    ChartMemory(session()).load(w->reportId(), &shown);
    EXPECT_FALSE(shown);
}

TEST_F(ChartPaneTest, TheUsersChoiceIsTheReportsForEveryOperatorWhenItOpensAgain)
{
    // The operator is changed before the reopen below, to show the saved choice belongs to the
    // report, not to the operator.
    session().SysInfo.UserName = QStringLiteral("王");
    auto w = open(QStringLiteral("客人住宿明细"));
    pressF10(*w);
    auto *kind = child<QComboBox>(*w, QStringLiteral("cbChartKind"));
    auto *category = child<QComboBox>(*w, QStringLiteral("cbChartCategory"));
    ASSERT_TRUE(kind && category);
    kind->setCurrentIndex(kind->findText(QStringLiteral("饼图")));
    category->setCurrentIndex(category->findText(QStringLiteral("房型")));
    // Spec text is kind, category column and comma-separated value columns, joined by colons.
    EXPECT_EQ(w->chartPane()->chart().spec().toString(),
              QStringLiteral("pie:房型:天数,金额|房费,金额|押金"));
    EXPECT_TRUE(qobject_cast<QPieSeries *>(w->chartPane()->view()->chart()->series().value(0)));
    // Unticking a value column leaves it out.
    QMenu *values = child<QToolButton>(*w, QStringLiteral("btnChartValues"))->menu();
    ASSERT_TRUE(values);
    // Triggering the ticked 押金 action unticks it, which drops that column from the spec.
    for (QAction *a : values->actions()) {
        if (a->text() == QStringLiteral("押金"))
            a->trigger();
    }
    EXPECT_EQ(w->chartPane()->chart().spec().toString(), QStringLiteral("pie:房型:天数,金额|房费"));
    const ChartSpec chosen = w->chartPane()->chart().spec();
    // Resetting closes the window; the reopen below only passes if the choice was already saved.
    w.reset();

    session().SysInfo.UserName = QStringLiteral("李");
    w = open(QStringLiteral("客人住宿明细"));
    ReportChartPane &pane = *w->chartPane();
    EXPECT_TRUE(pane.isVisible());
    EXPECT_EQ(pane.chart().spec(), chosen);
    EXPECT_EQ(child<QComboBox>(*w, QStringLiteral("cbChartKind"))->currentText(),
              QStringLiteral("饼图"));
    EXPECT_EQ(child<QComboBox>(*w, QStringLiteral("cbChartCategory"))->currentText(),
              QStringLiteral("房型"));
    auto *pie = qobject_cast<QPieSeries *>(pane.view()->chart()->series().value(0));
    ASSERT_TRUE(pie);
    // The pie has one slice per distinct value in grid column 3, the 房型 category.
    EXPECT_EQ(pie->count(), distinct(*w->gridModel(), 3).size());

    // A kept column the result no longer has is said, and nothing is drawn.
    pane.choose(ChartSpec::parse(QStringLiteral("bar:楼层:房费")));
    EXPECT_EQ(pane.problem(), QStringLiteral("报表结果中没有分类列“楼层”。"));
    EXPECT_TRUE(pane.view()->chart()->series().isEmpty());
    // With no series drawn, printing stays on grid pages only.
    EXPECT_EQ(pane.printPages(), ChartPrintLayout::Pages::Grid) << "no empty chart page";
}

TEST_F(ChartPaneTest, TheDemoHotelOpensItsRevenueReportsWithTheirCharts)
{
    auto daily = open(QStringLiteral("营业日报"));
    const ReportChartPane &bar = *daily->chartPane();
    // A demo revenue report shows its chart on opening, without F10.
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.chart().spec().toString(), QStringLiteral("bar:项目:金额"));
    ASSERT_GT(daily->gridModel()->rowCount(), 0);
    // One bar for each grid row.
    EXPECT_EQ(bars(bar).size(), daily->gridModel()->rowCount());

    auto days = open(QStringLiteral("每日营业额"));
    const ReportChartPane &line = *days->chartPane();
    EXPECT_TRUE(line.isVisible());
    // With * as the value list, the line chart gets its points from the day columns.
    EXPECT_EQ(line.chart().spec().toString(), QStringLiteral("line:项目:*"));
    const QList<QAbstractSeries *> series = line.view()->chart()->series();
    ASSERT_FALSE(series.isEmpty());
    auto *first = qobject_cast<QLineSeries *>(series.first());
    ASSERT_TRUE(first);
    // One point per day column: the columns besides the item and the total.
    EXPECT_EQ(first->count(), days->gridModel()->columnCount() - 2);
}

}  // namespace

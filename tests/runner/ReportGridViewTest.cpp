/*
 * Tests check the report grid view, a ReportGridModel wrapping a db::Recordset over the fixture's
 * guest and bill tables. They cover title-click sorting, tick cells, footers that follow their
 * columns, how totals are fitted, two-level titles, the find dialog, fitting a column by
 * double-clicking its edge, Enter navigation and clipboard copy. Each test builds a report with
 * report(...) and calls open, which loads its columns into the model and reruns the SQL into the
 * same recordset. settle processes queued events so layout, paint and signal effects have happened
 * before anything is checked. The helpers turn rows and columns into viewport points for QTest
 * clicks, and into global x positions for lining up titles and footers.
 */
#include "services/report/GridDatabase.h"

#include "services/OpenQuery.h"
#include "services/report/ReportGridModel.h"
#include "ui/ReportFindDialog.h"
#include "ui/ReportGridFooter.h"
#include "ui/ReportGridHeader.h"
#include "ui/ReportGridView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolTip>

using namespace tavi;

namespace {

class GridView : public test::GridDatabase
{
protected:
    // The view is shown at a fixed 520x300 so the geometry checks see a real layout; the scrolling
    // test shrinks it later.
    void SetUp() override
    {
        GridDatabase::SetUp();
        addGuestsAndBills();
        view.setModel(&model);
        view.resize(520, 300);
        view.show();
    }

    // Columns are set before the query reopens, so the model maps the new fields. With
    // multiSelection set, a tick column is added in front, which turns two report columns into
    // three model columns.
    void open(int id, bool multiSelection = false, const char *sql = "select * from xf order by id")
    {
        model.setColumns(columnsOf(id, multiSelection),
                         ReportStore(session()).load(id).twoLevelTitles());
        // The model holds the address of result, so reopening this recordset is what refreshes the
        // grid.
        OpenQuery(result, QString::fromUtf8(sql));
        ASSERT_TRUE(result.isOpen());
        settle();
    }
    static void settle() { QApplication::processEvents(); }

    QTableView *table() const { return view.table(); }
    QHeaderView *titles() const { return view.table()->horizontalHeader(); }
    QString text(int row, int column) const
    {
        return model.data(model.index(row, column)).toString();
    }
    QStringList columnTexts(int column) const
    {
        QStringList t;
        for (int r = 0; r < model.rowCount(); ++r)
            t << text(r, column);
        return t;
    }
    // Centre of the cell in viewport coordinates, which is what QTest mouse calls on the table's
    // viewport expect.
    QPoint cellPoint(int row, int column) const
    {
        return table()->visualRect(model.index(row, column)).center();
    }
    void clickTitle(int column)
    {
        // The x comes from sectionViewportPosition, so scrolling is already taken into account.
        const QPoint at(
            titles()->sectionViewportPosition(column) + titles()->sectionSize(column) / 2,
            titles()->height() / 2);
        QTest::mouseClick(titles()->viewport(), Qt::LeftButton, {}, at);
        settle();
    }
    void clickCell(int row, int column, int dx = 0)
    {
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                          cellPoint(row, column) + QPoint(dx, 0));
        settle();
    }
    std::pair<int, int> current() const
    {
        const QModelIndex i = table()->currentIndex();
        return {i.row(), i.column()};
    }
    // Screen x of a column's left edge in the titles and in the footer.
    int titleLeft(int column) const
    {
        return titles()
            ->viewport()
            ->mapToGlobal(QPoint(titles()->sectionViewportPosition(column), 0))
            .x();
    }
    int footerLeft(int column) const
    {
        ReportGridFooter *f = view.footer();
        return f->mapToGlobal(f->cellRect(column).topLeft()).x();
    }

    // Members are built in declaration order, so result exists before model receives its address
    // and outlives it on destruction.
    db::Recordset result{&data.adoConn};
    ReportGridModel model{&result};
    ReportGridView view;
};

TEST_F(GridView, TitleClicksSortAndShowTheMarkerWhileTheCurrentRecordStays)
{
    // The third column names a field that xf lacks; clicking its title must leave the sort as it
    // was.
    open(report({{"金额", "amount", "#,##0.00"}, {"编号", "id"}, {"无此列", "missing"}}));
    EXPECT_EQ(titles()->sortIndicatorSection(), -1);
    view.setCurrentRow(2);
    // Moving the view's current row moves the recordset position with it.
    EXPECT_EQ(result.position(), 2);

    struct Step
    {
        int column;
        int marker;
        Qt::SortOrder order;
        QStringList ids;
    };
    // Clicking the same title again flips the order. Column 0 sorts by amount, giving ids
    // 4,2,5,3,1. Clicking column 2, whose field is missing, keeps the marker on column 0.
    const Step steps[] = {
        {1, 1, Qt::AscendingOrder, {"1", "2", "3", "4", "5"}},
        {1, 1, Qt::DescendingOrder, {"5", "4", "3", "2", "1"}},
        {1, 1, Qt::AscendingOrder, {"1", "2", "3", "4", "5"}},
        {0, 0, Qt::AscendingOrder, {"4", "2", "5", "3", "1"}},
        {2, 0, Qt::AscendingOrder, {"4", "2", "5", "3", "1"}},
        {0, 0, Qt::DescendingOrder, {"1", "3", "5", "2", "4"}},
    };
    // The right end of a title, where its marker goes.
    const auto markerArea = [this](int column) {
        const int right = titles()->sectionViewportPosition(column) + titles()->sectionSize(column);
        return titles()->grab(QRect(right - 14, 0, 14, titles()->height())).toImage();
    };
    // Reference picture taken before any click, with no marker drawn.
    const QImage unmarked = markerArea(1);
    std::vector<QImage> marks;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.column);
        clickTitle(s.column);
        // Always grabs column 1's marker area; once the sort moves to column 0, that area must go
        // back to unmarked (marks[3]).
        marks.push_back(markerArea(1));
        EXPECT_EQ(columnTexts(1), s.ids);
        EXPECT_EQ(titles()->sortIndicatorSection(), s.marker);
        EXPECT_EQ(titles()->sortIndicatorOrder(), s.order);
        ASSERT_GE(view.currentRow(), 0);
        // The row with id 3 stays current through every sort, and the recordset position follows
        // its new row.
        EXPECT_EQ(text(view.currentRow(), 1), "3");
        EXPECT_EQ(result.position(), view.currentRow());
    }
    EXPECT_NE(marks[0], unmarked);
    EXPECT_NE(marks[1], unmarked);
    EXPECT_NE(marks[1], marks[0]);
    // The same ascending order draws the same marker.
    EXPECT_EQ(marks[2], marks[0]);
    EXPECT_EQ(marks[3], unmarked);
}

TEST_F(GridView, TickCellsToggleOnClickButTheTickTitleIsNoButton)
{
    std::vector<bool> ticks;
    open(report({{"金额", "amount"}, {"编号", "id"}}, "", 2), true);
    ticks.assign(size_t(result.recordCount()), false);
    // The tick column is backed by this calculated field, whose getter and setter index ticks by
    // rowId. ticks is sized to recordCount first, so every rowId has a slot.
    result.addCalculatedField(
        QStringLiteral("FieldSel"),
        [&ticks](const db::Recordset &, int rowId) { return bool(ticks[size_t(rowId)]); },
        [&ticks](db::Recordset &, int rowId, bool value) { ticks[size_t(rowId)] = value; });
    settle();
    ASSERT_EQ(model.columnCount(), 3);
    const auto ticked = [&ticks] {
        QList<int> rows;
        for (size_t i = 0; i < ticks.size(); ++i) {
            if (ticks[i])
                rows << int(i);
        }
        return rows;
    };

    clickCell(1, 0);
    EXPECT_EQ(ticked(), QList<int>({1}));
    // Anywhere in the cell, not only on the box.
    const int edge = table()->columnWidth(0) / 2 - 3;
    clickCell(3, 0, edge);
    // Clicking row 1 again unticks it, leaving only row 3.
    clickCell(1, 0, -edge);
    EXPECT_EQ(ticked(), QList<int>({3}));
    clickCell(2, 1);
    // Clicks outside the tick column only move the current row.
    clickCell(4, 2);
    EXPECT_EQ(ticked(), QList<int>({3}));
    EXPECT_EQ(view.currentRow(), 4);
    EXPECT_EQ(model.data(model.index(3, 0), Qt::CheckStateRole).toInt(), Qt::Checked);

    QSignalSpy titleClicks(titles(), &QHeaderView::sectionClicked);
    // After sorting by column 2, clicking the tick column's title emits no sectionClicked, so the
    // count stays 1 and the sort is unchanged.
    clickTitle(2);
    ASSERT_EQ(model.sortColumn(), 2);
    clickTitle(0);
    EXPECT_EQ(titleClicks.count(), 1);
    EXPECT_EQ(model.sortColumn(), 2);
    EXPECT_EQ(titles()->sortIndicatorSection(), 2);
    EXPECT_EQ(titles()->sortIndicatorOrder(), Qt::AscendingOrder);
    // Ticks are kept by rowId, so sorting leaves row 3 ticked.
    EXPECT_EQ(ticked(), QList<int>({3}));
}

TEST_F(GridView, FooterShowsUnderItsColumnsThroughWidthChangesMovesAndScrolling)
{
    // The fields are title, field, format, width and a flag. Columns with the flag get a sum in
    // the footer (amount 2,000.75, kh 29). The record count lands in column 1, the first column
    // without a sum.
    open(report({{"金额", "amount", "#,##0.00", 90, true},
                 {"编号", "id", "", 110},
                 {"备注", "note", "", 60},
                 {"客人", "kh", "", 50, true}}));
    ReportGridFooter *footer = view.footer();
    ASSERT_TRUE(footer->isVisible());
    EXPECT_EQ(footer->height(), ReportGridFooter::kHeight);
    // The footer's top is at or below the bottom of the rows' viewport, so it never covers a row.
    EXPECT_GE(footer->mapTo(&view, QPoint(0, 0)).y(),
              table()->viewport()->mapTo(&view, QPoint(0, table()->viewport()->height())).y());
    EXPECT_EQ(footer->text(0), "2,000.75");
    EXPECT_EQ(footer->text(1), "共计5条记录");
    EXPECT_EQ(footer->text(2), "");
    EXPECT_EQ(footer->text(3), "29");

    const std::vector<int> widths = {90, 110, 60, 50};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(titles()->sectionSize(c), widths[size_t(c)]);
        EXPECT_EQ(footerLeft(c), titleLeft(c));
        EXPECT_EQ(footer->cellRect(c).width(), widths[size_t(c)]);
    }
    // Nothing has been resized yet, so the layout is unchanged.
    EXPECT_FALSE(model.LayoutChanged());

    const int before = footerLeft(1);
    titles()->resizeSection(0, 150);
    settle();
    EXPECT_TRUE(model.LayoutChanged());
    EXPECT_EQ(model.column(0).width, 150);
    // Column 0 grew from 90 to 150, so column 1's footer moves right by 60.
    EXPECT_EQ(footerLeft(1), before + 60);
    EXPECT_EQ(footerLeft(1), titleLeft(1));

    // A dragged title moves the model's column; widths and footers go with it.
    titles()->moveSection(3, 0);
    settle();
    EXPECT_EQ(model.column(0).field, "kh");
    // The drag moves the model's own column, so visual and logical indexes stay equal and no
    // header remapping is left behind.
    EXPECT_EQ(titles()->logicalIndex(0), 0);
    EXPECT_EQ(titles()->sectionSize(0), 50);
    // Widths travel with their columns: kh's 50 is now at 0 and the resized amount column's 150 is
    // at 1.
    EXPECT_EQ(titles()->sectionSize(1), 150);
    EXPECT_EQ(footer->text(0), "29");
    EXPECT_EQ(footer->text(2), "共计5条记录");
    EXPECT_EQ(footerLeft(2), titleLeft(2));

    // 200 px is far narrower than the columns' total width of 370, which forces a horizontal
    // scroll bar.
    view.resize(200, 300);
    settle();
    // The bar is found by name on the view, and setting it must scroll the table's own scroll bar
    // to the same value.
    QScrollBar *bar = view.findChild<QScrollBar *>(QStringLiteral("horizontalScrollBar"));
    ASSERT_TRUE(bar);
    ASSERT_TRUE(bar->isVisible());
    // Rows, footer and bar stacked without a gap, the bar whole inside the view.
    EXPECT_EQ(bar->height(), bar->sizeHint().height());
    EXPECT_EQ(footer->geometry().bottom() + 1, bar->geometry().top());
    EXPECT_EQ(table()->geometry().bottom() + 1, footer->geometry().top());
    EXPECT_LE(bar->mapTo(&view, QPoint(0, bar->height())).y(), view.height());
    const int unscrolled = footerLeft(2);
    bar->setValue(70);
    settle();
    EXPECT_EQ(table()->horizontalScrollBar()->value(), 70);
    // The footer shifts by the same 70 px as the titles.
    EXPECT_EQ(footerLeft(2), unscrolled - 70);
    EXPECT_EQ(footerLeft(2), titleLeft(2));
}

// Dark pixels in the left part of a footer cell: where text was drawn.
int inkAtLeftOf(ReportGridFooter *footer, int column)
{
    const QImage image = footer->grab().toImage();
    const QRect cell = footer->cellRect(column);
    int ink = 0;
    for (int x = cell.left() + 3; x < cell.left() + 30 && x < image.width(); ++x) {
        for (int y = 2; y < image.height() - 2; ++y)
            ink += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    }
    return ink;
}

TEST_F(GridView, ACountWiderThanItsColumnRunsOnOverEmptyFooters)
{
    open(report({{"编号", "id", "", 40},
                 {"备注", "note", "", 80},
                 {"金额", "amount", "#,##0.00", 90, true}}));
    ASSERT_EQ(view.footer()->text(0), "共计5条记录");
    // The count is too wide for the 40 px 编号 column, so it runs on into column 1's empty footer.
    EXPECT_GT(inkAtLeftOf(view.footer(), 1), 0) << "the count goes on under 备注";

    open(report({{"编号", "id", "", 40}, {"金额", "amount", "#,##0.00", 90, true}}));
    // When column 1 has a total of its own, the count stops at its own cell.
    EXPECT_EQ(inkAtLeftOf(view.footer(), 1), 0) << "a footer of its own stops it";
}

// A total is shown whole in its font, whole in a smaller one, or cut with a mark and whole in its
// tool-tip: never with its leading digits silently lost.
TEST_F(GridView, AFooterTotalIsNeverShownCutWithoutAMark)
{
    // Five rows of 100058662.478 add up to 500293312.390 under the 0.000 format.
    exec("update xf set amount=100058662.478");
    open(report({{"金额", "amount", "0.000", 80, true}, {"编号", "id", "", 60}}));
    ReportGridFooter *footer = view.footer();
    const QString total = QStringLiteral("500293312.390");
    ASSERT_EQ(footer->text(0), total);
    // 5 px of padding sits beside the text; each step below checks that the shown text fits in
    // width - 5.
    const int whole = footer->fontMetrics().horizontalAdvance(total) + 5;
    struct Step
    {
        int width;
        bool smaller;
        bool cut;
    };
    // A roomy width fits at full size, 92% fits only in a smaller font, and half the width must
    // cut the text with an ellipsis.
    for (const Step &step : {Step{whole + 10, false, false}, Step{whole * 92 / 100, true, false},
                             Step{whole / 2, true, true}}) {
        titles()->resizeSection(0, step.width);
        settle();
        const ReportGridFooter::Fit fit = footer->fit(0);
        EXPECT_EQ(fit.cut, step.cut) << step.width;
        EXPECT_EQ(fit.font.pointSizeF() < footer->font().pointSizeF(), step.smaller) << step.width;
        EXPECT_LE(QFontMetrics(fit.font).horizontalAdvance(fit.shown), step.width - 5)
            << fit.shown.toStdString();
        if (step.cut) {
            ASSERT_TRUE(fit.shown.endsWith(QStringLiteral("…"))) << fit.shown.toStdString();
            // Cutting keeps the leading digits: what is shown, minus the ellipsis, is a prefix of
            // the total.
            EXPECT_TRUE(total.startsWith(fit.shown.chopped(1))) << fit.shown.toStdString();
        } else {
            EXPECT_EQ(fit.shown, total);
        }
        // A ToolTip help event sent at the cell's centre; the whole total should appear only when
        // it was cut.
        QHelpEvent tip(QEvent::ToolTip, footer->cellRect(0).center(),
                       footer->mapToGlobal(footer->cellRect(0).center()));
        QApplication::sendEvent(footer, &tip);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(),
                  step.cut ? total : QString())
            << step.width;
        // Hidden so the next step starts with no tooltip showing.
        QToolTip::hideText();
    }
}

TEST_F(GridView, TwoLevelTitlesShareTheirUpperCell)
{
    // With the ",1" argument, the titles split at '|' into an upper and a lower line, which
    // doubles the header's height.
    open(report({{"营业|现金", "amount", "#,##0.00", 90, true},
                 {"营业|挂账", "amount", "#,##0.00", 90, true},
                 {"备注", "note", "", 80},
                 {"客房|编号", "id", "", 80}},
                ",1"));
    EXPECT_EQ(titles()->height(), 2 * ReportGridHeader::kLineHeight);

    const QImage image = titles()->grab().toImage();
    // A divider between sections differs from the title background a few pixels to its left.
    const auto divider = [&image](int x, int y) {
        // The pixel 5 px to the left is taken as the background; a difference in any of the three
        // pixels around x counts as a divider.
        const QRgb inside = image.pixel(x - 5, y);
        for (int dx = -1; dx <= 1; ++dx) {
            if (image.pixel(x + dx, y) != inside)
                return true;
        }
        return false;
    };
    // Rows above the title texts.
    const int upper = 1;
    const int lower = ReportGridHeader::kLineHeight + 1;
    const int edge01 = titles()->sectionViewportPosition(1);
    const int edge12 = titles()->sectionViewportPosition(2);
    // Columns 0 and 1 share the upper 营业 cell, so only their lower titles are divided. Between 挂账
    // and 备注 both lines are divided.
    EXPECT_FALSE(divider(edge01, upper));
    EXPECT_TRUE(divider(edge01, lower));
    EXPECT_TRUE(divider(edge12, upper));
    EXPECT_TRUE(divider(edge12, lower));

    const int one = report({{"金额", "amount"}});
    open(one);
    // A report with single-line titles gets a header one line high.
    EXPECT_EQ(titles()->height(), ReportGridHeader::kLineHeight);
}

TEST_F(GridView, FindGoesRoundBothWaysAndReportsOnlyATextNoCellHolds)
{
    open(report({{"编号", "id"}, {"备注", "note"}}));
    EXPECT_EQ(current(), std::make_pair(0, 0));
    // Ctrl+F on the table opens the find dialog.
    QTest::keyClick(table(), Qt::Key_F, Qt::ControlModifier);
    ReportFindDialog *dialog = view.findDialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->isVisible());
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("edtFind"));
    auto *next = dialog->findChild<QPushButton *>(QStringLiteral("btnFindNext"));
    ASSERT_TRUE(edit && next);

    edit->setText(QStringLiteral("A"));
    next->click();
    EXPECT_EQ(current(), std::make_pair(2, 1));
    EXPECT_EQ(result.position(), 2);
    next->click();
    EXPECT_EQ(current(), std::make_pair(4, 1));
    // Past the last match the search goes round; "找不到" is only for a text no cell holds.
    next->click();
    EXPECT_EQ(current(), std::make_pair(2, 1));
    auto *up = dialog->findChild<QRadioButton *>(QStringLiteral("rdoUp"));
    ASSERT_TRUE(up);
    up->click();
    EXPECT_TRUE(dialog->upwards());
    next->click();
    EXPECT_EQ(current(), std::make_pair(4, 1)) << "upwards from the first match goes round";
    next->click();
    EXPECT_EQ(current(), std::make_pair(2, 1));
    edit->setText(QStringLiteral("没有的字"));
    // The expected message is registered before the click; verify then checks that it was shown.
    ui.expectMessage(QStringLiteral("找不到“没有的字”"));
    next->click();
    ui.verify();
    // A search that fails leaves the current cell where it was.
    EXPECT_EQ(current(), std::make_pair(2, 1));
    // The direction is set back to downwards before the next part.
    dialog->setUpwards(false);

    // A new search starts at the current cell itself.
    view.setCurrentRow(0);
    table()->setCurrentIndex(model.index(0, 0));
    edit->setText(QStringLiteral("1"));
    next->click();
    // Starting at (0,0), whose id is 1, the current cell itself matches.
    EXPECT_EQ(current(), std::make_pair(0, 0));
    // findNext can be called directly and returns true when it finds a match; here it finds the 备注
    // cell of row 0.
    EXPECT_TRUE(view.findNext(QStringLiteral("b")));
    EXPECT_EQ(current(), std::make_pair(0, 1));
}

TEST_F(GridView, CutTitlesShowWholeInATipAndADoubleClickOnTheirEdgeFitsThem)
{
    open(report({{"营业额|12月1日至12月31日", "note", "", 30},
                 {"金额", "amount", "#,##0.00", 20},
                 {"编号", "id"}},
                ",1"));
    // The tooltip of a two-level title shows both lines, split by a newline.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(),
              QStringLiteral("营业额\n12月1日至12月31日"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
              QStringLiteral("金额"));

    // The double click lands 1 px inside the column's right edge, in the lower title line.
    const auto doubleClickRightEdge = [this](int column) {
        const int edge = titles()->sectionViewportPosition(column) + titles()->sectionSize(column);
        QTest::mouseDClick(titles()->viewport(), Qt::LeftButton, {},
                           QPoint(edge - 1, titles()->height() - 4));
        settle();
    };
    doubleClickRightEdge(0);
    const QFontMetrics metrics = titles()->fontMetrics();
    const int title = metrics.horizontalAdvance(QStringLiteral("12月1日至12月31日"));
    // The fitted width holds the longer lower title plus 4 px of padding and room for the sort
    // marker.
    EXPECT_GE(titles()->sectionSize(0), title + 4 + ReportGridHeader::kMarkerWidth);
    EXPECT_EQ(model.column(0).width, titles()->sectionSize(0));
    EXPECT_TRUE(model.LayoutChanged());

    // A column whose cells are wider than its title fits its widest cell.
    doubleClickRightEdge(1);
    // Column 1's widest formatted cell, 1,200.50, is wider than its 20 px title, so the cell sets
    // the width.
    EXPECT_GE(titles()->sectionSize(1), table()->fontMetrics().horizontalAdvance("1,200.50"));
    EXPECT_EQ(model.column(1).width, titles()->sectionSize(1));
}

TEST_F(GridView, DoubleClicksEnterAndTheCurrentRowAreReported)
{
    open(report({{"编号", "id"}, {"备注", "note"}}));
    QSignalSpy doubleClicked(&view, &ReportGridView::rowDoubleClicked);
    QSignalSpy rowChanged(&view, &ReportGridView::currentRowChanged);

    // One click emits currentRowChanged once with row 2, and the recordset follows.
    clickCell(2, 0);
    ASSERT_EQ(rowChanged.count(), 1);
    EXPECT_EQ(rowChanged.at(0).at(0).toInt(), 2);
    EXPECT_EQ(result.position(), 2);

    // A double click starts as a click; the test tool sends only its second half.
    clickCell(3, 1);
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, cellPoint(3, 1));
    ASSERT_EQ(doubleClicked.count(), 1);
    EXPECT_EQ(doubleClicked.at(0).at(0).toInt(), 3);

    // Return moves to the next column in the same row. Keypad Enter from the last column wraps to
    // column 0 of the next row and reports the new row.
    table()->setCurrentIndex(model.index(3, 0));
    QTest::keyClick(table(), Qt::Key_Return);
    EXPECT_EQ(current(), std::make_pair(3, 1));
    QTest::keyClick(table(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(current(), std::make_pair(4, 0));
    EXPECT_EQ(rowChanged.last().at(0).toInt(), 4);
    EXPECT_EQ(result.position(), 4);

    // Enter stays in the grid instead of pressing a dialog's default button.
    QDialog dialog;
    auto *ok = new QPushButton(QStringLiteral("确定"), &dialog);
    ok->setDefault(true);
    // The scope guard takes the view back out of the dialog before the dialog is destroyed;
    // otherwise the dialog would delete the fixture's own member view as one of its children.
    view.setParent(&dialog);
    const auto giveBack = qScopeGuard([this] { view.setParent(nullptr); });
    dialog.show();
    QSignalSpy okClicks(ok, &QPushButton::clicked);
    table()->setCurrentIndex(model.index(1, 0));
    QTest::keyClick(table(), Qt::Key_Return);
    EXPECT_EQ(current(), std::make_pair(1, 1));
    EXPECT_EQ(okClicks.count(), 0);

    // Setting the recordset position moves the view's current row the other way round.
    result.setPosition(3);
    EXPECT_EQ(view.currentRow(), 3);
    EXPECT_EQ(table()->verticalHeader()->width(), 12);
    EXPECT_EQ(table()->rowHeight(1), 20);
}

TEST_F(GridView, CopyPutsTheChosenRowsWithTitlesOnTheClipboardForASpreadsheet)
{
    // A tab inside a note, so the copy has to quote that cell.
    exec("update xf set note = 'x\ty' where id = 3");
    open(
        report({{"联系|编号", "id"}, {"联系|金额", "amount", "#,##0.00"}, {"备注", "note"}}, ",1"));
    QApplication::clipboard()->clear();
    // Nothing chosen: the current row.
    table()->setCurrentIndex(model.index(1, 0));
    QTest::keyClick(table(), Qt::Key_C, Qt::ControlModifier);
    // Titles keep their upper|lower form. Row 1 has id 2, amount -200.00 and an empty note.
    EXPECT_EQ(QApplication::clipboard()->text(), "联系|编号\t联系|金额\t备注\n2\t-200.00\t\n");
    // Several chosen rows come in grid order; a tab inside a cell is quoted.
    clickCell(2, 0);
    // Row 0 is added to row 2, which the click selected; the copy lists them in grid order, 1
    // before 3.
    table()->selectionModel()->select(model.index(0, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QAction *copy = table()->findChild<QAction *>(QStringLiteral("actCopy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), "复制");
    EXPECT_TRUE(table()->actions().contains(copy));
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(),
              "联系|编号\t联系|金额\t备注\n1\t1,200.50\tb\n3\t1,000.00\t\"x\ty\"\n");
}

// The picture of a two-level Chinese grid with its footer, saved for a look by eye.
TEST_F(GridView, ScreenshotOfATwoLevelChineseGrid)
{
    exec("update xf set note='备注文字' where id in (1, 3)");
    open(report({{"客人", "kh", "[SQL:select name from kh where id={1}]", 90},
                 {"营业额|现金", "amount", "#,##0.00", 90, true},
                 {"营业额|挂账", "amount", "#,##0.00", 90, true},
                 {"日期", "rq", "yyyy-mm-dd", 90},
                 {"备注", "note", "", 100}},
                ",1"));
    // Sorting by 现金 and choosing row 1 puts a marker and a highlighted row into the picture.
    clickTitle(1);
    view.setCurrentRow(1);
    // Into the working directory (the tests' build folder under ctest), not beside the library.
    const QString picture = QDir::current().filePath(QStringLiteral("ReportGridView.png"));
    ASSERT_TRUE(view.grab().save(picture)) << picture.toStdString();
    // kh has no total, so the count goes in the first column.
    EXPECT_EQ(view.footer()->text(0), "共计5条记录");
}

}  // namespace

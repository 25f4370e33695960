/*
 * Tests for the future room-state window TfrmFT and the day labels of RoomStatePlan, run against
 * the CentreFixture database. The RoomView fixture opens the window on a chosen start day and
 * rewrites the configured room-state SQL statement in XTCS. It also seeds one booking and one
 * repair so that exact cells can be checked. Print jobs are drawn into PDF files and read back
 * with the external pdfinfo, pdftotext and pdftoppm tools. The tests cover the header, room and
 * summary rows, frozen rows while scrolling, date entry, maximising, printing and preview, PDF and
 * workbook export, and the demo data.
 */
#include "centre/CentreFixture.h"
#include "editor/FTFrm.h"
#include "services/Clock.h"
#include "services/RoomStatePlan.h"
#include "support/XlsxSheet.h"
#include "ui/FrozenRowsTable.h"

#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace tavi::test {
namespace {

// Runs a program and waits for it to finish, returning its standard output decoded as UTF-8; if
// the program cannot start, the result is an empty string, which callers then see as empty text or
// zero pages.
QString tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class RoomView : public CentreFixture
{
protected:
    // An invalid, default date leaves the start day to the window itself, which the demo test
    // expects to be Clock::today(). The caller owns the returned window, so it is destroyed when
    // the test ends.
    std::unique_ptr<TfrmFT> open(const QDate &start = QDate())
    {
        auto w = std::make_unique<TfrmFT>();
        if (start.isValid())
            w->setStartDate(start);
        w->show();
        return w;
    }
    // Cells that were never given an item read as an empty string, so tests can compare blank
    // cells with "" instead of dereferencing null.
    static QString text(const TfrmFT &w, int row, int column)
    {
        const QTableWidgetItem *item = w.grid()->item(row, column);
        return item ? item->text() : QString();
    }
    // Stores the room-state statement in the XTCS row named by RoomStatePlan::statementParam().
    // The plan reads it only when the grid is built, so call this before open() or before
    // buildGrid(). The statement's columns are room, arrival, leaving, state and an optional guest
    // name.
    void setStatement(const QString &sql)
    {
        data.adoConn.execute(QStringLiteral("update XTCS set ZFCS=? where CSMC=?"),
                             {sql, RoomStatePlan::statementParam()});
    }
    // Room 101 booked by 陈磊 on the nights of 5 and 6 March 2026, room 102 out of order on 2
    // March; the view starts on 1 March, so its columns are 2 March onwards.
    std::unique_ptr<TfrmFT> openMarch()
    {
        // The second branch gives room 102 one repair spell from 27 February to 3 March, and only
        // if a row for 102 exists in 房间信息. Because the columns begin on 2 March, that spell shows
        // only in the first column.
        setStatement(QStringLiteral(
            "select a.房号, a.抵达日期, a.离开日期, '预订', b.姓名 from 预订 a left join 客人 b "
            "on a.客人id=b.id where a.房号='101' union all "
            "select '102', '2026-02-27', '2026-03-03', '维修', null from 房间信息 "
            "where 房号='102'"));
        // Clears every booking, so the only booking rows that feed the first branch are the one
        // inserted below.
        data.adoConn.execute(QStringLiteral("delete from 预订"));
        data.adoConn.execute(QStringLiteral("insert into 客人(id, 姓名) values(900, '陈磊')"));
        // The times of day do not move the nights: arriving on 5 March and leaving on 7 March
        // fills day columns 4 and 5 (5 and 6 March), since column 1 is 2 March.
        data.adoConn.execute(
            QStringLiteral("insert into 预订(客人id, 房号, 抵达日期, 离开日期) values(900, '101', "
                           "'2026-03-05 14:00:00', '2026-03-07 12:00:00')"));
        return open(QDate(2026, 3, 1));
    }
    // What a print job puts on paper, as a PDF file.
    QString render(const UiPlatform::PrintJob &job, const QString &name, int *pages = nullptr)
    {
        const QString file = QDir(work.path()).filePath(name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        job.paint(printer);
        if (pages)
            *pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                         .match(tool(QStringLiteral("pdfinfo"), {file}))
                         .captured(1)
                         .toInt();
        return file;
    }
    static QString pdfText(const QString &file)
    {
        return tool(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), file, QStringLiteral("-")});
    }
    // How many pixels of the first page have a colour.
    int pixelsOf(const QString &pdf, QRgb colour)
    {
        // Renders only page 1, at 50 dpi, into prefix.png; -singlefile keeps pdftoppm from adding
        // a page number to the file name.
        const QString prefix = QDir(work.path()).filePath(QStringLiteral("page"));
        tool(QStringLiteral("pdftoppm"),
             {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
              QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
              QStringLiteral("-singlefile"), pdf, prefix});
        const QImage image(prefix + QStringLiteral(".png"));
        int count = 0;
        // The mask drops alpha, so only an exact RGB match counts; blended edge pixels do not,
        // which is why the tests ask for more than 20 pixels rather than an exact count.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return count;
    }
};

// The first column always carries month/day. Later columns carry the month only on the 1st, so 1
// December reads "12/1". 1 February 2026 is a Sunday.
TEST(RoomStatePlanText, DaysNameTheMonthOnTheFirstColumnAndOnEveryFirst)
{
    EXPECT_EQ(RoomStatePlan::dayText(QDate(2026, 1, 16), true), QStringLiteral("1/16"));
    EXPECT_EQ(RoomStatePlan::dayText(QDate(2026, 1, 17), false), QStringLiteral("17"));
    EXPECT_EQ(RoomStatePlan::dayText(QDate(2026, 2, 1), false), QStringLiteral("2/1"));
    EXPECT_EQ(RoomStatePlan::dayText(QDate(2026, 12, 1), false), QStringLiteral("12/1"));
    EXPECT_EQ(RoomStatePlan::weekdayText(QDate(2026, 2, 1)), QStringLiteral("日"));
}

// Picking 31 January makes the first day column 1 February. The 31 columns are the 60-pixel label
// column plus 30 days. Rows 0 and 1 are the day and weekday headers, the rooms follow from row 2,
// and then come the free-room and occupancy rows.
TEST_F(RoomView, HeadersRunOnPastTheMonthEndAfterThePickedDay)
{
    auto w = open(QDate(2026, 1, 31));
    QTableWidget *grid = w->grid();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("未来房态"));
    EXPECT_EQ(text(*w, 0, 0), QStringLiteral("日期/房号"));
    EXPECT_EQ(grid->columnCount(), 31);
    EXPECT_EQ(grid->columnWidth(0), 60);
    const int rooms = scalar(QStringLiteral("select count(*) from 房间信息"));
    EXPECT_EQ(grid->rowCount(), rooms + 4) << "two header rows, the rooms, free and occupancy";
    QStringList days, weekdays;
    for (int c = 1; c <= 30; ++c) {
        days << text(*w, 0, c);
        weekdays << text(*w, 1, c);
    }
    // Indexes 26 to 29 are columns 27 to 30. February 2026 has 28 days, so the month label appears
    // again on 1 March at column 29, the column whose width is checked next.
    EXPECT_EQ(days.mid(26, 4), (QStringList{"27", "28", "3/1", "2"}));
    EXPECT_EQ(days.first(), QStringLiteral("2/1")) << "1 February: the picked day is no column";
    EXPECT_GE(grid->columnWidth(29), QFontMetrics(grid->font()).horizontalAdvance("3/1"));
    EXPECT_EQ(weekdays.mid(0, 7).join(QString()), QStringLiteral("日一二三四五六"));
    EXPECT_EQ(text(*w, 2, 0), QStringLiteral("101"));
    EXPECT_EQ(text(*w, rooms + 2, 0), QStringLiteral("空房"));
    EXPECT_EQ(text(*w, rooms + 3, 0), QStringLiteral("占用率%"));
}

// F5 and the btnQ button both rebuild from the room table as it is now.
TEST_F(RoomView, RowsFollowTheRoomTableOnEveryBuild)
{
    auto w = open(Clock::today());
    const int rooms = scalar(QStringLiteral("select count(*) from 房间信息"));
    ASSERT_EQ(w->grid()->rowCount(), rooms + 4);
    // Deleting floor 3 removes ten rooms from the fixture data, which leaves 210 as the last room
    // row, just above the two summary rows.
    data.adoConn.execute(QStringLiteral("delete from 房间信息 where 楼层=3"));
    QTest::keyClick(w.get(), Qt::Key_F5);
    EXPECT_EQ(w->grid()->rowCount(), rooms - 10 + 4);
    EXPECT_EQ(text(*w, w->grid()->rowCount() - 3, 0), QStringLiteral("210"));

    // With no rooms at all, neither room rows nor summary rows are built, but the first day column
    // still names its month.
    data.adoConn.execute(QStringLiteral("delete from 房间信息"));
    w->findChild<QPushButton *>(QStringLiteral("btnQ"))->click();
    EXPECT_EQ(w->grid()->rowCount(), 2) << "exactly the two header rows";
    EXPECT_EQ(text(*w, 0, 1), RoomStatePlan::dayText(Clock::today().addDays(1), true));
}

// openMarch() puts room 101 on row 2 and room 102 on row 3, and column c is 1 March plus c days.
TEST_F(RoomView, CellsShowTheStatesGuestsAndFreeRoomsOfTheConfiguredStatement)
{
    auto w = openMarch();
    QStringList room101, room102;
    for (int c = 1; c <= 8; ++c) {
        room101 << text(*w, 2, c);
        room102 << text(*w, 3, c);
    }
    // Nights from arrival to the day before leaving.
    EXPECT_EQ(room101, (QStringList{"", "", "", "预", "预", "", "", ""}));
    EXPECT_EQ(room102, (QStringList{"维", "", "", "", "", "", "", ""}));
    EXPECT_EQ(w->grid()->item(2, 4)->background().color(),
              TfrmFT::stateColor(QStringLiteral("预订"), 0));
    EXPECT_EQ(w->grid()->item(2, 4)->toolTip(),
              QStringLiteral("101  2026-03-05  预订  客人：陈磊"));
    EXPECT_EQ(w->grid()->item(3, 1)->toolTip(), QStringLiteral("102  2026-03-02  维修"))
        << "an empty fifth column names no guest";
    const int rooms = int(w->plan().rooms().size());
    // Occupancy is the rounded percentage of all rooms, so one booked room out of rooms gives
    // lround(100.0 / rooms).
    const auto percent = [rooms](int taken) -> QString {
        return QString::number(std::lround(100.0 * taken / rooms));
    };
    // The repaired room is not counted as free on 2 March, and neither is the booked room on 5
    // March. On 3 March every room is free, and that column's occupancy is 0.
    EXPECT_EQ(text(*w, rooms + 2, 1), QString::number(rooms - 1));
    EXPECT_EQ(text(*w, rooms + 2, 2), QString::number(rooms));
    EXPECT_EQ(text(*w, rooms + 2, 4), QString::number(rooms - 1));
    EXPECT_EQ(text(*w, rooms + 3, 4), percent(1));
    EXPECT_EQ(text(*w, rooms + 3, 2), QStringLiteral("0"));
    const QString legend = w->findChild<QLabel *>(QStringLiteral("lblLegend"))->text();
    EXPECT_TRUE(legend.contains(QStringLiteral("预订")) && legend.contains(QStringLiteral("维修")));

    // A statement that cannot run leaves the room cells empty after a rebuild, and the legend
    // reports the failure instead of listing states.
    setStatement(QStringLiteral("select 房号 from 没有的表"));
    w->buildGrid();
    EXPECT_TRUE(text(*w, 2, 4).isEmpty());
    EXPECT_TRUE(w->findChild<QLabel *>(QStringLiteral("lblLegend"))
                    ->text()
                    .contains(QStringLiteral("不能执行")));
}

// Scrolled to its last room, the view still shows the days above and the free rooms below.
TEST_F(RoomView, HeaderAndSummaryRowsStayInViewWhileTheRoomsScroll)
{
    // A 700 by 400 window is small enough that the rooms need a vertical scroll bar, which the
    // next assertion demands.
    auto w = open(QDate(2026, 1, 31));
    w->showNormal();
    w->resize(700, 400);
    QApplication::processEvents();
    FrozenRowsTable *grid = w->grid();
    QScrollBar *bar = grid->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the rooms must not all fit for this test";
    bar->setValue(bar->maximum());
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    // The row just below the frozen top view is a room past row 2 only if the rooms really
    // scrolled under it.
    EXPECT_GT(grid->rowAt(grid->topView()->height() + 1), 2) << "the rooms scrolled";

    const QRect area = grid->viewport()->geometry();
    ASSERT_TRUE(grid->topView()->isVisible());
    EXPECT_EQ(grid->topView()->geometry().top(), area.top());
    // The top overlay is exactly as tall as the two header rows, and its row 0 and row 1 sit at
    // its own top.
    EXPECT_EQ(grid->topView()->height(), grid->rowHeight(0) + grid->rowHeight(1));
    EXPECT_EQ(grid->topView()->indexAt(QPoint(5, 5)).row(), 0);
    EXPECT_EQ(grid->topView()->indexAt(QPoint(5, grid->rowHeight(0) + 5)).row(), 1);
    ASSERT_TRUE(grid->bottomView()->isVisible());
    EXPECT_EQ(grid->bottomView()->geometry().bottom(), area.bottom());
    // The bottom overlay starts with the free-room row, the second-to-last row, and ends at the
    // viewport's bottom edge.
    EXPECT_EQ(grid->bottomView()->indexAt(QPoint(5, 5)).row(), grid->rowCount() - 2);
    // The frozen rows follow the columns across.
    const int right = grid->columnViewportPosition(30);
    EXPECT_EQ(grid->topView()->columnViewportPosition(30), right);
    EXPECT_EQ(grid->bottomView()->columnViewportPosition(30), right);
    EXPECT_EQ(grid->topView()->indexAt(QPoint(right + 5, 5)).data().toString(), text(*w, 0, 30));

    // Moving onto a room hidden under the days brings it out.
    bar->setValue(bar->minimum() + 3 * grid->rowHeight(2));
    grid->setCurrentCell(3, 1);
    EXPECT_GE(grid->visualRect(grid->model()->index(3, 1)).top(), grid->topView()->height());
    saveShot(*w, QStringLiteral("room-states-scrolled"));
}

// Typing a date alone does not rebuild. Return sets the start day and rebuilds, so column 1
// becomes 1 May with its month, and the window stays open.
TEST_F(RoomView, ATypedDateQueriesOnEnter)
{
    auto w = open(QDate(2026, 1, 31));
    auto *date = w->findChild<QDateEdit *>(QStringLiteral("dtpDate"));
    date->setFocus();
    date->selectAll();
    QTest::keyClicks(date, QStringLiteral("2026-04-30"));
    EXPECT_EQ(text(*w, 0, 1), QStringLiteral("2/1")) << "typing alone does not query";
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(w->startDate(), QDate(2026, 4, 30));
    EXPECT_EQ(text(*w, 0, 1), QStringLiteral("5/1"));
    EXPECT_TRUE(w->isVisible()) << "Enter queries, it does not close the window";
}

// The whole grid is wider than the 60-pixel label column plus 30 days of 30 pixels.
// needsMaximising is true when either dimension exceeds the screen, and false when the sizes are
// equal.
TEST_F(RoomView, OpensMaximisedWhenTheScreenIsSmallerThanTheGrid)
{
    auto w = open(QDate(2026, 1, 31));
    const QSize whole = w->wholeSize();
    const QSize screen = w->screen()->availableSize();
    EXPECT_GT(whole.width(), 60 + 30 * 30);
    EXPECT_EQ(w->isMaximized(), whole.width() > screen.width() || whole.height() > screen.height());
    EXPECT_TRUE(TfrmFT::needsMaximising(whole, whole - QSize(1, 0)));
    EXPECT_TRUE(TfrmFT::needsMaximising(whole, whole - QSize(0, 1)));
    EXPECT_FALSE(TfrmFT::needsMaximising(whole, whole));
}

// Printed and previewed alike: the days with their months, the rooms in their colours, the
// free rooms and occupancy, the legend and the footer; 打印 needs a printer, 预览 does not.
TEST_F(RoomView, PrintsAndPreviewsTheViewInItsColours)
{
    // The office name is prefixed to the printed title.
    scoped->SysInfo.OfficeName = QStringLiteral("桃源宾馆");
    auto w = openMarch();
    auto *print = w->findChild<QToolButton *>(QStringLiteral("btnPrint"));
    auto *preview = w->findChild<QToolButton *>(QStringLiteral("btnPreview"));
    ASSERT_TRUE(print->isEnabled() && preview->isEnabled());

    // With no printer installed, F8 (print) only shows the message. The F9 preview below runs
    // without any printer.
    ui.setPrinters({});
    ui.expectMessage(QStringLiteral("请先安装打印机！"));
    QTest::keyClick(w.get(), Qt::Key_F8);
    ui.verify();

    QString previewed;
    int pages = 0;
    ui.expectPreview([&](const UiPlatform::PrintJob &job) {
        EXPECT_TRUE(job.landscape);
        previewed = render(job, QStringLiteral("preview.pdf"), &pages);
    });
    QTest::keyClick(w.get(), Qt::Key_F9);
    ui.verify();
    const QString page = pdfText(previewed);
    EXPECT_TRUE(page.contains(QStringLiteral("桃源宾馆未来房态"))) << page.toStdString();
    // Thirty day columns from 2 March end on 31 March, and the printed range states both ends.
    EXPECT_TRUE(page.contains(QStringLiteral("日期：2026-03-02 至 2026-03-31")));
    EXPECT_TRUE(page.contains(QStringLiteral("3/2")));
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("3/2 +3 +4 .* 30 +31\n"))));
    EXPECT_TRUE(page.contains(QStringLiteral("空房")));
    EXPECT_TRUE(page.contains(QStringLiteral("占用率%")));
    EXPECT_TRUE(page.contains(QStringLiteral("图例：")));
    EXPECT_TRUE(page.contains(QStringLiteral("维修")));
    EXPECT_TRUE(page.contains(QStringLiteral("制表人：张丽")));
    // All the rooms plus the summary rows overflow one landscape page, so the summary rows follow
    // the last rooms onto page 2.
    ASSERT_EQ(pages, 2) << "the summary rows follow the last rooms onto a second page";
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("第1页 +共2页"))));
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("第2页 +共2页"))));
    // The state colours must really reach the paper, found by counting exact-colour pixels on page
    // 1.
    EXPECT_GT(pixelsOf(previewed, TfrmFT::stateColor(QStringLiteral("预订"), 0).rgb()), 20);
    EXPECT_GT(pixelsOf(previewed, TfrmFT::stateColor(QStringLiteral("维修"), 1).rgb()), 20);

    // With one printer available, the button sends the same kind of job to the print hook.
    ui.setPrinters({QStringLiteral("前台打印机")});
    QString printed;
    ui.expectPrint([&](const UiPlatform::PrintJob &job) {
        printed = render(job, QStringLiteral("print.pdf"));
    });
    print->click();
    ui.verify();
    EXPECT_TRUE(pdfText(printed).contains(QStringLiteral("占用率%")));
}

TEST_F(RoomView, ExportsThePrintoutAsPdfAndTheViewAsAWorkbook)
{
    auto w = openMarch();
    // The save dialog answers with a path that has no extension, and the export appends ".pdf".
    const QString pdf = QDir(work.path()).filePath(QStringLiteral("房态"));
    ui.expectSaveFile(pdf);
    ui.expectMessage(QStringLiteral("数据已输出至") + pdf + QStringLiteral(".pdf"));
    w->findChild<QToolButton *>(QStringLiteral("btnPdf"))->click();
    ui.verify();
    EXPECT_TRUE(pdfText(pdf + QStringLiteral(".pdf")).contains(QStringLiteral("占用率%")));
    // Exporting again to the same file asks about overwriting; the answer given here is no.
    ui.expectSaveFile(pdf);
    ui.expectQuestion(QStringLiteral("文件已存在"), false);
    w->exportPdf();
    ui.verify();

    // A chosen ".xls" name is written as ".xlsx", and the message names the ".xlsx" file.
    const QString book = QDir(work.path()).filePath(QStringLiteral("房态.xls"));
    ui.expectSaveFile(book);
    ui.expectMessage(QStringLiteral("数据已输出至") + book + QStringLiteral("x"));
    w->findChild<QToolButton *>(QStringLiteral("btnExcel"))->click();
    ui.verify();
    EXPECT_FALSE(QFile::exists(book)) << "never xlsx content under .xls";
    XlsxSheet sheet;
    ASSERT_TRUE(sheet.read(book + QStringLiteral("x")));
    const int rooms = int(w->plan().rooms().size());
    // The title is in row 1, the day and weekday headers in rows 3 and 4 (with the label cell
    // merged across both), and the rooms from row 5. Freezing at B5 keeps the label column and the
    // header rows in place.
    EXPECT_EQ(sheet.text("A1"), QStringLiteral("未来房态"));
    EXPECT_TRUE(sheet.merged.contains(QStringLiteral("A3:A4")));
    EXPECT_EQ(sheet.text("B3"), QStringLiteral("3/2"));
    EXPECT_EQ(sheet.text("B4"), QStringLiteral("一"));
    EXPECT_EQ(sheet.cell("B3").fill, QStringLiteral("E1F5FF"));
    EXPECT_EQ(sheet.frozenAt, QStringLiteral("B5"));
    EXPECT_EQ(sheet.text("A5"), QStringLiteral("101"));
    // Column E is 5 March, because column B is 2 March. A cell holds its full state name and state
    // colour, and a cell without a state has no fill.
    EXPECT_EQ(sheet.text("E5"), QStringLiteral("预订"));
    EXPECT_EQ(sheet.cell("E5").fill, QStringLiteral("96C8FF"));
    EXPECT_EQ(sheet.text("B6"), QStringLiteral("维修"));
    EXPECT_EQ(sheet.cell("B6").fill, QStringLiteral("C8C8C8"));
    EXPECT_TRUE(sheet.cell("C5").fill.isEmpty());
    // Room r sits on sheet row r + 5, so the free-room row is rooms + 5, the occupancy row is
    // rooms + 6, and the legend follows one blank row later.
    const QString freeRow = QString::number(rooms + 5);
    const QString occupancyRow = QString::number(rooms + 6);
    EXPECT_EQ(sheet.text("A" + freeRow), QStringLiteral("空房"));
    // Free rooms are stored as numbers, and occupancy as a fraction with a percent format, so one
    // booked room reads 1 / rooms.
    EXPECT_EQ(sheet.cell("E" + freeRow).type, QStringLiteral("n"));
    EXPECT_EQ(sheet.text("E" + freeRow), QString::number(rooms - 1));
    EXPECT_EQ(sheet.cell("E" + occupancyRow).format, QStringLiteral("0%"));
    EXPECT_DOUBLE_EQ(sheet.text("E" + occupancyRow).toDouble(), 1.0 / rooms);
    const QString legendRow = QString::number(rooms + 8);
    EXPECT_EQ(sheet.text("A" + legendRow), QStringLiteral("图例："));
    EXPECT_EQ(sheet.cell("B" + legendRow).fill, QStringLiteral("96C8FF"));
    EXPECT_EQ(sheet.page.orientation, QStringLiteral("landscape"));
    // Rows 3 and 4 repeat as title rows on every printed sheet page.
    EXPECT_EQ(sheet.page.titleRows, QStringLiteral("$3:$4"));
}

TEST_F(RoomView, TheDemoHotelShowsItsStaysAndBookingsFromToday)
{
    // With no date given, the window starts today and runs the demo hotel's own statement, which
    // must run without error.
    auto w = open();
    EXPECT_EQ(w->startDate(), Clock::today());
    EXPECT_TRUE(w->plan().error().isEmpty()) << w->plan().error().toStdString();
    EXPECT_TRUE(w->plan().states().contains(QStringLiteral("预订")));
    EXPECT_TRUE(w->plan().states().contains(QStringLiteral("在住")));
    bool guests = false;
    // Looks only at the first day column of each room for a guest name.
    for (int r = 0; r < w->plan().rooms().size(); ++r)
        guests = guests || !w->plan().guest(r, 0).isEmpty();
    EXPECT_TRUE(guests) << "the demo's statement names the guests";
    w->showNormal();
    w->resize(1000, 700);
    saveShot(*w, QStringLiteral("room-states"));
    // Escape closes the window.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

}  // namespace
}  // namespace tavi::test

/*
 * Tests PrintPreviewWindow against CountingPrintout, a PagedPrintout that reports a fixed page
 * count from layOut and records each page index painted. The tests can then count the layouts and
 * paints a preview causes. One test moves through a ten-thousand-page preview and checks that only
 * a few pages near the view are painted. The other checks that the print and PDF actions call the
 * job's own callbacks, or the UiPlatform when the job has none.
 */
#include "services/PagedPrintout.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUiPlatform.h"
#include "ui/PrintPreviewPages.h"
#include "ui/PrintPreviewWindow.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <set>

using namespace tavi;
using tavi::test::ScriptedUiPlatform;

namespace {

// A printout of many pages that records which pages were painted.
class CountingPrintout : public PagedPrintout
{
public:
    explicit CountingPrintout(int pages) : m_pages(pages) {}
    // Keeps the margins it was given and counts the calls; the page count comes from the
    // constructor.
    int layOut(const QPageLayout &paper) override
    {
        paperMargins = paper.margins(QPageLayout::Millimeter);
        ++layouts;
        return m_pages;
    }
    // paintPage is const, so the records it keeps are mutable; it draws the one-based page number.
    void paintPage(QPainter &painter, int index) const override
    {
        painted.insert(index);
        ++paints;
        painter.drawText(QPointF(10, 20), QString::number(index + 1));
    }
    // The test expects these 15 mm on every side of the paper the printout is laid out on.
    double marginMillimetres() const override { return 15; }

    mutable std::set<int> painted;
    mutable int paints = 0;
    int layouts = 0;
    QMarginsF paperMargins;

private:
    int m_pages;
};

QPageLayout a4(QPageLayout::Orientation orientation = QPageLayout::Portrait)
{
    // Zero margins, so any margin the printout receives must come from its own marginMillimetres.
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF());
}

// A preview of ten thousand pages lays them out once and paints only those in view, wherever
// the user goes; the count and the page field follow.
TEST(PrintPreview, PaintsOnlyThePagesInViewOfAThousandsPagePrintout)
{
    auto printout = std::make_shared<CountingPrintout>(10000);
    UiPlatform::PrintJob job;
    job.title = QStringLiteral("营业明细");
    job.pages = printout;
    PrintPreviewWindow window(job, a4());
    window.resize(900, 700);
    window.show();
    // grab paints the window at once, so the painted set is filled before it is checked.
    window.grab();
    EXPECT_EQ(printout->layouts, 1);
    EXPECT_EQ(printout->paperMargins, QMarginsF(15, 15, 15, 15)) << "the printout's own margins";
    EXPECT_EQ(window.pages()->pageCount(), 10000);
    // The page field reads "page 1 of 10000" in Chinese.
    EXPECT_EQ(window.pageText(), QStringLiteral("第1页 共10000页"));
    ASSERT_FALSE(printout->painted.empty());
    EXPECT_EQ(*printout->painted.begin(), 0);
    EXPECT_LE(printout->painted.size(), 3u) << "fitted to the width, about one page shows";

    printout->painted.clear();
    window.pages()->showPage(9999);
    window.grab();
    EXPECT_EQ(window.pageText(), QStringLiteral("第10000页 共10000页"));
    EXPECT_TRUE(printout->painted.count(9999));
    EXPECT_LE(printout->painted.size(), 3u);

    printout->painted.clear();
    // Switching to a whole-page fit and jumping to page 4999 must still paint only the pages in
    // view, without a second layOut.
    window.pages()->setFit(PrintPreviewPages::Fit::Page);
    window.pages()->showPage(4999);
    window.grab();
    EXPECT_EQ(window.pages()->currentPage(), 4999);
    EXPECT_TRUE(printout->painted.count(4999));
    EXPECT_LE(printout->painted.size(), 3u);
    EXPECT_EQ(printout->layouts, 1) << "zooming and moving lay nothing out again";
}

// 打印 in the preview does what the window's own print does; 导出PDF shows only when offered.
TEST(PrintPreview, PrintAndPdfGoBackToTheWindow)
{
    ScriptedUiPlatform ui;
    UiPlatform::PrintJob job;
    job.title = QStringLiteral("账单");
    job.pages = std::make_shared<CountingPrintout>(3);
    int printed = 0;
    // With printOut set, the print action calls it instead of the platform.
    job.printOut = [&] { ++printed; };
    {
        PrintPreviewWindow window(job, a4(QPageLayout::Landscape));
        // The PDF action stays hidden while the job has no exportPdf.
        EXPECT_FALSE(window.pdfAction()->isVisible());
        window.printAction()->trigger();
        EXPECT_EQ(printed, 1);
    }
    int exported = 0;
    job.exportPdf = [&] { ++exported; };
    // Without printOut, printing goes to the platform, which must receive the job with its title.
    job.printOut = nullptr;
    PrintPreviewWindow window(job, a4());
    window.show();
    EXPECT_TRUE(window.pdfAction()->isVisible());
    window.pdfAction()->trigger();
    EXPECT_EQ(exported, 1);
    ui.expectPrint(
        [](const UiPlatform::PrintJob &sent) { EXPECT_EQ(sent.title, QStringLiteral("账单")); });
    window.printAction()->trigger();
    // Fails if the scripted print call was not made.
    ui.verify();
}

}  // namespace

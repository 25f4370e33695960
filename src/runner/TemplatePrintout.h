#pragma once

#include "services/PagedPrintout.h"

#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <memory>

class QPrinter;
class QTextDocument;

namespace tavi {

/// A template report's page printed as `QTextDocument::print` prints it on a PDF printer of high
/// resolution: the printer's margins (2 mm when it has none) and a frame of 2 cm inside them, a
/// page number at the bottom right; laid out once on a copy of the page and painted a page at a
/// time. Its own margins are none: the paper it is laid out on is the whole sheet.
class TemplatePrintout : public PagedPrintout
{
public:
    /// `page` must outlive the printout; it is copied when laid out. The page is laid out at
    /// the screen's resolution before it is scaled to the paper, as printing does; read on the
    /// window's thread.
    explicit TemplatePrintout(const QTextDocument &page);
    /// The same, at a resolution given: a printout laid out beside the window's thread takes
    /// the screen's from it.
    TemplatePrintout(const QTextDocument &page, QPointF sourceDpi);
    /// The screen's resolution, rounded as printing rounds it; on the window's thread only.
    static QPointF screenDpi();
    ~TemplatePrintout() override;

    /// The printer's page layout; its margins are kept on the paper laid out as the printer
    /// keeps them (A4 without margins until set).
    void setPrinterLayout(const QPageLayout &printer);
    const QPageLayout &printerLayout() const { return m_printer; }
    /// Lays a copy of the page out on `paper` with the printer's margins; a copy laid out for
    /// the same already is kept.
    int layOut(const QPageLayout &paper) override;
    void paintPage(QPainter &painter, int index) const override;
    double marginMillimetres() const override { return 0; }
    int pageCount() const;
    /// Prints the pages on `printer` (those of its page ranges when it has some) as they are
    /// laid out, without the mark; a printer of another page layout gets pages laid out for it.
    /// Returns how many were printed.
    int print(QPrinter &printer) const;
    /// Sets `printer`'s margins as printing does (2 mm when it has none); returns a printout
    /// laid out for it when its page layout is not the one this was laid out for, else null.
    std::unique_ptr<TemplatePrintout> forPrinter(QPrinter &printer) const;
    /// The pages printed on `printer`, from 0: all, or those of its page ranges.
    QList<int> pagesFor(const QPrinter &printer) const;
    /// Paints page `index` as printed, without the mark, with a painter opened on `printer`.
    void printPage(QPainter &painter, const QPrinter &printer, int index) const;

    /// Marks the characters from `start` to `end` of the page on the pages painted (a find's
    /// match on the screen); an empty range marks nothing.
    void setMark(int start, int end);
    /// The page (1 = first) a position of the page falls on; 0 before a layout or outside it.
    int pageOf(int position) const;
    /// How far below the top edge of its paper the line of a position is, in 1/96 inch.
    double depthOf(int position) const;

private:
    /// Where the line of a position is in the copy's layout, in the device's pixels; -1 when
    /// there is no such position.
    double topOf(int position) const;
    /// Paints page `index` with the painter's origin at the printer's margins, in the device's
    /// pixels.
    void paintBody(QPainter &painter, int index, bool marked) const;

    const QTextDocument &m_page;
    QPointF m_sourceDpi;
    QPageLayout m_printer;
    /// The paint device the copy is laid out for; it prints nothing.
    std::unique_ptr<QPrinter> m_device;
    std::unique_ptr<QTextDocument> m_copy;
    /// The page layout the copy was laid out for.
    QPageLayout m_laidOutFor;
    /// One page inside the printer's margins, in the device's pixels.
    QRectF m_body;
    /// Where the page number ends on its base line, within a page.
    QPointF m_numberAt;
    /// From the paper's corner to the printer's margins, in the device's pixels.
    QPointF m_inside;
    int m_markStart = 0;
    int m_markEnd = 0;
};

}  // namespace tavi

#pragma once

#include <QAbstractScrollArea>
#include <QPageLayout>

namespace tavi {

class PagedPrintout;

/// The pages of a printout one under the other, painted when they come into view: nothing of
/// a page is kept once it has been painted, so a preview of thousands of pages holds no more
/// than one of a few.
class PrintPreviewPages : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class Fit
    {
        None,
        Width,
        Page
    };

    explicit PrintPreviewPages(QWidget *parent = nullptr);

    /// Lays `printout` out on `paper` and shows its first page; the printout must outlive the
    /// view or be replaced first.
    void setPrintout(PagedPrintout *printout, const QPageLayout &paper);
    int pageCount() const { return m_pages; }
    /// The page (from 0) that fills the most of the top of the view.
    int currentPage() const;
    /// Scrolls page `index` to the top of the view.
    void showPage(int index);
    /// Screen pixels per 1/96 inch of paper.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    /// Keeps the zoom fitted to the view's width or to a whole page as the view resizes.
    void setFit(Fit fit);
    Fit fit() const { return m_fit; }

Q_SIGNALS:
    void currentPageChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF paperSize() const;
    double pageStride() const;
    void applyFit();
    void updateScrollBars();

    PagedPrintout *m_printout = nullptr;
    QPageLayout m_paper;
    int m_pages = 0;
    double m_zoom = 1;
    Fit m_fit = Fit::Width;
    int m_reportedPage = -1;
};

}  // namespace tavi

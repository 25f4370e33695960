/*
 * Builds a dialog with a tool bar above a PrintPreviewPages view that shows the job's laid-out
 * pages. The bar's actions drive the view's fit, zoom and page scrolling. The page spin box and
 * the view keep each other in step, the spin box counting from 1 and the view from 0. Printing and
 * PDF export go to the job's own callbacks when it has them, and printing otherwise falls back to
 * UiPlatform::print with the job.
 */
#include "PrintPreviewWindow.h"

#include "PrintPreviewPages.h"
#include "ToolIcons.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace tavi {

namespace {

// The two overloads let the add lambda take either a ready icon or a style's standard pixmap.
QIcon iconOf(const QIcon &icon)
{
    return icon;
}

QIcon iconOf(QStyle::StandardPixmap pixmap)
{
    return QApplication::style()->standardIcon(pixmap);
}

}  // namespace

PrintPreviewWindow::PrintPreviewWindow(UiPlatform::PrintJob job, const QPageLayout &paper,
                                       QWidget *parent)
    : QDialog(parent), m_job(std::move(job))
{
    setWindowTitle(m_job.title.isEmpty() ? QStringLiteral("预览") : m_job.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(900, 700);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Generic lambda: icon is resolved by iconOf, and slot is anything connect accepts, a lambda
    // or a QDialog member such as reject.
    const auto add = [&](const QString &text, const auto &icon, auto slot) {
        QAction *action = bar->addAction(iconOf(icon), text);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_print = add(QStringLiteral("打印"), ToolIcons::print(), [this] {
        if (m_job.printOut)
            m_job.printOut();
        else
            UiPlatform::instance().print(this, m_job);
    });
    m_pdf = add(QStringLiteral("导出PDF"), ToolIcons::pdf(), [this] {
        if (m_job.exportPdf)
            m_job.exportPdf();
    });
    // Hidden rather than left out, so pdfAction still returns an action when the job cannot
    // export.
    m_pdf->setVisible(bool(m_job.exportPdf));
    bar->addSeparator();
    add(QStringLiteral("适合宽度"), QStyle::SP_ToolBarHorizontalExtensionButton,
        [this] { m_pages->setFit(PrintPreviewPages::Fit::Width); });
    add(QStringLiteral("整页"), QStyle::SP_FileDialogDetailedView,
        [this] { m_pages->setFit(PrintPreviewPages::Fit::Page); });
    add(QStringLiteral("放大"), QStyle::SP_ArrowUp,
        [this] { m_pages->setZoom(m_pages->zoom() * 1.25); });
    add(QStringLiteral("缩小"), QStyle::SP_ArrowDown,
        [this] { m_pages->setZoom(m_pages->zoom() / 1.25); });
    bar->addSeparator();
    add(QStringLiteral("首页"), QStyle::SP_MediaSkipBackward, [this] { m_pages->showPage(0); });
    // showPage clamps its index, so stepping before the first page or past the last leaves the
    // view where it is.
    add(QStringLiteral("上一页"), QStyle::SP_MediaSeekBackward,
        [this] { m_pages->showPage(m_pages->currentPage() - 1); });
    m_page = new QSpinBox(bar);
    m_page->setPrefix(QStringLiteral("第"));
    m_page->setSuffix(QStringLiteral("页"));
    m_page->setAccessibleName(QStringLiteral("页码"));
    bar->addWidget(m_page);
    m_count = new QLabel(bar);
    m_count->setContentsMargins(6, 0, 6, 0);
    bar->addWidget(m_count);
    add(QStringLiteral("下一页"), QStyle::SP_MediaSeekForward,
        [this] { m_pages->showPage(m_pages->currentPage() + 1); });
    add(QStringLiteral("末页"), QStyle::SP_MediaSkipForward,
        [this] { m_pages->showPage(m_pages->pageCount() - 1); });
    bar->addSeparator();
    add(QStringLiteral("关闭"), QStyle::SP_DialogCloseButton, &QDialog::reject);

    // Created after the lambdas that use m_pages; they run only when triggered, by which time the
    // view exists.
    m_pages = new PrintPreviewPages(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_pages, 1);

    connect(m_pages, &PrintPreviewPages::currentPageChanged, this,
            &PrintPreviewWindow::pageChanged);
    // Scrolling the view here makes it report the page back; pageChanged blocks the spin box, so
    // that echo scrolls nothing.
    connect(m_page, &QSpinBox::valueChanged, this,
            [this](int number) { m_pages->showPage(number - 1); });
    m_pages->setPrintout(m_job.pages.get(), paper);
    // An empty printout still gets the range 1 to 1, so the spin box shows 第1页 while the label
    // says 共0页.
    m_page->setRange(1, std::max(1, m_pages->pageCount()));
    m_count->setText(QStringLiteral("共%1页").arg(m_pages->pageCount()));
    // The view reports a page only when it scrolls, and showing page 0 from the top may not
    // scroll.
    pageChanged(0);
}

void PrintPreviewWindow::pageChanged(int index)
{
    // Without the block, valueChanged would call showPage and snap the view to the top of the page
    // while the user scrolls.
    const QSignalBlocker block(m_page);
    m_page->setValue(index + 1);
}

QString PrintPreviewWindow::pageText() const
{
    // Example: page 3 of 12 gives "第3页 共12页".
    return m_page->prefix() + QString::number(m_page->value()) + m_page->suffix() + u' ' +
           m_count->text();
}

}  // namespace tavi

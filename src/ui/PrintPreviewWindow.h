#pragma once

#include "services/UiPlatform.h"

#include <QDialog>

class QAction;
class QPageLayout;
class QLabel;
class QSpinBox;

namespace tavi {

class PrintPreviewPages;

/// The preview of a printout laid out page by page: pages are painted as they come into view,
/// with zoom, page navigation, 打印 and 导出PDF.
class PrintPreviewWindow : public QDialog
{
    Q_OBJECT

public:
    /// Shows `job.pages` on `paper`; `job` must carry them.
    PrintPreviewWindow(UiPlatform::PrintJob job, const QPageLayout &paper,
                       QWidget *parent = nullptr);

    PrintPreviewPages *pages() const { return m_pages; }
    /// "第N页" and "共M页" as the bar shows them.
    QString pageText() const;
    QAction *printAction() const { return m_print; }
    QAction *pdfAction() const { return m_pdf; }

private:
    void pageChanged(int index);

    UiPlatform::PrintJob m_job;
    PrintPreviewPages *m_pages = nullptr;
    QSpinBox *m_page = nullptr;
    QLabel *m_count = nullptr;
    QAction *m_print = nullptr;
    QAction *m_pdf = nullptr;
};

}  // namespace tavi

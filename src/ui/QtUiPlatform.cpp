/*
 * Implements UiPlatform with Qt widgets: message boxes, file dialogs, printers and previews. Each
 * dialog is parented to the given owner, or to the active window when none is given. Message boxes
 * share configureBox, which sets Chinese button texts and widens the box so its caption fits, and
 * a box without a caption takes the title of the nearest enclosing TfrmBase. Printing opens a
 * printer, asks through QPrintDialog when the job wants it, and lets the job paint. A preview
 * shows the job's laid-out pages in a PrintPreviewWindow when it carries them, else Qt's preview
 * dialog, which repaints through the job.
 */
#include "QtUiPlatform.h"

#include "BaseFrm.h"
#include "PrintPreviewWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>

namespace tavi {

namespace {

QWidget *ownerOrActive(QWidget *owner)
{
    // The active window can be null as well, and the dialog then opens without a parent.
    return owner ? owner : QApplication::activeWindow();
}

}  // namespace

int QtUiPlatform::captionWidth(const QString &caption)
{
    // Window managers draw titles in a bold font of their own, beside an icon and three buttons;
    // a box as narrow as its text would show "报… 心".
    QFont title = QApplication::font();
    title.setBold(true);
    const int text = QFontMetrics(title).horizontalAdvance(caption);
    // Example: a caption 100 pixels wide asks for 100 + 25 + 150 = 275 pixels, the quarter for the
    // title bar's own bolder font and the 150 for the icon and buttons.
    return text + text / 4 + 150;
}

QString QtUiPlatform::boxCaption(QWidget *owner, const QString &caption)
{
    if (!caption.isEmpty())
        return caption;
    // A find dialog or a panel inside a report window speaks for that window's report.
    for (QWidget *w = ownerOrActive(owner); w; w = w->parentWidget()) {
        if (qobject_cast<TfrmBase *>(w) && !w->windowTitle().isEmpty())
            return w->windowTitle();
    }
    return QStringLiteral("报表中心");
}

void QtUiPlatform::configureBox(QMessageBox &box, Icon icon, const QString &caption,
                                const QString &text)
{
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    // Only questions get Yes and No, with Yes as the default; every other icon gets a single OK.
    if (icon == Icon::Question) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // setStandardButtons has just created these buttons, so button() finds them here.
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    }
    // The box sizes itself from its layout when shown: a spacer as wide as the caption needs
    // keeps the title whole.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        // The spacer takes a new row across all columns, so it widens the box without moving any
        // existing item.
        grid->addItem(
            new QSpacerItem(captionWidth(caption), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
}

void QtUiPlatform::message(QWidget *owner, Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(ownerOrActive(owner));
    configureBox(box, icon, boxCaption(owner, caption), text);
    box.exec();
}

UiPlatform::OpenChoice QtUiPlatform::offerToOpen(QWidget *owner, const QString &caption,
                                                 const QString &text)
{
    QMessageBox box(ownerOrActive(owner));
    configureBox(box, Icon::Information, boxCaption(owner, caption), text);
    QPushButton *file = box.addButton(QStringLiteral("打开文件"), QMessageBox::ActionRole);
    QPushButton *folder = box.addButton(QStringLiteral("打开文件夹"), QMessageBox::ActionRole);
    box.exec();
    // Closing the box or pressing OK clicks neither added button and yields None.
    if (box.clickedButton() == file)
        return OpenChoice::File;
    if (box.clickedButton() == folder)
        return OpenChoice::Folder;
    return OpenChoice::None;
}

bool QtUiPlatform::openPath(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtUiPlatform::question(QWidget *owner, const QString &caption, const QString &text)
{
    QMessageBox box(ownerOrActive(owner));
    configureBox(box, Icon::Question, boxCaption(owner, caption), text);
    // Anything but Yes, closing the box included, gives false.
    return box.exec() == QMessageBox::Yes;
}

QString QtUiPlatform::openFileName(QWidget *owner, const QString &caption, const QString &dir,
                                   const QString &filter)
{
    return QFileDialog::getOpenFileName(ownerOrActive(owner), caption, dir, filter);
}

QString QtUiPlatform::saveFileName(QWidget *owner, const QString &caption, const QString &dir,
                                   const QString &filter)
{
    // The caller asks about an existing file, once and in Chinese, for the name it will write.
    return QFileDialog::getSaveFileName(ownerOrActive(owner), caption, dir, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QStringList QtUiPlatform::printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

bool QtUiPlatform::print(QWidget *owner, const PrintJob &job)
{
    const PrinterHandle printer = openPrinter(owner, job);
    if (!printer)
        return false;
    // Success is judged only by the printer's state once the job has painted.
    job.paint(*printer);
    return printer->printerState() != QPrinter::Error;
}

UiPlatform::PrinterHandle QtUiPlatform::openPrinter(QWidget *owner, const PrintJob &job)
{
    // An invalid printer, or a dialog the user cancels, gives an empty handle, and print then
    // stops without painting.
    PrinterHandle printer(new QPrinter(QPrinter::HighResolution), [](QPrinter *p) { delete p; });
    if (!printer->isValid())
        return {nullptr, nullptr};
    printer->setDocName(job.title);
    // Set before the dialog, so the dialog opens with the job's orientation and the user can still
    // change it.
    printer->setPageOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (job.askPrinter) {
        QPrintDialog dialog(printer.get(), ownerOrActive(owner));
        if (dialog.exec() != QDialog::Accepted)
            return {nullptr, nullptr};
    }
    return printer;
}

void QtUiPlatform::preview(QWidget *owner, const PrintJob &job)
{
    if (job.pages) {
        // The default printer's paper, as printing from the preview would use it.
        QPrinter printer;
        QPageLayout paper = printer.pageLayout();
        // The orientation follows the job rather than the printer's default.
        paper.setOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        // The window keeps its own copy of the job, and exec blocks until it closes, so the window
        // can live on the stack.
        PrintPreviewWindow window(job, paper, ownerOrActive(owner));
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
        window.exec();
        return;
    }
    // Without laid-out pages, Qt's own preview asks the job to paint on every refresh; capturing
    // job by reference holds because exec returns before this function does.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(job.title);
    printer.setPageOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintPreviewDialog dialog(&printer, ownerOrActive(owner));
    dialog.setWindowTitle(job.title.isEmpty() ? QStringLiteral("预览") : job.title);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&job](QPrinter *p) { job.paint(*p); });
    dialog.exec();
}

int QtUiPlatform::execModal(QDialog &dialog)
{
    return dialog.exec();
}

}  // namespace tavi

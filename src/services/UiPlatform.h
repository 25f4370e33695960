#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QDialog;
class QPrinter;
class QWidget;

namespace tavi {

class PagedPrintout;

/// Everything that needs a person at a screen: message boxes, file dialogs, the printers and
/// modal showing. Production installs the Qt implementation; tests install a scripted one;
/// without either, messages go to standard error and every question is answered "no".
class UiPlatform
{
public:
    enum class Icon
    {
        None,
        Information,
        Warning,
        Question,
        Error
    };

    /// What the user chose in a message offering to open a written file.
    enum class OpenChoice
    {
        None,
        File,
        Folder
    };

    /// A printout: `paint` lays its pages out on the printer it is given, set up already with
    /// the orientation.
    struct PrintJob
    {
        QString title;
        bool landscape = false;
        /// Asks for the printer and the pages first (print only).
        bool askPrinter = false;
        std::function<void(QPrinter &)> paint;
        /// The same pages painted one at a time: a preview given them paints only the pages it
        /// shows, whatever their number.
        std::shared_ptr<PagedPrintout> pages = {};
        /// What "打印" in the preview does, when set (else it prints `paint`).
        std::function<void()> printOut = {};
        /// "导出PDF" offered in the preview, when set.
        std::function<void()> exportPdf = {};
    };

    /// A printer with the means to delete it, so code without the printing module can hold one.
    using PrinterHandle = std::unique_ptr<QPrinter, void (*)(QPrinter *)>;

    virtual ~UiPlatform() = default;

    /// Shows a message with an OK button.
    virtual void message(QWidget *owner, Icon icon, const QString &caption,
                         const QString &text) = 0;
    /// Tells that a file was written, with buttons to open the file or the folder holding it
    /// besides OK; returns the choice.
    virtual OpenChoice offerToOpen(QWidget *owner, const QString &caption, const QString &text) = 0;
    /// Opens a file or folder with the program the desktop has for it; false when none did.
    virtual bool openPath(const QString &path) = 0;
    /// Asks a yes/no question; true for yes.
    virtual bool question(QWidget *owner, const QString &caption, const QString &text) = 0;
    /// File name chosen to open, empty when cancelled.
    virtual QString openFileName(QWidget *owner, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    /// File name chosen to save to, empty when cancelled. It never asks about an existing file:
    /// the caller asks for the name it will write.
    virtual QString saveFileName(QWidget *owner, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    /// Names of the installed printers.
    virtual QStringList printerNames() = 0;
    /// Prints on the current printer, at once unless the job asks for the print dialog; false
    /// when nothing was printed.
    virtual bool print(QWidget *owner, const PrintJob &job) = 0;
    /// The current printer, set up with the job's title and orientation (after the print dialog
    /// when the job asks), for a caller that paints the printout a page at a time; null when
    /// there is none or the user declined. The printout is sent when the printer goes.
    virtual PrinterHandle openPrinter(QWidget *owner, const PrintJob &job) = 0;
    /// Shows the preview window of a printout, from which the user may print or save a PDF.
    virtual void preview(QWidget *owner, const PrintJob &job) = 0;
    /// Shows a dialog modally and returns its result code.
    virtual int execModal(QDialog &dialog) = 0;

    /// The process-wide instance.
    static UiPlatform &instance();
    /// Installs an instance (not owned); nullptr restores the standard-error fallback.
    static void setInstance(UiPlatform *platform);
    /// True when an instance is installed (the fallback does not count).
    static bool isInstalled();
};

}  // namespace tavi

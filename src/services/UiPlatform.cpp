/*
 * Keeps the process-wide UiPlatform pointer and the console fallback used while none is installed.
 * instance() returns the installed object, or a static ConsoleUiPlatform that writes messages to
 * standard error and answers every question, dialog and print request negatively. setInstance
 * replaces the pointer without taking ownership, so an installed platform must outlive its use.
 */
#include "UiPlatform.h"

#include <cstdio>

namespace tavi {

namespace {

// The fallback for processes without a screen: nothing is ever confirmed.
class ConsoleUiPlatform : public UiPlatform
{
public:
    // The caption, when present, is joined to the text by ": "; the line is encoded in the local
    // 8-bit encoding.
    void message(QWidget *, Icon, const QString &caption, const QString &text) override
    {
        const QByteArray line =
            (caption.isEmpty() ? text : caption + QStringLiteral(": ") + text).toLocal8Bit();
        std::fprintf(stderr, "%s\n", line.constData());
    }
    // The message is printed, then no choice is reported, so nothing is opened.
    OpenChoice offerToOpen(QWidget *owner, const QString &caption, const QString &text) override
    {
        message(owner, Icon::Information, caption, text);
        return OpenChoice::None;
    }
    bool openPath(const QString &) override { return false; }
    bool question(QWidget *owner, const QString &caption, const QString &text) override
    {
        message(owner, Icon::Question, caption, text);
        return false;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return QString();
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return QString();
    }
    QStringList printerNames() override { return {}; }
    bool print(QWidget *, const PrintJob &) override { return false; }
    // A null printer paired with a null deleter.
    PrinterHandle openPrinter(QWidget *, const PrintJob &) override { return {nullptr, nullptr}; }
    void preview(QWidget *, const PrintJob &) override {}
    // Returns 0 without showing the dialog.
    int execModal(QDialog &) override { return 0; }
};

// A function-local static, so it is set up on first use whatever the order of static
// initialisation.
UiPlatform *&current()
{
    static UiPlatform *platform = nullptr;
    return platform;
}

}  // namespace

UiPlatform &UiPlatform::instance()
{
    static ConsoleUiPlatform console;
    UiPlatform *p = current();
    return p ? *p : console;
}

bool UiPlatform::isInstalled()
{
    return current() != nullptr;
}

void UiPlatform::setInstance(UiPlatform *platform)
{
    current() = platform;
}

}  // namespace tavi

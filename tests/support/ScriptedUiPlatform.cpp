/*
 * Scripts the user side of the UI platform for tests. The constructor installs the object as the
 * global UiPlatform instance, and the destructor verifies it and uninstalls it. Tests queue
 * expected prompts with the chained expect methods. Each overridden prompt call then takes the
 * front step through take, which fails the test on an unexpected kind or text, and the call
 * answers with the step's scripted value. Messages and questions are logged in m_shown and paths
 * to open in m_opened. Accepted printers write a PDF to a fresh temporary file.
 */
#include "ScriptedUiPlatform.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>

namespace tavi::test {

ScriptedUiPlatform::ScriptedUiPlatform()
{
    UiPlatform::setInstance(this);
}

ScriptedUiPlatform::~ScriptedUiPlatform()
{
    // Unmet expectations are reported before the instance is uninstalled, so a test that stops
    // early still fails for every prompt that never came.
    verify();
    UiPlatform::setInstance(nullptr);
}

ScriptedUiPlatform &ScriptedUiPlatform::expectMessage(const QString &part, Icon icon)
{
    // Step fields are in declaration order: kind, part, icon, answer, file, choice, modal script,
    // print script. Icon::None lets a message with any icon match.
    m_steps.push_back({Kind::Message, part, icon, false, {}, {}, {}, {}});
    return *this;
}

ScriptedUiPlatform &ScriptedUiPlatform::expectOfferToOpen(const QString &part, OpenChoice answer)
{
    Step step{Kind::OfferToOpen, part, Icon::Information, false, {}, answer, {}, {}};
    m_steps.push_back(std::move(step));
    return *this;
}

ScriptedUiPlatform &ScriptedUiPlatform::expectQuestion(const QString &part, bool answer)
{
    m_steps.push_back({Kind::Question, part, Icon::Question, answer, {}, {}, {}, {}});
    return *this;
}

ScriptedUiPlatform &ScriptedUiPlatform::expectOpenFile(const QString &answer)
{
    m_steps.push_back({Kind::OpenFile, {}, Icon::None, false, answer, {}, {}, {}});
    return *this;
}

ScriptedUiPlatform &ScriptedUiPlatform::expectSaveFile(const QString &answer)
{
    m_steps.push_back({Kind::SaveFile, {}, Icon::None, false, answer, {}, {}, {}});
    return *this;
}

ScriptedUiPlatform &ScriptedUiPlatform::expectPrint(std::function<void(const PrintJob &)> script)
{
    Step step{Kind::Print, {}, Icon::None, false, {}, {}, {}, {}};
    step.printScript = std::move(script);
    m_steps.push_back(std::move(step));
    return *this;
}

ScriptedUiPlatform &ScriptedUiPlatform::expectPrinter(bool accept)
{
    // answer holds whether the user accepts the printer dialog; false makes openPrinter return no
    // printer.
    m_steps.push_back({Kind::Printer, {}, Icon::None, accept, {}, {}, {}, {}});
    return *this;
}

ScriptedUiPlatform &ScriptedUiPlatform::expectPreview(std::function<void(const PrintJob &)> script)
{
    Step step{Kind::Preview, {}, Icon::None, false, {}, {}, {}, {}};
    step.printScript = std::move(script);
    m_steps.push_back(std::move(step));
    return *this;
}

ScriptedUiPlatform &ScriptedUiPlatform::expectModal(std::function<int(QDialog &)> script)
{
    m_steps.push_back({Kind::Modal, {}, Icon::None, false, {}, {}, std::move(script), {}});
    return *this;
}

// Each leftover step is reported once, and then the queue is emptied, so the destructor's own call
// adds no second report.
void ScriptedUiPlatform::verify()
{
    for (const Step &s : m_steps)
        ADD_FAILURE() << "expected " << kindName(s.kind).toStdString()
                      << " never came: " << s.part.toStdString();
    m_steps.clear();
}

QString ScriptedUiPlatform::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Message:
        return QStringLiteral("message");
    case Kind::OfferToOpen:
        return QStringLiteral("message offering to open a file");
    case Kind::Question:
        return QStringLiteral("question");
    case Kind::OpenFile:
        return QStringLiteral("open-file dialog");
    case Kind::SaveFile:
        return QStringLiteral("save-file dialog");
    case Kind::Print:
        return QStringLiteral("printout");
    case Kind::Printer:
        return QStringLiteral("printer");
    case Kind::Preview:
        return QStringLiteral("preview");
    case Kind::Modal:
        return QStringLiteral("modal dialog");
    }
    return QString();
}

// The front step is popped into *step whatever the outcome, so a mismatch consumes it and later
// prompts are matched against the steps after it. The match fails on an empty queue, a different
// kind, or text that does not contain the step's part. An empty part matches any text.
bool ScriptedUiPlatform::take(Kind kind, const QString &text, Step *step)
{
    if (m_steps.empty()) {
        ADD_FAILURE() << "unexpected " << kindName(kind).toStdString() << ": "
                      << text.toStdString();
        return false;
    }
    *step = m_steps.front();
    m_steps.pop_front();
    if (step->kind != kind) {
        ADD_FAILURE() << "expected " << kindName(step->kind).toStdString() << " \""
                      << step->part.toStdString() << "\" but got " << kindName(kind).toStdString()
                      << ": " << text.toStdString();
        return false;
    }
    if (!step->part.isEmpty() && !text.contains(step->part)) {
        ADD_FAILURE() << "expected " << kindName(kind).toStdString() << " containing \""
                      << step->part.toStdString() << "\" but got: " << text.toStdString();
        return false;
    }
    return true;
}

void ScriptedUiPlatform::message(QWidget *, Icon icon, const QString &caption, const QString &text)
{
    m_shown.push_back({icon, caption, text});
    Step step;
    // The message is recorded before matching, so shown() holds it even when the step fails. The
    // icon is checked only when the step named one.
    if (take(Kind::Message, text, &step) && step.icon != Icon::None && step.icon != icon)
        ADD_FAILURE() << "message \"" << text.toStdString() << "\" shown with another icon";
}

UiPlatform::OpenChoice ScriptedUiPlatform::offerToOpen(QWidget *, const QString &caption,
                                                       const QString &text)
{
    m_shown.push_back({Icon::Information, caption, text});
    Step step;
    // A failed match answers OpenChoice::None.
    return take(Kind::OfferToOpen, text, &step) ? step.choice : OpenChoice::None;
}

bool ScriptedUiPlatform::openPath(const QString &path)
{
    // Nothing is opened: the path is logged and success is reported.
    m_opened << path;
    return true;
}

bool ScriptedUiPlatform::question(QWidget *, const QString &caption, const QString &text)
{
    m_shown.push_back({Icon::Question, caption, text});
    Step step;
    // A failed match answers no.
    return take(Kind::Question, text, &step) && step.answer;
}

QString ScriptedUiPlatform::openFileName(QWidget *, const QString &caption, const QString &,
                                         const QString &)
{
    Step step;
    // The caption is the text matched here, but the step's part is empty, so any caption matches.
    return take(Kind::OpenFile, caption, &step) ? step.file : QString();
}

QString ScriptedUiPlatform::saveFileName(QWidget *, const QString &caption, const QString &dir,
                                         const QString &filter)
{
    // The filter and the proposed name are kept even when the step fails, for lastFilter and
    // lastProposal.
    m_lastFilter = filter;
    m_lastProposal = dir;
    Step step;
    return take(Kind::SaveFile, caption, &step) ? step.file : QString();
}

bool ScriptedUiPlatform::print(QWidget *, const PrintJob &job)
{
    Step step;
    // A failed match reports the job as not printed, and the script is not run.
    if (!take(Kind::Print, job.title, &step))
        return false;
    if (step.printScript)
        step.printScript(job);
    return true;
}

UiPlatform::PrinterHandle ScriptedUiPlatform::openPrinter(QWidget *, const PrintJob &job)
{
    Step step;
    // Cleared first, so a declined or unexpected printer leaves lastPrintout empty.
    m_lastPrintout.clear();
    if (!take(Kind::Printer, job.title, &step) || !step.answer)
        return {nullptr, nullptr};
    // The process id and a running counter keep names distinct across test processes and across
    // printers in one process, for example tavi-printout-4242-1.pdf. Any old file of that name is
    // removed before painting.
    m_lastPrintout = QDir::temp().filePath(QStringLiteral("tavi-printout-%1-%2.pdf")
                                               .arg(QCoreApplication::applicationPid())
                                               .arg(++m_printouts));
    QFile::remove(m_lastPrintout);
    // The handle owns the printer and deletes it through its deleter. A null pair tells the caller
    // there is no printer.
    PrinterHandle printer(new QPrinter(QPrinter::HighResolution), [](QPrinter *p) { delete p; });
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(m_lastPrintout);
    printer->setDocName(job.title);
    printer->setPageOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    return printer;
}

void ScriptedUiPlatform::preview(QWidget *, const PrintJob &job)
{
    Step step;
    if (take(Kind::Preview, job.title, &step) && step.printScript)
        step.printScript(job);
}

int ScriptedUiPlatform::execModal(QDialog &dialog)
{
    Step step;
    // Without a matching step or script the dialog is not run, and 0 is returned, the value of
    // QDialog::Rejected.
    if (!take(Kind::Modal, QStringLiteral("dialog"), &step) || !step.script)
        return 0;
    return step.script(dialog);
}

}  // namespace tavi::test

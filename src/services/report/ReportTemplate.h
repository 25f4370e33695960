#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>

class QUrl;

namespace tavi {

class ReportGridModel;
class TemplateRows;

/// A template report's page: a Mustache template over HTML, filled with the variables
/// "OfficeName", "FTJ" (the condition) and "username", the rows of the result (`{{#rows}}` …
/// `{{/rows}}`, each field by its name as the grid shows it and unformatted under `raw.`), the
/// column totals under `totals.` and the row count `count`. Values are HTML-escaped; the
/// template, written by the report's author, is taken as written.
///
/// A template and everything its page loads (images, style sheets) are regular files of the
/// host's "Report" folder, read within size bounds; a page is laid out only when its tables nest
/// and its length stay within bounds.
class ReportTemplate
{
public:
    struct Variables
    {
        QString officeName;
        QString condition;
        QString userName;
    };

    /// Larger template files are refused unread; a page's template is a few kilobytes.
    static constexpr qint64 kMaxTemplateBytes = qint64{1024} * 1024;
    /// Larger images and style sheets are not loaded.
    static constexpr qint64 kMaxResourceBytes = qint64{16} * 1024 * 1024;
    /// Tables nested deeper than this are not laid out: each level multiplies the layout's work.
    static constexpr int kMaxTableDepth = 8;
    /// Longer pages are not laid out: about ten thousand rows of a table, whose layout takes
    /// seconds already.
    static constexpr qsizetype kMaxPageChars = qsizetype{1024} * 1024;

    /// The templates' folder of a host folder (`SysInfo.AppPath`).
    static QString folder(const QString &appPath);
    /// Why a stored template name is no file name of the templates' folder (a path, "..", empty);
    /// empty when it is one.
    static QString nameError(const QString &name);
    /// The message for a template file that is not there.
    static QString missingMessage(const QString &path);
    /// Reads the template `name` of `folder` (UTF-8); false with the message for the user when
    /// the name is no file name there, the file is missing, not a regular file, or too large.
    static bool read(const QString &folder, const QString &name, QString *text, QString *error);
    /// Why the template `name` of `folder` may not be written; empty when it may (a new file, or
    /// a regular file there).
    static QString writeError(const QString &folder, const QString &name);
    /// Reads what a page of `folder` loads by `url`: a relative path or a file URL naming a
    /// regular file inside the folder, within `kMaxResourceBytes`; false with the reason
    /// otherwise. Other schemes are refused.
    static bool readResource(const QString &folder, const QUrl &url, QByteArray *bytes,
                             QString *error);
    /// Why a rendered page is not laid out (tables nested too deep, too long); empty when it is.
    static QString pageError(const QString &page);

    /// What is wrong with a template's markup, in Chinese with its line and column ("第3行第5列：
    /// 区段“明细”没有结束标记{{/明细}}"); empty when it renders.
    static QString syntaxError(const QString &templateText);
    /// The page of `templateText` over the grid's rows; empty with `error` set when the template
    /// cannot be read as Mustache or the page is refused by `pageError`.
    static QString render(const QString &templateText, const ReportGridModel &model,
                          const Variables &variables, QString *error = nullptr);
    /// The same page over rows copied from the grid, safe beside the window's thread; only the
    /// rows copied so far are filled in. When `stop` is set meanwhile it ends early with an
    /// empty page and no error.
    static QString render(const QString &templateText, const TemplateRows &rows,
                          const Variables &variables, QString *error = nullptr,
                          const std::atomic<bool> *stop = nullptr);
    /// The names a template can use: the variables, each field of the result, "_row",
    /// "raw.<field>" for each field and "totals.<field>" for each totalled column.
    static QStringList names(const ReportGridModel &model);
};

}  // namespace tavi

/*
 * Reads, checks and renders template reports. Template and resource names are confined to the
 * Report folder by canonical path and size before any read. A Mustache template is then filled
 * with the session variables, each copied row, the totals and the count, through a context that
 * resolves no partials. The finished page is refused when pageError finds it too long or nested
 * too deep. Engine syntax messages are turned into Chinese with a line and column computed from
 * the byte offset the engine reports.
 */
#include "ReportTemplate.h"

#include "ReportGridModel.h"
#include "TemplateRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <kainjow/mustache.hpp>

namespace tavi {

namespace {

using Data = kainjow::mustache::data;

// Values are data, never template text: a partial tag ({{>name}}) would read a value as a
// template, running the tags it holds, and a value that names itself would recurse without end.
class WithoutPartials : public kainjow::mustache::context<std::string>
{
public:
    using context::context;
    // Returning null for every name means a {{>name}} tag finds no template to run, whatever the
    // data holds.
    const Data *get_partial(const std::string &) const override { return nullptr; }
};

// The engine works on std::string, and toStdString gives the text as UTF-8 bytes.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

}  // namespace

QString ReportTemplate::folder(const QString &appPath)
{
    // For example "C:/App" gives "C:/App/Report".
    return QDir(appPath).filePath(QStringLiteral("Report"));
}

QString ReportTemplate::nameError(const QString &name)
{
    // Refusing blanks, both slash kinds, NUL, "." and ".." leaves only names that QDir::filePath
    // joins as one entry of the folder.
    const bool plain = !name.trimmed().isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
                       name != QLatin1String(".") && name != QLatin1String("..") &&
                       !name.contains(u'\0');
    if (plain)
        return QString();
    return QStringLiteral("报表模板文件名“") + name +
           QStringLiteral("”无效：模板只能是 Report 文件夹中的一个文件名，不能带路径。");
}

QString ReportTemplate::missingMessage(const QString &path)
{
    return QStringLiteral("报表模板文件") + QFileInfo(path).fileName() +
           QStringLiteral("不存在，请检查");
}

namespace {

// Why `path` is no regular file inside `folder` of at most `maxBytes`; empty when it is one. A
// link counts by what it points at, so it cannot lead out of the folder.
QString fileError(const QString &folder, const QString &path, qint64 maxBytes)
{
    const QFileInfo file(path);
    const QString name = file.fileName();
    const QString inside = QFileInfo(folder).canonicalFilePath();
    const QString real = file.canonicalFilePath();
    // canonicalFilePath is empty for a missing file, a missing folder or a link whose target is
    // missing, so each of these is reported as not there.
    if (real.isEmpty() || inside.isEmpty())
        return QStringLiteral("文件") + name + QStringLiteral("不存在");
    // The added '/' keeps a sibling such as "Report2" from passing the prefix test for "Report".
    if (!real.startsWith(inside + u'/'))
        return QStringLiteral("文件") + name + QStringLiteral("不在 Report 文件夹中");
    if (!QFileInfo(real).isFile())
        return QStringLiteral("文件") + name + QStringLiteral("不是普通文件");
    // The size is that of the resolved target; maxBytes >> 20 gives whole megabytes, 1 for
    // templates and 16 for resources.
    if (QFileInfo(real).size() > maxBytes)
        return QStringLiteral("文件") + name + QStringLiteral("大于 %1 MB").arg(maxBytes >> 20);
    return QString();
}

bool readBounded(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("文件") + QFileInfo(path).fileName() +
                 QStringLiteral("无法读取：") + file.errorString();
        return false;
    }
    // The file may have grown since it was looked at.
    *bytes = file.read(maxBytes + 1);
    // Reading one byte past the bound separates a file of exactly maxBytes, which is accepted,
    // from a larger one, without reading all of a large file.
    if (bytes->size() > maxBytes) {
        *error = QStringLiteral("文件") + QFileInfo(path).fileName() +
                 QStringLiteral("大于 %1 MB").arg(maxBytes >> 20);
        return false;
    }
    return true;
}

}  // namespace

bool ReportTemplate::read(const QString &folder, const QString &name, QString *text, QString *error)
{
    // A report without a template name lacks its file.
    *error = name.trimmed().isEmpty() ? missingMessage(name) : nameError(name);
    if (!error->isEmpty())
        return false;
    const QString path = QDir(folder).filePath(name);
    // Checked before fileError so that an absent template gets the missing-template message with
    // its file name.
    if (!QFileInfo::exists(path)) {
        *error = missingMessage(path);
        return false;
    }
    const QString problem = fileError(folder, path, kMaxTemplateBytes);
    QByteArray bytes;
    QString readProblem;
    // Short-circuiting means readBounded runs only after fileError finds nothing; the message
    // wraps whichever problem came first.
    if (!problem.isEmpty() || !readBounded(path, kMaxTemplateBytes, &bytes, &readProblem)) {
        *error = QStringLiteral("报表模板") + (problem.isEmpty() ? readProblem : problem) +
                 QStringLiteral("，不能使用。");
        return false;
    }
    *text = QString::fromUtf8(bytes);
    return true;
}

QString ReportTemplate::writeError(const QString &folder, const QString &name)
{
    QString error = nameError(name);
    const QString path = QDir(folder).filePath(name);
    // A link is written through to what it points at, which must be a template too.
    if (error.isEmpty() && (QFileInfo::exists(path) || QFileInfo(path).isSymLink())) {
        const QString problem = fileError(folder, path, kMaxTemplateBytes);
        if (!problem.isEmpty())
            error = QStringLiteral("报表模板") + problem + QStringLiteral("，不能保存。");
    }
    return error;
}

bool ReportTemplate::readResource(const QString &folder, const QUrl &url, QByteArray *bytes,
                                  QString *error)
{
    const QString shown = url.toString();
    QString path;
    // Only a relative URL whose path is non-empty and does not start with '/' is joined to the
    // folder, and a file URL gives its local path; every other URL leaves path empty and is
    // refused. Either kind still faces fileError, so "../x" fails the prefix test.
    if (url.isRelative() && !url.path().isEmpty() && !url.path().startsWith(u'/'))
        path = QDir(folder).filePath(url.path());
    else if (url.isLocalFile())
        path = url.toLocalFile();
    if (path.isEmpty()) {
        *error = shown + QStringLiteral("：只能显示 Report 文件夹中的文件");
        return false;
    }
    const QString problem = fileError(folder, path, kMaxResourceBytes);
    if (!problem.isEmpty()) {
        *error = shown + QStringLiteral("：") + problem;
        return false;
    }
    QString readProblem;
    if (!readBounded(path, kMaxResourceBytes, bytes, &readProblem)) {
        *error = shown + QStringLiteral("：") + readProblem;
        return false;
    }
    return true;
}

QString ReportTemplate::pageError(const QString &page)
{
    // The length is counted in UTF-16 units; kMaxPageChars >> 20 gives the 1 shown in the message.
    if (page.size() > kMaxPageChars)
        return QStringLiteral("报表页面太长（超过 %1 M 个字符），请缩小查询范围或简化模板。")
            .arg(kMaxPageChars >> 20);
    int depth = 0;
    for (qsizetype at = page.indexOf(u'<'); at >= 0; at = page.indexOf(u'<', at + 1)) {
        const bool closing = at + 1 < page.size() && page[at + 1] == u'/';
        // The six characters after "<" or "</" must begin with "table" and not continue with a
        // letter or digit: "<table>" and "</TABLE " count, while "<tables" and "<table1" do not.
        const QStringView tag = QStringView(page).mid(at + (closing ? 2 : 1), 6);
        if (!tag.startsWith(QLatin1String("table"), Qt::CaseInsensitive) ||
            (tag.size() == 6 && tag[5].isLetterOrNumber()))
            continue;
        // A stray closing tag never takes the depth below 0. For example, "<table><table></table>"
        // gives depths 1, 2, 1.
        depth = closing ? std::max(0, depth - 1) : depth + 1;
        // The page is refused as soon as an opening tag reaches depth 9.
        if (depth > kMaxTableDepth)
            return QStringLiteral("报表模板的表格嵌套超过了 %1 层，无法排版。").arg(kMaxTableDepth);
    }
    return QString();
}

QStringList ReportTemplate::names(const ReportGridModel &model)
{
    QStringList names{QStringLiteral("OfficeName"), QStringLiteral("FTJ"),
                      QStringLiteral("username"), QStringLiteral("count")};
    const db::Recordset *rs = model.recordset();
    // Without an open recordset, only the four page variables are offered.
    if (!rs || !rs->isOpen())
        return names;
    // Inside {{#rows}}: each field as the grid shows it, its row number and its stored value.
    const QStringList fields = rs->fieldNames();
    names += fields;
    names << QStringLiteral("_row");
    for (const QString &f : fields)
        names << QStringLiteral("raw.") + f;
    for (int c = 0; c < model.columnCount(); ++c) {
        const ReportColumn &column = model.column(c);
        // Totals are offered only for columns bound to a field that are not check columns and that
        // have a footer.
        if (!column.field.isEmpty() && !column.checkColumn &&
            column.footer != ReportColumn::Footer::None)
            names << QStringLiteral("totals.") + column.field;
    }
    return names;
}

namespace {

// The markup engine's own English message, with its byte offset, told as the author sees the
// text: the problem in Chinese at a line and a column.
QString chineseSyntaxError(const std::string &utf8Text, const std::string &message)
{
    // The engine's message is expected to end in " at <byte offset>"; any other message is shown
    // whole after a generic prefix.
    static const QRegularExpression shape(QStringLiteral(R"(^(.*) at (\d+)$)"));
    const QString english = QString::fromStdString(message);
    const QRegularExpressionMatch m = shape.match(english);
    if (!m.hasMatch())
        return QStringLiteral("模板语法错误：") + english;
    const size_t offset = std::min(size_t(m.captured(2).toULongLong()), utf8Text.size());
    const QString before = QString::fromUtf8(utf8Text.data(), qsizetype(offset));
    const qsizetype lineStart = before.lastIndexOf(QLatin1Char('\n')) + 1;
    const QString where = QStringLiteral("第%1行第%2列：")
                              .arg(before.count(QLatin1Char('\n')) + 1)
                              .arg(before.size() - lineStart + 1);
    static const QRegularExpression section(
        QStringLiteral(R"re(^(Unclosed|Unopened) section "(.*)"$)re"));
    // The section name fills both {{/name}} and {{#name}} in the message.
    const QRegularExpressionMatch s = section.match(m.captured(1));
    if (s.hasMatch())
        return where + (s.captured(1) == QLatin1String("Unclosed")
                            ? QStringLiteral("区段“%1”没有结束标记{{/%1}}")
                            : QStringLiteral("结束标记{{/%1}}前面没有开始标记{{#%1}}"))
                           .arg(s.captured(2));
    if (m.captured(1) == QLatin1String("Unclosed tag"))
        return where + QStringLiteral("标记没有用}}结束");
    if (m.captured(1) == QLatin1String("Invalid set delimiter tag"))
        return where + QStringLiteral("分隔符设置标记不正确");
    return where + QStringLiteral("模板语法错误（") + m.captured(1) + QStringLiteral("）");
}

}  // namespace

QString ReportTemplate::syntaxError(const QString &templateText)
{
    const std::string text = utf8(templateText);
    // The template is only parsed here, to test whether it is valid; nothing is rendered.
    kainjow::mustache::mustache page(text);
    return page.is_valid() ? QString() : chineseSyntaxError(text, page.error_message());
}

QString ReportTemplate::render(const QString &templateText, const ReportGridModel &model,
                               const Variables &variables, QString *error)
{
    TemplateRows rows(model);
    // Every row of the model is taken before rendering, so this page never comes out partial.
    rows.take(model, rows.rowCount());
    return render(templateText, rows, variables, error);
}

QString ReportTemplate::render(const QString &templateText, const TemplateRows &rows,
                               const Variables &variables, QString *error,
                               const std::atomic<bool> *stop)
{
    const std::string source = utf8(templateText);
    kainjow::mustache::mustache page(source);
    if (!page.is_valid()) {
        if (error)
            *error = chineseSyntaxError(source, page.error_message());
        return QString();
    }
    Data data;
    data.set("OfficeName", utf8(variables.officeName));
    data.set("FTJ", utf8(variables.condition));
    data.set("username", utf8(variables.userName));

    std::vector<std::string> fieldNames;
    for (const QString &f : rows.fields())
        fieldNames.push_back(utf8(f));
    std::vector<std::string> shownNames;
    for (const QString &f : rows.shownFields())
        shownNames.push_back(utf8(f));

    Data list{Data::type::list};
    // Only the rows taken so far are filled in.
    const int count = rows.taken();
    for (int r = 0; r < count; ++r) {
        // The flag is checked at rows 0, 256, 512 and so on. A stop returns empty text and leaves
        // error untouched.
        if (stop && (r & 255) == 0 && stop->load(std::memory_order_relaxed))
            return QString();
        Data row;
        Data raw;
        for (size_t f = 0; f < fieldNames.size(); ++f) {
            const std::string text = utf8(rows.stored(r, int(f)));
            raw.set(fieldNames[f], text);
            // Stored text goes in first under every field name. Shown text then overwrites it for
            // the grid's shown fields, while raw keeps the stored text of all fields.
            row.set(fieldNames[f], text);
        }
        for (size_t s = 0; s < shownNames.size(); ++s)
            row.set(shownNames[s], utf8(rows.shown(r, int(s))));
        row.set("raw", raw);
        row.set("_row", std::to_string(r + 1));
        // Inside a row, {{#rows}} would find the list again and repeat it for every row, level
        // upon level: the work grows as rows to the power of the nesting.
        if (!row.get("rows"))
            row.set("rows", Data(false));
        list.push_back(row);
    }
    data.set("rows", list);

    Data totals;
    for (const auto &[name, total] : rows.totals())
        totals.set(utf8(name), utf8(total));
    data.set("totals", totals);
    data.set("count", std::to_string(count));
    WithoutPartials context(&data);
    QString out = QString::fromStdString(page.render(context));
    // The render call cannot be interrupted part way, so a stop requested during it still discards
    // its output here.
    if (stop && stop->load())
        return QString();
    // pageError is applied last, so no page that is too long or too deeply nested is returned.
    const QString problem = pageError(out);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return QString();
    }
    return out;
}

}  // namespace tavi

/*
 * Implements the run subcommand, which runs one stored report without a window and writes its grid
 * or chart. It first checks the option combination and the chart spec. It then opens a session,
 * finds the report by title, applies --set values to its panel parameters, and builds, prepares
 * and runs a ReportRun into a Recordset. A ReportGridModel over those rows feeds ReportGrouping
 * and ReportChart. The format picks the writer: a picture, a workbook, a template page as HTML or
 * PDF, a grid PDF, CSV or a text table.
 */
#include "Commands.h"

#include "TextTable.h"
#include "entry/CallSession.h"
#include "entry/OptionParts.h"
#include "runner/TemplateDocument.h"
#include "services/Clock.h"
#include "services/Messages.h"
#include "services/Session.h"
#include "services/Tdm.h"
#include "services/report/ChartSpec.h"
#include "services/report/CommandLineValues.h"
#include "services/report/ReportChart.h"
#include "services/report/ReportExcelExport.h"
#include "services/report/ReportGridModel.h"
#include "services/report/ReportGrouping.h"
#include "services/report/ReportRun.h"
#include "services/report/ReportStore.h"
#include "services/report/ReportTemplate.h"
#include "services/report/ReportTextExport.h"
#include "ui/ChartPicture.h"
#include "ui/ChartPrintLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QSaveFile>
#include <QTextStream>
#include <optional>

namespace tavi::app {

namespace {

const char *const kUsage =
    "usage: tavireport run TITLE [--app-dir DIR] [--db-type N] [--set NAME=VALUE]... "
    "[--mode MODEARG | --option OPTION] [--user NAME] [--office NAME] [--format "
    "table|csv|xlsx|pdf|png|svg] [--group FIELD] [--chart KIND:CATEGORY:VALUE[,VALUE…]] "
    "[-o FILE]\n";

}  // namespace

int runRunCommand(const QStringList &args)
{
    QTextStream err(stderr);
    QString title, appDir, mode, preFilter, format = QStringLiteral("table"), output, user, office;
    QStringList sets;
    std::optional<QString> group;
    std::optional<QString> chartText;
    int dbType = 0;
    // Every option needs a following value; one without it falls to the last branch and prints the
    // usage. Only the first bare word becomes the title, and a second bare word is an error.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--app-dir") && hasValue) {
            appDir = args[++i];
        } else if (a == QLatin1String("--db-type") && hasValue) {
            bool ok = false;
            dbType = args[++i].toInt(&ok);
            if (!ok) {
                err << kUsage;
                return 2;
            }
        } else if (a == QLatin1String("--set") && hasValue) {
            // --set may repeat. Each NAME=VALUE is applied in order once the report's parameters
            // are known.
            sets << args[++i];
        } else if (a == QLatin1String("--mode") && hasValue) {
            mode = args[++i];
        } else if (a == QLatin1String("--option") && hasValue) {
            // The host's option text, split as a call splits it ("NONULTI:" + a pre-filter).
            const OptionParts parts = splitOption(args[++i]);
            // --mode and --option write the same mode, so the later one on the command line wins.
            // Only --option also sets the pre-filter.
            mode = parts.modeArg;
            preFilter = parts.preFilter;
        } else if (a == QLatin1String("--user") && hasValue) {
            user = args[++i];
        } else if (a == QLatin1String("--office") && hasValue) {
            office = args[++i];
        } else if (a == QLatin1String("--format") && hasValue) {
            format = args[++i];
        } else if (a == QLatin1String("--group") && hasValue) {
            group = args[++i];
        } else if (a == QLatin1String("--chart") && hasValue) {
            chartText = args[++i];
        } else if (a == QLatin1String("-o") && hasValue) {
            output = args[++i];
        } else if (!a.startsWith(QLatin1String("-")) && title.isEmpty()) {
            title = a;
        } else {
            err << kUsage;
            return 2;
        }
    }
    // png and svg hold only the chart. Every file format needs -o.
    const bool picture = format == QLatin1String("png") || format == QLatin1String("svg");
    const bool toFile = format == QLatin1String("xlsx") || format == QLatin1String("pdf") ||
                        format == QLatin1String("html") || picture;
    // Rejects a missing title, an unknown format, a file format without -o, png or svg without
    // --chart, and --chart with table, csv or html. For example, "--format csv --chart ..." ends
    // here with exit 2.
    if (title.isEmpty() ||
        (format != QLatin1String("table") && format != QLatin1String("csv") && !toFile) ||
        (toFile && output.isEmpty()) || (picture && !chartText) ||
        (chartText && !picture && format != QLatin1String("xlsx") &&
         format != QLatin1String("pdf"))) {
        err << kUsage;
        return 2;
    }
    ChartSpec chartSpec;
    if (chartText) {
        QString error;
        // Parsed before any session opens, so a bad chart spec fails without touching the
        // database.
        chartSpec = ChartSpec::parse(*chartText, &error);
        if (!chartSpec.isValid()) {
            err << "tavireport run: " << error << "\n";
            return 2;
        }
    }
    if (!appDir.isEmpty())
        useAppDir(appDir);

    // user and office go to the session and stay empty when not given.
    CallSession call(dbType, user, office);
    if (!call.open())
        return 1;
    const ReportStore store(session());
    QString readError;
    // readError tells a failed read apart from a report that does not exist, and it picks the
    // message below.
    const ReportDefinition def = store.findByTitle(title, &readError);
    if (!def.found) {
        MsgInfo(nullptr, readError.isEmpty() ? QStringLiteral("找不到报表相关配置！")
                                             : QStringLiteral("读取报表设置时出错：") + readError);
        return 1;
    }
    // Values start from the report's panel parameters. The first --set entry that set() refuses
    // ends the command with its message.
    CommandLineValues values(store.params(def.id, ReportStore::ParamSet::Panel));
    for (const QString &s : sets) {
        QString error;
        if (!values.set(s, &error)) {
            MsgInfo(nullptr, error);
            return 1;
        }
    }
    ReportRun run(session(), def, values, mode, preFilter);
    // A category tree opens on its root, which filters nothing.
    if (def.hasCategoryTree())
        run.setCategory({true, true, QString()});
    // Columns are built before prepare, and an error from building stops the command here.
    run.buildColumns();
    if (!run.error().isEmpty()) {
        MsgInfo(nullptr, run.error());
        return 1;
    }
    db::Recordset result(&session().dm->adoConn);
    // A failed prepare, or any outcome other than Ran, ends the command with the run's error.
    if (!run.prepare() || run.run(result) != ReportRun::Outcome::Ran) {
        MsgInfo(nullptr, run.error());
        return 1;
    }
    // One flag per row, taken after the run. The calculated FieldSel column reads them by row
    // index, and a row past the end of the vector counts as unticked.
    const std::vector<bool> ticks = run.takeSelectionFlags();
    if (run.isMultiSelection())
        result.addCalculatedField(QStringLiteral("FieldSel"),
                                  [&ticks](const db::Recordset &, int row) {
                                      return row < int(ticks.size()) && ticks[size_t(row)];
                                  });
    ReportGridModel model(&result);
    model.setColumns(run.columns(), def.twoLevelTitles());
    // The stored grouping unless the command names another ("" for none); a column's title
    // names its field.
    ReportGrouping grouping(&model);
    QString groupField = group.value_or(def.groupField);
    // A name matching a column's lower or upper title is turned into that column's field. For
    // example, --group Amount, where a column titled Amount has field AMT, groups by AMT. A name
    // matching no title is used as a field as it stands, and check columns are skipped.
    for (const ReportColumn &c : model.columns()) {
        if (!c.checkColumn && (c.lowerTitle == groupField || c.title == groupField))
            groupField = c.field;
    }
    grouping.setGroupField(groupField);
    // Only a named, non-empty --group must exist. A stored grouping that does not apply is dropped
    // without a message, and an empty --group turns grouping off.
    if (group && !group->isEmpty() && !grouping.isGrouped()) {
        MsgInfo(nullptr, QStringLiteral("报表“%1”的结果中没有分组列“%2”。").arg(def.title, *group));
        return 1;
    }
    ReportChart chart(&model);
    chart.setSpec(chartSpec);
    // A chart problem matters only when --chart was given. Without it the empty spec's problem is
    // ignored.
    if (chartText && !chart.problem().isEmpty()) {
        MsgInfo(nullptr, QStringLiteral("报表“%1”画不出图表：%2").arg(def.title, chart.problem()));
        return 1;
    }
    // The caption a runner window would carry.
    QString caption = def.title;
    // indexOf finds only the first occurrence, and 2 is the length of that word, so exactly it is
    // replaced by SalesWord. An empty SalesWord leaves the title unchanged.
    const qsizetype salesAt = caption.indexOf(QStringLiteral("销售"));
    if (salesAt >= 0 && !session().SysInfo.SalesWord.isEmpty())
        caption.replace(salesAt, 2, session().SysInfo.SalesWord);
    // Each branch returns an exit status. The lookup check after it runs only when the write
    // succeeded.
    const int status = [&]() -> int {
        // A png or svg holds the chart alone, without the grid.
        if (picture) {
            const QString error = ChartPicture(chart.data(), caption).write(output);
            if (!error.isEmpty()) {
                err << "tavireport run: cannot write " << output << ": " << error << "\n";
                return 1;
            }
            return 0;
        }
        if (format == QLatin1String("xlsx")) {
            // The workbook the window's 导出Excel writes.
            ReportExcelExport workbook(
                model, {session().SysInfo.OfficeName, caption, run.conditionText()}, &grouping);
            if (chartText)
                workbook.setChart(chart.data(), caption);
            const QString error = workbook.writeGrid(output);
            if (!error.isEmpty()) {
                err << "tavireport run: cannot write " << output << ": " << error << "\n";
                return 1;
            }
            return 0;
        }
        // A template report's page, as its preview shows it; false when there is none to show.
        const auto templatePage = [&](QString *page) {
            QString text;
            QString error;
            // Reads the template file named by the report from the template folder under AppPath.
            // It renders that text over the model's rows with the office, condition text and user
            // name. A read or render error shows its message and returns false.
            if (!ReportTemplate::read(ReportTemplate::folder(session().SysInfo.AppPath),
                                      def.mxReportName, &text, &error)) {
                MsgInfo(nullptr, error);
                return false;
            }
            *page = ReportTemplate::render(
                text, model,
                {session().SysInfo.OfficeName, run.conditionText(), session().SysInfo.UserName},
                &error);
            if (!error.isEmpty()) {
                MsgInfo(nullptr, QStringLiteral("报表模板文件") + def.mxReportName +
                                     QStringLiteral("有错误：") + error);
                return false;
            }
            return true;
        };
        const bool templateReport = def.type() == ReportType::Template;
        // html is only for template reports; any other report is refused with a message.
        if (format == QLatin1String("html")) {
            if (!templateReport) {
                MsgInfo(nullptr, QStringLiteral("报表“") + def.title +
                                     QStringLiteral("”不是模板报表，没有模板可以输出。"));
                return 1;
            }
            QString page;
            if (!templatePage(&page))
                return 1;
            // QSaveFile writes to a temporary file and replaces output only on commit, so a failed
            // write leaves any earlier file as it was.
            QSaveFile out(output);
            const QByteArray bytes = page.toUtf8();
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
                !out.commit()) {
                err << "tavireport run: cannot write " << output << "\n";
                return 1;
            }
            return 0;
        }
        if (format == QLatin1String("pdf") && templateReport) {
            // A template report prints its page, as 打印F8 in its window does.
            QString page;
            if (!templatePage(&page))
                return 1;
            TemplateDocument document;
            document.setFolder(ReportTemplate::folder(session().SysInfo.AppPath));
            document.setPage(page);
            // Each refusal reported by the document goes to standard error, and printing still
            // goes ahead.
            for (const QString &refused : document.refused())
                err << "tavireport run: " << refused << "\n";
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(output);
            printer.setDocName(def.title);
            document.print(&printer);
            // Fails when the printer is in its error state or when no file appeared at the output
            // path.
            if (printer.printerState() == QPrinter::Error || !QFileInfo::exists(output)) {
                err << "tavireport run: cannot write " << output << "\n";
                return 1;
            }
            return 0;
        }
        if (format == QLatin1String("pdf")) {
            // With a chart, the chart's page follows the grid's, as the window prints them.
            ChartPrintLayout layout(
                model,
                {session().SysInfo.OfficeName + caption, run.conditionText(),
                 session().SysInfo.UserName, Clock::now()},
                chart.data(),
                chartText ? ChartPrintLayout::Pages::GridAndChart : ChartPrintLayout::Pages::Grid,
                &grouping);
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(output);
            printer.setDocName(caption);
            // The layout decides the orientation, and it has to be set on the printer before
            // painting.
            printer.setPageOrientation(layout.landscape() ? QPageLayout::Landscape
                                                          : QPageLayout::Portrait);
            // A paint result of 0 is treated as a failed write.
            if (layout.paint(printer) == 0) {
                err << "tavireport run: cannot write " << output << "\n";
                return 1;
            }
            return 0;
        }
        // table and csv share this path, and without -o they go to standard output.
        const ReportTextExport text(model, &grouping);

        QFile out;
        if (output.isEmpty()) {
            // Wraps the existing standard output handle. Its result is not checked.
            out.open(stdout, QIODevice::WriteOnly);
        } else {
            out.setFileName(output);
            if (!out.open(QIODevice::WriteOnly)) {
                err << "tavireport run: cannot write " << output << "\n";
                return 1;
            }
        }
        bool written = false;
        if (format == QLatin1String("csv")) {
            written = text.writeCsv(out);
        } else {
            TextTable table(text.header());
            text.forEachRow([&table](const QStringList &row) { table.addRow(row); });
            // The footer goes in as the table's last row.
            table.addRow(text.footer());
            QString page;
            // The run's summary line, when there is one, comes before the table.
            if (!run.summaryBarText().isEmpty())
                page += run.summaryBarText() + QLatin1Char('\n');
            page += table.toString();
            const QByteArray bytes = page.toUtf8();
            written = out.write(bytes) == bytes.size();
        }
        // A failed write to standard output does not fail the command; only a named file does.
        if (!written && !output.isEmpty()) {
            err << "tavireport run: cannot write " << output << "\n";
            return 1;
        }
        return 0;
    }();
    if (status != 0)
        return status;
    // A lookup column whose statement failed shows empty cells that are no data.
    if (!model.lookups().error().isEmpty()) {
        MsgInfo(nullptr, QStringLiteral("报表“%1”的查找列没有读出，输出不完整：\n").arg(def.title) +
                             model.lookups().error());
        // Deletes the file already written so no incomplete output is left behind. Text on
        // standard output cannot be taken back.
        if (!output.isEmpty())
            QFile::remove(output);
        return 1;
    }
    return 0;
}

}  // namespace tavi::app

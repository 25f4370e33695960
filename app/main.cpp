/*
 * Dispatches tavireport's subcommands from a table of names, synopses and functions. open runs
 * before any Qt application object exists. For every other command main first picks the
 * application class the command needs, then may select offscreen rendering and fix the clock. It
 * then looks the command up in kCommands. Each command runs inside runGuarded, and usage lists
 * every synopsis: on standard output for help, otherwise on standard error.
 */
#include "Commands.h"
#include "services/Clock.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>

namespace {

struct Command
{
    const char *name;
    const char *synopsis;
    std::function<int(const QStringList &)> run;
};

// The usage listing follows this order, and the first entry whose name matches is run.
const Command kCommands[] = {
    {"open",
     "open [--db-type N] [--user U] [--office O] [--title T] [--option O] [--toolbar N] "
     "[--app-dir DIR] [--console]\n      call TaviReportPrint like a host; prints the result "
     "code and Selected (--console: messages on standard error)",
     tavi::app::runOpenCommand},
    {"init-db",
     "init-db DIR [--db-type 0]\n      create DIR with Setting.ini and a new local "
     "database holding the definition tables",
     tavi::app::runInitDbCommand},
    {"demo", "demo DIR\n      create a demo hotel database and Setting.ini in DIR",
     tavi::app::runDemoCommand},
    {"run",
     "run TITLE [--app-dir DIR] [--db-type N] [--set NAME=VALUE]... [--mode MODEARG | --option O] "
     "[--user NAME] [--office NAME] [--format table|csv|xlsx|pdf|html] [-o FILE]\n      run a "
     "report "
     "headless: its grid as text, CSV, a workbook or a printout",
     tavi::app::runRunCommand},
    {"export-package",
     "export-package TITLE FILE [--app-dir DIR] [--db-type N]\n      write one report "
     "definition into a new package file (.QVP)",
     tavi::app::runExportPackageCommand},
    {"import-package",
     "import-package FILE --category ID [--app-dir DIR] [--db-type N]\n      add the report of "
     "a package file to a category as a new report (the file is not changed)",
     tavi::app::runImportPackageCommand},
    {"sql",
     "sql [--create] [--odbc] DATABASE STATEMENT...\n      run statements through the "
     "data access layer and print the rows",
     tavi::app::runSqlCommand},
    {"sql-to-access",
     "sql-to-access\n      convert the statement on standard input for the local "
     "engine",
     tavi::app::runSqlToAccessCommand},
    {"eval", "eval EXPR\n      evaluate an arithmetic expression", tavi::app::runEvalCommand},
    {"des-encrypt", "des-encrypt KEY TEXT\n      DES-encrypt TEXT with KEY, as hexadecimal text",
     tavi::app::runDesEncryptCommand},
    {"des-decrypt", "des-decrypt KEY HEX\n      decrypt hexadecimal DES text with KEY",
     tavi::app::runDesDecryptCommand},
    {"encrypt-setting",
     "encrypt-setting TEXT\n      the AccDbPsw text of Setting.ini for a "
     "password",
     tavi::app::runEncryptSettingCommand},
};

// Every error of a command ends as a message and exit code 1, never as an abort.
int runGuarded(const char *name, const std::function<int()> &run)
{
    try {
        return run();
    } catch (const std::exception &e) {
        // The exception's text is read as UTF-8.
        QTextStream(stderr) << "tavireport " << name << ": " << QString::fromUtf8(e.what()) << "\n";
    } catch (...) {
        QTextStream(stderr) << "tavireport " << name << ": unexpected error\n";
    }
    return 1;
}

int usage(int code)
{
    QTextStream out(code == 0 ? stdout : stderr);
    out << "usage: tavireport COMMAND [ARGS]\n\ncommands:\n";
    for (const Command &c : kCommands)
        out << "  " << c.synopsis << "\n";
    return code;
}

}  // namespace

int main(int argc, char **argv)
{
    // A host of the library is no Qt program: the call makes its own application object.
    if (argc > 1 && std::strcmp(argv[1], "open") == 0) {
        QStringList args;
        // Converted from the local 8-bit encoding directly, because no application object exists
        // yet to supply the arguments.
        for (int i = 2; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        return runGuarded("open", [&] { return tavi::app::runOpenCommand(args); });
    }
    // A printout needs fonts and a paint engine; without a screen they come from the offscreen
    // platform, so a scheduled job prints as well as a desktop.
    // A chart is drawn by the chart library's widgets, which need the widgets' application.
    bool paints = false;
    bool charts = false;
    // Reads raw argv before any application exists, because the class to construct depends on it.
    // It applies only to run, and each flag must have an argument after it. For example, "run T
    // --format pdf" sets paints, but --chart as the last argument is not seen.
    for (int i = 2; argc > 1 && std::strcmp(argv[1], "run") == 0 && i + 1 < argc; ++i) {
        paints = paints ||
                 (std::strcmp(argv[i], "--format") == 0 && std::strcmp(argv[i + 1], "pdf") == 0);
        charts = charts || std::strcmp(argv[i], "--chart") == 0;
    }
    paints = paints || charts;
    // Offscreen is chosen only when no platform is set and neither an X11 nor a Wayland display is
    // present.
    if (paints && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication for a chart, QGuiApplication for a printout, and the plain core object
    // otherwise. A chart implies paints.
    std::unique_ptr<QCoreApplication> application =
        charts   ? std::make_unique<QApplication>(argc, argv)
        : paints ? std::make_unique<QGuiApplication>(argc, argv)
                 : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication &app = *application;
    // Fixes "now" for reproducible runs ("yyyy-MM-dd HH:mm").
    if (qEnvironmentVariableIsSet("TAVI_NOW")) {
        const QDateTime now = QDateTime::fromString(qEnvironmentVariable("TAVI_NOW"),
                                                    QStringLiteral("yyyy-MM-dd HH:mm"));
        // A TAVI_NOW that does not parse is ignored, and the real clock stays in use.
        if (now.isValid())
            tavi::Clock::setFixed(now);
    }
    // mid(1) drops the program name, leaving the command and its arguments.
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage(2);
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help"))
        return usage(0);
    // Each command gets the arguments after its name, since takeFirst removed the name.
    for (const Command &c : kCommands) {
        if (command == QLatin1String(c.name))
            return runGuarded(c.name, [&] { return c.run(args); });
    }
    QTextStream(stderr) << "tavireport: unknown command '" << command << "'\n";
    return usage(2);
}

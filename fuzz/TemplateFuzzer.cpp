// The template renderer over any template text: a broken template is named, never a crash or a
// hang, and a value from the data never reaches the page unescaped unless the template asks for
// it raw.
#include "FuzzInput.h"
#include "services/db/Connection.h"
#include "services/db/Recordset.h"
#include "services/report/ReportGridModel.h"
#include "services/report/ReportTemplate.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace tavi;

namespace {

// The rows hold markup and an ampersand ("<q>", "张三&") so that unescaped output can be seen, and
// NULLs so that empty values are exercised.
struct Page
{
    QTemporaryDir dir;
    db::Connection connection;
    std::unique_ptr<db::Recordset> rows;
    std::unique_ptr<ReportGridModel> model;

    Page()
    {
        connection.openLocal(dir.filePath(QStringLiteral("t.mdb")), true);
        connection.execute(
            QStringLiteral("create table xf(id int, name varchar(20), amount float, "
                           "rq datetime)"));
        connection.execute(
            QStringLiteral("insert into xf values(1, '<q>', 1200.5, '2024-03-01 10:00:00'),"
                           "(2, '张三&', -200, NULL), (3, NULL, NULL, '2024-03-03 00:00:00')"));
        rows = std::make_unique<db::Recordset>(&connection);
        rows->setSql(QStringLiteral("select * from xf order by id"));
        rows->open();
        model = std::make_unique<ReportGridModel>(rows.get());
        QList<ReportColumn> columns;
        for (const char *field : {"id", "name", "amount", "rq"}) {
            ReportColumn c;
            c.field = c.title = c.lowerTitle = QString::fromLatin1(field);
            // amount is the only summed column, so footers with a total are rendered too.
            c.totalled = c.field == QLatin1String("amount");
            c.footer = c.totalled ? ReportColumn::Footer::Sum : ReportColumn::Footer::None;
            columns << c;
        }
        // The columns replace the model's own and use the fields above for both title and lower
        // title.
        model->setColumns(columns, false);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built once and reused: rendering must not change the model between inputs.
    static Page page;
    fuzz::FuzzInput input(data, size);
    // The office name comes from the input too, so it can carry markup into titles.
    const QString office = input.text();
    const QString text = QString::fromUtf8(input.rest());
    QString error;
    const QString out = ReportTemplate::render(
        text, *page.model, {office, QStringLiteral("日期：今天"), QStringLiteral("王")}, &error);
    // The check fails only when both a page and an error text come back; both empty is allowed.
    if (out.isEmpty() == error.isEmpty() && !out.isEmpty()) {
        std::fprintf(stderr, "a page and an error at once\n");
        std::abort();
    }
    // Template text containing "{{{", "{{&" or "{{=", or a literal "<q" in the template or office
    // name, may put "<q>" on the page as written, so only other inputs are checked.
    const bool raw = text.contains(QLatin1String("{{{")) || text.contains(QLatin1String("{{&")) ||
                     text.contains(QLatin1String("{{=")) || text.contains(QLatin1String("<q")) ||
                     office.contains(QLatin1String("<q"));
    // The data's "<q>" must appear escaped; found as written, it came from the data unescaped.
    if (!raw && out.contains(QLatin1String("<q>"))) {
        std::fprintf(stderr, "a value reached the page unescaped:\n%s\n", qPrintable(text));
        std::abort();
    }
    return 0;
}

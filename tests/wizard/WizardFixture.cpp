/*
 * Out-of-line fixture helpers. One adds a query parameter by queuing a handler for the parameter
 * dialog and then clicking the button that opens it. Another builds a new guest report and walks
 * it to the column grid. The third dumps every definition table as text so a test can compare the
 * stored rows before and after.
 */
#include "WizardFixture.h"

#include "services/db/Recordset.h"
#include "wizard/ReportCSFrm.h"

namespace tavi::test {

void WizardFixture::addParam(TfrmNewReport &w, const QString &name, const QString &type,
                             const QString &sql, const QString &list, const QString &def)
{
    // The handler must be queued before btnAddCS is clicked, because the dialog runs modally
    // inside that click.
    ui.expectModal([&](QDialog &d) {
        auto &cs = dynamic_cast<TfrmReportCS &>(d);
        // The type is set first; the name is left untouched only for a 交叉表 parameter with an empty
        // name.
        child<QComboBox>(cs, "cblLX")->setCurrentText(type);
        if (!name.isEmpty() || type != QStringLiteral("交叉表"))
            setText(cs, "edtName", name);
        setText(cs, "mmoSql", sql);
        setText(cs, "mmoList", list);
        setText(cs, "edtDefault", def);
        cs.btnOKClick();
        return cs.result();
    });
    click(w, "btnAddCS");
}

std::unique_ptr<TfrmNewReport> WizardFixture::guestReportAtGrid(const QString &title)
{
    auto w = openNew();
    setText(*w, "edtTitle", title);
    setText(*w, "edtBH", QStringLiteral("Z01"));
    setText(*w, "mmoSql",
            QStringLiteral("select id, 姓名, 证件号 from 客人 where 1=1 {1} order by id"));
    addParam(*w, QStringLiteral("姓名"), QStringLiteral("文本型"),
             QStringLiteral(" and 姓名 like '%{1}%'"));
    next(*w);
    tick(child<QListWidget>(*w, "lsvField"), {QStringLiteral("id"), QStringLiteral("姓名")});
    next(*w);
    EXPECT_EQ(w->page(), TfrmNewReport::PageFieldGrid);
    return w;
}

QString WizardFixture::definitionDump()
{
    QString out;
    // Rows of each table are ordered by id, so two dumps of unchanged tables compare equal.
    for (const char *table :
         {"ReportList", "ReportField", "ReportCS", "ReportEditField", "ReportLB"}) {
        auto rows = data.adoConn.openQuery(
            QStringLiteral("select * from %1 order by id").arg(QLatin1String(table)));
        for (int r = 0; r < rows->recordCount(); ++r) {
            out += QLatin1String(table);
            for (int c = 0; c < rows->fieldCount(); ++c)
                out += QLatin1Char('|') + db::Recordset::textOf(rows->valueAt(r, c));
            out += QLatin1Char('\n');
        }
    }
    return out;
}

}  // namespace tavi::test

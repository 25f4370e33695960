/*
 * Builds the question shown before an import: the report's title, number, type, column count and
 * statement, then each parameter and each editable field on its own line. A closing warning about
 * the statements follows, then the question. Long statements are cut to `kShownStatement`
 * characters with a note of their full length.
 */
#include "ReportPackageSummary.h"

#include <QStringList>

namespace tavi {

namespace {

// Statements up to the limit are returned whole. Longer ones keep their first `kShownStatement`
// characters plus a note: a 2500-character statement shows 2000 characters and a note naming 2500
// and 2000.
QString shown(const QString &statement)
{
    if (statement.size() <= ReportPackageSummary::kShownStatement)
        return statement;
    return statement.left(ReportPackageSummary::kShownStatement) +
           QStringLiteral("……（共 %1 个字符，只显示了前 %2 个）")
               .arg(statement.size())
               .arg(ReportPackageSummary::kShownStatement);
}

}  // namespace

QString ReportPackageSummary::typeName(int typeCode)
{
    // Every type but `Other` has a fixed caption. `Other` falls out of the switch to a caption
    // that carries the raw code.
    switch (reportTypeOf(typeCode)) {
    case ReportType::Ordinary:
        return QStringLiteral("报表");
    case ReportType::BaseData:
        return QStringLiteral("基础数据");
    case ReportType::InformationSelection:
        return QStringLiteral("信息选择");
    case ReportType::Template:
        return QStringLiteral("RmReport报表");
    case ReportType::Other:
        break;
    }
    return QStringLiteral("其他（%1）").arg(typeCode);
}

QString ReportPackageSummary::text(const ReportDefinitionRows &rows)
{
    const ReportDefinition &d = rows.report;
    QStringList lines{QStringLiteral("将要导入的报表："),
                      QStringLiteral("标题：") + d.title,
                      QStringLiteral("编号：") + d.bh,
                      QStringLiteral("类型：") + typeName(d.typeCode),
                      QStringLiteral("显示列：%1 个").arg(rows.columns.size()),
                      QStringLiteral("查询语句："),
                      shown(d.sql)};
    // The parameter heading appears only when there are parameters.
    if (!rows.params.isEmpty()) {
        lines << QStringLiteral("参数：");
        for (const ReportParam &p : rows.params) {
            // Each line holds a two-space indent, the value, the name and the kind in full-width
            // parentheses. The condition and list source follow only when they are not empty.
            QString line = QStringLiteral("  ") + p.csValue + u' ' + p.csName +
                           QStringLiteral("（") + p.cslx + QStringLiteral("）");
            if (!p.csSql.isEmpty())
                line += QStringLiteral(" 条件：") + p.csSql;
            if (!p.csList.isEmpty())
                line += QStringLiteral(" 列表：") + p.csList;
            lines << line;
        }
    }
    if (!rows.editFields.isEmpty()) {
        lines << QStringLiteral("编辑字段：");
        for (const ReportEditField &f : rows.editFields) {
            QString line = QStringLiteral("  ") + f.title + u' ' + f.field + QStringLiteral("（") +
                           f.lx + QStringLiteral("）");
            if (!f.fieldValue.isEmpty())
                line += QStringLiteral(" 列表：") + f.fieldValue;
            if (!f.fieldSql.isEmpty())
                line += QStringLiteral(" Sql参数：") + f.fieldSql;
            lines << line;
        }
    }
    // An empty line sets the warning and the question apart from the details.
    lines << QString()
          << QStringLiteral("报表的语句会在打开报表时对本店的数据执行，请确认它们来自可信的来源。")
          << QStringLiteral("确定要导入这个报表吗？");
    return lines.join(u'\n');
}

}  // namespace tavi

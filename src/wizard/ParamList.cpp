/*
 * Keeps a wizard parameter list in a QTreeWidget whose columns follow the Column enum. setUp
 * shapes the columns and showWholeRows fixes the height; read, write, params and placeholders move
 * ReportParam values between items and code. Each ReportParam field has one column, so read and
 * write must agree on it. The List and Sql columns are hidden but still carry data, and params
 * numbers each parameter by its row.
 */
#include "ParamList.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace tavi {

void ParamList::setUp(QTreeWidget *list)
{
    list->setColumnCount(ColumnCount);
    list->setHeaderLabels({QStringLiteral("参数"), QStringLiteral("查询字段"),
                           QStringLiteral("类型"), QStringLiteral("默认值"),
                           QStringLiteral("下拉框"), QStringLiteral("SQL"),
                           QStringLiteral("条件（按默认值）")});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->header()->setStretchLastSection(true);
    // Condition is the last column and stretches with the header, so it gets no fixed width.
    list->setColumnWidth(Placeholder, 40);
    list->setColumnWidth(Name, 150);
    list->setColumnWidth(Type, 70);
    list->setColumnWidth(Default, 80);
    list->setColumnHidden(List, true);
    list->setColumnHidden(Sql, true);
}

void ParamList::showWholeRows(QTreeWidget *list, int rows)
{
    // Measured on a row like the real ones; a scroll bar below would hide part of the last.
    auto *probe = new QTreeWidgetItem(list, {QStringLiteral("{1}"), QStringLiteral("参数")});
    const int rowHeight = list->sizeHintForRow(0);
    delete probe;
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Example: a 24-pixel header, 20-pixel rows, five rows and a 1-pixel frame give 24 + 100 + 2 =
    // 126 pixels.
    list->setFixedHeight(list->header()->sizeHint().height() + rows * rowHeight +
                         2 * list->frameWidth());
}

ReportParam ParamList::read(const QTreeWidgetItem *item)
{
    ReportParam p;
    p.csValue = item->text(Placeholder);
    p.csName = item->text(Name);
    p.cslx = item->text(Type);
    p.csDefault = item->text(Default);
    p.csList = item->text(List);
    p.csSql = item->text(Sql);
    return p;
}

void ParamList::write(QTreeWidgetItem *item, const ReportParam &param, bool withPlaceholder)
{
    if (withPlaceholder)
        item->setText(Placeholder, param.csValue);
    item->setText(Name, param.csName);
    item->setText(Type, param.cslx);
    item->setText(Default, param.csDefault);
    item->setText(List, param.csList);
    item->setText(Sql, param.csSql);
}

QList<ReportParam> ParamList::params(const QTreeWidget *list)
{
    QList<ReportParam> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        ReportParam p = read(list->topLevelItem(i));
        // sort follows the row position, so moving rows renumbers the parameters.
        p.sort = i;
        out << p;
    }
    return out;
}

QStringList ParamList::placeholders(const QTreeWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(Placeholder);
    return out;
}

}  // namespace tavi

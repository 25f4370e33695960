#pragma once

#include "services/report/ReportDefinition.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace tavi {

/// The wizard's parameter list `lsvCS`: the placeholder as item text, then name, type, default,
/// list content and condition SQL, and a column showing the condition the parameter adds.
class ParamList
{
public:
    enum Column
    {
        Placeholder,
        Name,
        Type,
        Default,
        List,
        Sql,
        Condition,
        ColumnCount
    };

    /// Sets up the list's columns, the hidden ones included.
    static void setUp(QTreeWidget *list);
    /// Makes the list exactly as high as its header and a number of whole rows.
    static void showWholeRows(QTreeWidget *list, int rows);
    static ReportParam read(const QTreeWidgetItem *item);
    /// Writes name, type, default, list and SQL; the placeholder only when `withPlaceholder`.
    static void write(QTreeWidgetItem *item, const ReportParam &param, bool withPlaceholder);
    static QList<ReportParam> params(const QTreeWidget *list);
    static QStringList placeholders(const QTreeWidget *list);
};

}  // namespace tavi

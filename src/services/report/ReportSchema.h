#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tavi {

/// The shape of the report definition tables and the steps that bring a database to it.
class ReportSchema
{
public:
    /// One upgrade step: when its test finds the table (or column, or any category) missing,
    /// its statements run in order.
    struct Step
    {
        enum class Test
        {
            TableMissing,
            ColumnMissing,
            NoCategory,
        };
        Test test;
        QString table;
        QString column;
        QStringList statements;
    };

    /// The steps for a database kind (0 local, otherwise server), in the order they run.
    static QList<Step> upgradeSteps(int dbType);
    /// The statements that make the four tables of a new package file, in order.
    static QStringList packageTables();
    /// A column of a package table as an import reads it: what it must hold and the most the
    /// host's column stores (counted as `WizardRules::storedLength` counts; 0 for numbers).
    struct PackageColumn
    {
        enum class Kind
        {
            Integer,
            /// An integer stored for a yes/no: -1 or 1 for yes, 0 for no.
            Bit,
            Text,
        };
        QString name;
        Kind kind;
        int maxLength = 0;
    };
    /// A package table as an import reads it: its rows of the one report, in the host's order.
    struct PackageTable
    {
        QString name;
        /// The column naming the report a row belongs to; empty for the report list itself.
        QString reportColumn;
        QString order;
        QList<PackageColumn> columns;
    };
    /// The four package tables with the columns an import carries into a host of a database
    /// kind (0 local, otherwise server), in the order of `packageTables`.
    static QList<PackageTable> packageContent(int hostDbType);
    /// The statement whose empty result means there is no category.
    static QString categoryProbe() { return QStringLiteral("select * from reportlb"); }
};

}  // namespace tavi

#pragma once

#include <QString>
#include <QStringList>

namespace tavi {

/// What the check of the definition tables found wrong.
struct UpgradeResult
{
    /// The engine's text when a test could not tell whether a table or column exists (a lock
    /// held elsewhere, a broken connection): the check stopped there and changed nothing more.
    QString stopped;
    /// One text for each step whose statements failed; such a step is undone whole.
    QStringList failedSteps;
};

/// Creates the missing definition tables and adds missing columns, in the fixed order, each
/// step whole or not at all.
UpgradeResult UpgradeReportTables();

}  // namespace tavi

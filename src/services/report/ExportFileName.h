#pragma once

#include <QString>

namespace tavi {

/// File names of exports: the name the save dialog proposes (in the folder the last export of
/// the process went to) and the name actually written for a typed one.
class ExportFileName
{
public:
    /// "报表名_yyyyMMdd.suffix" for today, in the folder of the last export when there was one;
    /// characters a file name cannot hold become "_".
    static QString proposal(const QString &reportName, const QString &suffix);
    /// The name written for a typed name: a name ending in `oldSuffix` gets `suffix` instead, any
    /// other name without `suffix` gets it appended.
    static QString withSuffix(const QString &typed, const QString &suffix,
                              const QString &oldSuffix = QString());
    /// Remembers the folder of a written file for the next proposal.
    static void remember(const QString &fileName);
    /// Forgets the folder (a new session).
    static void forget();
};

}  // namespace tavi

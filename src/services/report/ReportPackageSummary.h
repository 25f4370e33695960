#pragma once

#include "ReportDefinition.h"

#include <QString>

namespace tavi {

/// What an import is about to add, for the question before it: a package is a file from anywhere,
/// and its statements run on the host's data as soon as the report is opened.
class ReportPackageSummary
{
public:
    /// Longer statements are shown up to this many characters, with their full length.
    static constexpr int kShownStatement = 2000;

    /// The title, number, type, statement, each parameter with its condition and list source and
    /// each editable field with its list, ending in the question whether to add it.
    static QString text(const ReportDefinitionRows &rows);
    /// The caption of a report type code as the wizard names it.
    static QString typeName(int typeCode);
};

}  // namespace tavi

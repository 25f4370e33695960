#pragma once

#include "ReportDefinition.h"

#include <QString>

namespace tavi {

class ReportStore;

/// Report package files: one report definition in a small local database file (extension QVP)
/// with the four tables of `ReportSchema::packageTables`, to carry it between host databases.
///
/// Both directions are all or nothing and return a text for the user on failure. A package is a
/// file from anywhere: reading one opens only its four plain tables, through a copy, within
/// bounds of size, rows, text lengths and time, and takes only what the host's columns hold.
class ReportPackage
{
public:
    /// Larger files are refused unread; a package of one report is a few pages.
    static constexpr qint64 kMaxFileBytes = qint64{8} * 1024 * 1024;
    /// Most rows of one table (columns, parameters, editable fields) of the report.
    static constexpr int kMaxRows = 1000;
    /// Reading that takes longer is given up.
    static constexpr int kMaxReadMillis = 5000;

    /// Writes a report of the host into a new package file. The file must not exist; when the
    /// report cannot be written whole, no file is left behind.
    static bool exportReport(const ReportStore &host, int reportId, const QString &fileName,
                             QString *error);
    /// Reads the report of a package file for a host of a database kind (0 local, otherwise
    /// server): the definition with its columns, parameters and editable fields, without the
    /// template and report names and the favourite mark. The file never changes.
    static bool read(const QString &fileName, int hostDbType, ReportDefinitionRows *rows,
                     QString *error);
    /// Adds a report read from a package to a category of the host as a new report, in one
    /// transaction; with `replaceId` it takes that report's place (its id kept) instead.
    static bool add(ReportDefinitionRows rows, ReportStore &host, int categoryId, int *newId,
                    QString *error, int replaceId = 0);
    /// `read`, then `add`.
    static bool importReport(const QString &fileName, ReportStore &host, int categoryId, int *newId,
                             QString *error);
    /// The text for a file that holds no package.
    static QString notAPackage(const QString &fileName);
};

}  // namespace tavi

#pragma once

#include "ReportDefinition.h"
#include "services/db/FieldKind.h"
#include "tools/SqlLexer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavi {

/// The rules of the definition wizard that need no window: placeholders, option flags, the
/// cross-table pseudo columns, grid ordering, column defaults, the title tools and the limits of
/// the stored columns.
class WizardRules
{
public:
    /// The first free "{n}" for n = 1 … count of taken placeholders, else "{count + 1}".
    static QString nextPlaceholder(const QStringList &taken);
    /// The first placeholder that stands in the list twice (the second one would never be
    /// replaced); empty when every one is used once.
    static QString duplicatePlaceholder(const QStringList &placeholders);
    /// The statement with every occurrence of each placeholder removed (exact, case-sensitive).
    static QString removePlaceholders(QString sql, const QStringList &placeholders);
    /// The text a statement test runs, as a run with empty inputs would compose it: each
    /// parameter's placeholder taken out wherever it stands, and every other "{n}" in code too.
    /// `unassigned` gets those others (each once, in order): the parameters still missing.
    static QString testStatementText(const QString &sql, const QStringList &placeholders,
                                     SqlDialect dialect, QStringList *unassigned);
    /// The result columns of a statement's outer select list that are sums or averages
    /// (`sum(金额)`, `avg(x) as 平均`), by the name the result gives them.
    static QStringList summedColumns(const QString &sql, SqlDialect dialect);
    /// `CsList` of the four option boxes: ",1" ",2" ",3" ",4" in this order.
    static QString optionFlags(bool twoLevelTitles, bool conditionRequired, bool crossTable,
                               bool categoryTree);
    /// The page-2 items standing for cross-table columns: none, "[交叉表列]" for one cross-table
    /// parameter, "[交叉表列{n}]" for each of several.
    static QStringList crossTableColumns(const QList<ReportParam> &params);

    /// Orders grid rows by the integer in a key column, exchanging rows as the original exchange
    /// sort does (equal keys are not kept in order).
    static void sortGridRows(QList<QStringList> &rows, int keyColumn);
    /// True for optionally signed decimal digits that fit a stored integer.
    static bool isWholeNumber(const QString &text);
    /// Display format of a new column: "0.00" for money and fixed-point columns and for sums
    /// that are not whole numbers, "yyyy-MM-dd HH:mm" for date-times, none for pseudo columns
    /// ("[…") and the rest.
    static QString defaultFormat(const QString &field, std::optional<db::FieldKind> kind,
                                 bool summed = false);

    /// "去掉标题空格": every ASCII blank removed.
    static QString withoutBlanks(const QString &title);
    /// "将标题格式为4位": a trimmed title of 4 GBK bytes gets four blanks after its second byte,
    /// one of 6 bytes a blank after its second and its fourth; a blank never goes inside a
    /// character, so such a title stays as trimmed.
    static QString fourPlaceTitle(const QString &title);

    /// Length of a text as a column of the database counts it: characters on the local engine,
    /// GBK bytes on the server.
    static int storedLength(const QString &text, int dbType);
    /// The longest prefix of a text that fits a limit counted as `storedLength` does.
    static QString cutToLimit(const QString &text, int limit, int dbType);
    /// Why a definition's texts do not fit their stored columns; empty when they all fit.
    static QString lengthError(const ReportDefinitionRows &rows, bool withEditFields, int dbType);
};

}  // namespace tavi

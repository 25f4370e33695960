#pragma once

#include <QString>
#include <QStringList>

namespace tavi {

/// What a chart of a report shows: its kind, the column naming the categories and the columns
/// giving the values. Columns are named as the grid titles them (or by field). Written
/// `bar:项目:金额[,金额2]`; the value `*` stands for a cross-table's generated columns, drawn
/// over those columns with one series per category.
struct ChartSpec
{
    enum class Kind
    {
        Bar,
        StackedBar,
        Line,
        Pie
    };

    Kind kind = Kind::Bar;
    QString category;
    QStringList values;

    /// True when there is something to draw: a category and at least one value column.
    bool isValid() const { return !category.isEmpty() && !values.isEmpty(); }
    /// True for the cross-table form, drawn over the generated columns.
    bool overCrossColumns() const { return values == QStringList{QStringLiteral("*")}; }

    /// The written form, which `parse` reads back.
    QString toString() const;
    /// Reads the written form; an invalid choice and a Chinese reason on bad text.
    static ChartSpec parse(const QString &text, QString *error = nullptr);

    /// The kind's written name ("bar", "stacked", "line", "pie") and its Chinese caption.
    static QString kindName(Kind kind);
    static QString kindCaption(Kind kind);

    bool operator==(const ChartSpec &) const = default;
};

}  // namespace tavi

#pragma once

#include "ChartSpec.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace tavi {

class ReportGridModel;

/// The numbers a chart draws, without a widget: categories along one axis and one series of
/// values per value column (per category in the cross-table form).
struct ChartData
{
    struct Series
    {
        QString name;
        std::vector<double> values;
    };
    ChartSpec::Kind kind = ChartSpec::Kind::Bar;
    QStringList categories;
    std::vector<Series> series;
    /// Title of the category axis and of the value axis.
    QString categoryTitle;
    QString valueTitle;
    /// True when each category is one grid row, in grid order, and each series one column: a
    /// workbook can then point its chart at the exported cells.
    bool oneRowPerCategory = false;
    /// The grid columns of the categories and of each series; -1 and empty for a cross-table.
    int categoryColumn = -1;
    std::vector<int> valueColumns;

    bool isEmpty() const { return categories.isEmpty() || series.empty(); }
};

/// A chart over the result grid: a choice resolved against the grid's columns, and the values
/// read from the grid's rows in grid order, so that it follows runs, sorts and filters. Rows of
/// the same category add up; more categories (or cross-table series) than a kind shows are cut
/// to the largest ones, in grid order, plus "其他" holding the rest.
class ReportChart : public QObject
{
    Q_OBJECT

public:
    explicit ReportChart(const ReportGridModel *model, QObject *parent = nullptr);

    /// A chart a result suggests: the first text or date column as categories, the summed
    /// columns as values (else the first number column), a bar over text and a line over dates;
    /// a cross-table's generated columns as a line over them. Invalid when nothing fits.
    static ChartSpec defaultSpec(const ReportGridModel &model);
    /// How many categories a kind shows before the rest go into "其他"; 0 for no limit.
    static int categoryLimit(ChartSpec::Kind kind);
    /// The name of a grid column in a choice: its title, or its field when the title would not
    /// read back.
    static QString columnName(const ReportGridModel &model, int column);

    void setSpec(const ChartSpec &spec);
    const ChartSpec &spec() const { return m_spec; }
    /// Why the choice does not fit the grid's columns (a column it names is missing), in Chinese;
    /// empty when it fits.
    QString problem() const;
    /// The grid column a choice names (title, lower title or field, letter case ignored); -1.
    static int findColumn(const ReportGridModel &model, const QString &name);
    /// Grid columns of the choice's values (the generated columns for `*`); empty when one is
    /// missing.
    std::vector<int> valueColumns() const;
    int categoryColumn() const { return findColumn(*m_model, m_spec.category); }

    /// The values of the grid's current rows.
    ChartData data() const;

Q_SIGNALS:
    /// The rows, their order or the choice changed: the chart is drawn again.
    void changed();

private:
    // The categories in the order of their first row, with each value column added up over
    // them, and the size of each (its values' magnitudes added up).
    struct Totals
    {
        QStringList names;
        std::vector<std::vector<double>> sums;
        std::vector<double> weights;
        bool oneRowEach = false;
    };
    Totals addUp(int categoryColumn, const std::vector<int> &columns) const;
    ChartData rowsData(int categoryColumn, const std::vector<int> &columns) const;
    ChartData crossData(int categoryColumn, const std::vector<int> &columns) const;

    const ReportGridModel *m_model;
    ChartSpec m_spec;
};

}  // namespace tavi

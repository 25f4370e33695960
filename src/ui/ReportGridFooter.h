#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>

class QTableView;

namespace tavi {

class ReportGridModel;

/// The footer row under the grid's rows: totals and the row count, each under its column,
/// following column widths, moves and horizontal scrolling.
class ReportGridFooter : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 20;

    /// A footer for the columns of `table`.
    explicit ReportGridFooter(QTableView *table, QWidget *parent = nullptr);

    void setModel(ReportGridModel *model);
    /// Where a column's footer cell is, in this widget's coordinates.
    QRect cellRect(int column) const;
    /// The text shown under a column.
    QString text(int column) const;

    /// How a footer text is drawn in its cell: whole in the footer's font, whole in a smaller
    /// one, or, when even the smallest is too narrow, cut with "…" at its end; the cell's
    /// tool-tip then shows it whole. Digits are never dropped without that mark.
    struct Fit
    {
        QFont font;
        QString shown;
        bool cut = false;
    };
    /// The fit of a column's footer in the room its cell has.
    Fit fit(int column) const;
    /// The smallest share of the footer's font size a text is shrunk to before it is cut.
    static constexpr double kSmallestScale = 0.75;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int viewportLeft() const;
    /// The cell a footer text is drawn in: its column's, or for a count, that one widened over
    /// the empty footers beside it.
    QRect textRect(int visual) const;
    Fit fitIn(const QString &text, int width) const;

    QTableView *m_table;
    QPointer<ReportGridModel> m_model;
};

}  // namespace tavi

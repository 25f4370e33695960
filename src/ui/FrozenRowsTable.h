#pragma once

#include <QTableWidget>

namespace tavi {

/// A table whose first and last rows stay in view while the rows between them scroll: views of
/// the same model lie over the top and the bottom of the viewport and follow the horizontal
/// scrolling and the column widths.
class FrozenRowsTable : public QTableWidget
{
    Q_OBJECT

public:
    explicit FrozenRowsTable(QWidget *parent = nullptr);

    /// Keeps the first `top` and the last `bottom` rows in view; call again when rows change.
    void setFrozenRows(int top, int bottom);
    QTableView *topView() const { return m_top; }
    QTableView *bottomView() const { return m_bottom; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

private:
    QTableView *makeOverlay();
    void placeOverlays();
    /// Height of `count` rows starting with `first`.
    int rowsHeight(int first, int count) const;

    QTableView *m_top = nullptr;
    QTableView *m_bottom = nullptr;
    int m_topRows = 0;
    int m_bottomRows = 0;
};

}  // namespace tavi

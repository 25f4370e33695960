/*
 * Keeps the first and last rows of a table in view. Two child QTableViews share the table's model
 * and selection model and lie over the top and bottom strips of the viewport. setFrozenRows picks
 * the rows each strip shows and copies the sizes. placeOverlays sizes the strips from those rows'
 * heights and runs again on resize, on geometry updates and on row resizes. The horizontal scroll
 * bars follow each other both ways. scrollTo moves a current middle row out from under a strip.
 */
#include "FrozenRowsTable.h"

#include <QHeaderView>
#include <QScrollBar>

namespace tavi {

FrozenRowsTable::FrozenRowsTable(QWidget *parent) : QTableWidget(parent)
{
    // Pixel steps put the last row flush with the bottom, where the frozen rows cover it exactly.
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    m_top = makeOverlay();
    m_bottom = makeOverlay();
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                // Both strips take each new column width, so their columns stay aligned with the
                // table's.
                m_top->setColumnWidth(column, size);
                m_bottom->setColumnWidth(column, size);
            });
    // A changed row height changes the height a strip needs.
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this] { placeOverlays(); });
}

QTableView *FrozenRowsTable::makeOverlay()
{
    auto *view = new QTableView(this);
    view->setModel(model());
    // Sharing the selection model means a click on a frozen row selects the same cell as in the
    // table.
    view->setSelectionModel(selectionModel());
    // Keyboard focus stays in the table, whose navigation and scrollTo handle the frozen rows.
    view->setFocusPolicy(Qt::NoFocus);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollMode(ScrollPerPixel);
    view->setEditTriggers(NoEditTriggers);
    view->hide();
    // A wheel turned over the frozen rows scrolls the table across too.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, view->horizontalScrollBar(),
            &QScrollBar::setValue);
    // Each bar follows the other. valueChanged fires only when the value actually changes, so the
    // pair settles instead of looping.
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, horizontalScrollBar(),
            &QScrollBar::setValue);
    return view;
}

void FrozenRowsTable::setFrozenRows(int top, int bottom)
{
    const int rows = rowCount();
    m_topRows = std::clamp(top, 0, rows);
    // The bottom count is limited to the rows left below the top ones. With 10 rows, asking for 3
    // and 9 gives 3 and 7; with 0 rows both become 0.
    m_bottomRows = std::clamp(bottom, 0, rows - m_topRows);
    for (int c = 0; c < columnCount(); ++c) {
        m_top->setColumnWidth(c, columnWidth(c));
        m_bottom->setColumnWidth(c, columnWidth(c));
    }
    for (int r = 0; r < rows; ++r) {
        // The top view shows only rows below m_topRows; the bottom view shows only the last
        // m_bottomRows rows.
        m_top->setRowHidden(r, r >= m_topRows);
        m_bottom->setRowHidden(r, r < rows - m_bottomRows);
        m_top->setRowHeight(r, rowHeight(r));
        m_bottom->setRowHeight(r, rowHeight(r));
    }
    m_top->setVisible(m_topRows > 0);
    m_bottom->setVisible(m_bottomRows > 0);
    placeOverlays();
}

int FrozenRowsTable::rowsHeight(int first, int count) const
{
    int height = 0;
    for (int r = first; r < first + count; ++r)
        height += rowHeight(r);
    return height;
}

void FrozenRowsTable::placeOverlays()
{
    const QRect area = viewport()->geometry();
    // The top strip is at most the viewport's height and the bottom strip gets only what is left.
    // With a 300 pixel viewport, 2 top rows of 25 and 3 bottom rows of 25, the strips are 50 high
    // at y 0 and 75 high at y 225.
    const int top = std::min(rowsHeight(0, m_topRows), area.height());
    m_top->setGeometry(area.x(), area.y(), area.width(), top);
    const int bottom =
        std::min(rowsHeight(rowCount() - m_bottomRows, m_bottomRows), area.height() - top);
    m_bottom->setGeometry(area.x(), area.y() + area.height() - bottom, area.width(), bottom);
    // The bottom view shows its rows from its own top.
    m_bottom->verticalScrollBar()->setValue(m_bottom->verticalScrollBar()->maximum());
    // The strips copy the table's horizontal offset again, since a change of geometry can change
    // their scroll ranges.
    m_top->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    m_bottom->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
}

void FrozenRowsTable::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    placeOverlays();
}

void FrozenRowsTable::updateGeometries()
{
    QTableWidget::updateGeometries();
    // Skips calls that arrive before the constructor has made the overlays.
    if (m_top)
        placeOverlays();
}

void FrozenRowsTable::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableWidget::scrollTo(index, hint);
    // A current cell under the frozen rows is scrolled out from under them.
    const int row = index.row();
    // Frozen rows are always visible in a strip, so only rows between them need moving.
    if (!index.isValid() || row < m_topRows || row >= rowCount() - m_bottomRows)
        return;
    const QRect cell = visualRect(index);
    QScrollBar *bar = verticalScrollBar();
    // For example, with a top strip 50 high, a cell whose top is at 20 scrolls up by 30. With a
    // 300 pixel viewport and a bottom strip 75 high, a cell whose bottom is at 260 scrolls down by
    // 35.
    if (cell.top() < m_top->height())
        bar->setValue(bar->value() - (m_top->height() - cell.top()));
    else if (cell.bottom() > viewport()->height() - m_bottom->height())
        bar->setValue(bar->value() + cell.bottom() - (viewport()->height() - m_bottom->height()));
}

}  // namespace tavi

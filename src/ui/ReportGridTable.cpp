/*
 * Table view for report results that installs the custom header, row indicator and cell delegate.
 * Over a ReportGroupedModel it draws group header bands and run-on subtotal texts on top of the
 * normal painting. Keys and mouse presses on a group header line fold or unfold that group through
 * the model's grouping, and Enter moves to the next cell. Ctrl+F and Copy are passed out as
 * signals for the owner to act on. geometriesUpdated is emitted after each layout pass so other
 * widgets can realign with the columns.
 */
#include "ReportGridTable.h"

#include "ReportGridDelegate.h"
#include "ReportGridHeader.h"
#include "ReportGridRowIndicator.h"
#include "ReportGroupedModel.h"
#include "services/report/ReportGridModel.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace tavi {

ReportGridTable::ReportGridTable(QWidget *parent)
    : QTableView(parent),
      m_titles(new ReportGridHeader(this)),
      m_indicator(new ReportGridRowIndicator(this))
{
    m_titles->setObjectName(QStringLiteral("titles"));
    m_indicator->setObjectName(QStringLiteral("indicator"));
    setHorizontalHeader(m_titles);
    // The table hides the marker unless it sorts by itself; here the model sorts.
    m_titles->setSortIndicatorShown(true);
    // The row indicator takes the vertical header's place; it is repainted on each current-row
    // change through the connection made in setModel.
    setVerticalHeader(m_indicator);
    setItemDelegate(new ReportGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be chosen for a copy; the current row stays the record.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setAlternatingRowColors(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setCornerButtonEnabled(false);

    QPalette pal = palette();
    pal.setColor(QPalette::AlternateBase, QColor(245, 248, 247));
    // The selected row stays as visible as with focus.
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    setPalette(pal);
}

void ReportGridTable::setModel(QAbstractItemModel *model)
{
    // QTableView::setModel makes a new selection model without deleting the old one, so the old
    // one is scheduled for deletion here.
    QItemSelectionModel *previous = selectionModel();
    QTableView::setModel(model);
    if (previous && previous != selectionModel())
        previous->deleteLater();
    if (selectionModel()) {
        // The connection is made for each new selection model, so the indicator follows the
        // current row after every model change.
        connect(selectionModel(), &QItemSelectionModel::currentRowChanged, m_indicator,
                [this] { m_indicator->viewport()->update(); });
    }
}

void ReportGridTable::keyPressEvent(QKeyEvent *event)
{
    // Only Ctrl+F with no other modifier counts; the table does no searching itself.
    if (event->key() == Qt::Key_F && event->modifiers() == Qt::ControlModifier) {
        event->accept();
        Q_EMIT findRequested();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        Q_EMIT copyRequested();
        return;
    }
    // Fold keys come before Enter, so Enter on a group header toggles the group instead of moving
    // on.
    if (foldKey(event)) {
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Taken here so that Enter never reaches a dialog's default button.
        event->accept();
        moveToNextCell();
        return;
    }
    QTableView::keyPressEvent(event);
}

namespace {

using Kind = ReportGrouping::Line::Kind;

// The header row under `index` of a grouped model; -1 for other rows and models.
int headerGroup(const QModelIndex &index)
{
    // Only grouped models answer the line-kind role; elsewhere the variant is invalid and the
    // result is -1.
    const QVariant kind = index.data(ReportGroupedModel::LineKindRole);
    return kind.isValid() && kind.toInt() == int(Kind::Header)
               ? index.data(ReportGroupedModel::GroupRole).toInt()
               : -1;
}

}  // namespace

bool ReportGridTable::foldKey(const QKeyEvent *event)
{
    auto *grouped = qobject_cast<ReportGroupedModel *>(model());
    // Without a grouped model the group stays -1, so grouped is never dereferenced as null below.
    const int group = grouped ? headerGroup(currentIndex()) : -1;
    // "+" takes Shift on most keyboards.
    if (group < 0 ||
        (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) != Qt::NoModifier)
        return false;
    const bool folded = grouped->grouping()->isFolded(group);
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        grouped->grouping()->setFolded(group, !folded);
        return true;
    // Plus and Minus set a state rather than toggling it, so pressing one twice changes nothing
    // further.
    case Qt::Key_Plus:
        grouped->grouping()->setFolded(group, false);
        return true;
    case Qt::Key_Minus:
        grouped->grouping()->setFolded(group, true);
        return true;
    default:
        return false;
    }
}

void ReportGridTable::mousePressEvent(QMouseEvent *event)
{
    auto *grouped = qobject_cast<ReportGroupedModel *>(model());
    const QModelIndex at = indexAt(event->position().toPoint());
    // A left press anywhere on a header line makes it current and toggles its group on the spot,
    // so neither selection nor dragging starts from it.
    if (grouped && event->button() == Qt::LeftButton && headerGroup(at) >= 0) {
        event->accept();
        setCurrentIndex(at);
        grouped->toggleFold(at.row());
        return;
    }
    QTableView::mousePressEvent(event);
}

void ReportGridTable::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The press before it folded or unfolded the group; the table would press again.
    if (headerGroup(indexAt(event->position().toPoint())) >= 0) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void ReportGridTable::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // Only grouped models have bands or subtotal lines to overdraw, and an empty model has nothing
    // to paint.
    if (!qobject_cast<ReportGroupedModel *>(model()) || model()->rowCount() == 0)
        return;
    QPainter painter(viewport());
    const int first = std::max(0, rowAt(0));
    // rowAt returns -1 below the last row, so a short table paints through to its last row.
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = model()->rowCount() - 1;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0);
        if (headerGroup(index) >= 0)
            paintGroupHeader(painter, row);
        else if (index.data(ReportGroupedModel::LineKindRole).toInt() == int(Kind::Subtotal))
            paintSubtotalRunOn(painter, row);
    }
}

void ReportGridTable::paintSubtotalRunOn(QPainter &painter, int row)
{
    // A subtotal's count (or the "小计" mark) wider than its column runs on over the empty cells
    // beside it, as the footer's count does, instead of being cut off.
    const ReportGridModel *grid = static_cast<ReportGroupedModel *>(model())->gridModel();
    const QHeaderView *titles = horizontalHeader();
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    for (int visual = 0; visual < titles->count(); ++visual) {
        const int column = titles->logicalIndex(visual);
        const QModelIndex cell = model()->index(row, column);
        const QString text = cell.data().toString();
        if (titles->isSectionHidden(column) || text.isEmpty() ||
            grid->column(column).footer == ReportColumn::Footer::Sum)
            continue;
        // Eight pixels leave the 3-pixel text inset on each side plus slack. Example: a 70-pixel
        // text needs 78 pixels, so a 50-pixel cell with an empty 40-pixel cell beside it grows to
        // 90 and is painted over.
        const int needed = metrics.horizontalAdvance(text) + 8;
        QRect rect = visualRect(cell);
        const int own = rect.width();
        for (int next = visual + 1; rect.width() < needed && next < titles->count(); ++next) {
            const int nextColumn = titles->logicalIndex(next);
            if (titles->isSectionHidden(nextColumn))
                continue;
            const QModelIndex beside = model()->index(row, nextColumn);
            if (!beside.data().toString().isEmpty())
                break;
            rect.setRight(visualRect(beside).right());
        }
        // Texts that fit, or that have no empty neighbour to take, are left to the delegate's own
        // painting.
        if (own >= needed || rect.width() == own)
            continue;
        // The cell's own background is laid over the delegate's drawing of the spanned cells
        // before the text goes on top.
        painter.fillRect(rect.adjusted(0, 0, -1, -1),
                         cell.data(Qt::BackgroundRole).value<QColor>());
        painter.setFont(bold);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(rect.adjusted(3, 0, -3, 0), int(Qt::AlignLeft | Qt::AlignVCenter),
                         metrics.elidedText(text, Qt::ElideRight, rect.width() - 6));
    }
}

void ReportGridTable::paintGroupHeader(QPainter &painter, int row)
{
    // The band starts at the left edge whatever the scrolling, so the group's name stays in
    // view; it ends with the last column.
    const QModelIndex index = model()->index(row, 0);
    // Example: columns 900 pixels long, scrolled by 300 in a 700-pixel viewport, give a band 600
    // pixels wide.
    const int right =
        std::min(viewport()->width(), horizontalHeader()->length() - horizontalHeader()->offset());
    const QRect band(0, rowViewportPosition(row), right, rowHeight(row) - 1);
    // The current header row is drawn in highlight colours, because the band covers the delegate's
    // own selection painting.
    const bool current = currentIndex().row() == row;
    const QPalette &pal = palette();
    painter.fillRect(band, current ? pal.color(QPalette::Highlight)
                                   : index.data(Qt::BackgroundRole).value<QColor>());
    const QColor ink = current ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);

    const auto *grouped = static_cast<ReportGroupedModel *>(model());
    const bool folded =
        grouped->grouping()->isFolded(index.data(ReportGroupedModel::GroupRole).toInt());
    // An 8-pixel box with a minus sign, which a vertical stroke turns into a plus while the group
    // is folded.
    const QRect box(band.left() + 4, band.center().y() - 4, 8, 8);
    painter.setPen(ink);
    painter.drawRect(box);
    painter.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
    if (folded)
        painter.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);

    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    const QRect textRect = band.adjusted(box.right() + 6, 0, -4, 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    painter.drawText(textRect, int(Qt::AlignLeft | Qt::AlignVCenter),
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
}

void ReportGridTable::moveToNextCell()
{
    const QAbstractItemModel *m = model();
    if (!m || m->rowCount() == 0 || m->columnCount() == 0)
        return;
    const QModelIndex current = currentIndex();
    // With no current cell, Enter starts at the top-left cell.
    if (!current.isValid()) {
        setCurrentIndex(m->index(0, 0));
        return;
    }
    int row = current.row();
    int column = current.column() + 1;
    if (column >= m->columnCount()) {
        column = 0;
        ++row;
    }
    // At the last cell of the last row, Enter stays put instead of wrapping.
    if (row >= m->rowCount())
        return;
    setCurrentIndex(m->index(row, column));
}

void ReportGridTable::updateGeometries()
{
    QTableView::updateGeometries();
    // Emitted after the base class has laid out the headers and scroll bars, so receivers read the
    // final geometry.
    Q_EMIT geometriesUpdated();
}

}  // namespace tavi

/*
 * Paints a fixed-height strip under a table's viewport with each column's footer text from a
 * ReportGridModel. The cells line up with the horizontal header's sections, so they follow widths,
 * moved columns and scrolling. textRect widens a non-sum footer over empty neighbours, and fitIn
 * shrinks the font in 5% steps down to kSmallestScale and then elides. Both paintEvent and the
 * tool-tip handler go through these, so a tip appears exactly when the painted text is cut. The
 * model is held by QPointer, so a deleted model reads as none.
 */
#include "ReportGridFooter.h"

#include "services/report/ReportGridModel.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QTableView>
#include <QToolTip>

namespace tavi {

ReportGridFooter::ReportGridFooter(QTableView *table, QWidget *parent)
    : QWidget(parent), m_table(table)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ReportGridFooter::setModel(ReportGridModel *model)
{
    m_model = model;
    update();
}

QSize ReportGridFooter::sizeHint() const
{
    return QSize(100, kHeight);
}

QSize ReportGridFooter::minimumSizeHint() const
{
    return sizeHint();
}

int ReportGridFooter::viewportLeft() const
{
    // The table's viewport starts right of the row indicator; mapping its origin through global
    // coordinates gives that offset in this widget.
    return mapFromGlobal(m_table->viewport()->mapToGlobal(QPoint(0, 0))).x();
}

QRect ReportGridFooter::cellRect(int column) const
{
    const QHeaderView *header = m_table->horizontalHeader();
    if (column < 0 || column >= header->count())
        return QRect();
    // sectionViewportPosition already subtracts the horizontal scroll, so a scrolled-off column
    // gets an x that is negative or past the right edge.
    return QRect(viewportLeft() + header->sectionViewportPosition(column), 0,
                 header->sectionSize(column), height());
}

QString ReportGridFooter::text(int column) const
{
    return m_model ? m_model->footerText(column) : QString();
}

QRect ReportGridFooter::textRect(int visual) const
{
    const QHeaderView *header = m_table->horizontalHeader();
    const int column = header->logicalIndex(visual);
    QRect cell = cellRect(column);
    // Sums stay in their own cell; the callers have already checked that a model is set.
    if (m_model->column(column).footer == ReportColumn::Footer::Sum)
        return cell;
    // A count wider than its column runs on over the empty footers beside it, as a spreadsheet
    // shows a long text, instead of being cut off.
    const int needed = fontMetrics().horizontalAdvance(m_model->footerText(column)) + 5;
    // Hidden columns are skipped rather than ending the run; the first non-empty footer ends it.
    // Example: a count needing 120 pixels in a 60-pixel column followed by two empty 40-pixel
    // columns takes both, giving 140.
    for (int next = visual + 1; cell.width() < needed && next < header->count(); ++next) {
        const int nextColumn = header->logicalIndex(next);
        if (header->isSectionHidden(nextColumn))
            continue;
        if (!m_model->footerText(nextColumn).isEmpty())
            break;
        cell.setRight(cellRect(nextColumn).right());
    }
    return cell;
}

ReportGridFooter::Fit ReportGridFooter::fitIn(const QString &text, int width) const
{
    // The margins `paintEvent` leaves inside the cell.
    const int room = width - 5;
    Fit fit{font(), text, false};
    const double size = fit.font.pointSizeF();
    // The 1e-9 slack keeps floating-point steps from skipping the last scale, so the loop tries
    // 1.0, 0.95, 0.90, 0.85, 0.80 and 0.75, six sizes. A font sized in pixels has no point size,
    // so it is tried once at its own size only.
    for (double scale = 1.0; scale >= kSmallestScale - 1e-9; scale -= 0.05) {
        if (size > 0)
            fit.font.setPointSizeF(size * scale);
        if (QFontMetrics(fit.font).horizontalAdvance(text) <= room)
            return fit;
        if (size <= 0)
            break;
    }
    // Eliding uses the smallest font the loop reached, and a negative room is clamped to zero.
    fit.shown = QFontMetrics(fit.font).elidedText(text, Qt::ElideRight, std::max(room, 0));
    // Too narrow for even one digit beside the mark: the mark alone says it.
    if (fit.shown.isEmpty())
        fit.shown = QStringLiteral("…");
    fit.cut = true;
    return fit;
}

ReportGridFooter::Fit ReportGridFooter::fit(int column) const
{
    const QHeaderView *header = m_table->horizontalHeader();
    if (!m_model || column < 0 || column >= header->count())
        return {font(), QString(), false};
    return fitIn(m_model->footerText(column), textRect(header->visualIndex(column)).width());
}

bool ReportGridFooter::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip || !m_model)
        return QWidget::event(event);
    const QPoint at = static_cast<QHelpEvent *>(event)->pos();
    const QHeaderView *header = m_table->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column) || m_model->footerText(column).isEmpty())
            continue;
        const QRect cell = textRect(visual);
        if (!cell.contains(at))
            continue;
        // The tip shows the whole text only when fit reports a cut, matching what paintEvent
        // draws; a text shown whole gets no tip.
        if (fit(column).cut) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                               m_model->footerText(column), this, cell);
            return true;
        }
        break;
    }
    // Reached when no cut text lies under the pointer, so a tip left over from another cell is
    // closed.
    QToolTip::hideText();
    event->ignore();
    return true;
}

void ReportGridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Button));
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(0, 0, width() - 1, 0);

    const int left = viewportLeft();
    const int right = left + m_table->viewport()->width();
    if (left > 0)
        painter.drawLine(left - 1, 0, left - 1, height() - 1);
    if (!m_model)
        return;
    // Cells scrolled out to the left must not paint over the indicator part.
    painter.setClipRect(QRect(left, 0, right - left, height()));
    const QHeaderView *header = m_table->horizontalHeader();
    // Separators are drawn for all visible columns first, so a widened text cell drawn afterwards
    // can cover the lines it runs over.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        const QRect cell = cellRect(column);
        if (cell.right() < left || cell.left() > right)
            continue;
        painter.setPen(pal.color(QPalette::Mid));
        painter.drawLine(cell.right(), 1, cell.right(), cell.bottom());
    }
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        const QString footer = m_model->footerText(column);
        if (footer.isEmpty())
            continue;
        const QRect cell = textRect(visual);
        // A widened cell is filled first to erase the column separators it spans.
        if (cell.width() > cellRect(column).width())
            painter.fillRect(cell.adjusted(1, 1, -1, 0), pal.color(QPalette::Button));
        if (cell.right() < left || cell.left() > right)
            continue;
        const bool sum = m_model->column(column).footer == ReportColumn::Footer::Sum;
        const Fit f = fitIn(footer, cell.width());
        painter.setFont(f.font);
        painter.setPen(pal.color(QPalette::ButtonText));
        // Sums align right like numbers; counts align left so they can run on to the right.
        painter.drawText(cell.adjusted(2, 1, -3, 0),
                         int((sum ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter), f.shown);
    }
}

}  // namespace tavi

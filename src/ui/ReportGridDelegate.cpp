/*
 * Draws result-grid cells and handles clicks on tick cells. Any line that a grouped model marks as
 * something other than a plain row is drawn bold. A left-button release anywhere inside an enabled
 * checkable cell flips its check state through the model's setData.
 */
#include "ReportGridDelegate.h"

#include "ReportGroupedModel.h"

#include <QMouseEvent>

namespace tavi {

void ReportGridDelegate::initStyleOption(QStyleOptionViewItem *option,
                                         const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant kind = index.data(ReportGroupedModel::LineKindRole);
    // Models without the line-kind role return an invalid variant, so their cells keep the normal
    // font.
    if (kind.isValid() && kind.toInt() != int(ReportGrouping::Line::Kind::Row))
        option->font.setBold(true);
}

bool ReportGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
            return false;
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    // Press, double-click and move are answered here without the base class, so only the release
    // above changes the tick.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return false;
    default:
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
}

}  // namespace tavi

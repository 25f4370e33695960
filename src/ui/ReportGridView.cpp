/*
 * Builds the result grid widget: one framed panel holding the table, a footer and a separate
 * horizontal scroll bar. It keeps the table, its header, the grid model, an optional grouped model
 * and the recordset's cursor in step. setModel wraps the grid model in a ReportGroupedModel, and
 * attachTable puts whichever of the two is wanted on the table, so every row crossing the public
 * API is turned between shown rows and model rows by gridRow, gridIndex and shownIndex. Widths,
 * column order and the sort marker live in the model and are copied onto the header, with the
 * applying flag marking those copies so the header's signals do not write them back. The current
 * row flows both ways: table moves set the recordset's position in currentMoved, and recordset
 * moves call setCurrentRow.
 */
#include "ReportGridView.h"

#include "ReportFindDialog.h"
#include "ReportGridFooter.h"
#include "ReportGridHeader.h"
#include "ReportGridTable.h"
#include "ReportGroupedModel.h"
#include "services/Messages.h"
#include "services/db/Recordset.h"
#include "services/report/ReportGridModel.h"
#include "services/report/ReportTextExport.h"

#include <QAction>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace tavi {

// State behind ReportGridView; q points back to the view, which owns this object through d.
struct ReportGridView::Private
{
    explicit Private(ReportGridView *view) : q(view) {}

    void connectModel();
    void attachTable();
    void syncGroupActions();
    // Grouped can exist while the table still shows the plain model (nothing grouped), so row
    // mapping checks which model the table holds, not just whether grouped is set.
    bool showsGroups() const { return grouped && table->model() == grouped; }
    // A row of the table as a model row; -1 for a group's header or subtotal row.
    int gridRow(const QModelIndex &shown) const;
    // The model cell under a table cell, same column; invalid on header or subtotal rows or
    // without a model.
    QModelIndex gridIndex(const QModelIndex &shown) const;
    // The table's cell of a model cell; in a folded group its header's, or with `unfold` the
    // cell itself after unfolding the group.
    QModelIndex shownIndex(int row, int column, bool unfold) const;
    void applyWidths();
    void restoreColumnOrder();
    void syncSortMarker();
    void syncScrollBar();
    void followRecordset();
    void currentMoved();
    void sectionResized(int column, int newSize);
    void sectionMoved(int column, int oldVisual, int newVisual);

    ReportGridView *q;
    QFrame *frame = nullptr;
    // Not owned; the QPointer turns null if the model is deleted, so the checks on model see a
    // deleted model as none.
    QPointer<ReportGridModel> model;
    // Parented to the view but deleted and recreated by each setModel.
    ReportGroupedModel *grouped = nullptr;
    // Connections to the model, its recordset and grouped, cut on the next setModel and in the
    // destructor.
    QList<QMetaObject::Connection> modelConnections;
    // The table's selection whose current row this view follows.
    QPointer<QItemSelectionModel> followed;
    QAction *expandAll = nullptr;
    QAction *collapseAll = nullptr;
    ReportGridTable *table = nullptr;
    ReportGridFooter *footer = nullptr;
    QScrollBar *scrollBar = nullptr;
    QPointer<ReportFindDialog> find;
    // A search that found this cell goes on after it; otherwise it starts at the current cell.
    QPersistentModelIndex lastFound;
    QString lastSearch;
    // Widths and orders set from the model are not the user's changes.
    bool applying = false;
    // The row last announced by currentRowChanged, so the signal fires only on a real change.
    int lastRow = -1;
};

ReportGridView::ReportGridView(QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>(this))
{
    setObjectName(QStringLiteral("dbGrid"));
    QFont gridFont(QStringLiteral("宋体"));
    gridFont.setFamilies(
        {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    gridFont.setPointSize(9);
    setFont(gridFont);

    // The frame draws one border around table, footer and scroll bar together, which is why the
    // table itself gets no frame.
    auto *frame = d->frame = new QFrame(this);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    d->table = new ReportGridTable(frame);
    d->table->setObjectName(QStringLiteral("table"));
    d->table->setFrameStyle(QFrame::NoFrame);
    // The footer sits between the rows and the scroll bar, so the table's own bar makes way
    // for one below the footer.
    d->table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->footer = new ReportGridFooter(d->table, frame);
    d->footer->setObjectName(QStringLiteral("footer"));
    d->scrollBar = new QScrollBar(Qt::Horizontal, frame);
    d->scrollBar->setObjectName(QStringLiteral("horizontalScrollBar"));
    d->scrollBar->hide();

    auto *inner = new QVBoxLayout(frame);
    // Margins equal to the frame width keep the children inside the drawn border.
    inner->setContentsMargins(frame->frameWidth(), frame->frameWidth(), frame->frameWidth(),
                              frame->frameWidth());
    inner->setSpacing(0);
    inner->addWidget(d->table, 1);
    inner->addWidget(d->footer);
    inner->addWidget(d->scrollBar);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    // Focus given to the view goes to the table, where the keys are handled.
    setFocusProxy(d->table);

    QHeaderView *titles = d->table->horizontalHeader();
    const auto repaintFooter = [this] { d->footer->update(); };
    connect(titles, &QHeaderView::sectionResized, this,
            [this](int column, int, int newSize) { d->sectionResized(column, newSize); });
    connect(titles, &QHeaderView::sectionMoved, this,
            [this](int column, int from, int to) { d->sectionMoved(column, from, to); });
    // The model decides the sort; the marker is then read back from it, since syncSortMarker is
    // what drives the header's indicator.
    connect(titles, &QHeaderView::sectionClicked, this, [this](int column) {
        if (d->model)
            d->model->toggleSort(column);
        d->syncSortMarker();
    });
    connect(titles, &QHeaderView::geometriesChanged, this, repaintFooter);
    connect(d->table, &ReportGridTable::geometriesUpdated, this, [this] {
        d->syncScrollBar();
        d->footer->update();
    });

    // The table keeps its own horizontal bar, only hidden; the two bars copy each other's values,
    // and setValue with an unchanged value emits nothing, so the pair settles instead of looping.
    QScrollBar *hidden = d->table->horizontalScrollBar();
    connect(hidden, &QScrollBar::rangeChanged, this, [this] { d->syncScrollBar(); });
    connect(hidden, &QScrollBar::valueChanged, d->scrollBar, &QScrollBar::setValue);
    connect(hidden, &QScrollBar::valueChanged, this, repaintFooter);
    connect(d->scrollBar, &QScrollBar::valueChanged, hidden, &QScrollBar::setValue);

    // Header and subtotal rows map to -1 and emit nothing.
    connect(d->table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        const int row = d->gridRow(index);
        if (row >= 0)
            Q_EMIT rowDoubleClicked(row);
    });
    connect(d->table, &ReportGridTable::findRequested, this, &ReportGridView::showFindDialog);
    connect(d->table, &ReportGridTable::copyRequested, this, &ReportGridView::copySelection);
    auto *copy = new QAction(QStringLiteral("复制"), d->table);
    copy->setObjectName(QStringLiteral("actCopy"));
    copy->setShortcut(QKeySequence::Copy);
    // WidgetShortcut makes Ctrl+C act only while the table has focus.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &ReportGridView::copySelection);
    d->table->addAction(copy);
    d->expandAll = new QAction(QStringLiteral("全部展开"), this);
    d->expandAll->setObjectName(QStringLiteral("actExpandAll"));
    connect(d->expandAll, &QAction::triggered, this, [this] {
        if (d->grouped)
            d->grouped->grouping()->setAllFolded(false);
    });
    d->collapseAll = new QAction(QStringLiteral("全部折叠"), this);
    d->collapseAll->setObjectName(QStringLiteral("actCollapseAll"));
    connect(d->collapseAll, &QAction::triggered, this, [this] {
        if (d->grouped)
            d->grouped->grouping()->setAllFolded(true);
    });
    d->table->addAction(d->expandAll);
    d->table->addAction(d->collapseAll);
    // Hides the expand and collapse actions until the table shows groups.
    d->syncGroupActions();
    // The table's actions (copy, expand all, collapse all) become its right-click menu.
    d->table->setContextMenuPolicy(Qt::ActionsContextMenu);
    titles->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(titles, &QHeaderView::customContextMenuRequested, this,
            [this, titles](const QPoint &at) {
                // titleMenu builds a new menu each time; it deletes itself when closed.
                titleMenu(titles->logicalIndexAt(at))->popup(titles->viewport()->mapToGlobal(at));
            });
}

// The model is not owned and may outlive the view, so connections whose slots use d are cut here.
ReportGridView::~ReportGridView()
{
    for (const QMetaObject::Connection &c : d->modelConnections)
        disconnect(c);
    // The children report their own teardown (geometry, scrolling) to slots that use d, which
    // goes before them.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
}

// Order matters: the old connections go first so the old model's signals stop reaching d, and the
// table gets the plain model before the old grouped model is deleted, so it never holds a deleted
// model. connectModel needs the new grouped model in place, and attachTable may switch the table
// onto it.
void ReportGridView::setModel(ReportGridModel *model)
{
    for (const QMetaObject::Connection &c : d->modelConnections)
        disconnect(c);
    d->modelConnections.clear();
    d->model = model;
    d->table->setModel(model);
    delete d->grouped;
    d->grouped = model ? new ReportGroupedModel(model, this) : nullptr;
    d->footer->setModel(model);
    d->attachTable();
    d->connectModel();
    d->table->updateGeometry();
    d->applyWidths();
    d->syncSortMarker();
    // Puts the cursor on the recordset's current record.
    d->followRecordset();
}

void ReportGridView::Private::connectModel()
{
    if (!model)
        return;
    auto &c = modelConnections;
    // After a reset, widths and sort come from the model again and the cursor goes back to the
    // recordset's position.
    c << connect(model, &QAbstractItemModel::modelReset, q, [this] {
        applyWidths();
        syncSortMarker();
        table->updateGeometry();
        followRecordset();
        footer->update();
    });
    // The model now holds the new order, so the header sections are put back in model order.
    c << connect(model, &QAbstractItemModel::columnsMoved, q, [this] {
        restoreColumnOrder();
        applyWidths();
        syncSortMarker();
        footer->update();
    });
    c << connect(model, &QAbstractItemModel::headerDataChanged, q, [this] { syncSortMarker(); });
    c << connect(model, &ReportGridModel::footerChanged, footer, [this] { footer->update(); });
    // The comparison stops a loop: setCurrentRow leads to currentMoved, which calls setPosition
    // only when the position differs.
    c << connect(model->recordset(), &db::Recordset::currentChanged, q, [this](int row) {
        if (row != q->currentRow())
            q->setCurrentRow(row);
    });
    // The table shows the groups once the grouped rows are in place, and the plain rows again
    // when nothing is grouped.
    c << connect(grouped, &QAbstractItemModel::modelReset, q, [this] { attachTable(); });
    c << connect(grouped, &QAbstractItemModel::layoutChanged, q, [this] { attachTable(); });
}

// Shows the grouped model while the grouping is on, else the plain one. On a switch the current
// record is kept by carrying its model row across, and applying stays true so resizes and
// selection moves caused by the switch are not taken as the user's.
void ReportGridView::Private::attachTable()
{
    QAbstractItemModel *wanted = grouped && grouped->grouping()->isGrouped()
                                     ? static_cast<QAbstractItemModel *>(grouped)
                                     : static_cast<QAbstractItemModel *>(model.data());
    if (table->model() != wanted) {
        // Read before the switch, as a model cell, because the table's indexes belong to the model
        // being replaced.
        const QModelIndex current = gridIndex(table->currentIndex());
        {
            QScopedValueRollback guard(applying, true);
            table->setModel(wanted);
            applyWidths();
            syncSortMarker();
            if (current.isValid())
                q->setCurrentRow(current.row());
        }
        footer->update();
    }
    // The table gets a new selection model with each model, so the currentRowChanged hookup moves
    // to it after the old one is dropped.
    if (followed != table->selectionModel()) {
        if (followed)
            disconnect(followed, nullptr, q, nullptr);
        followed = table->selectionModel();
        if (followed)
            connect(followed, &QItemSelectionModel::currentRowChanged, q, [this] {
                if (!applying)
                    currentMoved();
            });
    }
    syncGroupActions();
}

void ReportGridView::Private::syncGroupActions()
{
    const bool shown = showsGroups();
    expandAll->setVisible(shown);
    collapseAll->setVisible(shown);
}

int ReportGridView::Private::gridRow(const QModelIndex &shown) const
{
    if (!shown.isValid())
        return -1;
    return showsGroups() ? grouped->gridRow(shown.row()) : shown.row();
}

QModelIndex ReportGridView::Private::gridIndex(const QModelIndex &shown) const
{
    const int row = gridRow(shown);
    return row >= 0 && model ? model->index(row, shown.column()) : QModelIndex();
}

// Callers check model first. A row of a folded group has no shown row (-1). Without unfold the
// group's header stands in; with unfold the group is unfolded, which rebuilds the grouped rows, so
// the row is looked up again.
QModelIndex ReportGridView::Private::shownIndex(int row, int column, bool unfold) const
{
    if (!showsGroups())
        return model->index(row, column);
    const int group = grouped->grouping()->groupOfRow(row);
    int shown = grouped->rowOfGridRow(row);
    if (shown < 0 && unfold) {
        grouped->grouping()->setFolded(group, false);
        shown = grouped->rowOfGridRow(row);
    }
    if (shown < 0)
        shown = grouped->headerRow(group);
    return shown >= 0 ? grouped->index(shown, column) : QModelIndex();
}

// Only columns both the model and the header know are touched, since the header can lag the
// model's column count.
void ReportGridView::Private::applyWidths()
{
    if (!model)
        return;
    // Keeps sectionResized from writing the same widths back to the model.
    QScopedValueRollback guard(applying, true);
    QHeaderView *titles = table->horizontalHeader();
    for (int c = 0; c < model->columnCount() && c < titles->count(); ++c)
        titles->resizeSection(c, model->column(c).width);
}

void ReportGridView::Private::restoreColumnOrder()
{
    // The model holds the column order, so the header keeps its sections in model order.
    QScopedValueRollback guard(applying, true);
    QHeaderView *titles = table->horizontalHeader();
    // The blocker keeps these moves from reaching sectionMoved. Example: with logical sections
    // shown in the order 2, 0, 1, logical 0 at visual 1 moves to 0, giving 0, 2, 1; then logical 1
    // at visual 2 moves to 1, giving 0, 1, 2.
    const QSignalBlocker blocker(titles);
    for (int logical = 0; logical < titles->count(); ++logical) {
        const int visual = titles->visualIndex(logical);
        if (visual != logical)
            titles->moveSection(visual, logical);
    }
    // With the header's signals blocked the table is not told of the moves, so both viewports are
    // repainted here.
    table->viewport()->update();
    titles->viewport()->update();
}

void ReportGridView::Private::syncSortMarker()
{
    QHeaderView *titles = table->horizontalHeader();
    // Column -1 (no model or no sort) shows no marker.
    const int column = model ? model->sortColumn() : -1;
    const Qt::SortOrder order = model ? model->sortOrder() : Qt::AscendingOrder;
    // Set only on a difference, and blocked so the header's sort signals stay silent.
    if (titles->sortIndicatorSection() != column || titles->sortIndicatorOrder() != order) {
        const QSignalBlocker blocker(titles);
        titles->setSortIndicator(column, order);
        titles->viewport()->update();
    }
}

void ReportGridView::Private::syncScrollBar()
{
    const QScrollBar *hidden = table->horizontalScrollBar();
    scrollBar->setRange(hidden->minimum(), hidden->maximum());
    scrollBar->setPageStep(hidden->pageStep());
    scrollBar->setSingleStep(hidden->singleStep());
    scrollBar->setValue(hidden->value());
    // The table reports its new range while a layout pass is placing it; showing or hiding the
    // bar inside that pass leaves the bar squeezed and a gap above the footer, so the change
    // waits for the pass to end.
    if ((hidden->maximum() > hidden->minimum()) != scrollBar->isVisibleTo(frame)) {
        QMetaObject::invokeMethod(
            scrollBar,
            [this] {
                // The range is read again when the queued call runs, as it may have changed since.
                const QScrollBar *range = table->horizontalScrollBar();
                scrollBar->setVisible(range->maximum() > range->minimum());
            },
            Qt::QueuedConnection);
    }
}

void ReportGridView::Private::followRecordset()
{
    // No model or a closed recordset gives -1, which clears the selection.
    const int row = model && model->recordset()->isOpen() ? model->recordset()->position() : -1;
    q->setCurrentRow(row);
    // Called directly so currentRowChanged is emitted even when the table's current cell did not
    // move.
    currentMoved();
}

void ReportGridView::Private::currentMoved()
{
    const int row = q->currentRow();
    // Only record rows move the recordset; on a header or subtotal row it keeps its position.
    if (model && row >= 0 && model->recordset()->position() != row)
        model->recordset()->setPosition(row);
    if (row != lastRow) {
        lastRow = row;
        Q_EMIT q->currentRowChanged(row);
    }
}

// User drags are stored in the model; the footer is repainted because its cells follow the column
// widths.
void ReportGridView::Private::sectionResized(int column, int newSize)
{
    if (!applying && model)
        model->setColumnWidth(column, newSize);
    footer->update();
}

void ReportGridView::Private::sectionMoved(int column, int oldVisual, int newVisual)
{
    if (applying || !model)
        return;
    {
        // Put the header back first: the model moves the column and the header follows it.
        QScopedValueRollback guard(applying, true);
        const QSignalBlocker blocker(table->horizontalHeader());
        table->horizontalHeader()->moveSection(newVisual, oldVisual);
    }
    // moveColumns inserts before the destination, so a move to the right needs one more. Example:
    // dragging from visual 1 to 3 gives destination 4; from 3 to 1 gives destination 1.
    const int destination = newVisual > oldVisual ? newVisual + 1 : newVisual;
    model->moveColumns(QModelIndex(), column, 1, QModelIndex(), destination);
    // Lines the header up with the model's new order, then widths and marker follow the moved
    // column.
    restoreColumnOrder();
    applyWidths();
    syncSortMarker();
    footer->update();
}

ReportGridModel *ReportGridView::model() const
{
    return d->model;
}

QTableView *ReportGridView::table() const
{
    return d->table;
}

ReportGridFooter *ReportGridView::footer() const
{
    return d->footer;
}

ReportGrouping *ReportGridView::grouping() const
{
    // Null while no model is set.
    return d->grouped ? d->grouped->grouping() : nullptr;
}

QMenu *ReportGridView::titleMenu(int column)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("titleMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    ReportGrouping *groups = grouping();
    QString field;
    // Grouping is offered only for a real column that is not the tick column and whose field
    // exists in the recordset.
    if (d->model && column >= 0 && column < d->model->columnCount() &&
        !d->model->column(column).checkColumn &&
        d->model->recordset()->fieldIndex(d->model->column(column).field) >= 0)
        field = d->model->column(column).field;
    QAction *groupBy = menu->addAction(QStringLiteral("按此列分组"));
    groupBy->setObjectName(QStringLiteral("actGroupBy"));
    // Disabled when already grouped by that field, compared without case.
    groupBy->setEnabled(groups && !field.isEmpty() &&
                        field.compare(groups->groupField(), Qt::CaseInsensitive) != 0);
    connect(groupBy, &QAction::triggered, this, [groups, field] { groups->setGroupField(field); });
    QAction *ungroup = menu->addAction(QStringLiteral("取消分组"));
    ungroup->setObjectName(QStringLiteral("actUngroup"));
    ungroup->setEnabled(groups && !groups->groupField().isEmpty());
    connect(ungroup, &QAction::triggered, this, [groups] { groups->setGroupField(QString()); });
    menu->addSeparator();
    // The shared expand and collapse actions stay owned by the view; deleting the menu leaves
    // them.
    menu->addAction(d->expandAll);
    menu->addAction(d->collapseAll);
    return menu;
}

QAction *ReportGridView::expandAllAction() const
{
    return d->expandAll;
}

QAction *ReportGridView::collapseAllAction() const
{
    return d->collapseAll;
}

bool ReportGridView::onGroupLine() const
{
    const QModelIndex current = d->table->currentIndex();
    return current.isValid() && d->gridRow(current) < 0;
}

int ReportGridView::currentRow() const
{
    return d->gridRow(d->table->currentIndex());
}

// An out-of-range row, or a model without columns, clears the selection. Otherwise the current
// column is kept, and the whole row is selected and scrolled into view.
void ReportGridView::setCurrentRow(int row)
{
    QItemSelectionModel *selection = d->table->selectionModel();
    if (!d->model || !selection)
        return;
    if (row < 0 || row >= d->model->rowCount() || d->model->columnCount() == 0) {
        selection->clear();
        return;
    }
    const QModelIndex current = d->table->currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    // No unfolding here: in a folded group the cursor lands on the header, and currentRow then
    // reads -1.
    const QModelIndex target = d->shownIndex(row, column, false);
    selection->setCurrentIndex(target,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    d->table->scrollTo(target);
}

void ReportGridView::showFindDialog()
{
    // Built once and held in a QPointer, so a dialog deleted elsewhere is built again on the next
    // call.
    if (!d->find) {
        d->find = new ReportFindDialog(this);
        d->find->setFont(font());
        connect(d->find, &ReportFindDialog::findNext, this, &ReportGridView::findNext);
    }
    d->find->show();
    d->find->raise();
    d->find->activateWindow();
}

ReportFindDialog *ReportGridView::findDialog() const
{
    return d->find;
}

bool ReportGridView::findNext(const QString &text, bool upwards)
{
    if (!d->model || text.isEmpty())
        return false;
    // The search works on model cells; grouped rows only set the order.
    const QModelIndex current = d->gridIndex(d->table->currentIndex());
    // Grouped rows are searched in the order they are shown, folded ones too.
    const std::vector<int> order =
        d->showsGroups() ? d->grouped->gridRowOrder() : std::vector<int>();
    const std::vector<int> *searched = order.empty() ? nullptr : &order;
    QModelIndex after = current;
    // A repeated search for the same text from the cell it last found starts just past that cell.
    if (!current.isValid() || current != d->lastFound || text != d->lastSearch) {
        // A new search looks at the current cell first: it goes on from the cell beside it.
        const qint64 columns = d->model->columnCount();
        const qint64 cells = d->model->rowCount() * columns;
        qint64 place = current.isValid() ? current.row() : 0;
        if (searched && current.isValid())
            place = std::find(order.begin(), order.end(), current.row()) - order.begin();
        const qint64 cell = current.isValid() ? place * columns + current.column() : 0;
        // Steps one cell against the search direction so the search looks at the current cell
        // first. Example: with 5 columns and the current cell at row 3, column 2 (cell 17), a
        // downward search starts after cell 16 (row 3, column 1). At cell 0 going down, beside is
        // -1 and the start is invalid.
        const qint64 beside = upwards ? cell + 1 : cell - 1;
        const auto rowAt = [&](qint64 at) { return searched ? order[size_t(at)] : int(at); };
        after = beside >= 0 && beside < cells
                    ? d->model->index(rowAt(beside / columns), int(beside % columns))
                    : QModelIndex();
    }
    // A null order means plain model order.
    const QModelIndex found = d->model->findNext(text, after, upwards, searched);
    if (!found.isValid()) {
        // The message opens over the find dialog while it is visible.
        QWidget *owner = d->find && d->find->isVisible() ? static_cast<QWidget *>(d->find) : this;
        MsgInfo(owner, QStringLiteral("找不到“%1”").arg(text));
        return false;
    }
    d->lastFound = found;
    d->lastSearch = text;
    // Unfolds the group so the found cell can be shown and made current.
    const QModelIndex shown = d->shownIndex(found.row(), found.column(), true);
    d->table->setCurrentIndex(shown);
    d->table->scrollTo(shown);
    return true;
}

namespace {

// A spreadsheet reads a pasted cell with a tab, a line break or a leading quote only in quotes.
QString pastedCell(const QString &text)
{
    // Plain cells go out as they are; others are wrapped in quotes with inner quotes doubled.
    // Example: a cell holding x, a tab, then y goes out in quotes around all three; a cell
    // starting "a goes out as """a".
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')) && !text.startsWith(QLatin1Char('"')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString pastedLine(const QStringList &cells)
{
    QStringList out;
    out.reserve(cells.size());
    for (const QString &c : cells)
        out << pastedCell(c);
    // Cells joined by tabs; every line, the last too, ends with a line break.
    return out.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

}  // namespace

QString ReportGridView::selectionText() const
{
    if (!d->model)
        return QString();
    // Selected rows are sorted in shown order, so grouped output follows the grouped order; header
    // and subtotal rows are then dropped.
    QList<int> shown;
    for (const QModelIndex &index : d->table->selectionModel()->selectedRows())
        shown << index.row();
    std::sort(shown.begin(), shown.end());
    QList<int> rows;
    for (const int row : shown) {
        const int gridRow = d->gridRow(d->table->model()->index(row, 0));
        if (gridRow >= 0)
            rows << gridRow;
    }
    // With nothing selected, falls back to the current record.
    if (rows.isEmpty() && currentRow() >= 0)
        rows << currentRow();
    if (rows.isEmpty())
        return QString();
    const ReportTextExport text(*d->model);
    // Titles first, then one line per row, cells as the grid shows them.
    QString out = pastedLine(text.header());
    for (int row : rows)
        out += pastedLine(text.row(row));
    return out;
}

void ReportGridView::copySelection()
{
    // An empty result leaves the clipboard untouched.
    const QString text = selectionText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

}  // namespace tavi

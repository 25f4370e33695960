#pragma once

#include <QWidget>
#include <memory>

class QAction;
class QMenu;
class QTableView;

namespace tavi {

class ReportFindDialog;
class ReportGridFooter;
class ReportGridModel;
class ReportGrouping;

/// The result grid `dbGrid`: a table over the report's grid model with title buttons that sort,
/// two-level headers, a footer row that stays visible, the tick column of selection lists and
/// a find dialog (Ctrl+F), copying rows for a spreadsheet (Ctrl+C, or "复制" in the context
/// menu) and the rows in groups with subtotals, folding and unfolding. Rows, the current row
/// and the signals are the model's rows whether grouped or not.
class ReportGridView : public QWidget
{
    Q_OBJECT

public:
    explicit ReportGridView(QWidget *parent = nullptr);
    ~ReportGridView() override;

    /// Shows a model (not owned); columns, widths and footers follow it.
    void setModel(ReportGridModel *model);
    ReportGridModel *model() const;
    /// The table inside, for tests and keyboard focus.
    QTableView *table() const;

    /// The footer row under the rows.
    ReportGridFooter *footer() const;

    /// How this grid groups its rows; the stored definition is not changed by it.
    ReportGrouping *grouping() const;
    /// A column title's context menu ("按此列分组", "取消分组", "全部展开", "全部折叠"), deleted
    /// when closed.
    QMenu *titleMenu(int column);
    /// "全部展开" and "全部折叠", in the title and row context menus while rows are grouped.
    QAction *expandAllAction() const;
    QAction *collapseAllAction() const;
    /// True while the cursor is on a group's header or subtotal row, not on a record.
    bool onGroupLine() const;

    /// Model row of the current cell; -1 when none or on a group's header or subtotal row. It is
    /// the result set's current record.
    int currentRow() const;
    /// Makes a model row current; in a folded group the cursor goes to the group's header and
    /// the current row is none.
    void setCurrentRow(int row);

    /// Shows the find dialog (Ctrl+F), not modally.
    void showFindDialog();
    /// The find dialog once shown; nullptr before.
    ReportFindDialog *findDialog() const;
    /// Selects the next cell after the current one (before it when `upwards`) whose shown text
    /// contains `text`, going round past the last (first) row; a new search includes the current
    /// cell. Tells the user and returns false only when no cell holds the text.
    bool findNext(const QString &text, bool upwards = false);

    /// The selected rows (the current one when none is selected) as tab-separated text, titles
    /// first, cells as the grid shows them.
    QString selectionText() const;
    /// Puts `selectionText()` on the clipboard.
    void copySelection();

Q_SIGNALS:
    void rowDoubleClicked(int row);
    void currentRowChanged(int row);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace tavi

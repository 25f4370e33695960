/*
 * Shows the report categories in a one-column grid and lets the operator add, edit and delete
 * them. m_categories holds the rows as read from ReportStore, and the grid mirrors it index for
 * index, so each action takes the current grid row and looks the category up in m_categories.
 * Adding and editing go through a modal TfrmLB_Add; deleting asks first and warns how many reports
 * the category holds. m_changed is cleared on each show and set after any category is stored or
 * removed.
 */
#include "LBFrm.h"

#include "LB_AddFrm.h"
#include "services/Messages.h"
#include "services/Session.h"
#include "services/UiPlatform.h"
#include "services/report/ReportStore.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tavi {

TfrmLB::TfrmLB(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmLB"));
    setWindowTitle(QStringLiteral("报表分类"));
    resize(538, 396);

    auto *toolBar = new QFrame(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    auto *row = new QHBoxLayout(toolBar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    // Each tool button gets a fixed 61×35 size and the object name that keyPressEvent later looks
    // it up by.
    const auto button = [&](const char *name, const QString &caption, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(toolBar);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFixedSize(61, 35);
        row->addWidget(b);
        return b;
    };
    auto *add = button("btnAdd", QStringLiteral("添加F5"), QStyle::SP_FileIcon);
    auto *edit = button("btnEdit", QStringLiteral("修改F6"), QStyle::SP_FileDialogDetailedView);
    auto *del = button("btnDel", QStringLiteral("删除F7"), QStyle::SP_TrashIcon);
    auto *line = new QFrame(toolBar);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedSize(8, 31);
    row->addWidget(line);
    auto *close = button("btnClose", QStringLiteral("关闭ESC"), QStyle::SP_DialogCloseButton);
    row->addStretch(1);

    // One column holds the category name; the category behind a row is m_categories at the same
    // index.
    m_grid = new QTableWidget(0, 1, this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("名称")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(toolBar);
    main->addWidget(m_grid, 1);

    connect(add, &QToolButton::clicked, this, [this] { openForm(true); });
    connect(edit, &QToolButton::clicked, this, [this] { openForm(false); });
    connect(del, &QToolButton::clicked, this, &TfrmLB::btnDelClick);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    // A double click edits the clicked category, since the click has already made it the current
    // row.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { openForm(false); });
}

void TfrmLB::showEvent(QShowEvent *event)
{
    // Each showing starts a fresh record of changes, so a reopened dialog reports only what
    // changed during that showing.
    m_changed = false;
    fillList();
    TfrmBase::showEvent(event);
}

void TfrmLB::keyPressEvent(QKeyEvent *event)
{
    // The captions name the keys, so the keys do what they say.
    const int key = event->key();
    if (key == Qt::Key_F5 || key == Qt::Key_F6 || key == Qt::Key_F7) {
        const char *names[] = {"btnAdd", "btnEdit", "btnDel"};
        // Qt's F5, F6 and F7 key codes are consecutive, so key - Key_F5 gives 0, 1 or 2 and picks
        // btnAdd, btnEdit or btnDel; clicking the button runs the same path as a mouse click.
        findChild<QToolButton *>(QLatin1String(names[key - Qt::Key_F5]))->click();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

void TfrmLB::fillList(int keepId)
{
    // The row is read before the grid is refilled, so the cursor can stay near where it was.
    const int row = m_grid->currentRow();
    m_categories = ReportStore(session()).categories();
    m_grid->setRowCount(int(m_categories.size()));
    int current = -1;
    for (int i = 0; i < m_categories.size(); ++i) {
        m_grid->setItem(i, 0, new QTableWidgetItem(m_categories[i].name));
        // A category with the id just stored takes the cursor, even if sorting moved it to another
        // row.
        if (m_categories[i].id == keepId)
            current = i;
    }
    if (m_categories.isEmpty())
        return;
    if (current < 0)
        current = std::clamp(row, 0, int(m_categories.size()) - 1);
    m_grid->setCurrentCell(current, 0);
}

void TfrmLB::openForm(bool newCategory)
{
    const int row = m_grid->currentRow();
    // Editing needs a real current row; adding does not.
    if (!newCategory && (row < 0 || row >= m_categories.size()))
        return;
    TfrmLB_Add form(this);
    form.setNewCategory(newCategory);
    if (!newCategory)
        form.setCategory(m_categories[row]);
    UiPlatform::instance().execModal(form);
    // With "continue adding" ticked, one form may store several categories; storedId is the last
    // one stored, and that one gets the cursor.
    if (form.storedCount() > 0) {
        m_changed = true;
        fillList(form.storedId());
    }
}

void TfrmLB::btnDelClick()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_categories.size())
        return;
    const ReportCategory &category = m_categories[row];
    QString question = QStringLiteral("您确定要删除类别“%1”吗？").arg(category.name);
    // Its reports stay, but the operator should know they lose their tab.
    if (const qsizetype held = ReportStore(session()).reports(category.id).size(); held > 0)
        question += QStringLiteral("\n类别中的%1个报表将不再有自己的页签，仍可在“全部报表”中找到。")
                        .arg(held);
    // Declining the question leaves the category and the list untouched.
    if (!MsgAsk(this, question))
        return;
    QString error;
    // On failure the list is not reread and m_changed stays as it was.
    if (!ReportStore(session()).removeCategory(category.id, &error)) {
        MsgError(this, QStringLiteral("删除类别时出错，类别没有删除。"), error);
        return;
    }
    // The centre drops the tab of a deleted category too; its reports stay under 全部报表.
    m_changed = true;
    fillList();
}

}  // namespace tavi

/*
 * Edits one row of a parameter grid in a dialog. The constructor reads the row's eight cells into
 * the fields, and OK writes all of them back to the same row and closes the dialog. In order, the
 * cells are field, title, type, list content, default, SQL and two flags compared against
 * GridCells::yes(). The list panel is shown only for the types that take a list, and the dialog's
 * height is refitted each time the type changes.
 */
#include "EditFieldFrm.h"

#include "GridCells.h"
#include "InputLimit.h"
#include "ListSourcePanel.h"
#include "services/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavi {

const QStringList &TfrmEditField::types()
{
    // The type is stored in its cell as this text, not as an index, so a cell must match an entry
    // exactly for the combo to select it.
    static const QStringList list{
        QStringLiteral("文本型"),     QStringLiteral("长文本型"),   QStringLiteral("数字型"),
        QStringLiteral("金额型"),     QStringLiteral("下拉框"),     QStringLiteral("单选框"),
        QStringLiteral("复选框"),     QStringLiteral("日期型"),     QStringLiteral("备注型"),
        QStringLiteral("按钮文本框"), QStringLiteral("分类显示型"), QStringLiteral("明细表")};
    return list;
}

TfrmEditField::TfrmEditField(QTableWidget *grid, int row, QWidget *parent)
    : TfrmBase(parent), m_grid(grid), m_row(row)
{
    setObjectName(QStringLiteral("frmEditField"));
    setWindowTitle(QStringLiteral("字段属性"));

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("edtField"));
    // The field name is shown read-only but still written back unchanged on OK.
    m_field->setReadOnly(true);
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("edtName"));
    m_title->setMaxLength(25);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("cblLX"));
    m_type->addItems(types());
    m_listPanel = new ListSourcePanel(this);
    // The panel's own text box, read and written directly for column 3.
    m_list = m_listPanel->text();
    m_default = new QLineEdit(this);
    m_default->setObjectName(QStringLiteral("edtDefault"));
    m_default->setMaxLength(120);
    m_sql = new QPlainTextEdit(this);
    m_sql->setObjectName(QStringLiteral("mmoSql"));
    m_sql->setFixedHeight(50);
    m_noEmpty = new QCheckBox(QStringLiteral("不能为空"), this);
    m_noEmpty->setObjectName(QStringLiteral("chkNoEmpty"));
    m_checkExists = new QCheckBox(QStringLiteral("检查是否重复"), this);
    m_checkExists->setObjectName(QStringLiteral("chkCheckExists"));
    auto *ok = dialogButton(QStringLiteral("确定(&O)"), "btnOK");
    auto *cancel = dialogButton(QStringLiteral("取消(&C)"), "btnCancel");

    auto *top = new QGridLayout;
    top->addWidget(ListSourcePanel::fieldLabel(QStringLiteral("字    段：")), 0, 0);
    top->addWidget(m_field, 0, 1);
    top->addWidget(ListSourcePanel::fieldLabel(QStringLiteral("字段标题：")), 1, 0);
    top->addWidget(m_title, 1, 1);
    top->addWidget(ListSourcePanel::fieldLabel(QStringLiteral("参数类型：")), 2, 0);
    top->addWidget(m_type, 2, 1);
    auto *bottom = new QGridLayout;
    bottom->addWidget(ListSourcePanel::fieldLabel(QStringLiteral("默 认 值：")), 0, 0);
    bottom->addWidget(m_default, 0, 1);
    bottom->addWidget(ListSourcePanel::fieldLabel(QStringLiteral("SQL参数：")), 1, 0, Qt::AlignTop);
    bottom->addWidget(m_sql, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_noEmpty);
    buttons->addWidget(m_checkExists);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(m_listPanel);
    main->addLayout(bottom);
    main->addLayout(buttons);

    m_field->setText(GridCells::text(grid, row, 0));
    m_title->setText(GridCells::text(grid, row, 1));
    // indexOf gives -1 for a text not in the list, which leaves the combo with no current item; OK
    // then writes an empty type rather than the first entry.
    m_type->setCurrentIndex(int(types().indexOf(GridCells::text(grid, row, 2))));
    m_list->setPlainText(GridCells::text(grid, row, 3));
    m_default->setText(GridCells::text(grid, row, 4));
    m_sql->setPlainText(GridCells::text(grid, row, 5));
    m_noEmpty->setChecked(GridCells::text(grid, row, 6) == GridCells::yes());
    m_checkExists->setChecked(GridCells::text(grid, row, 7) == GridCells::yes());
    // The stored list content holds fewer characters than the original box took.
    m_listPanel->setLimit(50);
    // QPlainTextEdit has no maximum length of its own, so the 120-character limit is attached from
    // outside.
    InputLimit::attach(m_sql, 120);
    // Runs before the type signal is connected, so the first visibility and size are set once
    // directly.
    applyTypeRule();

    connect(m_type, &QComboBox::currentIndexChanged, this, &TfrmEditField::applyTypeRule);
    connect(ok, &QPushButton::clicked, this, &TfrmEditField::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEditField::applyTypeRule()
{
    static const QStringList withList{QStringLiteral("下拉框"), QStringLiteral("单选框"),
                                      QStringLiteral("按钮文本框")};
    // Only the drop-down, radio and button-text types show the list panel.
    m_listPanel->setVisible(withList.contains(m_type->currentText()));
    // The layout is activated first so its size hint reflects the panel just shown or hidden; the
    // width stays at 439, and only the height follows.
    layout()->activate();
    setFixedSize(439, layout()->sizeHint().height());
}

void TfrmEditField::btnOKClick()
{
    // A blank or all-space title keeps the dialog open with no cell changed.
    if (m_title->text().trimmed().isEmpty()) {
        MsgWarning(this, QStringLiteral("参数名称不能为空"));
        m_title->setFocus();
        return;
    }
    GridCells::setText(m_grid, m_row, 0, m_field->text());
    GridCells::setText(m_grid, m_row, 1, m_title->text());
    // With no current item the type cell is cleared instead of taking the combo's text.
    GridCells::setText(m_grid, m_row, 2,
                       m_type->currentIndex() >= 0 ? m_type->currentText() : QString());
    GridCells::setText(m_grid, m_row, 3, m_list->toPlainText());
    GridCells::setText(m_grid, m_row, 4, m_default->text());
    GridCells::setText(m_grid, m_row, 5, m_sql->toPlainText());
    GridCells::setText(m_grid, m_row, 6,
                       m_noEmpty->isChecked() ? GridCells::yes() : GridCells::no());
    GridCells::setText(m_grid, m_row, 7,
                       m_checkExists->isChecked() ? GridCells::yes() : GridCells::no());
    // Closes only after all eight cells are written.
    accept();
}

void TfrmEditField::btnListClick()
{
    m_listPanel->chooseSource();
}

}  // namespace tavi

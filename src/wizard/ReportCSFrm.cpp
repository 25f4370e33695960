/*
 * Builds the dialog that adds or changes one query parameter and writes the result straight into
 * the parameter tree through ParamList. The constructor lays out the fields and gives a new
 * parameter the placeholder WizardRules::nextPlaceholder derives from those already listed, or
 * fills everything from the edited item. It then runs applyTypeRule once before connecting the
 * type box, so loading a stored type does not fire it. applyTypeRule shows the list-source panel
 * only for list-backed types and locks the name for the cross-table type. btnOKClick checks the
 * name, then updates the item or appends a row and may stay open for another.
 */
#include "ReportCSFrm.h"

#include "InputLimit.h"
#include "ListSourcePanel.h"
#include "ParamList.h"
#include "services/Messages.h"
#include "services/report/WizardRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavi {

namespace {

const QString kCrossTable = QStringLiteral("交叉表");
const QString kCrossTableName = QStringLiteral("[交叉表]");

}  // namespace

// The order here is the combo box's order: a stored type is found by the index of its text in this
// list.
const QStringList &TfrmReportCS::types()
{
    static const QStringList list{QStringLiteral("文本型"),     QStringLiteral("数字型"),
                                  QStringLiteral("下拉框"),     QStringLiteral("单选框"),
                                  QStringLiteral("复选框"),     QStringLiteral("日期型"),
                                  QStringLiteral("日期组合框"), QStringLiteral("日期组合框2"),
                                  QStringLiteral("按钮文本框"), kCrossTable,
                                  QStringLiteral("分类表")};
    return list;
}

TfrmReportCS::TfrmReportCS(QTreeWidget *list, QTreeWidgetItem *editing, QWidget *parent)
    : TfrmBase(parent), m_list(list), m_editing(editing)
{
    setObjectName(QStringLiteral("frmReportCS"));
    setWindowTitle(QStringLiteral("查询参数"));

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edtName"));
    m_name->setMaxLength(25);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("cblLX"));
    m_type->addItems(types());
    m_placeholder = new QLineEdit(this);
    m_placeholder->setObjectName(QStringLiteral("edtCS"));
    m_placeholder->setReadOnly(true);
    m_placeholder->setMaxLength(25);
    m_listPanel = new ListSourcePanel(this);
    m_listText = m_listPanel->text();
    m_default = new QLineEdit(this);
    m_default->setObjectName(QStringLiteral("edtDefault"));
    m_default->setMaxLength(120);
    m_sql = new QPlainTextEdit(this);
    m_sql->setObjectName(QStringLiteral("mmoSql"));
    m_sql->setPlaceholderText(QStringLiteral(" and 字段 like '%{1}%'"));
    m_next = new QCheckBox(QStringLiteral("添加完成后继续添加下一条"), this);
    m_next->setObjectName(QStringLiteral("chkNext"));
    auto *ok = dialogButton(QStringLiteral("确定(&O)"), "btnOK");
    auto *cancel = dialogButton(QStringLiteral("取消(&C)"), "btnCancel");

    auto *top = new QGridLayout;
    top->addWidget(ListSourcePanel::fieldLabel(QStringLiteral("参数名称：")), 0, 0);
    top->addWidget(m_name, 0, 1);
    top->addWidget(ListSourcePanel::fieldLabel(QStringLiteral("参数类型：")), 1, 0);
    top->addWidget(m_type, 1, 1);
    top->addWidget(ListSourcePanel::fieldLabel(QStringLiteral("参    数：")), 2, 0);
    top->addWidget(m_placeholder, 2, 1);
    auto *bottom = new QGridLayout;
    bottom->addWidget(ListSourcePanel::fieldLabel(QStringLiteral("默 认 值：")), 0, 0);
    bottom->addWidget(m_default, 0, 1);
    bottom->addWidget(ListSourcePanel::fieldLabel(QStringLiteral("SQL参数：")), 1, 0, Qt::AlignTop);
    bottom->addWidget(m_sql, 1, 1);
    m_sql->setFixedHeight(60);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_next);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(m_listPanel);
    main->addLayout(bottom);
    main->addLayout(buttons);

    m_placeholder->setText(WizardRules::nextPlaceholder(ParamList::placeholders(m_list)));
    if (m_editing) {
        const ReportParam p = ParamList::read(m_editing);
        m_placeholder->setText(p.csValue);
        m_name->setText(p.csName);
        // A type not in types() gives index -1, which leaves the box with no item; btnOKClick then
        // saves an empty type.
        m_type->setCurrentIndex(int(types().indexOf(p.cslx)));
        m_default->setText(p.csDefault);
        m_listText->setPlainText(p.csList);
        m_sql->setPlainText(p.csSql);
        // Editing is limited to one parameter, so the continue-adding box is hidden.
        m_next->hide();
    }
    m_listPanel->setLimit(250);
    InputLimit::attach(m_sql, 250);
    // Runs after the fields are filled so panel visibility and the name lock match the loaded
    // type; for the cross-table type the stored name is replaced by kCrossTableName.
    applyTypeRule();

    connect(m_type, &QComboBox::currentIndexChanged, this, &TfrmReportCS::applyTypeRule);
    connect(ok, &QPushButton::clicked, this, &TfrmReportCS::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmReportCS::applyTypeRule()
{
    static const QStringList withList{QStringLiteral("下拉框"), QStringLiteral("单选框"),
                                      QStringLiteral("按钮文本框"), kCrossTable,
                                      QStringLiteral("分类表")};
    const QString type = m_type->currentText();
    m_listPanel->setVisible(withList.contains(type));
    const bool cross = type == kCrossTable;
    if (cross)
        m_name->setText(kCrossTableName);
    m_name->setReadOnly(cross);
    QPalette palette = m_name->palette();
    // The name box takes its background from the read-only placeholder box when locked and from an
    // editable box otherwise, so it looks like what it is.
    palette.setColor(QPalette::Base,
                     (cross ? m_placeholder : m_default)->palette().color(QPalette::Base));
    m_name->setPalette(palette);
    fitHeight();
}

void TfrmReportCS::fitHeight()
{
    // The layout is activated first so its size hint already reflects the list panel just shown or
    // hidden; the width stays fixed at 442.
    layout()->activate();
    setFixedSize(442, layout()->sizeHint().height());
}

void TfrmReportCS::btnOKClick()
{
    // A name of only spaces counts as empty; the dialog stays open with focus on the name.
    if (m_name->text().trimmed().isEmpty()) {
        MsgWarning(this, QStringLiteral("参数名称不能为空"));
        m_name->setFocus();
        return;
    }
    ReportParam p;
    p.csValue = m_placeholder->text();
    p.csName = m_name->text();
    p.cslx = m_type->currentIndex() >= 0 ? m_type->currentText() : QString();
    p.csDefault = m_default->text();
    p.csList = m_listText->toPlainText();
    p.csSql = m_sql->toPlainText();
    if (m_editing) {
        // The placeholder is not written back, so an edited parameter keeps the placeholder it
        // had.
        ParamList::write(m_editing, p, false);
        accept();
        return;
    }
    auto *item = new QTreeWidgetItem(m_list);
    ParamList::write(item, p, true);
    // The new row becomes current so the list shows the parameter just added.
    m_list->setCurrentItem(item);
    if (!m_next->isChecked()) {
        accept();
        return;
    }
    // To continue, the texts are cleared but the type is kept, and the next placeholder is derived
    // again, now counting the row just added.
    m_name->clear();
    m_default->clear();
    m_sql->clear();
    m_listText->clear();
    m_placeholder->setText(WizardRules::nextPlaceholder(ParamList::placeholders(m_list)));
    applyTypeRule();
    m_name->setFocus();
}

void TfrmReportCS::btnListClick()
{
    m_listPanel->chooseSource();
}

}  // namespace tavi

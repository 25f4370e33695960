/*
 * Builds the list-content row shared by the parameter and edit-field dialogs: a label of fixed
 * width, the list text box and a button. The button opens TfrmFun modally and, when the dialog is
 * accepted, inserts its "[SQL:…]" macro at the caret of the text box.
 */
#include "ListSourcePanel.h"

#include "FunFrm.h"
#include "InputLimit.h"
#include "services/UiPlatform.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tavi {

ListSourcePanel::ListSourcePanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlList"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("mmoList"));
    m_text->setPlaceholderText(QStringLiteral("每行一项，或 [SQL:select …]"));
    m_text->setFixedHeight(70);
    auto *button = new QPushButton(QStringLiteral("…"), this);
    button->setObjectName(QStringLiteral("btnList"));
    button->setToolTip(QStringLiteral("用SQL语句生成列表"));
    // Without auto-default, pressing Enter in the host dialog does not trigger this button.
    button->setAutoDefault(false);
    button->setFixedWidth(28);
    auto *row = new QGridLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(fieldLabel(QStringLiteral("列表内容：")), 0, 0, Qt::AlignTop);
    row->addWidget(m_text, 0, 1);
    row->addWidget(button, 0, 2, Qt::AlignTop);
    connect(button, &QPushButton::clicked, this, &ListSourcePanel::chooseSource);
}

void ListSourcePanel::setLimit(int limit)
{
    InputLimit::attach(m_text, limit);
}

void ListSourcePanel::chooseSource()
{
    // The dialog's parent is the top-level window, so it is modal over the whole host dialog
    // rather than over this panel.
    TfrmFun fun(window());
    if (UiPlatform::instance().execModal(fun) == QDialog::Accepted)
        m_text->insertPlainText(fun.ListSourceText());
}

QLabel *ListSourcePanel::fieldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    // Every label gets 72 pixels, so the text boxes of stacked rows start at the same x.
    label->setFixedWidth(72);
    return label;
}

}  // namespace tavi

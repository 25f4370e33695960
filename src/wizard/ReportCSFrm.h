#pragma once

#include "ui/BaseFrm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tavi {

class ListSourcePanel;

/// The query parameter dialog: adds a parameter to the wizard's parameter list, or changes the
/// one given, writing into the list itself.
class TfrmReportCS : public TfrmBase
{
    Q_OBJECT

public:
    /// `editing` null: a new parameter is appended to `list`; else that item is changed.
    TfrmReportCS(QTreeWidget *list, QTreeWidgetItem *editing, QWidget *parent = nullptr);

    /// The parameter types offered, in order.
    static const QStringList &types();
    bool IsNewParameter() const { return m_editing == nullptr; }

    void btnOKClick();
    void btnListClick();

private:
    void applyTypeRule();
    void fitHeight();

    QTreeWidget *m_list;
    QTreeWidgetItem *m_editing;
    QLineEdit *m_name = nullptr;
    QComboBox *m_type = nullptr;
    QLineEdit *m_placeholder = nullptr;
    ListSourcePanel *m_listPanel = nullptr;
    QPlainTextEdit *m_listText = nullptr;
    QLineEdit *m_default = nullptr;
    QPlainTextEdit *m_sql = nullptr;
    QCheckBox *m_next = nullptr;
};

}  // namespace tavi

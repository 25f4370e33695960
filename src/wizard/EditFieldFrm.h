#pragma once

#include "ui/BaseFrm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace tavi {

class ListSourcePanel;

/// The edit-field dialog: all properties of one row of the wizard's editable-field grid in one
/// form, written back into the row by "确定(&O)".
class TfrmEditField : public TfrmBase
{
    Q_OBJECT

public:
    TfrmEditField(QTableWidget *grid, int row, QWidget *parent = nullptr);

    /// The input types offered, in order.
    static const QStringList &types();

    void btnOKClick();
    void btnListClick();

private:
    void applyTypeRule();

    QTableWidget *m_grid;
    int m_row;
    QLineEdit *m_field = nullptr;
    QLineEdit *m_title = nullptr;
    QComboBox *m_type = nullptr;
    ListSourcePanel *m_listPanel = nullptr;
    QPlainTextEdit *m_list = nullptr;
    QLineEdit *m_default = nullptr;
    QPlainTextEdit *m_sql = nullptr;
    QCheckBox *m_noEmpty = nullptr;
    QCheckBox *m_checkExists = nullptr;
};

}  // namespace tavi

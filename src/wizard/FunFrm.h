#pragma once

#include "ui/BaseFrm.h"

class QListWidget;
class QPlainTextEdit;

namespace tavi {

/// The list source dialog: the author writes and tests a SELECT statement and gets it back as a
/// list-source macro "[SQL:" + statement + "]".
class TfrmFun : public TfrmBase
{
    Q_OBJECT

public:
    explicit TfrmFun(QWidget *parent = nullptr);

    /// The macro of the statement, set by "确定(&O)".
    const QString &ListSourceText() const { return m_listSource; }

    void btnTestClick();
    void btnOKClick();

private:
    QListWidget *m_kinds = nullptr;
    QPlainTextEdit *m_sql = nullptr;
    QString m_listSource;
};

}  // namespace tavi

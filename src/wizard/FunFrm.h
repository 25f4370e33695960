#pragma once

#include "services/report/StatementTest.h"
#include "ui/BaseFrm.h"

#include <memory>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace tavi {

class BackgroundQuery;

/// The list source dialog: the author writes and tests a SELECT statement and gets it back as a
/// list-source macro "[SQL:" + statement + "]".
class TfrmFun : public TfrmBase
{
    Q_OBJECT

public:
    explicit TfrmFun(QWidget *parent = nullptr);
    ~TfrmFun() override;

    /// The macro of the statement, set by "确定(&O)".
    const QString &ListSourceText() const { return m_listSource; }

    /// Tests the statement on a worker thread and tells the outcome when it ends; pressed while
    /// a test runs, it stops that test.
    void btnTestClick();
    void btnOKClick();
    bool isTesting() const;
    void done(int result) override;

private:
    void testEnded();

    std::unique_ptr<BackgroundQuery> m_query;
    StatementTest m_pending;
    QPushButton *m_test = nullptr;
    QPushButton *m_ok = nullptr;
    QListWidget *m_kinds = nullptr;
    QPlainTextEdit *m_sql = nullptr;
    QString m_listSource;
};

}  // namespace tavi

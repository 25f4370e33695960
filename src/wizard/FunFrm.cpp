/*
 * Runs the list source dialog: the author types a statement, may test it on a BackgroundQuery
 * worker, and on OK gets it wrapped as "[SQL:" + statement + "]" in m_listSource, which the caller
 * reads through ListSourceText(). While the worker runs, the test button turns into a stop button
 * and OK is disabled; testEnded puts both back. done() and the destructor both stop a running test
 * before the dialog goes, because the worker's lambda writes into m_pending of this object.
 */
#include "FunFrm.h"

#include "services/BackgroundQuery.h"
#include "services/Messages.h"
#include "services/Session.h"
#include "services/Tdm.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tavi {

TfrmFun::TfrmFun(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmFun"));
    setWindowTitle(QStringLiteral("函数"));
    setFixedSize(416, 289);

    m_kinds = new QListWidget(this);
    m_kinds->setObjectName(QStringLiteral("lstLB"));
    m_kinds->addItem(QStringLiteral("绑字数据"));
    // Only one kind is listed, so row 0 is the only row that can be current.
    m_kinds->setCurrentRow(0);
    m_kinds->setFixedWidth(100);
    m_sql = new QPlainTextEdit(this);
    m_sql->setObjectName(QStringLiteral("mmoSql"));
    m_sql->setPlaceholderText(QStringLiteral("select 名称 from 表 order by 名称"));
    auto *test = m_test = dialogButton(QStringLiteral("测试SQL"), "btnTest");
    auto *ok = m_ok = dialogButton(QStringLiteral("确定(&O)"), "btnOK");
    auto *cancel = dialogButton(QStringLiteral("取消(&C)"), "btnCancel");

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_kinds, 0, 0);
    layout->addWidget(m_sql, 0, 1, 1, 4);
    layout->addWidget(test, 1, 1);
    layout->setColumnStretch(2, 1);
    layout->addWidget(ok, 1, 3);
    layout->addWidget(cancel, 1, 4);

    connect(test, &QPushButton::clicked, this, &TfrmFun::btnTestClick);
    connect(ok, &QPushButton::clicked, this, &TfrmFun::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmFun::~TfrmFun()
{
    // The worker writes into this dialog: it stops first.
    m_query.reset();
}

bool TfrmFun::isTesting() const
{
    return m_query && m_query->isRunning();
}

void TfrmFun::btnTestClick()
{
    if (isTesting()) {
        m_query->cancel();
        return;
    }
    if (!session().dm)
        return;
    if (!m_query) {
        // The worker is made on the first test and reused for later ones; its finished signal is
        // connected only here, so testEnded runs once per test.
        m_query = std::make_unique<BackgroundQuery>(session().dm->adoConn);
        connect(m_query.get(), &BackgroundQuery::finished, this, &TfrmFun::testEnded);
    }
    m_test->setText(QStringLiteral("停止测试"));
    m_ok->setEnabled(false);
    // The session is captured by pointer and the statement by value, so the worker never reads the
    // text box from its own thread.
    Session *s = &session();
    const QString sql = m_sql->toPlainText();
    m_query->start([this, s, sql] { m_pending = StatementTest::run(*s, sql); });
}

void TfrmFun::testEnded()
{
    m_test->setText(QStringLiteral("测试SQL"));
    m_ok->setEnabled(true);
    // A stopped test only restores the buttons and shows no verdict.
    if (m_query->wasCancelled())
        return;
    if (m_pending.passed())
        MsgInfo(this, QStringLiteral("Sql语句正确"));
    else
        MsgError(this, QStringLiteral("Sql语句错误，数据库不能执行这条语句："), m_pending.error());
}

void TfrmFun::done(int result)
{
    // Esc and 取消 stop a running test first.
    if (isTesting()) {
        m_query->cancel();
        return;
    }
    TfrmBase::done(result);
}

void TfrmFun::btnOKClick()
{
    m_listSource = QStringLiteral("[SQL:") + m_sql->toPlainText() + QStringLiteral("]");
    accept();
}

}  // namespace tavi

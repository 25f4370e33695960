/*
 * Test fixture over CentreFixture that opens the report wizard on a copy of the demo hotel and
 * drives it through its named child controls. The navigation helpers click, next and finish wrap
 * every step with settle, so that a background statement test has ended before the next action and
 * before any assertion. Helpers that open a dialog expect the caller, or themselves, to queue a ui
 * expectation before the click. The list and grid helpers read and write items by their text,
 * which keeps tests independent of item order.
 */
#pragma once

#include "centre/CentreFixture.h"
#include "wizard/NewReportFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace tavi::test {

// The wizard over a copy of the demo hotel, driven through its controls.
class WizardFixture : public CentreFixture
{
protected:
    // Report id 0 with a category opens a new definition; a failed prepare is recorded, but the
    // window is still shown and returned.
    std::unique_ptr<TfrmNewReport> openWizard(int reportId, const QString &category = {})
    {
        auto w = std::make_unique<TfrmNewReport>();
        QString error;
        EXPECT_TRUE(w->prepare({reportId, category}, &error)) << error.toStdString();
        w->show();
        settle(*w);
        return w;
    }
    std::unique_ptr<TfrmNewReport> openNew(const char *category = "综合报表")
    {
        return openWizard(0, QString::fromUtf8(category));
    }
    // Returns the id of whatever findByTitle returns; no check is made that the title exists.
    int reportId(const char *title) { return store().findByTitle(QString::fromUtf8(title)).id; }

    static void click(const QWidget &w, const char *button)
    {
        child<QPushButton>(w, button)->click();
        // Only the wizard has a statement test to wait for; buttons on other dialogs are simply
        // clicked.
        if (const auto *wizard = qobject_cast<const TfrmNewReport *>(&w))
            settle(*wizard);
    }
    static void next(TfrmNewReport &w)
    {
        // Settling before the click keeps it from acting while a test is still running; settling
        // after lets the page change that follows a passed test happen first.
        settle(w);
        w.btnNextClick();
        settle(w);
    }
    static void finish(TfrmNewReport &w)
    {
        settle(w);
        w.btnFinishClick();
        settle(w);
    }
    // Waits, with the window taking its events, until its statement test has ended.
    static void settle(const TfrmNewReport &w)
    {
        EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.isTesting(); }, 60000))
            << "the statement test did not end";
    }
    static void setText(const QWidget &w, const char *name, const QString &text)
    {
        // A QLineEdit of that name is preferred; otherwise the name must belong to a
        // QPlainTextEdit.
        if (auto *line = w.findChild<QLineEdit *>(QLatin1String(name)))
            line->setText(text);
        else
            child<QPlainTextEdit>(w, name)->setPlainText(text);
    }
    static QStringList items(const QListWidget *list, bool tickedOnly = false)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) {
            if (!tickedOnly || list->item(i)->checkState() == Qt::Checked)
                out << list->item(i)->text();
        }
        return out;
    }
    // Sets the exact ticked set: every item not named is unticked, and names with no matching item
    // are ignored.
    static void tick(const QListWidget *list, const QStringList &names)
    {
        for (int i = 0; i < list->count(); ++i) {
            list->item(i)->setCheckState(names.contains(list->item(i)->text()) ? Qt::Checked
                                                                               : Qt::Unchecked);
        }
    }
    static QList<QStringList> rows(const QTableWidget *grid)
    {
        QList<QStringList> out;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < grid->columnCount(); ++c)
                row << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
            out << row;
        }
        return out;
    }
    static QStringList column(const QTableWidget *grid, int c)
    {
        QStringList out;
        // c must be below the grid's column count, or indexing the row fails.
        for (const QStringList &row : rows(grid))
            out << row[c];
        return out;
    }
    static void setCell(QTableWidget *grid, int row, int c, const QString &text)
    {
        // The cell must already hold an item; this does not create one.
        grid->item(row, c)->setText(text);
    }

    // Adds a parameter through the parameter dialog.
    void addParam(TfrmNewReport &w, const QString &name, const QString &type, const QString &sql,
                  const QString &list = {}, const QString &def = {});

    // A new ordinary report over the guests, walked to its column grid.
    std::unique_ptr<TfrmNewReport> guestReportAtGrid(const QString &title);

    // Every definition row, as text, to compare before and after.
    QString definitionDump();
};

}  // namespace tavi::test

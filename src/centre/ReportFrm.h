#pragma once

#include "services/report/ReportDefinition.h"
#include "ui/BaseFrm.h"
#include "ui/WindowRegistry.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;

namespace tavi {

class BackgroundQuery;

/// The report centre: the stored reports by category and favourites, and the starting point
/// for running, testing, creating, changing, deleting, exporting and importing them.
class TfrmReport : public TfrmBase
{
    Q_OBJECT

public:
    explicit TfrmReport(QWidget *parent = nullptr);
    ~TfrmReport() override;

    /// Tag of the active tab: 0 all reports, -1 favourites, else the category id.
    int activeTag() const;
    /// Makes the tab with a tag active; false when there is none.
    bool selectTag(int tag);
    /// The report of the current grid row; null when the list is empty.
    const ReportDefinition *currentReport() const;
    /// The reports the list shows, in order.
    const QList<ReportDefinition> &reports() const { return m_reports; }

    /// The two fixed tabs followed by one tab per category; the active tab stays when it still
    /// exists.
    void buildTabs();
    /// Rereads the reports of the active tab and shows those the search text finds, keeping the
    /// current report (or its neighbour) current.
    void fillList(int keepReportId = 0);
    /// True while a package is read, written or added beside the window.
    bool isBusy() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QPushButton *addButton(const QString &name, const QString &caption);
    void runReport(bool testMode);
    void btnSetFavClick();
    void btnAddClick();
    void btnEditClick();
    /// After the wizard: the saved report current in the list.
    void showSaved(const WizardOutcome &outcome);
    void btnDelClick();
    void btnLBClick();
    void btnExportClick();
    void btnImportClick();
    void tabChanged();
    void rememberView();
    /// Shows the reports of the tab, as last read, that the search text finds.
    void showMatching(int keepReportId = 0);
    int rememberedTag() const;
    /// Runs `work` on a worker thread with the window's controls disabled, then `then` on the
    /// window's thread; Esc and the close box stop the work instead of closing the window.
    void runBeside(std::function<void()> work, std::function<void()> then);
    void addImported(ReportDefinitionRows rows, int category);

    QTabBar *m_tabs = nullptr;
    QTableWidget *m_grid = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_btnSetFav = nullptr;
    /// 0 while the favourite button sets the mark, 1 while it removes it.
    int m_favTag = 0;
    /// The active tab's reports as last read, and those of them the list shows.
    QList<ReportDefinition> m_tabReports;
    QList<ReportDefinition> m_reports;
    bool m_shown = false;
    bool m_building = false;
    std::unique_ptr<BackgroundQuery> m_work;
    std::function<void()> m_afterWork;
    std::vector<QPointer<QWidget>> m_disabledForWork;
};

}  // namespace tavi

#pragma once

#include "services/HostSchema.h"
#include "services/report/ReportDefinition.h"
#include "services/report/StatementTest.h"
#include "ui/BaseFrm.h"
#include "ui/WindowRegistry.h"

#include <QMap>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavi {

class BackgroundQuery;

/// The definition wizard: a new report in a category, or a change of a stored one, walked
/// through its identity, statement and parameters, the shown columns and their properties, and,
/// for base-data reports, the editable fields. The definition is stored through the report store
/// in one transaction when the walk ends.
class TfrmNewReport : public TfrmBase
{
    Q_OBJECT

public:
    enum Page
    {
        PageReport,
        PageFields,
        PageFieldGrid,
        PageEditFields,
        PageEditFieldGrid,
    };

    /// Rows the parameter list shows; more scroll.
    static constexpr int kParamRows = 5;

    explicit TfrmNewReport(QWidget *parent = nullptr);
    ~TfrmNewReport() override;

    /// Prepares the pages for a request; for a change loads the definition. False, with the
    /// reason, when the stored definition cannot be read.
    bool prepare(const WizardRequest &request, QString *error);

    bool IsNewReport() const { return m_isNew; }
    int ReportId() const { return m_reportId; }
    Page page() const;
    /// The last statement test, whose columns serve pages 2 and 4.
    const StatementTest &statementTest() const { return m_test; }
    bool SqlTestPassed() const { return m_test.passed(); }
    const QString &OptionFlags() const { return m_optionFlags; }
    /// The id of the stored report after a save; 0 before.
    int savedReportId() const { return m_savedId; }
    /// The parameters of the list, in list order.
    QList<ReportParam> params() const;

    void btnNextClick();
    void btnPriorClick();
    void btnFinishClick();
    /// Starts a test of the statement (placeholders removed) on a worker thread; the window
    /// stays responsive and offers a cancel. When it ends the preview shows its rows, `loud`
    /// also tells the outcome, and `then` runs; a cancelled test keeps the previous preview.
    void testStatement(bool loud, std::function<void()> then = {});
    /// True while a statement test runs.
    bool isTesting() const;
    /// Stops the running statement test.
    void cancelTest();
    /// Whether the author changed anything since the wizard opened (pages built by the walk
    /// count from when they were built).
    bool isModified() const;

    /// Closing without a save asks before a changed definition is thrown away.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

Q_SIGNALS:
    /// A statement test has ended, cancelled or not.
    void testFinished();

private:
    enum class Left
    {
        Moved,
        Saved,
        Failed
    };

    QWidget *buildReportPage();
    QWidget *buildFieldsPage();
    QWidget *buildFieldGridPage();
    QWidget *buildEditFieldsPage();
    QWidget *buildEditFieldGridPage();
    QTableWidget *makeGrid(const char *name, const QStringList &headings, int keyColumn);
    QWidget *checkListPage(const char *name, const QString &text, QListWidget *list,
                           const QString &choice, QComboBox *box);
    QWidget *gridPage(const char *name, QTableWidget *grid, const char *upName,
                      const char *downName);
    void showPage(Page page);
    int reportType() const;
    void typeChanged();
    void loadDefinition();
    /// What the author can change on a page, as one text.
    QString pageState(Page page) const;

    /// Refuses, with the reason, a page the walk may not leave; the report page's statement
    /// must have passed the test that ran just before, unless `withTest` is false.
    bool checkPage(Page page, bool withTest = true);
    void testEnded();
    /// Reads the database's tables and columns on the worker, after a running test.
    void loadSchema();
    void schemaEnded();
    void insertSchemaName(QTreeWidgetItem *item);
    /// The placeholders the last test took out that no parameter has, as a sentence; empty
    /// when there are none.
    QString missingParameters() const;
    void showTestProgress();
    void setTestButtonsEnabled(bool enabled);
    /// Whether no other report has the title, after offering a free one when another has it.
    bool titleIsFree();
    Left leavePage(Page page);
    void buildFieldList();
    void buildColumnGrid();
    void buildEditFieldList();
    void buildEditFieldGrid();
    Left save(bool withEditFields);
    ReportDefinitionRows definitionRows(bool withEditFields) const;
    /// The stored column or editable field of a changed report by field; null when none.
    const ReportColumnDef *storedColumn(const QString &field) const;
    const ReportEditField *storedEditField(const QString &field) const;

    void addParam();
    void editParam();
    void deleteParam();
    void moveParam(int step);
    void paramSelectionChanged();
    void refreshConditions();
    void moveGridRow(QTableWidget *grid, int step);
    void openEditField(int row);
    void detailReportChosen();
    void tickAll(bool ticked);
    void retitle(bool fourPlaces);
    void showPreview();

    /// Sort-key columns of the two grids.
    static constexpr int kFieldKey = 5;
    static constexpr int kEditFieldKey = 8;

    bool m_isNew = true;
    int m_reportId = 0;
    QStringList m_storedShownFields;
    QStringList m_storedEditFields;
    QString m_storedGroupField;
    QString m_optionFlags;
    ReportDefinitionRows m_stored;
    StatementTest m_test;
    int m_savedId = 0;
    // Each page's state when it was opened or built.
    QMap<Page, QString> m_pageStates;
    bool m_sized = false;
    // The test on the worker writes only m_pendingTest; the window takes it when it ends.
    std::unique_ptr<BackgroundQuery> m_testQuery;
    StatementTest m_pendingTest;
    // The schema is read on the same worker; a test asked for meanwhile waits for it.
    bool m_readingSchema = false;
    bool m_schemaWanted = false;
    bool m_testQueued = false;
    bool m_queuedLoud = false;
    QList<SchemaTable> m_pendingSchema;
    QStringList m_pendingUnassigned;
    QStringList m_unassigned;
    bool m_loudTest = false;
    std::function<void()> m_afterTest;
    // True while a step that needed a fresh test carries on after it.
    bool m_testFresh = false;
    QTimer m_testTicker;
    QLabel *m_testState = nullptr;
    QPushButton *m_stopTest = nullptr;

    QStackedWidget *m_nb = nullptr;
    QPushButton *m_prior = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_finish = nullptr;
    QRadioButton *m_types[4] = {};
    QLineEdit *m_title = nullptr;
    QLineEdit *m_bh = nullptr;
    QComboBox *m_category = nullptr;
    QLabel *m_addReportLabel = nullptr;
    QComboBox *m_addReport = nullptr;
    QLabel *m_templateLabel = nullptr;
    QLineEdit *m_template = nullptr;
    QTreeWidget *m_params = nullptr;
    QPushButton *m_paramUp = nullptr;
    QPushButton *m_paramDown = nullptr;
    QPlainTextEdit *m_sql = nullptr;
    QTreeWidget *m_schema = nullptr;
    QTableWidget *m_preview = nullptr;
    QLabel *m_previewNote = nullptr;
    QCheckBox *m_options[4] = {};
    QListWidget *m_fields = nullptr;
    QComboBox *m_groupField = nullptr;
    QTableWidget *m_fieldGrid = nullptr;
    QListWidget *m_editFields = nullptr;
    QComboBox *m_detailReport = nullptr;
    QTableWidget *m_editFieldGrid = nullptr;
};

}  // namespace tavi

#include "NewReportFrm.h"

#include "EditFieldFrm.h"
#include "InputLimit.h"
#include "ParamList.h"
#include "ReportCSFrm.h"
#include "WizardGridDelegate.h"
#include "services/Messages.h"
#include "services/Session.h"
#include "services/Tdm.h"
#include "services/UiPlatform.h"
#include "services/report/CommandLineValues.h"
#include "services/report/ListValues.h"
#include "services/report/QueryComposer.h"
#include "services/report/ReportStore.h"
#include "services/report/WizardRules.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavi {

namespace {

const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
const QString kNoGrouping = QStringLiteral("不使用分组");
const QString kNone = QStringLiteral("无");
const QString kDetail = QStringLiteral("[明细表]");
const QString kNextCaption = QStringLiteral("下一步(&N)");
const QString kDoneCaption = QStringLiteral("完成(&N)");
constexpr int kFieldKey = 5;
constexpr int kEditFieldKey = 8;

/// The grid's own list of input types (with "日期组合框", which the edit-field dialog lacks).
const QStringList &gridTypes()
{
    static const QStringList list{
        QStringLiteral("文本型"),     QStringLiteral("长文本型"),   QStringLiteral("数字型"),
        QStringLiteral("下拉框"),     QStringLiteral("金额型"),     QStringLiteral("单选框"),
        QStringLiteral("复选框"),     QStringLiteral("日期型"),     QStringLiteral("备注型"),
        QStringLiteral("日期组合框"), QStringLiteral("按钮文本框"), QStringLiteral("分类显示型"),
        QStringLiteral("明细表")};
    return list;
}

QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

QList<QStringList> gridRows(const QTableWidget *grid)
{
    QList<QStringList> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid->columnCount(); ++c)
            row << cellText(grid, r, c);
        rows << row;
    }
    return rows;
}

void setGridRows(QTableWidget *grid, const QList<QStringList> &rows)
{
    grid->setRowCount(0);
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            auto *item = new QTableWidgetItem(c < rows[r].size() ? rows[r][c] : QString());
            // The field names are the grid's fixed first column.
            if (c == 0)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            grid->setItem(r, c, item);
        }
    }
}

/// The non-empty titles of a column grid by field.
QHash<QString, QString> titlesOf(const QTableWidget *grid)
{
    QHash<QString, QString> titles;
    for (const QStringList &row : gridRows(grid)) {
        if (!row[1].isEmpty())
            titles[row[0]] = row[1];
    }
    return titles;
}

QStringList tickedItems(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    }
    return out;
}

QListWidgetItem *addCheckItem(QListWidget *list, const QString &text, bool ticked)
{
    auto *item = new QListWidgetItem(text, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    return item;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("lblPage"));
    return label;
}

QPushButton *smallButton(const QString &text, const char *name, const QString &hint,
                         QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setAutoDefault(false);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(text) + 24);
    return button;
}

}  // namespace

TfrmNewReport::TfrmNewReport(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmNewReport"));
    setWindowTitle(QStringLiteral("新建报表"));
    setFixedSize(576, 412);

    m_nb = new QStackedWidget(this);
    m_nb->setObjectName(QStringLiteral("nb"));
    m_nb->addWidget(buildReportPage());
    m_nb->addWidget(buildFieldsPage());
    m_nb->addWidget(buildFieldGridPage());
    m_nb->addWidget(buildEditFieldsPage());
    m_nb->addWidget(buildEditFieldGridPage());

    m_prior = new QPushButton(QStringLiteral("上一步(&P)"), this);
    m_prior->setObjectName(QStringLiteral("btnPrior"));
    m_next = new QPushButton(kNextCaption, this);
    m_next->setObjectName(QStringLiteral("btnNext"));
    m_finish = new QPushButton(QStringLiteral("完成(&C)"), this);
    m_finish->setObjectName(QStringLiteral("btnFinish"));
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {m_prior, m_next, m_finish, cancel})
        b->setAutoDefault(false);
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(m_prior);
    bar->addWidget(m_next);
    bar->addWidget(m_finish);
    bar->addWidget(cancel);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    main->addWidget(m_nb, 1);
    main->addLayout(bar);

    connect(m_prior, &QPushButton::clicked, this, &TfrmNewReport::btnPriorClick);
    connect(m_next, &QPushButton::clicked, this, &TfrmNewReport::btnNextClick);
    connect(m_finish, &QPushButton::clicked, this, &TfrmNewReport::btnFinishClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget *TfrmNewReport::buildReportPage()
{
    auto *page = new QWidget(m_nb);
    page->setObjectName(QStringLiteral("pgReport"));
    auto *types = new QButtonGroup(page);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("报表类型："), page));
    const char *names[4] = {"rdoReport", "rdoBaseInfo", "rdoInfoSel", "rdoRmReport"};
    const QString captions[4] = {QStringLiteral("报表"), QStringLiteral("基础数据"),
                                 QStringLiteral("信息选择"), QStringLiteral("RmReport报表")};
    for (int i = 0; i < 4; ++i) {
        m_types[i] = new QRadioButton(captions[i], page);
        m_types[i]->setObjectName(QLatin1String(names[i]));
        types->addButton(m_types[i], i);
        typeRow->addWidget(m_types[i]);
        m_types[i]->setChecked(i == 0);
        connect(m_types[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                typeChanged();
        });
    }
    typeRow->addStretch(1);

    m_title = new QLineEdit(page);
    m_title->setObjectName(QStringLiteral("edtTitle"));
    InputLimit::attach(m_title, 50);
    m_bh = new QLineEdit(page);
    m_bh->setObjectName(QStringLiteral("edtBH"));
    m_bh->setMaxLength(25);
    m_category = new QComboBox(page);
    m_category->setObjectName(QStringLiteral("cblLB"));
    m_addReportLabel = new QLabel(QStringLiteral("添加报表："), page);
    m_addReport = new QComboBox(page);
    m_addReport->setObjectName(QStringLiteral("cblAddReport"));
    m_templateLabel = new QLabel(QStringLiteral("模板文件名："), page);
    m_template = new QLineEdit(page);
    m_template->setObjectName(QStringLiteral("edtRmReport"));
    InputLimit::attach(m_template, 50);

    auto *identity = new QGridLayout;
    identity->addWidget(new QLabel(QStringLiteral("报表标题："), page), 0, 0);
    identity->addWidget(m_title, 0, 1);
    identity->addWidget(new QLabel(QStringLiteral("报表编号："), page), 0, 2);
    identity->addWidget(m_bh, 0, 3);
    identity->addWidget(new QLabel(QStringLiteral("报表类别："), page), 1, 0);
    identity->addWidget(m_category, 1, 1);
    // The add report and the template name share one place: one of them at most is shown.
    identity->addWidget(m_addReportLabel, 1, 2);
    identity->addWidget(m_templateLabel, 1, 2);
    identity->addWidget(m_addReport, 1, 3);
    identity->addWidget(m_template, 1, 3);
    identity->setColumnStretch(1, 1);
    identity->setColumnStretch(3, 1);

    m_params = new QTreeWidget(page);
    m_params->setObjectName(QStringLiteral("lsvCS"));
    ParamList::setUp(m_params);
    m_paramUp = smallButton(QStringLiteral("↑"), "btnCSUp", QStringLiteral("向上移动"), page);
    m_paramDown = smallButton(QStringLiteral("↓"), "btnCSDown", QStringLiteral("向下移动"), page);
    auto *add =
        smallButton(QStringLiteral("添加"), "btnAddCS", QStringLiteral("添加查询参数"), page);
    auto *edit =
        smallButton(QStringLiteral("修改"), "btnEditCS", QStringLiteral("修改查询参数"), page);
    auto *del =
        smallButton(QStringLiteral("删除"), "btnDelCS", QStringLiteral("删除查询参数"), page);
    auto *moves = new QVBoxLayout;
    moves->addWidget(m_paramUp);
    moves->addWidget(m_paramDown);
    moves->addStretch(1);
    auto *edits = new QVBoxLayout;
    edits->addWidget(add);
    edits->addWidget(edit);
    edits->addWidget(del);
    edits->addStretch(1);
    auto *paramRow = new QHBoxLayout;
    paramRow->addLayout(moves);
    paramRow->addWidget(m_params, 1);
    paramRow->addLayout(edits);

    m_sql = new QPlainTextEdit(page);
    m_sql->setObjectName(QStringLiteral("mmoSql"));
    m_sql->setPlaceholderText(QStringLiteral("select … from … where 1=1 {1}"));
    auto *test = smallButton(QStringLiteral("测试(&T)"), "btnTest",
                             QStringLiteral("执行语句（去掉参数），显示结果的前几行"), page);
    m_preview = new QTableWidget(page);
    m_preview->setObjectName(QStringLiteral("grdPreview"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->verticalHeader()->setDefaultSectionSize(18);
    m_preview->verticalHeader()->hide();
    m_previewNote = new QLabel(QStringLiteral("测试(T)后这里显示语句结果的前几行"), page);
    m_previewNote->setObjectName(QStringLiteral("lblPreview"));
    m_previewNote->setWordWrap(true);
    auto *previewBox = new QWidget(page);
    auto *previewLayout = new QVBoxLayout(previewBox);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(1);
    previewLayout->addWidget(m_previewNote);
    previewLayout->addWidget(m_preview, 1);
    auto *split = new QSplitter(Qt::Vertical, page);
    split->addWidget(m_sql);
    split->addWidget(previewBox);
    split->setSizes({70, 50});
    auto *sqlRow = new QHBoxLayout;
    sqlRow->addWidget(split, 1);
    auto *testColumn = new QVBoxLayout;
    testColumn->addWidget(test);
    testColumn->addStretch(1);
    sqlRow->addLayout(testColumn);

    const char *optionNames[4] = {"chkMultiTitle", "chkMustInput", "chkCross", "chkCategory"};
    const QString optionCaptions[4] = {
        QStringLiteral("多行表头"), QStringLiteral("至少必须输入一个查询条件"),
        QStringLiteral("使用交叉表"), QStringLiteral("使用分类列表")};
    auto *optionRow = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_options[i] = new QCheckBox(optionCaptions[i], page);
        m_options[i]->setObjectName(QLatin1String(optionNames[i]));
        optionRow->addWidget(m_options[i]);
    }
    optionRow->addStretch(1);

    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(4);
    grid->addLayout(typeRow, 0, 0, 1, 2);
    grid->addLayout(identity, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("查询参数："), page), 2, 0, Qt::AlignTop);
    grid->addLayout(paramRow, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("SQL语句："), page), 3, 0, Qt::AlignTop);
    grid->addLayout(sqlRow, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("扩展参数："), page), 4, 0);
    grid->addLayout(optionRow, 4, 1);
    grid->setRowStretch(2, 2);
    grid->setRowStretch(3, 3);

    connect(add, &QPushButton::clicked, this, &TfrmNewReport::addParam);
    connect(edit, &QPushButton::clicked, this, &TfrmNewReport::editParam);
    connect(del, &QPushButton::clicked, this, &TfrmNewReport::deleteParam);
    connect(m_paramUp, &QPushButton::clicked, this, [this] { moveParam(-1); });
    connect(m_paramDown, &QPushButton::clicked, this, [this] { moveParam(1); });
    connect(m_params, &QTreeWidget::itemDoubleClicked, this, &TfrmNewReport::editParam);
    connect(m_params, &QTreeWidget::currentItemChanged, this,
            &TfrmNewReport::paramSelectionChanged);
    connect(test, &QPushButton::clicked, this, [this] { testStatement(true); });
    paramSelectionChanged();
    return page;
}

QWidget *TfrmNewReport::checkListPage(const char *name, const QString &text, QListWidget *list,
                                      const QString &choice, QComboBox *box)
{
    auto *page = new QWidget(m_nb);
    page->setObjectName(QLatin1String(name));
    list->setParent(page);
    box->setParent(page);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(choice, page));
    row->addWidget(box, 1);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption(text, page));
    layout->addWidget(list, 1);
    layout->addLayout(row);
    return page;
}

QWidget *TfrmNewReport::gridPage(const char *name, QTableWidget *grid, const char *upName,
                                 const char *downName)
{
    auto *page = new QWidget(m_nb);
    page->setObjectName(QLatin1String(name));
    grid->setParent(page);
    auto *up = smallButton(QStringLiteral("↑"), upName, QStringLiteral("向上移动"), page);
    auto *down = smallButton(QStringLiteral("↓"), downName, QStringLiteral("向下移动"), page);
    auto *moves = new QVBoxLayout;
    moves->addWidget(up);
    moves->addWidget(down);
    moves->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addWidget(grid, 1);
    row->addLayout(moves);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption(QStringLiteral("请设置字段属性："), page));
    layout->addLayout(row, 1);
    connect(up, &QPushButton::clicked, this, [this, grid] { moveGridRow(grid, -1); });
    connect(down, &QPushButton::clicked, this, [this, grid] { moveGridRow(grid, 1); });
    return page;
}

QTableWidget *TfrmNewReport::makeGrid(const char *name, const QStringList &headings, int keyColumn)
{
    auto *grid = new QTableWidget(0, int(headings.size()), this);
    grid->setObjectName(QLatin1String(name));
    grid->setHorizontalHeaderLabels(headings);
    grid->setColumnHidden(keyColumn, true);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setColumnWidth(0, 110);
    return grid;
}

QWidget *TfrmNewReport::buildFieldsPage()
{
    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("lsvField"));
    m_groupField = new QComboBox(this);
    m_groupField->setObjectName(QStringLiteral("cblGroupField"));
    return checkListPage("pgFields", QStringLiteral("请选择您需要的显示在列表中的字段："), m_fields,
                         QStringLiteral("数据分组："), m_groupField);
}

QWidget *TfrmNewReport::buildFieldGridPage()
{
    m_fieldGrid = makeGrid("grdField",
                           {QStringLiteral("字段"), QStringLiteral("标题"), QStringLiteral("宽度"),
                            QStringLiteral("格式"), QStringLiteral("是否合计"), QString()},
                           kFieldKey);
    auto *delegate = new WizardGridDelegate(m_fieldGrid);
    delegate->setChoices(4, {kNo, kYes}, 0);
    delegate->setLimit(1, 50);
    delegate->setLimit(3, 250);
    m_fieldGrid->setItemDelegate(delegate);
    m_fieldGrid->setColumnWidth(1, 140);
    m_fieldGrid->setColumnWidth(2, 60);
    m_fieldGrid->setColumnWidth(3, 120);
    m_fieldGrid->setColumnWidth(4, 70);
    return gridPage("pgFieldGrid", m_fieldGrid, "btnFieldUp", "btnFieldDown");
}

QWidget *TfrmNewReport::buildEditFieldsPage()
{
    m_editFields = new QListWidget(this);
    m_editFields->setObjectName(QStringLiteral("lsvEditField"));
    m_detailReport = new QComboBox(this);
    m_detailReport->setObjectName(QStringLiteral("cblMXField"));
    connect(m_detailReport, &QComboBox::activated, this, &TfrmNewReport::detailReportChosen);

    // The check lists of pages 2 and 4 share one menu.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pmField"));
    menu->addAction(QStringLiteral("全选中(&A)"), this, [this] { tickAll(true); });
    menu->addAction(QStringLiteral("全不选(&D)"), this, [this] { tickAll(false); });
    for (QListWidget *list : {m_fields, m_editFields}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this,
                [menu, list](const QPoint &at) { menu->popup(list->mapToGlobal(at)); });
    }
    return checkListPage("pgEditFields", QStringLiteral("请选择您要编辑的字段："), m_editFields,
                         QStringLiteral("明细表字段："), m_detailReport);
}

QWidget *TfrmNewReport::buildEditFieldGridPage()
{
    m_editFieldGrid =
        makeGrid("grdEditField",
                 {QStringLiteral("字段"), QStringLiteral("标题"), QStringLiteral("类型"),
                  QStringLiteral("列表内容"), QStringLiteral("默认值"), QStringLiteral("Sql参数"),
                  QStringLiteral("不能为空"), QStringLiteral("检查重复"), QString()},
                 kEditFieldKey);
    auto *delegate = new WizardGridDelegate(m_editFieldGrid);
    delegate->setChoices(2, gridTypes(), -1);
    delegate->setChoices(6, {kYes, kNo}, 0);
    delegate->setChoices(7, {kYes, kNo}, 0);
    const auto open = [this](int row) { openEditField(row); };
    for (int c = 3; c <= 5; ++c)
        delegate->setSettingButton(c, open);
    delegate->setLimit(1, 50);
    delegate->setLimit(3, 50);
    delegate->setLimit(4, 250);
    delegate->setLimit(5, 250);
    m_editFieldGrid->setItemDelegate(delegate);
    m_editFieldGrid->setColumnWidth(0, 66);
    m_editFieldGrid->setColumnWidth(1, 64);
    m_editFieldGrid->setColumnWidth(2, 76);
    for (int c = 3; c <= 5; ++c)
        m_editFieldGrid->setColumnWidth(c, 58);
    m_editFieldGrid->setColumnWidth(6, 54);
    m_editFieldGrid->setColumnWidth(7, 54);

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pmEditField"));
    menu->addAction(QStringLiteral("去掉标题空格"), this, [this] { retitle(false); });
    menu->addAction(QStringLiteral("将标题格式为4位"), this, [this] { retitle(true); });
    m_editFieldGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_editFieldGrid, &QWidget::customContextMenuRequested, this,
            [this, menu](QPoint at) { menu->popup(m_editFieldGrid->viewport()->mapToGlobal(at)); });
    return gridPage("pgEditFieldGrid", m_editFieldGrid, "btnEditFieldUp", "btnEditFieldDown");
}

bool TfrmNewReport::open(const WizardRequest &request, QString *error)
{
    m_isNew = request.reportId == 0;
    m_reportId = request.reportId;
    m_initialCategory = request.categoryName;
    // A new definition has nothing to finish early: the bar reads 上一步, 下一步, 取消.
    m_finish->setVisible(!m_isNew);
    showPage(PageReport);

    ReportStore store(session());
    m_category->clear();
    for (const ReportCategory &c : store.categories())
        m_category->addItem(c.name);
    m_category->setCurrentIndex(m_category->findText(m_initialCategory));
    typeChanged();
    if (m_isNew)
        return true;

    QString readError;
    m_stored = store.loadRows(m_reportId, &readError);
    if (!readError.isEmpty() || !m_stored.report.found) {
        *error = readError.isEmpty() ? QStringLiteral("找不到报表相关配置！") : readError;
        return false;
    }
    loadDefinition();
    return true;
}

void TfrmNewReport::loadDefinition()
{
    const ReportDefinition &d = m_stored.report;
    m_params->clear();
    for (const ReportParam &p : m_stored.params)
        ParamList::write(new QTreeWidgetItem(m_params), p, true);
    m_title->setText(d.title);
    m_bh->setText(d.bh);
    m_category->setCurrentIndex(
        m_category->findText(ReportStore(session()).categoryName(d.category)));
    m_sql->setPlainText(d.sql);
    m_storedGroupField = d.groupField;
    const QString flags = d.flags;
    for (int i = 0; i < 4; ++i)
        m_options[i]->setChecked(flags.contains(QStringLiteral(",%1").arg(i + 1)));
    const int type = d.typeCode >= 1 && d.typeCode <= 3 ? d.typeCode : 0;
    m_types[type]->setChecked(true);
    typeChanged();
    if (type == 2)
        m_addReport->setCurrentIndex(m_addReport->findText(d.addReportName));
    else if (type == 1)
        m_detailReport->setCurrentIndex(m_detailReport->findText(d.mxReportName));
    else if (type == 3)
        m_template->setText(d.mxReportName);
    testStatement(false);
    m_storedShownFields.clear();
    for (const ReportColumnDef &c : m_stored.columns)
        m_storedShownFields << c.field;
    m_storedEditFields.clear();
    for (const ReportEditField &f : m_stored.editFields)
        m_storedEditFields << f.field;
    refreshConditions();
    paramSelectionChanged();
}

TfrmNewReport::Page TfrmNewReport::page() const
{
    return Page(m_nb->currentIndex());
}

void TfrmNewReport::showPage(Page page)
{
    m_nb->setCurrentIndex(page);
    m_prior->setEnabled(page != PageReport);
}

int TfrmNewReport::reportType() const
{
    for (int i = 0; i < 4; ++i) {
        if (m_types[i]->isChecked())
            return i;
    }
    return 0;
}

void TfrmNewReport::typeChanged()
{
    const int type = reportType();
    m_addReportLabel->setVisible(type == 2);
    m_addReport->setVisible(type == 2);
    m_templateLabel->setVisible(type == 3);
    m_template->setVisible(type == 3);
    if (type != 1 && type != 2)
        return;
    QComboBox *list = type == 1 ? m_detailReport : m_addReport;
    list->clear();
    list->addItem(kNone);
    list->addItems(ReportStore(session()).reportTitles(1));
    list->setCurrentIndex(-1);
}

QList<ReportParam> TfrmNewReport::params() const
{
    return ParamList::params(m_params);
}

bool TfrmNewReport::testStatement(bool loud)
{
    const QString sql =
        WizardRules::removePlaceholders(m_sql->toPlainText(), ParamList::placeholders(m_params));
    m_test = StatementTest::run(session(), sql);
    showPreview();
    if (loud) {
        if (m_test.passed())
            MsgInfo(this, QStringLiteral("Sql语句正确"));
        else
            MsgInfo(this, QStringLiteral("Sql语句错误：") + m_test.error());
    }
    return m_test.passed();
}

void TfrmNewReport::showPreview()
{
    m_preview->clear();
    m_preview->setRowCount(0);
    if (!m_test.passed()) {
        m_preview->setColumnCount(0);
        m_previewNote->setText(QStringLiteral("语句错误：") + m_test.error());
        return;
    }
    const QStringList names = m_test.columnNames();
    m_preview->setColumnCount(int(names.size()));
    m_preview->setHorizontalHeaderLabels(names);
    const auto &rows = m_test.previewRows();
    m_preview->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            m_preview->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    }
    m_previewNote->setText(QStringLiteral("共%1行，%2列%3")
                               .arg(m_test.rowCount())
                               .arg(names.size())
                               .arg(m_test.rowCount() > rows.size()
                                        ? QStringLiteral("，显示前%1行").arg(rows.size())
                                        : QString()));
}

bool TfrmNewReport::checkPage(Page page)
{
    const auto refuse = [this, page](const QString &text, QWidget *focus) {
        showPage(page);
        MsgInfo(this, text);
        if (focus)
            focus->setFocus();
        return false;
    };
    switch (page) {
    case PageReport:
        if (m_title->text().trimmed().isEmpty())
            return refuse(QStringLiteral("报表标题不能为空，请重新输入"), m_title);
        if (m_category->currentText().trimmed().isEmpty())
            return refuse(QStringLiteral("报表类别不能为空，请重新输入"), m_category);
        if (m_sql->toPlainText().trimmed().isEmpty())
            return refuse(QStringLiteral("SQL语句不能为空，请重新输入"), m_sql);
        if (!testStatement(false))
            return refuse(QStringLiteral("Sql语句不正确，请确认\n") + m_test.error(), m_sql);
        return true;
    case PageFields:
        if (tickedItems(m_fields).isEmpty())
            return refuse(QStringLiteral("请至少选择一个字段"), nullptr);
        return true;
    case PageFieldGrid:
        for (int r = 0; r < m_fieldGrid->rowCount(); ++r) {
            const QString n = QString::number(r + 1);
            if (cellText(m_fieldGrid, r, 1).isEmpty()) {
                m_fieldGrid->setCurrentCell(r, 1);
                return refuse(QStringLiteral("第") + n + QStringLiteral("行字段名称不能为空"),
                              m_fieldGrid);
            }
            if (!WizardRules::isWholeNumber(cellText(m_fieldGrid, r, 2))) {
                m_fieldGrid->setCurrentCell(r, 2);
                return refuse(QStringLiteral("第") + n + QStringLiteral("行宽度不正确"),
                              m_fieldGrid);
            }
        }
        return true;
    default:
        return true;
    }
}

void TfrmNewReport::btnNextClick()
{
    const Page current = page();
    if (!checkPage(current))
        return;
    if (leavePage(current) != Left::Moved)
        return;
    if (current < PageEditFieldGrid)
        showPage(Page(current + 1));
}

void TfrmNewReport::btnPriorClick()
{
    m_next->setText(kNextCaption);
    if (page() == PageReport) {
        m_prior->setEnabled(false);
        return;
    }
    showPage(Page(page() - 1));
}

void TfrmNewReport::btnFinishClick()
{
    // Skipping the checks would store a definition whose statement does not run, with no
    // columns at all: the identity and the statement are checked first, and the grid in view.
    if (!checkPage(PageReport))
        return;
    if (page() == PageFieldGrid && !checkPage(PageFieldGrid))
        return;
    for (int p = page(); p <= PageEditFieldGrid; ++p) {
        if (leavePage(Page(p)) != Left::Moved)
            return;
    }
}

TfrmNewReport::Left TfrmNewReport::leavePage(Page page)
{
    switch (page) {
    case PageReport:
        buildFieldList();
        return Left::Moved;
    case PageFields:
        if (reportType() != 1)
            m_next->setText(kDoneCaption);
        buildColumnGrid();
        return Left::Moved;
    case PageFieldGrid:
        if (reportType() != 1)
            return save(false);
        buildEditFieldList();
        return Left::Moved;
    case PageEditFields:
        m_next->setText(kDoneCaption);
        buildEditFieldGrid();
        return Left::Moved;
    case PageEditFieldGrid:
        return save(true);
    }
    return Left::Moved;
}

void TfrmNewReport::buildFieldList()
{
    m_fields->clear();
    m_groupField->clear();
    m_groupField->addItem(kNoGrouping);
    const QList<ReportParam> list = params();
    const bool anyCross = std::any_of(list.begin(), list.end(),
                                      [](const ReportParam &p) { return p.isCrossTable(); });
    if (anyCross)
        m_options[2]->setChecked(true);
    if (m_options[2]->isChecked()) {
        for (const QString &pseudo : WizardRules::crossTableColumns(list))
            addCheckItem(m_fields, pseudo, true);
    }
    for (const QString &name : m_test.columnNames()) {
        m_groupField->addItem(name);
        addCheckItem(m_fields, name, m_storedShownFields.contains(name));
    }
    // Without a stored group the list shows its first entry, which stores no group either.
    m_groupField->setCurrentIndex(
        m_storedGroupField.isEmpty() ? 0 : std::max(0, m_groupField->findText(m_storedGroupField)));
    m_storedGroupField = m_groupField->currentText();
    m_optionFlags = WizardRules::optionFlags(m_options[0]->isChecked(), m_options[1]->isChecked(),
                                             m_options[2]->isChecked(), m_options[3]->isChecked());
}

void TfrmNewReport::buildColumnGrid()
{
    ReportStore store(session());
    // A column keeps the title it had in this grid when nothing stored names one.
    const QHash<QString, QString> shownTitles = titlesOf(m_fieldGrid);
    QList<QStringList> rows;
    for (const QString &name : tickedItems(m_fields)) {
        QString title = store.storedFieldTitle(name);
        if (title.isEmpty())
            title = shownTitles.value(name);
        const db::ColumnInfo *column = m_test.column(name);
        QStringList row{
            name,
            title,
            QString::number(store.storedFieldWidth(name)),
            WizardRules::defaultFormat(name, column ? std::optional(column->kind) : std::nullopt),
            kNo,
            QStringLiteral("9999")};
        for (const ReportColumnDef &c : m_stored.columns) {
            if (!m_isNew && c.field.compare(name, Qt::CaseInsensitive) == 0) {
                row = {name,
                       c.title,
                       QString::number(c.width),
                       c.fieldFormat,
                       c.hjFlag ? kYes : kNo,
                       QString::number(c.sortId)};
                break;
            }
        }
        rows << row;
    }
    WizardRules::sortGridRows(rows, kFieldKey);
    setGridRows(m_fieldGrid, rows);
}

void TfrmNewReport::buildEditFieldList()
{
    m_editFields->clear();
    for (const QString &name : m_test.columnNames())
        addCheckItem(m_editFields, name, m_storedEditFields.contains(name));
    if (m_detailReport->currentIndex() > 0)
        addCheckItem(m_editFields, kDetail, true);
}

void TfrmNewReport::buildEditFieldGrid()
{
    ReportStore store(session());
    const QHash<QString, QString> shownTitles = titlesOf(m_fieldGrid);
    QList<QStringList> rows;
    for (const QString &name : tickedItems(m_editFields)) {
        // The title this report gives the column on page 3 comes first.
        QString title = shownTitles.value(name);
        if (title.isEmpty())
            title = store.storedFieldTitle(name);
        QStringList row{name,
                        title,
                        name == kDetail ? QStringLiteral("明细表") : QStringLiteral("文本型"),
                        QString(),
                        QString(),
                        QString(),
                        kNo,
                        kNo,
                        QStringLiteral("9999")};
        for (const ReportEditField &f : m_stored.editFields) {
            if (!m_isNew && f.field.compare(name, Qt::CaseInsensitive) == 0) {
                row = {f.field,
                       f.title,
                       f.lx,
                       f.fieldValue,
                       f.fieldDefault,
                       f.fieldSql,
                       f.noEmpty ? kYes : kNo,
                       f.checkExists ? kYes : kNo,
                       QString::number(f.sortId)};
                break;
            }
        }
        rows << row;
    }
    WizardRules::sortGridRows(rows, kEditFieldKey);
    setGridRows(m_editFieldGrid, rows);
}

ReportDefinitionRows TfrmNewReport::definitionRows(bool withEditFields) const
{
    ReportDefinitionRows rows;
    ReportDefinition &d = rows.report;
    d.id = m_isNew ? 0 : m_reportId;
    d.title = m_title->text();
    d.bh = m_bh->text();
    d.sql = m_sql->toPlainText();
    d.category = ReportStore(session()).categoryId(m_category->currentText());
    d.groupField = m_groupField->currentIndex() > 0 ? m_groupField->currentText() : QString();
    d.flags = m_optionFlags;
    d.typeCode = reportType();
    d.mxReportName = m_stored.report.mxReportName;
    if (d.typeCode == 1)
        d.mxReportName =
            m_detailReport->currentIndex() >= 0 ? m_detailReport->currentText() : QString();
    else if (d.typeCode == 2)
        d.addReportName = m_addReport->currentIndex() >= 0 ? m_addReport->currentText() : QString();
    else if (d.typeCode == 3)
        d.mxReportName = m_template->text();

    for (const QStringList &r : gridRows(m_fieldGrid)) {
        ReportColumnDef c;
        c.field = r[0];
        c.title = r[1];
        c.width = r[2].trimmed().toInt();
        c.fieldFormat = r[3];
        c.hjFlag = r[4] == kYes;
        // The alignment is no wizard field: a changed report keeps what it stored.
        for (const ReportColumnDef &s : m_stored.columns) {
            if (s.field.compare(c.field, Qt::CaseInsensitive) == 0)
                c.align = s.align;
        }
        rows.columns << c;
    }
    rows.params = params();
    if (withEditFields) {
        for (const QStringList &r : gridRows(m_editFieldGrid)) {
            ReportEditField f;
            f.field = r[0];
            f.title = r[1];
            f.lx = r[2];
            f.fieldValue = r[3];
            f.fieldDefault = r[4];
            f.fieldSql = r[5];
            f.noEmpty = r[6] == kYes;
            f.checkExists = r[7] == kYes;
            for (const ReportEditField &s : m_stored.editFields) {
                if (s.field.compare(f.field, Qt::CaseInsensitive) == 0)
                    f.fieldList = s.fieldList;
            }
            rows.editFields << f;
        }
    }
    return rows;
}

TfrmNewReport::Left TfrmNewReport::save(bool withEditFields)
{
    ReportDefinitionRows rows = definitionRows(withEditFields);
    const int dbType = session().SysInfo.DbType;
    const QString tooLong = WizardRules::lengthError(rows, withEditFields, dbType);
    if (!tooLong.isEmpty()) {
        MsgInfo(this, tooLong);
        return Left::Failed;
    }
    QString error;
    if (!ReportStore(session()).save(rows, withEditFields, &error)) {
        MsgWarning(this, (m_isNew ? QStringLiteral("报表没有保存：\n")
                                  : QStringLiteral("报表没有保存，原来的报表没有改变：\n")) +
                             error);
        return Left::Failed;
    }
    m_savedId = rows.report.id;
    MsgInfo(this, m_isNew ? QStringLiteral("报表添加成功") : QStringLiteral("报表修改成功"));
    accept();
    return Left::Saved;
}

void TfrmNewReport::addParam()
{
    TfrmReportCS dialog(m_params, nullptr, this);
    UiPlatform::instance().execModal(dialog);
    refreshConditions();
    paramSelectionChanged();
}

void TfrmNewReport::editParam()
{
    QTreeWidgetItem *item = m_params->currentItem();
    if (!item)
        return;
    TfrmReportCS dialog(m_params, item, this);
    UiPlatform::instance().execModal(dialog);
    refreshConditions();
}

void TfrmNewReport::deleteParam()
{
    delete m_params->currentItem();
    paramSelectionChanged();
}

void TfrmNewReport::moveParam(int step)
{
    QTreeWidgetItem *item = m_params->currentItem();
    if (!item)
        return;
    const int from = m_params->indexOfTopLevelItem(item);
    const int to = from + step;
    if (to < 0 || to >= m_params->topLevelItemCount())
        return;
    m_params->takeTopLevelItem(from);
    m_params->insertTopLevelItem(to, item);
    m_params->setCurrentItem(item);
    paramSelectionChanged();
}

void TfrmNewReport::paramSelectionChanged()
{
    QTreeWidgetItem *item = m_params->currentItem();
    const int at = item ? m_params->indexOfTopLevelItem(item) : -1;
    m_paramUp->setEnabled(at > 0);
    m_paramDown->setEnabled(at >= 0 && at < m_params->topLevelItemCount() - 1);
}

void TfrmNewReport::refreshConditions()
{
    const QList<ReportParam> list = params();
    QList<ReportParam> panel;
    for (const ReportParam &p : list) {
        if (!p.isCrossTable() && !p.isCategorySource())
            panel << p;
    }
    // Composed the way a run with untouched inputs would compose it.
    const CommandLineValues defaults(panel);
    db::Connection &connection = session().dm->adoConn;
    for (int i = 0; i < list.size(); ++i) {
        const ReportParam &p = list[i];
        QString shown;
        if (p.isCrossTable()) {
            shown = QStringLiteral("（交叉表列）");
        } else if (p.isCategorySource()) {
            shown = QStringLiteral("（分类列表）");
        } else {
            ReportDefinition probe;
            probe.found = true;
            probe.sql = p.csValue;
            QueryComposer composer(
                probe, panel, defaults, QString(),
                [&connection](const QString &sql) { return readListValues(connection, sql); });
            const ComposedQuery composed = composer.ComposeSql();
            shown = composed.error.isEmpty() ? composed.sql.trimmed() : composed.error;
            if (shown.isEmpty())
                shown = QStringLiteral("（无条件）");
        }
        m_params->topLevelItem(i)->setText(ParamList::Condition, shown);
        m_params->topLevelItem(i)->setToolTip(ParamList::Condition, shown);
    }
}

void TfrmNewReport::moveGridRow(QTableWidget *grid, int step)
{
    const int from = grid->currentRow();
    const int to = from + step;
    if (from < 0 || to < 0 || to >= grid->rowCount())
        return;
    for (int c = 0; c < grid->columnCount(); ++c) {
        QTableWidgetItem *a = grid->takeItem(from, c);
        QTableWidgetItem *b = grid->takeItem(to, c);
        grid->setItem(from, c, b);
        grid->setItem(to, c, a);
    }
    grid->setCurrentCell(to, std::max(grid->currentColumn(), 0));
}

void TfrmNewReport::openEditField(int row)
{
    if (row < 0 || row >= m_editFieldGrid->rowCount())
        return;
    TfrmEditField dialog(m_editFieldGrid, row, this);
    UiPlatform::instance().execModal(dialog);
}

void TfrmNewReport::detailReportChosen()
{
    QList<QListWidgetItem *> found = m_editFields->findItems(kDetail, Qt::MatchExactly);
    if (m_detailReport->currentIndex() > 0) {
        if (found.isEmpty())
            addCheckItem(m_editFields, kDetail, true);
        else
            found.first()->setCheckState(Qt::Checked);
    } else {
        qDeleteAll(found);
    }
}

void TfrmNewReport::tickAll(bool ticked)
{
    QListWidget *list = page() == PageEditFields ? m_editFields : m_fields;
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TfrmNewReport::retitle(bool fourPlaces)
{
    for (int r = 0; r < m_editFieldGrid->rowCount(); ++r) {
        QTableWidgetItem *item = m_editFieldGrid->item(r, 1);
        if (!item)
            continue;
        if (fourPlaces)
            item->setText(WizardRules::fourPlaceTitle(item->text()));
        else if (!item->text().isEmpty())
            item->setText(WizardRules::withoutBlanks(item->text()));
    }
}

}  // namespace tavi

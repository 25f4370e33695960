// The controls and layout of the wizard's five pages; what they do is in NewReportFrm.cpp.
#include "GridCells.h"
#include "InputLimit.h"
#include "NewReportFrm.h"
#include "ParamList.h"
#include "SqlHighlighter.h"
#include "WizardGridDelegate.h"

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

/// The grid's own list of input types (with "日期组合框", which the edit-field dialog lacks).
const QStringList &gridTypes()
{
    // A function-local static, so the list is built once on the first call and every later call
    // gets the same object by reference; buildEditFieldGridPage hands it to the delegate as the
    // choices of the type column, column 2.
    static const QStringList list{
        QStringLiteral("文本型"),     QStringLiteral("长文本型"),   QStringLiteral("数字型"),
        QStringLiteral("下拉框"),     QStringLiteral("金额型"),     QStringLiteral("单选框"),
        QStringLiteral("复选框"),     QStringLiteral("日期型"),     QStringLiteral("备注型"),
        QStringLiteral("日期组合框"), QStringLiteral("按钮文本框"), QStringLiteral("分类显示型"),
        QStringLiteral("明细表")};
    return list;
}

// Every page heading gets the object name "lblPage", so one style rule or one lookup by name
// reaches the headings of all pages; the label belongs to the given parent.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("lblPage"));
    return label;
}

// The button's fixed width is its caption's pixel width in the button's own font plus 24. A
// caption 40 pixels wide gives a 64-pixel button that the layouts never stretch.
QPushButton *smallButton(const QString &text, const char *name, const QString &hint,
                         QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    // Without this, a focused button in the dialog would become the one Enter presses, so Enter in
    // a line edit could fire an arrow or add button.
    button->setAutoDefault(false);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(text) + 24);
    return button;
}

}  // namespace

// Builds page 0 inside the stack m_nb and keeps in members each control the rest of the window
// reads. All controls exist before the connections at the end are made. paramSelectionChanged then
// runs once, so whatever it derives from the parameter selection is set before any selection
// change has fired.
QWidget *TfrmNewReport::buildReportPage()
{
    auto *page = new QWidget(m_nb);
    page->setObjectName(QStringLiteral("pgReport"));
    // The group makes the four radio buttons exclusive, and its ids 0 to 3 equal their index in
    // m_types.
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
        // Only the first type starts checked, and this happens before the toggled connection
        // below. The initial check therefore never calls typeChanged.
        m_types[i]->setChecked(i == 0);
        // toggled fires both for the button turned off and for the one turned on; passing on only
        // `on` makes each switch of type call typeChanged once.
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
    // The number's length limit is QLineEdit's own maximum length, while the title and template
    // name go through InputLimit.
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
    // The add report and the template name are both placed in cell (1,3), as their labels are in
    // (1,2), so which one shows is decided only by visibility elsewhere.
    identity->addWidget(m_template, 1, 3);
    // Only the input columns 1 and 3 take extra width; the label columns 0 and 2 keep their
    // natural size.
    identity->setColumnStretch(1, 1);
    identity->setColumnStretch(3, 1);

    m_params = new QTreeWidget(page);
    m_params->setObjectName(QStringLiteral("lsvCS"));
    ParamList::setUp(m_params);
    // The list is sized to show kParamRows (5) whole rows, and a longer list scrolls.
    ParamList::showWholeRows(m_params, kParamRows);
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
    // The hint shows a statement with a {1} placeholder in its where part.
    m_sql->setPlaceholderText(QStringLiteral("select … from … where 1=1 {1}"));
    auto *test = smallButton(QStringLiteral("测试(&T)"), "btnTest",
                             QStringLiteral("执行语句（去掉参数），显示结果的前几行"), page);
    m_preview = new QTableWidget(page);
    m_preview->setObjectName(QStringLiteral("grdPreview"));
    // The preview is read-only, with 18-pixel rows and no row numbers, so more of a result fits in
    // its share of the splitter.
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
    // The highlighter is parented to the statement's document, so it lives and dies with it and
    // needs no member.
    new SqlHighlighter(m_sql->document());
    auto *split = new QSplitter(Qt::Vertical, page);
    split->addWidget(m_sql);
    split->addWidget(previewBox);
    // The statement and the preview start in a 70 to 50 ratio; the author can drag the splitter.
    split->setSizes({70, 50});
    // The database's tables and columns beside the statement; a double click inserts one.
    m_schema = new QTreeWidget(page);
    m_schema->setObjectName(QStringLiteral("tvSchema"));
    m_schema->setHeaderLabel(QStringLiteral("表和字段（双击插入）"));
    m_schema->setToolTip(QStringLiteral("双击表名或字段名，插入到语句的光标处"));
    auto *sideBySide = new QSplitter(Qt::Horizontal, page);
    sideBySide->addWidget(split);
    sideBySide->addWidget(m_schema);
    // When the window is resized, extra width goes three parts to the statement and preview and
    // one part to the schema tree; 330 and 110 are only the starting widths.
    sideBySide->setStretchFactor(0, 3);
    sideBySide->setStretchFactor(1, 1);
    sideBySide->setSizes({330, 110});
    auto *sqlRow = new QHBoxLayout;
    sqlRow->addWidget(sideBySide, 1);
    auto *testColumn = new QVBoxLayout;
    testColumn->addWidget(test);
    testColumn->addStretch(1);
    sqlRow->addLayout(testColumn);

    // The index order here is the order of m_options, so a check box is reached elsewhere by its
    // index 0 to 3.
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

    // Column 0 holds the row labels and column 1 the content. The type row and the identity block
    // span both columns.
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
    // The parameter list shows whole rows; the statement takes what the window has to spare.
    grid->setRowStretch(3, 1);

    connect(add, &QPushButton::clicked, this, &TfrmNewReport::addParam);
    connect(edit, &QPushButton::clicked, this, &TfrmNewReport::editParam);
    connect(del, &QPushButton::clicked, this, &TfrmNewReport::deleteParam);
    // moveParam gets a signed step: -1 moves the current parameter up and 1 moves it down.
    connect(m_paramUp, &QPushButton::clicked, this, [this] { moveParam(-1); });
    connect(m_paramDown, &QPushButton::clicked, this, [this] { moveParam(1); });
    connect(m_params, &QTreeWidget::itemDoubleClicked, this, &TfrmNewReport::editParam);
    connect(m_params, &QTreeWidget::currentItemChanged, this,
            &TfrmNewReport::paramSelectionChanged);
    // The test button asks for a loud test with no follow-up step, so the outcome is told to the
    // author and nothing runs after it.
    connect(test, &QPushButton::clicked, this, [this] { testStatement(true); });
    connect(m_schema, &QTreeWidget::itemDoubleClicked, this, &TfrmNewReport::insertSchemaName);
    paramSelectionChanged();
    return page;
}

// The list and the combo box are created with the window as parent, and this call moves them into
// the new page. The buttons' names come from the page name without its first two letters:
// "pgFields" gives "btnAllFields" and "btnNoneFields".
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
    const QByteArray prefix = QByteArray(name).mid(2);
    // The temporary QByteArray lives until the end of this statement, long enough for smallButton
    // to read the pointer; setObjectName keeps its own QString.
    auto *all = smallButton(QStringLiteral("全选(&A)"), QByteArray("btnAll" + prefix).constData(),
                            QStringLiteral("选中全部字段"), page);
    auto *none =
        smallButton(QStringLiteral("全不选(&D)"), QByteArray("btnNone" + prefix).constData(),
                    QStringLiteral("去掉全部选中"), page);
    // tickAll takes no list, so the same two connections serve both check-list pages.
    connect(all, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { tickAll(false); });
    auto *top = new QHBoxLayout;
    top->addWidget(caption(text, page), 1);
    top->addWidget(all);
    top->addWidget(none);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(list, 1);
    layout->addLayout(row);
    return page;
}

// The up and down lambdas capture this page's grid, so each page's arrows move rows only in its
// own grid. Both grid pages share the same heading.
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

// The grid starts with no rows and one column per heading. It is parented to the window until
// gridPage moves it into its page. The key column is the sort-key column (kFieldKey or
// kEditFieldKey) with an empty heading, kept but hidden.
QTableWidget *TfrmNewReport::makeGrid(const char *name, const QStringList &headings, int keyColumn)
{
    auto *grid = new QTableWidget(0, int(headings.size()), this);
    grid->setObjectName(QLatin1String(name));
    grid->setHorizontalHeaderLabels(headings);
    grid->setColumnHidden(keyColumn, true);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on a change of current cell, a click on a selected cell, a double click, the
    // edit key or any typed key, so the author can type straight into a cell.
    grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setColumnWidth(0, 110);
    return grid;
}

// The list and the group-field box are made with the window as parent; checkListPage moves them
// into the page.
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
    // Six headings; the sixth, empty, is column 5, the hidden sort key.
    m_fieldGrid = makeGrid("grdField",
                           {QStringLiteral("字段"), QStringLiteral("标题"), QStringLiteral("宽度"),
                            QStringLiteral("格式"), QStringLiteral("是否合计"), QString()},
                           kFieldKey);
    auto *delegate = new WizardGridDelegate(m_fieldGrid);
    // The total column, 4, is edited through a choice between the two GridCells values. The title
    // (column 1) is limited to 50 characters and the format (column 3) to 250.
    delegate->setChoices(4, {GridCells::no(), GridCells::yes()}, 0);
    delegate->setLimit(1, 50);
    delegate->setLimit(3, 250);
    // The delegate is created with the grid as parent, so it goes when the grid goes.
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
    // activated fires only when the author picks an entry, so filling or setting the box in code
    // does not call detailReportChosen.
    connect(m_detailReport, &QComboBox::activated, this, &TfrmNewReport::detailReportChosen);

    // The check lists of pages 2 and 4 share one menu.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pmField"));
    menu->addAction(QStringLiteral("全选中(&A)"), this, [this] { tickAll(true); });
    menu->addAction(QStringLiteral("全不选(&D)"), this, [this] { tickAll(false); });
    // This reads m_fields, so buildFieldsPage must have run before this page is built.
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
    // Nine headings; the ninth, empty, is column 8, the hidden sort key.
    m_editFieldGrid =
        makeGrid("grdEditField",
                 {QStringLiteral("字段"), QStringLiteral("标题"), QStringLiteral("类型"),
                  QStringLiteral("列表内容"), QStringLiteral("默认值"), QStringLiteral("Sql参数"),
                  QStringLiteral("不能为空"), QStringLiteral("检查重复"), QString()},
                 kEditFieldKey);
    auto *delegate = new WizardGridDelegate(m_editFieldGrid);
    delegate->setChoices(2, gridTypes(), -1);
    delegate->setChoices(6, {GridCells::yes(), GridCells::no()}, 0);
    delegate->setChoices(7, {GridCells::yes(), GridCells::no()}, 0);
    // Columns 3 to 5, the list content, the default value and the SQL parameter, each get a
    // setting button that opens the edit-field dialog for the button's row.
    const auto open = [this](int row) { openEditField(row); };
    for (int c = 3; c <= 5; ++c)
        delegate->setSettingButton(c, open);
    delegate->setLimit(1, 50);
    delegate->setLimit(3, 50);
    delegate->setLimit(4, 250);
    delegate->setLimit(5, 250);
    m_editFieldGrid->setItemDelegate(delegate);
    m_editFieldGrid->setColumnWidth(0, 70);
    m_editFieldGrid->setColumnWidth(1, 70);
    m_editFieldGrid->setColumnWidth(2, 76);
    // The texts the dialog fills share what the window has to spare, and grow with it.
    for (int c = 3; c <= 5; ++c) {
        m_editFieldGrid->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
        m_editFieldGrid->setColumnWidth(c, 100);
    }
    // The two choice columns, 6 and 7, share the same two GridCells values and the same width.
    m_editFieldGrid->setColumnWidth(6, 56);
    m_editFieldGrid->setColumnWidth(7, 56);

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pmEditField"));
    // retitle takes fourPlaces: false for the first entry, true for the second.
    menu->addAction(QStringLiteral("去掉标题空格"), this, [this] { retitle(false); });
    menu->addAction(QStringLiteral("将标题格式为4位"), this, [this] { retitle(true); });
    m_editFieldGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_editFieldGrid, &QWidget::customContextMenuRequested, this,
            [this, menu](QPoint at) { menu->popup(m_editFieldGrid->viewport()->mapToGlobal(at)); });
    return gridPage("pgEditFieldGrid", m_editFieldGrid, "btnEditFieldUp", "btnEditFieldDown");
}

}  // namespace tavi

/*
 * Edits one row of a report's result set in a dialog whose inputs are laid out from the report's
 * edit fields; each input writes its value into the row as it changes. The constructor puts the
 * row into append or edit state, builds one input per layout cell and runs the stored loaders, so
 * every input shows the row's value. Saving first checks the inputs locally, then runs
 * RecordValidator on a BackgroundQuery with the form disabled, and posts the row and accepts only
 * when the check passes. A detail cell adds a grid over a second report's query, whose rows are
 * added through a nested editor of this same class. Closing without a successful post cancels the
 * row's pending edit or insert, and a close requested while a check runs only cancels the check.
 */
#include "ReportEditFrm.h"

#include "services/BackgroundQuery.h"
#include "services/Messages.h"
#include "services/Session.h"
#include "services/SqlMacros.h"
#include "services/Tdm.h"
#include "services/UiPlatform.h"
#include "services/db/DbError.h"
#include "services/db/Recordset.h"
#include "services/report/CategoryTable.h"
#include "services/report/RecordInputRules.h"
#include "services/report/RecordValidator.h"
#include "services/report/ReportColumnBuilder.h"
#include "services/report/ReportGridModel.h"
#include "services/report/ReportStore.h"
#include "tools/CommaText.h"
#include "ui/AmountEdit.h"
#include "ui/ButtonEdit.h"
#include "ui/ColumnLimit.h"
#include "ui/OptionalDateEdit.h"
#include "ui/ReportGridView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <memory>

namespace tavi {

namespace {

QString inputName(int id)
{
    // This name ties a field id to its input. inputError and btnSaveClick find inputs again only
    // by this name, so an input without it is never checked.
    return QStringLiteral("QEdt_ZDY") + QString::number(id);
}

}  // namespace

TfrmReportEdit::TfrmReportEdit(const RecordEditorRequest &request)
    : TfrmBase(request.owner), m_request(request)
{
    setObjectName(QStringLiteral("frmReportEdit"));
    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    m_btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnSave->setAutoDefault(false);
    m_btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setAutoDefault(false);
    connect(m_btnSave, &QPushButton::clicked, this, &TfrmReportEdit::btnSaveClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    const ReportStore store(session());
    const ReportDefinition def = store.load(request.reportId);
    setWindowTitle(def.title);
    m_group->setTitle(def.title);
    m_detailReportName = def.mxReportName;
    for (const ReportEditField &f : store.editFields(request.reportId)) {
        // Fields of kind 交叉表 are left out, so they get no input, no loader and no check on save.
        if (f.lx != QStringLiteral("交叉表"))
            m_fields << f;
    }
    db::Recordset &rs = *m_request.resultSet;
    try {
        // A failure to append or edit is only shown to the user; the form is still built over the
        // row.
        if (request.addMode)
            rs.append();
        else
            rs.edit();
    } catch (const db::DbError &e) {
        MsgInfo(request.owner, e.message());
    }
    BuildFields();
    // This must follow BuildFields, because building the category input is what records
    // m_categoryField. It applies only to a new row and only with a positive category id.
    if (request.addMode && !m_categoryField.isEmpty() && request.categoryId > 0)
        setField(m_categoryField, request.categoryId);
    // Loaders run last, so the inputs show the defaults and the category written while building.
    loadInputs();
}

QVariant TfrmReportEdit::recordValue(const QString &field) const
{
    const db::Recordset &rs = *m_request.resultSet;
    // A closed result set or an unknown field gives a null QVariant, which the loaders show as
    // empty or unchecked.
    return rs.isOpen() && rs.hasField(field) ? rs.value(field) : QVariant();
}

void TfrmReportEdit::setField(const QString &field, const QVariant &value)
{
    db::Recordset &rs = *m_request.resultSet;
    // Writes to a field the row lacks are dropped without a message; database errors are shown and
    // the input keeps its text.
    if (!rs.isOpen() || !rs.hasField(field))
        return;
    try {
        rs.setValue(field, value);
    } catch (const db::DbError &e) {
        MsgInfo(this, e.message());
    }
}

// All geometry comes from EditFormLayout, measured with this dialog's font, and the window gets a
// fixed size from it, so it cannot be resized.
void TfrmReportEdit::BuildFields()
{
    const QFontMetrics metrics(font());
    m_layout = std::make_unique<EditFormLayout>(
        m_fields, [&metrics](const QString &text) { return metrics.horizontalAdvance(text); });
    for (const EditFormLayout::Cell &cell : m_layout->cells()) {
        if (!cell.caption.isEmpty()) {
            auto *label = new QLabel(cell.caption, m_group);
            label->setObjectName(QStringLiteral("QLbl_ZDY") + QString::number(cell.field.id));
            label->setGeometry(cell.label);
        }
        if (QWidget *input = buildInput(cell)) {
            input->setGeometry(cell.box);
            // The category combo keeps its own name, cblCategory, so the checks on save never find
            // it.
            if (cell.input != EditFormLayout::Input::Category)
                input->setObjectName(inputName(cell.field.id));
        }
    }
    m_group->setGeometry(m_layout->group());
    m_btnSave->setGeometry(m_layout->saveButton());
    m_btnCancel->setGeometry(m_layout->cancelButton());
    setFixedSize(m_layout->windowSize());
}

db::ColumnInfo TfrmReportEdit::columnOf(const QString &field) const
{
    const db::Recordset &rs = *m_request.resultSet;
    // Without an open result set or a matching field, a default ColumnInfo is returned; this is
    // what ColumnLimit and the number rules then receive.
    const int index = rs.isOpen() ? rs.fieldIndex(field) : -1;
    return index >= 0 ? rs.field(index) : db::ColumnInfo();
}

QString TfrmReportEdit::amountFormatOf(const QString &field) const
{
    // Takes the first column definition that matches the field ignoring case and has a format
    // without "[SQL"; if none matches, the default amount format applies.
    for (const ReportColumnDef &def : ReportStore(session()).allColumns(m_request.reportId)) {
        if (def.field.compare(field, Qt::CaseInsensitive) == 0 && !def.fieldFormat.isEmpty() &&
            !def.fieldFormat.contains(QLatin1String("[SQL")))
            return def.fieldFormat;
    }
    return RecordInputRules::defaultAmountFormat();
}

void TfrmReportEdit::loadInputs()
{
    // Loaders run in the order the layout cells were built, after construction and after a row is
    // reloaded.
    for (const std::function<void()> &load : m_loaders)
        load();
}

QWidget *TfrmReportEdit::buildInput(const EditFormLayout::Cell &cell)
{
    using Input = EditFormLayout::Input;
    const ReportEditField &f = cell.field;
    const QString field = f.field;
    // A new record starts from the fields' defaults; every input then shows the record's value.
    const bool fresh = m_request.addMode;
    const bool withDefault = fresh && !f.fieldDefault.isEmpty();
    const auto shown = [this, field] { return db::Recordset::textOf(recordValue(field)); };
    const auto load = [this](QWidget *input, std::function<void()> display) {
        m_loaders.push_back([input, display = std::move(display)] {
            // The input's signals are blocked while its value is shown, so loading does not write
            // the value back through the change handler.
            const QSignalBlocker blocker(input);
            display();
        });
    };
    switch (cell.input) {
    case Input::Text:
    case Input::LongText: {
        if (withDefault)
            setField(field, f.fieldDefault);
        auto *edit = new QLineEdit(m_group);
        ColumnLimit::attach(edit, columnOf(field));
        // Each change to the text is written to the row at once; save only checks what the row
        // already holds.
        connect(edit, &QLineEdit::textChanged, this,
                [this, field, edit] { setField(field, edit->text()); });
        load(edit, [edit, shown] { edit->setText(shown()); });
        return edit;
    }
    case Input::Amount: {
        auto *edit = new AmountEdit(m_group);
        edit->setDisplayFormat(amountFormatOf(field));
        connect(edit, &AmountEdit::valueEdited, this,
                [this, field](const QVariant &value) { setField(field, value); });
        load(edit, [this, edit, field] { edit->setValue(recordValue(field)); });
        return edit;
    }
    case Input::Number: {
        auto *edit = new QLineEdit(m_group);
        const db::ColumnInfo column = columnOf(field);
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral(R"(-?[0-9]*\.?[0-9]*)")), edit));
        if (column.kind == db::FieldKind::Integer)
            edit->setToolTip(QStringLiteral("整数"));
        // What is typed reaches the record as it is; a fraction for an integer column is refused
        // on saving, never rounded or cut.
        connect(edit, &QLineEdit::textChanged, this, [this, field, edit, column] {
            QString error;
            const QVariant value =
                RecordInputRules::number(QString(), edit->text(), column, &error);
            bool number = false;
            const double typed = edit->text().toDouble(&number);
            // Without an error the rules' value is written. With an error, text that still parses
            // goes in as a double, as 12.5 would for an integer column. Text that neither passes
            // the rules nor parses writes a null.
            setField(field, error.isEmpty() ? value : number ? QVariant(typed) : QVariant());
        });
        load(edit, [edit, shown] { edit->setText(shown()); });
        return edit;
    }
    case Input::Memo: {
        if (withDefault)
            setField(field, f.fieldDefault);
        auto *memo = new QPlainTextEdit(m_group);
        ColumnLimit::attach(memo, columnOf(field));
        QStringList tip{QStringLiteral("Enter 跳到下一项，Ctrl+Enter 或 Shift+Enter 换行")};
        // Any tooltip already on the memo is kept above the key hint.
        if (!memo->toolTip().isEmpty())
            tip.prepend(memo->toolTip());
        memo->setToolTip(tip.join(u'\n'));
        // The event filter gives Enter its meaning in this memo; see eventFilter.
        memo->installEventFilter(this);
        connect(memo, &QPlainTextEdit::textChanged, this,
                [this, field, memo] { setField(field, memo->toPlainText()); });
        load(memo, [memo, shown] { memo->setPlainText(shown()); });
        return memo;
    }
    case Input::Date: {
        auto *date = new OptionalDateEdit(m_group);
        connect(date, &OptionalDateEdit::valueEdited, this,
                [this, field](const QVariant &value) { setField(field, value); });
        load(date, [this, date, field] { date->setValue(recordValue(field)); });
        return date;
    }
    case Input::DropDown: {
        if (withDefault)
            setField(field, f.fieldDefault);
        auto *combo = new QComboBox(m_group);
        combo->addItems(CommaText::split(ResolveListItems(f.fieldValue)));
        // The handler is connected after the items are added, so filling the list writes nothing
        // to the row.
        connect(combo, &QComboBox::currentTextChanged, this,
                [this, field](const QString &text) { setField(field, text); });
        // A stored value that is not in the list gives index -1, an empty selection, and the
        // blocked signals keep that from clearing the field.
        load(combo, [combo, shown] { combo->setCurrentIndex(combo->findText(shown())); });
        return combo;
    }
    case Input::Radio: {
        if (withDefault)
            setField(field, f.fieldDefault);
        auto *box = new QWidget(m_group);
        auto *buttons = new QButtonGroup(box);
        // The group is not exclusive, so every button can be unchecked when the stored value
        // matches none; the idClicked handler enforces one choice by hand.
        buttons->setExclusive(false);
        const QStringList items = f.fieldValue.split(u'\n', Qt::SkipEmptyParts);
        // At most 16 buttons, each 70 pixels to the right of the one before: the third one sits at
        // x = 140.
        for (int i = 0; i < items.size() && i < 16; ++i) {
            auto *radio = new QRadioButton(items[i].trimmed(), box);
            radio->setGeometry(70 * i, 8, 68, 20);
            buttons->addButton(radio, i);
        }
        // The chosen item is written to the field, so what the user picks is kept.
        connect(buttons, &QButtonGroup::idClicked, this, [this, field, items, buttons](int i) {
            for (QAbstractButton *b : buttons->buttons())
                b->setChecked(buttons->id(b) == i);
            setField(field, items[i].trimmed());
        });
        load(box, [buttons, shown] {
            const QString chosen = shown();
            for (QAbstractButton *b : buttons->buttons())
                b->setChecked(b->text() == chosen);
        });
        return box;
    }
    case Input::Check: {
        // For a new row the box always writes a bool: only the default 是 gives true, and any other
        // default, empty included, gives false.
        if (fresh)
            setField(field, f.fieldDefault == QStringLiteral("是"));
        auto *check = new QCheckBox(f.title, m_group);
        connect(check, &QCheckBox::toggled, this, [this, field](bool on) { setField(field, on); });
        load(check, [this, check, field] {
            const QVariant stored = recordValue(field);
            // A value that is not null and converts to a nonzero number counts as checked; text
            // that does not convert gives 0 and shows unchecked.
            check->setChecked(!stored.isNull() && stored.toDouble() != 0);
        });
        return check;
    }
    case Input::Button:
    case Input::File: {
        auto *edit = new ButtonEdit(m_group);
        ColumnLimit::attach(edit, columnOf(field));
        edit->setProperty("tag", f.id);
        connect(edit, &QLineEdit::textChanged, this,
                [this, field, edit] { setField(field, edit->text()); });
        load(edit, [edit, shown] { edit->setText(shown()); });
        if (cell.input == Input::File) {
            // m_fileNameField is one member: File cells set it and Button cells clear it, so the
            // value in force is the one left by the last such cell built.
            m_fileNameField = f.fieldDefault;
            connect(edit, &ButtonEdit::buttonClicked, this, [this, field, edit] {
                const QString path = UiPlatform::instance().openFileName(
                    this, QStringLiteral("选择文件"), QString(), QString());
                if (path.isEmpty())
                    return;
                edit->setText(path);
                setField(field, path);
                if (!m_fileNameField.isEmpty())
                    setField(m_fileNameField, QFileInfo(path).fileName());
            });
        } else {
            m_fileNameField.clear();
        }
        return edit;
    }
    case Input::Category: {
        m_categoryField = field;
        auto *combo = new QComboBox(m_group);
        combo->setObjectName(QStringLiteral("cblCategory"));
        const QList<ReportParam> sources = ReportStore(session()).params(
            m_request.reportId, ReportStore::ParamSet::CategorySources);
        // Only the first category source is used, and only when the session has a data module.
        if (!sources.isEmpty() && session().dm) {
            CategoryTable table(session().dm->adoConn);
            table.open(sources.first().csList);
            CategoryTree tree;
            tree.fill(sources.first().csDefault, table.rows());
            // The paths show where a category sits, as the tree beside the grid does.
            std::vector<int> pending{CategoryTree::kRoot};
            while (!pending.empty()) {
                const int index = pending.back();
                pending.pop_back();
                if (index != CategoryTree::kRoot)
                    combo->addItem(tree.node(index).path, tree.node(index).id);
                const std::vector<int> &children = tree.children(index);
                pending.insert(pending.end(), children.rbegin(), children.rend());
            }
        }
        // activated fires only on a user's choice. An item whose data is 0, or is not a number,
        // writes nothing.
        connect(combo, &QComboBox::activated, this, [this, field, combo](int index) {
            const int id = combo->itemData(index).toInt();
            if (id != 0)
                setField(field, id);
        });
        load(combo, [this, combo, field] {
            combo->setCurrentIndex(combo->findData(recordValue(field).toInt()));
        });
        return combo;
    }
    case Input::Detail:
        return buildDetail(cell);
    case Input::None:
        return nullptr;
    }
    return nullptr;
}

QWidget *TfrmReportEdit::buildDetail(const EditFormLayout::Cell &cell)
{
    // The model becomes the parent of the detail recordset and the grid the parent of the model,
    // so all three go when the grid is deleted.
    m_detailGrid = new ReportGridView(m_group);
    m_detailGrid->setObjectName(QStringLiteral("grdDetail"));
    m_detailRows = new db::Recordset(&session().dm->adoConn);
    auto *model = new ReportGridModel(m_detailRows, m_detailGrid);
    m_detailRows->setParent(model);
    m_detailGrid->setModel(model);

    auto *btnAdd = new QPushButton(QStringLiteral("添加"), m_group);
    btnAdd->setObjectName(QStringLiteral("btnDetailAdd"));
    btnAdd->setAutoDefault(false);
    btnAdd->setGeometry(cell.box.left(), cell.label.top() - 4, 60, 24);
    auto *btnDel = new QPushButton(QStringLiteral("删除"), m_group);
    btnDel->setObjectName(QStringLiteral("btnDetailDel"));
    btnDel->setAutoDefault(false);
    // Both buttons sit 4 pixels above the detail label, 6 pixels apart: with Add at x = 100 and
    // width 60, right() is 159 and Delete starts at 166.
    btnDel->setGeometry(btnAdd->geometry().right() + 1 + 6, cell.label.top() - 4, 60, 24);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmReportEdit::btnDetailAddClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmReportEdit::btnDetailDelClick);

    const ReportStore store(session());
    const ReportDefinition detail = store.findByTitle(m_detailReportName);
    // m_detailReportId is set only at the end, so a missing detail report leaves the grid empty
    // and the Add button doing nothing.
    if (!detail.found)
        return m_detailGrid;
    QList<ReportColumn> columns;
    for (const ReportColumnDef &def : store.allColumns(detail.id)) {
        ReportColumn column = ReportColumn::fromDefinition(def, false);
        // A column width under 20 becomes 60.
        column.width = def.width >= 20 ? def.width : 60;
        columns << column;
    }
    ReportColumnBuilder::assignFooters(columns);
    try {
        m_detailRows->setSql(detail.sql);
        m_detailRows->open();
    } catch (const db::DbError &e) {
        MsgInfo(this, e.message());
    }
    model->setColumns(columns, false);
    m_detailReportId = detail.id;
    return m_detailGrid;
}

void TfrmReportEdit::btnDetailAddClick()
{
    if (m_detailReportId <= 0 || !m_detailRows->isOpen())
        return;
    // A detail row belongs to the detail table: it is added to the grid's rows, not the runner's.
    TfrmReportEdit nested({m_detailReportId, true, 0, QString(), m_detailRows, this});
    UiPlatform::instance().execModal(nested);
    // discard cancels the insert when the nested form ended without posting.
    nested.discard();
}

void TfrmReportEdit::btnDetailDelClick()
{
    // The grid's current row is used directly as the recordset position, which assumes the grid
    // shows the rows in recordset order.
    const int row = m_detailGrid ? m_detailGrid->currentRow() : -1;
    if (!m_detailRows || !m_detailRows->isOpen() || row < 0 ||
        !MsgAsk(this, QStringLiteral("您确定要删除该记录吗？")))
        return;
    try {
        m_detailRows->setPosition(row);
        m_detailRows->deleteRow();
    } catch (const db::DbError &e) {
        MsgInfo(this, e.message());
    }
}

// Returns the first failing field in m_fields order and sets *fieldId only then. Only single-line
// and plain-text inputs are checked, and amount inputs are skipped.
QString TfrmReportEdit::inputError(int *fieldId) const
{
    using Input = EditFormLayout::Input;
    for (const ReportEditField &f : m_fields) {
        const Input input = EditFormLayout::inputOf(f.lx, f.fieldValue);
        QWidget *widget = m_group->findChild<QWidget *>(inputName(f.id));
        QString error;
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            if (input == Input::Number)
                RecordInputRules::number(f.title, edit->text(), columnOf(f.field), &error);
            else if (input != Input::Amount)
                error = RecordInputRules::tooLong(f.title, edit->text(), columnOf(f.field));
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(widget)) {
            error = RecordInputRules::tooLong(f.title, memo->toPlainText(), columnOf(f.field));
        }
        if (!error.isEmpty()) {
            *fieldId = f.id;
            return error;
        }
    }
    return QString();
}

void TfrmReportEdit::btnSaveClick()
{
    int badField = 0;
    const QString inputProblem = inputError(&badField);
    if (!inputProblem.isEmpty()) {
        MsgInfo(this, inputProblem);
        if (QWidget *input = m_group->findChild<QWidget *>(inputName(badField)))
            input->setFocus();
        return;
    }
    QHash<int, QString> texts;
    // Only text and long-text inputs send their typed text to the validator.
    for (const ReportEditField &f : m_fields) {
        const auto input = EditFormLayout::inputOf(f.lx, f.fieldValue);
        if (input != EditFormLayout::Input::Text && input != EditFormLayout::Input::LongText)
            continue;
        if (auto *edit = m_group->findChild<QLineEdit *>(inputName(f.id)))
            texts.insert(f.id, edit->text());
    }
    db::Recordset &rs = *m_request.resultSet;
    const QString currentId = rs.hasField(QStringLiteral("id"))
                                  ? db::Recordset::textOf(rs.value(QStringLiteral("id")))
                                  : QString();
    // The guard sits after the values are read but before anything starts, so a second save during
    // a check does nothing.
    if (isChecking())
        return;
    // The BackgroundQuery is made once. Its permanent finished handler, connected first, runs
    // before the per-save handler, so the form is re-enabled before any message appears.
    if (!m_check) {
        m_check = std::make_unique<BackgroundQuery>(session().dm->adoConn);
        connect(m_check.get(), &BackgroundQuery::finished, this, [this] {
            m_group->setEnabled(true);
            m_btnSave->setEnabled(true);
            unsetCursor();
        });
    }
    // The inputs wait with the values checked; Esc stops the check and keeps them.
    auto check = std::make_shared<RecordValidator::Result>();
    m_group->setEnabled(false);
    m_btnSave->setEnabled(false);
    setCursor(Qt::BusyCursor);
    // A single-shot connection is made for each save, so handlers from earlier saves do not pile
    // up and run again.
    connect(
        m_check.get(), &BackgroundQuery::finished, this,
        [this, check] {
            // A cancelled check shows nothing, and the inputs keep their values.
            if (m_check->wasCancelled())
                return;
            if (!m_check->error().isEmpty()) {
                MsgError(this, QStringLiteral("记录没有保存。"), m_check->error());
                return;
            }
            if (!check->accepted) {
                MsgWarning(this, check->message);
                if (QWidget *input = m_group->findChild<QWidget *>(inputName(check->fieldId)))
                    input->setFocus();
                return;
            }
            post();
        },
        Qt::SingleShotConnection);
    // The worker gets copies of the fields, texts, table name, mode and id, so it reads none of
    // the dialog's members while the user waits.
    m_check->start([check, fields = m_fields, texts, table = m_request.tableName,
                    addMode = m_request.addMode, currentId] {
        *check = RecordValidator::validate(fields, texts, table, addMode, currentId,
                                           session().dm->adoConn);
    });
}

bool TfrmReportEdit::isChecking() const
{
    return m_check && m_check->isRunning();
}

void TfrmReportEdit::post()
{
    db::Recordset &rs = *m_request.resultSet;
    try {
        rs.post();
    } catch (const db::RowConflictError &e) {
        // The typed values stay; the user may look at what the other user saved instead.
        if (e.gone() || !rs.hasField(QStringLiteral("id")))
            MsgInfo(this, e.message());
        else if (MsgAsk(this, e.message() + QStringLiteral("\n\n要重新读取这条记录吗？选“是”显示"
                                                           "其他用户保存的内容（放弃您输入的内"
                                                           "容），选“否”保留您输入的内容。")))
            reloadRecord();
        return;
    } catch (const db::DbError &e) {
        MsgInfo(this, e.message());
        return;
    }
    // m_saved is set before accept, so done neither cancels the posted row nor reports anything
    // but Accepted.
    m_saved = true;
    accept();
}

TfrmReportEdit::~TfrmReportEdit() = default;

void TfrmReportEdit::reloadRecord()
{
    db::Recordset &rs = *m_request.resultSet;
    try {
        // A false result means the row no longer exists, and the dialog closes; otherwise the row
        // goes back into edit state and the inputs show what was read.
        if (!rs.refreshRow()) {
            MsgInfo(this, QStringLiteral("这条记录已被其他用户删除。"));
            reject();
            return;
        }
        rs.edit();
    } catch (const db::DbError &e) {
        MsgInfo(this, e.message());
        return;
    }
    loadInputs();
}

bool TfrmReportEdit::eventFilter(QObject *watched, QEvent *event)
{
    // In a memo, as everywhere in the form, Enter moves on; Ctrl+Enter or Shift+Enter breaks
    // the line.
    if (event->type() == QEvent::KeyPress) {
        auto *memo = qobject_cast<QPlainTextEdit *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only memos install this filter. Enter is consumed here in both cases, so the memo itself
        // never receives it.
        if (memo && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
                memo->insertPlainText(QStringLiteral("\n"));
            else
                focusNextChild();
            return true;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

void TfrmReportEdit::discard()
{
    db::Recordset &rs = *m_request.resultSet;
    // Only an unsaved row still in edit or insert state is cancelled; calling this twice does no
    // harm, because the row has left those states after the first cancel.
    if (!m_saved &&
        (rs.state() == db::Recordset::State::Edit || rs.state() == db::Recordset::State::Insert))
        rs.cancel();
}

void TfrmReportEdit::done(int result)
{
    // While the check runs, a close request only cancels the check and the dialog stays open; the
    // finished handlers then re-enable the form.
    if (isChecking()) {
        m_check->cancel();
        return;
    }
    discard();
    // Once the row is posted, the result is Accepted whichever close path follows.
    TfrmBase::done(m_saved ? QDialog::Accepted : result);
}

void TfrmReportEdit::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on to the next input and never saves.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter is handled here so it never reaches QDialog's default-button handling.
        focusNextChild();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

}  // namespace tavi

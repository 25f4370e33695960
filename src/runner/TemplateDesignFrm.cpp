/*
 * Builds the template designer dialog, with a list of names to insert, a text editor with tag
 * highlighting, and a preview of the editor's text rendered against the report's rows and
 * variables. Each change to the text restarts a 300 ms single-shot timer. When it fires,
 * `refreshPreview` renders through `ReportTemplate::render` into a `TemplateDocument`. Render
 * errors and refused resources appear in a red label under the preview. Saving checks that the
 * target may be written, warns about syntax errors, then writes the text as UTF-8 and accepts the
 * dialog.
 */
#include "TemplateDesignFrm.h"

#include "TemplateDocument.h"
#include "TemplateHighlighter.h"
#include "services/Messages.h"
#include "services/report/ReportGridModel.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace tavi {

TfrmTemplateDesign::TfrmTemplateDesign(const QString &folder, const QString &name,
                                       const QString &text, const ReportGridModel &model,
                                       const ReportTemplate::Variables &variables, QWidget *parent)
    : TfrmBase(parent), m_folder(folder), m_name(name), m_model(model), m_variables(variables)
{
    setObjectName(QStringLiteral("TfrmTemplateDesign"));
    setWindowTitle(QStringLiteral("报表模板设计 - ") + name);
    resize(1000, 640);
    auto *layout = new QVBoxLayout(this);
    auto *split = new QSplitter(this);
    layout->addWidget(split, 1);

    m_lstNames = new QListWidget(split);
    m_lstNames->setObjectName(QStringLiteral("lstNames"));
    m_lstNames->setToolTip(QStringLiteral("双击插入到模板的光标处"));
    m_lstNames->addItems(ReportTemplate::names(model));
    // The two section tags are inserted like any name, so a double-click on "#rows" types
    // "{{#rows}}".
    for (const QString &section : {QStringLiteral("#rows"), QStringLiteral("/rows")})
        m_lstNames->addItem(section);

    m_mmoTemplate = new QPlainTextEdit(split);
    m_mmoTemplate->setObjectName(QStringLiteral("mmoTemplate"));
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    m_mmoTemplate->setFont(mono);
    new TemplateHighlighter(m_mmoTemplate->document());
    m_mmoTemplate->setPlainText(text);

    auto *right = new QWidget(split);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_prvTemplate = new QTextBrowser(right);
    m_prvTemplate->setObjectName(QStringLiteral("prvTemplate"));
    // A link followed in the preview would show any file it names.
    m_prvTemplate->setOpenLinks(false);
    // The folder is set before any page is loaded, so relative image and style names resolve from
    // the templates' folder from the first render.
    m_page = new TemplateDocument(m_prvTemplate);
    m_page->setFolder(folder);
    m_prvTemplate->setDocument(m_page);
    rightLayout->addWidget(m_prvTemplate, 1);
    m_lblError = new QLabel(right);
    m_lblError->setObjectName(QStringLiteral("lblError"));
    m_lblError->setStyleSheet(QStringLiteral("color: #c00000"));
    m_lblError->setWordWrap(true);
    rightLayout->addWidget(m_lblError);
    // Initial widths in splitter order: names list, editor, preview.
    split->setSizes({160, 440, 400});

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("btnSave"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The preview follows the typing after a short pause, not at every key.
    m_refresh = new QTimer(this);
    m_refresh->setSingleShot(true);
    m_refresh->setInterval(300);
    connect(m_refresh, &QTimer::timeout, this, &TfrmTemplateDesign::refreshPreview);
    // `qOverload<>` picks the argument-less `start()`, which keeps the 300 ms interval set above.
    // Each keystroke pushes the render back, so it runs only after a pause.
    connect(m_mmoTemplate, &QPlainTextEdit::textChanged, m_refresh, qOverload<>(&QTimer::start));
    connect(m_lstNames, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { insertName(item->text()); });
    connect(save, &QPushButton::clicked, this, &TfrmTemplateDesign::btnSaveClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Renders once at construction, so the preview shows the loaded template before any typing.
    refreshPreview();
}

void TfrmTemplateDesign::refreshPreview()
{
    QString error;
    const QString html =
        ReportTemplate::render(m_mmoTemplate->toPlainText(), m_model, m_variables, &error);
    // On a render error the previous page stays in the preview; only the label changes.
    if (!error.isEmpty()) {
        m_lblError->setText(QStringLiteral("模板有错误：") + error);
        return;
    }
    m_page->setPage(html);
    // `setPage` clears the refused list, so the label empties as soon as a page loads all its
    // resources.
    m_lblError->setText(m_page->refused().isEmpty()
                            ? QString()
                            : QStringLiteral("没有显示：") + m_page->refused().join(u'\n'));
}

void TfrmTemplateDesign::insertName(const QString &name)
{
    // Wraps the name in tag braces at the cursor, so "total" becomes "{{total}}". Focus then
    // returns to the editor so typing can go on.
    m_mmoTemplate->insertPlainText(QStringLiteral("{{") + name + QStringLiteral("}}"));
    m_mmoTemplate->setFocus();
}

void TfrmTemplateDesign::btnSaveClick()
{
    // Checked before the syntax prompt, so the user is never asked to confirm a save that could
    // not be written anyway.
    const QString refused = ReportTemplate::writeError(m_folder, m_name);
    if (!refused.isEmpty()) {
        MsgInfo(this, refused);
        return;
    }
    // Saved as it is, the template would fail every run of the report until it is mended.
    const QString wrong = ReportTemplate::syntaxError(m_mmoTemplate->toPlainText());
    if (!wrong.isEmpty() && !MsgAsk(this, QStringLiteral("模板有错误，报表运行时将不能显示：\n") +
                                              wrong + QStringLiteral("\n仍要保存吗？")))
        return;
    // `QSaveFile` replaces the target only on `commit`, so a failed open, write or commit leaves
    // the existing template untouched and the dialog open.
    QSaveFile file(QDir(m_folder).filePath(m_name));
    if (!file.open(QIODevice::WriteOnly) || file.write(m_mmoTemplate->toPlainText().toUtf8()) < 0 ||
        !file.commit()) {
        MsgInfo(this, QStringLiteral("模板保存失败：") + file.errorString());
        return;
    }
    accept();
}

}  // namespace tavi

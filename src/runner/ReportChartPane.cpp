/*
 * Draws the report grid's result as a chart, under a bar of pickers for the chart kind, the
 * category column and the value columns, plus a print/export menu. A user change in a picker
 * builds a new ChartSpec. choose() applies it to the ReportChart and saves it with ChartMemory for
 * the open report, together with whether the pane is shown. When the chart changes, the picture is
 * marked stale and redrawn at once only if the pane is visible; otherwise showEvent draws it
 * later. While fillPickers rewrites the pickers, m_filling keeps their signals from coming back as
 * a user choice.
 */
#include "ReportChartPane.h"

#include "services/Messages.h"
#include "services/Session.h"
#include "services/report/ChartMemory.h"
#include "services/report/ReportGridModel.h"
#include "ui/ChartPicture.h"

#include <QActionGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavi {

namespace {

// The combo lists the kinds in this order, each with its int value as item data, which fillPickers
// looks up with findData.
constexpr ChartSpec::Kind kKinds[] = {ChartSpec::Kind::Bar, ChartSpec::Kind::StackedBar,
                                      ChartSpec::Kind::Line, ChartSpec::Kind::Pie};
// Data of the "交叉表各列" action, telling it apart from the column names the other value actions
// carry.
const QString kCrossColumns = QStringLiteral("*");

}  // namespace

ReportChartPane::ReportChartPane(ReportGridModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_chart(&model)
{
    setObjectName(QStringLiteral("pnlChart"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *bar = new QHBoxLayout;
    layout->addLayout(bar);

    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("cbChartKind"));
    for (ChartSpec::Kind kind : kKinds)
        m_kind->addItem(ChartSpec::kindCaption(kind), int(kind));
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("cbChartCategory"));
    m_category->setToolTip(QStringLiteral("分类列"));
    m_values = new QToolButton(this);
    m_values->setObjectName(QStringLiteral("btnChartValues"));
    m_values->setText(QStringLiteral("数值列"));
    m_values->setPopupMode(QToolButton::InstantPopup);
    m_valueMenu = new QMenu(m_values);
    m_values->setMenu(m_valueMenu);

    m_output = new QToolButton(this);
    m_output->setObjectName(QStringLiteral("btnChartOutput"));
    m_output->setText(QStringLiteral("打印/导出"));
    m_output->setPopupMode(QToolButton::InstantPopup);
    auto *outputMenu = new QMenu(m_output);
    auto *printChoice = new QActionGroup(outputMenu);
    // The action group makes the two print choices exclusive, and each one starts checked only if
    // it matches m_printPages as it stands at construction.
    const auto addPrintChoice = [&](const QString &text, ChartPrintLayout::Pages pages) {
        QAction *action = outputMenu->addAction(text);
        action->setCheckable(true);
        action->setChecked(pages == m_printPages);
        action->setActionGroup(printChoice);
        connect(action, &QAction::triggered, this, [this, pages] { m_printPages = pages; });
    };
    addPrintChoice(QStringLiteral("打印表格和图表"), ChartPrintLayout::Pages::GridAndChart);
    addPrintChoice(QStringLiteral("只打印图表"), ChartPrintLayout::Pages::Chart);
    outputMenu->addSeparator();
    for (const auto &[text, suffix] :
         {std::pair{"导出图片(PNG)…", "png"}, std::pair{"导出图片(SVG)…", "svg"},
          std::pair{"导出图表PDF…", "pdf"}}) {
        // Converted per action and captured by value, so each action emits its own suffix.
        const QString s = QString::fromLatin1(suffix);
        connect(outputMenu->addAction(QString::fromUtf8(text)), &QAction::triggered, this,
                [this, s] { Q_EMIT exportRequested(s); });
    }
    m_output->setMenu(outputMenu);

    bar->addWidget(m_kind);
    bar->addWidget(new QLabel(QStringLiteral("分类"), this));
    bar->addWidget(m_category, 1);
    bar->addWidget(m_values);
    bar->addWidget(m_output);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("lblChartProblem"));
    m_problem->setWordWrap(true);
    m_problem->hide();
    layout->addWidget(m_problem);

    m_view = new QChartView(this);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumWidth(320);
    layout->addWidget(m_view, 1);

    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { userChanged(); });
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] { userChanged(); });
    connect(m_valueMenu, &QMenu::triggered, this, [this](QAction *picked) {
        // The cross-table's columns go alone; another column ends them.
        for (QAction *a : m_valueMenu->actions()) {
            // This applies only when the action was just checked. Checking the cross-table entry
            // unchecks every column, and checking a column unchecks the cross-table entry.
            // Unchecking leaves the other actions alone.
            if (a != picked && picked->isChecked() &&
                (a->data() == kCrossColumns) != (picked->data() == kCrossColumns))
                a->setChecked(false);
        }
        userChanged();
    });
    connect(&m_chart, &ReportChart::changed, this, [this] {
        // While the pane is hidden the redraw waits, and showEvent picks it up through this flag.
        m_stale = true;
        if (isVisible())
            redraw();
    });
    // A new result without a choice gets the result's suggestion.
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
        // After the user has picked a spec, a reset keeps that spec instead of taking the default.
        if (!m_chosen)
            m_chart.setSpec(ReportChart::defaultSpec(m_model));
    });
    // The pane stays hidden until openReport applies the visibility saved for the report.
    hide();
}

void ReportChartPane::openReport(int reportId)
{
    m_reportId = reportId;
    bool shown = false;
    // An invalid spec means nothing was kept, and the result's default is used instead. `shown`
    // comes from the same record.
    const ChartSpec kept = ChartMemory(session()).load(reportId, &shown);
    m_chosen = kept.isValid();
    m_chart.setSpec(m_chosen ? kept : ReportChart::defaultSpec(m_model));
    setVisible(shown);
}

void ReportChartPane::toggle()
{
    setVisible(isHidden());
    // Visibility is saved only together with a valid spec, so toggling with no chart defined
    // stores nothing.
    if (m_chart.spec().isValid())
        keep();
    Q_EMIT toggled(!isHidden());
}

void ReportChartPane::choose(const ChartSpec &spec)
{
    // Refilling the pickers is skipped while the pane is hidden; redraw refills them when it is
    // shown.
    m_chosen = true;
    m_chart.setSpec(spec);
    keep();
    if (isVisible())
        fillPickers();
}

ChartPrintLayout::Pages ReportChartPane::printPages() const
{
    // Only the grid is printed when the pane is hidden or the chart cannot be drawn, whatever the
    // menu says.
    return !isHidden() && m_chart.problem().isEmpty() ? m_printPages
                                                      : ChartPrintLayout::Pages::Grid;
}

void ReportChartPane::setPrintPages(ChartPrintLayout::Pages pages)
{
    m_printPages = pages;
}

QString ReportChartPane::problem() const
{
    // The empty-result message shows only for a valid spec that has no other problem, so a chart
    // problem always takes precedence.
    if (m_model.rowCount() == 0 && m_chart.spec().isValid() && m_chart.problem().isEmpty())
        return QStringLiteral("没有数据可以画图。");
    return m_chart.problem();
}

void ReportChartPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_stale)
        redraw();
}

void ReportChartPane::redraw()
{
    m_stale = false;
    ++m_drawn;
    fillPickers();
    const QString why = problem();
    m_problem->setText(why);
    m_problem->setVisible(!why.isEmpty());
    QChart *old = m_view->chart();
    // When there is a problem, an empty ChartData is drawn so the previous picture does not stay
    // on screen. The old chart is deleted only after the view has let it go.
    m_view->setChart(ChartPicture(why.isEmpty() ? m_chart.data() : ChartData()).newChart());
    delete old;
}

void ReportChartPane::fillPickers()
{
    // clear() and setCurrentIndex emit currentIndexChanged, and userChanged returns early while
    // this flag is set.
    m_filling = true;
    const ChartSpec &spec = m_chart.spec();
    m_kind->setCurrentIndex(m_kind->findData(int(spec.kind)));
    m_category->clear();
    // The menu may be in the middle of telling about one of its actions: they go afterwards.
    for (QAction *a : m_valueMenu->actions()) {
        m_valueMenu->removeAction(a);
        a->deleteLater();
    }
    bool cross = false;
    const int category = m_chart.categoryColumn();
    for (int i = 0; i < m_model.columnCount(); ++i) {
        const ReportColumn &c = m_model.column(i);
        if (c.checkColumn)
            continue;
        // Cross-table columns are not offered one by one. Seeing any of them adds the single
        // "交叉表各列" entry below.
        if (c.field.startsWith(QLatin1String("Tavi_Field_Tmp"), Qt::CaseInsensitive)) {
            cross = true;
            continue;
        }
        const QString name = ReportChart::columnName(m_model, i);
        m_category->addItem(c.lowerTitle, name);
        // `category` is a model column index, so it is compared with `i` and not with the combo
        // position, since skipped columns make the two differ.
        if (i == category)
            m_category->setCurrentIndex(m_category->count() - 1);
        // Values are numbers: a text column is offered only as categories.
        const std::optional<db::FieldKind> kind = m_model.fieldKind(i);
        // A column whose kind is unknown is still offered as a value.
        if (kind && (*kind == db::FieldKind::Text || *kind == db::FieldKind::LongText ||
                     *kind == db::FieldKind::DateTime || c.lookup))
            continue;
        QAction *value = m_valueMenu->addAction(c.lowerTitle);
        value->setData(name);
        value->setCheckable(true);
        // When the spec is drawn over the cross-table columns, no single column shows as checked.
        value->setChecked(!spec.overCrossColumns() &&
                          spec.values.contains(name, Qt::CaseInsensitive));
    }
    // Adding to the emptied combo selects its first item, so a spec without a category needs this
    // reset to show no choice.
    if (category < 0)
        m_category->setCurrentIndex(-1);
    if (cross) {
        m_valueMenu->addSeparator();
        QAction *all = m_valueMenu->addAction(QStringLiteral("交叉表各列"));
        all->setData(kCrossColumns);
        all->setCheckable(true);
        all->setChecked(spec.overCrossColumns());
    }
    m_filling = false;
}

void ReportChartPane::userChanged()
{
    if (m_filling)
        return;
    // The spec is rebuilt entirely from the pickers, so nothing from the previous spec survives.
    ChartSpec spec;
    spec.kind = ChartSpec::Kind(m_kind->currentData().toInt());
    spec.category = m_category->currentData().toString();
    // Kept in the order the grid shows them.
    for (QAction *a : m_valueMenu->actions()) {
        if (a->isChecked())
            spec.values << a->data().toString();
    }
    choose(spec);
}

void ReportChartPane::keep()
{
    // Without a report or a session database there is nowhere to save, and the choice then lives
    // only in the chart.
    if (m_reportId <= 0 || !session().dm)
        return;
    QString error;
    if (!ChartMemory(session()).save(m_reportId, m_chart.spec(), !isHidden(), &error))
        MsgWarning(this, error);
}

}  // namespace tavi

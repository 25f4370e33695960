/*
 * Exercises the query panel that a report window builds from its report's parameters, using the
 * test::DemoRunner fixture to open reports, find named child controls and script modal dialogs.
 * spanOf and expectLayout recompute the expected row layout on their own: they walk the parameters
 * in order with a running x and y and apply the same two wrap rules the panel is held to. The
 * other tests cover starting values, date presets and their link to the session's business-day
 * settings, the nested picker behind a button text box, running on Enter, and reflow when the
 * window narrows. Several tests change session settings or the default locale before opening a
 * window, so those steps must stay in order.
 */
#include "DemoRunner.h"
#include "runner/QueryPanel.h"
#include "services/Session.h"
#include "services/report/ReportGridModel.h"
#include "ui/ButtonEdit.h"
#include "ui/ReportGridView.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace tavi;

namespace {

// Fixture helpers that predict where each parameter's controls should sit. They look up controls
// by paramName(prefix, id), so they depend on the panel's naming scheme.
class QueryPanelTest : public test::DemoRunner
{
protected:
    // The user picks a preset from the drop-down.
    static void choose(QComboBox *preset, int index)
    {
        // setCurrentIndex alone does not emit activated, so the panel's preset handler would never
        // run. Emitting activated also fires when the index is already current, which is what the
        // "choose the same preset again" check relies on.
        preset->setCurrentIndex(index);
        Q_EMIT preset->activated(index);
    }

    static int widthOf(const QueryPanel &panel, const char *prefix, int id)
    {
        // Only direct children of the panel count. A control that is absent, such as the label of
        // a 复选框, gives width 0.
        const QWidget *w =
            panel.findChild<QWidget *>(paramName(prefix, id), Qt::FindDirectChildrenOnly);
        return w ? w->width() : 0;
    }
    // Gives the width a parameter's controls will take on its row, in the same order and with the
    // same 5 px gaps that expectLayout checks. A caption of 60 px plus a 120 px text box gives 60
    // + 5 + 120 = 185.
    static int spanOf(const QueryPanel &panel, const ReportParam &p)
    {
        int span = 0;
        // A 复选框 carries its text on the check box itself, so it has no caption to add.
        if (p.cslx != QStringLiteral("复选框"))
            span += widthOf(panel, "QLbl_ZDY", p.id) + 5;
        // Date combos: 58 px preset plus 5 px gap (63), then the from field, a 5 px gap, the 至
        // label, a 5 px gap and the to field.
        if (p.cslx == QStringLiteral("日期组合框") || p.cslx == QStringLiteral("日期组合框2"))
            return span + 63 + widthOf(panel, "QEdt_ZDY", p.id) + 5 +
                   widthOf(panel, "QLbl_ZDY_ZH", p.id) + 5 + widthOf(panel, "QEdt_ZDY_ZH", p.id);
        const int input = widthOf(panel, "QEdt_ZDY", p.id);
        // With no input control the parameter ends at its caption, so the trailing 5 px gap is
        // taken back off. A 60 px caption alone spans 60.
        return input ? span + input : span - 5;
    }

    // Walks the panel's parameters and checks every control against the row layout for a
    // screen width: sizes, positions and wrapping.
    void expectLayout(const TfrmReportShow &w, int screenWidth)
    {
        const QueryPanel &panel = *w.queryPanel();
        // Rows start at x 10. y is the caption line of the first row; inputs sit 4 px above it and
        // radio groups 15 px above it.
        int x = 10;
        int y = 16;
        int wraps = 0;
        for (const ReportParam &p : panel.params()) {
            const QString what = p.csName + " (" + p.cslx + ")";
            // Every failed expectation inside the loop is tagged with the parameter's name and
            // type.
            SCOPED_TRACE(what.toStdString());
            // What the parameter's controls span: one that would pass the screen's edge
            // starts a new row.
            const int span = spanOf(panel, p);
            // Wrap only when this is not the row's first parameter. A parameter wider than the
            // screen therefore still lands at x 10 on a row of its own instead of wrapping again
            // and again.
            if (x > 10 && x + span > screenWidth) {
                x = 10;
                y += 30;
                ++wraps;
            }
            if (p.cslx != QStringLiteral("复选框")) {
                auto *label = child<QLabel>(panel, paramName("QLbl_ZDY", p.id));
                ASSERT_TRUE(label);
                EXPECT_EQ(label->pos(), QPoint(x, y));
                // Captions end in a colon, either the full-width one or the ASCII one.
                EXPECT_TRUE(label->text().endsWith(QStringLiteral("：")) ||
                            label->text().endsWith(u':'));
                x += label->width() + 5;
            }
            QWidget *last = nullptr;
            if (p.cslx == QStringLiteral("日期组合框") || p.cslx == QStringLiteral("日期组合框2")) {
                // The 日期组合框 field shows date and time (yyyy-MM-dd HH:mm in a later test), so it
                // gets 124 px. The date-only 日期组合框2 gets 90 px.
                const int width = p.cslx == QStringLiteral("日期组合框") ? 124 : 90;
                auto *preset = child<QComboBox>(panel, paramName("QEdt_ZDY_Cbl", p.id));
                auto *from = child<QDateTimeEdit>(panel, paramName("QEdt_ZDY", p.id));
                auto *to = child<QDateTimeEdit>(panel, paramName("QEdt_ZDY_ZH", p.id));
                auto *zh = child<QLabel>(panel, paramName("QLbl_ZDY_ZH", p.id));
                ASSERT_TRUE(preset && from && to && zh);
                // The preset combo comes first and is 58 px wide. The 63 added next covers it and
                // its gap.
                EXPECT_EQ(preset->geometry(), QRect(x, y - 4, 58, 20));
                x += 63;
                EXPECT_EQ(from->geometry(), QRect(x, y - 4, width, 20));
                x += width + 5;
                EXPECT_EQ(zh->pos(), QPoint(x, y));
                EXPECT_EQ(zh->text(), QStringLiteral("至"));
                x += zh->width() + 5;
                EXPECT_EQ(to->geometry(), QRect(x, y - 4, width, 20));
                last = to;
            } else {
                // Every other type has at most one input, named with the QEdt_ZDY prefix.
                QWidget *input = panel.findChild<QWidget *>(paramName("QEdt_ZDY", p.id),
                                                            Qt::FindDirectChildrenOnly);
                if (p.cslx == QStringLiteral("文本型") || p.cslx == QStringLiteral("按钮文本框")) {
                    ASSERT_TRUE(qobject_cast<QLineEdit *>(input));
                    EXPECT_EQ(input->geometry(), QRect(x, y - 4, 120, 20));
                } else if (p.cslx == QStringLiteral("数字型")) {
                    ASSERT_TRUE(qobject_cast<QLineEdit *>(input));
                    EXPECT_EQ(input->geometry(), QRect(x, y - 4, 80, 20));
                } else if (p.cslx == QStringLiteral("日期型")) {
                    ASSERT_TRUE(qobject_cast<QDateTimeEdit *>(input));
                    EXPECT_EQ(input->geometry(), QRect(x, y - 4, 100, 20));
                } else if (p.cslx == QStringLiteral("下拉框")) {
                    ASSERT_TRUE(qobject_cast<QComboBox *>(input));
                    EXPECT_EQ(input->geometry(), QRect(x, y - 4, 80, 20));
                } else if (p.cslx == QStringLiteral("单选框")) {
                    ASSERT_TRUE(qobject_cast<QGroupBox *>(input));
                    const int items = int(input->findChildren<QRadioButton *>().size());
                    // A radio group takes 70 px per button and is 35 px tall, starting 15 px above
                    // the caption line. Three buttons give a 210 × 35 box.
                    EXPECT_EQ(input->geometry(), QRect(x, y - 15, 70 * items, 35));
                } else if (p.cslx == QStringLiteral("复选框")) {
                    ASSERT_TRUE(qobject_cast<QCheckBox *>(input));
                    EXPECT_EQ(input->pos(), QPoint(x, y));
                    EXPECT_EQ(input->height(), 17);
                } else {
                    // A parameter type not listed above must produce no input control at all.
                    EXPECT_EQ(input, nullptr);
                }
                // The parameter's last control is the one whose right edge the next parameter is
                // measured from.
                last = input ? input : panel.findChild<QLabel *>(paramName("QLbl_ZDY", p.id));
            }
            // Parameters are 30 px apart.
            x += last->width() + 30;
            // Second wrap rule: once fewer than 120 px remain before the screen's edge, the next
            // parameter goes to a new row even if it might fit.
            if (x > screenWidth - 120) {
                x = 10;
                y += 30;
                ++wraps;
            }
        }
        // 查询 and 恢复默认条件 go together, to a row of their own when they would not fit.
        const int buttons = panel.searchButton()->width() + 5 + panel.defaultsButton()->width();
        // Same first-of-row exemption as for parameters, so the buttons never wrap onto an empty
        // row.
        if (x > 10 && x + buttons > screenWidth) {
            x = 10;
            y += 30;
            ++wraps;
        }
        EXPECT_EQ(panel.searchButton()->pos(), QPoint(x, y - 8));
        // The defaults button sits at a fixed 80 px offset from the search button, even though the
        // fit check above uses the buttons' real widths.
        EXPECT_EQ(panel.defaultsButton()->pos(), QPoint(x + 80, y - 8));
        // One row gives a 41 px panel and each wrap adds 30, so two wraps give 101.
        EXPECT_EQ(panel.height(), 41 + 30 * wraps);
    }
};

TEST_F(QueryPanelTest, NamesSizesAndRowsFollowTheParameters)
{
    // Four reports at three screen widths give twelve layouts, each checked in a freshly opened
    // window so no state carries over.
    for (const char *title : {"客人住宿明细", "账单明细", "营业日报", "房间收入统计"}) {
        SCOPED_TRACE(title);
        for (int screenWidth : {1600, 1024, 600}) {
            SCOPED_TRACE(screenWidth);
            auto w = std::make_unique<TfrmReportShow>();
            w->setReportId(reportId(QString::fromUtf8(title)));
            // The row layout wraps against this screen size, not against the window's width.
            w->setScreenSize({screenWidth, 768});
            w->OpenReport();
            settle(*w);
            EXPECT_FALSE(w->queryPanel()->isHidden());
            expectLayout(*w, screenWidth);
        }
    }

    // Fixed points that do not depend on the font: a wide screen keeps the stay report on one
    // row; on a narrow one the date combo, which would pass the screen's edge, starts the
    // second row whole instead of being cut off.
    auto wide = std::make_unique<TfrmReportShow>();
    wide->setReportId(reportId(QStringLiteral("客人住宿明细")));
    wide->setScreenSize({1600, 900});
    wide->OpenReport();
    settle(*wide);
    // A height of 41 means not one wrap happened.
    EXPECT_EQ(wide->queryPanel()->height(), 41);
    auto narrow = std::make_unique<TfrmReportShow>();
    narrow->setReportId(reportId(QStringLiteral("客人住宿明细")));
    narrow->setScreenSize({600, 900});
    narrow->OpenReport();
    settle(*narrow);
    const int range = paramId(*narrow, QStringLiteral("日期组合框"));
    // Second row: y is 16 + 30 = 46, and the preset combo sits 4 px above it at 42.
    EXPECT_EQ(child<QLabel>(*narrow, paramName("QLbl_ZDY", range))->pos(), QPoint(10, 46));
    EXPECT_EQ(child<QWidget>(*narrow, paramName("QEdt_ZDY_Cbl", range))->y(), 42);
    // At least one wrap, since 41 + 30 = 71.
    EXPECT_GE(narrow->queryPanel()->height(), 71);
    // No direct child of the panel may reach past the 600 px screen edge.
    for (QWidget *w : narrow->queryPanel()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_LE(w->geometry().right(), 600) << w->objectName().toStdString();
}

TEST_F(QueryPanelTest, ControlsStartFromTheDefaults)
{
    auto w = open(QStringLiteral("客人住宿明细"));
    const QueryPanel &panel = *w->queryPanel();
    // The caption is the parameter's name with a colon added.
    EXPECT_EQ(child<QLabel>(panel, paramName("QLbl_ZDY", paramId(*w, "文本型")))->text(),
              QStringLiteral("客人姓名："));

    auto *roomType = child<QComboBox>(panel, paramName("QEdt_ZDY", paramId(*w, "下拉框")));
    // A 下拉框 starts on its first item, 全部, above at least one real choice, and its text cannot be
    // typed over.
    EXPECT_EQ(roomType->itemText(0), QStringLiteral("全部"));
    EXPECT_GT(roomType->count(), 1);
    EXPECT_EQ(roomType->currentIndex(), 0);
    EXPECT_FALSE(roomType->isEditable());

    auto *sex = child<QGroupBox>(panel, paramName("QEdt_ZDY", paramId(*w, "单选框")));
    const auto radios = sex->findChildren<QRadioButton *>();
    // The 单选框 group has three buttons, starts on the first, and has no title of its own.
    ASSERT_EQ(radios.size(), 3);
    EXPECT_TRUE(radios[0]->isChecked());
    EXPECT_EQ(radios[2]->text(), QStringLiteral("女"));
    EXPECT_TRUE(sex->title().isEmpty());

    // 只看在住 is eight GBK bytes: 6 × 8 + 17.
    const int checkId = paramId(*w, "复选框");
    auto *inHouse = child<QCheckBox>(panel, paramName("QEdt_ZDY", checkId));
    EXPECT_EQ(inHouse->width(), 65);
    EXPECT_FALSE(inHouse->isChecked());
    // A 复选框 has no separate caption label.
    EXPECT_EQ(panel.findChild<QLabel *>(paramName("QLbl_ZDY", checkId)), nullptr);

    // The caption with the business-period marker loses it and gains the colon.
    auto daily = open(QStringLiteral("营业日报"));
    const int day = paramId(*daily, "日期型");
    EXPECT_EQ(child<QLabel>(*daily, paramName("QLbl_ZDY", day))->text(),
              QStringLiteral("营业日："));
    // The day parameter is flagged as a business-period caption, and its date starts on the
    // fixture's current day kNow.
    EXPECT_TRUE(daily->queryPanel()->isBusinessPeriodLabel(day));
    EXPECT_EQ(child<QDateTimeEdit>(*daily, paramName("QEdt_ZDY", day))->date(), kNow.date());

    // A number box takes numbers only; a button text box starts empty.
    auto bills = open(QStringLiteral("账单明细"));
    auto *least = child<QLineEdit>(*bills, paramName("QEdt_ZDY", paramId(*bills, "数字型")));
    ASSERT_TRUE(least->validator());
    QString typed = QStringLiteral("12a");
    int pos = 0;
    // The number box's validator rejects letters but accepts a signed decimal. pos is only the
    // cursor the validate call needs.
    EXPECT_EQ(least->validator()->validate(typed, pos), QValidator::Invalid);
    typed = QStringLiteral("-12.5");
    EXPECT_EQ(least->validator()->validate(typed, pos), QValidator::Acceptable);
    auto *guest = child<ButtonEdit>(*bills, paramName("QEdt_ZDY", paramId(*bills, "按钮文本框")));
    EXPECT_TRUE(guest->text().isEmpty());
}

TEST_F(QueryPanelTest, ReportsWithoutOrdinaryParametersShowNoPanel)
{
    // Built with no parameters at all, so there is nothing for the panel to show.
    const int plain =
        addReport(QStringLiteral("房间一览"), 0, QStringLiteral("select * from 房间信息"), {},
                  {QStringLiteral("房号")});
    auto w = open(plain);
    EXPECT_TRUE(w->queryPanel()->isHidden());
    // The daily takings have a cross table besides their ordinary parameters.
    const int cross =
        addReport(QStringLiteral("只有交叉表"), 0, QStringLiteral("select 项目 {1} from 账单"),
                  {{"交叉表", "[交叉表]", "select 1", "[SQL:select 1]"}}, {}, QStringLiteral(",3"));
    EXPECT_TRUE(open(cross)->queryPanel()->isHidden());
}

TEST_F(QueryPanelTest, PresetsFollowTheBusinessDaySettings)
{
    // Business-day settings are set before opening, because the date combo reads them when it
    // builds its first range.
    session().GInt_BBT1 = 0;
    session().GDt_BBT1 = QStringLiteral("04:00");
    session().GInt_BBT2 = 2;
    session().GDt_BBT2 = QStringLiteral("04:00");
    auto w = open(QStringLiteral("客人住宿明细"));
    const int id = paramId(*w, "日期组合框");
    auto *preset = child<QComboBox>(*w, paramName("QEdt_ZDY_Cbl", id));
    auto *from = child<QDateTimeEdit>(*w, paramName("QEdt_ZDY", id));
    auto *to = child<QDateTimeEdit>(*w, paramName("QEdt_ZDY_ZH", id));
    // Eleven presets from 自选 to 上年. The combo starts on 今天, which with these settings runs from
    // 04:00 on 2024-03-10 to 04:00 the next day.
    ASSERT_EQ(preset->count(), 11);
    EXPECT_EQ(preset->itemText(0), QStringLiteral("自选"));
    EXPECT_EQ(preset->itemText(10), QStringLiteral("上年"));
    EXPECT_EQ(preset->currentText(), QStringLiteral("今天"));
    EXPECT_EQ(from->displayFormat(), QStringLiteral("yyyy-MM-dd HH:mm"));
    EXPECT_EQ(from->dateTime(), QDateTime(QDate(2024, 3, 10), QTime(4, 0)));
    EXPECT_EQ(to->dateTime(), QDateTime(QDate(2024, 3, 11), QTime(4, 0)));
    // This report has no date-only combo, so the settings are used as they stand.
    EXPECT_FALSE(w->queryPanel()->businessDayOverride());

    // Preset 2 moves the whole range back by one day, keeping the 04:00 boundary.
    choose(preset, 2);
    EXPECT_EQ(from->dateTime(), QDateTime(QDate(2024, 3, 9), QTime(4, 0)));
    EXPECT_EQ(to->dateTime(), QDateTime(QDate(2024, 3, 10), QTime(4, 0)));
    // "自选" resets the fields to today's range; a hand edit leaves the preset alone.
    from->setDateTime(QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    // A hand edit of the field never changes which preset is selected.
    EXPECT_EQ(preset->currentIndex(), 2);
    choose(preset, 0);
    EXPECT_EQ(from->dateTime(), QDateTime(QDate(2024, 3, 10), QTime(4, 0)));
    from->setDateTime(QDateTime(QDate(2024, 1, 1), QTime(8, 0)));
    // Choosing 自选 a second time still resets, which works only because choose emits activated.
    choose(preset, 0);
    EXPECT_EQ(from->dateTime(), QDateTime(QDate(2024, 3, 10), QTime(4, 0)))
        << "choosing the same preset again resets a hand edit";
    // The panel's own date range follows the combo's to field.
    EXPECT_EQ(w->queryPanel()->panelDateRange()->to, QDateTime(QDate(2024, 3, 11), QTime(4, 0)));

    // The settings are read on each choice, not kept from when the panel was built, so this change
    // applies to the next choice.
    session().GInt_BBT1 = 1;
    session().GDt_BBT1 = QStringLiteral("12:00");
    session().GInt_BBT2 = 0;
    session().GDt_BBT2 = QStringLiteral("12:00");
    choose(preset, 1);
    EXPECT_EQ(from->dateTime(), QDateTime(QDate(2024, 3, 9), QTime(12, 0)));
    EXPECT_EQ(to->dateTime(), QDateTime(QDate(2024, 3, 10), QTime(12, 0)));

    // A setting that is no time of day is told once per choice, and the fields stay.
    session().GDt_BBT1 = QStringLiteral("早上");
    // Exactly one message is expected for the choice below. After it, the fields keep their
    // previous 12:00 values.
    ui.expectMessage(QString());
    choose(preset, 2);
    EXPECT_EQ(from->dateTime(), QDateTime(QDate(2024, 3, 9), QTime(12, 0)));
}

TEST_F(QueryPanelTest, DateOnlyComboSuspendsBusinessDaysUntilTheWindowCloses)
{
    session().GInt_BBT1 = 0;
    session().GDt_BBT1 = QStringLiteral("04:00");
    session().GInt_BBT2 = 2;
    session().GDt_BBT2 = QStringLiteral("04:00");
    // The three parameters fill placeholders {1}, {2} and {3} in order. The date-only 日期组合框2 is
    // built between two ordinary date combos.
    const int id = addReport(QStringLiteral("两个日期"), 0,
                             QStringLiteral("select * from 账单 where 1=1 {1} {2} {3}"),
                             {{"日期组合框", "开始", " and 日期 between {1}"},
                              {"日期组合框2", "营业日期", " and 日期 between {2}"},
                              {"日期组合框", "结束", " and 日期 between {3}"}},
                             {QStringLiteral("项目")});
    auto w = open(id);
    const QList<ReportParam> &params = w->queryPanel()->params();
    ASSERT_EQ(params.size(), 3);
    const auto range = [&](int i) {
        return std::make_pair(
            child<QDateTimeEdit>(*w, paramName("QEdt_ZDY", params[i].id))->dateTime(),
            child<QDateTimeEdit>(*w, paramName("QEdt_ZDY_ZH", params[i].id))->dateTime());
    };
    // The expected ranges are derived from kNow rather than fixed dates.
    const QDate today = kNow.date();
    // Built before the override: the business day.
    EXPECT_EQ(range(0), std::make_pair(QDateTime(today, QTime(4, 0)),
                                       QDateTime(today.addDays(1), QTime(4, 0))));
    // Built after it: whole days, whatever the settings.
    EXPECT_EQ(range(2),
              std::make_pair(QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(23, 59))));
    // The date-only field shows just the date and starts on today.
    auto *dateOnly = child<QDateTimeEdit>(*w, paramName("QEdt_ZDY", params[1].id));
    EXPECT_EQ(dateOnly->displayFormat(), QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(dateOnly->date(), today);
    // Building the date-only combo turns on the override and rewrites the session settings. Combos
    // built after it see whole days, from 00:00 to 23:59.
    EXPECT_TRUE(w->queryPanel()->businessDayOverride());
    EXPECT_EQ(session().GInt_BBT2, 0);
    EXPECT_EQ(session().GDt_BBT1, QStringLiteral("00:00"));

    // The earlier combo sees whole days too once its preset changes.
    auto *first = child<QComboBox>(*w, paramName("QEdt_ZDY_Cbl", params[0].id));
    // The first combo was built before the override, but it picks up the rewritten settings on its
    // next choice.
    choose(first, 2);
    EXPECT_EQ(range(0), std::make_pair(QDateTime(today.addDays(-1), QTime(0, 0)),
                                       QDateTime(today.addDays(-1), QTime(23, 59))));
    // The last combo built is the panel's range.
    EXPECT_EQ(w->queryPanel()->panelDateRange()->from, QDateTime(today, QTime(0, 0)));

    // Closing the window clears the override and restores all four settings to their values from
    // before it opened.
    w->reject();
    EXPECT_FALSE(w->queryPanel()->businessDayOverride());
    EXPECT_EQ(session().GInt_BBT1, 0);
    EXPECT_EQ(session().GInt_BBT2, 2);
    EXPECT_EQ(session().GDt_BBT1, QStringLiteral("04:00"));
    EXPECT_EQ(session().GDt_BBT2, QStringLiteral("04:00"));

    // A window that is freed without closing puts them back as well.
    {
        // Opening the report again applies the override again. Leaving the scope frees the window
        // without reject, and the settings must still be restored.
        auto again = open(id);
        EXPECT_EQ(session().GDt_BBT2, QStringLiteral("23:59"));
    }
    EXPECT_EQ(session().GDt_BBT2, QStringLiteral("04:00"));
}

TEST_F(QueryPanelTest, ButtonTextBoxShowsTheChosenNamesAndFiltersByTheirIds)
{
    auto w = open(reportId(QStringLiteral("账单明细")), QString(), QString(), true);
    const int guestParam = paramId(*w, "按钮文本框");
    auto *guest = child<ButtonEdit>(*w, paramName("QEdt_ZDY", guestParam));
    ASSERT_TRUE(guest);
    const ReportParam *param = nullptr;
    // Finds the ReportParam whose id is the button text box's, so the panel can be asked for that
    // parameter's value.
    for (const ReportParam &p : w->queryPanel()->params())
        param = p.id == guestParam ? &p : param;
    ASSERT_TRUE(param);
    // Every bill of the hotel, so that the guest's condition is what narrows them.
    child<QDateTimeEdit>(*w, paramName("QEdt_ZDY", paramId(*w, "日期组合框2")))
        ->setDate(QDate(2000, 1, 1));
    child<QDateTimeEdit>(*w, paramName("QEdt_ZDY_ZH", paramId(*w, "日期组合框2")))
        ->setDate(QDate(2030, 1, 1));

    QString nestedTitle;
    QString chosenName;
    // expectModal registers a handler that runs when the next modal dialog opens. The handler
    // drives the nested picker and returns its result as the dialog's exit code.
    ui.expectModal([&](QDialog &d) {
        auto &nested = dynamic_cast<TfrmReportShow &>(d);
        // The picker is opened as a child of the report window with no mode argument, and it
        // allows several guests to be chosen.
        EXPECT_EQ(nested.parentWidget(), w.get());
        EXPECT_TRUE(nested.ModeArg().isEmpty());
        nested.show();
        settle(nested);
        nestedTitle = nested.windowTitle();
        EXPECT_TRUE(nested.isMultiSelection());
        nested.grid()->setCurrentRow(3);
        // Column 1 of the picker's grid holds the name the box will show.
        chosenName = nested.gridModel()->data(nested.gridModel()->index(3, 1)).toString();
        child<QPushButton>(nested, "btnSel")->click();
        return nested.result();
    });
    guest->button()->click();
    EXPECT_EQ(nestedTitle, QStringLiteral("客人选择"));
    ASSERT_FALSE(chosenName.isEmpty());
    EXPECT_EQ(guest->text(), chosenName) << "the box shows whom the user chose";
    // The box shows the name, but the panel's value for the parameter is the chosen guest's id.
    EXPECT_EQ(w->queryPanel()->text(*param), QStringLiteral("4"));

    child<QPushButton>(*w, "btnSearch")->click();
    settle(*w);
    const QString sql = child<QPlainTextEdit>(*w, "mmoTest")->toPlainText();
    // The ids go into an IN list in the generated SQL. The condition caption shows the name.
    EXPECT_TRUE(sql.contains(QStringLiteral("b.客人id in (4)"))) << sql.toStdString();
    EXPECT_TRUE(child<QLabel>(*w, "lblTJ")->text().contains(QStringLiteral("客人：") + chosenName));
    // An independent count of this guest's bills must match the rows the report returned.
    const QString bills = scalar(
        QStringLiteral("select count(*) from 账单 a, 住宿 b where a.住宿id=b.id and b.客人id=4"));
    ASSERT_GT(bills.toInt(), 0);
    EXPECT_EQ(w->resultSet().recordCount(), bills.toInt());

    // Several ticked guests: their names in the box, their ids in the condition.
    QStringList names;
    ui.expectModal([&](QDialog &d) {
        auto &nested = dynamic_cast<TfrmReportShow &>(d);
        nested.show();
        settle(nested);
        ReportGridModel *m = nested.gridModel();
        for (int row : {1, 6}) {
            // Ticking the check column of two rows chooses several guests, instead of using the
            // current row as above.
            EXPECT_TRUE(m->setData(m->index(row, 0), Qt::Checked, Qt::CheckStateRole));
            names << m->data(m->index(row, 1)).toString();
        }
        child<QPushButton>(nested, "btnSel")->click();
        return nested.result();
    });
    guest->button()->click();
    EXPECT_EQ(guest->text(), names.join(u','));
    // Names are joined with commas in the box and ids are joined with commas in the value, in the
    // same row order.
    EXPECT_EQ(w->queryPanel()->text(*param), QStringLiteral("2,7"));
    child<QPushButton>(*w, "btnSearch")->click();
    settle(*w);
    EXPECT_TRUE(child<QPlainTextEdit>(*w, "mmoTest")
                    ->toPlainText()
                    .contains(QStringLiteral("b.客人id in (2,7)")));

    // Cancelled: the box keeps what it had.
    ui.expectModal([&](QDialog &d) {
        d.show();
        child<QPushButton>(d, "btnCancel")->click();
        return d.result();
    });
    guest->button()->click();
    EXPECT_EQ(guest->text(), names.join(u','));
    EXPECT_EQ(w->queryPanel()->text(*param), QStringLiteral("2,7"));

    // Typing drops the choice: the box then stands for what it shows.
    guest->setFocus();
    // Any edit, even deleting one character, makes the box stand for its visible text again.
    QTest::keyClick(guest, Qt::Key_End);
    QTest::keyClick(guest, Qt::Key_Backspace);
    EXPECT_FALSE(guest->isChosen());
    EXPECT_EQ(w->queryPanel()->text(*param), guest->text());

    // A name typed and run is looked up: the list opens searching for it, and the run takes
    // the guest chosen there. Left without a choice, nothing runs and the name stays.
    const QString typed = scalar(QStringLiteral("select 姓名 from 客人 where id=5"));
    guest->setText(typed);
    const QString before = child<QPlainTextEdit>(*w, "mmoTest")->toPlainText();
    // Running with a typed name opens the picker with that name already in its own 文本型 search
    // field. Cancelling it stops the run, so the SQL memo keeps its earlier text.
    ui.expectModal([&](QDialog &d) {
        auto &nested = dynamic_cast<TfrmReportShow &>(d);
        nested.show();
        settle(nested);
        EXPECT_EQ(
            child<QLineEdit>(nested, paramName("QEdt_ZDY", paramId(nested, "文本型")))->text(),
            typed);
        child<QPushButton>(nested, "btnCancel")->click();
        return nested.result();
    });
    child<QPushButton>(*w, "btnSearch")->click();
    settle(*w);
    EXPECT_EQ(guest->text(), typed);
    EXPECT_EQ(child<QPlainTextEdit>(*w, "mmoTest")->toPlainText(), before) << "nothing ran";

    int found = -1;
    QString chosenId;
    ui.expectModal([&](QDialog &d) {
        auto &nested = dynamic_cast<TfrmReportShow &>(d);
        nested.show();
        settle(nested);
        ReportGridModel *m = nested.gridModel();
        // Every row the picker lists must contain the typed name.
        found = m->rowCount();
        for (int row = 0; row < m->rowCount(); ++row)
            EXPECT_TRUE(m->data(m->index(row, 1)).toString().contains(typed));
        nested.grid()->setCurrentRow(0);
        child<QPushButton>(nested, "btnSel")->click();
        // ResultText holds the chosen guest's id, which the condition then uses.
        chosenId = nested.ResultText();
        return nested.result();
    });
    // Return in the box starts the run, which looks the name up through the picker before any
    // query runs.
    QTest::keyClick(guest, Qt::Key_Return);
    settle(*w);
    EXPECT_GE(found, 1);
    EXPECT_TRUE(guest->isChosen());
    EXPECT_EQ(guest->text(), typed);
    EXPECT_EQ(scalar(QStringLiteral("select 姓名 from 客人 where id=") + chosenId), typed);
    EXPECT_TRUE(child<QPlainTextEdit>(*w, "mmoTest")
                    ->toPlainText()
                    .contains(QStringLiteral("b.客人id in (%1)").arg(chosenId)));
}

TEST_F(QueryPanelTest, EnterInAParameterRunsAndCalendarsAreChineseFromMonday)
{
    const QLocale before;
    // The default locale is switched only while the window is built. A Chinese calendar then shows
    // that the panel sets the language itself and does not inherit it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto daily = open(QStringLiteral("营业日报"));
    QLocale::setDefault(before);
    auto *day = child<QDateEdit>(*daily, paramName("QEdt_ZDY", paramId(*daily, "日期型")));
    ASSERT_TRUE(day->calendarPopup());
    EXPECT_EQ(day->calendarWidget()->locale().language(), QLocale::Chinese);
    EXPECT_EQ(day->calendarWidget()->firstDayOfWeek(), Qt::Monday);

    auto w = open(QStringLiteral("客人资料查询"));
    const int all = w->resultSet().recordCount();
    auto *name = child<QLineEdit>(*w, paramName("QEdt_ZDY", paramId(*w, "文本型")));
    // A name with an apostrophe must still match exactly one guest.
    name->setText(QStringLiteral("O'Brien"));
    QTest::keyClick(name, Qt::Key_Return);
    settle(*w);
    EXPECT_EQ(w->resultSet().recordCount(), 1);
    name->clear();
    // Keypad Enter also runs, and an empty name filters nothing.
    QTest::keyClick(name, Qt::Key_Enter, Qt::KeypadModifier);
    settle(*w);
    EXPECT_EQ(w->resultSet().recordCount(), all);

    // Also from a date field or a radio button.
    auto stays = open(QStringLiteral("客人住宿明细"));
    auto *from = child<QDateTimeEdit>(*stays, paramName("QEdt_ZDY", paramId(*stays, "日期组合框")));
    from->setDate(QDate(2000, 1, 1));
    QTest::keyClick(from, Qt::Key_Return);
    settle(*stays);
    // Return in a date field runs too, and the condition caption shows the new start date.
    EXPECT_TRUE(child<QLabel>(*stays, "lblTJ")->text().contains(QStringLiteral("2000-01-01")));
    const int every = stays->resultSet().recordCount();
    auto *sex = child<QWidget>(*stays, paramName("QEdt_ZDY", paramId(*stays, "单选框")));
    // Choosing the second radio button must narrow the results without emptying them.
    QRadioButton *men = sex->findChildren<QRadioButton *>()[1];
    men->setChecked(true);
    QTest::keyClick(men, Qt::Key_Return);
    settle(*stays);
    EXPECT_GT(stays->resultSet().recordCount(), 0);
    EXPECT_LT(stays->resultSet().recordCount(), every);
}

TEST_F(QueryPanelTest, ANarrowWindowReflowsThePanelSoEveryControlStaysInReach)
{
    auto w = open(QStringLiteral("客人住宿明细"));
    const int maximisedHeight = w->queryPanel()->height();
    for (const QSize size : {QSize(731, 500), QSize(480, 480)}) {
        SCOPED_TRACE(size.width());
        // The window is taken out of the maximised state first, otherwise resize would have no
        // effect.
        w->setWindowState(Qt::WindowNoState);
        w->resize(size);
        QApplication::processEvents();
        const QueryPanel *panel = w->queryPanel();
        ASSERT_LE(panel->width(), size.width());
        // Hidden controls are skipped. Every visible one must fit inside the reflowed panel in
        // both directions.
        for (QWidget *c : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (c->isHidden())
                continue;
            EXPECT_LE(c->geometry().right(), panel->width()) << c->objectName().toStdString();
            EXPECT_LE(c->geometry().bottom(), panel->height()) << c->objectName().toStdString();
        }
        // The grid follows the window: its scroll bar whole and inside, nothing beyond.
        const auto *bar = w->findChild<QScrollBar *>(QStringLiteral("horizontalScrollBar"));
        ASSERT_TRUE(bar);
        EXPECT_TRUE(bar->isVisible());
        // The horizontal scroll bar keeps its full hinted height and stays inside the window's
        // rect.
        EXPECT_EQ(bar->height(), bar->sizeHint().height());
        const QRect inWindow(bar->mapTo(w.get(), QPoint(0, 0)), bar->size());
        EXPECT_TRUE(w->rect().contains(inWindow)) << inWindow.bottom() << " " << w->height();
        // A screenshot is saved for each width, named after that width.
        test::DemoRunner::saveShot(*w, QStringLiteral("runner-panel-%1").arg(size.width()));
    }
    // Maximised again, the rows wrap against the screen as before.
    w->setWindowState(Qt::WindowMaximized);
    QApplication::processEvents();
    // Back to maximised, the panel returns to the height it had when wrapping against the screen.
    EXPECT_EQ(w->queryPanel()->height(), maximisedHeight);
}

TEST_F(QueryPanelTest, ButtonTextBoxWithoutAReportDoesNothing)
{
    const int id =
        addReport(QStringLiteral("无处可去"), 0, QStringLiteral("select * from 客人"),
                  {{"按钮文本框", "客人", "", "[没有这张报表]"}, {"按钮文本框", "房间", "", ""}},
                  {QStringLiteral("姓名")});
    auto w = open(id);
    for (const ReportParam &p : w->queryPanel()->params())
        child<ButtonEdit>(*w, paramName("QEdt_ZDY", p.id))->button()->click();
    // No modal was expected, so none may have been shown.
    EXPECT_TRUE(ui.shown().empty());
}

}  // namespace

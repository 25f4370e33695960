/*
 * Opens a nested report window as the picker of a button-text parameter: the parameter's csList
 * names the target report, and an accepted information-selection report puts its names and ids
 * into the box. lookUpTyped runs the same pick for each box whose typed text is not already a list
 * of ids, stopping at the first one the user leaves without choosing.
 */
#include "ParameterPicker.h"

#include "QueryPanel.h"
#include "ShowReportFrm.h"
#include "services/Session.h"
#include "services/UiPlatform.h"
#include "services/report/ReportStore.h"
#include "ui/ButtonEdit.h"

#include <QRegularExpression>

namespace tavi {

ParameterPicker::ParameterPicker(QWidget *window, int reportId, QSize screen)
    : m_window(window), m_reportId(reportId), m_screen(screen)
{}

bool ParameterPicker::pick(int paramId, ButtonEdit *edit, const QString &search) const
{
    // No data module means no lookup; the caller reads false as not chosen.
    if (!session().dm)
        return false;
    const ReportStore store(session());
    const std::optional<ReportParam> param = store.param(m_reportId, paramId);
    if (!param)
        return false;
    const QString list = param->csList;
    if (list.isEmpty())
        return false;
    QString title = list;
    // Example: "Guests [GuestList]" looks up "GuestList", "Guests [GuestList" also "GuestList",
    // and text without "[" is used whole.
    const qsizetype open = list.indexOf(u'[');
    if (open >= 0) {
        const qsizetype close = list.indexOf(u']', open + 1);
        title = close < 0 ? list.mid(open + 1) : list.mid(open + 1, close - open - 1);
    }
    const ReportDefinition target = store.findByTitle(title);
    if (!target.found)
        return false;
    TfrmReportShow nested(m_window);
    nested.setReportId(target.id);
    nested.setSearchText(search);
    if (m_screen.isValid())
        nested.setScreenSize(m_screen);
    const int result = UiPlatform::instance().execModal(nested);
    // A chosen guest, room or product is what the box asks for: the list hands it over.
    // The box shows the chosen names; the condition takes the ids behind them.
    if (result != QDialog::Accepted || target.type() != ReportType::InformationSelection || !edit)
        return false;
    edit->setChoice(nested.ResultNames(), nested.ResultText());
    return true;
}

bool ParameterPicker::lookUpTyped(const QueryPanel &panel) const
{
    // "3, 17,42" counts as ids and is left alone; "Smith" opens the list searching for it.
    static const QRegularExpression ids(QStringLiteral(R"(^\s*\d+(\s*,\s*\d+)*\s*$)"));
    for (const auto &[paramId, edit] : panel.typedButtonEdits()) {
        if (ids.match(edit->text()).hasMatch())
            continue;
        if (!pick(paramId, edit, edit->text().trimmed())) {
            edit->setFocus();
            return false;
        }
    }
    return true;
}

}  // namespace tavi

#pragma once

#include "ParameterValues.h"

#include <QHash>
#include <QList>

namespace tavi {

/// The values of a set of parameters read once from a live source (the query panel), so that
/// a run composed on a worker thread never reads widgets and sees what the user had entered
/// when the run started.
class ParameterSnapshot : public ParameterValues
{
public:
    ParameterSnapshot(const ParameterValues &source, const QList<ReportParam> &params);

    QString text(const ReportParam &param) const override;
    QString shownText(const ReportParam &param) const override;
    int itemIndex(const ReportParam &param) const override;
    QString itemText(const ReportParam &param) const override;
    bool checked(const ReportParam &param) const override;
    std::optional<QDate> date(const ReportParam &param) const override;
    std::optional<DateRange> dateRange(const ReportParam &param) const override;
    std::optional<DateRange> panelDateRange() const override { return m_panelRange; }
    bool businessDayOverride() const override { return m_businessDayOverride; }
    QString labelCaption(const ReportParam &param) const override;

private:
    struct Values
    {
        QString text;
        QString shownText;
        int itemIndex = -1;
        QString itemText;
        bool checked = false;
        std::optional<QDate> date;
        std::optional<DateRange> dateRange;
        QString labelCaption;
    };
    const Values *find(const ReportParam &param) const;

    QHash<int, Values> m_values;
    std::optional<DateRange> m_panelRange;
    bool m_businessDayOverride = false;
};

}  // namespace tavi

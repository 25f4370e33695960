/*
 * Copies, at construction, every per-parameter value the source offers into a hash keyed by
 * parameter id, plus the panel date range and the business-day flag, so later reads never touch
 * the source. Each accessor looks the parameter up with `find` and returns the stored value. For a
 * parameter not in the snapshot it returns the same defaults a fresh record starts with.
 */
#include "ParameterSnapshot.h"

namespace tavi {

ParameterSnapshot::ParameterSnapshot(const ParameterValues &source,
                                     const QList<ReportParam> &params)
    : m_panelRange(source.panelDateRange()), m_businessDayOverride(source.businessDayOverride())
{
    // Parameters sharing an id overwrite each other, so the last one in the list wins.
    for (const ReportParam &p : params) {
        m_values.insert(p.id, Values{source.text(p), source.shownText(p), source.itemIndex(p),
                                     source.itemText(p), source.checked(p), source.date(p),
                                     source.dateRange(p), source.labelCaption(p)});
    }
}

const ParameterSnapshot::Values *ParameterSnapshot::find(const ReportParam &param) const
{
    const auto it = m_values.constFind(param.id);
    return it == m_values.constEnd() ? nullptr : &*it;
}

QString ParameterSnapshot::text(const ReportParam &param) const
{
    const Values *v = find(param);
    return v ? v->text : QString();
}

QString ParameterSnapshot::shownText(const ReportParam &param) const
{
    const Values *v = find(param);
    return v ? v->shownText : QString();
}

int ParameterSnapshot::itemIndex(const ReportParam &param) const
{
    const Values *v = find(param);
    return v ? v->itemIndex : -1;
}

QString ParameterSnapshot::itemText(const ReportParam &param) const
{
    const Values *v = find(param);
    return v ? v->itemText : QString();
}

bool ParameterSnapshot::checked(const ReportParam &param) const
{
    const Values *v = find(param);
    return v && v->checked;
}

std::optional<QDate> ParameterSnapshot::date(const ReportParam &param) const
{
    const Values *v = find(param);
    return v ? v->date : std::nullopt;
}

std::optional<DateRange> ParameterSnapshot::dateRange(const ReportParam &param) const
{
    const Values *v = find(param);
    return v ? v->dateRange : std::nullopt;
}

QString ParameterSnapshot::labelCaption(const ReportParam &param) const
{
    const Values *v = find(param);
    // An unknown parameter still gets a caption, taken from the base class's own rule rather than
    // left empty.
    return v ? v->labelCaption : ParameterValues::labelCaption(param);
}

}  // namespace tavi

/*
 * Converts a ChartSpec to and from its written "kind:category:values" form and names its kinds.
 * parse swaps full-width punctuation for ASCII, splits at the colons, and matches the kind against
 * kindName of each entry of kKinds. It then checks the category and value columns, failing with a
 * Chinese reason on the first problem. toString writes the same three colon-separated parts.
 */
#include "ChartSpec.h"

#include <algorithm>
#include <iterator>

namespace tavi {

namespace {

// The kinds parse recognises, matched through kindName; a kind absent from this list cannot be
// read back from text.
constexpr ChartSpec::Kind kKinds[] = {ChartSpec::Kind::Bar, ChartSpec::Kind::StackedBar,
                                      ChartSpec::Kind::Line, ChartSpec::Kind::Pie};

}  // namespace

QString ChartSpec::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Bar:
        return QStringLiteral("bar");
    case Kind::StackedBar:
        return QStringLiteral("stacked");
    case Kind::Line:
        return QStringLiteral("line");
    case Kind::Pie:
        return QStringLiteral("pie");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

QString ChartSpec::kindCaption(Kind kind)
{
    switch (kind) {
    case Kind::Bar:
        return QStringLiteral("柱形图");
    case Kind::StackedBar:
        return QStringLiteral("堆积柱形图");
    case Kind::Line:
        return QStringLiteral("折线图");
    case Kind::Pie:
        return QStringLiteral("饼图");
    }
    return {};
}

QString ChartSpec::toString() const
{
    return kindName(kind) + u':' + category + u':' + values.join(u',');
}

ChartSpec ChartSpec::parse(const QString &text, QString *error)
{
    const auto fail = [error, &text](const QString &why) {
        if (error)
            *error = QStringLiteral(
                         "图表“%1”写得不对：%2。写法是 类型:分类列:数值列[,数值列…]，"
                         "类型为 bar、stacked、line 或 pie。")
                         .arg(text, why);
        return ChartSpec{};
    };
    // Full-width colons and commas are what a Chinese keyboard types.
    QString plain = text.trimmed();
    plain.replace(u'：', u':').replace(u'，', u',');
    const QStringList parts = plain.split(u':');
    // Exactly three parts are required: "bar:项目" gives two, and a category holding a colon gives
    // four, so both fail.
    if (parts.size() != 3)
        return fail(QStringLiteral("要有两个冒号"));
    ChartSpec spec;
    // Kind names match without case, so "Bar" or " PIE " are read.
    const QString kind = parts[0].trimmed().toLower();
    const auto *found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                     [&kind](Kind k) { return kindName(k) == kind; });
    if (found == std::end(kKinds))
        return fail(QStringLiteral("没有“%1”这种图表").arg(parts[0].trimmed()));
    spec.kind = *found;
    spec.category = parts[1].trimmed();
    if (spec.category.isEmpty())
        return fail(QStringLiteral("缺少分类列"));
    // Every comma-separated value must be non-empty, so a trailing comma as in "金额," fails.
    for (const QString &value : parts[2].split(u',')) {
        const QString name = value.trimmed();
        if (name.isEmpty())
            return fail(QStringLiteral("数值列不能为空"));
        // Duplicates are found without regard to case, e.g. "Amount,amount" fails.
        if (spec.values.contains(name, Qt::CaseInsensitive))
            return fail(QStringLiteral("数值列“%1”重复").arg(name));
        spec.values << name;
    }
    // The "*" form must be alone: "*,金额" fails.
    if (spec.values.contains(QStringLiteral("*")) && spec.values.size() > 1)
        return fail(QStringLiteral("“*”要单独写"));
    // Success clears any earlier message in error.
    if (error)
        error->clear();
    return spec;
}

}  // namespace tavi

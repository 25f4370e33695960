// Grouping 1,000,000 rows (or the count given as the first argument) of a grid by a text column
// of 2,000 distinct names, with the subtotals of every group, against sorting the same column;
// then the grouped grid's rows (headers, rows, subtotals) through grouping, folding everything
// and unfolding it, against the same done by the grouping alone.
#include "services/db/Recordset.h"
#include "services/report/ReportGridModel.h"
#include "services/report/ReportGrouping.h"
#include "ui/ReportGroupedModel.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <cstdio>
#include <random>
#include <string>

using namespace tavi;

int main(int argc, char **argv)
{
    const int rows = bench::takeRowCount(argc, argv, 1000000);
    QCoreApplication app(argc, argv);
    auto table = std::make_unique<db::ResultTable>();
    db::ColumnInfo info;
    info.name = QStringLiteral("name");
    table->addColumn(info);
    info.name = QStringLiteral("je");
    info.kind = db::FieldKind::Float;
    table->addColumn(info);
    std::mt19937 rng(42);
    const char *surnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
    for (int i = 0; i < rows; ++i) {
        const std::string name = std::string(surnames[rng() % 10]) + std::to_string(rng() % 200);
        table->column(0).appendUtf8(name.data(), int(name.size()));
        table->column(1).appendDouble(double(rng() % 100000) / 100);
        table->finishRow();
    }
    db::Recordset rs;
    rs.open(std::move(table));
    ReportGridModel model(&rs);
    ReportColumn name;
    name.field = QStringLiteral("name");
    name.footer = ReportColumn::Footer::Count;
    ReportColumn amount;
    amount.field = QStringLiteral("je");
    amount.displayFormat = QStringLiteral("#,##0.00");
    amount.footer = ReportColumn::Footer::Sum;
    model.setColumns({name, amount}, false);
    ReportGrouping grouping(&model);
    rs.setSort(QStringLiteral("name ASC"));  // the text keys a sort reads once a column
    rs.setSort(QString());

    int groups = 0;
    const bench::Paired ratio = bench::paired(
        7,
        [&] {
            grouping.setGroupField(QStringLiteral("name"));
            groups = grouping.groupCount();
            for (int g = 0; g < groups; ++g)
                grouping.subtotal(g, 1);
            grouping.setGroupField(QString());
        },
        [&] {
            rs.setSort(QStringLiteral("name ASC"));
            rs.setSort(QString());
        },
        true);
    std::printf("%s rows in %d groups: grouping with subtotals %.1f ms, sort %.1f ms\n",
                bench::rowsLabel(rows).c_str(), groups, ratio.a * 1e3, ratio.b * 1e3);
    std::printf("group / sort of the same column = %.2f  (target about 1)\n", ratio.ratio);

    ReportGroupedModel shown(&model);
    const auto groupFoldUnfold = [](ReportGrouping &g) {
        g.setGroupField(QStringLiteral("name"));
        g.setAllFolded(true);
        g.setAllFolded(false);
        g.setGroupField(QString());
    };
    const bench::Paired view = bench::paired(
        5, [&] { groupFoldUnfold(*shown.grouping()); }, [&] { groupFoldUnfold(grouping); }, true);
    std::printf("group, fold all, unfold all: grid rows %.1f ms, grouping alone %.1f ms\n",
                view.a * 1e3, view.b * 1e3);
    std::printf("grouped grid rows / grouping alone = %.2f  (target under 2)\n", view.ratio);
    return 0;
}

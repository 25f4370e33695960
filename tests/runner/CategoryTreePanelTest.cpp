/*
 * Tests the category tree panel on the demo hotel's goods window, both as a filter and as an
 * editor of the host's category table. CategoryTreeWindow adds helpers that flatten the tree into
 * indented captions, find a node by caption, and queue a scripted answer for the name dialog. The
 * first test checks the tree's order and that choosing a node filters the records to that node and
 * its descendants. The second test drives add, rename and delete through EditCategory and reads
 * the category table back. Each edit call needs its dialog, message or question queued on the
 * scripted UI before it runs.
 */
#include "DemoRunner.h"
#include "runner/CategoryTreePanel.h"
#include "runner/ReportLBFrm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace tavi::test {
namespace {

class CategoryTreeWindow : public DemoRunner
{
protected:
    // Captions in tree order, children indented by one blank per level.
    static QStringList shape(QTreeWidgetItem *item, int depth = 0)
    {
        // One leading blank per level, so a grandchild's caption starts with two blanks.
        QStringList out{QString(depth, u' ') + item->text(0)};
        for (int i = 0; i < item->childCount(); ++i)
            out << shape(item->child(i), depth + 1);
        return out;
    }
    static QTreeWidgetItem *itemNamed(QTreeWidget *tree, const QString &name)
    {
        const QList<QTreeWidgetItem *> found =
            tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        // Searches the whole tree and takes the first exact match; null when no caption matches.
        return found.isEmpty() ? nullptr : found.first();
    }
    // The dialog gets a name typed and saved.
    void typeInDialog(const QString &name, const QString &parentCaption)
    {
        // Queues a handler for the next modal dialog, which checks the parent caption, types the
        // name, presses save and hands back the dialog's own result.
        ui.expectModal([name, parentCaption](QDialog &dialog) {
            EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("lblParent"))->text(),
                      parentCaption);
            dialog.findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(name);
            static_cast<TfrmReportLB &>(dialog).btnSaveClick();
            return dialog.result();
        });
    }
};

TEST_F(CategoryTreeWindow, ChoosingANodeFiltersByItAndItsDescendants)
{
    auto w = open(QStringLiteral("商品资料"));
    auto *tree = child<QTreeWidget>(*w, "trvLB");
    ASSERT_FALSE(child<QWidget>(*w, "pnlLeft")->isHidden());
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    // Only the first four lines are compared: the root, then the first branch down to its
    // grandchild.
    EXPECT_EQ(shape(tree->topLevelItem(0)).mid(0, 4),
              QStringList({"所有商品", " 服务", "  洗衣", " 客房用品"}))
        << "siblings in the reverse of the statement's order";
    const int all = w->resultSet().recordCount();
    EXPECT_EQ(all, scalar(QStringLiteral("select count(*) from 商品")).toInt());

    const CategoryTree &model = w->categoryTree()->tree();
    // A node's path joins its ancestors' captions down to itself with '-'.
    EXPECT_EQ(model.node(model.find(9)).path, QStringLiteral("餐饮-酒水-啤酒"));
    tree->setCurrentItem(itemNamed(tree, QStringLiteral("餐饮")));
    settle(*w);
    // Choosing 餐饮 must give the same count as these category ids, which are the node and all its
    // descendants.
    EXPECT_EQ(w->resultSet().recordCount(),
              scalar(QStringLiteral("select count(*) from 商品 where 类别id in (1,5,10,9,4,8,7)"))
                  .toInt());
    EXPECT_LT(w->resultSet().recordCount(), all);
    tree->setCurrentItem(tree->topLevelItem(0));
    settle(*w);
    EXPECT_EQ(w->resultSet().recordCount(), all) << "the root filters nothing";
}

TEST_F(CategoryTreeWindow, AddRenameAndDeleteWriteTheHostsTable)
{
    auto w = open(QStringLiteral("商品资料"));
    auto *tree = child<QTreeWidget>(*w, "trvLB");
    CategoryTreePanel *panel = w->categoryTree();

    tree->setCurrentItem(itemNamed(tree, QStringLiteral("服务")));
    settle(*w);
    // Two blanks count as an empty name: the dialog refuses with a message and nothing is added.
    typeInDialog(QStringLiteral("  "), QStringLiteral("服务"));
    ui.expectMessage(QStringLiteral("分类名称不能为空"));
    panel->EditCategory(CategoryTreePanel::Edit::AddChild);
    // Checks that the dialog and the message were both used before the next step.
    ui.verify();

    typeInDialog(QStringLiteral("会议"), QStringLiteral("服务"));
    panel->EditCategory(CategoryTreePanel::Edit::AddChild);
    // The new category's parent is the chosen node, whose id is 3.
    EXPECT_EQ(scalar(QStringLiteral("select parentid from 商品类别 where 名称='会议'")), "3");
    EXPECT_EQ(shape(itemNamed(tree, QStringLiteral("服务"))),
              QStringList({"服务", " 洗衣", " 会议"}))
        << "a new category is the last child";

    tree->setCurrentItem(itemNamed(tree, QStringLiteral("会议")));
    settle(*w);
    // On a rename the dialog still names the parent of the node being renamed.
    typeInDialog(QStringLiteral("会议室"), QStringLiteral("服务"));
    panel->EditCategory(CategoryTreePanel::Edit::Rename);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from 商品类别 where 名称='会议室'")), "1");

    // A category with sub-categories is not deleted: they would be left without a parent.
    const QString before = scalar(QStringLiteral("select count(*) from 商品类别"));
    tree->setCurrentItem(itemNamed(tree, QStringLiteral("服务")));
    settle(*w);
    // Deleting a node that has children shows a message with their count, and asks nothing.
    ui.expectMessage(QStringLiteral("“服务”下还有2个下级分类"));
    panel->EditCategory(CategoryTreePanel::Edit::Delete);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from 商品类别")), before);

    tree->setCurrentItem(itemNamed(tree, QStringLiteral("会议室")));
    settle(*w);
    // Answering no to the delete question keeps the row; the second attempt answers yes.
    ui.expectQuestion(QStringLiteral("您确定要删除分类“会议室”吗？"), false);
    panel->EditCategory(CategoryTreePanel::Edit::Delete);
    ui.expectQuestion(QStringLiteral("您确定要删除分类“会议室”吗？"), true);
    panel->EditCategory(CategoryTreePanel::Edit::Delete);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from 商品类别 where 名称='会议室'")), "0");
    // The deleted node also leaves the tree.
    EXPECT_EQ(itemNamed(tree, QStringLiteral("会议室")), nullptr);

    // The root is neither renamed nor deleted.
    tree->setCurrentItem(tree->topLevelItem(0));
    settle(*w);
    // No dialog, message or question is queued, so if either call showed one the scripted UI would
    // fail the test.
    panel->EditCategory(CategoryTreePanel::Edit::Rename);
    panel->EditCategory(CategoryTreePanel::Edit::Delete);
}

}  // namespace
}  // namespace tavi::test

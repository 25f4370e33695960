/*
 * Checks that MsgInfo, MsgWarning, MsgAsk and MsgError show through the UI platform with
 * session().MsgTitle as caption, and that messageText cuts long texts to fit kMaxMessageBytes of
 * GBK. The scripted platform checks each shown text against the expectations in call order and
 * records what it showed.
 */
#include "services/Messages.h"
#include "services/Session.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUiPlatform.h"
#include "tools/Gbk.h"

#include <gtest/gtest.h>

using namespace tavi;

namespace {

TEST(Messages, GoThroughThePlatformWithTheSharedCaption)
{
    test::ScriptedUiPlatform ui;
    // Each expectation is the leading part of the text shown; MsgAsk's answers come from the
    // script in this order.
    ui.expectMessage(QStringLiteral("保存成功"), UiPlatform::Icon::Information)
        .expectMessage(QStringLiteral("请选择"), UiPlatform::Icon::Warning)
        .expectQuestion(QStringLiteral("删除"), true)
        .expectQuestion(QStringLiteral("删除"), false);
    MsgInfo(nullptr, QStringLiteral("保存成功！"));
    // Set after the first message, so only the later ones carry it.
    session().MsgTitle = QStringLiteral("报表中心");
    MsgWarning(nullptr, QStringLiteral("请选择报表"));
    EXPECT_TRUE(MsgAsk(nullptr, QStringLiteral("确实要删除吗？")));
    EXPECT_FALSE(MsgAsk(nullptr, QStringLiteral("确实要删除吗？")));
    ui.verify();
    ASSERT_EQ(ui.shown().size(), 4u);
    EXPECT_EQ(ui.shown()[0].caption, QString()) << "empty until the centre sets it";
    EXPECT_EQ(ui.shown()[1].caption, QStringLiteral("报表中心"));
    EXPECT_EQ(ui.shown()[2].icon, UiPlatform::Icon::Question);
    // Cleared because session() keeps its state into later tests.
    session().MsgTitle.clear();
}

TEST(Messages, AnErrorPutsTheSentenceFirstAndTheEnginesTextUnderIt)
{
    test::ScriptedUiPlatform ui;
    ui.expectMessage(QStringLiteral("报表语句有错误"), UiPlatform::Icon::Error)
        .expectMessage(QStringLiteral("导出失败"), UiPlatform::Icon::Error);
    MsgError(nullptr, QStringLiteral("报表语句有错误，请与管理员联系"),
             QStringLiteral("  no such column: 金额\n"));
    MsgError(nullptr, QStringLiteral("导出失败"), QString());
    ui.verify();
    ASSERT_EQ(ui.shown().size(), 2u);
    EXPECT_EQ(ui.shown()[0].text,
              QStringLiteral("报表语句有错误，请与管理员联系\nno such column: 金额"));
    EXPECT_EQ(ui.shown()[1].text, QStringLiteral("导出失败")) << "no empty line under it";
}

TEST(Messages, LongTextsAreCutOnACharacterBoundary)
{
    EXPECT_EQ(messageText(QStringLiteral("短")), QStringLiteral("短"));
    // 1023 one-byte characters pass whole.
    const QString exact = QString(1023, u'a');
    EXPECT_EQ(messageText(exact), exact);

    // 600 Chinese characters are 1200 GBK bytes.
    const QString chinese = QString(600, QChar(0x6C49));
    const QString cut = messageText(chinese);
    EXPECT_LE(Gbk::encode(cut).size(), kMaxMessageBytes);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("…")));
    EXPECT_TRUE(chinese.startsWith(cut.chopped(1)));
    // The cut keeps 510 two-byte characters plus the ellipsis, so no character is split.
    EXPECT_EQ(cut.size(), 510 + 1);

    const QString mixed = QStringLiteral("a") + chinese;
    EXPECT_LE(Gbk::encode(messageText(mixed)).size(), kMaxMessageBytes);
    // The leading 'a' takes one byte, and the same 510 Chinese characters still fit after it.
    EXPECT_EQ(messageText(mixed).size(), 1 + 510 + 1);
}

}  // namespace

/*
 * Tests the Qt side of the UI platform. QtDialogTranslation installs Qt's Chinese translations for
 * the lifetime of one object, and QtUiPlatform sets up message boxes through configureBox,
 * captionWidth and boxCaption. The question and message tests answer their modal box from a
 * zero-delay timer, which fires once the box's own event loop is running. main creates the
 * QApplication that the widgets need before gtest runs the tests.
 */
#include "support/QtPrinters.h"
#include "ui/BaseFrm.h"
#include "ui/QtDialogTranslation.h"
#include "ui/QtUiPlatform.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace tavi;

namespace {

// Qt's own dialogs speak Chinese for the length of a call, and a host that translates them keeps
// its own texts.
TEST(QtDialogTranslation, QtsDialogsSpeakChineseForTheCallUnlessTheHostTranslatesThem)
{
    // Looks a text up as a Qt dialog would, by context and source.
    const auto qt = [](const char *context, const char *source) {
        return QCoreApplication::translate(context, source);
    };
    // Before any QtDialogTranslation exists, the source text must come back as it is, so no
    // earlier translation is left installed.
    ASSERT_EQ(qt("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    {
        const QtDialogTranslation chinese;
        ASSERT_TRUE(chinese.installed()) << "Qt's Chinese translations are installed";
        EXPECT_EQ(qt("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
        EXPECT_EQ(qt("QFileDialog", "File &name:"), QStringLiteral("文件名称(&N)："));
        EXPECT_EQ(qt("QPrintPreviewDialog", "Page setup"), QStringLiteral("打印设置"));
        EXPECT_EQ(qt("QPlatformTheme", "&Yes"), QStringLiteral("是(&Y)"));
        // A second object made while the first is alive installs nothing, because the texts
        // already translate.
        const QtDialogTranslation again;
        EXPECT_FALSE(again.installed()) << "the texts are translated already";

        QFileDialog files(nullptr, QStringLiteral("导出Excel"));
        // Qt's own dialog, not the system's, so its labels can be found by object name.
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setAcceptMode(QFileDialog::AcceptSave);
        files.show();
        auto *lookIn = files.findChild<QLabel *>(QStringLiteral("lookInLabel"));
        ASSERT_NE(lookIn, nullptr);
        EXPECT_EQ(lookIn->text(), QStringLiteral("查找范围："));
        // The screenshot is written under the test build directory for viewing.
        QDir shots(QStringLiteral(QT_TESTCASE_BUILDDIR));
        shots.mkpath(QStringLiteral("screenshots"));
        EXPECT_TRUE(
            files.grab().save(shots.filePath(QStringLiteral("screenshots/save-dialog-zh.png"))));
    }
    // Once the object is gone, the texts are English again.
    EXPECT_EQ(qt("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

TEST(QtUiPlatform, BoxesCarryCaptionIconAndButtons)
{
    QMessageBox box;
    // A warning gets a single Ok button.
    QtUiPlatform::configureBox(box, UiPlatform::Icon::Warning, QStringLiteral("报表中心"),
                               QStringLiteral("请输入条件"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("报表中心"));
    EXPECT_EQ(box.icon(), QMessageBox::Warning);
    EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);

    QMessageBox ask;
    // A question gets Yes and No.
    QtUiPlatform::configureBox(ask, UiPlatform::Icon::Question, QString(),
                               QStringLiteral("删除？"));
    EXPECT_EQ(ask.icon(), QMessageBox::Question);
    EXPECT_EQ(ask.standardButtons(), QMessageBox::Yes | QMessageBox::No);
}

// A short text under a long caption: the box is sized to the caption, for every icon.
TEST(QtUiPlatform, ABoxIsWideEnoughForItsWholeCaption)
{
    const QString caption = QStringLiteral("报表中心——客人住宿明细表（按入住日期）");
    for (const auto icon :
         {UiPlatform::Icon::Error, UiPlatform::Icon::Warning, UiPlatform::Icon::Question}) {
        QMessageBox box;
        QtUiPlatform::configureBox(box, icon, caption, QStringLiteral("好"));
        box.show();
        // The shown box must be at least as wide as captionWidth, and captionWidth must exceed the
        // caption's plain advance in the box's font.
        EXPECT_GE(box.width(), QtUiPlatform::captionWidth(caption));
        EXPECT_GT(QtUiPlatform::captionWidth(caption),
                  box.fontMetrics().horizontalAdvance(caption));
    }
    QMessageBox error;
    QtUiPlatform::configureBox(error, UiPlatform::Icon::Error, caption, QStringLiteral("错"));
    // The Error icon is shown as QMessageBox::Critical.
    EXPECT_EQ(error.icon(), QMessageBox::Critical);
}

TEST(QtUiPlatform, AnEmptyCaptionBecomesTheReportsTitleOrTheCentresName)
{
    // With no owner, an empty caption becomes the report centre's name and a given caption is
    // kept.
    EXPECT_EQ(QtUiPlatform::boxCaption(nullptr, QString()), QStringLiteral("报表中心"));
    EXPECT_EQ(QtUiPlatform::boxCaption(nullptr, QStringLiteral("前台")), QStringLiteral("前台"));

    TfrmBase report;
    report.setWindowTitle(QStringLiteral("每日营业额"));
    QDialog find(&report);
    find.setWindowTitle(QStringLiteral("查找"));
    QWidget panel(&report);
    // The report itself, a dialog it owns and a plain widget inside it all lend the report's title
    // to an empty caption.
    for (QWidget *owner : {static_cast<QWidget *>(&report), static_cast<QWidget *>(&find), &panel})
        EXPECT_EQ(QtUiPlatform::boxCaption(owner, QString()), QStringLiteral("每日营业额"));
    // A caption that is given wins over the report's title.
    EXPECT_EQ(QtUiPlatform::boxCaption(&find, QStringLiteral("报表中心")),
              QStringLiteral("报表中心"));

    // A plain window of the host's is no report: its title is not taken.
    QWidget host;
    host.setWindowTitle(QStringLiteral("hotel.exe"));
    EXPECT_EQ(QtUiPlatform::boxCaption(&host, QString()), QStringLiteral("报表中心"));
}

TEST(QtUiPlatform, QuestionIsYesOnlyWhenYesIsPressed)
{
    QtUiPlatform platform;
    for (const auto &[button, expected] :
         {std::pair{QMessageBox::Yes, true}, std::pair{QMessageBox::No, false}}) {
        // The button is copied into an init-capture because a structured binding cannot be
        // captured directly before C++20.
        QTimer::singleShot(0, [button = button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // The Yes and No buttons carry Chinese texts with their accelerators.
            EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
            EXPECT_EQ(box->button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
            box->button(button)->click();
        });
        // question blocks in the box's loop until the timer clicks, then reports whether Yes was
        // pressed.
        EXPECT_EQ(platform.question(nullptr, QStringLiteral("t"), QStringLiteral("q")), expected);
    }
}

TEST(QtUiPlatform, MessageIsClosedWithAChineseOk)
{
    QtUiPlatform platform;
    QString okText;
    QTimer::singleShot(0, [&okText] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        okText = box->button(QMessageBox::Ok)->text();
        box->button(QMessageBox::Ok)->click();
    });
    platform.message(nullptr, UiPlatform::Icon::Information, QStringLiteral("t"),
                     QStringLiteral("m"));
    EXPECT_EQ(okText, QStringLiteral("确定"));
}

}  // namespace

int main(int argc, char **argv)
{
    // The QApplication must exist before any widget is made by a test.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

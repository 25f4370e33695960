/*
 * Tests TaviReportPrint, the entry a host program calls with GBK texts, and the helpers it relies
 * on: option splitting, the host directory, and the database paths and server strings read from
 * settings. HostCall points the host directory at a temporary folder holding a newly created
 * database and replaces the centre, room-state and runner windows with recorders that append a
 * line to calls. Each test then checks which window a call reached and with what arguments, along
 * with the return code, the shared session values and the Selected pointer. Expected messages are
 * queued on the scripted UI before the call that shows them.
 */
#include "entry/ConnectDatabase.h"
#include "entry/HostPaths.h"
#include "entry/TaviReportPrint.h"
#include "services/LocalDatabase.h"
#include "services/Messages.h"
#include "services/Session.h"
#include "services/Tdm.h"
#include "services/db/Connection.h"
#include "services/db/Recordset.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUiPlatform.h"
#include "tools/Gbk.h"
#include "ui/WindowRegistry.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>

using namespace tavi;

namespace {

// One splitOption case: the option text and the expected mode argument and prefilter.
struct OptionCase
{
    const char *option;
    const char *mode;
    const char *preFilter;
};

class OptionSplit : public ::testing::TestWithParam<OptionCase>
{};

TEST_P(OptionSplit, SeparatesModeAndPreFilter)
{
    const OptionParts p = splitOption(QString::fromUtf8(GetParam().option));
    EXPECT_EQ(p.modeArg, QString::fromUtf8(GetParam().mode));
    EXPECT_EQ(p.preFilter, QString::fromUtf8(GetParam().preFilter));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionSplit,
    ::testing::Values(OptionCase{"NONULTI:id IN (1,2)", "NONULTI", "id IN (1,2)"},
                      OptionCase{"nonulti:id=1", "nonulti:id=1", ""},
                      OptionCase{"NONULTI", "NONULTI", ""}, OptionCase{"NONULTI:", "NONULTI", ""},
                      OptionCase{"FILTER:fh='101';", "FILTER:fh='101';", ""},
                      OptionCase{"", "", ""}));

// A host directory with a database and the windows replaced by recorders.
class HostCall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The host directory is set before the database is created in it, so every call finds
        // pelto.mdb there.
        setHostDirectory(dir.path());
        ASSERT_TRUE(CreateAccessDatabase(dir.filePath(QStringLiteral("pelto.mdb"))));
        WindowRegistry::setCentre([this](bool toolbar) {
            calls << QStringLiteral("centre:%1").arg(toolbar);
            return 1;
        });
        WindowRegistry::setRoomState([this] {
            calls << QStringLiteral("roomstate");
            return 1;
        });
        // The runner recorder returns runnerResult together with the fixed selection text "12,15".
        WindowRegistry::setRunner([this](const RunnerRequest &r) {
            calls << QStringLiteral("runner:%1|%2|%3").arg(r.reportId).arg(r.modeArg, r.preFilter);
            return RunnerOutcome{runnerResult, QStringLiteral("12,15")};
        });
    }
    void TearDown() override
    {
        // Resets the registry and the host directory so later tests see the defaults.
        WindowRegistry::setCentre({});
        WindowRegistry::setRoomState({});
        WindowRegistry::setRunner({});
        setHostDirectory(QString());
    }

    int call(const QString &title, const QString &option = QString(), int dbType = 0,
             int toolbar = 0)
    {
        // Texts are encoded to GBK as a host would pass them. The fourth text is a placeholder,
        // and &selected shows whether the call wrote Selected.
        const QByteArray t = Gbk::encode(title);
        const QByteArray o = Gbk::encode(option);
        const QByteArray user = Gbk::encode(QStringLiteral("王经理"));
        const QByteArray office = Gbk::encode(QStringLiteral("金陵饭店"));
        return TaviReportPrint(dbType, user.constData(), office.constData(), "ignored",
                               t.constData(), o.constData(), toolbar, &selected);
    }

    void addReport(const QString &title, int type)
    {
        db::Connection c;
        c.openLocal(dir.filePath(QStringLiteral("pelto.mdb")));
        c.execute(QStringLiteral("insert into ReportList(title, Type) values(?, ?)"),
                  {title, type});
    }

    void writeSettings(const QByteArray &text)
    {
        QFile f(dir.filePath(QStringLiteral("Setting.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QTemporaryDir dir;
    test::ScriptedUiPlatform ui;
    QStringList calls;
    int runnerResult = 1;
    // Stays null unless a call hands back a selection; the test frees that text with std::free.
    char *selected = nullptr;
};

TEST_F(HostCall, BlankTitleOpensTheCentreAfterPreparingTheDatabase)
{
    // A title of spaces counts as blank, and toolbar 1 is passed on as true.
    EXPECT_EQ(call(QStringLiteral("   "), QString(), 0, 1), 0);
    EXPECT_EQ(calls, QStringList{QStringLiteral("centre:1")});
    EXPECT_EQ(session().SysInfo.UserName, QStringLiteral("王经理"));
    EXPECT_EQ(session().SysInfo.OfficeName, QStringLiteral("金陵饭店"));
    EXPECT_EQ(session().SysInfo.AppPath, dir.path() + QLatin1Char('/'));
    // The session values below come from the call itself, with nothing in the database that sets
    // them.
    EXPECT_EQ(session().SysInfo.CnParamTable, 0);
    EXPECT_EQ(session().SysInfo.DesKey, QStringLiteral("Hb7$Kq2&Mw9%P"));
    EXPECT_EQ(session().GDt_BBT2, QStringLiteral("23:59"));
    db::Connection c;
    c.openLocal(dir.filePath(QStringLiteral("pelto.mdb")));
    // Preparing the database seeds ReportLB with 综合报表.
    EXPECT_EQ(
        c.openQuery(QStringLiteral("select name from ReportLB"))->asString(QStringLiteral("name")),
        QStringLiteral("综合报表"));
    EXPECT_EQ(selected, nullptr);
    // A toolbar value of 7 reaches the centre as false.
    EXPECT_EQ(call(QStringLiteral(""), QString(), 0, 7), 0);
    EXPECT_EQ(calls.last(), QStringLiteral("centre:0"));
}

// Another program writing the file is no fault of the configuration: the user is told to wait.
TEST_F(HostCall, ALockedDatabaseIsReportedAsBusyNotAsAFailedConfiguration)
{
    db::Connection other;
    other.openLocal(dir.filePath(QStringLiteral("pelto.mdb")));
    // The exclusive transaction on a second connection holds the file locked during the call.
    other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    ui.expectMessage(QStringLiteral("数据库正忙"));
    EXPECT_EQ(call(QString()), -1);
    ui.verify();
    EXPECT_TRUE(calls.isEmpty());
}

// A hotel program's environment could otherwise move the library to another database.
TEST(HostDirectory, OnlyTheProgramItselfCanNameAnotherFolder)
{
    // The program's own folder is found through /proc/self/exe, which only Linux provides.
    const QString own =
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath() +
        QLatin1Char('/');
    // The environment variable is ignored; only setHostDirectory changes the folder, with a slash
    // added.
    qputenv("TAVI_APP_DIR", "/tmp");
    EXPECT_EQ(hostDirectory(), own);
    setHostDirectory(QStringLiteral("/srv/hotel"));
    EXPECT_EQ(hostDirectory(), QStringLiteral("/srv/hotel/"));
    setHostDirectory(QString());
    qunsetenv("TAVI_APP_DIR");
    EXPECT_EQ(hostDirectory(), own);
}

TEST_F(HostCall, RoomStateOnlyForTheExactTitle)
{
    EXPECT_EQ(call(QStringLiteral("未来房态图")), 0);
    EXPECT_EQ(calls, QStringList{QStringLiteral("roomstate")});
    ui.expectMessage(QStringLiteral("找不到报表相关配置！"), UiPlatform::Icon::Information);
    // A leading space breaks the exact match, so the not-found message appears with the
    // information icon and the room state is not opened again.
    EXPECT_EQ(call(QStringLiteral(" 未来房态图")), 0);
    EXPECT_EQ(calls.size(), 1);
}

TEST_F(HostCall, SelectionReportHandsTheChosenIdsBack)
{
    // The first call prepares the database so ReportList exists before reports are added; the ids
    // 1 and 2 follow the order of insertion.
    ASSERT_EQ(call(QStringLiteral("")), 0);
    addReport(QStringLiteral("O'Brien的客人"), 2);
    addReport(QStringLiteral("日报"), 0);
    // The quote in the title is matched as plain text.
    EXPECT_EQ(call(QStringLiteral("O'Brien的客人"), QStringLiteral("NONULTI:id IN (3)")), 1);
    EXPECT_EQ(calls.last(), QStringLiteral("runner:1|NONULTI|id IN (3)"));
    ASSERT_NE(selected, nullptr);
    EXPECT_STREQ(selected, "12,15");
    std::free(selected);
    selected = nullptr;

    // A runner result of 2 makes the call return 0, and Selected stays null.
    runnerResult = 2;
    EXPECT_EQ(call(QStringLiteral("O'Brien的客人")), 0);
    EXPECT_EQ(selected, nullptr) << "cancel leaves Selected alone";
    runnerResult = 1;
    // A type 0 report returns 0 and leaves Selected alone, even though the runner gives "12,15".
    EXPECT_EQ(call(QStringLiteral("日报"), QStringLiteral("FILTER:a=1;")), 0);
    EXPECT_EQ(calls.last(), QStringLiteral("runner:2|FILTER:a=1;|"));
    EXPECT_EQ(selected, nullptr) << "only selection reports set Selected";
}

TEST_F(HostCall, UnknownTitleOrMissingWindowIsReportedAndReturnsZero)
{
    ui.expectMessage(QStringLiteral("找不到报表相关配置！"));
    EXPECT_EQ(call(QStringLiteral("没有这个报表")), 0);
    // With no centre registered, the call shows a message instead of a window.
    WindowRegistry::setCentre({});
    ui.expectMessage(QStringLiteral("没有可显示的窗口"));
    EXPECT_EQ(call(QString()), 0);
    EXPECT_TRUE(calls.isEmpty());
}

// What a host may pass that it should not: missing texts, no place for Selected, bytes that are
// not GBK, quotes and control characters, titles of any length. None may crash the host.
TEST_F(HostCall, MissingTextsAndNoPlaceForTheSelectionAreTakenAsEmpty)
{
    // Null texts are read as empty strings, and a null Selected pointer is accepted.
    EXPECT_EQ(TaviReportPrint(0, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(calls, QStringList{QStringLiteral("centre:0")});
    EXPECT_EQ(session().SysInfo.UserName, QString());
    addReport(QStringLiteral("选择客人"), 2);
    const QByteArray title = Gbk::encode(QStringLiteral("选择客人"));
    EXPECT_EQ(TaviReportPrint(0, nullptr, nullptr, nullptr, title.constData(), nullptr, 0, nullptr),
              1)
        << "a host that wants no selection text still learns that OK was pressed";
}

TEST_F(HostCall, TitlesThatNameNoReportAreReportedWhateverTheirBytes)
{
    ASSERT_EQ(call(QString()), 0);
    addReport(QStringLiteral("日报"), 0);
    calls.clear();
    // Broken GBK, UTF-8 bytes, quotes, control characters and a 200000-byte title each end in the
    // not-found message without reaching a window.
    const QByteArray titles[] = {
        QByteArray("\xFF\xFE\x80\x81 broken GBK"),
        QByteArray("\xE6\x97\xA5\xE6\x8A\xA5"),  // 日报 in UTF-8, not GBK
        QByteArray("\xC8\xD5' or '1'='1"),
        QByteArray("\x01\x02\x03\x1B[2J\x7F"),
        QByteArray(200000, 'A'),
    };
    for (const QByteArray &title : titles) {
        ui.expectMessage(QStringLiteral("找不到报表相关配置！"));
        EXPECT_EQ(TaviReportPrint(0, "\xFF", "\x81", nullptr, title.constData(), "\x02\x03", 0,
                                  &selected),
                  0);
    }
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(selected, nullptr);
}

TEST_F(HostCall, OptionTextsReachTheRunnerAsTheyCame)
{
    ASSERT_EQ(call(QString()), 0);
    addReport(QStringLiteral("日报"), 0);
    const QString long_ = QString(100000, u'x');
    // An option of 100000 characters, quotes and control characters reach the runner unchanged.
    EXPECT_EQ(call(QStringLiteral("日报"), QStringLiteral("NONULTI:") + long_), 0);
    EXPECT_EQ(calls.last(), QStringLiteral("runner:1|NONULTI|") + long_);
    EXPECT_EQ(call(QStringLiteral("日报"), QStringLiteral("NONULTI:a='\x02;--")), 0);
    EXPECT_EQ(calls.last(), QStringLiteral("runner:1|NONULTI|a='\x02;--"));
}

TEST_F(HostCall, ConnectionFailureReturnsMinusOneAndTouchesNothing)
{
    // The settings name a database file that does not exist; the failed connection must not create
    // it.
    writeSettings("[Db]\nAccDbName=missing.mdb\n");
    session().MsgTitle = QStringLiteral("报表中心");
    session().GInt_BBT1 = 5;
    ui.expectMessage(QStringLiteral("数据库连接失败！请确认您的配置正确或与软件供应商联系"));
    EXPECT_EQ(call(QString()), -1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.mdb"))));
    EXPECT_EQ(session().GInt_BBT1, 5) << "session values stay as they were";
    EXPECT_EQ(ui.shown().back().caption, QStringLiteral("报表中心")) << "the caption persists";
    EXPECT_TRUE(calls.isEmpty());
    // Restores the shared session for the tests that follow.
    session().MsgTitle.clear();
    session().GInt_BBT1 = 0;
}

TEST_F(HostCall, SettingsPickTheFileTheKeyAndTheServer)
{
    QDir(dir.path()).mkdir(QStringLiteral("数据"));
    ASSERT_TRUE(CreateAccessDatabase(dir.filePath(QStringLiteral("数据/酒店.mdb"))));
    // The settings are GBK with CRLF line ends and a backslash path into a subfolder; DesFlag=3
    // selects a different key.
    writeSettings(
        Gbk::encode(QStringLiteral("[Db]\r\nAccDbName=数据\\酒店.mdb\r\nAccDbPsw=zz\r\n"
                                   "[Main]\r\nDesFlag=3\r\n")));
    EXPECT_EQ(call(QString()), 0);
    EXPECT_EQ(session().SysInfo.DesKey, QStringLiteral("rmavel_quostin_ad"));
    db::Connection c;
    c.openLocal(dir.filePath(QStringLiteral("数据/酒店.mdb")));
    EXPECT_EQ(c.openQuery(QStringLiteral("select count(*) from ReportLB"))->value(0).toInt(), 1);

    // Database type 1 uses the server settings. Port 1 on the local host refuses the connection,
    // and DbType is recorded anyway.
    writeSettings("[FrmMain]\nStrDbServer=127.0.0.1,1\nStrDbName=hotel\nStrDbUser=sa\n");
    ui.expectMessage(QStringLiteral("数据库连接失败"));
    EXPECT_EQ(call(QString(), QString(), 1), -1);
    EXPECT_EQ(session().SysInfo.DbType, 1);
}

TEST_F(HostCall, AWindowThatThrowsIsReportedAndTheCallTearsDown)
{
    // The exception text is shown in the message, the call returns 0, and the data module is
    // freed.
    WindowRegistry::setCentre([](bool) -> int { throw std::runtime_error("window failed"); });
    ui.expectMessage(QStringLiteral("报表中心内部错误：window failed"));
    EXPECT_EQ(call(QString()), 0);
    EXPECT_EQ(session().dm, nullptr) << "the data module is freed on the way out";
}

TEST_F(HostCall, EmptyBusinessTimesFallBackToTheirDefaults)
{
    // The first call creates the database; XTCS is then filled by hand.
    ASSERT_EQ(call(QString()), 0);
    {
        db::Connection c;
        c.openLocal(dir.filePath(QStringLiteral("pelto.mdb")));
        c.execute(QStringLiteral("create table XTCS(CSMC varchar(50), ZFCS varchar(50))"));
        // A name with no value falls back to the default 23:59.
        c.execute(QStringLiteral("insert into XTCS(CSMC) values('GDt_BBT2')"));
        c.execute(QStringLiteral("insert into XTCS(CSMC, ZFCS) values('GDt_BBT1', '06:00')"));
        c.execute(QStringLiteral("insert into XTCS(CSMC, ZFCS) values('GInt_BBT1', '1')"));
    }
    ASSERT_EQ(call(QString()), 0);
    EXPECT_EQ(session().GDt_BBT1, QStringLiteral("06:00"));
    EXPECT_EQ(session().GDt_BBT2, QStringLiteral("23:59"))
        << "a row without a value means the default";
    EXPECT_EQ(session().GInt_BBT1, 1);
    // Restores the values this test changed in the shared session.
    session().GInt_BBT1 = 0;
    session().GDt_BBT1 = QStringLiteral("00:00");
}

struct PathCase
{
    const char *name;
    const char *expected;
};

TEST(ConnectionSettings, FilePathsAndServerStrings)
{
    // An empty name gives pelto.mdb, backslashes become slashes, and an absolute path is kept as
    // it is.
    const PathCase cases[] = {{"", "/app/pelto.mdb"},
                              {"hotel.mdb", "/app/hotel.mdb"},
                              {"data\\hotel.mdb", "/app/data/hotel.mdb"},
                              {"/srv/hotel.mdb", "/srv/hotel.mdb"}};
    for (const PathCase &c : cases)
        EXPECT_EQ(LocalDatabasePath(QStringLiteral("/app/"), QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.expected))
            << c.name;
    // The comma separates the server from the port. A password containing ; or } is wrapped in
    // braces, with each } doubled.
    EXPECT_EQ(ServerConnectionString(QStringLiteral("db1,1433"), QStringLiteral("hotel"),
                                     QStringLiteral("sa"), QStringLiteral("p;w}")),
              QStringLiteral("DRIVER=FreeTDS;Server=db1;Port=1433;Database=hotel;TDS_Version=7.4;"
                             "ClientCharset=UTF-8;UID=sa;PWD={p;w}}}"));
    // A backslash instance name stays in Server with no Port, and empty credentials give empty UID
    // and PWD.
    EXPECT_EQ(ServerConnectionString(QStringLiteral("db1\\SQLEXPRESS"), QStringLiteral("h"),
                                     QString(), QString()),
              QStringLiteral("DRIVER=FreeTDS;Server=db1\\SQLEXPRESS;Database=h;TDS_Version=7.4;"
                             "ClientCharset=UTF-8;UID=;PWD="));
}

}  // namespace

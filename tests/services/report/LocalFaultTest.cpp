#include "demo/DemoDatabase.h"
#include "services/Session.h"
#include "services/db/Connection.h"
#include "services/db/DbError.h"
#include "services/db/Recordset.h"
#include "services/report/ReportExcelExport.h"
#include "services/report/ReportGridModel.h"
#include "services/report/ReportPackage.h"
#include "services/report/ReportStore.h"
#include "support/ScriptedUiPlatform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

// Faults of the local database under the definition store, the base-data editor and the exports:
// a file or folder that cannot be written, a lock held by another program, a file deleted,
// replaced, truncated or damaged during a session, and a full disk. Each must end in a message
// carrying the engine's own text, and the stored data must be exactly what it was.

using namespace tavi;

namespace {

QString sqliteDump(const QString &file)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-readonly"), file, QStringLiteral(".dump")});
    if (!shell.waitForFinished(30000))
        return QStringLiteral("sqlite3 did not finish");
    return QString::fromUtf8(shell.readAllStandardOutput()) +
           QString::fromUtf8(shell.readAllStandardError());
}

QByteArray fileHash(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The immutable attribute: not even root may write, rename or delete below it, which is how a
// read-only file or folder is shown to a test that runs as root.
class Immutable
{
public:
    explicit Immutable(const QString &path) : m_path(QFile::encodeName(path))
    {
        m_ok = set(true);
        if (!m_ok)
            m_reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~Immutable()
    {
        if (m_ok)
            set(false);
    }
    bool ok() const { return m_ok; }
    const QString &reason() const { return m_reason; }

private:
    bool set(bool on)
    {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }
    QByteArray m_path;
    bool m_ok = false;
    QString m_reason;
};

// A small tmpfs: a disk that fills up for real.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &size)
    {
        const QByteArray options = "size=" + size.toLatin1();
        m_ok = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                       options.constData()) == 0;
        if (!m_ok)
            m_reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk()
    {
        if (m_ok)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool ok() const { return m_ok; }
    const QString &reason() const { return m_reason; }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    /// Takes every free byte with a filler file.
    void fill()
    {
        QFile filler(filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        // Whatever a smaller write can still take.
        while (filler.write("x", 1) == 1 && filler.flush()) {
        }
    }
    void freeSpace() { QFile::remove(filePath(QStringLiteral("filler"))); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
    QString m_reason;
};

// The demo hotel, opened as a session would, with one writer for every kind of stored data.
class LocalFault : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(DemoDatabase::create(demoDir.path(), &error)) << error.toStdString();
        path = demoDir.filePath(QString::fromLatin1(DemoDatabase::kDatabaseName));
    }

    void open(const QString &file)
    {
        connection.openLocal(file);
        store = std::make_unique<ReportStore>(connection, 0);
        reportId = store->reports(0).first().id;
    }

    struct Write
    {
        const char *what;
        std::function<QString(LocalFault &)> run;  // the message shown, empty when it was written
    };

    // Every kind of data a user changes: definitions, categories, favourites, layouts and the
    // rows of a base-data report.
    static std::vector<Write> writes()
    {
        return {
            {"definition",
             [](LocalFault &f) {
                 QString error;
                 ReportDefinitionRows rows = f.store->loadRows(f.reportId, &error);
                 if (!error.isEmpty())
                     return error;
                 rows.report.sql += QStringLiteral(" -- ") + QString(20000, u'x');
                 return f.store->save(rows, true, &error) ? QString() : error;
             }},
            {"category",
             [](LocalFault &f) {
                 QString error;
                 int id = 0;
                 return f.store->addCategory(QStringLiteral("夜审"), 9, &id, &error) ? QString()
                                                                                     : error;
             }},
            {"favourite",
             [](LocalFault &f) {
                 QString error;
                 // A mark that is already there would change no page and need no write.
                 const bool marked = f.store->load(f.reportId).favourite;
                 return f.store->setFavourite(f.reportId, !marked, &error) ? QString() : error;
             }},
            {"layout",
             [](LocalFault &f) {
                 QString error;
                 QList<ReportStore::LayoutColumn> layout;
                 const QList<ReportColumnDef> columns = f.store->allColumns(f.reportId, &error);
                 if (!error.isEmpty())
                     return error;
                 for (const ReportColumnDef &c : columns)
                     layout << ReportStore::LayoutColumn{c.field, c.width + 17};
                 return f.store->saveLayout(f.reportId, layout, &error) ? QString() : error;
             }},
            {"base data",
             [](LocalFault &f) {
                 try {
                     db::Recordset rooms(&f.connection);
                     rooms.setSql(QStringLiteral("select * from 房间信息"));
                     rooms.open();
                     rooms.append();
                     rooms.setValue(QStringLiteral("房号"), QStringLiteral("9999"));
                     rooms.post();
                     return QString();
                 } catch (const db::DbError &e) {
                     return e.message();
                 }
             }},
        };
    }

    // Each write is refused with the engine's text and the file holds what it held.
    void expectRefused(const char *engineText, const QString &dumpFile)
    {
        const QString before = sqliteDump(dumpFile);
        for (const Write &w : writes()) {
            const QString message = w.run(*this);
            EXPECT_TRUE(message.contains(QLatin1String(engineText)))
                << w.what << ": " << message.toStdString();
        }
        EXPECT_EQ(sqliteDump(dumpFile), before);
    }

    QTemporaryDir demoDir;
    QString path;
    ScopedSession scoped;
    test::ScriptedUiPlatform ui;
    db::Connection connection;
    std::unique_ptr<ReportStore> store;
    int reportId = 0;
};

TEST_F(LocalFault, AReadOnlyFileRefusesEveryWriteAndStillReads)
{
    const Immutable readOnly(path);
    if (!readOnly.ok())
        GTEST_SKIP() << "cannot make a file read-only here: " << readOnly.reason().toStdString();
    open(path);
    expectRefused("attempt to write a readonly database", path);
    QString error;
    EXPECT_TRUE(store->load(reportId, &error).found) << error.toStdString();
}

// Made read-only while open, the file refuses the write half-way: the engine says so, its
// journal keeps the old pages, and the next opening after the fault puts them back.
TEST_F(LocalFault, AFileMadeReadOnlyDuringTheSessionLosesNothing)
{
    const QString before = sqliteDump(path);
    open(path);
    {
        const Immutable readOnly(path);
        if (!readOnly.ok())
            GTEST_SKIP() << "cannot make a file read-only here: "
                         << readOnly.reason().toStdString();
        for (const Write &w : writes())
            EXPECT_TRUE(w.run(*this).contains(QLatin1String("disk I/O error"))) << w.what;
        connection.close();
    }
    open(path);
    QString error;
    EXPECT_TRUE(store->load(reportId, &error).found) << error.toStdString();
    connection.close();
    EXPECT_EQ(sqliteDump(path), before);
}

TEST_F(LocalFault, AReadOnlyFolderRefusesEveryWriteAndStillReads)
{
    open(path);
    const Immutable readOnly(demoDir.path());
    if (!readOnly.ok())
        GTEST_SKIP() << "cannot make a folder read-only here: " << readOnly.reason().toStdString();
    // The rollback journal cannot be made beside the file.
    expectRefused("unable to open database file", path);
    QString error;
    EXPECT_TRUE(store->load(reportId, &error).found) << error.toStdString();
}

TEST_F(LocalFault, AWriterHoldingTheFileMakesUsWaitThenSayItIsLocked)
{
    open(path);
    db::Connection other;
    other.openLocal(path);
    other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    const QString before = QString::fromLatin1(fileHash(path).toHex());
    QString error;
    ReportDefinitionRows rows = store->loadRows(reportId, &error);
    EXPECT_TRUE(error.contains(QLatin1String("database is locked"))) << error.toStdString();
    EXPECT_FALSE(store->setFavourite(reportId, true, &error));
    EXPECT_TRUE(error.contains(QLatin1String("database is locked"))) << error.toStdString();
    other.execute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(QString::fromLatin1(fileHash(path).toHex()), before);
    // Once the other program lets go, the session carries on.
    EXPECT_TRUE(store->setFavourite(reportId, true, &error)) << error.toStdString();
}

TEST_F(LocalFault, AFileDeletedOrReplacedDuringTheSessionTakesNoWrite)
{
    open(path);
    const QString copy = demoDir.filePath(QStringLiteral("copy.mdb"));
    ASSERT_TRUE(QFile::copy(path, copy));
    // Replaced: the new file must not receive what was meant for the old one.
    ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()),
              0);
    expectRefused("attempt to write a readonly database", path);
    // Deleted: writes would vanish with the last handle, so they are refused too.
    ASSERT_TRUE(QFile::remove(path));
    for (const Write &w : writes())
        EXPECT_TRUE(w.run(*this).contains(QLatin1String("readonly database"))) << w.what;
}

struct Damage
{
    const char *name;
    std::function<void(QFile &)> apply;
};

class DamagedFile : public LocalFault, public ::testing::WithParamInterface<Damage>
{};

// A damaged file is named with the engine's words when it is opened or read, and left as it is.
TEST_P(DamagedFile, IsReportedAndLeftAsItIs)
{
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        GetParam().apply(f);
    }
    const QByteArray before = fileHash(path);
    QString message;
    try {
        open(path);
        QString error;
        for (const ReportDefinition &r : store->reports(0, &error))
            store->loadRows(r.id, &error);
        message = error;
        if (message.isEmpty())
            connection.execute(QStringLiteral("update ReportList set title = title"));
    } catch (const db::DbError &e) {
        message = e.message();
    }
    EXPECT_TRUE(message.contains(QLatin1String("malformed")) ||
                message.contains(QLatin1String("not a database")))
        << message.toStdString();
    connection.close();
    EXPECT_EQ(fileHash(path), before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedFile,
    ::testing::Values(Damage{"TruncatedToHalf", [](QFile &f) { f.resize(f.size() / 2); }},
                      Damage{"HeaderOverwritten",
                             [](QFile &f) { f.write(QByteArray(100, '\xA5')); }},
                      Damage{"PagesOverwritten",
                             [](QFile &f) {
                                 for (qint64 at = 4096; at + 4096 < f.size(); at += 3 * 4096) {
                                     f.seek(at);
                                     f.write(QByteArray(4096, '\x5A'));
                                 }
                             }}),
    [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_F(LocalFault, AFullDiskRefusesEveryWriteAndTheWritesSucceedOnceThereIsRoom)
{
    SmallDisk disk(QStringLiteral("8m"));
    if (!disk.ok())
        GTEST_SKIP() << "cannot mount a small disk here: " << disk.reason().toStdString();
    const QString file = disk.filePath(QStringLiteral("pelto.mdb"));
    ASSERT_TRUE(QFile::copy(path, file));
    open(file);
    disk.fill();
    expectRefused("database or disk is full", file);
    disk.freeSpace();
    for (const Write &w : writes())
        EXPECT_EQ(w.run(*this), QString()) << w.what;
}

TEST_F(LocalFault, ExportsToAFullDiskLeaveNoHalfFileAndKeepTheOldOne)
{
    SmallDisk disk(QStringLiteral("1m"));
    if (!disk.ok())
        GTEST_SKIP() << "cannot mount a small disk here: " << disk.reason().toStdString();
    open(path);
    db::Recordset rows(&connection);
    rows.setSql(QStringLiteral("select * from 账单"));
    rows.open();
    ReportGridModel model(&rows);
    QList<ReportColumn> columns;
    for (const QString &field : rows.fieldNames()) {
        ReportColumn c;
        c.field = c.title = c.lowerTitle = field;
        columns << c;
    }
    model.setColumns(columns, false);

    const QString old = disk.filePath(QStringLiteral("账单.xlsx"));
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the workbook of yesterday");
    }
    disk.fill();
    const QString excelError = ReportExcelExport(model).writeGrid(old);
    EXPECT_TRUE(excelError.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << excelError.toStdString();
    EXPECT_EQ(fileHash(old),
              QCryptographicHash::hash("the workbook of yesterday", QCryptographicHash::Sha256));
    const QString package = disk.filePath(QStringLiteral("包.QVP"));
    QString error;
    EXPECT_FALSE(ReportPackage::exportReport(*store, reportId, package, &error));
    EXPECT_TRUE(error.contains(QLatin1String("database or disk is full"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(package));
    EXPECT_EQ(QDir(disk.filePath(QString())).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("filler"), QStringLiteral("账单.xlsx")}));
}

}  // namespace

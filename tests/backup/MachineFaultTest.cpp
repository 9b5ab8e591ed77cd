// What the machine does to a backup and a restore: a disk without room, a folder that cannot be
// written, a slow or a stalled read, a backup file still being written, a file system whose times
// do not move. None of it is told as a fault of the backup, and the data stay as they were.
#include "LiveRows.h"
#include "FailingReads.h"
#include "RestoreOutcome.h"
#include "SmallDisk.h"
#include "backup/files/BackupCopy.h"
#include "backup/BackupEngine.h"
#include "backup/restore/SqliteRestore.h"
#include "platform/RuntimeError.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>

#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const QString kBackupText = QStringLiteral("řádek ze zálohy");

// Rows of about kilobytes each, so that the backup spans many pieces of a read.
QString manyRows(schema::Engine engine, int kilobytes)
{
    return engine == schema::Engine::SQLite
               ? QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                                "INSERT INTO texty (id, text) SELECT 3000000 + x, hex(randomblob(500)) FROM n")
                     .arg(kilobytes)
               : QStringLiteral("INSERT INTO texty (id, text) SELECT 3000000 + x, (SELECT string_agg(md5(random()::text || x || g), '') "
                                "FROM generate_series(1, 31) AS g) FROM generate_series(1, %1) AS x")
                     .arg(kilobytes);
}

bool writeFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

QStringList scratchFilesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".*.tmp"), QStringLiteral(".*.new"), QStringLiteral("*pred_obnovou*")},
                                  QDir::Files | QDir::Hidden);
}

// A live database with a row of its own, and the program's backups written by the test.
class MachineFaultBase : public ::testing::Test {
protected:
    void SetUp() override { limits_ = backup::backupReadLimits(); }
    void TearDown() override
    {
        backup::setBackupReadLimits(limits_);
        backup::setBackupReadClock({});
        backup::setMediumRead({});
        backup::setBackupReadHook({});
        backup::setIdentityReader({});
        backup::setScratchHook({});
    }

    // The program's own backup, into folder, of a fresh database of engine with the backup's row
    // and kilobytes of other rows.
    static void writeBackup(schema::Engine engine, const QString& folder, int kilobytes = 0)
    {
        REVIZE_OPEN_TEST_DATABASE(source, engine, true);
        run(source.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, '%2')").arg(kBackupId).arg(kBackupText));
        if (kilobytes > 0)
            run(source.db(), manyRows(engine, kilobytes));
        try {
            backup::backupDatabase(targetOf(source), folder);
        } catch (const RuntimeError& e) {
            FAIL() << e.description().toStdString();
        }
    }

    static void addLiveRow(const TestDatabase& live)
    {
        run(live.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, '%2')").arg(kLiveId).arg(kLiveText));
    }

    static void expectLiveDataStay(const TestDatabase& live)
    {
        EXPECT_EQ(textOf(live.db(), kLiveId), kLiveText);
        EXPECT_TRUE(textOf(live.db(), kBackupId).isEmpty());
    }

    QString backupFile() const { return backup::backupFilePath(backups_.path()); }

    // A clock that moves step milliseconds each time it is read, and does then whatever tick does.
    static void setSteppingClock(qint64 step, std::function<void()> tick = {})
    {
        backup::setBackupReadClock([step, tick, now = qint64(0)]() mutable {
            if (tick)
                tick();
            return now += step;
        });
    }

    TempFolder backups_;
    backup::BackupReadLimits limits_;
};

class MachineFault : public MachineFaultBase, public ::testing::WithParamInterface<schema::Engine> {};

// The program's own backup read slowly, each piece within the stall limit, restores however long
// the whole read takes: a fixed deadline refused a 489 MB backup on a slow machine.
TEST_P(MachineFault, AReadThatMakesProgressRestoresHoweverLongItTakes)
{
    REVIZE_OPEN_TEST_DATABASE(live, GetParam(), true);
    addLiveRow(live);
    ASSERT_NO_FATAL_FAILURE(writeBackup(GetParam(), backups_.path(), 600));
    ASSERT_GT(QFileInfo(backupFile()).size(), 4 * backup::kBackupReadPieceBytes);
    // Each piece takes 45 s of the clock to come, whatever else the restore does meanwhile.
    std::atomic<qint64> pieces = 0;
    backup::setMediumRead([&pieces](int descriptor, void* into, size_t bytes) {
        ++pieces;
        return ::read(descriptor, into, bytes);
    });
    backup::setBackupReadClock([&pieces] { return pieces * 45 * 1000; });

    EXPECT_EQ(restoreFailure(targetOf(live), backups_.path()).toStdString(), "");
    EXPECT_GT(pieces * 45 * 1000, 10 * 60 * 1000);
    EXPECT_EQ(textOf(live.db(), kBackupId), kBackupText);
}

// A read that waits longer than the stall limit for its next piece ends with that reason.
TEST_P(MachineFault, AReadThatStallsIsRefusedWithItsReason)
{
    REVIZE_OPEN_TEST_DATABASE(live, GetParam(), true);
    addLiveRow(live);
    ASSERT_NO_FATAL_FAILURE(writeBackup(GetParam(), backups_.path()));
    setSteppingClock(backup::backupReadLimits().stallMs + 1);

    EXPECT_EQ(restoreFailure(targetOf(live), backups_.path()).toStdString(),
              QStringLiteral("Čtení zálohy %1 se zastavilo, obnovu nelze provést.").arg(backupFile()).toStdString());
    expectLiveDataStay(live);
}

// A backup whose copy is still under way (paused half-way, its time just now) is read only once it
// has stood still: read at once, half a backup is restored or refused.
TEST_P(MachineFault, ABackupStillBeingWrittenIsReadOnceItStandsStill)
{
    REVIZE_OPEN_TEST_DATABASE(live, GetParam(), true);
    addLiveRow(live);
    ASSERT_NO_FATAL_FAILURE(writeBackup(GetParam(), backups_.path(), 200));
    const QByteArray whole = bytesOf(backupFile());
    ASSERT_TRUE(writeFile(backupFile(), whole.left(whole.size() / 2)));
    // Written "now", whatever the time the test took to get here.
    QFile half(backupFile());
    ASSERT_TRUE(half.open(QIODevice::ReadWrite));
    ASSERT_TRUE(half.setFileTime(QDateTime::currentDateTimeUtc().addSecs(3600), QFileDevice::FileModificationTime));
    half.close();
    backup::BackupReadLimits limits = backup::backupReadLimits();
    limits.settleMs = 200;
    backup::setBackupReadLimits(limits);
    QStringList told;
    backup::Target target = targetOf(live);
    target.tellWait = [&](const QString& text) {
        told << text;
        if (told.size() == 1) {
            ASSERT_TRUE(writeFile(backupFile(), whole));   // the copy goes on and ends
        }
    };

    EXPECT_EQ(restoreFailure(target, backups_.path()).toStdString(), "");
    EXPECT_EQ(told, QStringList({QStringLiteral("Záloha %1 se právě zapisuje, obnova začne, až zápis skončí...").arg(backupFile()),
                                 QString()}));
    EXPECT_EQ(textOf(live.db(), kBackupId), kBackupText);
}

// A backup that is written again and again is never read.
TEST_P(MachineFault, ABackupThatNeverStandsStillIsRefused)
{
    REVIZE_OPEN_TEST_DATABASE(live, GetParam(), true);
    addLiveRow(live);
    ASSERT_NO_FATAL_FAILURE(writeBackup(GetParam(), backups_.path()));
    QFile file(backupFile());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QDateTime written = QDateTime::currentDateTimeUtc().addSecs(3600);
    ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    backup::BackupReadLimits limits = backup::backupReadLimits();
    limits.settleMs = 1000;
    limits.settleMaxMs = 2000;
    backup::setBackupReadLimits(limits);
    setSteppingClock(100, [&] { file.setFileTime(written = written.addSecs(1), QFileDevice::FileModificationTime); });

    EXPECT_EQ(restoreFailure(targetOf(live), backups_.path()).toStdString(),
              QStringLiteral("Záloha %1 se stále zapisuje, obnovu lze provést, až zápis skončí.").arg(backupFile()).toStdString());
    expectLiveDataStay(live);
}

// Where the file system's times are too coarse to move (some shares and memory sticks), a backup
// written over between the load and the second read is told by its bytes alone.
TEST_P(MachineFault, ABackupWrittenOverUnderTheSameIdentityIsRefused)
{
    REVIZE_OPEN_TEST_DATABASE(live, GetParam(), true);
    addLiveRow(live);
    const TempFolder others;
    ASSERT_NO_FATAL_FAILURE(writeBackup(GetParam(), others.path(), 50));
    const QByteArray other = bytesOf(backup::backupFilePath(others.path()));
    ASSERT_NO_FATAL_FAILURE(writeBackup(GetParam(), backups_.path()));
    backup::setIdentityReader([](int, const QString&) { return std::optional<backup::FileIdentity>(backup::FileIdentity{}); });
    bool written = false;
    backup::setBackupReadHook([&](backup::BackupReadStep step) {
        if (step == backup::BackupReadStep::Loaded)
            written = writeFile(backupFile(), other);
    });

    // The server's restore names its database first.
    const QString failure = restoreFailure(targetOf(live), backups_.path());
    EXPECT_TRUE(failure.endsWith(QStringLiteral("Záloha %1 se od kontroly změnila.").arg(backupFile()))) << failure.toStdString();
    EXPECT_TRUE(written);
    expectLiveDataStay(live);
}

INSTANTIATE_TEST_SUITE_P(Engines, MachineFault, bothEngines(),
                         [](const ::testing::TestParamInfo<schema::Engine>& info) { return engineName(info.param); });

// ---- no room

struct ScratchRoomCase {
    const char* name;
    int pages;       // the scratch file's room
    int kilobytes;   // of the backup's rows
};
void PrintTo(const ScratchRoomCase& c, std::ostream* os) { *os << c.name; }

class ScratchWithoutRoom : public MachineFaultBase, public ::testing::WithParamInterface<ScratchRoomCase> {};

// The restored file that does not fit the data file's disk is told as the disk's want of room, not
// as damage of the backup, which then restores where there is room.
TEST_P(ScratchWithoutRoom, IsToldAsTheDisksAndTheBackupRestoresLater)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    addLiveRow(live);
    ASSERT_NO_FATAL_FAILURE(writeBackup(schema::Engine::SQLite, backups_.path(), GetParam().kilobytes));
    const int pages = GetParam().pages;
    backup::setScratchHook([pages](sqlite3* scratch) {
        sqlite3_exec(scratch, QStringLiteral("PRAGMA max_page_count = %1").arg(pages).toUtf8().constData(), nullptr, nullptr, nullptr);
    });
    const QString dataFolder = QFileInfo(live.sqliteFile()).absolutePath();

    EXPECT_EQ(restoreFailure(targetOf(live), backups_.path()).toStdString(),
              QStringLiteral("Na disku se složkou %1 není dost místa. Záloha %2 tím není dotčena, obnovu z ní lze zopakovat.")
                  .arg(dataFolder, backupFile())
                  .toStdString());
    expectLiveDataStay(live);
    EXPECT_EQ(scratchFilesIn(dataFolder), QStringList());

    backup::setScratchHook({});
    EXPECT_EQ(restoreFailure(targetOf(live), backups_.path()).toStdString(), "");
    EXPECT_EQ(textOf(live.db(), kBackupId), kBackupText);
}

INSTANTIATE_TEST_SUITE_P(Moments, ScratchWithoutRoom,
                         ::testing::Values(ScratchRoomCase{"schema", 1, 0}, ScratchRoomCase{"rows", 400, 3000}),
                         [](const ::testing::TestParamInfo<ScratchRoomCase>& info) { return std::string(info.param.name); });

// What a disk of its own holds when the machine refuses the write.
enum class DiskState { CopyDoesNotFit, SafetyCopyDoesNotFit, ReadOnly };

struct DiskCase {
    const char* name;
    schema::Engine engine;
    bool restore;     // else a backup into the disk
    DiskState state;
};
void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.name; }

const DiskCase kDiskCases[] = {
    {"server_restore_copy", schema::Engine::PostgreSQL, true, DiskState::CopyDoesNotFit},
    {"server_restore_safety_copy", schema::Engine::PostgreSQL, true, DiskState::SafetyCopyDoesNotFit},
    {"server_restore_read_only", schema::Engine::PostgreSQL, true, DiskState::ReadOnly},
    {"embedded_restore_copy", schema::Engine::SQLite, true, DiskState::CopyDoesNotFit},
    {"embedded_restore_read_only", schema::Engine::SQLite, true, DiskState::ReadOnly},
    {"server_backup", schema::Engine::PostgreSQL, false, DiskState::CopyDoesNotFit},
    {"server_backup_read_only", schema::Engine::PostgreSQL, false, DiskState::ReadOnly},
    {"embedded_backup", schema::Engine::SQLite, false, DiskState::CopyDoesNotFit},
};

class DiskRefusal : public MachineFaultBase, public ::testing::WithParamInterface<DiskCase> {};

// A folder without room, or one that cannot be written, is said so with the folder: a restore
// names the backup as untouched, and nothing of the data changes. On the server the restore's
// folder is the backup folder, on the embedded engine the data file's.
TEST_P(DiskRefusal, IsToldWithTheFolderNeverAsDamage)
{
    const DiskCase& c = GetParam();
    REVIZE_OPEN_TEST_DATABASE(live, c.engine, true);
    addLiveRow(live);
    const TempFolder elsewhere;
    ASSERT_NO_FATAL_FAILURE(writeBackup(c.engine, elsewhere.path(), 100));
    const QByteArray backupBytes = bytesOf(backup::backupFilePath(elsewhere.path()));
    const qint64 size = backupBytes.size();
    const bool embeddedRestore = c.restore && c.engine == schema::Engine::SQLite;
    // Room for what the disk holds at the start, and what must fit of the restore's writes.
    const QByteArray liveBytes = embeddedRestore ? bytesOf(live.sqliteFile()) : QByteArray();
    const qint64 held = c.restore ? (embeddedRestore ? liveBytes.size() : size) : 0;
    const qint64 room = c.state == DiskState::SafetyCopyDoesNotFit ? held + size + 8192 : held + size / 2;
    SmallDisk disk(c.state == DiskState::ReadOnly ? held + size * 4 : room);
    REVIZE_REQUIRE_SMALL_DISK(disk)

    backup::Target target = targetOf(live);
    QString backupFolder = disk.path();
    if (embeddedRestore) {
        // The live file on the small disk, the backup elsewhere.
        backupFolder = elsewhere.path();
        live.closeConnections();
        target.ownConnectionName.clear();
        target.settings.embeddedFile = QDir(disk.path()).filePath(QStringLiteral("revize.sdf"));
        ASSERT_TRUE(writeFile(target.settings.embeddedFile, liveBytes));
    } else if (c.restore) {
        ASSERT_TRUE(writeFile(backup::backupFilePath(disk.path()), backupBytes));
    }
    if (c.state == DiskState::ReadOnly) {
        ASSERT_TRUE(disk.makeReadOnly()) << disk.why().toStdString();
    }

    QString failure;
    try {
        if (c.restore)
            backup::restoreDatabase(target, backupFolder);
        else
            backup::backupDatabase(target, disk.path());
    } catch (const RuntimeError& e) {
        failure = e.description();
    }

    const QString why = c.state == DiskState::ReadOnly ? QStringLiteral("Do složky %1 nelze zapisovat.").arg(disk.path())
                                                       : QStringLiteral("Na disku se složkou %1 není dost místa.").arg(disk.path());
    const QString untouched = QStringLiteral(" Záloha %1 tím není dotčena, obnovu z ní lze zopakovat.")
                                  .arg(backup::backupFilePath(backupFolder));
    // The server's restore writes its safety copy beside the backup: from a write-protected medium
    // it restores only once copied elsewhere.
    const QString besideTheBackup =
        QStringLiteral("Do složky %1 nelze zapisovat, obnova do ní nemůže uložit kopii současných dat. Zálohu %2 lze obnovit, "
                       "až ji zkopírujete do složky, do které lze zapisovat.")
            .arg(disk.path(), backup::backupFilePath(backupFolder));
    if (c.restore && c.engine == schema::Engine::PostgreSQL && c.state == DiskState::ReadOnly)
        EXPECT_EQ(failure.toStdString(), besideTheBackup.toStdString());
    else
        EXPECT_EQ(failure.toStdString(), (why + (c.restore ? untouched : QString())).toStdString());
    EXPECT_EQ(scratchFilesIn(disk.path()), QStringList());
    if (embeddedRestore) {
        EXPECT_EQ(bytesOf(target.settings.embeddedFile), liveBytes);
        return;
    }
    EXPECT_EQ(textOf(live.db(), kLiveId), kLiveText);
    if (c.restore) {
        EXPECT_TRUE(textOf(live.db(), kBackupId).isEmpty());
        // With room, the same backup restores.
        if (c.state == DiskState::ReadOnly)
            return;
        ASSERT_TRUE(disk.resize(held + size * 4 + 4 * 1024 * 1024)) << disk.why().toStdString();
        EXPECT_EQ(restoreFailure(target, backupFolder).toStdString(), "");
        EXPECT_EQ(textOf(live.db(), kBackupId), kBackupText);
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, DiskRefusal, ::testing::ValuesIn(kDiskCases),
                         [](const ::testing::TestParamInfo<DiskCase>& info) { return std::string(info.param.name); });

// ---- a data folder that cannot be written

using ReadOnlyDataFolder = MachineFaultBase;

// A sound live file in a folder that cannot be written was told "Soubor …/revize.db není databáze."
// by the backup: SQLite reads a file in write-ahead logging only where it can write beside it.
TEST_F(ReadOnlyDataFolder, IsToldByTheBackupAsOne)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    addLiveRow(live);
    live.closeConnections();
    const QByteArray liveBytes = bytesOf(live.sqliteFile());
    SmallDisk disk(liveBytes.size() * 4 + 1024 * 1024);
    REVIZE_REQUIRE_SMALL_DISK(disk)
    backup::Target target = targetOf(live);
    target.ownConnectionName.clear();
    target.settings.embeddedFile = QDir(disk.path()).filePath(QStringLiteral("revize.db"));
    ASSERT_TRUE(writeFile(target.settings.embeddedFile, liveBytes));
    ASSERT_TRUE(disk.makeReadOnly()) << disk.why().toStdString();
    const TempFolder backups;

    QString failure;
    try {
        backup::backupDatabase(target, backups.path());
    } catch (const RuntimeError& e) {
        failure = e.description();
    }

    EXPECT_EQ(failure.toStdString(), QStringLiteral("Do složky databáze %1 nelze zapisovat.").arg(disk.path()).toStdString());
    EXPECT_EQ(QDir(backups.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// ---- after the safety copy, and the restore's own copy

class EmbeddedMachineFault : public MachineFaultBase {
protected:
    void TearDown() override
    {
        backup::setBeforeSafetyCopyHook({});
        MachineFaultBase::TearDown();
    }
};

// What the files on the file system of folder take.
qint64 bytesUsedIn(const QString& folder)
{
    struct statvfs disk;
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return -1;
    return qint64(disk.f_blocks - disk.f_bfree) * qint64(disk.f_frsize);
}

// The text of the row id in the SQLite file, opened on its own.
QString textIn(const QString& file, int id)
{
    sqlite3* db = nullptr;
    QString text;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT text FROM texty WHERE id = ?1", -1, &select, nullptr) == SQLITE_OK) {
            sqlite3_bind_int(select, 1, id);
            if (sqlite3_step(select) == SQLITE_ROW)
                text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
        }
        sqlite3_finalize(select);
    }
    sqlite3_close_v2(db);
    return text;
}

// The backup's rows that do not fit the data file's disk once the safety copy is written: told as
// the disk's want of room, naming the safety copy as every failure after it does, and the data
// stay. Not named, the user is never told where the data before the restore are kept. A retry on
// the same disk names the copy as what takes the room.
TEST_F(EmbeddedMachineFault, RowsWithoutRoomAfterTheSafetyCopyNameTheCopy)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    addLiveRow(live);
    run(live.db(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));   // the live row in the file itself
    const QByteArray liveBytes = bytesOf(live.sqliteFile());
    live.closeConnections();
    ASSERT_NO_FATAL_FAILURE(writeBackup(schema::Engine::SQLite, backups_.path(), 3000));
    const qint64 backupSize = QFileInfo(backupFile()).size();
    constexpr qint64 kRoomToSpare = 1024 * 1024;   // for the safety copy's journals, far less than the rows
    ASSERT_GT(backupSize, liveBytes.size() + 2 * kRoomToSpare);
    SmallDisk disk(liveBytes.size() + 4 * backupSize + 4 * kRoomToSpare);
    REVIZE_REQUIRE_SMALL_DISK(disk)
    backup::Target target = targetOf(live);
    target.ownConnectionName.clear();
    target.settings.embeddedFile = QDir(disk.path()).filePath(QStringLiteral("revize.sdf"));
    ASSERT_TRUE(writeFile(target.settings.embeddedFile, liveBytes));
    // The restored file is built: the disk keeps room for the safety copy, not for the rows.
    bool shrunk = false;
    backup::setBeforeSafetyCopyHook([&] { shrunk = disk.resize(bytesUsedIn(disk.path()) + liveBytes.size() + kRoomToSpare); });

    QString safetyCopy;
    QString failure;
    try {
        backup::restoreDatabase(target, backups_.path());
    } catch (const backup::FailedWithSafetyCopy& e) {
        safetyCopy = e.safetyCopy();
        failure = e.description();
    } catch (const RuntimeError& e) {
        failure = QStringLiteral("no safety copy named: ") + e.description();
    }

    ASSERT_TRUE(shrunk) << disk.why().toStdString();
    EXPECT_EQ(failure.toStdString(),
              QStringLiteral("Na disku se složkou %1 není dost místa. Záloha %2 tím není dotčena, obnovu z ní lze zopakovat.")
                  .arg(disk.path(), backupFile())
                  .toStdString());
    // The retry finds the room taken by the safety copy, which the user may not know is there.
    backup::setBeforeSafetyCopyHook({});
    EXPECT_EQ(restoreFailure(target, backups_.path()).toStdString(),
              QStringLiteral("Na disku se složkou %1 není dost místa. Záloha %2 tím není dotčena, obnovu z ní lze zopakovat. "
                             "Místo na disku zabírá i kopie původních dat z dřívější obnovy: %3")
                  .arg(disk.path(), backupFile(), safetyCopy)
                  .toStdString());
    EXPECT_EQ(QDir(disk.path()).entryList({QStringLiteral("*pred_obnovou*")}, QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(safetyCopy).fileName()});
    ASSERT_TRUE(disk.resize(liveBytes.size() + 4 * backupSize + 4 * kRoomToSpare)) << disk.why().toStdString();
    EXPECT_EQ(QFileInfo(safetyCopy).absolutePath(), disk.path());
    EXPECT_EQ(textIn(safetyCopy, kLiveId), kLiveText);
    EXPECT_EQ(textIn(target.settings.embeddedFile, kLiveId), kLiveText);
    EXPECT_EQ(textIn(target.settings.embeddedFile, kBackupId), QString());
}

// A read of the restore's own copy of the backup that the disk refuses is the machine's fault, and
// the backup is untouched: told as damage, the user throws a sound backup away.
TEST_F(EmbeddedMachineFault, AReadOfTheCopyThatTheDiskRefusesIsNoDamage)
{
    FailingReads reads;   // outlives every connection opened through it
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    addLiveRow(live);
    ASSERT_NO_FATAL_FAILURE(writeBackup(schema::Engine::SQLite, backups_.path(), 200));
    // Checked whole, the copy is then read for its rows.
    backup::setBackupReadHook([&](backup::BackupReadStep step) {
        if (step == backup::BackupReadStep::Checked)
            reads.setFailing(true);
    });

    const QString failure = restoreFailure(targetOf(live), backups_.path());
    reads.setFailing(false);

    EXPECT_GT(reads.refused(), 0);
    EXPECT_EQ(failure.toStdString(),
              QStringLiteral("Při zápisu do složky %1 došlo k chybě disku. Záloha %2 tím není dotčena, obnovu z ní lze zopakovat.")
                  .arg(QFileInfo(live.sqliteFile()).absolutePath(), backupFile())
                  .toStdString());
    expectLiveDataStay(live);
}

}  // namespace

namespace {

// ---- a write-protected data file

enum class LiveAction { Backup, Restore };

class WriteProtectedLive : public MachineFaultBase, public ::testing::WithParamInterface<LiveAction> {};

// SQLite opens a write-protected file for reading without a word and fails only at its lock: the
// restore told "… nelze otevřít: disk I/O error", which names no fault the user can mend, and only
// once it had built the restored file beside it.
TEST_P(WriteProtectedLive, IsToldAsAFileThatCannotBeWritten)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    addLiveRow(live);
    run(live.db(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    live.closeConnections();
    const TempFolder elsewhere;
    ASSERT_NO_FATAL_FAILURE(writeBackup(schema::Engine::SQLite, elsewhere.path()));
    const QByteArray liveBytes = bytesOf(live.sqliteFile());
    const QString dataFolder = QFileInfo(live.sqliteFile()).absolutePath();
    const QStringList before = QDir(dataFolder).entryList(QDir::Files | QDir::Hidden);
    backup::Target target = targetOf(live);
    target.ownConnectionName.clear();
    WriteProtectedFile file(live.sqliteFile());
    if (!file.mounted())
        GTEST_SKIP() << "no file can be mounted read-only: " << file.why().toStdString();

    QString failure;
    try {
        if (GetParam() == LiveAction::Restore)
            backup::restoreDatabase(target, elsewhere.path());
        else
            backup::backupDatabase(target, backups_.path());
    } catch (const RuntimeError& e) {
        failure = e.description();
    }

    EXPECT_EQ(bytesOf(live.sqliteFile()), liveBytes);
    if (GetParam() == LiveAction::Backup) {
        // Read alone, the file backs up.
        EXPECT_EQ(failure.toStdString(), "");
        EXPECT_TRUE(QFileInfo(backupFile()).isFile());
        return;
    }
    EXPECT_EQ(failure.toStdString(), QStringLiteral("Do souboru databáze %1 nelze zapisovat.").arg(live.sqliteFile()).toStdString());
    EXPECT_EQ(QDir(dataFolder).entryList(QDir::Files | QDir::Hidden), before);
}

INSTANTIATE_TEST_SUITE_P(Actions, WriteProtectedLive, ::testing::Values(LiveAction::Backup, LiveAction::Restore),
                         [](const ::testing::TestParamInfo<LiveAction>& info) {
                             return std::string(info.param == LiveAction::Backup ? "backup" : "restore");
                         });

}  // namespace

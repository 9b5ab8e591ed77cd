// A backup file is restored only as what it says it is: one whole backup. A file made of the start
// of one of the program's backups and the rest of another, or one cut short (a copy still under
// way), is refused as incomplete on both engines, and the data stay as they were.
#include "LiveRows.h"
#include "BackupFiles.h"
#include "RestoreOutcome.h"
#include "backup/BackupEngine.h"
#include "backup/SqliteBackup.h"
#include "backup/files/BackupMedium.h"
#include "backup/files/WholeBackup.h"
#include "platform/RuntimeError.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

namespace {


bool writeFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

// Rows of about a kilobyte each, so that the backup spans several pieces of a read; on the server
// the same for the same text, so that the sizes of the dumps do not vary from run to run.
QString rowsOf(schema::Engine engine, int rows, const QString& text)
{
    return engine == schema::Engine::SQLite
               ? QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                                "INSERT INTO texty (id, text) SELECT 3000000 + x, '%2' || hex(randomblob(500)) FROM n")
                     .arg(rows)
                     .arg(text)
               : QStringLiteral("INSERT INTO texty (id, text) SELECT 3000000 + x, '%2' || (SELECT string_agg(md5('%2' || x || '.' || g), '') "
                                "FROM generate_series(1, 31) AS g) FROM generate_series(1, %1) AS x")
                     .arg(rows)
                     .arg(text);
}

// The program's own backup of a fresh database of engine holding the backup's row with text and
// rows more rows, as its bytes.
void programBackup(schema::Engine engine, const QString& text, int rows, QByteArray& bytes)
{
    REVIZE_OPEN_TEST_DATABASE(source, engine, true);
    run(source.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, '%2')").arg(kBackupId).arg(text));
    run(source.db(), rowsOf(engine, rows, text));
    const TempFolder folder;
    try {
        backup::backupDatabase(targetOf(source), folder.path());
    } catch (const RuntimeError& e) {
        FAIL() << e.description().toStdString();
    }
    bytes = bytesOf(backup::backupFilePath(folder.path()));
    ASSERT_GT(bytes.size(), backup::kTrailerBytes);
}

std::string engineName(schema::Engine engine) { return engine == schema::Engine::SQLite ? "SQLite" : "PostgreSQL"; }

class WholeBackup : public ::testing::TestWithParam<schema::Engine> {
protected:
    QString backupFile() const { return backup::backupFilePath(backups_.path()); }

    // The restore's failure from a backup file of bytes, empty when it restored.
    QString restoreFrom(const TestDatabase& live, const QByteArray& bytes)
    {
        if (!writeFile(backupFile(), bytes) || !backdate(backupFile()))
            return QStringLiteral("the backup file cannot be written");
        return restoreFailure(targetOf(live), backups_.path());
    }

    QString incomplete() const
    {
        return QStringLiteral("Záloha %1 není celá; pokud se právě kopíruje, počkejte, až kopírování skončí.").arg(backupFile());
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

    TempFolder backups_;
};

// Where a copy of one backup over another paused: the bytes up to it are the new backup's.
struct SplitPoint {
    const char* name;
    std::function<qsizetype(const QByteArray& head)> at;
};

const SplitPoint kSplitPoints[] = {
    {"first_bytes", [](const QByteArray&) { return qsizetype(3); }},
    {"inside_the_engines_header", [](const QByteArray&) { return qsizetype(50); }},
    {"after_the_first_piece", [](const QByteArray&) { return qsizetype(backup::kBackupReadPieceBytes); }},
    {"middle", [](const QByteArray& head) { return head.size() / 2; }},
    {"before_the_trailer", [](const QByteArray& head) { return head.size() - backup::kTrailerBytes; }},
    {"inside_the_trailer", [](const QByteArray& head) { return head.size() - backup::kTrailerBytes / 2; }},
    {"all_but_the_last_byte", [](const QByteArray& head) { return head.size() - 1; }},
    {"the_whole_head", [](const QByteArray& head) { return head.size(); }},
};

// Two of the program's backups, of the same shape (on SQLite the same size) and of different sizes, mixed at every split
// point either way round (a shorter one copied in place over a longer one leaves the longer one's
// end): each mix is refused as incomplete, each whole backup restores. Without the trailer the
// mixes restored with rows of both backups.
TEST_P(WholeBackup, AFileMixedOfTwoBackupsIsRefusedAsIncomplete)
{
    const schema::Engine engine = GetParam();
    QByteArray first;
    QByteArray sameShape;
    QByteArray longer;
    ASSERT_NO_FATAL_FAILURE(programBackup(engine, QStringLiteral("první"), 300, first));
    ASSERT_NO_FATAL_FAILURE(programBackup(engine, QStringLiteral("druhá"), 300, sameShape));
    ASSERT_NO_FATAL_FAILURE(programBackup(engine, QStringLiteral("třetí"), 600, longer));
    if (engine == schema::Engine::SQLite) {
        ASSERT_EQ(first.size(), sameShape.size());
    }
    ASSERT_GT(longer.size(), first.size() + backup::kBackupReadPieceBytes);
    REVIZE_OPEN_TEST_DATABASE(live, engine, true);
    addLiveRow(live);

    const QList<std::pair<const char*, std::pair<QByteArray, QByteArray>>> pairs{
        {"same_shape", {first, sameShape}}, {"shorter_over_longer", {first, longer}}, {"longer_over_shorter", {longer, first}}};
    int mixes = 0;
    for (const auto& [pairName, pair] : pairs) {
        const auto& [head, tail] = pair;
        for (const SplitPoint& point : kSplitPoints) {
            const qsizetype at = point.at(head);
            const QByteArray mix = head.left(at) + tail.mid(at);
            // One backup whole, or the whole file of its engine without the trailer: that backup.
            if (mix == head || mix == tail || mix == head.chopped(backup::kTrailerBytes)
                || mix == tail.chopped(backup::kTrailerBytes))
                continue;
            SCOPED_TRACE(std::string(pairName) + " " + point.name);
            ++mixes;
            ASSERT_EQ(restoreFrom(live, mix).toStdString(), incomplete().toStdString());
            expectLiveDataStay(live);
        }
    }
    EXPECT_GE(mixes, 15);

    for (const QByteArray& whole : {first, longer}) {
        EXPECT_EQ(restoreFrom(live, whole).toStdString(), "");
        EXPECT_EQ(textOf(live.db(), kBackupId), whole == first ? QStringLiteral("první") : QStringLiteral("třetí"));
    }
}

// A backup cut short, as a copy still under way leaves it, is told as incomplete wherever it
// ends: the program's own backup (which lost its trailer) and one of an earlier version (a plain
// SQLite file; a dump compressed and one not). Without it the cut file was "no backup" or damaged.
TEST_P(WholeBackup, ABackupCutShortIsRefusedAsIncomplete)
{
    const schema::Engine engine = GetParam();
    QByteArray own;
    ASSERT_NO_FATAL_FAILURE(programBackup(engine, QStringLiteral("vlastní"), 300, own));
    QByteArray earlier;
    QByteArray earlierPlain;
    {
        REVIZE_OPEN_TEST_DATABASE(source, engine, true);
        run(source.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, 'dřívější')").arg(kBackupId));
        run(source.db(), rowsOf(engine, 300, QStringLiteral("dřívější")));
        const TempFolder folder;
        const QString file = QDir(folder.path()).filePath(QStringLiteral("earlier"));
        if (engine == schema::Engine::SQLite) {
            source.closeConnections();
            backup::sqliteOnlineCopy(source.sqliteFile(), file, true);
        } else {
            ASSERT_EQ(QProcess::execute(QStringLiteral("pg_dump"),
                                        {QStringLiteral("--host=") + source.serverName().section(u':', 0, 0),
                                         QStringLiteral("--port=") + source.serverName().section(u':', 1),
                                         QStringLiteral("--username=") + source.userName(), QStringLiteral("--format=custom"),
                                         QStringLiteral("--file=") + file, source.databaseName()}),
                      0);
            ASSERT_NO_FATAL_FAILURE(writePlainDumpOf(source, file + QStringLiteral("_plain")));
            earlierPlain = bytesOf(file + QStringLiteral("_plain"));
        }
        earlier = bytesOf(file);
        ASSERT_FALSE(earlier.isEmpty());
    }
    REVIZE_OPEN_TEST_DATABASE(live, engine, true);
    addLiveRow(live);

    const QList<std::pair<const char*, QByteArray>> backups{{"own", own}, {"earlier", earlier}, {"earlier_plain", earlierPlain}};
    const QList<std::pair<const char*, std::function<qsizetype(qsizetype)>>> cuts{
        {"one_byte", [](qsizetype) { return qsizetype(1); }},
        {"inside_the_engines_header", [](qsizetype) { return qsizetype(50); }},
        {"after_the_engines_header", [](qsizetype) { return qsizetype(100); }},
        {"after_the_first_piece", [](qsizetype) { return qsizetype(backup::kBackupReadPieceBytes); }},
        {"middle", [](qsizetype size) { return size / 2; }},
        {"before_the_last_block_ends", [](qsizetype size) { return size - backup::kTrailerBytes - 3; }},
        {"inside_the_trailer", [](qsizetype size) { return size - backup::kTrailerBytes / 2; }},
        {"all_but_the_last_byte", [](qsizetype size) { return size - 1; }},
    };
    for (const auto& [name, bytes] : backups) {
        if (bytes.isEmpty())
            continue;
        for (const auto& [cutName, cut] : cuts) {
            SCOPED_TRACE(std::string(name) + " cut " + cutName);
            ASSERT_EQ(restoreFrom(live, bytes.left(cut(bytes.size()))).toStdString(), incomplete().toStdString());
            expectLiveDataStay(live);
        }
        SCOPED_TRACE(name);
        EXPECT_EQ(restoreFrom(live, bytes).toStdString(), "");
        EXPECT_FALSE(textOf(live.db(), kBackupId).isEmpty());
        run(live.db(), QStringLiteral("DELETE FROM texty WHERE id = %1").arg(kBackupId));
        addLiveRow(live);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, WholeBackup, ::testing::Values(schema::Engine::SQLite, schema::Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<schema::Engine>& info) { return engineName(info.param); });

// The trailer is no part of what the engines read: SQLite finds the file whole and reads its rows,
// pg_restore lists the dump and writes its rows; the trailer tells the file whole.
TEST(SealedBackup, TheEnginesReadTheProgramsBackupAsTheirOwnFile)
{
    for (const schema::Engine engine : {schema::Engine::SQLite, schema::Engine::PostgreSQL}) {
        SCOPED_TRACE(engineName(engine));
        QByteArray bytes;
        ASSERT_NO_FATAL_FAILURE(programBackup(engine, QStringLiteral("zapečetěná"), 50, bytes));
        backup::BackupBytes read;
        read.add(bytes);
        read.finish();
        EXPECT_EQ(read.trailer(), backup::BackupBytes::Trailer::Whole);
        const TempFolder folder;
        const QString file = QDir(folder.path()).filePath(QStringLiteral("revize.dat"));
        ASSERT_TRUE(writeFile(file, bytes));
        if (engine == schema::Engine::SQLite) {
            EXPECT_TRUE(backup::sqliteFileIsWhole(read));
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            const auto single = [db](const char* sql) {
                sqlite3_stmt* statement = nullptr;
                QString value;
                if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
                    value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
                sqlite3_finalize(statement);
                return value;
            };
            EXPECT_EQ(single("PRAGMA integrity_check"), QStringLiteral("ok"));
            EXPECT_EQ(single("SELECT text FROM texty WHERE id = 990001"), QStringLiteral("zapečetěná"));
            sqlite3_close(db);
        } else {
            EXPECT_TRUE(backup::dumpIsWhole(read));
            QProcess list;
            list.start(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file});
            ASSERT_TRUE(list.waitForFinished());
            EXPECT_EQ(list.exitCode(), 0) << list.readAllStandardError().toStdString();
            EXPECT_TRUE(list.readAllStandardOutput().contains("TABLE DATA public texty"));
            QProcess rows;
            rows.start(QStringLiteral("pg_restore"), {QStringLiteral("--data-only"), QStringLiteral("--table=texty"),
                                                      QStringLiteral("--file=-"), file});
            ASSERT_TRUE(rows.waitForFinished());
            EXPECT_EQ(rows.exitCode(), 0) << rows.readAllStandardError().toStdString();
            EXPECT_TRUE(rows.readAllStandardOutput().contains(QStringLiteral("990001\tzapečetěná").toUtf8()));
        }
    }
}

// The trailer is told by its length and digest, not by its magic: a file that ends in the magic and
// another length, or in a trailer of another length, is no backup cut inside its trailer; one whose
// trailer is followed by a few bytes of another file is no whole backup.
TEST(SealedBackup, BytesThatMerelyResembleATrailerAreNoTrailer)
{
    const QByteArray body = QByteArray("PGDMP") + QByteArray(200, 'x') + QByteArray(5, '\0');
    const QByteArray trailer = backup::backupTrailer(body.size(), QByteArray(32, 'd'));
    const struct {
        const char* name;
        QByteArray bytes;
        backup::BackupBytes::Trailer trailer;
        bool whole;
    } cases[] = {
        {"the_magic_and_another_length", body + trailer.left(8) + QByteArray::fromHex("e703000000000000"),
         backup::BackupBytes::Trailer::None, true},
        {"a_trailer_of_another_length", body + backup::backupTrailer(body.size() + 1, QByteArray(32, 'd')),
         backup::BackupBytes::Trailer::None, true},
        {"a_trailer_with_another_digest", body + trailer, backup::BackupBytes::Trailer::Broken, false},
        {"the_start_of_its_trailer", body + trailer.left(12), backup::BackupBytes::Trailer::None, false},
        {"its_trailer_and_a_few_bytes_more", body + trailer + "abc", backup::BackupBytes::Trailer::None, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backup::BackupBytes read;
        // In pieces that split the trailer, as a read hands them over.
        for (qsizetype at = 0; at < c.bytes.size(); at += 37)
            read.add(QByteArrayView(c.bytes).sliced(at, std::min<qsizetype>(37, c.bytes.size() - at)));
        read.finish();
        EXPECT_EQ(read.trailer(), c.trailer);
        EXPECT_EQ(backup::dumpIsWhole(read), c.whole);
    }
}

}  // namespace

// A backup written over in place while a restore copies it, on both engines: whatever refuses
// the copy, parts of two backups, the restore says that the file changed, for the file on disk
// may well be a good backup.
#include "BackupFiles.h"
#include "RestoreOutcome.h"
#include "backup/SqliteBackup.h"
#include "backup/files/BackupCopy.h"
#include "backup/BackupEngine.h"
#include "platform/RuntimeError.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

constexpr int kLiveRowId = 990001;

void run(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

// The bytes of a backup of source, not checked; on the server a dump whose rows are not
// compressed, so that a change of the same length leaves every other byte in place.
void readBackupOf(const TestDatabase& source, QByteArray& bytes)
{
    const TempFolder folder;
    const QString file = backup::backupFilePath(folder.path());
    if (source.engine() == schema::Engine::SQLite) {
        try {
            backup::sqliteOnlineCopy(source.sqliteFile(), file, true);
        } catch (const RuntimeError& e) {
            FAIL() << e.description().toStdString();
        }
    } else {
        ASSERT_NO_FATAL_FAILURE(writePlainDumpOf(source, file));
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    bytes = f.readAll();
}

// The other backup: one of the same database after change, its bytes from replaced by to.
struct ChangedCase {
    const char* name;
    schema::Engine engine;
    QStringList change;
    QByteArray from;
    QByteArray to;
    const char* refusal;   // part of the refusal of what the restore copied, on its own
};
void PrintTo(const ChangedCase& c, std::ostream* os) { *os << engineName(c.engine) << "_" << c.name; }

const QString kSeed = QStringLiteral("INSERT INTO revize_archiv (id, prmidtns, druhrevize) VALUES (50, 987654321, 'Provozní revize')");

const ChangedCase kChangedCases[] = {
    {"damaged_tree", schema::Engine::SQLite,
     {QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 200) "
                     "INSERT INTO doporuceni (text) SELECT printf('%.300c', 'd') FROM n")},
     {}, {}, "je poškozená: "},
    // A table fewer, vacuumed: shorter than the pages its first piece states, as a copy cut short:
    // incomplete.
    {"unreadable_schema", schema::Engine::SQLite, {QStringLiteral("DROP TABLE clanky"), QStringLiteral("VACUUM")}, {}, {}, "není celá;"},
    {"table_missing", schema::Engine::SQLite,
     {QStringLiteral("UPDATE firma SET nazev = 'Jiná firma'"), QStringLiteral("ALTER TABLE clanky RENAME TO clanka")}, {}, {},
     "není záloha databáze programu Revize, chybí: clanky"},
    // Its blocks end past the file's end, as a copy cut short: incomplete.
    {"damaged_archive", schema::Engine::PostgreSQL,
     {QStringLiteral("INSERT INTO doporuceni (text) SELECT repeat('d', 300) FROM generate_series(1, 200)")}, {}, {},
     "není celá;"},
    {"other_marker", schema::Engine::PostgreSQL, {QStringLiteral("UPDATE schema_info SET application = 'rovize'")}, {}, {},
     "není záloha databáze programu Revize."},
    {"value_the_server_refuses", schema::Engine::PostgreSQL, {}, "\t987654321\t", "\t98765432x\t",
     "je poškozená: sloupec revize_archiv.prmidtns obsahuje hodnotu, která není celé číslo"},
};

class ChangedWhileCopied : public ::testing::TestWithParam<ChangedCase> {
protected:
    void TearDown() override { backup::setBackupReadHook({}); }

    QString backupFile() const { return backup::backupFilePath(backups_.path()); }

    TempFolder backups_;
};

TEST_P(ChangedWhileCopied, IsToldAsChangedNotAsRefused)
{
    const ChangedCase& c = GetParam();
    REVIZE_OPEN_TEST_DATABASE(live, c.engine, true);
    QByteArray original;
    QByteArray other;
    {
        REVIZE_OPEN_TEST_DATABASE(source, c.engine, true);
        ASSERT_NO_FATAL_FAILURE(run(source.db(), kSeed));
        ASSERT_NO_FATAL_FAILURE(readBackupOf(source, original));
        for (const QString& statement : c.change)
            ASSERT_NO_FATAL_FAILURE(run(source.db(), statement));
        ASSERT_NO_FATAL_FAILURE(readBackupOf(source, other));
    }
    if (!c.from.isEmpty()) {
        ASSERT_EQ(other.count(c.from), 1);
        other.replace(c.from, c.to);
    }
    // What the restore copies: the backup's first piece, then the rest of the other backup.
    const QByteArray copied = original.left(backup::kBackupReadPieceBytes) + other.mid(backup::kBackupReadPieceBytes);
    ASSERT_NE(copied, original);
    ASSERT_TRUE(writeInPlace(backupFile(), original));
    ASSERT_TRUE(backdate(backupFile()));
    ASSERT_NO_FATAL_FAILURE(run(live.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, 'živá')").arg(kLiveRowId)));
    bool written = false;
    backup::setBackupReadHook([&](backup::BackupReadStep step) {
        if (step == backup::BackupReadStep::FirstPartRead)
            written = writeInPlace(backupFile(), other);
    });

    const QString failure = restoreFailure(targetOf(live), backups_.path());
    EXPECT_TRUE(written);
    EXPECT_TRUE(failure.endsWith(QStringLiteral("Záloha %1 se od kontroly změnila.").arg(backupFile()))) << failure.toStdString();
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT text FROM texty WHERE id = %1").arg(kLiveRowId)).toString(), QStringLiteral("živá"));

    // The copy on its own is refused on the path the case takes.
    backup::setBackupReadHook({});
    ASSERT_TRUE(writeInPlace(backupFile(), copied));
    const QString refusal = restoreFailure(targetOf(live), backups_.path());
    EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << refusal.toStdString();
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT text FROM texty WHERE id = %1").arg(kLiveRowId)).toString(), QStringLiteral("živá"));
}

INSTANTIATE_TEST_SUITE_P(Refusals, ChangedWhileCopied, ::testing::ValuesIn(kChangedCases),
                         [](const ::testing::TestParamInfo<ChangedCase>& info) {
                             return engineName(info.param.engine) + "_" + info.param.name;
                         });

}  // namespace

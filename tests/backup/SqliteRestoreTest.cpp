// Restore of the embedded file from backups crafted in the test: only rows come from the file.
#include "BackupFiles.h"
#include "KillWhileWriting.h"
#include "RestoreOutcome.h"
#include "backup/SqliteBackup.h"
#include "backup/files/BackupCopy.h"
#include "backup/BackupEngine.h"
#include "backup/restore/SqliteRestore.h"
#include "database/schema/HeldValues.h"
#include "database/schema/Schema.h"
#include "platform/Clock.h"
#include "platform/RuntimeError.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QtEndian>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A restore run by another program than the one whose connection the test holds.
backup::Target withoutOwnConnection(backup::Target target)
{
    target.ownConnectionName.clear();
    return target;
}

constexpr int kArchiveSequence = 500;
const QString kText = QStringLiteral("řádek ze zálohy");
constexpr int kTextId = 990001;

void run(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

QStringList schemaRows(const QSqlDatabase& db)
{
    QStringList rows;
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name")));
    while (q.next())
        rows << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                 q.value(3).toString());
    return rows;
}

class SqliteRestore : public ::testing::Test {
protected:
    QString backupFile() const { return backup::backupFilePath(backups_.path()); }

    // A genuine backup of the current version with an operator, two archive rows and a text.
    void writeGenuineBackup(const QStringList& craft = {})
    {
        REVIZE_OPEN_TEST_DATABASE(source, schema::Engine::SQLite, true);
        run(source.db(), QStringLiteral("INSERT INTO provozovatel (id, nazev) VALUES (40, 'Provozovatel ze zálohy')"));
        run(source.db(), QStringLiteral("INSERT INTO revize_archiv (id, druhrevize) VALUES (50, 'A'), (51, 'B')"));
        run(source.db(), QStringLiteral("UPDATE sqlite_sequence SET seq = %1 WHERE name = 'revize_archiv'").arg(kArchiveSequence));
        run(source.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, '%2')").arg(kTextId).arg(kText));
        for (const QString& statement : craft)
            run(source.db(), statement);
        source.closeConnections();
        backup::sqliteOnlineCopy(source.sqliteFile(), backupFile(), true);
    }

    TempFolder backups_;
};

// What a crafted backup adds, and on the live file after the restore a probe whose last value
// shows whether it took effect.
struct CraftedCase {
    const char* name;
    QStringList craft;
    QStringList probe;
    const char* harmless;   // the probe's value when the addition is not live
};
void PrintTo(const CraftedCase& c, std::ostream* os) { *os << c.name; }

const QString kNewOperator = QStringLiteral("INSERT INTO provozovatel (nazev) VALUES ('nový')");
const QString kArchiveCount = QStringLiteral("SELECT count(*) FROM revize_archiv");
QString writableSchemaInsert(const QString& type, const QString& name, const QString& table, const QString& sql)
{
    return QStringLiteral("INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) VALUES ('%1', '%2', '%3', 0, '%4')")
        .arg(type, name, table, sql);
}

const CraftedCase kCraftedCases[] = {
    {"trigger_named_sqlite",
     {QStringLiteral("PRAGMA writable_schema=ON"),
      writableSchemaInsert(QStringLiteral("trigger"), QStringLiteral("sqlite_smaz"), QStringLiteral("provozovatel"),
                           QStringLiteral("CREATE TRIGGER sqlite_smaz AFTER INSERT ON provozovatel BEGIN DELETE FROM revize_archiv; END")),
      QStringLiteral("PRAGMA writable_schema=OFF")},
     {kNewOperator, kArchiveCount},
     "2"},
    {"view_named_sqlite",
     {QStringLiteral("PRAGMA writable_schema=ON"),
      writableSchemaInsert(QStringLiteral("view"), QStringLiteral("sqlite_pohled"), QStringLiteral("sqlite_pohled"),
                           QStringLiteral("CREATE VIEW sqlite_pohled AS SELECT id FROM revize_archiv")),
      QStringLiteral("PRAGMA writable_schema=OFF")},
     {QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_pohled'")},
     "0"},
    {"changed_check",
     {QStringLiteral("PRAGMA writable_schema=ON"),
      QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, 'text TEXT', 'text TEXT CHECK (id < 990002)') "
                     "WHERE type = 'table' AND name = 'texty'"),
      QStringLiteral("PRAGMA writable_schema=OFF")},
     {QStringLiteral("INSERT INTO texty (id, text) VALUES (990003, 'nad hranicí')"),
      QStringLiteral("SELECT count(*) FROM texty WHERE id = 990003")},
     "1"},
    {"cascading_reference",
     {QStringLiteral("PRAGMA writable_schema=ON"),
      QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, 'banka         TEXT', "
                     "'banka         TEXT REFERENCES revize_archiv (id) ON DELETE CASCADE') WHERE type = 'table' AND name = 'provozovatel'"),
      QStringLiteral("PRAGMA writable_schema=OFF"), QStringLiteral("UPDATE provozovatel SET banka = 50 WHERE id = 40")},
     {QStringLiteral("DELETE FROM revize_archiv WHERE id = 50"), QStringLiteral("SELECT count(*) FROM provozovatel WHERE id = 40")},
     "1"},
    {"generated_column",
     {QStringLiteral("ALTER TABLE texty ADD COLUMN dvakrat INTEGER GENERATED ALWAYS AS (id * 2) VIRTUAL")},
     {QStringLiteral("SELECT count(*) FROM pragma_table_xinfo('texty') WHERE name = 'dvakrat'")},
     "0"},
    {"trigger_emptying_the_archive",
     {QStringLiteral("CREATE TRIGGER smaz_archiv AFTER INSERT ON provozovatel BEGIN DELETE FROM revize_archiv; END")},
     {kNewOperator, kArchiveCount},
     "2"},
    {"extra_index_and_view",
     {QStringLiteral("CREATE INDEX texty_navic ON texty (text)"), QStringLiteral("CREATE VIEW pohled_navic AS SELECT id FROM texty")},
     {QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('texty_navic', 'pohled_navic')")},
     "0"},
};

class CraftedBackup : public SqliteRestore, public ::testing::WithParamInterface<CraftedCase> {};

TEST_P(CraftedBackup, OnlyItsRowsComeIntoTheLiveFile)
{
    REVIZE_OPEN_TEST_DATABASE(fresh, schema::Engine::SQLite, true);
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    ASSERT_NO_FATAL_FAILURE(writeGenuineBackup(GetParam().craft));

    const QString failure = restoreFailure(targetOf(live), backups_.path());
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    EXPECT_EQ(schemaRows(live.db()), schemaRows(fresh.db()));
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT text FROM texty WHERE id = %1").arg(kTextId)).toString(), kText);
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM revize_archiv ORDER BY id)")).toString(),
              QStringLiteral("50,51"));
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT nazev FROM provozovatel WHERE id = 40")).toString(),
              QStringLiteral("Provozovatel ze zálohy"));
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'revize_archiv'")).toInt(),
              kArchiveSequence);
    QString probed;
    for (const QString& statement : GetParam().probe)
        probed = scalarOf(live.db(), statement).toString();
    EXPECT_EQ(probed, QString::fromUtf8(GetParam().harmless));
}

INSTANTIATE_TEST_SUITE_P(Objects, CraftedBackup, ::testing::ValuesIn(kCraftedCases),
                         [](const ::testing::TestParamInfo<CraftedCase>& info) { return std::string(info.param.name); });

// Photo files are named by row id: a new row never takes an id that the backup or the data
// before the restore had given out.
TEST_F(SqliteRestore, IdsAndSequencesDoNotStepBack)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    ASSERT_NO_FATAL_FAILURE(writeGenuineBackup());
    run(live.db(), QStringLiteral("INSERT INTO revize_archiv (id) VALUES (%1)").arg(kArchiveSequence + 100));
    run(live.db(), QStringLiteral("DELETE FROM revize_archiv"));

    const QString failure = restoreFailure(targetOf(live), backups_.path());
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'revize_archiv'")).toInt(),
              kArchiveSequence + 100);
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'provozovatel'")).toInt(), 40);
    run(live.db(), QStringLiteral("INSERT INTO revize_archiv (druhrevize) VALUES ('C')"));
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT max(id) FROM revize_archiv")).toInt(), kArchiveSequence + 101);
}

// A counter kept in two rows counts as its highest row, in the backup and in the live file alike,
// whatever the second row holds or however it writes the table's name: the next operator is 61.
struct TwoCounterRowsCase {
    const char* name;
    bool inBackup;
    const char* rows;   // the values of the two rows of sqlite_sequence
};
void PrintTo(const TwoCounterRowsCase& c, std::ostream* os) { *os << c.name; }

const TwoCounterRowsCase kTwoCounterRows[] = {
    // SQLite sorts the text above every number.
    {"text_in_the_backup", true, "('provozovatel', 60), ('provozovatel', '3')"},
    {"text_in_the_live_file", false, "('provozovatel', 60), ('provozovatel', '3')"},
    {"name_in_capitals_in_the_backup", true, "('PROVOZOVATEL', 60), ('provozovatel', 3)"},
    {"name_in_capitals_in_the_live_file", false, "('PROVOZOVATEL', 60), ('provozovatel', 3)"},
    // The lower row first: the first row read alone counts 3.
    {"lower_first_in_the_backup", true, "('provozovatel', 3), ('provozovatel', 60)"},
    {"lower_first_in_the_live_file", false, "('provozovatel', 3), ('provozovatel', 60)"},
};

class TwoCounterRows : public SqliteRestore, public ::testing::WithParamInterface<TwoCounterRowsCase> {};

TEST_P(TwoCounterRows, CountAsTheirHighest)
{
    const TwoCounterRowsCase& c = GetParam();
    const QStringList twoRows{QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'provozovatel'"),
                              QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES %1").arg(QLatin1String(c.rows))};
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    ASSERT_NO_FATAL_FAILURE(writeGenuineBackup(c.inBackup ? twoRows : QStringList()));
    if (!c.inBackup)
        for (const QString& statement : twoRows)
            run(live.db(), statement);

    const QString failure = restoreFailure(targetOf(live), backups_.path());
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    run(live.db(), kNewOperator);
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT max(id) FROM provozovatel")).toInt(), 61);
}

INSTANTIATE_TEST_SUITE_P(Files, TwoCounterRows, ::testing::ValuesIn(kTwoCounterRows),
                         [](const ::testing::TestParamInfo<TwoCounterRowsCase>& info) { return std::string(info.param.name); });

// A table of ours that the file gives as something else than a plain table refuses the file.
struct ImpostorCase {
    const char* name;
    QStringList craft;
};
void PrintTo(const ImpostorCase& c, std::ostream* os) { *os << c.name; }

const ImpostorCase kImpostors[] = {
    {"view", {QStringLiteral("ALTER TABLE texty RENAME TO texty_stare"), QStringLiteral("CREATE VIEW texty AS SELECT * FROM texty_stare")}},
    {"virtual_table", {QStringLiteral("DROP TABLE texty"), QStringLiteral("CREATE VIRTUAL TABLE texty USING fts4(id, text)")}},
};

class ImpostorTable : public SqliteRestore, public ::testing::WithParamInterface<ImpostorCase> {};

TEST_P(ImpostorTable, RefusesTheFileAndTheDataStay)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    ASSERT_NO_FATAL_FAILURE(writeGenuineBackup(GetParam().craft));
    run(live.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (7770001, 'živá data')"));

    const QString failure = restoreFailure(targetOf(live), backups_.path());
    EXPECT_EQ(failure, QStringLiteral("Soubor %1 není záloha databáze programu Revize, chybí: texty").arg(backupFile()));
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT text FROM texty WHERE id = 7770001")).toString(), QStringLiteral("živá data"));
    EXPECT_TRUE(scalarOf(live.db(), QStringLiteral("SELECT text FROM texty WHERE id = %1").arg(kTextId)).isNull());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImpostorTable, ::testing::ValuesIn(kImpostors),
                         [](const ::testing::TestParamInfo<ImpostorCase>& info) { return std::string(info.param.name); });

// A backup file as that version wrote it, with rows.
void writeBackupOfVersion(const QString& file, int version, const QStringList& rows)
{
    const QString name = QStringLiteral("old_backup");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(db.transaction());
        ASSERT_NO_THROW(schema::createSchemaOfVersion(db, version));
        for (const QString& row : rows)
            run(db, row);
        ASSERT_TRUE(db.commit());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Backups that earlier versions wrote restore with every row and end at the current version.
class OlderVersionBackup : public SqliteRestore, public ::testing::WithParamInterface<int> {};

TEST_P(OlderVersionBackup, RestoresWithItsRowsAtTheCurrentVersion)
{
    const int version = GetParam();
    // The first version let the company record take any id.
    const QString firma = version == 1 ? QStringLiteral("(7, 'Firma sedm'), (9, 'Firma devět')") : QStringLiteral("(1, 'Firma sedm')");
    ASSERT_NO_FATAL_FAILURE(writeBackupOfVersion(backupFile(), version,
                                                 {QStringLiteral("INSERT INTO firma (id, nazev) VALUES ") + firma,
                                                  QStringLiteral("INSERT INTO provozovatel (id, nazev) VALUES (40, 'Provozovatel')"),
                                                  QStringLiteral("INSERT INTO revize_archiv (id, druhrevize) VALUES (50, 'A')"),
                                                  QStringLiteral("INSERT INTO revizeneprovedene (id, druh) VALUES (70000, 'Provozní revize')"),
                                                  QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, '%2')").arg(kTextId).arg(kText)}));
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);

    const QString failure = restoreFailure(targetOf(live), backups_.path());
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(schema::storedSchemaVersion(live.db()), schema::schemaVersion());
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'revizeneprovedene_vypocet'")).toInt(), 1);
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT id || ' ' || nazev FROM firma")).toString(), QStringLiteral("1 Firma sedm"));
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT count(*) FROM firma")).toInt(), 1);
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT nazev FROM provozovatel WHERE id = 40")).toString(), QStringLiteral("Provozovatel"));
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT druhrevize FROM revize_archiv WHERE id = 50")).toString(), QStringLiteral("A"));
    // The due list of a version before its stored choices is emptied, a later one's is kept.
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT group_concat(id || ' ' || druh) FROM revizeneprovedene")).toString(),
              version < 4 ? QString() : QStringLiteral("70000 Provozní revize"));
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT text FROM texty WHERE id = %1").arg(kTextId)).toString(), kText);
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT count(*) FROM texty")).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Versions, OlderVersionBackup, ::testing::Values(1, 3, 6),
                         [](const ::testing::TestParamInfo<int>& info) { return "version_" + std::to_string(info.param); });

// Version 6 left the due list's counter at the last id when it ran out; the upgrade drops that
// counter. The backup was refused as damaged for it.
TEST_F(SqliteRestore, Version6DueListOutOfIdsRestores)
{
    ASSERT_NO_FATAL_FAILURE(writeBackupOfVersion(
        backupFile(), 6,
        {QStringLiteral("INSERT INTO provozovatel (id, nazev) VALUES (40, 'Provozovatel')"),
         QStringLiteral("INSERT INTO revizeneprovedene (id, druh) VALUES (%1, 'Provozní revize')").arg(schema::kLastProgramId),
         QStringLiteral("UPDATE sqlite_sequence SET seq = %1 WHERE name = 'revizeneprovedene'").arg(schema::kLastProgramId)}));
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);

    const QString failure = restoreFailure(targetOf(live), backups_.path());
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(schema::storedSchemaVersion(live.db()), schema::schemaVersion());
    // The list keeps no counter: its rebuild numbers the rows from 1 again.
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT count(*) FROM sqlite_sequence WHERE name = 'revizeneprovedene'")).toInt(), 0);
    run(live.db(), QStringLiteral("DELETE FROM revizeneprovedene"));
    EXPECT_EQ(insertTestRow(live.db(), QStringLiteral("revizeneprovedene"), {{QStringLiteral("druh"), QStringLiteral("Vnitřní revize")}}), 1);
    EXPECT_EQ(insertTestRow(live.db(), QStringLiteral("provozovatel"), {{QStringLiteral("nazev"), QStringLiteral("Další")}}), 41);
}


// Another connection on the live file while a restore starts: the restore is refused and
// leaves no file behind; once it is gone, the same restore goes ahead.
enum class Holder { IdleOtherProgram, RestoreInOtherProgram, OtherConnectionOfThisProgram };
struct HolderCase {
    const char* name;
    Holder holder;
};
void PrintTo(const HolderCase& c, std::ostream* os) { *os << c.name; }

// Another program that keeps the file open (its locks too) until its input ends.
class OtherProgram {
public:
    OtherProgram(const QString& file, const QStringList& statements)
    {
        process_.start(QStringLiteral(REVIZE_SQLITE_PEER), QStringList{QStringLiteral("--hold"), file} + statements);
        QByteArray said;
        while (!said.endsWith("ready\n") && process_.waitForReadyRead(60000))
            said += process_.readAllStandardOutput();
        ready_ = said.endsWith("ready\n");
    }
    ~OtherProgram() { end(); }
    bool ready() const { return ready_; }
    void end()
    {
        process_.closeWriteChannel();
        process_.waitForFinished(60000);
    }

private:
    QProcess process_;
    bool ready_ = false;
};

class FileHeldElsewhere : public SqliteRestore, public ::testing::WithParamInterface<HolderCase> {};

TEST_P(FileHeldElsewhere, RestoreIsRefused)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    ASSERT_NO_FATAL_FAILURE(writeGenuineBackup());
    run(live.db(), QStringLiteral("DELETE FROM texty WHERE id = %1").arg(kTextId));
    const QDir folder = QFileInfo(live.sqliteFile()).absoluteDir();
    const auto leftBehind = [&folder] {
        return folder.entryList({QStringLiteral("*pred_obnovou*"), QStringLiteral(".*.tmp*")}, QDir::Files | QDir::Hidden);
    };
    QSqlDatabase own = live.db();

    std::optional<OtherProgram> other;
    QSqlDatabase another;
    switch (GetParam().holder) {
    case Holder::IdleOtherProgram:
        other.emplace(live.sqliteFile(), QStringList{QStringLiteral("SELECT count(*) FROM texty")});
        break;
    case Holder::RestoreInOtherProgram:   // what a restore holds while it writes
        own.close();
        other.emplace(live.sqliteFile(), QStringList{QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"),
                                                     QStringLiteral("BEGIN EXCLUSIVE"), QStringLiteral("COMMIT")});
        break;
    case Holder::OtherConnectionOfThisProgram:
        another = live.openAnotherConnection();
        ASSERT_EQ(scalarOf(another, QStringLiteral("SELECT count(*) FROM texty WHERE id = %1").arg(kTextId)).toInt(), 0);
        break;
    }
    if (other) {
        ASSERT_TRUE(other->ready());
    }

    EXPECT_EQ(restoreFailure(targetOf(live), backups_.path()),
              QStringLiteral("Databázi právě používají jiní uživatelé. Obnovu lze provést, až budou všechny ostatní "
                             "programy Revize ukončeny."));
    if (other)
        other->end();
    if (!own.isOpen()) {
        ASSERT_TRUE(own.open());
    }
    EXPECT_TRUE(leftBehind().isEmpty()) << leftBehind().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(scalarOf(live.db(), QStringLiteral("SELECT text FROM texty WHERE id = %1").arg(kTextId)).isNull());

    if (another.isValid())
        another.close();
    const QString failure = restoreFailure(targetOf(live), backups_.path());
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT text FROM texty WHERE id = %1").arg(kTextId)).toString(), kText);
}

INSTANTIATE_TEST_SUITE_P(Holders, FileHeldElsewhere,
                         ::testing::Values(HolderCase{"idle_other_program", Holder::IdleOtherProgram},
                                           HolderCase{"restore_in_other_program", Holder::RestoreInOtherProgram},
                                           HolderCase{"other_connection_of_this_program", Holder::OtherConnectionOfThisProgram}),
                         [](const ::testing::TestParamInfo<HolderCase>& info) { return std::string(info.param.name); });

bool integrityOk(const QString& file)
{
    bool ok = false;
    const QString name = QStringLiteral("integrity_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ok = db.open() && scalarOf(db, QStringLiteral("PRAGMA integrity_check")).toString() == QLatin1String("ok");
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QFileInfoList scratchFiles(const QDir& folder, const QString& stem)
{
    return folder.entryInfoList({QStringLiteral(".%1.*.tmp").arg(stem)}, QDir::Files | QDir::Hidden);
}

// A restore killed while it writes the safety copy: nothing stands under the copy's name but a
// whole copy, and the next start removes the scratch file it left, however young.
TEST_F(SqliteRestore, KilledDuringTheSafetyCopy)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    ASSERT_NO_FATAL_FAILURE(writeGenuineBackup());
    // Some 4 MB, so that the copy is killed half-way.
    run(live.db(), QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 4000) "
                                  "INSERT INTO texty (id, text) SELECT 3000000 + x, hex(randomblob(500)) FROM n"));
    live.closeConnections();
    const QDir folder = QFileInfo(live.sqliteFile()).absoluteDir();
    const backup::Target target = withoutOwnConnection(targetOf(live));
    const QByteArray scratchName = QByteArray("/.") + backup::kSafetyCopyStem + '.';

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        killwhilewriting::arm(scratchName.constData(), 1024 * 1024);
        try {
            backup::restoreDatabase(target, backups_.path());
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the safety copy never reached its first megabyte";

    for (const QFileInfo& copy : folder.entryInfoList({QStringLiteral("*.pred_obnovou_*")}, QDir::Files)) {
        EXPECT_GT(copy.size(), 0) << copy.fileName().toStdString();
        EXPECT_TRUE(integrityOk(copy.absoluteFilePath())) << copy.fileName().toStdString();
    }
    EXPECT_FALSE(scratchFiles(folder, QLatin1String(backup::kSafetyCopyStem)).isEmpty());
    backup::removeAbandonedScratchFiles({folder.absolutePath()});
    EXPECT_TRUE(folder.entryList({QStringLiteral(".*.tmp*")}, QDir::Files | QDir::Hidden).isEmpty())
        << folder.entryList({QStringLiteral(".*.tmp*")}, QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(integrityOk(live.sqliteFile()));
}

// At start-up our scratch files go whatever their age; one that a writer holds, and files of other
// names, stay. A ".new" that a writer killed before it locked it leaves goes too.
TEST_F(SqliteRestore, AbandonedScratchFilesGoWhateverTheirAge)
{
    struct LeftFile {
        const char* stem;
        const char* suffix;
        bool held;
        bool stays;
    };
    const LeftFile files[] = {
        {"revize.dat", "tmp", false, false}, {"pred_obnovou", "tmp", true, true}, {"obnova", "tmp", false, false},
        {"cizi", "tmp", false, true},        {"revize.dat", "new", false, false}, {"pred_obnovou", "new", false, false},
        {"obnova", "new", true, true},       {"cizi", "new", false, true},
    };
    const QDir folder(backups_.path());
    QStringList paths;
    QList<int> held;
    for (const LeftFile& left : files) {
        const QString path = folder.filePath(QStringLiteral(".%1.%2.%3").arg(QLatin1String(left.stem),
                                                                              QUuid::createUuid().toString(QUuid::Id128),
                                                                              QLatin1String(left.suffix)));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        paths << path;
        if (left.held) {
            held << ::open(QFile::encodeName(path).constData(), O_RDONLY);
            ASSERT_EQ(::flock(held.last(), LOCK_EX), 0);
        }
    }
    backup::removeAbandonedScratchFiles({folder.absolutePath()});
    for (const int fd : held)
        ::close(fd);
    for (qsizetype i = 0; i < paths.size(); ++i)
        EXPECT_EQ(QFileInfo::exists(paths.at(i)), files[i].stays) << QFileInfo(paths.at(i)).fileName().toStdString();
}


// Texts of the backup in the first piece a restore reads of the file (the company) and past it,
// and the other backup's in their places.
const QString kFirmText = QStringLiteral("firma ze zálohy");
const QString kArchiveText = QStringLiteral("nádoba ze zálohy");
const QStringList kOtherTexts{QStringLiteral("ŘÁDEK ZE ZÁLOHY"), QStringLiteral("FIRMA ZE ZÁLOHY"),
                              QStringLiteral("NÁDOBA ZE ZÁLOHY")};

// Another backup of the same shape and size with other texts in place of the backup's, and
// the next change counter, as another backup written later has.
QByteArray sameShapeWithOtherText(const QString& file)
{
    QFile f(file);
    QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (bytes.size() < 100)
        return bytes;
    const quint32 counter = qFromBigEndian<quint32>(bytes.constData() + 24) + 1;
    for (const int at : {24, 92})   // the change counter and the version it is valid for
        qToBigEndian(counter, bytes.data() + at);
    const QStringList texts{kText, kFirmText, kArchiveText};
    for (qsizetype i = 0; i < texts.size(); ++i)
        bytes.replace(texts.at(i).toUtf8(), kOtherTexts.at(i).toUtf8());
    return bytes;
}

// Puts file in rollback-journal mode, as the program writes its backups: a connection on it then
// reads what is written over it, where one in write-ahead logging keeps the pages it read.
void useRollbackJournal(const QString& file)
{
    const QString name = QStringLiteral("journal_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        EXPECT_EQ(scalarOf(db, QStringLiteral("PRAGMA journal_mode=DELETE")).toString(), QStringLiteral("delete"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The scratch files of a restore beside the live file (the backup's copy and the restored
// database) that hold a text of the other backup.
QStringList scratchFilesWithOtherTexts(const QDir& folder)
{
    QStringList holding;
    for (const QFileInfo& scratch : scratchFiles(folder, QStringLiteral("obnova"))) {
        QFile f(scratch.absoluteFilePath());
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        if (std::any_of(kOtherTexts.cbegin(), kOtherTexts.cend(), [&](const QString& text) { return bytes.contains(text.toUtf8()); }))
            holding << scratch.fileName();
    }
    return holding;
}

// What a round writes over the backup in place: the other backup, its part past the first piece
// the restore reads, or the backup's own bytes again.
enum class Bytes { Other, OtherPastTheFirstPiece, Backup };
struct WriteOver {
    backup::BackupReadStep step;
    Bytes bytes;
};

struct WrittenOverCase {
    const char* name;
    QList<WriteOver> writes;
    bool copiedWhole;   // nothing is written before the copy is whole: only its rows may be loaded
};
void PrintTo(const WrittenOverCase& c, std::ostream* os) { *os << c.name; }

const WrittenOverCase kWrittenOverCases[] = {
    {"during_the_first_read", {{backup::BackupReadStep::FirstPartRead, Bytes::Other}}, false},
    {"between_the_check_and_the_load", {{backup::BackupReadStep::Checked, Bytes::Other}}, true},
    // The copy holds the backup's first piece and the other's rest, and the file reads so again.
    {"past_the_first_piece_during_the_first_read", {{backup::BackupReadStep::FirstPartRead, Bytes::OtherPastTheFirstPiece}}, false},
    // The file reads again as it was copied; a load of the file instead of the copy takes the other's rows.
    {"written_back_before_the_second_read",
     {{backup::BackupReadStep::Checked, Bytes::Other}, {backup::BackupReadStep::Loaded, Bytes::Backup}},
     true},
};

class BackupWrittenOver : public SqliteRestore, public ::testing::WithParamInterface<WrittenOverCase> {
protected:
    void TearDown() override { backup::setBackupReadHook({}); }
};

// A backup written over in place while a restore reads it is refused as changed, even where the
// file reads again as it was copied; no row of the other backup is loaded and the data stay.
TEST_P(BackupWrittenOver, RestoreIsRefusedAndTheDataStay)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    ASSERT_NO_FATAL_FAILURE(writeGenuineBackup({QStringLiteral("UPDATE firma SET nazev = '%1'").arg(kFirmText),
                                                QStringLiteral("UPDATE revize_archiv SET lblnazevtns = '%1' WHERE id = 50").arg(kArchiveText)}));
    ASSERT_NO_FATAL_FAILURE(useRollbackJournal(backupFile()));
    QFile backupBytes(backupFile());
    ASSERT_TRUE(backupBytes.open(QIODevice::ReadOnly));
    const QByteArray original = backupBytes.readAll();
    ASSERT_TRUE(backdate(backupFile()));
    const QByteArray other = sameShapeWithOtherText(backupFile());
    ASSERT_EQ(other.size(), original.size());
    for (const QString& text : {kText, kFirmText, kArchiveText})
        ASSERT_FALSE(other.contains(text.toUtf8()));
    // The backup differs from the other in its first piece and past it.
    ASSERT_NE(original.left(backup::kBackupReadPieceBytes), other.left(backup::kBackupReadPieceBytes));
    ASSERT_NE(original.mid(backup::kBackupReadPieceBytes), other.mid(backup::kBackupReadPieceBytes));
    const QMap<Bytes, QByteArray> bytes{
        {Bytes::Other, other},
        {Bytes::OtherPastTheFirstPiece, original.left(backup::kBackupReadPieceBytes) + other.mid(backup::kBackupReadPieceBytes)},
        {Bytes::Backup, original}};
    run(live.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, 'živá')").arg(kTextId + 1));
    const QDir folder = QFileInfo(live.sqliteFile()).absoluteDir();
    qsizetype written = 0;
    std::optional<QStringList> loadedOther;
    backup::setBackupReadHook([&](backup::BackupReadStep step) {
        if (step == backup::BackupReadStep::Loaded)
            loadedOther = scratchFilesWithOtherTexts(folder);
        for (const WriteOver& write : GetParam().writes)
            if (write.step == step && writeInPlace(backupFile(), bytes.value(write.bytes)))
                ++written;
    });

    const QString failure = restoreFailure(targetOf(live), backups_.path());
    EXPECT_EQ(written, GetParam().writes.size());
    EXPECT_EQ(failure, QStringLiteral("Záloha %1 se od kontroly změnila.").arg(backupFile()))
        << "texts of the backups restored: "
        << scalarOf(live.db(), QStringLiteral("SELECT group_concat(text) FROM texty WHERE id = %1").arg(kTextId)).toString().toStdString()
        << ", " << scalarOf(live.db(), QStringLiteral("SELECT nazev FROM firma")).toString().toStdString() << ", "
        << scalarOf(live.db(), QStringLiteral("SELECT group_concat(lblnazevtns) FROM revize_archiv")).toString().toStdString();
    if (GetParam().copiedWhole) {
        ASSERT_TRUE(loadedOther.has_value());
        EXPECT_TRUE(loadedOther->isEmpty()) << "the other backup's texts loaded into " << loadedOther->join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT count(*) FROM texty WHERE id IN (%1, %2)").arg(kTextId).arg(kTextId + 1)).toInt(), 1);
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT text FROM texty WHERE id = %1").arg(kTextId + 1)).toString(), QStringLiteral("živá"));
    EXPECT_TRUE(folder.entryList({QStringLiteral("*.pred_obnovou_*")}, QDir::Files).isEmpty());
    EXPECT_TRUE(folder.entryList({QStringLiteral(".*.tmp*")}, QDir::Files | QDir::Hidden).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Moments, BackupWrittenOver, ::testing::ValuesIn(kWrittenOverCases),
                         [](const ::testing::TestParamInfo<WrittenOverCase>& info) { return std::string(info.param.name); });

// The load of a backup has a deadline: a file that takes longer is refused and the data stay.
TEST_F(SqliteRestore, ABackupThatTakesTooLongIsRefused)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    ASSERT_NO_FATAL_FAILURE(writeGenuineBackup({QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 20000) "
        "INSERT INTO texty (id, text) SELECT 3000000 + x, hex(randomblob(100)) FROM n")}));
    const backup::BackupReadLimits limits = backup::backupReadLimits();
    backup::BackupReadLimits none = limits;
    none.loadMs = 0;
    none.loadMsPerMegabyte = 0;
    backup::setBackupReadLimits(none);
    const QString failure = restoreFailure(targetOf(live), backups_.path());
    backup::setBackupReadLimits(limits);
    EXPECT_EQ(failure, QStringLiteral("Čtení zálohy %1 trvalo příliš dlouho, obnovu nelze provést.").arg(backupFile()));
    EXPECT_TRUE(scalarOf(live.db(), QStringLiteral("SELECT text FROM texty WHERE id = %1").arg(kTextId)).isNull());
}

// The load's time grows with the file: with no time of its own, the time by its size lets a
// backup of megabytes through. Without the part by size, a large backup is refused on a slow machine.
TEST_F(SqliteRestore, TheTimeByTheFilesSizeLetsALargeBackupThrough)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    ASSERT_NO_FATAL_FAILURE(writeGenuineBackup({QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 20000) "
        "INSERT INTO texty (id, text) SELECT 3000000 + x, hex(randomblob(100)) FROM n")}));
    ASSERT_GT(QFileInfo(backupFile()).size(), 2 * 1024 * 1024);
    const backup::BackupReadLimits limits = backup::backupReadLimits();
    backup::BackupReadLimits bySizeAlone = limits;
    bySizeAlone.loadMs = 0;
    bySizeAlone.loadMsPerMegabyte = 60 * 60 * 1000;
    backup::setBackupReadLimits(bySizeAlone);
    const QString failure = restoreFailure(targetOf(live), backups_.path());
    backup::setBackupReadLimits(limits);
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT text FROM texty WHERE id = %1").arg(kTextId)).toString(), kText);
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT count(*) FROM texty WHERE id > 3000000")).toInt(), 20000);
}

}  // namespace

// What a refused restore or backup leaves in its folders: a backup whose rows break a rule of the
// schema leaves no file however often it is tried, and a live database whose backup could not be
// restored is refused before anything is copied, naming the live database.
#include "LeftScratchFiles.h"
#include "LiveRows.h"
#include "RestoreOutcome.h"
#include "backup/BackupEngine.h"
#include "platform/RuntimeError.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {


// Every file in folder, hidden ones too.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The statements that let a table of strediska refer to an operator nobody has.
QStringList withoutReferences(schema::Engine engine)
{
    if (engine == schema::Engine::SQLite)
        return {QStringLiteral("PRAGMA foreign_keys=OFF")};
    return {QStringLiteral("DO $$DECLARE c record; BEGIN FOR c IN SELECT conname FROM pg_constraint "
                           "WHERE conrelid = 'strediska'::regclass AND contype = 'f' LOOP "
                           "EXECUTE format('ALTER TABLE strediska DROP CONSTRAINT %I', c.conname); END LOOP; END$$")};
}

// ---- retries of a backup that breaks a rule

struct RuleCase {
    const char* name;
    schema::Engine engine;
    QStringList craft;   // run on the backup's database before the program backs it up
    const char* reason;  // after "Záloha <file> je poškozená: "
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

const QString kOrphan = QStringLiteral("INSERT INTO strediska (id, id_provozovatele, nazev) VALUES (7, 999, 'Sirotek')");
const char kOrphanReason[] = "řádky tabulky strediska odkazují na chybějící záznamy ve sloupci id_provozovatele";
const char kTwoNames[] = "tabulka revize_druh obsahuje více záznamů se stejnou hodnotou ve sloupci nazev";

std::vector<RuleCase> ruleCases()
{
    const QString twoOfAName = QStringLiteral("INSERT INTO revize_druh (id_revize_druh, nazev) VALUES (99, 'Provozní revize')");
    return {
        {"embedded_orphan", schema::Engine::SQLite, withoutReferences(schema::Engine::SQLite) << kOrphan, kOrphanReason},
        {"embedded_duplicate", schema::Engine::SQLite,
         {QStringLiteral("PRAGMA writable_schema=ON"),
          QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, 'NOT NULL UNIQUE', 'NOT NULL') WHERE name = 'revize_druh'"),
          QStringLiteral("DELETE FROM sqlite_master WHERE name = 'sqlite_autoindex_revize_druh_1'"),
          QStringLiteral("PRAGMA writable_schema=RESET"), QStringLiteral("VACUUM"), twoOfAName},
         kTwoNames},
        {"server_orphan", schema::Engine::PostgreSQL, withoutReferences(schema::Engine::PostgreSQL) << kOrphan, kOrphanReason},
        {"server_duplicate", schema::Engine::PostgreSQL,
         {QStringLiteral("ALTER TABLE revize_druh DROP CONSTRAINT revize_druh_nazev_key"), twoOfAName},
         kTwoNames},
        {"server_null", schema::Engine::PostgreSQL,
         {QStringLiteral("ALTER TABLE revize_druh ALTER COLUMN nazev DROP NOT NULL"),
          QStringLiteral("INSERT INTO revize_druh (id_revize_druh, nazev) VALUES (99, NULL)")},
         "tabulka revize_druh obsahuje záznam bez hodnoty ve sloupci nazev (záznam s id_revize_druh 99)"},
        {"server_check", schema::Engine::PostgreSQL,
         {QStringLiteral("ALTER TABLE testy_okruhy DROP CONSTRAINT testy_okruhy_id_check"),
          QStringLiteral("INSERT INTO testy_okruhy (id, popis) VALUES (21, 'Okruh navíc')")},
         nullptr},
    };
}

class RefusedRetries : public ::testing::TestWithParam<RuleCase> {
protected:
    TempFolder backups_;
};

// Each try of a backup that the server refuses only as it loads the rows left a whole safety copy
// of the same data: the backup folder filled with them, one more for every retry.
TEST_P(RefusedRetries, LeaveNoNewFileAndTheDataAsTheyWere)
{
    const RuleCase& c = GetParam();
    REVIZE_OPEN_TEST_DATABASE(live, c.engine, true);
    ASSERT_NO_FATAL_FAILURE(run(live.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, '%2')").arg(kLiveId).arg(kLiveText)));
    {
        REVIZE_OPEN_TEST_DATABASE(source, c.engine, true);
        ASSERT_NO_FATAL_FAILURE(run(source.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, 'ze zálohy')").arg(kBackupId)));
        for (const QString& statement : c.craft)
            ASSERT_NO_FATAL_FAILURE(run(source.db(), statement));
        try {
            backup::backupDatabase(targetOf(source), backups_.path());
        } catch (const RuntimeError& e) {
            FAIL() << e.description().toStdString();
        }
    }
    const QString dataFolder = c.engine == schema::Engine::SQLite ? QFileInfo(live.sqliteFile()).absolutePath() : QString();
    const QStringList backupFolderBefore = filesIn(backups_.path());
    const QStringList dataFolderBefore = dataFolder.isEmpty() ? QStringList() : filesIn(dataFolder);

    const QString prefix = QStringLiteral("Záloha %1 je poškozená: ").arg(backup::backupFilePath(backups_.path()));
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const QString failure = restoreFailure(targetOf(live), backups_.path());
        EXPECT_TRUE(c.reason ? failure.startsWith(prefix + QString::fromUtf8(c.reason)) : failure.startsWith(prefix))
            << attempt << ": " << failure.toStdString();
    }

    EXPECT_EQ(filesIn(backups_.path()), backupFolderBefore);
    if (!dataFolder.isEmpty()) {
        EXPECT_EQ(filesIn(dataFolder), dataFolderBefore);
    }
    EXPECT_EQ(textOf(live.db(), kLiveId), kLiveText);
    EXPECT_TRUE(textOf(live.db(), kBackupId).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rules, RefusedRetries, ::testing::ValuesIn(ruleCases()),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// ---- a live database whose backup could not be restored

struct LiveCase {
    const char* name;
    schema::Engine engine;
    QStringList statements;   // run on the live database
    bool damage;              // the first table's root page overwritten, on the embedded file
    const char* refusal;      // after the live database's name
};
void PrintTo(const LiveCase& c, std::ostream* os) { *os << c.name; }

const char kUserTable[] = " neodpovídá programu Revize, její zálohu by nešlo obnovit, navíc: poznamky_uzivatele";
const char kUserColumn[] = " neodpovídá programu Revize, její zálohu by nešlo obnovit, navíc: revize.poznamka";
const QString kAddUserTable = QStringLiteral("CREATE TABLE poznamky_uzivatele (id INTEGER, text TEXT)");
const QString kAddUserColumn = QStringLiteral("ALTER TABLE revize ADD COLUMN poznamka TEXT");

const LiveCase kLiveCases[] = {
    {"embedded_user_table", schema::Engine::SQLite, {kAddUserTable}, false, kUserTable},
    {"embedded_user_column", schema::Engine::SQLite, {kAddUserColumn}, false, kUserColumn},
    {"embedded_damaged_file", schema::Engine::SQLite, {}, true, " je poškozená: "},
    // An index whose definition no longer matches its entries.
    {"embedded_damaged_index", schema::Engine::SQLite,
     {QStringLiteral("CREATE INDEX texty_podle_textu ON texty (text)"), QStringLiteral("PRAGMA writable_schema=ON"),
      QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX texty_podle_textu ON texty (id)' "
                     "WHERE name = 'texty_podle_textu'"),
      QStringLiteral("PRAGMA writable_schema=RESET")},
     false, " je poškozená: "},
    {"server_user_table", schema::Engine::PostgreSQL, {kAddUserTable}, false, kUserTable},
    {"server_user_column", schema::Engine::PostgreSQL, {kAddUserColumn}, false, kUserColumn},
};

class UnrestorableLive : public ::testing::TestWithParam<LiveCase> {
protected:
    TempFolder backups_;
};

// Refused only by the check of the copy, the backup named its hidden scratch file as "no backup of
// the program" or as a damaged backup, and the user was left to guess what was wrong with the data.
TEST_P(UnrestorableLive, IsRefusedBeforeTheCopyNamingTheLiveDatabase)
{
    const LiveCase& c = GetParam();
    REVIZE_OPEN_TEST_DATABASE(live, c.engine, true);
    ASSERT_NO_FATAL_FAILURE(run(live.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, '%2')").arg(kLiveId).arg(kLiveText)));
    try {
        backup::backupDatabase(targetOf(live), backups_.path());
    } catch (const RuntimeError& e) {
        FAIL() << e.description().toStdString();
    }
    const QByteArray previous = bytesOf(backup::backupFilePath(backups_.path()));
    for (const QString& statement : c.statements)
        ASSERT_NO_FATAL_FAILURE(run(live.db(), statement));
    if (c.damage) {
        ASSERT_NO_FATAL_FAILURE(run(live.db(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        QFile file(live.sqliteFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray header = file.read(18);
        const int pageSize = (uchar(header.at(16)) << 8) | uchar(header.at(17));
        ASSERT_TRUE(file.seek(pageSize));
        ASSERT_EQ(file.write(QByteArray(16, '\xff')), 16);
    }

    QString failure;
    try {
        backup::backupDatabase(targetOf(live), backups_.path());
    } catch (const RuntimeError& e) {
        failure = e.description();
    }

    const QString named = c.engine == schema::Engine::SQLite ? QStringLiteral("Databáze %1").arg(live.sqliteFile())
                                                             : QStringLiteral("Databáze %1").arg(live.databaseName());
    EXPECT_TRUE(failure.startsWith(named + QString::fromUtf8(c.refusal))) << failure.toStdString();
    EXPECT_FALSE(failure.contains(QStringLiteral(".tmp"))) << failure.toStdString();
    EXPECT_EQ(filesIn(backups_.path()), QStringList{QLatin1String(backup::kBackupFileName)});
    EXPECT_EQ(bytesOf(backup::backupFilePath(backups_.path())), previous);
    if (!c.damage) {
        EXPECT_EQ(textOf(live.db(), kLiveId), kLiveText);
    }
}

INSTANTIATE_TEST_SUITE_P(States, UnrestorableLive, ::testing::ValuesIn(kLiveCases),
                         [](const ::testing::TestParamInfo<LiveCase>& info) { return std::string(info.param.name); });

// ---- what a killed backup or restore left

class KilledWorkLeftovers : public ::testing::TestWithParam<schema::Engine> {};

// A server backup killed midway left a whole copy of the database in the temporary folder for
// good, an embedded one a copy beside the live file that only the next start of the main program
// removed: the next backup removes both, and the user's files beside them stay.
TEST_P(KilledWorkLeftovers, GoAtTheNextBackup)
{
    REVIZE_OPEN_TEST_DATABASE(live, GetParam(), true);
    const TempFolder backups;
    QStringList folders{QDir::tempPath(), backups.path()};
    if (GetParam() == schema::Engine::SQLite)
        folders << QFileInfo(live.sqliteFile()).absolutePath();
    const LeftScratchFiles left(folders);
    try {
        backup::backupDatabase(targetOf(live), backups.path());
    } catch (const RuntimeError& e) {
        FAIL() << e.description().toStdString();
    }
    EXPECT_EQ(left.oursLeft().join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(left.othersGone().join(QLatin1Char('\n')).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, KilledWorkLeftovers, ::testing::Values(schema::Engine::SQLite, schema::Engine::PostgreSQL),
                         [](const ::testing::TestParamInfo<schema::Engine>& info) {
                             return info.param == schema::Engine::SQLite ? "SQLite" : "PostgreSQL";
                         });

}  // namespace

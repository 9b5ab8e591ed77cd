// Texts from outside the program (a file's contents, a database, a server, a tool, Revize.ini, a
// path typed by the user) in the messages that carry them: however long the text, the message
// stays short enough for a message box on one screen.
#include "archive/ArchiveExport.h"
#include "archive/ArchiveWorkbook.h"
#include "backup/RestoreOutcome.h"
#include "backup/BackupEngine.h"
#include "backup/SqliteBackup.h"
#include "backup/restore/PostgresRestore.h"
#include "database/connection/Connection.h"
#include "database/engine/SqlFailure.h"
#include "database/procedures/NumberSeries.h"
#include "database/procedures/Registry.h"
#include "library/QuestionImport.h"
#include "platform/DateBox.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/report/DataReport.h"
#include "platform/RuntimeError.h"
#include "setup_tool/KalmisetModule.h"
#include "setup_tool/ServerDatabase.h"
#include "support/OneScreenMessage.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kQuestionFile = QStringLiteral("test_otazky.mdb");

// The description of the RuntimeError that call raises; empty when it raises none.
QString raisedText(const std::function<void()>& call)
{
    try {
        call();
    } catch (const RuntimeError& e) {
        return e.description();
    }
    return {};
}

// Runs the statements on a new SQLite file at path, each with the values bound in order.
void writeSqliteFile(const QString& path, const QList<QPair<QString, QVariantList>>& statements)
{
    const QString name = QStringLiteral("outside_text_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        for (const auto& [sql, values] : statements) {
            QSqlQuery q(db);
            ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
            for (const QVariant& v : values)
                q.addBindValue(v);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString questionColumns()
{
    QStringList flags;
    for (int c = 1; c <= 20; ++c)
        flags << QStringLiteral("o%1").arg(c);
    return QStringLiteral("otazka, odpoved1, odpoved2, odpoved3, spravna, okruh, obsluha, ") + flags.join(QStringLiteral(", "));
}

const QString kCircuits = QStringLiteral("CREATE TABLE testy_okruhy (id, popis, pro_revizaky, pro_obsluhy)");
const QString kOneCircuit = QStringLiteral("INSERT INTO testy_okruhy VALUES (1, 'Okruh', 1, 0)");

// The refusal of a question file made by the statements, as the import gives it.
void importRefusal(const QList<QPair<QString, QVariantList>>& statements, QString& message)
{
    REVIZE_OPEN_TEST_DATABASE(bank, schema::Engine::SQLite, true);
    TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(writeSqliteFile(folder.file(kQuestionFile), statements));
    message = raisedText([&] { library::importQuestionBank(bank.db(), folder.file(kQuestionFile)); });
}

// ---- the rows

// A backup whose index, named by 90,000 characters, lacks the entries of the table's rows.
void backupIntegrityCheck(QString& message)
{
    const QString index = QString(90000, u'i');
    REVIZE_OPEN_TEST_DATABASE(source, schema::Engine::SQLite, true);
    for (const QString& sql : {QStringLiteral("INSERT INTO texty (id, text) VALUES (990001, 'a')"),
                               QStringLiteral("CREATE INDEX \"%1\" ON texty (text)").arg(index),
                               QStringLiteral("PRAGMA writable_schema = ON"),
                               QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, '(text)', '(id)') WHERE type = 'index' "
                                              "AND tbl_name = 'texty' AND length(name) = 90000"),
                               QStringLiteral("PRAGMA writable_schema = RESET")}) {
        QSqlQuery q(source.db());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    source.closeConnections();
    TempFolder backups;
    backup::sqliteOnlineCopy(source.sqliteFile(), backup::backupFilePath(backups.path()), true);
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    message = restoreFailure(targetOf(live), backups.path());
}

struct NoRows : backup::DumpedRowsSink {
    void begin(const QString&, const QStringList&) override {}
    void rows(QByteArrayView) override {}
    void end(qint64) override {}
};

// A dump of the server whose client encoding is named by 100,000 letters.
void dumpEncoding(QString& message)
{
    NoRows sink;
    message = raisedText([&] {
        backup::DumpedRowsReader reader({QStringLiteral("texty")}, QStringLiteral("revize.dat"), sink);
        reader.read("SET client_encoding = '" + QByteArray(100000, 'L') + "';\n");
        reader.finish();
    });
}

// A backup into a folder typed as 100,000 characters.
void backupFolder(QString& message)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    message = raisedText([&] { backup::backupDatabase(targetOf(live), QStringLiteral("/") + QString(100000, u'z')); });
}

// A backup of a data file that Revize.ini names by 100,000 characters.
void backupOfAMissingDataFile(QString& message)
{
    TempFolder backups;
    backup::Target target;
    target.settings.serverName = QStringLiteral("(local)");
    target.settings.embeddedFile = QStringLiteral("/") + QString(100000, u'd');
    message = raisedText([&] { backup::backupDatabase(target, backups.path()); });
}

// Circuits whose id is a text of 1,000,000 characters: in one line, and in 2,000 lines.
void questionCircuitId(const QString& id, QString& message)
{
    importRefusal({{kCircuits, {}},
                   {QStringLiteral("CREATE TABLE testy_otázky (%1)").arg(questionColumns()), {}},
                   {QStringLiteral("INSERT INTO testy_okruhy VALUES (?, 'Okruh', 1, 0)"), {id}}},
                  message);
}
void questionCircuitId(QString& message) { questionCircuitId(QString(1000000, u'7'), message); }
void questionCircuitIdOfLines(QString& message) { questionCircuitId((QString(499, u'7') + u'\n').repeated(2000), message); }

// A question file with a trigger named by 50,000 characters.
void questionObjectName(QString& message)
{
    importRefusal({{kCircuits, {}},
                   {QStringLiteral("CREATE TABLE testy_otázky (%1)").arg(questionColumns()), {}},
                   {kOneCircuit, {}},
                   {QStringLiteral("CREATE TRIGGER \"%1\" AFTER INSERT ON testy_okruhy BEGIN SELECT 1; END").arg(QString(50000, u't')), {}}},
                  message);
}

// A question file whose questions have a computed column named by 50,000 characters.
void questionComputedColumn(QString& message)
{
    importRefusal({{kCircuits, {}},
                   {QStringLiteral("CREATE TABLE testy_otázky (%1, \"%2\" GENERATED ALWAYS AS (1) VIRTUAL)")
                        .arg(questionColumns(), QString(50000, u'c')),
                    {}},
                   {kOneCircuit, {}}},
                  message);
}

// A download from a server that Revize.ini names by 100,000 characters.
void questionServer(QString& message)
{
    TempFolder folder;
    const QUrl url = library::downloadUrl(QStringLiteral("a.").repeated(50000) + QStringLiteral("cz"));
    message = raisedText([&] { library::download(url, folder.file(QStringLiteral("test_otazky.zip")), {}); });
}

// A data file whose guard of the ids raises a refusal naming a table by 100,000 characters.
void guardOfTheDataFile(QString& message)
{
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("revize.db"));
    ASSERT_NO_FATAL_FAILURE(writeSqliteFile(
        path, {{QStringLiteral("CREATE TABLE t (x)"), {}},
               {QStringLiteral("INSERT INTO t VALUES (1)"), {}},
               {QStringLiteral("CREATE TRIGGER g BEFORE UPDATE ON t BEGIN SELECT RAISE(ABORT, 'Tabulka %1 už nemá volné číslo záznamu.'); END")
                    .arg(QString(100000, u'g')),
                {}}}));
    const QString name = QStringLiteral("outside_text_guard");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_FALSE(q.exec(QStringLiteral("UPDATE t SET x = 2")));
        message = dbengine::SqlFailure(q, db, QStringLiteral("test")).description();
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// A counter of 100,000 digits stored in the company's row.
void counterTooLong(QString& message)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::SQLite, true);
    QSqlQuery q(t.db());
    ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO firma (id, cr_firma_post) VALUES (1, ?) "
                                         "ON CONFLICT (id) DO UPDATE SET cr_firma_post = excluded.cr_firma_post")));
    q.addBindValue(QString(100000, u'9'));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    procedures::Context context(t.db());
    message = raisedText([&] { procedures::issueNextNumber(context, procedures::NumberSeries::InspectionReport); });
}

// The program's data file, named by 100,000 characters in Revize.ini.
void missingDataFile(QString& message)
{
    dbengine::ConnectionSettings settings;
    settings.serverName = QStringLiteral("(local)");
    settings.embeddedFile = QStringLiteral("/") + QString(100000, u'f');
    message = raisedText([&] { dbengine::openConnection(QStringLiteral("outside_text_missing"), settings); });
    dbengine::closeConnection(QStringLiteral("outside_text_missing"));
}

const QString kHugeServer = QStringLiteral("s.").repeated(50000) + QStringLiteral("cz");

// A server named by 100,000 characters in Revize.ini.
void unreachableServer(QString& message)
{
    dbengine::ConnectionSettings settings;
    settings.serverName = kHugeServer;
    settings.database = QStringLiteral("revize");
    message = raisedText([&] { dbengine::openConnection(QStringLiteral("outside_text_server"), settings); });
    dbengine::closeConnection(QStringLiteral("outside_text_server"));
}

// A date typed as 100,000 characters.
void typedDate(QString& message) { message = boxes::notADateMessage(QStringLiteral("Datum"), QString(100000, u'1')); }

// A workbook saved under a typed path of 100,000 characters.
void workbookFolder(QString& message)
{
    message = raisedText([] { archive::writeWorkbookExport(QStringLiteral("/") + QString(100000, u'w') + QStringLiteral("/a.xlsx"), {}); });
}

// A text export saved under a typed path of 100,000 characters.
void textExportFile(QString& message)
{
    message = raisedText([] { archive::writeTextExport(QStringLiteral("/") + QString(100000, u'e') + QStringLiteral("/a.txt"), {}); });
}

// A report printed to a PDF file under a typed path of 100,000 characters.
void pdfFile(QString& message)
{
    report::DataReport r(QStringLiteral("rptZkouska"));
    r.addSection(report::SectionKind::Detail, QStringLiteral("Detail"), 300);
    message = raisedText([&] { r.exportPdf(QStringLiteral("/") + QString(100000, u'p') + QStringLiteral("/a.pdf")); });
}

// A server database of another program's tables, which Revize.ini names with its server by
// 100,000 characters each.
void setupForeignTables(QString& message)
{
    REVIZE_OPEN_TEST_DATABASE(server, schema::Engine::PostgreSQL, false);
    QSqlQuery q(server.db());
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE cizi (id integer)"))) << q.lastError().text().toStdString();
    dbengine::ConnectionSettings settings;
    settings.serverName = kHugeServer;
    settings.database = QString(100000, u'n');
    QSqlDatabase db = server.db();
    message = raisedText([&] { kalmiset::needsSchema(db, settings); });
}

// A server database that Revize.ini names by 100,000 characters.
void setupDatabaseName(QString& message)
{
    dbengine::ConnectionSettings settings;
    settings.serverName = QStringLiteral("127.0.0.1:1");
    settings.database = QString(100000, u'n');
    message = raisedText([&] { kalmiset::ensureServerDatabase(settings); });
}

// The set-up tool's program folder with Revize.ini as the keys give it.
class SetupFolder {
public:
    explicit SetupFolder(const QList<QPair<QString, QString>>& keys)
    {
        programfolder::setOverride(folder_.path());
        for (const auto& [key, value] : keys)
            EXPECT_TRUE(ini::writeValue(folder_.file(QStringLiteral("Revize.ini")), key.section(u'/', 0, 0),
                                        key.section(u'/', 1), value));
    }
    ~SetupFolder() { programfolder::setOverride(QString()); }
    QString file(const QString& name) const { return folder_.file(name); }

private:
    TempFolder folder_;
};

// The one message of the set-up tool's attach from its menu.
QString menuAttachMessage()
{
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Module1().bPrikazovyRadek = false;
    kalmiset::PripojDatabazi();
    EXPECT_EQ(dialogs.messages().size(), 1);
    return dialogs.messages().value(0);
}

// The set-up tool's attach of a data file whose quick check names a table by 100,000 characters.
void setupQuickCheck(QString& message)
{
    SetupFolder folder({{QStringLiteral("SQLServer/ServerName"), QStringLiteral("(local)")},
                        {QStringLiteral("Soubory/Databaze"), QStringLiteral("revize.db")}});
    const QString table = QString(100000, u'q');
    ASSERT_NO_FATAL_FAILURE(writeSqliteFile(
        folder.file(QStringLiteral("revize.db")),
        {{QStringLiteral("CREATE TABLE \"%1\" (x)").arg(table), {}},
         {QStringLiteral("INSERT INTO \"%1\" VALUES (NULL)").arg(table), {}},
         {QStringLiteral("PRAGMA writable_schema = ON"), {}},
         {QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, '(x)', '(x NOT NULL)') WHERE type = 'table'"), {}},
         {QStringLiteral("PRAGMA writable_schema = RESET"), {}}}));
    message = menuAttachMessage();
}

// The set-up tool's attach of a data file that Revize.ini names by 100,000 characters.
void setupMissingDataFile(QString& message)
{
    SetupFolder folder({{QStringLiteral("SQLServer/ServerName"), QStringLiteral("(local)")},
                        {QStringLiteral("Soubory/Databaze"), QString(100000, u'm')}});
    message = menuAttachMessage();
}

// The set-up tool's start of a server that Revize.ini names by 100,000 characters.
void setupServerName(QString& message)
{
    SetupFolder folder({{QStringLiteral("SQLServer/ServerName"), kHugeServer}});
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    EXPECT_FALSE(kalmiset::StartSQLServer());
    ASSERT_EQ(dialogs.messages().size(), 1);
    message = dialogs.messages().value(0);
}

struct OutsideTextCase {
    const char* name;
    void (*message)(QString& message);
};
void PrintTo(const OutsideTextCase& c, std::ostream* os) { *os << c.name; }

const OutsideTextCase kOutsideTexts[] = {
    {"backup_integrity_check", backupIntegrityCheck},
    {"dump_client_encoding", dumpEncoding},
    {"backup_folder", backupFolder},
    {"backup_of_a_missing_data_file", backupOfAMissingDataFile},
    {"question_circuit_id", questionCircuitId},
    {"question_circuit_id_of_lines", questionCircuitIdOfLines},
    {"question_object_name", questionObjectName},
    {"question_computed_column", questionComputedColumn},
    {"question_server", questionServer},
    {"guard_of_the_data_file", guardOfTheDataFile},
    {"counter_too_long", counterTooLong},
    {"missing_data_file", missingDataFile},
    {"unreachable_server", unreachableServer},
    {"typed_date", typedDate},
    {"pdf_file", pdfFile},
    {"workbook_folder", workbookFolder},
    {"text_export_file", textExportFile},
    {"setup_database_name", setupDatabaseName},
    {"setup_foreign_tables", setupForeignTables},
    {"setup_quick_check", setupQuickCheck},
    {"setup_missing_data_file", setupMissingDataFile},
    {"setup_server_name", setupServerName},
};

class OutsideTextInAMessage : public ::testing::TestWithParam<OutsideTextCase> {};

// Kept whole, each text makes a line of up to a million characters: the box runs off the screen,
// or its layout freezes the window for half a minute.
TEST_P(OutsideTextInAMessage, IsCutToFitOneScreen)
{
    QString message;
    ASSERT_NO_FATAL_FAILURE(GetParam().message(message));
    if (IsSkipped())
        return;
    EXPECT_TRUE(fitsOnOneScreen(message));
}

INSTANTIATE_TEST_SUITE_P(Paths, OutsideTextInAMessage, ::testing::ValuesIn(kOutsideTexts),
                         [](const ::testing::TestParamInfo<OutsideTextCase>& info) { return std::string(info.param.name); });

}  // namespace

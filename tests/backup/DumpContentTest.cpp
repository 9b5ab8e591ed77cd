// A server backup is read as pg_dump writes it, and only as the whole of the program's data in the
// program's types: counters with any name, every table's rows and every counter's value present,
// values read by their column's type in the dump, and the dumps of other forms told as such.
#include "LiveRows.h"
#include "BackupFiles.h"
#include "RestoreOutcome.h"
#include "backup/BackupEngine.h"
#include "database/engine/SqlNames.h"
#include "platform/RuntimeError.h"
#include "support/ServerSessionSettings.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

class DumpContent : public ::testing::Test {
protected:
    QString backupFile() const { return backup::backupFilePath(backups_.path()); }

    // pg_dump's custom format of source as the backup file, with more arguments.
    void dumpInto(const TestDatabase& source, const QStringList& arguments)
    {
        QProcess p;
        p.start(QStringLiteral("pg_dump"),
                QStringList{QStringLiteral("--host=") + source.serverName().section(u':', 0, 0),
                            QStringLiteral("--port=") + source.serverName().section(u':', 1),
                            QStringLiteral("--username=") + source.userName(), QStringLiteral("--format=custom"),
                            QStringLiteral("--file=") + backupFile()}
                    + arguments + QStringList{source.databaseName()});
        ASSERT_TRUE(p.waitForFinished());
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    // Three reports, their counter having given out 60, and the live row of texts.
    static void fillReports(const TestDatabase& t)
    {
        run(t.db(), QStringLiteral("INSERT INTO revize (id, cislo) VALUES (1, 'R1'), (2, 'R2'), (3, 'R3')"));
        run(t.db(), QStringLiteral("SELECT setval(pg_get_serial_sequence('revize', 'id'), 60)"));
        run(t.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, '%2')").arg(kLiveId).arg(kLiveText));
    }

    static qint32 nextReportId(const TestDatabase& t) { return insertTestRow(t.db(), QStringLiteral("revize"), {{QStringLiteral("cislo"), QStringLiteral("R")}}); }

    TempFolder backups_;
};

// ---- counters with any name

struct CounterName {
    const char* name;
    const char* sequence;
};
void PrintTo(const CounterName& c, std::ostream* os) { *os << c.name; }

class NamedCounter : public DumpContent, public ::testing::WithParamInterface<CounterName> {};

// The program's backup of a database whose reports' counter was renamed restores with the counter
// where it was: "Revize's" refused the backup as damaged ("neočekávaný řádek"), a name with a line
// break restored "OK" with the next report's id 4 instead of 61.
TEST_P(NamedCounter, IsBackedUpAndRestoredWithTheNextId)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    fillReports(t);
    run(t.db(), QStringLiteral("ALTER SEQUENCE revize_id_seq RENAME TO %1").arg(dbengine::quotedIdentifier(QString::fromUtf8(GetParam().sequence))));
    try {
        backup::backupDatabase(targetOf(t), backups_.path());
    } catch (const RuntimeError& e) {
        FAIL() << e.description().toStdString();
    }
    run(t.db(), QStringLiteral("DELETE FROM revize"));
    EXPECT_EQ(restoreFailure(targetOf(t), backups_.path()).toStdString(), "");
    EXPECT_EQ(scalarOf(t.db(), QStringLiteral("SELECT count(*) FROM revize")).toInt(), 3);
    EXPECT_EQ(nextReportId(t), 61);
}

INSTANTIATE_TEST_SUITE_P(Names, NamedCounter,
                         ::testing::Values(CounterName{"apostrophe", "Revize's"}, CounterName{"line_break", "Revize\nčítač"},
                                           CounterName{"tab_and_quotes", "Revize\t\"čítač\""},
                                           CounterName{"carriage_return", "Revize\rčítač"},
                                           CounterName{"apostrophe_and_line_break", "'\n'"}),
                         [](const ::testing::TestParamInfo<CounterName>& info) { return std::string(info.param.name); });

// ---- the whole of the data

struct MissingData {
    const char* name;
    QStringList arguments;   // pg_dump's
    const char* missing;     // after "chybí data: "; the whole rest when it ends in "."
};
void PrintTo(const MissingData& c, std::ostream* os) { *os << c.name; }

class DumpWithoutData : public DumpContent, public ::testing::WithParamInterface<MissingData> {};

// A dump without the rows of a table or the value of a counter is refused naming them, and the
// data stay: it restored "Obnova dat proběhla úspěšně." without the table's rows, or with the next
// report's id 4.
TEST_P(DumpWithoutData, IsRefusedNamingWhatIsMissing)
{
    const MissingData& c = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    fillReports(t);
    ASSERT_NO_FATAL_FAILURE(dumpInto(t, c.arguments));
    const QString failure = restoreFailure(targetOf(t), backups_.path());
    const QString expected = QStringLiteral("Záloha %1 neobsahuje všechna data programu Revize, chybí data: %2")
                                 .arg(backupFile(), QString::fromUtf8(c.missing));
    if (expected.endsWith(u'.'))
        EXPECT_EQ(failure.toStdString(), expected.toStdString());
    else
        EXPECT_TRUE(failure.startsWith(expected)) << failure.toStdString();
    EXPECT_EQ(textOf(t.db(), kLiveId), kLiveText);
    EXPECT_EQ(nextReportId(t), 61);
}

INSTANTIATE_TEST_SUITE_P(
    Dumps, DumpWithoutData,
    ::testing::Values(MissingData{"rows_of_a_table", {QStringLiteral("--exclude-table-data=revize")}, "revize."},
                      MissingData{"counter", {QStringLiteral("--exclude-table-data=revize_id_seq")}, "čítač revize_id_seq (revize)."},
                      MissingData{"all_but_the_marker",
                                  {QStringLiteral("--exclude-table-data=[a-r]*"), QStringLiteral("--exclude-table-data=[t-z]*"),
                                   QStringLiteral("--exclude-table-data=s[a-bd-z]*"), QStringLiteral("--exclude-table-data=sc[a-gi-z]*")},
                                  ""}),
    [](const ::testing::TestParamInfo<MissingData>& info) { return std::string(info.param.name); });

// ---- the program's types

struct TypedColumn {
    const char* name;
    QStringList statements;   // on the dumped database
    const char* refusal;      // after "je poškozená: "; nullptr: restored
    const char* restored = nullptr;   // then this query gives true
};
void PrintTo(const TypedColumn& c, std::ostream* os) { *os << c.name; }

QStringList widenedInspector(const char* type, const char* value)
{
    return {QStringLiteral("ALTER TABLE revize ALTER COLUMN provedl TYPE %1").arg(QLatin1String(type)),
            QStringLiteral("INSERT INTO revize (id, cislo, provedl) VALUES (5, 'R5', %1)").arg(QLatin1String(value))};
}

class DumpOfOtherTypes : public DumpContent, public ::testing::WithParamInterface<TypedColumn> {};

// Each value is read by its column's type in the dump, as the transfer reads a server's source: a
// bytea name restored "OK" as "\x…" text, a number beyond a double was no value, 14.0 was refused
// while the transfer took 14.
TEST_P(DumpOfOtherTypes, IsReadByTheColumnsTypes)
{
    const TypedColumn& c = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    {
        REVIZE_OPEN_TEST_DATABASE(source, schema::Engine::PostgreSQL, true);
        for (const QString& statement : c.statements)
            run(source.db(), statement);
        ASSERT_NO_FATAL_FAILURE(dumpInto(source, {}));
    }
    run(t.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, '%2')").arg(kLiveId).arg(kLiveText));
    const QString failure = restoreFailure(targetOf(t), backups_.path());
    if (c.refusal) {
        EXPECT_EQ(failure.toStdString(),
                  QStringLiteral("Záloha %1 je poškozená: %2").arg(backupFile(), QString::fromUtf8(c.refusal)).toStdString());
        EXPECT_EQ(textOf(t.db(), kLiveId), kLiveText);
        return;
    }
    EXPECT_EQ(failure.toStdString(), "");
    EXPECT_TRUE(scalarOf(t.db(), QString::fromUtf8(c.restored)).toBool());
    EXPECT_EQ(scalarOf(t.db(), QStringLiteral("SELECT format_type(atttypid, atttypmod) FROM pg_attribute "
                                               "WHERE attrelid = 'revize'::regclass AND attname = 'provedl'"))
                  .toString(),
              QStringLiteral("integer"));
}

INSTANTIATE_TEST_SUITE_P(
    Columns, DumpOfOtherTypes,
    ::testing::Values(
        TypedColumn{"bytea_in_a_text_column",
                    {QStringLiteral("ALTER TABLE provozovatel ALTER COLUMN nazev TYPE bytea USING convert_to(nazev, 'UTF8')"),
                     QStringLiteral("INSERT INTO provozovatel (id, nazev) VALUES (9, convert_to('Kotlárna', 'UTF8'))")},
                    "sloupec provozovatel.nazev obsahuje hodnotu, která není text (záznam s id 9)"},
        TypedColumn{"beyond_a_double_in_an_integer_column", widenedInspector("numeric", "1e400"),
                    "sloupec revize.provedl obsahuje číslo mimo rozsah programu (záznam s id 5)"},
        TypedColumn{"beyond_a_double_in_a_decimal_column",
                    {QStringLiteral("ALTER TABLE revize ALTER COLUMN fakturacni_cena TYPE numeric"),
                     QStringLiteral("INSERT INTO revize (id, cislo, fakturacni_cena) VALUES (5, 'R5', 1e400)")},
                    "sloupec revize.fakturacni_cena obsahuje hodnotu, která není číslo (záznam s id 5)"},
        TypedColumn{"half_in_an_integer_column", widenedInspector("numeric", "14.5"),
                    "sloupec revize.provedl obsahuje hodnotu, která není celé číslo (záznam s id 5)"},
        TypedColumn{"whole_real_in_an_integer_column", widenedInspector("numeric", "14.0"), nullptr,
                    "SELECT provedl = 14 FROM revize WHERE id = 5"},
        TypedColumn{"whole_real_in_a_double_column", widenedInspector("double precision", "14"), nullptr,
                    "SELECT provedl = 14 FROM revize WHERE id = 5"},
        TypedColumn{"bigint_in_an_integer_column", widenedInspector("bigint", "14"), nullptr,
                    "SELECT provedl = 14 FROM revize WHERE id = 5"}),
    [](const ::testing::TestParamInfo<TypedColumn>& info) { return std::string(info.param.name); });

// ---- dumps of other forms

struct DumpForm {
    const char* name;
    QStringList arguments;        // pg_dump's
    int formatMinor = 0;          // written over the archive's format version, 0: kept
    const char* refusal;          // with the backup file for %1; nullptr: restored
};
void PrintTo(const DumpForm& c, std::ostream* os) { *os << c.name; }

class DumpOfAnotherForm : public DumpContent, public ::testing::WithParamInterface<DumpForm> {};

// Rows written as INSERT statements and an archive of a pg_dump newer than pg_restore are told in
// Czech, not as a damaged backup's "neočekávaný řádek" or pg_restore's English; every name quoted is
// read.
TEST_P(DumpOfAnotherForm, IsToldOrRead)
{
    const DumpForm& c = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    fillReports(t);
    ASSERT_NO_FATAL_FAILURE(dumpInto(t, c.arguments));
    if (c.formatMinor) {
        QFile f(backupFile());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(6));
        ASSERT_TRUE(f.putChar(char(c.formatMinor)));
    }
    run(t.db(), QStringLiteral("DELETE FROM revize"));
    const QString failure = restoreFailure(targetOf(t), backups_.path());
    if (c.refusal) {
        EXPECT_EQ(failure.toStdString(), QString::fromUtf8(c.refusal).arg(backupFile()).toStdString());
        EXPECT_EQ(textOf(t.db(), kLiveId), kLiveText);
        return;
    }
    EXPECT_EQ(failure.toStdString(), "");
    EXPECT_EQ(scalarOf(t.db(), QStringLiteral("SELECT count(*) FROM revize")).toInt(), 3);
    EXPECT_EQ(nextReportId(t), 61);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DumpOfAnotherForm,
    ::testing::Values(
        DumpForm{"inserts", {QStringLiteral("--inserts")}, 0,
                 "Soubor %1 není záloha databáze programu Revize, její řádky jsou zapsány příkazy INSERT."},
        DumpForm{"column_inserts", {QStringLiteral("--column-inserts")}, 0,
                 "Soubor %1 není záloha databáze programu Revize, její řádky jsou zapsány příkazy INSERT."},
        DumpForm{"quote_all_identifiers", {QStringLiteral("--quote-all-identifiers")}, 0, nullptr},
        DumpForm{"newer_archive", {}, 99,
                 "Zálohu %1 vytvořila novější verze programu pg_dump (formát 1.99), než jakou umí přečíst nainstalovaný "
                 "program pg_restore."}),
    [](const ::testing::TestParamInfo<DumpForm>& info) { return std::string(info.param.name); });

// ---- the server's settings

class SessionSettingOfTheDatabase : public DumpContent, public ::testing::WithParamInterface<sessionsettings::Setting> {};

// Whatever the database or the role sets for its sessions, the backup and the restore keep every
// value exact.
TEST_P(SessionSettingOfTheDatabase, LeavesTheRestoredValuesExact)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    run(t.db(), sessionsettings::kReportRow);
    run(t.db(), sessionsettings::kLogRow);
    ASSERT_NO_FATAL_FAILURE(sessionsettings::apply(t.db(), GetParam(), t.databaseName(), t.userName()));
    try {
        backup::backupDatabase(targetOf(t), backups_.path());
    } catch (const RuntimeError& e) {
        FAIL() << e.description().toStdString();
    }
    run(t.db(), QStringLiteral("DELETE FROM revize"));
    run(t.db(), QStringLiteral("DELETE FROM velunlog"));
    EXPECT_EQ(restoreFailure(targetOf(t), backups_.path()).toStdString(), "");
    EXPECT_TRUE(scalarOf(t.db(), sessionsettings::kReportValues).toBool());
    EXPECT_TRUE(scalarOf(t.db(), sessionsettings::kLogValues).toBool());
}

INSTANTIATE_TEST_SUITE_P(Settings, SessionSettingOfTheDatabase, ::testing::ValuesIn(sessionsettings::kSettings),
                         sessionsettings::testName);

}  // namespace

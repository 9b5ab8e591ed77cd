// What a restore tells the user, and the backups it refuses before anything is touched.
#include "BackupFiles.h"
#include "RestoreOutcome.h"
#include "RestoreThroughForm.h"
#include "core/CoreWindows.h"
#include "core/Module1.h"
#include "core/mainwindow/frmMain.h"
#include "backup/SqliteBackup.h"
#include "backup/files/BackupCopy.h"
#include "backup/BackupEngine.h"
#include "core/catalogue/Catalogue.h"
#include "database/engine/SqlTableWriter.h"
#include "database/procedures/Registry.h"
#include "platform/data/Recordset.h"
#include "platform/data/SqlSnapshot.h"
#include "platform/BusyPulse.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"
#include "support/CraftedSchema.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kLiveId = 7770001;
constexpr int kBackupId = 990001;
const QString kLiveText = QStringLiteral("živá data");
const QString kBackupText = QStringLiteral("řádek ze zálohy");

void run(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

// The safety copies a restore of live left: beside the data file, or in the backup folder.
QStringList safetyCopiesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*pred_obnovou*")}, QDir::Files);
}

QString textOf(const QSqlDatabase& db, int id)
{
    return scalarOf(db, QStringLiteral("SELECT text FROM texty WHERE id = ?"), {id}).toString();
}

// A live database with a row of its own and Revize.ini naming it and the backup folder.
class RestoreOutcome : public ::testing::Test {
protected:
    void configure(const TestDatabase& live)
    {
        programfolder::setOverride(program_.path());
        const QString ini = program_.file(QStringLiteral("Revize.ini"));
        Module1().CestaINI = ini;
        const auto write = [&ini](const char* section, const char* key, const QString& value) {
            ini::writeValue(ini, QLatin1String(section), QLatin1String(key), value);
        };
        if (live.engine() == schema::Engine::SQLite) {
            write("SQLServer", "ServerName", QStringLiteral("(local)"));
            write("Soubory", "Databaze", live.sqliteFile());
        } else {
            write("SQLServer", "ServerName", live.serverName());
            write("SQLServer", "Database", live.databaseName());
            write("SQLServer", "UserName", live.userName());
        }
        write("SQLServer", "BackupDir", backups_.path());
        run(live.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, '%2')").arg(kLiveId).arg(kLiveText));
    }
    void TearDown() override { programfolder::setOverride(QString()); }

    // The program's backup of a database of engine with the seed, the backup's text row and
    // the statements, run after the untyped columns (SQLite) were declared without a type.
    void writeBackup(schema::Engine engine, const QStringList& statements = {}, const QStringList& untyped = {})
    {
        REVIZE_OPEN_TEST_DATABASE(source, engine, true);
        run(source.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, '%2')").arg(kBackupId).arg(kBackupText));
        for (const QString& column : untyped)
            ASSERT_NO_FATAL_FAILURE(craftedschema::untypeColumn(source.db(), column));
        for (const QString& statement : statements)
            ASSERT_NO_FATAL_FAILURE(run(source.db(), statement));
        try {
            backup::backupDatabase(targetOf(source), backups_.path());
        } catch (const RuntimeError& e) {
            FAIL() << e.description().toStdString();
        }
    }
    QString backupFile() const { return backup::backupFilePath(backups_.path()); }
    QStringList safetyCopiesBeside(const TestDatabase& live) const
    {
        return safetyCopiesIn(live.engine() == schema::Engine::SQLite ? QFileInfo(live.sqliteFile()).absolutePath() : backups_.path());
    }

    TempFolder program_;
    TempFolder backups_;
};

// ---- ids the program cannot hold

struct IdCase {
    const char* name;
    bool onServer;            // also on the server, where each widened column is made bigint first
    QStringList widened;      // "table.column"
    QStringList craft;
    const char* refusal;      // part of the refusal; nullptr: restored
};
void PrintTo(const IdCase& c, std::ostream* os) { *os << c.name; }

const QString kOperator = QStringLiteral("INSERT INTO provozovatel (id, nazev) VALUES (%1, 'Provozovatel')");
const QString kBeyond = QStringLiteral("4294967297");
const char kNoRoom[] = "je poškozená: tabulka provozovatel nemá volné číslo pro další záznam";

const IdCase kIdCases[] = {
    {"key_beyond", false, {}, {kOperator.arg(kBeyond)}, "je poškozená: sloupec provozovatel.id obsahuje číslo mimo rozsah programu"},
    {"key_below", false, {}, {kOperator.arg(QStringLiteral("-4294967297"))},
     "je poškozená: sloupec provozovatel.id obsahuje číslo mimo rozsah programu"},
    {"reference_beyond", false, {},
     {QStringLiteral("PRAGMA foreign_keys=OFF"),
      QStringLiteral("INSERT INTO strediska (id, id_provozovatele, nazev) VALUES (7, 4294967297, 'Kotelna')")},
     "je poškozená: sloupec strediska.id_provozovatele obsahuje číslo mimo rozsah programu"},
    {"sequence_at_the_end", false, {},
     {QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'tns_specifikace'"),
      QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('tns_specifikace', 9223372036854775807)")},
     "je poškozená: sloupec sqlite_sequence.seq (tns_specifikace) obsahuje číslo mimo rozsah programu"},
    // Restored, the next vessel gets id 2^31, which the register holds as -2^31: edit and delete
    // find no row.
    {"sequence_at_the_limit", false, {},
     {QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'provozovatel'"),
      QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('provozovatel', 2147483647)")},
     kNoRoom},
    // Restored on the server, the next insert is refused: "nextval: reached maximum value".
    {"key_at_the_limit", true, {}, {kOperator.arg(QStringLiteral("2147483647"))}, kNoRoom},
    {"key_below_the_limit", true, {}, {kOperator.arg(QStringLiteral("2147483646"))}, nullptr},
    // Restored, the report's edit window shows inspector 1, and a save stores it.
    {"inspector_beyond", true, {QStringLiteral("revize.provedl")},
     {QStringLiteral("INSERT INTO revize (id, cislo, provedl) VALUES (5, 'R5', 4294967297)")},
     "je poškozená: sloupec revize.provedl obsahuje číslo mimo rozsah programu"},
    {"inspector_a_real_beyond", false, {}, {QStringLiteral("INSERT INTO revize (id, cislo, provedl) VALUES (5, 'R5', 1e10)")},
     "je poškozená: sloupec revize.provedl obsahuje číslo mimo rozsah programu"},
    {"centre_inspector_beyond", true, {QStringLiteral("strediska.id_revizaka")},
     {kOperator.arg(7), QStringLiteral("INSERT INTO strediska (id, id_provozovatele, nazev, id_revizaka) VALUES (7, 7, 'K', -4294967297)")},
     "je poškozená: sloupec strediska.id_revizaka obsahuje číslo mimo rozsah programu"},
    {"defect_group_beyond", true, {QStringLiteral("zavady.id_skupiny")},
     {QStringLiteral("INSERT INTO zavady (id_skupiny, text) VALUES (4294967297, 'Vada')")},
     "je poškozená: sloupec zavady.id_skupiny obsahuje číslo mimo rozsah programu"},
    {"archived_vessel_beyond", true, {QStringLiteral("revize_archiv.prmidtns")},
     {QStringLiteral("INSERT INTO revize_archiv (prmidtns, druhrevize) VALUES (4294967297, 'Provozní revize')")},
     "je poškozená: sloupec revize_archiv.prmidtns obsahuje číslo mimo rozsah programu"},
    {"price_beyond", false, {}, {QStringLiteral("INSERT INTO cenik (koruny) VALUES (4294967297)")},
     "je poškozená: sloupec cenik.koruny obsahuje číslo mimo rozsah programu"},
};

// Every case on SQLite, those that can be crafted on the server there too.
std::vector<std::tuple<schema::Engine, IdCase>> idCases()
{
    std::vector<std::tuple<schema::Engine, IdCase>> cases;
    for (const IdCase& c : kIdCases)
        cases.emplace_back(schema::Engine::SQLite, c);
    for (const IdCase& c : kIdCases)
        if (c.onServer)
            cases.emplace_back(schema::Engine::PostgreSQL, c);
    return cases;
}

class IdsBeyondTheProgram : public RestoreOutcome, public ::testing::WithParamInterface<std::tuple<schema::Engine, IdCase>> {};

// A backup holding ids beyond the program is refused naming the column: restored, the next vessel
// gets id 4294967297 and the register shows vessel 1 in its place.
TEST_P(IdsBeyondTheProgram, RefuseTheBackupNamingTheColumn)
{
    const auto& [engine, c] = GetParam();
    REVIZE_OPEN_TEST_DATABASE(live, engine, true);
    configure(live);
    QStringList craft;
    if (engine == schema::Engine::PostgreSQL)
        for (const QString& column : c.widened)
            craft << QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE bigint").arg(column.section(u'.', 0, 0), column.section(u'.', 1));
    ASSERT_NO_FATAL_FAILURE(writeBackup(engine, craft + c.craft));

    const QString failure = restoreFailure(targetOf(live), backups_.path());
    if (!c.refusal) {
        EXPECT_EQ(failure, QString());
        EXPECT_EQ(textOf(live.db(), kBackupId), kBackupText);
        return;
    }
    // Both engines refuse in the program's words, before the safety copy.
    const QString refusal = QStringLiteral("Záloha %1 %2").arg(backupFile(), QString::fromUtf8(c.refusal));
    EXPECT_TRUE(failure.contains(refusal)) << failure.toStdString();
    EXPECT_EQ(textOf(live.db(), kLiveId), kLiveText);
    EXPECT_TRUE(textOf(live.db(), kBackupId).isEmpty());
    EXPECT_EQ(safetyCopiesBeside(live), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Values, IdsBeyondTheProgram, ::testing::ValuesIn(idCases()),
                         [](const ::testing::TestParamInfo<std::tuple<schema::Engine, IdCase>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// ---- values an integer column cannot hold

struct ValueCase {
    const char* name;
    const char* value;   // as SQL
    const char* reason;  // after "sloupec <table.column> obsahuje "; nullptr: restored as the integer 2
};
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

const char kNotWhole[] = "hodnotu, která není celé číslo";
const char kBeyondInt[] = "číslo mimo rozsah programu";

const ValueCase kValueCases[] = {
    {"half", "1.5", kNotWhole},
    {"blob_of_a_digit", "X'31'", kNotWhole},
    {"word", "'abc'", kNotWhole},
    {"digit_and_letter", "'2x'", kNotWhole},
    {"eight_byte_blob", "X'0102030405060708'", kNotWhole},
    {"large_text", "replace(hex(zeroblob(500000)), '0', 'x')", kNotWhole},
    {"two_to_the_31", "2147483648", kBeyondInt},
    {"below_the_int", "-2147483649", kBeyondInt},
    {"whole_real_beyond_64_bits", "1e19", kBeyondInt},
    {"text_beyond_64_bits", "'99999999999999999999'", kBeyondInt},
    // Read digit by digit without a bound, 2^64 + 1 wraps to 1.
    {"text_wrapping_64_bits_to_one", "'18446744073709551617'", kBeyondInt},
    {"text_of_a_whole_number", "'2'", nullptr},
    {"text_with_sign_and_blanks", "' +2 '", nullptr},
    {"whole_real", "2.0", nullptr},
};

// A row of table whose column holds %1, on parents the backup has.
struct HoldingColumn {
    const char* column;   // table.column
    const char* insert;
    const char* row;      // the condition that finds the row
    const char* key;      // how a refusal names the row
};
void PrintTo(const HoldingColumn& c, std::ostream* os) { *os << c.column; }

const HoldingColumn kHoldingColumns[] = {
    {"revize.provedl", "INSERT INTO revize (id, cislo, provedl) VALUES (5, 'R5', %1)", "id = 5", "id 5"},
    {"zavady.id_skupiny", "INSERT INTO zavady (id, text, id_skupiny) VALUES (900005, 'Vada', %1)", "id = 900005", "id 900005"},
    {"cenik.cena_procenta", "INSERT INTO cenik (id, kod, cena_procenta) VALUES (5, 'K', %1)", "id = 5", "id 5"},
    {"revize_archiv.prmidtns", "INSERT INTO revize_archiv (id, prmidtns) VALUES (5, %1)", "id = 5", "id 5"},
};

// The backup's column as the schema declares it (INTEGER, whose affinity makes '2' and 2.0 the
// integer 2 as they are written), or declared without a type (they stay a text and a real).
enum class Declared { Integer, Untyped };
void PrintTo(Declared d, std::ostream* os) { *os << (d == Declared::Integer ? "INTEGER" : "untyped"); }

class ValuesAnIntegerCannotHold : public RestoreOutcome,
                                  public ::testing::WithParamInterface<std::tuple<HoldingColumn, ValueCase, Declared>> {};

// A value an integer column cannot hold refuses the backup naming the column, and a whole number
// written otherwise restores as the integer: restored as it is, 1.5 shows inspector 2 in the
// report's window, and "abc" or a blob shows none and a save stores 0.
TEST_P(ValuesAnIntegerCannotHold, RefuseTheBackupNamingTheColumnOrRestoreTheWholeNumber)
{
    const auto& [column, value, declared] = GetParam();
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    configure(live);
    const QString name = QString::fromUtf8(column.column);
    ASSERT_NO_FATAL_FAILURE(writeBackup(schema::Engine::SQLite,
                                        {QString::fromUtf8(column.insert).arg(QString::fromUtf8(value.value))},
                                        declared == Declared::Untyped ? QStringList{name} : QStringList()));

    const QString failure = restoreFailure(targetOf(live), backups_.path());
    if (!value.reason) {
        EXPECT_EQ(failure.toStdString(), "");
        EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT typeof(%1) || ' ' || %1 FROM %2 WHERE %3")
                                          .arg(name.section(u'.', 1), name.section(u'.', 0, 0), QString::fromUtf8(column.row)))
                      .toString(),
                  QStringLiteral("integer 2"));
        return;
    }
    EXPECT_EQ(failure.toStdString(), QStringLiteral("Záloha %1 je poškozená: sloupec %2 obsahuje %3 (záznam s %4)")
                                         .arg(backupFile(), name, QString::fromUtf8(value.reason), QString::fromUtf8(column.key))
                                         .toStdString());
    EXPECT_EQ(textOf(live.db(), kLiveId), kLiveText);
    EXPECT_TRUE(textOf(live.db(), kBackupId).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Values, ValuesAnIntegerCannotHold,
                         ::testing::Combine(::testing::ValuesIn(kHoldingColumns), ::testing::ValuesIn(kValueCases),
                                            ::testing::Values(Declared::Integer, Declared::Untyped)),
                         [](const ::testing::TestParamInfo<std::tuple<HoldingColumn, ValueCase, Declared>>& info) {
                             return QString::fromUtf8(std::get<0>(info.param).column).replace(u'.', u'_').toStdString() + "_"
                                    + std::get<1>(info.param).name
                                    + (std::get<2>(info.param) == Declared::Untyped ? "_untyped" : "");
                         });

// ---- keys an integer column cannot hold

class KeysAnIntegerCannotHold : public RestoreOutcome, public ::testing::WithParamInterface<ValueCase> {};

// A backup whose revize keeps any value in its id is refused naming the key, as any other column.
TEST_P(KeysAnIntegerCannotHold, RefuseTheBackupNamingTheKey)
{
    const ValueCase& value = GetParam();
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    configure(live);
    ASSERT_NO_FATAL_FAILURE(writeBackup(
        schema::Engine::SQLite,
        craftedschema::kReportsWithoutKey + QStringList{QStringLiteral("INSERT INTO revize (id, cislo) VALUES (%1, 'R')").arg(QString::fromUtf8(value.value))}));

    EXPECT_EQ(restoreFailure(targetOf(live), backups_.path()).toStdString(),
              QStringLiteral("Záloha %1 je poškozená: sloupec revize.id obsahuje %2 (záznam č. 1)")
                  .arg(backupFile(), QString::fromUtf8(value.reason))
                  .toStdString());
    EXPECT_EQ(textOf(live.db(), kLiveId), kLiveText);
    EXPECT_TRUE(textOf(live.db(), kBackupId).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Values, KeysAnIntegerCannotHold,
                         ::testing::Values(ValueCase{"half", "1.5", kNotWhole}, ValueCase{"word", "'abc'", kNotWhole},
                                           ValueCase{"blob_of_a_digit", "X'31'", kNotWhole},
                                           ValueCase{"text_of_a_half", "'7.5'", kNotWhole}),
                         [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// ---- counters of an embedded backup

// The photos' counter of a backup that gave out photo ids up to 12 and keeps 1 and 2.
struct CounterCase {
    const char* name;
    const char* counter;   // as SQL
    const char* reason;    // after "sloupec sqlite_sequence.seq (revize_fotodokumentace) obsahuje "; nullptr: honoured
};
void PrintTo(const CounterCase& c, std::ostream* os) { *os << c.name; }

const CounterCase kCounterCases[] = {
    {"integer", "12", nullptr},
    // A counter stored as a text or a real of a whole number is honoured.
    {"text_of_a_whole_number", "'12'", nullptr},
    {"whole_real", "12.0", nullptr},
    {"half", "12.5", kNotWhole},
    {"word", "'abc'", kNotWhole},
    {"blob_of_digits", "X'3132'", kNotWhole},
    {"text_beyond_the_int", "'4294967297'", kBeyondInt},
    // Read digit by digit without a bound, 2^64 + 1 wraps to 1: the next photo would take id 3.
    {"text_wrapping_64_bits_to_one", "'18446744073709551617'", kBeyondInt},
};

class EmbeddedCounters : public RestoreOutcome, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(EmbeddedCounters, AreHonouredOrRefuseTheBackup)
{
    const CounterCase& c = GetParam();
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    configure(live);
    ASSERT_NO_FATAL_FAILURE(writeBackup(
        schema::Engine::SQLite,
        {QStringLiteral("INSERT INTO revize (id, cislo) VALUES (1, 'R1')"),
         QStringLiteral("INSERT INTO revize_fotodokumentace (id, id_revize, popis) VALUES (1, 1, 'a'), (2, 1, 'b')"),
         QStringLiteral("UPDATE sqlite_sequence SET seq = %1 WHERE name = 'revize_fotodokumentace'").arg(QString::fromUtf8(c.counter))}));

    const QString failure = restoreFailure(targetOf(live), backups_.path());
    if (!c.reason) {
        EXPECT_EQ(failure.toStdString(), "");
        EXPECT_EQ(insertTestRow(live.db(), QStringLiteral("revize_fotodokumentace"),
                                {{QStringLiteral("id_revize"), 1}, {QStringLiteral("popis"), QStringLiteral("nová")}}),
                  13);
        return;
    }
    EXPECT_EQ(failure.toStdString(),
              QStringLiteral("Záloha %1 je poškozená: sloupec sqlite_sequence.seq (revize_fotodokumentace) obsahuje %2")
                  .arg(backupFile(), QString::fromUtf8(c.reason))
                  .toStdString());
    EXPECT_EQ(textOf(live.db(), kLiveId), kLiveText);
    EXPECT_TRUE(textOf(live.db(), kBackupId).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Counters, EmbeddedCounters, ::testing::ValuesIn(kCounterCases),
                         [](const ::testing::TestParamInfo<CounterCase>& info) { return std::string(info.param.name); });

// ---- keys the program never gives out

struct KeyCase {
    const char* name;
    QStringList rows;     // %1: the key
    const char* key;      // the key, as SQL
    const char* refusal;  // after "tabulka "; nullptr: restored
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

const QString kOperatorRow = QStringLiteral("INSERT INTO provozovatel (id, nazev) VALUES (%1, 'Provozovatel')");
const QString kCentreRow = QStringLiteral("INSERT INTO strediska (id, id_provozovatele, nazev) VALUES (%1, 7, 'Kotelna')");
const QString kVesselRow = QStringLiteral("INSERT INTO tns_specifikace (id, id_strediska, tns_nazev) VALUES (%1, 7, 'Kotel')");
const QString kSpaceRow = QStringLiteral("INSERT INTO tns_prostory (id, id_tns, tns_nazev) VALUES (%1, 7, 'Plášť')");
const QString kInspectorRow = QStringLiteral("INSERT INTO revizaci (id, prijmeni) VALUES (%1, 'Nulový')");
const QString kReportRow = QStringLiteral("INSERT INTO revize (id, cislo) VALUES (%1, 'R0')");
const QString kLawRow = QStringLiteral("INSERT INTO zakony (id_zakon, nadpis) VALUES (%1, 'Nulový předpis')");
const QString kNormRow = QStringLiteral("INSERT INTO normy_csn (id_norma_csn, nazev) VALUES (%1, 'Nulová norma')");
// Parents with id 7 for the row whose id the case gives.
const QStringList kParents = {kOperatorRow.arg(7), kCentreRow.arg(7), kVesselRow.arg(7)};

const char kZeroReason[] = "%1 obsahuje záznam s %2 0, které program používá pro „žádný záznam“";
const char kNegativeReason[] = "%1 obsahuje záznam s %2 -5, program čísluje záznamy od 1";

const KeyCase kKeyCases[] = {
    // An inspector 0 would stand for every report without one (provedl 0).
    {"inspector_zero", {kInspectorRow}, "0", "revizaci/id"},
    {"operator_zero", {kOperatorRow}, "0", "provozovatel/id"},
    {"centre_zero", {kCentreRow}, "0", "strediska/id"},
    // A vessel 0 is listed, but the program takes it for no vessel chosen.
    {"vessel_zero", {kVesselRow}, "0", "tns_specifikace/id"},
    {"space_zero", {kSpaceRow}, "0", "tns_prostory/id"},
    // A report 0 or below can be neither copied, deleted nor printed.
    {"report_zero", {kReportRow}, "0", "revize/id"},
    {"report_negative", {kReportRow}, "-5", "revize/id"},
    {"inspector_negative", {kInspectorRow}, "-5", "revizaci/id"},
    {"space_negative", {kSpaceRow}, "-5", "tns_prostory/id"},
    {"law_zero", {kLawRow}, "0", "zakony/id_zakon"},
    {"norm_negative", {kNormRow}, "-5", "normy_csn/id_norma_csn"},
    // The program gives out no key of popisky: the shipped data hold 0 there.
    {"label_zero", {QStringLiteral("UPDATE popisky SET popis = 'nula' WHERE tlacitko = %1")}, "0", nullptr},
};

class KeysNeverGivenOut : public RestoreOutcome, public ::testing::WithParamInterface<std::tuple<schema::Engine, KeyCase>> {};

TEST_P(KeysNeverGivenOut, RefuseTheBackupNamingTheTable)
{
    const auto& [engine, c] = GetParam();
    REVIZE_OPEN_TEST_DATABASE(live, engine, true);
    configure(live);
    QStringList rows = kParents;
    for (const QString& row : c.rows)
        rows << row.arg(QString::fromUtf8(c.key));
    ASSERT_NO_FATAL_FAILURE(writeBackup(engine, rows));

    const QString failure = restoreFailure(targetOf(live), backups_.path());
    if (!c.refusal) {
        EXPECT_EQ(failure.toStdString(), "");
        EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT popis FROM popisky WHERE tlacitko = 0")).toString(), QStringLiteral("nula"));
        return;
    }
    const QStringList tableAndKey = QString::fromUtf8(c.refusal).split(u'/');
    const QString reason = QString::fromUtf8(QByteArrayView(c.key) == "0" ? kZeroReason : kNegativeReason)
                               .arg(tableAndKey.at(0), tableAndKey.at(1));
    // The server's restore names its database first.
    EXPECT_TRUE(failure.endsWith(QStringLiteral("Záloha %1 je poškozená: tabulka %2").arg(backupFile(), reason)))
        << failure.toStdString();
    EXPECT_EQ(textOf(live.db(), kLiveId), kLiveText);
    EXPECT_TRUE(textOf(live.db(), kBackupId).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Tables, KeysNeverGivenOut, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kKeyCases)),
                         [](const ::testing::TestParamInfo<std::tuple<schema::Engine, KeyCase>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// ---- values of the other types of column

// A backup's row holding a value its column's type cannot hold, crafted on each engine where one
// can hold it (on the server its column's type changed first).
struct TypeCase {
    const char* name;
    QStringList onSqlite;   // empty: not on SQLite
    QStringList onServer;   // empty: not on the server
    const char* reason;     // after "je poškozená: "; nullptr: restored
};
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

QStringList retyped(const char* column, const char* type, const QString& row)
{
    const QString name = QString::fromUtf8(column);
    return {QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING NULL")
                .arg(name.section(u'.', 0, 0), name.section(u'.', 1), QString::fromUtf8(type)),
            row};
}

const QString kSpaceDated = QStringLiteral("INSERT INTO tns_prostory (id, id_tns, tns_nazev, datum_provozni, perioda_provoz) "
                                           "VALUES (7, 7, 'Plášť', %1, 1)");
const QString kReportDated = QStringLiteral("INSERT INTO revize (id, cislo, dne) VALUES (5, 'R5', %1)");
const QString kLogged = QStringLiteral("INSERT INTO velunlog (id, nazev_chyby, datum_chyby) VALUES (5, 'chyba', %1)");
const QString kPriced = QStringLiteral("INSERT INTO cenik (id, kod, cena) VALUES (5, 'K', %1)");
const QString kOperatorNamed = QStringLiteral("INSERT INTO provozovatel (id, nazev) VALUES (9, %1)");
const char kNotDate[] = "sloupec revize.dne obsahuje hodnotu, která není datum (záznam s id 5)";
const char kNameTooLong[] = "sloupec provozovatel.nazev obsahuje text delší než 1\u00a0000\u00a0000 znaků (záznam s id 9)";

const TypeCase kTypeCases[] = {
    // Restored, the space dropped out of the due list without a word.
    {"space_date_day_first", kParents + QStringList{kSpaceDated.arg(QStringLiteral("'05.01.2023'"))},
     kParents + retyped("tns_prostory.datum_provozni", "text", kSpaceDated.arg(QStringLiteral("'05.01.2023'"))),
     "sloupec tns_prostory.datum_provozni obsahuje hodnotu, která není datum (záznam s id 7)"},
    {"report_date_february_30", {kReportDated.arg(QStringLiteral("'2024-02-30'"))},
     retyped("revize.dne", "text", kReportDated.arg(QStringLiteral("'2024-02-30'"))), kNotDate},
    {"report_date_as_a_number", {kReportDated.arg(20240305)}, retyped("revize.dne", "integer", kReportDated.arg(20240305)), kNotDate},
    {"report_date_as_a_blob", {kReportDated.arg(QStringLiteral("X'323032342D30332D3035'"))},
     retyped("revize.dne", "bytea", kReportDated.arg(QStringLiteral("'2024-03-05'::bytea"))), kNotDate},
    {"report_date_before_christ", {}, {kReportDated.arg(QStringLiteral("'0044-03-15 BC'"))}, kNotDate},
    {"log_moment_at_24", {kLogged.arg(QStringLiteral("'2024-03-05 24:00:00'"))},
     retyped("velunlog.datum_chyby", "text", kLogged.arg(QStringLiteral("'2024-03-05 24:00:00'"))),
     "sloupec velunlog.datum_chyby obsahuje hodnotu, která není datum a čas (záznam s id 5)"},
    {"log_moment_as_the_driver_writes_it", {kLogged.arg(QStringLiteral("'2024-03-05T14:07:09.000'"))}, {}, nullptr},
    {"price_with_a_decimal_comma", {kPriced.arg(QStringLiteral("'1,5'"))}, retyped("cenik.cena", "text", kPriced.arg(QStringLiteral("'1,5'"))),
     "sloupec cenik.cena obsahuje hodnotu, která není číslo (záznam s id 5)"},
    {"price_infinite", {kPriced.arg(QStringLiteral("9e999"))}, {kPriced.arg(QStringLiteral("'Infinity'"))},
     "sloupec cenik.cena obsahuje hodnotu, která není číslo (záznam s id 5)"},
    {"price_not_a_number", {}, {kPriced.arg(QStringLiteral("'NaN'"))}, "sloupec cenik.cena obsahuje hodnotu, která není číslo (záznam s id 5)"},
    // A dump keeps a blob as the text of its digits, which is a text.
    {"operator_name_blob", {kOperatorNamed.arg(QStringLiteral("X'00FF'"))}, {},
     "sloupec provozovatel.nazev obsahuje hodnotu, která není text (záznam s id 9)"},
    {"operator_name_of_broken_utf8", {kOperatorNamed.arg(QStringLiteral("CAST(X'C328' AS TEXT)"))}, {},
     "sloupec provozovatel.nazev obsahuje hodnotu, která není text (záznam s id 9)"},
    {"operator_name_at_the_longest_text", {kOperatorNamed.arg(craftedschema::lettersOfSqlite(1000000))},
     {kOperatorNamed.arg(QStringLiteral("repeat('a', 1000000)"))}, nullptr},
    {"operator_name_beyond_the_longest_text", {kOperatorNamed.arg(craftedschema::lettersOfSqlite(1000001))},
     {kOperatorNamed.arg(QStringLiteral("repeat('a', 1000001)"))}, kNameTooLong},
    // The embedded restore failed in the engine's English: "string or blob too big".
    {"operator_name_of_70_mb", {kOperatorNamed.arg(craftedschema::lettersOfSqlite(70000000))}, {},
     "tabulka provozovatel obsahuje hodnotu delší než 1\u00a0000\u00a0000 znaků (záznam č. 1)"},
    {"operator_name_of_70_mb_on_the_server", {}, {kOperatorNamed.arg(QStringLiteral("repeat('a', 70000000)"))}, kNameTooLong},
    // Restored, the register ticked the vessel out of service and the due list left it in.
    {"vessel_flag_two", kParents + QStringList{QStringLiteral("UPDATE tns_specifikace SET vyrazena = 2 WHERE id = 7")},
     kParents + QStringList{QStringLiteral("UPDATE tns_specifikace SET vyrazena = 2 WHERE id = 7")},
     "sloupec tns_specifikace.vyrazena obsahuje hodnotu, která není 0 ani 1 (záznam s id 7)"},
    {"company_name_missing", craftedschema::withoutRules(QStringLiteral("firma")) + QStringList{QStringLiteral("UPDATE firma SET nazev = NULL")},
     {QStringLiteral("ALTER TABLE firma ALTER COLUMN nazev DROP NOT NULL"), QStringLiteral("UPDATE firma SET nazev = NULL")},
     "tabulka firma obsahuje záznam bez hodnoty ve sloupci nazev (záznam s id 1)"},
};

// Every case on each engine that can hold it.
std::vector<std::tuple<schema::Engine, TypeCase>> typeCases()
{
    std::vector<std::tuple<schema::Engine, TypeCase>> cases;
    for (const TypeCase& c : kTypeCases)
        if (!c.onSqlite.isEmpty())
            cases.emplace_back(schema::Engine::SQLite, c);
    for (const TypeCase& c : kTypeCases)
        if (!c.onServer.isEmpty())
            cases.emplace_back(schema::Engine::PostgreSQL, c);
    return cases;
}

class ValuesOfTheirTypeOnly : public RestoreOutcome, public ::testing::WithParamInterface<std::tuple<schema::Engine, TypeCase>> {};

// A value its column's type cannot hold refuses the backup naming the table, the column and the
// row, and the live data stay: a date is never read day first or month first.
TEST_P(ValuesOfTheirTypeOnly, RefuseTheBackupNamingTableColumnAndRow)
{
    const auto& [engine, c] = GetParam();
    REVIZE_OPEN_TEST_DATABASE(live, engine, true);
    configure(live);
    ASSERT_NO_FATAL_FAILURE(writeBackup(engine, engine == schema::Engine::SQLite ? c.onSqlite : c.onServer));

    const QString failure = restoreFailure(targetOf(live), backups_.path());
    if (!c.reason) {
        EXPECT_EQ(failure.toStdString(), "");
        EXPECT_EQ(textOf(live.db(), kBackupId), kBackupText);
        return;
    }
    // The server's restore names its database first.
    EXPECT_TRUE(failure.endsWith(QStringLiteral("Záloha %1 je poškozená: %2").arg(backupFile(), QString::fromUtf8(c.reason))))
        << failure.toStdString();
    EXPECT_EQ(textOf(live.db(), kLiveId), kLiveText);
    EXPECT_TRUE(textOf(live.db(), kBackupId).isEmpty());
    EXPECT_EQ(safetyCopiesBeside(live), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Values, ValuesOfTheirTypeOnly, ::testing::ValuesIn(typeCases()),
                         [](const ::testing::TestParamInfo<std::tuple<schema::Engine, TypeCase>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// A backup written in UTF-16 by another program: its texts are read as it stores them.
struct Utf16Case {
    const char* name;
    const char* units;    // the name's UTF-16 code units, little-endian, as hexadecimal
    const char* reason;   // after "je poškozená: "; nullptr: restored
};
void PrintTo(const Utf16Case& c, std::ostream* os) { *os << c.name; }

const char kNameNotText[] = "sloupec provozovatel.nazev obsahuje hodnotu, která není text (záznam s id 9)";

const Utf16Case kUtf16Cases[] = {
    {"czech_and_a_pair", "59013DD800DE", nullptr},
    // Restored "OK" as U+10041 and U+10000: the engine joined the half with the character after it.
    {"lone_high_surrogate_before_a_letter", "00D84100", kNameNotText},
    {"lone_high_surrogate_before_a_nul", "00D80000", kNameNotText},
    {"lone_low_surrogate", "410000DC", kNameNotText},
};

class Utf16Backup : public RestoreOutcome, public ::testing::WithParamInterface<Utf16Case> {};

TEST_P(Utf16Backup, IsReadAsItStoresItsTexts)
{
    const Utf16Case& c = GetParam();
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    configure(live);
    ASSERT_NO_FATAL_FAILURE(writeBackup(schema::Engine::SQLite));
    ASSERT_NO_FATAL_FAILURE(craftedschema::rewriteInUtf16(
        backupFile(), {kOperatorNamed.arg(QStringLiteral("CAST(X'%1' AS TEXT)").arg(QLatin1String(c.units)))}));

    const QString failure = restoreFailure(targetOf(live), backups_.path());
    if (!c.reason) {
        EXPECT_EQ(failure.toStdString(), "");
        EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT nazev FROM provozovatel WHERE id = 9")).toString(),
                  QStringLiteral("ř\U0001F600"));
        EXPECT_EQ(textOf(live.db(), kBackupId), kBackupText);
        return;
    }
    EXPECT_TRUE(failure.endsWith(QStringLiteral("Záloha %1 je poškozená: %2").arg(backupFile(), QString::fromUtf8(c.reason))))
        << failure.toStdString();
    EXPECT_EQ(textOf(live.db(), kLiveId), kLiveText);
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf16Backup, ::testing::ValuesIn(kUtf16Cases),
                         [](const ::testing::TestParamInfo<Utf16Case>& info) { return std::string(info.param.name); });

// ---- what the program writes, its own backup restores

// A value of a protocol's column that the restore refuses, written by a recordset and by a procedure.
struct WrittenCase {
    const char* name;
    const char* column;   // of zjistovaci_protokol
    int argument;         // its place among spZjistovaci_protokol_insert's arguments
    QVariant value;
    const char* told;
};
void PrintTo(const WrittenCase& c, std::ostream* os) { *os << c.name; }

const char kSurrogateTold[] = "Text obsahuje neúplný znak (polovinu dvojice UTF-16), který program neukládá.";
const char kNotFiniteTold[] = "Hodnota není konečné číslo, program ji neuloží.";

const WrittenCase kWrittenCases[] = {
    // Pasted into a name, saved without a word: every later backup said "OK" and its restore refused it.
    {"number_holding_nul", "cislo", 0, QString(QStringLiteral("P")) + QChar(0) + u'6', "Text obsahuje znak NUL, který program neukládá."},
    {"number_lone_high_surrogate", "cislo", 0, QString(QChar(0xd800)) + u'6', kSurrogateTold},
    {"number_lone_low_surrogate", "cislo", 0, QString(u'6') + QChar(0xdc00), kSurrogateTold},
    {"number_beyond_the_longest_text", "cislo", 0, QString(1000001, u'6'),
     "Text je delší, než program uloží (nejvýše 1\u00a0000\u00a0000 znaků)."},
    {"price_not_a_number", "cena_celkem", 5, QVariant(std::numeric_limits<double>::quiet_NaN()), kNotFiniteTold},
    {"price_infinite", "cena_celkem", 5, QVariant(std::numeric_limits<double>::infinity()), kNotFiniteTold},
    {"date_after_9999", "datum_vystaveni", 1, QVariant(QDate(10000, 1, 1)), "Datum s rokem 10000 program neuloží, ukládá roky 1 až 9999."},
};

class WrittenValues : public RestoreOutcome, public ::testing::WithParamInterface<std::tuple<schema::Engine, WrittenCase>> {};

TEST_P(WrittenValues, AreRefusedInCzechAndTheNextBackupRestores)
{
    const auto& [engine, c] = GetParam();
    REVIZE_OPEN_TEST_DATABASE(live, engine, true);
    configure(live);
    run(live.db(), QStringLiteral("INSERT INTO zjistovaci_protokol (id, cislo, datum_vystaveni, cena_celkem) VALUES (5, 'P5', '2024-03-05', 100)"));
    const QString column = QString::fromUtf8(c.column);
    const auto told = [](const std::function<void()>& write) {
        try {
            write();
        } catch (const RuntimeError& e) {
            return e.description();
        }
        return QString();
    };

    QSqlQuery rows(live.db());
    ASSERT_TRUE(rows.exec(QStringLiteral("SELECT id, cislo, datum_vystaveni, cena_celkem FROM zjistovaci_protokol")));
    data::Recordset recordset(data::snapshotOf(rows));
    recordset.setWriter(std::make_shared<dbengine::SqlTableWriter>(live.db(), QStringLiteral("zjistovaci_protokol")));
    EXPECT_EQ(told([&] {
                  recordset.AddNew();
                  recordset.setField(QStringLiteral("cislo"), QStringLiteral("P6"));
                  recordset.setField(column, c.value);
                  recordset.Update();
              }).toStdString(),
              c.told);
    recordset.CancelUpdate();
    recordset.MoveFirst();
    EXPECT_EQ(told([&] {
                  recordset.setField(column, c.value);
                  recordset.Update();
              }).toStdString(),
              c.told);
    recordset.CancelUpdate();
    QVariantList arguments{QStringLiteral("P7"), QDate(2024, 3, 5), QString(), QString(), QString(), 100.0, QString(), QString(), QString()};
    arguments[c.argument] = c.value;
    EXPECT_EQ(told([&] { procedures::call(live.db(), QStringLiteral("spZjistovaci_protokol_insert"), arguments); }).toStdString(), c.told);

    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT count(*) FROM zjistovaci_protokol")).toInt(), 1);
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT cislo FROM zjistovaci_protokol WHERE id = 5")).toString(), QStringLiteral("P5"));
    backup::backupDatabase(targetOf(live), backups_.path());
    EXPECT_EQ(restoreFailure(targetOf(live), backups_.path()).toStdString(), "");
    EXPECT_EQ(textOf(live.db(), kLiveId), kLiveText);
}

INSTANTIATE_TEST_SUITE_P(Values, WrittenValues, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kWrittenCases)),
                         [](const ::testing::TestParamInfo<std::tuple<schema::Engine, WrittenCase>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// A dump whose counter of a table bears a name of its own (the dump's definition of the identity
// names it) still brings the ids that counter gave out: dropped, the next operator got an id that
// the backup's data had given out already.
struct CounterName {
    const char* name;
    const char* quoted;   // as SQL names it
};
void PrintTo(const CounterName& c, std::ostream* os) { *os << c.name; }

const CounterName kCounterNames[] = {
    {"own_name", "citac_provozovatelu"},
    // pg_restore's list writes the name bare, its owner after it: the counter was dropped.
    {"name_with_a_blank", "\"cislo revizi\""},
    {"name_with_blanks_and_accents", "\"Číslování Revizí\""},
};

class ServerCounterNames : public RestoreOutcome, public ::testing::WithParamInterface<CounterName> {};

TEST_P(ServerCounterNames, AServerCounterOfAnyNameIsTaken)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::PostgreSQL, true);
    configure(live);
    const QString counter = QString::fromUtf8(GetParam().quoted);
    ASSERT_NO_FATAL_FAILURE(writeBackup(
        schema::Engine::PostgreSQL,
        {QStringLiteral("INSERT INTO provozovatel (id, nazev) SELECT g, 'Provozovatel ' || g FROM generate_series(1, 20) AS g"),
         QStringLiteral("ALTER SEQUENCE provozovatel_id_seq RENAME TO %1").arg(counter),
         QStringLiteral("SELECT setval('%1', 25)").arg(counter)}));

    EXPECT_EQ(restoreFailure(targetOf(live), backups_.path()).toStdString(), "");
    EXPECT_EQ(insertTestRow(live.db(), QStringLiteral("provozovatel"), {{QStringLiteral("nazev"), QStringLiteral("Nový")}}), 26);
}

INSTANTIATE_TEST_SUITE_P(Names, ServerCounterNames, ::testing::ValuesIn(kCounterNames),
                         [](const ::testing::TestParamInfo<CounterName>& info) { return std::string(info.param.name); });

// ---- what the user is told

// A failure after the data were replaced says so and names the safety copy, even when the
// write-ahead log cannot be opened.
TEST_F(RestoreOutcome, AFailureAfterTheReplacementSaysSoAndNamesTheSafetyCopy)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    configure(live);
    ASSERT_NO_FATAL_FAILURE(writeBackup(schema::Engine::SQLite));
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("PRAGMA journal_mode=DELETE")).toString(), QStringLiteral("delete"));
    // A log that leads nowhere: nothing reads the file in write-ahead logging.
    const QString log = live.sqliteFile() + QStringLiteral("-wal");
    ASSERT_TRUE(QFile::link(program_.file(QStringLiteral("chybi/log")), log));

    const QStringList said = restoreThroughForm(live);
    QFile::remove(log);

    ASSERT_EQ(said.size(), 3) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(said.at(0), QStringLiteral("Data byla nahrazena zálohou, ale obnova se nedokončila."));
    EXPECT_TRUE(said.at(1).startsWith(QStringLiteral("Soubor %1 nelze připravit: ").arg(live.sqliteFile()))) << said.at(1).toStdString();
    const QString prefix = QStringLiteral("Původní data jsou uložena v souboru ");
    ASSERT_TRUE(said.at(2).startsWith(prefix)) << said.at(2).toStdString();
    const QString safetyCopy = said.at(2).mid(prefix.size());
    EXPECT_TRUE(QFileInfo(safetyCopy).isFile()) << safetyCopy.toStdString();

    QSqlDatabase after = live.openAnotherConnection();
    EXPECT_EQ(textOf(after, kBackupId), kBackupText);
    EXPECT_TRUE(textOf(after, kLiveId).isEmpty());
}

// Live sequences that cannot be read refuse the restore: taken as none, they let ids step back
// without a word.
TEST_F(RestoreOutcome, LiveSequencesThatCannotBeReadRefuseTheRestore)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    configure(live);
    ASSERT_NO_FATAL_FAILURE(writeBackup(schema::Engine::SQLite));
    const qint64 root = scalarOf(live.db(), QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = 'sqlite_sequence'")).toLongLong();
    const qint64 pageSize = scalarOf(live.db(), QStringLiteral("PRAGMA page_size")).toLongLong();
    ASSERT_GT(root, 1);
    run(live.db(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));   // every page in the file itself
    {
        QFile file(live.sqliteFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek((root - 1) * pageSize));
        file.write(QByteArray(16, '\xff'));
    }

    const QString failure = restoreFailure(targetOf(live), backups_.path());
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Čítače záznamů v souboru "))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral(" nelze přečíst: "))) << failure.toStdString();
    EXPECT_EQ(textOf(live.db(), kLiveId), kLiveText);
    EXPECT_TRUE(textOf(live.db(), kBackupId).isEmpty());
    EXPECT_TRUE(QDir(QFileInfo(live.sqliteFile()).absolutePath()).entryList({QStringLiteral("*pred_obnovou*")}).isEmpty());
}

// When the program's connection does not open again after the restore, the program must start again
// instead of going on without one.
TEST_F(RestoreOutcome, TheProgramMustStartAgainWhenItsConnectionDoesNotOpen)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    configure(live);
    ASSERT_NO_FATAL_FAILURE(writeBackup(schema::Engine::SQLite));
    QSqlDatabase own = live.db();
    own.setDatabaseName(program_.file(QStringLiteral("chybi/revize.db")));   // where it reopens

    const QStringList said = restoreThroughForm(live);
    ASSERT_EQ(said.size(), 3) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(said.at(0), QStringLiteral("Obnova dat proběhla úspěšně."));
    EXPECT_TRUE(said.at(1).startsWith(QStringLiteral("Původní data jsou uložena v souboru ")));
    EXPECT_EQ(said.at(2), QStringLiteral("Program je nutné spustit znovu."));
    EXPECT_FALSE(own.isOpen());
    EXPECT_EQ(textOf(live.openAnotherConnection(), kBackupId), kBackupText);
}

// A connection that cannot be guarded against ids beyond an int is no connection: the program must
// start again instead of going on with the reopened one unguarded and saying nothing.
TEST_F(RestoreOutcome, TheProgramMustStartAgainWhenItsConnectionCannotBeGuarded)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    configure(live);
    ASSERT_NO_FATAL_FAILURE(writeBackup(schema::Engine::SQLite));
    REVIZE_OPEN_TEST_DATABASE(unguardable, schema::Engine::SQLite, true);
    run(unguardable.db(), QStringLiteral("DROP TABLE revize_fotodokumentace"));
    run(unguardable.db(), QStringLiteral("CREATE VIRTUAL TABLE revize_fotodokumentace USING fts4(id, popis)"));
    unguardable.closeConnections();
    QSqlDatabase own = live.db();
    own.setDatabaseName(unguardable.sqliteFile());   // where it reopens

    const QStringList said = restoreThroughForm(live);
    ASSERT_EQ(said.size(), 3) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(said.at(0), QStringLiteral("Obnova dat proběhla úspěšně."));
    EXPECT_EQ(said.at(2), QStringLiteral("Program je nutné spustit znovu."));
    EXPECT_FALSE(own.isOpen());
}

// The main program's connection lets go of the file for the restore and reads the restored rows after it.
TEST_F(RestoreOutcome, TheProgramsConnectionIsClosedAndOpenedAgain)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    ASSERT_NO_FATAL_FAILURE(writeBackup(schema::Engine::SQLite));
    live.closeConnections();
    backup::Target target = targetOf(live);
    target.ownConnectionName = DE1().connectionName();
    DE1().open(target.settings);
    ASSERT_TRUE(textOf(DE1().connection(), kBackupId).isEmpty());

    const QString failure = restoreFailure(target, backups_.path());
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(DE1().isOpen());
    EXPECT_EQ(textOf(DE1().connection(), kBackupId), kBackupText);
    EXPECT_EQ(scalarOf(DE1().connection(), QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    DE1().close();
}

// A refused value is not repeated whole: the server's refusal of ten million digits in an integer
// column repeats them all, a message of ten million characters, its box minutes in coming and far
// higher than the screen.
TEST_F(RestoreOutcome, RefusedValueIsNotRepeatedWhole)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::PostgreSQL, true);
    configure(live);
    {
        REVIZE_OPEN_TEST_DATABASE(source, schema::Engine::PostgreSQL, true);
        ASSERT_NO_FATAL_FAILURE(run(source.db(), QStringLiteral("ALTER TABLE revize ALTER COLUMN provedl TYPE text")));
        ASSERT_NO_FATAL_FAILURE(
            run(source.db(), QStringLiteral("INSERT INTO revize (id, cislo, provedl) VALUES (1, 'R1', repeat('9', 10000000))")));
        ASSERT_NO_FATAL_FAILURE(writePlainDumpOf(source, backupFile()));
    }

    const QStringList said = restoreThroughForm(live);
    ASSERT_GE(said.size(), 2) << said.join(QLatin1Char('|')).left(2000).toStdString();
    EXPECT_EQ(said.at(0), kRestoreFailed);
    EXPECT_EQ(said.mid(1), QStringList{QStringLiteral("Záloha %1 je poškozená: sloupec revize.provedl obsahuje číslo mimo rozsah "
                                                      "programu (záznam s id 1)")
                                           .arg(backupFile())})
        << said.join(QLatin1Char('|')).left(2000).toStdString();
    EXPECT_EQ(textOf(live.db(), kLiveId), kLiveText);
}

// Counts the paint events the form's widgets get while the restore runs.
class PaintsWhileRestoring : public QObject {
public:
    bool restoring = false;
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (restoring && event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// During a long restore the window is repainted, and a click made meanwhile is dropped: delivered
// afterwards, it pressed whatever button was there when the restore ended.
TEST_F(RestoreOutcome, TheWindowIsPaintedAndInputMadeMeanwhileIsDropped)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    configure(live);
    ASSERT_NO_FATAL_FAILURE(writeBackup(schema::Engine::SQLite,
                                        {QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000) "
                                                        "INSERT INTO texty (id, text) SELECT 3000000 + x, hex(randomblob(200)) FROM n")}));
    ScriptedDialogs dialogs;
    frmZaloha form;
    form.setOwnConnectionName(live.connectionName());
    form.show();
    int cancelled = 0;
    QObject::connect(form.Command3, &QPushButton::clicked, [&] { ++cancelled; });
    PaintsWhileRestoring counter;
    qApp->installEventFilter(&counter);
    backup::setBackupReadHook([&](backup::BackupReadStep step) {
        if (step != backup::BackupReadStep::FirstPartRead)
            return;
        counter.restoring = true;
        const QPointF at = QRectF(form.Command3->rect()).center();
        const QPointF global = form.Command3->mapToGlobal(at);
        QCoreApplication::postEvent(form.Command3, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, {}));
        QCoreApplication::postEvent(form.Command3, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, {}));
        form.update();
    });
    dialogs.answer(dialogs::vbOK);
    dialogs.answer(dialogs::vbOK);

    form.cmdRestore->click();
    counter.restoring = false;
    backup::setBackupReadHook({});
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&counter);

    EXPECT_GT(counter.paints, 0);
    EXPECT_EQ(cancelled, 0);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(dialogs.messages().value(1).startsWith(QStringLiteral("Obnova dat proběhla úspěšně."))) << dialogs.messages().value(1).toStdString();
}

// The set-up tool and the main program's offer on the way out show the window modally; the main
// program's menu as a maximized child window, whose close is asked by closing the main window.
enum class Shown { Modal, MenuChild };

struct WaitTextCase {
    const char* name;
    const char* subfolder;   // of the backup folder, where the backup lies
    frmZaloha::Variant variant;
    bool closeAsked;         // a close asked during the wait adds its line to the text
    Shown shown = Shown::Modal;
};
void PrintTo(const WaitTextCase& c, std::ostream* os) { *os << c.name; }

class WaitText : public RestoreOutcome, public ::testing::WithParamInterface<WaitTextCase> {};

// The wait for a backup still being written was told on the label's one line, cut mid-word:
// "Záloha …/revize.dat se právě zapi". Then the room between the folder box and the buttons took
// three lines: a long folder, or the close's line added, showed the text's first line half under
// the folder box and its last cut by the buttons.
TEST_P(WaitText, IsShownWholeBetweenTheFolderBoxAndTheButtons)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    configure(live);
    const QString folder = backups_.path() + QLatin1String(GetParam().subfolder);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(ini::writeValue(Module1().CestaINI, QStringLiteral("SQLServer"), QStringLiteral("BackupDir"), folder));
    ASSERT_NO_THROW(backup::backupDatabase(targetOf(live), folder));
    QFile written(backup::backupFilePath(folder));
    ASSERT_TRUE(written.open(QIODevice::ReadWrite));
    ASSERT_TRUE(written.setFileTime(QDateTime::currentDateTimeUtc().addSecs(3600), QFileDevice::FileModificationTime));
    written.close();
    const backup::BackupReadLimits before = backup::backupReadLimits();
    backup::BackupReadLimits limits = before;
    limits.settleMs = 10;
    backup::setBackupReadLimits(limits);

    const QString waitText =
        QStringLiteral("Záloha %1 se právě zapisuje, obnova začne, až zápis skončí...").arg(backup::backupFilePath(folder));
    const QString expected =
        GetParam().closeAsked ? waitText + QLatin1Char('\n') + QStringLiteral("Zavření okna proběhne po dokončení.") : waitText;
    ScriptedDialogs dialogs;
    TempFolder settings;
    std::unique_ptr<frmMain> main;
    std::unique_ptr<frmZaloha> modal;
    frmZaloha* form = nullptr;
    QWidget* closed = nullptr;
    if (GetParam().shown == Shown::MenuChild) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        main = std::make_unique<frmMain>();
        registerCoreWindows(*main);
        main->show();
        main->mnuZalohovani_Click();
        form = qobject_cast<frmZaloha*>(main->mdiArea()->subWindowList().value(0)->widget());
        ASSERT_NE(form, nullptr);
        closed = main.get();
    } else {
        modal = std::make_unique<frmZaloha>(GetParam().variant);
        form = modal.get();
        form->show();
        closed = form;
    }
    form->setOwnConnectionName(live.connectionName());
    const QRect restingButtons = form->cmdRestore->geometry();
    const int restingHeight = form->height();
    QString shown;
    QRect place;
    QRect folderBox;
    QRect buttons;
    int formHeight = 0;
    int needed = 0;
    qint64 clock = 0;
    // The wait reads the clock while it shows the text; the clock steps, so the wait ends at once.
    backup::setBackupReadClock([&] {
        const QString text = form->lblZprava->text();
        if (GetParam().closeAsked && text == waitText)
            closed->close();
        if (shown.isEmpty() && text == expected) {
            shown = text;
            place = form->lblZprava->geometry();
            folderBox = form->txtArchiv->geometry();
            buttons = form->cmdRestore->geometry();
            formHeight = form->height();
            needed = form->lblZprava->heightForWidth(place.width());
            if (const QString shots = qEnvironmentVariable("REVIZE_SCREENSHOTS"); !shots.isEmpty())
                form->grab().save(shots + QStringLiteral("/wait_text_%1.png").arg(QLatin1String(GetParam().name)));
        }
        return clock += 5;
    });
    dialogs.answer(dialogs::vbOK);
    dialogs.answer(dialogs::vbOK);
    form->cmdRestore->click();
    backup::setBackupReadClock({});
    backup::setBackupReadLimits(before);

    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(form->lblZprava->wordWrap());
    EXPECT_GE(place.height(), needed);
    EXPECT_GE(place.top(), folderBox.bottom());
    EXPECT_LT(place.bottom(), buttons.top());
    EXPECT_LE(buttons.bottom(), formHeight);
    for (QPushButton* button : {form->cmdBackup, form->Command3})
        EXPECT_EQ(button->y(), form->cmdRestore->y());
    // Once the text is gone the form is as designed again.
    EXPECT_EQ(form->cmdRestore->geometry(), restingButtons);
    EXPECT_EQ(form->height(), restingHeight);
    EXPECT_TRUE(dialogs.messages().value(1).startsWith(QStringLiteral("Obnova dat proběhla úspěšně."))) << dialogs.messages().value(1).toStdString();
}

// Long folders, with and without the close's line, in both programs' window.
const char kLongFolder[] = "/Dokumenty/Zalohy_databaze/revize/rok_2024/prosinec";
const char kLongestFolder[] = "/Dokumenty/Zalohy_databaze/revize/rok_2024/prosinec/Dokumenty/Zalohy_databaze/revize"
                              "/rok_2024/prosinec/Dokumenty/Zalohy_databaze/revize/rok_2024/prosinec/Dokumenty"
                              "/Zalohy_databaze/revize/rok_2024/prosinec";
INSTANTIATE_TEST_SUITE_P(
    Folders, WaitText,
    ::testing::Values(WaitTextCase{"short_folder", "", frmZaloha::Variant::MainProgram, false},
                      WaitTextCase{"long_folder", kLongFolder, frmZaloha::Variant::MainProgram, false},
                      WaitTextCase{"long_folder_close_asked", kLongFolder, frmZaloha::Variant::MainProgram, true},
                      WaitTextCase{"long_folder_close_asked_setup_tool", kLongFolder, frmZaloha::Variant::SetupTool, true},
                      WaitTextCase{"longest_folder_close_asked", kLongestFolder, frmZaloha::Variant::MainProgram, true},
                      WaitTextCase{"longest_folder_close_asked_setup_tool", kLongestFolder, frmZaloha::Variant::SetupTool,
                                   true},
                      WaitTextCase{"longest_folder_close_asked_menu_child", kLongestFolder, frmZaloha::Variant::MainProgram,
                                   true, Shown::MenuChild}),
    [](const ::testing::TestParamInfo<WaitTextCase>& info) { return std::string(info.param.name); });

// A click on button as the window system delivers it: posted, taken when events are processed.
void postClick(QWidget* button)
{
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, {}));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, {}));
}

// Posted after the input: arrived, it shows that the events before it were taken.
class PostedMark : public QObject {
public:
    bool arrived = false;

protected:
    void customEvent(QEvent*) override { arrived = true; }
};

// When the input comes: while beats go on, or after the last beat, the work going on without another.
struct BeatCase {
    const char* name;
    int intervalMs;       // the least time between two beats
    bool beatsAfterTheInput;
};
void PrintTo(const BeatCase& c, std::ostream* os) { *os << c.name; }

const BeatCase kBeatCases[] = {
    {"during_the_work", 0, true},                                           // every pulse beats
    {"after_the_last_beat", std::numeric_limits<int>::max(), false},        // the first pulse alone
};

class BeatsWhileRestoring : public RestoreOutcome, public ::testing::WithParamInterface<BeatCase> {
protected:
    void TearDown() override
    {
        busy::setPulseIntervalMs(busy::kPulseIntervalMs);
        backup::setBackupReadHook({});
        RestoreOutcome::TearDown();
    }
};

// A click made while the restore runs never reaches the window: the next beat, which repaints the
// window while the work goes on, drops it, and the end of the work drops one that came after the
// last beat. The end of the work alone, painting and dropping all at once, left the window
// unpainted meanwhile; input since the last beat, delivered after it, pressed whatever button was
// there then. Once the work ended, a click is taken.
TEST_P(BeatsWhileRestoring, DropInputMadeMeanwhileAndRepaint)
{
    const BeatCase& c = GetParam();
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    configure(live);
    ASSERT_NO_FATAL_FAILURE(writeBackup(schema::Engine::SQLite,
                                        {QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000) "
                                                        "INSERT INTO texty (id, text) SELECT 3000000 + x, hex(randomblob(200)) FROM n")}));
    ScriptedDialogs dialogs;
    frmZaloha form;
    form.setOwnConnectionName(live.connectionName());
    form.show();
    int cancelled = 0;
    QObject::connect(form.Command3, &QPushButton::clicked, [&] { ++cancelled; });
    PaintsWhileRestoring counter;
    qApp->installEventFilter(&counter);
    PostedMark mark;
    bool markArrivedBeforeTheCheckEnded = false;
    int paintsBeforeTheCheckEnded = 0;
    busy::setPulseIntervalMs(c.intervalMs);
    backup::setBackupReadHook([&](backup::BackupReadStep step) {
        if (step == backup::BackupReadStep::FirstPartRead) {
            counter.restoring = true;
            postClick(form.Command3);
            QCoreApplication::postEvent(&mark, new QEvent(QEvent::User));
            form.update();
        } else if (step == backup::BackupReadStep::Checked) {
            markArrivedBeforeTheCheckEnded = mark.arrived;
            paintsBeforeTheCheckEnded = counter.paints;
        }
    });
    dialogs.answer(dialogs::vbOK);
    dialogs.answer(dialogs::vbOK);

    form.cmdRestore->click();
    counter.restoring = false;
    backup::setBackupReadHook({});
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&counter);

    const char* beats = c.beatsAfterTheInput ? "no beat took the input while the work went on" : "a beat came after the input";
    EXPECT_EQ(markArrivedBeforeTheCheckEnded, c.beatsAfterTheInput) << beats;
    EXPECT_EQ(paintsBeforeTheCheckEnded > 0, c.beatsAfterTheInput) << beats << ": " << paintsBeforeTheCheckEnded << " paints";
    EXPECT_TRUE(mark.arrived);
    EXPECT_EQ(cancelled, 0) << "the click made during the restore was taken";
    EXPECT_TRUE(dialogs.messages().value(1).startsWith(QStringLiteral("Obnova dat proběhla úspěšně."))) << dialogs.messages().value(1).toStdString();
    ASSERT_TRUE(form.isVisible());

    postClick(form.Command3);
    QCoreApplication::processEvents();
    EXPECT_EQ(cancelled, 1) << "a click after the restore was dropped";
    EXPECT_FALSE(form.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Inputs, BeatsWhileRestoring, ::testing::ValuesIn(kBeatCases),
                         [](const ::testing::TestParamInfo<BeatCase>& info) { return std::string(info.param.name); });

// ---- refused backups

class DanglingReferences : public RestoreOutcome, public ::testing::WithParamInterface<schema::Engine> {};

// Rows that point at rows the backup lacks are refused on both engines, the data as they were.
TEST_P(DanglingReferences, RefuseTheBackup)
{
    REVIZE_OPEN_TEST_DATABASE(live, GetParam(), true);
    configure(live);
    const QStringList withoutChecks =
        GetParam() == schema::Engine::SQLite
            ? QStringList{QStringLiteral("PRAGMA foreign_keys=OFF")}
            : QStringList{QStringLiteral("DO $$DECLARE c record; BEGIN FOR c IN SELECT conname FROM pg_constraint "
                                         "WHERE conrelid = 'strediska'::regclass AND contype = 'f' LOOP "
                                         "EXECUTE format('ALTER TABLE strediska DROP CONSTRAINT %I', c.conname); END LOOP; END$$")};
    ASSERT_NO_FATAL_FAILURE(writeBackup(
        GetParam(), withoutChecks + QStringList{QStringLiteral(
                        "INSERT INTO strediska (id, id_provozovatele, nazev) VALUES (7, 999, 'Sirotek')")}));

    const QStringList said = restoreThroughForm(live);
    EXPECT_EQ(said.value(0), kRestoreFailed) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(said.value(1), QStringLiteral("Záloha %1 je poškozená: řádky tabulky strediska odkazují na chybějící záznamy "
                                            "ve sloupci id_provozovatele")
                                 .arg(backupFile()));
    EXPECT_EQ(textOf(live.db(), kLiveId), kLiveText);
    EXPECT_TRUE(textOf(live.db(), kBackupId).isEmpty());
    EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT count(*) FROM strediska WHERE id = 7")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, DanglingReferences, bothEngines(), engineTestName);

class ForeignTablesAndColumns : public RestoreOutcome, public ::testing::WithParamInterface<schema::Engine> {};

// A backup with tables or columns the program does not have is no backup of the program, on either
// engine: restored, they were dropped without a word.
TEST_P(ForeignTablesAndColumns, RefuseTheBackupNamingThem)
{
    REVIZE_OPEN_TEST_DATABASE(live, GetParam(), true);
    configure(live);
    {
        // Written by the engine's own tool: the program's backup refuses such a database as well.
        REVIZE_OPEN_TEST_DATABASE(source, GetParam(), true);
        for (int i = 1; i <= 30; ++i)
            ASSERT_NO_FATAL_FAILURE(run(source.db(), QStringLiteral("CREATE TABLE navic_%1 (id INTEGER)").arg(i, 2, 10, QLatin1Char('0'))));
        ASSERT_NO_FATAL_FAILURE(run(source.db(), QStringLiteral("ALTER TABLE revize ADD COLUMN navic TEXT")));
        if (GetParam() == schema::Engine::SQLite)
            backup::sqliteOnlineCopy(source.sqliteFile(), backupFile(), true);
        else
            ASSERT_NO_FATAL_FAILURE(writePlainDumpOf(source, backupFile()));
    }

    EXPECT_EQ(restoreFailure(targetOf(live), backups_.path()).toStdString(),
              QStringLiteral("Soubor %1 není záloha databáze programu Revize, navíc: navic_01, navic_02, navic_03, navic_04, "
                             "navic_05 a dalších 26")
                  .arg(backupFile())
                  .toStdString());
    EXPECT_EQ(textOf(live.db(), kLiveId), kLiveText);
    EXPECT_TRUE(textOf(live.db(), kBackupId).isEmpty());
    EXPECT_EQ(safetyCopiesBeside(live), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Engines, ForeignTablesAndColumns, bothEngines(), engineTestName);

// A rule of the program's schema that the backup's rows break, made on the engine of the backup.
struct BrokenRuleCase {
    const char* name;
    schema::Engine engine;
    QStringList craft;
    const char* reason;        // after "Záloha <file> je poškozená: "
    const char* engineWords;   // part of what the error log keeps; empty: told before an engine read the rows
};
void PrintTo(const BrokenRuleCase& c, std::ostream* os) { *os << engineName(c.engine) << "_" << c.name; }

const QString kKindName = QStringLiteral("Provozní revize");
const char kNoName[] = "tabulka revize_druh obsahuje záznam bez hodnoty ve sloupci nazev (záznam s id_revize_druh 99)";
const char kTwoNames[] = "tabulka revize_druh obsahuje více záznamů se stejnou hodnotou ve sloupci nazev";

const BrokenRuleCase kBrokenRuleCases[] = {
    {"no_value", schema::Engine::SQLite,
     {QStringLiteral("PRAGMA writable_schema=ON"),
      QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, 'NOT NULL UNIQUE', 'UNIQUE') WHERE name = 'revize_druh'"),
      QStringLiteral("PRAGMA writable_schema=RESET"), QStringLiteral("INSERT INTO revize_druh (id_revize_druh, nazev) VALUES (99, NULL)")},
     kNoName, ""},
    {"two_of_a_name", schema::Engine::SQLite,
     {QStringLiteral("PRAGMA writable_schema=ON"),
      QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, 'NOT NULL UNIQUE', 'NOT NULL') WHERE name = 'revize_druh'"),
      QStringLiteral("DELETE FROM sqlite_master WHERE name = 'sqlite_autoindex_revize_druh_1'"),
      QStringLiteral("PRAGMA writable_schema=RESET"), QStringLiteral("VACUUM"),
      QStringLiteral("INSERT INTO revize_druh (id_revize_druh, nazev) VALUES (99, '%1')").arg(kKindName)},
     kTwoNames, "UNIQUE constraint failed: revize_druh.nazev"},
    {"no_value", schema::Engine::PostgreSQL,
     {QStringLiteral("ALTER TABLE revize_druh ALTER COLUMN nazev DROP NOT NULL"),
      QStringLiteral("INSERT INTO revize_druh (id_revize_druh, nazev) VALUES (99, NULL)")},
     kNoName, ""},
    {"two_of_a_name", schema::Engine::PostgreSQL,
     {QStringLiteral("ALTER TABLE revize_druh DROP CONSTRAINT revize_druh_nazev_key"),
      QStringLiteral("INSERT INTO revize_druh (id_revize_druh, nazev) VALUES (99, '%1')").arg(kKindName)},
     kTwoNames, "revize_druh_nazev_key"},
};

class BrokenRules : public RestoreOutcome, public ::testing::WithParamInterface<BrokenRuleCase> {};

// A rule the rows break is told in the program's words naming the table and the column, on both
// engines; the engine's own words go to the error log. Told after the safety copy (on the server,
// where the server checks the rows as it loads them), the copy of the unchanged data is gone again.
TEST_P(BrokenRules, AreToldInTheProgramsWordsAndTheEnginesGoToTheLog)
{
    const BrokenRuleCase& c = GetParam();
    REVIZE_OPEN_TEST_DATABASE(live, c.engine, true);
    configure(live);
    Module1().CestaLog = program_.file(QStringLiteral("chyby.log"));
    ASSERT_NO_FATAL_FAILURE(writeBackup(c.engine, c.craft));

    const QStringList said = restoreThroughForm(live);
    ASSERT_GE(said.size(), 2) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(said.at(0), kRestoreFailed);
    EXPECT_EQ(said.at(1).toStdString(), QStringLiteral("Záloha %1 je poškozená: %2").arg(backupFile(), QString::fromUtf8(c.reason)).toStdString());
    EXPECT_EQ(said.size(), 2) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(safetyCopiesBeside(live), QStringList());
    if (*c.engineWords) {
        QFile log(Module1().CestaLog);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QString::fromUtf8(c.engineWords)));
    }
    Module1().CestaLog.clear();
    EXPECT_EQ(textOf(live.db(), kLiveId), kLiveText);
    EXPECT_TRUE(textOf(live.db(), kBackupId).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rules, BrokenRules, ::testing::ValuesIn(kBrokenRuleCases),
                         [](const ::testing::TestParamInfo<BrokenRuleCase>& info) {
                             return engineName(info.param.engine) + "_" + info.param.name;
                         });

// A value of a server's backup that the program's rule refuses (a column widened on the server) is
// refused before the safety copy, in the words the embedded engine uses: each try left a full copy
// of the data in the backup folder, which the message did not mention.
struct ServerValueCase {
    const char* name;
    const char* type;    // revize.provedl made of this type
    const char* value;   // as SQL
    const char* reason;  // after "sloupec revize.provedl obsahuje "; nullptr: restored as the integer 2
};
void PrintTo(const ServerValueCase& c, std::ostream* os) { *os << c.name; }

class ServerValues : public RestoreOutcome, public ::testing::WithParamInterface<ServerValueCase> {};

TEST_P(ServerValues, AreRefusedBeforeTheSafetyCopy)
{
    const ServerValueCase& c = GetParam();
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::PostgreSQL, true);
    configure(live);
    ASSERT_NO_FATAL_FAILURE(writeBackup(
        schema::Engine::PostgreSQL,
        {QStringLiteral("ALTER TABLE revize ALTER COLUMN provedl TYPE %1").arg(QString::fromUtf8(c.type)),
         QStringLiteral("INSERT INTO revize (id, cislo, provedl) VALUES (5, 'R5', %1)").arg(QString::fromUtf8(c.value))}));

    const QString failure = restoreFailure(targetOf(live), backups_.path());
    if (!c.reason) {
        EXPECT_EQ(failure.toStdString(), "");
        EXPECT_EQ(scalarOf(live.db(), QStringLiteral("SELECT provedl FROM revize WHERE id = 5")).toInt(), 2);
        return;
    }
    EXPECT_EQ(failure.toStdString(),
              QStringLiteral("Záloha %1 je poškozená: sloupec revize.provedl obsahuje %2 (záznam s id 5)")
                  .arg(backupFile(), QString::fromUtf8(c.reason))
                  .toStdString());
    EXPECT_EQ(safetyCopiesBeside(live), QStringList());
    EXPECT_EQ(textOf(live.db(), kLiveId), kLiveText);
}

INSTANTIATE_TEST_SUITE_P(Values, ServerValues,
                         ::testing::Values(ServerValueCase{"word", "text", "'abc'", kNotWhole},
                                           ServerValueCase{"half", "numeric", "1.5", kNotWhole},
                                           ServerValueCase{"beyond_the_int", "bigint", "2147483653", kBeyondInt},
                                           ServerValueCase{"text_of_a_whole_number", "text", "' 2 '", nullptr}),
                         [](const ::testing::TestParamInfo<ServerValueCase>& info) { return std::string(info.param.name); });

struct StandIn {
    const char* name;
    std::function<void(const QString& path, const QString& folder)> make;
    const char* refusal;   // %1: the path
};
void PrintTo(const StandIn& c, std::ostream* os) { *os << c.name; }

const StandIn kStandIns[] = {
    {"pipe", [](const QString& path, const QString&) { ::mkfifo(QFile::encodeName(path).constData(), 0600); },
     "Záloha %1 není běžný soubor."},
    {"folder", [](const QString& path, const QString&) { QDir().mkpath(path); }, "Záloha %1 není běžný soubor."},
    {"device", [](const QString& path, const QString&) { QFile::link(QStringLiteral("/dev/null"), path); },
     "Záloha %1 není běžný soubor."},
    {"link_in_a_circle",
     [](const QString& path, const QString& folder) {
         QFile::link(QDir(folder).filePath(QStringLiteral("kruh")), path);
         QFile::link(path, QDir(folder).filePath(QStringLiteral("kruh")));
     },
     "Záloha %1 není běžný soubor."},
    {"link_to_nothing",
     [](const QString& path, const QString& folder) { QFile::link(QDir(folder).filePath(QStringLiteral("nic")), path); },
     "Záloha %1 neexistuje."},
    {"missing", [](const QString&, const QString&) {}, "Záloha %1 neexistuje."},
};

class BackupStandIn : public RestoreOutcome, public ::testing::WithParamInterface<StandIn> {};

// A pipe, device, folder or circle of links in place of revize.dat is refused for what it is, not
// said not to exist.
TEST_P(BackupStandIn, IsRefusedForWhatItIs)
{
    REVIZE_OPEN_TEST_DATABASE(live, schema::Engine::SQLite, true);
    configure(live);
    GetParam().make(backupFile(), backups_.path());
    EXPECT_EQ(restoreFailure(targetOf(live), backups_.path()), QString::fromUtf8(GetParam().refusal).arg(backupFile()));
    EXPECT_EQ(textOf(live.db(), kLiveId), kLiveText);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BackupStandIn, ::testing::ValuesIn(kStandIns),
                         [](const ::testing::TestParamInfo<StandIn>& info) { return std::string(info.param.name); });

// ---- scratch files

// The names that came into folder while work ran: made there, and moved there.
struct Arrivals {
    QStringList made;
    QStringList moved;
};

Arrivals arrivalsIn(const QString& folder, const std::function<void()>& work)
{
    Arrivals arrivals;
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    EXPECT_GE(::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO), 0);
    work();
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0)
                ((event->mask & IN_CREATE) ? arrivals.made : arrivals.moved) << QFile::decodeName(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    return arrivals;
}

QStringList scratchNames(const QStringList& names)
{
    static const QRegularExpression scratch(QStringLiteral("^\\..+\\.[0-9a-f]{32}\\.tmp$"));
    return names.filter(scratch);
}

enum class Action { Backup, Restore };

class ScratchArrival : public RestoreOutcome, public ::testing::WithParamInterface<std::tuple<schema::Engine, Action>> {};

// A scratch file is only ever locked under its own name: made under it and locked after, it could
// be found unlocked in between and removed by the clean-up of another backup or restore.
TEST_P(ScratchArrival, OnlyLockedUnderItsName)
{
    const auto [engine, action] = GetParam();
    REVIZE_OPEN_TEST_DATABASE(live, engine, true);
    configure(live);
    const backup::Target target = targetOf(live);
    ASSERT_NO_THROW(backup::backupDatabase(target, backups_.path()));
    const QString folder = action == Action::Restore && engine == schema::Engine::SQLite
                               ? QFileInfo(live.sqliteFile()).absolutePath()
                               : backups_.path();

    const Arrivals arrivals = arrivalsIn(folder, [&] {
        try {
            if (action == Action::Restore)
                backup::restoreDatabase(target, backups_.path());
            else
                backup::backupDatabase(target, backups_.path());
        } catch (const RuntimeError& e) {
            ADD_FAILURE() << e.description().toStdString();
        }
    });
    EXPECT_TRUE(scratchNames(arrivals.made).isEmpty()) << scratchNames(arrivals.made).join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(scratchNames(arrivals.moved).isEmpty()) << arrivals.moved.join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Actions, ScratchArrival,
                         ::testing::Combine(bothEngines(), ::testing::Values(Action::Backup, Action::Restore)),
                         [](const ::testing::TestParamInfo<std::tuple<schema::Engine, Action>>& info) {
                             return engineName(std::get<0>(info.param))
                                    + (std::get<1>(info.param) == Action::Restore ? "_restore" : "_backup");
                         });

}  // namespace

// The server restore's rows: read from pg_restore as a stream by the strict reader, and loaded
// only when the server takes the same rows the reader read.
#include "BackupFiles.h"
#include "RestoreOutcome.h"
#include "backup/files/BackupCopy.h"
#include "backup/BackupEngine.h"
#include "backup/restore/PostgresRestore.h"
#include "backup/restore/ToolRunner.h"
#include "platform/RuntimeError.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// ---- the reader

const char kDumpFrame[] =
    "--\n-- PostgreSQL database dump\n--\n\n\\restrict Ab12\n\n-- Dumped from database version 15.20\n\n"
    "SET statement_timeout = 0;\nSET lock_timeout = 0;\nSET idle_in_transaction_session_timeout = 0;\n"
    "SET client_encoding = 'UTF8';\nSET standard_conforming_strings = on;\n"
    "SELECT pg_catalog.set_config('search_path', '', false);\nSET check_function_bodies = false;\n"
    "SET xmloption = content;\nSET client_min_messages = warning;\nSET row_security = off;\n\n"
    "--\n-- Data for Name: texty; Type: TABLE DATA; Schema: public; Owner: revize\n--\n\n";
const char kDumpEnd[] = "\n\n--\n-- PostgreSQL database dump complete\n--\n\n\\unrestrict Ab12\n\n";
const char kTextsBlock[] = "COPY public.texty (id, text) FROM stdin;\n1\tjedna\n2\tdva\\nřádky\n\\.\n";
const char kQuestionsBlock[] = "COPY public.\"testy_otázky\" (id, \"order\", \"a\"\"b\") FROM stdin;\n\\.\n";

// What the reader hands on, block by block.
struct Collected : backup::DumpedRowsSink {
    struct Block {
        QStringList columns;
        QByteArray lines;
        qint64 count = -1;
    };
    QMap<QString, Block> blocks;
    QString current;

    void begin(const QString& table, const QStringList& columns) override
    {
        current = table;
        blocks.insert(table, Block{columns, {}, -1});
    }
    void rows(QByteArrayView lines) override { blocks[current].lines += lines; }
    void end(qint64 count) override { blocks[current].count = count; }
    void counter(const QString& table, qint64 lastId) override { counters.insert(table, lastId); }

    QMap<QString, qint64> counters;
};

struct DumpOutputCase {
    const char* name;
    QByteArray body;             // between the frame and its end
    const char* refusal;         // part of the refusal; nullptr: read
    QStringList textsColumns{};  // read: the columns of texty's block, none when it has none
};
void PrintTo(const DumpOutputCase& c, std::ostream* os) { *os << c.name; }

const DumpOutputCase kDumpOutputCases[] = {
    {"one_block", kTextsBlock, nullptr, {QStringLiteral("id"), QStringLiteral("text")}},
    {"no_block", "", nullptr},
    {"quoted_names", QByteArray(kQuestionsBlock) + kTextsBlock, nullptr, {QStringLiteral("id"), QStringLiteral("text")}},
    {"other_encoding", QByteArray("SET client_encoding = 'LATIN2';\n") + kTextsBlock,
     "je v kódování 'LATIN2', obnovit lze jen zálohu v kódování UTF8."},
    {"statement_before", QByteArray("DROP TABLE public.provozovatel;\n") + kTextsBlock,
     "neočekávaný řádek „DROP TABLE public.provozovatel;“"},
    {"statement_after", QByteArray(kTextsBlock) + "DELETE FROM public.revize_archiv;\n", "neočekávaný řádek „DELETE"},
    {"statement_after_setting", "SET lock_timeout = 0; DROP TABLE public.texty;\n", "neočekávaný řádek „SET lock"},
    {"unlisted_setting", "SET session_replication_role = replica;\n", "neočekávaný řádek „SET session"},
    {"two_blocks", QByteArray(kTextsBlock) + kTextsBlock, "tabulka texty: více bloků dat"},
    {"other_table", "COPY public.cizi (id) FROM stdin;\n\\.\n", "neočekávaný řádek „COPY public.cizi"},
    {"other_schema", "COPY cizi.texty (id, text) FROM stdin;\n\\.\n", "neočekávaný řádek „COPY cizi.texty"},
    {"column_twice", "COPY public.texty (id, id) FROM stdin;\n\\.\n", "neočekávaný řádek"},
    {"upper_case_bare_name", "COPY public.texty (ID, text) FROM stdin;\n\\.\n", "neočekávaný řádek"},
    {"copy_from_program", "COPY public.texty (id, text) FROM PROGRAM 'rm -rf /';\n\\.\n", "neočekávaný řádek"},
    {"copy_then_statement", "COPY public.texty (id, text) FROM stdin; DROP TABLE public.texty;\n\\.\n",
     "neočekávaný řádek"},
    {"no_end", "COPY public.texty (id, text) FROM stdin;\n1\tjedna\n", "tabulka texty: chybí konec dat"},
    // A CR refuses the block: the server ends the copy at "\.\r" and drops the next block, which
    // the reader would take as rows.
    {"crlf_block",
     QByteArray("COPY public.texty (id, text) FROM stdin;\n1\tjedna\r\n2\tdva\r\n\\.\r\n") + kQuestionsBlock,
     "tabulka texty: řádek dat se znakem CR"},
    {"carriage_return_inside_row", "COPY public.texty (id, text) FROM stdin;\n1\tjed\rna\n\\.\n",
     "tabulka texty: řádek dat se znakem CR"},
    {"end_line_with_more", "COPY public.texty (id, text) FROM stdin;\n1\tjedna\n\\.x\n2\tdva\n\\.\n",
     "tabulka texty: řádek dat začíná „\\.“"},
    {"end_line_with_blank", "COPY public.texty (id, text) FROM stdin;\n\\. \n\\.\n", "tabulka texty: řádek dat začíná „\\.“"},
};

// Each output is read whole and in small pieces alike: pg_restore's output comes in pieces that
// break lines anywhere.
class PostgresDumpReader : public ::testing::TestWithParam<std::tuple<DumpOutputCase, int>> {};

TEST_P(PostgresDumpReader, TakesOnlyTheRowsOfTheNamedTables)
{
    const DumpOutputCase& c = std::get<0>(GetParam());
    const int pieceSize = std::get<1>(GetParam());
    const QByteArray output = kDumpFrame + c.body + kDumpEnd;
    const QStringList tables{QStringLiteral("texty"), QStringLiteral("testy_otázky")};
    Collected collected;
    try {
        backup::DumpedRowsReader reader(tables, QStringLiteral("revize.dat"), collected);
        for (qsizetype at = 0; at < output.size(); at += pieceSize)
            reader.read(QByteArrayView(output).sliced(at, qMin<qsizetype>(pieceSize, output.size() - at)));
        reader.finish();
        if (c.refusal)
            FAIL() << "read";
    } catch (const RuntimeError& e) {
        if (!c.refusal)
            FAIL() << e.description().toStdString();
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("Záloha revize.dat ")));
        EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.refusal))) << e.description().toStdString();
        return;
    }
    EXPECT_EQ(collected.blocks.contains(QStringLiteral("texty")), !c.textsColumns.isEmpty());
    if (c.textsColumns.isEmpty())
        return;
    const Collected::Block texts = collected.blocks.value(QStringLiteral("texty"));
    EXPECT_EQ(texts.columns, c.textsColumns);
    EXPECT_EQ(texts.lines, QByteArray("1\tjedna\n2\tdva\\nřádky\n"));
    EXPECT_EQ(texts.count, 2);
    if (collected.blocks.contains(QStringLiteral("testy_otázky"))) {
        const Collected::Block questions = collected.blocks.value(QStringLiteral("testy_otázky"));
        EXPECT_EQ(questions.columns, (QStringList{QStringLiteral("id"), QStringLiteral("order"), QStringLiteral("a\"b")}));
        EXPECT_TRUE(questions.lines.isEmpty());
        EXPECT_EQ(questions.count, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, PostgresDumpReader,
                         ::testing::Combine(::testing::ValuesIn(kDumpOutputCases), ::testing::Values(1 << 20, 1, 5)),
                         [](const ::testing::TestParamInfo<std::tuple<DumpOutputCase, int>>& info) {
                             const int size = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name)
                                    + (size > 1000 ? "_whole" : "_pieces_of_" + std::to_string(size));
                         });

// The counters pg_restore sets after the rows, read as strictly as the rows.
struct CounterLineCase {
    const char* name;
    QByteArray body;
    QMap<QString, qint64> counters;   // read, by table
    bool refused = false;
};
void PrintTo(const CounterLineCase& c, std::ostream* os) { *os << c.name; }

const QByteArray kLawCounter = "SELECT pg_catalog.setval('public.zakony_id_zakon_seq', 7, true);\n";

const CounterLineCase kCounterLineCases[] = {
    {"given_out", kLawCounter, {{QStringLiteral("zakony"), 7}}},
    // A sequence not yet called gives out its value next.
    {"not_yet_called", "SELECT pg_catalog.setval('public.zakony_id_zakon_seq', 1, false);\n", {{QStringLiteral("zakony"), 0}}},
    {"quoted_name", QByteArray(kTextsBlock) + "SELECT pg_catalog.setval('public.\"testy_otázky_id_seq\"', 12, true);\n",
     {{QStringLiteral("testy_otázky"), 12}}},
    {"beyond_64_bits", "SELECT pg_catalog.setval('public.zakony_id_zakon_seq', 9223372036854775808, true);\n", {}, true},
    {"not_whole", "SELECT pg_catalog.setval('public.zakony_id_zakon_seq', 7.5, true);\n", {}, true},
    {"text", "SELECT pg_catalog.setval('public.zakony_id_zakon_seq', '7', true);\n", {}, true},
    {"expression", "SELECT pg_catalog.setval('public.zakony_id_zakon_seq', (SELECT 7), true);\n", {}, true},
    {"without_called", "SELECT pg_catalog.setval('public.zakony_id_zakon_seq', 7);\n", {}, true},
    {"other_sequence", "SELECT pg_catalog.setval('public.cizi_seq', 7, true);\n", {}, true},
    {"other_schema", "SELECT pg_catalog.setval('cizi.zakony_id_zakon_seq', 7, true);\n", {}, true},
    {"statement_after", "SELECT pg_catalog.setval('public.zakony_id_zakon_seq', 7, true); DROP TABLE public.zakony;\n", {}, true},
    {"twice", kLawCounter + kLawCounter, {}, true},
    {"inside_a_block", "COPY public.texty (id, text) FROM stdin;\n" + kLawCounter + "\\.\n", {}},
};

class PostgresDumpCounters : public ::testing::TestWithParam<CounterLineCase> {};

TEST_P(PostgresDumpCounters, AreReadOnlyForTheVersionsSequences)
{
    const CounterLineCase& c = GetParam();
    const QMap<QString, QString> sequences{{QStringLiteral("zakony_id_zakon_seq"), QStringLiteral("zakony")},
                                           {QStringLiteral("testy_otázky_id_seq"), QStringLiteral("testy_otázky")}};
    Collected collected;
    try {
        backup::DumpedRowsReader reader({QStringLiteral("texty")}, QStringLiteral("revize.dat"), collected, sequences);
        reader.read(kDumpFrame + c.body + kDumpEnd);
        reader.finish();
        EXPECT_FALSE(c.refused) << "read";
    } catch (const RuntimeError& e) {
        EXPECT_TRUE(c.refused) << e.description().toStdString();
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("Záloha revize.dat je poškozená: neočekávaný řádek „SELECT")))
            << e.description().toStdString();
        return;
    }
    EXPECT_EQ(collected.counters, c.counters);
}

INSTANTIATE_TEST_SUITE_P(Lines, PostgresDumpCounters, ::testing::ValuesIn(kCounterLineCases),
                         [](const ::testing::TestParamInfo<CounterLineCase>& info) { return std::string(info.param.name); });

// A line longer than the cap, in the pieces the output brings after the rows before it.
struct LongLine {
    const char* name;
    QList<QByteArray> pieces;
    int rowsBefore;   // handed on before the refusal
};
void PrintTo(const LongLine& c, std::ostream* os) { *os << c.name; }

constexpr qsizetype kSmallCap = 1024 * 1024;
const QByteArray kRow = "1\t" + QByteArray(1000, 'x') + '\n';

const LongLine kLongLines[] = {
    // A line is refused as soon as it grows past the cap: a 1.1 GB line read whole reaches a 2.1 GB
    // peak.
    {"grows_piece_by_piece", {kRow, "2\t" + QByteArray(400 * 1024, 'x'), QByteArray(400 * 1024, 'x'), QByteArray(400 * 1024, 'x')}, 1},
    {"ends_in_the_next_piece", {kRow, "2\t" + QByteArray(800 * 1024, 'x'), QByteArray(400 * 1024, 'x') + "\n\\.\n"}, 1},
    {"whole_in_one_piece", {kRow, "2\t" + QByteArray(kSmallCap, 'x') + "\n\\.\n"}, 1},
    // The cap bounds one line, not the rows.
    {"after_rows_beyond_the_cap", {kRow.repeated(3000), "2\t" + QByteArray(2 * kSmallCap, 'x')}, 3000},
};

class PostgresDumpReaderCap : public ::testing::TestWithParam<LongLine> {
protected:
    void SetUp() override { backup::setToolOutputCapBytes(kSmallCap); }
    void TearDown() override { backup::setToolOutputCapBytes(backup::kToolOutputCapBytes); }
};

TEST_P(PostgresDumpReaderCap, IsRefusedBeforeItIsHeld)
{
    Collected collected;
    backup::DumpedRowsReader reader({QStringLiteral("texty")}, QStringLiteral("revize.dat"), collected);
    reader.read(QByteArray(kDumpFrame) + "COPY public.texty (id, text) FROM stdin;\n");
    try {
        for (const QByteArray& piece : GetParam().pieces)
            reader.read(piece);
        reader.finish();
        ADD_FAILURE() << "read";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("Program pg_restore vypsal řádek delší než 1 MB, zálohu nelze načíst."));
    }
    EXPECT_LE(reader.largestHeld(), kSmallCap);
    EXPECT_EQ(collected.blocks.value(QStringLiteral("texty")).lines.count('\n'), GetParam().rowsBefore);
}

INSTANTIATE_TEST_SUITE_P(Feeds, PostgresDumpReaderCap, ::testing::ValuesIn(kLongLines),
                         [](const ::testing::TestParamInfo<LongLine>& info) { return std::string(info.param.name); });

// ---- pg_restore ending badly

struct ToolEnd {
    const char* name;
    const char* script;    // the stand-in pg_restore's body
    QString toldAfter;     // after "Záloha … je poškozená: "
};
void PrintTo(const ToolEnd& c, std::ostream* os) { *os << c.name; }

const ToolEnd kToolEnds[] = {
    // A damaged compressed dump crashes pg_restore: the refusal says so instead of ending after its
    // colon.
    {"crash", "kill -s SEGV $$", QStringLiteral("Program pg_restore skončil abnormálně.")},
    {"crash_after_words", "echo 'pg_restore: chyba' >&2; kill -s SEGV $$",
     QStringLiteral("Program pg_restore skončil abnormálně. pg_restore: chyba")},
    {"silent_failure", "exit 3", QStringLiteral("Program pg_restore skončil s kódem 3.")},
    {"words", "echo 'pg_restore: error: input file is too short' >&2; exit 1",
     QStringLiteral("pg_restore: error: input file is too short")},
    {"endless_words", "i=0; while [ $i -lt 3000 ]; do echo \"pg_restore: chyba $i\" >&2; i=$((i+1)); done; exit 1",
     QStringLiteral("pg_restore: chyba 0\npg_restore: chyba 1\npg_restore: chyba 2\npg_restore: chyba 3\npg_restore: chyba 4\n"
                    "pg_restore: chyba 5\npg_restore: chyba 6\npg_restore: chyba 7…")},
};

// A stand-in pg_restore first on the path.
class PostgresDumpToolEnd : public ::testing::TestWithParam<ToolEnd> {
protected:
    void SetUp() override
    {
        QFile tool(tools_.file(QStringLiteral("pg_restore")));
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.write(QByteArray("#!/bin/sh\n") + GetParam().script + '\n');
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", tools_.path().toLocal8Bit() + ':' + path_);
    }
    void TearDown() override { qputenv("PATH", path_); }

    TempFolder tools_;
    const QByteArray path_ = qgetenv("PATH");
};

TEST_P(PostgresDumpToolEnd, IsToldAfterTheDamage)
{
    TempFolder backups;
    const QString file = backup::backupFilePath(backups.path());
    QFile dump(file);
    ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
    dump.write("PGDMP" + QByteArray(200, '\x7f'));
    dump.close();
    try {
        backup::verifyPostgresBackup(file);
        ADD_FAILURE() << "read";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("Záloha %1 je poškozená: ").arg(file) + GetParam().toldAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, PostgresDumpToolEnd, ::testing::ValuesIn(kToolEnds),
                         [](const ::testing::TestParamInfo<ToolEnd>& info) { return std::string(info.param.name); });

// ---- backup and restore on the server

constexpr int kRowId = 990001;

void execOrFail(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

qint64 countOf(const QSqlDatabase& db, const QString& table)
{
    return scalarOf(db, QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
}

// The references among the tables with their definitions.
const QString kReferences = QStringLiteral("SELECT string_agg(conrelid::regclass || ' ' || conname || ' ' || "
                                           "pg_get_constraintdef(oid), '; ' ORDER BY conrelid::regclass::text, conname) "
                                           "FROM pg_constraint WHERE contype = 'f'");

class PostgresStream : public ::testing::Test {
protected:
    // A custom-format backup of source as revize.dat, its rows not compressed, so that a test
    // can alter them in place.
    void writePlainBackupOf(const TestDatabase& source) { writePlainDumpOf(source, backupFile()); }

    // Such a backup of a database with 20 archived reports of the kind "Provozní revize".
    void writeBackupOfArchivedReports()
    {
        REVIZE_OPEN_TEST_DATABASE(source, schema::Engine::PostgreSQL, true);
        ASSERT_NO_FATAL_FAILURE(execOrFail(source.db(), QStringLiteral("INSERT INTO revize_archiv (druhrevize) "
                                                                       "SELECT 'Provozní revize' FROM generate_series(1, 20)")));
        ASSERT_NO_FATAL_FAILURE(writePlainBackupOf(source));
    }

    QString backupFile() const { return backup::backupFilePath(backups_.path()); }

    TempFolder backups_;
};

// The check and the load read pg_restore's output as it comes: neither refuses rows beyond what
// a run may hold at once.
TEST_F(PostgresStream, RowsBeyondTheCapAreBackedUpAndRestored)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    ASSERT_NO_FATAL_FAILURE(
        execOrFail(t.db(), QStringLiteral("INSERT INTO zavady (text) SELECT repeat('ž', 500) FROM generate_series(1, 3000)")));
    const qint64 rows = countOf(t.db(), QStringLiteral("zavady"));
    const QVariant references = scalarOf(t.db(), kReferences);
    ASSERT_FALSE(references.toString().isEmpty());
    backup::setToolOutputCapBytes(1024 * 1024);
    try {
        backup::backupDatabase(targetOf(t), backups_.path());
        ASSERT_NO_FATAL_FAILURE(execOrFail(t.db(), QStringLiteral("DELETE FROM zavady")));
        backup::restoreDatabase(targetOf(t), backups_.path());
    } catch (const RuntimeError& e) {
        ADD_FAILURE() << e.description().toStdString();
    }
    backup::setToolOutputCapBytes(backup::kToolOutputCapBytes);
    EXPECT_EQ(countOf(t.db(), QStringLiteral("zavady")), rows);
    EXPECT_EQ(countOf(t.db(), QStringLiteral("zavady WHERE text = repeat('ž', 500)")), 3000);
    EXPECT_EQ(scalarOf(t.db(), kReferences), references);
}

// The rows load before the references among the tables: those made again after them refuse a
// backup whose rows point at rows it lacks.
TEST_F(PostgresStream, RowsPointingAtMissingRowsAreRefused)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    {
        REVIZE_OPEN_TEST_DATABASE(source, schema::Engine::PostgreSQL, true);
        ASSERT_NO_FATAL_FAILURE(execOrFail(source.db(), QStringLiteral("ALTER TABLE strediska DROP CONSTRAINT "
                                                                       "strediska_id_provozovatele_fkey")));
        ASSERT_NO_FATAL_FAILURE(execOrFail(
            source.db(), QStringLiteral("INSERT INTO strediska (id, id_provozovatele, nazev) VALUES (7, 999, 'Kotelna')")));
        ASSERT_NO_FATAL_FAILURE(writePlainBackupOf(source));
    }
    ASSERT_NO_FATAL_FAILURE(execOrFail(t.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, 'živá')").arg(kRowId)));
    const QString failure = restoreFailure(targetOf(t), backups_.path());
    // Told as the rows of the embedded engine are: the backup's fault, in the program's words.
    EXPECT_EQ(failure, QStringLiteral("Záloha %1 je poškozená: řádky tabulky strediska odkazují na chybějící záznamy "
                                      "ve sloupci id_provozovatele")
                           .arg(backupFile()));
    EXPECT_EQ(countOf(t.db(), QStringLiteral("texty WHERE id = %1").arg(kRowId)), 1);
    EXPECT_EQ(countOf(t.db(), QStringLiteral("strediska WHERE id_provozovatele = 999")), 0);
}

// A backup whose rows of revize were altered in place, each alteration of the same length.
struct AlteredRows {
    const char* name;
    const char* secondFirm;   // revize.firma of report 2; each report's firma ends its line
    QByteArray rowEnd;        // replaced wherever it is
    QByteArray alteredRowEnd;
    bool crlfEndLine;         // revize's end line "\.\r" too
    const char* refusal;      // part of the refusal; by the check, or while the rows load
};
void PrintTo(const AlteredRows& c, std::ostream* os) { *os << c.name; }

const AlteredRows kAlteredRows[] = {
    // A CR refuses the backup: the server ends the rows of revize at "\.\r" and leaves the archive
    // empty, and the reader would take the archive's block as rows of revize.
    {"crlf_block_of_revize", "Kotlárna@", "@\n", "\r\n", true, "je poškozená: tabulka revize: řádek dat se znakem CR"},
    // The server ends the data at "\." inside a row: the rows after it would be lost.
    {"end_marker_inside_a_row", "Kotlárna@.", "@.\n", "\\.\n", false,
     "je poškozená: tabulka revize: server jich načetl 2, záloha jich má 3."},
};

class PostgresAlteredRows : public PostgresStream, public ::testing::WithParamInterface<AlteredRows> {};

TEST_P(PostgresAlteredRows, RestoreIsRefusedAndDataStay)
{
    const AlteredRows& c = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    {
        REVIZE_OPEN_TEST_DATABASE(source, schema::Engine::PostgreSQL, true);
        ASSERT_NO_FATAL_FAILURE(execOrFail(
            source.db(), QStringLiteral("INSERT INTO revize (id, cislo, firma) VALUES (1, 'R1', 'Kotlárna@'), "
                                        "(2, 'R2', '%1'), (3, 'R3', 'Kotlárna@')")
                             .arg(QString::fromUtf8(c.secondFirm))));
        ASSERT_NO_FATAL_FAILURE(execOrFail(source.db(), QStringLiteral("INSERT INTO revize_archiv (druhrevize) "
                                                                       "SELECT 'Provozní revize' FROM generate_series(1, 20)")));
        ASSERT_NO_FATAL_FAILURE(writePlainBackupOf(source));
    }
    {
        QFile f(backupFile());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray archive = f.readAll();
        const qsizetype last = archive.lastIndexOf(c.rowEnd);
        ASSERT_GE(last, 0);
        archive.replace(c.rowEnd, c.alteredRowEnd);
        if (c.crlfEndLine) {
            const qsizetype endLine = archive.indexOf("\\.\n\n", last);
            ASSERT_GE(endLine, 0);
            archive.replace(endLine, 4, "\\.\r\n");
        }
        ASSERT_TRUE(f.seek(0));
        ASSERT_EQ(f.write(archive), archive.size());
    }
    ASSERT_NO_FATAL_FAILURE(execOrFail(t.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, 'živá')").arg(kRowId)));
    const QString failure = restoreFailure(targetOf(t), backups_.path());
    EXPECT_TRUE(failure.contains(QString::fromUtf8(c.refusal)))
        << failure.toStdString() << ", " << countOf(t.db(), QStringLiteral("revize")) << " reports and "
        << countOf(t.db(), QStringLiteral("revize_archiv")) << " archive rows";
    EXPECT_EQ(countOf(t.db(), QStringLiteral("texty WHERE id = %1").arg(kRowId)), 1);
    EXPECT_EQ(countOf(t.db(), QStringLiteral("revize")), 0);
    // Refused, the data unchanged: no safety copy stays, not even one written before the load.
    EXPECT_EQ(QDir(backups_.path()).entryList({QStringLiteral("revize_pred_obnovou_*")}, QDir::Files), QStringList());
}

// A backup written over in place between the check and the load, with other rows of the same shape,
// is refused rather than restored with rows of both files.
TEST_F(PostgresStream, BackupWrittenOverAfterTheCheckIsRefused)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    ASSERT_NO_FATAL_FAILURE(writeBackupOfArchivedReports());
    ASSERT_NO_FATAL_FAILURE(execOrFail(t.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, 'živá')").arg(kRowId)));
    bool written = false;
    backup::setBeforeSafetyCopyHook([&] {
        QFile f(backupFile());
        QByteArray archive = f.open(QIODevice::ReadWrite) ? f.readAll() : QByteArray();
        archive.replace("Provozní revize", "Provozní REVIZE");
        written = f.seek(0) && f.write(archive) == archive.size();
    });
    const auto noHook = qScopeGuard([] { backup::setBeforeSafetyCopyHook({}); });
    const QString failure = restoreFailure(targetOf(t), backups_.path());
    EXPECT_TRUE(failure.endsWith(QStringLiteral("Záloha %1 se od kontroly změnila.").arg(backupFile())))
        << failure.toStdString() << ", "
        << countOf(t.db(), QStringLiteral("revize_archiv WHERE druhrevize = 'Provozní REVIZE'"))
        << " rows written after the check";
    EXPECT_TRUE(written);
    EXPECT_EQ(countOf(t.db(), QStringLiteral("texty WHERE id = %1").arg(kRowId)), 1);
    EXPECT_EQ(countOf(t.db(), QStringLiteral("revize_archiv")), 0);
}

// A backup written over after the check and back before the second read reads again as it was
// copied: only its identity tells that it changed.
TEST_F(PostgresStream, BackupWrittenBackBeforeTheSecondReadIsRefused)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    ASSERT_NO_FATAL_FAILURE(writeBackupOfArchivedReports());
    QFile f(backupFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray original = f.readAll();
    ASSERT_TRUE(backdate(backupFile()));
    const QByteArray other = QByteArray(original).replace("Provozní revize", "Provozní REVIZE");
    ASSERT_NE(other, original);
    ASSERT_NO_FATAL_FAILURE(execOrFail(t.db(), QStringLiteral("INSERT INTO texty (id, text) VALUES (%1, 'živá')").arg(kRowId)));
    int written = 0;
    backup::setBackupReadHook([&](backup::BackupReadStep step) {
        if (step == backup::BackupReadStep::Checked)
            written += writeInPlace(backupFile(), other);
        if (step == backup::BackupReadStep::Loaded)
            written += writeInPlace(backupFile(), original);
    });
    const auto noHook = qScopeGuard([] { backup::setBackupReadHook({}); });
    const QString failure = restoreFailure(targetOf(t), backups_.path());
    EXPECT_EQ(written, 2);
    EXPECT_TRUE(failure.endsWith(QStringLiteral("Záloha %1 se od kontroly změnila.").arg(backupFile()))) << failure.toStdString();
    EXPECT_EQ(countOf(t.db(), QStringLiteral("texty WHERE id = %1").arg(kRowId)), 1);
    EXPECT_EQ(countOf(t.db(), QStringLiteral("revize_archiv")), 0);
}

INSTANTIATE_TEST_SUITE_P(Backups, PostgresAlteredRows, ::testing::ValuesIn(kAlteredRows),
                         [](const ::testing::TestParamInfo<AlteredRows>& info) { return std::string(info.param.name); });

}  // namespace

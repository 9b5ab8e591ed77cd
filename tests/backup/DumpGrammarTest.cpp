// What pg_restore writes of a dump, read by the grammar alone, on its real output: the fixtures
// were written by pg_restore 15 from a dump of the program's schema (see fixtures/README.md).
#include "backup/restore/DumpGrammar.h"
#include "backup/restore/PostgresRestore.h"
#include "database/schema/Schema.h"
#include "platform/RuntimeError.h"

#include <QFile>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The schema version of the database the fixtures were dumped from.
constexpr int kFixtureVersion = 7;

// Reads a fixture from the folder named by REVIZE_DUMP_FIXTURES as UTF-8. A missing file records a
// non-fatal failure and yields an empty string, so the test goes on and fails at its own
// expectations.
QString fixture(const char* name)
{
    QFile file(QStringLiteral(REVIZE_DUMP_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no fixture " << file.fileName().toStdString();
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// The list fixture is read once, on the first call, into a function-local static that every test
// in the process then shares.
const QString& listing()
{
    static const QString text = fixture("pg_restore_list.txt");
    return text;
}

// Duplicates collapse and order is lost, so set comparisons cannot see a name listed twice; the
// size checks alongside them catch that.
QSet<QString> setOf(const QStringList& names) { return QSet<QString>(names.cbegin(), names.cend()); }

// ---- the list of entries

struct ListedEntryCase {
    const char* name;
    const char* kind;
    // Passed as the names argument of listedEntries, so names with blanks can be matched whole.
    QStringList names;   // looked for
    QString entry;       // the one taken by that name
    // The exact bytes expected from entriesOf, trailing newline included.
    const char* line;    // its line; nullptr: none
};
// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const ListedEntryCase& c, std::ostream* os) { *os << c.name; }

// The sequence names of the dump, with blanks and accents as the list writes them; several cases
// look for all of them at once.
const QStringList kDumpedSequences{QStringLiteral("cislo revizi"), QStringLiteral("Číslování Revizí"),
                                   QStringLiteral("Číslo ceníku"), QStringLiteral("testy_otázky_id_seq")};

// With both "cislo" and "cislo revizi" looked for, the line "… SEQUENCE SET public cislo revizi
// postgres" goes to the longer name, so "cislo" gets nothing. "other_kind" shows the kind argument
// selects which entries are read at all.
const ListedEntryCase kListedEntryCases[] = {
    {"rows_of_a_table", "TABLE DATA", {}, QStringLiteral("revize"), "3830; 0 16683 TABLE DATA public revize postgres\n"},
    {"table_itself", "TABLE", {}, QStringLiteral("revize"), "251; 1259 16683 TABLE public revize postgres\n"},
    {"accented_name", "TABLE DATA", {}, QStringLiteral("testy_otázky"), "3859; 0 16866 TABLE DATA public testy_otázky postgres\n"},
    {"owner_with_blanks", "TABLE DATA", {}, QStringLiteral("texty"), "3796; 0 16401 TABLE DATA public texty správce dat\n"},
    {"name_that_starts_another", "TABLE DATA", {}, QStringLiteral("revize_plan"),
     "3856; 0 16848 TABLE DATA public revize_plan postgres\n"},
    // The list writes "cislo revizi postgres": taken by its first word, the counter was dropped and
    // the restored reports' ids started again after the highest row's.
    {"sequence_with_a_blank", "SEQUENCE SET", kDumpedSequences, QStringLiteral("cislo revizi"),
     "3883; 0 0 SEQUENCE SET public cislo revizi postgres\n"},
    {"sequence_with_blanks_and_accents", "SEQUENCE SET", kDumpedSequences, QStringLiteral("Číslování Revizí"),
     "3919; 0 0 SEQUENCE SET public Číslování Revizí postgres\n"},
    {"sequence_of_an_owned_column", "SEQUENCE SET", kDumpedSequences, QStringLiteral("Číslo ceníku"),
     "3918; 0 0 SEQUENCE SET public Číslo ceníku postgres\n"},
    {"longest_name_looked_for", "SEQUENCE SET", {QStringLiteral("cislo"), QStringLiteral("cislo revizi")},
     QStringLiteral("cislo revizi"), "3883; 0 0 SEQUENCE SET public cislo revizi postgres\n"},
    {"shorter_name_looked_for", "SEQUENCE SET", {QStringLiteral("cislo"), QStringLiteral("cislo revizi")},
     QStringLiteral("cislo"), nullptr},
    {"not_looked_for", "SEQUENCE SET", {}, QStringLiteral("cislo revizi"), nullptr},
    {"other_kind", "SEQUENCE OWNED BY", {QStringLiteral("Číslo ceníku")}, QStringLiteral("Číslo ceníku"),
     "3882; 0 0 SEQUENCE OWNED BY public Číslo ceníku postgres\n"},
};

class ListedEntries : public ::testing::TestWithParam<ListedEntryCase> {};

TEST_P(ListedEntries, AreTakenByTheirName)
{
    const ListedEntryCase& c = GetParam();
    // The bytes entriesOf returns for the case's one name are compared with the expected line, or
    // with an empty string when no line is expected.
    const QByteArray entries =
        backup::pgdump::entriesOf(backup::pgdump::listedEntries(listing(), QLatin1String(c.kind), c.names), {c.entry});
    EXPECT_EQ(entries.toStdString(), c.line ? std::string(c.line) : std::string());
}

// Each case is named after its name field, which must therefore be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(CapturedList, ListedEntries, ::testing::ValuesIn(kListedEntryCases),
                         [](const ::testing::TestParamInfo<ListedEntryCase>& info) { return std::string(info.param.name); });

// Every table of the dumped version is listed once with its rows, by its own name.
TEST(CapturedDump, ListsEachTableOfItsVersionOnce)
{
    // The keys of the version's table map are the table names the list must contain.
    const QSet<QString> tables = setOf(schema::tablesOfVersion(kFixtureVersion).keys());
    for (const char* kind : {"TABLE", "TABLE DATA"}) {
        const QMultiMap<QString, QByteArray> listed = backup::pgdump::listedEntries(listing(), QLatin1String(kind));
        // Set equality proves every table appears and no other does; the size check below proves
        // none appears twice, since the multimap keeps repeats that uniqueKeys drops.
        EXPECT_EQ(setOf(listed.uniqueKeys()), tables) << kind;
        EXPECT_EQ(listed.size(), tables.size()) << kind;
    }
}

// The definitions name the sequence of every key whose ids the database gives out, in both forms
// pg_dump writes, and the list sets each of them once by that name.
TEST(CapturedDump, NamesTheSequenceOfEveryKey)
{
    // QMap::insert replaces an earlier value for the same key, so a column named twice keeps its
    // last sequence.
    QMap<QString, QString> sequences;   // "table.column" -> sequence
    for (const backup::pgdump::SequenceOwner& owner :
         backup::pgdump::sequenceOwners(fixture("pg_restore_sequences.sql")))
        sequences.insert(owner.table + u'.' + owner.column, owner.sequence);
    QSet<QString> keys;
    for (const schema::IdKey& key : schema::idKeysOfVersion(kFixtureVersion))
        keys.insert(key.table + u'.' + key.column);
    // The keys found in the definitions must be exactly the id keys the schema version declares:
    // none missing, none extra.
    EXPECT_EQ(setOf(sequences.keys()), keys);
    EXPECT_EQ(sequences.value(QStringLiteral("revize.id")), QStringLiteral("cislo revizi"));
    EXPECT_EQ(sequences.value(QStringLiteral("zakony.id_zakon")), QStringLiteral("Číslování Revizí"));
    EXPECT_EQ(sequences.value(QStringLiteral("cenik.id")), QStringLiteral("Číslo ceníku"));   // OWNED BY
    EXPECT_EQ(sequences.value(QStringLiteral("testy_otázky.id")), QStringLiteral("testy_otázky_id_seq"));

    // Only the sequences found in the definitions are looked for, so a name with blanks is matched
    // whole rather than cut at its first blank.
    const QMultiMap<QString, QByteArray> set =
        backup::pgdump::listedEntries(listing(), QStringLiteral("SEQUENCE SET"), sequences.values());
    // Iterating a QMap yields its values, so this runs once per sequence and requires exactly one
    // SEQUENCE SET entry for it.
    for (const QString& sequence : sequences)
        EXPECT_EQ(set.count(sequence), 1) << sequence.toStdString();
}

// ---- the rows

struct ReadBlock {
    // Column names from the block's COPY line, which each row's field count is checked against.
    QStringList columns;
    QList<QByteArray> rows;
};

// The output of --data-only line by line as the reader takes it: each line outside a block is a
// frame line, a block's start or a counter, each inside one a row or the block's end.
struct ReadOutput {
    // Keyed by table; a second COPY block for the same table replaces the first.
    QMap<QString, ReadBlock> blocks;
    QMap<QString, qint64> counters;
    QStringList encodings;
    QStringList otherLines;
};

// A small state machine: a non-empty block name means the reader is inside a COPY block. Outside
// one, a line is tried as a COPY line, then a setval, then a frame line, in that order.
ReadOutput readOutput(const QString& output)
{
    using namespace backup::pgdump;
    ReadOutput read;
    QString block;
    for (const QString& line : output.split(u'\n')) {
        if (!block.isEmpty()) {
            // Block lines go back to UTF-8 bytes because blockLine and rowFields work on bytes,
            // not on text.
            const QByteArray bytes = line.toUtf8();
            const BlockLine kind = blockLine(bytes);
            // Only the end line clears the block, which sends the next line back through the frame
            // checks.
            if (kind == BlockLine::End)
                block.clear();
            else if (kind == BlockLine::Row)
                read.blocks[block].rows << bytes;
            else
                read.otherLines << line;
        } else if (const std::optional<CopyLine> copy = copyLine(line)) {
            block = copy->table;
            read.blocks.insert(block, {copy->columns, {}});
        } else if (const std::optional<SetvalLine> setval = setvalLine(line)) {
            read.counters.insert(setval->sequence, setval->lastId);
        } else if (const std::optional<FrameLine> frame = frameLine(line)) {
            if (frame->clientEncoding)
                read.encodings << *frame->clientEncoding;
        } else {
            read.otherLines << line;
        }
    }
    return read;
}

TEST(CapturedDump, RowsAndCountersAreReadLineByLine)
{
    const ReadOutput read = readOutput(fixture("pg_restore_rows.sql"));
    // Every line of the output must have been recognised by one of the grammar's readers.
    EXPECT_EQ(read.otherLines, QStringList());
    // The encoding is kept as written, quotes included.
    EXPECT_EQ(read.encodings, QStringList{QStringLiteral("'UTF8'")});
    EXPECT_EQ(read.counters, (QMap<QString, qint64>{{QStringLiteral("cislo revizi"), 60},
                                                    {QStringLiteral("testy_otázky_id_seq"), 11},
                                                    {QStringLiteral("Číslo ceníku"), 1},
                                                    {QStringLiteral("Číslování Revizí"), 5}}));
    QMap<QString, qsizetype> counts;
    for (auto it = read.blocks.cbegin(); it != read.blocks.cend(); ++it) {
        counts.insert(it.key(), it->rows.size());
        for (const QByteArray& row : it->rows)
            EXPECT_EQ(backup::pgdump::rowFields(row).size(), it->columns.size()) << it.key().toStdString() << ": " << row.toStdString();
    }
    // These row counts sum to 1 + 3 + 1 + 11 + 5 = 21, the total the reader test below expects.
    EXPECT_EQ(counts, (QMap<QString, qsizetype>{{QStringLiteral("cenik"), 1},
                                                {QStringLiteral("revize"), 3},
                                                {QStringLiteral("schema_info"), 1},
                                                {QStringLiteral("testy_otázky"), 11},
                                                {QStringLiteral("zakony"), 5}}));
    const ReadBlock reports = read.blocks.value(QStringLiteral("revize"));
    EXPECT_TRUE(reports.columns.contains(QStringLiteral("kontrola_teploměru")));
    ASSERT_EQ(reports.rows.size(), 3);
    // A tab and a line break inside a value stay escaped within their field.
    const QList<QByteArrayView> second = backup::pgdump::rowFields(reports.rows.at(1));
    EXPECT_EQ(second.first(), "2");
    EXPECT_EQ(second.last(), "Dvůr\\tKrálové");
    // The C++ literal holds an escaped line break and an escaped backslash (two backslash bytes),
    // both kept as written within the last field.
    EXPECT_EQ(backup::pgdump::rowFields(reports.rows.at(2)).last(), "řádek\\ndruhý \\\\ konec");
}

// The reader takes pg_restore's real output whole, with the counters of the sequences it is given.
TEST(CapturedDump, IsTakenByTheReader)
{
    // Records tables in the order begin is called, sums the counts passed to end, and keys
    // counters by the table the reader reports; row bytes are ignored.
    struct Counted : backup::DumpedRowsSink {
        void begin(const QString& table, const QStringList&) override { tables << table; }
        void rows(QByteArrayView) override {}
        void end(qint64 count) override { rows_ += count; }
        void counter(const QString& table, qint64 lastId) override { counters.insert(table, lastId); }
        QStringList tables;
        qint64 rows_ = 0;
        QMap<QString, qint64> counters;
    } sink;
    const QStringList tables{QStringLiteral("cenik"), QStringLiteral("revize"), QStringLiteral("schema_info"),
                             QStringLiteral("testy_otázky"), QStringLiteral("zakony")};
    // Maps each sequence to its table; the sink's counters below come back keyed by table, not by
    // sequence.
    const QMap<QString, QString> sequences{{QStringLiteral("cislo revizi"), QStringLiteral("revize")},
                                           {QStringLiteral("Číslování Revizí"), QStringLiteral("zakony")},
                                           {QStringLiteral("Číslo ceníku"), QStringLiteral("cenik")},
                                           {QStringLiteral("testy_otázky_id_seq"), QStringLiteral("testy_otázky")}};
    try {
        backup::DumpedRowsReader reader(tables, QStringLiteral("revize.dat"), sink, sequences);
        reader.read(fixture("pg_restore_rows.sql").toUtf8());
        reader.finish();
    } catch (const RuntimeError& e) {
        // A RuntimeError from the reader becomes a test failure showing its description.
        FAIL() << e.description().toStdString();
    }
    EXPECT_EQ(sink.tables, tables);
    // 21 is the sum of the per-table row counts checked in the test above.
    EXPECT_EQ(sink.rows_, 21);
    EXPECT_EQ(sink.counters, (QMap<QString, qint64>{{QStringLiteral("revize"), 60},
                                                    {QStringLiteral("zakony"), 5},
                                                    {QStringLiteral("cenik"), 1},
                                                    {QStringLiteral("testy_otázky"), 11}}));
}

// ---- names as pg_dump writes them

struct NameCase {
    const char* name;
    const char* line;
    // A null table means copyLine must reject the line.
    const char* table;   // the COPY line's table; nullptr: no such line
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// A doubled quote inside quotes stands for one quote, as in "a""b" → a"b. A bare name with a
// capital or a leading digit is rejected because pg_dump would have quoted it, as it does 1tz. An
// empty quoted name and an unclosed quote are rejected too.
const NameCase kNameCases[] = {
    {"bare", "COPY public.texty (id) FROM stdin;", "texty"},
    {"quoted_with_a_blank", "COPY public.\"cislo revizi\" (id) FROM stdin;", "cislo revizi"},
    {"quoted_with_a_quote", "COPY public.\"a\"\"b\" (id) FROM stdin;", "a\"b"},
    {"quoted_empty", "COPY public.\"\" (id) FROM stdin;", nullptr},
    {"quote_not_closed", "COPY public.\"texty (id) FROM stdin;", nullptr},
    {"bare_with_a_capital", "COPY public.Texty (id) FROM stdin;", nullptr},
    {"bare_starting_with_a_digit", "COPY public.1tz (id) FROM stdin;", nullptr},
    {"quoted_starting_with_a_digit", "COPY public.\"1tz\" (id) FROM stdin;", "1tz"},
};

class DumpedNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(DumpedNames, AreReadAsPgDumpWritesThem)
{
    const NameCase& c = GetParam();
    const std::optional<backup::pgdump::CopyLine> copy = backup::pgdump::copyLine(QString::fromUtf8(c.line));
    if (!c.table) {
        // The streamed message is evaluated only when the expectation fails, that is, only when
        // copy holds a value, so the dereference is never of an empty optional.
        EXPECT_FALSE(copy) << copy->table.toStdString();
        return;
    }
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->table, QString::fromUtf8(c.table));
    // Every line in the table names the single column id.
    EXPECT_EQ(copy->columns, QStringList{QStringLiteral("id")});
}

INSTANTIATE_TEST_SUITE_P(Lines, DumpedNames, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

}  // namespace

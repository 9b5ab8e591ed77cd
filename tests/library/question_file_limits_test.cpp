// Crafted question files that cost time or memory out of all proportion to their size. This
// program runs under an address-space cap (see CMakeLists.txt): a file that took the memory it
// asked for would end the program, never pass for a refusal.
#include "ImportFixture.h"
#include "LibraryFixture.h"

#include "library/QuestionImport.h"
#include "platform/RuntimeError.h"

#include <QFile>
#include <QtEndian>
#include <functional>
#include <sqlite3.h>

using namespace importfixture;

namespace {

constexpr int kPage = 4096;

// An interior table page whose every child pointer, the right-most one included, leads to child:
// the cell pointers all name one cell.
QByteArray interiorPage(quint32 child)
{
    QByteArray page(kPage, '\0');
    constexpr int cell = kPage - 5;               // child page number and the key, rowid 1
    constexpr int cells = (kPage - 8) / 6;        // as many as SQLite takes on a page
    page[0] = 0x05;
    qToBigEndian<quint16>(cells, page.data() + 3);
    qToBigEndian<quint16>(cell, page.data() + 5);
    qToBigEndian<quint32>(child, page.data() + 8);
    for (int i = 0; i < cells; ++i)
        qToBigEndian<quint16>(cell, page.data() + 12 + 2 * i);
    qToBigEndian<quint32>(child, page.data() + cell);
    page[cell + 4] = 1;
    return page;
}

// A bank whose one question is reached through two levels of such pages, some 465,000 times; a
// 4 MB blob before its texts makes every reading of the row walk the blob's overflow chain.
QByteArray rowReachedManyTimes(const QString& folder)
{
    QByteArray file = sqliteFile(folder, {QStringLiteral("PRAGMA page_size = 4096"), kCreateCircuits, kCircuit,
                                          createQuestions(QStringLiteral("pad BLOB, otazka TEXT")),
                                          QStringLiteral("INSERT INTO testy_otázky (pad, otazka, odpoved1, odpoved2, odpoved3, "
                                                         "spravna, okruh, o1) VALUES (zeroblob(4000000), 'Otázka', 'a', 'b', "
                                                         "'c', 'a', 1, 1)")});
    constexpr quint32 root = 3;   // after the schema and the circuits
    EXPECT_EQ(file.size() % kPage, 0);
    EXPECT_EQ(file.at((root - 1) * kPage), char(0x0D)) << "the question table is one leaf";
    const quint32 pages = quint32(file.size() / kPage);
    const quint32 leaf = pages + 1;
    const quint32 middle = pages + 2;
    file += file.mid((root - 1) * kPage, kPage);
    file += interiorPage(leaf);
    file.replace((root - 1) * kPage, kPage, interiorPage(middle));
    qToBigEndian<quint32>(pages + 2, file.data() + 28);   // the file's size in pages
    return file;
}

// A sound bank with tables w1..w<tables> of the given columns besides, written straight into
// the schema so that the file stays small: they share the circuits' root page.
QByteArray bankWithManyTables(const QString& folder, int tables, int columns)
{
    QStringList names;
    for (int c = 1; c <= columns; ++c)
        names << QStringLiteral("c%1").arg(c);
    return sqliteFile(folder, {kCreateCircuits, kCircuit, createQuestions(), question(QStringLiteral("'Otázka'")),
                               QStringLiteral("PRAGMA writable_schema = ON"),
                               QStringLiteral("INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) "
                                              "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < %1) "
                                              "SELECT 'table', 'w' || n, 'w' || n, 2, 'CREATE TABLE w' || n || ' (%2)' FROM r")
                                   .arg(tables)
                                   .arg(names.join(QStringLiteral(", ")))});
}

library::ImportLimits withHeapBudget(qint64 bytes)
{
    library::ImportLimits limits;
    limits.maxReadHeapBytes = bytes;
    return limits;
}

// The deadline has passed before the file is opened, however fast the machine.
library::ImportLimits pastTheDeadline(qint64 heapBytes)
{
    library::ImportLimits limits = withHeapBudget(heapBytes);
    limits.timeoutMs = 0;
    return limits;
}

struct CraftedFile {
    const char* name;
    std::function<QByteArray(const QString& folder)> make;
    library::ImportLimits limits;
    const char* reason;
};

using CraftedQuestionFiles = LibraryTest;

TEST_P(CraftedQuestionFiles, AreRefusedWithinTheDeadlineAndTheMemoryBudget)
{
    constexpr qint64 kSmallHeap = 1024 * 1024;
    const auto manyTables = [](const QString& d) { return bankWithManyTables(d, 2000, 100); };
    const CraftedFile files[] = {
        // Without the limit the reading walks the row's blob millions of times, for tens of
        // minutes.
        {"row_reached_many_times", rowReachedManyTimes, {}, "Soubor otázek je poškozen."},
        // Without the limit the schema's parsing takes minutes and above a gigabyte, and the file
        // is then taken.
        {"tables_over_the_column_limit", [](const QString& d) { return bankWithManyTables(d, 50, 1999); }, {},
         "Soubor otázek je poškozen."},
        // The same schema as below: unless the deadline stops its parsing, it outgrows the budget.
        {"schema_parsed_past_the_deadline", manyTables, pastTheDeadline(kSmallHeap),
         "Import trval příliš dlouho, soubor otázek nelze načíst."},
        {"schema_over_the_memory_budget", manyTables, withHeapBudget(kSmallHeap),
         "Import by potřeboval příliš mnoho paměti, soubor otázek nelze načíst."},
    };
    const int bankBefore = count(QStringLiteral("testy_otázky"));
    const qint64 hardLimitBefore = sqlite3_hard_heap_limit64(-1);
    const qint64 softLimitBefore = sqlite3_soft_heap_limit64(-1);
    const QString path = folder.file(QStringLiteral("test_otazky.mdb"));
    for (const CraftedFile& f : files) {
        SCOPED_TRACE(f.name);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.make(folder.path()));
        out.close();
        try {
            library::importQuestionBank(db(), path, f.limits);
            ADD_FAILURE() << "the file was taken";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.description().toStdString(), f.reason);
        }
        EXPECT_EQ(count(QStringLiteral("testy_otázky")), bankBefore);
        EXPECT_EQ(sqlite3_hard_heap_limit64(-1), hardLimitBefore) << "the process-wide heap limit is restored";
        EXPECT_EQ(sqlite3_soft_heap_limit64(-1), softLimitBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CraftedQuestionFiles, bothEngines(), engineTestName);

}  // namespace

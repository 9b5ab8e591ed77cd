/*
 * Tests SqlTableWriter, which writes a Recordset's edits back to a SQLite table, while a second
 * connection on the same file checks what was actually stored. load takes a snapshot of kSelect
 * into a Recordset and attaches a writer for strediska, and edits then go through setField and
 * Update, AddNew or Delete. The cases cover writing changed columns, inserts that take back their
 * key and defaults, deletes, conflicts when the other connection changed or deleted the row first,
 * recovering after a conflict, the kinds of error raised, and texts that must arrive byte for
 * byte.
 */
#include "support/RaisedError.h"
#include "support/TempFolder.h"

#include "database/engine/SqlTableWriter.h"
#include "platform/data/Recordset.h"
#include "platform/data/SqlSnapshot.h"

#include <QSqlError>
#include <gtest/gtest.h>

using data::Recordset;

namespace {

// The AUTOINCREMENT key and nazev's default are both read back by the AddNew test, so after an
// insert the recordset must show what the database stored.
const char* const kCreate =
    "CREATE TABLE strediska (id INTEGER PRIMARY KEY AUTOINCREMENT, nazev TEXT NOT NULL DEFAULT 'bez názvu', "
    "prijmeni TEXT, pocet INTEGER, aktivni INTEGER, cena REAL)";
// Row 2 holds NULLs for the NULL-matching test, and id 40000 does not fit in 16 bits. Because of
// AUTOINCREMENT, a row added later gets an id above 40000.
const char* const kSeed =
    "INSERT INTO strediska (id, nazev, prijmeni, pocet, aktivni, cena) VALUES "
    "(1, 'Sklad', 'Novák', 3, 1, 10.5), (2, 'Dílna', NULL, NULL, 0, NULL), (40000, 'Vysoké id', 'Malá', 1, 1, 2.25)";
// A computed column that the table lacks rides along in the recordset.
const char* const kSelect =
    "SELECT id, nazev, prijmeni, pocet, aktivni, cena, nazev || '/' || coalesce(prijmeni, '') AS popis "
    "FROM strediska ORDER BY id";
// Both lookups bind the id positionally. When the row is gone, scalar returns an invalid QVariant,
// which the delete and conflict checks test for.
const char* const kSelectValue = "SELECT prijmeni FROM strediska WHERE id = ?";
const char* const kSelectName = "SELECT nazev FROM strediska WHERE id = ?";
const char* const kCount = "SELECT count(*) FROM strediska";

// One SQLite file reached through two connections, like two users of one database.
class SqliteTable : public testing::Test {
protected:
    void SetUp() override
    {
        // Qt keeps connections in a global registry by name, so names built from the test name
        // keep tests apart. TearDown removes them again.
        const QString test = QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name());
        mine = connect(test + "/mine");
        theirs = connect(test + "/theirs");
        exec(mine, kCreate);
        exec(mine, kSeed);
    }

    // The names are copied first because removeDatabase is called only after both handles have
    // been closed and reset. Qt warns if a connection is removed while a QSqlDatabase still refers
    // to it.
    void TearDown() override
    {
        const QStringList names = {mine.connectionName(), theirs.connectionName()};
        mine.close();
        theirs.close();
        mine = theirs = QSqlDatabase();
        for (const QString& name : names)
            QSqlDatabase::removeDatabase(name);
    }

    // Both connections open the same revize.sqlite in the test's folder, so a write on one is
    // visible to the other.
    QSqlDatabase connect(const QString& name) const
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(folder.file("revize.sqlite"));
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        return db;
    }

    // EXPECT rather than ASSERT lets a failed statement be reported while the query is still
    // returned to the caller.
    static QSqlQuery exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(db);
        EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant& v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q;
    }

    static QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q = exec(db, sql, values);
        return q.next() ? q.value(0) : QVariant();
    }

    // The tests rely on row id 1 being current right after loading, since kSelect orders by id.
    std::shared_ptr<Recordset> load(const QSqlDatabase& db) const
    {
        QSqlQuery q = exec(db, kSelect);
        auto rs = std::make_shared<Recordset>(data::snapshotOf(q));
        rs->setWriter(std::make_shared<dbengine::SqlTableWriter>(db, "strediska"));
        return rs;
    }

    TempFolder folder;
    QSqlDatabase mine;
    QSqlDatabase theirs;
};

TEST_F(SqliteTable, UpdateStoresTheChangedColumn)
{
    auto rs = load(mine);
    rs->setField("prijmeni", "Svoboda");
    // popis is computed in the select, not stored in the table, and the unchanged nazev shows that
    // only prijmeni was written.
    rs->setField("popis", "ignored");   // not a column of the table
    rs->Update();
    EXPECT_EQ(scalar(theirs, kSelectValue, {1}).toString(), "Svoboda");
    EXPECT_EQ(scalar(theirs, kSelectName, {1}).toString(), "Sklad");
}

TEST_F(SqliteTable, NullOriginalIsMatched)
{
    auto rs = load(mine);
    // Row 2 was read with NULL in prijmeni and pocet. In SQL, NULL = NULL is not true, so this
    // case checks that the row is still found and written.
    rs->setBookmark(2);
    rs->setField("prijmeni", "Král");
    rs->setField("pocet", 7);
    rs->Update();
    EXPECT_EQ(scalar(theirs, kSelectValue, {2}).toString(), "Král");
}

TEST_F(SqliteTable, IdsAbove16BitsWork)
{
    auto rs = load(mine);
    rs->Find("id = 40000");
    rs->setField("prijmeni", "Velká");
    rs->Update();
    EXPECT_EQ(scalar(theirs, kSelectValue, {40000}).toString(), "Velká");
}

TEST_F(SqliteTable, AddNewStoresTheRowAndTakesItsKeyAndDefaults)
{
    // After Update, the new row's id and nazev's default come back into the recordset even though
    // only prijmeni was set.
    auto rs = load(mine);
    rs->AddNew();
    rs->setField("prijmeni", "Nová");
    rs->Update();
    const int id = rs->field("id").toInt();
    EXPECT_GT(id, 40000);
    EXPECT_EQ(rs->field("nazev").toString(), "bez názvu");
    EXPECT_EQ(scalar(theirs, kSelectValue, {id}).toString(), "Nová");
}

TEST_F(SqliteTable, DeleteRemovesTheRow)
{
    auto rs = load(mine);
    // Deletes the current row, id 1, which takes the count from 3 to 2.
    rs->Delete();
    EXPECT_EQ(scalar(theirs, kCount).toInt(), 2);
    EXPECT_FALSE(scalar(theirs, kSelectName, {1}).isValid());
}

TEST_F(SqliteTable, ChangeOfAnotherColumnByOthersIsKept)
{
    auto rs = load(mine);
    // The other connection changes nazev, a column this recordset does not edit. That change must
    // survive the update of prijmeni.
    exec(theirs, "UPDATE strediska SET nazev = 'Sklad B' WHERE id = 1");
    rs->setField("prijmeni", "Svoboda");
    rs->Update();
    EXPECT_EQ(scalar(theirs, kSelectName, {1}).toString(), "Sklad B");
    EXPECT_EQ(scalar(theirs, kSelectValue, {1}).toString(), "Svoboda");
}

TEST_F(SqliteTable, SnapshotReadsEveryRowThroughTheReader)
{
    QSqlQuery q = exec(mine, "SELECT id, '2024-03-05' AS dne FROM strediska ORDER BY id");
    // The reader is called for each value with its column index. Here column 1 is turned into a
    // QDate and other columns pass through unchanged.
    const data::RecordsetData d = data::snapshotOf(q, [](int column, const QVariant& value) {
        return column == 1 ? QVariant(QDate::fromString(value.toString(), Qt::ISODate)) : value;
    });
    EXPECT_EQ(d.columns, (QStringList{"id", "dne"}));
    ASSERT_EQ(d.rows.size(), 3);
    // Rows keep the query's order, so index 2 is id 40000.
    EXPECT_EQ(d.rows[2][0].toInt(), 40000);
    EXPECT_EQ(d.rows[0][1].toDate(), QDate(2024, 3, 5));
}

// ---- conflicts: someone else changed or deleted the row ----

struct ConflictCase {
    const char* name;
    const char* theirChange;   // run on the other connection after this one read the rows
    bool deleteMine;           // this connection deletes instead of changing prijmeni
    const char* storedAfter;   // prijmeni of row 1 afterwards, null when gone
    int raises;                // the error raised, 0 for none
    friend void PrintTo(const ConflictCase& c, std::ostream* os) { *os << c.name; }
};

// Adds the conflict cases as parameters to the two-connection fixture.
class SqliteConflict : public SqliteTable, public testing::WithParamInterface<ConflictCase> {};

TEST_P(SqliteConflict, RaisesAndOverwritesNothing)
{
    auto rs = load(mine);
    exec(theirs, GetParam().theirChange);
    // raisedNumber gives the number of the error the lambda raised, or 0 when it raised none.
    const int error = raisedNumber([&] {
        if (GetParam().deleteMine) {
            rs->Delete();
        } else {
            rs->setField("prijmeni", "Svoboda");
            rs->Update();
        }
    });
    EXPECT_EQ(error, GetParam().raises);
    const QVariant stored = scalar(theirs, kSelectValue, {1});
    if (GetParam().storedAfter) {
        EXPECT_EQ(stored.toString(), QString::fromUtf8(GetParam().storedAfter));
    } else {
        EXPECT_FALSE(stored.isValid());
    }
    if (GetParam().raises != 0) {
        EXPECT_EQ(rs->field("id").toInt(), 1);   // the row stays current in this recordset
    }
}

INSTANTIATE_TEST_SUITE_P(
    Concurrent, SqliteConflict,
    testing::Values(
        ConflictCase{"same_column_changed", "UPDATE strediska SET prijmeni = 'Dvořák' WHERE id = 1", false, "Dvořák",
                     data::errors::rowConflict},
        ConflictCase{"row_deleted", "DELETE FROM strediska WHERE id = 1", false, nullptr, data::errors::rowConflict},
        // A delete matched the key alone and removed what the other user had just written.
        ConflictCase{"delete_of_changed_row", "UPDATE strediska SET nazev = 'Jinak' WHERE id = 1", true, "Novák",
                     data::errors::rowConflict},
        ConflictCase{"delete_of_row_with_changed_number", "UPDATE strediska SET cena = 10.75 WHERE id = 1", true,
                     "Novák", data::errors::rowConflict},
        ConflictCase{"delete_of_row_with_a_value_emptied", "UPDATE strediska SET pocet = NULL WHERE id = 1", true,
                     "Novák", data::errors::rowConflict},
        // The same values written again leave the row as it was read.
        ConflictCase{"delete_of_row_written_unchanged", "UPDATE strediska SET cena = 10.5, nazev = 'Sklad' WHERE id = 1",
                     true, nullptr, 0},
        ConflictCase{"delete_of_deleted_row", "DELETE FROM strediska WHERE id = 1", true, nullptr,
                     data::errors::rowConflict}),
    [](const testing::TestParamInfo<ConflictCase>& info) { return std::string(info.param.name); });

// CancelUpdate drops the edit that was refused, and reloading reads the other user's value, over
// which the second write then succeeds.
TEST_F(SqliteTable, AfterAConflictTheCallerCanReReadAndWrite)
{
    auto rs = load(mine);
    exec(theirs, "UPDATE strediska SET prijmeni = 'Dvořák' WHERE id = 1");
    rs->setField("prijmeni", "Svoboda");
    EXPECT_EQ(raisedNumber([&] { rs->Update(); }), data::errors::rowConflict);
    rs->CancelUpdate();
    rs = load(mine);
    rs->setField("prijmeni", "Svoboda");
    rs->Update();
    EXPECT_EQ(scalar(theirs, kSelectValue, {1}).toString(), "Svoboda");
}

// After a conflict the row read again is the one stored (a column the table lacks keeps what was
// read), or it is gone from the rows.
TEST_F(SqliteTable, ARowReadAgainAfterAConflictIsTheStoredOneOrGone)
{
    // Each pass empties the table and seeds it again, so the deleted pass starts with row 1
    // present after the changed pass.
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "changed");
        exec(mine, "DELETE FROM strediska");
        exec(mine, kSeed);
        auto rs = load(mine);
        exec(theirs, deleted ? "DELETE FROM strediska WHERE id = 1"
                             : "UPDATE strediska SET prijmeni = 'Dvořák', pocet = 9 WHERE id = 1");
        rs->setField("prijmeni", "Svoboda");
        EXPECT_EQ(raisedNumber([&] { rs->Update(); }), data::errors::rowConflict);
        // Resync is true when the row was read again and false when it is gone. In that case it
        // leaves the rows, so the count drops from 3 to 2.
        EXPECT_EQ(rs->Resync(), !deleted);
        if (deleted) {
            EXPECT_EQ(rs->RecordCount(), 2);
            continue;
        }
        EXPECT_EQ(rs->field("prijmeni").toString(), "Dvořák");
        EXPECT_EQ(rs->field("pocet").toInt(), 9);
        // popis keeps the text from the first read even though prijmeni now holds Dvořák, because
        // a column the table lacks is not read again.
        EXPECT_EQ(rs->field("popis").toString(), "Sklad/Novák");
        rs->setField("prijmeni", "Svoboda");
        rs->Update();   // written over what is now shown
        EXPECT_EQ(scalar(theirs, kSelectValue, {1}).toString(), "Svoboda");
    }
}

// A broken rule is told apart from any other refusal, so that the user can be told why.
TEST_F(SqliteTable, RefusedStatementIsARuleOrACommandError)
{
    // A NULL in the NOT NULL column nazev raises integrityViolation, while deleting from a table
    // that does not exist raises commandFailed.
    auto rs = load(mine);
    rs->setField("nazev", QVariant());   // NOT NULL
    EXPECT_EQ(raisedNumber([&] { rs->Update(); }), data::errors::integrityViolation);
    dbengine::SqlTableWriter missing(mine, "nosuch");
    data::RowWrite row{{"id"}, {1}, {1}, {}};
    EXPECT_EQ(raisedNumber([&] { missing.deleteRow(row); }), data::errors::commandFailed);
}

// ---- texts travel as bound values, byte for byte ----

struct TextCase {
    const char* name;
    const char* text;
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class SqliteText : public SqliteTable, public testing::WithParamInterface<TextCase> {};

TEST_P(SqliteText, IsStoredAndReadBackUnchanged)
{
    // Each text is written twice: as an update of row 1's prijmeni and as the nazev of a new row.
    const QString text = QString::fromUtf8(GetParam().text);
    auto rs = load(mine);
    rs->setField("prijmeni", text);
    rs->Update();
    rs->AddNew();
    rs->setField("nazev", text);
    rs->Update();
    const int added = rs->field("id").toInt();

    // The comparison is on the UTF-8 bytes, so any change to a quote, backslash or line break
    // fails it.
    EXPECT_EQ(scalar(theirs, kSelectValue, {1}).toString().toUtf8(), QByteArray(GetParam().text));
    EXPECT_EQ(scalar(theirs, kSelectName, {added}).toString().toUtf8(), QByteArray(GetParam().text));
    // Four rows, three seeded and one added, show that no text ran as SQL against the table.
    EXPECT_EQ(scalar(theirs, kCount).toInt(), 4);   // the table is still there
    // A fresh recordset on the other connection must read the added row's text back unchanged.
    auto reread = load(theirs);
    reread->Find(QStringLiteral("id = %1").arg(added));
    EXPECT_EQ(reread->field("nazev").toString(), text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SqliteText,
    testing::Values(TextCase{"apostrophe", "O'Brien"},
                    TextCase{"drop_after_quote", "x'; DROP TABLE strediska; --"},
                    TextCase{"drop", "; DROP TABLE strediska"},
                    TextCase{"czech", "Žluťoučký kůň úpěl ďábelské ódy"},
                    TextCase{"quotes_and_backslash", "\"uvozovky\" a \\ lomítko"},
                    TextCase{"line_breaks", "první\r\ndruhá"},
                    TextCase{"empty", ""}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

}  // namespace

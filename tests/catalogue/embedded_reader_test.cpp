// The embedded engine is read on its own handle; what it gives must be what the Qt driver
// gives, value by value and type by type, and its failures must read the same.
#include "support/TestDatabase.h"

#include "database/engine/SqlFailure.h"
#include "database/engine/SqliteStatement.h"
#include "database/procedures/ResultReader.h"

#include <QDateTime>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Runs the statement through QSqlQuery with runStatement and readAll, giving the reference result
// that selectRows is compared against.
procedures::Result throughDriver(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    procedures::runStatement(q, db, sql, values, QStringLiteral("test"));
    return procedures::readAll(q, db);
}

// The description holds the type name ("-" when there is none), the string form, null-ness and
// whether the text is a null QString. This catches type or null differences that QVariant equality
// alone can hide.
std::string describe(const QVariant& v)
{
    return QStringLiteral("%1 %2 null=%3 textNull=%4")
        .arg(QString::fromLatin1(v.metaType().name() ? v.metaType().name() : "-"), v.toString())
        .arg(v.isNull())
        .arg(v.toString().isNull())
        .toStdString();
}

// Row counts are asserted before indexing. Each cell is then compared both by its description and
// by value, and columns.value(c) falls back to an empty name if the list is short.
void expectSameResult(const procedures::Result& got, const procedures::Result& expected)
{
    EXPECT_EQ(got.columns, expected.columns);
    ASSERT_EQ(got.rows.size(), expected.rows.size());
    for (qsizetype r = 0; r < got.rows.size(); ++r) {
        ASSERT_EQ(got.rows[r].size(), expected.rows[r].size());
        for (qsizetype c = 0; c < got.rows[r].size(); ++c) {
            const QVariant& a = got.rows[r][c];
            const QVariant& b = expected.rows[r][c];
            EXPECT_EQ(describe(a), describe(b)) << "row " << r << ", column " << expected.columns.value(c).toStdString();
            EXPECT_EQ(a, b) << "row " << r << ", column " << expected.columns.value(c).toStdString();
        }
    }
}

class EmbeddedReader : public ::testing::Test {
protected:
    // Declares a column for each kind the reader must handle, including the DATE, DATETIME and
    // BOOLEAN types.
    void SetUp() override
    {
        database_ = TestDatabase::open(schema::Engine::SQLite, false);
        ASSERT_TRUE(database_) << TestDatabase::lastError().toStdString();
        db_ = database_->db();
        QSqlQuery q(db_);
        ASSERT_TRUE(q.exec(QStringLiteral(
            "CREATE TABLE sample (id INTEGER PRIMARY KEY, name TEXT, amount NUMERIC, ratio REAL, picture BLOB, "
            "dne DATE, datum_tisku DATETIME, hotovo BOOLEAN)")));
    }

    // Binds by position, so values must hold exactly eight entries in column order.
    void insert(const QVariantList& values)
    {
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("INSERT INTO sample VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const QVariant& v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec());
    }

    std::optional<TestDatabase> database_;
    QSqlDatabase db_;
};

// The rows cover empty text and blob, an invalid date, text in a date column, all-null values,
// negatives, 9007199254740993 (2^53 + 1, beyond a double's exact integers), 1e300, a year below
// 1000, and booleans written as text.
TEST_F(EmbeddedReader, GivesTheDriversValuesAndTypes)
{
    const QVariant null;
    insert({1, QStringLiteral("Žluťoučký kůň"), 12, 1.5, QByteArray("\x00\x01\xff", 3), QStringLiteral("2025-06-01"),
            QStringLiteral("2025-06-01 08:30:15"), 1});
    insert({2, QString(""), QStringLiteral("12.50"), 0.0, QByteArray(""), QStringLiteral("2025-02-30"),
            QStringLiteral("není čas"), QStringLiteral("true")});
    insert({3, null, null, null, null, null, null, null});
    insert({4, QStringLiteral("Žluťoučký kůň"), -7, -2.25, null, QStringLiteral("2025-06-01 10:00"),
            QStringLiteral("2025-06-01T08:30:15.250"), 0});
    insert({5, QStringLiteral("Žluťoučký kůň"), 9007199254740993LL, 1e300, null, QStringLiteral("0999-01-01"),
            QStringLiteral("2025-06-01"), QStringLiteral("ne")});
    // Includes renamed and computed columns with non-ASCII aliases and an empty result. The
    // recursive query also gives 9000 rows whose mix column cycles through null, text, real, blob
    // and empty string.
    for (const char* sql : {"SELECT * FROM sample ORDER BY id",
                            "SELECT id AS \"Číslo\", name || '' AS \"jméno\", dne, dne AS den FROM sample ORDER BY id",
                            "SELECT * FROM sample WHERE id > 99",
                            // Kinds mixed in one column, texts repeating and changing.
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9000) "
                            "SELECT i, CASE i % 5 WHEN 0 THEN NULL WHEN 1 THEN 'Kůň ' || (i / 3) WHEN 2 THEN i * 0.5 "
                            "WHEN 3 THEN x'00ff' ELSE '' END AS mix, s.dne, s.name, s.hotovo "
                            "FROM n LEFT JOIN sample s ON s.id = i % 7 ORDER BY i"}) {
        SCOPED_TRACE(sql);
        const QString text = QString::fromUtf8(sql);
        expectSameResult(procedures::selectRows(db_, text, {}, QStringLiteral("test")), throughDriver(db_, text));
    }
}

// Each value is bound twice, once to typeof and once to quote, so both the storage class and the
// stored literal must match. The list pairs a null QString with an empty one, and includes an
// invalid QDate and a null QByteArray.
TEST_F(EmbeddedReader, BindsAsTheDriverBinds)
{
    const QVariantList values{7,
                              true,
                              2.5,
                              qlonglong(1) << 40,
                              uint(3),
                              QStringLiteral("Řeřicha"),
                              QString(),
                              QString(""),
                              QVariant(),
                              QDate(2025, 6, 1),
                              QDate(),
                              QDateTime(QDate(2025, 6, 1), QTime(8, 30, 15)),
                              QTime(8, 30, 15, 250),
                              QByteArray("ab"),
                              QByteArray()};
    for (const QVariant& v : values) {
        SCOPED_TRACE(describe(v));
        const QString sql = QStringLiteral("SELECT typeof(?) AS kind, quote(?) AS stored");
        expectSameResult(procedures::selectRows(db_, sql, {v, v}, QStringLiteral("test")), throughDriver(db_, sql, {v, v}));
    }
}

// For each case, both paths must throw SqlFailure with the same description, number, error type
// and native code.
TEST_F(EmbeddedReader, FailsAsTheDriverFails)
{
    struct Case {
        const char* sql;
        QVariantList values;
    };
    const Case cases[] = {
        {"SELECT nothing FROM sample", {}},                      // refused when prepared
        {"SELECT 1; SELECT 2", {}},                              // two statements
        {"SELECT ?", {}},                                        // a value missing
        {"SELECT 1", {5}},                                       // a value too many
        {"SELECT abs(-9223372036854775807 - 1)", {}},            // fails while it runs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString sql = QString::fromUtf8(c.sql);
        std::optional<dbengine::SqlFailure> own, driver;
        try {
            procedures::selectRows(db_, sql, c.values, QStringLiteral("test"));
        } catch (const dbengine::SqlFailure& e) {
            own = e;
        }
        try {
            throughDriver(db_, sql, c.values);
        } catch (const dbengine::SqlFailure& e) {
            driver = e;
        }
        ASSERT_TRUE(own.has_value());
        ASSERT_TRUE(driver.has_value());
        EXPECT_EQ(own->description(), driver->description());
        EXPECT_EQ(own->number(), driver->number());
        EXPECT_EQ(own->sqlError().type(), driver->sqlError().type());
        EXPECT_EQ(own->sqlError().nativeErrorCode(), driver->sqlError().nativeErrorCode());
    }
    // The connection goes on.
    EXPECT_EQ(procedures::selectRows(db_, QStringLiteral("SELECT 1"), {}, QStringLiteral("test")).rows.size(), 1);
}

// isoDate on raw bytes must match QDate::fromString on the first ten characters. Bad days and
// months, short fields, empty text and a leading sign compare as a null QDate on both sides.
TEST(IsoDate, ReadsAsTheDateParserReads)
{
    for (const char* text : {"2025-06-01", "2025-06-01 08:30:15", "2024-02-29", "2025-02-29", "2025-13-01", "0999-01-01",
                             "2025-6-1", "25-06-01", "", "2025-06-0x", "+2025-06-01"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(dbengine::isoDate(QByteArrayView(text)),
                  QDate::fromString(QString::fromLatin1(text).left(10), Qt::ISODate));
    }
}

}  // namespace

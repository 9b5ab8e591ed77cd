/*
 * Checks that upgrading a schema-version-2 database fills only the library tables that are empty
 * with sample rows. Each test empties the library tables, rebuilds the schema as version 2 and may
 * insert user rows. It then upgrades and counts rows per table; both tests run on each engine from
 * bothEngines().
 */
#include "LibraryFixture.h"

#include "database/schema/Upgrade.h"
#include "support/CraftedSchema.h"

namespace {

// A database of the version before the knowledge base's sample rows.
class SampleRowsUpgrade : public LibraryTest {
protected:
    // An ASSERT inside a helper only returns from the helper, so the rebuild is wrapped in
    // ASSERT_NO_FATAL_FAILURE here and again by the callers.
    void toPreviousVersion() { ASSERT_NO_FATAL_FAILURE(craftedschema::remakeAsVersion(db(), 2)); }
    void emptyLibraryTables()
    {
        for (const char* table : {"testy_otázky", "testy_okruhy", "zakony", "normy_zmeny", "normy_harmonizace",
                                  "normy_csn", "normy_predcisli"})
            execute(QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(table)));
    }
    void upgrade()
    {
        DE1().close();   // on the server another session, under which nothing is upgraded
        // The upgrade runs on db() and must leave the stored version equal to the current
        // schemaVersion().
        QSqlDatabase connection = db();
        ASSERT_TRUE(schema::upgrade(connection));
        EXPECT_EQ(schema::storedSchemaVersion(connection), schema::schemaVersion());
    }
};

TEST_P(SampleRowsUpgrade, EmptyTablesGetTheSampleRows)
{
    emptyLibraryTables();
    ASSERT_NO_FATAL_FAILURE(toPreviousVersion());
    upgrade();
    EXPECT_EQ(count(QStringLiteral("testy_okruhy")), 4);
    EXPECT_EQ(count(QStringLiteral("testy_otázky")), 10);
    EXPECT_EQ(count(QStringLiteral("zakony")), 4);
    EXPECT_EQ(count(QStringLiteral("normy_csn")), 3);
    EXPECT_EQ(count(QStringLiteral("normy_harmonizace")), 2);
    EXPECT_EQ(count(QStringLiteral("normy_zmeny")), 3);
}

TEST_P(SampleRowsUpgrade, TablesHoldingRowsAreLeftAlone)
{
    emptyLibraryTables();
    ASSERT_NO_FATAL_FAILURE(toPreviousVersion());
    // The user's own circuit without questions, and the user's own law.
    execute(QStringLiteral("INSERT INTO testy_okruhy (id, popis, pro_revizaky, pro_obsluhy) VALUES (7, 'Vlastní', 1, 0)"));
    addLaw(QStringLiteral("Vlastní"), QStringLiteral("Vlastní předpis"));
    upgrade();
    // Filling is decided per group: the circuits hold a row, so the empty question table stays
    // empty too, while the empty standards tables still get their three rows.
    EXPECT_EQ(count(QStringLiteral("testy_okruhy")), 1);
    EXPECT_EQ(count(QStringLiteral("testy_otázky")), 0) << "questions need their circuits: the group stays as it is";
    EXPECT_EQ(count(QStringLiteral("zakony")), 1);
    EXPECT_EQ(count(QStringLiteral("normy_csn")), 3) << "the standards were empty";
}

INSTANTIATE_TEST_SUITE_P(Engines, SampleRowsUpgrade, bothEngines(), engineTestName);

}  // namespace

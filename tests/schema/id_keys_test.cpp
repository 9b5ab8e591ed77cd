// The keys the database gives out, read from the program's own schema.
#include "database/schema/Schema.h"
#include "platform/RuntimeError.h"
#include "support/TestDatabase.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

#include <tuple>

using schema::Engine;

namespace {

QStringList keyNames(const schema::IdKeys& keys)
{
    QStringList names;
    for (const schema::IdKey& key : keys)
        names << key.table + u'.' + key.column;
    names.sort();
    return names;
}

class IdKeysOfVersion : public ::testing::TestWithParam<std::tuple<Engine, int>> {};

TEST_P(IdKeysOfVersion, AreTheKeysItsSchemaHasTheDatabaseGiveOut)
{
    const auto [engine, version] = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, engine, false);
    QSqlDatabase db = t.db();
    ASSERT_TRUE(db.transaction());
    schema::createSchemaOfVersion(db, version);
    ASSERT_TRUE(db.commit());

    EXPECT_EQ(keyNames(schema::idKeysOfVersion(version)), keysGivenOutBy(db, engine));
    EXPECT_EQ(keyNames(schema::idKeysOfStoredVersion(db)), keysGivenOutBy(db, engine));
}

INSTANTIATE_TEST_SUITE_P(Versions, IdKeysOfVersion,
                         ::testing::Combine(bothEngines(), ::testing::Range(1, schema::schemaVersion() + 1)),
                         [](const ::testing::TestParamInfo<std::tuple<Engine, int>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::to_string(std::get<1>(info.param));
                         });

TEST(IdKeys, NameEveryKeyColumnAndNoKeyTheProgramGives)
{
    const QStringList current = keyNames(schema::idKeysOfVersion(schema::schemaVersion()));
    EXPECT_EQ(current.size(), 38);
    for (const char* key : {"zakony.id_zakon", "normy_csn.id_norma_csn", "revize.id", "revize_fotodokumentace.id"})
        EXPECT_TRUE(current.contains(QLatin1String(key))) << key;
    for (const char* table : {"popisky", "texty", "revize_druh", "firma", "schema_info"})
        EXPECT_TRUE(current.filter(QRegularExpression(QStringLiteral("^%1\\.").arg(QLatin1String(table)))).isEmpty()) << table;
    EXPECT_TRUE(keyNames(schema::idKeysOfVersion(1)).contains(QStringLiteral("firma.id")));
    EXPECT_TRUE(keyNames(schema::idKeysOfStoredVersion(QSqlDatabase())).isEmpty());
}

}  // namespace

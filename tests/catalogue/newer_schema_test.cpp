/*
 * Checks that each write path the program has is refused with the newer-schema error once another
 * program has raised the schema version marker, and that a refused write leaves the stored rows as
 * they were. The fixture builds a small register on one engine, opens DE1() on it, installs a
 * counting program-end hook and rebuilds the due list so due-list rows exist. Each test instance
 * pairs an engine with one WritePath. It first proves that round 1 of the write changes storedRows
 * under the known version. It then raises schema_info.version by one and expects round 2 to raise
 * schema::kNewerSchema with the Czech message, leave the rows unchanged and never call the end
 * hook.
 */
#include "support/RaisedError.h"
#include "support/TestDatabase.h"

#include "core/catalogue/Catalogue.h"
#include "database/engine/PreparedQuery.h"
#include "database/engine/SqlFailure.h"
#include "database/schema/Upgrade.h"
#include "database/schema/WriteGuard.h"
#include "planning/DueListRebuild.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <tuple>

using schema::Engine;

namespace {

// What the program's writes could change: operators, vessels with their centres, the company,
// the due list with its computation; one text a row.
QStringList storedRows(const QSqlDatabase& db)
{
    // Each query yields the table label, the id and one column the writes change, joined as
    // "label|id|value", so the label keeps rows of different tables apart and any write shows up
    // as a difference between two lists.
    QStringList rows;
    for (const char* sql : {"SELECT 'provozovatel', id, nazev FROM provozovatel ORDER BY id",
                            "SELECT 'tns_specifikace', id, id_strediska FROM tns_specifikace ORDER BY id",
                            "SELECT 'firma', id, nazev FROM firma",
                            "SELECT 'revizeneprovedene', id, mesic FROM revizeneprovedene ORDER BY id",
                            "SELECT 'vypocet', id, cislo_seznamu FROM revizeneprovedene_vypocet"}) {
        QSqlQuery q(db);
        // EXPECT rather than ASSERT: a failing query is recorded, and the function still returns
        // the rows the other queries gave.
        EXPECT_TRUE(q.exec(QString::fromLatin1(sql)));
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}.join(u'|');
    }
    return rows;
}

// The register the writes touch, the catalogue open on it as the program opens it.
struct Register {
    // Ids are filled in SetUp and are zero until then.
    qint32 vessel = 0;
    qint32 centre = 0;
    // A second strediska row lets the move paths alternate: odd rounds use otherCentre and even
    // rounds centre, so round 1 moves the vessel away from SetUp's centre and round 2 would move
    // it back, each a real change.
    qint32 otherCentre = 0;
};

// One way the program writes, on the catalogue's connection; each round writes something new.
struct WritePath {
    const char* name;
    std::function<void(const Register&, int round)> write;
};
// gtest calls this to print the parameter by its name in failure messages and test listings.
void PrintTo(const WritePath& path, std::ostream* os) { *os << path.name; }

planning::RebuildRequest dueRequest()
{
    planning::RebuildRequest request;
    // A fixed horizon, together with the tns_prostory row dated 10.5.2003 from SetUp, is what the
    // ASSERT_GT in SetUp relies on to see rows rebuilt.
    request.horizon = QDate(2005, 2, 10);
    return request;
}

std::shared_ptr<data::Recordset> operators()
{
    // The command runs anew on each call, and MoveLast puts the update, add and delete paths on
    // the last record it returns.
    std::shared_ptr<data::Recordset> rs = DE1().run(QStringLiteral("sqlProvozovatele"));
    rs->MoveLast();
    return rs;
}

// Appends the round so the two rounds write different texts: "Firma " with round 1 gives "Firma
// 1", then "Firma 2", so round 2 could never pass by storing a value already there.
QString roundText(const char* text, int round) { return QString::fromUtf8(text) + QString::number(round); }

const WritePath kWritePaths[] = {
    {"Procedure",
     [](const Register& r, int round) {
         // Arguments are the vessel id and the target centre.
         DE1().run(QStringLiteral("spTNS_presunout"), {r.vessel, round % 2 ? r.otherCentre : r.centre});
     }},
    {"RecordsetUpdate",
     [](const Register&, int round) {
         const auto rs = operators();
         rs->setField(QStringLiteral("nazev"), roundText("Přejmenovaný ", round));
         rs->Update();
     }},
    {"RecordsetAddNew",
     [](const Register&, int round) {
         const auto rs = operators();
         rs->AddNew();
         rs->setField(QStringLiteral("nazev"), roundText("Nový ", round));
         rs->Update();
     }},
    {"RecordsetDelete", [](const Register&, int) { operators()->Delete(); }},
    {"SqlCommand", [](const Register& r, int) { DE1().run(QStringLiteral("sqlTNS_specifikace_add_new"), {r.centre}); }},
    {"CommandsInOneTransaction",
     [](const Register& r, int round) {
         // Both updates run in one inTransaction call; after the upgrade the test expects neither
         // of them to be stored.
         DE1().inTransaction([&](procedures::Context& c) {
             c.execute(QStringLiteral("UPDATE tns_specifikace SET id_strediska = ? WHERE id = ?"),
                       {round % 2 ? r.otherCentre : r.centre, r.vessel});
             c.execute(QStringLiteral("UPDATE firma SET nazev = ?"), {roundText("Firma ", round)});
         });
     }},
    {"DirectStatement",
     [](const Register&, int round) {
         // Goes past the command table to a prepared statement on the raw connection, and is still
         // expected to be refused.
         dbengine::runPrepared(DE1().connection(), QStringLiteral("UPDATE firma SET nazev = ?"), {roundText("Firma ", round)},
                               QStringLiteral("test"));
     }},
    {"DueListRebuild", [](const Register&, int) { planning::rebuildDueList(DE1().connection(), dueRequest()); }},
};

class WriteAfterAnUpgrade : public ::testing::TestWithParam<std::tuple<Engine, WritePath>> {
protected:
    void SetUp() override
    {
        // The engine comes from the first element of the test parameter.
        database_ = TestDatabase::open(std::get<0>(GetParam()), true);
        REVIZE_END_TEST_WITHOUT_DATABASE(database_, std::get<0>(GetParam()));
        QSqlDatabase db = database_->db();
        // op owns both centres; the two further provozovatel rows give the operator list more than
        // one record.
        const qint32 op = insertTestRow(db, QStringLiteral("provozovatel"), {{QStringLiteral("nazev"), QStringLiteral("Teplárna")}});
        for (const QString& name : {QStringLiteral("Mlékárna"), QStringLiteral("Pekárna")})
            insertTestRow(db, QStringLiteral("provozovatel"), {{QStringLiteral("nazev"), name}});
        register_.centre = insertTestRow(db, QStringLiteral("strediska"),
                                         {{QStringLiteral("id_provozovatele"), op}, {QStringLiteral("nazev"), QStringLiteral("Kotelna")}});
        register_.otherCentre = insertTestRow(db, QStringLiteral("strediska"),
                                              {{QStringLiteral("id_provozovatele"), op}, {QStringLiteral("nazev"), QStringLiteral("Sklad")}});
        register_.vessel = insertTestRow(db, QStringLiteral("tns_specifikace"),
                                         {{QStringLiteral("id_strediska"), register_.centre}, {QStringLiteral("tns_nazev"), QStringLiteral("Kotel")}});
        insertTestRow(db, QStringLiteral("tns_prostory"),
                      {{QStringLiteral("id_tns"), register_.vessel}, {QStringLiteral("datum_provozni"), QDate(2003, 5, 10)},
                       {QStringLiteral("perioda_provoz"), 1}});
        DE1().reset();
        DE1().open(database_->connectionSettings());
        // The hook counts program-end calls on this fixture, and the test expects the count to
        // stay at zero.
        catalogue::setProgramEndHook([this] { ++endCalls_; });
        // ASSERT in SetUp stops the test before its body when the rebuild yields no rows, since
        // the due-list rows in storedRows would then have nothing to show.
        ASSERT_GT(planning::rebuildDueList(DE1().connection(), dueRequest()), 0);
    }

    void TearDown() override
    {
        // The catalogue is reset and closed before database_ goes away. The hook is restored
        // because its lambda captures this, and left installed it would point at a destroyed
        // fixture.
        DE1().reset();
        DE1().close();
        catalogue::restoreDefaultProgramEndHook();
        database_.reset();
    }

    // Optional so that TearDown can destroy the database explicitly, after the catalogue has let
    // go of it.
    std::optional<TestDatabase> database_;
    Register register_;
    int endCalls_ = 0;
};

// A program that opened the database before a newer one upgraded it wrote on as before, into a
// schema it did not know.
TEST_P(WriteAfterAnUpgrade, IsRefusedInCzechAndWritesNothing)
{
    const WritePath& path = std::get<1>(GetParam());
    QSqlDatabase db = database_->db();
    const QStringList first = storedRows(db);
    // Round 1 must raise nothing and must change the rows; without this, the unchanged-rows check
    // after the upgrade could pass for a write that never changed anything.
    ASSERT_EQ(raisedNumber([&] { path.write(register_, 1); }), 0) << "under the version it knows, the write goes through";
    ASSERT_NE(storedRows(db), first);

    // A newer program's upgrade, as its marker tells it.
    QSqlQuery newer(db);
    // Raises the marker through a separate query on the test's own handle. The catalogue's
    // connection keeps whatever it read when it opened.
    ASSERT_TRUE(newer.exec(QStringLiteral("UPDATE schema_info SET version = version + 1")));
    const QStringList before = storedRows(db);
    QString told;
    // Round 2 writes texts that differ from round 1's; raisedNumber puts the raised message into
    // told.
    EXPECT_EQ(raisedNumber([&] { path.write(register_, 2); }, &told), schema::kNewerSchema);
    EXPECT_EQ(told, dbengine::newerSchemaWriteMessage());
    EXPECT_EQ(storedRows(db), before);
    EXPECT_EQ(endCalls_, 0) << "the connection is not taken for lost";
}

// Pairs each engine from bothEngines() with each of the eight write paths; the name generator
// gives names such as the engine's name followed by "_RecordsetDelete".
INSTANTIATE_TEST_SUITE_P(Paths, WriteAfterAnUpgrade, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kWritePaths)),
                         [](const ::testing::TestParamInfo<std::tuple<Engine, WritePath>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace

#include "RegisterFixture.h"
#include "database/engine/CopyIn.h"
#include "database/engine/PostgresHandle.h"
#include "database/engine/PreparedQuery.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/WorkTableLock.h"
#include "database/schema/Upgrade.h"
#include "database/schema/WriteGuard.h"
#include "planning/DueListRebuild.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace registerfixture;
using schema::Engine;

namespace {

// The due list's rebuild as the program wrote it before the list numbered its rows and itself:
// each statement ran in the rewrite's transaction, the rows without ids, the computation row
// without the list's number.
struct PreviousStatement {
    const char* name;
    const char* sql;       // empty for the server's copy of the rows
    QVariantList values;   // the copy's: nine a row
    bool serverOnly = false;
};

void PrintTo(const PreviousStatement& s, std::ostream* os) { *os << s.name; }

// Two rows of the list, nine values each.
QVariantList twoDueRows()
{
    QVariantList values;
    for (int row = 0; row < 2; ++row)
        values << QStringLiteral("Provozní revize") << QStringLiteral("5/03") << QStringLiteral("E-1") << QStringLiteral("Teplárna")
               << QStringLiteral("Kotelna") << QStringLiteral("Kotel") << QStringLiteral("V-1") << QStringLiteral("plášť")
               << QStringLiteral("2003-05-01");
    return values;
}

const PreviousStatement kPreviousStatements[] = {
    {"EmptyTheList", "DELETE FROM RevizeNeprovedene", {}},
    {"EmptyTheComputation", "DELETE FROM revizeneprovedene_vypocet", {}},
    {"StoreTheComputationWithoutANumber",
     "INSERT INTO revizeneprovedene_vypocet (id, datum, id_provozovatele, id_strediska) VALUES (1, ?, ?, ?)",
     {QDate(2005, 1, 1), 0, 0}},
    {"InsertRowsWithoutIds",
     "INSERT INTO RevizeNeprovedene (druh, Mesic,tns_evidencni_cislo, provozovatel_nazev, strediska_nazev, "
     "tns_nazev, tns_vyr_cislo, nazev_tns, pristi_revize) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?), (?, ?, ?, ?, ?, ?, ?, ?, ?)",
     twoDueRows()},
    {"CopyRowsWithoutIds", "", twoDueRows(), true},
    // A guard without TRUNCATE let the list be emptied in one statement.
    {"TruncateTheList", "TRUNCATE RevizeNeprovedene", {}, true},
};

const char kPreviousCopy[] =
    "COPY RevizeNeprovedene (druh, Mesic, tns_evidencni_cislo, provozovatel_nazev, strediska_nazev, tns_nazev, "
    "tns_vyr_cislo, nazev_tns, pristi_revize) FROM STDIN";

// Runs the statement as the previous program did; the server's refusal, or none.
QSqlError replay(QSqlDatabase older, const PreviousStatement& statement)
{
    QSqlError refusal;
    try {
        dbengine::rewriteExclusively(older, QStringLiteral("RevizeNeprovedene"), QStringLiteral("test"), [&] {
            if (*statement.sql && statement.values.isEmpty()) {
                dbengine::runUnprepared(older, QString::fromLatin1(statement.sql), QStringLiteral("test"));
                return;
            }
            if (*statement.sql) {
                dbengine::runPrepared(older, QString::fromLatin1(statement.sql), statement.values, QStringLiteral("test"));
                return;
            }
            dbengine::CopyIn copy(dbengine::postgresHandle(older));
            ASSERT_TRUE(copy.start(kPreviousCopy)) << copy.error().toStdString();
            for (int i = 0; i < statement.values.size(); ++i)
                copy.field(statement.values.at(i).toString().toUtf8(), i % 9 == 8 ? '\n' : '\t');
            const dbengine::CopyIn::End copied = copy.end();
            if (!copied.error.isNull())
                throw dbengine::SqlFailure(QSqlError(QStringLiteral("COPY"), copied.error, QSqlError::StatementError, copied.state),
                                           older, QStringLiteral("test"));
        });
    } catch (const dbengine::SqlFailure& e) {
        refusal = e.sqlError();
    }
    return refusal;
}

// The list and the computation that wrote it, one text each.
QStringList dueListState(QSqlDatabase db)
{
    QStringList state = workTable(db);
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT id, datum, id_provozovatele, id_strediska, cislo_seznamu FROM revizeneprovedene_vypocet")));
    while (q.next())
        state << QStringLiteral("vypocet %1 %2 %3 %4 %5")
                     .arg(q.value(0).toString(), q.value(1).toDate().toString(Qt::ISODate), q.value(2).toString(),
                          q.value(3).toString(), q.value(4).toString());
    return state;
}

int listNumber(QSqlDatabase db)
{
    return scalarOf(db, QStringLiteral("SELECT cislo_seznamu FROM revizeneprovedene_vypocet")).toInt();
}

class PreviousRebuild : public testing::TestWithParam<std::tuple<Engine, PreviousStatement>> {};

// The previous program went on rebuilding after the upgrade: its rows took ids from 1 and its
// computation row set the list's number back to 0, so the desktop showed rows of two lists.
TEST_P(PreviousRebuild, IsRefusedOnAnUpgradedDatabaseAndLeavesTheList)
{
    const auto& [engine, statement] = GetParam();
    REVIZE_OPEN_TEST_DATABASE(t, engine, false);
    QSqlDatabase db = t.db();
    ASSERT_TRUE(db.transaction());
    schema::createSchemaOfVersion(db, 7);
    ASSERT_TRUE(db.commit());
    const qint32 op = addOperator(db, QStringLiteral("Teplárna"));
    const qint32 vessel = addVessel(db, addCentre(db, op, QStringLiteral("Kotelna")), "E-1", "Kotel", "V-1");
    addSpace(db, vessel, QStringLiteral("plášť"),
             SpaceDates{QDate(2002, 5, 10), 1, nullDate(), nullInt(), nullDate(), nullInt(), nullDate(), nullInt()});
    planning::RebuildRequest request;
    request.horizon = QDate(2005, 2, 10);
    const int rows = planning::rebuildDueList(db, request);
    ASSERT_GT(rows, 0);
    ASSERT_TRUE(schema::upgrade(db));
    const QStringList before = dueListState(db);
    ASSERT_EQ(listNumber(db), 1);

    const QSqlError refusal = replay(t.openConnectionOfAnOlderProgram(), statement);
    EXPECT_TRUE(refusedAsAnOlderProgramsWrite(refusal, engine)) << refusal.text().toStdString();
    EXPECT_EQ(dueListState(db), before);

    // The program's own rebuild goes on with the next number.
    EXPECT_EQ(planning::rebuildDueList(db, request), rows);
    EXPECT_EQ(listNumber(db), 2);

    // The rebuild set the list's guards aside for its own writing only: left off, the previous
    // program's rebuild went through again.
    const QStringList rebuilt = dueListState(db);
    const QSqlError again = replay(t.openConnectionOfAnOlderProgram(), statement);
    EXPECT_TRUE(refusedAsAnOlderProgramsWrite(again, engine)) << again.text().toStdString();
    EXPECT_EQ(dueListState(db), rebuilt);
}

std::vector<std::tuple<Engine, PreviousStatement>> previousRebuilds()
{
    std::vector<std::tuple<Engine, PreviousStatement>> cases;
    for (Engine engine : {Engine::SQLite, Engine::PostgreSQL})
        for (const PreviousStatement& statement : kPreviousStatements)
            if (!statement.serverOnly || engine == Engine::PostgreSQL)   // the copy and TRUNCATE were the server's only
                cases.emplace_back(engine, statement);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Statements, PreviousRebuild, testing::ValuesIn(previousRebuilds()),
                         [](const testing::TestParamInfo<std::tuple<Engine, PreviousStatement>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace

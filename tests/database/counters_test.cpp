#include "database/connection/Counters.h"
#include "database/engine/SqliteStatement.h"
#include "database/schema/HeldValues.h"
#include "support/TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>

#include <optional>
#include <tuple>

namespace {

using schema::Engine;

const QString kTable = QStringLiteral("provozovatel");
const QString kOwnColumn = QStringLiteral("zaloha.seq");   // how the case names the counter that came with the rows

// One table's counter, as the rows that came in, the file or database they came into and the live
// data before them leave it.
struct CounterCase {
    const char* name;
    bool onServer;              // also on the server (a counter of several rows, or beyond an int, only SQLite keeps)
    qint64 own;                 // the counter that came with the rows
    QList<qint64> ids;          // the ids of the rows that came in
    // The counter where they came in, and the live data's, each its stored values in row order;
    // nullopt: as the rows left it (on the server a sequence the rows never called); none: no counter.
    std::optional<QStringList> counter;
    QList<qint64> liveIds;      // the live data's ids
    std::optional<QStringList> liveCounter;
    const char* refusal;        // nullptr: continued
    qint64 next = 0;            // the id the next row gets
};
void PrintTo(const CounterCase& c, std::ostream* os) { *os << c.name; }

const CounterCase kCases[] = {
    {"own_counter_beyond_an_int", true, 2147483648, {5}, {}, {}, {}, "sloupec zaloha.seq obsahuje číslo mimo rozsah programu"},
    {"highest_at_the_last_id", true, 0, {2147483647}, {}, {}, {}, "tabulka provozovatel nemá volné číslo pro další záznam"},
    {"own_counter_further_than_the_rows", true, 25, {20}, {}, {}, {}, nullptr, 26},
    {"live_counter_further_on", true, 3, {3}, {}, {5}, QStringList{"12"}, nullptr, 13},
    // Taken in, the next operator's id does not fit an int, or the server refuses it.
    {"live_counter_beyond_the_last_id", true, 3, {3}, {}, {7}, QStringList{"4294967297"}, nullptr, 8},
    // A live row beyond the program's last id was never an id it gave out: taken for one, the
    // counter went on beyond an int and the restore was refused.
    {"live_row_beyond_the_last_id", true, 3, {3}, {}, {4294967297}, QStringList{"4294967297"}, nullptr, 4},
    // A live counter behind its table: the live data gave out its highest id all the same, and a
    // restore up to 40 handed out 41 again while the safety copy held 50.
    {"missing_live_counter", true, 40, {40}, {}, {50}, QStringList(), nullptr, 51},
    {"live_counter_a_blob", false, 40, {40}, {}, {50}, QStringList{"X'3530'"}, nullptr, 51},
    {"live_counter_a_real", false, 40, {40}, {}, {50}, QStringList{"7.5"}, nullptr, 51},
    {"live_counter_a_text", false, 40, {40}, {}, {50}, QStringList{"'padesát'"}, nullptr, 51},
    {"live_counter_behind_its_rows", true, 40, {40}, {}, {50}, QStringList{"12"}, nullptr, 51},
    {"live_counter_healthy", true, 40, {40}, {}, {50}, QStringList{"50"}, nullptr, 51},
    {"counter_further_on_kept", true, 3, {3}, QStringList{"30"}, {}, {}, nullptr, 31},
    {"counter_beyond_the_program_set_back", false, 3, {3}, QStringList{"4294967297"}, {}, {}, nullptr, 4},
    // SQLite reads the first of two rows: with the lower one first the next ids were given out again.
    {"two_counter_rows_lower_first", false, 0, {20}, QStringList{"'3'", "40"}, {}, {}, nullptr, 41},
    {"two_counter_rows_higher_first", false, 0, {20}, QStringList{"40", "'3'"}, {}, {}, nullptr, 41},
    {"two_live_counter_rows_lower_first", false, 0, {2}, {}, {}, QStringList{"'3'", "40"}, nullptr, 41},
};

void run(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

// The rows of the table with ids, and its counter as counter gives it.
void fill(const TestDatabase& t, const QList<qint64>& ids, const std::optional<QStringList>& counter)
{
    if (t.engine() == Engine::PostgreSQL && counter) {
        for (const QString& value : *counter) {
            if (value.toLongLong() > schema::kLastProgramId) {
                ASSERT_NO_FATAL_FAILURE(run(t.db(), QStringLiteral("ALTER TABLE %1 ALTER COLUMN id TYPE bigint").arg(kTable)));
            }
        }
    }
    for (const qint64 id : ids)
        ASSERT_NO_FATAL_FAILURE(run(t.db(), QStringLiteral("INSERT INTO %1 (id, nazev) VALUES (%2, 'P')").arg(kTable).arg(id)));
    if (!counter)
        return;
    if (t.engine() == Engine::SQLite) {
        ASSERT_NO_FATAL_FAILURE(run(t.db(), QStringLiteral("DELETE FROM sqlite_sequence WHERE name = '%1'").arg(kTable)));
        for (const QString& value : *counter)
            ASSERT_NO_FATAL_FAILURE(
                run(t.db(), QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('%1', %2)").arg(kTable, value)));
        return;
    }
    if (!counter->isEmpty()) {
        ASSERT_NO_FATAL_FAILURE(
            run(t.db(), QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), %2)").arg(kTable, counter->value(0))));
    }
}

// The table's counter as the database keeps it, a row a line.
QString counterRows(const TestDatabase& t)
{
    const QString sql = t.engine() == Engine::SQLite
                            ? QStringLiteral("SELECT group_concat(typeof(seq) || ' ' || seq, ',') FROM sqlite_sequence WHERE name = '%1'")
                            : QStringLiteral("SELECT last_value || ' ' || is_called FROM %1_id_seq");
    return scalarOf(t.db(), sql.arg(kTable)).toString();
}

class Counters : public ::testing::TestWithParam<std::tuple<Engine, CounterCase>> {};

// Each case on the face its engine's restore calls: the embedded restore's two files on their own
// handles, the server's live data read before the rows replace them.
TEST_P(Counters, GoOnAfterTheRowsAndTheLiveDataOrRefuse)
{
    const auto& [engine, c] = GetParam();
    REVIZE_OPEN_TEST_DATABASE(live, engine, true);
    REVIZE_OPEN_TEST_DATABASE(target, engine, true);
    ASSERT_NO_FATAL_FAILURE(fill(live, c.liveIds, c.liveCounter));
    ASSERT_NO_FATAL_FAILURE(fill(target, c.ids, c.counter));
    const QString before = counterRows(target);
    const dbengine::OwnCounters own{{kTable, {c.own, kOwnColumn}}};

    QString refusal;
    if (engine == Engine::SQLite) {
        const dbengine::FileCountersOutcome outcome =
            dbengine::continueCounters(dbengine::sqliteHandle(target.db()), own, dbengine::sqliteHandle(live.db()));
        ASSERT_EQ(outcome.refusedBy, nullptr);
        refusal = outcome.refusal;
    } else {
        const dbengine::CountersGivenOut givenOut = dbengine::countersGivenOut(live.db(), QStringLiteral("test"));
        refusal = dbengine::continueCounters(target.db(), own, givenOut, QStringLiteral("test"));
    }

    if (c.refusal) {
        EXPECT_EQ(refusal.toStdString(), c.refusal);
        EXPECT_EQ(counterRows(target), before);
        return;
    }
    EXPECT_EQ(refusal.toStdString(), "");
    EXPECT_EQ(insertTestRow(target.db(), kTable, {{QStringLiteral("nazev"), QStringLiteral("nový")}}), c.next);
    if (engine == Engine::SQLite) {
        EXPECT_EQ(counterRows(target), QStringLiteral("integer %1").arg(c.next));
    }
}

std::vector<std::tuple<Engine, CounterCase>> cases()
{
    std::vector<std::tuple<Engine, CounterCase>> all;
    for (const CounterCase& c : kCases)
        all.emplace_back(Engine::SQLite, c);
    for (const CounterCase& c : kCases)
        if (c.onServer)
            all.emplace_back(Engine::PostgreSQL, c);
    return all;
}

INSTANTIATE_TEST_SUITE_P(Cases, Counters, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<std::tuple<Engine, CounterCase>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace

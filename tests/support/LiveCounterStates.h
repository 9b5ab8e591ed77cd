#pragma once
// States a live database's counter of photos (their files are named by id) can be left in, behind
// the rows it gave out: a restore or a transfer into it must go on after its highest id all the same.
#include "database/schema/Schema.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace livecounters {

inline const QString kTable = QStringLiteral("revize_fotodokumentace");

struct State {
    const char* name;
    const char* onFile;     // the statement that leaves the file's counter so; nullptr: not on a file
    const char* onServer;   // the same on the server; nullptr: not on the server
};
inline void PrintTo(const State& s, std::ostream* os) { *os << s.name; }

inline const State kStates[] = {
    {"healthy", "SELECT 1", "SELECT 1"},
    {"missing_row", "DELETE FROM sqlite_sequence WHERE name = 'revize_fotodokumentace'", nullptr},
    {"blob", "UPDATE sqlite_sequence SET seq = X'3530' WHERE name = 'revize_fotodokumentace'", nullptr},
    {"real", "UPDATE sqlite_sequence SET seq = 7.5 WHERE name = 'revize_fotodokumentace'", nullptr},
    {"text", "UPDATE sqlite_sequence SET seq = 'padesát' WHERE name = 'revize_fotodokumentace'", nullptr},
    {"behind_its_rows", "UPDATE sqlite_sequence SET seq = 12 WHERE name = 'revize_fotodokumentace'",
     "SELECT setval(pg_get_serial_sequence('revize_fotodokumentace', 'id'), 12)"},
    {"set_back_to_its_start", nullptr, "SELECT setval(pg_get_serial_sequence('revize_fotodokumentace', 'id'), 1, false)"},
};

// The statement that leaves engine's counter in state s; nullptr when the engine cannot keep it.
inline const char* statementOf(const State& s, schema::Engine engine)
{
    return engine == schema::Engine::SQLite ? s.onFile : s.onServer;
}

// Every state with each engine that can keep it.
inline std::vector<std::tuple<schema::Engine, State>> statesByEngine()
{
    std::vector<std::tuple<schema::Engine, State>> all;
    for (const schema::Engine engine : {schema::Engine::SQLite, schema::Engine::PostgreSQL})
        for (const State& s : kStates)
            if (statementOf(s, engine))
                all.emplace_back(engine, s);
    return all;
}

inline std::string testName(const ::testing::TestParamInfo<std::tuple<schema::Engine, State>>& info)
{
    return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

}  // namespace livecounters

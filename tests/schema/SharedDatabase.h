#pragma once
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>

// One database with schema per engine, shared by the read-mostly cases of a suite and
// dropped when the suite ends.
template <typename Param>
class SharedDatabaseTest : public ::testing::TestWithParam<Param> {
public:
    static void TearDownTestSuite() { databases().clear(); }

protected:
    // The engine's database, or nullptr: the test has then been failed (engine required)
    // or should be skipped with skipReason().
    TestDatabase* database(schema::Engine engine)
    {
        auto& shared = databases()[engine];
        if (!shared)
            shared = TestDatabase::open(engine, true);
        if (!shared) {
            skipReason_ = TestDatabase::lastError().toStdString();
            if (TestDatabase::required(engine))
                ADD_FAILURE() << skipReason_;
            return nullptr;
        }
        return &*shared;
    }
    const std::string& skipReason() const { return skipReason_; }

private:
    static std::map<schema::Engine, std::optional<TestDatabase>>& databases()
    {
        static std::map<schema::Engine, std::optional<TestDatabase>> shared;
        return shared;
    }
    std::string skipReason_;
};

// Gets the shared database into `var` (a TestDatabase*) or ends the test.
#define REVIZE_SHARED_DATABASE(var, engine)                 \
    TestDatabase* var = this->database(engine);             \
    if (!var) {                                             \
        if (TestDatabase::required(engine))                 \
            return;                                         \
        GTEST_SKIP() << this->skipReason();                 \
    }

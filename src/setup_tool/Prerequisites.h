#pragma once
#include <QString>
#include <functional>

// What this platform needs before the database engine can be used.
namespace kalmiset {

// How each requirement is found; tests replace them (an empty function: the real check).
struct PrerequisiteDrivers {
    std::function<bool()> embeddedEngine;   // the embedded SQLite engine opens a database
    std::function<bool()> networkClient;    // the PostgreSQL driver is installed
};
void setPrerequisiteDrivers(PrerequisiteDrivers drivers);

struct Prerequisites {
    bool engine = false;
    bool client = false;
    bool met() const { return engine && client; }
};

// The network client is needed only when serverName names a server; "(local)" or an empty
// name meets it without a look.
Prerequisites checkPrerequisites(const QString& serverName);

}  // namespace kalmiset

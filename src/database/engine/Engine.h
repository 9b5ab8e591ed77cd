#pragma once
#include <QSqlDatabase>

namespace dbengine {

// The two engines the program keeps its data in.
enum class Engine { SQLite, PostgreSQL };

// Engine of an open or closed connection, by its driver; throws RuntimeError
// (errors::statementFailed) for other drivers.
Engine engineOf(const QSqlDatabase& db);

}  // namespace dbengine

#pragma once
#include <QString>

// Marker of our schema: the one row of the marker table (kMarkerTable) with our application
// name, and on SQLite also PRAGMA application_id.
namespace schema {

inline const QString kMarkerTable = QStringLiteral("schema_info");
inline constexpr char kApplicationName[] = "revize";
constexpr int kSqliteApplicationId = 0x52455649;  // "REVI"

}  // namespace schema

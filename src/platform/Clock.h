#pragma once
#include <QDateTime>
#include <optional>

// The program's one source of "now"; tests can fix it.
namespace appclock {
QDateTime now();
QDate today();
void setFixed(std::optional<QDateTime> fixed);
}  // namespace appclock

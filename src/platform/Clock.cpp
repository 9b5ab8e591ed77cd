/*
 * now() returns the fixed time while one is set, otherwise the system's current local time;
 * today() is taken from now().
 */
#include "Clock.h"

namespace appclock {

namespace {
std::optional<QDateTime>& fixedNow()
{
    static std::optional<QDateTime> value;
    return value;
}
}  // namespace

QDateTime now() { return fixedNow() ? *fixedNow() : QDateTime::currentDateTime(); }
QDate today() { return now().date(); }
void setFixed(std::optional<QDateTime> fixed) { fixedNow() = std::move(fixed); }

}  // namespace appclock

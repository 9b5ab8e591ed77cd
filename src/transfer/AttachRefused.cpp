/*
 * Makes the set-up tool's user-facing refusal, carrying the open-failed error code.
 */
#include "AttachRefused.h"

#include "database/engine/SqlFailure.h"

namespace kalmiset {

AttachRefused::AttachRefused(const QString& why)
    : RuntimeError(dbengine::errors::openFailed, why, QStringLiteral("Kalmiset"))
{
}

}  // namespace kalmiset

#pragma once
#include "Registry.h"

// Bodies of the operators window's procedures that a caller runs inside its own transaction.
namespace procedures {

// Locks the staff member's row until the caller's transaction ends: a write that changes
// nothing, so that on SQLite it takes the write lock before anything is read and a second
// workstation waits instead of failing as locked. False when there is no such member.
bool lockStaffMember(Context& context, qint32 member);

}  // namespace procedures

#pragma once
#include <QString>

#include <optional>

// Moving a firm's data between the embedded file and a PostgreSQL server.
namespace kalmiset {

enum class TransferDirection { ToServer, FromServer };

// "Kalmiset PREVOD" (and "PREVOD ZPET"): the databases named by Revize.ini, opened live.
// Reports the result with a message and, on a failure, in the error log; false on a failure.
// Back into the file, a missing file is created with the current schema first.
bool PrevodDat(TransferDirection direction);

// The direction of a trimmed command line that begins with "PREVOD": alone it copies towards
// the server, followed by blanks and "ZPET" or "ZPĚT" (any case) back into the file; any
// other word, or more letters run into "PREVOD", is no direction.
std::optional<TransferDirection> transferDirection(const QString& command);

// Runs such a command line: an unknown direction is refused with a message and moves nothing.
// False when nothing was moved.
bool runTransferCommand(const QString& command);

}  // namespace kalmiset

#pragma once
#include <QString>
#include <functional>

// Extraction of one named member of a ZIP archive into a folder, honouring the folder
// names stored in the archive and asking before an existing file is replaced.
namespace zipx {

// Result codes, as the classic unzip interface numbers them.
enum Code { Ok = 0, Error = 2, BadArchive = 3, NoArchive = 9, NotFound = 11, DiskError = 50, TooLarge = 80, Encrypted = 82 };

// No limit on the member's uncompressed size.
constexpr qint64 kNoLimit = -1;

enum class ReplaceAnswer { Replace, Keep, KeepAll };
using ReplaceQuestion = std::function<ReplaceAnswer(const QString& existingPath)>;

// A member whose name is absolute or holds a ".." component is refused (Error). A member that
// holds more than maxBytes uncompressed is refused (TooLarge) and nothing of it is left behind.
// An encrypted member is refused (Encrypted): no password is ever asked for.
int extractMember(const QString& archivePath, const QString& memberName, const QString& targetFolder,
                  const ReplaceQuestion& askReplace, qint64 maxBytes = kNoLimit);

}  // namespace zipx

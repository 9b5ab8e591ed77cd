#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QUrl>

// The import of the question bank from an archive: fetching it, extracting its one member and
// replacing the circuits and questions with the member's rows. Every step raises RuntimeError
// on a failure and leaves the bank as it was.
namespace library {

// Far above any real bank; a file over a limit is refused, read no further.
struct ImportLimits {
    qint64 maxDownloadBytes = 64LL * 1024 * 1024;
    qint64 maxMemberBytes = 256LL * 1024 * 1024;
    int timeoutMs = 30000;                      // the download, and the reading of the question file
    int maxQuestions = 20000;
    qint64 maxTextBytes = 16LL * 1024 * 1024;   // all values read, and each one, as stored (UTF-8)
    // SQLite's growth while the file is read, as SQLite counts it: a schema of many small
    // objects costs the process up to twice that. With the rows kept (bounded by the two limits
    // above) the import takes at most 256 MB more than before.
    qint64 maxReadHeapBytes = 64LL * 1024 * 1024;
};

// Error numbers of the import (as RuntimeError::number()).
namespace importerrors {
constexpr int download = 35750;       // HTTP failure, refused size, time-out
constexpr int extraction = 35751;     // no member, unsafe name, too large, encrypted, not an archive
constexpr int badQuestions = 35752;   // the member is not a sound question file
}  // namespace importerrors

inline constexpr char kArchiveName[] = "test_otazky.zip";
inline constexpr char kMemberName[] = "test_otazky.mdb";
inline constexpr char kDownloadPath[] = "/revize/test_otazky.zip";

// "http://" + server ("host" or "host:port") + the fixed path.
QUrl downloadUrl(const QString& server);

// The configured server: Import/Server of Revize.ini, else the portal's host.
QString importServer();

// Writes the whole body of an HTTP 200 answer to target; anything else raises.
void download(const QUrl& url, const QString& target, const ImportLimits& limits);

// Extracts the member of the archive into folder and returns its path.
QString extractQuestions(const QString& archive, const QString& folder, const ImportLimits& limits);

// Checks the question file (opened read-only) and replaces the bank with its rows in one
// transaction. Returns the number of questions imported. A file that is not a sound, non-empty
// question file within the limits, or whose reading outlasts the time-out, raises badQuestions
// with the reason and leaves the bank alone.
int importQuestionBank(QSqlDatabase db, const QString& questionFile, const ImportLimits& limits = {});

}  // namespace library

#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>

#include <memory>

// What tells a whole backup file from the first part of one, or from a file whose start comes
// from one backup and the rest from another, by its bytes: the trailer that the program's own
// backups end with, and each engine's own structure.
namespace backup {

// After the engine's file a backup of the program holds a trailer of kTrailerBytes: a magic, the
// length of the engine's file (64 bits, little-endian) and its digest (kBackupDigest). SQLite
// reads no further than the pages its header states, pg_restore no further than its last block.
inline constexpr qsizetype kTrailerBytes = 48;
QByteArray backupTrailer(qint64 length, const QByteArray& digest);

// How much of a file's start the checks of its structure read.
inline constexpr qsizetype kHeadBytes = 100;

// One read of a file from its start to its end, piece by piece.
class BackupBytes {
public:
    BackupBytes();
    void add(QByteArrayView piece);
    void finish();   // once the last piece is in

    // Whole: the file ends in a trailer whose digest is that of all before it. Broken: it ends in
    // a trailer of its length with another digest. None: in no trailer of its length.
    enum class Trailer { None, Whole, Broken };

    qint64 size() const { return size_; }
    const QByteArray& head() const { return head_; }   // the first kHeadBytes
    Trailer trailer() const { return trailer_; }
    qint64 sealedBytes() const { return size_ - kTrailerBytes; }   // of a file with a trailer
    // True when the file's last bytes hold the start of a trailer of what comes before it other
    // than at its end: a backup of the program cut inside its trailer, or followed by a few bytes
    // of another file.
    bool holdsStrayTrailer() const;
    // The same for the same bytes, another for others.
    QByteArray fingerprint() const { return fingerprint_; }

private:
    std::unique_ptr<QCryptographicHash> digest_;   // of all but the last kTrailerBytes
    QByteArray last_;             // the last kTrailerBytes, or fewer
    QByteArray end_;              // the last 2 * kTrailerBytes, or fewer
    QByteArray head_;
    qint64 size_ = 0;
    Trailer trailer_ = Trailer::None;
    QByteArray fingerprint_;
};

// The program's SQLite backups carry a mark in the header of the file, in its change counter and
// the copy of it (numbers SQLite only compares with each other), so that a file whose start comes
// from one of them must end in its trailer. head: the file's first bytes, at least kHeadBytes.
void markSqliteBackup(QByteArray& head);

// False when an SQLite file ends before the pages its header states, inside its header, or lacks
// the trailer its start calls for or the one it ends in does not fit; true for anything else,
// which SQLite itself judges.
bool sqliteFileIsWhole(const BackupBytes& bytes);

// False when a custom-format dump is cut inside its first bytes, ends in a trailer that does not
// fit, or is cut inside a trailer; true for anything else, which pg_restore judges.
bool dumpIsWhole(const BackupBytes& bytes);

}  // namespace backup

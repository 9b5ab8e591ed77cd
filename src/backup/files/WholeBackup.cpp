/*
 * Reads a file once, piece by piece, and judges whether it is a whole backup. BackupBytes keeps
 * the first kHeadBytes, the last 2 * kTrailerBytes, and a running digest that holds back the last
 * kTrailerBytes. Once finish() has run, it can say whether those held-back bytes form a trailer
 * that matches the file. sqliteFileIsWhole and dumpIsWhole combine that verdict with each engine's
 * own header. Every piece must go to add() in file order, and finish() must run before trailer()
 * or fingerprint() is read.
 */
#include "WholeBackup.h"

#include "RestoreFailures.h"

#include <QtEndian>

#include <algorithm>

namespace backup {

namespace {

// No byte of it is zero: a dump ends in zero bytes, the end of its last block.
constexpr QByteArrayView kTrailerMagic("\x89Revize\n", 8);
// Width of the trailer's length field, which lengthBytes fills.
constexpr qsizetype kLengthBytes = 8;

constexpr QByteArrayView kSqliteMagic("SQLite format 3\0", 16);
constexpr qsizetype kSqliteHeaderBytes = 100;
constexpr qsizetype kSqlitePageSizeAt = 16;
constexpr qsizetype kSqliteChangeCounterAt = 24;
constexpr qsizetype kSqlitePageCountAt = 28;
constexpr qsizetype kSqliteValidForAt = 92;
constexpr quint32 kSqliteBackupMark = 0x52764231;   // "RvB1"

constexpr QByteArrayView kDumpMagic("PGDMP");

// The trailer's length field: the engine file's byte count as 64 bits, little-endian.
QByteArray lengthBytes(qint64 length)
{
    QByteArray bytes(kLengthBytes, Qt::Uninitialized);
    qToLittleEndian<quint64>(quint64(length), bytes.data());
    return bytes;
}

// SQLite header fields are big-endian; at must leave four bytes inside head.
quint32 bigEndian32(const QByteArray& head, qsizetype at) { return qFromBigEndian<quint32>(head.constData() + at); }

// The file's first bytes are those of magic, or the file is shorter than them and they start so.
bool startsLike(const BackupBytes& bytes, QByteArrayView magic)
{
    // A file of three bytes that match the start of the dump magic counts as a dump, so
    // dumpIsWhole can refuse it as cut short.
    return bytes.size() < magic.size() ? magic.startsWith(bytes.head()) : bytes.head().startsWith(magic);
}

}  // namespace

QByteArray backupTrailer(qint64 length, const QByteArray& digest)
{
    return kTrailerMagic.toByteArray() + lengthBytes(length) + digest;
}

BackupBytes::BackupBytes() : digest_(std::make_unique<QCryptographicHash>(kBackupDigest)) {}

void BackupBytes::add(QByteArrayView piece)
{
    // Copies only what the head still lacks: with 90 bytes held and a 30-byte piece, 10 are taken.
    if (head_.size() < kHeadBytes)
        head_.append(piece.first(std::min(piece.size(), kHeadBytes - head_.size())));
    size_ += piece.size();
    // Appends at most 2 * kTrailerBytes of the piece, then trims end_ back to that many, so a long
    // piece never makes end_ grow beyond it.
    end_.append(piece.last(std::min(piece.size(), 2 * kTrailerBytes)));
    if (end_.size() > 2 * kTrailerBytes)
        end_ = end_.right(2 * kTrailerBytes);
    // The last kTrailerBytes are held back so that the digest never covers a trailer. A 100-byte
    // piece sends any held bytes and its first 52 bytes to the digest, and keeps its last 48.
    if (piece.size() >= kTrailerBytes) {
        digest_->addData(last_);
        digest_->addData(piece.chopped(kTrailerBytes));
        last_ = piece.last(kTrailerBytes).toByteArray();
        return;
    }
    // A short piece joins the held bytes and pushes the oldest ones into the digest: 48 held plus
    // 10 new gives 58, so the first 10 are digested and 48 stay held.
    last_.append(piece);
    if (last_.size() > kTrailerBytes) {
        digest_->addData(QByteArrayView(last_).chopped(kTrailerBytes));
        last_ = last_.right(kTrailerBytes);
    }
}

void BackupBytes::finish()
{
    const QByteArray digest = digest_->result();
    // Digest plus tail covers every byte, so equal contents give an equal fingerprint even without
    // a trailer.
    fingerprint_ = digest + last_;
    // A trailer needs the magic at the start of the last kTrailerBytes and a length field equal to
    // size minus kTrailerBytes. Only then does the digest decide between Whole and Broken.
    if (last_.size() < kTrailerBytes || !last_.startsWith(kTrailerMagic)
        || QByteArrayView(last_).sliced(kTrailerMagic.size(), kLengthBytes) != lengthBytes(sealedBytes()))
        trailer_ = Trailer::None;
    else
        trailer_ = last_.endsWith(digest) ? Trailer::Whole : Trailer::Broken;
}

bool BackupBytes::holdsStrayTrailer() const
{
    // Tries each offset within the last 2 * kTrailerBytes - 1 bytes as the start of a trailer of
    // the bytes before it. A start near the end is compared only on the bytes that exist: at size
    // - 10 only ten bytes are compared.
    const qint64 endStart = size_ - end_.size();
    for (qint64 at = std::max<qint64>(endStart, size_ - 2 * kTrailerBytes + 1); at < size_; ++at) {
        if (at == size_ - kTrailerBytes)
            continue;   // where a trailer belongs, which trailer() judges
        const QByteArray start = kTrailerMagic.toByteArray() + lengthBytes(at);
        const QByteArrayView there = QByteArrayView(end_).sliced(at - endStart);
        const qsizetype known = std::min(there.size(), start.size());
        if (there.first(known) == QByteArrayView(start).first(known))
            return true;
    }
    return false;
}

void markSqliteBackup(QByteArray& head)
{
    // Both fields get the same mark, so the change counter still equals its copy and the page
    // count in the header stays valid for SQLite.
    qToBigEndian<quint32>(kSqliteBackupMark, head.data() + kSqliteChangeCounterAt);
    qToBigEndian<quint32>(kSqliteBackupMark, head.data() + kSqliteValidForAt);
}

bool sqliteFileIsWhole(const BackupBytes& bytes)
{
    // An empty file, or one that does not start like SQLite, is left to other checks.
    if (bytes.size() == 0 || !startsLike(bytes, kSqliteMagic))
        return true;
    if (bytes.size() < kSqliteHeaderBytes)
        return false;
    const QByteArray& head = bytes.head();
    const quint32 pageSize = qFromBigEndian<quint16>(head.constData() + kSqlitePageSizeAt);
    // A stored page size of 1 means 65536 in the SQLite format; 4096 bytes × 10 pages states 40960
    // bytes.
    const qint64 stated = qint64(pageSize == 1 ? 65536 : pageSize) * bigEndian32(head, kSqlitePageCountAt);
    const bool marked = bigEndian32(head, kSqliteChangeCounterAt) == kSqliteBackupMark
                        || bigEndian32(head, kSqliteValidForAt) == kSqliteBackupMark;
    // SQLite trusts the page count only while the change counter matches the number beside it.
    const bool countValid = bigEndian32(head, kSqliteChangeCounterAt) == bigEndian32(head, kSqliteValidForAt)
                            && bigEndian32(head, kSqlitePageCountAt) != 0;
    switch (bytes.trailer()) {
    case BackupBytes::Trailer::Whole:
        return stated == bytes.sealedBytes();
    case BackupBytes::Trailer::Broken:
        return false;
    case BackupBytes::Trailer::None:
        break;
    }
    // Without a trailer, a marked file is refused because it must carry one. An unmarked file with
    // a trusted count must reach the stated size: 40000 of 40960 bytes is false.
    return !marked && (!countValid || bytes.size() >= stated);
}

bool dumpIsWhole(const BackupBytes& bytes)
{
    if (bytes.size() == 0 || !startsLike(bytes, kDumpMagic))
        return true;
    // Cut inside the magic itself.
    if (bytes.size() < kDumpMagic.size())
        return false;
    switch (bytes.trailer()) {
    case BackupBytes::Trailer::Whole:
        return true;
    case BackupBytes::Trailer::Broken:
        return false;
    case BackupBytes::Trailer::None:
        break;
    }
    // Without a trailer, a trailer's start anywhere near the end means the file was cut inside a
    // trailer, or other bytes follow one.
    return !bytes.holdsStrayTrailer();
}

}  // namespace backup

/*
 * Puts finished files onto a folder through a BackupMedium. Each file is written to a scratch file
 * opened there, filled piece by piece, synced and closed, and only then given its final name
 * inside medium.run. placeSealedBackup digests and counts the pieces as they pass, then appends a
 * trailer built from them. placeSafetyCopy writes its copy in the machine's temporary folder first
 * and then copies it across. requireRestorableLive checks a live database before a backup of it is
 * made.
 */
#include "BackupEngineInternal.h"

#include "BackupTarget.h"
#include "backup/files/BackupMedium.h"
#include "backup/files/WholeBackup.h"
#include "database/engine/SqliteFile.h"
#include "database/engine/SqliteStatement.h"
#include "database/schema/OutsideChecks.h"
#include "database/schema/Schema.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>

namespace backup {

// Empty unless set; when set, the restores call it just before their safety copy is written.
std::function<void()> beforeSafetyCopy;

// Captured by value when a placement's closure is built, so a later change does not reach a
// placement already prepared.
std::function<void()> beforePlacing;

namespace {

// Writes bytes at the end of the medium's file out, named path.
void writeToMedium(BackupMedium& medium, int out, QByteArrayView bytes, const QString& path)
{
    // A negative value is the failure, and written.error carries the system's reason.
    if (const SystemResult written = medium.write(out, bytes); written.value < 0)
        failFileWrite(path, QStringLiteral("zapsat"), written.error);
}

// A scratch file of ours made on a medium, and its descriptor there, open for writing.
struct ScratchOnMedium {
    ScratchFile& file;
    int out;
};

ScratchOnMedium openScratch(BackupMedium& medium, const QString& folder, const char* stem)
{
    ScratchFile& file = medium.make<ScratchFile>(folder, QString::fromLatin1(stem));
    // O_TRUNC drops whatever the scratch path held before this write starts.
    const SystemResult opened = medium.open(file.path(), O_WRONLY | O_TRUNC);
    if (opened.value < 0)
        failFileWrite(file.path(), QStringLiteral("vytvořit"), opened.error);
    return {file, int(opened.value)};
}

// Writes the whole file from, a file of the machine's own, into to; each piece passes see first,
// which may change it.
void copyToMedium(const QString& from, BackupMedium& medium, const ScratchOnMedium& to,
                  const std::function<void(QByteArray&)>& see = {})
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Soubor %1 nelze otevřít: %2").arg(from, in.errorString()));
    // An empty read ends the loop both at end of file and on a read error, so the check after the
    // loop tells the two apart.
    for (QByteArray piece; !(piece = in.read(kBackupReadPieceBytes)).isEmpty();) {
        // see runs before the write, so any change it makes is what reaches the medium.
        if (see)
            see(piece);
        writeToMedium(medium, to.out, piece, to.file.path());
    }
    if (in.error() != QFileDevice::NoError)
        fail(QStringLiteral("Soubor %1 nelze přečíst: %2").arg(from, in.errorString()));
}

void closeScratch(BackupMedium& medium, const ScratchOnMedium& scratch)
{
    // Both calls run before either result is checked, so close still happens after a failed sync;
    // sync comes first so the bytes are written out before the descriptor goes.
    for (const SystemResult ended : {medium.sync(scratch.out), medium.close(scratch.out)})
        if (ended.value < 0)
            failFileWrite(scratch.file.path(), QStringLiteral("zapsat"), ended.error);
}

}  // namespace

// Zero-padded fields, largest first, so names made from it sort by time as text.
QString timeStamp() { return appclock::now().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")); }

void placeSealedBackup(const QString& built, const QString& folder, bool sqlite)
{
    BackupMedium medium(backupWriteStalled(folder));
    const ScratchOnMedium scratch = openScratch(medium, folder, kBackupFileName);
    QCryptographicHash digest(kBackupDigest);
    qint64 length = 0;
    copyToMedium(built, medium, scratch, [&](QByteArray& piece) {
        // Only the first piece is marked, and only when it holds the whole header; the mark is
        // made before the digest, so the digest covers the marked bytes.
        if (sqlite && length == 0 && piece.size() >= kHeadBytes)
            markSqliteBackup(piece);
        digest.addData(piece);
        length += piece.size();
    });
    // The trailer follows the last data byte and records the length and digest of everything
    // before it.
    writeToMedium(medium, scratch.out, backupTrailer(length, digest.result()), scratch.file.path());
    closeScratch(medium, scratch);
    // The commitment is taken now, once the file is closed, and handed to the placement.
    medium.run([&file = scratch.file, final = backupFilePath(folder), stands = medium.commitment(), hook = beforePlacing] {
        if (hook)
            hook();
        file.putInPlace(final, stands);
    });
}

QString writeSafetyCopy(const NewFileName& name, const std::function<void(const QString&)>& write)
{
    ScratchFile scratch(QFileInfo(name.base).absolutePath(), QLatin1String(kSafetyCopyStem));
    write(scratch.path());
    // The check passed to moveToNewName answers true every time.
    return scratch.moveToNewName(name, [] { return true; });
}

QString placeSafetyCopy(const NewFileName& name, const QString& stalled, const std::function<void(const QString&)>& write)
{
    const QString local = QDir::tempPath();
    const ScratchFile written(local, QLatin1String(kSafetyCopyStem));
    // Storage faults while writing are told against the temporary folder, not the backup folder.
    tellStorageFaults(local, {}, [&] { write(written.path()); });
    BackupMedium medium(stalled);
    const ScratchOnMedium scratch = openScratch(medium, QFileInfo(name.base).absolutePath(), kSafetyCopyStem);
    copyToMedium(written.path(), medium, scratch);
    closeScratch(medium, scratch);
    // Returns the name moveToNewName gave the copy.
    return medium.run([&file = scratch.file, name, stands = medium.commitment(), hook = beforePlacing] {
        if (hook)
            hook();
        return file.moveToNewName(name, stands);
    });
}

void removeSafetyCopy(const QString& safetyCopy, const QString& folder)
{
    try {
        // A stalled or failing folder is swallowed here so the restore's own failure stays the one
        // told.
        BackupMedium(restoreWriteStalled(folder)).run([safetyCopy] { QFile::remove(safetyCopy); });
    } catch (const RuntimeError&) {
        // What the restore failed for is told; the copy stays.
    }
}

void requireRestorableLive(const QSqlDatabase& db, const QString& live)
{
    // Only an SQLite connection yields a handle; for any other, the integrity check is skipped.
    if (sqlite3* handle = dbengine::sqliteHandle(db)) {
        const std::optional<QString> fault = schema::sqliteIntegrityFault(handle);
        // No value means the check could not run; an empty text means it found nothing wrong.
        if (!fault)
            failSqlite(sqlite3_extended_errcode(handle),
                       QStringLiteral("Databázi %1 nelze zkontrolovat: %2").arg(live, dbengine::sqliteErrorText(handle)));
        if (!fault->isEmpty())
            fail(QStringLiteral("Databáze %1 je poškozená: %2").arg(live, *fault));
    }
    const int version = schema::storedSchemaVersion(db);
    // Zero or less means no version marker.
    if (version <= 0)
        fail(QStringLiteral("Databáze %1 není databáze programu Revize.").arg(live));
    if (version > schema::schemaVersion())
        fail(QStringLiteral("Databáze %1 pochází z novější verze programu.").arg(live));
    // Expected tables come from the stored version, not the current one, so an older database that
    // matches its own version passes.
    const schema::TableColumns expected = schema::tablesOfVersion(version);
    const schema::TableColumns actual = schema::outsideTablesOf(db);
    if (const QString mismatch = schema::schemaMismatchReason(schema::missingTablesAndColumns(expected, actual),
                                                              schema::extraTablesAndColumns(expected, actual));
        !mismatch.isEmpty())
        fail(QStringLiteral("Databáze %1 neodpovídá programu Revize, její zálohu by nešlo obnovit, %2").arg(live, mismatch));
}

}  // namespace backup

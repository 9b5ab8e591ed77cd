#include "BackupEngineInternal.h"

#include "BackupTarget.h"
#include "backup/files/BackupMedium.h"
#include "backup/files/WholeBackup.h"
#include "database/engine/SqliteFile.h"
#include "database/engine/SqliteStatement.h"
#include "database/schema/OutsideChecks.h"
#include "database/schema/Schema.h"
#include "platform/Clock.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>

namespace backup {

std::function<void()> beforeSafetyCopy;

namespace {

// Writes bytes at the end of the medium's file out, named path.
void writeToMedium(BackupMedium& medium, int out, QByteArrayView bytes, const QString& path)
{
    if (const SystemResult written = medium.write(out, bytes); written.value < 0)
        failFileWrite(path, QStringLiteral("zapsat"), written.error);
}

}  // namespace

QString timeStamp() { return appclock::now().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")); }

void placeSealedBackup(const QString& built, const QString& folder, bool sqlite)
{
    QFile in(built);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Soubor %1 nelze otevřít: %2").arg(built, in.errorString()));
    BackupMedium medium(backupWriteStalled(folder));
    ScratchFile& scratch = medium.make<ScratchFile>(folder, QString::fromLatin1(kBackupFileName));
    const QString path = scratch.path();
    const SystemResult opened = medium.open(path, O_WRONLY | O_TRUNC);
    if (opened.value < 0)
        failFileWrite(path, QStringLiteral("vytvořit"), opened.error);
    const int out = int(opened.value);
    QCryptographicHash digest(kBackupDigest);
    qint64 length = 0;
    for (QByteArray piece; !(piece = in.read(kBackupReadPieceBytes)).isEmpty();) {
        if (sqlite && length == 0 && piece.size() >= kHeadBytes)
            markSqliteBackup(piece);
        digest.addData(piece);
        length += piece.size();
        writeToMedium(medium, out, piece, path);
    }
    if (in.error() != QFileDevice::NoError)
        fail(QStringLiteral("Soubor %1 nelze přečíst: %2").arg(built, in.errorString()));
    writeToMedium(medium, out, backupTrailer(length, digest.result()), path);
    for (const SystemResult ended : {medium.sync(out), medium.close(out)})
        if (ended.value < 0)
            failFileWrite(path, QStringLiteral("zapsat"), ended.error);
    medium.run([&scratch, final = backupFilePath(folder)] { scratch.moveTo(final); });
}

QString writeSafetyCopy(const NewFileName& name, const std::function<void(const QString&)>& write)
{
    ScratchFile scratch(QFileInfo(name.base).absolutePath(), QLatin1String(kSafetyCopyStem));
    write(scratch.path());
    return scratch.moveToNewName(name);
}

void requireRestorableLive(const QSqlDatabase& db, const QString& live)
{
    if (sqlite3* handle = dbengine::sqliteHandle(db)) {
        const std::optional<QString> fault = schema::sqliteIntegrityFault(handle);
        if (!fault)
            failSqlite(sqlite3_extended_errcode(handle),
                       QStringLiteral("Databázi %1 nelze zkontrolovat: %2").arg(live, dbengine::sqliteErrorText(handle)));
        if (!fault->isEmpty())
            fail(QStringLiteral("Databáze %1 je poškozená: %2").arg(live, *fault));
    }
    const int version = schema::storedSchemaVersion(db);
    if (version <= 0)
        fail(QStringLiteral("Databáze %1 není databáze programu Revize.").arg(live));
    if (version > schema::schemaVersion())
        fail(QStringLiteral("Databáze %1 pochází z novější verze programu.").arg(live));
    const schema::TableColumns expected = schema::tablesOfVersion(version);
    const schema::TableColumns actual = schema::outsideTablesOf(db);
    if (const QString mismatch = schema::schemaMismatchReason(schema::missingTablesAndColumns(expected, actual),
                                                              schema::extraTablesAndColumns(expected, actual));
        !mismatch.isEmpty())
        fail(QStringLiteral("Databáze %1 neodpovídá programu Revize, její zálohu by nešlo obnovit, %2").arg(live, mismatch));
}

}  // namespace backup

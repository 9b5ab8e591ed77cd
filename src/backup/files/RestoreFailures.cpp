/*
 * Builds the failures that backups and restores raise. Each helper turns a cause into a Czech
 * description and throws a RuntimeError numbered kFailed from the engine source, or returns the
 * text for a caller to throw. The causes are a bare reason, a damaged or foreign backup, a storage
 * fault of the engine or the system, and a touch that stalled. Storage faults are told by where
 * they struck: on the server, or in a local folder whose writability is checked again with access.
 */
#include "RestoreFailures.h"

#include "database/schema/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

#include <unistd.h>

namespace backup {

void fail(const QString& why) { throw RuntimeError(kFailed, why, kEngineSource); }

RefusedBackup::RefusedBackup(const QString& why) : RuntimeError(kFailed, why, kEngineSource) {}

DamagedBackup::DamagedBackup(const QString& file, const QString& why, QString engineText)
    : RefusedBackup(QStringLiteral("Záloha %1 je poškozená: %2").arg(file, why)), engineText_(std::move(engineText))
{
}

void failDamaged(const QString& file, const QString& why, const QString& engineText)
{
    throw DamagedBackup(file, why, engineText);
}

FailedWithSafetyCopy::FailedWithSafetyCopy(const QString& why, QString safetyCopy)
    : RuntimeError(kFailed, why, kEngineSource), safetyCopy_(std::move(safetyCopy))
{
}

FailedAfterReplacement::FailedAfterReplacement(const QString& why, QString safetyCopy)
    : RuntimeError(kFailed, why, kEngineSource), safetyCopy_(std::move(safetyCopy))
{
}

namespace {

// A local fault names the folder; NoMemory, and any kind the switch does not list, falls through
// to the memory text, so every kind gets a text.
QString storageFaultText(dbengine::StorageFaultKind kind, const QString& folder)
{
    switch (kind) {
    case dbengine::StorageFaultKind::NoRoom:
        return QStringLiteral("Na disku se složkou %1 není dost místa.").arg(folder);
    case dbengine::StorageFaultKind::NoPermission:
        return QStringLiteral("Do složky %1 nelze zapisovat.").arg(folder);
    case dbengine::StorageFaultKind::DiskError:
        return QStringLiteral("Při zápisu do složky %1 došlo k chybě disku.").arg(folder);
    case dbengine::StorageFaultKind::NoMemory:
        break;
    }
    return QStringLiteral("Programu nestačila paměť.");
}

bool canWrite(const QString& folder) { return ::access(QFile::encodeName(folder).constData(), W_OK) == 0; }

// Server texts name no folder; NoPermission and DiskError share the disk-error text, which also
// ends any kind the switch does not list.
QString serverStorageFaultText(dbengine::StorageFaultKind kind)
{
    switch (kind) {
    case dbengine::StorageFaultKind::NoRoom:
        return QStringLiteral("Server nemá na disku dost místa.");
    case dbengine::StorageFaultKind::NoMemory:
        return QStringLiteral("Serveru nestačila paměť.");
    case dbengine::StorageFaultKind::NoPermission:
    case dbengine::StorageFaultKind::DiskError:
        break;
    }
    return QStringLiteral("Na serveru došlo k chybě disku.");
}

}  // namespace

QString storageFailureText(const dbengine::StorageFault& fault, const QString& folder, const QString& backupFile)
{
    // A permission fault in a folder that access still finds writable is no refusal of the folder
    // (a single file that could not be opened), so the fault's own description is told, without
    // naming backupFile.
    if (!fault.onServer() && fault.kind() == dbengine::StorageFaultKind::NoPermission && canWrite(folder))
        return fault.description();
    QString why = fault.onServer() ? serverStorageFaultText(fault.kind()) : storageFaultText(fault.kind(), folder);
    // For example, backupFile "a.dat" with NoRoom in local folder /x gives "Na disku se složkou /x
    // není dost místa. Záloha a.dat tím není dotčena, obnovu z ní lze zopakovat."
    if (!backupFile.isEmpty())
        why += u' ' + QStringLiteral("Záloha %1 tím není dotčena, obnovu z ní lze zopakovat.").arg(backupFile);
    return why;
}

void failStorage(const dbengine::StorageFault& fault, const QString& folder, const QString& backupFile)
{
    fail(storageFailureText(fault, folder, backupFile));
}

void failRestoreStorage(const dbengine::StorageFault& fault, const QString& folder, const QString& backupFile, bool backupFolder)
{
    // Only a backup folder that access confirms as unwritable gets this text with the way out;
    // fail does not return, so the general text below is never built for it.
    if (backupFolder && !fault.onServer() && fault.kind() == dbengine::StorageFaultKind::NoPermission && !canWrite(folder))
        fail(QStringLiteral("Do složky %1 nelze zapisovat, obnova do ní nemůže uložit kopii současných dat. Zálohu %2 lze "
                            "obnovit, až ji zkopírujete do složky, do které lze zapisovat.")
                 .arg(folder, backupFile));
    QString why = storageFailureText(fault, folder, backupFile);
    // QDir::Time sorts newest first, so first() is the newest file whose name holds
    // kSafetyCopyStem followed by an underscore, a pattern both safety-copy name forms match.
    if (!fault.onServer() && fault.kind() == dbengine::StorageFaultKind::NoRoom) {
        const QFileInfoList copies = QDir(folder).entryInfoList({QStringLiteral("*%1_*").arg(QLatin1String(kSafetyCopyStem))},
                                                                QDir::Files, QDir::Time);
        if (!copies.isEmpty())
            why += u' ' + QStringLiteral("Místo na disku zabírá i kopie původních dat z dřívější obnovy: %1")
                              .arg(copies.first().absoluteFilePath());
    }
    fail(why);
}

void failSqlite(int code, const QString& message)
{
    // When the code is the machine's refusal, the engine call throws a StorageFault; otherwise it
    // returns and the plain message is raised.
    dbengine::raiseSqliteStorageFault(code, kFailed, message, kEngineSource);
    fail(message);
}

void failFileWrite(const QString& file, const QString& verb, int error)
{
    // errors the engine maps to a storage kind become a StorageFault naming the file and the
    // system's reason, so failStorage can tell them by folder; any other error is a plain refusal
    // built with the verb, such as "vytvořit".
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    if (const std::optional<dbengine::StorageFaultKind> fault = dbengine::systemStorageFault(error))
        throw dbengine::StorageFault(kFailed, *fault, QStringLiteral("%1: %2").arg(file, reason), kEngineSource);
    fail(QStringLiteral("Soubor %1 nelze %2: %3").arg(file, verb, reason));
}

void checkSchemaOf(const QString& file, bool ours, int version, const QStringList& missing, const QStringList& extra)
{
    // The checks run in this order and the first that hits throws: not ours, then a version newer
    // than the schema's, then missing or extra tables and columns; an older version goes on to the
    // mismatch check.
    if (!ours)
        throw RefusedBackup(QStringLiteral("Soubor %1 není záloha databáze programu Revize.").arg(file));
    if (version > schema::schemaVersion())
        throw RefusedBackup(QStringLiteral("Záloha %1 pochází z novější verze programu.").arg(file));
    if (const QString mismatch = schema::schemaMismatchReason(missing, extra); !mismatch.isEmpty())
        throw RefusedBackup(QStringLiteral("Soubor %1 není záloha databáze programu Revize, %2").arg(file, mismatch));
}

void failIncomplete(const QString& file)
{
    throw RefusedBackup(
        QStringLiteral("Záloha %1 není celá; pokud se právě kopíruje, počkejte, až kopírování skončí.").arg(file));
}

// The stall texts only build the refusal; they raise nothing themselves.
QString restoreReadStalled(const QString& file)
{
    return QStringLiteral("Čtení zálohy %1 se zastavilo, obnovu nelze provést.").arg(file);
}

QString restoreWriteStalled(const QString& folder)
{
    return QStringLiteral("Zápis do složky %1 se zastavil, obnovu nelze provést.").arg(folder);
}

QString backupWriteStalled(const QString& folder)
{
    return QStringLiteral("Zápis zálohy do složky %1 se zastavil, zálohu nelze vytvořit.").arg(folder);
}

void failChangedSinceCheck(const QString& file) { throw RefusedBackup(QStringLiteral("Záloha %1 se od kontroly změnila.").arg(file)); }

}  // namespace backup

/*
 * Builds the kFailed errors that backups and restores raise, each naming kFailureSource;
 * checkSchemaOf turns what a reader found in a file into one refusal, and DamagedBackup wraps its
 * reason in the "damaged" message.
 */
#include "RestoreFailures.h"

#include "database/schema/Schema.h"
#include "platform/MessageText.h"

namespace backup {

void fail(const QString& why) { throw RuntimeError(kFailed, why, kFailureSource); }

RefusedBackup::RefusedBackup(const QString& why) : RuntimeError(kFailed, why, kFailureSource) {}

DamagedBackup::DamagedBackup(const QString& file, const QString& why)
    : RefusedBackup(QStringLiteral("Záloha %1 je poškozená: %2").arg(file, why))
{
}

void failDamaged(const QString& file, const QString& why) { throw DamagedBackup(file, why); }

// The checks run in a fixed order and only the first that matches is raised: a file newer than the
// program is refused as newer, even when tables are missing.
void checkSchemaOf(const QString& file, bool ours, int version, const QStringList& missing, const QStringList& extra)
{
    if (!ours)
        throw RefusedBackup(QStringLiteral("Soubor %1 není záloha databáze programu Revize.").arg(file));
    if (version > schema::schemaVersion())
        throw RefusedBackup(QStringLiteral("Záloha %1 pochází z novější verze programu.").arg(file));
    if (!missing.isEmpty())
        throw RefusedBackup(QStringLiteral("Soubor %1 není záloha databáze programu Revize, chybí: %2")
                                .arg(file, messagetext::firstFewAndMore(missing)));
    if (!extra.isEmpty())
        throw RefusedBackup(QStringLiteral("Soubor %1 není záloha databáze programu Revize, navíc: %2")
                                .arg(file, messagetext::firstFewAndMore(extra)));
}

// This raises a plain RuntimeError through fail, not a RefusedBackup.
void failChangedSinceCheck(const QString& file) { fail(QStringLiteral("Záloha %1 se od kontroly změnila.").arg(file)); }

}  // namespace backup

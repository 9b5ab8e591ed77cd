#include "Startup.h"

#include "Common.h"
#include "ErrorLog.h"
#include "Module1.h"
#include "backup/BackupEngine.h"
#include "catalogue/Catalogue.h"
#include "database/connection/Connection.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqliteFile.h"
#include "database/schema/Upgrade.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/IniFile.h"
#include "platform/Process.h"
#include "platform/ProgramFolder.h"
#include "platform/Registry.h"
#include "platform/RuntimeError.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace startup {

namespace {

const QString kSqlServer = QStringLiteral("SQLServer");
const QString kInstall = QStringLiteral("Install");
const QString kFirstRunTitle = QStringLiteral("Dokončení instalace");
const QString kRunKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString kProbeConnection = QStringLiteral("revize_start_probe");

void Smaz_hodnotu_registru(const QString& registryPath, const QString& key, const QString& value)
{
    RegistryStore(registryPath).deleteValue(RegistryStore::LocalMachine, key, value);
}

QString setupToolPath()
{
    return programfolder::file(QStringLiteral("Kalmiset"));
}

// The embedded engine can use the file: it opens read-write and holds our schema (never
// creating it). The program's own connection checks the file right after; a file locked by
// another program is left to it, so that the start waits for the lock once.
bool embeddedFileUsable(const QString& path)
{
    dbengine::ConnectionSettings probe;
    probe.serverName = QStringLiteral("(local)");
    probe.embeddedFile = path;
    probe.checkEmbeddedFile = false;
    probe.lockWaitMs = 0;
    bool usable = true;
    try {
        dbengine::openConnection(kProbeConnection, probe);
    } catch (const RuntimeError& e) {
        usable = e.number() == dbengine::errors::databaseInUse;
    }
    dbengine::closeConnection(kProbeConnection);
    return usable;
}

[[noreturn]] void failStart(const QString& why)
{
    throw RuntimeError(dbengine::errors::openFailed, why, QStringLiteral("frmPlocha"));
}

// Everything the start needs comes from Revize.ini: a file that is missing or cannot be read
// is named as the reason, not a consequence of it.
void checkConfigurationFile()
{
    const QString ini = Module1().CestaINI;
    switch (ini::fileState(ini)) {
    case ini::FileState::Readable: return;
    case ini::FileState::Missing: failStart(QStringLiteral("Konfigurační soubor %1 neexistuje.").arg(ini));
    case ini::FileState::Unreadable: failStart(QStringLiteral("Konfigurační soubor %1 nelze přečíst.").arg(ini));
    }
}

// The embedded engine's data file as configured: named, and a regular file that SQLite takes
// for a database when it exists. Read through a handle of its own: no connection of the
// program has the file open yet.
void checkDataFilePath(const QString& serverName)
{
    if (!dbengine::isEmbeddedServer(serverName))
        return;
    const QString path = dataFilePath();
    if (path.isEmpty())
        failStart(QStringLiteral("Konfigurační soubor %1 neuvádí soubor databáze.").arg(Module1().CestaINI));
    if (dbengine::isNonRegularFile(path))
        failStart(dbengine::nonRegularFileMessage(path));
    if (QFileInfo::exists(path) && dbengine::sqliteFileState(path, 0) == dbengine::SqliteFileState::NotDatabase)
        failStart(dbengine::notDatabaseMessage(path));
}

}  // namespace

QString startupFailureMessage()
{
    return QStringLiteral("Nelze navázat připojení k SQL Serveru. Zkontrolujte, zda SQL Server běží a zda je funkční "
                          "síťové připojení.\r\nAplikace bude ukončena");
}

void createProgramObjects()
{
    Module1State& m = Module1();
    m.CestaLog = programfolder::file(QString::fromLatin1(kLogFileName));
    m.Err = ErrObject();
    m.FrontaUdalosti = Fronta();
    m.FrontaUdalosti.setPocetPrvku(50);
    m.CestaINI = programfolder::file(QString::fromLatin1(kIniFileName));
}

void Dokonceni_instalace(const QString& registryPath)
{
    Smaz_hodnotu_registru(registryPath, kRunKey, QStringLiteral("Velun"));
    Smaz_hodnotu_registru(registryPath, kRunKey, QStringLiteral("mdac_runonce"));
    if (Cti_INI(kInstall, QStringLiteral("Poprve"), QString()) != QLatin1String("1"))
        return;
    // The set-up tool answers through Revize.ini; a missing tool starts nothing.
    process::runAndWait(setupToolPath(), {QStringLiteral("MSDE_ATTACH")}, programfolder::path(), -1);
    if (Cti_INI(kInstall, QStringLiteral("DB_Pripojena"), QString()) == QLatin1String("1")) {
        Zapis_INI(kInstall, QStringLiteral("Poprve"), QStringLiteral("0"));
        Module1().NouzovyRezim = false;
        dialogs::MsgBox(QStringLiteral("Instalace byla úspěšně dokončena. Nyní můžete aplikaci Velun začít používat."),
                        dialogs::vbInformation, kFirstRunTitle);
    } else {
        dialogs::MsgBox(QStringLiteral("Nepodařilo se připojit databázi. Aplikace Velun bude nyní spuštěna v nouzovém "
                                       "režimu."),
                        dialogs::vbCritical, kFirstRunTitle);
        Module1().NouzovyRezim = true;
    }
}

QString dataFilePath()
{
    const QString configured = Cti_INI(QStringLiteral("Soubory"), QStringLiteral("Databaze"), QString());
    if (configured.isEmpty())
        return {};
    return QDir(programfolder::path()).absoluteFilePath(configured);
}

void removeAbandonedScratchFiles()
{
    const QString backupFolder = Cti_INI(kSqlServer, QStringLiteral("BackupDir"), QString()).remove(QChar(0)).trimmed();
    backup::removeAbandonedScratchFiles(backup::scratchFileFolders(connectionSettings(), backupFolder));
}

bool Spust_SQL_Server()
{
    if (embeddedFileUsable(dataFilePath()))
        return true;
    dialogs::MsgBox(QStringLiteral("Nelze spustit nebo se připojit k SQL Serveru."), dialogs::vbOKOnly,
                    QApplication::applicationName());
    return false;
}

dbengine::ConnectionSettings connectionSettings()
{
    dbengine::ConnectionSettings s;
    s.serverName = Cti_INI(kSqlServer, QStringLiteral("ServerName"), QString());
    s.database = Cti_INI(kSqlServer, QStringLiteral("Database"), QString());
    s.userName = Cti_INI(kSqlServer, QStringLiteral("UserName"), QString());
    s.embeddedFile = dataFilePath();
    return s;
}

backup::Target backupTarget() { return backup::targetOf(connectionSettings()); }

Services catalogueServices()
{
    Services s;
    s.registryPath = RegistryStore::defaultPath();
    s.openConnection = [](const dbengine::ConnectionSettings& settings) { DE1().open(settings); };
    s.revizeHromadnaText = [] { return DE1().commandText(QStringLiteral("Revize_hromadna")); };
    s.companyIco = [] {
        const QString firma = QStringLiteral("sqlFirma");
        Zavri_recordset(firma);
        const auto rs = DE1().run(firma);
        const QString ico = rs && !rs->Eof() ? rs->field(QStringLiteral("ico")).toString() : QString();
        Zavri_recordset(firma);
        return ico;
    };
    return s;
}

Outcome initialize(const Services& services)
{
    createProgramObjects();
    Outcome outcome = Outcome::MustEnd;
    QString reason;
    int number = 0;
    // The reason goes to the log file as well (the log table is out of reach without a connection).
    const bool started = runHandled(
        QStringLiteral("frmPlocha.Initialize()"),
        [&] {
            Dokonceni_instalace(services.registryPath);
            if (Module1().NouzovyRezim) {
                outcome = Outcome::Emergency;
                return;
            }
            checkConfigurationFile();
            const QString serverName = Cti_INI(kSqlServer, QStringLiteral("ServerName"), QString());
            checkDataFilePath(serverName);
            removeAbandonedScratchFiles();
            if (serverName == QLatin1String("(local)"))
                Spust_SQL_Server();
            services.openConnection(connectionSettings());
            Module1().oprava_revize = false;
            Module1().SQL_Revize_hromadna = services.revizeHromadnaText();
            Module1().ico_firmy = services.companyIco();
            outcome = Outcome::Connected;
        },
        [&](const ErrObject& err) {
            reason = err.Description;
            number = err.Number;
        });
    if (started)
        return outcome;
    // A database of a newer program version, or one another program holds, says so in its own words.
    const bool ownWords = number == schema::kNewerSchema || number == dbengine::errors::databaseInUse;
    dialogs::MsgBox(ownWords ? reason : startupFailureMessage() + QStringLiteral("\r\n") + reason,
                    dialogs::vbCritical | dialogs::vbMsgBoxRight, QStringLiteral("Chyba komunikace"));
    return Outcome::MustEnd;
}

}  // namespace startup

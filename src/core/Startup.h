#pragma once
#include <QString>
#include <functional>

namespace backup {
struct Target;
}
namespace dbengine {
struct ConnectionSettings;
}

// Start-up of the main program: program-wide objects, first-run completion through the
// set-up tool, emergency mode and the connection of the catalogue.
namespace startup {

enum class Outcome {
    Connected,      // normal mode: the catalogue's connection is open
    Emergency,      // the first-run attach failed: no connection for the whole run
    MustEnd,        // the start-up failure message was shown: end at once
};

// What the start-up needs of the catalogue; the program wires the real one in.
struct Services {
    QString registryPath;                                              // our registry store
    std::function<void(const dbengine::ConnectionSettings&)> openConnection;  // throws on failure
    std::function<QString()> revizeHromadnaText;                       // design text of Revize_hromadna
    std::function<QString()> companyIco;                               // IČO of the company record
};

// The services of the program's own catalogue DE1 and registry store.
Services catalogueServices();

// Steps of the initialisation, in their order; shows the messages through the dialog hooks.
Outcome initialize(const Services& services);

// The program-wide paths and error objects (the first four steps).
void createProgramObjects();

// Registry clean-up and the first-run attach; sets NouzovyRezim.
void Dokonceni_instalace(const QString& registryPath);

// "(local)": checks that the embedded engine can use the data file; false after its message.
bool Spust_SQL_Server();

// The data file named by Soubory/Databaze, a relative path taken from the program folder.
QString dataFilePath();

// Settings of the connection as Revize.ini names them.
dbengine::ConnectionSettings connectionSettings();

// The live database of a backup or a restore as Revize.ini names it (backup::targetOf).
backup::Target backupTarget();

// Scratch files that a killed backup or restore left where the program writes them
// (backup::scratchFileFolders of Revize.ini); one that another program is writing is locked and stays.
void removeAbandonedScratchFiles();

// The two lines shown when the start-up fails; the failure's reason follows on a third line
// and goes to the error log file.
QString startupFailureMessage();

}  // namespace startup

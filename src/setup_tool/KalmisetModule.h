#pragma once
#include <QString>
#include <functional>

class frmKalmiset;
class frmPodpora;

// The set-up tool Kalmiset: program-wide values, start-up, the actions on the database.
namespace kalmiset {

struct Module1State {
    QString sAppPath;          // program folder with a trailing "/"
    bool bPrikazovyRadek = false;
    QString sInstallSource;
    QString sServerName;
    QString sDbName;
    QString sDbBase;
    QString sServerDir;
};
Module1State& Module1();

inline constexpr char kTitle[] = "Kalmiset";

// Thrown where the tool ends at once (a missing key of Revize.ini); caught by Main and the menu.
struct ProgramEnd {};

// Reads the command line and shows what it asks for. True when a window is open and the
// program goes on in the event loop; false when it has finished.
bool Main(const QString& commandLine);

// Ends the program: by default leaves the event loop; tests replace it.
void endProgram();
void setEndProgramHandler(std::function<void()> handler);   // empty: the default

// Revize.ini in the program folder. GetIniSetting shows "Nenalezen soubor …" and throws
// ProgramEnd when the key or the file is missing.
QString iniPath();
QString GetIniSetting(const QString& section, const QString& key);
void SetIniSetting(const QString& section, const QString& key, const QString& value);

// "(local)": the embedded engine is available; a server name: PostgreSQL answers.
bool StartSQLServer();
// Attached: the database exists, is sound and holds our schema (an empty server database
// gets the schema and the seed rows).
bool AttachDatabase(const QString& name, const QString& dataFile);
void PripojDatabazi();
void TestMSDE();

// The data file named by Soubory/Databaze, a relative path taken from the program folder.
QString dataFilePath(const QString& configured);

void ZobrazInstalaci();     // the installation wizard: not part of this program yet
void ZobrazZalohovani();
void ZobrazOdinstalaci();   // removal of the engine's keys: not part of this program yet
void ZobrazPodporu();

frmKalmiset* menuForm();        // the one menu form, created on first use
frmPodpora* supportForm();      // the one notes window, created on first use

}  // namespace kalmiset

#pragma once
#include <QString>
#include <Qt>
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
    QString sSetupIssSource;   // the response file beside the program
    QString sSetupIssTarget;   // its copy that the setup program reads
    int exitCode = 0;          // the program's exit code: non-zero after a failed attach or transfer
};
Module1State& Module1();

inline constexpr char kTitle[] = "Kalmiset";

// Thrown where the tool ends at once (a missing key of Revize.ini); caught by Main and the menu.
struct ProgramEnd {};

// Reads the command line and shows what it asks for. Besides the designed keywords,
// "PREVOD" copies the embedded database onto the server and "PREVOD ZPET" back; any other
// word after "PREVOD" is refused with a message. True when a window is open and the
// program goes on in the event loop; false when it has finished.
bool Main(const QString& commandLine);

// Ends the program: by default leaves the event loops; tests replace it.
void endProgram();
void setEndProgramHandler(std::function<void()> handler);   // empty: the default
bool programEnding();   // true once the default end has been asked for

// Revize.ini in the program folder. GetIniSetting shows "Nenalezen soubor …" and throws
// ProgramEnd when the key or the file is missing. SetIniSetting says so when it cannot
// write, and returns whether it wrote.
QString iniPath();
QString GetIniSetting(const QString& section, const QString& key);
bool SetIniSetting(const QString& section, const QString& key, const QString& value);

// The embedded engine opens a database in memory.
bool embeddedEngineAvailable();

// "(local)": the embedded engine is available; a server name: PostgreSQL answers.
bool StartSQLServer();
// Attached: the database exists, is sound and holds our schema (an empty server database
// gets the schema and the seed rows).
bool AttachDatabase(const QString& name, const QString& dataFile);
void PripojDatabazi();
void TestMSDE();

// The data file named by Soubory/Databaze, a relative path taken from the program folder.
QString dataFilePath(const QString& configured);

void OverPozadavky();       // the prerequisites check and its result, modal
void ZobrazInstalaci();     // the wizard's first step, modeless
void ZobrazZalohovani();
void ZobrazOdinstalaci();   // removal of the engine's keys, modal
void ZobrazPodporu();

// The notes window with an RTF file from the program folder; modal or not.
void showNotes(const QString& fileName, Qt::WindowModality modality);

frmKalmiset* menuForm();        // the one menu form, created on first use
frmPodpora* supportForm();      // the one notes window, created on first use

}  // namespace kalmiset

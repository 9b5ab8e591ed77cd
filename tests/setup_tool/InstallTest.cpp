/*
 * Drives the set-up tool's windows through their buttons, with every message box and file dialog
 * answered in order by ScriptedDialogs, and checks what ends up in Revize.ini, the private
 * registry store and the shown texts. SetupFolder gives each test a temporary program folder, a
 * redirected config home, an injected volume source and a counted end-of-program handler, and
 * undoes all of them in TearDown. The wizard is walked from step one (kind of installation)
 * through the folder step and the finish step to the progress window, and derived fixtures each
 * add one more stage. Setup programs are small shell scripts written into the source folder; the
 * recording one writes its arguments and response file to record.txt. Pure helpers such as alias
 * parsing, volume choice and unit rounding are checked with parameter tables.
 */
#include "platform/widgets/DialogHooks.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Registry.h"
#include "setup_tool/InstallSteps.h"
#include "setup_tool/KalmisetModule.h"
#include "setup_tool/Prerequisites.h"
#include "setup_tool/Wizard.h"
#include "setup_tool/frmFinish.h"
#include "setup_tool/frmInstall.h"
#include "setup_tool/frmKalmiset.h"
#include "setup_tool/frmMSDE_Uninst.h"
#include "setup_tool/frmMain.h"
#include "setup_tool/frmPozadavkyNainstalaci.h"
#include "setup_tool/frmStartUp.h"
#include "core/forms/frmPodpora.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

using kalmiset::Module1;

// Section and key under which the tool keeps the server name in Revize.ini; serverName() reads the
// same pair back.
const QString kSqlServer = QStringLiteral("SQLServer");
const QString kServerName = QStringLiteral("ServerName");
// Key paths come from the tool's own constants, so the store is read and written here exactly
// where the tool looks.
const QString kVersionKey = QLatin1String(kalmiset::kVersionKey);
const QString kAliasKey = QLatin1String(kalmiset::kAliasKey);
const QString kEngineKey = QLatin1String(kalmiset::kEngineKey);
// Messages are compared as whole strings, so a change of wording in the tool must be repeated
// here.
const QString kFinished = QStringLiteral("Instalace datového prostředí MSDE je dokončena.");
const QString kFailed = QStringLiteral("Zkontrolujte, zda zdrojový disk obsahuje \"\\MSDE\\msdex86.exe\" a ověřte, zda SQL "
                                       "Server není již nainstalován.");
// Shown before kFailed, and only when the setup program outlives its time limit.
const QString kNoResponse = QStringLiteral("There is no response from the command line statement.  Process Terminated");
const QString kIniWriteFailed = QStringLiteral("Chyba při zápisu do INI souboru REVIZE.INI");
// Bytes in one unit as freeUnits counts them; the FreeUnits and SpaceCheck tables are written as
// multiples of it.
constexpr qint64 kUnit = 1024000;

// Parent folders are made first, so a path in a folder that does not exist yet still works. Extra
// permissions are added after closing, which is how setup scripts get their execute bit. A failing
// ASSERT returns from this helper only, and the calling test goes on.
void writeFile(const QString& path, const QByteArray& content, QFileDevice::Permissions extra = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    if (extra)
        f.setPermissions(f.permissions() | extra);
}

// Read for everyone and writable by no one, so the tool's later write to this path fails; used on
// Revize.ini, the registry store file and setup.iss.
void markReadOnly(const QString& path)
{
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

// A file that cannot be opened reads as an empty array, so a setup script that never ran gives one
// empty line from recorded().
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Saves what the user sees when REVIZE_SCREENSHOT_DIR names a folder.
void screenshot(QWidget* w, const QString& name)
{
    // With the variable unset nothing is saved, so screenshots never change what a test checks.
    const QString dir = qEnvironmentVariable("REVIZE_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Wizard windows are top-level and outlive the test that opened them; deleting them lets the next
// test start with fresh steps. qobject_cast gives null for every other top-level widget, which is
// left alone.
void unloadWizard()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<kalmiset::WizardWindow*>(w))
            delete w;
    }
}

// A program folder with Revize.ini, a private registry store, and ends of the program counted.
class SetupFolder : public ::testing::Test {
protected:
    // XDG_CONFIG_HOME is pointed into the temporary folder so settings written during the test
    // stay there; the old value is kept for TearDown.
    void SetUp() override
    {
        oldConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", folder_.file(QStringLiteral("config")).toUtf8());
        programfolder::setOverride(folder_.path());
        // Every test starts from a local server named "(local)", so tests that expect the name
        // untouched compare against that text.
        setIni(kSqlServer, kServerName, QStringLiteral("(local)"));
        setIni(kSqlServer, QStringLiteral("Database"), QStringLiteral("revize"));
        setIni(QStringLiteral("Soubory"), QStringLiteral("Databaze"), QStringLiteral("data/revize.db"));
        // Module1 is shared by all tests, so it is reset to defaults before the program path is
        // set, with its trailing slash.
        Module1() = kalmiset::Module1State{};
        Module1().sAppPath = folder_.path() + QLatin1Char('/');
        kalmiset::setEndProgramHandler([this] { ++ends_; });
        // One ext4 root volume whose free space is read from freeBytes_ on each call, so a test
        // can change freeBytes_ before opening the folder step.
        kalmiset::setVolumeSource({[] { return QList<kalmiset::Volume>{{QStringLiteral("/"), QStringLiteral("ext4")}}; },
                                   [this](const QString&) { return freeBytes_; }});
    }
    // Every injection from SetUp and from the tests is cleared; a time limit of 0 gives the setup
    // program the full limit again.
    void TearDown() override
    {
        unloadWizard();
        kalmiset::supportForm()->hide();
        kalmiset::setEndProgramHandler({});
        kalmiset::setVolumeSource({});
        kalmiset::setPrerequisiteDrivers({});
        kalmiset::setSetupTimeLimit(0);
        programfolder::setOverride(QString());
        // A variable that was unset before is unset again rather than left set to an empty value.
        if (oldConfig_.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig_);
    }
    QString ini() const { return folder_.file(QStringLiteral("Revize.ini")); }
    void setIni(const QString& section, const QString& key, const QString& value)
    {
        ASSERT_TRUE(ini::writeValue(ini(), section, key, value));
    }
    // An empty string when the key is missing.
    QString serverName() const { return ini::readValue(ini(), kSqlServer, kServerName, QString()); }
    RegistryStore store() const { return RegistryStore(kalmiset::registryPath()); }
    // The SOFTWARE key is created first so the store file exists when it is made read-only.
    void makeStoreReadOnly()
    {
        ASSERT_TRUE(store().createKey(RegistryStore::LocalMachine, QStringLiteral("SOFTWARE")));
        markReadOnly(kalmiset::registryPath());
    }

    TempFolder folder_;
    int ends_ = 0;
    // 500 units by default, well above the 90 the space check needs.
    qint64 freeBytes_ = 500 * kUnit;

private:
    QByteArray oldConfig_;
};

// --- Prerequisites ----------------------------------------------------------------------------

struct PrerequisiteCase {
    // Name of the case, used as its test name and printed by PrintTo.
    const char* name;
    // Written to Revize.ini before the check; it decides whether the client driver is required.
    const char* serverName;
    // What the two probes report: the embedded engine's driver and the client driver.
    bool engine;
    bool client;
    // Labels expected next to each requirement, and whether the whole check is met.
    const char* engineVerdict;
    const char* clientVerdict;
    bool met;
};
void PrintTo(const PrerequisiteCase& c, std::ostream* os) { *os << c.name; }

class PrerequisiteCheck : public SetupFolder, public ::testing::WithParamInterface<PrerequisiteCase> {};

TEST_P(PrerequisiteCheck, MenuShowsVerdicts)
{
    const PrerequisiteCase& c = GetParam();
    setIni(kSqlServer, kServerName, QString::fromUtf8(c.serverName));
    // The two lambdas decide what the probes report: the first for the embedded engine, the second
    // for the client driver.
    kalmiset::setPrerequisiteDrivers({[&] { return c.engine; }, [&] { return c.client; }});
    frmKalmiset menu;
    ScriptedDialogs dialogs;
    QStringList seen;
    // The dialog's exec is answered by this callback; a hidden result label is recorded as an
    // empty string, so only the visible verdict counts.
    dialogs.answerExec([&](QDialog* d) {
        auto* f = qobject_cast<frmPozadavkyNainstalaci*>(d);
        seen << f->windowTitle() << f->lblIE->text() << f->lblKlient->text()
             << (f->lblVysledekOK->isHidden() ? QString() : f->lblVysledekOK->text())
             << (f->lblVysledekKO->isHidden() ? QString() : f->lblVysledekKO->text());
        screenshot(f, QStringLiteral("prerequisites_") + QString::fromUtf8(c.name));
        return int(QDialog::Accepted);
    });
    // Menu option 1 followed by Continue opens the prerequisites dialog.
    menu.Option[1]->click();
    menu.cmdPokracovat->click();
    const QString ok = QStringLiteral("Výsledek: Požadavky na instalaci MSDE jsou splněny.");
    const QString ko = QStringLiteral("Výsledek: Požadavky na instalaci MSDE nejsou splněny. Čtěte nápovědu pro získání "
                                      "více informací.");
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Požadavky na instalaci MSDE"), QString::fromUtf8(c.engineVerdict),
                                 QString::fromUtf8(c.clientVerdict), c.met ? ok : QString(), c.met ? QString() : ko}));
}

// In the last two cases "(LOCAL)" and an empty name both mean no server, so a missing client
// driver still meets the requirements.
INSTANTIATE_TEST_SUITE_P(
    Drivers, PrerequisiteCheck,
    ::testing::Values(PrerequisiteCase{"both_present", "127.0.0.1:5432", true, true, "SPLNĚNO", "SPLNĚNO", true},
                      PrerequisiteCase{"embedded_missing", "(local)", false, true, "NESPLNĚNO", "SPLNĚNO", false},
                      PrerequisiteCase{"server_driver_missing", "server", true, false, "SPLNĚNO", "NESPLNĚNO", false},
                      // Without a server the driver is not needed, like the client on other platforms.
                      PrerequisiteCase{"local_driver_missing", "(LOCAL)", true, false, "SPLNĚNO", "SPLNĚNO", true},
                      PrerequisiteCase{"empty_name_driver_missing", "", true, false, "SPLNĚNO", "SPLNĚNO", true}),
    [](const ::testing::TestParamInfo<PrerequisiteCase>& info) { return std::string(info.param.name); });

// The same dialog shown twice must hide the label of the previous result; each show appends to
// okShown and koShown.
TEST_F(SetupFolder, SecondCheckShowsOnlyItsOwnResult)
{
    bool engine = false;
    kalmiset::setPrerequisiteDrivers({[&] { return engine; }, [] { return true; }});
    ScriptedDialogs dialogs;
    QList<bool> okShown;
    QList<bool> koShown;
    const auto look = [&](QDialog* d) {
        auto* f = qobject_cast<frmPozadavkyNainstalaci*>(d);
        okShown << !f->lblVysledekOK->isHidden();
        koShown << !f->lblVysledekKO->isHidden();
        return int(QDialog::Accepted);
    };
    dialogs.answerExec(look);
    dialogs.answerExec(look);
    // First check with the engine missing shows only the failure label, the second with it present
    // shows only the success label.
    kalmiset::OverPozadavky();
    engine = true;
    kalmiset::OverPozadavky();
    EXPECT_EQ(okShown, (QList<bool>{false, true}));
    EXPECT_EQ(koShown, (QList<bool>{true, false}));
}

// No probes are injected, so the real drivers of the test machine are asked.
TEST_F(SetupFolder, RealDriversFindTheEmbeddedEngine)
{
    EXPECT_TRUE(kalmiset::checkPrerequisites(QStringLiteral("(local)")).met());
}

// Command1 in the prerequisites dialog opens the notes from Pozadavky.rtf, copied into the program
// folder, as an application-modal window.
TEST_F(SetupFolder, HelpShowsRequirementNotesModally)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(REVIZE_TEST_DATA "/../resources/support/Pozadavky.rtf"),
                            folder_.file(QStringLiteral("Pozadavky.rtf"))));
    ScriptedDialogs dialogs;
    dialogs.answerExec([&](QDialog* d) {
        qobject_cast<frmPozadavkyNainstalaci*>(d)->Command1->click();
        return int(QDialog::Accepted);
    });
    kalmiset::OverPozadavky();
    frmPodpora* notes = kalmiset::supportForm();
    EXPECT_TRUE(notes->isVisible());
    EXPECT_EQ(notes->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(notes->fileName(), QStringLiteral("Pozadavky.rtf"));
    EXPECT_TRUE(notes->RichTextBox->toPlainText().contains(QStringLiteral("Síťový klient")));
    screenshot(notes, QStringLiteral("requirement_notes"));
    // The menu's notes afterwards are modeless again.
    notes->hide();
    // The same notes form is reused from the menu with another file and without modality.
    kalmiset::ZobrazPodporu();
    EXPECT_EQ(notes->windowModality(), Qt::NonModal);
    EXPECT_EQ(notes->fileName(), QStringLiteral("Podpora_MSDE.rtf"));
}

// --- Removal of the engine's keys ------------------------------------------------------------

class KeyRemoval : public SetupFolder {
protected:
    // Sets up an alias, the version key and the engine's Setup subkey, plus two neighbouring keys
    // that must survive the removal.
    void SetUp() override
    {
        SetupFolder::SetUp();
        RegistryStore s = store();
        ASSERT_TRUE(s.setString(RegistryStore::LocalMachine, kAliasKey, QStringLiteral("server"),
                                QStringLiteral("DBMSSOCN,server,5432")));
        // The version key is written in lower case, so the removal must find it whatever the
        // letter case.
        ASSERT_TRUE(s.setString(RegistryStore::LocalMachine, kVersionKey.toLower(), QStringLiteral("CurrentVersion"),
                                QStringLiteral("3.40.1")));
        ASSERT_TRUE(s.setString(RegistryStore::LocalMachine, kEngineKey + QStringLiteral("\\Setup"),
                                QStringLiteral("Path"), QStringLiteral("/opt/msde")));
        // Neighbours whose names begin the same way stay.
        ASSERT_TRUE(s.setString(RegistryStore::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\MSSQLServerTools"),
                                QStringLiteral("Keep"), QStringLiteral("1")));
        ASSERT_TRUE(s.setString(RegistryStore::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\MSDE2"),
                                QStringLiteral("Keep"), QStringLiteral("1")));
    }
    // True while either removed tree still appears among the subkeys of the shared parent key.
    bool engineKeysLeft() const
    {
        const QStringList left = store().subKeys(RegistryStore::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft"));
        return left.contains(QStringLiteral("mssqlserver")) || left.contains(QStringLiteral("msde"));
    }
    // Both neighbour values must still be readable.
    bool neighboursKept() const
    {
        return store().value(RegistryStore::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\MSSQLServerTools"),
                             QStringLiteral("Keep"))
            && store().value(RegistryStore::LocalMachine, QStringLiteral("SOFTWARE\\Microsoft\\MSDE2"), QStringLiteral("Keep"));
    }
    // Runs the removal window from the menu; driver acts on it.
    void runFromMenu(ScriptedDialogs& dialogs, std::function<void(frmMSDE_Uninst*)> driver)
    {
        frmKalmiset menu;
        dialogs.answerExec([driver](QDialog* d) {
            auto* f = qobject_cast<frmMSDE_Uninst*>(d);
            f->show();
            driver(f);
            return f->result();
        });
        // Menu option 6 followed by Continue opens the removal dialog.
        menu.Option[6]->click();
        menu.cmdPokracovat->click();
    }
};

TEST_F(KeyRemoval, ClearsBothTreesAndSaysSo)
{
    ScriptedDialogs dialogs;
    // The one scripted answer takes the message box that follows the removal.
    dialogs.answer(dialogs::vbOK);
    runFromMenu(dialogs, [](frmMSDE_Uninst* f) {
        screenshot(f, QStringLiteral("removal"));
        f->Command1->click();
    });
    EXPECT_FALSE(engineKeysLeft());
    EXPECT_TRUE(neighboursKept());
    ASSERT_EQ(dialogs.messages(), QStringList{QStringLiteral("Klíče pro MSDE byly úspěšně odstraněny.")});
    // Success is told with style 0 and title "Info"; failure below uses style 48 and the window's
    // title.
    EXPECT_EQ(dialogs.asked().last().style, 0);
    EXPECT_EQ(dialogs.asked().last().title, QStringLiteral("Info"));
    // installedVersion reads the removed version key, so it is empty once the key is gone.
    EXPECT_TRUE(kalmiset::installedVersion().isEmpty());
}

// The second call finds no keys at all and still reports success.
TEST_F(KeyRemoval, KeysThatNeverExistedCountAsRemoved)
{
    ASSERT_TRUE(kalmiset::removeEngineKeys());
    EXPECT_TRUE(kalmiset::removeEngineKeys());
}

// A store that cannot be written keeps the keys, and the removal says so instead of telling
// success.
TEST_F(KeyRemoval, UnwritableStoreKeepsKeysAndSaysSo)
{
    // The store file is made read-only after the keys are written in SetUp, so they exist but
    // cannot be removed.
    markReadOnly(kalmiset::registryPath());
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    runFromMenu(dialogs, [](frmMSDE_Uninst* f) { f->Command1->click(); });
    EXPECT_TRUE(engineKeysLeft());
    ASSERT_EQ(dialogs.messages(), QStringList{QStringLiteral("Klíče pro MSDE se nepodařilo odstranit.")});
    EXPECT_EQ(dialogs.asked().last().style, 48);
    EXPECT_EQ(dialogs.asked().last().title, QStringLiteral("Odinstalace MSDE z registrů"));
}

// Storno (Command2) and Escape both reject the dialog; no answers are scripted, as no message box
// may appear.
TEST_F(KeyRemoval, StornoAndEscapeKeepKeys)
{
    ScriptedDialogs dialogs;
    runFromMenu(dialogs, [](frmMSDE_Uninst* f) { f->Command2->click(); });
    runFromMenu(dialogs, [](frmMSDE_Uninst* f) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(f, &esc);
        EXPECT_EQ(f->result(), QDialog::Rejected);
    });
    EXPECT_TRUE(engineKeysLeft());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// --- Step 1: installation kind ---------------------------------------------------------------

struct AliasCase {
    // Text as typed in the server field.
    const char* typed;
    // Expected name of the value under the alias key and its data.
    const char* valueName;
    const char* data;
};
void PrintTo(const AliasCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class Alias : public ::testing::TestWithParam<AliasCase> {};

TEST_P(Alias, NamesHostAndPort)
{
    const kalmiset::ServerAlias a = kalmiset::serverAlias(QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(a.valueName, QString::fromUtf8(GetParam().valueName));
    EXPECT_EQ(a.data, QString::fromUtf8(GetParam().data));
}

INSTANTIATE_TEST_SUITE_P(Names, Alias,
                         ::testing::Values(AliasCase{"server", "server", "DBMSSOCN,server,5432"},
                                           AliasCase{"  Server.Firma.cz  ", "Server.Firma.cz", "DBMSSOCN,Server.Firma.cz,5432"},
                                           AliasCase{"10.0.0.7:6543", "10.0.0.7", "DBMSSOCN,10.0.0.7,6543"},
                                           AliasCase{"host:abc", "host:abc", "DBMSSOCN,host:abc,5432"}));

class StartUpStep : public SetupFolder {
protected:
    // Menu option 2 followed by Continue; startUpStep returns the same step window for the whole
    // program.
    kalmiset::frmStartUp* openFromMenu()
    {
        menu_.Option[2]->click();
        menu_.cmdPokracovat->click();
        kalmiset::frmStartUp* step = kalmiset::startUpStep();
        EXPECT_TRUE(step->isVisible());
        return step;
    }
    // Picks a network installation, types the name and presses Next.
    void chooseNetwork(kalmiset::frmStartUp* step, const QString& name)
    {
        step->sit->click();
        step->txtSQLServer->setText(name);
        step->cmdNext->click();
    }
    // An empty string when no value of that name exists under the alias key.
    QString alias(const QString& name) const
    {
        const auto v = store().value(RegistryStore::LocalMachine, kAliasKey, name);
        return v ? v->toString() : QString();
    }
    frmKalmiset menu_;
};

TEST_F(StartUpStep, StartsWithNoChoice)
{
    kalmiset::frmStartUp* step = openFromMenu();
    EXPECT_EQ(step->windowTitle(), QStringLiteral("Instalace databázového prostředí MSDE"));
    EXPECT_FALSE(step->lokal->isChecked());
    EXPECT_FALSE(step->sit->isChecked());
    EXPECT_FALSE(step->cmdNext->isEnabled());
    screenshot(step, QStringLiteral("wizard_step1"));
    step->sit->click();
    EXPECT_TRUE(step->cmdNext->isEnabled());
    EXPECT_FALSE(step->lblSit->isHidden());
    EXPECT_TRUE(step->lblLokal->isHidden());
    step->lokal->click();
    EXPECT_FALSE(step->txtSQLServer->isEnabled());
    EXPECT_TRUE(step->lblSit->isHidden());
}

// Uses a real PostgreSQL test database, whose server name has the form host:port, so the step's
// connection test can succeed.
TEST_F(StartUpStep, NetworkServerIsRecordedAndTested)
{
    REVIZE_OPEN_TEST_DATABASE(t, schema::Engine::PostgreSQL, true);
    setIni(kSqlServer, QStringLiteral("Database"), t.databaseName());
    setIni(kSqlServer, QStringLiteral("UserName"), t.userName());
    const QString server = t.serverName();
    const QString host = server.section(QLatin1Char(':'), 0, 0);
    const QString port = server.section(QLatin1Char(':'), 1);
    // Without a port the expected alias data could not be built.
    ASSERT_FALSE(port.isEmpty());
    ScriptedDialogs dialogs;
    // Two answers: one for the finished message, one for the connection test from menu option 3.
    dialogs.answer(dialogs::vbOK);
    dialogs.answer(dialogs::vbOK);
    kalmiset::frmStartUp* step = openFromMenu();
    // Spaces around the typed name must be trimmed before it is saved in Revize.ini, in Module1
    // and in the alias.
    chooseNetwork(step, QStringLiteral("  ") + server + QStringLiteral("  "));
    EXPECT_EQ(serverName(), server);
    EXPECT_EQ(Module1().sServerName, server);
    EXPECT_EQ(alias(host), QStringLiteral("DBMSSOCN,") + host + QLatin1Char(',') + port);
    ASSERT_EQ(dialogs.messages(), QStringList{kFinished});
    EXPECT_EQ(dialogs.asked().first().style, 64);
    EXPECT_EQ(dialogs.asked().first().title, QStringLiteral("Síťová instalace"));
    // A network installation skips the rest of the wizard; started from the menu it returns there
    // without ending the program.
    EXPECT_FALSE(kalmiset::wizardShown());
    EXPECT_EQ(ends_, 0);   // from the menu: back to the menu

    menu_.Option[3]->click();
    menu_.cmdPokracovat->click();
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Podařilo se připojit k SQL Serveru - test proběhl úspěšně."));
}

// A name that is blank once trimmed is refused with title "Kalmiset", and nothing is written to
// the ini or to the store.
TEST_F(StartUpStep, BlankNameIsRefused)
{
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::frmStartUp* step = openFromMenu();
    chooseNetwork(step, QStringLiteral("   "));
    ASSERT_EQ(dialogs.messages(), QStringList{QStringLiteral("Název SQL Serveru je povinný.")});
    EXPECT_EQ(dialogs.asked().first().style, 0);
    EXPECT_EQ(dialogs.asked().first().title, QStringLiteral("Kalmiset"));
    EXPECT_EQ(serverName(), QStringLiteral("(local)"));
    EXPECT_TRUE(step->isVisible());
    EXPECT_TRUE(store().valueNames(RegistryStore::LocalMachine, kAliasKey).isEmpty());
}

// A failed write of Revize.ini stops both kinds of installation with its message, neither followed
// by "dokončena" nor going on.
TEST_F(StartUpStep, ReadOnlyIniStopsBothKinds)
{
    // Both attempts, first network and then local, fail on the read-only ini, each with its own
    // message.
    markReadOnly(ini());
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    dialogs.answer(dialogs::vbOK);
    kalmiset::frmStartUp* step = openFromMenu();
    chooseNetwork(step, QStringLiteral("server"));
    step->lokal->click();
    step->cmdNext->click();
    EXPECT_EQ(dialogs.messages(), (QStringList{kIniWriteFailed, kIniWriteFailed}));
    EXPECT_EQ(serverName(), QStringLiteral("(local)"));
    EXPECT_TRUE(step->isVisible());
    EXPECT_FALSE(kalmiset::folderStep()->isVisible());
    EXPECT_EQ(ends_, 0);
}

// The registry write fails first, so Revize.ini keeps "(local)" and the step stays open.
TEST_F(StartUpStep, UnwritableStoreLeavesServerNameAsItWas)
{
    makeStoreReadOnly();
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::frmStartUp* step = openFromMenu();
    chooseNetwork(step, QStringLiteral("server"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Zápis do registru se nezdařil.")});
    EXPECT_EQ(serverName(), QStringLiteral("(local)"));
    EXPECT_TRUE(step->isVisible());
}

// The local choice saves "(local)" even though another name was typed and adds no alias; the
// folder step's exit returns to step one with the typed text kept.
TEST_F(StartUpStep, LocalChoiceIgnoresTypedNameAndGoesOn)
{
    setIni(kSqlServer, kServerName, QStringLiteral("server"));
    kalmiset::frmStartUp* step = openFromMenu();
    step->sit->click();
    step->txtSQLServer->setText(QStringLiteral("jiny"));
    step->lokal->click();
    step->cmdNext->click();
    EXPECT_EQ(serverName(), QStringLiteral("(local)"));
    EXPECT_TRUE(store().valueNames(RegistryStore::LocalMachine, kAliasKey).isEmpty());
    EXPECT_FALSE(step->isVisible());
    EXPECT_TRUE(kalmiset::folderStep()->isVisible());
    kalmiset::folderStep()->cmdExit->click();
    EXPECT_TRUE(step->isVisible());
    EXPECT_EQ(step->txtSQLServer->text(), QStringLiteral("jiny"));
}

// --- Command line and closing -----------------------------------------------------------------

struct CloseCase {
    // Shown as part of the test name.
    const char* name;
    int steps;   // how far the wizard is taken before its window is closed: 1 to 4 (the progress window)
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class ClosingWizard : public SetupFolder, public ::testing::WithParamInterface<std::tuple<CloseCase, bool>> {
protected:
    // Each stage is reached only through the previous one; step three needs source_ to hold a
    // setup program, and the progress window is shown directly.
    QWidget* walkTo(int steps)
    {
        kalmiset::frmStartUp* one = kalmiset::startUpStep();
        if (steps == 1)
            return one;
        one->lokal->click();
        one->cmdNext->click();
        kalmiset::frmMain* two = kalmiset::folderStep();
        if (steps == 2)
            return two;
        two->txtArchiv->setText(source_);
        two->cmdInstall->click();
        if (steps == 3)
            return kalmiset::finishStep();
        kalmiset::progressWindow()->show();
        return kalmiset::progressWindow();
    }
    QString source_;
};

// The same windows are closed after a start from the command line and after a start from the menu;
// only the first may end the program, exactly once.
TEST_P(ClosingWizard, EndsTheProgramOnlyWithCommandLine)
{
    const auto& [c, commandLine] = GetParam();
    source_ = folder_.file(QStringLiteral("cd"));
    // Step three is only reached from a source folder that holds a setup program with its execute
    // bit.
    writeFile(source_ + QStringLiteral("/MSDEx86.exe"), "#!/bin/sh\nexit 0\n", QFileDevice::ExeOwner);
    if (commandLine) {
        EXPECT_TRUE(kalmiset::Main(QStringLiteral("MSDE_INSTALL ") + source_));
    } else {
        frmKalmiset menu;
        menu.Option[2]->click();
        menu.cmdPokracovat->click();
    }
    QWidget* window = walkTo(c.steps);
    ASSERT_TRUE(window->isVisible());
    window->close();
    EXPECT_EQ(ends_, commandLine ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, ClosingWizard,
                         ::testing::Combine(::testing::Values(CloseCase{"kind", 1}, CloseCase{"folder", 2},
                                                              CloseCase{"finish", 3}, CloseCase{"progress", 4}),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<CloseCase, bool>>& info) {
                             return std::string(std::get<0>(info.param).name)
                                  + (std::get<1>(info.param) ? "_command_line" : "_menu");
                         });

// Spaces around the argument are trimmed; the folder named on the command line fills step two's
// source field and locks it.
TEST_F(SetupFolder, CommandLineFolderShowsInStepTwo)
{
    EXPECT_TRUE(kalmiset::Main(QStringLiteral("  MSDE_INSTALL /media/cdrom/MSDE  ")));
    EXPECT_TRUE(kalmiset::startUpStep()->isVisible());
    kalmiset::startUpStep()->lokal->click();
    kalmiset::startUpStep()->cmdNext->click();
    EXPECT_EQ(kalmiset::folderStep()->txtArchiv->text(), QStringLiteral("/media/cdrom/MSDE"));
    EXPECT_FALSE(kalmiset::folderStep()->txtArchiv->isEnabled());
}

// A network installation started from the command line ends the program after its finished
// message.
TEST_F(SetupFolder, NetworkInstallFromCommandLineEnds)
{
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    kalmiset::Main(QStringLiteral("MSDE_INSTALL /media/cdrom"));
    kalmiset::frmStartUp* step = kalmiset::startUpStep();
    step->sit->click();
    step->txtSQLServer->setText(QStringLiteral("server"));
    step->cmdNext->click();
    EXPECT_EQ(dialogs.messages(), QStringList{kFinished});
    EXPECT_EQ(ends_, 1);
}

// --- Step 2: target folder and space ---------------------------------------------------------

TEST(Volumes, OnlyReadyWritableRealFileSystems)
{
    // Of these, only "/" and "/home" are expected: proc, tmpfs and overlay entries, the two
    // volumes flagged true and the one flagged false are left out, and the second "/" adds no
    // duplicate.
    kalmiset::setVolumeSource({[] {
                                   return QList<kalmiset::Volume>{
                                       {QStringLiteral("/"), QStringLiteral("ext4")},
                                       {QStringLiteral("/proc"), QStringLiteral("proc")},
                                       {QStringLiteral("/run"), QStringLiteral("tmpfs")},
                                       {QStringLiteral("/media/cd"), QStringLiteral("iso9660"), true, true},
                                       {QStringLiteral("/media/ro"), QStringLiteral("ext4"), true, true},
                                       {QStringLiteral("/media/usb"), QStringLiteral("vfat"), false, false},
                                       {QStringLiteral("/home"), QStringLiteral("xfs")},
                                       {QStringLiteral("/"), QStringLiteral("overlay")}};
                               },
                               {}});
    EXPECT_EQ(kalmiset::installableVolumes(), (QStringList{QStringLiteral("/"), QStringLiteral("/home")}));
    kalmiset::setVolumeSource({});
    // With the source cleared the real volumes are read.
    EXPECT_FALSE(kalmiset::installableVolumes().isEmpty());   // the real system has a root
}

struct HoldingCase {
    const char* path;
    const char* volume;
    const char* below;
};
class Holding : public ::testing::TestWithParam<HoldingCase> {};

// volumeHolding picks the longest mount point that is a prefix by whole path parts, so
// "/homework/x" belongs to "/" and not to "/home"; folderBelowMount returns the rest without a
// trailing slash, and nothing for the mount point itself.
TEST_P(Holding, LongestMountPointAbove)
{
    const QStringList volumes{QStringLiteral("/"), QStringLiteral("/home"), QStringLiteral("/home/data")};
    const QString volume = kalmiset::volumeHolding(volumes, QString::fromUtf8(GetParam().path));
    EXPECT_EQ(volume, QString::fromUtf8(GetParam().volume));
    EXPECT_EQ(kalmiset::folderBelowMount(volume, QString::fromUtf8(GetParam().path)), QString::fromUtf8(GetParam().below));
}

INSTANTIATE_TEST_SUITE_P(Paths, Holding,
                         ::testing::Values(HoldingCase{"/root", "/", "/root"}, HoldingCase{"/home/jana", "/home", "/jana"},
                                           HoldingCase{"/homework/x", "/", "/homework/x"},
                                           HoldingCase{"/home/data/x/", "/home/data", "/x"},
                                           HoldingCase{"/home", "/home", ""}));

// Slashes at the seam collapse to one: "/home" with "//jana/msde" gives "/home/jana/msde".
TEST(Volumes, FolderJoinsWithOneSlash)
{
    EXPECT_EQ(kalmiset::joinMountAndFolder(QStringLiteral("/"), QStringLiteral("/msde")), QStringLiteral("/msde"));
    EXPECT_EQ(kalmiset::joinMountAndFolder(QStringLiteral("/home/"), QStringLiteral("msde")), QStringLiteral("/home/msde"));
    EXPECT_EQ(kalmiset::joinMountAndFolder(QStringLiteral("/home"), QStringLiteral("//jana/msde")),
              QStringLiteral("/home/jana/msde"));
}

struct UnitsCase {
    qint64 bytes;
    int units;
};
class FreeUnits : public ::testing::TestWithParam<UnitsCase> {};

TEST_P(FreeUnits, HalvesGoToEven)
{
    EXPECT_EQ(kalmiset::freeUnits(GetParam().bytes), GetParam().units);
}

INSTANTIATE_TEST_SUITE_P(Bytes, FreeUnits,
                         ::testing::Values(UnitsCase{-1, 0}, UnitsCase{0, 0}, UnitsCase{511999, 0}, UnitsCase{512000, 0},
                                           UnitsCase{512001, 1}, UnitsCase{1536000, 2}, UnitsCase{90 * kUnit, 90},
                                           UnitsCase{89 * kUnit + kUnit / 2, 90}, UnitsCase{90 * kUnit + kUnit / 2, 90},
                                           UnitsCase{90 * kUnit + kUnit / 2 + 1, 91},
                                           UnitsCase{qint64(1) << 50, 1099511628}));

class FolderStep : public SetupFolder {
protected:
    // The setup program is spelled msdex86.EXE, unlike the name in the messages, so the tool must
    // find it whatever the letter case.
    void SetUp() override
    {
        SetupFolder::SetUp();
        source_ = folder_.file(QStringLiteral("cd/MSDE"));
        writeFile(source_ + QStringLiteral("/msdex86.EXE"), "#!/bin/sh\nexit 0\n", QFileDevice::ExeOwner);
    }
    // Opens the wizard and picks a local installation to reach step two.
    kalmiset::frmMain* open()
    {
        kalmiset::ZobrazInstalaci();
        kalmiset::startUpStep()->lokal->click();
        kalmiset::startUpStep()->cmdNext->click();
        return kalmiset::folderStep();
    }
    QString source_;
};

// HOME lies on the /srv volume, so /srv is proposed with the rest of HOME plus "/msde" as the
// folder. Required space is 90 units, and available space comes from the volume source: 120 units
// on /srv, 1 on "/".
TEST_F(FolderStep, ProposesHomeVolumeAndFolder)
{
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", "/srv/revize/jana");
    kalmiset::setVolumeSource({[] {
                                   return QList<kalmiset::Volume>{{QStringLiteral("/"), QStringLiteral("ext4")},
                                                                  {QStringLiteral("/srv"), QStringLiteral("ext4")}};
                               },
                               [](const QString& mount) { return mount == QLatin1String("/srv") ? 120 * kUnit : kUnit; }});
    kalmiset::frmMain* step = open();
    // HOME is restored as soon as the step is open, since the proposal is made on opening.
    qputenv("HOME", oldHome);
    EXPECT_EQ(step->drvServer->currentText(), QStringLiteral("/srv"));
    EXPECT_EQ(step->txtServerDir->text(), QStringLiteral("/revize/jana/msde"));
    EXPECT_EQ(step->lblDrive->text(), QStringLiteral("/srv"));
    EXPECT_EQ(step->lblReqd->text(), QStringLiteral("90"));
    EXPECT_EQ(step->lblAvail->text(), QStringLiteral("120"));
    EXPECT_TRUE(step->txtArchiv->text().isEmpty());
    step->txtArchiv->setText(source_);
    screenshot(step, QStringLiteral("wizard_step2"));
    step->drvServer->setCurrentIndex(0);
    EXPECT_EQ(step->lblAvail->text(), QStringLiteral("1"));
    step->drvServer->setCurrentIndex(1);
    step->cmdInstall->click();
    // Volume and folder are joined into the target folder, which step three shows with the kind of
    // installation.
    EXPECT_EQ(Module1().sServerDir, QStringLiteral("/srv/revize/jana/msde"));
    EXPECT_TRUE(kalmiset::finishStep()->isVisible());
    EXPECT_EQ(kalmiset::finishStep()->lblSlozka->text(), QStringLiteral("/srv/revize/jana/msde"));
    EXPECT_EQ(kalmiset::finishStep()->lblTyp->text(), QStringLiteral("lokální"));
    screenshot(kalmiset::finishStep(), QStringLiteral("wizard_step3"));
}

struct SpaceCase {
    qint64 bytes;
    bool accepted;
};
class SpaceCheck : public FolderStep, public ::testing::WithParamInterface<SpaceCase> {};

// 89 units are refused and 90 accepted; 89.5 units less one byte rounds to 89 and is refused, and
// -1 counts as 0. Half a unit more would round to 90 and pass.
TEST_P(SpaceCheck, NinetyUnitsAreEnough)
{
    freeBytes_ = GetParam().bytes;
    kalmiset::frmMain* step = open();
    step->txtArchiv->setText(source_);
    ScriptedDialogs dialogs;
    if (!GetParam().accepted)
        dialogs.answer(dialogs::vbOK);
    step->cmdInstall->click();
    EXPECT_EQ(kalmiset::finishStep()->isVisible(), GetParam().accepted);
    if (!GetParam().accepted) {
        ASSERT_EQ(dialogs.messages(), QStringList{QStringLiteral("Na vybrané jednotce není dostatek místa pro instalaci.\n"
                                                                 "Zvolte jinou jednotku nebo uvolněte potřebné místo.")});
        EXPECT_EQ(dialogs.asked().first().style, 48);
        EXPECT_EQ(dialogs.asked().first().title, QStringLiteral("Instalace nemůže pokračovat"));
        EXPECT_TRUE(Module1().sServerDir.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Units, SpaceCheck,
                         ::testing::Values(SpaceCase{89 * kUnit, false}, SpaceCase{90 * kUnit, true},
                                           SpaceCase{89 * kUnit + kUnit / 2 - 1, false}, SpaceCase{-1, false}));

TEST_F(FolderStep, SourceWithoutSetupProgramIsRefused)
{
    kalmiset::frmMain* step = open();
    ScriptedDialogs dialogs;
    // The file dialog is answered with the cd folder, while the setup program lies in cd/MSDE
    // below it.
    dialogs.answer(folder_.file(QStringLiteral("cd")));   // the folder chosen holds no setup program
    dialogs.answer(dialogs::vbOK);
    step->Command4->click();
    EXPECT_EQ(step->txtArchiv->text(), folder_.file(QStringLiteral("cd")));
    step->cmdInstall->click();
    ASSERT_EQ(dialogs.messages(), QStringList{QStringLiteral("Zadaná složka neobsahuje instalační soubor MSDEx86.exe")});
    EXPECT_EQ(dialogs.asked().last().style, 48);
    EXPECT_FALSE(kalmiset::finishStep()->isVisible());
    EXPECT_TRUE(step->isVisible());
}

// The second browse is cancelled by an empty answer, which keeps the first folder both in the
// field and in Module1.
TEST_F(FolderStep, BrowsingCancelledKeepsFolder)
{
    kalmiset::frmMain* step = open();
    ScriptedDialogs dialogs;
    dialogs.answer(source_);
    dialogs.answer(QString());
    step->Command4->click();
    step->Command4->click();
    EXPECT_EQ(step->txtArchiv->text(), source_);
    EXPECT_EQ(Module1().sInstallSource, source_);
}

// --- Step 3: running the setup program -------------------------------------------------------

class FinishStep : public FolderStep {
protected:
    // Target folder for the installation and the file the recording setup script writes.
    void SetUp() override
    {
        FolderStep::SetUp();
        target_ = folder_.file(QStringLiteral("msde"));
        record_ = folder_.file(QStringLiteral("record.txt"));
    }
    // A setup program under another spelling that records its arguments and response file.
    void fakeSetup(const QByteArray& tail)
    {
        QFile::remove(source_ + QStringLiteral("/msdex86.EXE"));
        writeFile(source_ + QStringLiteral("/msdex86.EXE"),
                  "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + record_.toUtf8() + "'\n"
                  "echo ---- >> '" + record_.toUtf8() + "'\ncat \"$4\" >> '" + record_.toUtf8() + "'\n" + tail,
                  QFileDevice::ExeOwner);
    }
    // Volume 0 is "/", so an absolute target typed as the folder joins to target_ itself.
    kalmiset::frmFinish* reachFinish()
    {
        kalmiset::frmMain* two = open();
        two->txtArchiv->setText(source_);
        two->drvServer->setCurrentIndex(0);
        two->txtServerDir->setText(target_);
        two->cmdInstall->click();
        kalmiset::frmFinish* three = kalmiset::finishStep();
        EXPECT_TRUE(three->isVisible());
        return three;
    }
    // Lines of the record file, one argument per line before the "----".
    QStringList recorded() const { return QString::fromUtf8(readFile(record_)).split(QLatin1Char('\n')); }

    QString target_;
    QString record_;
};

// The read-only template shows that the tool writes only to its private copy. The setup program
// gets -s -a -f1, the copy's path and -SMS; the copy carries SzDir and SzDataDir set to the target
// and is deleted afterwards; the target folder exists, and the program ends once.
TEST_F(FinishStep, SuccessfulSetupEndsWithMessage)
{
    writeFile(folder_.file(QStringLiteral("setup.iss")), "[SdFinish-0]\nResult=1\n[SetupTypeSQL-0]\nSzDir=C:\\MSSQL7\n");
    markReadOnly(folder_.file(QStringLiteral("setup.iss")));
    fakeSetup("exit 0\n");
    kalmiset::frmFinish* step = reachFinish();
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    step->cmdInstall->click();
    const QStringList r = recorded();
    ASSERT_GE(r.size(), 6);
    EXPECT_EQ(r.mid(0, 3), (QStringList{QStringLiteral("-s"), QStringLiteral("-a"), QStringLiteral("-f1")}));
    EXPECT_FALSE(r.at(3).startsWith(folder_.path()));   // a private copy, not the template
    EXPECT_EQ(r.at(4), QStringLiteral("-SMS"));
    EXPECT_TRUE(r.contains(QStringLiteral("SzDir=") + target_));
    EXPECT_TRUE(r.contains(QStringLiteral("SzDataDir=") + target_));
    EXPECT_TRUE(r.contains(QStringLiteral("[SdFinish-0]")));
    EXPECT_FALSE(QFile::exists(r.at(3)));   // the private folder is gone
    EXPECT_TRUE(QFileInfo(target_).isDir());
    ASSERT_EQ(dialogs.messages(), QStringList{kFinished});
    EXPECT_EQ(dialogs.asked().first().style, 64);
    EXPECT_EQ(dialogs.asked().first().title, QStringLiteral("Instalace databázového prostředí MSDE"));
    EXPECT_EQ(ends_, 1);
}

TEST_F(FinishStep, MissingTemplateIsReportedAndSetupRuns)
{
    fakeSetup("exit 0\n");
    kalmiset::frmFinish* step = reachFinish();
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    dialogs.answer(dialogs::vbOK);
    step->cmdInstall->click();
    // The missing template is named with its full path, and setup still runs with both folders
    // written into the response file.
    EXPECT_EQ(dialogs.messages(), (QStringList{QStringLiteral("Soubor SETUP.ISS neexistuje. ( ") +
                                                   folder_.file(QStringLiteral("setup.iss")) + QStringLiteral(" )"),
                                               kFinished}));
    EXPECT_TRUE(recorded().contains(QStringLiteral("SzDataDir=") + target_));
}

struct FailureCase {
    const char* name;
    // Whether the run is given a short time limit and must be stopped by it.
    QByteArray script;   // empty: a setup program that cannot be started
    bool timeOut;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SetupFailure : public FinishStep, public ::testing::WithParamInterface<FailureCase> {};

// Each failure shows kFailed with style 16 and title "Instalace selhala", a time-out shows
// kNoResponse first, and the buttons are enabled again. The progress window stays visible and the
// program does not end.
TEST_P(SetupFailure, ReportsAndEnablesButtons)
{
    writeFile(folder_.file(QStringLiteral("setup.iss")), "[SetupTypeSQL-0]\n");
    if (GetParam().script.isEmpty()) {
        QFile::remove(source_ + QStringLiteral("/msdex86.EXE"));
        // A file under a third spelling that is not a program and has no execute bit, so it cannot
        // be started.
        writeFile(source_ + QStringLiteral("/MSDEX86.exe"), "not a program");
    } else {
        fakeSetup(GetParam().script);
    }
    // The short limit stops a script that would sleep 30 seconds; 0 leaves every other case the
    // full limit.
    kalmiset::setSetupTimeLimit(GetParam().timeOut ? 300 : 0);   // others get the full limit, however slow the machine
    kalmiset::frmFinish* step = reachFinish();
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    if (GetParam().timeOut) {
        dialogs.answer(dialogs::vbOK);
        // Taken while the tool still waits for the script.
        QTimer::singleShot(100, [] { screenshot(kalmiset::progressWindow(), QStringLiteral("progress")); });
    }
    step->cmdInstall->click();
    QStringList expected{kFailed};
    if (GetParam().timeOut)
        expected.prepend(kNoResponse);
    ASSERT_EQ(dialogs.messages(), expected);
    EXPECT_EQ(dialogs.asked().last().style, 16);
    EXPECT_EQ(dialogs.asked().last().title, QStringLiteral("Instalace selhala"));
    EXPECT_EQ(dialogs.asked().first().style, 16);
    EXPECT_TRUE(step->cmdInstall->isEnabled());
    EXPECT_TRUE(step->cmdExit->isEnabled());
    EXPECT_FALSE(step->isVisible());
    EXPECT_TRUE(kalmiset::progressWindow()->isVisible());
    EXPECT_EQ(ends_, 0);
}

INSTANTIATE_TEST_SUITE_P(Setups, SetupFailure,
                         ::testing::Values(FailureCase{"non_zero_exit", "exit 3\n", false},
                                           FailureCase{"cannot_start", {}, false},
                                           FailureCase{"time_out", "exec sleep 30\n", true}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

struct VersionCase {
    const char* name;
    const char* current;
    // Printed in place of the current version when present.
    const char* servicePack;   // null: none recorded
    const char* shown;
};
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class InstalledVersion : public FinishStep, public ::testing::WithParamInterface<VersionCase> {};

// An installed version makes the tool ask first, naming the service pack when one is recorded and
// the current version otherwise. Answering No ends the program and never starts setup, so no
// record file appears.
TEST_P(InstalledVersion, NoEndsWithoutRunning)
{
    ASSERT_TRUE(store().setString(RegistryStore::LocalMachine, kVersionKey, QStringLiteral("CurrentVersion"),
                                  QString::fromUtf8(GetParam().current)));
    if (GetParam().servicePack) {
        ASSERT_TRUE(store().setString(RegistryStore::LocalMachine, kVersionKey, QStringLiteral("CSDVersion"),
                                      QString::fromUtf8(GetParam().servicePack)));
    }
    fakeSetup("exit 0\n");
    kalmiset::frmFinish* step = reachFinish();
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbNo);
    step->cmdInstall->click();
    ASSERT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Na tomto počítači je již nainstalována verze ") + QString::fromUtf8(GetParam().shown)
                          + QStringLiteral(" databázového prostředí MSDE.\nChcete přesto pokračovat v "
                                           "instalaci MSDE?")});
    EXPECT_EQ(dialogs.asked().first().style, 68);
    EXPECT_EQ(dialogs.asked().first().title, QStringLiteral("Nalezena instalace SQL"));
    EXPECT_EQ(ends_, 1);
    EXPECT_FALSE(QFile::exists(record_));
}

INSTANTIATE_TEST_SUITE_P(Values, InstalledVersion,
                         ::testing::Values(VersionCase{"current_only", "3.40.1", nullptr, "3.40.1"},
                                           VersionCase{"service_pack", "8.00.194", "SP3", "SP3"}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// Yes to the same question goes on to run setup and then reports success.
TEST_F(FinishStep, YesToInstalledVersionRunsSetup)
{
    ASSERT_TRUE(store().setString(RegistryStore::LocalMachine, kVersionKey, QStringLiteral("CurrentVersion"),
                                  QStringLiteral("3.40.1")));
    writeFile(folder_.file(QStringLiteral("setup.iss")), "[SetupTypeSQL-0]\n");
    fakeSetup("exit 0\n");
    kalmiset::frmFinish* step = reachFinish();
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbYes);
    dialogs.answer(dialogs::vbOK);
    step->cmdInstall->click();
    EXPECT_EQ(dialogs.messages().last(), kFinished);
    EXPECT_TRUE(QFile::exists(record_));
}

// --- Our own setup program ---------------------------------------------------------------------

#ifdef MSDE_SETUP_EXE
TEST_F(FinishStep, OwnSetupProgramLaysOutFoldersAndRecordsVersion)
{
    // The build's own setup program runs from its own folder with the shipped template. It leaves
    // the target folder without files and records the version of the linked SQLite library.
    ASSERT_TRUE(QFile::copy(QStringLiteral(REVIZE_TEST_DATA "/../resources/install/setup.iss"),
                            folder_.file(QStringLiteral("setup.iss"))));
    source_ = QFileInfo(QStringLiteral(MSDE_SETUP_EXE)).absolutePath();
    target_ = folder_.file(QStringLiteral("msde"));
    kalmiset::frmFinish* step = reachFinish();
    ScriptedDialogs dialogs;
    dialogs.answer(dialogs::vbOK);
    step->cmdInstall->click();
    EXPECT_EQ(dialogs.messages(), QStringList{kFinished});
    EXPECT_TRUE(QFileInfo(target_).isDir());
    EXPECT_TRUE(QDir(target_).entryList(QDir::Files).isEmpty());   // the probe database is gone
    EXPECT_EQ(kalmiset::installedVersion(), QString::fromLatin1(sqlite3_libversion()));
}

struct OwnSetupCase {
    const char* name;
    // Whether the store file is made read-only before the run.
    QByteArray iss;   // "@" stands for the test folder; empty: no response file
    bool readOnlyStore;
};
void PrintTo(const OwnSetupCase& c, std::ostream* os) { *os << c.name; }

class OwnSetupFailure : public SetupFolder, public ::testing::WithParamInterface<OwnSetupCase> {};

// The setup program is run directly with the tool's arguments. Each case must exit non-zero and
// leave no installed version behind; '@' in the response file is replaced by the test folder's
// path.
TEST_P(OwnSetupFailure, ExitsNonZeroRecordingNothing)
{
    const QString iss = folder_.file(QStringLiteral("setup.iss"));
    if (!GetParam().iss.isEmpty())
        writeFile(iss, QByteArray(GetParam().iss).replace('@', folder_.path().toUtf8()));
    // A plain file, so a target below it cannot be created.
    writeFile(folder_.file(QStringLiteral("plain")), "a file, not a folder");
    if (GetParam().readOnlyStore)
        makeStoreReadOnly();
    QProcess p;
    p.start(QStringLiteral(MSDE_SETUP_EXE), {QStringLiteral("-s"), QStringLiteral("-a"), QStringLiteral("-f1"), iss,
                                             QStringLiteral("-SMS")});
    // Waits up to 30 seconds; a run that does not finish fails the test.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(kalmiset::installedVersion().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnSetupFailure,
    ::testing::Values(OwnSetupCase{"no_response_file", {}, false},
                      OwnSetupCase{"no_folders", "[SetupTypeSQL-0]\nSzDir=\n", false},
                      OwnSetupCase{"target_under_a_file", "[SetupTypeSQL-0]\nSzDir=@/plain/msde\nSzDataDir=@/plain/msde\n", false},
                      OwnSetupCase{"read_only_store", "[SetupTypeSQL-0]\nSzDir=@/msde\nSzDataDir=@/msde/data\n", true}),
    [](const ::testing::TestParamInfo<OwnSetupCase>& info) { return std::string(info.param.name); });
#endif

}  // namespace

/*
 * Exercises frmMain, the main window, through its public hooks with gtest. The MainWindow fixture
 * gives every test its own temporary folder, and points the error log, the program folder, the
 * system-info provider and the user's native QSettings at it. store() and stored() read and write
 * the four placement keys the window itself uses. ScriptedDialogs supplies scripted answers and
 * records each question, so closing, printing and page set-up can run without a user. The test
 * groups cover these areas in turn: placement at load, the close sequence, popup preparation,
 * handler routing and failure logging, printing, child windows and window commands, and a
 * screenshot.
 */
#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/mainwindow/frmMain.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"
#include "platform/SystemInfo.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "../report/ReportTestKit.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QScreen>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// The order is left, top, width, height. store() and stored() index their lists by it, and every
// placement list in the tests follows the same order.
const char* const kKeys[4] = {"MainLeft", "MainTop", "MainWidth", "MainHeight"};

// Returns a null string when the file cannot be opened. A log that was never written therefore
// reads as empty, and the tests' log().isEmpty() checks pass.
QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Base fixture for every test in the file, including the parameterised ones that derive from it.
// SetUp must run before any frmMain is built, because the window reads settings and the program
// folder in its constructor.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts each test from a fresh Module1 state. TearDown repeats the reset, so a log path
        // or an error state cannot leak into the next test.
        resetModule1();
        // The log goes into the per-test folder, so log() sees only what this test wrote.
        Module1().CestaLog = folder.file(QStringLiteral("velunlog.txt"));
        // The Kalmiset tests rely on this: a tool is looked for in this folder, which the test can
        // fill or leave empty.
        programfolder::setOverride(folder.path());
        // Every system-information query answers with a default SystemInfo, so nothing depends on
        // the machine running the tests.
        sysinfo::setProvider([](const QString&) { return SystemInfo(); });
        // Native user settings are redirected into the temporary folder. Every test therefore
        // starts with no stored placement, and the values the window writes can be read back
        // through stored().
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.file(QStringLiteral("settings")));
    }
    void TearDown() override
    {
        // Undoes SetUp's overrides, so later suites get the normal provider and program folder
        // again.
        sysinfo::setProvider({});
        programfolder::setOverride(QString());
        resetModule1();
    }

    // A null entry leaves that key absent, while an empty string is written as a present but empty
    // value. The height_empty case depends on that difference.
    void store(const QStringList& values)
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Revize"));
        s.beginGroup(QStringLiteral("Settings"));
        for (int i = 0; i < 4; ++i) {
            if (!values.value(i).isNull())
                s.setValue(QLatin1String(kKeys[i]), values.at(i));
        }
    }
    // An absent key reads back as an empty string, so {"", "", "", ""} means the window saved
    // nothing.
    QStringList stored()
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Revize"));
        s.beginGroup(QStringLiteral("Settings"));
        QStringList out;
        for (const char* k : kKeys)
            out << s.value(QLatin1String(k)).toString();
        return out;
    }
    // The log path set in SetUp; empty when nothing has been logged.
    QString log() { return readFile(Module1().CestaLog); }

    // Constructed before SetUp runs, so its path is already valid when SetUp redirects everything
    // into it.
    TempFolder folder;
};

// ---- placement at load ----

struct PlacementCase {
    const char* label;
    QStringList stored;  // null entries are absent keys
    QRect expected;      // pixels
};

const QRect kDefault(67, 67, 433, 433);  // 1000, 1000, 6500, 6500 twips

// Saved values convert at 15 twips per pixel: 1500, 1200, 9000, 7500 give 100, 80, 600, 500. A
// decimal comma is accepted, and 1501,5 / 15 = 100.1 rounds to 100. An absent key falls back only
// for itself, so only_width_saved keeps the 600 width with default position and height. Any
// unparsable, empty, non-finite or huge value, a window entirely off screen, or a zero size makes
// the whole placement the default. A window left partly visible is kept, so -3000 gives x = -200.
const PlacementCase kPlacements[] = {
    {"first_start", {QString(), QString(), QString(), QString()}, kDefault},
    {"saved", {"1500", "1200", "9000", "7500"}, QRect(100, 80, 600, 500)},
    {"decimal_comma", {"1501,5", "1200", "9000", "7500"}, QRect(100, 80, 600, 500)},
    {"only_width_saved", {QString(), QString(), "9000", QString()}, QRect(67, 67, 600, 433)},
    {"left_not_a_number", {"abc", "1200", "9000", "7500"}, kDefault},
    {"height_empty", {"1500", "1200", "9000", ""}, kDefault},
    {"top_with_trailing_text", {"1500", "1200px", "9000", "7500"}, kDefault},
    {"width_not_finite", {"1500", "1200", "inf", "7500"}, kDefault},
    // A huge value must not overflow the conversion to pixels (undefined behaviour).
    {"width_beyond_any_screen", {"1500", "1200", "1e30", "7500"}, kDefault},
    {"off_screen_right", {"60000", "1200", "9000", "7500"}, kDefault},
    {"off_screen_above", {"1500", "-30000", "9000", "7500"}, kDefault},
    {"no_size", {"1500", "1200", "0", "0"}, kDefault},
    {"partly_on_screen", {"-3000", "1200", "9000", "7500"}, QRect(-200, 80, 600, 500)},
};

// Gives the case label in gtest's failure output instead of a byte dump of the struct.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.label; }

class Placement : public MainWindow, public ::testing::WithParamInterface<PlacementCase> {};

// The settings must be written before the window exists, because the placement is applied when
// frmMain is constructed.
TEST_P(Placement, IsRestoredAtLoad)
{
    store(GetParam().stored);
    frmMain w;
    EXPECT_EQ(QRect(w.pos(), w.size()), GetParam().expected);
}

// Each generated test is named after its case label.
INSTANTIATE_TEST_SUITE_P(Load, Placement, ::testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- closing ----

TEST_F(MainWindow, AnsweringNoKeepsTheProgramRunning)
{
    // Scripts the answer this test treats as No.
    ScriptedDialogs dialogs;
    dialogs.answer(7);
    int backups = 0, closes = 0;
    frmMain w;
    w.setBackupOffer([&] { ++backups; });
    w.setCloseAllRecordsets([&] { ++closes; });
    w.show();
    // close() returns false because the close was refused, and the window stays shown.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).text, QStringLiteral("Ukončit program ?"));
    EXPECT_EQ(dialogs.asked().at(0).title, QStringLiteral("Velun TZ"));
    EXPECT_EQ(dialogs.asked().at(0).style, 276);
    EXPECT_EQ(backups, 0);
    EXPECT_EQ(closes, 0);
    // Declining saves no placement.
    EXPECT_EQ(stored(), QStringList({"", "", "", ""}));
}

// The two callbacks record when each runs and what is stored at that moment. The backup offer
// still sees an empty store (the joined "   " trims to ""), so the offer comes before the save.
// The recordsets are closed after the save: position 120, 90 and size 500×400 at 15 twips per
// pixel give 1800 1350 7500 6000.
TEST_F(MainWindow, AnsweringYesOffersTheBackupThenSavesAndClosesTheRecordsets)
{
    ScriptedDialogs dialogs;
    dialogs.answer(6);
    QStringList steps;
    frmMain w;
    w.setBackupOffer([&] { steps << QStringLiteral("backup:") + stored().join(QLatin1Char(' ')).trimmed(); });
    w.setCloseAllRecordsets([&] { steps << QStringLiteral("recordsets:") + stored().join(QLatin1Char(' ')); });
    w.show();
    w.move(120, 90);
    w.resize(500, 400);
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(steps, QStringList({"backup:", "recordsets:1800 1350 7500 6000"}));
    EXPECT_EQ(dialogs.messages(), QStringList({"Ukončit program ?"}));
}

// The menu's Konec command goes through the same confirmation as closing the window.
TEST_F(MainWindow, KonecAsksTheSameQuestion)
{
    ScriptedDialogs dialogs;
    dialogs.answer(7);
    frmMain w;
    w.show();
    w.action(QStringLiteral("mnuFileExit"))->trigger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(dialogs.messages(), QStringList({"Ukončit program ?"}));
}

// endWithoutQuestion skips the whole close sequence: no question, no backup offer, no recordset
// closing and no saved placement.
TEST_F(MainWindow, EndingAtOnceAsksNothingAndOffersNoBackup)
{
    ScriptedDialogs dialogs;  // any question would fail the test
    int backups = 0, closes = 0;
    frmMain w;
    w.setBackupOffer([&] { ++backups; });
    w.setCloseAllRecordsets([&] { ++closes; });
    w.show();
    w.endWithoutQuestion();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(backups, 0);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(stored(), QStringList({"", "", "", ""}));
}

// An exception from the backup offer is written to the log and does not abort the close, so the
// recordsets are still closed.
TEST_F(MainWindow, AFailingBackupOfferStillClosesAndIsLogged)
{
    ScriptedDialogs dialogs;
    dialogs.answer(6);
    bool closed = false;
    frmMain w;
    w.setBackupOffer([] { throw RuntimeError(5, QStringLiteral("Invalid procedure call")); });
    w.setCloseAllRecordsets([&] { closed = true; });
    w.show();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(closed);
    EXPECT_TRUE(log().contains(QStringLiteral("Invalid procedure call")));
}

// A minimized window would store the icon's placement and open as a speck next time.
TEST_F(MainWindow, ClosingMinimizedKeepsThePlacementSavedBefore)
{
    // Seeds a known placement, so the test can check that the minimized window's geometry did not
    // overwrite it.
    store({"1500", "1200", "9000", "7500"});
    ScriptedDialogs dialogs;
    dialogs.answer(6);
    frmMain w;
    w.show();
    w.showMinimized();
    ASSERT_TRUE(w.isMinimized());
    EXPECT_TRUE(w.close());
    EXPECT_EQ(stored(), QStringList({"1500", "1200", "9000", "7500"}));
}

// A maximized window stores its maximized rectangle, each value times 15. A new window restored
// from it opens normal at that rectangle rather than maximized again.
TEST_F(MainWindow, ClosingMaximizedStoresTheMaximizedPlacementAndReopensNormal)
{
    store({"1500", "1200", "9000", "7500"});
    ScriptedDialogs dialogs;
    dialogs.answer(6);
    QRect maximized;
    {
        // The inner scope destroys this window before the second one reads the settings.
        frmMain w;
        w.show();
        w.showMaximized();
        QApplication::processEvents();
        ASSERT_TRUE(w.isMaximized());
        maximized = QRect(w.pos(), w.size());
        EXPECT_TRUE(w.close());
    }
    // Makes sure the maximized rectangle differs from the seeded 600-pixel width, so the stored()
    // check cannot pass on the old values.
    ASSERT_GT(maximized.width(), 600);
    EXPECT_EQ(stored(), QStringList({QString::number(maximized.x() * 15), QString::number(maximized.y() * 15),
                                     QString::number(maximized.width() * 15),
                                     QString::number(maximized.height() * 15)}));
    frmMain again;
    EXPECT_FALSE(again.isMaximized());
    EXPECT_EQ(QRect(again.pos(), again.size()), maximized);
}

// The stored values are the rounded default pixels converted back: 67 × 15 = 1005 and 433 × 15 =
// 6495, not the 1000 and 6500 the default came from.
TEST_F(MainWindow, DefaultsAreStoredAsWholePixels)
{
    ScriptedDialogs dialogs;
    dialogs.answer(6);
    frmMain w;
    w.show();
    EXPECT_TRUE(w.close());
    EXPECT_EQ(stored(), QStringList({"1005", "1005", "6495", "6495"}));
}

// ---- popups ----

struct PopupCase {
    const char* popup;
    QStringList rowItems;    // follow the grid's rows
    QStringList keptItems;   // keep their state
};

// One row per context popup. rowItems must be enabled only when the grid has rows. keptItems must
// be enabled in both states.
const PopupCase kPopups[] = {
    {"mnuTNS_editace", {"mnuTNS_opravit", "mnuTNS_smazat"},
     {"mnuTNS_nova", "mnuTNS_kopirovat", "mnuTNS_presunout", "mnuTNS_seznam_tisk"}},
    {"mnuTNS_prostor_editace", {"mnuTNS_prostor_opravit", "mnuTNS_prostor_smazat"}, {"mnuTNS_prostor_novy"}},
    {"mnuTNS_manometr_editace", {"mnuTNS_manometr_opravit", "mnuTNS_manometr_smazat"}, {"mnuTNS_manometr_novy"}},
    {"mnuTNS_odkalovaci_editace", {"mnuTNS_odkalovaci_opravit", "mnuTNS_odkalovaci_smazat"},
     {"mnuTNS_odkalovaci_nova"}},
    {"mnuTNS_teplomer_editace", {"mnuTNS_teplomer_opravit", "mnuTNS_teplomer_smazat"}, {"mnuTNS_teplomer_novy"}},
    {"mnuTNS_pojistny_editace", {"mnuTNS_pojistny_opravit", "mnuTNS_pojistny_smazat"}, {"mnuTNS_pojistny_novy"}},
    {"mnuTNS_hladinomer_editace", {"mnuTNS_hladinomer_opravit", "mnuTNS_hladinomer_smazat"},
     {"mnuTNS_hladinomer_novy"}},
    {"mnuTNS_uzaviraci_editace", {"mnuTNS_uzaviraci_opravit", "mnuTNS_uzaviraci_smazat"},
     {"mnuTNS_uzaviraci_novy"}},
    {"mnuTNS_prislusenstvi_editace", {"mnuTNS_prislusenstvi_opravit", "mnuTNS_prislusenstvi_smazat"},
     {"mnuTNS_prislusenstvi_novy"}},
    {"mnuObsluha_editace", {"mnuObsluha_opravit", "mnuObsluha_smazat"}, {"mnuObsluha_nova"}},
    {"mnuProvozovatel_editace", {"mnuProvozovatel_opravit", "mnuProvozovatel_smazat"}, {"mnuProvozovatel_novy"}},
    {"mnuStredisko_editace", {"mnuStredisko_opravit", "mnuStredisko_smazat"}, {"mnuStredisko_nove"}},
    {"mnuStredisko_kontakty_editace", {"mnuStredisko_kontakty_opravit", "mnuStredisko_kontakty_smazat"},
     {"mnuStredisko_kontakty_novy"}},
    {"mnuCenik_editace", {"mnuCenik_opravit", "mnuCenik_smazat"}, {"mnuCenik_nova", "mnuCenik_kopirovat"}},
    {"mnuRevizaci_editace", {"mnuRevizaci_opravit", "mnuRevizaci_smazat"}, {"mnuRevizaci_novy"}},
    {"mnuRevize_editace", {"mnuRevize_opravit", "mnuRevize_smazat", "mnuRevize_kopie"},
     {"mnuRevize_nefakturovane", "mnuRevize_tisk", "mnuRevize_vybrane"}},
};

// Prints the popup's name in gtest output.
void PrintTo(const PopupCase& c, std::ostream* os) { *os << c.popup; }

class Popup : public MainWindow, public ::testing::WithParamInterface<PopupCase> {};

// Prepares the popup three times (no rows, rows, no rows again), so the test sees the row items
// switch on and then off again. Each time preparePopup must return the window's own menu, and that
// menu must never show in the menu bar.
TEST_P(Popup, EnablesEditAndDeleteOnlyOverRows)
{
    frmMain w;
    const PopupCase& c = GetParam();
    for (const bool hasRows : {false, true, false}) {
        QMenu* m = w.preparePopup(QString::fromUtf8(c.popup), hasRows);
        ASSERT_EQ(m, w.menu(QString::fromUtf8(c.popup)));
        for (const QString& item : c.rowItems)
            EXPECT_EQ(w.action(item)->isEnabled(), hasRows) << item.toStdString() << " rows " << hasRows;
        for (const QString& item : c.keptItems)
            EXPECT_TRUE(w.action(item)->isEnabled()) << item.toStdString() << " rows " << hasRows;
        EXPECT_FALSE(m->menuAction()->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Protocol, Popup, ::testing::ValuesIn(kPopups),
                         [](const auto& info) { return std::string(info.param.popup); });

// mnuRevize_všechny and mnuRevize_nova start disabled, and mnuRevize_nova is also hidden.
// preparePopup changes neither. It also leaves a kept item as the test set it:
// mnuRevize_nefakturovane stays disabled after the second call.
TEST_F(MainWindow, InspectionPopupLeavesItsSwitchedItemsAlone)
{
    frmMain w;
    w.preparePopup(QStringLiteral("mnuRevize_editace"), true);
    EXPECT_FALSE(w.action(QStringLiteral("mnuRevize_všechny"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("mnuRevize_nova"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("mnuRevize_nova"))->isVisible());
    w.action(QStringLiteral("mnuRevize_všechny"))->setEnabled(true);
    w.action(QStringLiteral("mnuRevize_nefakturovane"))->setEnabled(false);
    w.preparePopup(QStringLiteral("mnuRevize_editace"), false);
    EXPECT_TRUE(w.action(QStringLiteral("mnuRevize_všechny"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("mnuRevize_nefakturovane"))->isEnabled());
}

// A menu-bar menu (mnuVelun) and an unknown name both give nullptr. Only the hidden context popups
// can be prepared.
TEST_F(MainWindow, OnlyPopupsCanBeRaised)
{
    frmMain w;
    EXPECT_EQ(w.preparePopup(QStringLiteral("mnuVelun"), true), nullptr);
    EXPECT_EQ(w.preparePopup(QStringLiteral("mnuNeni"), true), nullptr);
}

// The popup is looked up by name regardless of case. The chosen item runs the handler registered
// on the main window, while the popup's own bar entry stays hidden.
TEST_F(MainWindow, ARaisedPopupRunsTheChosenItemOnTheMainWindow)
{
    frmMain w;
    w.show();
    int edits = 0;
    w.setHandler(QStringLiteral("mnuObsluha_opravit"), [&] { ++edits; });
    w.showPopup(QStringLiteral("MNUOBSLUHA_EDITACE"), true, w.mapToGlobal(QPoint(50, 50)));
    QMenu* m = w.menu(QStringLiteral("mnuObsluha_editace"));
    EXPECT_TRUE(m->isVisible());
    EXPECT_FALSE(m->menuAction()->isVisible());
    w.action(QStringLiteral("mnuObsluha_opravit"))->trigger();
    m->hide();
    EXPECT_EQ(edits, 1);
}

// ---- handlers ----

TEST_F(MainWindow, AnItemWithoutItsWindowIsInert)
{
    // With no handler set, triggering the item or calling its Click method does nothing: no
    // question and no log entry.
    ScriptedDialogs dialogs;
    frmMain w;
    w.action(QStringLiteral("mnuSeznam"))->trigger();
    w.mnuSeznam_Click();
    w.mnuImportTestovýchOtázek_Click();
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_TRUE(log().isEmpty());
}

// Handler names ignore case, like action lookup. Setting an empty function removes the handler,
// after which the direct call does nothing.
TEST_F(MainWindow, ARegisteredHandlerRunsFromTheMenuAndDirectly)
{
    frmMain w;
    int runs = 0;
    w.setHandler(QStringLiteral("MNUSEZNAM"), [&] { ++runs; });
    EXPECT_TRUE(w.hasHandler(QStringLiteral("mnuSeznam")));
    w.action(QStringLiteral("mnuSeznam"))->trigger();
    w.mnuSeznam_Click();
    EXPECT_EQ(runs, 2);
    w.setHandler(QStringLiteral("mnuSeznam"), {});
    w.mnuSeznam_Click();
    EXPECT_EQ(runs, 2);
}

// Some items have no handler of their own. mnuTNS runs the handler of mnuTNS_evidence, and
// mnuTNSrevize_nova runs that of mnuRevize_nova.
TEST_F(MainWindow, ItemsRoutedToAnotherCommandRunIt)
{
    frmMain w;
    QStringList runs;
    w.setHandler(QStringLiteral("mnuTNS_evidence"), [&] { runs << QStringLiteral("evidence"); });
    w.setHandler(QStringLiteral("mnuRevize_nova"), [&] { runs << QStringLiteral("nova"); });
    w.action(QStringLiteral("mnuTNS"))->trigger();
    w.action(QStringLiteral("mnuTNSrevize_nova"))->trigger();
    EXPECT_EQ(runs, QStringList({"evidence", "nova"}));
}

struct HandledCase {
    const char* item;
    const char* identity;
};

// Each item with the identity its handler reports. The log and the event queue are checked for
// these exact strings.
const HandledCase kHandled[] = {
    {"mnuNastaveni", "frmMain.mnuNastaveni_Click()"},
    {"mnuObsluhy", "frmMain.mnuObsluhy_Click()"},
    {"mnuFakturace", "frmMain.mnuFakturace_Click()"},
    {"mnuHromadna_revize", "frmMain.mnuHromadna_revize_Click()"},
};

void PrintTo(const HandledCase& c, std::ostream* os) { *os << c.item; }

class HandledCommand : public MainWindow, public ::testing::WithParamInterface<HandledCase> {};

// A failure raised from the menu is caught. The identity is pushed onto FrontaUdalosti, the log
// gets the line "K chybě došlo v objektu: " followed by the identity, no dialog is shown, and
// Err() ends with Number 0.
TEST_P(HandledCommand, EntersItsIdentityAndLogsAFailure)
{
    ScriptedDialogs dialogs;
    frmMain w;
    w.show();
    w.setHandler(QString::fromUtf8(GetParam().item), [] { throw RuntimeError(91, QStringLiteral("Object variable not set")); });
    const QString identity = QString::fromUtf8(GetParam().identity);
    w.action(QString::fromUtf8(GetParam().item))->trigger();
    // The main window is not handed to the logger as the form to close: it stays open.
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(FrontaUdalosti().VypisFronty().contains(identity));
    EXPECT_TRUE(log().contains(QStringLiteral("K chybě došlo v objektu: ") + identity));
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(Err().Number, 0);
}

INSTANTIATE_TEST_SUITE_P(Identity, HandledCommand, ::testing::ValuesIn(kHandled),
                         [](const auto& info) { return std::string(info.param.item); });

// Called directly, mnuTNS_nova_Click neither catches nor logs, so the exception reaches the
// caller.
TEST_F(MainWindow, APublicHandlerWithoutIdentityPassesAFailureToItsCaller)
{
    frmMain w;
    w.setHandler(QStringLiteral("mnuTNS_nova"), [] { throw RuntimeError(3021, QStringLiteral("No current record")); });
    EXPECT_THROW(w.mnuTNS_nova_Click(), RuntimeError);
    EXPECT_TRUE(log().isEmpty());
}

// A failure from the menu must not reach the event loop, where it would end the program.
TEST_F(MainWindow, AFailureFromTheMenuIsLoggedNotThrown)
{
    frmMain w;
    w.setHandler(QStringLiteral("mnuTNS_nova"), [] { throw RuntimeError(3021, QStringLiteral("No current record")); });
    EXPECT_NO_THROW(w.action(QStringLiteral("mnuTNS_nova"))->trigger());
    EXPECT_TRUE(log().contains(QStringLiteral("frmMain.mnuTNS_nova_Click()")));
}

// inertItems lists the items that have no handler and no command of the window's own. The window's
// own commands, such as mnuFileExit or mnuFileBar0, are never listed. A routed item such as mnuTNS
// leaves the list once its target, mnuTNS_evidence, gets a handler.
TEST_F(MainWindow, ListsTheItemsThatNothingProvidesYet)
{
    frmMain w;
    QStringList inert = w.inertItems();
    EXPECT_TRUE(inert.contains(QStringLiteral("mnuSeznam")));
    EXPECT_TRUE(inert.contains(QStringLiteral("mnuTNS")));
    EXPECT_TRUE(inert.contains(QStringLiteral("mnuRevize_všechny")));
    for (const char* own : {"mnuFileExit", "mnuFilePageSetup", "mnuFilePrint", "mnuKalmiset", "mnuWindowCascade",
                            "mnuWindowTileHorizontal", "mnuWindowTileVertical", "mnuUTD", "mnuFileBar0", "mnuVelun"})
        EXPECT_FALSE(inert.contains(QString::fromUtf8(own))) << own;
    w.setHandler(QStringLiteral("mnuTNS_evidence"), [] {});
    w.setHandler(QStringLiteral("mnuSeznam"), [] {});
    inert = w.inertItems();
    EXPECT_FALSE(inert.contains(QStringLiteral("mnuSeznam")));
    EXPECT_FALSE(inert.contains(QStringLiteral("mnuTNS")));
    EXPECT_FALSE(inert.contains(QStringLiteral("mnuTNS_evidence")));
}

// ---- commands of this window ----

TEST_F(MainWindow, AMissingSetUpToolIsLoggedAndShowsNothing)
{
    ScriptedDialogs dialogs;
    frmMain w;
    w.show();
    w.action(QStringLiteral("mnuKalmiset"))->trigger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_TRUE(FrontaUdalosti().VypisFronty().contains(QStringLiteral("frmMain.mnuKalmiset_click()")));
    EXPECT_TRUE(log().contains(QStringLiteral("K chybě došlo v objektu: frmMain.mnuKalmiset_click()")));
}

TEST_F(MainWindow, ThePresentSetUpToolStartsWithoutAnError)
{
    // Links /bin/true in as the tool, so the command finds a program that exits at once. This
    // makes the test depend on a system that provides /bin/true.
    ASSERT_TRUE(QFile::link(QStringLiteral("/bin/true"), folder.file(QStringLiteral("Kalmiset"))));
    frmMain w;
    w.mnuKalmiset_Click();
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(MainWindow, PrinterSetUpGoesThroughTheDialogHookAndACancelIsSilent)
{
    ScriptedDialogs dialogs;
    // A false answer cancels the page set-up dialog. The cancel must leave nothing in the log.
    dialogs.answer(false);
    frmMain w;
    w.action(QStringLiteral("mnuFilePageSetup"))->trigger();
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).kind, QStringLiteral("pageSetup"));
    EXPECT_TRUE(log().isEmpty());
}

// "Tisk" on a window without text says so instead of showing the print dialog and printing nothing;
// without a window it asks nothing.
TEST_F(MainWindow, PrintRefusesAWindowWithoutTextAndAsksNothingWithoutAWindow)
{
    // With no child window, printing asks nothing. With a child that has no printable text, one
    // message is shown.
    ScriptedDialogs dialogs;
    frmMain w;
    w.show();
    w.action(QStringLiteral("mnuFilePrint"))->trigger();
    EXPECT_TRUE(dialogs.asked().isEmpty());
    dialogs.answer(int(dialogs::vbOK));
    w.showChild(new QLabel(QStringLiteral("dokument")));
    w.action(QStringLiteral("mnuFilePrint"))->trigger();
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).kind, QStringLiteral("message"));
    EXPECT_EQ(dialogs.asked().at(0).text, QStringLiteral("Aktivní okno neobsahuje text k tisku."));
}

struct PrintCase {
    const char* name;
    bool select;           // a selection of the second paragraph
    bool cancel;           // the print dialog is cancelled
    const char* printed;   // the text read back from the printout, nullptr: nothing printed
};

class PrintText : public MainWindow, public ::testing::WithParamInterface<PrintCase> {};

// Replaces the print-dialog hook so the printer writes a PDF into a temporary folder, or reports a
// cancel. The saved hooks are put back right after the trigger, before any early return, so later
// tests get the normal dialog. setPrintableText marks the QTextEdit as the text of the form. The
// PDF text is read back and simplified, which turns the line break into a space.
TEST_P(PrintText, PrintsTheActiveChildsTextOrItsSelection)
{
    const PrintCase& c = GetParam();
    TempFolder out;
    const QString pdf = out.file(QStringLiteral("tisk.pdf"));
    dialogs::Hooks& hooks = dialogs::hooks();
    const dialogs::Hooks saved = hooks;
    int asked = 0;
    hooks.print = [&](QPrinter* printer, QWidget*) {
        ++asked;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return !c.cancel;
    };
    frmMain w;
    w.show();
    auto* form = new QWidget;
    auto* box = new QTextEdit(form);
    box->setPlainText(QStringLiteral("Smlouva s výrobcem\nČlánek druhý"));
    frmMain::setPrintableText(form, box);
    w.showChild(form);
    if (c.select) {
        QTextCursor cursor = box->document()->find(QStringLiteral("Článek druhý"));
        box->setTextCursor(cursor);
    }
    w.action(QStringLiteral("mnuFilePrint"))->trigger();
    // Restoring here, before the checks, keeps the replaced hook from outliving the test even on
    // the early return below.
    hooks = saved;
    EXPECT_EQ(asked, 1);
    if (!c.printed) {
        EXPECT_FALSE(QFile::exists(pdf));
        return;
    }
    const QString text = reporttest::pdfText(pdf).simplified();
    EXPECT_EQ(text, QString::fromUtf8(c.printed)) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Tisk, PrintText,
    ::testing::Values(PrintCase{"whole_text", false, false, "Smlouva s výrobcem Článek druhý"},
                      PrintCase{"selection", true, false, "Článek druhý"},
                      PrintCase{"cancelled", false, true, nullptr}),
    [](const ::testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

// ---- child windows ----

QWidget* form(const QString& title)
{
    auto* f = new QLabel(title);
    f->setWindowTitle(title);
    f->setMinimumSize(40, 30);
    return f;
}

// showChild maximizes by default, and false shows the child without maximizing. Showing a widget
// that is already a child reuses its subwindow rather than adding one, maximizes it again and
// makes it active.
TEST_F(MainWindow, ShowingAChildAgainReusesItAndMaximizesIt)
{
    frmMain w;
    w.show();
    QWidget* a = form(QStringLiteral("Provozovatelé"));
    QWidget* b = form(QStringLiteral("Evidence TNS"));
    QMdiSubWindow* first = w.showChild(a);
    EXPECT_TRUE(first->isMaximized());
    w.showChild(b, false);
    first->showNormal();
    EXPECT_EQ(w.mdiArea()->activeSubWindow()->widget(), b);
    QMdiSubWindow* again = w.showChild(a);
    EXPECT_EQ(again, first);
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 2);
    EXPECT_TRUE(again->isMaximized());
    EXPECT_EQ(w.mdiArea()->activeSubWindow(), first);
}

// Three children A, B and C at the same 200×150 geometry inside a 700×500 window, with C
// minimized. The geometry is recorded after processEvents, once the minimized layout has settled,
// so the commands can be checked for leaving C exactly where it was.
class WindowCommands : public MainWindow {
protected:
    void SetUp() override
    {
        MainWindow::SetUp();
        w = std::make_unique<frmMain>();
        w->resize(700, 500);
        w->show();
        for (const char* title : {"A", "B", "C"}) {
            QMdiSubWindow* s = w->showChild(form(QString::fromUtf8(title)), false);
            s->setGeometry(10, 10, 200, 150);
            children << s;
        }
        children.at(2)->showMinimized();
        QApplication::processEvents();
        minimizedGeometry = children.at(2)->geometry();
    }
    void expectMinimizedUntouched()
    {
        EXPECT_TRUE(children.at(2)->isMinimized());
        EXPECT_EQ(children.at(2)->geometry(), minimizedGeometry);
    }
    std::unique_ptr<frmMain> w;
    QList<QMdiSubWindow*> children;
    QRect minimizedGeometry;
};

// Only the two normal windows share the viewport: each takes its full width and together they fill
// its height.
TEST_F(WindowCommands, TileHorizontalStacksTheWindowsOneAboveTheOther)
{
    w->action(QStringLiteral("mnuWindowTileHorizontal"))->trigger();
    const QRect area = w->mdiArea()->viewport()->rect();
    const QRect a = children.at(0)->geometry(), b = children.at(1)->geometry();
    EXPECT_EQ(a.width(), area.width());
    EXPECT_EQ(b.width(), area.width());
    EXPECT_FALSE(a.intersects(b));
    EXPECT_EQ(a.height() + b.height(), area.height());
    expectMinimizedUntouched();
}

// The same rule on the other axis: full height each, with the widths adding up to the viewport
// width.
TEST_F(WindowCommands, TileVerticalPutsTheWindowsSideBySide)
{
    w->action(QStringLiteral("mnuWindowTileVertical"))->trigger();
    const QRect area = w->mdiArea()->viewport()->rect();
    const QRect a = children.at(0)->geometry(), b = children.at(1)->geometry();
    EXPECT_EQ(a.height(), area.height());
    EXPECT_EQ(b.height(), area.height());
    EXPECT_FALSE(a.intersects(b));
    EXPECT_EQ(a.width() + b.width(), area.width());
    expectMinimizedUntouched();
}

// Only checks that A and B no longer share a top-left corner, and that C is untouched.
TEST_F(WindowCommands, CascadeOffsetsTheWindows)
{
    w->action(QStringLiteral("mnuWindowCascade"))->trigger();
    EXPECT_NE(children.at(0)->geometry().topLeft(), children.at(1)->geometry().topLeft());
    expectMinimizedUntouched();
}

// The Window menu is rebuilt when it pops up. Its seven entries are the three commands, a
// separator, then "&1 A", "&2 B" and "&3 C". Only the active child's entry is checked. The first
// pass starts with B active. Triggering the "&1 A" entry activates A, so the second pass expects
// index 0 checked.
TEST_F(WindowCommands, TheWindowMenuListsTheOpenChildren)
{
    QMenu* okno = w->menu(QStringLiteral("mnuWindow"));
    w->mdiArea()->setActiveSubWindow(children.at(1));
    for (const int active : {1, 0}) {
        okno->popup(w->mapToGlobal(QPoint(20, 20)));
        const QList<QAction*> acts = okno->actions();
        okno->hide();
        ASSERT_EQ(acts.size(), 7);
        EXPECT_EQ(acts.at(2), w->action(QStringLiteral("mnuWindowTileVertical")));
        EXPECT_TRUE(acts.at(3)->isSeparator());
        EXPECT_EQ(acts.at(4)->text(), QStringLiteral("&1 A"));
        EXPECT_EQ(acts.at(5)->text(), QStringLiteral("&2 B"));
        EXPECT_EQ(acts.at(6)->text(), QStringLiteral("&3 C"));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(acts.at(4 + i)->isChecked(), i == active) << i;
        acts.at(4)->trigger();
        EXPECT_EQ(w->mdiArea()->activeSubWindow(), children.at(0));
    }
}

// ---- picture ----

TEST_F(MainWindow, GrabsTheWindowWithAMenuOpen)
{
    // Seeds 12000×9000 twips, so the window opens at 800×600 from 0, 0.
    store({"0", "0", "12000", "9000"});
    frmMain w;
    w.show();
    w.showChild(form(QStringLiteral("Pracovní plocha")));
    QAction* menuItem = w.action(QStringLiteral("mnuRevizni_cinnost"));
    w.menuBar()->setActiveAction(menuItem);
    QApplication::processEvents();
    QMenu* open = menuItem->menu();
    ASSERT_TRUE(open->isVisible());
    // An open menu is its own top-level window and does not appear in the main window's grab. It
    // is painted onto the picture at its position mapped into the window.
    QImage picture = w.grab().toImage();
    {
        QPainter p(&picture);
        p.drawPixmap(w.mapFromGlobal(open->pos()), open->grab());
    }
    EXPECT_FALSE(picture.isNull());
    // The picture is saved only when REVIZE_SCREENSHOT names a target file. Otherwise the test
    // only checks that a picture was made.
    const QByteArray target = qgetenv("REVIZE_SCREENSHOT");
    if (!target.isEmpty()) {
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(target)));
    }
    open->hide();
}

}  // namespace

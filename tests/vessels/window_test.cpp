/*
 * Tests the register window frmTNS_new through the RegisterWindowTest fixture. The tests cover
 * opening it for the chosen centre, the delayed reload after a vessel change, the keys and
 * status-bar panels of each grid, saving the dates and person pages against concurrent changes,
 * and printing training records and decrees. recordCommand swaps a main-window handler for one
 * that notes the command and the vessel, space and centre held in Module1() at that moment, which
 * shows what the command would act on. After a vessel is selected the dependent lists change only
 * once settle(w) has run. RegisterKeys runs a key table on SQLite alone, and RegisterPersonPage
 * combines both engines with person-page cases driven by the personpage helpers.
 */
#include "RegisterFixture.h"
#include "PersonPageSteps.h"

#include "platform/widgets/DataCombo.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/TabStrip.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Engine comes from the test parameter; the suite is instantiated with bothEngines().
class RegisterWindow : public RegisterWindowTest, public ::testing::WithParamInterface<schema::Engine> {
protected:
    schema::Engine engine() const override { return GetParam(); }

    // Records which command a key or popup ran, with the ids it found.
    void recordCommand(const char* item)
    {
        const QString name = QString::fromLatin1(item);
        // The handler captures name by value and this by pointer. It reads the current ids when it
        // runs, not when it is set.
        main->setHandler(name, [this, name] {
            ran << name;
            seenVessel = Module1().aktualni_specifikace.toInt();
            seenSpace = Module1().aktualni_prostor;
            seenCentre = Module1().aktualni_stredisko;
        });
    }

    QString textOf(const report::ReportPreview* preview, const QString& item, int page = 0)
    {
        const report::PageItem* found = preview->pages().pages.value(page).find(item);
        return found ? found->text() : QStringLiteral("<none>");
    }

    // ran holds the recorded commands in the order they ran. The seen ids stay -1 until a recorded
    // command runs.
    QStringList ran;
    qint32 seenVessel = -1, seenSpace = -1, seenCentre = -1;
    // Supplies scripted answers through answer() and collects the texts shown through messages().
    ScriptedDialogs dialogs;
};

TEST_P(RegisterWindow, OpeningShowsTheCentreAndTheFirstVessel)
{
    // Vessel B is taken out of service so that its yes/no column reads differently from A's.
    execute(QStringLiteral("UPDATE tns_specifikace SET mimo_provoz = 1 WHERE id = ?"), {vesselB});
    frmTNS_new* w = openRegister();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Module1().otevrena_TNS);
    EXPECT_EQ(faces::registerStaffGrids(), w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("TNS"));
    // The label shows operator and centre joined by " - ", padded with three spaces on each side.
    EXPECT_EQ(w->Label3(8)->text(), QStringLiteral("   Teplárna - Sever   "));
    EXPECT_EQ(w->txtOsobazodp(0)->text(), QStringLiteral("Nováková"));
    EXPECT_EQ(w->txtOsobazodp(2)->text(), QStringLiteral("energetička"));
    EXPECT_EQ(w->cmbRevizak()->Text(), QStringLiteral("Kovář Jan"));
    EXPECT_EQ(Module1().aktualni_specifikace.toInt(), vesselA);
    EXPECT_EQ(Module1().aktualni_prostor, spaceA);
    EXPECT_EQ(Module1().aktualni_provozovatel, op);
    EXPECT_EQ(w->grdTNS_prostory()->recordset()->RecordCount(), 1);
    // Each part grid of space A holds one row.
    for (int i = 2; i <= frmTNS_new::kAccessories; ++i)
        EXPECT_EQ(w->grid(i)->recordset()->RecordCount(), 1) << i;
    EXPECT_EQ(w->grdTNSobsluhy()->recordset()->RecordCount(), 1);
    EXPECT_FALSE(w->novystrojInFront());
    EXPECT_TRUE(w->Frame2(0)->isVisibleTo(w));
    EXPECT_FALSE(w->Frame2(1)->isVisibleTo(w));
    // Yes/no columns read "Ano" and "Ne".
    const QAbstractItemModel* vessels = w->grdTNS()->view()->model();
    // Column 11 of the vessel grid shows the flag set at the start: "Ne" for A and "Ano" for B.
    EXPECT_EQ(vessels->index(0, 11).data().toString(), QStringLiteral("Ne"));
    EXPECT_EQ(vessels->index(1, 11).data().toString(), QStringLiteral("Ano"));
    EXPECT_EQ(w->grdTNS_prostory()->view()->model()->index(0, 3).data().toString(), QStringLiteral("Ano"));

    // A second "Evidence TNS" activates the loaded window without asking for a centre.
    chooser.centre = other;
    // Had the chooser been asked, it would have answered the other centre; the window keeps its
    // own centre.
    main->mnuTNS_evidence_Click();
    EXPECT_EQ(frmTNS_new::instance(), w);
    EXPECT_EQ(w->centre(), centre);
}

TEST_P(RegisterWindow, VesselChangeWaitsForTheDelayAndAppliesTheSpaceWidthRule)
{
    frmTNS_new* w = openRegister();
    // Selecting row 1 only starts Timer1 with 150 ms. The space list keeps A's one space until
    // settle lets the timer fire.
    selectRow(w->grdTNS(), 1);
    EXPECT_TRUE(w->Timer1()->isActive());
    EXPECT_EQ(w->Timer1()->interval(), 150);
    EXPECT_EQ(w->grdTNS_prostory()->recordset()->RecordCount(), 1);
    settle(w);
    // B's three spaces bring a vertical scroll bar, and column 2 narrows to 2020. Back on A's
    // single space, the scroll bar goes and the width returns to 2250.
    EXPECT_EQ(w->grdTNS_prostory()->recordset()->RecordCount(), 3);
    EXPECT_EQ(w->grdTNS_prostory()->ScrollBars(), int(data::DataGrid::ScrollVertical));
    EXPECT_EQ(w->grdTNS_prostory()->column(2).width, 2020);
    EXPECT_EQ(Module1().aktualni_specifikace.toInt(), vesselB);
    EXPECT_EQ(Module1().aktualni_prostor, spacesB[0]);
    // The three spaces of B carry no parts.
    EXPECT_EQ(w->grdBez_vys_manometr()->recordset()->RecordCount(), 0);

    selectRow(w->grdTNS(), 0);
    settle(w);
    EXPECT_EQ(w->grdTNS_prostory()->ScrollBars(), int(data::DataGrid::ScrollNone));
    EXPECT_EQ(w->grdTNS_prostory()->column(2).width, 2250);
}

// A key within the delay acts on the vessel the user has just selected, although the program-wide
// vessel is still A: F6 must not move the vessel above it.
TEST_P(RegisterWindow, KeyWithinTheDelayActsOnTheSelectedVessel)
{
    recordCommand("mnuTNS_presunout");
    frmTNS_new* w = openRegister();
    selectRow(w->grdTNS(), 1);
    ASSERT_TRUE(w->Timer1()->isActive());
    // F6 arrives while Timer1 is still running, before the program-wide vessel is updated.
    pressKey(w->grdTNS(), Qt::Key_F6);
    EXPECT_EQ(ran, QStringList{QStringLiteral("mnuTNS_presunout")});
    EXPECT_EQ(seenVessel, vesselB);
    EXPECT_EQ(seenSpace, spacesB[0]);
}

struct KeyCase {
    const char* name;
    // Index passed to w->grid(): 0 vessels, 1 spaces, 2 manometers, 8 accessories, 9 staff, as the
    // case names show.
    int grid;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* command;   // nullptr: nothing runs
};

class RegisterKeys : public RegisterWindowTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    // Engine fixed to SQLite; only the key table varies.
    schema::Engine engine() const override { return schema::Engine::SQLite; }
};

TEST_P(RegisterKeys, KeyRunsTheGridsCommand)
{
    QStringList ran;
    // Every command some listed key could reach gets a recording handler, so a wrong mapping shows
    // up as a different name in ran.
    for (const char* item : {"mnuTNS_nova", "mnuTNS_opravit", "mnuTNS_smazat", "mnuTNS_kopirovat", "mnuTNS_presunout",
                             "mnuTNS_seznam_tisk", "mnuTNS_prostor_novy", "mnuTNS_manometr_novy",
                             "mnuTNS_manometr_opravit", "mnuTNS_prislusenstvi_smazat", "mnuObsluha_nova"}) {
        const QString name = QString::fromLatin1(item);
        main->setHandler(name, [&ran, name] { ran << name; });
    }
    frmTNS_new* w = openRegister();
    const KeyCase& c = GetParam();
    pressKey(w->grid(c.grid), c.key, c.modifiers);
    EXPECT_EQ(ran, c.command ? QStringList{QString::fromLatin1(c.command)} : QStringList());
}

// Keys are matched with no modifier only: Shift+F2 and Ctrl+F4 run nothing. F3 and F7, and F5 on
// the space grid, have no command.
const KeyCase kKeyCases[] = {
    {"vessel_F2", 0, Qt::Key_F2, Qt::NoModifier, "mnuTNS_nova"},
    {"vessel_F4", 0, Qt::Key_F4, Qt::NoModifier, "mnuTNS_opravit"},
    {"vessel_F5", 0, Qt::Key_F5, Qt::NoModifier, "mnuTNS_kopirovat"},
    {"vessel_F8", 0, Qt::Key_F8, Qt::NoModifier, "mnuTNS_smazat"},
    {"vessel_F9", 0, Qt::Key_F9, Qt::NoModifier, "mnuTNS_seznam_tisk"},
    {"vessel_F3", 0, Qt::Key_F3, Qt::NoModifier, nullptr},
    {"vessel_shift_F2", 0, Qt::Key_F2, Qt::ShiftModifier, nullptr},
    {"space_F2", 1, Qt::Key_F2, Qt::NoModifier, "mnuTNS_prostor_novy"},
    {"space_F5", 1, Qt::Key_F5, Qt::NoModifier, nullptr},
    {"manometer_F2", 2, Qt::Key_F2, Qt::NoModifier, "mnuTNS_manometr_novy"},
    {"manometer_F4", 2, Qt::Key_F4, Qt::NoModifier, "mnuTNS_manometr_opravit"},
    {"manometer_ctrl_F4", 2, Qt::Key_F4, Qt::ControlModifier, nullptr},
    {"manometer_F7", 2, Qt::Key_F7, Qt::NoModifier, nullptr},
    {"accessory_F8", 8, Qt::Key_F8, Qt::NoModifier, "mnuTNS_prislusenstvi_smazat"},
    {"staff_F2", 9, Qt::Key_F2, Qt::NoModifier, "mnuObsluha_nova"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RegisterKeys, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_P(RegisterWindow, CancelledChooserLeavesAnInertWindow)
{
    recordCommand("mnuTNS_nova");
    // Centre 0 means the chooser was cancelled.
    chooser.centre = 0;
    frmTNS_new* w = openRegister();
    EXPECT_TRUE(w->stredisko_nevybrano());
    EXPECT_EQ(w->Label3(8)->text(), QString());
    EXPECT_EQ(w->grdTNS()->recordset()->RecordCount(), 0);
    // With no centre, focus does not show the status bar, F2 runs nothing, and no vessel becomes
    // current.
    w->grid_GotFocus(w->grdTNS());
    EXPECT_FALSE(w->sbStatusBar()->isVisibleTo(w));
    pressKey(w->grdTNS(), Qt::Key_F2);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(Module1().aktualni_specifikace.toInt(), 0);
}

TEST_P(RegisterWindow, StatusBarShowsTheKeysThatApply)
{
    frmTNS_new* w = openRegister();
    // Collects which of status-bar panels 1 to 8 are visible.
    const auto shown = [w] {
        QList<int> panels;
        for (int p = 1; p <= 8; ++p) {
            if (w->sbStatusBar()->panelVisible(p))
                panels << p;
        }
        return panels;
    };
    w->grid_GotFocus(w->grdTNS());
    EXPECT_TRUE(w->sbStatusBar()->isVisibleTo(w));
    EXPECT_EQ(shown(), (QList<int>{1, 3, 4, 5, 7, 8}));
    w->grid_LostFocus(w->grdTNS());
    EXPECT_FALSE(w->sbStatusBar()->isVisibleTo(w));
    w->grid_GotFocus(w->grdBez_vys_manometr());
    EXPECT_EQ(shown(), (QList<int>{1, 3, 7}));

    // B's spaces carry no parts, so on the manometer grid only panel 1 remains.
    selectRow(w->grdTNS(), 1);
    settle(w);
    w->grid_GotFocus(w->grdBez_vys_manometr());
    EXPECT_EQ(shown(), QList<int>{1});
}

TEST_P(RegisterWindow, VesselWithoutSpacesLeavesNoSpaceToActOn)
{
    recordCommand("mnuTNS_manometr_novy");
    // Added after the fixture's vessels, it is the third row of the centre's list.
    const qint32 empty = addVessel(centre, QStringLiteral("Expander"));
    frmTNS_new* w = openRegister();
    selectRow(w->grdTNS(), 2);
    settle(w);
    EXPECT_EQ(Module1().aktualni_specifikace.toInt(), empty);
    // With no space, the current space is 0, the part grid has no data member, the six date boxes
    // stay empty, and F2 on a part grid sees space 0.
    EXPECT_EQ(Module1().aktualni_prostor, 0);
    EXPECT_TRUE(w->novystrojInFront());
    EXPECT_EQ(w->grdBez_vys_manometr()->DataMember(), QString());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w->txtDatum(i)->text(), QString());
    pressKey(w->grdBez_vys_manometr(), Qt::Key_F2);
    EXPECT_EQ(seenSpace, 0);
}

// The preparation window or the vessel picker re-runs the shared lists for another centre:
// the register's next command still acts on its own vessel and space.
TEST_P(RegisterWindow, CommandAfterAnotherWindowRanTheListsActsOnTheOwnVessel)
{
    recordCommand("mnuTNS_prostor_opravit");
    const qint32 foreign = addVessel(other, QStringLiteral("Cizí"));
    vesselrows::addSpace(db(), foreign, QStringLiteral("cizí prostor"));
    frmTNS_new* w = openRegister();
    selectRow(w->grdTNS(), 1);
    settle(w);
    selectRow(w->grdTNS_prostory(), 2);
    // Stands for another window: re-runs the shared lists for the other centre and overwrites the
    // program-wide centre and vessel.
    DE1().run(QStringLiteral("sqlTNS_specifikace"), {other});
    DE1().run(QStringLiteral("sqlTNS_prostory"), {foreign});
    Module1().aktualni_stredisko = other;
    Module1().aktualni_specifikace = foreign;

    // F4 must take centre, vessel and space from the window's own selection, the third space of B,
    // and leave the grids on it.
    pressKey(w->grdTNS_prostory(), Qt::Key_F4);
    EXPECT_EQ(seenCentre, centre);
    EXPECT_EQ(seenVessel, vesselB);
    EXPECT_EQ(seenSpace, spacesB[2]);
    EXPECT_EQ(w->grdTNS()->recordset()->field(QStringLiteral("id")).toInt(), vesselB);
    EXPECT_EQ(w->grdTNS_prostory()->recordset()->field(QStringLiteral("id")).toInt(), spacesB[2]);
    EXPECT_EQ(w->grdTNS()->recordset()->RecordCount(), 2);
}

TEST_P(RegisterWindow, DatesPageShowsAndSavesTheSpaceItWasFilledFrom)
{
    frmTNS_new* w = openRegister();
    selectRow(w->grdTNS(), 1);
    settle(w);
    const qint32 shown = spacesB[0];
    // The dates page is filled from B's first space, with dates shown as d.m.yyyy.
    EXPECT_EQ(w->txtDatum(2)->text(), QStringLiteral("5.3.2004"));
    EXPECT_EQ(w->txtPeriodazkousek(1)->text(), QStringLiteral("5"));

    // Another window runs the space list for vessel A in the meantime.
    DE1().run(QStringLiteral("sqlTNS_prostory"), {vesselA});
    // "31.2.2004" is no valid date: the stored date stays 5.3.2004 and the box shows it again. The
    // other entries are saved, and the emptied pressure period leaves the stored 9 while its box
    // stays empty.
    w->txtDatum(2)->setText(QStringLiteral("31.2.2004"));
    w->txtDatum(3)->setText(QStringLiteral("1.9.2005"));
    w->txtDatum(0)->setText(QString());
    w->txtPeriodazkousek(1)->setText(QStringLiteral("3"));
    w->txtPeriodazkousek(3)->setText(QString());
    w->Command1_Click();
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
    EXPECT_EQ(valueOf(QStringLiteral("SELECT datum_provozni FROM tns_prostory WHERE id = ?"), {shown}).toDate(),
              QDate(2004, 3, 5));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT datum_vnitrni FROM tns_prostory WHERE id = ?"), {shown}).toDate(),
              QDate(2005, 9, 1));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT perioda_vnitrni FROM tns_prostory WHERE id = ?"), {shown}).toInt(), 3);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT perioda_tlak FROM tns_prostory WHERE id = ?"), {shown}).toInt(), 9);
    // Space A keeps its period although the list was just run for it; the save goes to the space
    // the page was filled from.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT perioda_vnitrni FROM tns_prostory WHERE id = ?"), {spaceA}).toInt(), 5);
    EXPECT_EQ(w->txtDatum(2)->text(), QStringLiteral("5.3.2004"));
    EXPECT_EQ(w->txtPeriodazkousek(3)->text(), QString());
    EXPECT_EQ(w->grdTNS_prostory()->recordset()->RecordCount(), 3);
}

TEST_P(RegisterWindow, PeriodThatIsNoNumberIsRefusedAndThePageKept)
{
    frmTNS_new* w = openRegister();
    // The period is not a number while the date is valid: nothing is saved, not even the date.
    w->txtPeriodazkousek(0)->setText(QStringLiteral("abc"));
    w->txtDatum(3)->setText(QStringLiteral("1.9.2005"));
    dialogs.answer(1);
    w->Command1_Click();
    // The message names the field that failed, and the box keeps what the user typed.
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("V poli Provozní není číslo.")});
    EXPECT_EQ(w->txtPeriodazkousek(0)->text(), QStringLiteral("abc"));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT perioda_provoz FROM tns_prostory WHERE id = ?"), {spaceA}).toInt(), 1);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT datum_vnitrni FROM tns_prostory WHERE id = ?"), {spaceA}).toDate(),
              QDate(2003, 6, 1));
}

TEST_P(RegisterWindow, DatesChangedByAnotherWorkstationAreToldNotOverwritten)
{
    frmTNS_new* w = openRegister();
    // Another workstation changes the period after the page was filled.
    execute(QStringLiteral("UPDATE tns_prostory SET perioda_provoz = 2 WHERE id = ?"), {spaceA});
    w->txtPeriodazkousek(0)->setText(QStringLiteral("4"));
    dialogs.answer(1);
    w->Command1_Click();
    ASSERT_EQ(dialogs.messages().size(), 1);
    // The save is refused with a message, the other value stays in the database, and the box is
    // refilled with it.
    EXPECT_TRUE(dialogs.messages()[0].contains(QStringLiteral("mezitím změnil jiný uživatel")));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT perioda_provoz FROM tns_prostory WHERE id = ?"), {spaceA}).toInt(), 2);
    EXPECT_EQ(w->txtPeriodazkousek(0)->text(), QStringLiteral("2"));
}

TEST_P(RegisterWindow, PersonPageSavesTheCentreShown)
{
    frmTNS_new* w = openRegister();
    // Another window selects the other centre; the save must still go to the centre shown.
    DE1().run(QStringLiteral("sqlStredisko_vyber_id"), {other});
    w->txtOsobazodp(0)->setText(QStringLiteral("Malá"));
    w->txtOsobazodp(2)->setText(QString());
    w->cmbRevizak()->setText(QStringLiteral("Nikdo takový"));
    w->Command2_Click();
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
    EXPECT_EQ(valueOf(QStringLiteral("SELECT prijmeni FROM strediska WHERE id = ?"), {centre}).toString(),
              QStringLiteral("Malá"));
    // A cleared field is stored as an empty string, not Null. A name that matches no inspector
    // stores Null.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT rc FROM strediska WHERE id = ?"), {centre}).toString(), QString(""));
    EXPECT_FALSE(valueOf(QStringLiteral("SELECT rc FROM strediska WHERE id = ?"), {centre}).isNull());
    EXPECT_TRUE(valueOf(QStringLiteral("SELECT id_revizaka FROM strediska WHERE id = ?"), {centre}).isNull());
    EXPECT_EQ(valueOf(QStringLiteral("SELECT prijmeni FROM strediska WHERE id = ?"), {other}).toString(),
              QStringLiteral("Nováková"));
}

TEST_P(RegisterWindow, TrainingRecordIssuesOneNumberAndPrintsIt)
{
    // The firma row holds the prefix and the next counter for training records.
    execute(QStringLiteral("UPDATE firma SET c_vyskoleni_pre = 'OB-', c_vyskoleni_post = '00007'"));
    frmTNS_new* w = openRegister();
    w->btnObsluhy_Click();
    ASSERT_EQ(w->lastPreviews().size(), 1) << errorLog().toStdString();
    // The record number is the prefix followed by the counter. It is printed, stored on the staff
    // row, and the counter steps to "00008" with its five digits kept.
    EXPECT_EQ(textOf(w->lastPreviews()[0], QStringLiteral("txtProtokol")), QStringLiteral("OB-00007"));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT protokol FROM obsluhy WHERE id = ?"), {staff}).toString(),
              QStringLiteral("OB-00007"));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT c_vyskoleni_post FROM firma")).toString(), QStringLiteral("00008"));

    w->btnObsluhy_prezkouseni_Click();
    ASSERT_EQ(w->lastPreviews().size(), 1);
    // The re-examination shows the previous number and issues the next one, which replaces it on
    // the staff row.
    EXPECT_EQ(textOf(w->lastPreviews()[0], QStringLiteral("Label1")),
              QStringLiteral("Číslo předcházejího protokolu: OB-00007"));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT protokol FROM obsluhy WHERE id = ?"), {staff}).toString(),
              QStringLiteral("OB-00008"));
}

TEST_P(RegisterWindow, DecreeOfACentreWithoutVesselsIsPrinted)
{
    // The other centre has no vessels, so no vessel is current.
    chooser.centre = other;
    frmTNS_new* w = openRegister();
    EXPECT_EQ(Module1().aktualni_specifikace.toInt(), 0);
    EXPECT_TRUE(w->novystrojInFront());
    w->btnJmendekret_Click();
    // The decree is printed even so, in three previews.
    EXPECT_EQ(w->lastPreviews().size(), 3) << errorLog().toStdString();
}

TEST_P(RegisterWindow, HeaderClickSortsButNotOnTheNote)
{
    frmTNS_new* w = openRegister();
    // Column 1 sorts by tns_nazev ascending. Column 12 leaves the sort empty, which is why the
    // sort is reset in between.
    w->grdTNS_HeadClick(1);
    EXPECT_EQ(w->grdTNS()->recordset()->Sort(), QStringLiteral("tns_nazev ASC"));
    w->grdTNS()->recordset()->setSort(QString());
    w->grdTNS_HeadClick(12);
    EXPECT_EQ(w->grdTNS()->recordset()->Sort(), QString());
}

INSTANTIATE_TEST_SUITE_P(Engines, RegisterWindow, bothEngines(), engineTestName);

// One person-page case: whether the centre shown has no vessels, whether the stored inspector is
// the second of two with the same name, and what the user does in the inspector box.
struct PersonCase {
    const char* name;
    bool centreWithoutVessels;
    bool storedIsTheSecondOfTheName;
    personpage::Inspector inspector;
};

class RegisterPersonPage : public personpage::On<RegisterWindowTest>,
                           public ::testing::WithParamInterface<std::tuple<schema::Engine, PersonCase>> {
protected:
    schema::Engine engine() const override { return std::get<0>(GetParam()); }
    const PersonCase& testCase() const { return std::get<1>(GetParam()); }
};

TEST_P(RegisterPersonPage, SavingKeepsTheStoredInspectorUnlessTheUserChoseAnother)
{
    const PersonCase& c = testCase();
    // A second inspector with the same name as the fixture's, so the box shows two identical
    // entries.
    const qint32 twin = addInspector(QStringLiteral("Kovář"), QStringLiteral("Jan"));
    const qint32 shownCentre = c.centreWithoutVessels ? other : centre;
    const qint32 stored = c.storedIsTheSecondOfTheName ? twin : inspector;
    execute(QStringLiteral("UPDATE strediska SET id_revizaka = ? WHERE id = ?"), {stored, shownCentre});
    chooser.centre = shownCentre;
    frmTNS_new* w = openRegister();
    // Tab 5 is selected and settle run before the box is read.
    w->TabStrip1()->setSelectedItem(5);
    settle(w);
    EXPECT_EQ(w->cmbRevizak()->Text(), QStringLiteral("Kovář Jan"));

    // Without vessels the box is filled all the same and the save keeps the inspector meant, not
    // Null; with two of one name it keeps the one meant, not the first.
    const qint32 expected = saveAndCheck(*w->personPage(), shownCentre, c.inspector, stored, inspector, twin);
    EXPECT_EQ(w->txtOsobazodp(0)->text(), QStringLiteral("Malá"));
    // The box's current entry maps back to the inspector id the save kept.
    EXPECT_EQ(personpage::idAt(w->cmbRevizak(), w->cmbRevizak()->currentIndex()), expected);
}

// Without vessels, with two of one name, or both, nothing is touched; in the last two cases the
// user picks the other entry of the same name.
const PersonCase kPersonCases[] = {
    {"centre_without_vessels", true, false, personpage::Inspector::Untouched},
    {"second_of_one_name", false, true, personpage::Inspector::Untouched},
    {"second_of_one_name_without_vessels", true, true, personpage::Inspector::Untouched},
    {"user_picks_the_first_of_one_name", false, true, personpage::Inspector::PickOtherOfTheSameName},
    {"user_picks_the_second_of_one_name", false, false, personpage::Inspector::PickOtherOfTheSameName},
};

INSTANTIATE_TEST_SUITE_P(Engines, RegisterPersonPage, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kPersonCases)),
                         [](const ::testing::TestParamInfo<std::tuple<schema::Engine, PersonCase>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace

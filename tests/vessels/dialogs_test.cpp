/*
 * Tests the vessel register's edit dialogs from key press to stored row. Each test opens the
 * register through the main window and queues scripted answers for the next modal dialog and
 * message boxes. It then presses F2 (add), F4 (edit) or F8 (delete) on a grid and checks the
 * captions, the box texts the dialog showed, the messages and the rows in the database.
 * RegisterDialogSteps holds the driving steps and what they record. RegisterDialogs and
 * ExtremeNumbers run on both engines, and PartWriteRules runs on SQLite only. Answers must be
 * queued before the key press, because the key press opens the dialog that takes them.
 */
#include "RegisterFixture.h"

#include "platform/CzechFormat.h"
#include "vessels/VesselDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cfloat>
#include <limits>

namespace {

// The steps of driving the register's dialogs, for suites of any parameter.
template <typename Param>
class RegisterDialogSteps : public RegisterWindowTest, public ::testing::WithParamInterface<Param> {
protected:
    // Drives the next modal dialog: fills boxes, then presses a button (or ticks "not fitted").
    void drive(int button, QMap<QString, QString> boxes = {}, bool tickNotFitted = false)
    {
        // Captures by copy because the lambda runs later, when the key press opens the dialog. The
        // snapshot in shown is taken after the boxes are filled, so it holds the typed values
        // together with whatever the dialog filled in itself.
        dialogs.answerExec([=, this](QDialog* d) {
            auto* dialog = qobject_cast<vessels::VesselDialog*>(d);
            // A dialog of another class is reported and answered with 0, and none of its boxes is
            // touched.
            if (!dialog) {
                ADD_FAILURE() << "not a register dialog";
                return 0;
            }
            captions << dialog->windowTitle();
            for (auto it = boxes.cbegin(); it != boxes.cend(); ++it)
                dialog->setBoxText(it.key(), it.value());
            // Cleared each time so that shown describes only the last dialog driven.
            shown.clear();
            for (const editdialog::EditBox& b : dialog->boxes())
                shown.insert(b.column, dialog->boxText(b.column));
            if (tickNotFitted)
                dialog->notFitted()->click();
            else
                dialog->Command1_Click(button);
            // A dialog that is still visible after the button (for example, one whose save was
            // refused) is cancelled with button 1 so that its exec can return.
            if (dialog->isVisible())
                dialog->Command1_Click(1);
            return 1;
        });
    }

    // Drives the next dialog: fills boxes, presses the action button, notes whether the dialog
    // stayed open, then cancels it.
    void driveRefused(QMap<QString, QString> boxes)
    {
        // QDialog::result() is still 0 after the action button only when the dialog did not accept
        // it. stillShown records that before button 1 cancels the dialog. There is no class check
        // here, so a dialog of another class would crash the test.
        dialogs.answerExec([this, boxes](QDialog* d) {
            auto* dialog = qobject_cast<vessels::VesselDialog*>(d);
            for (auto it = boxes.cbegin(); it != boxes.cend(); ++it)
                dialog->setBoxText(it.key(), it.value());
            dialog->Command1_Click(0);
            stillShown = dialog->result() == 0;
            dialog->Command1_Click(1);
            return 1;
        });
    }

    // The table and column are written into the query text; only the id is bound.
    QVariant stored(const char* table, const char* column, qint32 id)
    {
        return valueOf(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(QLatin1String(column), QLatin1String(table)),
                       {id});
    }

    // Holds the queued answers for dialogs and message boxes and the texts of the messages shown,
    // which build up over the whole test.
    ScriptedDialogs dialogs;
    // The window title of each dialog that drive answered, in order.
    QStringList captions;
    QMap<QString, QString> shown;
    // Set by driveRefused and by the delete test's own answer.
    bool stillShown = false;
};

// The engine comes from the test parameter; the suite is instantiated with bothEngines at the end
// of the file.
class RegisterDialogs : public RegisterDialogSteps<schema::Engine> {
protected:
    schema::Engine engine() const override { return GetParam(); }
};

// The register opens on vessel A, "Boiler", with its space "plášť" selected. F2 on the space grid
// adds a new space with only the year and the name typed.
TEST_P(RegisterDialogs, NewSpaceTakesTheTestDatesOfItsYearAndTheStandardPeriods)
{
    frmTNS_new* w = openRegister();
    drive(0, {{QStringLiteral("tns_rok_vyroby"), QStringLiteral("1985")}, {QStringLiteral("tns_nazev"), QStringLiteral("nový")}});
    pressKey(w->grdTNS_prostory(), Qt::Key_F2);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
    EXPECT_EQ(captions, QStringList{QStringLiteral("Nový prostor pro: Boiler")});
    // These are the defaults the new-space dialog fills in itself: the vessel's name with "-V",
    // reserved set to 1, and a zero test pressure.
    EXPECT_EQ(shown.value(QStringLiteral("tns_vyr_cislo")), QStringLiteral("Boiler-V"));
    EXPECT_EQ(shown.value(QStringLiteral("vyhrazeny")), QStringLiteral("1"));
    EXPECT_EQ(shown.value(QStringLiteral("tns_zkusebni_pretlak")), QStringLiteral("0"));
    // The new row is found by the name typed in the dialog.
    const qint32 space = valueOf(QStringLiteral("SELECT id FROM tns_prostory WHERE tns_nazev = 'nový'")).toInt();
    ASSERT_NE(space, 0);
    EXPECT_EQ(stored("tns_prostory", "id_tns", space).toInt(), vesselA);
    // Each of the four test dates takes 1 January of the typed year 1985. The start and operating
    // dates stay Null.
    for (const char* column : {"datum_1_tz", "datum_vnitrni", "datum_zkouska_tesnosti", "datum_tlakova_zkouska"})
        EXPECT_EQ(stored("tns_prostory", column, space).toDate(), QDate(1985, 1, 1)) << column;
    EXPECT_TRUE(stored("tns_prostory", "datum_vychozi", space).isNull());
    EXPECT_TRUE(stored("tns_prostory", "datum_provozni", space).isNull());
    const QList<int> periods{stored("tns_prostory", "perioda_provoz", space).toInt(),
                             stored("tns_prostory", "perioda_vnitrni", space).toInt(),
                             stored("tns_prostory", "perioda_tesnost", space).toInt(),
                             stored("tns_prostory", "perioda_tlak", space).toInt()};
    EXPECT_EQ(periods, (QList<int>{1, 5, 5, 9}));
    EXPECT_DOUBLE_EQ(stored("tns_prostory", "tns_objem", space).toDouble(), 0);
    // The space grid stays on the space it stood on.
    EXPECT_EQ(w->grdTNS_prostory()->recordset()->field(QStringLiteral("id")).toInt(), spaceA);
}

// The proposal is 1.5 times the working pressure: 2,5 gives 3,75, just as 0,6 gives 0,9 in the
// Null test. Both the box and the stored value are checked.
TEST_P(RegisterDialogs, WorkingPressureProposesTheTestPressure)
{
    frmTNS_new* w = openRegister();
    drive(0, {{QStringLiteral("tns_max_prac_pretlak"), QStringLiteral("2,5")}});
    pressKey(w->grdTNS_prostory(), Qt::Key_F4);
    EXPECT_EQ(shown.value(QStringLiteral("tns_zkusebni_pretlak")), QStringLiteral("3,75"));
    EXPECT_DOUBLE_EQ(stored("tns_prostory", "tns_zkusebni_pretlak", spaceA).toDouble(), 3.75);
}

// The refused save shows one message, which answer(1) dismisses. The dialog stays open and is then
// cancelled, so the typed name "změněný" is not stored either.
TEST_P(RegisterDialogs, VolumeThatIsNoNumberIsRefusedAndNothingSaved)
{
    frmTNS_new* w = openRegister();
    driveRefused({{QStringLiteral("tns_objem"), QStringLiteral("abc")}, {QStringLiteral("tns_nazev"), QStringLiteral("změněný")}});
    dialogs.answer(1);
    pressKey(w->grdTNS_prostory(), Qt::Key_F4);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("V poli Objem [L] není číslo.")});
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(stored("tns_prostory", "tns_nazev", spaceA).toString(), QStringLiteral("plášť"));
    EXPECT_DOUBLE_EQ(stored("tns_prostory", "tns_objem", spaceA).toDouble(), 250.5);
}

// A volume of 10^15 shows written out and an unchanged save keeps it, where "1e+15" would save as
// 1; "nan" and "inf" are refused.
TEST_P(RegisterDialogs, VolumeBoxRoundTripsALargeValueAndRefusesNonNumbers)
{
    // The value is written directly, so the dialog is filled from the stored 1e15.
    execute(QStringLiteral("UPDATE tns_prostory SET tns_objem = ? WHERE id = ?"), {1e15, spaceA});
    frmTNS_new* w = openRegister();
    drive(0);
    pressKey(w->grdTNS_prostory(), Qt::Key_F4);
    EXPECT_EQ(shown.value(QStringLiteral("tns_objem")), QStringLiteral("1000000000000000"));
    EXPECT_DOUBLE_EQ(stored("tns_prostory", "tns_objem", spaceA).toDouble(), 1e15);
    // The same dialog is driven again for each text. messages().last() is used because the
    // messages from earlier rounds stay in the list.
    for (const char* typed : {"nan", "inf", "-inf"}) {
        SCOPED_TRACE(typed);
        driveRefused({{QStringLiteral("tns_objem"), QString::fromLatin1(typed)}});
        dialogs.answer(1);
        pressKey(w->grdTNS_prostory(), Qt::Key_F4);
        EXPECT_EQ(dialogs.messages().last(), QStringLiteral("V poli Objem [L] není číslo."));
        EXPECT_TRUE(stillShown);
        EXPECT_DOUBLE_EQ(stored("tns_prostory", "tns_objem", spaceA).toDouble(), 1e15);
    }
}

// One named value for the ExtremeNumbers suite; name becomes part of the test name.
struct ExtremeCase {
    const char* name;
    double value;
};

// These are the edges of double: the largest value of either sign, a value near it, the smallest
// subnormal, another subnormal, the inexact 0.1 + 0.2 (which is not 0.3), and an 18-digit integer
// with more digits than a double holds exactly.
const ExtremeCase kExtremes[] = {{"largest", DBL_MAX},
                                 {"largest_negative", -DBL_MAX},
                                 {"huge", 1.2e308},
                                 {"smallest_denormal", std::numeric_limits<double>::denorm_min()},
                                 {"denormal", DBL_MIN / 3},
                                 {"binary_sum", 0.1 + 0.2},
                                 {"eighteen_digits", 123456789012345678.0}};

// The parameter pairs an engine with one extreme value.
class ExtremeNumbers : public RegisterDialogSteps<std::tuple<schema::Engine, ExtremeCase>> {
protected:
    schema::Engine engine() const override { return std::get<0>(GetParam()); }
};

// An unchanged number box stores the value it was filled with, the largest double too, never shown
// as "inf" and refused; a working pressure of 1.2e308 proposes no "inf".
TEST_P(ExtremeNumbers, UnchangedNumberBoxStoresTheValueItWasFilledWith)
{
    // The test pressure is set to Null so that the dialog proposes it from the working pressure.
    // For the huge values that proposal must stay finite.
    const double value = std::get<1>(GetParam()).value;
    execute(QStringLiteral("UPDATE tns_prostory SET tns_objem = ?, tns_max_prac_pretlak = ?, tns_zkusebni_pretlak = NULL "
                           "WHERE id = ?"),
            {value, value, spaceA});
    // The regional-number boxes of the part dialogs.
    const struct {
        const char* table;
        int grid;
        QStringList columns;
    } parts[] = {{"manometr", 2, {QStringLiteral("man_trida_presnosti"), QStringLiteral("man_min_hodnota"),
                                  QStringLiteral("man_max_hodnota")}},
                 {"pojventil", 5, {QStringLiteral("pojvent_otev_tlak")}}};
    // Each of these tables holds one row on spaceA, from addEveryPart.
    for (const auto& part : parts)
        for (const QString& column : part.columns)
            execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id_tns = ?").arg(QLatin1String(part.table), column),
                    {value, spaceA});
    frmTNS_new* w = openRegister();
    drive(0);
    pressKey(w->grdTNS_prostory(), Qt::Key_F4);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('|')).toStdString();
    for (const QString& column : {QStringLiteral("tns_objem"), QStringLiteral("tns_max_prac_pretlak"),
                                  QStringLiteral("tns_zkusebni_pretlak")}) {
        // A box showing "inf" or any other text the regional parser rejects would make the
        // unchanged save fail with a message.
        EXPECT_TRUE(czech::parseNumber(shown.value(column))) << column.toStdString() << " shows "
                                                             << shown.value(column).toStdString();
    }
    // EXPECT_EQ compares doubles exactly, unlike EXPECT_DOUBLE_EQ, so the value must come back bit
    // for bit. The test pressure is only parsed here, because it holds the proposal.
    EXPECT_EQ(stored("tns_prostory", "tns_objem", spaceA).toDouble(), value);
    EXPECT_EQ(stored("tns_prostory", "tns_max_prac_pretlak", spaceA).toDouble(), value);

    // Each part dialog is opened with F4 on its own grid, on that grid's only row, and saved
    // unchanged.
    for (const auto& part : parts) {
        drive(0);
        pressKey(w->grid(part.grid), Qt::Key_F4);
        EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('|')).toStdString();
        for (const QString& column : part.columns) {
            EXPECT_TRUE(czech::parseNumber(shown.value(column))) << column.toStdString() << " shows "
                                                                 << shown.value(column).toStdString();
            const QString read = QStringLiteral("SELECT %1 FROM %2 WHERE id_tns = ?").arg(column, QLatin1String(part.table));
            EXPECT_EQ(valueOf(read, {spaceA}).toDouble(), value) << column.toStdString();
        }
    }
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

// Names are the engine's name plus the case name, for example one ending in "_largest".
INSTANTIATE_TEST_SUITE_P(Values, ExtremeNumbers, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kExtremes)),
                         [](const auto& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// One typed value in one box of a part dialog, with how the stored value is checked.
struct WriteCase {
    const char* name;
    int grid;            // the part kind
    bool edit;           // edit the existing part; else add a new one
    const char* column;
    const char* typed;
    QVariant expected;   // a double, a text, or the stored value kept (invalid: the column as before)
};

// Derives from RegisterWindowTest directly, so it has its own ScriptedDialogs but none of the
// recording steps.
class PartWriteRules : public RegisterWindowTest, public ::testing::WithParamInterface<WriteCase> {
protected:
    schema::Engine engine() const override { return schema::Engine::SQLite; }
    ScriptedDialogs dialogs;
};

TEST_P(PartWriteRules, WritesTheBoxByItsRule)
{
    const WriteCase& c = GetParam();
    frmTNS_new* w = openRegister();
    // Grid 2 to 7 name the part tables in kPartTables order; 8, or any other number, names the
    // accessories.
    const QString table = QString::fromLatin1(c.grid == 2 ? "manometr" : c.grid == 3 ? "odkalarm" : c.grid == 4 ? "teplomer"
                                                            : c.grid == 5 ? "pojventil" : c.grid == 6 ? "hladinomer"
                                                            : c.grid == 7 ? "uzavarm" : "tns_prislusenstvi");
    const QString column = QString::fromLatin1(c.column);
    // Vessel B's spaces have no parts, so each table holds one row here and needs no WHERE.
    const QVariant before = valueOf(QStringLiteral("SELECT %1 FROM %2").arg(column, table));
    // Capturing by reference is enough, because the answer runs inside pressKey below, while c and
    // column are still alive.
    dialogs.answerExec([&](QDialog* d) {
        auto* dialog = qobject_cast<vessels::VesselDialog*>(d);
        dialog->setBoxText(column, QString::fromUtf8(c.typed));
        dialog->Command1_Click(0);
        return 1;
    });
    pressKey(w->grid(c.grid), c.edit ? Qt::Key_F4 : Qt::Key_F2);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
    // The highest id is the added row after F2, or the only row after F4.
    const QVariant after = valueOf(QStringLiteral("SELECT %1 FROM %2 ORDER BY id DESC").arg(column, table));
    EXPECT_EQ(count(table), c.edit ? 1 : 2);
    if (!c.expected.isValid())
        EXPECT_EQ(after.toString(), before.toString());
    else if (c.expected.typeId() == QMetaType::Double)
        EXPECT_DOUBLE_EQ(after.toDouble(), c.expected.toDouble());
    else
        EXPECT_EQ(after.toString(), c.expected.toString());
    // Every save writes the part to the register's own space.
    EXPECT_EQ(count(table, QStringLiteral("id_tns = ?"), {spaceA}), c.edit ? 1 : 2);
}

// "regional" columns read the comma as decimal and store 0 for letters or an empty box. "leading"
// columns take the number at the start, so "100 mm" gives 100. Several columns keep their old
// value when left empty, while the blowdown valve's DN is written as empty text. Long texts are
// cut: the location and the accessory name to 50 characters, and the safety valve's DN to 5
// ("1234567" to "12345"). The 32-character thermometer serial is stored whole.
const WriteCase kWriteCases[] = {
    {"regional_comma", 2, true, "man_trida_presnosti", "1,6", 1.6},
    {"regional_letters", 2, true, "man_min_hodnota", "abc", 0.0},
    {"regional_empty", 5, true, "pojvent_otev_tlak", "", 0.0},
    {"leading_comma", 2, true, "man_prumer_pouzdra", "1,6", 1.6},
    {"leading_unit", 2, true, "man_prumer_pouzdra", "100 mm", 100.0},
    {"leading_letters", 4, true, "tepl_max_hodnota", "abc", 0.0},
    {"leading_empty_kept", 2, true, "man_prumer_pouzdra", "", QVariant()},
    {"thermometer_empty_kept", 4, true, "tepl_max_hodnota", "", QVariant()},
    {"valve_dn_empty_kept", 5, true, "pojvent_dn", "", QVariant()},
    {"shutoff_pn_empty_kept", 7, true, "uzavarm_pn", "", QVariant()},
    {"level_mark_empty_kept", 6, true, "hladmer_min_hlad", "", QVariant()},
    {"blowdown_dn_empty_written", 3, true, "odkalarm_dn", "", QString()},
    {"cut_location", 2, true, "man_umisteni", "Na plášti TNS a ještě mnohem delší text, než se vejde do sloupce", QStringLiteral("Na plášti TNS a ještě mnohem delší text, než se ve")},
    {"cut_dn", 5, false, "pojvent_dn", "1234567", QStringLiteral("12345")},
    {"serial_uncut", 4, false, "tepl_vyr_cislo_typ", "T-123456789012345678901234567890", QStringLiteral("T-123456789012345678901234567890")},
    {"accessory_cut_name", 8, false, "nazev", "Plošina ocelová s žebříkem a zábradlím pro obsluhu kotle", QStringLiteral("Plošina ocelová s žebříkem a zábradlím pro obsluhu")},
};

INSTANTIATE_TEST_SUITE_P(Cases, PartWriteRules, ::testing::ValuesIn(kWriteCases),
                         [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// Ticking "not fitted" saves a fixed row and drops the typed location. The counts of 2 are the
// part from the fixture plus exactly one new row.
TEST_P(RegisterDialogs, NotFittedTickAddsExactlyOneRow)
{
    frmTNS_new* w = openRegister();
    drive(0, {{QStringLiteral("man_umisteni"), QStringLiteral("typed and lost")}}, true);
    pressKey(w->grdBez_vys_manometr(), Qt::Key_F2);
    EXPECT_EQ(count(QStringLiteral("manometr")), 2);
    EXPECT_EQ(count(QStringLiteral("manometr"), QStringLiteral("man_vyr_cislo = 'není osazen' AND man_umisteni = ''")), 1);
    drive(0, {}, true);
    pressKey(w->grdTNS_prislusenstvi(), Qt::Key_F2);
    EXPECT_EQ(count(QStringLiteral("tns_prislusenstvi"), QStringLiteral("nazev = 'není osazeno' AND popis = ''")), 1);
    EXPECT_EQ(count(QStringLiteral("tns_prislusenstvi")), 2);
}

// Row 1 of the vessel grid is vessel B. settle runs the vessel change so that its spaces load;
// then space row 1, "svazek", is selected.
TEST_P(RegisterDialogs, BothGridsReturnToTheirRowsAfterASave)
{
    frmTNS_new* w = openRegister();
    selectRow(w->grdTNS(), 1);
    settle(w);
    selectRow(w->grdTNS_prostory(), 1);
    ASSERT_EQ(Module1().aktualni_prostor, spacesB[1]);
    for (int i = 0; i < 3; ++i) {
        drive(0, {{QStringLiteral("man_vyr_cislo"), QStringLiteral("M%1").arg(i)}});
        pressKey(w->grdBez_vys_manometr(), Qt::Key_F2);
    }
    EXPECT_EQ(count(QStringLiteral("manometr"), QStringLiteral("id_tns = ?"), {spacesB[1]}), 3);
    // The caption names the vessel, the space and the space's serial, which is "svazek-1" from
    // addSpace.
    EXPECT_EQ(captions.value(0), QStringLiteral("Nový manometr pro: Vzdušník - svazek, výr.č.svazek-1"));
    EXPECT_EQ(w->grdTNS_prostory()->Row(), 1);
    // Row 1 of the manometer grid is "M1", the second of the three added above.
    selectRow(w->grdBez_vys_manometr(), 1);
    drive(0, {{QStringLiteral("man_umisteni"), QStringLiteral("Dálkový přenos")}});
    pressKey(w->grdBez_vys_manometr(), Qt::Key_F4);
    EXPECT_EQ(count(QStringLiteral("manometr"), QStringLiteral("man_vyr_cislo = 'M1' AND man_umisteni = 'Dálkový přenos'")), 1);
    EXPECT_EQ(w->grdTNS_prostory()->Row(), 1);
    EXPECT_EQ(w->grdBez_vys_manometr()->Row(), 1);
    EXPECT_EQ(Module1().aktualni_prostor, spacesB[1]);
}

// Button 1 cancels, so only the boxes shown are checked. On space A the class 1,6 and the maximum
// 0,6 match the manometer written by addEveryPart, while the serial and location start empty.
TEST_P(RegisterDialogs, NewPartStartsFromTheSelectedPartOrTheDefaults)
{
    frmTNS_new* w = openRegister();
    drive(1);
    pressKey(w->grdBez_vys_manometr(), Qt::Key_F2);
    EXPECT_EQ(shown.value(QStringLiteral("man_vyr_cislo")), QString());
    EXPECT_EQ(shown.value(QStringLiteral("man_umisteni")), QString());
    EXPECT_EQ(shown.value(QStringLiteral("man_trida_presnosti")), QStringLiteral("1,6"));
    EXPECT_EQ(shown.value(QStringLiteral("man_max_hodnota")), QStringLiteral("0,6"));

    // Vessel B's first space has no safety valve, so the opening pressure comes from the working
    // pressure 1.6 written here. refreshKeepingSpace makes the register read that update.
    selectRow(w->grdTNS(), 1);
    settle(w);
    execute(QStringLiteral("UPDATE tns_prostory SET tns_max_prac_pretlak = 1.6 WHERE id = ?"), {spacesB[0]});
    w->refreshKeepingSpace();
    drive(1);
    pressKey(w->grdBez_vys_pojventil(), Qt::Key_F2);
    EXPECT_EQ(shown.value(QStringLiteral("pojvent_otev_tlak")), QStringLiteral("1,6"));
    EXPECT_EQ(shown.value(QStringLiteral("pojvent_dn")), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("pojventil")), 1);
}

// "Expander" has no spaces and is the third row of the vessel grid, so adding a manometer has no
// space to go to and shows a message instead.
TEST_P(RegisterDialogs, NothingIsAddedToSpaceOrVesselZero)
{
    const qint32 empty = addVessel(centre, QStringLiteral("Expander"));
    frmTNS_new* w = openRegister();
    selectRow(w->grdTNS(), 2);
    settle(w);
    ASSERT_EQ(Module1().aktualni_specifikace.toInt(), empty);
    dialogs.answer(1);
    pressKey(w->grdBez_vys_manometr(), Qt::Key_F2);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Vyberte nejprve tlakový prostor.")});
    EXPECT_EQ(count(QStringLiteral("manometr")), 1);
    // The window is built again with only the vessel commands. The chooser then picks centre
    // "Jih", which has no vessels, so the current vessel is 0.
    main.reset();

    main = std::make_unique<frmMain>();
    registerVessels(*main);
    chooser.centre = other;
    w = openRegister();
    ASSERT_EQ(Module1().aktualni_specifikace.toInt(), 0);
    dialogs.answer(1);
    pressKey(w->grdTNS_prostory(), Qt::Key_F2);
    // value(1) is the second message, because the first one is still in the list. The count of 4
    // is space A plus vessel B's three spaces.
    EXPECT_EQ(dialogs.messages().value(1), QStringLiteral("Vyberte nejprve tlakovou nádobu."));
    EXPECT_EQ(count(QStringLiteral("tns_prostory")), 4);
}

TEST_P(RegisterDialogs, VesselWithInspectionsIsNotDeletedOneWithoutGoesWithItsParts)
{
    // The inspection is linked to vessel B's third space, and that link must block deleting vessel
    // B.
    const qint32 inspection = add(QStringLiteral("revize"), {{QStringLiteral("cislo"), QStringLiteral("R1")}});
    add(QStringLiteral("revize_prostory"), {{QStringLiteral("id_revize"), inspection}, {QStringLiteral("id_tns"), spacesB[2]}});
    frmTNS_new* w = openRegister();
    selectRow(w->grdTNS(), 1);
    dialogs.answerExec([this](QDialog* d) {
        auto* dialog = qobject_cast<vessels::VesselDialog*>(d);
        dialog->Command1_Click(0);
        stillShown = dialog->result() == 0;
        dialog->Command1_Click(1);
        return 1;
    });
    // Answers the refusal message that the delete dialog's action button raises.
    dialogs.answer(1);
    pressKey(w->grdTNS(), Qt::Key_F8);
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Záznam nelze smazat, jsou na něj navázány další záznamy.")});
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(count(QStringLiteral("tns_specifikace")), 2);

    // Vessel A has no inspections. drive(0) confirms the delete dialog, and answer(6) answers the
    // question that follows. Vessel A goes with its space and that space's manometer, the only one
    // in the database.
    selectRow(w->grdTNS(), 0);
    drive(0);
    dialogs.answer(6);
    pressKey(w->grdTNS(), Qt::Key_F8);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
    EXPECT_EQ(count(QStringLiteral("tns_specifikace")), 1);
    EXPECT_EQ(count(QStringLiteral("tns_prostory"), QStringLiteral("id_tns = ?"), {vesselA}), 0);
    EXPECT_EQ(count(QStringLiteral("manometr")), 0);
}

TEST_P(RegisterDialogs, VesselDialogKeepsTheCentreOnSaveAndShowsNullAsEmpty)
{
    // A Null manufacturer and a set flag test how the dialog shows them.
    execute(QStringLiteral("UPDATE tns_specifikace SET vyrobce = NULL, vyrazena = 1 WHERE id = ?"), {vesselA});
    frmTNS_new* w = openRegister();
    drive(0, {{QStringLiteral("tns_nazev"), QString(60, QLatin1Char('K'))}});
    pressKey(w->grdTNS(), Qt::Key_F4);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
    EXPECT_EQ(shown.value(QStringLiteral("vyrobce")), QString());
    EXPECT_EQ(shown.value(QStringLiteral("vyrazena")), QStringLiteral("1"));
    // The 60 typed characters are stored cut to 50.
    EXPECT_EQ(stored("tns_specifikace", "tns_nazev", vesselA).toString(), QString(50, QLatin1Char('K')));
    EXPECT_EQ(stored("tns_specifikace", "vyrazena", vesselA).toInt(), 1);
    EXPECT_EQ(stored("tns_specifikace", "id_strediska", vesselA).toInt(), centre);

    // The new-vessel dialog starts from the selected vessel's boxes, so it shows the name already
    // cut. The new vessel is stored under the chosen centre.
    drive(0, {{QStringLiteral("tns_evidencni_cislo"), QStringLiteral("N-1")}});
    pressKey(w->grdTNS(), Qt::Key_F2);
    EXPECT_EQ(shown.value(QStringLiteral("tns_nazev")), QString(50, QLatin1Char('K')));
    EXPECT_EQ(count(QStringLiteral("tns_specifikace"), QStringLiteral("id_strediska = ? AND tns_evidencni_cislo = 'N-1'"), {centre}), 1);
}

TEST_P(RegisterDialogs, NullTestPressureShowsAndStoresTheProposal)
{
    // Working pressure 0.6 gives the proposal 0,9.
    execute(QStringLiteral("UPDATE tns_prostory SET tns_max_prac_pretlak = 0.6, tns_zkusebni_pretlak = NULL WHERE id = ?"),
            {spaceA});
    frmTNS_new* w = openRegister();
    drive(0);
    pressKey(w->grdTNS_prostory(), Qt::Key_F4);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
    // The working pressure's proposal 0,9 stays in the box over the Null, and the save stores it.
    EXPECT_EQ(shown.value(QStringLiteral("tns_zkusebni_pretlak")), QStringLiteral("0,9"));
    EXPECT_NEAR(stored("tns_prostory", "tns_zkusebni_pretlak", spaceA).toDouble(), 0.9, 1e-9);
    EXPECT_FALSE(stored("tns_prostory", "tns_zkusebni_pretlak", spaceA).isNull());
}

// The combos keep the text as typed: a completer that ignores the letter case and puts its entry in
// place of the text when the focus leaves stores a new space as "plášť" and a typed "voda" as
// "Voda".
TEST_P(RegisterDialogs, EditableCombosKeepTheTextAsTyped)
{
    // Focus passes through the name combo without typing, "voda" is typed into the substance
    // combo, and the focus then moves to the serial box so that any completer acts on leaving
    // before the save.
    frmTNS_new* w = openRegister();
    dialogs.answerExec([](QDialog* d) {
        d->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        auto* name = d->findChild<QComboBox*>(QStringLiteral("txttns_nazev"));
        auto* substance = d->findChild<QComboBox*>(QStringLiteral("txttns_prac_latka"));
        auto* serial = d->findChild<QLineEdit*>(QStringLiteral("txttns_vyr_cislo"));
        name->setFocus();
        substance->setFocus();
        QTest::keyClicks(substance->lineEdit(), QStringLiteral("voda"));
        serial->setFocus();
        qobject_cast<vessels::VesselDialog*>(d)->Command1_Click(0);
        return 1;
    });
    pressKey(w->grdTNS_prostory(), Qt::Key_F2);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
    const qint32 space = valueOf(QStringLiteral("SELECT MAX(id) FROM tns_prostory")).toInt();
    // The values are compared as std::string so that a failure prints them readably.
    EXPECT_EQ(stored("tns_prostory", "tns_nazev", space).toString().toStdString(), "Plášť");
    EXPECT_EQ(stored("tns_prostory", "tns_prac_latka", space).toString().toStdString(), "voda");
}

TEST_P(RegisterDialogs, VesselDeleteDialogShowsNoLabelWithoutItsBox)
{
    frmTNS_new* w = openRegister();
    QStringList labels;
    // Only the labels that are visible once the dialog is shown are collected. An image of the
    // dialog is saved to the temp folder, and button 1 cancels the delete.
    dialogs.answerExec([&](QDialog* d) {
        d->show();
        for (QLabel* label : d->findChildren<QLabel*>()) {
            if (label->isVisible())
                labels << label->text();
        }
        d->grab().save(QDir::temp().filePath(QStringLiteral("revize_vessel_delete.png")));
        qobject_cast<vessels::VesselDialog*>(d)->Command1_Click(1);
        return 1;
    });
    pressKey(w->grdTNS(), Qt::Key_F8);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
    // The labels of the hidden flags and note are hidden with them, not left alone in the dialog.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Název TNS:"), QStringLiteral("Evidenční číslo TNS:"),
                                   QStringLiteral("Výrobní číslo TNS:"), QStringLiteral("Umístění:"),
                                   QStringLiteral("Výrobce:")}));
}

// Each test of RegisterDialogs runs once per engine and is named after it.
INSTANTIATE_TEST_SUITE_P(Engines, RegisterDialogs, bothEngines(), engineTestName);

}  // namespace

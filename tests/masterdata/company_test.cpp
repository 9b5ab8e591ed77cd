/*
 * Drives the company-settings window frmFirma, and the windows it leads to, through the real main
 * window on each database engine. The areas covered are company data and number series,
 * inspectors, price items on the template and per-operator lists, copying a price list, and the
 * frequent-text grids. Each test opens windows through main's menu slots and queues in
 * ScriptedDialogs, beforehand, the answers to the modal dialogs and message boxes it expects. It
 * then checks both the widgets and the rows read back through the test's own connection. A change
 * made meanwhile by another workstation is played by writing through that connection after a
 * window has opened and before it saves. PriceItemTest crosses the engines with a table of cases;
 * the other fixtures take bothEngines() alone.
 */
#include "WindowFixture.h"

#include "database/procedures/NumberSeries.h"
#include "database/procedures/Registry.h"
#include "masterdata/frmCenik_edit.h"
#include "masterdata/frmCenik_kopirovat.h"
#include "masterdata/frmFirma.h"
#include "masterdata/frmRevizaci.h"
#include "platform/widgets/DataCombo.h"
#include "platform/data/RecordsetModel.h"
#include "platform/widgets/TabStrip.h"
#include "support/EditorWarnings.h"
#include "support/GridHeadings.h"
#include "support/GridPoints.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

namespace {

// Compared word for word with the shown messages, so any change in the window's wording must be
// made here too.
const QString kConflict = QStringLiteral("Údaje firmy mezitím změnil jiný uživatel. Zobrazuji uložené hodnoty.");
const QString kInspectorRefused = QStringLiteral("Revizního technika nelze smazat, je uveden u střediska nebo revize.");

class CompanyWindow : public OperatorsWindowTest {
protected:
    void TearDown() override
    {
        // AFailingCopyRollsBackAndSaysSo replaces spCenik_kopirovat with a failing body;
        // registering all procedures again keeps that body out of later tests.
        procedures::registerAllProcedures();
        OperatorsWindowTest::TearDown();
    }

    frmFirma* openCompany()
    {
        // Opens the window through the menu, as the user does; EXPECT_NE does not stop the test,
        // so a caller can still get nullptr back.
        main->mnuNastaveni_Click();
        frmFirma* w = frmFirma::instance();
        EXPECT_NE(w, nullptr);
        return w;
    }

    QString stored(const QString& column)
    {
        // Reads the company row with id 1, the one that opening the window creates when the table
        // is empty.
        return valueOf(QStringLiteral("SELECT %1 FROM firma WHERE id = 1").arg(column)).toString();
    }

    // The texts of a grid's column as shown.
    static QStringList shown(data::DataGrid* grid, int column)
    {
        QStringList texts;
        // Reads the view's model, i.e. what is on screen, including the empty new-row line that
        // editable grids end with.
        QAbstractItemModel* model = grid->view()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data().toString();
        return texts;
    }

    // Saves what the user sees when REVIZE_SCREENSHOT_DIR names a folder.
    static void shoot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("REVIZE_SCREENSHOT_DIR");
        // Without the variable nothing is written, and no check depends on the pictures.
        if (!dir.isEmpty())
            w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    // Each message box and modal dialog takes the next queued answer; messages() and asked()
    // record what was shown, in order.
    ScriptedDialogs dialogs;
};

TEST_P(CompanyWindow, OpeningCreatesTheCompanyRowAndShowsItsTextsFromTheStringTable)
{
    // With the table emptied, opening must create the row, and its id must be 1.
    execute(QStringLiteral("DELETE FROM firma"));
    frmFirma* w = openCompany();
    EXPECT_EQ(count(QStringLiteral("firma")), 1);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT id FROM firma")).toInt(), 1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Nastavení firemních údajů:"));
    EXPECT_EQ(w->lblFirma(0)->text(), QStringLiteral("Název firmy:"));
    EXPECT_EQ(w->lblFirma(10)->text(), QStringLiteral("Zástupce:"));
    // Box 12 is a next-number box: a missing counter shows as five zeros.
    EXPECT_EQ(w->txtFirma(12)->text(), QStringLiteral("00000"));
    EXPECT_TRUE(w->frmRevizaci(0)->isVisible());
    EXPECT_FALSE(w->frmRevizaci(3)->isVisible());
    // Tab 4 shows frame 3 and hides frame 0.
    w->tabFirma()->setSelectedItem(4);
    EXPECT_TRUE(w->frmRevizaci(3)->isVisible());
    EXPECT_FALSE(w->frmRevizaci(0)->isVisible());
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

// box is the txtFirma index; typed goes into the box; saved is expected both in the box after the
// save and in the column.
struct SeriesCase {
    const char* name;
    int box;
    const char* typed;
    const char* column;
    const char* saved;
};

class NumberSeriesBoxes : public CompanyWindow {};

TEST_P(NumberSeriesBoxes, SavingCutsPrefixesAndNormalisesNextNumbers)
{
    // Worked cases: "7a" keeps the digits before the letter and pads them to five, giving "00007";
    // "1 2" drops the blank, giving "00012"; "3.9" drops the fraction, giving "00003"; "123456" is
    // longer than five and stays as it is; prefixes are cut to ten characters.
    const SeriesCase cases[] = {
        {"letter after the number", 12, "7a", "cr_firma_post", "00007"},
        {"over five digits kept", 13, "123456", "c_vyskoleni_post", "123456"},
        {"blank inside", 16, "1 2", "c_zjist_prot_post1", "00012"},
        {"fraction dropped", 12, "3.9", "cr_firma_post", "00003"},
        {"empty", 13, "", "c_vyskoleni_post", "00000"},
        {"prefix of 25 characters", 11, "ABCDEFGHIJKLMNOPQRSTUVWXY", "cr_firma_pre", "ABCDEFGHIJ"},
        {"training prefix", 14, "OBS-2024-XXXX", "c_vyskoleni_pre", "OBS-2024-X"},
    };
    frmFirma* w = openCompany();
    // All cases share one open window, and each save goes through Command2_Click, the same button
    // the user presses.
    for (const SeriesCase& c : cases) {
        SCOPED_TRACE(c.name);
        w->txtFirma(c.box)->setText(QString::fromUtf8(c.typed));
        w->Command2_Click();
        EXPECT_EQ(w->txtFirma(c.box)->text(), QString::fromUtf8(c.saved));
        EXPECT_EQ(stored(QString::fromLatin1(c.column)), QString::fromUtf8(c.saved));
    }
    // None of these inputs may raise a message box.
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// A counter over eighteen digits is refused and nothing is saved: a next number of 2^63 would be
// stored as "--9223372036854775808".
TEST_P(NumberSeriesBoxes, ACounterOverEighteenDigitsIsRefusedAndNothingIsSaved)
{
    const QString refusal = QStringLiteral("Následující číslo smí mít nejvýše 18 číslic.");
    // Known starting values make "before" meaningful, and telefon shows whether any part of the
    // save went through.
    execute(QStringLiteral("UPDATE firma SET cr_firma_post = '00001', c_vyskoleni_post = '00002', "
                           "c_zjist_prot_post1 = '00003', telefon = 'puvodni'"));
    frmFirma* w = openCompany();
    const std::pair<int, const char*> boxes[] = {{12, "cr_firma_post"}, {13, "c_vyskoleni_post"}, {16, "c_zjist_prot_post1"}};
    for (const auto& [box, column] : boxes) {
        SCOPED_TRACE(column);
        // 2^63, 10^18 and -10^18: all have nineteen digits, one more than allowed.
        for (const char* typed : {"9223372036854775808", "1000000000000000000", "-1000000000000000000"}) {
            const QString before = stored(QString::fromLatin1(column));
            execute(QStringLiteral("UPDATE firma SET telefon = 'puvodni'"));
            // Another box is changed too, so a save that wrote anything at all would show up as
            // "novy" in telefon.
            w->txtFirma(6)->setText(QStringLiteral("novy"));
            w->txtFirma(box)->setText(QString::fromLatin1(typed));
            // One OK is queued for each expected refusal.
            dialogs.answer(int(dialogs::vbOK));
            w->Command2_Click();
            EXPECT_EQ(dialogs.messages().last(), refusal);
            // The box keeps what was typed, so the user can correct it.
            EXPECT_EQ(w->txtFirma(box)->text(), QString::fromLatin1(typed));
            EXPECT_EQ(stored(QString::fromLatin1(column)), before);
            EXPECT_EQ(stored(QStringLiteral("telefon")), QStringLiteral("puvodni"));
        }
        // Eighteen nines is the largest counter accepted, and it is stored unpadded.
        w->txtFirma(box)->setText(QStringLiteral("999999999999999999"));
        w->Command2_Click();
        EXPECT_EQ(stored(QString::fromLatin1(column)), QStringLiteral("999999999999999999"));
    }
    // Three boxes times three refused values gives nine refusals.
    EXPECT_EQ(dialogs.messages().size(), 9);
}

// Tab goes from each series' prefix to its number box, the training series' too, not past it to the
// next frame.
TEST_P(CompanyWindow, TabGoesThroughEachSeriesPrefixThenNumber)
{
    frmFirma* w = openCompany();
    w->tabFirma()->setSelectedItem(4);
    // The main window must be active for key clicks to move focus.
    main->activateWindow();
    QApplication::setActiveWindow(main.get());
    QTest::mouseClick(w->txtFirma(11), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), w->txtFirma(11));
    QStringList met;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        met << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    // Prefix 11 leads to number 12, training prefix 14 leads to number 13, then 15 leads to 16;
    // objectNames carry the box index after an underscore.
    EXPECT_EQ(met.join(QLatin1Char(' ')).toStdString(), "txtFirma_12 txtFirma_14 txtFirma_13 txtFirma_15 txtFirma_16");
}

TEST_P(CompanyWindow, ANumberIssuedMeanwhileSurvivesASaveOfAnotherBox)
{
    execute(QStringLiteral("UPDATE firma SET cr_firma_post = '00041'"));
    frmFirma* w = openCompany();
    {
        // The number is issued through a procedure context while the window is open, as another
        // user's issue would be; the braces close the context before the save.
        procedures::Context other(DE1().connection());
        EXPECT_EQ(procedures::issueNextNumber(other, procedures::NumberSeries::InspectionReport), QStringLiteral("00041"));
    }
    w->txtFirma(6)->setText(QStringLiteral("+420 123 456 789"));
    w->Command2_Click();
    EXPECT_EQ(stored(QStringLiteral("telefon")), QStringLiteral("+420 123 456 789"));
    // The save of telefon must not write back the 00041 the window had loaded; the issued number's
    // advance to 00042 stands.
    EXPECT_EQ(stored(QStringLiteral("cr_firma_post")), QStringLiteral("00042"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // A second save after a good one writes against the values just written.
    w->txtFirma(7)->setText(QStringLiteral("222"));
    w->Command2_Click();
    EXPECT_EQ(stored(QStringLiteral("fax")), QStringLiteral("222"));
}

TEST_P(CompanyWindow, AChangedCounterWhoseStoredValueMovedIsRefusedAndRefilled)
{
    // The window loads 00041; the next update moves the stored counter under it.
    execute(QStringLiteral("UPDATE firma SET cr_firma_post = '00041'"));
    frmFirma* w = openCompany();
    execute(QStringLiteral("UPDATE firma SET cr_firma_post = '00042'"));
    w->txtFirma(12)->setText(QStringLiteral("100"));
    w->txtFirma(6)->setText(QStringLiteral("555"));
    dialogs.answer(int(dialogs::vbOK));
    w->Command2_Click();
    // The counter box changed and its stored value moved since loading, so the save is refused
    // with kConflict alone.
    EXPECT_EQ(dialogs.messages(), QStringList{kConflict});
    EXPECT_EQ(stored(QStringLiteral("cr_firma_post")), QStringLiteral("00042"));
    // Nothing at all was saved: telefon is still empty.
    EXPECT_EQ(stored(QStringLiteral("telefon")), QString());
    EXPECT_EQ(w->txtFirma(12)->text(), QStringLiteral("00042"));
    EXPECT_EQ(w->txtFirma(6)->text(), QString());
    // The refill is the new starting point: the same change now goes through.
    w->txtFirma(12)->setText(QStringLiteral("100"));
    w->Command2_Click();
    // After the refill the window's starting point is 00042, so 100 is accepted and padded to
    // "00100".
    EXPECT_EQ(stored(QStringLiteral("cr_firma_post")), QStringLiteral("00100"));
}

TEST_P(CompanyWindow, SwitchingToAnotherChildWindowAndBackShowsTheStoredRecord)
{
    execute(QStringLiteral("UPDATE firma SET nazev = 'Revize s.r.o.'"));
    frmFirma* w = openCompany();
    EXPECT_EQ(w->txtFirma(0)->text(), QStringLiteral("Revize s.r.o."));
    w->txtFirma(0)->setText(QStringLiteral("neuloženo"));
    auto* other = new QWidget;
    // Another child becomes active without touching the company boxes.
    main->showChild(other, false);
    EXPECT_EQ(w->txtFirma(0)->text(), QStringLiteral("neuloženo"));
    // Reactivating through the menu reloads the stored row and drops the unsaved typing.
    main->mnuNastaveni_Click();
    EXPECT_EQ(w->txtFirma(0)->text(), QStringLiteral("Revize s.r.o."));
    // Activating the window that is already active keeps the typing.
    w->txtFirma(0)->setText(QStringLiteral("rozepsáno"));
    main->mdiArea()->setActiveSubWindow(main->mdiArea()->activeSubWindow());
    EXPECT_EQ(w->txtFirma(0)->text(), QStringLiteral("rozepsáno"));
}

TEST_P(CompanyWindow, AFailedSaveIsToldAndLeavesNothingPending)
{
    frmFirma* w = openCompany();
    // The row is deleted under the open window, so the save cannot find it.
    execute(QStringLiteral("DELETE FROM firma"));
    w->txtFirma(0)->setText(QStringLiteral("Nová"));
    dialogs.answer(int(dialogs::vbOK));
    w->Command2_Click();
    ASSERT_EQ(dialogs.messages().size(), 1);
    // Either message is accepted here, but exactly one must be shown.
    EXPECT_TRUE(dialogs.messages().first() == kConflict ||
                dialogs.messages().first().startsWith(QStringLiteral("Uložení se nezdařilo.")))
        << dialogs.messages().first().toStdString();
    // After the failure the Firma recordset must not stay in edit mode.
    EXPECT_EQ(DE1().recordset(QStringLiteral("Firma"))->editMode(), data::Recordset::EditNone);
}

// Inspectors.

// Every heading of the inspectors' grid shows whole, "Č.oprávnění TNS-zkoušky" too, cut at neither
// edge.
TEST_P(CompanyWindow, EveryHeadingOfTheInspectorsGridShowsWhole)
{
    frmFirma* w = openCompany();
    // The window is made wide enough for every column to get its width.
    w->resize(1300, 400);
    w->show();
    QHeaderView* header = w->grdRevizaci()->view()->horizontalHeader();
    for (int col = 0; col < header->count(); ++col) {
        // Hidden columns show no heading and are skipped.
        if (header->isSectionHidden(col))
            continue;
        const QString heading = header->model()->headerData(col, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(col), gridheadings::headingWidth(header, heading)) << heading.toStdString();
    }
    shoot(w, QStringLiteral("company_inspectors"));
}

TEST_P(CompanyWindow, InspectorBoxesAreCutWhenSaved)
{
    frmFirma* w = openCompany();
    // press(0, …) fills the boxes and presses button 0 of the dialog that the command opens.
    dialogs.answerExec(press(0, {{"prijmeni", "Novotný-Dvořák-Procházka"}, {"rc", "12345678901234567890"},
                                 {"jmeno", "Jan"}}));
    main->mnuRevizaci_novy_Click();
    // The 24-character surname is stored cut to its first 20 characters.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT prijmeni FROM revizaci")).toString(), QStringLiteral("Novotný-Dvořák-Proch"));
    // The 20 digits are stored cut to 14.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT rc FROM revizaci")).toString(), QStringLiteral("12345678901234"));
    // The grid shows the single new row with the cut surname.
    EXPECT_EQ(shown(w->grdRevizaci(), 1), QStringList{QStringLiteral("Novotný-Dvořák-Proch")});
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

TEST_P(CompanyWindow, DeletingTheLastOfFiveInspectorsSelectsTheFourth)
{
    for (int i = 1; i <= 5; ++i)
        addInspector(QStringLiteral("Technik %1").arg(i), QStringLiteral("Jan"));
    frmFirma* w = openCompany();
    w->grdRevizaci()->setRow(4);
    // One dialog driver and one Yes are queued, for the two steps the delete command goes through.
    dialogs.answerExec(press(0));
    dialogs.answer(int(dialogs::vbYes));
    main->mnuRevizaci_smazat_Click();
    EXPECT_EQ(count(QStringLiteral("revizaci")), 4);
    // Deleting the fifth and last row selects the one before it, row 3, which is "Technik 4".
    EXPECT_EQ(w->grdRevizaci()->recordset()->currentViewRow(), 3);
    EXPECT_EQ(w->grdRevizaci()->recordset()->field(QStringLiteral("prijmeni")).toString(), QStringLiteral("Technik 4"));
}

TEST_P(CompanyWindow, AnInspectorNamedByACentreOrAnInspectionIsNotDeleted)
{
    const qint32 named = addInspector(QStringLiteral("Centrový"), QStringLiteral("Jan"));
    const qint32 reported = addInspector(QStringLiteral("Revizní"), QStringLiteral("Petr"));
    const qint32 free = addInspector(QStringLiteral("Volný"), QStringLiteral("Karel"));
    // The first inspector is referred to by a centre, the second by an inspection's provedl
    // column, the third by nothing.
    addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Kotelna"), named);
    add(QStringLiteral("revize"), {{QStringLiteral("cislo"), QStringLiteral("R-1")}, {QStringLiteral("provedl"), reported}});
    frmFirma* w = openCompany();
    // Rows 0 and 1 are the two inspectors that are referred to; each try queues a dialog driver
    // and an OK for the refusal.
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        w->grdRevizaci()->setRow(row);
        dialogs.answerExec(press(0));
        dialogs.answer(int(dialogs::vbOK));
        main->mnuRevizaci_smazat_Click();
    }
    EXPECT_EQ(dialogs.messages(), (QStringList{kInspectorRefused, kInspectorRefused}));
    EXPECT_EQ(count(QStringLiteral("revizaci")), 3);
    // The free inspector would be deletable; this asks without deleting it.
    EXPECT_TRUE(masterdata::inspectorDeleteRefusal(free).isEmpty());
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

// Price items: one table over both lists.

struct PriceCase {
    // templateList picks the template list, whose items have no operator, or the current
    // operator's list.
    const char* name;
    bool templateList;
    // volume is typed into objem_min and storedVolume is what must be stored.
    const char* volume;
    double storedVolume;
    const char* percent;   // nullptr: crowns
    // The integer the typed percentage must be stored as.
    int storedPercent;
};

// A separate fixture for the price table: the engine and the case.
class PriceItemTest : public OperatorsWindowOn<MasterdataBase>,
                      public ::testing::WithParamInterface<std::tuple<schema::Engine, PriceCase>> {
protected:
    // The first element of the parameter picks the engine, the second the case.
    schema::Engine engine() const override { return std::get<0>(GetParam()); }
    const PriceCase& c() const { return std::get<1>(GetParam()); }
    QVariantList lastItem(const QString& columns)
    {
        QSqlQuery q(db());
        // The newest item comes first, ordered by id.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT %1 FROM cenik ORDER BY id DESC").arg(columns)));
        QVariantList values;
        // With no rows the list stays empty, and the size check in the test catches that.
        if (q.next())
            for (int i = 0; i < columns.count(QLatin1Char(',')) + 1; ++i)
                values << q.value(i);
        return values;
    }
    ScriptedDialogs dialogs;
};

TEST_P(PriceItemTest, BoxesAreReadByOneRuleOnBothLists)
{
    const qint32 op = addOperator(QStringLiteral("Teplárna"));
    const qint32 other = addOperator(QStringLiteral("Mlékárna"));
    frmFirma::open(*main);
    Module1().aktualni_provozovatel = op;
    Module1().editace_vzoroveho_ceniku = c().templateList;
    // The operator's list is loaded for op before the new item is added to it.
    if (!c().templateList)
        DE1().run(QStringLiteral("sqlCenik_podle_provozovatele"), {op});
    // The koruny box gets "1" only when a percentage is typed, and koruny is then expected to be
    // stored as 0; without a percentage the box gets "0" and 1 is stored.
    QMap<QString, QString> boxes{{"kod", "K1"},           {"ukon", "Tlaková zkouška"}, {"objem_min", c().volume},
                                 {"objem_max", "1000"},   {"cena", "12500"},
                                 {"koruny", c().percent ? "1" : "0"}};
    if (c().percent)
        boxes.insert(QStringLiteral("cena_procenta"), QString::fromUtf8(c().percent));
    dialogs.answerExec(press(0, boxes));
    main->mnuCenik_nova_Click();
    const QVariantList item = lastItem(QStringLiteral("objem_min, cena, koruny, cena_procenta, id_provozovatel"));
    ASSERT_EQ(item.size(), 5);
    EXPECT_DOUBLE_EQ(item[0].toDouble(), c().storedVolume);
    EXPECT_DOUBLE_EQ(item[1].toDouble(), 12500);
    EXPECT_EQ(item[2].toInt(), c().percent ? 0 : 1);
    if (c().percent) {
        EXPECT_EQ(item[3].toInt(), c().storedPercent);
    }
    // Template items keep a null operator; operator items carry op.
    EXPECT_EQ(item[4].isNull(), c().templateList);
    if (!c().templateList) {
        EXPECT_EQ(item[4].toInt(), op);
    }

    // Edit: the price shows as typed, an empty price box keeps the price, a cleared tick keeps
    // the percentage, and the item stays in its list whatever operator is current now.
    Module1().aktualni_provozovatel = other;
    const std::shared_ptr<data::Recordset> list =
        DE1().recordset(c().templateList ? QStringLiteral("sqlCenik_vzor") : QStringLiteral("sqlCenik_podle_provozovatele"));
    // The last row is the item just added, and it is the one the edit command opens.
    list->MoveLast();
    QString shownPrice;
    dialogs.answerExec([&](QDialog* d) {
        auto* dialog = qobject_cast<editdialog::EditDialog*>(d);
        shownPrice = dialog->boxText(QStringLiteral("cena"));
        // The price box is emptied and the koruny box set to "0"; the price and the percentage
        // must both survive.
        dialog->setBoxText(QStringLiteral("cena"), QString());
        dialog->setBoxText(QStringLiteral("koruny"), QStringLiteral("0"));
        dialog->Command1_Click(0);
        return 1;
    });
    main->mnuCenik_opravit_Click();
    EXPECT_EQ(shownPrice, QStringLiteral("12500"));
    const QVariantList edited = lastItem(QStringLiteral("cena, koruny, cena_procenta, id_provozovatel"));
    // The empty box leaves the stored price at 12500, and koruny reads 1.
    EXPECT_DOUBLE_EQ(edited[0].toDouble(), 12500);
    EXPECT_EQ(edited[1].toInt(), 1);
    // The percentage stored at creation is kept; in the crowns cases both sides read 0 through
    // toInt.
    EXPECT_EQ(edited[2].toInt(), item[3].toInt());
    EXPECT_EQ(edited[3].isNull(), c().templateList);
    if (!c().templateList) {
        EXPECT_EQ(edited[3].toInt(), op);
    }
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('|').toStdString();
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

// Halves in the percentage go to the even neighbour: 12.5 gives 12, 13.5 gives 14, -2.5 gives -2.
// The volume takes a comma or a point, "100 L" gives 100 and "abc" gives 0. Names must be unique
// because they become test names.
const PriceCase kPriceCases[] = {
    {"template_comma", true, "1,5", 1.5, "12.5", 12},     {"operator_comma", false, "1,5", 1.5, "13.5", 14},
    {"template_point", true, "1.5", 1.5, "13,5", 14},     {"operator_point", false, "1.5", 1.5, "12,5", 12},
    {"template_unit", true, "100 L", 100, nullptr, 0},    {"operator_unit", false, "100 L", 100, nullptr, 0},
    {"template_letters", true, "abc", 0, "-2.5", -2},     {"operator_letters", false, "abc", 0, "40", 40},
};

std::string priceCaseName(const ::testing::TestParamInfo<std::tuple<schema::Engine, PriceCase>>& info)
{
    // Builds the engine's own test name and appends "_" and the case name.
    return engineTestName(::testing::TestParamInfo<schema::Engine>(std::get<0>(info.param), info.index)) + "_" +
           std::get<1>(info.param).name;
}

// Every engine runs with each of the eight cases.
INSTANTIATE_TEST_SUITE_P(Lists, PriceItemTest, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kPriceCases)),
                         priceCaseName);

TEST_P(CompanyWindow, APercentageBeyondItsRangeIsRefused)
{
    frmFirma::open(*main);
    Module1().editace_vzoroveho_ceniku = true;
    // 40000 lies outside the range -32767 to 32767 named in the refusal.
    dialogs.answerExec(press(0, {{"kod", "K9"}, {"koruny", "1"}, {"cena_procenta", "40000"}}));
    dialogs.answer(int(dialogs::vbOK));
    main->mnuCenik_nova_Click();
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("V poli \"% ze základní sazby\" musí být celé číslo od -32767 do 32767.")});
    // The refused item is not stored.
    EXPECT_EQ(count(QStringLiteral("cenik")), 0);
}

TEST_P(CompanyWindow, PriceGridsShowCrownsAndPercent)
{
    addTemplateItem(QStringLiteral("K1"), 500);
    const qint32 percent = addTemplateItem(QStringLiteral("K2"), 800);
    // The second item becomes a percentage item, while the first keeps koruny 1.
    execute(QStringLiteral("UPDATE cenik SET koruny = 0, cena_procenta = 50 WHERE id = ?"), {percent});
    frmFirma* w = openCompany();
    // Column 6 shows "Kč" for a crown price and "%" for a percentage.
    EXPECT_EQ(shown(w->grdCenik(), 6), (QStringList{QStringLiteral("Kč"), QStringLiteral("%")}));
    const qint32 op = addOperator(QStringLiteral("Teplárna"));
    // After sqlCenik_novy runs for a new operator, the operators window on tab 2 must show the
    // same two marks.
    DE1().run(QStringLiteral("sqlCenik_novy"), {op});
    frmProvozovatele_new* operators = openWindow(2);
    EXPECT_EQ(shown(operators->grdCenik(), 6), (QStringList{QStringLiteral("Kč"), QStringLiteral("%")}));
}

TEST_P(CompanyWindow, PickingACodeFillsTheCodeAndTheAct)
{
    addTemplateItem(QStringLiteral("TZ"), 500);
    frmFirma::open(*main);
    Module1().editace_vzoroveho_ceniku = true;
    frmCenik_edit& dialog = frmCenik_edit::instance();
    dialog.followListFlag();
    ASSERT_EQ(dialog.txtKod()->count(), 1);
    // The first ten characters of an entry are the code field, and the act follows after one more
    // blank.
    EXPECT_EQ(dialog.txtKod()->itemText(0), QStringLiteral("TZ         Úkon TZ"));
    dialog.txtKod()->setText(QStringLiteral("TZ         Úkon TZ"));
    // Picking the entry leaves only the ten-character code in the box and moves the act into
    // txtUkon.
    EXPECT_EQ(dialog.txtKod()->Text(), QStringLiteral("TZ        "));
    EXPECT_EQ(dialog.txtUkon()->text(), QStringLiteral("Úkon TZ"));
    dialog.txtUkon()->setText(QStringLiteral("vlastní"));
    // A hand-typed code that is not in the list leaves the hand-typed act alone.
    dialog.txtKod()->setEditText(QStringLiteral("XY"));
    EXPECT_EQ(dialog.txtUkon()->text(), QStringLiteral("vlastní"));
    shoot(&dialog, QStringLiteral("frmCenik_edit"));
}

// Copy.

class PriceCopy : public CompanyWindow {
protected:
    void SetUp() override
    {
        CompanyWindow::SetUp();
        // Two template items with no operator, plus one item each for Alfa and Beta, so a copy
        // shows which list moved where.
        addTemplateItem(QStringLiteral("T1"), 100);
        addTemplateItem(QStringLiteral("T2"), 200);
        a = addOperator(QStringLiteral("Alfa"));
        b = addOperator(QStringLiteral("Beta"));
        add(QStringLiteral("cenik"), {{"id_provozovatel", a}, {"kod", QStringLiteral("A1")}, {"cena", 10}});
        add(QStringLiteral("cenik"), {{"id_provozovatel", b}, {"kod", QStringLiteral("B1")}, {"cena", 20}});
    }
    QString codes(const QString& where, const QVariantList& values = {})
    {
        QSqlQuery q(db());
        // The condition is spliced in and the values are bound; codes come out in id order, joined
        // by commas.
        q.prepare(QStringLiteral("SELECT kod FROM cenik WHERE %1 ORDER BY id").arg(where));
        for (const QVariant& v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec());
        QStringList list;
        while (q.next())
            list << q.value(0).toString();
        return list.join(QLatin1Char(','));
    }
    QString all() { return codes(QStringLiteral("1 = 1")); }
    // Drives the copy window: picks the target by name (empty: none) and presses the button.
    std::function<int(QDialog*)> copyTo(const QString& target, int* finished = nullptr)
    {
        return [target, finished](QDialog* d) {
            auto* w = qobject_cast<frmCenik_kopirovat*>(d);
            if (!w) {
                ADD_FAILURE() << "not the copy window";
                return 0;
            }
            // Counts finished signals, so a caller can tell whether the copy window closed.
            QSignalSpy done(w, &QDialog::finished);
            if (!target.isEmpty())
                w->cmbProvozovatel()->setText(target);
            w->cmdKopirovat_Click();
            if (finished)
                *finished = int(done.count());
            return 1;
        };
    }
    qint32 a = 0;
    qint32 b = 0;
};

TEST_P(PriceCopy, TheTemplateReplacesOnlyTheChosenOperatorsList)
{
    Module1().editace_vzoroveho_ceniku = true;
    dialogs.answerExec(copyTo(QStringLiteral("Alfa")));
    dialogs.answer(int(dialogs::vbYes));
    main->mnuCenik_kopirovat_Click();
    // The copy window is the first thing asked and the confirmation the second.
    ASSERT_EQ(dialogs.asked().size(), 2);
    EXPECT_EQ(dialogs.asked()[1].text, QStringLiteral("Opravdu zkopírovat ceník do provozovatele:\r\n\r\nAlfa\r\n\r\n"
                                                      "Původní ceník bude smazán !"));
    EXPECT_EQ(dialogs.asked()[1].style, 292);
    // Alfa's A1 is gone and Alfa now holds copies of T1 and T2.
    EXPECT_EQ(codes(QStringLiteral("id_provozovatel = ?"), {a}), QStringLiteral("T1,T2"));
    EXPECT_EQ(codes(QStringLiteral("id_provozovatel = ?"), {b}), QStringLiteral("B1"));
    // The template itself is unchanged.
    EXPECT_EQ(codes(QStringLiteral("id_provozovatel IS NULL")), QStringLiteral("T1,T2"));
    // The template-editing flag is cleared after the copy.
    EXPECT_FALSE(Module1().editace_vzoroveho_ceniku);
}

TEST_P(PriceCopy, AnOperatorsListOntoItselfNothingChosenOrNoSourceChangeNothing)
{
    frmProvozovatele_new* w = openWindow(2);
    // With Alfa selected, Alfa's own list is the source of the copy.
    selectOperator(w, 0);   // Alfa
    const QString before = all();
    Module1().editace_vzoroveho_ceniku = false;
    dialogs.answerExec(copyTo(QStringLiteral("Alfa")));
    dialogs.answer(int(dialogs::vbYes));
    main->mnuCenik_kopirovat_Click();
    // Copying a list onto its own operator changes no row.
    EXPECT_EQ(all(), before);

    int finished = -1;
    dialogs.answerExec(copyTo(QString(), &finished));
    dialogs.answer(int(dialogs::vbOK));
    main->mnuCenik_kopirovat_Click();
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Vyberte provozovatele, do kterého se má ceník zkopírovat."));
    // finished stays 0: the window stays open after the message.
    EXPECT_EQ(finished, 0);   // the window stays
    EXPECT_EQ(all(), before);

    // From Alfa onto Beta: Beta's list becomes Alfa's.
    dialogs.answerExec(copyTo(QStringLiteral("Beta")));
    dialogs.answer(int(dialogs::vbYes));
    main->mnuCenik_kopirovat_Click();
    EXPECT_EQ(codes(QStringLiteral("id_provozovatel = ?"), {b}), QStringLiteral("A1"));
    // Beta's B1 is replaced by a copy of A1, and Alfa keeps its own.
    EXPECT_EQ(codes(QStringLiteral("id_provozovatel = ?"), {a}), QStringLiteral("A1"));
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

TEST_P(PriceCopy, WithoutASelectedOperatorNothingIsCopied)
{
    // No operators window is open, so no operator is selected as the source.
    const QString before = all();
    Module1().editace_vzoroveho_ceniku = false;
    dialogs.answerExec(copyTo(QStringLiteral("Beta")));
    dialogs.answer(int(dialogs::vbOK));
    main->mnuCenik_kopirovat_Click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Není vybrán provozovatel, jehož ceník se má kopírovat.")});
    EXPECT_EQ(all(), before);
}

TEST_P(PriceCopy, AFailingCopyRollsBackAndSaysSo)
{
    // The body deletes the target's items and then inserts an item for operator -5, which names no
    // operator; the test expects the whole copy to come undone.
    procedures::registerProcedure(QStringLiteral("spCenik_kopirovat"), procedures::Access::Writes,
                                  [](procedures::Context& c, const QVariantList& args) -> std::optional<procedures::Result> {
                                      c.execute(QStringLiteral("DELETE FROM cenik WHERE id_provozovatel = ?"),
                                                {procedures::intArg(args, 0)});
                                      c.execute(QStringLiteral("INSERT INTO cenik (id_provozovatel, kod) VALUES (?, ?)"),
                                                {-5, QStringLiteral("X")});
                                      return std::nullopt;
                                  });
    const QString before = all();
    Module1().editace_vzoroveho_ceniku = true;
    dialogs.answerExec(copyTo(QStringLiteral("Alfa")));
    dialogs.answer(int(dialogs::vbYes));
    // Yes answers the confirmation and OK answers the failure message.
    dialogs.answer(int(dialogs::vbOK));
    main->mnuCenik_kopirovat_Click();
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Kopírování ceníku se nezdařilo, ceník zůstal beze změny."));
    EXPECT_EQ(all(), before);
}

TEST_P(PriceCopy, TheProcedureRefusesATargetThatIsNoOperator)
{
    procedures::Context c(DE1().connection());
    // With an id that names no operator, in either argument position, the call throws.
    EXPECT_ANY_THROW(procedures::call(DE1().connection(), QStringLiteral("spCenik_kopirovat"), {b + 100, 0}));
    EXPECT_ANY_THROW(procedures::call(DE1().connection(), QStringLiteral("spCenik_kopirovat"), {a, b + 100}));
    // Alfa's list is left as it was.
    EXPECT_EQ(codes(QStringLiteral("id_provozovatel = ?"), {a}), QStringLiteral("A1"));
}

// Frequent texts.

TEST_P(CompanyWindow, ATypedLastLineIsStoredWithAKeyAndAClearedTick)
{
    // A new database holds sample texts; both tables are emptied so each grid shows only its
    // new-row line.
    EXPECT_GT(count(QStringLiteral("doporuceni")), 0);   // a new database has sample texts
    execute(QStringLiteral("DELETE FROM doporuceni"));
    execute(QStringLiteral("DELETE FROM vyjadreni"));
    frmFirma* w = openCompany();
    for (data::DataGrid* grid : {w->grdDoporuceni(), w->grdVyjadreni()}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        QAbstractItemModel* model = grid->view()->model();
        ASSERT_EQ(model->rowCount(), 1);
        // Writing into the new-row line stores a row.
        ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("Provoz bez závad")));
        const QString table = grid == w->grdDoporuceni() ? QStringLiteral("doporuceni") : QStringLiteral("vyjadreni");
        // The row gets the typed text, pridat 0 and an id.
        EXPECT_EQ(count(table, QStringLiteral("text = ? AND pridat = 0 AND id IS NOT NULL"), {QStringLiteral("Provoz bez závad")}), 1);
        // Column 0 shows the new id, and a fresh new-row line follows, which makes two rows.
        EXPECT_GT(model->index(0, 0).data().toInt(), 0);
        EXPECT_EQ(model->rowCount(), 2);
    }
}

// The frequent-text grids as the user works them: clicks and keys on the real grids.
class FrequentTexts : public CompanyWindow {
protected:
    // One frequent-text list: its table, the frmFirma getter of its grid, and the column of its
    // text.
    struct List {
        const char* table;
        data::DataGrid* (frmFirma::*grid)() const;
        int textColumn;
    };
    // The findings grid has a group column before its text, so its text is in column 2.
    static constexpr List kLists[] = {{"zavady", &frmFirma::grdZavady, 2},
                                      {"doporuceni", &frmFirma::grdDoporuceni, 1},
                                      {"vyjadreni", &frmFirma::grdVyjadreni, 1}};

    // Two texts in each list; the window open on its texts tab, active.
    frmFirma* openTexts()
    {
        for (const List& list : kLists) {
            const QString table = QString::fromLatin1(list.table);
            execute(QStringLiteral("DELETE FROM ") + table);
            for (const char* text : {"Alfa", "Beta"}) {
                QVariantMap row{{QStringLiteral("text"), QString::fromLatin1(text)}};
                if (table == QLatin1String("zavady"))
                    row.insert(QStringLiteral("id_skupiny"), 1);
                add(table, row);
            }
        }
        frmFirma* w = openCompany();
        // Tab 3 holds the three text grids; the window is activated for key clicks.
        w->tabFirma()->setSelectedItem(3);
        main->activateWindow();
        QApplication::setActiveWindow(main.get());
        return w;
    }

    QStringList texts(const char* table)
    {
        QStringList all;
        QSqlQuery q(db());
        q.exec(QStringLiteral("SELECT text FROM %1 ORDER BY id").arg(QString::fromLatin1(table)));
        while (q.next())
            all << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
        return all;
    }

    static void clickCell(data::DataGrid* grid, int row, int column)
    {
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, gridpoints::cell(grid, row, column));
    }

    // Clicks the empty last line and types: the first key opens the cell's box.
    static QLineEdit* typeOnNewLine(data::DataGrid* grid, int column, const QString& text)
    {
        const int last = grid->model()->rowCount() - 1;
        EXPECT_TRUE(grid->model()->isNewRowLine(last));
        clickCell(grid, last, column);
        // The first key goes to the view and opens the cell's editor; the rest are typed into that
        // editor.
        QTest::keyClicks(grid->view(), text.left(1));
        auto* box = grid->view()->viewport()->findChild<QLineEdit*>();
        EXPECT_NE(box, nullptr) << "typing opens the cell's box";
        if (box)
            QTest::keyClicks(box, text.mid(1));
        return box;
    }

    static void settle()
    {
        // Several rounds, because handling one event can post another, such as a deferred store or
        // re-read.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
};

// A new line is stored in a row of its own, never over the first one nor as an empty row, and on
// the findings grid without an English failure that loses the text. Enter and Tab store the line
// while its box still holds the focus, so the re-read rows take the view's focus move; a click
// stores it as the box loses the focus, and the box's own late close must not reach the view.
TEST_P(FrequentTexts, ANewLineIsStoredInItsOwnRowByEnterTabOrAClickElsewhere)
{
    enum class Leave { Enter, Tab, Click };
    // Collects warnings for the whole test; it must stay empty.
    EditorWarnings warnings;
    // Each way of leaving the box is tried on each list, with a fresh window every time.
    for (const auto& [leave, name] : {std::pair{Leave::Enter, "Enter"}, {Leave::Tab, "Tab"}, {Leave::Click, "click"}}) {
        for (const List& list : kLists) {
            SCOPED_TRACE(std::string(list.table) + " " + name);
            frmFirma* w = openTexts();
            data::DataGrid* grid = (w->*list.grid)();
            QLineEdit* box = typeOnNewLine(grid, list.textColumn, QStringLiteral("Novy text"));
            ASSERT_NE(box, nullptr);
            if (leave == Leave::Click)
                clickCell(grid, 0, list.textColumn);
            else
                QTest::keyClick(box, leave == Leave::Enter ? Qt::Key_Return : Qt::Key_Tab);
            settle();
            EXPECT_EQ(texts(list.table), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Novy text")}));
            // The grid shows the three stored texts and then a new empty line.
            EXPECT_EQ(shown(grid, list.textColumn),
                      (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Novy text"), QString()}));
            EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('|')).toStdString();
            // Opened again, the window shows the stored line.
            main->mdiArea()->closeAllSubWindows();
            // Deletes the closed windows now, so the next open builds a new one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            w = openCompany();
            QStringList reopened = shown((w->*list.grid)(), list.textColumn);
            reopened.sort();   // findings are listed by group, and the new one has none
            EXPECT_EQ(reopened, (QStringList{QString(), QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Novy text")}));
            main->mdiArea()->closeAllSubWindows();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
    EXPECT_TRUE(warnings.all().isEmpty()) << warnings.all().toStdString();
}

// An emptied new line stores no empty row, and the rows stay deletable.
TEST_P(FrequentTexts, AnEmptyNewLineIsNotStoredAndARowCanBeDeleted)
{
    EditorWarnings warnings;
    frmFirma* w = openTexts();
    for (const List& list : kLists) {
        SCOPED_TRACE(list.table);
        data::DataGrid* grid = (w->*list.grid)();
        QLineEdit* box = typeOnNewLine(grid, list.textColumn, QStringLiteral("x"));
        ASSERT_NE(box, nullptr);
        // Backspace empties the box before Return, so the line holds nothing when it is stored.
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Return);
        settle();
        EXPECT_EQ(texts(list.table), (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta")}));
        clickCell(grid, 0, list.textColumn);
        // Delete on a selected row removes it from the table.
        QTest::keyClick(grid->view(), Qt::Key_Delete);
        settle();
        EXPECT_EQ(texts(list.table), QStringList{QStringLiteral("Beta")});
        EXPECT_EQ(shown(grid, list.textColumn), (QStringList{QStringLiteral("Beta"), QString()}));
    }
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
    EXPECT_TRUE(warnings.all().isEmpty()) << warnings.all().toStdString();
}

// A text typed after another workstation changed or deleted its row was told in English, and the
// cell kept the old text instead of the stored one. The Delete key removed a row that another
// workstation had just changed, its text with it, without a word.
TEST_P(FrequentTexts, ALineChangedOrDeletedMeanwhileIsToldAndShownAsStored)
{
    const QString typed = QStringLiteral("Moje zneni");
    EditorWarnings warnings;
    // Counts the messages expected so far; each of the twelve rounds must add exactly one.
    int told = 0;
    for (const List& list : kLists)
        for (const bool deleted : {false, true})
            for (const bool deleteKey : {false, true}) {
                SCOPED_TRACE(std::string(list.table) + (deleted ? " deleted" : " changed") +
                             (deleteKey ? ", Delete key" : ", typed"));
                frmFirma* w = openTexts();
                main->resize(1200, 800);   // room for the three lists
                data::DataGrid* grid = (w->*list.grid)();
                const QString table = QString::fromLatin1(list.table);
                // The id of Alfa's row, which the other workstation then changes or deletes.
                const qint32 alfa = valueOf(QStringLiteral("SELECT id FROM %1 WHERE text = 'Alfa'").arg(table)).toInt();
                // The other workstation gets there first, through its own connection.
                if (deleted)
                    execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table), {alfa});
                else
                    execute(QStringLiteral("UPDATE %1 SET text = 'Jejich text' WHERE id = ?").arg(table), {alfa});
                // Selects Alfa's row; its text is the one the grid loaded before the change.
                clickCell(grid, 0, list.textColumn);
                // One OK is queued for the single expected message.
                dialogs.answer(int(dialogs::vbOK));
                if (deleteKey) {
                    QTest::keyClick(grid->view(), Qt::Key_Delete);
                } else {
                    QTest::keyClicks(grid->view(), typed.left(1));
                    auto* box = grid->view()->viewport()->findChild<QLineEdit*>();
                    ASSERT_NE(box, nullptr) << "typing opens the cell's box";
                    QTest::keyClicks(box, typed.mid(1));
                    QTest::keyClick(box, Qt::Key_Return);
                }
                settle();

                ASSERT_EQ(dialogs.messages().size(), ++told);
                EXPECT_EQ(dialogs.messages().last(), deleted ? QStringLiteral("Záznam mezitím smazal jiný uživatel.")
                                                             : QStringLiteral("Záznam mezitím změnil jiný uživatel. "
                                                                              "Zobrazuji uložené hodnoty."));
                // The message box carries the window's title.
                EXPECT_EQ(dialogs.asked().last().title, w->windowTitle());
                const QStringList stored = deleted ? QStringList{QStringLiteral("Beta")}
                                                   : QStringList{QStringLiteral("Jejich text"), QStringLiteral("Beta")};
                EXPECT_EQ(texts(list.table), stored);
                // The grid shows the stored rows followed by the empty new-row line.
                EXPECT_EQ(shown(grid, list.textColumn), stored + QStringList{QString()});
                // No cell editor is left open holding the typed text.
                EXPECT_EQ(gridpoints::openCellBoxes(grid), 0) << "no box holds the typed text";
                if (!deleteKey)
                    shoot(main.get(), QStringLiteral("frmFirma_refused_%1_%2")
                                          .arg(table, deleted ? QStringLiteral("deleted") : QStringLiteral("changed")));
                if (deleteKey && !deleted) {
                    // Told and shown, the row is deleted knowingly with the next Delete.
                    QTest::keyClick(grid->view(), Qt::Key_Delete);
                    settle();
                    // The second Delete shows no new message.
                    EXPECT_EQ(dialogs.messages().size(), told);
                    EXPECT_EQ(texts(list.table), QStringList{QStringLiteral("Beta")});
                }
                main->mdiArea()->closeAllSubWindows();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
    EXPECT_TRUE(warnings.all().isEmpty()) << warnings.all().toStdString();
}

// A line that another workstation deleted stayed in the list when the Delete key could not remove it.
TEST_P(FrequentTexts, DeletingALineDeletedMeanwhileIsToldAndTheLineGoes)
{
    frmFirma* w = openTexts();
    for (const List& list : kLists) {
        SCOPED_TRACE(list.table);
        data::DataGrid* grid = (w->*list.grid)();
        const QString table = QString::fromLatin1(list.table);
        // Beta is deleted meanwhile, and the grid still shows it in row 1.
        execute(QStringLiteral("DELETE FROM %1 WHERE text = 'Beta'").arg(table));
        clickCell(grid, 1, list.textColumn);
        dialogs.answer(int(dialogs::vbOK));
        QTest::keyClick(grid->view(), Qt::Key_Delete);
        settle();
        EXPECT_EQ(dialogs.messages().last(), QStringLiteral("Záznam mezitím smazal jiný uživatel."));
        // Beta's line leaves the grid, and the current record moves to Alfa.
        EXPECT_EQ(shown(grid, list.textColumn), (QStringList{QStringLiteral("Alfa"), QString()}));
        EXPECT_EQ(grid->recordset()->field(QStringLiteral("text")).toString(), QStringLiteral("Alfa"));
        EXPECT_EQ(texts(list.table), QStringList{QStringLiteral("Alfa")});
    }
    // One message for each of the three lists.
    EXPECT_EQ(dialogs.messages().size(), 3);
}

TEST_P(CompanyWindow, OfTwoEqualFindingsOnlyTheEditedOneChangesAndAGroupMustBeWhole)
{
    execute(QStringLiteral("DELETE FROM zavady"));
    add(QStringLiteral("zavady"), {{"id_skupiny", 1}, {"text", QStringLiteral("Koroze")}});
    add(QStringLiteral("zavady"), {{"id_skupiny", 1}, {"text", QStringLiteral("Koroze")}});
    frmFirma* w = openCompany();
    QAbstractItemModel* model = w->grdZavady()->view()->model();
    ASSERT_EQ(model->rowCount(), 3);
    // Column 0 holds the id and cannot be edited.
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    // Rows 0 and 1 hold the same text; editing row 1 must change only that row, not every row with
    // the text "Koroze".
    ASSERT_TRUE(model->setData(model->index(1, 2), QStringLiteral("Koroze dna")));
    EXPECT_EQ(count(QStringLiteral("zavady"), QStringLiteral("text = 'Koroze'")), 1);
    EXPECT_EQ(count(QStringLiteral("zavady"), QStringLiteral("text = 'Koroze dna'")), 1);
    dialogs.answer(int(dialogs::vbOK));
    // A group that is not an integer is refused with a message, and the cell keeps its value.
    EXPECT_FALSE(model->setData(model->index(0, 1), QStringLiteral("abc")));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Skupina musí být celé číslo.")});
    // Both findings are still in group 1.
    EXPECT_EQ(count(QStringLiteral("zavady"), QStringLiteral("id_skupiny = 1")), 2);
}

TEST_P(CompanyWindow, Screens)
{
    // Only takes pictures, so the test is skipped without a folder to save them in.
    if (qEnvironmentVariableIsEmpty("REVIZE_SCREENSHOT_DIR"))
        GTEST_SKIP() << "REVIZE_SCREENSHOT_DIR not set";
    execute(QStringLiteral("UPDATE firma SET nazev = 'Revize Tlak s.r.o.', adresa = 'Nádražní 12', mesto = 'Olomouc', "
                           "psc = '77900', ico = '12345678', dic = 'CZ12345678', telefon = '585 123 456', "
                           "cr_firma_pre = 'RT-2026/', cr_firma_post = '00042'"));
    for (int i = 1; i <= 6; ++i)
        add(QStringLiteral("revizaci"), {{"prijmeni", QStringLiteral("Dvořák %1").arg(i)}, {"jmeno", QStringLiteral("Petr")},
                                         {"titul", QStringLiteral("Ing.")}, {"cis_opr_tns", QStringLiteral("TNS-%1/2019").arg(i)}});
    for (int i = 1; i <= 8; ++i) {
        const qint32 id = addTemplateItem(QStringLiteral("TZ%1").arg(i), 500 * i);
        // Every third item (i = 3, 6) is a percentage item at 50; the volumes run 0–100, 100–200
        // and so on.
        execute(QStringLiteral("UPDATE cenik SET objem_min = ?, objem_max = ?, koruny = ?, cena_procenta = ? WHERE id = ?"),
                {100 * (i - 1), 100 * i, i % 3 == 0 ? 0 : 1, i % 3 == 0 ? 50 : 0, id});
    }
    frmFirma* w = openCompany();
    main->resize(1200, 800);
    for (int tab = 1; tab <= 4; ++tab) {
        w->tabFirma()->setSelectedItem(tab);
        shoot(main.get(), QStringLiteral("frmFirma_%1").arg(tab));
    }
    w->grdCenik()->setRow(2);
    Module1().editace_vzoroveho_ceniku = true;
    // Each driver only takes the picture and returns 0 without pressing a button.
    dialogs.answerExec([](QDialog* d) {
        shoot(d, QStringLiteral("frmCenik_edit_filled"));
        return 0;
    });
    main->mnuCenik_opravit_Click();
    dialogs.answerExec([](QDialog* d) {
        shoot(d, QStringLiteral("frmRevizaci"));
        return 0;
    });
    main->mnuRevizaci_opravit_Click();
    dialogs.answerExec([](QDialog* d) {
        // The static_cast relies on this dialog being the copy window.
        static_cast<frmCenik_kopirovat*>(d)->cmbProvozovatel()->setEditText(QStringLiteral("Teplárna"));
        shoot(d, QStringLiteral("frmCenik_kopirovat"));
        return 0;
    });
    Module1().editace_vzoroveho_ceniku = true;
    main->mnuCenik_kopirovat_Click();
}

// Every fixture except PriceItemTest runs once per engine; PriceItemTest has its own instantiation
// above.
INSTANTIATE_TEST_SUITE_P(Engines, CompanyWindow, bothEngines(), engineTestName);
INSTANTIATE_TEST_SUITE_P(Engines, NumberSeriesBoxes, bothEngines(), engineTestName);
INSTANTIATE_TEST_SUITE_P(Engines, PriceCopy, bothEngines(), engineTestName);
INSTANTIATE_TEST_SUITE_P(Engines, FrequentTexts, bothEngines(), engineTestName);

}  // namespace

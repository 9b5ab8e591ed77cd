/*
 * Drives the master-data record dialogs (operator, centre, contact, staff member, price item)
 * through the main window's menu handlers and checks the database rows, the grids and the messages
 * shown. ScriptedDialogs is loaded beforehand with one callback per dialog exec and one answer per
 * message box, and each menu call consumes them in order, so the queued answers must match the
 * prompts the handler raises. One set of tests runs on both engines and checks adds, edits and
 * deletes. A second set makes the database refuse each kind of write and checks that the dialog
 * stays open and a later write still stores. A third set checks Tab order, the Enter key and where
 * typing goes when a dialog is shown again.
 */
#include "WindowFixture.h"

#include "database/engine/SqlFailure.h"
#include "masterdata/frmKontakty_Stredisko_edit.h"
#include "masterdata/frmObsluhy.h"
#include "masterdata/frmProvozovatel_edit.h"
#include "masterdata/frmPruvodce_provozovatel.h"
#include "masterdata/frmStredisko_edit.h"
#include "core/forms/frmZaloha.h"
#include "database/schema/WriteGuard.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// Seeds two inspectors, two price template items and two operators; the first operator has two
// centres and the second has one. The ids are kept so tests can query rows directly.
class EditDialogs : public OperatorsWindowTest {
protected:
    void seed()
    {
        firstInspector = addInspector(QStringLiteral("Kovář"), QStringLiteral("Jan"));
        addInspector(QStringLiteral("Sedlák"), QStringLiteral("Ivo"));
        addTemplateItem(QStringLiteral("A1"), 500);
        addTemplateItem(QStringLiteral("A2"), 750);
        op1 = addOperator(QStringLiteral("Teplárna"));
        op2 = addOperator(QStringLiteral("Mlékárna"));
        // Only the first centre gets an inspector; the new-centre test relies on firstInspector
        // being the first one added.
        centreA = addCentre(op1, QStringLiteral("Sever"), firstInspector);
        centreB = addCentre(op1, QStringLiteral("Jih"));
        centreOther = addCentre(op2, QStringLiteral("Hlavní závod"));
    }
    qint32 firstInspector = 0, op1 = 0, op2 = 0, centreA = 0, centreB = 0, centreOther = 0;
    ScriptedDialogs dialogs;
};

// Button 0 saves and button 1 leaves, which is how the dialog callbacks use Command1_Click
// throughout.
TEST_P(EditDialogs, NewOperatorIsTheSelectedLastRowWithTheTemplatePrices)
{
    seed();
    frmProvozovatele_new* w = openWindow();
    dialogs.answerExec(press(0, {{QStringLiteral("nazev"), QStringLiteral("Nový s.r.o.")}}));
    main->mnuProvozovatel_novy_Click();

    // The seed has two operators, so a third row shows the add went through.
    ASSERT_EQ(count(QStringLiteral("provozovatel")), 3);
    const qint32 id = valueOf(QStringLiteral("SELECT MAX(id) FROM provozovatel")).toInt();
    // An empty box writes "", never Null.
    EXPECT_EQ(count(QStringLiteral("provozovatel"), QStringLiteral("id = ? AND mesto = '' AND poznamka = ''"), {id}), 1);
    const auto operators = w->grdProvozovatele()->recordset();
    // The new operator must be the selected grid row and the last one, and Module1's current
    // operator must follow it.
    EXPECT_EQ(w->grdProvozovatele()->Row(), operators->RecordCount() - 1);
    EXPECT_EQ(operators->field(QStringLiteral("nazev")).toString(), QStringLiteral("Nový s.r.o."));
    EXPECT_EQ(Module1().aktualni_provozovatel, id);
    const auto prices = w->grdCenik()->recordset();
    // Both template items are copied into the new operator's price list, in the order they were
    // seeded.
    ASSERT_EQ(prices->RecordCount(), 2);
    EXPECT_EQ(prices->valueAt(0, prices->columnIndex(QStringLiteral("kod"))).toString(), QStringLiteral("A1"));
    EXPECT_EQ(dialogs.asked().value(0).title, QStringLiteral("Nový provozovatel"));
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

TEST_P(EditDialogs, StornoAddsNothingAndDeleteAnsweredNoKeepsTheRow)
{
    seed();
    openWindow();
    dialogs.answerExec(press(1, {{QStringLiteral("nazev"), QStringLiteral("Nic")}}));
    main->mnuProvozovatel_novy_Click();
    EXPECT_EQ(count(QStringLiteral("provozovatel")), 2);
    // Template price rows have no operator, so any priced row with an operator would mean the
    // cancelled add copied the template.
    EXPECT_EQ(count(QStringLiteral("cenik"), QStringLiteral("id_provozovatel IS NOT NULL")), 0);

    dialogs.answerExec(press(0));
    // The delete confirmation is answered No. It is the only message, so nothing else is asked or
    // reported.
    dialogs.answer(int(dialogs::vbNo));
    main->mnuProvozovatel_smazat_Click();
    EXPECT_EQ(count(QStringLiteral("provozovatel")), 2);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().first(), QStringLiteral("Opravdu smazat?"));
    EXPECT_EQ(dialogs.asked().last().style, 276);
    EXPECT_EQ(dialogs.asked().last().title, QStringLiteral(" Varování"));
}

// A refused delete keeps the dialog open and tells the user, not only the log.
TEST_P(EditDialogs, OperatorWithCentresIsNotDeletedTheUserIsToldAndTheFailureIsLogged)
{
    // The operator has centres, so the database refuses the delete through its dependent rows.
    seed();
    openWindow();
    bool stayedOpen = false;
    dialogs.answerExec([&](QDialog* d) {
        // The dialog is made visible first, so that the save handler hiding it (or not) can be
        // observed.
        d->setVisible(true);
        static_cast<editdialog::EditDialog*>(d)->Command1_Click(0);
        stayedOpen = d->isVisible();
        d->hide();
        return 0;
    });
    // The answers are queued in prompt order: Yes for the confirmation, then OK for the refusal
    // notice. That is why the refusal is message 1.
    dialogs.answer(int(dialogs::vbYes));
    dialogs.answer(int(dialogs::vbOK));
    main->mnuProvozovatel_smazat_Click();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(count(QStringLiteral("provozovatel")), 2);
    EXPECT_EQ(dialogs.messages().value(1), QStringLiteral("Záznam nelze smazat, jsou na něj navázány další záznamy."));
    EXPECT_EQ(dialogs.asked().last().style, int(dialogs::vbExclamation));
    // The failure is also logged under the handler's name.
    EXPECT_TRUE(errorLog().contains(QStringLiteral("frmProvozovatel_edit.Command1_Click(Index As Integer)")));
}

TEST_P(EditDialogs, EditedOperatorIsCutAndNullColumnsShowEmpty)
{
    seed();
    // Both columns are set to Null, so the dialog has to show Null as empty and save it as an
    // empty string.
    execute(QStringLiteral("UPDATE provozovatel SET adresa = NULL, mesto = NULL WHERE id = ?"), {op1});
    openWindow();
    // The value starts non-empty, so an unread box would fail the check below.
    QString shownAddress = QStringLiteral("x");
    dialogs.answerExec([&](QDialog* d) {
        auto* dialog = static_cast<editdialog::EditDialog*>(d);
        shownAddress = dialog->boxText(QStringLiteral("adresa"));
        // 60 characters are typed and 50 are expected to be stored, so the name is cut to the
        // column's length.
        dialog->setBoxText(QStringLiteral("nazev"), QString(60, QLatin1Char('N')));
        dialog->Command1_Click(0);
        return 1;
    });
    main->mnuProvozovatel_opravit_Click();
    EXPECT_EQ(shownAddress, QString());
    EXPECT_EQ(valueOf(QStringLiteral("SELECT nazev FROM provozovatel WHERE id = ?"), {op1}).toString(),
              QString(50, QLatin1Char('N')));
    EXPECT_EQ(count(QStringLiteral("provozovatel"), QStringLiteral("id = ? AND adresa = ''"), {op1}), 1);
}

// A name pasted with a NUL was saved without a word, and every later backup could not be restored
// (on the server the save was refused in the driver's English).
TEST_P(EditDialogs, ANameWithANulIsRefusedInCzechAndNothingIsWritten)
{
    seed();
    openWindow();
    // A NUL in the middle of the text, as a paste could bring.
    const QString pasted = QStringLiteral("Kotelna") + QChar(0) + QStringLiteral(" 2");
    QList<bool> stayedOpen;
    // The same callback is used for the add and the edit. It saves, records whether the dialog
    // stayed open, then leaves with button 1. Each run queues one OK for the refusal notice.
    const auto typePasted = [&](QDialog* d) {
        auto* dialog = static_cast<editdialog::EditDialog*>(d);
        dialog->setVisible(true);
        dialog->setBoxText(QStringLiteral("nazev"), pasted);
        dialog->Command1_Click(0);
        stayedOpen << dialog->isVisible();
        dialog->Command1_Click(1);
        return 0;
    };
    dialogs.answerExec(typePasted);
    dialogs.answer(int(dialogs::vbOK));
    main->mnuProvozovatel_novy_Click();
    dialogs.answerExec(typePasted);
    dialogs.answer(int(dialogs::vbOK));
    main->mnuProvozovatel_opravit_Click();

    EXPECT_EQ(stayedOpen, QList<bool>({true, true}));
    const QString told = QStringLiteral("Uložení se nezdařilo.\nText obsahuje znak NUL, který program neukládá.");
    EXPECT_EQ(dialogs.messages(), QStringList({told, told}));
    // No row was added, and both seeded names are untouched, so the edit wrote nothing either.
    EXPECT_EQ(count(QStringLiteral("provozovatel")), 2);
    EXPECT_EQ(count(QStringLiteral("provozovatel"), QStringLiteral("nazev IN ('Teplárna', 'Mlékárna')")), 2);
}

TEST_P(EditDialogs, NewCentreGetsTheFirstInspectorAndTheSelectedOperator)
{
    seed();
    frmProvozovatele_new* w = openWindow();
    // Row 1 of the operators grid is the second seeded operator.
    selectOperator(w, 1);   // Mlékárna
    // Another window chose a centre of another operator meanwhile.
    Module1().aktualni_provozovatel = op1;
    w->grid_MouseUp(w->grdProvozovatele_strediska(), Qt::RightButton, QPoint());
    main->menu(QStringLiteral("mnuStredisko_editace"))->hide();
    dialogs.answerExec(press(0, {{QStringLiteral("nazev"), QStringLiteral("Nové")}}));
    main->mnuStredisko_nove_Click();
    const qint32 id = valueOf(QStringLiteral("SELECT MAX(id) FROM strediska")).toInt();
    // The centre belongs to the operator selected in this window's grid, not to Module1's current
    // operator.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT id_provozovatele FROM strediska WHERE id = ?"), {id}).toInt(), op2);
    // The new centre gets the first inspector, and surname stays Null because nothing was typed
    // into it.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT id_revizaka FROM strediska WHERE id = ?"), {id}).toInt(), firstInspector);
    EXPECT_TRUE(valueOf(QStringLiteral("SELECT prijmeni FROM strediska WHERE id = ?"), {id}).isNull());
    // The second operator had one centre; the grid now shows it and the new one.
    EXPECT_EQ(w->grdProvozovatele_strediska()->recordset()->RecordCount(), 2);
}

TEST_P(EditDialogs, SavedCentreStaysWithItsOperator)
{
    seed();
    frmProvozovatele_new* w = openWindow();
    // Row 1 of the centres grid is the first operator's second centre.
    selectCentre(w, 1);   // Jih of Teplárna
    Module1().aktualni_provozovatel = op2;   // another window moved the current operator
    dialogs.answerExec(press(0, {{QStringLiteral("mesto"), QStringLiteral("Znojmo")}}));
    main->mnuStredisko_opravit_Click();
    // The save keeps the centre under its own operator and changes only the typed city; the stored
    // surname stays as it was.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT id_provozovatele FROM strediska WHERE id = ?"), {centreB}).toInt(), op1);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT mesto FROM strediska WHERE id = ?"), {centreB}).toString(),
              QStringLiteral("Znojmo"));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT prijmeni FROM strediska WHERE id = ?"), {centreB}).toString(),
              QStringLiteral("Nováková"));
}

TEST_P(EditDialogs, ContactGridKeepsItsRowAndClampsAfterDeletes)
{
    seed();
    // Three contacts on the first centre. Row 1 is the second one added, so the edit below must
    // land on that contact.
    addContact(centreA, QStringLiteral("Eva"));
    addContact(centreA, QStringLiteral("Ota"));
    addContact(centreA, QStringLiteral("Ivan"));
    frmProvozovatele_new* w = openWindow();
    data::DataGrid* grid = w->grdBez_vys_manometr();
    ASSERT_EQ(grid->recordset()->RecordCount(), 3);
    grid->setRow(1);
    dialogs.answerExec(press(0, {{QStringLiteral("funkce"), QStringLiteral("vedoucí")}}));
    main->mnuStredisko_kontakty_opravit_Click();
    // The grid stays on the row that was edited rather than jumping after the refresh.
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(count(QStringLiteral("strediska_kontakty"), QStringLiteral("funkce = 'vedoucí' AND jmeno = 'Ota'")), 1);

    // A delete of the last row moves the grid to the row before, not onto a row that is gone.
    grid->setRow(2);
    dialogs.answerExec(press(0));
    dialogs.answer(int(dialogs::vbYes));
    main->mnuStredisko_kontakty_smazat_Click();
    EXPECT_EQ(grid->recordset()->RecordCount(), 2);
    EXPECT_EQ(grid->Row(), 1);
    // The two remaining contacts are deleted with a confirmation each, down to an empty grid,
    // without errors.
    for (int left = 2; left > 0; --left) {
        dialogs.answerExec(press(0));
        dialogs.answer(int(dialogs::vbYes));
        main->mnuStredisko_kontakty_smazat_Click();
    }
    EXPECT_EQ(grid->recordset()->RecordCount(), 0);
    EXPECT_EQ(count(QStringLiteral("strediska_kontakty")), 0);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();

    // An add from an empty grid still gives the contact to the first centre.
    dialogs.answerExec(press(0, {{QStringLiteral("Jmeno"), QStringLiteral("Nová")}}));
    main->mnuStredisko_kontakty_novy_Click();
    EXPECT_EQ(count(QStringLiteral("strediska_kontakty"), QStringLiteral("id_strediska = ?"), {centreA}), 1);
}

TEST_P(EditDialogs, EditedStaffMemberKeepsItsCentre)
{
    seed();
    const qint32 member = addStaff(centreA, QStringLiteral("Dvořák"), QDate(2004, 3, 5));
    // Tab 3 of the operators window holds the staff grid.
    openWindow(3);
    Module1().aktualni_stredisko = centreOther;   // another window chose another centre
    dialogs.answerExec(press(0, {{QStringLiteral("jmeno"), QStringLiteral("Pavel")}}));
    main->mnuObsluha_opravit_Click();
    // The staff member stays on its centre even though Module1's current centre was moved; the
    // stored training date is kept.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT id_strediska FROM obsluhy WHERE id = ?"), {member}).toInt(), centreA);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT jmeno FROM obsluhy WHERE id = ?"), {member}).toString(), QStringLiteral("Pavel"));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT posl_skoleni FROM obsluhy WHERE id = ?"), {member}).toDate(), QDate(2004, 3, 5));
}

// A typed text that is no date is refused naming its box; the stored date is not erased without a
// word.
TEST_P(EditDialogs, StaffDateThatIsNoDateIsRefusedNamingTheBox)
{
    seed();
    const qint32 member = addStaff(centreA, QStringLiteral("Dvořák"), QDate(2004, 3, 5));
    openWindow(3);
    bool stayedOpen = false;
    dialogs.answerExec([&](QDialog* d) {
        auto* dialog = static_cast<frmObsluhy*>(d);
        dialog->setVisible(true);
        // 32 January is no date, so the first save must be refused and the dialog stay open.
        dialog->setBoxText(QStringLiteral("posl_skoleni"), QStringLiteral("32.1.2004"));
        dialog->Command1_Click(0);
        stayedOpen = dialog->isVisible();
        dialog->setBoxText(QStringLiteral("posl_skoleni"), QStringLiteral("1.1.2004"));
        // After a valid date, the lost-focus handler fills the next-training box, three years on
        // (2007), and the second save stores both dates.
        dialog->txtposl_skoleni_LostFocus();
        dialog->Command1_Click(0);
        return 1;
    });
    dialogs.answer(int(dialogs::vbOK));
    main->mnuObsluha_opravit_Click();
    EXPECT_TRUE(stayedOpen);
    // Only one message is shown, and it names the box by its label.
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().first().contains(QStringLiteral("Poslední školení"))) << dialogs.messages().first().toStdString();
    EXPECT_EQ(valueOf(QStringLiteral("SELECT posl_skoleni FROM obsluhy WHERE id = ?"), {member}).toDate(), QDate(2004, 1, 1));
    EXPECT_EQ(valueOf(QStringLiteral("SELECT pristi_skoleni FROM obsluhy WHERE id = ?"), {member}).toDate(), QDate(2007, 1, 1));
}

TEST_P(EditDialogs, NewStaffMemberIsProposedItsEquipmentAndEmptyDatesSaveNull)
{
    seed();
    frmProvozovatele_new* w = openWindow(3);
    QString proposal;
    dialogs.answerExec([&](QDialog* d) {
        auto* dialog = static_cast<frmObsluhy*>(d);
        // A new member's qualification box is proposed from the selected operator's and centre's
        // names.
        proposal = dialog->boxText(QStringLiteral("vyskolen_pro"));
        dialog->setBoxText(QStringLiteral("prijmeni"), QString(60, QLatin1Char('P')));
        dialog->Command1_Click(0);
        return 1;
    });
    main->mnuObsluha_nova_Click();
    EXPECT_EQ(proposal, QStringLiteral("Vyhrazené tlakové zařízení provozovatele: Teplárna - Sever"));
    ASSERT_EQ(count(QStringLiteral("obsluhy"), QStringLiteral("id_strediska = ?"), {centreA}), 1);
    // The date boxes were left empty, so the dates are stored as Null; the surname is cut to 50
    // characters like the operator's name.
    EXPECT_EQ(count(QStringLiteral("obsluhy"), QStringLiteral("posl_skoleni IS NULL AND pristi_lek_prohl IS NULL")), 1);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT prijmeni FROM obsluhy")).toString(), QString(50, QLatin1Char('P')));
    EXPECT_EQ(w->grdProvozovatele_obsluhy()->recordset()->RecordCount(), 1);

    // The only member deleted: the grid is empty and nothing fails.
    dialogs.answerExec(press(0));
    dialogs.answer(int(dialogs::vbYes));
    main->mnuObsluha_smazat_Click();
    EXPECT_EQ(count(QStringLiteral("obsluhy")), 0);
    // With the only member deleted, the grid has no current row (-1) and nothing is logged.
    EXPECT_EQ(w->grdProvozovatele_obsluhy()->Row(), -1);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, EditDialogs, bothEngines(), engineTestName);

// ---- a write the database refuses: the dialog stays, the user is told, the next write stores ----

struct RecordDialogCase {
    const char* name;
    const char* table;
    // Tab 1 holds operators, centres and contacts; tab 3 holds the staff.
    int tab;                      // the operators window's tab the record's grid lies on
    void (frmMain::*add)();
    void (frmMain::*edit)();
    void (frmMain::*remove)();
    const char* column;           // a box every write fills
    // When dependents is set, a refused delete comes from real dependent rows instead of a
    // trigger.
    const char* dependents;       // a table whose rows keep the record from being deleted, or nullptr
};

// Add, Save and Delete are refused by the database. Conflict and DeletedMeanwhile change or delete
// the row behind the open dialog. Add, Save and Delete line up with the operation names in the
// test body.
enum class Refused { Add, Save, Delete, Conflict, DeletedMeanwhile };

struct RefusalCase {
    RecordDialogCase dialog;
    Refused refused;
    // Prints the dialog name and the refusal as a number, so gtest shows which parameter failed.
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.dialog.name << ' ' << int(c.refused); }
};

class EngineAndRefusal : public MasterdataBase,
                         public ::testing::WithParamInterface<std::tuple<schema::Engine, RefusalCase>> {
protected:
    // The engine comes from the first element of the parameter tuple, and the refusal case from
    // the second.
    schema::Engine engine() const override { return std::get<0>(GetParam()); }
};

class RefusedWrites : public OperatorsWindowOn<EngineAndRefusal> {
protected:
    const RecordDialogCase& dialogCase() const { return std::get<1>(GetParam()).dialog; }
    Refused refused() const { return std::get<1>(GetParam()).refused; }

    // The database refuses every operation ("INSERT", "UPDATE", "DELETE") on the table, the way
    // a rule does (a delete as a dependent row would).
    void refuse(const QString& operation)
    {
        const QString table = QString::fromLatin1(dialogCase().table);
        if (operation == QLatin1String("DELETE") && dialogCase().dependents)
            return;   // its real dependent rows refuse it
        // On SQLite, a BEFORE trigger with RAISE(ABORT) fails the statement with the text the
        // tests look for in the message.
        if (engine() == schema::Engine::SQLite) {
            run(QStringLiteral("CREATE TRIGGER refused BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'odmítnuto'); END")
                    .arg(operation, table));
            return;
        }
        // On PostgreSQL a refused delete is raised with the foreign-key error code, so it is
        // reported the way a dependent row would be; inserts and updates use the plain raise code.
        const QString code = operation == QLatin1String("DELETE") ? QStringLiteral("foreign_key_violation")
                                                                   : QStringLiteral("raise_exception");
        run(QStringLiteral("CREATE FUNCTION refused() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$ BEGIN RAISE EXCEPTION 'odmítnuto' USING ERRCODE = '%1'; END $$")
                .arg(code));
        run(QStringLiteral("CREATE TRIGGER refused BEFORE %1 ON %2 FOR EACH ROW EXECUTE FUNCTION refused()")
                .arg(operation, table));
    }
    void allow()
    {
        // A delete refused by dependents is allowed by removing every dependent row; otherwise the
        // trigger is dropped. PostgreSQL needs the table named in DROP TRIGGER, and SQLite does
        // not accept it.
        if (refused() == Refused::Delete && dialogCase().dependents) {
            run(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(dialogCase().dependents)));
            return;
        }
        const QString table = QString::fromLatin1(dialogCase().table);
        run(engine() == schema::Engine::SQLite ? QStringLiteral("DROP TRIGGER refused")
                                               : QStringLiteral("DROP TRIGGER refused ON %1").arg(table));
    }
    // Statements that cannot be prepared (a function body).
    void run(const QString& sql)
    {
        // QSqlQuery::exec with the text runs it unprepared, so the dollar-quoted function body
        // reaches the server as it stands.
        QSqlQuery query(db());
        EXPECT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
    }

    // One record of each kind under the first operator's first centre.
    void seedRecords()
    {
        // Every record kind gets exactly one row, so MIN(id) in the test body is the row the edit
        // dialogs show.
        const qint32 inspector = addInspector(QStringLiteral("Kovář"), QStringLiteral("Jan"));
        const qint32 centre = addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Sever"), inspector);
        addContact(centre, QStringLiteral("Eva"));
        addStaff(centre, QStringLiteral("Dvořák"), QDate(2004, 3, 5));
    }

    ScriptedDialogs dialogs;
};

TEST_P(RefusedWrites, KeepTheDialogWithTheMessageAndTheNextWriteStores)
{
    seedRecords();
    openWindow(dialogCase().tab);
    const QString table = QString::fromLatin1(dialogCase().table);
    const QString column = QString::fromLatin1(dialogCase().column);
    const int rowsBefore = count(table);
    // An add shows no stored record, so its id is unused and left at 0.
    const qint32 shownId = refused() == Refused::Add ? 0 : valueOf(QStringLiteral("SELECT MIN(id) FROM %1").arg(table)).toInt();
    // Indexed by Refused's value; it is only read when the refusal is not meanwhile, so only the
    // first three entries are used.
    const char* operation[] = {"INSERT", "UPDATE", "DELETE", ""};
    const bool meanwhile = refused() == Refused::Conflict || refused() == Refused::DeletedMeanwhile;
    // Conflict and DeletedMeanwhile set no trigger. Their trouble is caused from inside the dialog
    // callback, after the dialog has loaded the row.
    if (!meanwhile)
        refuse(QString::fromLatin1(operation[int(refused())]));

    bool stayedOpen = false, closedAfter = false;
    QString shownAfterFailure;
    dialogs.answerExec([&](QDialog* d) {
        auto* dialog = static_cast<editdialog::EditDialog*>(d);
        dialog->setVisible(true);
        dialog->setBoxText(column, QStringLiteral("Můj"));
        if (refused() == Refused::Conflict)
            execute(QStringLiteral("UPDATE %1 SET %2 = 'Jiný' WHERE id = ?").arg(table, column), {shownId});
        if (refused() == Refused::DeletedMeanwhile)
            execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table), {shownId});
        dialog->Command1_Click(0);
        stayedOpen = dialog->isVisible();
        // Read right after the failed save: after a refusal it must still hold the typed text, and
        // after a conflict the stored one.
        shownAfterFailure = dialog->boxText(column);
        if (!meanwhile)
            allow();
        // The deleted record has nothing left to save, so the dialog is left with button 1; every
        // other case retypes the value and saves again, which must now store.
        if (refused() == Refused::DeletedMeanwhile) {
            dialog->Command1_Click(1);   // nothing left to save: the user leaves
        } else {
            dialog->setBoxText(column, QStringLiteral("Můj"));
            dialog->Command1_Click(0);
        }
        closedAfter = !dialog->isVisible();
        return 1;
    });
    // A delete asks Yes to confirm, then OK for the refusal notice, then Yes again for the second
    // delete after allow. The refusal notice is therefore message 1, and message 0 otherwise.
    if (refused() == Refused::Delete)
        dialogs.answer(int(dialogs::vbYes));
    dialogs.answer(int(dialogs::vbOK));
    if (refused() == Refused::Delete)
        dialogs.answer(int(dialogs::vbYes));

    switch (refused()) {
    // The menu handler is reached through the member pointer stored in the dialog case.
    case Refused::Add: (main.get()->*dialogCase().add)(); break;
    case Refused::Delete: (main.get()->*dialogCase().remove)(); break;
    case Refused::Save: case Refused::Conflict: case Refused::DeletedMeanwhile: (main.get()->*dialogCase().edit)(); break;
    }

    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(closedAfter);
    // Every queued callback and answer was consumed, so the handler raised exactly the prompts
    // expected.
    EXPECT_EQ(dialogs.remaining(), 0);
    const QStringList messages = dialogs.messages();
    const QString told = messages.value(refused() == Refused::Delete ? 1 : 0);
    switch (refused()) {
    case Refused::Add:
        EXPECT_TRUE(told.startsWith(QStringLiteral("Uložení se nezdařilo.\n"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("odmítnuto"))) << told.toStdString();
        // The second save after allow stores one row with the typed value.
        EXPECT_EQ(count(table), rowsBefore + 1);
        EXPECT_EQ(count(table, QStringLiteral("%1 = 'Můj'").arg(column)), 1);
        break;
    case Refused::Save:
        EXPECT_TRUE(told.startsWith(QStringLiteral("Uložení se nezdařilo.\n"))) << told.toStdString();
        EXPECT_EQ(shownAfterFailure, QStringLiteral("Můj"));   // the typed values stay
        EXPECT_EQ(valueOf(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(column, table), {shownId}).toString(),
                  QStringLiteral("Můj"));
        break;
    case Refused::Delete:
        EXPECT_EQ(told, QStringLiteral("Záznam nelze smazat, jsou na něj navázány další záznamy."));
        // The delete repeated after allow removes exactly the shown record.
        EXPECT_EQ(count(table), rowsBefore - 1);
        EXPECT_EQ(count(table, QStringLiteral("id = ?"), {shownId}), 0);
        break;
    case Refused::Conflict:
        EXPECT_EQ(told, QStringLiteral("Záznam mezitím změnil jiný uživatel. Zobrazuji uložené hodnoty."));
        // After the conflict the dialog shows the other user's value, and the retyped value saved
        // afterwards overwrites it.
        EXPECT_EQ(shownAfterFailure, QStringLiteral("Jiný"));
        EXPECT_EQ(valueOf(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(column, table), {shownId}).toString(),
                  QStringLiteral("Můj"));
        break;
    case Refused::DeletedMeanwhile:
        // A record deleted by another user was told as changed, its stored values promised.
        EXPECT_EQ(told, QStringLiteral("Záznam mezitím smazal jiný uživatel."));
        EXPECT_EQ(count(table), rowsBefore - 1);
        break;
    }
    // Every refusal is also written to the error log.
    EXPECT_FALSE(errorLog().isEmpty());
}

// Only the operator has a dependents table (centres). Its delete is refused by its real centres,
// and the other kinds use a trigger.
const RecordDialogCase kRecordDialogs[] = {
    {"operator", "provozovatel", 1, &frmMain::mnuProvozovatel_novy_Click, &frmMain::mnuProvozovatel_opravit_Click,
     &frmMain::mnuProvozovatel_smazat_Click, "nazev", "strediska"},
    {"centre", "strediska", 1, &frmMain::mnuStredisko_nove_Click, &frmMain::mnuStredisko_opravit_Click,
     &frmMain::mnuStredisko_smazat_Click, "nazev", nullptr},
    {"contact", "strediska_kontakty", 1, &frmMain::mnuStredisko_kontakty_novy_Click,
     &frmMain::mnuStredisko_kontakty_opravit_Click, &frmMain::mnuStredisko_kontakty_smazat_Click, "jmeno", nullptr},
    {"staff", "obsluhy", 3, &frmMain::mnuObsluha_nova_Click, &frmMain::mnuObsluha_opravit_Click,
     &frmMain::mnuObsluha_smazat_Click, "prijmeni", nullptr},
};

std::vector<RefusalCase> refusalCases()
{
    std::vector<RefusalCase> cases;
    for (const RecordDialogCase& d : kRecordDialogs)
        for (Refused r : {Refused::Add, Refused::Save, Refused::Delete, Refused::Conflict, Refused::DeletedMeanwhile})
            if (r != Refused::DeletedMeanwhile || !d.dependents)   // another user cannot delete a record others hang on
                cases.push_back({d, r});
    return cases;
}

std::string refusalTestName(const ::testing::TestParamInfo<std::tuple<schema::Engine, RefusalCase>>& info)
{
    const char* refused[] = {"add", "save", "delete", "conflict", "deleted_meanwhile"};
    const RefusalCase& c = std::get<1>(info.param);
    // Reuses the engine's test name and appends the dialog name and refusal, for example
    // "_staff_conflict".
    return engineTestName(::testing::TestParamInfo<schema::Engine>(std::get<0>(info.param), info.index)) + "_" +
           c.dialog.name + "_" + refused[int(c.refused)];
}

INSTANTIATE_TEST_SUITE_P(Dialogs, RefusedWrites, ::testing::Combine(bothEngines(), ::testing::ValuesIn(refusalCases())),
                         refusalTestName);

class UpgradedMeanwhile : public OperatorsWindowOn<MasterdataTest> {
protected:
    ScriptedDialogs dialogs;
};

// A program that opened the database before a newer program upgraded it saved its changes into a
// schema it did not know.
TEST_P(UpgradedMeanwhile, ASaveIsToldWhyAndTheDialogKeepsTheTypedValues)
{
    addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Sever"));
    openWindow();
    // The stored schema version is raised after the window opened, as a newer program upgrading
    // the database meanwhile would do.
    execute(QStringLiteral("UPDATE schema_info SET version = version + 1"));
    bool stayedOpen = false;
    QString shownAfterFailure;
    dialogs.answerExec([&](QDialog* d) {
        auto* dialog = static_cast<editdialog::EditDialog*>(d);
        dialog->setVisible(true);
        dialog->setBoxText(QStringLiteral("nazev"), QStringLiteral("Mlékárna"));
        dialog->Command1_Click(0);
        stayedOpen = dialog->isVisible();
        shownAfterFailure = dialog->boxText(QStringLiteral("nazev"));
        // After the refused save the dialog is left, so the stored name must still be the seeded
        // one.
        dialog->Command1_Click(1);
        return 1;
    });
    dialogs.answer(int(dialogs::vbOK));
    main->mnuProvozovatel_opravit_Click();

    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(shownAfterFailure, QStringLiteral("Mlékárna"));
    // The message is the save-failure line followed by the engine's newer-schema text, and it is
    // the only message.
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Uložení se nezdařilo.\n") + dbengine::newerSchemaWriteMessage()});
    EXPECT_EQ(valueOf(QStringLiteral("SELECT nazev FROM provozovatel")).toString(), QStringLiteral("Teplárna"));
}

INSTANTIATE_TEST_SUITE_P(Engines, UpgradedMeanwhile, bothEngines(), engineTestName);

}  // namespace

namespace {

struct TabOrderCase {
    const char* name;
    std::function<QDialog*()> make;
    // The first name is where the focus starts; the rest must follow one per Tab press.
    QStringList order;   // object names met by pressing Tab from the first one
};

class TabOrder : public MasterdataBase, public ::testing::WithParamInterface<TabOrderCase> {
protected:
    schema::Engine engine() const override { return schema::Engine::SQLite; }
};

// The named control that holds the focus (a combo's inner line edit counts as the combo).
QString focusedName(const QDialog* dialog, const QStringList& names)
{
    // Walks up from the focused widget to the dialog and returns the first ancestor whose name is
    // listed, so a combo's inner line edit is reported as the combo.
    for (QWidget* w = QApplication::focusWidget(); w && w != dialog; w = w->parentWidget()) {
        if (names.contains(w->objectName()))
            return w->objectName();
    }
    return QStringLiteral("<elsewhere>");
}

// Tab goes on from a several-line box to the buttons instead of typing a tab character.
TEST_P(TabOrder, TabGoesThroughTheControlsInTheirOrder)
{
    const TabOrderCase& c = GetParam();
    QDialog* dialog = c.make();
    dialog->show();
    dialog->activateWindow();
    // The dialog is made the active window, because key clicks only move the focus inside the
    // active window.
    QApplication::setActiveWindow(dialog);
    dialog->findChild<QWidget*>(c.order.first())->setFocus();
    QStringList met{focusedName(dialog, c.order)};
    // Presses Tab one time fewer than there are names, recording where the focus lands each time.
    for (int i = 1; i < c.order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        met << focusedName(dialog, c.order);
    }
    EXPECT_EQ(met.join(QLatin1Char(' ')).toStdString(), c.order.join(QLatin1Char(' ')).toStdString());
    // No several-line box may have taken a Tab as a typed character.
    for (QPlainTextEdit* box : dialog->findChildren<QPlainTextEdit*>())
        EXPECT_FALSE(box->toPlainText().contains(QLatin1Char('\t'))) << box->objectName().toStdString();
    delete dialog;
}

QStringList names(const char* spaced)
{
    return QString::fromLatin1(spaced).split(QLatin1Char(' '));
}

const TabOrderCase kTabOrders[] = {
    {"operator", [] { return new frmProvozovatel_edit(); },
     names("txtNazev txtAdresa txtPSC txtMesto txtICO txtDIC txtTelefon txtFax txtEmail txtBanka txtsmlouva_cislo "
           "txtPoznamka Command1_0 Command1_1")},
    {"centre", [] { return new frmStredisko_edit(); }, names("txtNazev txtAdresa txtPSC txtMesto Command1_0 Command1_1")},
    {"contact", [] { return new frmKontakty_Stredisko_edit(); },
     names("txtJmeno txtFunkce txtTelefon txtEmail Command1_0 Command1_1")},
    {"staff", [] { return new frmObsluhy(); },
     names("txtPrijmeni txtJmeno txtrc txtprac_zaraz txtvyskolen_pro txtposl_skoleni txtpristi_skoleni "
           "txtposl_lek_prohl txtpristi_lek_prohl Command1_0 Command1_1")},
    {"chooser",
     [] {
         auto* chooser = new frmPruvodce_provozovatel();
         // The chooser would otherwise be deleted when it closes, and the test deletes it itself
         // at the end.
         chooser->setAttribute(Qt::WA_DeleteOnClose, false);
         return chooser;
     },
     names("cmbProvozovatel cmbStrediska btnNewprovozovatel btnNewstredisko btnOk btnStorno")},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, TabOrder, ::testing::ValuesIn(kTabOrders),
                         [](const auto& info) { return std::string(info.param.name); });

struct EnterCase {
    const char* name;
    std::function<QDialog*()> make;
    const char* button;   // a button whose press only closes the dialog
    const char* box;      // a box in which Enter presses nothing
};

class EnterKey : public MasterdataBase, public ::testing::WithParamInterface<EnterCase> {
protected:
    schema::Engine engine() const override { return schema::Engine::SQLite; }
};

// Enter presses the focused button, as Space does, although the buttons are no default buttons; in
// a box it presses nothing.
TEST_P(EnterKey, PressesTheFocusedButtonAndNothingFromABox)
{
    const EnterCase& c = GetParam();
    QDialog* dialog = c.make();
    // The button press closes the dialog, and it must still exist for the delete at the end.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->show();
    QApplication::setActiveWindow(dialog);
    auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(c.button));
    QWidget* box = dialog->findChild<QWidget*>(QString::fromLatin1(c.box));
    ASSERT_TRUE(button && box);
    int pressed = 0;
    // Every button in the dialog is counted, so a press of any button, not only the named one,
    // shows up.
    for (QPushButton* other : dialog->findChildren<QPushButton*>())
        QObject::connect(other, &QPushButton::clicked, [&] { ++pressed; });

    box->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Enter in a box presses nothing and leaves the dialog open.
    EXPECT_EQ(pressed, 0);
    EXPECT_TRUE(dialog->isVisible());

    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
    // Enter on the focused button presses it exactly once, and that button closes the dialog.
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(dialog->isVisible());
    delete dialog;
}

const EnterCase kEnterCases[] = {
    {"operator", [] { return new frmProvozovatel_edit(); }, "Command1_1", "txtNazev"},
    {"staff", [] { return new frmObsluhy(); }, "Command1_1", "txtPrijmeni"},
    {"chooser", [] { return new frmPruvodce_provozovatel(); }, "btnStorno", "cmbProvozovatel"},
    {"backup", [] { return new frmZaloha(); }, "Command3", "txtArchiv"},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, EnterKey, ::testing::ValuesIn(kEnterCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// ---- every showing of a record dialog starts on its first box ----

struct ReopenCase {
    const char* name;
    int tab;
    void (frmMain::*add)();
    const char* column;   // the first box
};

class EngineAndReopen : public MasterdataBase,
                        public ::testing::WithParamInterface<std::tuple<schema::Engine, ReopenCase>> {
protected:
    schema::Engine engine() const override { return std::get<0>(GetParam()); }
};

class ReopenedDialogs : public OperatorsWindowOn<EngineAndReopen> {
protected:
    // Only the add handler is exercised, and column names the box that must receive the typing.
    const ReopenCase& dialogCase() const { return std::get<1>(GetParam()); }
    ScriptedDialogs dialogs;
};

// Every showing of a record dialog types into its first box: with the focus kept on "Přidat", the
// second showing types nowhere, and Space or Enter stores an empty record.
TEST_P(ReopenedDialogs, TypingGoesIntoTheFirstBoxEveryTime)
{
    const qint32 inspector = addInspector(QStringLiteral("Kovář"), QStringLiteral("Jan"));
    addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Sever"), inspector);
    openWindow(dialogCase().tab);
    const QString column = QString::fromLatin1(dialogCase().column);
    QStringList typed;
    const auto typeThenPress = [&](int button) {
        // Each dialog exec shows the dialog, types into whatever widget has the focus, records the
        // first box's text and clicks the given button. The button is captured by value because
        // the outer lambda's parameter is gone when the dialog runs.
        return [&, button](QDialog* d) {
            auto* dialog = static_cast<editdialog::EditDialog*>(d);
            dialog->show();
            QApplication::setActiveWindow(dialog);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Abc"));
            typed << dialog->boxText(column);
            QTest::mouseClick(dialog->Command1(button), Qt::LeftButton);
            return 1;
        };
    };
    // Two showings are queued for two adds. The second showing fails if the focus stayed on the
    // previous showing's button.
    dialogs.answerExec(typeThenPress(0));
    dialogs.answerExec(typeThenPress(0));
    (main.get()->*dialogCase().add)();
    (main.get()->*dialogCase().add)();
    // Both showings must have put the typing into the first box.
    EXPECT_EQ(typed, (QStringList{QStringLiteral("Abc"), QStringLiteral("Abc")}));
    EXPECT_EQ(dialogs.remaining(), 0);
    EXPECT_TRUE(errorLog().isEmpty()) << errorLog().toStdString();
}

const ReopenCase kReopenCases[] = {
    {"operator", 1, &frmMain::mnuProvozovatel_novy_Click, "nazev"},
    {"centre", 1, &frmMain::mnuStredisko_nove_Click, "nazev"},
    {"contact", 1, &frmMain::mnuStredisko_kontakty_novy_Click, "jmeno"},
    {"staff", 3, &frmMain::mnuObsluha_nova_Click, "prijmeni"},
    {"price_item", 2, &frmMain::mnuCenik_nova_Click, "kod"},
};

INSTANTIATE_TEST_SUITE_P(
    Dialogs, ReopenedDialogs, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kReopenCases)),
    [](const ::testing::TestParamInfo<std::tuple<schema::Engine, ReopenCase>>& info) {
        // Builds the name from the engine's test name and the case name, as refusalTestName does.
        return engineTestName(::testing::TestParamInfo<schema::Engine>(std::get<0>(info.param), info.index)) + "_" +
               std::get<1>(info.param).name;
    });

}  // namespace

/*
 * Parameterised tests, run once per engine, that drive DE1's named commands and their shared
 * recordsets on the fixture's database. They check that a re-run reuses one recordset object, that
 * names match in any letter case, that filter and sort survive a close, that shape children follow
 * their parent row, and that edits write back but refuse a row another connection changed.
 * Restricted and run-time command texts must stay until restored, and only the design text or
 * bound values are accepted. Further groups push every row-creating path to the last 32-bit id and
 * expect a refusal that names the table, then feed SqlFailure built driver errors and check the
 * wording it derives.
 */
#include "support/RaisedError.h"
#include "CatalogueFixture.h"
#include "ImportFixture.h"

#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "database/engine/PreparedQuery.h"
#include "database/engine/SqlFailure.h"
#include "database/engine/SqlTableWriter.h"
#include "database/procedures/Registry.h"
#include "library/QuestionImport.h"
#include "library/TestDraw.h"
#include "planning/PlanComputation.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/RecordsetModel.h"
#include "platform/data/RefusedWrite.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <optional>

using namespace catalogue;

namespace {

TEST_P(CatalogueTest, SecondOperatorsCentresReplaceTheFirstInBothGrids)
{
    const qint32 first = addOperator(QStringLiteral("Teplárna"));
    const qint32 second = addOperator(QStringLiteral("Mlékárna"));
    addCentre(first, QStringLiteral("Kotelna A"));
    addCentre(second, QStringLiteral("Stáčírna"));
    addCentre(second, QStringLiteral("Sklad"));

    // rs keeps the first result so that the re-run can be checked to return the very same object.
    const auto rs = DE1().run(QStringLiteral("sqlStredisko_vyber"), {first});
    data::DataGrid one, two;
    one.setSource(&DE1());
    two.setSource(&DE1());
    one.setDataMember(QStringLiteral("sqlStredisko_vyber"));

    // Closing and re-running with the second operator swaps the rows inside that shared recordset;
    // here it holds that operator's two centres.
    Zavri_recordset(QStringLiteral("sqlStredisko_vyber"));
    const auto again = DE1().run(QStringLiteral("sqlStredisko_vyber"), {second});
    EXPECT_EQ(again.get(), rs.get()) << "a re-run reopens the same shared recordset";
    EXPECT_EQ(column(*again, QStringLiteral("nazev")), (QStringList{QStringLiteral("Stáčírna"), QStringLiteral("Sklad")}));

    // Clearing grid one's member and setting it again binds it afresh, so both grids show the
    // re-run recordset with two rows.
    one.setDataMember(QString());
    one.setDataMember(QStringLiteral("sqlStredisko_vyber"));
    two.setDataMember(QStringLiteral("sqlStredisko_vyber"));
    for (data::DataGrid* grid : {&one, &two}) {
        ASSERT_EQ(grid->model()->rowCount(), 2);
        EXPECT_EQ(grid->recordset().get(), again.get());
    }
    // The grids share the recordset's current row: grid one on row 1 puts the recordset on
    // "Sklad", and grid two reports the same bookmark.
    one.setRow(1);
    EXPECT_EQ(again->field(QStringLiteral("nazev")).toString(), QStringLiteral("Sklad"));
    EXPECT_EQ(two.Bookmark(), one.Bookmark());
}

// The states a named recordset can be in when Je_zaznam is asked about it.
enum class RecordsetCase { EmptyResult, NeverRun, Closed, WithRow, AfterLastRow };

struct JeZaznamRow {
    const char* name;
    RecordsetCase situation;
    bool expected;
};

TEST_P(CatalogueTest, JeZaznamReportsACurrentRowOnly)
{
    // Only the open recordset sitting on its row expects true; being open alone is not enough, as
    // the empty result shows.
    const JeZaznamRow rows[] = {
        {"empty result", RecordsetCase::EmptyResult, false},
        {"never run", RecordsetCase::NeverRun, false},
        {"closed", RecordsetCase::Closed, false},
        {"with a row", RecordsetCase::WithRow, true},
        {"moved after the last row", RecordsetCase::AfterLastRow, false},
    };
    const qint32 op = addOperator(QStringLiteral("Pivovar"));
    addCentre(op, QStringLiteral("Varna"));
    for (const JeZaznamRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each case starts with no recordsets, so the never-run case finds none and no case
        // inherits the previous one's state.
        DE1().reset();
        const QString name = QStringLiteral("sqlStredisko_vyber");
        switch (row.situation) {
        case RecordsetCase::EmptyResult:
            // No operator has id op + 1000, so the command opens on an empty result.
            DE1().run(name, {op + 1000});
            EXPECT_TRUE(DE1().recordset(name)->isOpen());
            break;
        case RecordsetCase::NeverRun:
            EXPECT_EQ(DE1().recordset(name), nullptr);
            break;
        case RecordsetCase::Closed:
            DE1().run(name, {op});
            Zavri_recordset(name);
            break;
        case RecordsetCase::WithRow:
            DE1().run(name, {op});
            break;
        case RecordsetCase::AfterLastRow:
            // The operator has one centre, so one MoveNext leaves the recordset past its only row.
            DE1().run(name, {op})->MoveNext();
            break;
        }
        EXPECT_EQ(Je_zaznam(name), row.expected);
    }
    // An unknown command name raises unknownCommand from each of the three entry points, not just
    // from run.
    EXPECT_EQ(raisedNumber([] { Je_zaznam(QStringLiteral("sqlNeexistuje")); }), errors::unknownCommand);
    EXPECT_EQ(raisedNumber([] { Zavri_recordset(QStringLiteral("sqlNeexistuje")); }), errors::unknownCommand);
    EXPECT_EQ(raisedNumber([] { DE1().run(QStringLiteral("sqlNeexistuje")); }), errors::unknownCommand);
}

TEST_P(CatalogueTest, NamesAreFoundInAnyLetterCase)
{
    const qint32 op = addOperator(QStringLiteral("Cukrovar"));
    addCentre(op, QStringLiteral("Řepník"));
    // The upper-case name runs the same command, and the lower-case lookup finds that very object.
    const auto rs = DE1().run(QStringLiteral("SQLSTREDISKO_VYBER"), {op});
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(DE1().recordset(QStringLiteral("sqlstredisko_vyber")).get(), rs.get());
    EXPECT_TRUE(Je_zaznam(QStringLiteral("SqlStredisko_Vyber")));
    Zavri_recordset(QStringLiteral("sqlSTREDISKO_vyber"));
    // Closing through a mixed-case name closes rs, so all four spellings reach one recordset.
    EXPECT_FALSE(rs->isOpen());
}

TEST_P(CatalogueTest, FilterAndSortStayThroughARerun)
{
    for (const char* name : {"Beta", "Alfa", "Gama", "Delta"})
        addOperator(QString::fromUtf8(name));
    auto rs = DE1().run(QStringLiteral("sqlProvozovatele"));
    // With Gama filtered out and a descending sort, the re-run after a close still applies both.
    // The five rows, including the new Epsilon, give four: Epsilon, Delta, Beta, Alfa.
    rs->setFilter(QStringLiteral("nazev <> 'Gama'"));
    rs->setSort(QStringLiteral("nazev DESC"));
    Zavri_recordset(QStringLiteral("sqlProvozovatele"));
    addOperator(QStringLiteral("Epsilon"));
    rs = DE1().run(QStringLiteral("sqlProvozovatele"));
    EXPECT_EQ(rs->RecordCount(), 4);
    EXPECT_EQ(column(*rs, QStringLiteral("nazev")),
              (QStringList{QStringLiteral("Epsilon"), QStringLiteral("Delta"), QStringLiteral("Beta"), QStringLiteral("Alfa")}));
}

TEST_P(CatalogueTest, FindByIdMovesForwardAndEndsAtEofWithoutMatch)
{
    const qint32 a = addOperator(QStringLiteral("A"));
    const qint32 b = addOperator(QStringLiteral("B"));
    addOperator(QStringLiteral("C"));
    auto rs = DE1().run(QStringLiteral("sqlProvozovatele"));
    // The search starts on the first row, A, and stops on B.
    rs->Find(QStringLiteral("id = %1").arg(b));
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->field(QStringLiteral("nazev")).toString(), QStringLiteral("B"));
    // The search runs forward from the current row, so a row behind it is not found.
    rs->Find(QStringLiteral("id = %1").arg(a));
    // From B the search never looks back to A, reaches the end and leaves no current row, so
    // Je_zaznam turns false as well.
    EXPECT_TRUE(rs->Eof());
    EXPECT_FALSE(Je_zaznam(QStringLiteral("sqlProvozovatele")));
}

TEST_P(CatalogueTest, ShapeChildrenAndGrandchildrenFollowTheirParentRow)
{
    const qint32 centre = addCentre(addOperator(QStringLiteral("Provozovatel")), QStringLiteral("Středisko"));
    const qint32 vessel = addVessel(centre, QStringLiteral("Kotel"));
    const qint32 top = addSpace(vessel, QStringLiteral("Horní prostor"));
    const qint32 bottom = addSpace(vessel, QStringLiteral("Dolní prostor"));
    const qint32 older = addInspection(top, QStringLiteral("R-001"));
    const qint32 newer = addInspection(top, QStringLiteral("R-002"));
    const qint32 other = addInspection(bottom, QStringLiteral("R-003"));
    // The newer inspection gets two findings in reverse order of cislo, so the expected order
    // below shows how findings are sorted.
    add(QStringLiteral("revize_stav"), {{"id_revize", older}, {"cislo", 1}, {"stav", QStringLiteral("koroze")}});
    add(QStringLiteral("revize_stav"), {{"id_revize", newer}, {"cislo", 2}, {"stav", QStringLiteral("únik")}});
    add(QStringLiteral("revize_stav"), {{"id_revize", newer}, {"cislo", 1}, {"stav", QStringLiteral("bez závad")}});
    add(QStringLiteral("revize_stav"), {{"id_revize", other}, {"cislo", 1}, {"stav", QStringLiteral("trhlina")}});

    // The command takes the vessel, and its two spaces give the parent's two rows, top first.
    const auto parent = DE1().run(QStringLiteral("sqlRevize_priprava"), {vessel});
    ASSERT_EQ(parent->RecordCount(), 2);
    // Each child is fetched once and kept; the later checks show that these same objects refill
    // when the row above them moves.
    const auto inspections = parent->child(QStringLiteral("sqlRevize_priprava_cisla_revizi"));
    const auto findings = inspections->child(QStringLiteral("Command3"));

    EXPECT_EQ(parent->field(QStringLiteral("id")).toInt(), top);
    // For the top space, the newer inspection R-002 comes first, and its findings come by cislo: 1
    // "bez závad", then 2 "únik".
    EXPECT_EQ(column(*inspections, QStringLiteral("cislo")), (QStringList{QStringLiteral("R-002"), QStringLiteral("R-001")}));
    EXPECT_EQ(column(*findings, QStringLiteral("stav")), (QStringList{QStringLiteral("bez závad"), QStringLiteral("únik")}));
    // Moving to R-001 leaves the grandchild with that inspection's one finding.
    inspections->MoveNext();
    EXPECT_EQ(column(*findings, QStringLiteral("stav")), QStringList{QStringLiteral("koroze")});

    // Moving the parent to the bottom space refills both levels: its one inspection R-003 and that
    // inspection's one finding.
    parent->MoveNext();
    EXPECT_EQ(column(*inspections, QStringLiteral("cislo")), QStringList{QStringLiteral("R-003")});
    EXPECT_EQ(column(*findings, QStringLiteral("stav")), QStringList{QStringLiteral("trhlina")});
}

TEST_P(CatalogueTest, EditableRecordsetWritesBackAndRefusesAConcurrentChange)
{
    const qint32 op = addOperator(QStringLiteral("Železárny"));
    const qint32 centre = addCentre(op, QStringLiteral("Válcovna"));
    auto rs = DE1().run(QStringLiteral("sqlStredisko_vyber"), {op});
    ASSERT_TRUE(rs->isUpdatable());
    rs->setField(QStringLiteral("nazev"), QStringLiteral("Válcovna trub"));
    // Update writes through DE1's connection, so the test's own connection reads the new name at
    // once.
    rs->Update();
    EXPECT_EQ(valueOf(QStringLiteral("SELECT nazev FROM strediska WHERE id = ?"), {centre}).toString(),
              QStringLiteral("Válcovna trub"));

    // A separate connection stands in for another workstation changing the same row after rs read
    // it.
    QSqlDatabase otherStation = database().openAnotherConnection();
    QSqlQuery change(otherStation);
    ASSERT_TRUE(change.prepare(QStringLiteral("UPDATE strediska SET nazev = ? WHERE id = ?")));
    change.addBindValue(QStringLiteral("Změněno jinde"));
    change.addBindValue(centre);
    ASSERT_TRUE(change.exec());

    rs->setField(QStringLiteral("nazev"), QStringLiteral("Přepsáno"));
    // rs still holds the name it wrote, which no longer matches the stored row, so Update raises
    // rowConflict and overwrites nothing.
    EXPECT_EQ(raisedNumber([&] { rs->Update(); }), data::errors::rowConflict);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT nazev FROM strediska WHERE id = ?"), {centre}).toString(),
              QStringLiteral("Změněno jinde"));
    // A conflict is reported to the caller without asking the program to end.
    EXPECT_EQ(endCalls, 0);
}

TEST_P(CatalogueTest, RestrictedRevizeHromadnaKeepsItsRestrictionUntilRestored)
{
    const qint32 space = addSpace(addVessel(addCentre(addOperator(QStringLiteral("P")), QStringLiteral("S")),
                                            QStringLiteral("V")), QStringLiteral("Prostor"));
    QList<qint32> ids;
    // Prices follow insertion order: R-05 100, R-02 200, R-04 300, R-01 400, R-03 500.
    for (const char* number : {"R-05", "R-02", "R-04", "R-01", "R-03"})
        ids << addInspection(space, QString::fromUtf8(number), 100.0 * (ids.size() + 1));
    // The design texts are saved before restricting so that they can be put back afterwards.
    Module1().SQL_Revize_hromadna = DE1().commandText(QStringLiteral("Revize_hromadna"));
    Module1().SQL_Revize_hromadna_cena = DE1().commandText(QStringLiteral("Revize_hromadna_cena"));

    // ids 0, 3 and 4 are R-05, R-01 and R-03. Listed by cislo they read R-01, R-03, R-05, and
    // their prices add to 100 + 400 + 500 = 1000.
    const QList<qint32> chosen{ids[0], ids[3], ids[4]};
    DE1().restrictToInspections(QStringLiteral("Revize_hromadna"), chosen, true);
    DE1().restrictToInspections(QStringLiteral("Revize_hromadna_cena"), chosen, false);
    // Three passes of close and re-run show that the restriction stays in place instead of lasting
    // for one run.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        Zavri_recordset(QStringLiteral("Revize_hromadna"));
        const auto rs = DE1().run(QStringLiteral("Revize_hromadna"));
        EXPECT_EQ(column(*rs, QStringLiteral("cislo")),
                  (QStringList{QStringLiteral("R-01"), QStringLiteral("R-03"), QStringLiteral("R-05")}));
        Zavri_recordset(QStringLiteral("Revize_hromadna_cena"));
        EXPECT_DOUBLE_EQ(DE1().run(QStringLiteral("Revize_hromadna_cena"))->field(QStringLiteral("cena")).toDouble(),
                         100.0 + 400.0 + 500.0);
    }
    EXPECT_NE(DE1().commandText(QStringLiteral("Revize_hromadna")), Module1().SQL_Revize_hromadna);

    // Putting the saved texts back restores the design: all five inspections, and prices 100
    // through 500 adding to 1500.
    DE1().setCommandText(QStringLiteral("Revize_hromadna"), Module1().SQL_Revize_hromadna);
    DE1().setCommandText(QStringLiteral("Revize_hromadna_cena"), Module1().SQL_Revize_hromadna_cena);
    EXPECT_EQ(DE1().commandText(QStringLiteral("Revize_hromadna")), designTextRevizeHromadna());
    EXPECT_EQ(DE1().run(QStringLiteral("Revize_hromadna"))->RecordCount(), 5);
    EXPECT_DOUBLE_EQ(DE1().run(QStringLiteral("Revize_hromadna_cena"))->field(QStringLiteral("cena")).toDouble(), 1500.0);
    // Only the design text may be put back: no SQL text from outside reaches the database.
    EXPECT_EQ(raisedNumber([] { DE1().setCommandText(QStringLiteral("Revize_hromadna"), QStringLiteral("DELETE FROM revize")); }),
              errors::wrongArguments);
}

TEST_P(CatalogueTest, RunTimeTextBindsItsValuesUntilRestored)
{
    // The text holds quotes, a statement separator and a comment marker; bound as a value, it only
    // matches the row that holds it.
    const QString tricky = QStringLiteral("Co je to \"tlak\"? O'Brien'; DROP TABLE testy_otázky; --");
    // With the sample questions gone, the table holds just the two rows added here.
    QSqlQuery(db()).exec(QStringLiteral("DELETE FROM testy_otázky"));   // without the sample questions
    add(QStringLiteral("testy_otázky"), {{"otazka", tricky}, {"obsluha", 0}});
    add(QStringLiteral("testy_otázky"), {{"otazka", QStringLiteral("Jiná otázka")}, {"obsluha", 1}});
    const QString name = QStringLiteral("sqlVyberTestOtazek");
    DE1().setRunTimeText(name, QStringLiteral("SELECT * FROM testy_otázky WHERE otazka = ?"), {tricky});
    // Two passes show the bound value survives a close and re-run.
    for (int pass = 0; pass < 2; ++pass) {
        Zavri_recordset(name);
        const auto rs = DE1().run(name);
        ASSERT_EQ(rs->RecordCount(), 1);
        EXPECT_EQ(rs->field(QStringLiteral("otazka")).toString(), tricky);
    }
    // Restoring clears the restriction and goes back to the design text.
    DE1().restoreDesignText(name);
    EXPECT_FALSE(DE1().isRestricted(name));
    EXPECT_EQ(DE1().run(name)->RecordCount(), 1);   // the design text: obsluha = 0
    // The text has a placeholder but no value for it, so it is refused.
    EXPECT_EQ(raisedNumber([&] { DE1().setRunTimeText(name, QStringLiteral("SELECT * FROM testy_otázky WHERE id = ?")); }),
              errors::wrongArguments) << "a placeholder without a value is refused";
    EXPECT_EQ(raisedNumber([] { DE1().setRunTimeText(QStringLiteral("sqlProvozovatele"), QStringLiteral("SELECT 1")); }),
              errors::wrongArguments) << "only SQL text commands take a run-time text";
}

TEST_P(CatalogueTest, RevizeHromadnaGivesTheDesignedColumns)
{
    const qint32 op = addOperator(QStringLiteral("Provozovatel s.r.o."));
    // The inspector row's id is written into revize.provedl below.
    const qint32 revizak = add(QStringLiteral("revizaci"), {{"prijmeni", QStringLiteral("Dvořák")}, {"jmeno", QStringLiteral("Petr")}});
    const qint32 space = addSpace(addVessel(addCentre(op, QStringLiteral("Dílna")), QStringLiteral("Zásobník")),
                                  QStringLiteral("Plášť"));
    const qint32 id = addInspection(space, QStringLiteral("R-7"), 1234.5);
    QSqlQuery q(db());
    ASSERT_TRUE(q.prepare(QStringLiteral("UPDATE revize SET provedl = ? WHERE id = ?")));
    q.addBindValue(revizak);
    q.addBindValue(id);
    ASSERT_TRUE(q.exec());

    const auto rs = DE1().run(QStringLiteral("Revize_hromadna"));
    const QStringList expected{
        "id", "cislo", "dne", "provedl", "druh", "provozovatel_nazev", "nazev_strediska", "osoba_zodp", "vytistena",
        "fakturovano", "vyjadreni", "firma", "nazev_prostor", "vyr_c_prostor", "tns_rok_vyroby", "tns_objem",
        "tns_max_prac_pretlak", "tns_zkusebni_pretlak", "tns_prac_latka", "tns_max_prac_teplota", "vyhrazeny",
        "nazev_specifikace", "ev_c_specifikace", "vyr_c_specifikace", "vyrobce", "umisteni", "vyrazena", "poznamka",
        "kontrola_manometru", "kontrola_teploměru", "kontrola_pojventilu", "kontrola_hladinoměru", "revizak", "id_tns",
        "provozovatel_id", "fakturacni_cena", "cenik_kod", "ukon", "cislo_zjist_prot"};
    EXPECT_EQ(rs->columnNames(), expected);
    ASSERT_EQ(rs->RecordCount(), 1);
    // provedl comes back as the inspector's surname and first name joined by a space, while
    // revizak keeps the id.
    EXPECT_EQ(rs->field(QStringLiteral("provedl")).toString(), QStringLiteral("Dvořák Petr"));
    EXPECT_EQ(rs->field(QStringLiteral("osoba_zodp")).toString(), QStringLiteral("Nováková Jana"));
    // provozovatel_id is the operator reached from the inspection through space, vessel and
    // centre.
    EXPECT_EQ(rs->field(QStringLiteral("provozovatel_id")).toInt(), op);
    EXPECT_EQ(rs->field(QStringLiteral("revizak")).toInt(), revizak);
}

// An editable text command whose query carries no key column: rows are found by their values.
TEST_P(CatalogueTest, EditableTextCommandWithoutKeyWritesBack)
{
    // Emptying the table leaves just the two rows added next, one per id_skupiny.
    QSqlQuery clear(db());
    ASSERT_TRUE(clear.exec(QStringLiteral("DELETE FROM zavady")));
    add(QStringLiteral("zavady"), {{"id_skupiny", 1}, {"text", QStringLiteral("koroze")}});
    add(QStringLiteral("zavady"), {{"id_skupiny", 2}, {"text", QStringLiteral("únik")}});
    const QString name = QStringLiteral("sqlZavady_nastaveni");
    // The run-time text selects no key, so the writer has to match rows on the values it read.
    DE1().setRunTimeText(name, QStringLiteral("SELECT id_skupiny, text FROM zavady ORDER BY id_skupiny, text"));
    auto rs = DE1().run(name);
    ASSERT_EQ(rs->RecordCount(), 2);
    rs->setField(QStringLiteral("text"), QStringLiteral("koroze pláště"));
    rs->Update();
    EXPECT_EQ(valueOf(QStringLiteral("SELECT text FROM zavady WHERE id_skupiny = 1")).toString(), QStringLiteral("koroze pláště"));
    // The second row, id_skupiny 2, is deleted.
    rs->MoveNext();
    rs->Delete();
    EXPECT_EQ(valueOf(QStringLiteral("SELECT count(*) FROM zavady WHERE id_skupiny = 2")).toInt(), 0);
    // The row just added is updated a second time; that write must find the row through the values
    // the first Update stored.
    rs->AddNew();
    rs->setField(QStringLiteral("id_skupiny"), 3);
    rs->setField(QStringLiteral("text"), QStringLiteral("trhlina"));
    rs->Update();
    rs->setField(QStringLiteral("text"), QStringLiteral("trhlina svaru"));
    rs->Update();
    EXPECT_EQ(valueOf(QStringLiteral("SELECT text FROM zavady WHERE id_skupiny = 3")).toString(), QStringLiteral("trhlina svaru"));
    // One row deleted and one added leave two.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT count(*) FROM zavady")).toInt(), 2);

    // Someone else changed the row meanwhile: the write fails and overwrites nothing.
    rs->MoveFirst();
    // The test's own connection is not DE1's, so it acts as the other writer.
    QSqlQuery other(db());
    ASSERT_TRUE(other.exec(QStringLiteral("UPDATE zavady SET text = 'jinde' WHERE id_skupiny = 1")));
    rs->setField(QStringLiteral("text"), QStringLiteral("přepsáno"));
    // rs still expects "koroze pláště", but the stored text is now "jinde", so no row matches and
    // Update raises rowConflict.
    EXPECT_EQ(raisedNumber([&] { rs->Update(); }), data::errors::rowConflict);
    EXPECT_EQ(valueOf(QStringLiteral("SELECT text FROM zavady WHERE id_skupiny = 1")).toString(), QStringLiteral("jinde"));
    // Puts the design text back in place of the run-time text.
    DE1().restoreDesignText(name);
}

// A delete matched the key alone: a row of a shared recordset (the due list, a vessel's spaces)
// that another workstation changed meanwhile went, the change with it. The rows unchanged go at once,
// whatever they hold: texts, days and numbers as read.
TEST_P(CatalogueTest, ADeleteOfARowChangedMeanwhileIsRefusedAndTheStoredRowShown)
{
    const qint32 vessel = addVessel(addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Jih")),
                                    QStringLiteral("Kotel"));
    // Two rows in each table, the same again for every case.
    const auto seed = [&](const QString& table) {
        // Each case empties the table and adds two rows, so every case starts from the same state.
        executeOn(db(), QStringLiteral("DELETE FROM %1").arg(table));
        for (int row : {1, 2}) {
            if (table == QLatin1String("revizeneprovedene")) {
                // revizeneprovedene rows are inserted with explicit ids 1 and 2, a text, a month
                // and a day.
                executeOn(db(), QStringLiteral("INSERT INTO revizeneprovedene (id, druh, mesic, nazev_tns, pristi_revize) "
                                               "VALUES (?, 'Provozní revize', '05/2026', 'Kotel', ?)"),
                          {row, QDate(2026, 5, 1)});
                continue;
            }
            const qint32 space = addSpace(vessel, QStringLiteral("Prostor %1").arg(row));
            // The database computes 0.1 + 0.2 itself, whose double value is not exactly 0.3, and
            // adds a day, so the unchanged row holds a fractional number and a date that its
            // delete must still match as read.
            executeOn(db(), QStringLiteral("UPDATE tns_prostory SET tns_max_prac_pretlak = 0.1 + 0.2, datum_provozni = ? "
                                           "WHERE id = ?"),
                      {QDate(2025, 4, 30), space});
        }
    };
    // Each case changes one column of the first row from the other connection. stored is what that
    // column then holds, and a null QVariant stands for NULL.
    struct {
        const char* command;
        QVariantList args;
        const char* table;
        const char* theirs;   // on the first row
        const char* column;   // what it changed
        QVariant stored;
    } const cases[] = {
        {"RevizeNeprovedene", {}, "revizeneprovedene", "UPDATE revizeneprovedene SET druh = 'Vnitřní revize' WHERE id = ?",
         "druh", QStringLiteral("Vnitřní revize")},
        {"RevizeNeprovedene", {}, "revizeneprovedene", "UPDATE revizeneprovedene SET pristi_revize = '2026-06-01' WHERE id = ?",
         "pristi_revize", QDate(2026, 6, 1)},
        {"sqlTNS_prostory", {vessel}, "tns_prostory", "UPDATE tns_prostory SET tns_objem = 250.5 WHERE id = ?", "tns_objem",
         250.5},
        {"sqlTNS_prostory", {vessel}, "tns_prostory", "UPDATE tns_prostory SET datum_provozni = NULL WHERE id = ?",
         "datum_provozni", QVariant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.column);
        const QString command = QString::fromLatin1(c.command), table = QString::fromLatin1(c.table);
        seed(table);
        const auto rs = DE1().run(command, c.args);
        ASSERT_EQ(rs->RecordCount(), 2);
        rs->MoveFirst();
        const QVariant first = rs->field(QStringLiteral("id"));
        // Keyed by the id that rs read, the change hits the first row as another workstation
        // would.
        executeOn(db(), QString::fromUtf8(c.theirs), {first});   // another workstation
        std::optional<data::RefusedWrite> refusal;
        try {
            rs->Delete();
        } catch (const RuntimeError& e) {
            // refusalAfter turns the raised error into a refusal for the current view row.
            refusal = data::refusalAfter(*rs, rs->currentViewRow(), e, data::WriteKind::Delete);
        }
        ASSERT_TRUE(refusal.has_value()) << "the changed row was deleted";
        EXPECT_EQ(refusal->kind, data::RefusedWrite::Kind::ChangedMeanwhile);
        EXPECT_EQ(data::refusalMessage(*refusal), QStringLiteral("Záznam mezitím změnil jiný uživatel. Zobrazuji uložené hodnoty."));
        // Both rows are still stored, the changed one included.
        EXPECT_EQ(valueOf(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 2);
        // After the refusal the recordset shows the stored value. NULL is checked as null, a day
        // as a date, and anything else as text, so 250.5 compares as "250.5".
        const QVariant shown = rs->field(QString::fromLatin1(c.column));
        if (c.stored.isNull())
            EXPECT_TRUE(shown.isNull()) << shown.toString().toStdString();
        else if (c.stored.typeId() == QMetaType::QDate)
            EXPECT_EQ(shown.toDate(), c.stored.toDate());
        else
            EXPECT_EQ(shown.toString(), c.stored.toString());
        // Shown as stored, it goes with the next Delete; the row unchanged goes at once.
        rs->Delete();
        rs->MoveNext();
        rs->Delete();
        EXPECT_EQ(valueOf(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 0);
    }
}

// ---- the last id the program holds

constexpr qint64 kLastId = 2147483647;

// How the program adds a row that gets its id from the table's counter; the report has one
// finding, the folder is the test's own.
struct NewRowPath {
    // Used to label the trace of each path.
    const char* name;
    // The table whose counter the path draws a new id from.
    const char* table;
    // Each path ignores the arguments it does not need.
    std::function<void(qint32 centre, qint32 report, const QString& folder)> add;
};

const NewRowPath kNewRowPaths[] = {
    {"catalogue_command", "tns_specifikace",
     [](qint32 centre, qint32, const QString&) {
         // The centre id is passed as text.
         DE1().run(QStringLiteral("sqlTNS_specifikace_add_new"), {QString::number(centre)});
     }},
    {"recordset_write", "revize_fotodokumentace",
     [](qint32, qint32 report, const QString&) {
         // A new photo row is written through the recordset's AddNew and Update rather than by a
         // command.
         const auto photos = DE1().run(QStringLiteral("sqlRevize_fotodokumentace"), {report});
         photos->AddNew();
         photos->setField(QStringLiteral("id_revize"), report);
         photos->setField(QStringLiteral("popis"), QStringLiteral("Štítek"));
         photos->Update();
     }},
    {"stored_procedure", "revize",
     [](qint32, qint32 report, const QString&) { DE1().run(QStringLiteral("spRevize_insert_copy"), {report}); }},
    // The report's findings copied under itself: one new row from the one it has.
    {"procedure_copying_rows", "revize_stav",
     [](qint32, qint32 report, const QString&) { DE1().run(QStringLiteral("spRevize_stav_insert_copy"), {report, report}); }},
    // The bank replaced by a file of one question.
    {"question_import", "testy_otázky",
     [](qint32, qint32, const QString& folder) {
         QFile file(QDir(folder).filePath(QStringLiteral("otazky.mdb")));
         // A failed ASSERT returns from this lambda only, and raisedNumber then sees no error, so
         // the checks after it fail instead.
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write(importfixture::questionFile(folder, 1));
         file.close();
         // The import runs over DE1's own connection.
         library::importQuestionBank(DE1().connection(), file.fileName());
     }},
    // A test of one question written in place of the last one.
    {"test_draw", "testy_zkoušení",
     [](qint32, qint32, const QString&) {
         library::writeTest(DE1().connection(), {library::Question{QStringLiteral("Otázka"), QStringLiteral("první"),
                                                                   QStringLiteral("druhá"), QStringLiteral("třetí"),
                                                                   QStringLiteral("a"), 1}});
     }},
    // The centre's annual plan: one row for its one space.
    {"plan", "revize_plan",
     [](qint32 centre, qint32, const QString&) {
         // Rebuilds the plan of the given centre in annual mode.
         planning::rebuildPlan(DE1().connection(), {planning::PlanMode::CentreAnnual, centre, 0, 2026, 0});
     }},
};

// No row gets an id beyond the last one the program holds: SQLite would store the next report as
// 2^31, which the program holds as -2^31, and the server refuses it in English ("nextval: reached
// maximum value of sequence").
TEST_P(CatalogueTest, NoRowGetsAnIdBeyondTheLastOneTheProgramHolds)
{
    const qint32 centre = addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Kotelna"));
    const qint32 report = addInspection(addSpace(addVessel(centre, QStringLiteral("TNS")), QStringLiteral("Prostor")),
                                        QStringLiteral("R1"));
    add(QStringLiteral("revize_stav"), {{"id_revize", report}, {"cislo", 1}, {"stav", QStringLiteral("koroze")}});
    for (const NewRowPath& path : kNewRowPaths) {
        SCOPED_TRACE(path.name);
        const QString table = QString::fromUtf8(path.table);
        // On PostgreSQL this is the sequence behind the table's id; on SQLite it stays empty and
        // is not used.
        const QString sequence = engine() == schema::Engine::PostgreSQL
                                     ? valueOf(QStringLiteral("SELECT pg_get_serial_sequence(?, 'id')"), {table}).toString()
                                     : QString();
        // Reads the counter on each call: sqlite_sequence's seq on SQLite, the sequence's
        // last_value on PostgreSQL.
        const auto counter = [&] {
            return engine() == schema::Engine::SQLite
                       ? valueOf(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {table}).toLongLong()
                       : valueOf(QStringLiteral("SELECT last_value FROM %1").arg(sequence)).toLongLong();
        };
        // The counter is set one below the last id, so the next row takes exactly 2147483647. On
        // SQLite the delete comes before the insert, so one row remains whether or not the table
        // had one.
        const QStringList setCounter = engine() == schema::Engine::SQLite
            ? QStringList{QStringLiteral("DELETE FROM sqlite_sequence WHERE name = '%1'").arg(table),
                          QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('%1', %2)").arg(table).arg(kLastId - 1)}
            : QStringList{QStringLiteral("SELECT setval('%1', %2)").arg(sequence).arg(kLastId - 1)};
        for (const QString& statement : setCounter)
            ASSERT_TRUE(QSqlQuery(db()).exec(statement)) << statement.toStdString();
        ASSERT_EQ(counter(), kLastId - 1);

        // The first add must succeed, raising nothing, and take the last id.
        ASSERT_EQ(raisedNumber([&] { path.add(centre, report, folder.path()); }), 0);
        EXPECT_EQ(valueOf(QStringLiteral("SELECT max(id) FROM %1").arg(table)).toLongLong(), kLastId);
        const qint64 rows = valueOf(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
        // Both attempts are refused with the table's sentence, so the first refusal changes
        // nothing that would let the second one through.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QString description;
            EXPECT_NE(raisedNumber([&] { path.add(centre, report, folder.path()); }, &description), 0);
            EXPECT_EQ(description, QStringLiteral("Tabulka %1 už nemá volné číslo záznamu.").arg(table));
        }
        EXPECT_EQ(valueOf(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong(), rows);
        // No id fell outside 1 to kLastId, so no id wrapped to a negative one.
        EXPECT_EQ(valueOf(QStringLiteral("SELECT count(*) FROM %1 WHERE id NOT BETWEEN 1 AND %2").arg(table).arg(kLastId)).toInt(), 0);
        // The refusals leave the counter at the last id.
        EXPECT_EQ(counter(), kLastId);
        // The catalogue stays open and no end of the program was asked for.
        EXPECT_TRUE(DE1().isOpen());
        EXPECT_EQ(endCalls, 0);
    }
}

// How a table whose key is not "id" gets a new row: a recordset's writer, or a statement.
struct KeyedTablePath {
    const char* name;
    const char* table;
    const char* key;
    const char* column;   // a text column the new row fills
    bool writer;          // else a prepared statement
};

const KeyedTablePath kKeyedTablePaths[] = {
    {"laws_by_the_writer", "zakony", "id_zakon", "nadpis", true},
    {"laws_by_a_statement", "zakony", "id_zakon", "nadpis", false},
    {"standards_by_the_writer", "normy_csn", "id_norma_csn", "pre_cislo", true},
    {"standards_by_a_statement", "normy_csn", "id_norma_csn", "pre_cislo", false},
};

// Adds one row holding "Nový" to a table keyed by its own key column, either through
// SqlTableWriter with that key or through a prepared INSERT.
class KeyedTableAtTheLastId : public CatalogueTest {
protected:
    void add(const KeyedTablePath& path)
    {
        const QString table = QString::fromLatin1(path.table);
        const QString column = QString::fromLatin1(path.column);
        if (path.writer) {
            data::RowWrite row;
            row.columns = QStringList{column};
            row.current = QVariantList{QStringLiteral("Nový")};
            dbengine::SqlTableWriter(DE1().connection(), table, QString::fromLatin1(path.key)).insertRow(row);
        } else {
            dbengine::runPrepared(DE1().connection(), QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column),
                                  {QStringLiteral("Nový")}, QStringLiteral("test"), table);
        }
    }
};

// Named from the server's words, the table would be its sequence ("Tabulka zakony_id_zakon_seq …").
TEST_P(KeyedTableAtTheLastId, RefusalNamesTheTable)
{
    for (const KeyedTablePath& path : kKeyedTablePaths) {
        SCOPED_TRACE(path.name);
        const QString table = QString::fromLatin1(path.table);
        // Here the counter sits at the last id itself, so the very first insert is refused. On
        // PostgreSQL the sequence is looked up from the key column, not from "id".
        const QStringList setCounter = engine() == schema::Engine::SQLite
            ? QStringList{QStringLiteral("DELETE FROM sqlite_sequence WHERE name = '%1'").arg(table),
                          QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('%1', %2)").arg(table).arg(kLastId)}
            : QStringList{QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), %3)")
                              .arg(table, QString::fromLatin1(path.key))
                              .arg(kLastId)};
        for (const QString& statement : setCounter)
            ASSERT_TRUE(QSqlQuery(db()).exec(statement)) << statement.toStdString();
        const qint64 rows = valueOf(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
        QString description;
        EXPECT_NE(raisedNumber([&] { add(path); }, &description), 0);
        EXPECT_EQ(description, QStringLiteral("Tabulka %1 už nemá volné číslo záznamu.").arg(table));
        // The refused insert added no row.
        EXPECT_EQ(valueOf(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong(), rows);
    }
}

// Runs this fixture's test once per engine, like CatalogueTest.
INSTANTIATE_TEST_SUITE_P(Engines, KeyedTableAtTheLastId, bothEngines(), engineTestName);

// driver selects the connection type SqlFailure sees, error is the failure to describe,
// insertsInto is the table the insert names, and told is the description expected.
struct RefusalCase {
    const char* name;
    const char* driver;
    QSqlError error;
    QString insertsInto;
    QString told;
};
// Makes gtest print a case by its name.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// Builds an error shaped like a QPSQL one, with the driver text, the server's text and the given
// state code.
QSqlError serverError(const QString& text, const QString& state)
{
    return QSqlError(QStringLiteral("QPSQL: Unable to create query"), text, QSqlError::StatementError, state);
}

// Builds an error shaped like a QSQLITE one, with the given code.
QSqlError embeddedError(const QString& text, const QString& code)
{
    return QSqlError(QStringLiteral("Unable to fetch row"), text, QSqlError::StatementError, code);
}

QSqlError guardError(const QString& text) { return embeddedError(text, QStringLiteral("1811")); }

// Where no table sentence applies, the description is the driver text, ": " and the database text.
// With an empty insertsInto, for example, "Unable to create query" and the server's text become
// "QPSQL: Unable to create query: ERROR: …".
const RefusalCase kRefusals[] = {
    // Read from the server's English words, the name would be empty under a server that speaks German.
    {"server_in_german", "QPSQL",
     serverError(QStringLiteral("FEHLER:  nextval: Maximalwert von Sequenz »revize_id_seq« erreicht (2147483647)"),
                 QStringLiteral("2200H")),
     QStringLiteral("revize"), QStringLiteral("Tabulka revize už nemá volné číslo záznamu.")},
    {"server_of_an_accented_table", "QPSQL",
     serverError(QStringLiteral("ERROR:  nextval: reached maximum value of sequence \"testy_otázky_id_seq\" (2147483647)"),
                 QStringLiteral("2200H")),
     QStringLiteral("testy_otázky"), QStringLiteral("Tabulka testy_otázky už nemá volné číslo záznamu.")},
    {"server_of_a_law", "QPSQL",
     serverError(QStringLiteral("ERROR:  nextval: reached maximum value of sequence \"zakony_id_zakon_seq\" (2147483647)"),
                 QStringLiteral("2200H")),
     QStringLiteral("zakony"), QStringLiteral("Tabulka zakony už nemá volné číslo záznamu.")},
    {"server_without_a_table", "QPSQL",
     serverError(QStringLiteral("ERROR:  nextval: reached maximum value of sequence \"x_seq\" (2147483647)"),
                 QStringLiteral("2200H")),
     QString(), QStringLiteral("QPSQL: Unable to create query: ERROR:  nextval: reached maximum value of sequence \"x_seq\" (2147483647)")},
    {"another_server_refusal", "QPSQL",
     serverError(QStringLiteral("ERROR:  value too long for type character varying(5)"), QStringLiteral("22001")),
     QStringLiteral("revize"),
     QStringLiteral("QPSQL: Unable to create query: ERROR:  value too long for type character varying(5)")},
    {"guard", "QSQLITE", guardError(QStringLiteral("Tabulka revize už nemá volné číslo záznamu.")),
     QStringLiteral("revize"), QStringLiteral("Tabulka revize už nemá volné číslo záznamu.")},
    {"guard_of_an_accented_table", "QSQLITE", guardError(QStringLiteral("Tabulka testy_otázky už nemá volné číslo záznamu.")),
     QStringLiteral("testy_otázky"), QStringLiteral("Tabulka testy_otázky už nemá volné číslo záznamu.")},
    {"guard_without_a_table", "QSQLITE", guardError(QStringLiteral("Tabulka revize už nemá volné číslo záznamu.")), QString(),
     QStringLiteral("Tabulka revize už nemá volné číslo záznamu.")},
    // A table turns no other refusal into one for want of a free id.
    {"another_embedded_refusal", "QSQLITE",
     embeddedError(QStringLiteral("UNIQUE constraint failed: revize.cislo"), QStringLiteral("2067")),
     QStringLiteral("revize"), QStringLiteral("Unable to fetch row: UNIQUE constraint failed: revize.cislo")},
};

// These cases need no database, only named connections made per case.
class NoFreeIdRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(NoFreeIdRefusal, IsToldUnderTheTableTheInsertNames)
{
    const RefusalCase& c = GetParam();
    // Each case gets its own connection name, so the cases never share a connection.
    const QString name = QStringLiteral("refusal_") + QString::fromLatin1(c.name);
    {
        // db goes out of scope before removeDatabase, so no handle to the connection is left when
        // it is removed.
        const QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(c.driver), name);
        EXPECT_EQ(dbengine::SqlFailure(c.error, db, QStringLiteral("test"), c.insertsInto).description(), c.told);
    }
    QSqlDatabase::removeDatabase(name);
}

// Each case is named after its name field.
INSTANTIATE_TEST_SUITE_P(Errors, NoFreeIdRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace

// Runs every CatalogueTest test once per engine, named by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, CatalogueTest, bothEngines(), engineTestName);

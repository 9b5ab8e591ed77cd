/*
 * Tests the vessel register's database commands on each engine. They cover the lists of vessels,
 * spaces and the parts of a space, writing back through the vessel list, moving and copying a
 * vessel, deletes that cascade or are blocked, and the list of inspection reports for a vessel.
 * Each test builds its own operator, centre, vessel, spaces and parts with the fixture's add
 * helpers and the vesselrows helpers, then runs commands by name and reads the database back. The
 * VesselProcedures helpers read whole rows without their keys and parent ids, so a copy can be
 * compared with its source value for value. MoveAndCopy is parametrised apart from the others,
 * over engine and a MoveCase that says which ids exist and whether the move should happen.
 */
#include "MasterdataFixture.h"
#include "VesselRows.h"

#include "platform/data/Recordset.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using vesselrows::addEveryPart;
using vesselrows::addSpace;

// Instantiated with bothEngines() at the end of the file, so every test on this fixture runs once
// per engine.
class VesselProcedures : public MasterdataTest {
protected:
    // Every row of a table that belongs to the parents, without keys and parent ids,
    // in key order: what a copy must repeat value for value.
    QList<QVariantList> rowsOf(const QString& sql, const QVariantList& values)
    {
        // Values are bound by position in the order given, one for each "?" in the statement.
        QSqlQuery q(db());
        // EXPECT rather than ASSERT lets the helper still return. After a failed prepare or exec
        // the loop sees no rows, so the caller gets an empty list and its own comparison fails
        // too.
        EXPECT_TRUE(q.prepare(sql));
        for (const QVariant& v : values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec());
        QList<QVariantList> rows;
        while (q.next()) {
            QVariantList row;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i) {
                // Keys and parent ids are dropped because a copy gets new ones. Every other column
                // is kept as its string form, so a date or a double such as 250.5 is compared by
                // its text.
                if (r.fieldName(i) != QLatin1String("id") && r.fieldName(i) != QLatin1String("id_tns") &&
                    r.fieldName(i) != QLatin1String("id_strediska"))
                    row.append(q.value(i).toString());
            }
            rows.append(row);
        }
        return rows;
    }

    // Spaces of one vessel in key order, so the first space of a copy lines up with the first
    // space of its source.
    QList<QVariantList> spacesOf(qint32 vessel)
    {
        return rowsOf(QStringLiteral("SELECT * FROM tns_prostory WHERE id_tns = ? ORDER BY id"), {vessel});
    }

    // Joins each part to its space and keeps parts whose space belongs to the vessel. Rows are
    // ordered by space key and then part key, so source and copy line up space by space. The table
    // name is spliced in with arg, so callers pass fixed names such as those in kPartTables.
    QList<QVariantList> partsOf(const char* table, qint32 vessel)
    {
        return rowsOf(QStringLiteral("SELECT t.* FROM %1 t JOIN tns_prostory p ON p.id = t.id_tns "
                                     "WHERE p.id_tns = ? ORDER BY p.id, t.id")
                          .arg(QLatin1String(table)),
                      {vessel});
    }
};

// For each list command, checks how many rows it returns for its argument and that every column
// the register reads is present.
TEST_P(VesselProcedures, ListsCarryTheColumnsTheRegisterReads)
{
    const qint32 centre = addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Sever"));
    const qint32 vessel = addVessel(centre, QStringLiteral("Zásobník"));
    const qint32 space = addSpace(db(), vessel, QStringLiteral("plášť"));
    addEveryPart(db(), space, QStringLiteral("A"));
    // Parts of another space stay out of this space's lists.
    addEveryPart(db(), addSpace(db(), vessel, QStringLiteral("svazek")), QStringLiteral("B"));

    // Each entry is a command name, the id it is run with (centre for vessels, vessel for spaces,
    // space for each part list) and the columns expected in its result.
    const struct {
        const char* command;
        qint32 argument;
        QStringList fields;
    } commands[] = {
        {"sqlTNS_specifikace", centre, {"id", "id_strediska", "tns_evidencni_cislo", "tns_nazev", "umisteni",
                                        "tns_vyr_cislo", "vyrobce", "zodp_prijmeni", "zodp_jmeno", "zodp_rodcislo",
                                        "vyrazena", "mimo_provoz", "poznamka"}},
        {"sqlTNS_prostory", vessel, {"id", "id_tns", "tns_nazev", "vyhrazeny", "tns_vyr_cislo", "tns_rok_vyroby",
                                     "tns_objem", "tns_max_prac_pretlak", "tns_zkusebni_pretlak", "tns_prac_latka",
                                     "tns_max_prac_teplota", "datum_vychozi", "datum_1_tz", "datum_provozni",
                                     "datum_vnitrni", "datum_zkouska_tesnosti", "datum_tlakova_zkouska",
                                     "perioda_provoz", "perioda_vnitrni", "perioda_tesnost", "perioda_tlak"}},
        {"sqlTNS_bezp_vystroj_manometr", space, {"id", "id_tns", "man_vyr_cislo", "man_umisteni", "man_trida_presnosti",
                                                 "man_rozsah", "man_prumer_pouzdra", "man_min_hodnota", "man_max_hodnota"}},
        {"sqlTNS_bezp_vystroj_teplomer", space, {"id", "id_tns", "tepl_vyr_cislo_typ", "tepl_umisteni", "tepl_rozsah",
                                                 "tepl_max_hodnota", "typ"}},
        {"sqlTNS_bezp_vystroj_pojventil", space, {"id", "id_tns", "pojvent_vyr_cislo", "pojvent_umisteni",
                                                  "pojvent_otev_tlak", "pojvent_dn", "pojvent_pn", "pojvent_typ"}},
        {"sqlTNS_bezp_vystroj_hladinomer", space, {"id", "id_tns", "hladmer_vyr_cis_typ", "hladmer_umisteni",
                                                   "hladmer_min_hlad", "hladmer_max_hlad", "typ"}},
        {"sqlTNS_bezp_vystroj_uzavarm", space, {"id", "id_tns", "uzavarm_umisteni", "uzavarm_dn", "uzavarm_pn"}},
        {"sqlTNS_bezp_vystroj_odkalarm", space, {"id", "id_tns", "odkalarm_dn", "odkalarm_pn"}},
        {"sqlTNS_prislusenstvi", space, {"id", "id_tns", "nazev", "popis"}},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        // A null result fails this command only, and SCOPED_TRACE names it in the message.
        const auto rs = DE1().run(QString::fromLatin1(c.command), {c.argument});
        ASSERT_NE(rs, nullptr);
        // The vessel has two spaces; every other list holds the one space's row alone.
        EXPECT_EQ(rs->RecordCount(), QLatin1String(c.command) == QLatin1String("sqlTNS_prostory") ? 2 : 1);
        for (const QString& field : c.fields)
            EXPECT_TRUE(rs->hasField(field)) << field.toStdString();
    }
    const auto vessels = DE1().run(QStringLiteral("sqlTNS_specifikace"), {centre});
    EXPECT_EQ(vessels->field(QStringLiteral("zodp_prijmeni")).toString(), QStringLiteral("Nováková"));
    EXPECT_EQ(vessels->field(QStringLiteral("zodp_rodcislo")).toString(), QStringLiteral("energetička"));
    const auto spaces = DE1().run(QStringLiteral("sqlTNS_prostory"), {vessel});
    // These are the values the space row holds after addSpace with no extra fields. They must come
    // back typed as a date and a double, not only as text.
    EXPECT_EQ(spaces->field(QStringLiteral("datum_provozni")).toDate(), QDate(2004, 3, 5));
    EXPECT_DOUBLE_EQ(spaces->field(QStringLiteral("tns_objem")).toDouble(), 250.5);
}

// The vessel list joins the centre's person: its rows must still write back to the vessel.
TEST_P(VesselProcedures, VesselListWritesBackThroughItsRecordset)
{
    // The first row of the centre's list is the one vessel added, so setField and Update act on
    // it.
    const qint32 centre = addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Sever"));
    const qint32 vessel = addVessel(centre, QStringLiteral("Zásobník"));
    const auto rs = DE1().run(QStringLiteral("sqlTNS_specifikace"), {centre});
    rs->setField(QStringLiteral("tns_nazev"), QStringLiteral("Boiler"));
    rs->setField(QStringLiteral("vyrazena"), 1);
    rs->Update();
    EXPECT_EQ(valueOf(QStringLiteral("SELECT tns_nazev FROM tns_specifikace WHERE id = ?"), {vessel}).toString(),
              QStringLiteral("Boiler"));
    // The joined surname must stay as it was: writing back changes the vessel row and leaves the
    // centre row alone.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT prijmeni FROM strediska WHERE id = ?"), {centre}).toString(),
              QStringLiteral("Nováková"));
}

// One move scenario: whether the moved id names a vessel, whether the target id names a centre,
// and whether the vessel is expected to end up in the target.
struct MoveCase {
    const char* name;
    bool vesselExists;
    bool targetIsCentre;
    bool moved;
};

// Parametrised over a tuple: the engine is read from its first element and the scenario from its
// second.
class MoveAndCopy : public MasterdataBase,
                    public ::testing::WithParamInterface<std::tuple<schema::Engine, MoveCase>> {
protected:
    schema::Engine engine() const override { return std::get<0>(GetParam()); }
    const MoveCase& testCase() const { return std::get<1>(GetParam()); }
};

TEST_P(MoveAndCopy, MoveChangesOnlyAnExistingVesselToAnExistingCentre)
{
    const qint32 op = addOperator(QStringLiteral("Teplárna"));
    const qint32 from = addCentre(op, QStringLiteral("Sever"));
    const qint32 to = addCentre(addOperator(QStringLiteral("Mlékárna")), QStringLiteral("Jih"));
    const qint32 vessel = addVessel(from, QStringLiteral("Zásobník"));
    // Adding 1000 to an id just created is taken here as naming no row.
    const qint32 target = testCase().targetIsCentre ? to : to + 1000;
    const qint32 moving = testCase().vesselExists ? vessel : vessel + 1000;

    // The move runs before the copy, and both get the same ids. In the valid case the moved vessel
    // and its copy both end up in the target centre. If either id names no row, neither command
    // may add or change a row.
    DE1().run(QStringLiteral("spTNS_presunout"), {moving, target});
    DE1().run(QStringLiteral("spTNS_kopirovat"), {moving, target});

    // The vessel's centre changes only when both ids are valid; otherwise it stays where it was
    // created.
    EXPECT_EQ(valueOf(QStringLiteral("SELECT id_strediska FROM tns_specifikace WHERE id = ?"), {vessel}).toInt(),
              testCase().moved ? to : from);
    // The copy lands beside the moved vessel, or nothing lands at all.
    EXPECT_EQ(count(QStringLiteral("tns_specifikace")), testCase().moved ? 2 : 1);
    // Vessels in the target centre: 2 (moved plus copy) in the valid case, 0 otherwise.
    EXPECT_EQ(count(QStringLiteral("tns_specifikace"), QStringLiteral("id_strediska = ?"), {to}), testCase().moved ? 2 : 0);
}

// The full move, then each id missing on its own, so each check is seen to block the move by
// itself.
const MoveCase kMoveCases[] = {
    {"vessel_to_centre", true, true, true},
    {"missing_vessel", false, true, false},
    {"target_no_centre", true, false, false},
};

// Test names join the engine name and the case name, for example engineName(...) +
// "_missing_vessel".
INSTANTIATE_TEST_SUITE_P(Engines, MoveAndCopy, ::testing::Combine(bothEngines(), ::testing::ValuesIn(kMoveCases)),
                         [](const ::testing::TestParamInfo<std::tuple<schema::Engine, MoveCase>>& info) {
                             return engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// A copy must repeat every non-key value of the vessel, its spaces and their parts, must leave the
// source unchanged, and must not take the inspections with it.
TEST_P(VesselProcedures, CopyRepeatsSpacesDatesPeriodsAndPartsAndLeavesTheSource)
{
    const qint32 op = addOperator(QStringLiteral("Teplárna"));
    const qint32 from = addCentre(op, QStringLiteral("Sever"));
    const qint32 to = addCentre(op, QStringLiteral("Jih"));
    // Every column gets a filled value, including both flags set to 1 and a note, so the
    // comparison covers more than default values.
    const qint32 vessel = add(QStringLiteral("tns_specifikace"),
                              {{QStringLiteral("id_strediska"), from}, {QStringLiteral("tns_nazev"), QStringLiteral("Boiler")},
                               {QStringLiteral("tns_vyr_cislo"), QStringLiteral("V-7")},
                               {QStringLiteral("tns_evidencni_cislo"), QStringLiteral("E-7")},
                               {QStringLiteral("umisteni"), QStringLiteral("kotelna")},
                               {QStringLiteral("vyrobce"), QStringLiteral("ČKD")},
                               {QStringLiteral("vyrazena"), 1}, {QStringLiteral("mimo_provoz"), 1},
                               {QStringLiteral("poznamka"), QStringLiteral("stará")}});
    const qint32 shell = addSpace(db(), vessel, QStringLiteral("plášť"));
    // The second space carries a Null volume and a pressure period of 3, so the copy must carry a
    // Null and a value set per space.
    const qint32 bundle = addSpace(db(), vessel, QStringLiteral("svazek"),
                                   {{QStringLiteral("tns_objem"), QVariant()}, {QStringLiteral("perioda_tlak"), 3}});
    addEveryPart(db(), shell, QStringLiteral("A"));
    addEveryPart(db(), bundle, QStringLiteral("B"));
    addEveryPart(db(), bundle, QStringLiteral("C"));
    // The inspection is tied to the shell both by its id_tns and by a revize_prostory row. Neither
    // row may be duplicated for the copy.
    const qint32 inspection = add(QStringLiteral("revize"), {{QStringLiteral("cislo"), QStringLiteral("R1")},
                                                              {QStringLiteral("id_tns"), shell}});
    add(QStringLiteral("revize_prostory"), {{QStringLiteral("id_revize"), inspection}, {QStringLiteral("id_tns"), shell}});
    // Snapshots are taken before the copy so the source can be checked afterwards against its own
    // earlier state.
    const auto vesselRow = rowsOf(QStringLiteral("SELECT * FROM tns_specifikace WHERE id = ?"), {vessel});
    const auto sourceSpaces = spacesOf(vessel);

    DE1().run(QStringLiteral("spTNS_kopirovat"), {vessel, to});

    // The copy is found as the only vessel in the target centre. A missing row reads as 0 through
    // toInt.
    const qint32 copy = valueOf(QStringLiteral("SELECT id FROM tns_specifikace WHERE id_strediska = ?"), {to}).toInt();
    ASSERT_NE(copy, 0);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT * FROM tns_specifikace WHERE id = ?"), {copy}), vesselRow);
    EXPECT_EQ(spacesOf(copy), sourceSpaces);
    for (const char* table : vesselrows::kPartTables) {
        SCOPED_TRACE(table);
        // partsOf orders by space and part key, so equal lists also mean the copy's spaces and
        // parts keep the source's order.
        EXPECT_EQ(partsOf(table, copy), partsOf(table, vessel));
        EXPECT_EQ(partsOf(table, copy).size(), 3);
    }
    // The source keeps everything, and the inspections stay with it alone.
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT * FROM tns_specifikace WHERE id = ?"), {vessel}), vesselRow);
    EXPECT_EQ(spacesOf(vessel), sourceSpaces);
    EXPECT_EQ(count(QStringLiteral("revize")), 1);
    EXPECT_EQ(count(QStringLiteral("revize_prostory")), 1);
}

// Deleting a vessel removes its spaces and parts, but a space linked to an inspection makes the
// delete fail.
TEST_P(VesselProcedures, DeletingAVesselTakesItsPartsButASpaceWithInspectionsBlocksIt)
{
    const qint32 centre = addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Sever"));
    const qint32 free = addVessel(centre, QStringLiteral("Volná"));
    // The free vessel has one space carrying every kind of part. The inspected vessel's space has
    // no parts, so every part table should be empty after the first delete.
    addEveryPart(db(), addSpace(db(), free, QStringLiteral("plášť")), QStringLiteral("A"));
    const qint32 inspected = addVessel(centre, QStringLiteral("Revidovaná"));
    const qint32 space = addSpace(db(), inspected, QStringLiteral("plášť"));
    const qint32 inspection = add(QStringLiteral("revize"), {{QStringLiteral("cislo"), QStringLiteral("R1")}});
    add(QStringLiteral("revize_prostory"), {{QStringLiteral("id_revize"), inspection}, {QStringLiteral("id_tns"), space}});

    QSqlQuery q(db());
    // Raw SQL on the connection, not a command: the removal of spaces and parts must come from the
    // schema itself.
    EXPECT_TRUE(q.exec(QStringLiteral("DELETE FROM tns_specifikace WHERE id = %1").arg(free)));
    EXPECT_EQ(count(QStringLiteral("tns_prostory"), QStringLiteral("id_tns = ?"), {free}), 0);
    for (const char* table : vesselrows::kPartTables)
        EXPECT_EQ(count(QString::fromLatin1(table)), 0) << table;
    // The revize_prostory row on the vessel's space must make this delete fail.
    EXPECT_FALSE(q.exec(QStringLiteral("DELETE FROM tns_specifikace WHERE id = %1").arg(inspected)));
    // The space is still there, so the failed delete removed nothing.
    EXPECT_EQ(count(QStringLiteral("tns_prostory"), QStringLiteral("id_tns = ?"), {inspected}), 1);
}

TEST_P(VesselProcedures, ReportsOfAVesselOnceEachNewestFirst)
{
    const qint32 op = addOperator(QStringLiteral("Teplárna"));
    const qint32 centre = addCentre(op, QStringLiteral("Sever"));
    const qint32 vessel = addVessel(centre, QStringLiteral("Zásobník"));
    const qint32 shell = addSpace(db(), vessel, QStringLiteral("plášť"));
    const qint32 bundle = addSpace(db(), vessel, QStringLiteral("svazek"));
    // A space of another vessel in the same centre; its report must not appear in this vessel's
    // list.
    const qint32 elsewhere = addSpace(db(), addVessel(centre, QStringLiteral("Jiná")), QStringLiteral("plášť"));
    const qint32 inspector = addInspector(QStringLiteral("Kovář"), QStringLiteral("Jan"));
    // Adds a report whose id_tns is the first listed space, and one revize_prostory row for each
    // listed space.
    const auto report = [&](const char* number, const QDate& date, const QVariant& by, QList<qint32> spaces) {
        const qint32 id = add(QStringLiteral("revize"), {{QStringLiteral("cislo"), QString::fromLatin1(number)},
                                                        {QStringLiteral("dne"), date},
                                                        {QStringLiteral("druh"), QStringLiteral("Provozní revize")},
                                                        {QStringLiteral("provedl"), by},
                                                        {QStringLiteral("id_tns"), spaces.first()},
                                                        {QStringLiteral("vytistena"), 1},
                                                        {QStringLiteral("cislo_zjist_prot"), QStringLiteral("ZP-1")}});
        for (qint32 s : spaces)
            add(QStringLiteral("revize_prostory"), {{QStringLiteral("id_revize"), id}, {QStringLiteral("id_tns"), s}});
        return id;
    };
    // Covering both spaces, it is still one row.
    const qint32 both = report("R-00002", QDate(2025, 4, 1), inspector, {shell, bundle});
    // No inspector: provedl is stored as Null.
    const qint32 older = report("R-00009", QDate(2024, 4, 1), QVariant(), {bundle});
    // Same date as the first report but added later and with a higher number; the expected order
    // puts it first.
    const qint32 sameDay = report("R-00003", QDate(2025, 4, 1), inspector, {shell});
    // The newest report, but on the other vessel's space, so it must stay out.
    report("R-00004", QDate(2026, 1, 1), inspector, {elsewhere});

    const auto rs = DE1().run(QStringLiteral("sqlRevize_podle_specifikace"), {vessel});
    // Three rows: the report linked to both spaces counts once, and the other vessel's report is
    // left out.
    ASSERT_EQ(rs->RecordCount(), 3);
    for (const char* field : {"ID", "cislo", "dne", "provedl", "druh", "provozovatel_nazev", "nazev_strediska",
                              "vytistena", "fakturovano", "cislo_zjist_prot"})
        EXPECT_GE(rs->columnIndex(QString::fromLatin1(field)), 0) << field;
    QList<qint32> ids;
    // Walks the rows from first to end to collect their ids in the order returned.
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        ids << rs->field(QStringLiteral("ID")).toInt();
    EXPECT_EQ(ids, (QList<qint32>{sameDay, both, older}));
    rs->MoveFirst();
    // The first row is the same-day report. provedl reads as the inspector's surname and first
    // name with a space between.
    EXPECT_EQ(rs->field(QStringLiteral("provedl")).toString(), QStringLiteral("Kovář Jan"));
    EXPECT_EQ(rs->field(QStringLiteral("provozovatel_nazev")).toString(), QStringLiteral("Teplárna"));
    EXPECT_EQ(rs->field(QStringLiteral("nazev_strediska")).toString(), QStringLiteral("Sever"));
    EXPECT_EQ(rs->field(QStringLiteral("dne")).toDate(), QDate(2025, 4, 1));
    // The last row is the oldest report, the one without an inspector.
    rs->MoveLast();
    // Without an inspector the name is empty, not Null.
    EXPECT_FALSE(rs->field(QStringLiteral("provedl")).isNull());
    EXPECT_EQ(rs->field(QStringLiteral("provedl")).toString(), QString());
    // An unknown vessel gives a recordset with no rows.
    EXPECT_EQ(DE1().run(QStringLiteral("sqlRevize_podle_specifikace"), {vessel + 1000})->RecordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, VesselProcedures, bothEngines(), engineTestName);

}  // namespace

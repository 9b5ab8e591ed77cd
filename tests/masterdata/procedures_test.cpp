/*
 * Runs the program's named commands and procedures against fixture data on each database engine.
 * It checks the fields that each result exposes and the values the commands join or count. It
 * checks that a new price list copies only the template rows and that protocol numbers come from
 * the training series. It also checks that deletes through a recordset are refused while dependent
 * rows remain. A small helper turns an action into a failure number so that the delete cases can
 * be compared.
 */
#include "MasterdataFixture.h"

#include "core/ErrorLog.h"
#include "platform/RuntimeError.h"
#include "platform/data/Recordset.h"

namespace {

class Procedures : public MasterdataTest {};

TEST_P(Procedures, ResultFieldsAsTheWindowsReadThem)
{
    const qint32 inspector = addInspector(QStringLiteral("Kovář"), QStringLiteral("Jan"));
    const qint32 op = addOperator(QStringLiteral("Teplárna"));
    const qint32 centre = addCentre(op, QStringLiteral("Sever"), inspector);
    const qint32 member = addStaff(centre, QStringLiteral("Dvořák"), QDate(2004, 3, 5));
    addContact(centre, QStringLiteral("Eva"));
    addVessel(centre, QStringLiteral("Zásobník"));
    addTemplateItem(QStringLiteral("A1"), 500);

    // Each entry names a command, its arguments and the fields that its result must offer to the
    // windows that read it.
    const struct {
        const char* command;
        QVariantList args;
        QStringList fields;
    } commands[] = {
        {"sqlProvozovatele", {}, {"id", "nazev", "adresa", "psc", "mesto", "ico", "dic", "telefon", "fax", "email", "banka",
                                  "smlouva_cislo", "poznamka", "provozovatel_psc_mesto"}},
        {"sqlStredisko_vyber", {op}, {"id", "id_provozovatele", "nazev", "adresa", "psc", "mesto", "prijmeni", "jmeno",
                                      "rc", "id_revizaka"}},
        {"sqlStredisko_vyber_id", {centre}, {"id", "id_provozovatele", "provozovatel_stredisko", "prijmeni", "jmeno",
                                             "rc", "id_revizaka", "revizak_prijmeni_jmeno", "zodp_jmeno_prijmeni"}},
        {"sqlStrediska_kontakty", {centre}, {"id", "id_strediska", "jmeno", "funkce", "telefon", "email"}},
        {"sqlObsluhy_podle_strediska", {centre}, {"id", "id_strediska", "prijmeni", "jmeno", "prijmenijmeno", "rc",
                                                  "prac_zaraz", "vyskolen_pro", "posl_skoleni", "pristi_skoleni",
                                                  "posl_lek_prohl", "pristi_lek_prohl", "protokol"}},
        {"sqlObsluhy_podle_id", {member}, {"obsluha_jmeno", "obsluha_prijmeni", "obsluha_jmeno_prijmeni", "obsluha_rc",
                                           "prac_zaraz", "protokol", "posl_skoleni", "provozovatel_nazev",
                                           "provozovatel_adresa", "provozovatel_psc_mesto", "strediska_nazev",
                                           "strediska_adresa", "stredisko_psc_mesto"}},
        {"sqlPocet_TNS_provozovatele", {op}, {"pocet_tns"}},
        {"sqlTNS_specifikace_podle_osoby_zodp", {centre}, {"tns_nazev", "umisteni", "vyr_ev_cislo", "jmeno_prijmeni", "rc"}},
        {"sqlRevizaci", {}, {"id", "prijmeni_jmeno"}},
        {"sqlCenik_podle_provozovatele", {op}, {"id", "kod", "ukon", "objem_min", "objem_max", "cena", "koruny",
                                                "id_provozovatel", "cena_procenta"}},
        {"sqlTNS_specifikace", {centre}, {"id", "id_strediska"}},
    };
    // SCOPED_TRACE tags each failure with its command. ASSERT_NE ends the test at the first
    // command that returns no recordset, because the field checks would then dereference null.
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        const auto rs = DE1().run(QString::fromLatin1(c.command), c.args);
        ASSERT_NE(rs, nullptr);
        for (const QString& field : c.fields)
            EXPECT_TRUE(rs->hasField(field)) << field.toStdString();
    }

    const auto centreRow = DE1().run(QStringLiteral("sqlStredisko_vyber_id"), {centre});
    // The operator's and the centre's names are joined with " - ", which gives "Teplárna - Sever".
    EXPECT_EQ(centreRow->field(QStringLiteral("provozovatel_stredisko")).toString(), QStringLiteral("Teplárna - Sever"));
    EXPECT_EQ(centreRow->field(QStringLiteral("zodp_jmeno_prijmeni")).toString(), QStringLiteral("Jana Nováková"));
    const auto inspectors = DE1().run(QStringLiteral("sqlRevizaci"));
    // The centre's inspector name must match the one sqlRevizaci gives for the only inspector
    // added.
    EXPECT_EQ(centreRow->field(QStringLiteral("revizak_prijmeni_jmeno")), inspectors->field(QStringLiteral("prijmeni_jmeno")));
    const auto member1 = DE1().run(QStringLiteral("sqlObsluhy_podle_id"), {member});
    EXPECT_EQ(member1->field(QStringLiteral("posl_skoleni")).toDate(), QDate(2004, 3, 5));
    // The postcode and the town are joined with one blank, as in "61200 Brno".
    EXPECT_EQ(member1->field(QStringLiteral("stredisko_psc_mesto")).toString(), QStringLiteral("61200 Brno"));
    // The operator has one vessel through its single centre, so the count is 1.
    EXPECT_EQ(DE1().run(QStringLiteral("sqlPocet_TNS_provozovatele"), {op})->field(QStringLiteral("pocet_tns")).toInt(), 1);
    EXPECT_EQ(DE1().run(QStringLiteral("sqlTNS_specifikace_podle_osoby_zodp"), {centre})
                  ->field(QStringLiteral("vyr_ev_cislo")).toString(),
              QStringLiteral("Zásobník-V / Zásobník-E"));
}

TEST_P(Procedures, CentreWithoutInspectorHasNoInspectorName)
{
    const qint32 centre = addCentre(addOperator(QStringLiteral("Teplárna")), QStringLiteral("Jih"));
    // A centre added without an inspector must give NULL rather than an empty name.
    EXPECT_TRUE(DE1().run(QStringLiteral("sqlStredisko_vyber_id"), {centre})
                    ->field(QStringLiteral("revizak_prijmeni_jmeno")).isNull());
}

TEST_P(Procedures, NewPriceListCopiesTheTemplateOnly)
{
    addTemplateItem(QStringLiteral("A1"), 500);
    addTemplateItem(QStringLiteral("A2"), 750);
    const qint32 other = addOperator(QStringLiteral("Jiný"));
    // A row owned by another operator must not be copied. Only rows with no operator form the
    // template.
    add(QStringLiteral("cenik"), {{QStringLiteral("id_provozovatel"), other}, {QStringLiteral("kod"), QStringLiteral("X9")}});
    const qint32 op = addOperator(QStringLiteral("Nový"));
    // The copy keeps the template order, so A1 comes first and A2, with its 750, comes last. The
    // two template rows stay without an operator afterwards.
    DE1().run(QStringLiteral("sqlCenik_novy"), {op});
    const auto list = DE1().run(QStringLiteral("sqlCenik_podle_provozovatele"), {op});
    ASSERT_EQ(list->RecordCount(), 2);
    EXPECT_EQ(list->field(QStringLiteral("kod")).toString(), QStringLiteral("A1"));
    list->MoveLast();
    EXPECT_EQ(list->field(QStringLiteral("kod")).toString(), QStringLiteral("A2"));
    EXPECT_DOUBLE_EQ(list->field(QStringLiteral("cena")).toDouble(), 750);
    EXPECT_EQ(count(QStringLiteral("cenik"), QStringLiteral("id_provozovatel IS NULL")), 2);
}

TEST_P(Procedures, RecordNumberComesFromTheTrainingSeries)
{
    // With the prefix "OB-" and the counter 00009, the first protocol is "OB-00009" and the second
    // is "OB-00010". The stored counter then reads 00011.
    execute(QStringLiteral("UPDATE firma SET c_vyskoleni_pre = ?, c_vyskoleni_post = ?"),
            {QStringLiteral("OB-"), QStringLiteral("00009")});
    const qint32 member = addStaff(addCentre(addOperator(QStringLiteral("T")), QStringLiteral("S")), QStringLiteral("D"));
    DE1().run(QStringLiteral("spObsluhy_protokol_update"), {member});
    EXPECT_EQ(valueOf(QStringLiteral("SELECT protokol FROM obsluhy WHERE id = ?"), {member}).toString(),
              QStringLiteral("OB-00009"));
    DE1().run(QStringLiteral("spObsluhy_protokol_update"), {member});
    EXPECT_EQ(valueOf(QStringLiteral("SELECT protokol FROM obsluhy WHERE id = ?"), {member}).toString(),
              QStringLiteral("OB-00010"));
    // An unknown member takes no number from the series.
    DE1().run(QStringLiteral("spObsluhy_protokol_update"), {member + 1000});
    EXPECT_EQ(valueOf(QStringLiteral("SELECT c_vyskoleni_post FROM firma")).toString(), QStringLiteral("00011"));
}

// Returns 0 when the action succeeds and the error's number when it throws a RuntimeError. It
// returns -1 for a RuntimeError numbered 0, so that every refusal differs from success. Other
// exceptions pass through.
int failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const RuntimeError& e) {
        return e.number() == 0 ? -1 : e.number();
    }
    return 0;
}

TEST_P(Procedures, DeletesThatWouldLoseDataAreRefused)
{
    const qint32 withCentre = addOperator(QStringLiteral("Se střediskem"));
    const qint32 centre = addCentre(withCentre, QStringLiteral("Sever"));
    addVessel(centre, QStringLiteral("Zásobník"));
    const qint32 bare = addCentre(withCentre, QStringLiteral("Jih"));
    addContact(bare, QStringLiteral("Eva"));
    addStaff(bare, QStringLiteral("Dvořák"));
    const qint32 priced = addOperator(QStringLiteral("Jen ceník"));
    add(QStringLiteral("cenik"), {{QStringLiteral("id_provozovatel"), priced}, {QStringLiteral("kod"), QStringLiteral("X")}});

    auto operators = DE1().run(QStringLiteral("sqlProvozovatele"));
    // On the first row, the operator that still has a centre, the delete must fail and both
    // operators stay.
    EXPECT_NE(failureOf([&] { operators->Delete(); }), 0);
    EXPECT_EQ(count(QStringLiteral("provozovatel")), 2);

    auto centres = DE1().run(QStringLiteral("sqlStredisko_vyber"), {withCentre});
    // The first centre, Sever, still has a vessel, so the delete is refused and the vessel
    // remains.
    EXPECT_NE(failureOf([&] { centres->Delete(); }), 0);
    EXPECT_EQ(count(QStringLiteral("tns_specifikace")), 1);

    centres = DE1().run(QStringLiteral("sqlStredisko_vyber"), {withCentre});
    centres->MoveLast();
    // The last centre, Jih, has only a contact and a staff member, so it is deleted together with
    // both of them.
    EXPECT_EQ(failureOf([&] { centres->Delete(); }), 0);
    EXPECT_EQ(count(QStringLiteral("strediska_kontakty")), 0);
    EXPECT_EQ(count(QStringLiteral("obsluhy")), 0);

    operators = DE1().run(QStringLiteral("sqlProvozovatele"));
    operators->MoveLast();
    // The last operator owns only a price item, so it is deleted and the item goes with it.
    EXPECT_EQ(failureOf([&] { operators->Delete(); }), 0);
    EXPECT_EQ(count(QStringLiteral("cenik")), 0);
}

// Runs every test of the suite once for each engine given by bothEngines.
INSTANTIATE_TEST_SUITE_P(Engines, Procedures, bothEngines(), engineTestName);

}  // namespace

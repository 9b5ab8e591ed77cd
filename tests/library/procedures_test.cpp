/*
 * Checks the library's named commands against the seeded sample data: test circuits per audience,
 * law categories and law search, full law text, standards by group or search text, and a
 * standard's harmonisations and amendments. Each check runs a command through DE1 and compares one
 * column over all returned rows, using column(). The law tests first empty zakony and insert their
 * own rows with addLaw, while the circuit, standard and sample tests rely on the seeded data. The
 * suite is instantiated over bothEngines(), and engineTestName names each instance.
 */
#include "LibraryFixture.h"

#include "platform/data/Recordset.h"

namespace {

// Values of one field over every row of a command's recordset, in order.
QStringList column(const QString& command, const QVariantList& args, const QString& field)
{
    // Every run of a command in these tests comes after Zavri_recordset on that command.
    // FullTextOfOneLaw does the same by hand before its direct runs.
    Zavri_recordset(command);
    const auto rs = DE1().run(command, args);
    QStringList values;
    // The field must name a column of the result. Rows with id 1, 2 and 3 give {"1", "2", "3"},
    // and an empty recordset gives an empty list.
    for (int row = 0; row < rs->RecordCount(); ++row)
        values << rs->valueAt(row, rs->columnIndex(field)).toString();
    return values;
}

using ProceduresTest = LibraryTest;

TEST_P(ProceduresTest, CircuitsOfEachAudience)
{
    const QString cmd = QStringLiteral("sqlTestyOkruhy_vyber");
    // Audience 1 gets circuits 1–3, audience 2 gets 1, 2 and 4, and audience 3 gets none.
    EXPECT_EQ(column(cmd, {1}, QStringLiteral("id")), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column(cmd, {2}, QStringLiteral("id")), (QStringList{"1", "2", "4"}));
    EXPECT_EQ(column(cmd, {3}, QStringLiteral("id")), QStringList());
    // first() is only valid here because the audience-2 check above expects a non-empty list.
    EXPECT_EQ(column(cmd, {2}, QStringLiteral("popis")).first(), QStringLiteral("Obecné zásady bezpečnosti (ukázka)"));
}

// rozcleneni is the category argument and nazev the search text. A single space as category
// switches to searching every category by nazev. Any other category returns that category exactly
// and ignores the text.
struct LawCase {
    const char* name;
    const char* rozcleneni;
    const char* nazev;
    QStringList headings;
};

// Headings are expected in Czech collation, so Č sorts after C and before V. The quote case passes
// SQL as a bound value, so it matches nothing.
const LawCase kLawCases[] = {
    {"category_exact_in_czech_order", "Zákony", "", {"Zákon o bezpečnosti", "Zákon o čištění kotlů"}},
    {"category_ignores_the_text", "Vyhlášky", "nic", {"ČÁST PRVNÍ vyhlášky o kotlích", "Vyhláška o nádobách"}},
    {"category_untrimmed_is_another", " Zákony", "", {}},
    {"search_capitals_find_small_letters", " ", "ČIŠT", {"Zákon o čištění kotlů"}},
    {"search_small_letters_find_capitals", " ", "část", {"ČÁST PRVNÍ vyhlášky o kotlích"}},
    {"search_czech_letter_anywhere", " ", "č", {"ČÁST PRVNÍ vyhlášky o kotlích", "Zákon o bezpečnosti", "Zákon o čištění kotlů"}},
    {"search_in_any_category", " ", "kotl", {"ČÁST PRVNÍ vyhlášky o kotlích", "Zákon o čištění kotlů"}},
    {"search_empty_text_lists_all", " ", "",
     {"ČÁST PRVNÍ vyhlášky o kotlích", "Vyhláška o nádobách", "Zákon o bezpečnosti", "Zákon o čištění kotlů"}},
    {"search_no_match", " ", "tlakoměr", {}},
    {"quote_is_only_text", " ", "o'; DROP TABLE zakony; --", {}},
};

TEST_P(ProceduresTest, CategoriesAreDistinctInCzechOrder)
{
    execute(QStringLiteral("DELETE FROM zakony"));
    for (const char* c : {"Vyhlášky", "Čl. normy", "Zákony", "Vyhlášky"})
        addLaw(QString::fromUtf8(c), QStringLiteral("x"));
    EXPECT_EQ(column(QStringLiteral("sqlZakony_rozcleneni"), {}, QStringLiteral("rozcleneni")),
              (QStringList{"Čl. normy", "Vyhlášky", "Zákony"}));
}

TEST_P(ProceduresTest, LawSelectionByCategoryAndSearch)
{
    execute(QStringLiteral("DELETE FROM zakony"));
    const char* const rows[][2] = {{"Zákony", "Zákon o čištění kotlů"},
                                   {"Zákony", "Zákon o bezpečnosti"},
                                   {"Vyhlášky", "ČÁST PRVNÍ vyhlášky o kotlích"},
                                   {"Vyhlášky", "Vyhláška o nádobách"}};
    for (const auto& r : rows)
        addLaw(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]));
    for (const LawCase& c : kLawCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(column(QStringLiteral("sqlZakony_vyber_podle_rozcleneni"),
                         {QString::fromUtf8(c.rozcleneni), QString::fromUtf8(c.nazev)}, QStringLiteral("Nadpis")),
                  c.headings);
    }
    // Still 4 rows after the quote case, so its text was never executed.
    EXPECT_EQ(count(QStringLiteral("zakony")), 4);
}

TEST_P(ProceduresTest, FullTextOfOneLaw)
{
    const qint32 withText = addLaw(QStringLiteral("X"), QStringLiteral("A"), QStringLiteral("<p>Text A</p>"));
    const qint32 without = addLaw(QStringLiteral("X"), QStringLiteral("B"));
    const QString cmd = QStringLiteral("sqlZakon_plne_zneni_vyber");
    // A law with text returns it unchanged. A law without text gives a null field, and an unknown
    // id (999999) gives no row.
    EXPECT_EQ(column(cmd, {withText}, QStringLiteral("zakon_plne_zneni")), QStringList{"<p>Text A</p>"});
    Zavri_recordset(cmd);
    EXPECT_TRUE(DE1().run(cmd, {without})->field(QStringLiteral("zakon_plne_zneni")).isNull());
    EXPECT_EQ(DE1().run(cmd, {999999})->RecordCount(), 0);
}

// predcisli "0" selects search mode, in which nazev is looked up in the name, the ČSN number and
// the EU number. Any other value is a group code, and the text is then ignored.
struct StandardCase {
    const char* name;
    const char* predcisli;
    const char* nazev;
    QStringList numbers;
};

const StandardCase kStandardCases[] = {
    {"group_by_code", "69", "", {"UKÁZKA 69 0001", "UKÁZKA 69 0002"}},
    {"group_ignores_the_text", "06", "část", {"UKÁZKA 06 0001"}},
    {"group_without_standards", "07", "", {}},
    {"search_in_name_any_case", "0", "ČÁST", {"UKÁZKA 69 0001", "UKÁZKA 69 0002"}},
    {"search_in_csn_number", "0", "06 0001", {"UKÁZKA 06 0001"}},
    {"search_in_eu_number", "0", "en 2", {"UKÁZKA 69 0002"}},
    {"search_folds_czech_letters", "0", "ÚSTŘEDNÍHO", {"UKÁZKA 06 0001"}},
    {"search_no_match", "0", "nic takového", {}},
};

TEST_P(ProceduresTest, StandardsByGroupAndSearch)
{
    for (const StandardCase& c : kStandardCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(column(QStringLiteral("sqlNormy_podle_predcisli"),
                         {QString::fromUtf8(c.predcisli), QString::fromUtf8(c.nazev)}, QStringLiteral("cislo_csn_cele")),
                  c.numbers);
    }
}

TEST_P(ProceduresTest, GroupsHarmonisationsAndAmendments)
{
    // Group codes come back distinct and sorted, including group 07, which has no standards.
    EXPECT_EQ(column(QStringLiteral("sqlNormy_predcisli"), {}, QStringLiteral("pre_cislo")),
              (QStringList{"06", "07", "69"}));
    const qint32 first = valueOf(QStringLiteral("SELECT id_norma_csn FROM normy_csn WHERE cislo_csn_cele = ?"),
                                 {QStringLiteral("UKÁZKA 69 0001")}).toInt();
    const qint32 second = valueOf(QStringLiteral("SELECT id_norma_csn FROM normy_csn WHERE cislo_csn_cele = ?"),
                                  {QStringLiteral("UKÁZKA 69 0002")}).toInt();
    // The first standard has two harmonisations and two amendments, and the second has none of
    // either.
    EXPECT_EQ(column(QStringLiteral("sqlNormy_Harmonizace"), {first}, QStringLiteral("cislo_narizeni")),
              (QStringList{"UKÁZKA 1", "UKÁZKA 2"}));
    EXPECT_EQ(column(QStringLiteral("sqlNormy_Zmeny"), {first}, QStringLiteral("zmena")),
              (QStringList{"Z1 (ukázka)", "Z2 (ukázka)"}));
    EXPECT_EQ(column(QStringLiteral("sqlNormy_Harmonizace"), {second}, QStringLiteral("rok")), QStringList());
    EXPECT_EQ(column(QStringLiteral("sqlNormy_Zmeny"), {second}, QStringLiteral("zmena")), QStringList());
}

TEST_P(ProceduresTest, SampleQuestionsAreMarkedAndAnswerable)
{
    // A non-empty table keeps the zero-count checks below from passing vacuously.
    EXPECT_GT(count(QStringLiteral("testy_otázky")), 0);
    // Every seeded question is marked as a sample, names a listed circuit, carries its flag and a letter a-c.
    EXPECT_EQ(count(QStringLiteral("testy_otázky"), QStringLiteral("otazka NOT LIKE 'Ukázková otázka:%'")), 0);
    EXPECT_EQ(count(QStringLiteral("testy_otázky"), QStringLiteral("spravna NOT IN ('a', 'b', 'c')")), 0);
    EXPECT_EQ(count(QStringLiteral("testy_otázky"), QStringLiteral("okruh NOT IN (SELECT id FROM testy_okruhy)")), 0);
    for (int circuit = 1; circuit <= 4; ++circuit)
        EXPECT_EQ(count(QStringLiteral("testy_otázky"), QStringLiteral("okruh = ? AND o%1 <> 1").arg(circuit), {circuit}), 0);
    EXPECT_EQ(count(QStringLiteral("zakony"), QStringLiteral("nadpis NOT LIKE '%ukázkov%'")), 0);
    EXPECT_EQ(count(QStringLiteral("normy_csn"), QStringLiteral("cislo_csn_cele NOT LIKE 'UKÁZKA%'")), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ProceduresTest, bothEngines(), engineTestName);

}  // namespace

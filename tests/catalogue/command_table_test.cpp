/*
 * Checks the command catalogue against a fixed list of expected commands. A parameterised suite
 * looks up each row of kExpected with findCommand and compares its kind, parameter count, row flag
 * and recordset mode. It also checks that lookup ignores letter case and that editable procedures
 * and inserts into id-keyed tables name their table. Plain tests then check the table as a whole:
 * its size and counts per kind, the distinct procedures it calls, the shape declarations and the
 * two restrictable texts. kExpected and the counts in those tests must change together with the
 * catalogue.
 */
#include "core/catalogue/Catalogue.h"
#include "core/catalogue/CommandTable.h"
#include "database/procedures/Registry.h"
#include "database/schema/Schema.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace catalogue;

namespace {

using K = CommandKind;
using M = RecordsetMode;

// One row of expectations for a catalogue command. The name is UTF-8 and may hold non-ASCII
// letters, as in "Testy_zařazení", so every use converts it with QString::fromUtf8.
struct ExpectedCommand {
    const char* name;
    CommandKind kind;
    int parameterCount;
    bool returnsRows;
    RecordsetMode mode;
};

// gtest prints a failing parameter with this operator, so a failure report shows the command's
// name instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const ExpectedCommand& c) { return os << c.name; }

// Every command of the catalogue as the design declares it.
const ExpectedCommand kExpected[] = {
    {"sqlTexty", K::Procedure, 1, true, M::ReadOnly},
    {"sqlPopisky_hot_key", K::Procedure, 1, true, M::Editable},
    {"sqlObsluhy_nevyskolene", K::Procedure, 0, true, M::ReadOnly},
    {"updVelunlog", K::Sql, 11, false, M::None},
    {"texty", K::Table, 0, true, M::Editable},
    {"sqlProvozovatele", K::Procedure, 0, true, M::Editable},
    {"sqlStredisko_vyber", K::Procedure, 1, true, M::Editable},
    {"sqlStredisko_vyber_id", K::Procedure, 1, true, M::Editable},
    {"sqlRevizaci", K::Procedure, 0, true, M::ReadOnly},
    {"sqlRevizaci_SQL", K::Procedure, 0, true, M::Editable},
    {"Firma", K::Procedure, 0, true, M::Editable},
    {"spFirma_update", K::Procedure, 18, false, M::None},
    {"sqlStrediska_kontakty", K::Procedure, 1, true, M::Editable},
    {"sqlObsluhy_podle_strediska", K::Procedure, 1, true, M::Editable},
    {"sqlObsluhy_podle_id", K::Procedure, 1, true, M::Editable},
    {"spObsluhy_protokol_update", K::Procedure, 1, false, M::None},
    {"sqlSkoleni_inkrementuj", K::Procedure, 1, false, M::None},
    {"sqlCenik_vzor", K::Procedure, 0, true, M::Editable},
    {"sqlCenik_podle_provozovatele", K::Procedure, 1, true, M::Editable},
    {"sqlCenik_novy", K::Procedure, 1, false, M::None},
    {"spCenik_kopirovat", K::Procedure, 2, false, M::None},
    {"sqlPocet_TNS_provozovatele", K::Procedure, 1, true, M::ReadOnly},
    {"spTNS_kopirovat", K::Procedure, 2, false, M::None},
    {"spTNS_presunout", K::Procedure, 2, false, M::None},
    {"sqlZavady_nastaveni", K::Sql, 0, true, M::Editable},
    {"sqlCenikzdroj", K::Sql, 1, true, M::ReadOnly},
    {"sqlCenik", K::Sql, 1, true, M::ReadOnly},
    {"sqlTNS_specifikace", K::Procedure, 1, true, M::Editable},
    {"sqlTNS_prostory", K::Procedure, 1, true, M::Editable},
    {"sqlTNS_bezp_vystroj_manometr", K::Procedure, 1, true, M::Editable},
    {"sqlTNS_bezp_vystroj_teplomer", K::Procedure, 1, true, M::Editable},
    {"sqlTNS_bezp_vystroj_pojventil", K::Procedure, 1, true, M::Editable},
    {"sqlTNS_bezp_vystroj_hladinomer", K::Procedure, 1, true, M::Editable},
    {"sqlTNS_bezp_vystroj_uzavarm", K::Procedure, 1, true, M::Editable},
    {"sqlTNS_bezp_vystroj_odkalarm", K::Procedure, 1, true, M::Editable},
    {"sqlTNS_prislusenstvi", K::Procedure, 1, true, M::Editable},
    {"sqlTNS_prostory_podle_specifikace", K::Procedure, 1, true, M::ReadOnly},
    {"sqlTNS_specifikace_podle_osoby_zodp", K::Procedure, 1, true, M::ReadOnly},
    {"sqlRevize_podle_specifikace", K::Procedure, 1, true, M::ReadOnly},
    {"sqlRevize_priprava", K::Procedure, 1, true, M::ReadOnly},
    {"sqlTNS_vyber", K::Procedure, 1, true, M::Editable},
    {"sqlTNS_specifikace_add_new", K::Sql, 1, false, M::None},
    {"sqlRevize_stav_podle_idtns", K::Procedure, 1, true, M::Editable},
    {"sqlRevize_SQL", K::Procedure, 0, true, M::ReadOnly},
    {"sqlRevize_kratka", K::Procedure, 0, true, M::Editable},
    {"sqlRevize_kratka_podle_id", K::Procedure, 1, true, M::Editable},
    {"sqlRevize_prostory_podle_revize", K::Procedure, 1, true, M::Editable},
    {"sqlRevize_prostory_podle_revize_kratke", K::Procedure, 1, true, M::Editable},
    {"sqlRevize_stav", K::Procedure, 1, true, M::Editable},
    {"sqlRevize_doporuceni", K::Procedure, 1, true, M::Editable},
    {"sqlRevize_vyjadreni", K::Procedure, 1, true, M::Editable},
    {"sqlRevize_fotodokumentace", K::Procedure, 1, true, M::Editable},
    {"sqlRevize_druh", K::Procedure, 0, true, M::Editable},
    {"sqlRevize_posledni", K::Procedure, 0, true, M::ReadOnly},
    {"spRevize_insert_copy", K::Procedure, 1, false, M::None},
    {"spRevize_prostory_insert_copy", K::Procedure, 2, false, M::None},
    {"spRevize_stav_insert_copy", K::Procedure, 2, false, M::None},
    {"spRevize_doporuceni_insert_copy", K::Procedure, 2, false, M::None},
    {"spRevize_vyjadreni_insert_copy", K::Procedure, 2, false, M::None},
    {"spRevize_prostory_delete", K::Procedure, 1, false, M::None},
    {"spRevize_vytistena_update", K::Procedure, 2, false, M::None},
    {"spTNS_prostory_datum_posledni", K::Procedure, 3, false, M::None},
    {"sqlZavady_zdroj_podle_skupin", K::Procedure, 0, true, M::Editable},
    {"sqlDoporuceni_zdroj", K::Procedure, 0, true, M::Editable},
    {"sqlVyjadreni", K::Procedure, 0, true, M::Editable},
    {"spZavady_false", K::Procedure, 0, false, M::None},
    {"sqlFirma", K::Procedure, 0, true, M::Editable},
    {"sqlFakturace_cena", K::Procedure, 3, true, M::ReadOnly},
    {"sqlFakturace_cena_max", K::Procedure, 2, true, M::ReadOnly},
    {"spRevize_cena_update", K::Procedure, 5, false, M::None},
    {"sqlRevize_prostory_podle_revize_fakturac", K::Procedure, 1, true, M::ReadOnly},
    {"spZjistovaci_protokol_insert", K::Procedure, 9, false, M::None},
    {"spZjistovaci_protokol_revize_insert", K::Procedure, 8, false, M::None},
    {"sqlZjistovaci_protokol_last_1", K::Procedure, 1, true, M::ReadOnly},
    {"sqlZjistovaci_protokol_report", K::Procedure, 1, true, M::ReadOnly},
    {"sqlRevizeHromadna", K::Procedure, 20, true, M::ReadOnly},
    {"Revize_hromadna", K::Sql, 0, true, M::ReadOnly},
    {"Revize_hromadna_cena", K::Sql, 0, true, M::ReadOnly},
    {"sqlRevize_vytistena", K::Procedure, 0, false, M::None},
    {"sqlZavady_zdroj", K::Procedure, 0, false, M::None},
    {"sqlDoporuceni", K::Procedure, 0, true, M::Editable},
    {"sqlRevizniZprava", K::Procedure, 1, true, M::ReadOnly},
    {"sqlRevizeStav", K::Procedure, 1, true, M::ReadOnly},
    {"sqlRevizeDoporuceni", K::Procedure, 1, true, M::ReadOnly},
    {"sqlRevizeVyjadreni", K::Procedure, 1, true, M::ReadOnly},
    {"sqlTNSPrislusenstvi", K::Procedure, 1, true, M::ReadOnly},
    {"updRevize_Archiv", K::Sql, 57, false, M::None},
    {"revize_archiv", K::Sql, 0, true, M::ReadOnly},
    {"JeRevize_v_archivu", K::Sql, 1, true, M::ReadOnly},
    {"sqlTNS_plan", K::Procedure, 2, true, M::ReadOnly},
    {"sqlBylaRevize", K::Procedure, 2, true, M::ReadOnly},
    {"sqlPosledniRevize", K::Procedure, 2, true, M::ReadOnly},
    {"sql_zjisti_revizi_v_prostorech", K::Procedure, 2, true, M::ReadOnly},
    {"sqlVyberTNSRevizeNeprovedene", K::Procedure, 2, true, M::ReadOnly},
    {"sqlProvozovatelStrediska", K::Procedure, 2, true, M::ReadOnly},
    {"sqlRevizeNeprovedene", K::Procedure, 3, true, M::EditableServerCursor},
    {"initRevizePlan", K::Sql, 0, false, M::None},
    {"Revize_plan", K::Table, 0, true, M::ReadOnly},
    {"updRevizePlan", K::Sql, 60, false, M::None},
    {"initRevizeNeprovedene", K::Sql, 0, false, M::None},
    {"RevizeNeprovedene", K::Table, 0, true, M::EditableServerCursor},
    {"updRevizeNeprovedene", K::Sql, 9, false, M::None},
    {"sqlTestyOkruhy_vyber", K::Procedure, 1, true, M::ReadOnly},
    {"Testy_zařazení", K::Table, 0, true, M::ReadOnly},
    {"sqlTesty_otázky", K::Sql, 0, true, M::ReadOnly},
    {"Testy_otázky", K::Table, 0, true, M::EditableServerCursor},
    {"Testy_zkoušení", K::Table, 0, true, M::EditableServerCursor},
    {"updTesty_zkoušení", K::Sql, 7, false, M::None},
    {"sqlInitTesty_zkoušení", K::Sql, 0, false, M::None},
    {"sqlVyberTestOtazek", K::Sql, 0, true, M::ReadOnly},
    {"sqlNormy_Harmonizace", K::Procedure, 1, true, M::ReadOnly},
    {"sqlNormy_podle_predcisli", K::Procedure, 2, true, M::ReadOnly},
    {"sqlNormy_Zmeny", K::Procedure, 1, true, M::ReadOnly},
    {"sqlNormy_predcisli", K::Procedure, 0, true, M::ReadOnly},
    {"cmdNormy_popis", K::Sql, 1, true, M::ReadOnly},
    {"sqlZakony_rozcleneni", K::Procedure, 0, true, M::ReadOnly},
    {"sqlZakony_vyber_podle_rozcleneni", K::Procedure, 2, true, M::ReadOnly},
    {"sqlZakon_plne_zneni_vyber", K::Procedure, 1, true, M::ReadOnly},
    {"sqlClanky_rozcleneni", K::Procedure, 0, true, M::ReadOnly},
    {"sqlClanky_vyber_podle_rubriky", K::Procedure, 2, true, M::ReadOnly},
};

// The fixture holds no state. Each row of kExpected becomes one instance of every TEST_P below.
class DeclaredCommand : public ::testing::TestWithParam<ExpectedCommand> {};

TEST_P(DeclaredCommand, MatchesTheDesign)
{
    const ExpectedCommand& e = GetParam();
    // ASSERT_NE ends the test on a failed lookup, so the field checks below never dereference
    // null.
    const CommandDecl* c = findCommand(QString::fromUtf8(e.name));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, QString::fromUtf8(e.name));
    EXPECT_EQ(c->kind, e.kind);
    EXPECT_EQ(c->parameters.size(), e.parameterCount);
    EXPECT_EQ(c->returnsRows, e.returnsRows);
    EXPECT_EQ(c->mode, e.mode);
    // A command without rows has no recordset mode, and one with rows always has one.
    EXPECT_EQ(c->mode == M::None, !c->returnsRows);
}

TEST_P(DeclaredCommand, IsFoundInAnyLetterCase)
{
    const QString name = QString::fromUtf8(GetParam().name);
    // Pointers are compared, so the upper- and lower-case forms must resolve to the very same
    // declaration. If the name is missing, all three lookups give null and this passes;
    // MatchesTheDesign reports that case instead.
    EXPECT_EQ(findCommand(name.toUpper()), findCommand(name));
    EXPECT_EQ(findCommand(name.toLower()), findCommand(name));
}

TEST_P(DeclaredCommand, EditableProcedureNamesTheTableItWrites)
{
    const CommandDecl* c = findCommand(QString::fromUtf8(GetParam().name));
    ASSERT_NE(c, nullptr);
    // Shape commands are left out. Only a plain procedure whose recordset isEditable reports as
    // editable must carry a non-empty editTable.
    if (c->kind == K::Procedure && c->isEditable() && !c->isShape()) {
        EXPECT_FALSE(c->editTable.isEmpty()) << "an editable recordset without a table cannot write back";
    }
}

// An insert into a table whose ids the database gives out names that table: a refusal for want
// of a free id is told under it, never under the server's sequence.
TEST_P(DeclaredCommand, InsertNamesTheTableItAddsTo)
{
    const CommandDecl* c = findCommand(QString::fromUtf8(GetParam().name));
    ASSERT_NE(c, nullptr);
    // The pattern is static, so it is compiled once for all instances. It is anchored at the start
    // but allows leading whitespace, and it captures the first word after INSERT INTO. With
    // Unicode properties, \w also matches letters such as "š", so a name like "Testy_zkoušení" is
    // captured whole. Example: "  insert into Revize_plan (" captures "Revize_plan".
    static const QRegularExpression kInsert(QStringLiteral("^\\s*INSERT\\s+INTO\\s+(\\w+)"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch insert = kInsert.match(c->runs);
    // Only Sql commands whose text starts with an insert are checked. Every other command returns
    // with no assertion and passes.
    if (c->kind != K::Sql || !insert.hasMatch())
        return;
    // The capture is lowered, e.g. "Revize_plan" becomes "revize_plan". This comparison and the
    // EXPECT_EQ below therefore need both key.table and editTable to be stored in lower case.
    const QString table = insert.captured(1).toLower();
    // Only tables listed among the id keys of the current schema version are checked. An insert
    // into any other table passes whatever its editTable holds.
    for (const schema::IdKey& key : schema::idKeysOfVersion(schema::schemaVersion())) {
        if (key.table == table) {
            EXPECT_EQ(c->editTable, table);
        }
    }
}

// Builds the gtest name of each instance. Each ASCII letter or digit is kept and every other
// character becomes '_', so "Testy_zařazení" gives "Testy_za_azen_". The generated names must stay
// distinct across kExpected.
std::string commandTestName(const ::testing::TestParamInfo<ExpectedCommand>& info)
{
    std::string out;
    for (const QChar ch : QString::fromUtf8(info.param.name))
        out += (ch.isLetterOrNumber() && ch.unicode() < 128) ? char(ch.unicode()) : '_';
    return out;
}

// Runs the three TEST_P cases above once for every row of kExpected.
INSTANTIATE_TEST_SUITE_P(Catalogue, DeclaredCommand, ::testing::ValuesIn(kExpected), commandTestName);

TEST(CommandTable, HoldsExactlyTheDesignedCommands)
{
    // Equal sizes, names unique regardless of case, and every expected name found by
    // MatchesTheDesign together mean the table holds exactly the listed commands.
    EXPECT_EQ(commandTable().size(), int(std::size(kExpected)));
    QSet<QString> names;
    int procedures = 0, texts = 0, tables = 0;
    for (const CommandDecl& c : commandTable()) {
        // Duplicates are sought in lower case to match the case-insensitive lookup, so "Texty" and
        // "texty" would count as a clash.
        EXPECT_FALSE(names.contains(c.name.toLower())) << c.name.toStdString();
        names.insert(c.name.toLower());
        // Each comparison adds a bool, so each counter grows by 0 or 1 per command.
        procedures += c.kind == K::Procedure;
        texts += c.kind == K::Sql;
        tables += c.kind == K::Table;
    }
    // 95 + 19 + 6 = 120, the number of rows in kExpected.
    EXPECT_EQ(procedures, 95);
    EXPECT_EQ(texts, 19);
    EXPECT_EQ(tables, 6);
}

TEST(CommandTable, CallsNinetyOneDistinctProcedures)
{
    QSet<QString> called;
    for (const CommandDecl& c : commandTable()) {
        if (c.kind != K::Procedure)
            continue;
        // A shape command is counted under its parent procedure rather than its runs text.
        // findShape is dereferenced unchecked; this relies on isShape implying a shape
        // declaration, which ShapeCommandsDeclareTheirChildren checks. Stripping "dbo." and
        // lowering makes "dbo.X" and "x" count once.
        QString name = c.isShape() ? findShape(c.name)->parentProcedure : c.runs;
        if (name.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
            name = name.mid(4);
        called.insert(name.toLower());
    }
    // The 95 procedure commands collapse to 91 names, so several commands share one procedure.
    EXPECT_EQ(called.size(), 91);
}

TEST(CommandTable, ShapeCommandsDeclareTheirChildren)
{
    // The upper-case lookup shows that findShape ignores case as well. The ASSERT guards the
    // dereference on the next line.
    ASSERT_NE(findShape(QStringLiteral("SQLREVIZE_PRIPRAVA")), nullptr);
    const ShapeDecl& priprava = *findShape(QStringLiteral("sqlRevize_priprava"));
    ASSERT_EQ(priprava.children.size(), 1);
    // The shape tree of sqlRevize_priprava is two levels deep: one child,
    // sqlRevize_priprava_cisla_revizi, which in turn has the single child Command3.
    EXPECT_EQ(priprava.children[0].name, QStringLiteral("sqlRevize_priprava_cisla_revizi"));
    ASSERT_EQ(priprava.children[0].children.size(), 1);
    EXPECT_EQ(priprava.children[0].children[0].name, QStringLiteral("Command3"));
    ASSERT_NE(findShape(QStringLiteral("sqlRevizeHromadna")), nullptr);
    ASSERT_NE(findShape(QStringLiteral("sqlZjistovaci_protokol_report")), nullptr);
    for (const CommandDecl& c : commandTable()) {
        // isShape and the shape registry must agree in both directions for every command. A shape
        // declared for a non-shape command fails here as much as the reverse.
        EXPECT_EQ(c.isShape(), findShape(c.name) != nullptr) << c.name.toStdString();
    }
}

// Both restricted commands start from a text without WHERE and ORDER BY, which a restriction extends.
TEST(CommandTable, RestrictableTextsEndWithTheirJoins)
{
    // A restriction appends its own WHERE and ORDER BY, so neither base text may already hold one.
    // Both keywords are sought regardless of case. The " + " check rules out a spaced
    // concatenation operator anywhere in the text.
    for (const QString& text : {designTextRevizeHromadna(), designTextRevizeHromadnaCena()}) {
        EXPECT_FALSE(text.contains(QLatin1String("WHERE"), Qt::CaseInsensitive));
        EXPECT_FALSE(text.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive));
        EXPECT_FALSE(text.contains(QLatin1String(" + ")));
        // Trimming first lets trailing spaces or newlines pass. The text must end on the join
        // column strediska.id_provozovatele.
        EXPECT_TRUE(text.trimmed().endsWith(QLatin1String("strediska.id_provozovatele")));
    }
}

}  // namespace

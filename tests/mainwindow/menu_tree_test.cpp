/*
 * Checks the menu tree built by frmMain against the table kTree, row by row and as a whole. The
 * suite builds a single frmMain, after pointing native user settings at a temporary directory, and
 * every test reads that window through the static members. Each MenuItem instance checks one row:
 * the item's name, its containing menu, caption, visibility, enabled state, kind and lack of
 * shortcuts. The remaining tests walk the menu bar depth-first and compare the result with the
 * table's order. They also check that no action has a shortcut, that names are looked up
 * regardless of case, and the window's title and central widget.
 */
#include "core/mainwindow/frmMain.h"

#include <QAction>
#include <QMenu>
#include <QMdiArea>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Separator rows are checked for an empty text instead of their caption. Submenu rows must have a
// menu attached, and Item rows must not.
enum Kind { Item, Submenu, Separator };

// One row of the expected tree. Its place in kTree is also its expected place in the depth-first
// walk.
struct Row {
    const char* parent;  // "" for the menu bar
    // Object name of the action, used both for lookup and as the parent key of the rows under it.
    const char* name;
    // Expected action text. For a Separator the "-" is only a marker and is never compared.
    const char* caption;
    // False only for the context popups on the bar and for mnuRevize_nova.
    bool visible;
    // For a hidden popup, this is compared with its menu's enabled flag.
    bool enabled;
    Kind kind;
};

// The menu tree as designed, in order, with captions after the string table.
const Row kTree[] = {
    {"", "mnuVelun", "VELUN", true, true, Submenu},
    {"mnuVelun", "mnuNastaveni", "Nastavení firmy", true, true, Item},
    {"mnuVelun", "mnuVyhrazena_zarizeni", "Vyhrazená zařízení", true, true, Submenu},
    {"mnuVyhrazena_zarizeni", "mnuTNS", "TNS dle vyhl. 18/79 Sb.", true, true, Item},
    {"mnuVyhrazena_zarizeni", "mnuUTD", "UTZ dle vyhl. 100/95 Sb.", true, false, Item},
    {"mnuVyhrazena_zarizeni", "mnuKotle", "Kotle dle vyhl. 18/79 Sb.", true, false, Item},
    {"mnuVyhrazena_zarizeni", "mnuNTK", "NTK dle vyhl. 91/93 Sb.", true, false, Item},
    {"mnuVyhrazena_zarizeni", "mnuPlyn_zar", "Plynová zařízení dle 21/79 Sb.", true, false, Item},
    {"mnuVelun", "mnuFileBar0", "-", true, true, Separator},
    {"mnuVelun", "mnuFilePageSetup", "Nastavení tiskárny", true, true, Item},
    {"mnuVelun", "mnuFilePrint", "Tisk", true, true, Item},
    {"mnuVelun", "mnuFileExit", "Konec", true, true, Item},
    {"", "mnuRevizni_cinnost", "Revizní činnost", true, true, Submenu},
    {"mnuRevizni_cinnost", "mnuSeznam", "Provozovatelé", true, true, Item},
    {"mnuRevizni_cinnost", "mnuObsluhy", "Obsluhy", true, true, Item},
    {"mnuRevizni_cinnost", "mnuTNS_evidence", "Evidence TNS", true, true, Item},
    {"mnuRevizni_cinnost", "mnuRevizeBar0", "-", true, true, Separator},
    {"mnuRevizni_cinnost", "mnuTNSrevize", "Archiv revizních zpráv", true, true, Item},
    {"mnuRevizni_cinnost", "mnuArchiv_vytisknutych", "Archiv vytisknutých revizních zpráv", true, true, Item},
    {"mnuRevizni_cinnost", "mnuRevizeBar1", "-", true, true, Separator},
    {"mnuRevizni_cinnost", "mnuRevize_priprava", "Příprava na revizi", true, true, Item},
    {"mnuRevizni_cinnost", "mnuFakturace", "Fakturace", true, true, Item},
    {"mnuRevizni_cinnost", "mnuTNSrevize_nova", "Zápis revize", true, true, Item},
    {"mnuRevizni_cinnost", "mnuHromadna_revize", "Hromadná revize", true, true, Item},
    {"mnuRevizni_cinnost", "mnuRevizeNeprovedene", "Neprovedené revize", true, true, Item},
    {"mnuRevizni_cinnost", "mnuRevizePlan", "Plán revizí", true, true, Item},
    {"", "mnuTools", "Nástroje", true, true, Submenu},
    {"mnuTools", "mnuZalohovani", "Zálohování", true, true, Item},
    {"mnuTools", "mnuUpgrade", "Upgrade", true, false, Item},
    {"mnuTools", "mnuImportTestovýchOtázek", "Import dat z PRESWIK.CZ", true, true, Item},
    {"mnuTools", "mnuKalmiset", "Správce databáze (Kalmiset)", true, true, Item},
    {"", "mnuWindow", "Okno", true, true, Submenu},
    {"mnuWindow", "mnuWindowCascade", "&Na sebe", true, true, Item},
    {"mnuWindow", "mnuWindowTileHorizontal", "Nad sebe &vodorovně", true, true, Item},
    {"mnuWindow", "mnuWindowTileVertical", "Vedele sebe &svisle", true, true, Item},
    {"", "mnuDoplnky", "Doplňky", true, true, Submenu},
    {"mnuDoplnky", "mnuTesty", "&Testy", true, true, Item},
    {"mnuDoplnky", "mnuPravni_predpisy", "Právní a technické předpisy", true, true, Item},
    {"mnuDoplnky", "mnuNormy", "Technické normy", true, true, Item},
    {"mnuDoplnky", "mnuVzorysmluv", "Vzory smluv", true, true, Submenu},
    {"mnuVzorysmluv", "mnuProvozovatel_smlouva", "Smlouva s provozovatelem", true, true, Item},
    {"mnuVzorysmluv", "mnuVyrobce_smlouva", "Smlouva s výrobcem", true, true, Item},
    {"mnuVzorysmluv", "mnuTechpomoc_smlouva", "Smlouva - technická pomoc", true, true, Item},
    {"mnuDoplnky", "mnuZodprevizaka", "Právní zodpovědnost revizního technika", true, true, Item},
    {"mnuDoplnky", "mnuPrevodnik", "Převodník jednotek", true, true, Item},
    {"", "mnuHelp", "Nápo&věda", true, true, Submenu},
    {"mnuHelp", "mnuHelpContents", "O&bsah a rejstřík", true, true, Item},
    {"mnuHelp", "mnuHelpBar0", "-", true, true, Separator},
    {"mnuHelp", "mnuHelpAbout", "O programu ...", true, true, Item},
    {"", "mnuUvodni_strana", "                Úvodní strana", true, true, Item},
    {"", "mnuTNS_editace", "Editace TNS", false, true, Submenu},
    {"mnuTNS_editace", "mnuTNS_nova", "Nová TNS", true, true, Item},
    {"mnuTNS_editace", "mnuTNS_opravit", "Opravit údaje o TNS", true, true, Item},
    {"mnuTNS_editace", "mnuTNS_smazat", "Smazat TNS", true, true, Item},
    {"mnuTNS_editace", "mnuTNS_kopirovat", "Kopírovat TNS", true, true, Item},
    {"mnuTNS_editace", "mnuTNS_presunout", "Přesunout TNS", true, true, Item},
    {"mnuTNS_editace", "mnuTNS_seznam_tisk", "Tisk seznamu TNS ve středisku", true, true, Item},
    {"", "mnuTNS_prostor_editace", "Editace TNS prostoru", false, true, Submenu},
    {"mnuTNS_prostor_editace", "mnuTNS_prostor_novy", "Nový tlakový prostor TNS", true, true, Item},
    {"mnuTNS_prostor_editace", "mnuTNS_prostor_opravit", "Opravit údaje o tlakovém prostoru TNS", true, true, Item},
    {"mnuTNS_prostor_editace", "mnuTNS_prostor_smazat", "Smazat tlakový prostor TNS", true, true, Item},
    {"", "mnuTNS_manometr_editace", "Editace manometru", false, true, Submenu},
    {"mnuTNS_manometr_editace", "mnuTNS_manometr_novy", "Nový manometr", true, true, Item},
    {"mnuTNS_manometr_editace", "mnuTNS_manometr_opravit", "Opravit údaje o manometru", true, true, Item},
    {"mnuTNS_manometr_editace", "mnuTNS_manometr_smazat", "Smazat údaje o manometru", true, true, Item},
    {"", "mnuTNS_odkalovaci_editace", "Editace odkalovací armatury", false, true, Submenu},
    {"mnuTNS_odkalovaci_editace", "mnuTNS_odkalovaci_nova", "Nová odkalovací armatura", true, true, Item},
    {"mnuTNS_odkalovaci_editace", "mnuTNS_odkalovaci_opravit", "Opravit údaje o odkalovací armatuře", true, true,
     Item},
    {"mnuTNS_odkalovaci_editace", "mnuTNS_odkalovaci_smazat", "Smazat odkalovací armaturu", true, true, Item},
    {"", "mnuTNS_teplomer_editace", "Eitace teploměru", false, true, Submenu},
    {"mnuTNS_teplomer_editace", "mnuTNS_teplomer_novy", "Nový teploměr", true, true, Item},
    {"mnuTNS_teplomer_editace", "mnuTNS_teplomer_opravit", "Opravit údaje o teploměru", true, true, Item},
    {"mnuTNS_teplomer_editace", "mnuTNS_teplomer_smazat", "Smazat teploměr", true, true, Item},
    {"", "mnuTNS_pojistny_editace", "Editace pojistného ventilu", false, true, Submenu},
    {"mnuTNS_pojistny_editace", "mnuTNS_pojistny_novy", "Nový pojistný ventil", true, true, Item},
    {"mnuTNS_pojistny_editace", "mnuTNS_pojistny_opravit", "Opravit údaje o pojistném ventilu", true, true, Item},
    {"mnuTNS_pojistny_editace", "mnuTNS_pojistny_smazat", "Smazat pojistny ventil", true, true, Item},
    {"", "mnuTNS_hladinomer_editace", "Editace hladinoměru", false, true, Submenu},
    {"mnuTNS_hladinomer_editace", "mnuTNS_hladinomer_novy", "Nový hladinoměr", true, true, Item},
    {"mnuTNS_hladinomer_editace", "mnuTNS_hladinomer_opravit", "Opravit údaje o hladinoměru", true, true, Item},
    {"mnuTNS_hladinomer_editace", "mnuTNS_hladinomer_smazat", "Smazat údaje o hladinoměru", true, true, Item},
    {"", "mnuTNS_uzaviraci_editace", "Editace uzaviraci", false, true, Submenu},
    {"mnuTNS_uzaviraci_editace", "mnuTNS_uzaviraci_novy", "Nová uzavírací armatura", true, true, Item},
    {"mnuTNS_uzaviraci_editace", "mnuTNS_uzaviraci_opravit", "Opravit údaje o uzavírací armatuře", true, true, Item},
    {"mnuTNS_uzaviraci_editace", "mnuTNS_uzaviraci_smazat", "Smazat uzavírací armaturu", true, true, Item},
    {"", "mnuTNS_prislusenstvi_editace", "Editace příslušenství", false, true, Submenu},
    {"mnuTNS_prislusenstvi_editace", "mnuTNS_prislusenstvi_novy", "Nové příslušenství TNS", true, true, Item},
    {"mnuTNS_prislusenstvi_editace", "mnuTNS_prislusenstvi_opravit", "Příslušenství opravit", true, true, Item},
    {"mnuTNS_prislusenstvi_editace", "mnuTNS_prislusenstvi_smazat", "Smazat příslušenství", true, true, Item},
    {"", "mnuObsluha_editace", "Editace obsluhy", false, true, Submenu},
    {"mnuObsluha_editace", "mnuObsluha_nova", "Nová obsluha", true, true, Item},
    {"mnuObsluha_editace", "mnuObsluha_opravit", "Opravit údaje obsluhy", true, true, Item},
    {"mnuObsluha_editace", "mnuObsluha_smazat", "Smazat obsluhu", true, true, Item},
    {"", "mnuProvozovatel_editace", "Editace provozovatele", false, true, Submenu},
    {"mnuProvozovatel_editace", "mnuProvozovatel_novy", "Nový provozovatel", true, true, Item},
    {"mnuProvozovatel_editace", "mnuProvozovatel_opravit", "Opravit údaje o provozovateli", true, true, Item},
    {"mnuProvozovatel_editace", "mnuProvozovatel_smazat", "Smazat provozovatele", true, true, Item},
    {"", "mnuStredisko_editace", "Editace střediska", false, true, Submenu},
    {"mnuStredisko_editace", "mnuStredisko_nove", "Nové středisko", true, true, Item},
    {"mnuStredisko_editace", "mnuStredisko_opravit", "Opravit údaje o středisku", true, true, Item},
    {"mnuStredisko_editace", "mnuStredisko_smazat", "Smazat středisko", true, true, Item},
    {"", "mnuStredisko_kontakty_editace", "Editace kontaktů ve středisku", false, true, Submenu},
    {"mnuStredisko_kontakty_editace", "mnuStredisko_kontakty_novy", "Nový kontakt ve středisku", true, true, Item},
    {"mnuStredisko_kontakty_editace", "mnuStredisko_kontakty_opravit", "Opravit kontakt ve středisku", true, true,
     Item},
    {"mnuStredisko_kontakty_editace", "mnuStredisko_kontakty_smazat", "Smazat kontakt ve středisku", true, true,
     Item},
    {"", "mnuCenik_editace", "Editace ceníku", false, true, Submenu},
    {"mnuCenik_editace", "mnuCenik_nova", "Nová položka ceníku", true, true, Item},
    {"mnuCenik_editace", "mnuCenik_opravit", "Opravit položku ceníku", true, true, Item},
    {"mnuCenik_editace", "mnuCenik_smazat", "Smazat položku ceníku", true, true, Item},
    {"mnuCenik_editace", "mnuCenik_kopirovat", "Kopírovat ceník", true, true, Item},
    {"", "mnuRevizaci_editace", "Editace revizaku", false, true, Submenu},
    {"mnuRevizaci_editace", "mnuRevizaci_novy", "Přidat revizního technika", true, true, Item},
    {"mnuRevizaci_editace", "mnuRevizaci_opravit", "Opravit údaje revizního technika", true, true, Item},
    {"mnuRevizaci_editace", "mnuRevizaci_smazat", "Smazat záznam revizního technika", true, true, Item},
    {"", "mnuRevize_editace", "Editace revize", false, true, Submenu},
    {"mnuRevize_editace", "mnuRevize_nova", "Nová revizní zpráva", false, false, Item},
    {"mnuRevize_editace", "mnuRevize_opravit", "Opravit revizní zprávu", true, true, Item},
    {"mnuRevize_editace", "mnuRevize_kopie", "Kopírovat revizní zprávu", true, true, Item},
    {"mnuRevize_editace", "mnuRevize_smazat", "Smazat revizní zprávu", true, true, Item},
    {"mnuRevize_editace", "mnuRevize_nefakturovane", "Nefakturované revize", true, true, Item},
    {"mnuRevize_editace", "mnuRevize_všechny", "Všechny revizní zprávy", true, false, Item},
    {"mnuRevize_editace", "mnuRevize_tisk", "Tisk revizní zprávy", true, true, Item},
    {"mnuRevize_editace", "mnuRevize_vybrane", "Vybrané revize", true, true, Submenu},
    {"mnuRevize_vybrane", "mnuRevize_fakturace", "Zjišťovací protokol", true, true, Item},
    {"mnuRevize_vybrane", "mnuRevize_hromadny_zapis", "Hromadný zápis o závadách", true, true, Item},
};

// Settings of a throwaway folder, so the window reads no placement of the machine.
class MenuTree : public ::testing::Test {
protected:
    // Redirects the settings path before the window is constructed, so the window reads no stored
    // placement. The pointers are static, and each suite using this fixture, MenuItem included,
    // runs this hook to create its own window and directory.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir->path());
        window = new frmMain;
    }
    // Deletes the window before the directory it may have written settings into.
    static void TearDownTestSuite()
    {
        delete window;
        delete dir;
    }
    static QTemporaryDir* dir;
    static frmMain* window;
};
QTemporaryDir* MenuTree::dir = nullptr;
frmMain* MenuTree::window = nullptr;

void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class MenuItem : public MenuTree, public ::testing::WithParamInterface<Row> {};

// Finds the name of the menu that contains the action, or "" when it sits on the menu bar,
// matching kTree's parent column. A submenu's own bar or menu action is associated with that
// submenu too, so the check skips a menu whose menuAction is the action itself. "?" means neither
// was found.
QString parentName(QAction* a)
{
    for (QObject* w : a->associatedObjects()) {
        if (auto* m = qobject_cast<QMenu*>(w); m && m->menuAction() != a)
            return m->objectName();
        if (qobject_cast<QMenuBar*>(w))
            return QString();
    }
    return QStringLiteral("?");
}

// Checks one kTree row against the live action. The ASSERT stops the test before it dereferences a
// missing action.
TEST_P(MenuItem, IsAsDesigned)
{
    const Row& r = GetParam();
    QAction* a = window->action(QString::fromUtf8(r.name));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->objectName(), QString::fromUtf8(r.name));
    EXPECT_EQ(parentName(a), QString::fromUtf8(r.parent));
    if (r.kind == Separator) {
        EXPECT_TRUE(a->isSeparator());
        // A separator has no text: with the text "-" it draws as a heading showing "-".
        EXPECT_TRUE(a->text().isEmpty());
    } else
        EXPECT_EQ(a->text(), QString::fromUtf8(r.caption));
    EXPECT_EQ(a->isVisible(), r.visible);
    // Qt reports a hidden action as disabled; a hidden popup keeps its enabled flag on its menu.
    if (r.visible)
        EXPECT_EQ(a->isEnabled(), r.enabled);
    else if (a->menu())
        EXPECT_EQ(a->menu()->isEnabled(), r.enabled);
    else
        EXPECT_FALSE(a->isEnabled());
    // A submenu has its menu attached, and every other action has none.
    EXPECT_EQ(a->menu() != nullptr, r.kind == Submenu);
    // Covers every shortcut of the action, not only the primary one.
    EXPECT_TRUE(a->shortcuts().isEmpty());
}

// Builds the generated test's name from the row's name.
INSTANTIATE_TEST_SUITE_P(Tree, MenuItem, ::testing::ValuesIn(kTree), [](const auto& info) {
    // Test names allow only ASCII letters, digits and underscores.
    std::string n;
    // Names such as mnuRevize_všechny hold multi-byte UTF-8. Each byte outside ASCII letters,
    // digits and underscore becomes '_'. The cast keeps isalnum from receiving a negative char.
    // The appended row index keeps the generated names unique.
    for (const char c : std::string(info.param.name))
        n += (std::isalnum(static_cast<unsigned char>(c)) || c == '_') ? c : '_';
    return n + "_" + std::to_string(info.index);
});

// Pre-order walk: each action is recorded as parent/name before its submenu's contents. Top-level
// entries get an empty parent, for example "/mnuVelun", which matches kTree rows whose parent is
// "". Inside a submenu the parent is the submenu action's object name, so the action must carry
// the same name as the one used in kTree's parent column.
void walk(QWidget* menu, const QString& parent, QStringList& out)
{
    for (QAction* a : menu->actions()) {
        out << parent + QLatin1Char('/') + a->objectName();
        if (a->menu())
            walk(a->menu(), a->objectName(), out);
    }
}

// Fails on a missing item, an extra item or a wrong order, none of which a row-by-row check would
// catch.
TEST_F(MenuTree, HasEveryItemInOrderAndNoOther)
{
    QStringList expected;
    for (const Row& r : kTree)
        expected << QString::fromUtf8(r.parent) + QLatin1Char('/') + QString::fromUtf8(r.name);
    QStringList built;
    walk(window->menuBar(), QString(), built);
    EXPECT_EQ(built, expected);
}

// findChildren reaches every action the window owns, including any that are not attached to the
// menu tree.
TEST_F(MenuTree, NoActionHasAShortcut)
{
    for (QAction* a : window->findChildren<QAction*>())
        EXPECT_TRUE(a->shortcut().isEmpty()) << a->objectName().toStdString();
}

// Lookup ignores case, including the non-ASCII letter in mnuRevize_všechny. An unknown name gives
// nullptr for an action. A menu looked up in upper case is the object whose name keeps its
// designed spelling.
TEST_F(MenuTree, LooksUpNamesWithoutRegardToCase)
{
    EXPECT_EQ(window->action(QStringLiteral("MNUOBSLUHY")), window->action(QStringLiteral("mnuObsluhy")));
    EXPECT_EQ(window->action(QStringLiteral("mnurevize_VŠECHNY")), window->action(QStringLiteral("mnuRevize_všechny")));
    EXPECT_EQ(window->action(QStringLiteral("mnuNeni")), nullptr);
    ASSERT_NE(window->menu(QStringLiteral("MNUTNS_EDITACE")), nullptr);
    EXPECT_EQ(window->menu(QStringLiteral("mnuTNS_editace"))->objectName(), QStringLiteral("mnuTNS_editace"));
}

// The window title is upper case, unlike the menu's "VELUN" caption and the dialogs' "Velun TZ"
// title.
TEST_F(MenuTree, CarriesItsCaption)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VELUN TZ"));
}

// The central widget is the same QMdiArea that showChild and the window commands use.
TEST_F(MenuTree, HasAMultipleDocumentArea)
{
    EXPECT_EQ(window->centralWidget(), static_cast<QWidget*>(window->mdiArea()));
}

}  // namespace

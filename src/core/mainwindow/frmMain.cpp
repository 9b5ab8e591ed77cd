/*
 * Builds the main MDI window: its menu bar and hidden popup menus come from one static table, and
 * each item's member slot is connected through logEscaped. Captions are then translated through
 * the string table, and the saved placement is restored. Menus and actions are kept in hashes
 * keyed by lower-case name, so callers may use any case. Other windows register command handlers
 * with setHandler; runCommand calls them, inertItems lists items still lacking one, and
 * preparePopup enables a popup's row-dependent items. Placement is stored in twips in QSettings,
 * and closing asks for confirmation unless endWithoutQuestion set its flag.
 */
#include "frmMain.h"

#include "StringTable.h"
#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "platform/CzechFormat.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/ProgramFolder.h"
#include "platform/Process.h"
#include "platform/RuntimeError.h"
#include "platform/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QSettings>
#include <QTextCursor>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <cmath>
#include <optional>

// Application and group names of the QSettings store that both restorePlacement and savePlacement
// open.
const char* const frmMain::kSettingsApplication = "Revize";
const char* const frmMain::kSettingsSection = "Settings";

namespace {

// The web domain of the portal whose data the import brings, shown in capitals.
const char* const kPortalDomain = "PRESWIK.CZ";

// Error number carried by the RuntimeError raised when the external program cannot be started.
constexpr int kFileNotFound = 53;

// Bit flags combined with |, as in Submenu | Hidden for popup menus that are built but never shown
// on the bar. Off disables an item, and Separator turns a plain item into a separator.
enum Flag : unsigned { None = 0, Submenu = 1, Hidden = 2, Off = 4, Separator = 8 };

// One row of the menu table. handler points to a frmMain member, which is called on this window
// when the item triggers; it is nullptr for submenus, separators and items that do nothing.
struct ItemDef {
    const char* parent;   // nullptr: the menu bar
    const char* name;
    QString caption;      // as designed: a string-table id stands as its digits
    unsigned flags;
    void (frmMain::*handler)();
};

// The menu tree in design order, then the hidden popup menus.
const QList<ItemDef>& menuTree()
{
    using M = frmMain;
    // Order matters. buildMenuTree finds a parent in menus_ by name, so a submenu's row must come
    // before its children; a child whose parent is not built yet gets a null parent and lands on
    // the menu bar. Numeric captions are replaced later, by Nacti_texty_zdroju.
    static const QList<ItemDef> tree = {
        {nullptr, "mnuVelun", "VELUN", Submenu, nullptr},
        {"mnuVelun", "mnuNastaveni", "Nastavení firmy", None, &M::mnuNastaveni_Click},
        {"mnuVelun", "mnuVyhrazena_zarizeni", "Vyhrazená zařízení", Submenu, nullptr},
        {"mnuVyhrazena_zarizeni", "mnuTNS", "TNS dle vyhl. 18/79 Sb.", None, &M::mnuTNS_Click},
        {"mnuVyhrazena_zarizeni", "mnuUTD", "UTZ dle vyhl. 100/95 Sb.", Off, nullptr},
        {"mnuVyhrazena_zarizeni", "mnuKotle", "Kotle dle vyhl. 18/79 Sb.", Off, nullptr},
        {"mnuVyhrazena_zarizeni", "mnuNTK", "NTK dle vyhl. 91/93 Sb.", Off, nullptr},
        {"mnuVyhrazena_zarizeni", "mnuPlyn_zar", "Plynová zařízení dle 21/79 Sb.", Off, nullptr},
        {"mnuVelun", "mnuFileBar0", "-", Separator, nullptr},
        {"mnuVelun", "mnuFilePageSetup", "Nastavení tiskárny", None, &M::mnuFilePageSetup_Click},
        {"mnuVelun", "mnuFilePrint", "Tisk", None, &M::mnuFilePrint_Click},
        {"mnuVelun", "mnuFileExit", "Konec", None, &M::mnuFileExit_Click},

        {nullptr, "mnuRevizni_cinnost", "Revizní činnost", Submenu, nullptr},
        {"mnuRevizni_cinnost", "mnuSeznam", "Provozovatelé", None, &M::mnuSeznam_Click},
        {"mnuRevizni_cinnost", "mnuObsluhy", "Obsluhy", None, &M::mnuObsluhy_Click},
        {"mnuRevizni_cinnost", "mnuTNS_evidence", "Evidence TNS", None, &M::mnuTNS_evidence_Click},
        {"mnuRevizni_cinnost", "mnuRevizeBar0", "-", Separator, nullptr},
        {"mnuRevizni_cinnost", "mnuTNSrevize", "Archiv revizních zpráv", None, &M::mnuTNSrevize_Click},
        {"mnuRevizni_cinnost", "mnuArchiv_vytisknutych", "Archiv vytisknutých revizních zpráv", None,
         &M::mnuArchiv_vytisknutych_Click},
        {"mnuRevizni_cinnost", "mnuRevizeBar1", "-", Separator, nullptr},
        {"mnuRevizni_cinnost", "mnuRevize_priprava", "Příprava na revizi", None, &M::mnuRevize_priprava_Click},
        {"mnuRevizni_cinnost", "mnuFakturace", "Fakturace", None, &M::mnuFakturace_Click},
        {"mnuRevizni_cinnost", "mnuTNSrevize_nova", "Zápis revize", None, &M::mnuTNSrevize_nova_Click},
        {"mnuRevizni_cinnost", "mnuHromadna_revize", "Hromadná revize", None, &M::mnuHromadna_revize_Click},
        {"mnuRevizni_cinnost", "mnuRevizeNeprovedene", "Neprovedené revize", None, &M::mnuRevizeNeprovedene_Click},
        {"mnuRevizni_cinnost", "mnuRevizePlan", "Plán revizí", None, &M::mnuRevizePlan_Click},

        {nullptr, "mnuTools", "Nástroje", Submenu, nullptr},
        {"mnuTools", "mnuZalohovani", "Zálohování", None, &M::mnuZalohovani_Click},
        {"mnuTools", "mnuUpgrade", "Upgrade", Off, nullptr},
        {"mnuTools", "mnuImportTestovýchOtázek", QStringLiteral("Import dat z ") + QLatin1String(kPortalDomain), None,
         &M::mnuImportTestovýchOtázek_Click},
        {"mnuTools", "mnuKalmiset", "Správce databáze (Kalmiset)", None, &M::mnuKalmiset_Click},

        {nullptr, "mnuWindow", "Okno", Submenu, nullptr},
        {"mnuWindow", "mnuWindowCascade", "1029", None, &M::mnuWindowCascade_Click},
        {"mnuWindow", "mnuWindowTileHorizontal", "1030", None, &M::mnuWindowTileHorizontal_Click},
        {"mnuWindow", "mnuWindowTileVertical", "1031", None, &M::mnuWindowTileVertical_Click},

        {nullptr, "mnuDoplnky", "Doplňky", Submenu, nullptr},
        {"mnuDoplnky", "mnuTesty", "1114", None, &M::mnuTesty_Click},
        {"mnuDoplnky", "mnuPravni_predpisy", "1121", None, &M::mnuPravni_predpisy_Click},
        {"mnuDoplnky", "mnuNormy", "1122", None, &M::mnuNormy_Click},
        {"mnuDoplnky", "mnuVzorysmluv", "1123", Submenu, nullptr},
        {"mnuVzorysmluv", "mnuProvozovatel_smlouva", "Smlouva s provozovatelem", None,
         &M::mnuProvozovatel_smlouva_Click},
        {"mnuVzorysmluv", "mnuVyrobce_smlouva", "Smlouva s výrobcem", None, &M::mnuVyrobce_smlouva_Click},
        {"mnuVzorysmluv", "mnuTechpomoc_smlouva", "Smlouva - technická pomoc", None, &M::mnuTechpomoc_smlouva_Click},
        {"mnuDoplnky", "mnuZodprevizaka", "1126", None, &M::mnuZodprevizaka_Click},
        {"mnuDoplnky", "mnuPrevodnik", "Převodník jednotek", None, &M::mnuPrevodnik_Click},

        {nullptr, "mnuHelp", "1033", Submenu, nullptr},
        {"mnuHelp", "mnuHelpContents", "1034", None, &M::mnuHelpContents_Click},
        {"mnuHelp", "mnuHelpBar0", "-", Separator, nullptr},
        {"mnuHelp", "mnuHelpAbout", "O programu ...", None, &M::mnuHelpAbout_Click},

        {nullptr, "mnuUvodni_strana", "                Úvodní strana", None, &M::mnuUvodni_strana_Click},

        {nullptr, "mnuTNS_editace", "Editace TNS", Submenu | Hidden, nullptr},
        {"mnuTNS_editace", "mnuTNS_nova", "Nová TNS", None, &M::mnuTNS_nova_Click},
        {"mnuTNS_editace", "mnuTNS_opravit", "Opravit údaje o TNS", None, &M::mnuTNS_opravit_Click},
        {"mnuTNS_editace", "mnuTNS_smazat", "Smazat TNS", None, &M::mnuTNS_smazat_Click},
        {"mnuTNS_editace", "mnuTNS_kopirovat", "Kopírovat TNS", None, &M::mnuTNS_kopirovat_Click},
        {"mnuTNS_editace", "mnuTNS_presunout", "Přesunout TNS", None, &M::mnuTNS_presunout_Click},
        {"mnuTNS_editace", "mnuTNS_seznam_tisk", "Tisk seznamu TNS ve středisku", None, &M::mnuTNS_seznam_tisk_Click},

        {nullptr, "mnuTNS_prostor_editace", "Editace TNS prostoru", Submenu | Hidden, nullptr},
        {"mnuTNS_prostor_editace", "mnuTNS_prostor_novy", "Nový tlakový prostor TNS", None,
         &M::mnuTNS_prostor_novy_Click},
        {"mnuTNS_prostor_editace", "mnuTNS_prostor_opravit", "Opravit údaje o tlakovém prostoru TNS", None,
         &M::mnuTNS_prostor_opravit_Click},
        {"mnuTNS_prostor_editace", "mnuTNS_prostor_smazat", "Smazat tlakový prostor TNS", None,
         &M::mnuTNS_prostor_smazat_Click},

        {nullptr, "mnuTNS_manometr_editace", "Editace manometru", Submenu | Hidden, nullptr},
        {"mnuTNS_manometr_editace", "mnuTNS_manometr_novy", "Nový manometr", None, &M::mnuTNS_manometr_novy_Click},
        {"mnuTNS_manometr_editace", "mnuTNS_manometr_opravit", "Opravit údaje o manometru", None,
         &M::mnuTNS_manometr_opravit_Click},
        {"mnuTNS_manometr_editace", "mnuTNS_manometr_smazat", "Smazat údaje o manometru", None,
         &M::mnuTNS_manometr_smazat_Click},

        {nullptr, "mnuTNS_odkalovaci_editace", "Editace odkalovací armatury", Submenu | Hidden, nullptr},
        {"mnuTNS_odkalovaci_editace", "mnuTNS_odkalovaci_nova", "Nová odkalovací armatura", None,
         &M::mnuTNS_odkalovaci_nova_Click},
        {"mnuTNS_odkalovaci_editace", "mnuTNS_odkalovaci_opravit", "Opravit údaje o odkalovací armatuře", None,
         &M::mnuTNS_odkalovaci_opravit_Click},
        {"mnuTNS_odkalovaci_editace", "mnuTNS_odkalovaci_smazat", "Smazat odkalovací armaturu", None,
         &M::mnuTNS_odkalovaci_smazat_Click},

        {nullptr, "mnuTNS_teplomer_editace", "Eitace teploměru", Submenu | Hidden, nullptr},
        {"mnuTNS_teplomer_editace", "mnuTNS_teplomer_novy", "Nový teploměr", None, &M::mnuTNS_teplomer_novy_Click},
        {"mnuTNS_teplomer_editace", "mnuTNS_teplomer_opravit", "Opravit údaje o teploměru", None,
         &M::mnuTNS_teplomer_opravit_Click},
        {"mnuTNS_teplomer_editace", "mnuTNS_teplomer_smazat", "Smazat teploměr", None,
         &M::mnuTNS_teplomer_smazat_Click},

        {nullptr, "mnuTNS_pojistny_editace", "Editace pojistného ventilu", Submenu | Hidden, nullptr},
        {"mnuTNS_pojistny_editace", "mnuTNS_pojistny_novy", "Nový pojistný ventil", None,
         &M::mnuTNS_pojistny_novy_Click},
        {"mnuTNS_pojistny_editace", "mnuTNS_pojistny_opravit", "Opravit údaje o pojistném ventilu", None,
         &M::mnuTNS_pojistny_opravit_Click},
        {"mnuTNS_pojistny_editace", "mnuTNS_pojistny_smazat", "Smazat pojistny ventil", None,
         &M::mnuTNS_pojistny_smazat_Click},

        {nullptr, "mnuTNS_hladinomer_editace", "Editace hladinoměru", Submenu | Hidden, nullptr},
        {"mnuTNS_hladinomer_editace", "mnuTNS_hladinomer_novy", "Nový hladinoměr", None,
         &M::mnuTNS_hladinomer_novy_Click},
        {"mnuTNS_hladinomer_editace", "mnuTNS_hladinomer_opravit", "Opravit údaje o hladinoměru", None,
         &M::mnuTNS_hladinomer_opravit_Click},
        {"mnuTNS_hladinomer_editace", "mnuTNS_hladinomer_smazat", "Smazat údaje o hladinoměru", None,
         &M::mnuTNS_hladinomer_smazat_Click},

        {nullptr, "mnuTNS_uzaviraci_editace", "Editace uzaviraci", Submenu | Hidden, nullptr},
        {"mnuTNS_uzaviraci_editace", "mnuTNS_uzaviraci_novy", "Nová uzavírací armatura", None,
         &M::mnuTNS_uzaviraci_novy_Click},
        {"mnuTNS_uzaviraci_editace", "mnuTNS_uzaviraci_opravit", "Opravit údaje o uzavírací armatuře", None,
         &M::mnuTNS_uzaviraci_opravit_Click},
        {"mnuTNS_uzaviraci_editace", "mnuTNS_uzaviraci_smazat", "Smazat uzavírací armaturu", None,
         &M::mnuTNS_uzaviraci_smazat_Click},

        {nullptr, "mnuTNS_prislusenstvi_editace", "Editace příslušenství", Submenu | Hidden, nullptr},
        {"mnuTNS_prislusenstvi_editace", "mnuTNS_prislusenstvi_novy", "Nové příslušenství TNS", None,
         &M::mnuTNS_prislusenstvi_novy_Click},
        {"mnuTNS_prislusenstvi_editace", "mnuTNS_prislusenstvi_opravit", "Příslušenství opravit", None,
         &M::mnuTNS_prislusenstvi_opravit_Click},
        {"mnuTNS_prislusenstvi_editace", "mnuTNS_prislusenstvi_smazat", "Smazat příslušenství", None,
         &M::mnuTNS_prislusenstvi_smazat_Click},

        {nullptr, "mnuObsluha_editace", "Editace obsluhy", Submenu | Hidden, nullptr},
        {"mnuObsluha_editace", "mnuObsluha_nova", "Nová obsluha", None, &M::mnuObsluha_nova_Click},
        {"mnuObsluha_editace", "mnuObsluha_opravit", "Opravit údaje obsluhy", None, &M::mnuObsluha_opravit_Click},
        {"mnuObsluha_editace", "mnuObsluha_smazat", "Smazat obsluhu", None, &M::mnuObsluha_smazat_Click},

        {nullptr, "mnuProvozovatel_editace", "Editace provozovatele", Submenu | Hidden, nullptr},
        {"mnuProvozovatel_editace", "mnuProvozovatel_novy", "Nový provozovatel", None,
         &M::mnuProvozovatel_novy_Click},
        {"mnuProvozovatel_editace", "mnuProvozovatel_opravit", "Opravit údaje o provozovateli", None,
         &M::mnuProvozovatel_opravit_Click},
        {"mnuProvozovatel_editace", "mnuProvozovatel_smazat", "Smazat provozovatele", None,
         &M::mnuProvozovatel_smazat_Click},

        {nullptr, "mnuStredisko_editace", "Editace střediska", Submenu | Hidden, nullptr},
        {"mnuStredisko_editace", "mnuStredisko_nove", "Nové středisko", None, &M::mnuStredisko_nove_Click},
        {"mnuStredisko_editace", "mnuStredisko_opravit", "Opravit údaje o středisku", None,
         &M::mnuStredisko_opravit_Click},
        {"mnuStredisko_editace", "mnuStredisko_smazat", "Smazat středisko", None, &M::mnuStredisko_smazat_Click},

        {nullptr, "mnuStredisko_kontakty_editace", "Editace kontaktů ve středisku", Submenu | Hidden, nullptr},
        {"mnuStredisko_kontakty_editace", "mnuStredisko_kontakty_novy", "Nový kontakt ve středisku", None,
         &M::mnuStredisko_kontakty_novy_Click},
        {"mnuStredisko_kontakty_editace", "mnuStredisko_kontakty_opravit", "Opravit kontakt ve středisku", None,
         &M::mnuStredisko_kontakty_opravit_Click},
        {"mnuStredisko_kontakty_editace", "mnuStredisko_kontakty_smazat", "Smazat kontakt ve středisku", None,
         &M::mnuStredisko_kontakty_smazat_Click},

        {nullptr, "mnuCenik_editace", "Editace ceníku", Submenu | Hidden, nullptr},
        {"mnuCenik_editace", "mnuCenik_nova", "Nová položka ceníku", None, &M::mnuCenik_nova_Click},
        {"mnuCenik_editace", "mnuCenik_opravit", "Opravit položku ceníku", None, &M::mnuCenik_opravit_Click},
        {"mnuCenik_editace", "mnuCenik_smazat", "Smazat položku ceníku", None, &M::mnuCenik_smazat_Click},
        {"mnuCenik_editace", "mnuCenik_kopirovat", "Kopírovat ceník", None, &M::mnuCenik_kopirovat_Click},

        {nullptr, "mnuRevizaci_editace", "Editace revizaku", Submenu | Hidden, nullptr},
        {"mnuRevizaci_editace", "mnuRevizaci_novy", "Přidat revizního technika", None, &M::mnuRevizaci_novy_Click},
        {"mnuRevizaci_editace", "mnuRevizaci_opravit", "Opravit údaje revizního technika", None,
         &M::mnuRevizaci_opravit_Click},
        {"mnuRevizaci_editace", "mnuRevizaci_smazat", "Smazat záznam revizního technika", None,
         &M::mnuRevizaci_smazat_Click},

        {nullptr, "mnuRevize_editace", "Editace revize", Submenu | Hidden, nullptr},
        {"mnuRevize_editace", "mnuRevize_nova", "Nová revizní zpráva", Hidden | Off, &M::mnuRevize_nova_Click},
        {"mnuRevize_editace", "mnuRevize_opravit", "Opravit revizní zprávu", None, &M::mnuRevize_opravit_Click},
        {"mnuRevize_editace", "mnuRevize_kopie", "Kopírovat revizní zprávu", None, &M::mnuRevize_kopie_Click},
        {"mnuRevize_editace", "mnuRevize_smazat", "Smazat revizní zprávu", None, &M::mnuRevize_smazat_Click},
        {"mnuRevize_editace", "mnuRevize_nefakturovane", "Nefakturované revize", None,
         &M::mnuRevize_nefakturovane_Click},
        {"mnuRevize_editace", "mnuRevize_všechny", "Všechny revizní zprávy", Off, &M::mnuRevize_všechny_Click},
        {"mnuRevize_editace", "mnuRevize_tisk", "Tisk revizní zprávy", None, &M::mnuRevize_tisk_Click},
        {"mnuRevize_editace", "mnuRevize_vybrane", "Vybrané revize", Submenu, nullptr},
        {"mnuRevize_vybrane", "mnuRevize_fakturace", "Zjišťovací protokol", None, &M::mnuRevize_fakturace_Click},
        {"mnuRevize_vybrane", "mnuRevize_hromadny_zapis", "Hromadný zápis o závadách", None,
         &M::mnuRevize_hromadny_zapis_Click},
    };
    return tree;
}

// The items whose handlers carry an identity of their own on this window.
const QHash<QString, QString>& identities()
{
    // Keys are lower case because lookups go through keyOf. runCommand runs these items'
    // registered handlers through runHandled under the given identity, and runs other items'
    // handlers directly.
    static const QHash<QString, QString> ids = {
        {QStringLiteral("mnunastaveni"), QStringLiteral("frmMain.mnuNastaveni_Click()")},
        {QStringLiteral("mnuobsluhy"), QStringLiteral("frmMain.mnuObsluhy_Click()")},
        {QStringLiteral("mnufakturace"), QStringLiteral("frmMain.mnuFakturace_Click()")},
        {QStringLiteral("mnuhromadna_revize"), QStringLiteral("frmMain.mnuHromadna_revize_Click()")},
    };
    return ids;
}

// The items a popup's edit and delete follow (and the copy of the inspection popup).
const QHash<QString, QStringList>& popupRowItems()
{
    // Used by preparePopup. Each listed action is enabled only when the caller reports rows, so
    // edit and delete cannot act on an empty list; "new" items keep their state. Keys are lower
    // case, while the names keep their design case, because action() lowers them.
    static const QHash<QString, QStringList> items = {
        {"mnutns_editace", {"mnuTNS_opravit", "mnuTNS_smazat"}},
        {"mnutns_prostor_editace", {"mnuTNS_prostor_opravit", "mnuTNS_prostor_smazat"}},
        {"mnutns_manometr_editace", {"mnuTNS_manometr_opravit", "mnuTNS_manometr_smazat"}},
        {"mnutns_odkalovaci_editace", {"mnuTNS_odkalovaci_opravit", "mnuTNS_odkalovaci_smazat"}},
        {"mnutns_teplomer_editace", {"mnuTNS_teplomer_opravit", "mnuTNS_teplomer_smazat"}},
        {"mnutns_pojistny_editace", {"mnuTNS_pojistny_opravit", "mnuTNS_pojistny_smazat"}},
        {"mnutns_hladinomer_editace", {"mnuTNS_hladinomer_opravit", "mnuTNS_hladinomer_smazat"}},
        {"mnutns_uzaviraci_editace", {"mnuTNS_uzaviraci_opravit", "mnuTNS_uzaviraci_smazat"}},
        {"mnutns_prislusenstvi_editace", {"mnuTNS_prislusenstvi_opravit", "mnuTNS_prislusenstvi_smazat"}},
        {"mnuobsluha_editace", {"mnuObsluha_opravit", "mnuObsluha_smazat"}},
        {"mnuprovozovatel_editace", {"mnuProvozovatel_opravit", "mnuProvozovatel_smazat"}},
        {"mnustredisko_editace", {"mnuStredisko_opravit", "mnuStredisko_smazat"}},
        {"mnustredisko_kontakty_editace", {"mnuStredisko_kontakty_opravit", "mnuStredisko_kontakty_smazat"}},
        {"mnucenik_editace", {"mnuCenik_opravit", "mnuCenik_smazat"}},
        {"mnurevizaci_editace", {"mnuRevizaci_opravit", "mnuRevizaci_smazat"}},
        {"mnurevize_editace", {"mnuRevize_opravit", "mnuRevize_smazat", "mnuRevize_kopie"}},
    };
    return items;
}

// Handlers built here, not registered by other windows.
bool builtIn(const QString& key)
{
    // These items have frmMain members that do the work themselves, so inertItems expects no
    // registered handler for them. The two routed ones are checked under the item they forward to.
    static const QStringList names = {"mnufilepagesetup", "mnufileprint", "mnufileexit", "mnukalmiset",
                                      "mnuwindowcascade", "mnuwindowtilehorizontal", "mnuwindowtilevertical",
                                      "mnutns", "mnutnsrevize_nova"};
    return names.contains(key);
}

// Routed to another item's command.
QString routedTo(const QString& key)
{
    // Matches mnuTNS_Click and mnuTNSrevize_nova_Click, which forward to other items' handlers. A
    // built-in item that gets an empty result here needs no registration at all.
    if (key == QLatin1String("mnutns"))
        return QStringLiteral("mnutns_evidence");
    if (key == QLatin1String("mnutnsrevize_nova"))
        return QStringLiteral("mnurevize_nova");
    return {};
}

// Every lookup in menus_, actions_, handlers_ and the static hashes uses this lower-cased form, so
// "mnuWindow" and "mnuwindow" find the same entry.
QString keyOf(const QString& name) { return name.toLower(); }

// Beyond this no screen reaches, and the pixel conversion would overflow an int.
constexpr double kPlacementLimitTwips = 1e8;

// Parses the stored text as a Czech-formatted number. Text that is not a number, infinity, NaN or
// beyond ±1e8 twips gives nullopt, and restorePlacement then drops all four stored values, not
// just this one.
std::optional<double> placementValue(const QVariant& stored)
{
    const auto v = czech::parseNumber(stored.toString());
    if (!v || !std::isfinite(*v) || std::abs(*v) > kPlacementLimitTwips)
        return std::nullopt;
    return v;
}

// Written as text by way of float, so a whole twips value such as 1440 is saved as "1440", without
// decimals.
QString placementText(int twipsValue) { return QString::number(float(twipsValue)); }

}  // namespace

// The menus must exist before Nacti_texty_zdroju runs, so their numeric captions and the window's
// tag get translated. The placement is applied last, once the window is fully built.
frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("VELUN TZ"));
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    mdi_->setViewMode(QMdiArea::SubWindowView);
    setCentralWidget(mdi_);
    buildMenuTree();
    Nacti_texty_zdroju(this);
    restorePlacement();
}

frmMain::~frmMain() = default;

// Builds the rows in table order. A submenu becomes a QMenu whose menuAction stands for the item,
// while other rows become plain actions; each is owned by its parent menu or the menu bar. Every
// action is stored under its lower-case name, and its design name is appended to order_.
void frmMain::buildMenuTree()
{
    for (const ItemDef& def : menuTree()) {
        const QString name = QString::fromUtf8(def.name);
        QMenu* parentMenu = def.parent ? menus_.value(keyOf(QString::fromUtf8(def.parent))) : nullptr;
        QAction* act = nullptr;
        if (def.flags & Submenu) {
            // The menu bar or parent menu becomes the QObject parent, so each menu is deleted
            // along with it.
            auto* m = new QMenu(def.caption, parentMenu ? static_cast<QWidget*>(parentMenu) : menuBar());
            m->setObjectName(name);
            act = m->menuAction();
            if (parentMenu)
                parentMenu->addAction(act);
            else
                menuBar()->addAction(act);
            menus_.insert(keyOf(name), m);
        } else {
            // A separator keeps no text: some styles draw a separator's text as a heading.
            const QString caption = (def.flags & Separator) ? QString() : def.caption;
            act = new QAction(caption, parentMenu ? static_cast<QObject*>(parentMenu) : menuBar());
            act->setSeparator(def.flags & Separator);
            if (parentMenu)
                parentMenu->addAction(act);
            else
                menuBar()->addAction(act);
        }
        act->setObjectName(name);
        act->setShortcut(QKeySequence());
        // Hidden only hides the item's action. A hidden submenu's QMenu stays in menus_ and can
        // still be opened by showPopup.
        act->setVisible(!(def.flags & Hidden));
        act->setEnabled(!(def.flags & Off));
        if (def.handler) {
            const auto handler = def.handler;
            // Identity under which logEscaped runs the slot, for example
            // "frmMain.mnuSeznam_Click()".
            const QString identity = QStringLiteral("frmMain.") + name + QStringLiteral("_Click()");
            connect(act, &QAction::triggered, this,
                    [this, handler, identity] { logEscaped(identity, [&] { (this->*handler)(); }); });
        }
        // A second row with the same name would replace the first in actions_, yet appear twice in
        // order_.
        actions_.insert(keyOf(name), act);
        order_ << name;
    }
    // The list of child windows is rebuilt each time "Okno" opens, so it always matches the
    // children open at that moment.
    QMenu* window = menus_.value(QStringLiteral("mnuwindow"));
    connect(window, &QMenu::aboutToShow, this, &frmMain::fillWindowList);
}

// nullptr for an unknown name, the default that QHash::value returns.
QAction* frmMain::action(const QString& name) const { return actions_.value(keyOf(name)); }

QMenu* frmMain::menu(const QString& name) const { return menus_.value(keyOf(name)); }

QStringList frmMain::itemNames() const { return order_; }

// A new handler replaces any earlier one for the same item. An empty one removes the registration,
// so hasHandler and inertItems treat the item as unhandled again.
void frmMain::setHandler(const QString& item, Handler handler)
{
    if (handler)
        handlers_.insert(keyOf(item), std::move(handler));
    else
        handlers_.remove(keyOf(item));
}

bool frmMain::hasHandler(const QString& item) const { return handlers_.contains(keyOf(item)); }

// Lists items whose table handler would find nothing registered. For example, mnuTNS is listed
// until "mnutns_evidence" has a handler. Items with no table handler, such as submenus and
// separators, are never listed, and neither are built-ins that are not routed.
QStringList frmMain::inertItems() const
{
    QStringList inert;
    for (const ItemDef& def : menuTree()) {
        const QString name = QString::fromUtf8(def.name);
        const QString key = keyOf(name);
        if (!def.handler)
            continue;
        const QString target = builtIn(key) ? routedTo(key) : key;
        if (!target.isEmpty() && !handlers_.contains(target))
            inert << name;
    }
    return inert;
}

// The handler is looked up when the command runs, not when it is bound, so a later registration
// takes effect. An item with no handler, or an empty one, does nothing.
void frmMain::runCommand(const QString& item)
{
    const QString key = keyOf(item);
    const auto call = [this, key] {
        const auto it = handlers_.constFind(key);
        if (it != handlers_.constEnd() && *it)
            (*it)();
    };
    const auto identity = identities().constFind(key);
    if (identity != identities().constEnd())
        runHandled(*identity, call);
    else
        call();
}

// Forwards to another item, as routedTo records for inertItems.
void frmMain::mnuTNS_Click() { mnuTNS_evidence_Click(); }

void frmMain::mnuTNSrevize_nova_Click() { mnuRevize_nova_Click(); }

// Returns nullptr for a name that is not a popup in popupRowItems, and showPopup then shows
// nothing. The row-dependent items are reset on every call, because the same QMenu is reused each
// time.
QMenu* frmMain::preparePopup(const QString& popup, bool recordsetHasRows)
{
    QMenu* m = menu(popup);
    const auto items = popupRowItems().constFind(keyOf(popup));
    if (!m || items == popupRowItems().constEnd())
        return nullptr;
    for (const QString& name : *items)
        action(name)->setEnabled(recordsetHasRows);
    return m;
}

void frmMain::showPopup(const QString& popup, bool recordsetHasRows, const QPoint& globalPos)
{
    if (QMenu* m = preparePopup(popup, recordsetHasRows))
        m->popup(globalPos);
}

// Reuses the subwindow that already holds form, or form itself if it is a subwindow, so a form is
// never added twice. Otherwise addSubWindow wraps the form in a new QMdiSubWindow. A null form
// gives nullptr.
QMdiSubWindow* frmMain::showChild(QWidget* form, bool maximized)
{
    if (!form)
        return nullptr;
    QMdiSubWindow* sub = nullptr;
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (w->widget() == form || w == form)
            sub = w;
    }
    if (!sub)
        sub = mdi_->addSubWindow(form);
    form->show();
    if (maximized)
        sub->showMaximized();
    else
        sub->show();
    mdi_->setActiveSubWindow(sub);
    sub->raise();
    return sub;
}

void frmMain::mnuFileExit_Click() { close(); }

void frmMain::mnuFilePageSetup_Click()
{
    // The design ignores every outcome, a cancel included.
    dialogs::pageSetupDialog(printer(), this);
}

namespace {
const char kPrintableText[] = "printableText";
}  // namespace

// Stores the editor as a dynamic property on the form. This lets mnuFilePrint_Click find the text
// to print in whichever child is active, without a shared base class.
void frmMain::setPrintableText(QWidget* form, QTextEdit* box)
{
    form->setProperty(kPrintableText, QVariant::fromValue<QObject*>(box));
}

// The active child's rich-text document, or its selection when there is one.
void frmMain::mnuFilePrint_Click()
{
    QMdiSubWindow* active = mdi_->activeSubWindow();
    if (!active)
        return;
    const QWidget* form = active->widget();
    // A form that never registered a box, or whose property holds another type, gets null from
    // qobject_cast and shows the message instead of printing.
    auto* box = form ? qobject_cast<QTextEdit*>(form->property(kPrintableText).value<QObject*>()) : nullptr;
    if (!box) {
        dialogs::MsgBox(QStringLiteral("Aktivní okno neobsahuje text k tisku."), dialogs::vbInformation,
                        QStringLiteral("Tisk"));
        return;
    }
    if (!dialogs::printDialog(printer(), this))
        return;
    const QTextCursor cursor = box->textCursor();
    // Printing a clone leaves the editor's own document and layout untouched. When there is a
    // selection, the clone's content is replaced by the selected fragment alone.
    std::unique_ptr<QTextDocument> document(box->document()->clone());
    if (cursor.hasSelection())
        document->setHtml(cursor.selection().toHtml());
    // Laid out on the printer's page: the text alone, without the page numbers Qt would add.
    QPrinter* target = printer();
    document->documentLayout()->setPaintDevice(target);
    document->setPageSize(target->pageLayout().paintRectPixels(target->resolution()).size());
    document->print(target);
}

// Created on first use and then kept, so page-setup choices carry over to every later print in the
// session.
QPrinter* frmMain::printer()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>();
    return printer_.get();
}

// Starts the named program from the program folder, detached, with that folder as the working
// directory. A failed start becomes a RuntimeError with kFileNotFound, which runHandled receives
// under this identity.
void frmMain::mnuKalmiset_Click()
{
    runHandled(
        QStringLiteral("frmMain.mnuKalmiset_click()"),
        [] {
            const QString program = programfolder::file(QStringLiteral("Kalmiset"));
            const process::Outcome out = process::startDetached(program, {}, programfolder::path());
            if (!out.started)
                throw RuntimeError(kFileNotFound, QStringLiteral("File not found: ") + program,
                                   QStringLiteral("Revize"));
        });
}

void frmMain::mnuWindowCascade_Click() { mdi_->cascadeSubWindows(); }

// Horizontal tiling makes each child a full-width strip, so the windows are stacked vertically.
// The vertical command does the reverse.
void frmMain::mnuWindowTileHorizontal_Click() { tile(Qt::Vertical); }

void frmMain::mnuWindowTileVertical_Click() { tile(Qt::Horizontal); }

// Tiles the visible, not minimized children one above the other (Qt::Vertical) or side by side.
void frmMain::tile(Qt::Orientation stacking)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::StackingOrder)) {
        if (w->isHidden() || w->isMinimized())
            continue;
        // Maximized children are restored to normal first, so each one can take its own tile.
        if (w->isMaximized())
            w->showNormal();
        windows << w;
    }
    if (windows.isEmpty())
        return;
    const QRect area = mdi_->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QRect r;
        if (stacking == Qt::Vertical) {
            // The integer division spreads the remainder without gaps. For a height of 700 and n =
            // 3, the tops are 0, 233 and 466 and the heights are 233, 233 and 234, so the last
            // tile ends exactly at 700.
            const int top = area.height() * i / n;
            r = QRect(0, top, area.width(), area.height() * (i + 1) / n - top);
        } else {
            const int left = area.width() * i / n;
            r = QRect(left, 0, area.width() * (i + 1) / n - left, area.height());
        }
        windows.at(i)->setGeometry(r);
    }
}

// The names of the open child windows follow the items of "Okno".
void frmMain::fillWindowList()
{
    QMenu* window = menu(QStringLiteral("mnuWindow"));
    // The separator and entries added last time are removed and deleted, so the list does not grow
    // each time the menu opens.
    for (QAction* a : std::as_const(windowListActions_)) {
        window->removeAction(a);
        delete a;
    }
    windowListActions_.clear();
    QList<QMdiSubWindow*> children;
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (!w->isHidden())
            children << w;
    }
    if (children.isEmpty())
        return;
    windowListActions_ << window->addSeparator();
    int number = 0;
    for (QMdiSubWindow* w : children) {
        ++number;
        // "&1 Title" makes the digit the entry's mnemonic. Numbering follows subWindowList's
        // default creation order, and only the active child is checked.
        QAction* a = window->addAction(QStringLiteral("&%1 %2").arg(number).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == mdi_->activeSubWindow());
        // QPointer becomes null if the subwindow is destroyed, so an entry left over from an old
        // list then does nothing.
        const QPointer<QMdiSubWindow> target(w);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target)
                mdi_->setActiveSubWindow(target);
        });
        windowListActions_ << a;
    }
}

// Restores the stored placement, in twips, falling back to the defaults. A missing key keeps its
// default while the other keys apply. A value that cannot be used, or a rectangle that touches no
// screen, discards all stored values. Values are divided by twips::perPixel to get pixels.
void frmMain::restorePlacement()
{
    double values[4] = {kDefaultLeft, kDefaultTop, kDefaultWidth, kDefaultHeight};
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(kSettingsApplication));
        settings.beginGroup(QLatin1String(kSettingsSection));
        const char* keys[4] = {"MainLeft", "MainTop", "MainWidth", "MainHeight"};
        double stored[4] = {kDefaultLeft, kDefaultTop, kDefaultWidth, kDefaultHeight};
        bool usable = true;
        for (int i = 0; i < 4; ++i) {
            const QVariant v = settings.value(QLatin1String(keys[i]));
            if (!v.isValid())
                continue;
            const auto number = placementValue(v);
            // One bad value discards all four, so a window is never placed from half-valid
            // settings.
            if (!number) {
                usable = false;
                break;
            }
            stored[i] = *number;
        }
        const QRect rect(qRound(stored[0] / twips::perPixel), qRound(stored[1] / twips::perPixel),
                         qRound(stored[2] / twips::perPixel), qRound(stored[3] / twips::perPixel));
        // Starts as true when no screens are reported, so the stored values are then accepted
        // without a screen check.
        bool onScreen = QGuiApplication::screens().isEmpty();
        for (const QScreen* screen : QGuiApplication::screens())
            onScreen = onScreen || screen->geometry().intersects(rect);
        if (usable && onScreen)
            std::copy(std::begin(stored), std::end(stored), std::begin(values));
    }
    move(qRound(values[0] / twips::perPixel), qRound(values[1] / twips::perPixel));
    resize(qRound(values[2] / twips::perPixel), qRound(values[3] / twips::perPixel));
}

void frmMain::savePlacement()
{
    // Skipped while minimized, so the minimized position is never stored. The last normal
    // placement stays in the settings.
    if (isMinimized())
        return;
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(kSettingsApplication));
    settings.beginGroup(QLatin1String(kSettingsSection));
    // Pixels go back to twips, the unit restorePlacement divides by twips::perPixel.
    settings.setValue(QStringLiteral("MainLeft"), placementText(twips::fromPixels(pos().x())));
    settings.setValue(QStringLiteral("MainTop"), placementText(twips::fromPixels(pos().y())));
    settings.setValue(QStringLiteral("MainWidth"), placementText(twips::fromPixels(width())));
    settings.setValue(QStringLiteral("MainHeight"), placementText(twips::fromPixels(height())));
}

// Asks before closing, with No as the default button. Any answer other than Yes keeps the program
// running. After Yes, the backup offer runs, then the placement is saved and the recordsets are
// closed, each step under its own logEscaped identity; callbacks that are unset are skipped.
void frmMain::closeEvent(QCloseEvent* event)
{
    if (endingAtOnce_) {
        event->accept();
        return;
    }
    const int answer = dialogs::MsgBox(QStringLiteral("Ukončit program ?"),
                                       dialogs::vbYesNo + dialogs::vbCritical + dialogs::vbDefaultButton2,
                                       QStringLiteral("Velun TZ"));
    if (answer != dialogs::vbYes) {
        event->ignore();
        return;
    }
    logEscaped(QStringLiteral("frmMain.MDIForm_QueryUnload()"), [this] {
        if (backupOffer_)
            backupOffer_();
    });
    logEscaped(QStringLiteral("frmMain.MDIForm_Unload()"), [this] {
        savePlacement();
        if (closeAllRecordsets_)
            closeAllRecordsets_();
    });
    event->accept();
}

// The flag is set before close(), so closeEvent accepts at once, without asking and without the
// backup offer, the placement save or the recordset close.
void frmMain::endWithoutQuestion()
{
    endingAtOnce_ = true;
    close();
}

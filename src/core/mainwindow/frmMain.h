#pragma once
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;
class QTextEdit;

// The multiple-document main window "VELUN TZ": the whole menu tree, the hidden popup menus
// that other windows' grids raise, the window commands, the placement and the exit question.
//
// Items whose windows live elsewhere are connected through setHandler(): the registered
// function is the command; frmMain adds the trace entry and error handling where its own
// design gives the item an identity (mnuNastaveni, mnuObsluhy, mnuFakturace, mnuHromadna_revize).
// Until then such an item is inert.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Menu items and popups by object name, without regard to case; nullptr when unknown.
    QAction* action(const QString& name) const;
    QMenu* menu(const QString& name) const;
    QStringList itemNames() const;  // every item of the tree, in tree order
    QMdiArea* mdiArea() const { return mdi_; }

    // The command behind an item; an empty function makes the item inert again.
    using Handler = std::function<void()>;
    void setHandler(const QString& item, Handler handler);
    bool hasHandler(const QString& item) const;
    QStringList inertItems() const;  // items with a command that nothing provides yet

    // Popup protocol: the grid's window passes whether the grid's recordset is open and holds
    // a row; the edit and delete items (and the copy item of mnuRevize_editace) follow it.
    QMenu* preparePopup(const QString& popup, bool recordsetHasRows);
    void showPopup(const QString& popup, bool recordsetHasRows, const QPoint& globalPos);

    // Loads form as a child window when it is not one yet, shows it and brings it to the front,
    // maximized when asked.
    QMdiSubWindow* showChild(QWidget* form, bool maximized = true);

    // Exit: the backup offer runs after "Yes", before the placement is saved; the recordsets
    // are closed last. Both do nothing until they are set.
    void setBackupOffer(std::function<void()> offer) { backupOffer_ = std::move(offer); }
    void setCloseAllRecordsets(std::function<void()> close) { closeAllRecordsets_ = std::move(close); }

    // The rich-text box that "Tisk" prints while form is the active child window.
    static void setPrintableText(QWidget* form, QTextEdit* box);

    // Ends at once (start-up failure, lost server): no question, no backup offer, no unload work.
    void endWithoutQuestion();

    // Placement defaults and settings names (values in twips).
    static constexpr double kDefaultLeft = 1000, kDefaultTop = 1000, kDefaultWidth = 6500, kDefaultHeight = 6500;
    static const char* const kSettingsApplication;  // "Revize"
    static const char* const kSettingsSection;      // "Settings"

    // Handlers implemented here.
    void mnuFilePageSetup_Click();
    void mnuFilePrint_Click();
    void mnuFileExit_Click();
    void mnuKalmiset_Click();
    void mnuWindowCascade_Click();
    void mnuWindowTileHorizontal_Click();
    void mnuWindowTileVertical_Click();
    void mnuTNS_Click();
    void mnuTNSrevize_nova_Click();

    // Handlers whose commands are registered by the windows they open.
#define REVIZE_MENU_COMMAND(item) \
    void item##_Click() { runCommand(QStringLiteral(#item)); }
    REVIZE_MENU_COMMAND(mnuNastaveni)
    REVIZE_MENU_COMMAND(mnuSeznam)
    REVIZE_MENU_COMMAND(mnuObsluhy)
    REVIZE_MENU_COMMAND(mnuTNS_evidence)
    REVIZE_MENU_COMMAND(mnuTNSrevize)
    REVIZE_MENU_COMMAND(mnuArchiv_vytisknutych)
    REVIZE_MENU_COMMAND(mnuRevize_priprava)
    REVIZE_MENU_COMMAND(mnuFakturace)
    REVIZE_MENU_COMMAND(mnuHromadna_revize)
    REVIZE_MENU_COMMAND(mnuRevizeNeprovedene)
    REVIZE_MENU_COMMAND(mnuRevizePlan)
    REVIZE_MENU_COMMAND(mnuZalohovani)
    REVIZE_MENU_COMMAND(mnuTesty)
    REVIZE_MENU_COMMAND(mnuPravni_predpisy)
    REVIZE_MENU_COMMAND(mnuNormy)
    REVIZE_MENU_COMMAND(mnuProvozovatel_smlouva)
    REVIZE_MENU_COMMAND(mnuVyrobce_smlouva)
    REVIZE_MENU_COMMAND(mnuTechpomoc_smlouva)
    REVIZE_MENU_COMMAND(mnuZodprevizaka)
    REVIZE_MENU_COMMAND(mnuPrevodnik)
    REVIZE_MENU_COMMAND(mnuHelpContents)
    REVIZE_MENU_COMMAND(mnuHelpAbout)
    REVIZE_MENU_COMMAND(mnuUvodni_strana)
    REVIZE_MENU_COMMAND(mnuTNS_nova)
    REVIZE_MENU_COMMAND(mnuTNS_opravit)
    REVIZE_MENU_COMMAND(mnuTNS_smazat)
    REVIZE_MENU_COMMAND(mnuTNS_kopirovat)
    REVIZE_MENU_COMMAND(mnuTNS_presunout)
    REVIZE_MENU_COMMAND(mnuTNS_seznam_tisk)
    REVIZE_MENU_COMMAND(mnuTNS_prostor_novy)
    REVIZE_MENU_COMMAND(mnuTNS_prostor_opravit)
    REVIZE_MENU_COMMAND(mnuTNS_prostor_smazat)
    REVIZE_MENU_COMMAND(mnuTNS_manometr_novy)
    REVIZE_MENU_COMMAND(mnuTNS_manometr_opravit)
    REVIZE_MENU_COMMAND(mnuTNS_manometr_smazat)
    REVIZE_MENU_COMMAND(mnuTNS_odkalovaci_nova)
    REVIZE_MENU_COMMAND(mnuTNS_odkalovaci_opravit)
    REVIZE_MENU_COMMAND(mnuTNS_odkalovaci_smazat)
    REVIZE_MENU_COMMAND(mnuTNS_teplomer_novy)
    REVIZE_MENU_COMMAND(mnuTNS_teplomer_opravit)
    REVIZE_MENU_COMMAND(mnuTNS_teplomer_smazat)
    REVIZE_MENU_COMMAND(mnuTNS_pojistny_novy)
    REVIZE_MENU_COMMAND(mnuTNS_pojistny_opravit)
    REVIZE_MENU_COMMAND(mnuTNS_pojistny_smazat)
    REVIZE_MENU_COMMAND(mnuTNS_hladinomer_novy)
    REVIZE_MENU_COMMAND(mnuTNS_hladinomer_opravit)
    REVIZE_MENU_COMMAND(mnuTNS_hladinomer_smazat)
    REVIZE_MENU_COMMAND(mnuTNS_uzaviraci_novy)
    REVIZE_MENU_COMMAND(mnuTNS_uzaviraci_opravit)
    REVIZE_MENU_COMMAND(mnuTNS_uzaviraci_smazat)
    REVIZE_MENU_COMMAND(mnuTNS_prislusenstvi_novy)
    REVIZE_MENU_COMMAND(mnuTNS_prislusenstvi_opravit)
    REVIZE_MENU_COMMAND(mnuTNS_prislusenstvi_smazat)
    REVIZE_MENU_COMMAND(mnuObsluha_nova)
    REVIZE_MENU_COMMAND(mnuObsluha_opravit)
    REVIZE_MENU_COMMAND(mnuObsluha_smazat)
    REVIZE_MENU_COMMAND(mnuProvozovatel_novy)
    REVIZE_MENU_COMMAND(mnuProvozovatel_opravit)
    REVIZE_MENU_COMMAND(mnuProvozovatel_smazat)
    REVIZE_MENU_COMMAND(mnuStredisko_nove)
    REVIZE_MENU_COMMAND(mnuStredisko_opravit)
    REVIZE_MENU_COMMAND(mnuStredisko_smazat)
    REVIZE_MENU_COMMAND(mnuStredisko_kontakty_novy)
    REVIZE_MENU_COMMAND(mnuStredisko_kontakty_opravit)
    REVIZE_MENU_COMMAND(mnuStredisko_kontakty_smazat)
    REVIZE_MENU_COMMAND(mnuCenik_nova)
    REVIZE_MENU_COMMAND(mnuCenik_opravit)
    REVIZE_MENU_COMMAND(mnuCenik_smazat)
    REVIZE_MENU_COMMAND(mnuCenik_kopirovat)
    REVIZE_MENU_COMMAND(mnuRevizaci_novy)
    REVIZE_MENU_COMMAND(mnuRevizaci_opravit)
    REVIZE_MENU_COMMAND(mnuRevizaci_smazat)
    REVIZE_MENU_COMMAND(mnuRevize_nova)
    REVIZE_MENU_COMMAND(mnuRevize_opravit)
    REVIZE_MENU_COMMAND(mnuRevize_kopie)
    REVIZE_MENU_COMMAND(mnuRevize_smazat)
    REVIZE_MENU_COMMAND(mnuRevize_nefakturovane)
    REVIZE_MENU_COMMAND(mnuRevize_tisk)
    REVIZE_MENU_COMMAND(mnuRevize_fakturace)
    REVIZE_MENU_COMMAND(mnuRevize_hromadny_zapis)
#undef REVIZE_MENU_COMMAND
    void mnuImportTestovýchOtázek_Click() { runCommand(QStringLiteral("mnuImportTestovýchOtázek")); }
    void mnuRevize_všechny_Click() { runCommand(QStringLiteral("mnuRevize_všechny")); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenuTree();
    void restorePlacement();
    void savePlacement();
    void runCommand(const QString& item);
    void fillWindowList();
    void tile(Qt::Orientation stacking);
    QPrinter* printer();

    QMdiArea* mdi_ = nullptr;
    QHash<QString, QAction*> actions_;  // keys in lower case
    QHash<QString, QMenu*> menus_;
    QStringList order_;
    QHash<QString, Handler> handlers_;
    QList<QAction*> windowListActions_;
    std::function<void()> backupOffer_;
    std::function<void()> closeAllRecordsets_;
    std::unique_ptr<QPrinter> printer_;
    bool endingAtOnce_ = false;
};

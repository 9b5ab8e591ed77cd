/*
 * Builds the vessel register window, or in Picker role its read-only copy inside the picker
 * dialog. It holds a vessel grid, a space grid, and five tab pages: six equipment grids,
 * accessories, the current space's dates and periods, the centre's staff, and its person page. All
 * grids read named recordsets of the shared DE1 environment, which other windows may run again. So
 * the window keeps its own centre, vessel and space ids, and before acting it checks each list
 * with listIsOwn and re-runs it through holdOwnList. A vessel row change restarts a 150 ms timer
 * whose grdTNS_zmena loads the centre, spaces, parts and dates in turn. Form_Load must follow
 * construction.
 */
#include "frmTNS_new.h"

#include "VesselGrids.h"

#include "masterdata/CentrePersonPage.h"
#include "core/StaffDates.h"
#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "core/forms/GridGuards.h"
#include "core/mainwindow/frmMain.h"
#include "platform/CzechFormat.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/RuntimeError.h"
#include "platform/Twips.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/TabStrip.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QStyle>
#include <QTimer>
#include <cmath>

namespace {

// Shared recordset commands, as the code runs them: the vessel list per centre id, the spaces per
// vessel id, the staff per centre id, and the centre record by its id.
const QString kTNS = QStringLiteral("sqlTNS_specifikace");
const QString kProstory = QStringLiteral("sqlTNS_prostory");
const QString kObsluhy = QStringLiteral("sqlObsluhy_podle_strediska");
const QString kStrediskoId = QStringLiteral("sqlStredisko_vyber_id");

using vessels::hasCurrentRow;
using vessels::isOpenWithRows;
using vessels::moveToId;
using vessels::RebindGuard;
using vessels::applySpaceWidthRule;

// Text of the novystroj_ cover, raised over the pages when there is no vessel or no space to show.
const QString kNoSpace = QStringLiteral("Neexistuje žádný tlakový prostor");

// Status-bar panels by position.
enum Panel { F2 = 1, F3, F4, F5, F6, F7, F8, F9 };

// The ten columns of the dates and periods page, in the order of the page.
const char* const kDateColumns[] = {"datum_vychozi", "datum_1_tz", "datum_provozni",
                                    "datum_vnitrni", "datum_zkouska_tesnosti", "datum_tlakova_zkouska"};
// Paired by index with kDateColumns; the six dates fill datesShown_ positions 0 to 5.
const char* const kDateLabels[] = {"Výchozí:", "1. tlaková zkouška:", "Provozní:",
                                   "Vnitřní:", "Zkouška těsnosti:", "Tlaková zkouška:"};
// The four period columns, which follow the dates in datesShown_ at positions 6 to 9.
const char* const kPeriodColumns[] = {"perioda_provoz", "perioda_vnitrni", "perioda_tesnost", "perioda_tlak"};
const char* const kPeriodLabels[] = {"Provozní:", "Vnitřní:", "Zkouška těsnosti:", "Tlaková zkouška:"};

// The vertical layout in twips: the register's design, or the picker's, which fits the same
// parts into its lower window with a shorter vessel list and shorter pages.
struct VerticalLayout {
    // Height of the vessel grid, which starts at 345 twips.
    int vesselsHeight;
    // Bottom edge of the tab pages in twips.
    int pagesBottom;
    // Register example: 345 + 2430 + 45 = 2820 for the spaces caption, 3060 for the space grid,
    // 3060 + 1110 + 60 = 4230 for the tabs, 4590 for the pages, so the pages are 8880 - 4590 =
    // 4290 high.
    int spacesCaptionTop() const { return 345 + vesselsHeight + 45; }
    int spacesTop() const { return spacesCaptionTop() + 240; }
    int tabsTop() const { return spacesTop() + 1110 + 60; }
    int pagesTop() const { return tabsTop() + 360; }
    int pagesHeight() const { return pagesBottom - pagesTop(); }
};

VerticalLayout verticalLayout(frmTNS_new::Role role)
{
    // The picker's 1800-high vessel grid puts the spaces caption at 2190, the space grid at 2430,
    // the tabs at 3600 and the pages at 3960.
    return role == frmTNS_new::Role::Register ? VerticalLayout{2430, 8880}
                                              : VerticalLayout{1800, frmTNS_new::kPickerClientHeight - 30};
}

// A grid's record selectors and frame beside its columns.
constexpr int kGridFrame = 330;

// A grid column in twips. fittedWidth keeps a width of 0 as it is, so such columns stay at zero
// width.
struct Column {
    const char* caption;
    const char* field;
    int width;
};

// The columns of the equipment, accessory and staff grids (by grid index) with their widths.
QList<Column> columnsOf(int index)
{
    // Every part and accessory grid carries the id and id_tns columns at zero width.
    const Column id{"id", "id", 0}, idTns{"id_tns", "id_tns", 0};
    // The cases are the grid indices of specOf's table: 2 to 7 are the equipment grids, 8 the
    // accessories and 9 the staff.
    switch (index) {
    case 2:
        return {id, idTns, {"Výrobní číslo", "man_vyr_cislo", 1305}, {"Umístění", "man_umisteni", 1395},
                {"Tř. př. [%]", "man_trida_presnosti", 795}, {"Rozsah", "man_rozsah", 1005},
                {"Prům. pouzd. [mm]", "man_prumer_pouzdra", 1395}, {"Min. hod. [MPa]", "man_min_hodnota", 1200},
                {"Max. hod. [MPa]", "man_max_hodnota", 1305}};
    case 3: return {id, idTns, {"DN ", "odkalarm_dn", 1200}, {"PN ", "odkalarm_pn", 1170}};
    case 4:
        return {id, idTns, {"Výrobní číslo", "tepl_vyr_cislo_typ", 1305}, {"Umístění", "tepl_umisteni", 1395},
                {"Rozsah", "tepl_rozsah", 705}, {"Max.(°C)", "tepl_max_hodnota", 705}, {"typ", "typ", 1050}};
    case 5:
        return {id, idTns, {"Výrobní číslo", "pojvent_vyr_cislo", 1005}, {"Umístění", "pojvent_umisteni", 1500},
                {"Otv. tl. [MPa]", "pojvent_otev_tlak", 1050}, {"DN", "pojvent_dn", 600}, {"PN", "pojvent_pn", 600},
                {"Typ", "pojvent_typ", 855}};
    case 6:
        return {id, idTns, {"Výrobní číslo", "hladmer_vyr_cis_typ", 1305}, {"Umístění", "hladmer_umisteni", 1395},
                {"Min. hladina", "hladmer_min_hlad", 1350}, {"Max. hladina", "hladmer_max_hlad", 1395},
                {"Typ", "typ", 1290}};
    case 7:
        return {id, idTns, {"Umístění", "uzavarm_umisteni", 1995}, {"DN ", "uzavarm_dn", 1005}, {"PN", "uzavarm_pn", 1020}};
    case 8: return {id, idTns, {"Název", "nazev", 4005}, {"Popis a parametry", "popis", 6975}};
    case 9:
        // The staff grid leads with the combined name; id, centre id and the separate name parts
        // are carried at zero width.
        return {{"Jméno", "prijmenijmeno", 1995}, id, {"id_strediska", "id_strediska", 0}, {"prijmeni", "prijmeni", 0},
                {"jmeno", "jmeno", 0}, {"Rodné č.", "rc", 1005}, {"Pracovní zařazení", "prac_zaraz", 1995},
                {"Vyškolen pro", "vyskolen_pro", 2145}, {"Posl. škol.", "posl_skoleni", 1005},
                {"Příští škol.", "pristi_skoleni", 1005}, {"Posl. lék. pr.", "posl_lek_prohl", 1005},
                {"Příští lék. pr.", "pristi_lek_prohl", 1095}};
    // Indices 0 and 1 get nothing here; the vessel and space grids take their columns from
    // vessels::vesselColumns and spaceColumns.
    default: return {};
    }
}

// A shown column at least as wide as its heading needs in the program's font (the widths were
// set for another font), so that no heading is cut.
int fittedWidth(const QString& caption, int width)
{
    // Zero or negative widths pass through unchanged, so hidden columns are never widened.
    if (width <= 0)
        return width;
    QStyle* style = QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_HeaderMargin);
    // The heading's pixel width plus the header margin on both sides plus one pixel, converted to
    // twips. The larger of that and the set width wins.
    const int need = QFontMetrics(QApplication::font("QHeaderView")).horizontalAdvance(caption) + 2 * margin + 1;
    return std::max(width, twips::fromPixels(need));
}

int fittedWidth(const Column& c)
{
    return fittedWidth(QString::fromUtf8(c.caption), c.width);
}

// The widths of the vessel and space grids, whose columns the preparation window shares.
const QList<int> kVesselWidths{1305, 1740, 1740, 1305, 1740, 0, 0, 0, 0, 0, 765, 1005, 1785};
// Widths by column index for the vessel and space grids; a 0 keeps that column hidden.
const QList<int> kSpaceWidths{0, 0, 2250, 900, 1305, 900, 1095, 1395, 1395, 1200, 945, 0, 0, 0, 0, 0, 0};

QPointer<frmTNS_new>& current()
{
    // QPointer turns null once the window is deleted on close, so open() builds a fresh window
    // next time.
    static QPointer<frmTNS_new> window;
    return window;
}

// A period box: a whole number of years, parsed by the program's number rule.
std::optional<qint16> readPeriod(const QString& text)
{
    // Accepts only whole numbers from 0 to 32767: "5" gives 5, while a fractional value, a
    // negative, 40000 or a non-number gives nothing.
    const std::optional<double> value = czech::parseNumber(text);
    if (!value || std::floor(*value) != *value || *value < 0 || *value > 32767)
        return std::nullopt;
    return qint16(*value);
}

QString withoutColon(QString label)
{
    // Drops one trailing colon so that the label can be named inside the error message.
    if (label.endsWith(QLatin1Char(':')))
        label.chop(1);
    return label;
}

}  // namespace

// Per grid: its object name, the DE1 command it shows, the caption indices highlighted on focus,
// its popup menu name, and the frmMain handlers for the function keys.
struct frmTNS_new::GridSpec {
    const char* name;
    const char* command;
    QList<int> labels;
    const char* popup;
    using Command = void (frmMain::*)();
    // A null handler makes that key do nothing in grid_KeyDown; only the vessel grid has F5, F6
    // and F9.
    Command f2, f4, f8;
    Command f5 = nullptr, f6 = nullptr, f9 = nullptr;
};

const frmTNS_new::GridSpec& frmTNS_new::specOf(int index)
{
    using M = frmMain;
    // A grid's position in this table is its index in grids_, in columnsOf and in the focus and
    // key handling. The equipment captions are indexed 0 to 5 by buildEquipmentPage.
    static const GridSpec specs[kGridCount] = {
        {"grdTNS", "sqlTNS_specifikace", {6, 8}, "mnuTNS_editace", &M::mnuTNS_nova_Click, &M::mnuTNS_opravit_Click,
         &M::mnuTNS_smazat_Click, &M::mnuTNS_kopirovat_Click, &M::mnuTNS_presunout_Click, &M::mnuTNS_seznam_tisk_Click},
        {"grdTNS_prostory", "sqlTNS_prostory", {7}, "mnuTNS_prostor_editace", &M::mnuTNS_prostor_novy_Click,
         &M::mnuTNS_prostor_opravit_Click, &M::mnuTNS_prostor_smazat_Click},
        {"grdBez_vys_manometr", "sqlTNS_bezp_vystroj_manometr", {0}, "mnuTNS_manometr_editace",
         &M::mnuTNS_manometr_novy_Click, &M::mnuTNS_manometr_opravit_Click, &M::mnuTNS_manometr_smazat_Click},
        {"grdBez_vys_odkalarm", "sqlTNS_bezp_vystroj_odkalarm", {1}, "mnuTNS_odkalovaci_editace",
         &M::mnuTNS_odkalovaci_nova_Click, &M::mnuTNS_odkalovaci_opravit_Click, &M::mnuTNS_odkalovaci_smazat_Click},
        {"grdBez_vys_teplomer", "sqlTNS_bezp_vystroj_teplomer", {2}, "mnuTNS_teplomer_editace",
         &M::mnuTNS_teplomer_novy_Click, &M::mnuTNS_teplomer_opravit_Click, &M::mnuTNS_teplomer_smazat_Click},
        {"grdBez_vys_pojventil", "sqlTNS_bezp_vystroj_pojventil", {3}, "mnuTNS_pojistny_editace",
         &M::mnuTNS_pojistny_novy_Click, &M::mnuTNS_pojistny_opravit_Click, &M::mnuTNS_pojistny_smazat_Click},
        {"grdBez_vys_hladinomer", "sqlTNS_bezp_vystroj_hladinomer", {4}, "mnuTNS_hladinomer_editace",
         &M::mnuTNS_hladinomer_novy_Click, &M::mnuTNS_hladinomer_opravit_Click, &M::mnuTNS_hladinomer_smazat_Click},
        {"grdBez_vys_uzavarm", "sqlTNS_bezp_vystroj_uzavarm", {5}, "mnuTNS_uzaviraci_editace",
         &M::mnuTNS_uzaviraci_novy_Click, &M::mnuTNS_uzaviraci_opravit_Click, &M::mnuTNS_uzaviraci_smazat_Click},
        {"grdTNS_prislusenstvi", "sqlTNS_prislusenstvi", {}, "mnuTNS_prislusenstvi_editace",
         &M::mnuTNS_prislusenstvi_novy_Click, &M::mnuTNS_prislusenstvi_opravit_Click,
         &M::mnuTNS_prislusenstvi_smazat_Click},
        {"grdTNSobsluhy", "sqlObsluhy_podle_strediska", {9}, "mnuObsluha_editace", &M::mnuObsluha_nova_Click,
         &M::mnuObsluha_opravit_Click, &M::mnuObsluha_smazat_Click},
    };
    // The index is not checked, so callers must pass 0 to kGridCount - 1.
    return specs[index];
}

// These forward to the person page, which exists once buildPersonPage has run in the constructor.
QLineEdit* frmTNS_new::txtOsobazodp(int index) const { return person_->txtOsobazodp(index); }
data::DataCombo* frmTNS_new::cmbRevizak() const { return person_->cmbRevizak(); }
QPushButton* frmTNS_new::Command2() const { return person_->Command2(); }
QPushButton* frmTNS_new::btnJmendekret() const { return person_->btnJmendekret(); }

frmTNS_new* frmTNS_new::instance()
{
    // Null when no register window exists or it has been closed.
    return current();
}

frmTNS_new* frmTNS_new::open(frmMain& main, bool maximized)
{
    // Only the first open builds and loads the window; later calls show the same window with its
    // state kept.
    if (!current()) {
        current() = new frmTNS_new(&main);
        current()->Form_Load();
    }
    QMdiSubWindow* sub = main.showChild(current(), maximized);
    // A request for a non-maximized window restores the sub-window, even if it was maximized
    // before.
    if (sub && !maximized)
        sub->showNormal();
    return current();
}

frmTNS_new::frmTNS_new(frmMain* main, QWidget* parent, Role role)
    : QWidget(parent), main_(role == Role::Register ? main : nullptr), role_(role)
{
    setObjectName(QStringLiteral("frmTNS_new"));
    setWindowTitle(QStringLiteral("TNS"));
    // Closing deletes the window; the destructor then resets the shared flags, and current() turns
    // null.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(twips::toPixels(kClientWidth),
                   twips::toPixels(role == Role::Register ? kClientHeight : kPickerClientHeight));
    // Null slots first, so makeGrid can fill grids_ by index in any order; eventFilter skips null
    // entries.
    for (int i = 0; i < kGridCount; ++i)
        grids_.append(nullptr);

    const VerticalLayout v = verticalLayout(role_);
    // Captions 6 and 8 share the top row; caption 8 later shows the centre text set by
    // fillFromCentre.
    makeCaption(this, 6, QStringLiteral("   Základní údaje o TNS"), {135, 105, 3300, 240});
    makeCaption(this, 8, QStringLiteral("Základní údaje o TNS"), {3435, 105, 8415, 240})
        ->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // This overrides makeCaption's centring for caption 6 only.
    Label3(6)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    makeGrid(this, kVessels, {135, 345, 11715, v.vesselsHeight});
    makeCaption(this, 7, QStringLiteral("Parametry jednotlivých tlakových prostorů TNS"), {135, v.spacesCaptionTop(), 11715, 240});
    makeGrid(this, kSpaces, {135, v.spacesTop(), 11715, 1110});

    tabs_ = new data::TabStrip(this);
    tabs_->setObjectName(QStringLiteral("TabStrip1"));
    tabs_->setCaptions({QStringLiteral(" Výstroj TNS "), QStringLiteral(" Příslušenství TNS "),
                        QStringLiteral(" Periody zkoušek "), QStringLiteral(" Obsluhy "),
                        QStringLiteral(" Osoby zodpovědné a revizní technici ")});
    tabs_->setGeometry(twips::rect({45, v.tabsTop(), 11805, 360}));
    // All five pages and the novystroj_ cover share this rectangle and are stacked, with showPage
    // choosing the one shown.
    const QRect pageRect(120, v.pagesTop(), 11730, v.pagesHeight());
    for (int i = 0; i < 5; ++i) {
        auto* page = new QFrame(this);
        page->setObjectName(QStringLiteral("Frame2_%1").arg(i));
        page->setGeometry(twips::rect(pageRect));
        page->setAutoFillBackground(true);
        pages_.append(page);
    }
    // The pages follow the tab captions: equipment, accessories, dates and periods, staff, person.
    buildEquipmentPage(v.pagesHeight());
    makeCaption(pages_[1], 10,
                QStringLiteral(" Vestavby, nosné konstrukce, plošiny, speciální příslušenství TNS atd. "),
                {0, 90, 11700, 240});
    // Top at 330 and height pageHeight - 420 leave 90 twips below the grid.
    makeGrid(pages_[1], kAccessories, {0, 330, 11700, v.pagesHeight() - 420});
    buildDatesPage();
    buildStaffPage(v.pagesHeight());
    buildPersonPage();

    // novystroj_ covers the page area with the no-space text; grdTNS_zmena and
    // grdTNS_bezp_vystroj_aktualizuj raise it, and a found space lowers it.
    novystroj_ = new QFrame(this);
    novystroj_->setObjectName(QStringLiteral("fraNovystroj"));
    novystroj_->setGeometry(twips::rect(pageRect));
    novystroj_->setAutoFillBackground(true);
    novystroj_->setFrameShape(QFrame::Box);
    auto* none = new QLabel(kNoSpace, novystroj_);
    none->setObjectName(QStringLiteral("Label1"));
    none->setAlignment(Qt::AlignCenter);
    none->setGeometry(twips::rect({3000, 1560, 5730, 285}));
    novystroj_->lower();

    statusBar_ = new data::StatusBar(this);
    statusBar_->setObjectName(QStringLiteral("sbStatusBar"));
    // Eight panels, matched in order to the Panel values 1 to 8 that showStatusFor switches.
    for (const char* text : {"F2 přidat", "F3 zobrazit", "F4 opravit", "F5 kopírovat", "F6 přesunout", "F7",
                             "F8 smazat", "F9 tisk"})
        statusBar_->addPanel(QString::fromUtf8(text), 1200);
    statusBar_->setGeometry(twips::rect({0, 8940, kClientWidth, 300}));
    // Hidden until a grid gains focus in the register role with a chosen centre.
    statusBar_->hide();

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    connect(timer_, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    // Columns of the vessel and space grids come from the vessels helpers; the lists below set
    // their widths by index, each widened to fit its heading.
    grids_[kVessels]->setColumns(vessels::vesselColumns());
    grids_[kSpaces]->setColumns(vessels::spaceColumns());
    for (int col = 0; col < kVesselWidths.size(); ++col)
        grids_[kVessels]->setColumnWidth(col, fittedWidth(grids_[kVessels]->column(col).caption, kVesselWidths[col]));
    for (int col = 0; col < kSpaceWidths.size(); ++col)
        grids_[kSpaces]->setColumnWidth(col, fittedWidth(grids_[kSpaces]->column(col).caption, kSpaceWidths[col]));
    // The part, accessory and staff grids take their columns from columnsOf.
    for (int i = 2; i < kGridCount; ++i) {
        QList<data::GridColumn> columns;
        for (const Column& c : columnsOf(i))
            columns.append({QString::fromUtf8(c.caption), QString::fromLatin1(c.field), fittedWidth(c)});
        grids_[i]->setColumns(columns);
    }
    for (int i = 0; i < kGridCount; ++i) {
        data::DataGrid* g = grids_[i];
        connect(g, &data::DataGrid::GotFocus, this, [this, g] { grid_GotFocus(g); });
        connect(g, &data::DataGrid::LostFocus, this, [this, g] { grid_LostFocus(g); });
        connect(g, &data::DataGrid::MouseUp, this, [this, g](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
            grid_MouseUp(g, button, g->mapToGlobal(QPoint(x, y)));
        });
        // Remembers the id of each grid's current row, but not while rebinding and not when the
        // shared list holds another window's run; takeOwnSelection returns to these ids.
        connect(g, &data::DataGrid::RowColChange, this, [this, i] {
            if (rebinding_ > 0)
                return;
            const auto rs = grids_[i]->recordset();
            if (hasCurrentRow(rs) && listIsOwn(i))
                selectedIds_.insert(i, rs->field(QStringLiteral("id")));
        });
        g->view()->installEventFilter(this);
    }
    // Another window's run of the shared vessel list moves the grid too: no change of the user's.
    connect(grids_[kVessels], &data::DataGrid::RowColChange, this, [this] {
        if (rebinding_ == 0 && listIsOwn(kVessels))
            grdTNS_RowColChange();
    });
    connect(grids_[kSpaces], &data::DataGrid::RowColChange, this, [this] {
        if (rebinding_ == 0)
            grdTNS_prostory_RowColChange();
    });
    connect(grids_[kVessels], &data::DataGrid::HeadClick, this, [this](int col) { grdTNS_HeadClick(col); });
    connect(tabs_, &data::TabStrip::Click, this, [this] { TabStrip1_Click(); });
    connect(command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2(), &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(btnJmendekret(), &QPushButton::clicked, this, [this] { btnJmendekret_Click(); });
    connect(btnObsluhy_, &QPushButton::clicked, this, [this] { btnObsluhy_Click(); });
    connect(btnPrezkouseni_, &QPushButton::clicked, this, [this] { btnObsluhy_prezkouseni_Click(); });
    // The picker hides the save and document buttons and the frame around the save button, and
    // makes every grid non-updatable.
    if (role_ == Role::Picker) {
        for (QPushButton* b : {command1_, Command2(), btnJmendekret(), btnObsluhy_, btnPrezkouseni_})
            b->hide();
        Command2()->parentWidget()->hide();   // the frame around "Uložit změny"
        for (data::DataGrid* g : grids_)
            g->setAllowUpdate(false);
    }
    if (main_) {
        // Activating this sub-window takes back its selection in the shared lists; activating any
        // other hides the status bar.
        connect(main_->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            if (sub && sub->widget() == this)
                Form_Activate();
            else
                Form_Deactivate();
        });
    }
}

frmTNS_new::~frmTNS_new()
{
    // Stopping the timer keeps a pending vessel change from running during destruction.
    timer_->stop();
    // Only the register role sets this flag in Form_Load, so only it clears the flag here.
    if (role_ == Role::Register)
        Module1().otevrena_TNS = false;
    // The staff-grid face is cleared only while it still points at this window.
    if (faces::registerStaffGrids() == this)
        faces::setRegisterStaffGrids(nullptr);
}

void frmTNS_new::buildEquipmentPage(int pageHeight)
{
    QWidget* page = pages_[0];
    const char* const headers[] = {"Manometr", "Odkalovací armatura", "Teploměr",
                                   "Pojistný ventil", "Hladinoměr", "Uzavírací armatura"};
    // Three rows of two grids, each pair split so that both show their columns whole.
    const int pitch = (pageHeight - 60) / 3;
    // Register example: pages 4290 high give a pitch of (4290 - 60) / 3 = 1410 and grids 1410 -
    // 225 - 45 = 1140 high, in rows at 60, 1470 and 2880.
    const int gridHeight = pitch - 225 - 45;
    const int pageWidth = 11700, gap = 60;
    for (int row = 0; row < 3; ++row) {
        // Caption indices 0 to 5 pair with grid indices 2 to 7, which GridSpec.labels uses for the
        // focus highlight.
        const int left = 2 * row, right = 2 * row + 1;
        const int top = 60 + row * pitch;
        const int needLeft = shownWidth(2 + left) + kGridFrame;
        const int needRight = shownWidth(2 + right) + kGridFrame;
        // Each grid of a pair gets its needed width plus half of what is left. For needs of 4000
        // and 5000: 4000 + (11700 - 60 - 9000) / 2 = 5320, the right grid starts at 5380 and is
        // 6320 wide.
        const int leftWidth = needLeft + (pageWidth - gap - needLeft - needRight) / 2;
        const int rightX = leftWidth + gap;
        makeCaption(page, left, QString::fromUtf8(headers[left]), {0, top, leftWidth, 225});
        makeGrid(page, 2 + left, {0, top + 225, leftWidth, gridHeight});
        makeCaption(page, right, QString::fromUtf8(headers[right]), {rightX, top, pageWidth - rightX, 225});
        makeGrid(page, 2 + right, {rightX, top + 225, pageWidth - rightX, gridHeight});
    }
}

// Six date boxes, then four period boxes with a "roky" label, in rows 390 twips apart. They are
// stored in dates_ and periods_ in column order, which Aktualizuj_zkousky and Command1_Click
// index.
void frmTNS_new::buildDatesPage()
{
    auto* frame6 = new QFrame(pages_[2]);
    frame6->setObjectName(QStringLiteral("Frame6"));
    frame6->setGeometry(twips::rect({0, 60, 11700, 3540}));
    auto* frame1 = new QGroupBox(QStringLiteral(" Datum posledních provedených revizí "), frame6);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setGeometry(twips::rect({240, 90, 4200, 2820}));
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kDateLabels[i]), frame1);
        label->setGeometry(twips::rect({150, 390 + 390 * i, 1800, 285}));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* box = new QLineEdit(frame1);
        box->setObjectName(QStringLiteral("txt") + QString::fromLatin1(kDateColumns[i]));
        box->setGeometry(twips::rect({2040, 360 + 390 * i, 1500, 315}));
        dates_.append(box);
    }
    auto* frame4 = new QGroupBox(QStringLiteral(" Revizní plán "), frame6);
    frame4->setObjectName(QStringLiteral("Frame4"));
    frame4->setGeometry(twips::rect({4680, 90, 4200, 2040}));
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kPeriodLabels[i]), frame4);
        label->setGeometry(twips::rect({150, 390 + 390 * i, 1800, 285}));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* box = new QLineEdit(frame4);
        box->setObjectName(QStringLiteral("txtPeriodazkousek_%1").arg(i));
        box->setGeometry(twips::rect({2040, 360 + 390 * i, 700, 315}));
        periods_.append(box);
        auto* years = new QLabel(QStringLiteral("roky"), frame4);
        years->setGeometry(twips::rect({2820, 390 + 390 * i, 600, 285}));
    }
    // This button saves the dates and periods through Command1_Click.
    command1_ = new QPushButton(QStringLiteral("Uložit změny"), frame6);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setGeometry(twips::rect({4680, 2520, 1500, 375}));
}

void frmTNS_new::buildStaffPage(int pageHeight)
{
    makeCaption(pages_[3], 9, QStringLiteral("Obsluhy TNS"), {0, 90, 11700, 240});
    // The picker has no document buttons below the grid.
    makeGrid(pages_[3], kStaff, {0, 330, 11700, role_ == Role::Register ? 3300 : pageHeight - 420});
    // Below the register's 3300-high staff grid, these document buttons start at 3780; the picker
    // hides them.
    btnPrezkouseni_ = new QPushButton(QStringLiteral("Zápis o přezkoušení"), pages_[3]);
    btnPrezkouseni_->setObjectName(QStringLiteral("btnObsluhy_prezkouseni"));
    btnPrezkouseni_->setGeometry(twips::rect({8325, 3780, 1680, 375}));
    btnObsluhy_ = new QPushButton(QStringLiteral("Zápis o vyškolení"), pages_[3]);
    btnObsluhy_->setObjectName(QStringLiteral("btnObsluhy"));
    btnObsluhy_->setGeometry(twips::rect({10035, 3780, 1620, 375}));
}

void frmTNS_new::buildPersonPage()
{
    // The person page covers the whole fifth page.
    person_ = new CentrePersonPage(QStringLiteral("btnJmendekret"), pages_[4]);
    person_->setGeometry(pages_[4]->rect());
}

// Names the grid from its spec, binds it to DE1 and stores it by index. Every index must be made
// once before the constructor's wiring loop reads every slot.
data::DataGrid* frmTNS_new::makeGrid(QWidget* parent, int index, const QRect& twipRect)
{
    auto* grid = new data::DataGrid(parent);
    grid->setObjectName(QString::fromLatin1(specOf(index).name));
    grid->setGeometry(twips::rect(twipRect));
    grid->setSource(&DE1());
    grids_[index] = grid;
    return grid;
}

// Captions start in the idle style that grid focus switches; they are stored under their index, so
// a repeated index replaces the earlier entry.
QLabel* frmTNS_new::makeCaption(QWidget* parent, int index, const QString& text, const QRect& twipRect)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("Label3_%1").arg(index));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(vessels::kIdleCaption);
    label->setGeometry(twips::rect(twipRect));
    captions_.insert(index, label);
    return label;
}

// The sum of fitted column widths; hidden columns add 0.
int frmTNS_new::shownWidth(int gridIndex)
{
    int width = 0;
    for (const Column& c : columnsOf(gridIndex))
        width += fittedWidth(c);
    return width;
}

// Returns the grid's position in grids_, or -1 for a grid not in it.
int frmTNS_new::indexOf(const data::DataGrid* grid) const
{
    return int(grids_.indexOf(const_cast<data::DataGrid*>(grid)));
}

bool frmTNS_new::hasRows(int gridIndex) const
{
    return isOpenWithRows(grids_[gridIndex]->recordset());
}

// rebinding_ is passed on so that row changes during the rebind are ignored by the RowColChange
// handlers.
void frmTNS_new::rebind(data::DataGrid* grid, const QString& command)
{
    vessels::rebindGrid(grid, command, rebinding_);
}

void frmTNS_new::runInto(const QString& command, qint32 argument, data::DataGrid* grid)
{
    vessels::runIntoGrid(command, argument, grid, rebinding_);
}

// Order matters: choose the centre, read the centre record, run the vessel list, then the spaces
// and staff of the first vessel, and start the debounce for the rest.
void frmTNS_new::Form_Load()
{
    runHandled(QStringLiteral("frmTNS_new.Form_Load()"), [this] {
        if (role_ == Role::Register) {
            Module1().otevrena_TNS = true;
            faces::setRegisterStaffGrids(this);
        }
        // Shows the equipment page as the first tab.
        showPage(1);
        pages_[1]->hide();
        // The space and equipment grids start without scroll bars; grdTNS_bezp_vystroj_aktualizuj
        // later sets those of the part grids by their row count.
        grids_[kSpaces]->setScrollBars(data::DataGrid::ScrollNone);
        for (int i = 2; i <= 7; ++i)
            grids_[i]->setScrollBars(data::DataGrid::ScrollNone);
        for (data::DataGrid* g : grids_)
            g->setRecordSelectors(true);

        // The picker shows cilove_stredisko. The register asks the installed chooser and reads the
        // centre from aktualni_stredisko, or uses 0 when no chooser is installed.
        if (role_ == Role::Picker)
            Module1().aktualni_stredisko = Module1().cilove_stredisko;
        else if (faces::CentreChooser* chooser = faces::centreChooser())
            chooser->chooseCentre();
        else
            Module1().aktualni_stredisko = 0;
        centreId_ = Module1().aktualni_stredisko;
        // With centre 0 the window treats the centre as unchosen: keys, popups, the status bar and
        // takeOwnSelection do nothing.
        strediskoNevybrano_ = centreId_ == 0;

        person_->readInspectors();

        // The shared centre record is closed before each run with a new argument.
        Zavri_recordset(kStrediskoId);
        const auto centre = DE1().run(kStrediskoId, {centreId_});
        if (hasCurrentRow(centre)) {
            operatorId_ = centre->field(QStringLiteral("id_provozovatele")).toInt();
            Module1().aktualni_provozovatel = operatorId_;
        }
        runInto(kTNS, centreId_, grids_[kVessels]);
        // With vessels, the first row becomes the vessel, and its spaces and the centre's staff
        // load. With a centre but no vessels, only the header and person page fill. With no centre
        // the header is blank.
        if (hasRows(kVessels)) {
            vesselId_ = grids_[kVessels]->recordset()->field(QStringLiteral("id")).toInt();
            Module1().aktualni_specifikace = vesselId_;
            fillFromCentre(centre);
            runInto(kProstory, vesselId_, grids_[kSpaces]);
            runInto(kObsluhy, centreId_, grids_[kStaff]);
        } else if (centreId_ != 0) {
            fillFromCentre(centre);
        } else {
            Label3(8)->setText(QString());
        }
        // Starts the debounce, so the first vessel's parts and dates load when the timer fires.
        grdTNS_RowColChange();
    });
}

// The header, the operator and the person page from the centre record.
void frmTNS_new::fillFromCentre(const std::shared_ptr<data::Recordset>& centre)
{
    // With no centre row, the header, operator and person page keep what they showed.
    if (!hasCurrentRow(centre))
        return;
    operatorId_ = centre->field(QStringLiteral("id_provozovatele")).toInt();
    Module1().aktualni_provozovatel = operatorId_;
    const QString blanks = QStringLiteral("   ");
    // Three blanks on each side of the centre text.
    Label3(8)->setText(blanks + staffdates::boxText(centre->field(QStringLiteral("provozovatel_stredisko"))) + blanks);
    person_->fill(*centre);
}

// Restarting means a run of row changes loads only the last one: rows passed 100 ms apart trigger
// a single load 150 ms after the final move.
void frmTNS_new::grdTNS_RowColChange()
{
    timer_->stop();
    timer_->setInterval(150);
    timer_->start();
}

void frmTNS_new::Timer1_Timer()
{
    // Stopping first makes the timer fire once per burst of changes.
    timer_->stop();
    grdTNS_zmena();
}

void frmTNS_new::grdTNS_zmena()
{
    runHandled(QStringLiteral("frmTNS_new.grdTNS_zmena()"), [this] {
        // Nothing changes while vessels::vesselDialogIsActive() reports true.
        if (vessels::vesselDialogIsActive())
            return;
        timer_->stop();
        // A row change that another window's run of the shared list caused is no choice of the user.
        if (!strediskoNevybrano_ && !listIsOwn(kVessels))
            holdOwnList(kVessels, centreId_, vesselId_);
        const auto vessels = grids_[kVessels]->recordset();
        if (hasCurrentRow(vessels)) {
            vesselId_ = vessels->field(QStringLiteral("id")).toInt();
            selectedIds_.insert(kVessels, vesselId_);
            Module1().aktualni_specifikace = vesselId_;
            // The centre shown is taken from the vessel's id_strediska; centreId_ itself stays as
            // it is.
            Module1().aktualni_stredisko = vessels->field(QStringLiteral("id_strediska")).toInt();
            Zavri_recordset(kStrediskoId);
            const auto centre = DE1().run(kStrediskoId, {Module1().aktualni_stredisko});
            fillFromCentre(centre);
            // The order is needed: the part lists and the dates read the current row of the space
            // list run just before them.
            runInto(kProstory, vesselId_, grids_[kSpaces]);
            applySpaceWidthRule(grids_[kSpaces]);
            grdTNS_bezp_vystroj_aktualizuj();
            Aktualizuj_zkousky();
            return;
        }
        // No vessel: nothing to act on, no space of an earlier vessel either.
        vesselId_ = 0;
        spaceId_ = 0;
        Module1().aktualni_specifikace = 0;
        Module1().aktualni_prostor = 0;
        Zavri_recordset(kProstory);
        // Rebinding to an empty command leaves the space grid showing no list.
        rebind(grids_[kSpaces], QString());
        novystroj_->raise();
    });
}

void frmTNS_new::grdTNS_bezp_vystroj_aktualizuj()
{
    runHandled(QStringLiteral("frmTNS_new.grdTNS_bezp_vystroj_aktualizuj()"), [this] {
        // Re-runs the space list if another window took it, so the current space is this window's.
        holdOwnSpaces();
        const auto spaces = grids_[kSpaces]->recordset();
        if (hasCurrentRow(spaces)) {
            novystroj_->lower();
            spaceId_ = spaces->field(QStringLiteral("id")).toInt();
            selectedIds_.insert(kSpaces, spaceId_);
            Module1().aktualni_prostor = spaceId_;
            // The six equipment grids and the accessories each run with the space id, and show
            // scroll bars by their row count.
            for (int i = 2; i <= kAccessories; ++i) {
                const QString command = QString::fromLatin1(specOf(i).command);
                runInto(command, spaceId_, grids_[i]);
                gridguards::setScrollBarsByRows(grids_[i]);
            }
            return;
        }
        // No space: the part commands must not act on a space of an earlier vessel.
        spaceId_ = 0;
        Module1().aktualni_prostor = 0;
        // Tabs are numbered from 1. Only on the equipment, accessory and dates pages are the part
        // grids rebound empty and the cover raised.
        if (tabs_->SelectedItem() < 3) {
            for (int i = 2; i <= 7; ++i) {
                rebind(grids_[i], QString());
                grids_[i]->Refresh();
            }
            novystroj_->raise();
        }
    });
}

void frmTNS_new::grdTNS_prostory_RowColChange()
{
    runHandled(QStringLiteral("frmTNS_new.grdTNS_prostory_RowColChange(LastRow As Variant, ByVal LastCol As Integer)"),
               [this] {
                   // Reacts only when this window is active and the focus is in the vessel or
                   // space grid, so moves made from code elsewhere change nothing.
                   if (!gridguards::isActiveForm(this))
                       return;
                   if (!gridguards::isActiveControl(this, grids_[kVessels]) && !gridguards::isActiveControl(this, grids_[kSpaces]))
                       return;
                   const auto spaces = grids_[kSpaces]->recordset();
                   if (!spaces || !spaces->isOpen() || !listIsOwn(kSpaces))
                       return;
                   applySpaceWidthRule(grids_[kSpaces]);
                   // The width rule applies even to an empty list; the loads stop there.
                   if (spaces->RecordCount() == 0)
                       return;
                   Aktualizuj_zkousky();
                   grdTNS_bezp_vystroj_aktualizuj();
                   // The staff list is run again for this window's centre as well.
                   runInto(kObsluhy, centreId_, grids_[kStaff]);
               });
}

// Hides every page, then shows the 1-based tab; an out-of-range tab leaves no page shown.
void frmTNS_new::showPage(int tab)
{
    for (QFrame* page : pages_)
        page->hide();
    if (tab >= 1 && tab <= pages_.size()) {
        pages_[tab - 1]->raise();
        pages_[tab - 1]->show();
    }
}

void frmTNS_new::TabStrip1_Click()
{
    showPage(tabs_->SelectedItem());
    // A tab change also restarts the vessel debounce, so the newly shown page is reloaded.
    grdTNS_RowColChange();
}

bool frmTNS_new::novystrojInFront() const
{
    // children() lists siblings from back to front after raise and lower, so the cover is in front
    // when no shown page comes after it.
    const QObjectList& order = children();
    const int mine = int(order.indexOf(novystroj_));
    for (QFrame* page : pages_) {
        if (!page->isHidden() && order.indexOf(page) > mine)
            return false;
    }
    return true;
}

void frmTNS_new::Aktualizuj_zkousky()
{
    runHandled(QStringLiteral("frmTNS_new.Aktualizuj_zkousky()"), [this] {
        holdOwnSpaces();
        const auto spaces = DE1().recordset(kProstory);
        // The page fills only when Je_zaznam reports a record and the space list is this window's
        // run; otherwise every box is cleared.
        const bool row = Je_zaznam(kProstory) && listIsOwn(kSpaces);
        // datesSpaceId_ is the space the page shows, or 0 when none; datesShown_ is the snapshot
        // that Command1_Click compares before saving.
        datesSpaceId_ = row ? spaces->field(QStringLiteral("id")).toInt() : 0;
        datesShown_ = row ? shownDatesAndPeriods(spaces) : QList<QVariant>();
        for (int i = 0; i < 6; ++i)
            dates_[i]->setText(row ? staffdates::boxText(datesShown_[i]) : QString());
        for (int i = 0; i < 4; ++i)
            periods_[i]->setText(row ? staffdates::boxText(datesShown_[6 + i]) : QString());
    });
}

// Ten values: the six dates at 0 to 5, then the four periods at 6 to 9.
QList<QVariant> frmTNS_new::shownDatesAndPeriods(const std::shared_ptr<data::Recordset>& spaces) const
{
    QList<QVariant> values;
    for (const char* column : kDateColumns)
        values.append(spaces->field(QString::fromLatin1(column)));
    for (const char* column : kPeriodColumns)
        values.append(spaces->field(QString::fromLatin1(column)));
    return values;
}

void frmTNS_new::Command1_Click()
{
    runHandled(QStringLiteral("frmTNS_new.Command1_Click()"), [this] {
        // Saves to the space the page shows, not the current spaceId_, since the selection may
        // have moved since the page filled.
        const qint32 space = datesSpaceId_;
        if (space == 0)
            return;
        // Periods are whole years; a text that is none keeps the page and saves nothing.
        QList<std::optional<qint16>> periods;
        // An empty period box gives no value and leaves its column unchanged.
        for (int i = 0; i < 4; ++i) {
            const QString text = periods_[i]->text().trimmed();
            if (text.isEmpty()) {
                periods.append(std::nullopt);
                continue;
            }
            const std::optional<qint16> years = readPeriod(text);
            if (!years) {
                // Names the field by its label without the colon, e.g. "Vnitřní", then focuses
                // that box.
                dialogs::MsgBox(QStringLiteral("V poli %1 není číslo.").arg(withoutColon(QString::fromUtf8(kPeriodLabels[i]))),
                                dialogs::vbExclamation);
                periods_[i]->setFocus();
                return;
            }
            periods.append(years);
        }
        // The lists are taken back before the shared space record is moved to the shown space by
        // id.
        takeOwnSelection();
        const auto spaces = DE1().recordset(kProstory);
        if (!spaces || !spaces->isOpen() || !moveToId(*spaces, space))
            throw RuntimeError(data::errors::noCurrentRow,
                               QStringLiteral("Tlakový prostor, jehož údaje stránka zobrazuje, v seznamu už není."),
                               QStringLiteral("frmTNS_new"));
        // If the stored row no longer matches the snapshot, it has been changed in between; the
        // page reloads and nothing is saved.
        if (shownDatesAndPeriods(spaces) != datesShown_) {
            masterdata::tellChangedMeanwhile(QStringLiteral("Data a periody tlakového prostoru"));
            Aktualizuj_zkousky();
            return;
        }
        for (int i = 0; i < 6; ++i) {
            const QString text = dates_[i]->text().trimmed();
            // An empty or unreadable date leaves its column unchanged, and its box goes back to
            // the shown value, so a date can't be cleared here.
            const std::optional<QDate> date = text.isEmpty() ? std::nullopt : czech::parseDate(text);
            if (date)
                spaces->setField(QString::fromLatin1(kDateColumns[i]), *date);
            else
                dates_[i]->setText(staffdates::boxText(datesShown_[i]));
        }
        for (int i = 0; i < 4; ++i) {
            if (periods[i])
                spaces->setField(QString::fromLatin1(kPeriodColumns[i]), *periods[i]);
        }
        // A row conflict cancels the edit, re-runs the spaces, moves back to the space, tells the
        // user and reloads the page. Any other error goes on to runHandled.
        try {
            spaces->Update();
        } catch (const RuntimeError& e) {
            if (e.number() != data::errors::rowConflict)
                throw;
            spaces->CancelUpdate();
            runInto(kProstory, vesselId_, grids_[kSpaces]);
            moveToId(*spaces, space);
            masterdata::tellChangedMeanwhile(QStringLiteral("Data a periody tlakového prostoru"));
            Aktualizuj_zkousky();
            return;
        }
        // A fresh snapshot after the save, so the next save compares against what was written.
        datesShown_ = shownDatesAndPeriods(spaces);
    });
}

void frmTNS_new::Command2_Click()
{
    runHandled(QStringLiteral("frmTNS_new.Command2_Click()"), [this] {
        // The person page is stored into a freshly read record of the shown centre; without a
        // centre nothing happens.
        takeOwnSelection();
        if (centreId_ == 0)
            return;
        // The centre the page shows, read again: another window may have run the record for another.
        Zavri_recordset(kStrediskoId);
        const auto centre = DE1().run(kStrediskoId, {centreId_});
        if (!hasCurrentRow(centre))
            throw RuntimeError(data::errors::noCurrentRow, QStringLiteral("Středisko už neexistuje."),
                               QStringLiteral("frmTNS_new"));
        person_->store(*centre);
        // Read once more after storing, so that the page shows what the record now holds.
        Zavri_recordset(kStrediskoId);
        fillFromCentre(DE1().run(kStrediskoId, {centreId_}));
    });
}

void frmTNS_new::btnJmendekret_Click()
{
    runHandled(QStringLiteral("frmTNS_new.btnJmendekret_Click()"), [this] {
        takeOwnSelection();
        // Cleared first, so a missing centre, no staff row or no documents face leaves no
        // previews.
        previews_.clear();
        if (centreId_ == 0)
            return;
        if (faces::CentreDocuments* documents = faces::centreDocuments())
            previews_ = documents->printDecree(centreId_);
    });
}

void frmTNS_new::btnObsluhy_Click()
{
    runHandled(QStringLiteral("frmTNS_new.btnObsluhy_Click()"), [this] {
        takeOwnSelection();
        previews_.clear();
        if (!Je_zaznam(kObsluhy))
            return;
        if (faces::CentreDocuments* documents = faces::centreDocuments())
            previews_ = documents->printTrainingRecord(DE1().recordset(kObsluhy)->field(QStringLiteral("id")).toInt());
    });
}

void frmTNS_new::btnObsluhy_prezkouseni_Click()
{
    runHandled(QStringLiteral("frmTNS_new.btnObsluhy_prezkouseni_Click()"), [this] {
        takeOwnSelection();
        previews_.clear();
        if (!Je_zaznam(kObsluhy))
            return;
        if (faces::CentreDocuments* documents = faces::centreDocuments())
            previews_ =
                documents->printReexaminationRecord(DE1().recordset(kObsluhy)->field(QStringLiteral("id")).toInt());
    });
}

// The argument each list runs with: the vessels and staff by centre, the spaces by vessel, and
// every part list by space.
qint32 frmTNS_new::ownArgument(int gridIndex) const
{
    switch (gridIndex) {
    case kVessels:
    case kStaff: return centreId_;
    case kSpaces: return vesselId_;
    default: return spaceId_;
    }
}

bool frmTNS_new::listIsOwn(int gridIndex) const
{
    // True when the shared command's current run is for this window's argument.
    return vessels::listRunFor(QString::fromLatin1(specOf(gridIndex).command), ownArgument(gridIndex));
}

void frmTNS_new::holdOwnSpaces()
{
    // Only with a vessel chosen, since the space list is run by the vessel id.
    if (vesselId_ != 0 && !listIsOwn(kSpaces))
        holdOwnList(kSpaces, vesselId_, spaceId_);
}

void frmTNS_new::holdOwnList(int gridIndex, qint32 argument, const QVariant& id)
{
    vessels::holdOwnList(grids_[gridIndex], QString::fromLatin1(specOf(gridIndex).command), argument, id, rebinding_);
}

// Flushes a pending vessel change first, so the ids are current. It then re-holds every list this
// window shows on its remembered rows, and publishes the ids to Module1, so that frmMain's
// commands act on this window's rows.
void frmTNS_new::takeOwnSelection()
{
    if (timer_->isActive())
        Timer1_Timer();
    if (strediskoNevybrano_)
        return;
    holdOwnList(kVessels, centreId_, vesselId_);
    if (vesselId_ != 0)
        holdOwnList(kSpaces, vesselId_, spaceId_);
    if (spaceId_ != 0) {
        for (int i = 2; i <= kAccessories; ++i)
            holdOwnList(i, spaceId_, selectedIds_.value(i));
    }
    // The staff list is held only once the grid is bound to a command.
    if (!grids_[kStaff]->DataMember().isEmpty())
        holdOwnList(kStaff, centreId_, selectedIds_.value(kStaff));
    Module1().aktualni_stredisko = centreId_;
    Module1().aktualni_provozovatel = operatorId_;
    Module1().aktualni_specifikace = vesselId_;
    Module1().aktualni_prostor = spaceId_;
}

void frmTNS_new::showCentre(qint32 centre)
{
    centreId_ = centre;
    Module1().aktualni_stredisko = centre;
    // Back on the vessel shown, when the centre lists it (its own centre, or a moved vessel).
    vessels::runIntoGridAt(kTNS, centre, grids_[kVessels], vesselId_, rebinding_);
    grids_[kVessels]->Refresh();
    // The debounce then reloads the spaces and parts of whichever vessel is current.
    grdTNS_RowColChange();
}

void frmTNS_new::refreshKeepingSpace()
{
    // Remembers the space id, reloads through grdTNS_zmena, and moves back to that space under the
    // guard, so that the move counts as no user change.
    const qint32 space = spaceId_;
    grdTNS_zmena();
    const auto spaces = grids_[kSpaces]->recordset();
    if (spaces && spaces->isOpen()) {
        {
            RebindGuard guard(rebinding_);
            moveToId(*spaces, space);
        }
        const int n = spaces->RecordCount();
        // The count shows only from three spaces up: four spaces read "(4)", while two show the
        // plain caption.
        Label3(7)->setText(n >= 3 ? QStringLiteral("Parametry jednotlivých tlakových prostorů TNS (%1)").arg(n)
                                  : QStringLiteral("Parametry jednotlivých tlakových prostorů TNS"));
        if (n > 0) {
            Aktualizuj_zkousky();
            grdTNS_bezp_vystroj_aktualizuj();
        }
    }
}

void frmTNS_new::Form_Activate()
{
    runHandled(QStringLiteral("frmTNS_new.Form_Activate()"), [this] { takeOwnSelection(); });
}

void frmTNS_new::Form_Deactivate()
{
    statusBar_->hide();
}

void frmTNS_new::grdTNS_HeadClick(int col)
{
    logEscaped(QStringLiteral("frmTNS_new.grdTNS_HeadClick(ByVal ColIndex As Integer)"), [&] {
        // Column headings from index 12 up don't sort.
        if (col >= 12)
            return;
        const auto rs = grids_[kVessels]->recordset();
        const QString field = grids_[kVessels]->column(col).field;
        if (rs && rs->isOpen() && !field.isEmpty())
            rs->setSort(field + QStringLiteral(" ASC"));
    });
}

// F2 shows for every grid. The vessel grid adds F4, F5, F6 and F8 when it has rows, and F9 always;
// other grids add F4 and F8 by their rows. F3 and F7 stay hidden.
void frmTNS_new::showStatusFor(int gridIndex)
{
    statusBar_->show();
    for (int panel = F2; panel <= F9; ++panel)
        statusBar_->setPanelVisible(panel, false);
    statusBar_->setPanelVisible(F2, true);
    if (gridIndex == kVessels) {
        const auto rs = grids_[kVessels]->recordset();
        const bool rows = rs && rs->RecordCount() > 0;
        for (int panel : {F4, F5, F6, F8})
            statusBar_->setPanelVisible(panel, rows);
        statusBar_->setPanelVisible(F9, true);
        return;
    }
    statusBar_->setPanelVisible(F4, hasRows(gridIndex));
    statusBar_->setPanelVisible(F8, hasRows(gridIndex));
}

void frmTNS_new::grid_GotFocus(data::DataGrid* grid)
{
    const int index = indexOf(grid);
    for (int label : specOf(index).labels)
        Label3(label)->setStyleSheet(vessels::kFocusedCaption);
    // Focus on the staff grid refreshes the vessel grid instead; the accessories grid is not
    // refreshed.
    if (index == kStaff)
        grids_[kVessels]->Refresh();
    else if (index != kAccessories)
        grid->Refresh();
    // The status bar shows only in the register role with a chosen centre.
    if (!strediskoNevybrano_ && main_)
        showStatusFor(index);
}

void frmTNS_new::grid_LostFocus(data::DataGrid* grid)
{
    for (int label : specOf(indexOf(grid)).labels)
        Label3(label)->setStyleSheet(vessels::kIdleCaption);
    statusBar_->hide();
}

void frmTNS_new::grid_KeyDown(data::DataGrid* grid, int keyCode, Qt::KeyboardModifiers shift)
{
    // Keys count only without Shift, Ctrl or Alt; eventFilter masks out other modifiers, such as
    // the keypad flag.
    if (shift != Qt::NoModifier || strediskoNevybrano_ || !main_)
        return;
    const GridSpec& spec = specOf(indexOf(grid));
    GridSpec::Command command = nullptr;
    switch (keyCode) {
    case Qt::Key_F2: command = spec.f2; break;
    case Qt::Key_F4: command = spec.f4; break;
    case Qt::Key_F5: command = spec.f5; break;
    case Qt::Key_F6: command = spec.f6; break;
    case Qt::Key_F8: command = spec.f8; break;
    case Qt::Key_F9: command = spec.f9; break;
    default: break;
    }
    if (!command)
        return;
    // The selection is taken before the command so that frmMain acts on this window's ids;
    // setCommandWindow marks the register as the issuing window.
    runHandled(QStringLiteral("frmTNS_new.takeOwnSelection()"), [this] { takeOwnSelection(); });
    vessels::setCommandWindow(vessels::CommandWindow::Register);
    (main_->*command)();
}

void frmTNS_new::grid_MouseUp(data::DataGrid* grid, Qt::MouseButton button, const QPoint& globalPos)
{
    if (button != Qt::RightButton || strediskoNevybrano_ || !main_)
        return;
    const int index = indexOf(grid);
    // Right-clicking the space grid needs at least one vessel.
    if (index == kSpaces && !(grids_[kVessels]->recordset() && grids_[kVessels]->recordset()->RecordCount() > 0))
        return;
    // If taking the selection fails, no popup opens.
    if (!runHandled(QStringLiteral("frmTNS_new.takeOwnSelection()"), [this] { takeOwnSelection(); }))
        return;
    vessels::setCommandWindow(vessels::CommandWindow::Register);
    // hasRows tells the popup whether the grid has rows.
    main_->showPopup(QString::fromLatin1(specOf(index).popup), hasRows(index), globalPos);
}

bool frmTNS_new::eventFilter(QObject* watched, QEvent* event)
{
    // Key presses on any grid's view go to grid_KeyDown and then still pass on, so the grid keeps
    // its own key handling.
    if (event->type() == QEvent::KeyPress) {
        for (data::DataGrid* g : grids_) {
            if (g && watched == g->view()) {
                const auto* key = static_cast<QKeyEvent*>(event);
                grid_KeyDown(g, key->key(), key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

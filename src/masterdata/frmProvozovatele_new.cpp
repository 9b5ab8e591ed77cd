/*
 * Shows operators, the centres of the current operator and, on four tab pages, data for the
 * current centre. A row change in the operators grid restarts a 250 ms timer. When it fires,
 * grdProvozovatele_zmena stores the operator id, reruns the centres and price commands and then
 * fills the pages through grdProvozovatele_bezp_vystroj_aktualizuj. rebindingCentres_ silences the
 * centres grid's own row-change handler while that grid is rebound. Module1 holds the current
 * operator and centre for the whole program, so takeOwnSelection puts this window's ids back
 * before each action.
 */
#include "frmProvozovatele_new.h"

#include "CentrePersonPage.h"

#include "CentreDocuments.h"
#include "core/EditDialog.h"
#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "core/forms/GridGuards.h"
#include "core/mainwindow/frmMain.h"
#include "platform/RuntimeError.h"
#include "platform/Twips.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"
#include "platform/data/RecordsetRows.h"
#include "platform/widgets/TabStrip.h"
#include "platform/report/ReportPreview.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {

// Command names; each one is also the data member a grid binds to once the command has run.
const QString kProvozovatele = QStringLiteral("sqlProvozovatele");
const QString kStrediska = QStringLiteral("sqlStredisko_vyber");
const QString kKontakty = QStringLiteral("sqlStrediska_kontakty");
const QString kCenik = QStringLiteral("sqlCenik_podle_provozovatele");
const QString kObsluhy = QStringLiteral("sqlObsluhy_podle_strediska");

// Caption styles, swapped by connectFocusColour when the paired grid gains or loses focus.
const QString kIdle = QStringLiteral(
    "QLabel { background-color: rgb(128, 128, 255); color: white; font-weight: bold; }");
const QString kFocused = QStringLiteral(
    "QLabel { background-color: rgb(0, 0, 192); color: white; font-weight: bold; }");

// At most one window exists at a time. Because the pointer is a QPointer, it reads null once the
// window is deleted on close.
QPointer<frmProvozovatele_new>& current()
{
    static QPointer<frmProvozovatele_new> window;
    return window;
}

}  // namespace

// Returns null while no window is open, so callers must check before using it.
frmProvozovatele_new* frmProvozovatele_new::instance()
{
    return current();
}

// The window is built and loaded only on the first call. A tab above 0 is selected and shown at
// once through TabStrip1_Click, which maps tab N to pages_[N-1].
frmProvozovatele_new* frmProvozovatele_new::open(frmMain& main, int tab)
{
    if (!current()) {
        current() = new frmProvozovatele_new(&main);
        current()->Form_Load();
    }
    if (tab > 0) {
        current()->TabStrip1()->setSelectedItem(tab);
        current()->TabStrip1_Click();
    }
    main.showChild(current(), true);
    current()->grdProvozovatele()->setFocus();
    return current();
}

// All geometry is given in twips and converted by twips::rect. The caption indexes (8, 7, 0, 1, 9)
// are keys into captions_ and are used again by connectFocusColour.
frmProvozovatele_new::frmProvozovatele_new(frmMain* main, QWidget* parent) : QWidget(parent), main_(main)
{
    setObjectName(QStringLiteral("frmProvozovatele_new"));
    setWindowTitle(QStringLiteral("Provozovatelé"));
    // Closing deletes the window, which clears current(); the next open() then builds a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(twips::toPixels(kClientWidth), twips::toPixels(kClientHeight));

    makeCaption(this, 8, QStringLiteral("Provozovatelé"), {135, 105, 11715, 225});
    grdProvozovatele_ = makeGrid(this, QStringLiteral("grdProvozovatele"), {135, 315, 11715, 2625});
    makeCaption(this, 7, QStringLiteral("Střediska"), {135, 2930, 11715, 270});
    grdStrediska_ = makeGrid(this, QStringLiteral("grdProvozovatele_strediska"), {135, 3180, 11715, 930});

    tabs_ = new data::TabStrip(this);
    tabs_->setObjectName(QStringLiteral("TabStrip1"));
    tabs_->setCaptions({QStringLiteral(" Kontakty "), QStringLiteral(" Ceník "), QStringLiteral(" Obsluhy "),
                        QStringLiteral(" Osoby zodpovědné a revizní technici")});
    tabs_->setGeometry(twips::rect({45, 4200, 11805, 360}));

    // One rectangle per tab page, in the same order as the tab captions.
    const QRect pageRects[] = {{135, 4530, 11640, 3120}, {135, 4560, 11670, 3060}, {120, 4560, 11715, 3075},
                               {180, 4770, 11610, 2835}};
    for (int i = 0; i < 4; ++i) {
        auto* page = new QFrame(this);
        page->setObjectName(QStringLiteral("Frame2_%1").arg(i));
        page->setGeometry(twips::rect(pageRects[i]));
        page->setAutoFillBackground(true);   // a page in front covers "Není zadáno žádné středisko"
        pages_.append(page);
    }
    makeCaption(pages_[0], 0, QStringLiteral("Kontaktní osoby"), {0, 120, 11550, 240});
    grdKontakty_ = makeGrid(pages_[0], QStringLiteral("grdBez_vys_manometr"), {0, 340, 11550, 2730});
    makeCaption(pages_[1], 1, QStringLiteral("Ceník pro provozovatele"), {90, 120, 11415, 240});
    grdCenik_ = makeGrid(pages_[1], QStringLiteral("grdCenik"), {90, 340, 11415, 2550});
    makeCaption(pages_[2], 9, QStringLiteral("Obsluhy"), {90, 120, 11580, 240});
    grdObsluhy_ = makeGrid(pages_[2], QStringLiteral("grdProvozovatele_obsluhy"), {90, 340, 11580, 2205});
    btnPrezkouseni_ = new QPushButton(QStringLiteral("Zápis o přezkoušení"), pages_[2]);
    btnPrezkouseni_->setObjectName(QStringLiteral("btnObsluhy_prezkouseni"));
    btnPrezkouseni_->setGeometry(twips::rect({8325, 2610, 1680, 330}));
    btnObsluhy_ = new QPushButton(QStringLiteral("Zápis o vyškolení"), pages_[2]);
    btnObsluhy_->setObjectName(QStringLiteral("btnObsluhy"));
    btnObsluhy_->setGeometry(twips::rect({10035, 2610, 1590, 330}));

    // The responsible-persons page takes up the whole of the fourth frame.
    person_ = new CentrePersonPage(QStringLiteral("btnJmendekret_0"), pages_[3]);
    person_->setGeometry(pages_[3]->rect());

    // Overlay carrying the "no centre" label. It is raised over the pages when there is no current
    // centre and lowered once a centre is loaded.
    novystroj_ = new QFrame(this);
    novystroj_->setObjectName(QStringLiteral("fraNovystroj"));
    novystroj_->setGeometry(twips::rect({120, 4680, 11715, 2955}));
    novystroj_->setAutoFillBackground(true);
    auto* none = new QLabel(QStringLiteral("Není zadáno žádné středisko"), novystroj_);
    none->setObjectName(QStringLiteral("Label1_1"));
    none->setAlignment(Qt::AlignCenter);
    none->setGeometry(twips::rect({4275, 1395, 3345, 285}));

    // Single-shot debounce for the operators grid: every row change restarts it, and Timer1_Timer
    // stops it.
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));

    // Columns of width 0 carry fields that the code reads by name; for example, id is read in
    // grdProvozovatele_zmena and in the centres handler.
    grdProvozovatele_->setColumns({{QStringLiteral("Název"), QStringLiteral("nazev"), 1740},
                                   {QStringLiteral("Adresa"), QStringLiteral("adresa"), 1305},
                                   {QStringLiteral("PSČ + město"), QStringLiteral("provozovatel_psc_mesto"), 0},
                                   {QStringLiteral("PSČ"), QStringLiteral("psc"), 495},
                                   {QStringLiteral("Město"), QStringLiteral("mesto"), 1995},
                                   {QStringLiteral("Telefon"), QStringLiteral("telefon"), 1500},
                                   {QStringLiteral("Fax"), QStringLiteral("fax"), 1200},
                                   {QStringLiteral("E-mail"), QStringLiteral("email"), 1500},
                                   {QStringLiteral("IČO"), QStringLiteral("ico"), 990},
                                   {QStringLiteral("DIČ"), QStringLiteral("dic"), 1440},
                                   {QStringLiteral("Banka"), QStringLiteral("banka"), 1740},
                                   {QStringLiteral("Smlouva číslo"), QStringLiteral("smlouva_cislo"), 1740},
                                   {QStringLiteral("Poznámka"), QStringLiteral("poznamka"), 1740},
                                   {QStringLiteral("id"), QStringLiteral("id"), 0}});
    grdStrediska_->setColumns({{QStringLiteral("Název"), QStringLiteral("nazev"), 3900},
                               {QStringLiteral("Adresa"), QStringLiteral("adresa"), 3000},
                               {QStringLiteral("PSČ"), QStringLiteral("psc"), 600},
                               {QStringLiteral("Město"), QStringLiteral("mesto"), 3885},
                               {QStringLiteral("id"), QStringLiteral("id"), 0},
                               {QStringLiteral("prijmeni"), QStringLiteral("prijmeni"), 0},
                               {QStringLiteral("jmeno"), QStringLiteral("jmeno"), 0},
                               {QStringLiteral("rc"), QStringLiteral("rc"), 0}});
    grdKontakty_->setColumns({{QStringLiteral("id"), QStringLiteral("id"), 0},
                              {QStringLiteral("id_strediska"), QStringLiteral("id_strediska"), 0},
                              {QStringLiteral("Jméno"), QStringLiteral("jmeno"), 3705},
                              {QStringLiteral("Funkce"), QStringLiteral("funkce"), 2505},
                              {QStringLiteral("Telefon"), QStringLiteral("telefon"), 2505},
                              {QStringLiteral("E-mail"), QStringLiteral("email"), 2505}});
    grdCenik_->setColumns({{QStringLiteral("id"), QStringLiteral("id"), 0},
                           {QStringLiteral("Kód"), QStringLiteral("kod"), 1140},
                           {QStringLiteral("Úkon"), QStringLiteral("ukon"), 4245},
                           {QStringLiteral("Objem min. [L]"), QStringLiteral("objem_min"), 1170},
                           {QStringLiteral("Objem max. [L]"), QStringLiteral("objem_max"), 1170},
                           {QStringLiteral("Cena"), QStringLiteral("cena"), 1500},
                           {QStringLiteral("Kč/%"), QStringLiteral("koruny"), 1065, {}, QStringLiteral("Kč"),
                            QStringLiteral("%")},
                           {QStringLiteral("id_provozovatel"), QStringLiteral("id_provozovatel"), 0},
                           {QStringLiteral("%"), QStringLiteral("cena_procenta"), 570}});
    grdObsluhy_->setColumns({{QStringLiteral("Jméno"), QStringLiteral("prijmenijmeno"), 1995},
                             {QStringLiteral("id"), QStringLiteral("id"), 0},
                             {QStringLiteral("id_strediska"), QStringLiteral("id_strediska"), 0},
                             {QStringLiteral("prijmeni"), QStringLiteral("prijmeni"), 0},
                             {QStringLiteral("jmeno"), QStringLiteral("jmeno"), 0},
                             {QStringLiteral("Rodné č."), QStringLiteral("rc"), 1005},
                             {QStringLiteral("Pracovní zařazení"), QStringLiteral("prac_zaraz"), 1995},
                             {QStringLiteral("Vyškolen pro"), QStringLiteral("vyskolen_pro"), 2145},
                             {QStringLiteral("Posl. škol."), QStringLiteral("posl_skoleni"), 1005},
                             {QStringLiteral("Příští škol."), QStringLiteral("pristi_skoleni"), 1005},
                             {QStringLiteral("Posl. lék. pr."), QStringLiteral("posl_lek_prohl"), 1005},
                             {QStringLiteral("Příští lék. pr."), QStringLiteral("pristi_lek_prohl"), 1095}});

    // Pairs each grid with the caption above it, using the caption indexes set in makeCaption.
    connectFocusColour(grdProvozovatele_, 8);
    connectFocusColour(grdStrediska_, 7);
    connectFocusColour(grdKontakty_, 0);
    connectFocusColour(grdCenik_, 1);
    connectFocusColour(grdObsluhy_, 9);

    // Only the operators and centres grids react to row changes, and only the operators grid sorts
    // on a header click.
    connect(grdProvozovatele_, &data::DataGrid::RowColChange, this, [this] { grdProvozovatele_RowColChange(); });
    connect(grdStrediska_, &data::DataGrid::RowColChange, this, [this] { grdProvozovatele_strediska_RowColChange(); });
    connect(grdProvozovatele_, &data::DataGrid::HeadClick, this, [this](int col) { grdProvozovatele_HeadClick(col); });
    // MouseUp gives coordinates local to the grid; they are mapped to global ones so the popup
    // opens at the cursor.
    for (data::DataGrid* grid : {grdProvozovatele_, grdStrediska_, grdKontakty_, grdCenik_, grdObsluhy_}) {
        connect(grid, &data::DataGrid::MouseUp, this,
                [this, grid](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                    grid_MouseUp(grid, button, grid->mapToGlobal(QPoint(x, y)));
                });
    }
    connect(timer_, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(tabs_, &data::TabStrip::Click, this, [this] { TabStrip1_Click(); });
    connect(person_->Command2(), &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(person_->btnJmendekret(), &QPushButton::clicked, this, [this] { btnJmendekret_Click(); });
    connect(btnObsluhy_, &QPushButton::clicked, this, [this] { btnObsluhy_Click(); });
    connect(btnPrezkouseni_, &QPushButton::clicked, this, [this] { btnObsluhy_prezkouseni_Click(); });

    // Tab order starts at the operators grid.
    QWidget::setTabOrder(grdProvozovatele_, grdStrediska_);
}

// Stops any pending timeout before the child widgets are torn down.
frmProvozovatele_new::~frmProvozovatele_new()
{
    timer_->stop();
}

// Every grid reads from DE1; its data member is set later, after the matching command has run.
data::DataGrid* frmProvozovatele_new::makeGrid(QWidget* parent, const QString& name, const QRect& twipRect)
{
    auto* grid = new data::DataGrid(parent);
    grid->setObjectName(name);
    grid->setGeometry(twips::rect(twipRect));
    grid->setSource(&DE1());
    return grid;
}

// The index gives the object name Label3_<index> and is the captions_ key. A repeated index would
// replace the earlier entry.
QLabel* frmProvozovatele_new::makeCaption(QWidget* parent, int index, const QString& text, const QRect& twipRect)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("Label3_%1").arg(index));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(kIdle);
    label->setGeometry(twips::rect(twipRect));
    captions_.insert(index, label);
    return label;
}

QLineEdit* frmProvozovatele_new::txtOsobazodp(int index) const { return person_->txtOsobazodp(index); }
data::DataCombo* frmProvozovatele_new::cmbRevizak() const { return person_->cmbRevizak(); }
QPushButton* frmProvozovatele_new::Command2() const { return person_->Command2(); }
QPushButton* frmProvozovatele_new::btnJmendekret() const { return person_->btnJmendekret(); }

// Returns null for an index that makeCaption never received.
QLabel* frmProvozovatele_new::Label3(int index) const
{
    return captions_.value(index);
}

void frmProvozovatele_new::connectFocusColour(data::DataGrid* grid, int label)
{
    // On focus the caption turns dark and the grid is refreshed; on focus loss the caption goes
    // back to the idle style.
    connect(grid, &data::DataGrid::GotFocus, this, [this, grid, label] {
        Label3(label)->setStyleSheet(kFocused);
        grid->Refresh();
    });
    connect(grid, &data::DataGrid::LostFocus, this, [this, label] { Label3(label)->setStyleSheet(kIdle); });
}

// The recordset bound to the centres grid; it can be null or closed before the first binding.
std::shared_ptr<data::Recordset> frmProvozovatele_new::centres() const
{
    return grdStrediska_->recordset();
}

// The operators list is closed before it is run again. The closing row-change call starts the
// timer, so the first operator's centres load about 250 ms later.
void frmProvozovatele_new::Form_Load()
{
    pages_[1]->hide();
    grdStrediska_->setScrollBars(data::DataGrid::ScrollNone);
    grdKontakty_->setScrollBars(data::DataGrid::ScrollNone);
    for (data::DataGrid* grid : {grdProvozovatele_, grdStrediska_, grdKontakty_, grdCenik_, grdObsluhy_})
        grid->setRecordSelectors(true);
    Zavri_recordset(kProvozovatele);
    DE1().run(kProvozovatele);
    grdProvozovatele_->setDataMember(kProvozovatele);
    grdProvozovatele_->setFocus();
    grdProvozovatele_RowColChange();
}

// Restarting the timer on every change means only the last change within 250 ms loads anything.
// For example, arrowing quickly through five rows loads once.
void frmProvozovatele_new::grdProvozovatele_RowColChange()
{
    timer_->stop();
    timer_->setInterval(250);
    timer_->start();
}

void frmProvozovatele_new::Timer1_Timer()
{
    // Stopping first makes the timer fire once per burst of row changes.
    timer_->stop();
    grdProvozovatele_zmena();
}

// While the flag is set, grdProvozovatele_strediska_RowColChange returns at once. The flag is also
// cleared when binding throws, before the exception goes on.
void frmProvozovatele_new::rebindCentres()
{
    rebindingCentres_ = true;
    try {
        grdStrediska_->setDataMember(kStrediska);
        gridguards::setScrollBarsByRows(grdStrediska_);
    } catch (...) {
        rebindingCentres_ = false;
        throw;
    }
    rebindingCentres_ = false;
}

void frmProvozovatele_new::grdProvozovatele_zmena()
{
    runHandled(QStringLiteral("frmProvozovatele_new.grdProvozovatele_zmena()"), [this] {
        // Nothing reloads while the operator edit dialog is open as a modal window, so the grids
        // under it stay put.
        if (QWidget* modal = QApplication::activeModalWidget();
            modal && modal->objectName() == QLatin1String("frmProvozovatel_edit"))
            return;
        const auto operators = grdProvozovatele_->recordset();
        if (!data::hasCurrentRow(operators))
            return;
        // The id is kept both in this window and in Module1, so takeOwnSelection can restore it
        // later.
        operatorId_ = operators->field(QStringLiteral("id"));
        Module1().aktualni_provozovatel = operatorId_.toInt();

        Zavri_recordset(kStrediska);
        DE1().run(kStrediska, {Module1().aktualni_provozovatel});
        rebindCentres();

        Zavri_recordset(kCenik);
        DE1().run(kCenik, {Module1().aktualni_provozovatel});
        grdCenik_->setDataMember(kCenik);

        // Without centres the overlay covers the pages, except on tab 2. Tab 2 shows grdCenik,
        // which is run for the operator rather than for a centre.
        if (!data::isOpenWithRows(centres()) && tabs_->SelectedItem() != 2)
            novystroj_->raise();
        // The rebinding brings the first centre in, as a row change of the centres grid would.
        grdProvozovatele_strediska_RowColChange();
    });
}

void frmProvozovatele_new::grdProvozovatele_strediska_RowColChange()
{
    // Skips the row changes that the rebinding in rebindCentres and Command2_Click would otherwise
    // cause.
    if (rebindingCentres_)
        return;
    runHandled(QStringLiteral("frmProvozovatele_new.grdProvozovatele_strediska_RowColChange(LastRow As Variant, "
                              "ByVal LastCol As Integer)"),
               [this] {
                   // Acts only when this window is active and focus is in one of the two upper
                   // grids. Row changes caused elsewhere therefore leave the pages alone.
                   if (!gridguards::isActiveForm(this))
                       return;
                   if (!gridguards::isActiveControl(this, grdStrediska_) &&
                       !gridguards::isActiveControl(this, grdProvozovatele_))
                       return;
                   // A closed list (while it is run again) or an empty one is no centre: the
                   // pages keep the last centre.
                   const auto rs = centres();
                   if (!rs || !rs->isOpen() || rs->Eof())
                       return;
                   grdProvozovatele_bezp_vystroj_aktualizuj();
               });
}

// With no current centre, tabs 1 and 2 unbind the contacts grid and raise the overlay. Otherwise
// the tab page is shown, the overlay is lowered, the centre id is stored and the person, staff and
// contact data are read for it.
void frmProvozovatele_new::grdProvozovatele_bezp_vystroj_aktualizuj()
{
    runHandled(QStringLiteral("frmProvozovatele_new.grdProvozovatele_bezp_vystroj_aktualizuj()"), [this] {
        const auto rs = centres();
        if (!data::hasCurrentRow(rs)) {
            const int tab = tabs_->SelectedItem();
            if (tab == 1 || tab == 2) {
                grdKontakty_->setDataMember(QString());
                grdKontakty_->Refresh();
                novystroj_->raise();
            }
            return;
        }
        TabStrip1_Click();
        novystroj_->lower();
        centreId_ = rs->field(QStringLiteral("id"));
        Module1().aktualni_stredisko = centreId_.toInt();
        // Inspectors are read before fill, because the page shows the centre's row.
        person_->readInspectors();
        person_->fill(*rs);

        runStaff();

        // The contacts command is closed, rerun for the new centre and rebound. The grid's scroll
        // bars then follow its row count.
        Zavri_recordset(kKontakty);
        DE1().run(kKontakty, {Module1().aktualni_stredisko});
        grdKontakty_->setDataMember(kKontakty);
        gridguards::setScrollBarsByRows(grdKontakty_);
    });
}

// Tabs are 1-based. With the centres list closed nothing changes.
void frmProvozovatele_new::TabStrip1_Click()
{
    const auto rs = centres();
    if (!rs || !rs->isOpen())
        return;
    for (QFrame* page : pages_)
        page->hide();
    const int tab = tabs_->SelectedItem();
    // With an empty centres list, every page stays hidden so the overlay shows. The only exception
    // is tab 2, which shows the operator's grdCenik page.
    if (!data::isOpenWithRows(rs)) {
        if (tab == 2) {
            pages_[1]->raise();
            pages_[1]->show();
        }
        return;
    }
    // Example: tab 3 raises and shows pages_[2], the staff page.
    if (tab >= 1 && tab <= 4) {
        pages_[tab - 1]->raise();
        pages_[tab - 1]->show();
    }
}

// Relies on children() following stacking order, which raise and lower change in Qt. Any visible
// page listed after the overlay is in front of it.
bool frmProvozovatele_new::novystrojInFront() const
{
    const QObjectList& order = children();
    const int mine = int(order.indexOf(novystroj_));
    for (QFrame* page : pages_) {
        if (page->isVisibleTo(const_cast<frmProvozovatele_new*>(this)) && order.indexOf(page) > mine)
            return false;
    }
    return true;
}

// Sorts ascending on the clicked column's field. A closed list, or a column with no field, is left
// as it is.
void frmProvozovatele_new::grdProvozovatele_HeadClick(int col)
{
    // A sort the recordset refuses (a column it lacks, a pending row it cannot store) is logged.
    logEscaped(QStringLiteral("frmProvozovatele_new.grdProvozovatele_HeadClick(ByVal ColIndex As Integer)"), [&] {
        const auto rs = grdProvozovatele_->recordset();
        const QString field = grdProvozovatele_->column(col).field;
        if (rs && rs->isOpen() && !field.isEmpty())
            rs->setSort(field + QStringLiteral(" ASC"));
    });
}

// The staff of the current centre, read again; the grid stays on the member whose id is keep.
void frmProvozovatele_new::runStaff(const QVariant& keep)
{
    // The staff command is closed and rerun for the current centre.
    Zavri_recordset(kObsluhy);
    const auto staff = DE1().run(kObsluhy, {Module1().aktualni_stredisko});
    // Unbinding first makes the grid pick up the new recordset under the same name.
    grdObsluhy_->setDataMember(QString());
    grdObsluhy_->setDataMember(kObsluhy);
    // viewRowOfKey gives -1 when no member has that id; the list's position is then left
    // unchanged.
    const int row = staff ? editdialog::viewRowOfKey(*staff, keep) : -1;
    if (row >= 0)
        staff->setBookmark(staff->bookmarkAt(row));
}

// Another window may have changed Module1 since this window last loaded.
void frmProvozovatele_new::takeOwnSelection()
{
    // A pending timeout is handled now, so the ids match the operator row that is currently shown.
    if (timer_->isActive())
        Timer1_Timer();
    // An id that is invalid or null leaves Module1 as it was.
    if (operatorId_.isValid() && !operatorId_.isNull())
        Module1().aktualni_provozovatel = operatorId_.toInt();
    if (centreId_.isValid() && !centreId_.isNull())
        Module1().aktualni_stredisko = centreId_.toInt();
}

void frmProvozovatele_new::grid_MouseUp(data::DataGrid* grid, Qt::MouseButton button, const QPoint& globalPos)
{
    // Only a right click opens a menu, and only when a main window is present.
    if (button != Qt::RightButton || !main_)
        return;
    takeOwnSelection();
    QString popup;
    if (grid == grdProvozovatele_) {
        popup = QStringLiteral("mnuProvozovatel_editace");
    } else if (grid == grdStrediska_) {
        // The centres menu needs at least one operator.
        if (!data::isOpenWithRows(grdProvozovatele_->recordset()))
            return;
        popup = QStringLiteral("mnuStredisko_editace");
    } else if (grid == grdKontakty_) {
        popup = QStringLiteral("mnuStredisko_kontakty_editace");
    } else if (grid == grdObsluhy_) {
        popup = QStringLiteral("mnuObsluha_editace");
    } else if (grid == grdCenik_) {
        // The price-list menu is opened with editace_vzoroveho_ceniku cleared.
        Module1().editace_vzoroveho_ceniku = false;
        popup = QStringLiteral("mnuCenik_editace");
    }
    // The second argument tells the menu whether the clicked grid has rows.
    main_->showPopup(popup, data::isOpenWithRows(grid->recordset()), globalPos);
}

void frmProvozovatele_new::Command2_Click()
{
    runHandled(QStringLiteral("frmProvozovatele_new.Command2_Click()"), [this] {
        takeOwnSelection();
        const auto rs = centres();
        // Saving needs an open centres list and a centre already shown on the page.
        if (!rs || !rs->isOpen() || !centreId_.isValid() || centreId_.isNull())
            throw RuntimeError(data::errors::noCurrentRow, QStringLiteral("Není zadáno žádné středisko."),
                               QStringLiteral("frmProvozovatele_new"));
        // The centre whose data the boxes show, wherever the shared list stands now; a list
        // that another window ran for another operator is read again for this window's one.
        const auto rowOfShownCentre = [&] {
            const int idColumn = rs->columnIndex(QStringLiteral("id"));
            for (int row = 0; row < rs->RecordCount(); ++row) {
                if (rs->valueAt(row, idColumn).toLongLong() == centreId_.toLongLong())
                    return row;
            }
            return -1;
        };
        // Example: the page shows centre 42, but the list was run for another operator. The first
        // search misses, the list is rerun for aktualni_provozovatel (just restored by
        // takeOwnSelection), and the second search finds the row.
        int found = rowOfShownCentre();
        if (found < 0) {
            Zavri_recordset(kStrediska);
            DE1().run(kStrediska, {Module1().aktualni_provozovatel});
            found = rowOfShownCentre();
        }
        if (found < 0)
            throw RuntimeError(data::errors::noCurrentRow,
                               QStringLiteral("Středisko, jehož údaje okno zobrazuje, v seznamu už není."),
                               QStringLiteral("frmProvozovatele_new"));
        // The list is moved to the shown centre before store, so the boxes are written to the row
        // they came from.
        rs->setBookmark(rs->bookmarkAt(found));
        const bool stored = person_->store(*rs);
        if (stored)
            person_->fill(*rs);
        // The grid row is read before the rerun, so restoreGridRow can return to the same position
        // afterwards.
        const int row = grdStrediska_->Row();
        Zavri_recordset(kStrediska);
        DE1().run(kStrediska, {Module1().aktualni_provozovatel});
        Module1().ulozeny_radek = row;
        // Rebinding with the flag set keeps the row-change handler from reloading the pages over
        // the stored values.
        rebindingCentres_ = true;
        try {
            grdStrediska_->setDataMember(kStrediska);
            gridguards::setScrollBarsByRows(grdStrediska_);
            editdialog::restoreGridRow(grdStrediska_, Module1().ulozeny_radek.toInt());
        } catch (...) {
            rebindingCentres_ = false;
            throw;
        }
        rebindingCentres_ = false;
        // Refused: the page shows what is stored now.
        const auto again = centres();
        // Refill only when the row the rebound grid now stands on is still the shown centre.
        if (!stored && data::hasCurrentRow(again) && again->field(QStringLiteral("id")).toLongLong() == centreId_.toLongLong())
            person_->fill(*again);
    });
}

void frmProvozovatele_new::btnJmendekret_Click()
{
    runHandled(QStringLiteral("frmProvozovatele_new.btnJmendekret_Click()"), [this] {
        takeOwnSelection();
        // Old previews are dropped first, so a print that throws leaves none behind.
        previews_.clear();
        previews_ = masterdata::printDecree(Module1().aktualni_stredisko);
    });
}

void frmProvozovatele_new::btnObsluhy_Click()
{
    runHandled(QStringLiteral("frmProvozovatele_new.btnObsluhy_Click()"), [this] {
        takeOwnSelection();
        previews_.clear();
        // Without a current staff member nothing is printed.
        if (!Je_zaznam(kObsluhy))
            return;
        const QVariant id = DE1().recordset(kObsluhy)->field(QStringLiteral("id"));
        previews_ = masterdata::printTrainingRecord(id.toInt());
        // Rerunning the staff list keeps the printed member selected, by their id.
        runStaff(id);
    });
}

void frmProvozovatele_new::btnObsluhy_prezkouseni_Click()
{
    runHandled(QStringLiteral("frmProvozovatele_new.btnObsluhy_prezkouseni_Click()"), [this] {
        takeOwnSelection();
        previews_.clear();
        const auto staff = DE1().recordset(kObsluhy);
        // Returns when there is no staff list, or when the list is open with no current member.
        if (!staff || (staff->isOpen() && staff->Eof()))
            return;
        const QVariant id = staff->field(QStringLiteral("id"));
        previews_ = masterdata::printReexaminationRecord(id.toInt());
        runStaff(id);
    });
}

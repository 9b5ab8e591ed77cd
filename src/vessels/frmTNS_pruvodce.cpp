/*
 * Shows one centre's vessels, the selected vessel's pressure spaces and the reports covering it in
 * three stacked grids, with two print buttons below. Form_Load asks for a centre and fills the
 * vessel grid. A row move in that grid restarts a 250 ms timer, and its expiry calls grdTNS_zmena,
 * which reruns the space and report lists for the current vessel. The RowColChange handlers record
 * ids only when rebinding_ is 0 and the named list was last run for this window's argument. Before
 * a popup or a print, takeOwnSelection restores the window's own lists and copies its ids into
 * Module1's program-wide fields.
 */
#include "frmTNS_pruvodce.h"

#include "VesselGrids.h"
#include "rptRevize_priprava_zavady.h"
#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "core/faces/MasterdataFaces.h"
#include "core/faces/ReportFaces.h"
#include "core/mainwindow/frmMain.h"
#include "core/StaffDates.h"
#include "platform/widgets/FormActivation.h"
#include "platform/RuntimeError.h"
#include "platform/Twips.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"
#include "platform/report/RecordsetSnapshot.h"
#include "platform/report/ReportPreview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using namespace vessels;

// Data commands run through DE1. As the calls below pass them, kTNS and kStrediskoId take a centre
// id, and kProstory, kRevize and kPriprava take a vessel id.
const QString kTNS = QStringLiteral("sqlTNS_specifikace");
const QString kProstory = QStringLiteral("sqlTNS_prostory");
const QString kRevize = QStringLiteral("sqlRevize_podle_specifikace");
const QString kPriprava = QStringLiteral("sqlRevize_priprava");
const QString kStrediskoId = QStringLiteral("sqlStredisko_vyber_id");
// Padding on both sides of the operator and centre text in Label3(8).
const QString kBlanks = QStringLiteral("   ");

// A function-local static holds the single window. Being a QPointer, it turns null when the window
// is deleted on close, so open() builds a new one next time.
QPointer<frmTNS_pruvodce>& current()
{
    static QPointer<frmTNS_pruvodce> window;
    return window;
}

// A caption prefix followed by a value; a Null value leaves the prefix alone.
QString prefixed(const QString& prefix, const QVariant& value)
{
    // With a value, the result is the prefix followed by the value's boxText.
    return value.isNull() ? prefix : prefix + staffdates::boxText(value);
}

// The id of the grid's current row, 0 for none.
qint32 currentIdOf(const data::DataGrid* grid)
{
    const auto rs = grid->recordset();
    // A grid without an open recordset or a current row yields 0, which callers store as "no row".
    return hasCurrentRow(rs) ? rs->field(QStringLiteral("id")).toInt() : 0;
}

std::shared_ptr<data::Recordset> readCentre(qint32 centre)
{
    // The command's earlier recordset goes through Zavri_recordset before the new run with the
    // centre id.
    Zavri_recordset(kStrediskoId);
    return DE1().run(kStrediskoId, {centre});
}

}  // namespace

frmTNS_pruvodce* frmTNS_pruvodce::instance()
{
    return current();
}

frmTNS_pruvodce* frmTNS_pruvodce::open(frmMain& main)
{
    // Only the first call, or the first after the window was closed and deleted, constructs it and
    // runs Form_Load. Later calls just show the existing window.
    if (!current()) {
        current() = new frmTNS_pruvodce(&main);
        current()->Form_Load();
    }
    main.showChild(current(), true);
    return current();
}

frmTNS_pruvodce::frmTNS_pruvodce(frmMain* main, QWidget* parent) : QWidget(parent), main_(main)
{
    setObjectName(QStringLiteral("frmTNS_pruvodce"));
    setWindowTitle(QStringLiteral("Příprava na revizi"));
    // Closing deletes the window, which nulls current() and runs the destructor that hands the
    // command window back.
    setAttribute(Qt::WA_DeleteOnClose);
    // All sizes are in twips and converted to pixels, as everywhere in this window.
    setMinimumSize(twips::toPixels(11880), twips::toPixels(8000));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(twips::toPixels(135), twips::toPixels(105), twips::toPixels(135), twips::toPixels(105));
    layout->setSpacing(0);
    auto* strip = new QHBoxLayout;
    strip->setSpacing(0);
    QLabel* vesselsCaption = makeCaption(QStringLiteral("Label3_6"), QStringLiteral("   Základní údaje o TNS"));
    vesselsCaption->setFixedWidth(twips::toPixels(3300));
    // Captions are keyed 6, 7 and 8 so Label3(index) reaches them. 6 has a fixed width, 8
    // stretches beside it and later receives the operator and centre text from showCentreHeader.
    captions_.insert(6, vesselsCaption);
    captions_.insert(8, makeCaption(QStringLiteral("Label3_8"), QString()));
    strip->addWidget(captions_[6]);
    strip->addWidget(captions_[8], 1);
    layout->addLayout(strip);
    grdTNS_ = makeGrid(QStringLiteral("grdTNS"));
    // Stretch factors 3 here and 2 for the report grid split the spare height 3:2. The space grid
    // keeps its fixed height.
    layout->addWidget(grdTNS_, 3);
    layout->addSpacing(twips::toPixels(60));
    captions_.insert(7, makeCaption(QStringLiteral("Label3_7"), QStringLiteral("Parametry jednotlivých tlakových prostorů TNS")));
    captions_[7]->setAlignment(Qt::AlignCenter);
    layout->addWidget(captions_[7]);
    grdProstory_ = makeGrid(QStringLiteral("grdTNS_prostory"));
    grdProstory_->setFixedHeight(twips::toPixels(1110));
    layout->addWidget(grdProstory_);
    layout->addSpacing(twips::toPixels(60));
    lblRevize3_ = makeCaption(QStringLiteral("lblRevize_3"), QStringLiteral("Seznam revizních zpráv"));
    lblRevize3_->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblRevize3_);
    grdRevize_ = makeGrid(QStringLiteral("grdRevize"));
    layout->addWidget(grdRevize_, 2);
    layout->addSpacing(twips::toPixels(90));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    command2_ = new QPushButton(QStringLiteral("Tisk závad"), this);
    command2_->setObjectName(QStringLiteral("Command2"));
    command1_ = new QPushButton(QStringLiteral("Tisk vybrané revizní zprávy"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    // Both buttons start disabled. grdTNS_zmena and Form_Activate enable them when the report list
    // has rows, and clearVessel disables them again.
    for (QPushButton* b : {command2_, command1_}) {
        b->setMinimumSize(twips::toPixels(2400), twips::toPixels(375));
        b->setEnabled(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    grdTNS_->setColumns(vesselColumns());
    grdProstory_->setColumns(spaceColumns());
    // The two 255-twip centred columns headed "T" and "F" show vytistena and fakturovano. The ID
    // column has width 0, so the id travels with the row without taking space.
    grdRevize_->setColumns({{QStringLiteral("Číslo revizní zprávy"), QStringLiteral("cislo"), 1800},
                            {QStringLiteral("Datum revize"), QStringLiteral("dne"), 1200},
                            {QStringLiteral("Provedl"), QStringLiteral("provedl"), 2000},
                            {QStringLiteral("Druh revize"), QStringLiteral("druh"), 1800},
                            {QStringLiteral("Provozovatel"), QStringLiteral("provozovatel_nazev"), 2000},
                            {QStringLiteral("Středisko"), QStringLiteral("nazev_strediska"), 1500},
                            {QString(), QStringLiteral("vytistena"), 255, Qt::AlignCenter, QStringLiteral("T"), QString()},
                            {QString(), QStringLiteral("fakturovano"), 255, Qt::AlignCenter, QStringLiteral("F"), QString()},
                            {QStringLiteral("č. ZP"), QStringLiteral("cislo_zjist_prot"), 1000},
                            {QStringLiteral("ID"), QStringLiteral("ID"), 0}});

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    // The timer debounces vessel row moves; see grdTNS_RowColChange.
    connect(timer_, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    // All three grids share the focus and right-click handlers, and each lambda passes its grid
    // along. The grid-local mouse point is mapped to global coordinates for the popup.
    for (data::DataGrid* g : {grdTNS_, grdProstory_, grdRevize_}) {
        connect(g, &data::DataGrid::GotFocus, this, [this, g] { grid_GotFocus(g); });
        connect(g, &data::DataGrid::LostFocus, this, [this, g] { grid_LostFocus(g); });
        connect(g, &data::DataGrid::MouseUp, this, [this, g](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
            grid_MouseUp(g, button, g->mapToGlobal(QPoint(x, y)));
        });
    }
    // Another window's run of the shared vessel list moves the grid too: no change of the user's.
    connect(grdTNS_, &data::DataGrid::RowColChange, this, [this] {
        // Row moves are ignored during the window's own rebinding, before a centre is chosen, or
        // when the shared list was last run for another centre. Any other move restarts the timer.
        if (rebinding_ == 0 && !strediskoNevybrano_ && listIsOwn(kTNS, centreId_))
            grdTNS_RowColChange();
    });
    connect(grdProstory_, &data::DataGrid::RowColChange, this, [this] {
        const auto spaces = grdProstory_->recordset();
        // The same guards apply here: spaceId_ follows the user only while the space list belongs
        // to this window's vessel.
        if (rebinding_ == 0 && vesselId_ != 0 && listIsOwn(kProstory, vesselId_) && hasCurrentRow(spaces))
            spaceId_ = spaces->field(QStringLiteral("id")).toInt();
    });
    connect(grdRevize_, &data::DataGrid::RowColChange, this, [this] {
        const auto reports = grdRevize_->recordset();
        if (rebinding_ == 0 && vesselId_ != 0 && listIsOwn(kRevize, vesselId_) && hasCurrentRow(reports))
            reportId_ = currentIdOf(grdRevize_);
    });
    connect(grdTNS_, &data::DataGrid::HeadClick, this, [this](int col) { grdTNS_HeadClick(col); });
    connect(command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(command2_, &QPushButton::clicked, this, [this] { Command2_Click(); });
    if (main_)
        forms::onActivate(this, main_->mdiArea(), [this] { Form_Activate(); });
}

// Stopping the timer first keeps a pending timeout from calling grdTNS_zmena during destruction.
// The command window goes back to Register only if grid_MouseUp left it at Preparation.
frmTNS_pruvodce::~frmTNS_pruvodce()
{
    timer_->stop();
    if (commandWindow() == CommandWindow::Preparation)
        setCommandWindow(CommandWindow::Register);
}

QLabel* frmTNS_pruvodce::makeCaption(const QString& name, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Captions start with kIdleCaption. The focus handlers swap them to kFocusedCaption and back.
    label->setStyleSheet(kIdleCaption);
    label->setFixedHeight(twips::toPixels(240));
    return label;
}

data::DataGrid* frmTNS_pruvodce::makeGrid(const QString& name)
{
    auto* grid = new data::DataGrid(this);
    grid->setObjectName(name);
    // Every grid uses DE1 as its source, so binding by command name reaches the recordsets DE1
    // runs.
    grid->setSource(&DE1());
    grid->setRecordSelectors(true);
    return grid;
}

void frmTNS_pruvodce::rebind(data::DataGrid* grid, const QString& command)
{
    // These wrappers hand rebinding_ to the vessel helpers. The RowColChange handlers above act
    // only while it is 0.
    rebindGrid(grid, command, rebinding_);
}

void frmTNS_pruvodce::runInto(const QString& command, qint32 argument, data::DataGrid* grid)
{
    runIntoGrid(command, argument, grid, rebinding_);
}

bool frmTNS_pruvodce::listIsOwn(const QString& command, qint32 argument) const
{
    // This reports, through listRunFor, whether the named list's last run used this argument.
    return listRunFor(command, argument);
}

void frmTNS_pruvodce::holdOwnList(data::DataGrid* grid, qint32 argument, const QVariant& id)
{
    // The command follows from the grid. Any grid other than the vessel or space grid is treated
    // as the report grid.
    const QString command = grid == grdTNS_ ? kTNS : grid == grdProstory_ ? kProstory : kRevize;
    vessels::holdOwnList(grid, command, argument, id, rebinding_);
}

void frmTNS_pruvodce::showCentreHeader()
{
    // If the centre has no row, operatorId_ and the header keep their earlier values. Otherwise
    // the operator id goes into both operatorId_ and Module1, and Label3(8) shows
    // provozovatel_stredisko padded with three blanks on each side.
    const auto centre = readCentre(centreId_);
    if (!hasCurrentRow(centre))
        return;
    operatorId_ = centre->field(QStringLiteral("id_provozovatele")).toInt();
    Module1().aktualni_provozovatel = operatorId_;
    const QVariant names = centre->field(QStringLiteral("provozovatel_stredisko"));
    Label3(8)->setText(kBlanks + staffdates::boxText(names) + kBlanks);
}

void frmTNS_pruvodce::Form_Load()
{
    runHandled(QStringLiteral("frmTNS_pruvodce.Form_Load()"), [this] {
        grdProstory_->setScrollBars(data::DataGrid::ScrollNone);
        // With a chooser, the chosen centre is read back from Module1 below. Without one, centre 0
        // is set, which means "no centre chosen".
        if (faces::CentreChooser* chooser = faces::centreChooser())
            chooser->chooseCentre();
        else
            Module1().aktualni_stredisko = 0;
        centreId_ = Module1().aktualni_stredisko;
        strediskoNevybrano_ = centreId_ == 0;
        // No centre chosen: the grids stay empty and no shared list is run for centre 0.
        if (strediskoNevybrano_)
            return;
        showCentreHeader();
        runInto(kTNS, centreId_, grdTNS_);
        // The first vessel's spaces load at once. Its reports and the buttons wait for
        // grdTNS_zmena, which grdTNS_RowColChange schedules 250 ms later.
        if (isOpenWithRows(grdTNS_->recordset())) {
            vesselId_ = grdTNS_->recordset()->field(QStringLiteral("id")).toInt();
            Module1().aktualni_specifikace = vesselId_;
            runInto(kProstory, vesselId_, grdProstory_);
        }
        grdTNS_RowColChange();
    });
}

void frmTNS_pruvodce::Form_Activate()
{
    runHandled(QStringLiteral("frmTNS_pruvodce.Form_Activate()"), [this] {
        if (strediskoNevybrano_)
            return;
        // The own centre's vessels read again, back on the vessel shown.
        const qint32 shown = vesselId_;
        // The vessel list is rerun and positioned on the remembered vessel. If that vessel is gone
        // or the list lands elsewhere, grdTNS_zmena treats the row as a new vessel. Otherwise the
        // same vessel's lists are rerun at their remembered rows.
        runIntoGridAt(kTNS, centreId_, grdTNS_, shown, rebinding_);
        const auto list = grdTNS_->recordset();
        if (!hasCurrentRow(list) || list->field(QStringLiteral("id")).toInt() != shown) {
            grdTNS_zmena();
        } else if (vesselId_ != 0) {
            // Its spaces and reports read again too: they may have changed elsewhere meanwhile.
            runIntoGridAt(kProstory, vesselId_, grdProstory_, spaceId_, rebinding_);
            // The width rule is reapplied after every rerun of the space list, as grdTNS_zmena
            // does.
            applySpaceWidthRule(grdProstory_);
            // The ids take the rows actually landed on, or 0 when the remembered row is gone.
            spaceId_ = currentIdOf(grdProstory_);
            runIntoGridAt(kRevize, vesselId_, grdRevize_, reportId_, rebinding_);
            reportId_ = currentIdOf(grdRevize_);
            command1_->setEnabled(isOpenWithRows(grdRevize_->recordset()));
            command2_->setEnabled(command1_->isEnabled());
        }
        grdTNS_->Refresh();
        grdProstory_->Refresh();
        grdRevize_->Refresh();
    });
}

void frmTNS_pruvodce::grdTNS_RowColChange()
{
    // Each row move restarts the 250 ms timer. For example, moving down five rows less than 250 ms
    // apart reruns the spaces and reports only once, for the last row.
    timer_->stop();
    timer_->setInterval(250);
    timer_->start();
}

void frmTNS_pruvodce::Timer1_Timer()
{
    // QTimer repeats by default, so stopping it here keeps grdTNS_zmena from running again every
    // 250 ms.
    timer_->stop();
    grdTNS_zmena();
}

void frmTNS_pruvodce::clearVessel()
{
    // Emptying the command unbinds the space and report grids, and the program-wide vessel and
    // space ids drop to 0 with the window's own.
    vesselId_ = 0;
    spaceId_ = 0;
    Module1().aktualni_specifikace = 0;
    Module1().aktualni_prostor = 0;
    rebind(grdProstory_, QString());
    rebind(grdRevize_, QString());
    command1_->setEnabled(false);
    command2_->setEnabled(false);
}

void frmTNS_pruvodce::grdTNS_zmena()
{
    runHandled(QStringLiteral("frmTNS_pruvodce.grdTNS_zmena()"), [this] {
        // A vessel change is skipped while the vessel dialog is active.
        if (vessels::vesselDialogIsActive())
            return;
        timer_->stop();
        if (strediskoNevybrano_)
            return;
        // If another window reran the shared vessel list, this window's centre list is restored
        // first, positioned at vesselId_, so the row read below belongs to its own centre.
        if (!listIsOwn(kTNS, centreId_))
            holdOwnList(grdTNS_, centreId_, vesselId_);
        const auto vessels = grdTNS_->recordset();
        if (!hasCurrentRow(vessels)) {
            // No vessel: nothing to print, no space or report of an earlier vessel either.
            clearVessel();
            return;
        }
        vesselId_ = vessels->field(QStringLiteral("id")).toInt();
        Module1().aktualni_specifikace = vesselId_;
        // The program-wide centre follows the selected row's id_strediska, while showCentreHeader
        // still reads centreId_.
        Module1().aktualni_stredisko = vessels->field(QStringLiteral("id_strediska")).toInt();
        showCentreHeader();
        runInto(kProstory, vesselId_, grdProstory_);
        applySpaceWidthRule(grdProstory_);
        const auto spaces = grdProstory_->recordset();
        spaceId_ = hasCurrentRow(spaces) ? spaces->field(QStringLiteral("id")).toInt() : 0;
        runInto(kRevize, vesselId_, grdRevize_);
        reportId_ = currentIdOf(grdRevize_);
        const bool reports = isOpenWithRows(grdRevize_->recordset());
        command1_->setEnabled(reports);
        command2_->setEnabled(reports);
    });
}

void frmTNS_pruvodce::takeOwnSelection()
{
    // A pending row move is applied at once, so the ids handed out below match the row the user
    // last chose.
    if (timer_->isActive())
        Timer1_Timer();
    if (strediskoNevybrano_)
        return;
    holdOwnList(grdTNS_, centreId_, vesselId_);
    if (vesselId_ != 0) {
        holdOwnList(grdProstory_, vesselId_, spaceId_);
        const auto reports = grdRevize_->recordset();
        // The report row is held by its ID field, or by a Null value when the report list has no
        // current row.
        holdOwnList(grdRevize_, vesselId_,
                    hasCurrentRow(reports) ? reports->field(QStringLiteral("ID")) : QVariant());
    }
    Module1().aktualni_stredisko = centreId_;
    Module1().aktualni_provozovatel = operatorId_;
    Module1().aktualni_specifikace = vesselId_;
    Module1().aktualni_prostor = spaceId_;
}

void frmTNS_pruvodce::showOwnCentreAgain()
{
    // The program-wide centre is reset even with no centre chosen, in which case it becomes 0.
    Module1().aktualni_stredisko = centreId_;
    if (strediskoNevybrano_)
        return;
    runIntoGridAt(kTNS, centreId_, grdTNS_, vesselId_, rebinding_);
    grdTNS_->Refresh();
    grdTNS_zmena();
}

void frmTNS_pruvodce::grdTNS_HeadClick(int col)
{
    logEscaped(QStringLiteral("frmTNS_pruvodce.grdTNS_HeadClick(ByVal ColIndex As Integer)"), [&] {
        // Clicks on headers with index 12 or above do nothing. Other columns sort ascending by
        // their field, provided the recordset is open and the column has a field.
        if (col >= 12)
            return;
        const auto rs = grdTNS_->recordset();
        const QString field = grdTNS_->column(col).field;
        if (rs && rs->isOpen() && !field.isEmpty())
            rs->setSort(field + QStringLiteral(" ASC"));
    });
}

void frmTNS_pruvodce::grid_GotFocus(data::DataGrid* grid)
{
    if (grid == grdTNS_) {
        // Focus on the vessel grid highlights both top captions, and focus on the space grid
        // highlights its own caption. The report grid changes nothing and skips the refresh.
        Label3(6)->setStyleSheet(kFocusedCaption);
        Label3(8)->setStyleSheet(kFocusedCaption);
    } else if (grid == grdProstory_) {
        Label3(7)->setStyleSheet(kFocusedCaption);
    } else {
        return;
    }
    grdTNS_->Refresh();
}

void frmTNS_pruvodce::grid_LostFocus(data::DataGrid* grid)
{
    if (grid == grdTNS_) {
        Label3(6)->setStyleSheet(kIdleCaption);
        Label3(8)->setStyleSheet(kIdleCaption);
    } else if (grid == grdProstory_) {
        Label3(7)->setStyleSheet(kIdleCaption);
    }
}

void frmTNS_pruvodce::grid_MouseUp(data::DataGrid* grid, Qt::MouseButton button, const QPoint& globalPos)
{
    // Right-click menus exist only for the vessel and space grids, and only with a centre chosen
    // and a main window present.
    if (button != Qt::RightButton || strediskoNevybrano_ || !main_ || grid == grdRevize_)
        return;
    // If takeOwnSelection throws, runHandled returns false and no menu opens.
    if (!runHandled(QStringLiteral("frmTNS_pruvodce.takeOwnSelection()"), [this] { takeOwnSelection(); }))
        return;
    const bool vessels = isOpenWithRows(grdTNS_->recordset());
    // The space menu needs at least one vessel. Each menu's flag says whether its own list has
    // rows.
    if (grid == grdProstory_ && !vessels)
        return;
    // The window is marked as the one the popup's commands serve, and the destructor hands that
    // role back to Register.
    setCommandWindow(CommandWindow::Preparation);
    if (grid == grdTNS_)
        main_->showPopup(QStringLiteral("mnuTNS_editace"), vessels, globalPos);
    else
        main_->showPopup(QStringLiteral("mnuTNS_prostor_editace"), isOpenWithRows(grdProstory_->recordset()), globalPos);
}

void frmTNS_pruvodce::Command2_Click()
{
    runHandled(QStringLiteral("frmTNS_pruvodce.Command2_Click()"), [this] {
        // takeOwnSelection makes sure the vessel grid holds this window's centre list before its
        // row is read.
        takeOwnSelection();
        // The header and the data of one vessel row: the one now selected.
        const auto vessels = grdTNS_->recordset();
        if (!hasCurrentRow(vessels))
            throw RuntimeError(data::errors::noCurrentRow, QStringLiteral("Není vybrána žádná TNS."),
                               QStringLiteral("frmTNS_pruvodce"));
        const qint32 vessel = vessels->field(QStringLiteral("id")).toInt();
        std::shared_ptr<data::Recordset> overview, centre;
        // The overview with its lists and the centre that heads it, at one moment.
        DE1().readAtOneMoment([&] {
            Zavri_recordset(kPriprava);
            overview = DE1().run(kPriprava, {vessel});
            centre = readCentre(centreId_);
        });
        if (!hasCurrentRow(centre))
            throw RuntimeError(data::errors::noCurrentRow, QStringLiteral("Středisko neexistuje."),
                               QStringLiteral("frmTNS_pruvodce"));
        // The four header labels get prefix plus value, and Label9 gets the operator and centre
        // text. The report's data is a snapshot of the overview recordset.
        report::DataReport r = rptRevize_priprava_zavady();
        const QString header = QStringLiteral("ReportHeader");
        r.control(header, QStringLiteral("Label1"))
            .setCaption(prefixed(QStringLiteral("Závady na TNS: "), vessels->field(QStringLiteral("tns_nazev"))));
        r.control(header, QStringLiteral("Label7"))
            .setCaption(prefixed(QStringLiteral("Výrobní č.: "), vessels->field(QStringLiteral("tns_vyr_cislo"))));
        r.control(header, QStringLiteral("Label8"))
            .setCaption(prefixed(QStringLiteral("Evidenční č.: "), vessels->field(QStringLiteral("tns_evidencni_cislo"))));
        r.control(header, QStringLiteral("Label9"))
            .setCaption(staffdates::boxText(centre->field(QStringLiteral("provozovatel_stredisko"))));
        r.setData(report::snapshotOf(overview.get()));
        // Because preview_ is a QPointer, lastPreview returns null once that preview is deleted.
        preview_ = r.Show();
    });
}

void frmTNS_pruvodce::Command1_Click()
{
    runHandled(QStringLiteral("frmTNS_pruvodce.Command1_Click()"), [this] {
        takeOwnSelection();
        const auto reports = grdRevize_->recordset();
        if (!hasCurrentRow(reports))
            throw RuntimeError(data::errors::noCurrentRow, QStringLiteral("Není vybrána žádná revizní zpráva."),
                               QStringLiteral("frmTNS_pruvodce"));
        // The operator name of the selected report is set program-wide before printing. Without a
        // printer face nothing prints, and no error is raised.
        Module1().nazev_provozovatele = staffdates::boxText(reports->field(QStringLiteral("provozovatel_nazev")));
        // Ids are 32-bit: every report prints, however high its id.
        const qint32 id = reports->field(QStringLiteral("ID")).toInt();
        if (faces::InspectionReportPrinter* printer = faces::inspectionReportPrinter())
            printer->Tisk_revizni_zpravy(id);
    });
}

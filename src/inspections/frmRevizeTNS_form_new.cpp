/*
 * The archive window for inspection reports: a grid over the report list, with a detail panel
 * under it that shows the current row's vessel and space fields and a small grid of the spaces the
 * report covers. One window at a time lives behind a guarded pointer: form() builds it hidden and
 * runs Form_Load, and open() then shows it as an MDI child. Each row change restarts a 250 ms
 * timer, and only when that fires, or runPendingRowChange forces it, does grdRevize_zmena set
 * aktualni_revize, fill the boxes and rerun the covered-spaces query. Header clicks and
 * double-clicks on vessel boxes re-sort the list, applyView filters it, and closing closes the
 * report list recordset.
 */
#include "frmRevizeTNS_form_new.h"

#include "ReportList.h"
#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "core/mainwindow/frmMain.h"
#include "platform/DateBox.h"
#include "platform/Twips.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridKeys.h"
#include "platform/data/Recordset.h"
#include "platform/data/RecordsetRows.h"
#include "platform/widgets/StatusBar.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <utility>

namespace {

// grdRevize_zmena closes and reruns this query with the report id, then binds the small space grid
// to it.
const QString kCovered = QStringLiteral("sqlRevize_prostory_podle_revize");
// The header is light while the list grid lacks focus and dark while it has it.
const QString kLight = QStringLiteral("background-color: rgb(128, 128, 255); color: white;");
const QString kDark = QStringLiteral("background-color: rgb(0, 0, 192); color: white;");
// Quiet time after the last row change before the detail panel is refilled, so arrowing through
// rows refreshes only once.
constexpr int kRowDelayMs = 250;
constexpr int kDesignWidth = 13500, kDesignHeight = 7000;
// Layout sizes in twips that resizeEvent uses to stack the header, the grid, the detail panel and
// the status bar.
constexpr int kGridTop = 420, kDetailHeight = 1950, kStatusHeight = 300;
// The first space column narrows when the vertical scroll bar is shown, leaving room for the bar.
constexpr int kSpaceColumnWide = 2400, kSpaceColumnNarrow = 2170;
// With 6 or more covered spaces the small grid scrolls and column 0 is 2170 wide; with 5 it does
// not scroll and column 0 is 2400.
constexpr int kSpacesForScrollBar = 6;

// The function-local guarded pointer turns null when the window is deleted on close, so the next
// form() call builds a fresh one.
QPointer<frmRevizeTNS_form_new>& current()
{
    static QPointer<frmRevizeTNS_form_new> window;
    return window;
}

// The 35 columns of the list; those not shown have width 0.
QList<data::GridColumn> listColumns()
{
    // Indices 0 to 6 run from id to Středisko, then the two flag columns sit at 7 and 8.
    QList<data::GridColumn> columns = {
        {QStringLiteral("id"), QStringLiteral("id"), 0},
        {QStringLiteral("Číslo revizní zprávy"), QStringLiteral("cislo"), 1515},
        {QStringLiteral("Datum revize"), QStringLiteral("dne"), 1005},
        {QStringLiteral("Provedl"), QStringLiteral("provedl"), 1920},
        {QStringLiteral("Druh revize"), QStringLiteral("druh"), 1740},
        {QStringLiteral("Provozovatel"), QStringLiteral("provozovatel_nazev"), 1485},
        {QStringLiteral("Středisko"), QStringLiteral("nazev_strediska"), frmRevizeTNS_form_new::kCentreDesignWidth},
    };
    // Narrow flag columns with no caption, each given a one-letter true text.
    data::GridColumn printed{QString(), QStringLiteral("vytistena"), 210};
    printed.trueText = QStringLiteral("T");
    data::GridColumn invoiced{QString(), QStringLiteral("fakturovano"), 195};
    invoiced.trueText = QStringLiteral("F");
    columns << printed << invoiced;
    // These hidden fields take indices 9 to 33 and keep the detail fields reachable by column
    // index: nazev_specifikace is 20, and ev_c_specifikace to umisteni are 21 to 24.
    for (const char* field :
         {"vyjadreni", "firma", "nazev_prostor", "vyr_c_prostor", "tns_rok_vyroby", "tns_objem", "tns_max_prac_pretlak",
          "tns_zkusebni_pretlak", "tns_prac_latka", "tns_max_prac_teplota", "vyhrazeny", "nazev_specifikace",
          "ev_c_specifikace", "vyr_c_specifikace", "vyrobce", "umisteni", "vyrazena", "poznamka", "kontrola_manometru",
          "kontrola_teploměru", "kontrola_pojventilu", "kontrola_hladinoměru", "revizak", "id_tns", "provozovatel_id"})
        columns.append({QString::fromUtf8(field), QString::fromUtf8(field), 0});
    // The last column, index 34.
    columns.append({QStringLiteral("č. ZP"), QStringLiteral("cislo_zjist_prot"), 1395});
    return columns;
}

// A read-only box with its label, placed in twips.
QLineEdit* box(QWidget* parent, const QString& name, const QString& label, int left, int top, int labelWidth,
               int boxWidth)
{
    // The label sits 30 twips lower so it centres on the 285-high box, which starts 60 twips right
    // of the label.
    auto* l = new QLabel(label, parent);
    l->setGeometry(twips::rect(left, top + 30, labelWidth, 225));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setGeometry(twips::rect(left + labelWidth + 60, top, boxWidth, 285));
    return e;
}

// The vessel boxes and the space boxes: design index, label and the list's field.
struct BoxSpec {
    // Position in text1_, which is indexed by design index rather than by order of creation.
    int index;
    const char* label;
    const char* field;
};
// The order here matches sortColumnOfBox: box 1 to 4 maps to list columns 21 to 24, the same
// fields.
const BoxSpec kVesselBoxes[] = {{1, "Evidenční číslo:", "ev_c_specifikace"},
                                {2, "Výrobní číslo:", "vyr_c_specifikace"},
                                {3, "Výrobce:", "vyrobce"},
                                {4, "Umístění:", "umisteni"}};
// The first four go in the left column of the space frame and the last four in the right one; the
// design indices are not in order.
const BoxSpec kSpaceBoxes[] = {{7, "Název prostoru:", "nazev_prostor"},
                               {6, "Výrobní číslo:", "vyr_c_prostor"},
                               {5, "Rok výroby:", "tns_rok_vyroby"},
                               {10, "Objem [L]:", "tns_objem"},
                               {13, "Max. prac. přetlak [MPa]:", "tns_max_prac_pretlak"},
                               {9, "Zkušební přetlak [MPa]:", "tns_zkusebni_pretlak"},
                               {8, "Pracovní látka:", "tns_prac_latka"},
                               {12, "Prac. teplota Max/Min [°C]:", "tns_max_prac_teplota"}};

// The list columns a double-click on a vessel box sorts by, by box index.
int sortColumnOfBox(int index)
{
    // Box 1 gives 21 (ev_c_specifikace) and box 4 gives 24 (umisteni); any other box gives -1, so
    // no sort.
    return index >= 1 && index <= 4 ? 20 + index : -1;
}

bool hasRow(const std::shared_ptr<data::Recordset>& rs)
{
    // A recordset that is open but has no current view row (-1) counts as having no row.
    return rs && rs->isOpen() && rs->currentViewRow() >= 0;
}

}  // namespace

// May return null when no window is open.
frmRevizeTNS_form_new* frmRevizeTNS_form_new::instance()
{
    return current();
}

frmRevizeTNS_form_new& frmRevizeTNS_form_new::form(frmMain& main)
{
    // The window is hidden before Form_Load so that only open() shows it; the activation hook is
    // connected once per window.
    if (!current()) {
        // The main window serves both as the popup and menu owner and as the Qt parent.
        current() = new frmRevizeTNS_form_new(&main, &main);
        current()->hide();
        current()->Form_Load();
        QPointer<frmRevizeTNS_form_new> window = current();
        // The guarded copy and the window used as context drop the handler when the window dies;
        // comparing the sub-window's widget makes only this window's activation requery.
        connect(main.mdiArea(), &QMdiArea::subWindowActivated, window, [window](QMdiSubWindow* sub) {
            if (window && sub && sub->widget() == window)
                window->Form_Activate();
        });
    }
    return *current();
}

frmRevizeTNS_form_new& frmRevizeTNS_form_new::open(frmMain& main)
{
    frmRevizeTNS_form_new& window = form(main);
    main.showChild(&window, true);
    return window;
}

frmRevizeTNS_form_new::frmRevizeTNS_form_new(frmMain* main, QWidget* parent) : QWidget(parent), main_(main)
{
    setObjectName(QStringLiteral("frmRevizeTNS_form_new"));
    setWindowTitle(QStringLiteral("Archiv revizních zpráv"));
    // Deletion on close is what clears current() through the QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twips::toPixels(kDesignWidth), twips::toPixels(kDesignHeight));
    buildList();
    buildDetail();
    statusBar_ = new data::StatusBar(this);
    statusBar_->setObjectName(QStringLiteral("sbStatusBar"));
    // One status panel per function key; F7 has no command text.
    for (const char* text : {"F2 přidat", "F3 zobrazit", "F4 opravit", "F5 kopírovat", "F6 přesunout", "F7",
                             "F8 smazat", "F9 tisk"})
        statusBar_->addPanel(QString::fromUtf8(text), 1300);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    // Timer1_Timer stops the timer first, so each start fires at most once.
    connect(timer_, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

frmRevizeTNS_form_new::~frmRevizeTNS_form_new() = default;

void frmRevizeTNS_form_new::buildList()
{
    header_ = new QLabel(QStringLiteral("Seznam revizních zpráv"), this);
    header_->setObjectName(QStringLiteral("lblRevize_3"));
    header_->setAlignment(Qt::AlignCenter);
    header_->setStyleSheet(kLight);
    QFont bold = header_->font();
    bold.setBold(true);
    header_->setFont(bold);

    grid_ = new data::DataGrid(this);
    grid_->setObjectName(QStringLiteral("grdRevize"));
    grid_->setToolTip(QStringLiteral("Stiskem pravého tlačítka myši vyvoláte kontextové menu"));
    grid_->setSource(&DE1());
    grid_->setRecordSelectors(true);
    grid_->setSelectsThroughSelectors(true);
    grid_->setColumns(listColumns());
    // runByLoad_ records that the report list was absent or closed before the grid was bound;
    // Form_Activate then skips one requery.
    const auto before = DE1().recordset(inspections::kReportList);
    runByLoad_ = !before || !before->isOpen();
    grid_->setDataMember(inspections::kReportList);
    // Only an activation in the same turn of the event loop finds the rows that fresh.
    QTimer::singleShot(0, this, [this] { runByLoad_ = false; });

    connect(grid_, &data::DataGrid::RowColChange, this, [this] { grdRevize_RowColChange(); });
    // logEscaped runs the handler under this name for error logging.
    connect(grid_, &data::DataGrid::HeadClick, this, [this](int col) {
        logEscaped(QStringLiteral("frmRevizeTNS_form_new.grdRevize_HeadClick(ColIndex As Integer)"),
                   [this, col] { grdRevize_HeadClick(col); });
    });
    connect(grid_, &data::DataGrid::MouseUp, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                logEscaped(QStringLiteral("frmRevizeTNS_form_new.grdRevize_MouseUp(Button As Integer, "
                                          "Shift As Integer, X As Single, Y As Single)"),
                           [&] { grdRevize_MouseUp(button, grid_->mapToGlobal(QPoint(x, y))); });
            });
    // The header's colour follows the list grid's focus.
    connect(grid_, &data::DataGrid::GotFocus, this, [this] { header_->setStyleSheet(kDark); });
    connect(grid_, &data::DataGrid::LostFocus, this, [this] { header_->setStyleSheet(kLight); });
}

void frmRevizeTNS_form_new::buildDetail()
{
    // Fourteen slots let design indices 1 to 13 address boxes directly; slots 0 and 11 stay null,
    // and Text1() returns null for them and for out-of-range indices.
    text1_.fill(nullptr, 14);
    vesselFrame_ = new QGroupBox(QStringLiteral(" Základní údaje o TNS  "), this);
    vesselFrame_->setObjectName(QStringLiteral("Frame1"));
    vesselName_ = box(vesselFrame_, QStringLiteral("txtNazev"), QStringLiteral("Název TNS:"), 60, 240, 1260, 1740);
    for (int i = 0; i < 4; ++i) {
        const BoxSpec& s = kVesselBoxes[i];
        QLineEdit* e = box(vesselFrame_, QStringLiteral("Text1_%1").arg(s.index), QString::fromUtf8(s.label), 60,
                           570 + 330 * i, 1260, 1740);
        // Only the four vessel boxes get the filter, because only they sort the list on
        // double-click.
        e->installEventFilter(this);
        text1_[s.index] = e;
    }
    // This frame is shown when a report covers fewer than two spaces, and its checkbox is then
    // forced on.
    oneSpaceFrame_ = new QFrame(vesselFrame_);
    oneSpaceFrame_->setObjectName(QStringLiteral("Frame5"));
    oneSpaceFrame_->setGeometry(twips::rect(3240, 240, 1560, 1000));
    oneSpaceFrame_->setAutoFillBackground(true);
    oneSpaceFrame_->setStyleSheet(QStringLiteral("#Frame5 { background-color: rgb(224, 224, 224); }"));
    auto* oneSpaceLabel = new QLabel(QStringLiteral("Revize platí pouze pro tento tlakový prostor TNS:"), oneSpaceFrame_);
    oneSpaceLabel->setWordWrap(true);
    oneSpaceLabel->setGeometry(twips::rect(60, 30, 1440, 640));
    oneSpace_ = new QCheckBox(oneSpaceFrame_);
    oneSpace_->setObjectName(QStringLiteral("chkRevize_1_prostor"));
    oneSpace_->setGeometry(twips::rect(660, 690, 300, 255));

    spaceFrame_ = new QGroupBox(QStringLiteral(" Parametry prostoru  "), this);
    spaceFrame_->setObjectName(QStringLiteral("Frame2"));
    // Rows sit at 240 + 330 × (i % 4): for i = 5 (Zkušební přetlak) that is the right column at
    // left 2400, top 570.
    for (int i = 0; i < 8; ++i) {
        const BoxSpec& s = kSpaceBoxes[i];
        const bool second = i >= 4;
        text1_[s.index] = box(spaceFrame_, QStringLiteral("Text1_%1").arg(s.index), QString::fromUtf8(s.label),
                              second ? 2400 : 0, 240 + 330 * (i % 4), second ? 2000 : 1200, second ? 1000 : 1080);
    }

    // Hidden until a report covers two or more spaces.
    spacesFrame_ = new QFrame(this);
    spacesFrame_->setObjectName(QStringLiteral("Frame4"));
    spacesFrame_->setFrameShape(QFrame::StyledPanel);
    spaceGrid_ = new data::DataGrid(spacesFrame_);
    spaceGrid_->setObjectName(QStringLiteral("grdTNS_prostory"));
    spaceGrid_->setSource(&DE1());
    spaceGrid_->setGeometry(twips::rect(45, 45, 2760, 1860));
    spaceGrid_->setColumns({{QStringLiteral("Název prostoru TNS"), QStringLiteral("tns_nazev"), kSpaceColumnWide},
                            {QStringLiteral("Vyhrazený"), QStringLiteral("vyhrazeny"), 900},
                            {QStringLiteral("Výrobní číslo"), QStringLiteral("tns_vyr_cislo"), 1200},
                            {QStringLiteral("Rok výroby"), QStringLiteral("tns_rok_vyroby"), 900},
                            {QStringLiteral("Objem [L]"), QStringLiteral("tns_objem"), 900},
                            {QStringLiteral("Prac. tlak [MPa]"), QStringLiteral("tns_max_prac_pretlak"), 1200},
                            {QStringLiteral("Zkuš. tlak [MPa]"), QStringLiteral("tns_zkusebni_pretlak"), 1200},
                            {QStringLiteral("Pracovní látka"), QStringLiteral("tns_prac_latka"), 1200}});
    spaceGrid_->setScrollBars(data::DataGrid::ScrollNone);
    spacesFrame_->hide();
}

void frmRevizeTNS_form_new::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The grid takes what the header, the detail panel and the status bar leave.
    const int w = twips::fromPixels(width());
    const int h = twips::fromPixels(height());
    const int detailTop = std::max(h - kStatusHeight - kDetailHeight - 200, kGridTop + 1000);
    header_->setGeometry(twips::rect(60, 60, w - 120, 330));
    grid_->setGeometry(twips::rect(60, kGridTop, w - 120, detailTop - 70 - kGridTop));
    vesselFrame_->setGeometry(twips::rect(60, detailTop, 4900, kDetailHeight));
    spaceFrame_->setGeometry(twips::rect(5020, detailTop, 5520, kDetailHeight));
    spacesFrame_->setGeometry(twips::rect(10600, detailTop + 90, 2850, kDetailHeight - 90));
    statusBar_->setGeometry(twips::rect(0, h - kStatusHeight, w, kStatusHeight));
}

std::shared_ptr<data::Recordset> frmRevizeTNS_form_new::list() const
{
    return grid_->recordset();
}

QLineEdit* frmRevizeTNS_form_new::Text1(int index) const
{
    return text1_.value(index);
}

// With 25 rows and a 1485-wide column this gives 1255; with 19 rows or fewer it resets to the
// design width.
int frmRevizeTNS_form_new::centreWidthAtLoad(int rows, int currentWidth)
{
    return rows > 19 ? currentWidth - 230 : kCentreDesignWidth;
}

// At or above the threshold the centre column is 1870 wide, otherwise 2100.
int frmRevizeTNS_form_new::centreWidthForView(int rows, int threshold)
{
    return rows >= threshold ? 1870 : 2100;
}

void frmRevizeTNS_form_new::Form_Load()
{
    runHandled(QStringLiteral("frmRevizeTNS_form_new.Form_Load()"), [this] {
        // This only starts the row timer, so the first row's detail fills 250 ms later.
        grdRevize_RowColChange();
        const auto rs = list();
        // runHandled handles the thrown error; the width and title steps below then do not run.
        if (!rs || !rs->isOpen())
            throw RuntimeError(data::errors::closedRecordset, QStringLiteral("Seznam revizí není otevřen."),
                               QStringLiteral("frmRevizeTNS_form_new"));
        grid_->setColumnWidth(kCentreColumn,
                              centreWidthAtLoad(rs->RecordCount(), grid_->column(kCentreColumn).width));
        // Only this exact filter text gives the unbilled caption; any other filter, empty
        // included, shows the archive captions.
        if (rs->Filter() == QLatin1String("fakturovano = false")) {
            setWindowTitle(QStringLiteral("Seznam nefakturovaných revizních zpráv"));
            header_->setText(QStringLiteral("Seznam nefakturovaných revizních zpráv"));
        } else {
            setWindowTitle(QStringLiteral("Archiv revizních zpráv"));
            header_->setText(QStringLiteral("Seznam revizních zpráv"));
        }
    });
}

void frmRevizeTNS_form_new::Form_Activate()
{
    runHandled(QStringLiteral("frmRevizeTNS_form_new.Form_Activate()"), [this] {
        const int bookmark = grid_->Bookmark();
        // A bookmark of 0 is stored as an empty value.
        Module1().ulozeny_radek = bookmark == 0 ? QVariant() : QVariant(bookmark);
        // std::exchange clears the flag, so only the first activation after a fresh load skips the
        // requery.
        if (std::exchange(runByLoad_, false))
            return;
        // The current place is kept across the requery and then restored, so the user stays on the
        // same report.
        const inspections::ListPlace kept = inspections::currentPlace();
        inspections::requeryList();
        grid_->Refresh();
        inspections::returnTo(kept);
    });
}

void frmRevizeTNS_form_new::grdRevize_RowColChange()
{
    // Stopping and restarting collapses a burst of row changes into a single refresh 250 ms after
    // the last one.
    timer_->stop();
    timer_->setInterval(kRowDelayMs);
    timer_->start();
}

void frmRevizeTNS_form_new::Timer1_Timer()
{
    timer_->stop();
    grdRevize_zmena();
}

void frmRevizeTNS_form_new::runPendingRowChange()
{
    // Does nothing unless a refresh is still pending.
    if (timer_->isActive())
        Timer1_Timer();
}

void frmRevizeTNS_form_new::showSpaceFrame(bool several)
{
    spacesFrame_->setVisible(several);
    oneSpaceFrame_->setVisible(!several);
    // A single space means the report can only be for that space, so the box is ticked.
    if (!several)
        oneSpace_->setChecked(true);
}

void frmRevizeTNS_form_new::grdRevize_zmena()
{
    runHandled(QStringLiteral("frmRevizeTNS_form_new.grdRevize_zmena()"), [this] {
        const auto rs = list();
        if (!hasRow(rs)) {
            // With no row the small grid is unbound and reset to its empty layout.
            spaceGrid_->setDataMember(QString());
            spaceGrid_->setScrollBars(data::DataGrid::ScrollNone);
            spaceGrid_->setColumnWidth(0, kSpaceColumnWide);
            showSpaceFrame(false);
            return;
        }
        const qint32 id = rs->field(QStringLiteral("id")).toInt();
        // editReport opens the editor on this value.
        Module1().aktualni_revize = id;
        vesselName_->setText(boxes::boxText(rs->field(QStringLiteral("nazev_specifikace"))));
        for (const BoxSpec& s : kVesselBoxes)
            text1_[s.index]->setText(boxes::boxText(rs->field(QString::fromUtf8(s.field))));
        // Closing first makes the rerun return this report's spaces rather than the previous
        // report's.
        Zavri_recordset(kCovered);
        const auto spaces = DE1().run(kCovered, {id});
        spaceGrid_->setDataMember(kCovered);
        // The space boxes come from the report row, not from the covered-spaces query.
        for (const BoxSpec& s : kSpaceBoxes)
            text1_[s.index]->setText(boxes::boxText(rs->field(QString::fromUtf8(s.field))));
        const int covered = spaces->RecordCount();
        const bool scroll = covered >= kSpacesForScrollBar;
        spaceGrid_->setScrollBars(scroll ? data::DataGrid::ScrollVertical : data::DataGrid::ScrollNone);
        spaceGrid_->setColumnWidth(0, scroll ? kSpaceColumnNarrow : kSpaceColumnWide);
        // Zero or one covered space shows the one-space frame instead of the small grid.
        showSpaceFrame(covered >= 2);
    });
}

void frmRevizeTNS_form_new::sortBy(int colIndex)
{
    const auto rs = list();
    const data::GridColumn column = grid_->column(colIndex);
    // If the current sort ends in ASC the new one is DESC, otherwise ASC: with no sort a first
    // click sorts ascending, a second descending; the direction follows the previous sort even
    // when it was on another column.
    const bool descending = rs->Sort().endsWith(QLatin1String("ASC"));
    rs->setSort(column.field + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")));
    header_->setText(QStringLiteral("Seznam revizí - řazeno podle sloupce ") + column.caption +
                     (descending ? QStringLiteral(" sestupně") : QStringLiteral(" vzestupně")));
}

void frmRevizeTNS_form_new::grdRevize_HeadClick(int colIndex)
{
    sortBy(colIndex);
}

void frmRevizeTNS_form_new::Text1_DblClick(int index)
{
    // Only boxes 1 to 4 sort; other indices do nothing.
    if (const int column = sortColumnOfBox(index); column >= 0)
        sortBy(column);
}

void frmRevizeTNS_form_new::grdRevize_MouseUp(Qt::MouseButton button, const QPoint& globalPos)
{
    if (button != Qt::RightButton || !main_)
        return;
    // The commands of the popup act on the row the user sees.
    runPendingRowChange();
    const auto rs = list();
    // Passes whether the list is open with rows along with the popup position.
    main_->showPopup(QStringLiteral("mnuRevize_editace"), data::isOpenWithRows(rs), globalPos);
}

QList<qint64> frmRevizeTNS_form_new::selectedReportIds() const
{
    // Reads the id field of the marked grid rows.
    return data::gridkeys::marked(*grid_, QStringLiteral("id"));
}

void frmRevizeTNS_form_new::applyView(const QString& filter, const QString& caption, bool allReports, int threshold)
{
    const auto rs = list();
    // Only a missing recordset throws here; a closed one goes on to the filter.
    if (!rs)
        throw RuntimeError(data::errors::closedRecordset, QStringLiteral("Seznam revizí není otevřen."),
                           QStringLiteral("frmRevizeTNS_form_new"));
    rs->setFilter(filter);
    setWindowTitle(caption);
    header_->setText(caption);
    if (main_) {
        // The menu item for the view already shown is disabled and the other one enabled.
        main_->action(QStringLiteral("mnuRevize_všechny"))->setEnabled(!allReports);
        main_->action(QStringLiteral("mnuRevize_nefakturovane"))->setEnabled(allReports);
    }
    grid_->setColumnWidth(kCentreColumn, centreWidthForView(rs->RecordCount(), threshold));
}

bool frmRevizeTNS_form_new::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Finds which vessel box was double-clicked; the event still goes on to
        // QWidget::eventFilter either way.
        for (int i = 1; i <= 4; ++i)
            if (watched == text1_.value(i))
                logEscaped(QStringLiteral("frmRevizeTNS_form_new.Text1_DblClick(Index As Integer)"),
                           [this, i] { Text1_DblClick(i); });
    }
    return QWidget::eventFilter(watched, event);
}

void frmRevizeTNS_form_new::closeEvent(QCloseEvent* event)
{
    // Stopping the timer keeps a pending refresh from running after the report list is closed.
    timer_->stop();
    logEscaped(QStringLiteral("frmRevizeTNS_form_new.Form_Unload(Cancel As Integer)"),
               [] { Zavri_recordset(inspections::kReportList); });
    QWidget::closeEvent(event);
}

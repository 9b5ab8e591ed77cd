/*
 * The desktop MDI child has a column of 16 buttons, the due-inspection and staff lists, a
 * rich-text pane with button descriptions, and an HTML unit converter that can cover the lists.
 * Resting the mouse on a button starts a chain of half-second timers that loads that button's
 * description from a catalogue command. Moving over the bare background raises the lists again.
 * The lists bind only after the due grid is first shown, activation unbinds them, and the refresh
 * button rebuilds the due list through a registered hook and binds both again. In emergency mode
 * (NouzovyRezim) nothing is read, the buttons do nothing, and activation only shows the support
 * notes.
 */
#include "frmPlocha.h"

#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "core/forms/frmPreswik.h"
#include "core/mainwindow/frmMain.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"
#include "platform/Twips.h"
#include "platform/widgets/WaitCursor.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/PagedRows.h"
#include "platform/data/Recordset.h"
#include "platform/rtf/RtfReader.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

// The button pictures live in the core's static library.
static void loadDesktopPictures()
{
    // Q_INIT_RESOURCE has to be called outside any namespace; it makes the :/desktop/ images
    // available from the static library.
    Q_INIT_RESOURCE(desktop_icons);
}

namespace {

using twips::toPixels;

// All three timers use this interval in milliseconds, so each step of the hover and background
// handling waits half a second.
constexpr int kTimerInterval = 500;
constexpr int kButtonHeight = 855;
constexpr int kLeftColumnWidth = 1530;
constexpr int kRightColumnWidth = 1440;
// From this index on, buttons show no description even when the command returns one.
constexpr int kFirstWithoutDescription = 14;
// These three buttons, and buttons 8 and 12, are handled directly in Command1_Click rather than
// through commands_.
constexpr int kConverterButton = 11;
constexpr int kRefreshButton = 14;
constexpr int kPortalButton = 15;

const QString kDueList = QStringLiteral("RevizeNeprovedene");
const QString kStaffList = QStringLiteral("sqlObsluhy_nevyskolene");
const QString kDescriptions = QStringLiteral("sqlPopisky_hot_key");
const QString kClickIdentity = QStringLiteral("frmPlocha.Command1_Click(Index As Integer)");

// One button's layout: its column, its row counted from 1, and its icon file under :/desktop/. An
// empty caption makes the button icon-only.
struct ButtonDesign {
    const char* caption;
    bool rightColumn;
    int row;   // from 1
    const char* icon;
    const char* toolTip;
};

// By index.
const ButtonDesign kButtons[16] = {
    {"Provozovatelé", false, 1, "00_provozovatele", nullptr},
    {"Obsluhy TNS", false, 2, "01_obsluhy", nullptr},
    {"Evidence TNS", false, 3, "02_evidence", nullptr},
    {"", false, 4, "03_testy", nullptr},
    {"Příprava na revizi", false, 5, "04_priprava", nullptr},
    {"Zápis revize", false, 6, "05_zapis", nullptr},
    {"Plán revizí", true, 1, "06_plan", nullptr},
    {"Archiv revizí", true, 2, "07_archiv", nullptr},
    {"Fakturace", true, 6, "08_fakturace", nullptr},
    {"Právní předpisy", true, 4, "09_predpisy", nullptr},
    {"Vytisknuté revize", true, 3, "10_vytisknute", nullptr},
    {"Převodník", true, 7, "11_prevodnik", nullptr},
    {"Hromadný zápis", false, 7, "12_hromadny", nullptr},
    {"Technické normy", true, 5, "13_normy", "Ahoj"},
    {"Revize a obsluhy", true, 8, "14_obnovit",
     "Seznam revizí k k provedení do 1 měsíce a obsluh k vyškolení do 6-ti měsíců"},
    {"", false, 8, "15_portal", nullptr},
};

// Tab moves through the buttons by index in this order: 5, then 13 down to 6, then 4 down to 0,
// then 14 and 15, and on to the two grids.
const int kTabOrder[16] = {5, 13, 12, 11, 10, 9, 8, 7, 6, 4, 3, 2, 1, 0, 14, 15};

// Builds a grid's title strip, filled with light blue, with text in the application palette's Base
// colour.
QLabel* titleLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(twips::rect(0, 0, 8900, 270));
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 255));
    pal.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Base));
    label->setPalette(pal);
    label->setIndent(2);
    return label;
}

// Function-local statics hold the hooks set by the static setters. Each holds one callable for the
// whole program, is empty until set, and is replaced by a later set.
std::function<void()>& rebuildDueList()
{
    static std::function<void()> rebuild;
    return rebuild;
}

std::function<std::shared_ptr<data::BlockReader>()>& dueListReader()
{
    static std::function<std::shared_ptr<data::BlockReader>()> make;
    return make;
}

std::function<void()>& supportNotes()
{
    static std::function<void()> show;
    return show;
}

// Holds the most recently constructed desktop; its destructor clears the entry, and instance()
// returns it.
frmPlocha*& currentDesktop()
{
    static frmPlocha* desktop = nullptr;
    return desktop;
}

}  // namespace

frmPlocha::frmPlocha(frmMain* main) : main_(main)
{
    setObjectName(QStringLiteral("frmPlocha"));
    setWindowTitle(QStringLiteral("Pracovní plocha"));
    // The desktop is hidden rather than deleted when closed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildControls();
    if (main_) {
        sub_ = main_->mdiArea()->addSubWindow(this, Qt::FramelessWindowHint);
        sub_->setWindowTitle(windowTitle());
        // Closing is not offered; should a key close it anyway, it only hides until shown again.
        sub_->setAttribute(Qt::WA_DeleteOnClose, false);
        sub_->setGeometry(QRect(QPoint(toPixels(3000), toPixels(3000)),
                                QSize(toPixels(kClientWidth), toPixels(kClientHeight))));
        // Form_Activate runs each time this sub-window becomes the active one. A desktop built
        // without a main window has no sub-window and is never activated this way.
        connect(main_->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
            if (w && w == sub_)
                Form_Activate();
        });
    }
    // From here on, instance() returns this desktop, including during Form_Load.
    currentDesktop() = this;
    Form_Load();
}

frmPlocha::~frmPlocha()
{
    if (currentDesktop() == this)
        currentDesktop() = nullptr;
}

frmPlocha* frmPlocha::instance() { return currentDesktop(); }

void frmPlocha::setRebuildDueList(std::function<void()> rebuild) { rebuildDueList() = std::move(rebuild); }

void frmPlocha::setDueListReader(std::function<std::shared_ptr<data::BlockReader>()> make)
{
    dueListReader() = std::move(make);
}

void frmPlocha::setSupportNotes(std::function<void()> show) { supportNotes() = std::move(show); }

void frmPlocha::setButtonCommand(int index, std::function<void()> command)
{
    // Indices outside 0..15 are ignored.
    if (index >= 0 && index < 16)
        commands_[index] = std::move(command);
}

bool frmPlocha::hasButtonCommand(int index) const
{
    // Buttons 8 and 12 call menu handlers of the main window, so they work only when there is one.
    // The converter, refresh and portal buttons always work; any other button needs a command from
    // setButtonCommand.
    if (index == 8 || index == 12)
        return main_ != nullptr;
    if (index == kConverterButton || index == kRefreshButton || index == kPortalButton)
        return true;
    return index >= 0 && index < 16 && bool(commands_[index]);
}

QMdiSubWindow* frmPlocha::subWindow() const { return sub_; }

QWidget* frmPlocha::Picture(int number) const
{
    // Only the numbers 1, 2, 3 and 5 name a panel; any other number gives nullptr.
    switch (number) {
    case 1: return Picture1_;
    case 2: return Picture2_;
    case 3: return Picture3_;
    case 5: return Picture5_;
    default: return nullptr;
    }
}

void frmPlocha::buildControls()
{
    loadDesktopPictures();
    resize(toPixels(kClientWidth), toPixels(kClientHeight));
    setMouseTracking(true);

    Picture1_ = new QWidget(this);
    Picture1_->setObjectName(QStringLiteral("Picture1"));
    Picture1_->setGeometry(twips::rect(0, 0, 3030, 6900));
    for (int i = 0; i < 16; ++i) {
        const ButtonDesign& b = kButtons[i];
        auto* button = new QToolButton(Picture1_);
        button->setObjectName(QStringLiteral("Command1_%1").arg(i));
        button->setText(QString::fromUtf8(b.caption));
        button->setIcon(QIcon(QStringLiteral(":/desktop/%1.png").arg(QLatin1String(b.icon))));
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(QString::fromUtf8(b.caption).isEmpty() ? Qt::ToolButtonIconOnly
                                                                          : Qt::ToolButtonTextUnderIcon);
        if (b.toolTip)
            button->setToolTip(QString::fromUtf8(b.toolTip));
        // For example, button 7 (right column, row 2) sits at x 1530, y 855 twips and is 1440 wide
        // and 855 high. Left-column buttons start at x 0 and are 1530 wide.
        button->setGeometry(twips::rect(b.rightColumn ? kLeftColumnWidth : 0, (b.row - 1) * kButtonHeight,
                                     b.rightColumn ? kRightColumnWidth : kLeftColumnWidth, kButtonHeight));
        button->setMouseTracking(true);
        // The filter routes each button's mouse moves to Command1_MouseMove with its index; the
        // click goes to Command1_Click.
        button->installEventFilter(this);
        connect(button, &QToolButton::clicked, this, [this, i] { Command1_Click(i); });
        buttons_[i] = button;
    }
    // Links the tab order pairwise along kTabOrder: 15 links for 16 buttons.
    for (int k = 1; k < 16; ++k)
        setTabOrder(buttons_[kTabOrder[k - 1]], buttons_[kTabOrder[k]]);

    Picture2_ = new QWidget(this);
    Picture2_->setObjectName(QStringLiteral("Picture2"));
    Picture2_->setGeometry(twips::rect(3060, 0, 8745, kPicture2Height));
    lblRevize_[0] = titleLabel(Picture2_, QStringLiteral("Seznam revizí k provedení do jednoho měsíce"));
    grdSeznam_ = new data::DataGrid(Picture2_);
    grdSeznam_->setObjectName(QStringLiteral("grdSeznam"));
    grdSeznam_->setGeometry(twips::rect(0, 260, 8700, 2254));
    grdSeznam_->setSource(&DE1());
    // The filter catches the due grid's Show event, which starts the delayed binding.
    grdSeznam_->installEventFilter(this);
    grdSeznam_->setColumns({{QStringLiteral("Měsíc"), QStringLiteral("Mesic"), 750},
                            {QStringLiteral("Ev.č."), QStringLiteral("tns_evidencni_cislo"), 900},
                            {QStringLiteral("Název"), QStringLiteral("nazev_tns"), 1300},
                            {QStringLiteral("Výrobní č."), QStringLiteral("tns_vyr_cislo"), 1200},
                            {QStringLiteral("Provozovatel"), QStringLiteral("provozovatel_nazev"), 1500},
                            {QStringLiteral("Středisko"), QStringLiteral("strediska_nazev"), 1300},
                            {QStringLiteral("Druh revize"), QStringLiteral("druh"), 1300}});
    connect(grdSeznam_, &data::DataGrid::HeadClick, this, &frmPlocha::grdSeznam_HeadClick);
    // A block of the due list that cannot be read shows empty; the failure goes to the log.
    connect(grdSeznam_, &data::DataGrid::Error, this, [](int number, const QString& description) {
        logEscaped(QStringLiteral("frmPlocha.grdSeznam"), [&] { throw RuntimeError(number, description, kDueList); });
    });
    // The converter browser lies over the due list in the same panel and stays hidden until
    // togglePrevodnik shows it.
    brwPrevodnik_ = new QTextBrowser(Picture2_);
    brwPrevodnik_->setObjectName(QStringLiteral("brwPrevodnik"));
    brwPrevodnik_->setGeometry(twips::rect(0, 0, 8745, 6059));
    brwPrevodnik_->setOpenLinks(true);

    Picture5_ = new QWidget(this);
    Picture5_->setObjectName(QStringLiteral("Picture5"));
    Picture5_->setGeometry(twips::rect(3060, 2610, 8745, 1680));
    lblRevize_[1] = titleLabel(Picture5_, QStringLiteral("Obsluhy k přezkoušení do šesti měsíců"));
    DataGrid1_ = new data::DataGrid(Picture5_);
    DataGrid1_->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1_->setGeometry(twips::rect(0, 260, 8700, 1380));
    DataGrid1_->setSource(&DE1());
    DataGrid1_->setColumns({{QStringLiteral("Příjmení"), QStringLiteral("prijmeni"), 1600},
                            {QStringLiteral("Jméno"), QStringLiteral("jmeno"), 1300},
                            {QStringLiteral("Rodné číslo"), QStringLiteral("rc"), 1300},
                            {QStringLiteral("Středisko"), QStringLiteral("nazev_stredisko"), 2000},
                            {QStringLiteral("Provozovatel"), QStringLiteral("nazev_provozovatel"), 2200}});
    connect(DataGrid1_, &data::DataGrid::HeadClick, this, &frmPlocha::DataGrid1_HeadClick);
    lblStavNouze_ = new QLabel(QStringLiteral("STAV NOUZE"), Picture5_);
    lblStavNouze_->setObjectName(QStringLiteral("lblStavNouze"));
    lblStavNouze_->setGeometry(twips::rect(7245, 0, 1455, 250));
    QFont emergency = lblStavNouze_->font();
    emergency.setBold(true);
    emergency.setPointSizeF(9.75);
    lblStavNouze_->setFont(emergency);
    QPalette red = lblStavNouze_->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblStavNouze_->setPalette(red);
    // The emergency label is shown only when Form_Load finds emergency mode.
    lblStavNouze_->hide();

    Picture3_ = new QWidget(this);
    Picture3_->setObjectName(QStringLiteral("Picture3"));
    Picture3_->setGeometry(twips::rect(3060, 4320, 8745, 2580));
    Picture3_->setAutoFillBackground(true);
    QPalette white = Picture3_->palette();
    white.setColor(QPalette::Window, Qt::white);
    Picture3_->setPalette(white);
    RichTextBox1_ = new QTextEdit(Picture3_);
    RichTextBox1_->setObjectName(QStringLiteral("RichTextBox1"));
    RichTextBox1_->setGeometry(twips::rect(105, 0, 8595, 2520));
    RichTextBox1_->setReadOnly(true);
    RichTextBox1_->setFrameShape(QFrame::NoFrame);

    // After the last button in kTabOrder, Tab goes to the due grid and then to the staff grid.
    setTabOrder(buttons_[kTabOrder[15]], grdSeznam_);
    setTabOrder(grdSeznam_, DataGrid1_);

    for (QTimer** timer : {&tmS_, &Timer1_, &Timer2_}) {
        *timer = new QTimer(this);
        (*timer)->setInterval(kTimerInterval);
    }
    tmS_->setObjectName(QStringLiteral("tmS"));
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer2_->setObjectName(QStringLiteral("Timer2"));
    connect(tmS_, &QTimer::timeout, this, &frmPlocha::tmS_Timer);
    connect(Timer1_, &QTimer::timeout, this, &frmPlocha::Timer1_Timer);
    connect(Timer2_, &QTimer::timeout, this, &frmPlocha::Timer2_Timer);
}

void frmPlocha::Form_Load()
{
    // Both grids start without scroll bars; only refreshLists switches them to automatic.
    grdSeznam_->setScrollBars(data::DataGrid::ScrollNone);
    DataGrid1_->setScrollBars(data::DataGrid::ScrollNone);
    brwPrevodnik_->hide();
    // posledni_tlacitko_ is the index whose description is shown. Setting it to 0 matches the
    // description loaded below with parameter 0, so a first hover on button 0 reads nothing again.
    posledni_tlacitko_ = 0;
    // In emergency mode nothing is read from the catalogue and only the label appears.
    if (Module1().NouzovyRezim) {
        lblStavNouze_->show();
        return;
    }
    // The design binds the pane, the lists and the invoicing text at load; a failure there
    // leaves that part empty instead of stopping the program.
    runHandled(QStringLiteral("frmPlocha.Form_Load()"), [this] {
        Module1().SQL_Revize_hromadna_cena = DE1().commandText(QStringLiteral("Revize_hromadna_cena"));
        // The lists read their rows once they are shown; an activation before that empties
        // them without anything read.
        listsPending_ = true;
        // If the grid is already visible, its Show event has passed, so the binding is queued here
        // instead of by the event filter.
        if (grdSeznam_->isVisible())
            bindListsLater();
        Zavri_recordset(kDescriptions);
        // Parameter 0 fetches the same description that hovering button 0 would load, and it shows
        // before any hover.
        const auto rs = DE1().run(kDescriptions, {0});
        if (rs && rs->isOpen() && !rs->Eof())
            showDescription(rs->field(QStringLiteral("popis")));
    });
}

void frmPlocha::Form_Activate()
{
    // In emergency mode, activation only shows the support notes, and only when that hook is set.
    if (Module1().NouzovyRezim) {
        if (supportNotes())
            supportNotes()();
        return;
    }
    // Clearing the flag makes a queued bindPendingLists do nothing, so an activation before the
    // grid was shown leaves both lists unbound.
    listsPending_ = false;
    runHandled(QStringLiteral("frmPlocha.Form_Activate()"), [this] {
        Zavri_recordset(kStaffList);
        Zavri_recordset(kDueList);
        DataGrid1_->setDataMember(QString());
        grdSeznam_->setDataMember(QString());
    });
}

void frmPlocha::Command1_Click(int index)
{
    // In emergency mode every button is inert, including the converter and refresh buttons.
    if (Module1().NouzovyRezim || index < 0 || index >= 16)
        return;
    switch (index) {
    case 8:
        if (main_)
            main_->mnuFakturace_Click();
        return;
    case kConverterButton:
        togglePrevodnik();
        return;
    case 12:
        if (main_)
            main_->mnuHromadna_revize_Click();
        return;
    case kRefreshButton:
        refreshLists();
        return;
    case kPortalButton:
        showPortal(main_, this);
        return;
    default:
        break;
    }
    // Any other button runs its registered command, if one is set, with failures handled under the
    // click identity.
    if (commands_[index])
        runHandled(kClickIdentity, commands_[index]);
}

void frmPlocha::refreshLists()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // runHandled gives false when the body threw. Without a rebuild hook the body throws at once,
    // so only the rebinding below runs.
    const bool done = runHandled(kClickIdentity, [this] {
        if (!rebuildDueList())
            throw RuntimeError(catalogue::errors::notWritten,
                               QStringLiteral("Výpočet revizí k provedení není připojen."), kClickIdentity);
        rebuildDueList()();
        rebindLists();
    });
    if (!done) {
        // The rebuild rolled back: show the list as it stands in the database again.
        runHandled(kClickIdentity, [this] { rebindLists(); });
    }
    QApplication::restoreOverrideCursor();
    // Scroll bars become automatic only once a refresh has run; until then both grids have none.
    grdSeznam_->setScrollBars(data::DataGrid::ScrollAutomatic);
    DataGrid1_->setScrollBars(data::DataGrid::ScrollAutomatic);
}

void frmPlocha::bindListsLater()
{
    // The call is queued, so the binding runs after control returns to the event loop, once the
    // Show that triggered it has finished.
    QMetaObject::invokeMethod(this, &frmPlocha::bindPendingLists, Qt::QueuedConnection);
}

void frmPlocha::bindPendingLists()
{
    // Returns early if an activation or rebind cleared the flag meanwhile. Clearing it here also
    // turns any second queued call into a no-op.
    if (!listsPending_)
        return;
    listsPending_ = false;
    // This is the deferred part of loading, so failures are reported under the Form_Load identity.
    runHandled(QStringLiteral("frmPlocha.Form_Load()"), [this] {
        bindDueList();
        DataGrid1_->setDataMember(kStaffList);
    });
}

void frmPlocha::rebindLists()
{
    // A rebind supersedes any first binding still pending.
    listsPending_ = false;
    Zavri_recordset(kStaffList);
    // Another window that shows the shared list follows the new rows.
    const std::shared_ptr<data::Recordset> shared = DE1().recordset(kDueList);
    // The shared recordset is rerun only when it is already open; the desktop's own grid reads
    // through bindDueList either way.
    if (shared && shared->isOpen()) {
        Zavri_recordset(kDueList);
        DE1().run(kDueList);
    }
    // The staff list is always run again before its grid binds to it.
    DE1().run(kStaffList);
    // Clearing the member first makes the grid bind anew even though the name is unchanged; the
    // same applies to the due grid below.
    DataGrid1_->setDataMember(QString());
    DataGrid1_->setDataMember(kStaffList);
    grdSeznam_->setDataMember(QString());
    bindDueList();
}

// The due list is read a block at a time as the grid scrolls; nothing stays open between blocks.
void frmPlocha::bindDueList()
{
    // With a reader hook set, the grid reads the due list block by block through it; otherwise it
    // binds the whole recordset by name.
    if (dueListReader())
        grdSeznam_->setPagedRows(kDueList, dueListReader()());
    else
        grdSeznam_->setDataMember(kDueList);
}

void frmPlocha::Command1_MouseMove(int index)
{
    if (Module1().NouzovyRezim)
        return;
    // Every move restarts tmS, so tmS falls due only after the mouse has rested for half a second.
    tmS_->stop();
    tmS_->start();
    tmSTag_ = index;
    // For example, entering button 3 with Timer1 idle starts Timer1 with tag 3 and stops tmS, so
    // description 3 loads 500 ms later. Moving on to button 5 while Timer1 runs only restarts tmS
    // with tag 5. Once the mouse rests, tmS hands 5 to Timer1, which loads it after another 500
    // ms.
    if (!Timer1_->isActive()) {
        timer1Tag_ = index;
        Timer1_->start();
        Timer2_->stop();
        tmS_->stop();
    }
}

void frmPlocha::tmS_Timer()
{
    // tmS keeps firing until a move stops it, each time handing the last hovered index to Timer1.
    timer1Tag_ = tmSTag_;
    // Enabling a running timer keeps its countdown; a restart would fall due with tmS forever.
    if (!Timer1_->isActive())
        Timer1_->start();
}

void frmPlocha::Timer1_Timer()
{
    // A due description load cancels any pending raise of the lists by Timer2.
    Timer2_->stop();
    const int n = timer1Tag_;
    // The description is read only when the index differs from the one shown, so repeated firings
    // for the same button read nothing.
    if (n != posledni_tlacitko_) {
        posledni_tlacitko_ = n;
        runHandled(QStringLiteral("frmPlocha.Timer1_Timer()"), [this, n] {
            Zavri_recordset(kDescriptions);
            const auto rs = DE1().run(kDescriptions, {n});
            if (n < kFirstWithoutDescription && rs && rs->isOpen() && !rs->Eof())
                showDescription(rs->field(QStringLiteral("popis")));
        });
    }
    // Timer1 acts once per start.
    Timer1_->stop();
}

void frmPlocha::Form_MouseMove()
{
    // Timer2 is not restarted while it runs, so the lists come back 500 ms after the mouse first
    // reaches the background.
    if (!Timer2_->isActive())
        Timer2_->start();
}

void frmPlocha::Timer2_Timer()
{
    // Cancels a pending description load, so a hover that ends on the background loads nothing.
    Timer1_->stop();
    // While the converter is shown, the lists stay beneath it.
    if (brwPrevodnik_->isHidden()) {
        for (QWidget* w : {static_cast<QWidget*>(grdSeznam_), static_cast<QWidget*>(lblRevize_[0]),
                           static_cast<QWidget*>(lblRevize_[1])}) {
            w->raise();
            w->show();
        }
    }
    Timer2_->stop();
}

void frmPlocha::grdSeznam_HeadClick(int colIndex)
{
    runHandled(QStringLiteral("frmPlocha.grdSeznam_HeadClick(ColIndex As Integer)"),
               [this, colIndex] { sortDueList(*grdSeznam_, colIndex); });
}

void frmPlocha::sortDueList(data::DataGrid& grid, int colIndex)
{
    WaitCursor wait;   // a long list reads its whole order
    const data::GridColumn column = grid.column(colIndex);
    // The month column sorts by pristi_revize rather than by its displayed field.
    const QString field = colIndex == 0 ? QStringLiteral("pristi_revize") : column.field;
    data::PagedRowsModel* blocks = grid.pagedRows();
    // A grid without its own paged rows falls back to the paged rows of the current desktop's due
    // grid.
    if (!blocks && instance())
        blocks = instance()->grdSeznam()->pagedRows();
    const auto rs = DE1().recordset(kDueList);
    const bool shared = rs && rs->isOpen();
    // At least one of the paged rows or the open shared recordset must exist; when both exist,
    // both are sorted.
    if (!blocks && !shared)
        throw RuntimeError(data::errors::closedRecordset, QStringLiteral("Seznam není otevřen."), kDueList);
    if (blocks)
        blocks->setOrder(field);
    if (shared)
        rs->setSort(field);
    grid.setCaption(QStringLiteral("Řazeno podle sloupce ") + column.caption);
}

void frmPlocha::DataGrid1_HeadClick(int colIndex)
{
    runHandled(QStringLiteral("frmPlocha.DataGrid1_HeadClick(ColIndex As Integer)"), [this, colIndex] {
        const data::GridColumn column = DataGrid1_->column(colIndex);
        const auto rs = DE1().recordset(kStaffList);
        // The staff list has no paged rows, so its open recordset is required for sorting.
        if (!rs || !rs->isOpen())
            throw RuntimeError(data::errors::closedRecordset, QStringLiteral("Seznam není otevřen."), kStaffList);
        rs->setSort(column.field);
        DataGrid1_->setCaption(QStringLiteral("Řazeno podle sloupce ") + column.caption);
    });
}

void frmPlocha::togglePrevodnik()
{
    // The page is loaded from the program folder on every toggle, including when the converter is
    // being hidden.
    brwPrevodnik_->setSource(QUrl::fromLocalFile(programfolder::file(QStringLiteral("Prevodnik.html"))));
    // Hiding restores the due panel's normal height and brings back the staff and description
    // panels. Showing hides those panels and stretches the due panel to full height.
    if (!brwPrevodnik_->isHidden()) {
        brwPrevodnik_->hide();
        Picture2_->resize(Picture2_->width(), toPixels(kPicture2Height));
        Picture3_->show();
        Picture5_->show();
    } else {
        brwPrevodnik_->show();
        brwPrevodnik_->raise();
        Picture3_->hide();
        Picture5_->hide();
        Picture2_->resize(Picture2_->width(), toPixels(kPicture2FullHeight));
        brwPrevodnik_->setGeometry(toPixels(-25), toPixels(-25), brwPrevodnik_->width(), toPixels(6875));
    }
}

void frmPlocha::showDescription(const QVariant& popis)
{
    // The description is tried as RTF first; if the reader rejects it, the raw text appears as
    // plain text.
    const QByteArray data = popis.toString().toUtf8();
    if (!rtf::read(data, RichTextBox1_->document()))
        RichTextBox1_->setPlainText(popis.toString());
}

bool frmPlocha::eventFilter(QObject* watched, QEvent* event)
{
    // Only a Show while the flag is set queues the binding; once bindPendingLists or an activation
    // clears the flag, later Shows do nothing.
    if (event->type() == QEvent::Show && watched == grdSeznam_ && listsPending_)
        bindListsLater();
    if (event->type() == QEvent::MouseMove) {
        // A mouse move over any of the 16 buttons is mapped to that button's index.
        for (int i = 0; i < 16; ++i) {
            if (watched == buttons_[i]) {
                Command1_MouseMove(i);
                break;
            }
        }
    }
    // The event is never consumed and still reaches the watched widget.
    return QWidget::eventFilter(watched, event);
}

void frmPlocha::mouseMoveEvent(QMouseEvent* event)
{
    // Only the desktop's own background, not a panel that passed the move on.
    if (!childAt(event->position().toPoint()))
        Form_MouseMove();
    // Passing the event on keeps the base class's mouse handling after the desktop has reacted.
    QWidget::mouseMoveEvent(event);
}

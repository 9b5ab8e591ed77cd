/*
 * An editor dialog that adds or edits one inspection report of a TNS. The constructor builds three
 * areas: the basic report data, the vessel area (where a space grid and a parameter panel share
 * one place) and a tab strip with three line lists and a photo list. Form_Load must run next; it
 * binds the pick combos and then either creates a provisional report (loadAdd) or finds and shows
 * a stored one (loadEdit). The dialog shares reportId_, vesselId_, spaceId_, vesselSpaces_ and
 * filledFrom_ across its handlers, and the counter filling_ silences combo Change handlers while
 * the code itself fills the combos. finish and reject record ending_, which addReports and
 * editReport read after the modal run to decide whether to print or open the next editor.
 */
#include "frmRevizeTNS_form_edit.h"

#include "InspectionRecord.h"
#include "PickLists.h"
#include "frmFoto_editace.h"
#include "frmFotodokumentace.h"
#include "core/EditDialog.h"
#include "core/ErrObject.h"
#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "database/procedures/NumberSeries.h"
#include "platform/Clock.h"
#include "platform/CzechFormat.h"
#include "platform/DateBox.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/RuntimeError.h"
#include "platform/Twips.h"
#include "platform/widgets/DataCombo.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"
#include "platform/data/RecordsetRows.h"
#include "platform/data/RefusedWrite.h"
#include "platform/widgets/TabStrip.h"
#include "reports/Tisk_revizni_zpravy.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <optional>

namespace {

// A list grid shows its row selectors and scroll bars only while it has the focus.
void showFocusedLook(data::DataGrid* grid, bool focused)
{
    // Row selectors and scroll bars are switched together, so an unfocused list looks like plain
    // text.
    grid->setRecordSelectors(focused);
    grid->setScrollBars(focused ? data::DataGrid::ScrollAutomatic : data::DataGrid::ScrollNone);
}

using data::hasCurrentRow;
using data::moveToId;

// The error source given for a report that is no longer in the database.
const QString kIdentity = QStringLiteral("FrmRevizeTNS_form_edit");
// Names of the DE1 commands that the dialog closes, reruns and binds its combos and grids to.
const QString kSpaces = QStringLiteral("sqlTNS_prostory_podle_specifikace");
const QString kVessels = QStringLiteral("sqlTNS_specifikace");
const QString kCovered = QStringLiteral("sqlRevize_prostory_podle_revize");
const QString kRow = QStringLiteral("sqlRevize_kratka_podle_id");
const QString kList = QStringLiteral("sqlRevize_SQL");
const QString kPhotos = QStringLiteral("sqlRevize_fotodokumentace");
const QString kNoVessel = QStringLiteral("Není vybrána žádná TNS");
// A single grey shared by the parameter panel and by the one-space strip while its box is ticked.
const QString kGrey = QStringLiteral("background-color: rgb(224, 224, 224);");

// The three lists: command, grid name, text column and its caption.
struct ListSpec {
    const char* command;
    const char* grid;
    const char* text;
    const char* caption;
};
// The position in this table is the list index used throughout: lists_[i], the tab page i,
// rerunList(i) and the index passed to pickListFor.
const ListSpec kLists[] = {{"sqlRevize_stav", "grdStav", "stav", "Stav TNS a zjištěné závady"},
                           {"sqlRevize_vyjadreni", "grdVyjadreni", "vyjadreni", "Vyjádření o dalším provozu"},
                           {"sqlRevize_doporuceni", "grdDoporuceni", "doporuceni", "Poznámky"}};

// The six parameter boxes of a space: design index, label, column, and where they stand: the
// short labels on the left, the long pressure and temperature labels on the right.
struct ParameterSpec {
    int index;
    const char* label;
    const char* column;
    int side;   // 0 left, 1 right
    int line;
};
const ParameterSpec kParameters[] = {{5, "Rok výroby:", "tns_rok_vyroby", 0, 0},
                                     {10, "Objem [L]:", "tns_objem", 0, 1},
                                     {13, "Max. prac. přetlak [MPa]:", "tns_max_prac_pretlak", 1, 0},
                                     {9, "Zkušební přetlak [MPa]:", "tns_zkusebni_pretlak", 1, 1},
                                     {8, "Pracovní látka:", "tns_prac_latka", 0, 2},
                                     {12, "Prac. teplota Max/Min [°C]:", "tns_max_prac_teplota", 1, 2}};

QString text(const std::shared_ptr<data::Recordset>& rs, const char* column)
{
    // Without a current row (no recordset, or at BOF or EOF) this returns an empty string instead
    // of reading a field.
    return hasCurrentRow(rs) ? boxes::boxText(rs->field(QString::fromLatin1(column))) : QString();
}

// A stored check date of 1.1.1900 means none.
QString checkDateText(const QVariant& value)
{
    return value.toDate() == QDate(1900, 1, 1) ? QString() : boxes::boxText(value);
}

QLabel* label(const QString& caption, QWidget* parent, const QRect& twipRect)
{
    auto* l = new QLabel(caption, parent);
    l->setGeometry(twips::rect(twipRect));
    return l;
}

QLineEdit* box(const QString& name, QWidget* parent, const QRect& twipRect)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    b->setGeometry(twips::rect(twipRect));
    return b;
}

data::DataCombo* combo(const QString& name, QWidget* parent, const QRect& twipRect, const char* list,
                       const char* bound)
{
    auto* c = new data::DataCombo(parent);
    c->setObjectName(name);
    c->setGeometry(twips::rect(twipRect));
    c->setSource(&DE1());
    c->setListField(QString::fromLatin1(list));
    c->setBoundColumn(QString::fromLatin1(bound));
    return c;
}

// Shown when a report would be saved or cancelled with no space covered.
void showNoVessel() { dialogs::MsgBox(kNoVessel, dialogs::vbOKOnly); }

}  // namespace

frmRevizeTNS_form_edit::frmRevizeTNS_form_edit(Mode mode, QWidget* parent) : QDialog(parent), mode_(mode)
{
    setObjectName(QStringLiteral("frmRevizeTNS_form_edit"));
    setWindowTitle(mode == Mode::Add ? QStringLiteral("Nová revizní zpráva") : QStringLiteral("Opravit revizní zprávu"));
    // The dialog is 405 twips shorter than kHeight, and it cannot be resized.
    setFixedSize(twips::toPixels(kWidth), twips::toPixels(kHeight - 405));
    buildBasics();
    buildVessel();
    buildTabs();
    const QStringList captions = mode == Mode::Add
                                     ? QStringList{QStringLiteral("Přidat"), QStringLiteral("Storno"), QStringLiteral("Přidat a vytisknout")}
                                     : QStringList{QStringLiteral("Uložit"), QStringLiteral("Storno"), QStringLiteral("Uložit a vytisknout")};
    // The place of each button matches its index, and that index is passed to Command1_Click: 0
    // saves, 1 ("Storno") cancels, 2 saves and prints.
    const QRect places[] = {{6900, 7680, 1500, 375}, {10500, 7680, 1380, 375}, {8460, 7680, 1980, 375}};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(captions[i], this);
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        b->setGeometry(twips::rect(places[i]));
        b->setAutoDefault(false);
        // i is captured by value, so each button passes its own index.
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        buttons_ << b;
    }
    renumber_ = new QPushButton(QStringLiteral("Přečíslovat"), this);
    renumber_->setObjectName(QStringLiteral("cmdPrecislovat"));
    renumber_->setGeometry(twips::rect({120, 7680, 1500, 375}));
    renumber_->setAutoDefault(false);
    connect(renumber_, &QPushButton::clicked, this, [this] { cmdPrecislovat_Click(); });
}

frmRevizeTNS_form_edit::~frmRevizeTNS_form_edit() = default;

void frmRevizeTNS_form_edit::buildBasics()
{
    auto* frame = new QGroupBox(QStringLiteral(" Základní údaje revizní zprávy "), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(twips::rect({120, 60, 5640, 3000}));
    const char* const captions[] = {"Číslo:", "Datum provedení:", "Provedl:", "Druh:", "Provozovatel:", "Středisko:"};
    // Labels stand 30 twips lower than their boxes, so each caption lines up with the text inside
    // its box.
    for (int i = 0; i < 6; ++i)
        label(QString::fromUtf8(captions[i]), frame, {150, 330 + 360 * i, 1500, 285});
    auto place = [](int row) { return QRect(1700, 300 + 360 * row, 3780, 315); };
    // text1_ and text1Index_ grow in step; Text1(n) finds n in text1Index_ and returns the box at
    // the same position. These two boxes are 14 (number) and 15 (date).
    text1_ << box(QStringLiteral("Text1_14"), frame, place(0)) << box(QStringLiteral("Text1_15"), frame, place(1));
    text1Index_ << 14 << 15;
    inspector_ = combo(QStringLiteral("DataCombo1"), frame, place(2), "prijmeni_jmeno", "id");
    kind_ = combo(QStringLiteral("cmbRevize_druh"), frame, place(3), "nazev", "id_revize_druh");
    operator_ = combo(QStringLiteral("cmbProvozovatel"), frame, place(4), "nazev", "id");
    centre_ = combo(QStringLiteral("cmbStredisko"), frame, place(5), "nazev", "id");
    printed_ = new QCheckBox(QStringLiteral("Vytištěno"), frame);
    printed_->setObjectName(QStringLiteral("chkVytisteno"));
    printed_->setGeometry(twips::rect({1700, 2520, 1500, 285}));
    invoiced_ = new QCheckBox(QStringLiteral("Fakturováno"), frame);
    invoiced_->setObjectName(QStringLiteral("chkFakturovano"));
    invoiced_->setGeometry(twips::rect({3400, 2520, 1700, 285}));
    connect(operator_, &data::DataCombo::Change, this, [this] { cmbProvozovatel_Change(); });
    connect(centre_, &data::DataCombo::Change, this, [this] { cmbStredisko_Change(); });
    connect(kind_, &data::DataCombo::Change, this, [this] { cmbRevize_druh_Change(); });

    auto* checks = new QGroupBox(QStringLiteral(" Datum kontrol bezpečnostní výstroje "), this);
    checks->setObjectName(QStringLiteral("Frame2"));
    checks->setGeometry(twips::rect({120, 3120, 5640, 1680}));
    for (int i = 0; i < 4; ++i) {
        label(inspections::checkDateLabels().at(i), checks, {150, 330 + 330 * i, 2700, 285});
        // The boxes are named txtRevize_3 to txtRevize_6, and their order matches
        // checkDateColumns.
        checkDates_ << box(QStringLiteral("txtRevize_%1").arg(3 + i), checks, {2900, 300 + 330 * i, 1500, 315});
    }
}

void frmRevizeTNS_form_edit::buildVessel()
{
    auto* frame = new QGroupBox(QStringLiteral(" Základní údaje o TNS  "), this);
    frame->setObjectName(QStringLiteral("Frame3"));
    frame->setGeometry(twips::rect({5880, 60, 6000, 1980}));
    const char* const captions[] = {"Název TNS:", "Evidenční číslo:", "Výrobní číslo:", "Umístění:", "Výrobce:"};
    const char* const names[] = {"cmbTNS", "cmbTNS_evcislo", "cmbTNS_vyrcislo", "cmbTNS_umisteni", "Text1_3"};
    QList<QLineEdit*> shown;
    for (int i = 0; i < 5; ++i) {
        label(QString::fromUtf8(captions[i]), frame, {150, 300 + 320 * i, 1500, 285});
        QLineEdit* b = box(QString::fromLatin1(names[i]), frame, {1700, 270 + 320 * i, 2950, 300});
        // The vessel boxes cannot be typed into; only showVessel, setVesselBoxes and clearVessel
        // set them.
        b->setReadOnly(true);
        b->setStyleSheet(QStringLiteral("background-color: palette(button);"));
        shown << b;
    }
    // The boxes are kept in setVesselBoxes's argument order, which differs from their order on
    // screen.
    vesselBoxes_ = {shown[0], shown[3], shown[2], shown[1]};   // name, location, serial, registration
    // The manufacturer box is registered under index 3, which aktualizuj_specifikaci_tns and
    // vymaz_parametry_prostoru address.
    text1_ << shown[4];
    text1Index_ << 3;
    picker_ = new QPushButton(QStringLiteral("Výběr"), frame);
    picker_->setObjectName(QStringLiteral("Command2"));
    picker_->setGeometry(twips::rect({4800, 270, 1050, 375}));
    picker_->setAutoDefault(false);
    connect(picker_, &QPushButton::clicked, this, [this] { Command2_Click(); });

    // The strip with the one-space box; chkRevize_1_prostor_Click greys it while the box is
    // ticked.
    oneSpacePanel_ = new QFrame(this);
    oneSpacePanel_->setObjectName(QStringLiteral("Frame5"));
    oneSpacePanel_->setGeometry(twips::rect({5880, 2070, 6000, 330}));
    oneSpacePanel_->setAutoFillBackground(true);
    oneSpaceLabel_ = label(QStringLiteral("Revize platí pouze pro tento tlakový prostor TNS:"), oneSpacePanel_, {150, 30, 4500, 285});
    oneSpace_ = new QCheckBox(oneSpacePanel_);
    oneSpace_->setObjectName(QStringLiteral("chkRevize_1_prostor"));
    oneSpace_->setGeometry(twips::rect({4700, 30, 300, 285}));
    connect(oneSpace_, &QCheckBox::stateChanged, this, [this] { chkRevize_1_prostor_Click(); });

    // The grid panel and the parameter panel have the same geometry; whichever was raised last is
    // the one that shows.
    gridPanel_ = new QFrame(this);
    gridPanel_->setObjectName(QStringLiteral("Frame6"));
    gridPanel_->setGeometry(twips::rect({5880, 2400, 6000, 2400}));
    spaceGrid_ = new data::DataGrid(gridPanel_);
    spaceGrid_->setObjectName(QStringLiteral("grdTNS_prostory"));
    spaceGrid_->setGeometry(twips::rect({0, 0, 6000, 2400}));
    spaceGrid_->setSource(&DE1());
    // The space grid is for display only; the covered spaces come from coveredSpaces, not from
    // edits in the grid.
    spaceGrid_->setAllowUpdate(false);
    spaceGrid_->setColumns({{QStringLiteral("Název prostoru"), QStringLiteral("tns_nazev"), 1500},
                            {QStringLiteral("Vyhrazený?"), QStringLiteral("vyhrazeny"), 900, {}, QStringLiteral("Ano"), QStringLiteral("Ne")},
                            {QStringLiteral("Výrobní číslo"), QStringLiteral("tns_vyr_cislo"), 1200},
                            {QStringLiteral("Rok výroby"), QStringLiteral("tns_rok_vyroby"), 800},
                            {QStringLiteral("Objem [L]"), QStringLiteral("tns_objem"), 800},
                            {QStringLiteral("Prac. tlak [MPa]"), QStringLiteral("tns_max_prac_pretlak"), 1100},
                            {QStringLiteral("Zkuš. tlak [MPa]"), QStringLiteral("tns_zkusebni_pretlak"), 1100},
                            {QStringLiteral("Prac. látka"), QStringLiteral("tns_prac_latka"), 1000},
                            {QStringLiteral("Teplota [°C]"), QStringLiteral("tns_max_prac_teplota"), 900},
                            {QStringLiteral("Datum VyR "), QStringLiteral("datum_vychozi"), 1000},
                            {QStringLiteral("Datum 1.TZ"), QStringLiteral("datum_1_tz"), 1000},
                            {QStringLiteral("perioda_provoz"), QStringLiteral("perioda_provoz"), 0},
                            {QStringLiteral("perioda_vnitrni"), QStringLiteral("perioda_vnitrni"), 0},
                            {QStringLiteral("perioda_tesnost"), QStringLiteral("perioda_tesnost"), 0},
                            {QStringLiteral("perioda_tlak"), QStringLiteral("perioda_tlak"), 0},
                            {QStringLiteral("id"), QStringLiteral("id"), 0},
                            {QStringLiteral("id_tns"), QStringLiteral("id_tns"), 0}});

    parameters_ = new QGroupBox(QStringLiteral(" Parametry prostoru  "), this);
    parameters_->setObjectName(QStringLiteral("Frame4"));
    parameters_->setGeometry(twips::rect({5880, 2400, 6000, 2400}));
    parameters_->setStyleSheet(QStringLiteral("QGroupBox { ") + kGrey + QStringLiteral(" }"));
    parameters_->setAutoFillBackground(true);
    label(QStringLiteral("Název prostoru:"), parameters_, {150, 300, 1500, 285});
    label(QStringLiteral("Výrobní číslo:"), parameters_, {150, 640, 1500, 285});
    // Both combos list the same space recordset and are bound to its id, so BoundText gives the
    // space id whichever combo was used.
    spaceName_ = combo(QStringLiteral("cmbTNS_prostory_nazev"), parameters_, {1700, 270, 4150, 315}, "tns_nazev", "id");
    spaceSerial_ = combo(QStringLiteral("cmbTNS_prostory_vyrcislo"), parameters_, {1700, 610, 4150, 315}, "tns_vyr_cislo", "id");
    connect(spaceName_, &data::DataCombo::Change, this, [this] { spaceChosen(false); });
    connect(spaceSerial_, &data::DataCombo::Change, this, [this] { spaceChosen(true); });
    for (int i = 0; i < 6; ++i) {
        // Label and box widths: left 1400 + 1150, right 2250 + 780 (the labels are never cut).
        const ParameterSpec& p = kParameters[i];
        // Each parameter row stands 400 twips below the previous one, starting at 980.
        const int top = 980 + 400 * p.line;
        // Left labels take x 150 to 1550 with boxes to 2700; right labels take 2850 to 5100 with
        // boxes to 5880, inside the 6000-wide frame.
        label(QString::fromUtf8(p.label), parameters_, {p.side == 0 ? 150 : 2850, top + 30, p.side == 0 ? 1400 : 2250, 285});
        QLineEdit* b = box(QStringLiteral("Text1_%1").arg(p.index), parameters_,
                           {p.side == 0 ? 1550 : 5100, top, p.side == 0 ? 1150 : 780, 315});
        b->setReadOnly(true);
        text1_ << b;
        text1Index_ << kParameters[i].index;
    }
    // Until the one-space box is first toggled, the parameter panel stands in front of the grid.
    parameters_->raise();
}

void frmRevizeTNS_form_edit::buildTabs()
{
    tabs_ = new data::TabStrip(this);
    tabs_->setObjectName(QStringLiteral("TabStrip1"));
    tabs_->setCaptions({QStringLiteral(" Stav TNS "), QStringLiteral(" Vyjádření o dalším provozu "),
                        QStringLiteral(" Poznámky "), QStringLiteral("Fotodokumentace")});
    tabs_->setGeometry(twips::rect({120, 4860, 11760, 360}));
    connect(tabs_, &data::TabStrip::Click, this, [this] { TabStrip1_Click(); });
    for (int i = 0; i < 4; ++i) {
        auto* page = new QFrame(this);
        page->setObjectName(QStringLiteral("Frame8_%1").arg(i));
        page->setGeometry(twips::rect({120, 5220, 11760, 2400}));
        page->setAutoFillBackground(true);
        pages_ << page;
    }
    for (int i = 0; i < 3; ++i) {
        auto* grid = new data::DataGrid(pages_[i]);
        grid->setObjectName(QString::fromLatin1(kLists[i].grid));
        grid->setGeometry(twips::rect({0, 0, 11760, 2400}));
        grid->setSource(&DE1());
        grid->setColumns({{QStringLiteral("Číslo"), QStringLiteral("cislo"), 700},
                          {QString::fromUtf8(kLists[i].caption), QString::fromLatin1(kLists[i].text), 10600},
                          {QStringLiteral("ID_revize"), QStringLiteral("ID_revize"), 0},
                          {QStringLiteral("id"), QStringLiteral("id"), 0}});
        // The filter on the view catches Return; eventFilter moves from the first list to the
        // second tab and from the second list to the third.
        grid->view()->installEventFilter(this);
        grid->setAllowUpdate(true);
        grid->setAllowAddNew(true);
        // Typing in the new line emits OnAddNew instead of adding a row, which sends the input to
        // list_OnAddNew and its pick-list.
        grid->setAddNewSignalsOnly(true);
        grid->setAllowDelete(true);
        connect(grid, &data::DataGrid::OnAddNew, this, [this, i](const QString& typed) { list_OnAddNew(i, typed); });
        // Every list starts unfocused; the focus signals then switch its look on and off.
        showFocusedLook(grid, false);
        connect(grid, &data::DataGrid::GotFocus, this, [grid] { showFocusedLook(grid, true); });
        connect(grid, &data::DataGrid::LostFocus, this, [grid] { showFocusedLook(grid, false); });
        lists_ << grid;
    }
    photos_ = new data::DataGrid(pages_[3]);
    photos_->setObjectName(QStringLiteral("grdFotodokumentace"));
    photos_->setGeometry(twips::rect({0, 0, 8900, 2400}));
    photos_->setSource(&DE1());
    photos_->setColumns({{QStringLiteral("Popis"), QStringLiteral("popis"), 8400},
                         {QStringLiteral("ID_revize"), QStringLiteral("ID_revize"), 0},
                         {QStringLiteral("id"), QStringLiteral("id"), 0}});
    photos_->setToolTip(QStringLiteral(" Fotografii můžete přidat nebo smazat po stisku klávesy ENTER nebo po dvojím kliknutí myši "));
    photos_->setAllowUpdate(true);
    photos_->setAllowAddNew(true);
    photos_->setAllowDelete(true);
    // A double-click opens the photo dialog, not the caption's box.
    photos_->view()->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    photos_->view()->installEventFilter(this);
    connect(photos_, &data::DataGrid::RowColChange, this, [this] { showPhoto(); });
    connect(photos_, &data::DataGrid::DblClick, this, [this] { grdFotodokumentace_DblClick(); });
    // When a photo row is deleted, its stored photo is removed too. The row map is captured by
    // reference, which holds because logEscaped runs the lambda before returning; a failure is
    // only logged.
    connect(photos_, &data::DataGrid::AfterDelete, this, [](const QVariantMap& row) {
        logEscaped(QStringLiteral("FrmRevizeTNS_form_edit.grdFotodokumentace_AfterDelete()"),
                   [&] { inspections::removePhoto(row.value(QStringLiteral("id")).toInt()); });
    });
    image_ = new QLabel(pages_[3]);
    image_->setObjectName(QStringLiteral("Image1"));
    image_->setGeometry(twips::rect({9000, 0, 2760, 2400}));
    // The label scales its pixmap, which showPhoto has already decoded to the label's size.
    image_->setScaledContents(true);
    image_->setToolTip(QStringLiteral(" Pro zvětšení klikněte dvakrát levým talčítkem myši. "));
    image_->installEventFilter(this);
    // Tab items are numbered from 1; item 1 is the first page, the state list.
    tabs_->setSelectedItem(1);
    TabStrip1_Click();
}

QLineEdit* frmRevizeTNS_form_edit::Text1(int index) const
{
    // An index that was never registered gives nullptr.
    const int at = int(text1Index_.indexOf(index));
    return at < 0 ? nullptr : text1_.at(at);
}

bool frmRevizeTNS_form_edit::parameterPanelInFront() const
{
    const QObjectList& order = children();
    // raise() moves a widget to the end of its parent's children(), so the panel that comes later
    // in that list is the one drawn on top.
    return order.indexOf(parameters_) > order.indexOf(gridPanel_);
}

void frmRevizeTNS_form_edit::Form_Load()
{
    runHandled(QStringLiteral("FrmRevizeTNS_form_edit.Form_Load()"), [this] {
        // Each pick combo's recordset is closed, run again and bound, so the combos list current
        // rows.
        Zavri_recordset(QStringLiteral("sqlRevize_druh"));
        DE1().run(QStringLiteral("sqlRevize_druh"));
        kind_->setRowMember(QStringLiteral("sqlRevize_druh"));
        Zavri_recordset(QStringLiteral("sqlProvozovatele"));
        DE1().run(QStringLiteral("sqlProvozovatele"));
        operator_->setRowMember(QStringLiteral("sqlProvozovatele"));
        Zavri_recordset(QStringLiteral("sqlRevizaci_SQL"));
        DE1().run(QStringLiteral("sqlRevizaci_SQL"));
        inspector_->setRowMember(QStringLiteral("sqlRevizaci_SQL"));
        if (mode_ == Mode::Add)
            loadAdd();
        else
            loadEdit();
    });
}

void frmRevizeTNS_form_edit::loadAdd()
{
    // The report row is created at once, so lines and photos added before saving already belong to
    // reportId_; cancel and reject remove it again.
    reportId_ = inspections::createProvisional();
    Module1().aktualni_revize = reportId_;
    filledFrom_ = inspections::storedReport(reportId_);
    bindLists();
    Zavri_recordset(kSpaces);
    clearSpaces();
    Zavri_recordset(QStringLiteral("sqlFirma"));
    const auto firma = DE1().run(QStringLiteral("sqlFirma"));
    // As the series issues it: a stored "42" is proposed as 00042.
    proposedNumber_ = text(firma, "cr_firma_pre") + procedures::counterText(text(firma, "cr_firma_post"));
    Text1(14)->setText(proposedNumber_);
    Text1(15)->setText(czech::formatDate(appclock::today()));
    const auto inspectors = inspector_->rowRecordset();
    // With at least one inspector in the list, the first one is preselected.
    if (inspectors && inspectors->RecordCount() > 0)
        inspector_->setText(boxes::boxText(inspectors->valueAt(0, inspectors->columnIndex(QStringLiteral("prijmeni_jmeno")))));
    Zavri_recordset(QStringLiteral("sqlFirma"));
}

void frmRevizeTNS_form_edit::loadEdit()
{
    reportId_ = Module1().aktualni_revize;
    // The report list's row of this report; the list is run when it stands elsewhere.
    auto list = DE1().recordset(kList);
    // The list is searched only when it has no current row or stands on another report; it is run
    // only if it is not open.
    if (!hasCurrentRow(list) || list->field(QStringLiteral("id")).toInt() != reportId_) {
        if (!list || !list->isOpen())
            list = DE1().run(kList);
        list->MoveFirst();
        list->Find(QStringLiteral("id = %1").arg(reportId_));
    }
    // The bookmark of the report's list row, or 0 when the report was not found in the list.
    Module1().ulozeny_radek = hasCurrentRow(list) ? QVariant(list->Bookmark()) : QVariant(0);
    bindLists();
    filledFrom_ = inspections::storedReport(reportId_);
    // A report that has vanished throws; runHandled in Form_Load catches it.
    if (!filledFrom_)
        throw RuntimeError(data::errors::noCurrentRow, QStringLiteral("Revizní zpráva už v databázi není."), kIdentity);
    fillRowBoxes();
    // The space that the report row names; 0 when it names none.
    const qint32 space = DE1().recordset(kRow)->field(QStringLiteral("id_tns")).toInt();
    // Kind and vessel come from the report list row, so they are filled only when that row was
    // found.
    if (hasCurrentRow(list)) {
        kind_->setText(text(list, "druh"));
        chosenKind_ = kind_->boundValue();
        showVessel(text(list, "provozovatel_nazev"), text(list, "nazev_strediska"),
                   list->field(QStringLiteral("specifikace_id")).toInt());
    }
    // Exactly one covered space ticks the box, which brings the parameter panel in front.
    if (showCoveredSpaces(space) == 1)
        oneSpace_->setChecked(true);
}

// The report's own space in the space list (not the vessel's first) and the spaces it covers in
// the grid; how many it covers.
int frmRevizeTNS_form_edit::showCoveredSpaces(qint32 space)
{
    // Space 0 leaves the space list where aktualizuj_prostory_tns put it, on the vessel's first
    // space.
    if (space != 0)
        moveSpaceListTo(space);
    Zavri_recordset(kCovered);
    const auto covered = DE1().run(kCovered, {reportId_});
    // Unbinding and binding again makes the grid take the newly run recordset of the same name;
    // the same pattern is used for every rebind below.
    spaceGrid_->setDataMember(QString());
    spaceGrid_->setDataMember(kCovered);
    return covered->RecordCount();
}

// The boxes of the row current in sqlRevize_kratka_podle_id.
void frmRevizeTNS_form_edit::fillRowBoxes()
{
    const auto row = DE1().recordset(kRow);
    Text1(14)->setText(text(row, "cislo"));
    Text1(15)->setText(text(row, "dne"));
    // Any nonzero stored flag ticks its box.
    invoiced_->setChecked(row->field(QStringLiteral("fakturovano")).toInt() != 0);
    printed_->setChecked(row->field(QStringLiteral("vytistena")).toInt() != 0);
    // The inspector is picked by its id, not by name.
    inspector_->setBoundText(row->field(QStringLiteral("provedl")).toInt());
    for (int i = 0; i < 4; ++i)
        checkDates_[i]->setText(checkDateText(row->field(inspections::checkDateColumns().at(i))));
}

void frmRevizeTNS_form_edit::showVessel(const QString& operatorName, const QString& centreName, qint32 vessel)
{
    operator_->setText(operatorName);
    centre_->setText(centreName);
    const auto vessels = DE1().recordset(kVessels);
    // Without a vessel id, or when the id is not found, the vessel boxes and spaces are left
    // unchanged.
    if (vessel != 0 && hasCurrentRow(vessels) && moveToId(*vessels, vessel)) {
        setVesselBoxes(text(vessels, "tns_nazev"), text(vessels, "umisteni"), text(vessels, "tns_vyr_cislo"),
                       text(vessels, "tns_evidencni_cislo"));
        // The manufacturer is shown first, then the vessel's spaces are loaded, which sets
        // vesselId_ and vesselSpaces_.
        aktualizuj_specifikaci_tns();
        aktualizuj_prostory_tns();
    }
}

// After another user's save: the boxes show the report as stored, and the next save writes over that.
void frmRevizeTNS_form_edit::showStoredReport()
{
    filledFrom_ = inspections::storedReport(reportId_);
    // A report deleted in the meantime leaves the boxes as they are.
    if (!filledFrom_)
        return;
    fillRowBoxes();
    const auto row = DE1().recordset(kRow);
    kind_->setText(text(row, "druh"));
    chosenKind_ = kind_->boundValue();
    const qint32 space = row->field(QStringLiteral("id_tns")).toInt();
    // A stored space that is not one of the shown vessel's spaces means the report now stands on
    // another vessel, so that vessel is shown first.
    if (space != 0 && !vesselSpaces_.contains(space))
        if (const std::optional<inspections::SpaceOwner> owner = inspections::ownerOfSpace(space))
            showVessel(owner->operatorName, owner->centreName, owner->vessel);
    showCoveredSpaces(space);
    // The box is ticked when the stored report covers exactly one space.
    oneSpace_->setChecked(filledFrom_->spaces.size() == 1);
}

// The list read again for the report and its grid bound afresh.
void frmRevizeTNS_form_edit::rerunList(int list)
{
    const QString command = QString::fromLatin1(kLists[list].command);
    Zavri_recordset(command);
    DE1().run(command, {reportId_});
    lists_[list]->setDataMember(QString());
    lists_[list]->setDataMember(command);
}

void frmRevizeTNS_form_edit::bindLists()
{
    for (int i = 0; i < 3; ++i)
        rerunList(i);
    Zavri_recordset(kPhotos);
    DE1().run(kPhotos, {reportId_});
    // New photo rows get the report's id filled in.
    photos_->setNewRowValues({{QStringLiteral("id_revize"), reportId_}});
    photos_->setDataMember(QString());
    photos_->setDataMember(kPhotos);
    showPhoto();
}

void frmRevizeTNS_form_edit::applyPreset(const Preset& preset)
{
    // An empty or null kind leaves the kind combo and chosenKind_ as loaded.
    if (preset.kind.isValid() && !preset.kind.isNull()) {
        kind_->setBoundText(preset.kind.toInt());
        chosenKind_ = kind_->boundValue();
    }
    operator_->setText(preset.operatorName);
    // Centre 0 leaves the centre combo as it is.
    if (preset.centre != 0)
        centre_->setBoundText(preset.centre);
}

frmRevizeTNS_form_edit::Preset frmRevizeTNS_form_edit::preset() const
{
    // The centre is the one last picked through cmbStredisko_Change.
    return {chosenKind_, operator_->Text(), Module1().cilove_stredisko};
}

void frmRevizeTNS_form_edit::setVesselBoxes(const QString& nazev, const QString& umisteni, const QString& vyrCislo,
                                            const QString& evCislo)
{
    const QString values[] = {nazev, umisteni, vyrCislo, evCislo};
    for (int i = 0; i < 4; ++i)
        vesselBoxes_[i]->setText(values[i]);
}

void frmRevizeTNS_form_edit::aktualizuj_specifikaci_tns()
{
    Text1(3)->setText(text(DE1().recordset(kVessels), "vyrobce"));
}

void frmRevizeTNS_form_edit::aktualizuj_prostory_tns()
{
    const auto vessels = DE1().recordset(kVessels);
    // Without a current vessel row the spaces are read for vessel 0.
    vesselId_ = hasCurrentRow(vessels) ? vessels->field(QStringLiteral("id")).toInt() : 0;
    Zavri_recordset(kSpaces);
    const auto spaces = DE1().run(kSpaces, {vesselId_});
    vesselSpaces_.clear();
    for (int row = 0; row < spaces->RecordCount(); ++row)
        vesselSpaces_ << spaces->valueAt(row, spaces->columnIndex(QStringLiteral("id"))).toInt();
    // filling_ is a counter, not a flag, so fills nested inside other fills keep the Change
    // handlers silent until the outermost one ends.
    ++filling_;
    spaceName_->setRowMember(QString());
    spaceName_->setRowMember(kSpaces);
    spaceSerial_->setRowMember(QString());
    spaceSerial_->setRowMember(kSpaces);
    spaceGrid_->setDataMember(QString());
    spaceGrid_->setDataMember(kSpaces);
    --filling_;
    // A vessel with no spaces clears the space, both combos and all six parameters, so nothing is
    // left from the vessel shown before.
    if (vesselSpaces_.isEmpty()) {
        spaceId_ = 0;
        spaceName_->setText(QString());
        spaceSerial_->setText(QString());
        for (const ParameterSpec& p : kParameters)
            Text1(p.index)->setText(QString());
        return;
    }
    // With spaces, the first one is shown, as the vessel's default.
    moveSpaceListTo(vesselSpaces_.first());
}

// The space list, both combos and the parameters on one space.
void frmRevizeTNS_form_edit::moveSpaceListTo(qint32 space)
{
    const auto spaces = DE1().recordset(kSpaces);
    // When the list is closed or the id is not found, nothing changes and spaceId_ keeps its
    // value.
    if (!spaces || !spaces->isOpen() || !moveToId(*spaces, space))
        return;
    spaceId_ = space;
    ++filling_;
    spaceName_->setText(text(spaces, "tns_nazev"));
    spaceSerial_->setText(text(spaces, "tns_vyr_cislo"));
    --filling_;
    zobraz_parametry_prostoru();
}

void frmRevizeTNS_form_edit::spaceChosen(bool bySerial)
{
    if (filling_ > 0)
        return;
    data::DataCombo* chosen = bySerial ? spaceSerial_ : spaceName_;
    // Empty text, or text not matching any list row, is ignored until a real space is picked.
    if (chosen->Text().isEmpty() || !chosen->MatchedWithList())
        return;
    moveSpaceListTo(chosen->BoundText());
}

void frmRevizeTNS_form_edit::zobraz_parametry_prostoru()
{
    const auto spaces = DE1().recordset(kSpaces);
    for (const ParameterSpec& p : kParameters)
        Text1(p.index)->setText(text(spaces, p.column));
}

void frmRevizeTNS_form_edit::vymaz_parametry_prostoru()
{
    // Clears the manufacturer, the six parameters and the name combo; clearSpaces clears the
    // serial combo.
    Text1(3)->setText(QString());
    for (const ParameterSpec& p : kParameters)
        Text1(p.index)->setText(QString());
    ++filling_;
    spaceName_->setText(QString());
    --filling_;
}

void frmRevizeTNS_form_edit::clearVessel()
{
    for (QLineEdit* b : vesselBoxes_)
        b->setText(QString());
    vymaz_parametry_prostoru();
    clearSpaces();
}

// A new operator or centre: no space of the old vessel is covered any more.
void frmRevizeTNS_form_edit::clearSpaces()
{
    vesselId_ = 0;
    spaceId_ = 0;
    vesselSpaces_.clear();
    ++filling_;
    spaceName_->setRowMember(QString());
    spaceSerial_->setRowMember(QString());
    spaceSerial_->setText(QString());
    spaceGrid_->setDataMember(QString());
    --filling_;
}

void frmRevizeTNS_form_edit::cmbProvozovatel_Change()
{
    // An operator change reloads the centre list for that operator, empties the centre and clears
    // the vessel, since the old vessel no longer fits.
    if (filling_ > 0 || !operator_->MatchedWithList())
        return;
    logEscaped(QStringLiteral("FrmRevizeTNS_form_edit.cmbProvozovatel_Change()"), [this] {
        Zavri_recordset(QStringLiteral("sqlStredisko_vyber"));
        DE1().run(QStringLiteral("sqlStredisko_vyber"), {operator_->BoundText()});
        ++filling_;
        centre_->setRowMember(QString());
        centre_->setRowMember(QStringLiteral("sqlStredisko_vyber"));
        centre_->setText(QString());
        --filling_;
        clearVessel();
    });
}

void frmRevizeTNS_form_edit::cmbStredisko_Change()
{
    if (filling_ > 0 || !centre_->MatchedWithList())
        return;
    logEscaped(QStringLiteral("FrmRevizeTNS_form_edit.cmbStredisko_Change()"), [this] {
        const qint32 centre = centre_->BoundText();
        Zavri_recordset(kVessels);
        DE1().run(kVessels, {centre});
        // The centre is remembered for preset(), so the next new report can start on it.
        Module1().cilove_stredisko = centre;
        clearVessel();
    });
}

void frmRevizeTNS_form_edit::cmbRevize_druh_Change()
{
    // Unmatched text keeps the last matched kind in chosenKind_.
    if (kind_->MatchedWithList())
        chosenKind_ = kind_->boundValue();
}

void frmRevizeTNS_form_edit::chkRevize_1_prostor_Click()
{
    // Ticked brings the parameter panel in front and greys the strip; unticked brings the space
    // grid in front and clears the grey.
    const bool ticked = oneSpace_->isChecked();
    (ticked ? parameters_ : gridPanel_)->raise();
    const QString colour = ticked ? kGrey : QString();
    oneSpacePanel_->setStyleSheet(colour);
    oneSpace_->setStyleSheet(colour);
    oneSpaceLabel_->setStyleSheet(colour);
}

void frmRevizeTNS_form_edit::TabStrip1_Click()
{
    for (QFrame* page : pages_)
        page->hide();
    // Tab items count from 1, so item 1 shows page 0; any other value shows no page.
    const int page = tabs_->SelectedItem() - 1;
    if (page >= 0 && page < pages_.size()) {
        pages_[page]->raise();
        pages_[page]->show();
    }
}

void frmRevizeTNS_form_edit::Command2_Click()
{
    logEscaped(QStringLiteral("FrmRevizeTNS_form_edit.Command2_Click()"), [this] {
        // When no picker is registered, the button does nothing.
        if (faces::VesselPicker* picker = faces::vesselPicker())
            picker->pickVessel(*this);
    });
}

QList<qint32> frmRevizeTNS_form_edit::coveredSpaces() const
{
    // With spaces {4, 7, 9} and the box ticked on space 7 this gives {7}; unticked it gives all
    // three; with no vessel it gives none.
    if (vesselSpaces_.isEmpty())
        return {};
    if (oneSpace_->isChecked())
        return spaceId_ != 0 ? QList<qint32>{spaceId_} : QList<qint32>{};
    return vesselSpaces_;
}

void frmRevizeTNS_form_edit::Command1_Click(int index)
{
    logEscaped(QStringLiteral("FrmRevizeTNS_form_edit.Command1_Click(Index As Integer)"), [&] {
        Module1().nazev_provozovatele = operator_->Text();
        // "Storno" warns when no space is covered but cancels either way.
        if (index == 1) {
            if (coveredSpaces().isEmpty())
                showNoVessel();
            cancel();
            return;
        }
        // A refused or failed save leaves the editor open.
        if (!save(index == 2))
            return;
    });
}

// The message of a refused save; the editor stays open.
bool frmRevizeTNS_form_edit::save(bool forPrint)
{
    // A line or caption still being typed is stored first; when that is refused the user sees the
    // stored rows in the editor before anything else is saved.
    for (data::DataGrid* grid : lists_ + QList<data::DataGrid*>{photos_})
        if (!grid->storeTypedCell())
            return false;
    // The entry carries everything saveRefusal and saveInspection check, including filledFrom_,
    // the report as it was read.
    inspections::InspectionEntry e;
    e.id = reportId_;
    e.addMode = mode_ == Mode::Add;
    e.number = Text1(14)->text();
    e.proposedNumber = proposedNumber_;
    e.date = Text1(15)->text();
    // Inspector text that matches no list row is sent as 0.
    e.inspector = inspector_->MatchedWithList() ? inspector_->BoundText() : 0;
    e.kind = kind_->Text();
    e.invoiced = invoiced_->isChecked();
    e.printed = printed_->isChecked();
    for (QLineEdit* b : checkDates_)
        e.checkDates << b->text();
    e.vessel = vesselId_;
    e.space = spaceId_;
    e.spaces = coveredSpaces();
    e.filledFrom = filledFrom_;
    if (const std::optional<QString> refusal = inspections::saveRefusal(e, inspections::inspectionKinds())) {
        // The icon depends on whether any space is covered: OK-only when none is, exclamation
        // otherwise.
        dialogs::MsgBox(*refusal, e.spaces.isEmpty() ? dialogs::vbOKOnly : dialogs::vbExclamation);
        return false;
    }
    inspections::SaveOutcome outcome;
    // A failure stores nothing: the user is told and may try again or cancel.
    const bool stored = runHandled(
        QStringLiteral("FrmRevizeTNS_form_edit.Command1_Click(Index As Integer)"),
        [&] { outcome = inspections::saveInspection(e); },
        [this](const ErrObject& err) {
            // A deleted vessel is told with its own message only.
            if (err.Number == inspections::kVesselDeleted) {
                dialogs::MsgBox(err.Description, dialogs::vbExclamation);
                return;
            }
            // Any error other than a row conflict is shown as critical, and the boxes stay as the
            // user typed them.
            if (err.Number != data::errors::rowConflict) {
                dialogs::MsgBox(QStringLiteral("Revizní zprávu se nepodařilo uložit: ") + err.Description, dialogs::vbCritical);
                return;
            }
            // On a row conflict the boxes are first filled with the stored report, and filledFrom_
            // is reset, before the conflict message is shown.
            logEscaped(QStringLiteral("FrmRevizeTNS_form_edit.Command1_Click(Index As Integer)"), [this] { showStoredReport(); });
            dialogs::MsgBox(editdialog::failureMessage(editdialog::EditMode::Save, err.Number, err.Description),
                            dialogs::vbExclamation, windowTitle());
        });
    if (!stored)
        return false;
    // The number box shows the number that was stored, which saveInspection returns and which may
    // differ from the one typed.
    Text1(14)->setText(outcome.number);
    if (!outcome.notice.isEmpty())
        dialogs::MsgBox(outcome.notice, dialogs::vbInformation);
    // Printing wins; otherwise a new report ends as SavedAndNext, which makes addReports open
    // another editor, and an edited one ends as Saved.
    finish(forPrint ? Ending::SavedForPrint : mode_ == Mode::Add ? Ending::SavedAndNext : Ending::Saved);
    return true;
}

void frmRevizeTNS_form_edit::cancel()
{
    // Cancelling a new report removes its provisional row.
    if (mode_ == Mode::Add)
        inspections::cancelProvisional(reportId_);
    finish(Ending::Cancelled);
}

void frmRevizeTNS_form_edit::finish(Ending ending)
{
    ending_ = ending;
    finished_ = true;
    // Only Cancelled ends the dialog as rejected.
    done(ending == Ending::Cancelled ? QDialog::Rejected : QDialog::Accepted);
}

void frmRevizeTNS_form_edit::reject()
{
    // Escape and the close box: an unsaved new report goes with its lines and photos.
    if (finished_) {
        // After finish has run, the provisional report is already dealt with, so this only closes.
        QDialog::reject();
        return;
    }
    logEscaped(QStringLiteral("FrmRevizeTNS_form_edit.Form_Unload(Cancel As Integer)"), [this] {
        if (mode_ == Mode::Add)
            inspections::cancelProvisional(reportId_);
    });
    // Escape and the close box end as Closed, which addReports treats like Cancelled.
    ending_ = Ending::Closed;
    finished_ = true;
    QDialog::reject();
}

void frmRevizeTNS_form_edit::closeEvent(QCloseEvent* event)
{
    if (!finished_) {
        // The close is ignored and routed through reject, so a provisional report is removed
        // before the dialog closes.
        event->ignore();
        reject();
        return;
    }
    QDialog::closeEvent(event);
}

bool frmRevizeTNS_form_edit::eventFilter(QObject* watched, QEvent* event)
{
    // Return in the first list moves to tab 2 and in the second list to tab 3; Return in the third
    // list is not caught.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
        if (watched == lists_[0]->view() || watched == lists_[1]->view()) {
            tabs_->setSelectedItem(watched == lists_[0]->view() ? 2 : 3);
            return true;
        }
        // A caption being typed takes its own Enter; the view sees it only outside the box.
        if (watched == photos_->view()) {
            // Return on the photo list opens the photo dialog, as a double-click does.
            grdFotodokumentace_DblClick();
            return true;
        }
    }
    if (watched == image_ && event->type() == QEvent::MouseButtonDblClick) {
        Image1_DblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmRevizeTNS_form_edit::showPhoto()
{
    const auto photos = photos_->recordset();
    QPixmap picture;
    // With no current row, or a row whose file is missing, the image is cleared.
    if (hasCurrentRow(photos)) {
        const QString file = inspections::photoFile(photos->field(QStringLiteral("id")).toInt());
        if (QFile::exists(file))
            picture = QPixmap::fromImage(inspections::photoPicture(file, image_->size()));
    }
    image_->setPixmap(picture);
}

// The photo dialog for the current photo row; on the empty new line there is no row to take a photo.
void frmRevizeTNS_form_edit::grdFotodokumentace_DblClick()
{
    logEscaped(QStringLiteral("FrmRevizeTNS_form_edit.grdFotodokumentace_DblClick()"), [this] {
        const auto photos = photos_->recordset();
        if (!hasCurrentRow(photos))
            return;
        // The dialog works on the current photo row's id; showPhoto then shows whatever that row
        // holds afterwards.
        frmFoto_editace dialog(photos->field(QStringLiteral("id")).toInt(), this);
        dialog.Form_Load();
        dialogs::execModal(&dialog);
        showPhoto();
    });
}

void frmRevizeTNS_form_edit::Image1_DblClick()
{
    logEscaped(QStringLiteral("FrmRevizeTNS_form_edit.Image1_DblClick()"), [this] {
        const auto photos = photos_->recordset();
        if (!hasCurrentRow(photos))
            return;
        // The viewer gets the row's stored file path; a missing file is logged by the viewer's
        // Form_Load.
        frmFotodokumentace viewer(inspections::photoFile(photos->field(QStringLiteral("id")).toInt()), this);
        viewer.Form_Load();
        dialogs::execModal(&viewer);
    });
}

namespace {

// Numbers the lines of a list 1 to n in the order it holds them; the lines already so numbered stay.
void numberInOrder(data::Recordset& list)
{
    // Lines numbered 1, 3, 3 become 1, 2, 3: the first and last keep their numbers and only the
    // middle one is written.
    list.MoveFirst();
    for (int n = 1; !list.Eof(); ++n) {
        if (list.field(QStringLiteral("cislo")).toInt() != n || list.field(QStringLiteral("cislo")).isNull())
            list.setField(QStringLiteral("cislo"), n);
        list.MoveNext();
    }
}

}  // namespace

// Numbers every list 1 to n in the order it holds its lines, in one transaction. A line that another
// workstation changed or deleted meanwhile stops it all: the user is told, as of a typed cell, and
// the lists show the stored lines.
void frmRevizeTNS_form_edit::cmdPrecislovat_Click()
{
    logEscaped(QStringLiteral("FrmRevizeTNS_form_edit.cmdPrecislovat_Click()"), [this] {
        QList<int> renumbered;
        std::optional<data::RefusedWrite> refusal;
        try {
            DE1().inTransaction([&](procedures::Context&) {
                for (int i = 0; i < 3; ++i) {
                    // An empty or closed list is skipped and is not rebound afterwards.
                    const auto list = DE1().recordset(QString::fromLatin1(kLists[i].command));
                    if (!list || !list->isOpen() || list->RecordCount() == 0)
                        continue;
                    // The grid is unbound before its rows are written, and the list index is
                    // recorded so that both exits below rebind it.
                    lists_[i]->setDataMember(QString());
                    renumbered << i;
                    try {
                        numberInOrder(*list);
                    } catch (const RuntimeError& e) {
                        // The refusal is recorded for the current view row and the error is
                        // rethrown so that it leaves inTransaction.
                        refusal = data::refusalAfter(*list, list->currentViewRow(), e);
                        throw;
                    }
                }
            });
        } catch (const RuntimeError&) {
            // Every list that was touched is read again, so the grids show the stored numbers.
            for (int i : renumbered)
                rerunList(i);
            // An error that is not a recognised refusal, or a refusal of kind Failed, goes on to
            // logEscaped; a refusal is told to the user.
            if (!refusal || refusal->kind == data::RefusedWrite::Kind::Failed)
                throw;
            dialogs::MsgBox(data::refusalMessage(*refusal), dialogs::vbExclamation, windowTitle());
            return;
        }
        for (int i : renumbered)
            rerunList(i);
    });
}

// Lines enter a list only through its pick-list, which opens at the first key typed into the new
// line and goes on with what was typed as its own text.
void frmRevizeTNS_form_edit::list_OnAddNew(int list, const QString& typed)
{
    runHandled(QStringLiteral("FrmRevizeTNS_form_edit.%1_OnAddNew()").arg(QString::fromLatin1(kLists[list].grid)), [&] {
        // The pick-list for this list and report, owned here and destroyed when the handler ends.
        const std::unique_ptr<PickListWindow> pickList = inspections::pickListFor(list, reportId_, this);
        pickList->Form_Load();
        // The typed character goes on as the pick-list's own text, so the first key is not lost.
        pickList->continueOwnText(typed);
        pickList->takeKeyboard();
        dialogs::execModal(pickList.get());
        // The list is read again, so lines added through the pick-list appear.
        rerunList(list);
    });
}

namespace inspections {

namespace {

// Prints a saved report and marks it printed once its preview was shown.
void printSaved(qint32 id)
{
    // The printed flag is set only when the print preview reports that it was shown.
    if (reports::Tisk_revizni_zpravy(id))
        DE1().run(QStringLiteral("spRevize_vytistena_update"), {id, true});
}

}  // namespace

void addReports()
{
    frmRevizeTNS_form_edit::Preset preset;
    bool presetWanted = false;
    // Each pass opens a fresh editor. Only SavedAndNext loops, carrying the kind, operator and
    // centre into the next report; any other ending returns after any printing.
    for (;;) {
        // The edit flag is cleared for every new report.
        Module1().oprava_revize = false;
        frmRevizeTNS_form_edit editor(frmRevizeTNS_form_edit::Mode::Add);
        editor.Form_Load();
        if (presetWanted)
            editor.applyPreset(preset);
        dialogs::execModal(&editor);
        const auto ending = editor.ending();
        if (ending == frmRevizeTNS_form_edit::Ending::SavedForPrint)
            logEscaped(QStringLiteral("Module1.Tisk_revizni_zpravy(ByVal ID_revize As Integer)"),
                       [&] { printSaved(editor.reportId()); });
        if (ending != frmRevizeTNS_form_edit::Ending::SavedAndNext)
            return;
        preset = editor.preset();
        presetWanted = true;
    }
}

void editReport()
{
    // The edit flag is set only while the editor is open and cleared once it closes.
    Module1().oprava_revize = true;
    frmRevizeTNS_form_edit editor(frmRevizeTNS_form_edit::Mode::Edit);
    editor.Form_Load();
    dialogs::execModal(&editor);
    Module1().oprava_revize = false;
    if (editor.ending() == frmRevizeTNS_form_edit::Ending::SavedForPrint)
        logEscaped(QStringLiteral("Module1.Tisk_revizni_zpravy(ByVal ID_revize As Integer)"),
                   [&] { printSaved(editor.reportId()); });
}

}  // namespace inspections

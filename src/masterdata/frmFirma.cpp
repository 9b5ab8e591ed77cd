/*
 * The company window, held as a single instance through a QPointer. Form_Load, run once by open,
 * sizes and labels the window, makes sure the company row exists, and runs and binds the five grid
 * queries. The boxes are filled from the shared Firma recordset by refill, which runs when this
 * MDI child becomes active after another child. originals_ keeps the texts shown at that moment.
 * Command2_Click checks and normalises the number-series boxes, then writes only the changed
 * boxes. If the stored value moved away from its original, it cancels the edit, refills the boxes
 * and warns.
 */
#include "frmFirma.h"

#include "core/EditDialog.h"
#include "core/StaffDates.h"
#include "core/ErrObject.h"
#include "core/ErrorLog.h"
#include "core/Module1.h"
#include "core/catalogue/Catalogue.h"
#include "core/mainwindow/StringTable.h"
#include "core/mainwindow/frmMain.h"
#include "database/procedures/NumberSeries.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/RuntimeError.h"
#include "platform/Twips.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"
#include "platform/data/RecordsetRows.h"
#include "platform/widgets/TabStrip.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Command names run through DE1. The Firma recordset is shared, so a save works on whatever row
// that recordset holds at the time.
const QString kFirma = QStringLiteral("Firma");
const QString kRevizaci = QStringLiteral("sqlRevizaci_SQL");
const QString kCenikVzor = QStringLiteral("sqlCenik_vzor");
const QString kZavady = QStringLiteral("sqlZavady_nastaveni");
const QString kDoporuceni = QStringLiteral("sqlDoporuceni_zdroj");
const QString kVyjadreni = QStringLiteral("sqlVyjadreni");

const QString kCounterTooLongRefusal =
    QStringLiteral("Následující číslo smí mít nejvýše %1 číslic.").arg(procedures::kMaxCounterDigits);
const QString kConflict = QStringLiteral("Údaje firmy mezitím změnil jiný uživatel. Zobrazuji uložené hodnoty.");

// Box i edits column kColumns[i]; the labels of boxes 0 to 10 are strings 4000 + i.
const char* const kColumns[frmFirma::kBoxes] = {
    "nazev",        "adresa",          "mesto",           "psc",           "ico",          "dic",
    "telefon",      "fax",             "email",           "banka",         "odp_zastupce", "cr_firma_pre",
    "cr_firma_post", "c_vyskoleni_post", "c_vyskoleni_pre", "c_zjist_prot_pre1", "c_zjist_prot_post1"};
// Characters each box takes while typing (the series boxes are cut when saved).
const int kTyped[frmFirma::kBoxes] = {50, 30, 30, 5, 10, 15, 30, 20, 30, 30, 30, 30, 30, 30, 30, 30, 30};
// Boxes 0 to 10 are the labelled company fields in the top grid. Boxes 11 to 16 are the series
// boxes on the fourth tab.
constexpr int kCompanyBoxes = 11;
// Paired by frame, as makeSeriesFrame receives them: 11/12 revision, 14/13 training record, 15/16
// survey protocol.
const int kPrefixBoxes[] = {11, 14, 15};
const int kNumberBoxes[] = {12, 13, 16};
// Prefixes are cut to 10 characters on save, although typing allows 30.
constexpr int kPrefixLength = 10;

QPointer<frmFirma>& current()
{
    // A function-local QPointer that becomes null when the window is deleted, so open builds a new
    // window after a close.
    static QPointer<frmFirma> window;
    return window;
}

// A refused save leaves nothing pending in the shared recordset.
void cancelPendingWrite()
{
    logEscaped(QStringLiteral("frmFirma.Command2_Click()"), [] {
        const std::shared_ptr<data::Recordset> rs = DE1().recordset(kFirma);
        // CancelUpdate runs only while an edit is pending; a missing or closed recordset is
        // skipped.
        if (rs && rs->isOpen() && rs->editMode() != data::Recordset::EditNone)
            rs->CancelUpdate();
    });
}

// The command's recordset is closed before the command runs again, then the grid is bound to the
// command by name.
void runAndBind(data::DataGrid* grid, const QString& command)
{
    Zavri_recordset(command);
    DE1().run(command);
    grid->setDataMember(command);
}

}  // namespace

frmFirma* frmFirma::instance()
{
    return current();
}

frmFirma* frmFirma::open(frmMain& main)
{
    // The first call creates and loads the window; later calls reuse it until it is closed.
    if (!current()) {
        current() = new frmFirma(&main);
        current()->Form_Load();
    }
    main.showChild(current(), true);
    return current();
}

QString frmFirma::columnOfBox(int index)
{
    // An out-of-range index, such as -1 or 17, gives an empty string.
    return index >= 0 && index < kBoxes ? QString::fromLatin1(kColumns[index]) : QString();
}

frmFirma::frmFirma(frmMain* main, QWidget* parent) : QWidget(parent), main_(main)
{
    setObjectName(QStringLiteral("frmFirma"));
    // Closing deletes the window, which nulls current().
    setAttribute(Qt::WA_DeleteOnClose);
    for (int i = 0; i < kBoxes; ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txtFirma_%1").arg(i));
        // For example, box 3 (psc) accepts 5 characters and box 0 (nazev) accepts 50.
        box->setMaxLength(kTyped[i]);
        boxes_.append(box);
    }
    auto* layout = new QVBoxLayout(this);
    auto* company = new QGridLayout;
    for (int i = 0; i < kCompanyBoxes; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblFirma_%1").arg(i));
        labels_.append(label);
        // Two columns: name, address, town, postcode, IČO, DIČ on the left, the rest on the right.
        const int row = i < 6 ? i : i - 6;
        const int col = i < 6 ? 0 : 2;
        company->addWidget(label, row, col, Qt::AlignRight);
        company->addWidget(boxes_[i], row, col + 1);
    }
    company->setColumnStretch(1, 1);
    company->setColumnStretch(3, 1);
    layout->addLayout(company);

    tabs_ = new data::TabStrip(this);
    tabs_->setObjectName(QStringLiteral("tabFirma"));
    tabs_->setCaptions({QStringLiteral("Revizní technici"), QStringLiteral("Základní ceník"),
                        QStringLiteral("Nejčastější texty"), QStringLiteral("Číselné řady")});
    layout->addWidget(tabs_);
    auto* pageArea = new QWidget(this);
    auto* stack = new QGridLayout(pageArea);
    stack->setContentsMargins(0, 0, 0, 0);
    // All four pages sit in the same grid cell; tabFirma_Click shows only the selected page.
    for (int i = 0; i < 4; ++i) {
        auto* page = new QFrame(pageArea);
        page->setObjectName(QStringLiteral("frmRevizaci_%1").arg(i));
        page->setFrameShape(QFrame::StyledPanel);
        stack->addWidget(page, 0, 0);
        pages_.append(page);
    }
    layout->addWidget(pageArea, 1);

    grdRevizaci_ = makeGrid(pages_[0], QStringLiteral("grdRevizaci"));
    (new QVBoxLayout(pages_[0]))->addWidget(grdRevizaci_);

    auto* cenikLayout = new QVBoxLayout(pages_[1]);
    auto* cenikHeading = new QLabel(QStringLiteral("Vzorový ceník revizních úkonů"), pages_[1]);
    cenikHeading->setAlignment(Qt::AlignCenter);
    cenikLayout->addWidget(cenikHeading);
    grdCenik_ = makeGrid(pages_[1], QStringLiteral("grdCenik"));
    cenikLayout->addWidget(grdCenik_);

    makeTextPage(pages_[2]);

    auto* series = new QGridLayout(pages_[3]);
    series->addWidget(makeSeriesFrame(pages_[3], QStringLiteral(" Revize "), 11, 12), 0, 0);
    series->addWidget(makeSeriesFrame(pages_[3], QStringLiteral(" Obsluha - zápis o vyškolení "), 14, 13), 0, 1);
    series->addWidget(makeSeriesFrame(pages_[3], QStringLiteral(" Zjišťovací protokol "), 15, 16), 0, 2);
    series->setRowStretch(1, 1);
    // Frame by frame, each prefix before its number (the boxes were made in column order).
    QWidget::setTabOrder(boxes_[12], boxes_[14]);
    QWidget::setTabOrder(boxes_[14], boxes_[13]);
    QWidget::setTabOrder(boxes_[13], boxes_[15]);

    command2_ = new QPushButton(QStringLiteral("Uložit změny"), this);
    command2_->setObjectName(QStringLiteral("Command2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(command2_);
    layout->addLayout(buttons);

    // The id columns have width 0, like the hidden key on the text page.
    grdRevizaci_->setColumns({{QStringLiteral("id"), QStringLiteral("id"), 0},
                              {QStringLiteral("Příjmení"), QStringLiteral("prijmeni"), 1500},
                              {QStringLiteral("Jméno"), QStringLiteral("jmeno"), 1200},
                              {QStringLiteral("Titul"), QStringLiteral("titul"), 800},
                              {QStringLiteral("Rodné číslo"), QStringLiteral("rc"), 1200},
                              {QStringLiteral("Kotle rev."), QStringLiteral("cis_opr_kotle"), 1200},
                              {QStringLiteral("Kotle zk."), QStringLiteral("cis_opr_kotle_zkousky"), 1200},
                              {QStringLiteral("Č.oprávnění TNS-revize"), QStringLiteral("cis_opr_tns"), 1900},
                              {QStringLiteral("Č.oprávnění TNS-zkoušky"), QStringLiteral("cis_opr_tns_zkousky"), 2100},
                              {QStringLiteral("Č.opr. plyn"), QStringLiteral("cis_opr_plyn"), 1200}});
    grdCenik_->setColumns({{QStringLiteral("id"), QStringLiteral("id"), 0},
                           {QStringLiteral("Kód"), QStringLiteral("kod"), 1140},
                           {QStringLiteral("Úkon"), QStringLiteral("ukon"), 4245},
                           {QStringLiteral("Objem min. [L]"), QStringLiteral("objem_min"), 1170},
                           {QStringLiteral("Objem max. [L]"), QStringLiteral("objem_max"), 1170},
                           {QStringLiteral("Cena [Kč]"), QStringLiteral("cena"), 1200},
                           {QStringLiteral("Kč/%"), QStringLiteral("koruny"), 700, {}, QStringLiteral("Kč"),
                            QStringLiteral("%")},
                           {QStringLiteral("id_provozovatel"), QStringLiteral("id_provozovatel"), 0},
                           {QStringLiteral("%"), QStringLiteral("cena_procenta"), 570}});

    for (data::DataGrid* grid : {grdRevizaci_, grdCenik_}) {
        connect(grid, &data::DataGrid::MouseUp, this,
                [this, grid](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                    // The grid reports local coordinates; they are mapped to global ones to place
                    // the popup.
                    grid_MouseUp(grid, button, grid->mapToGlobal(QPoint(x, y)));
                });
        connect(grid, &data::DataGrid::HeadClick, this, [this, grid](int col) { grid_HeadClick(grid, col); });
    }
    connect(tabs_, &data::TabStrip::Click, this, [this] { tabFirma_Click(); });
    connect(command2_, &QPushButton::clicked, this, [this] { Command2_Click(); });
    // Without a main window, activation is never tracked and refill never runs, so the boxes stay
    // empty.
    if (main_)
        connect(main_->mdiArea(), &QMdiArea::subWindowActivated, this,
                [this](QMdiSubWindow* sub) { onSubWindowActivated(sub); });
}

frmFirma::~frmFirma() = default;

data::DataGrid* frmFirma::makeGrid(QWidget* parent, const QString& name)
{
    auto* grid = new data::DataGrid(parent);
    grid->setObjectName(name);
    grid->setSource(&DE1());
    return grid;
}

QFrame* frmFirma::makeSeriesFrame(QWidget* parent, const QString& caption, int prefixBox, int numberBox)
{
    auto* frame = new QFrame(parent);
    auto* box = new QGroupBox(caption, frame);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("Předčíslí:"), box), 0, 0, Qt::AlignRight);
    grid->addWidget(boxes_[prefixBox], 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Následující číslo:"), box), 1, 0, Qt::AlignRight);
    grid->addWidget(boxes_[numberBox], 1, 1);
    (new QVBoxLayout(frame))->addWidget(box);
    return frame;
}

// Three headed grids edited in place; a typed last line adds a row, Delete removes one. The grids
// tell a refused write themselves.
void frmFirma::makeTextPage(QFrame* page)
{
    auto* layout = new QVBoxLayout(page);
    const auto headed = [&](const QString& heading, const QString& name) {
        layout->addWidget(new QLabel(heading, page));
        data::DataGrid* grid = makeGrid(page, name);
        layout->addWidget(grid, 1);
        grid->setAllowUpdate(true);
        grid->setAllowAddNew(true);
        grid->setAllowDelete(true);
        return grid;
    };
    grdZavady_ = headed(QStringLiteral("Zjištěný stav"), QStringLiteral("grdZavady"));
    grdDoporuceni_ = headed(QStringLiteral("Ostatní"), QStringLiteral("grdDoporuceni"));
    grdVyjadreni_ = headed(QStringLiteral("Vyjádření o dalším provozu TNS"), QStringLiteral("grdVyjadreni"));
    // The findings command reads no tick: the table's default clears it.
    for (data::DataGrid* grid : {grdDoporuceni_, grdVyjadreni_})
        grid->setNewRowValues({{QStringLiteral("pridat"), 0}});
    // The group column refuses non-integer input with this message.
    data::GridColumn group{QStringLiteral("id_skupiny"), QStringLiteral("id_skupiny"), 1000};
    group.wholeNumberRefusal = QStringLiteral("Skupina musí být celé číslo.");
    data::GridColumn key{QStringLiteral("id"), QStringLiteral("id"), 700};
    key.readOnly = true;
    // The findings grid gets a zero-width copy of the key; the other two lists show the id as
    // read-only.
    data::GridColumn hiddenKey = key;
    hiddenKey.width = 0;
    const data::GridColumn text{QStringLiteral("text"), QStringLiteral("text"), 9000};
    grdZavady_->setColumns({hiddenKey, group, text});
    grdDoporuceni_->setColumns({key, text});
    grdVyjadreni_->setColumns({key, text});
}

void frmFirma::Form_Load()
{
    runHandled(QStringLiteral("frmFirma.Form_Load()"), [this] {
        setWindowTitle(StringTable::text(4011));
        // The window is 1000 twips narrower and 3000 twips shorter than the primary screen. With
        // no screen, the size is left unchanged.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            resize(screen->size().width() - twips::toPixels(1000), screen->size().height() - twips::toPixels(3000));
        // This runs before the data is loaded, so only the selected tab's page is visible from the
        // start.
        tabFirma_Click();
        // Labels 0 to 10 take strings 4000 to 4010; the title takes string 4011.
        for (int i = 0; i < labels_.size(); ++i)
            labels_[i]->setText(StringTable::text(4000 + i));
        // The one company row, key 1, created when missing; a present row is left alone.
        procedures::Context company(DE1().connection());
        procedures::ensureCompanyRow(company);
        runAndBind(grdRevizaci_, kRevizaci);
        // The move to the first row happens only when the recordset is open and has rows.
        if (data::isOpenWithRows(grdRevizaci_->recordset()))
            grdRevizaci_->recordset()->MoveFirst();
        runAndBind(grdCenik_, kCenikVzor);
        runAndBind(grdZavady_, kZavady);
        runAndBind(grdDoporuceni_, kDoporuceni);
        runAndBind(grdVyjadreni_, kVyjadreni);
    });
}

// Another child window was active before: the boxes show the stored record again. The
// return from one of this window's own message boxes activates no other child.
void frmFirma::onSubWindowActivated(QMdiSubWindow* sub)
{
    if (!sub)
        return;
    // A refill happens only on a switch from another child. A second activation of the same child
    // keeps the typed edits, while going from another child back here replaces them.
    if (sub->widget() == this && lastActiveChild_ != sub)
        Form_Activate();
    lastActiveChild_ = sub;
}

void frmFirma::Form_Activate()
{
    runHandled(QStringLiteral("frmFirma.Form_Activate()"), [this] { refill(); });
}

void frmFirma::refill()
{
    // The recordset is closed and run again, so the boxes show what is stored now.
    Zavri_recordset(kFirma);
    const std::shared_ptr<data::Recordset> rs = DE1().run(kFirma);
    // With no row, every box and every original becomes an empty string.
    const bool row = rs && rs->isOpen() && !rs->Eof();
    originals_.clear();
    for (int i = 0; i < kBoxes; ++i) {
        boxes_[i]->setText(row ? staffdates::boxText(rs->field(columnOfBox(i))) : QString());
        originals_.append(boxes_[i]->text());
    }
}

void frmFirma::Command2_Click()
{
    // The number boxes are checked first. A value that is too long stops the save before any box
    // is changed and puts the focus on that box.
    for (int i : kNumberBoxes) {
        if (!procedures::counterValue(boxes_[i]->text())) {
            dialogs::MsgBox(kCounterTooLongRefusal, dialogs::vbExclamation, windowTitle());
            boxes_[i]->setFocus();
            return;
        }
    }
    for (int i : kPrefixBoxes)
        boxes_[i]->setText(boxes_[i]->text().left(kPrefixLength));
    for (int i : kNumberBoxes)
        boxes_[i]->setText(procedures::counterText(boxes_[i]->text()));
    bool conflict = false;
    runHandled(
        QStringLiteral("frmFirma.Command2_Click()"),
        [&] {
            const std::shared_ptr<data::Recordset> rs = DE1().recordset(kFirma);
            // The thrown error goes to the failure handler below, which cancels any pending edit
            // and shows the save failure message.
            if (!rs || !rs->isOpen() || rs->Eof() || rs->Bof())
                throw RuntimeError(data::errors::noCurrentRow, QStringLiteral("Údaje firmy nejsou načteny."),
                                   QStringLiteral("frmFirma"));
            // written starts as a copy of the originals, so unchanged boxes keep their entries.
            QStringList written = originals_;
            for (int i = 0; i < kBoxes; ++i) {
                const QString text = editdialog::nonNull(boxes_[i]->text());
                // Unchanged boxes are skipped. Only edited columns are written, and another user's
                // change to a column left untouched here is not a conflict.
                if (text == originals_.value(i))
                    continue;
                // The shared recordset may have been read again since the refill.
                if (staffdates::boxText(rs->field(columnOfBox(i))) != originals_.value(i)) {
                    conflict = true;
                    break;
                }
                rs->setField(columnOfBox(i), text);
                written[i] = text;
            }
            // Update runs only when the recordset reports a pending edit.
            if (!conflict && rs->editMode() != data::Recordset::EditNone)
                rs->Update();
            // After a save, the next save compares against the saved texts.
            if (!conflict)
                originals_ = written;
        },
        [&](const ErrObject& error) {
            // A rowConflict error takes the conflict path below. Any other error cancels the
            // pending edit and shows the save failure message.
            conflict = error.Number == data::errors::rowConflict;
            if (conflict)
                return;
            cancelPendingWrite();
            dialogs::MsgBox(editdialog::failureMessage(editdialog::EditMode::Save, error.Number, error.Description),
                            dialogs::vbExclamation, windowTitle());
        });
    if (!conflict)
        return;
    // On a conflict, the pending edit is dropped and the boxes are refilled from the store,
    // replacing the typed text, before the warning is shown.
    cancelPendingWrite();
    logEscaped(QStringLiteral("frmFirma.Command2_Click()"), [this] { refill(); });
    dialogs::MsgBox(kConflict, dialogs::vbExclamation, windowTitle());
}

void frmFirma::tabFirma_Click()
{
    for (QFrame* page : pages_)
        page->hide();
    // SelectedItem counts from 1, so tabs 1 to 4 map to pages 0 to 3. Any other value leaves every
    // page hidden.
    const int index = tabs_->SelectedItem() - 1;
    if (index < 0 || index >= pages_.size())
        return;
    pages_[index]->show();
    pages_[index]->raise();
}

void frmFirma::grid_MouseUp(data::DataGrid* grid, Qt::MouseButton button, const QPoint& globalPos)
{
    if (button != Qt::RightButton || !main_)
        return;
    // Only a right click acts. The price grid sets editace_vzoroveho_ceniku first, so the commands
    // it opens work on the template list. The second argument is true only when the grid has rows.
    if (grid == grdCenik_) {
        Module1().editace_vzoroveho_ceniku = true;
        main_->showPopup(QStringLiteral("mnuCenik_editace"), data::isOpenWithRows(grid->recordset()), globalPos);
    } else if (grid == grdRevizaci_) {
        main_->showPopup(QStringLiteral("mnuRevizaci_editace"), data::isOpenWithRows(grid->recordset()), globalPos);
    }
}

void frmFirma::grid_HeadClick(data::DataGrid* grid, int col)
{
    logEscaped(QStringLiteral("frmFirma.%1_HeadClick(ByVal ColIndex As Integer)").arg(grid->objectName()), [&] {
        const auto rs = grid->recordset();
        const QString field = grid->column(col).field;
        // Every click sorts ascending by the column's field; a column with no field is ignored.
        if (rs && rs->isOpen() && !field.isEmpty())
            rs->setSort(field + QStringLiteral(" ASC"));
    });
}

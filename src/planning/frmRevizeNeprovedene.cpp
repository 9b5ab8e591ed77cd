/*
 * Shows the due and overdue inspections up to the date in the date box, for the operator and
 * centre chosen in the combos. "&Zpracovat" checks the date and has rebuildDueList recompute the
 * work table for those choices. It then closes the grid's RevizeNeprovedene recordset and binds it
 * again so the new rows show, and only then enables "&Tisk". Choosing an operator re-runs the
 * centre recordset with its id, so the centre combo offers only that operator's centres. One
 * window exists at a time, kept in a QPointer that clears when the closed window is deleted, and
 * each handler runs inside logEscaped.
 */
#include "frmRevizeNeprovedene.h"

#include "DueListRebuild.h"
#include "DueListReport.h"
#include "core/ErrorLog.h"
#include "core/catalogue/Catalogue.h"
#include "core/forms/frmPlocha.h"
#include "core/mainwindow/frmMain.h"
#include "platform/Clock.h"
#include "platform/CzechFormat.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/RuntimeError.h"
#include "platform/Twips.h"
#include "platform/widgets/DataCombo.h"
#include "platform/widgets/DataGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

namespace {

const QString kDueList = QStringLiteral("RevizeNeprovedene");
const QString kCentres = QStringLiteral("sqlStredisko_vyber");
constexpr int kClientWidth = 10410;
constexpr int kClientHeight = 5685;

// A function-local static, so open() and instance() share one pointer; QPointer reads null once
// the window, deleted on close, is gone.
QPointer<frmRevizeNeprovedene>& current()
{
    static QPointer<frmRevizeNeprovedene> window;
    return window;
}

// The given horizontal alignment is always combined with vertical centring; rect is already in
// pixels here.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& rect, Qt::Alignment align)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(rect);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

// A DropdownCombo over DE1 that lists nazev and is bound to id; rowMember names the recordset that
// fills it.
data::DataCombo* combo(QWidget* parent, const char* name, const QString& rowMember, const QRect& rect)
{
    auto* c = new data::DataCombo(parent);
    c->setObjectName(QLatin1String(name));
    c->setGeometry(rect);
    c->setComboStyle(data::DataCombo::DropdownCombo);
    c->setSource(&DE1());
    c->setListField(QStringLiteral("nazev"));
    c->setBoundColumn(QStringLiteral("id"));
    c->setRowMember(rowMember);
    return c;
}

// The date box's text as a date: day, month and year, as the program reads dates, with
// blanks after the points ("15. 12. 2004"); a time of day after the date is dropped.
std::optional<QDate> dateOf(const QString& text)
{
    // Strips a time at the end after blanks, with or without seconds: "15. 12. 2004 13:45" becomes
    // "15. 12. 2004" before parsing; a copy is edited because text is const.
    static const QRegularExpression timeOfDay(QStringLiteral("\\s+\\d{1,2}:\\d{2}(:\\d{2})?\\s*$"));
    return czech::parseDate(QString(text).remove(timeOfDay));
}

}  // namespace

frmRevizeNeprovedene* frmRevizeNeprovedene::instance()
{
    return current();
}

frmRevizeNeprovedene* frmRevizeNeprovedene::open(frmMain& main)
{
    // Only a new window is loaded and its grid focused; an open one keeps its entries and focus.
    if (!current()) {
        current() = new frmRevizeNeprovedene();
        current()->Form_Load();
        main.showChild(current(), true);
        current()->grdSeznam()->setFocus();
    } else {
        main.showChild(current(), true);
    }
    return current();
}

frmRevizeNeprovedene::frmRevizeNeprovedene(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmRevizeNeprovedene"));
    setWindowTitle(QStringLiteral("Přehled neprovedených revizí"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The design size in twips is the smallest size the window may shrink to.
    setMinimumSize(twips::toPixels(kClientWidth), twips::toPixels(kClientHeight));

    grdSeznam_ = new data::DataGrid(this);
    grdSeznam_->setObjectName(QStringLiteral("grdSeznam"));
    grdSeznam_->setGeometry(twips::rect(120, 1680, 10215, 3855));
    grdSeznam_->setSource(&DE1());
    grdSeznam_->setCaption(QStringLiteral("Údaje seřadíte klepnutím myší na záhlaví sloupce."));
    // Each column gives a heading, the recordset field it shows and a design width.
    grdSeznam_->setColumns({{QStringLiteral("Měsíc"), QStringLiteral("Mesic"), 615},
                            {QStringLiteral("Ev.č."), QStringLiteral("tns_evidencni_cislo"), 705},
                            {QStringLiteral("Název"), QStringLiteral("nazev_tns"), 1815},
                            {QStringLiteral("Výrobní č."), QStringLiteral("tns_vyr_cislo"), 1740},
                            {QStringLiteral("Provozovatel"), QStringLiteral("provozovatel_nazev"), 1740},
                            {QStringLiteral("Středisko"), QStringLiteral("strediska_nazev"), 1740},
                            {QStringLiteral("Druh revize"), QStringLiteral("druh"), 1515}});
    txtDatum_ = new QLineEdit(this);
    txtDatum_->setObjectName(QStringLiteral("txtDatum"));
    txtDatum_->setGeometry(twips::rect(1320, 240, 1215, 315));
    cmbProvozovatel_ = combo(this, "cmbProvozovatel", QStringLiteral("sqlProvozovatele"), twips::rect(1320, 600, 3375, 315));
    cmbStredisko_ = combo(this, "cmbStredisko", kCentres, twips::rect(1320, 975, 3375, 315));
    label(this, "lblRevize_5", QStringLiteral("Středisko:"), twips::rect(0, 1040, 1245, 225), Qt::AlignRight);
    label(this, "lblRevize_4", QStringLiteral("Provozovatel:"), twips::rect(0, 670, 1245, 225), Qt::AlignRight);
    label(this, "Label1", QStringLiteral("K datu:"), twips::rect(720, 320, 510, 195), Qt::AlignLeft);
    Command1_ = new QPushButton(QStringLiteral("&Zpracovat"), this);
    Command1_->setObjectName(QStringLiteral("Command1"));
    Command1_->setGeometry(twips::rect(7200, 840, 1335, 495));
    Command1_->setAutoDefault(true);   // Enter on the focused button presses it
    cmdTisk_ = new QPushButton(QStringLiteral("&Tisk"), this);
    cmdTisk_->setObjectName(QStringLiteral("cmdTisk"));
    cmdTisk_->setGeometry(twips::rect(8760, 840, 1335, 495));
    // Printing stays off until a computation has filled the list in this window.
    cmdTisk_->setEnabled(false);

    setTabOrder(grdSeznam_, txtDatum_);
    setTabOrder(txtDatum_, cmbProvozovatel_);
    setTabOrder(cmbProvozovatel_, cmbStredisko_);
    setTabOrder(cmbStredisko_, Command1_);
    setTabOrder(Command1_, cmdTisk_);
    // Enter in the date box and in the two combos moves focus on; see eventFilter.
    for (QWidget* w : {static_cast<QWidget*>(txtDatum_), static_cast<QWidget*>(cmbProvozovatel_),
                       static_cast<QWidget*>(cmbStredisko_)})
        w->installEventFilter(this);

    // The window traps no error; a failure is logged instead of reaching the event loop.
    connect(cmbProvozovatel_, &data::DataCombo::Change, this, [this] {
        logEscaped(QStringLiteral("frmRevizeNeprovedene.cmbProvozovatel_Change()"), [this] { cmbProvozovatel_Change(); });
    });
    connect(grdSeznam_, &data::DataGrid::HeadClick, this, [this](int colIndex) {
        logEscaped(QStringLiteral("frmRevizeNeprovedene.grdSeznam_HeadClick(ColIndex As Integer)"),
                   [this, colIndex] { grdSeznam_HeadClick(colIndex); });
    });
    connect(Command1_, &QPushButton::clicked, this, [this] {
        logEscaped(QStringLiteral("frmRevizeNeprovedene.Command1_Click()"), [this] { Command1_Click(); });
    });
    connect(cmdTisk_, &QPushButton::clicked, this, [this] {
        logEscaped(QStringLiteral("frmRevizeNeprovedene.cmdTisk_Click()"), [this] { cmdTisk_Click(); });
    });
}

frmRevizeNeprovedene::~frmRevizeNeprovedene() = default;

void frmRevizeNeprovedene::Form_Load()
{
    // The grid starts unbound, and so empty; the date box starts at today.
    txtDatum_->setText(czech::formatDate(appclock::today()));
    grdSeznam_->setDataMember(QString());
}

bool frmRevizeNeprovedene::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Focus moves on, but returning false lets the watched box still receive the key.
            focusNextChild();
            return false;
        }
    }
    // Leaving the date box checks it; a click on "&Zpracovat" checks it itself.
    if (watched == txtDatum_ && event->type() == QEvent::FocusOut && QApplication::focusWidget() != Command1_)
        txtDatum_Validate();
    return QWidget::eventFilter(watched, event);
}

// On success the box is rewritten with the parsed date in the program's format, so a time of day
// dropped by dateOf no longer shows; on focus loss the result is ignored and focus moves on
// regardless.
bool frmRevizeNeprovedene::txtDatum_Validate()
{
    const std::optional<QDate> date = dateOf(txtDatum_->text());
    if (!date) {
        dialogs::MsgBox(QStringLiteral("Datum zadávejte ve tvaru dd.mm.rrrr"), dialogs::vbExclamation,
                        QStringLiteral("Chybné zadání"));
        return false;
    }
    txtDatum_->setText(czech::formatDate(*date));
    return true;
}

void frmRevizeNeprovedene::cmbProvozovatel_Change()
{
    // Typed text that matches no operator changes nothing, and no message is shown.
    if (!cmbProvozovatel_->MatchedWithList())
        return;
    Zavri_recordset(kCentres);
    DE1().run(kCentres, {cmbProvozovatel_->BoundText()});
    // Clearing the row member before setting it again makes the combo take the re-run rows; the
    // text is cleared so no centre of the former operator stays shown.
    cmbStredisko_->setRowMember(QString());
    cmbStredisko_->setRowMember(kCentres);
    cmbStredisko_->setText(QString());
}

void frmRevizeNeprovedene::grdSeznam_HeadClick(int colIndex)
{
    // Sorting is shared with the desktop's due list, which shows the same recordset.
    frmPlocha::sortDueList(*grdSeznam_, colIndex);
}

void frmRevizeNeprovedene::Command1_Click()
{
    if (!txtDatum_Validate())
        return;
    planning::RebuildRequest request;
    request.provozovatel = cmbProvozovatel_->BoundText();
    request.stredisko = cmbStredisko_->BoundText();
    // Dereferenced unchecked: the validation has just parsed and rewritten this very text.
    request.horizon = *dateOf(txtDatum_->text());
    request.leapDay = planning::LeapDayRule::TwentyEighthUnlessLeapYear;
    // A failed rebuild leaves the table, so the list stays bound as it was.
    planning::rebuildDueList(DE1().connection(), request);
    // The recordset is closed and the grid's data member cleared and set again, so the grid reads
    // the rebuilt rows rather than the ones bound before.
    Zavri_recordset(kDueList);
    grdSeznam_->setDataMember(QString());
    grdSeznam_->setDataMember(kDueList);
    grdSeznam_->Refresh();
    grdSeznam_->ReBind();
    // From here on printing stays possible until the window closes.
    cmdTisk_->setEnabled(true);
}

void frmRevizeNeprovedene::cmdTisk_Click()
{
    planning::printDueList();
}

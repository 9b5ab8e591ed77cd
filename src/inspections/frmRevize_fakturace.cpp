/*
 * Prices the inspection reports picked in the report list and stores them as one findings
 * protocol. openOn restricts the selection recordsets to the chosen ids; Form_Load proposes the
 * next protocol number, and priceSelection builds one Entry per report that every later view
 * reads. Row changes show the vessel, its spaces and the current entry, and an edited volume
 * reprices that one report. The print button checks the header and the selection, builds a draft,
 * stores it and closes the dialog. openPricing and priceSelectedReports then show the stored
 * protocol and refresh the list window if it is still loaded.
 */
#include "frmRevize_fakturace.h"

#include "FindingsProtocol.h"
#include "ReportCommands.h"
#include "ReportList.h"
#include "frmRevizeTNS_form_new.h"
#include "core/ErrObject.h"
#include "core/ErrorLog.h"
#include "core/catalogue/Catalogue.h"
#include "database/procedures/InvoicingProcedures.h"
#include "database/procedures/NumberSeries.h"
#include "platform/CzechFormat.h"
#include "platform/DateBox.h"
#include "platform/MessageText.h"
#include "platform/widgets/DialogHooks.h"
#include "platform/RuntimeError.h"
#include "platform/Twips.h"
#include "platform/widgets/WaitCursor.h"
#include "platform/widgets/DataGrid.h"
#include "platform/data/Recordset.h"
#include "platform/data/RecordsetRows.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <algorithm>

namespace {

using inspections::pricing::Quote;

// Names of the recordsets, the message texts and the captions used below; kSelection is the
// per-report recordset that the report grid shows.
const QString kSelection = QStringLiteral("Revize_hromadna");
const QString kSelectionTotal = QStringLiteral("Revize_hromadna_cena");
const QString kSpaces = QStringLiteral("sqlRevize_prostory_podle_revize_fakturac");
const QString kFirma = QStringLiteral("Firma");
const QString kNotInPriceList = QStringLiteral("není v ceníku");
const QString kListCaption = QStringLiteral("Seznam vybraných revizních zpráv");
const QString kDateLabel = QStringLiteral("Datum vystavení zjišťovacího protokolu");

// The header boxes: design index, caption and place (twips) within the header frame.
struct HeaderSpec {
    // Index into header_, so each box keeps its design index whatever order kHeader lists them in.
    int index;
    const char* caption;
    int left, top;
};
// Each design index 0 to 4 appears exactly once, so buildHeader fills all five slots of header_
// that later code reads by index.
const HeaderSpec kHeader[] = {{4, "Číslo zjišťovacího protokolu:", 150, 300},
                              {0, "Datum vystavení zjišťovacího protokolu:", 150, 660},
                              {2, "Číslo pracovního příkazu:", 6600, 300},
                              {1, "Objednávka:", 6600, 660},
                              {3, "Konto:", 6600, 1020}};

// Creates a caption at a place given in twips within the parent; the caller owns nothing, the
// parent does.
QLabel* label(const QString& caption, QWidget* parent, const QRect& twipRect)
{
    auto* l = new QLabel(caption, parent);
    l->setGeometry(twips::rect(twipRect));
    return l;
}

// A read-only box is tinted with the button colour so it reads as display only.
QLineEdit* box(const QString& name, QWidget* parent, const QRect& twipRect, bool readOnly = false)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    b->setGeometry(twips::rect(twipRect));
    if (readOnly) {
        b->setReadOnly(true);
        b->setStyleSheet(QStringLiteral("background-color: palette(button);"));
    }
    return b;
}

// The selection recordset as DE1 holds it now; it may be null or closed, which the callers check.
std::shared_ptr<data::Recordset> selection() { return DE1().recordset(kSelection); }

// A field the recordset lacks yields a null value instead of failing, so textAt gives an empty
// string and namesOperator gives false.
QVariant valueAt(const data::Recordset& rs, int row, const char* field)
{
    const int column = rs.columnIndex(QString::fromLatin1(field));
    return column < 0 ? QVariant() : rs.valueAt(row, column);
}

QString textAt(const data::Recordset& rs, int row, const char* field)
{
    const QVariant v = valueAt(rs, row, field);
    return v.isNull() ? QString() : v.toString();
}

// A report without a pressure space reaches no operator; it is an item at 0 Kč of any protocol.
bool namesOperator(const data::Recordset& rs, int row) { return !valueAt(rs, row, "provozovatel_id").isNull(); }

}  // namespace

frmRevize_fakturace::frmRevize_fakturace(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRevize_fakturace"));
    setWindowTitle(QStringLiteral("Zjišťovací protokol"));
    // Fixed size: every child is placed in absolute twips, so the layout would not follow a
    // resize.
    setFixedSize(twips::toPixels(kWidth), twips::toPixels(kHeight));
    buildHeader();
    buildVessel();
    buildLists();
}

frmRevize_fakturace::~frmRevize_fakturace() = default;

void frmRevize_fakturace::buildHeader()
{
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame2"));
    frame->setGeometry(twips::rect({120, 60, 12960, 1440}));
    // Sized before the loop because kHeader fills slots out of order, e.g. slot 4 first.
    header_.resize(5);
    for (const HeaderSpec& h : kHeader) {
        // Boxes left of 6000 twips form the left column. For example, index 4 at left 150 gets a
        // 3700-wide caption and a box from 3910 that is 2400 wide. The right column starts at
        // 6600, with a 2500 caption and a 3650 box that ends at 12810, inside the 12960 frame.
        const bool left = h.left < 6000;
        const int captionWidth = left ? 3700 : 2500;
        label(QString::fromUtf8(h.caption), frame, {h.left, h.top + 30, captionWidth, 285});
        QLineEdit* b = box(QStringLiteral("Text3_%1").arg(h.index), frame,
                           {h.left + captionWidth + 60, h.top, left ? 2400 : 3650, 315});
        // Each box lands at its design index, so header_[0] is the issue date, [1] the order, [2]
        // the work order, [3] the account and [4] the protocol number.
        header_[h.index] = b;
    }
    // Only the work order number is capped, at 100 characters.
    header_[2]->setMaxLength(100);
}

void frmRevize_fakturace::buildVessel()
{
    auto* frame = new QGroupBox(QStringLiteral(" Základní údaje o TNS "), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(twips::rect({120, 1560, 6600, 1320}));
    const char* const captions[] = {"Název TNS:", "Evidenční číslo:", "Výrobní číslo:"};
    const char* const names[] = {"txtNazev", "Text1_1", "Text1_2"};
    for (int i = 0; i < 3; ++i) {
        label(QString::fromUtf8(captions[i]), frame, {150, 300 + 330 * i, 1600, 285});
        // vessel_ order is name, registration number, serial number, matching the fields that
        // grdRevize_RowColChange writes into them.
        vessel_ << box(QString::fromLatin1(names[i]), frame, {1800, 270 + 330 * i, 4650, 300}, true);
    }

    label(QStringLiteral("Při fakturaci vyjít z objemu [L]:"), this, {6960, 1680, 3300, 285});
    volume_ = box(QStringLiteral("Text2_3"), this, {10320, 1650, 1800, 315});
    label(QStringLiteral("Cena jedné revize [Kč]:"), this, {6960, 2040, 3300, 285});
    price_ = box(QStringLiteral("Text2_2"), this, {10320, 2010, 1800, 315}, true);
    total_ = label(QStringLiteral("Cena [Kč]:"), this, {6960, 2460, 6000, 285});
    total_->setObjectName(QStringLiteral("Label2_0"));
    QFont bold = total_->font();
    bold.setBold(true);
    total_->setFont(bold);
    // textEdited fires only on typing, not on setText, so showEntry filling the box never triggers
    // a reprice.
    connect(volume_, &QLineEdit::textEdited, this, [this] { Text2_Change(3); });
}

void frmRevize_fakturace::buildLists()
{
    spaceFrame_ = new QGroupBox(this);
    spaceFrame_->setObjectName(QStringLiteral("Frame4"));
    spaceFrame_->setGeometry(twips::rect({120, 2940, 12960, 1800}));
    // Hidden until the first row change has loaded the spaces of a report.
    spaceFrame_->setVisible(false);
    spaces_ = new data::DataGrid(spaceFrame_);
    spaces_->setObjectName(QStringLiteral("grdTNS_prostory"));
    spaces_->setGeometry(twips::rect({60, 60, 12840, 1680}));
    spaces_->setSource(&DE1());
    spaces_->setAllowUpdate(false);
    spaces_->setColumns({{QStringLiteral("Název prostoru TNS"), QStringLiteral("tns_nazev"), 2400},
                         {QStringLiteral("Vyhrazený"), QStringLiteral("vyhrazeny"), 1200, {}, QStringLiteral("Ano"), QStringLiteral("Ne")},
                         {QStringLiteral("Výrobní číslo"), QStringLiteral("tns_vyr_cislo"), 1305},
                         {QStringLiteral("Rok výroby"), QStringLiteral("tns_rok_vyroby"), 900},
                         {QStringLiteral("Objem [L]"), QStringLiteral("tns_objem"), 1095},
                         {QStringLiteral("Prac. tlak [MPa]"), QStringLiteral("tns_max_prac_pretlak"), 1395},
                         {QStringLiteral("Zkuš. tlak [MPa]"), QStringLiteral("tns_zkusebni_pretlak"), 1395},
                         {QStringLiteral("Pracovní látka"), QStringLiteral("tns_prac_latka"), 1200}});

    listCaption_ = label(kListCaption, this, {120, 4800, 12000, 285});
    listCaption_->setObjectName(QStringLiteral("lblRevize_3"));
    reports_ = new data::DataGrid(this);
    reports_->setObjectName(QStringLiteral("grdRevize"));
    reports_->setGeometry(twips::rect({120, 5100, 12960, 3060}));
    reports_->setSource(&DE1());
    reports_->setAllowUpdate(false);
    // id and id_tns have width 0, so they stay in the binding but are not seen. Column 6 is
    // Středisko, whose width priceSelection adjusts.
    reports_->setColumns({{QStringLiteral("id"), QStringLiteral("id"), 0},
                          {QStringLiteral("Číslo revizní zprávy"), QStringLiteral("cislo"), 1515},
                          {QStringLiteral("Dne"), QStringLiteral("dne"), 1005},
                          {QStringLiteral("Provedl"), QStringLiteral("provedl"), 1995},
                          {QStringLiteral("Druh"), QStringLiteral("druh"), 1740},
                          {QStringLiteral("Provozovatel"), QStringLiteral("provozovatel_nazev"), 2505},
                          {QStringLiteral("Středisko"), QStringLiteral("nazev_strediska"), 2100},
                          {QStringLiteral("id_tns"), QStringLiteral("id_tns"), 0},
                          {QStringLiteral("vytistena"), QStringLiteral("vytistena"), 210, {}, QStringLiteral("T"), QString()},
                          {QStringLiteral("fakturovano"), QStringLiteral("fakturovano"), 195, {}, QStringLiteral("F"), QString()},
                          {QStringLiteral("Zjišťovací protokol"), QStringLiteral("cislo_zjist_prot"), 1500}});
    // Both grids are read-only; only row changes and header clicks reach this dialog.
    connect(reports_, &data::DataGrid::RowColChange, this, [this] { grdRevize_RowColChange(); });
    connect(reports_, &data::DataGrid::HeadClick, this, [this](int col) { grdRevize_HeadClick(col); });

    zp_ = new QCheckBox(QStringLiteral("ZP"), this);
    zp_->setObjectName(QStringLiteral("chkZP"));
    zp_->setGeometry(twips::rect({8400, 8300, 900, 315}));
    pp_ = new QCheckBox(QStringLiteral("PP"), this);
    pp_->setObjectName(QStringLiteral("chkPP"));
    pp_->setGeometry(twips::rect({9360, 8300, 900, 315}));
    print_ = new QPushButton(QStringLiteral("Tisk"), this);
    print_->setObjectName(QStringLiteral("Command1_0"));
    print_->setGeometry(twips::rect({10800, 8250, 2280, 420}));
    // Not auto-default, so Enter in a header box does not store the protocol.
    print_->setAutoDefault(false);
    connect(print_, &QPushButton::clicked, this, [this] { Command1_Click(0); });
}

// Returns what runHandled returns; the second callable shows why the window could not be opened,
// and openPricing then skips the dialog.
bool frmRevize_fakturace::openOn(const QList<qint64>& reportIds)
{
    return runHandled(
        QStringLiteral("frmRevize_fakturace.Form_Load()"),
        [&] {
            WaitCursor wait;
            ids_.clear();
            for (qint64 id : reportIds)
                ids_ << qint32(id);
            // Both recordsets are restricted to the same ids before Form_Load runs them.
            DE1().restrictToInspections(kSelectionTotal, ids_, false);
            DE1().restrictToInspections(kSelection, ids_, true);
            Form_Load();
        },
        [](const ErrObject& err) {
            dialogs::MsgBox(QStringLiteral("Zjišťovací protokol se nepodařilo otevřít.\n") + err.Description,
                            dialogs::vbCritical);
        });
}

// Each call proposes a fresh number, clears the other header boxes and prices the selection again.
void frmRevize_fakturace::Form_Load()
{
    Zavri_recordset(kFirma);
    const auto firma = DE1().run(kFirma);
    if (data::isOpenWithRows(firma)) {
        firma->MoveFirst();
        // The proposal is the prefix plus the counter text. If Firma has no rows, proposedNumber_
        // keeps its previous value, and the number box shows that.
        proposedNumber_ = firma->field(QStringLiteral("c_zjist_prot_pre1")).toString() +
                          procedures::counterText(firma->field(QStringLiteral("c_zjist_prot_post1")).toString());
    }
    header_[4]->setText(proposedNumber_);
    // Box 4 is skipped: it already holds the proposal set above.
    for (int i : {0, 1, 2, 3})
        header_[i]->clear();
    priceSelection();
}

// The selected reports read again and priced in memory, from one reading of their spaces and
// of their operators' price lists; the first is current.
void frmRevize_fakturace::priceSelection()
{
    // Closed first so that running it reads the restricted rows afresh.
    Zavri_recordset(kSelection);
    const auto rs = DE1().run(kSelection);
    entries_.clear();
    // With no recordset or no rows, the column lookups are skipped and both loops run zero times.
    const int rows = rs ? rs->RecordCount() : 0;
    const int idColumn = rows ? rs->columnIndex(QStringLiteral("id")) : -1;
    const int operatorColumn = rows ? rs->columnIndex(QStringLiteral("provozovatel_id")) : -1;
    const int kindColumn = rows ? rs->columnIndex(QStringLiteral("druh")) : -1;
    QList<qint32> reports, operators;
    // Operators are gathered once each, in first-seen order, so the price lists are read in one
    // go. For example, reports with operators 5, 5 and null give the single list [5].
    QSet<qint32> seen;
    reports.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        reports << rs->valueAt(row, idColumn).toInt();
        const QVariant op = rs->valueAt(row, operatorColumn);
        if (!op.isNull() && !seen.contains(op.toInt())) {
            seen.insert(op.toInt());
            operators << op.toInt();
        }
    }
    const auto priceLists = inspections::pricing::PriceLists::of(operators);
    // The largest space volume of each report, from one reading; a report with no spaces has no
    // key here.
    const QHash<qint32, double> largest = rows ? inspections::pricing::largestSpaceVolumes(reports) : QHash<qint32, double>();
    entries_.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        const auto volume = largest.constFind(reports[row]);
        // Reports without spaces get an empty Entry, so their boxes stay blank and they add 0 to
        // the total.
        if (volume == largest.constEnd()) {
            entries_.insert(reports[row], Entry{});
            continue;
        }
        const QVariant kind = rs->valueAt(row, kindColumn);
        entries_.insert(reports[row], priced(priceLists, *volume, rs->valueAt(row, operatorColumn).toInt(),
                                             kind.isNull() ? QString() : kind.toString()));
    }
    // Clearing the member first makes the grid bind afresh to the recordset just run under the
    // same name.
    reports_->setDataMember(QString());
    reports_->setDataMember(kSelection);
    // More than 8 rows narrows the Středisko column from 2100 to 1870 twips.
    reports_->setColumnWidth(6, rows > 8 ? 1870 : 2100);
    showTotal();
    // Moving to the first row and running the row change shows the first report's details without
    // a click.
    if (rows > 0) {
        rs->MoveFirst();
        grdRevize_RowColChange();
    }
}

// Priced by its largest space: the volume box shows the nearest whole number, which prices it.
frmRevize_fakturace::Entry frmRevize_fakturace::priced(const inspections::pricing::PriceLists& priceLists, double largestVolume,
                                                       qint32 operatorId, const QString& druh)
{
    // hasSpaces marks the reports that had at least one space, as opposed to the empty Entry given
    // to the others.
    Entry entry;
    entry.hasSpaces = true;
    const std::optional<qint32> lookup = inspections::pricing::lookupVolume(largestVolume);
    // A volume lookupVolume does not accept is shown in Czech number format and left unquoted, so
    // the price box reads "není v ceníku".
    if (!lookup) {
        entry.volume = czech::formatNumber(largestVolume);
        return entry;
    }
    // The whole number is stored as text, so reprice parses back the same value that was priced.
    entry.volume = QString::number(*lookup);
    entry.quote = priceLists.quote(operatorId, druh, *lookup);
    return entry;
}

// The operator's price list read again: a price another workstation changed meanwhile counts.
void frmRevize_fakturace::reprice(Entry& entry, qint32 operatorId, const QString& druh)
{
    // A volume that does not parse leaves the quote as the caller left it.
    if (const std::optional<double> v = czech::parseNumber(entry.volume))
        entry.quote = inspections::pricing::PriceLists::of({operatorId}).quote(operatorId, druh, *v);
}

// Returns 0 when the selection is missing, closed or off its rows; callers treat 0 as no current
// report.
qint32 frmRevize_fakturace::currentReport() const
{
    const auto rs = selection();
    if (!rs || !rs->isOpen() || rs->Eof() || rs->Bof())
        return 0;
    return rs->field(QStringLiteral("id")).toInt();
}

void frmRevize_fakturace::showEntry(const Entry& entry)
{
    volume_->setText(entry.volume);
    // An entry without a quote shows a blank price when its volume is also blank (no spaces),
    // otherwise "není v ceníku".
    if (entry.quote)
        price_->setText(czech::formatNumber(entry.quote->price));
    else
        price_->setText(entry.volume.isEmpty() ? QString() : kNotInPriceList);
}

void frmRevize_fakturace::showTotal()
{
    // The label shows the rounded sum of all quoted reports, the same figure draftOf stores.
    total_->setText(QStringLiteral("Cena za všechny revize: ") + czech::formatNumber(inspections::pricing::roundedTotal(total())) +
                    QStringLiteral(" Kč"));
}

std::optional<Quote> frmRevize_fakturace::quoteOf(qint32 report) const { return entries_.value(report).quote; }

// Reports without a quote add nothing, so the total covers the priced reports only.
double frmRevize_fakturace::total() const
{
    double sum = 0;
    for (const Entry& e : entries_)
        sum += e.quote ? e.quote->price : 0.0;
    return sum;
}

// Refreshes the vessel boxes, the space grid and the price boxes for the current row; nothing
// happens while no row is current.
void frmRevize_fakturace::grdRevize_RowColChange()
{
    runHandled(QStringLiteral("frmRevize_fakturace.grdRevize_RowColChange()"), [this] {
        const qint32 report = currentReport();
        if (report == 0)
            return;
        const auto rs = selection();
        const char* const fields[] = {"nazev_specifikace", "ev_c_specifikace", "vyr_c_specifikace"};
        for (int i = 0; i < 3; ++i)
            vessel_[i]->setText(boxes::boxText(rs->field(QString::fromLatin1(fields[i]))));
        Zavri_recordset(kSpaces);
        const auto spaces = DE1().run(kSpaces, {report});
        // Same rebinding as in priceSelection, now for the spaces of this report.
        spaces_->setDataMember(QString());
        spaces_->setDataMember(kSpaces);
        // From 6 spaces on the grid scrolls vertically, and its first column shrinks from 2400 to
        // 2170 twips to make room.
        const bool many = spaces && spaces->RecordCount() >= 6;
        spaces_->setScrollBars(many ? data::DataGrid::ScrollVertical : data::DataGrid::ScrollNone);
        spaces_->setColumnWidth(0, many ? 2170 : 2400);
        spaceFrame_->setVisible(true);
        // value() returns an empty Entry for a report not priced, which clears both boxes.
        showEntry(entries_.value(report));
    });
}

// Sorts the selection recordset ascending on the clicked column; a column without a field, or no
// recordset, is ignored.
void frmRevize_fakturace::grdRevize_HeadClick(int col)
{
    const data::GridColumn column = reports_->column(col);
    const auto rs = selection();
    if (!rs || column.field.isEmpty())
        return;
    // The sort belongs to the recordset, so draftOf reads rows in this order too, although its
    // items are re-sorted.
    rs->setSort(column.field + QStringLiteral(" ASC"));
    listCaption_->setText(kListCaption + QStringLiteral(" - řazeno podle sloupce ") + column.caption);
}

// Reprices only the current report from the typed volume and updates the total.
void frmRevize_fakturace::Text2_Change(int index)
{
    if (index != 3)
        return;
    logEscaped(QStringLiteral("frmRevize_fakturace.Text2_Change(Index As Integer)"), [this] {
        const qint32 report = currentReport();
        // Text that does not parse as a number returns early, so the entry and the price box keep
        // their last values.
        if (report == 0 || !czech::parseNumber(volume_->text()))
            return;
        const auto rs = selection();
        Entry& entry = entries_[report];
        entry.volume = volume_->text();
        // Reset so that a volume the price list does not cover shows "není v ceníku" instead of
        // the old price.
        entry.quote.reset();
        reprice(entry, rs->field(QStringLiteral("provozovatel_id")).toInt(), rs->field(QStringLiteral("druh")).toString());
        price_->setText(entry.quote ? czech::formatNumber(entry.quote->price) : kNotInPriceList);
        showTotal();
    });
}

// Only button 0 exists; on a stored protocol accept() closes the dialog with an accepted result.
void frmRevize_fakturace::Command1_Click(int index)
{
    if (index != 0)
        return;
    runHandled(QStringLiteral("frmRevize_fakturace.Command1_Click(Index As Integer)"), [this] {
        // When storeAndClose returns false, the dialog stays open for corrections.
        if (storeAndClose())
            accept();
    });
}

// Returns the issue date, or nullopt after a refusal, a bad date or the user's No. The checks run
// in this order, so a refusal comes before any question.
std::optional<QVariant> frmRevize_fakturace::confirmedIssueDate(const data::Recordset& rs) const
{
    QStringList operators;
    QList<qint32> operatorIds;
    bool invoiced = false;
    // Rows without an operator are skipped for the operator check, but any row with a nonblank
    // protocol number still marks the selection as invoiced.
    for (int row = 0; row < rs.RecordCount(); ++row) {
        const qint32 op = valueAt(rs, row, "provozovatel_id").toInt();
        if (namesOperator(rs, row) && !operatorIds.contains(op)) {
            operatorIds << op;
            operators << textAt(rs, row, "provozovatel_nazev");
        }
        invoiced = invoiced || !textAt(rs, row, "cislo_zjist_prot").trimmed().isEmpty();
    }
    // Reports of two or more different operators cannot share one protocol.
    if (operatorIds.size() > 1) {
        dialogs::MsgBox(inspections::severalOperatorsRefusal(operators), dialogs::vbExclamation);
        return std::nullopt;
    }
    const QString dateText = header_[0]->text();
    const boxes::DateBoxValue date = boxes::readDateBox(dateText);
    if (!date.accepted) {
        dialogs::MsgBox(boxes::notADateMessage(kDateLabel, dateText), dialogs::vbExclamation);
        return std::nullopt;
    }
    // All five boxes count, the protocol number included.
    const bool anyEmpty = std::any_of(header_.cbegin(), header_.cend(), [](const QLineEdit* b) { return b->text().isEmpty(); });
    // The question about empty boxes is asked only when ZP or PP is checked; No is the default
    // button, and any answer but Yes stops.
    if ((zp_->isChecked() || pp_->isChecked()) && anyEmpty &&
        dialogs::MsgBox(QStringLiteral("Některé položky v hlavičce nejsou vyplněné, chcete pokračovat ?"),
                        dialogs::vbYesNo + dialogs::vbCritical + dialogs::vbDefaultButton2,
                        QStringLiteral(" Varování")) != dialogs::vbYes)
        return std::nullopt;
    // Storing goes on over invoiced reports only after a Yes.
    if (invoiced && dialogs::MsgBox(QStringLiteral("Některé vybrané zprávy již byly fakturovány. Pokračovat?"),
                                    dialogs::vbYesNo + dialogs::vbQuestion) != dialogs::vbYes)
        return std::nullopt;
    return date.value;
}

// Builds the protocol from the header boxes, the first report that has an operator, and one item
// per selected row with its quote.
inspections::ProtocolDraft frmRevize_fakturace::draftOf(const data::Recordset& rs, const QVariant& issueDate) const
{
    inspections::ProtocolDraft draft;
    draft.number = header_[4]->text();
    // A number the user changed is kept as typed. The untouched proposal may be replaced when
    // storing finds it taken.
    draft.numberTyped = draft.number != proposedNumber_;
    draft.issueDate = issueDate;
    draft.objednavka = header_[1]->text();
    draft.pracPrikaz = header_[2]->text();
    draft.konto = header_[3]->text();
    // The header names the first report in the grid's order that has an operator.
    int first = 0;
    // The loop stops at the last row, so with no row naming an operator the last row is used. For
    // example, with 3 rows and none named, first runs 0, 1, 2 and stops at 2.
    while (first + 1 < rs.RecordCount() && !namesOperator(rs, first))
        ++first;
    draft.provozovatel = textAt(rs, first, "provozovatel_nazev");
    draft.stredisko = textAt(rs, first, "nazev_strediska");
    draft.osobaZodp = textAt(rs, first, "osoba_zodp");
    // The same rounded total showTotal displays.
    draft.total = inspections::pricing::roundedTotal(total());
    for (int row = 0; row < rs.RecordCount(); ++row) {
        const qint32 id = valueAt(rs, row, "id").toInt();
        draft.items << inspections::ProtocolItem{id, entries_.value(id).quote, textAt(rs, row, "cislo"),
                                                 valueAt(rs, row, "ev_c_specifikace"),
                                                 valueAt(rs, row, "nazev_specifikace"),
                                                 valueAt(rs, row, "vyr_c_specifikace"),
                                                 valueAt(rs, row, "cislo_zjist_prot"),
                                                 valueAt(rs, row, "fakturacni_cena")};
    }
    // Items in report-number order, whatever order the grid shows.
    std::stable_sort(draft.items.begin(), draft.items.end(), [](const auto& a, const auto& b) {
        return a.cislo != b.cislo ? a.cislo < b.cislo : a.report < b.report;
    });
    return draft;
}

// Returns true only when the protocol was stored; every failure or refusal returns false and
// leaves the dialog open.
bool frmRevize_fakturace::storeAndClose()
{
    const auto rs = selection();
    // An empty or closed selection returns false without a message.
    if (!rs || !rs->isOpen() || rs->RecordCount() == 0)
        return false;
    const std::optional<QVariant> issueDate = confirmedIssueDate(*rs);
    if (!issueDate)
        return false;
    const inspections::ProtocolDraft draft = draftOf(*rs, *issueDate);
    try {
        // The wait cursor covers only the storing, so it is restored before any message box below.
        const inspections::StoredProtocol stored = [&] {
            WaitCursor wait;
            return inspections::storeProtocol(draft);
        }();
        storedId_ = stored.id;
        // A proposed number taken meanwhile is replaced by the stored one, and the user is told
        // the new number.
        if (!draft.numberTyped && stored.number != proposedNumber_) {
            header_[4]->setText(stored.number);
            dialogs::MsgBox(QStringLiteral("Navržené číslo protokolu mezitím použil jiný uživatel, protokol dostal číslo %1.")
                                .arg(messagetext::shortenedOutsideText(stored.number)),
                            dialogs::vbInformation);
        }
        return true;
    } catch (const std::exception& e) {
        // Only RuntimeError carries a number; any other exception falls through to the general
        // message.
        const auto* failure = dynamic_cast<const RuntimeError*>(&e);
        if (failure && failure->number() == procedures::kProtocolNumberTaken) {
            dialogs::MsgBox(failure->description(), dialogs::vbExclamation);
            return false;
        }
        // On a row conflict the selection is read and priced again, which also discards volumes
        // typed into the box.
        if (failure && failure->number() == data::errors::rowConflict) {
            dialogs::MsgBox(failure->description(), dialogs::vbExclamation);
            priceSelection();
            return false;
        }
        // Shows the failure with the note that nothing was changed, then returns false.
        dialogs::MsgBox(QStringLiteral("Protokol se nepodařilo uložit, nic nebylo změněno.\n") +
                            (failure ? failure->description() : QString::fromUtf8(e.what())),
                        dialogs::vbCritical);
    }
    return false;
}

namespace inspections {

// Runs the pricing dialog for the given reports and, when a protocol was stored, shows it with the
// ZP and PP choices.
PricingOutcome openPricing(const QList<qint64>& reportIds)
{
    PricingOutcome outcome;
    // No selection: the user is told and an empty outcome is returned.
    if (reportIds.isEmpty()) {
        tellNoReportSelected();
        return outcome;
    }
    // The window lives on the stack until return, so its checkboxes can still be read after the
    // dialog has closed.
    frmRevize_fakturace window;
    if (!window.openOn(reportIds))
        return outcome;
    dialogs::execModal(&window);
    // A nonzero id means a protocol was stored; only then are the protocols shown.
    outcome.protocolId = window.storedProtocol();
    if (outcome.protocolId != 0)
        logEscaped(QStringLiteral("frmRevize_fakturace.Command1_Click(Index As Integer)"), [&] {
            WaitCursor wait;
            outcome.previews = showProtocols(outcome.protocolId, window.chkZP()->isChecked(), window.chkPP()->isChecked());
        });
    return outcome;
}

// Menu entry: takes the selected reports from the list window, prices them, and brings the list
// back to the place it was at.
void priceSelectedReports()
{
    runHandled(QStringLiteral("frmMain.mnuRevize_fakturace_Click()"), [] {
        QList<qint64> ids;
        if (auto* list = frmRevizeTNS_form_new::instance()) {
            // Runs a delayed row change first so the list's current report matches the row shown.
            // Without a loaded list the ids stay empty and openPricing reports no selection.
            list->runPendingRowChange();
            ids = list->selectedReportIds();
        }
        // The place is taken before the dialog, and returnTo runs whether or not a protocol was
        // stored.
        const ListPlace kept = currentPlace();
        const PricingOutcome outcome = openPricing(ids);
        // The list is requeried only after a store, and only if the window is still loaded.
        if (outcome.protocolId != 0 && frmRevizeTNS_form_new::instance())
            requeryList();
        returnTo(kept);
    });
}

}  // namespace inspections

/*
 * Stores a findings protocol and prints it. storeProtocol runs one transaction. It issues the next
 * findings number, loads the draft's items into a temporary table, and checks the reports' current
 * rows against what the window saw. It then writes the prices onto the reports, calls the header
 * procedure and copies the items into zjistovaci_protokol_revize from the same table. Printing
 * reads the company's IČO and the protocol's rows inside one readAtOneMoment, and showProtocols
 * fills every wanted layout from that single read.
 */
#include "FindingsProtocol.h"

#include "InspectionRecord.h"
#include "rptZjistovaci_protokol_report.h"
#include "rptZjistovaci_protokol_report_predavaci.h"
#include "core/catalogue/Catalogue.h"
#include "database/procedures/InvoicingProcedures.h"
#include "database/engine/TempRows.h"
#include "database/procedures/NumberSeries.h"
#include "platform/MessageText.h"
#include "platform/RuntimeError.h"
#include "platform/data/Recordset.h"
#include "platform/data/RecordsetRows.h"
#include "platform/report/DataReport.h"
#include "platform/report/RecordsetSnapshot.h"

#include <QHash>

namespace inspections {

namespace {

const QString kReport = QStringLiteral("sqlZjistovaci_protokol_report");
const QString kFirma = QStringLiteral("sqlFirma");
// What a missing code, act or item text is stored and printed as; the leading space is part of the
// value.
const QString kMissing = QStringLiteral(" -");

// The protocol's items as the window priced them, in order; the statements below take all at once.
const dbengine::TempTable kItems{QStringLiteral("protocol_items"),
                                 {QStringLiteral("id INTEGER"), QStringLiteral("poradi INTEGER"),
                                  QStringLiteral("cena DOUBLE PRECISION"), QStringLiteral("kod TEXT"), QStringLiteral("ukon TEXT"),
                                  QStringLiteral("evid TEXT"), QStringLiteral("nazev TEXT"), QStringLiteral("vyr TEXT"),
                                  QStringLiteral("cislo TEXT")}};
// For each report id in the temporary table, its current protocol number and price; a report
// deleted since is simply absent from the result.
const QString kSeen = QStringLiteral(
    "SELECT id, cislo_zjist_prot, fakturacni_cena FROM revize WHERE id IN (SELECT id FROM %1)").arg(kItems.name);
// The embedded file's transaction holds the write lock already; the server locks the rows.
const QString kSeenLocked = kSeen + QStringLiteral(" FOR UPDATE");
// The protocol number is the one bound parameter; only reports listed in the temporary table are
// touched.
const QString kPrices = QStringLiteral(
    "UPDATE revize SET fakturacni_cena = t.cena, cenik_kod = t.kod, ukon = t.ukon, cislo_zjist_prot = ? "
    "FROM %1 t WHERE revize.id = t.id").arg(kItems.name);
// One protocol line per item in poradi order, which fillItems sets to the item's position in the
// draft.
const QString kItemRows = QStringLiteral(
    "INSERT INTO zjistovaci_protokol_revize (cislo_zjist_prot, cenik_kod, ukon, evid_cislo_tns, nazev_tns, cena, "
    "vyr_cislo_tns, cislo_rev_zpravy) SELECT ?, kod, ukon, evid, nazev, cena, vyr, cislo FROM %1 ORDER BY poradi")
                                  .arg(kItems.name);

// Draws from the findings series until the number belongs to no stored protocol, so a taken number
// is skipped; every draw advances the counter.
QString issueUnusedNumber(procedures::Context& context)
{
    QString number = procedures::issueNextNumber(context, procedures::NumberSeries::FindingsProtocol);
    while (procedures::protocolNumberExists(context, number))
        number = procedures::issueNextNumber(context, procedures::NumberSeries::FindingsProtocol);
    return number;
}

double price(const ProtocolItem& item) { return item.quote ? item.quote->price : 0.0; }

// A missing quote or a blank code gives kMissing; otherwise only trailing spaces are chopped, so
// "A12  " is stored as "A12".
QString code(const ProtocolItem& item)
{
    if (!item.quote || item.quote->kod.trimmed().isEmpty())
        return kMissing;
    QString kod = item.quote->kod;
    while (kod.endsWith(QLatin1Char(' ')))
        kod.chop(1);
    return kod;
}

QString act(const ProtocolItem& item) { return item.quote ? itemText(item.quote->ukon) : kMissing; }

// Each row follows kItems' column order; poradi is the row count before appending, so the items
// get 0, 1, 2… in draft order.
void fillItems(procedures::Context& context, const QList<ProtocolItem>& items)
{
    QList<QVariantList> rows;
    rows.reserve(items.size());
    for (const ProtocolItem& item : items)
        rows.append({item.report, qint32(rows.size()), price(item), code(item), act(item), itemText(item.evidCislo),
                     itemText(item.nazev), itemText(item.vyrCislo), itemText(item.cislo)});
    dbengine::fillTempTable(context.db(), kItems, rows, kItems.name);
}

// Null and an empty text alike mean "nothing stored".
bool sameStored(const QVariant& a, const QVariant& b)
{
    // Null against "" counts as equal, Null against "5" does not.
    const bool noneA = a.isNull() || a.toString().isEmpty(), noneB = b.isNull() || b.toString().isEmpty();
    if (noneA || noneB)
        return noneA == noneB;
    // When both parse as numbers they compare numerically, so "150" matches 150.0; otherwise they
    // compare as text.
    bool numberA = false, numberB = false;
    const double x = a.toDouble(&numberA), y = b.toDouble(&numberB);
    return numberA && numberB ? x == y : a.toString() == b.toString();
}

[[noreturn]] void refuse(const QString& message, const QStringList& reports)
{
    // Fills %1 with the first few report numbers and how many more, and raises a row conflict
    // attributed to the pricing window.
    throw RuntimeError(data::errors::rowConflict, message.arg(messagetext::firstFewAndMore(reports)),
                       QStringLiteral("frmRevize_fakturace"));
}

// Under the company-row lock, the reports' rows held until the protocol is stored: reports
// another workstation deleted or priced meanwhile refuse the protocol.
void refuseChangedMeanwhile(procedures::Context& context, const QList<ProtocolItem>& items)
{
    // Keyed by report id; the selected rows are moved in rather than copied.
    QHash<qint32, QVariantList> now;
    // On PostgreSQL FOR UPDATE keeps the rows locked until the transaction ends.
    for (QVariantList& row : context.select(context.isPostgres() ? kSeenLocked : kSeen).rows)
        now.insert(row.value(0).toInt(), std::move(row));
    QStringList deleted, taken;
    for (const ProtocolItem& item : items) {
        const auto row = now.constFind(item.report);
        // Absent means deleted; a protocol number or price differing from what the window saw
        // means another user priced it.
        if (row == now.constEnd())
            deleted << item.cislo;
        else if (!sameStored(row->value(1), item.seenProtocol) || !sameStored(row->value(2), item.seenPrice))
            taken << item.cislo;
    }
    // Deletions are raised before pricing conflicts, so only one message appears even when both
    // occur.
    if (!deleted.isEmpty())
        refuse(QStringLiteral("Zprávy %1 mezitím smazal jiný uživatel."), deleted);
    if (!taken.isEmpty())
        refuse(QStringLiteral("Zprávy %1 mezitím fakturoval jiný uživatel."), taken);
}

}  // namespace

QString itemText(const QVariant& value)
{
    // Null and empty text both become kMissing; any other value keeps its text form.
    const QString text = value.isNull() ? QString() : value.toString();
    return text.isEmpty() ? kMissing : text;
}

StoredProtocol storeProtocol(const ProtocolDraft& draft)
{
    StoredProtocol stored;
    DE1().inTransaction([&](procedures::Context& context) {
        // Issued first: the counter advances once and the company row is locked before anything is read.
        const QString issued = issueUnusedNumber(context);
        // Filled before the check, because kSeen takes its report ids from this table.
        fillItems(context, draft.items);
        refuseChangedMeanwhile(context, draft.items);
        // A typed number wins over the issued one, yet the issued number was drawn anyway, so the
        // series moves on either way.
        stored.number = draft.numberTyped ? draft.number : issued;
        context.execute(kPrices, {stored.number});
        const auto header = procedures::call(
            context.db(), QStringLiteral("spZjistovaci_protokol_insert"),
            {stored.number, draft.issueDate, draft.objednavka.left(50), draft.pracPrikaz, draft.konto, draft.total,
             draft.provozovatel, draft.stredisko, draft.osobaZodp});
        // The first column of the procedure's first row is the new header id; no result or no rows
        // leaves 0.
        stored.id = header && !header->rows.isEmpty() ? header->rows.first().value(0).toInt() : 0;
        context.execute(kItemRows, {stored.number}, QStringLiteral("zjistovaci_protokol_revize"));
    });
    return stored;
}

std::shared_ptr<report::TableData> protocolData(qint32 protocolId)
{
    // Closing the command's open recordset first makes the run read fresh rows; the snapshot
    // outlives the recordset.
    Zavri_recordset(kReport);
    return report::snapshotOf(DE1().run(kReport, {protocolId}).get());
}

namespace {

// What a protocol's layouts print: its rows and the company's IČO.
struct ProtocolPrint {
    std::shared_ptr<report::TableData> rows;
    QString ico;
};

// Both read at one moment, whatever another workstation writes meanwhile.
ProtocolPrint readProtocol(qint32 protocolId)
{
    ProtocolPrint read;
    DE1().readAtOneMoment([&] {
        Zavri_recordset(kFirma);
        const auto firma = DE1().run(kFirma);
        // With no company row the IČO stays empty and the label prints "IČO: " alone.
        if (data::isOpenWithRows(firma)) {
            firma->MoveFirst();
            read.ico = firma->field(QStringLiteral("ico")).toString();
        }
        // Closed again so the company recordset is not left open.
        Zavri_recordset(kFirma);
        read.rows = protocolData(protocolId);
    });
    return read;
}

void fill(report::DataReport& layout, const ProtocolPrint& read)
{
    layout.control(QStringLiteral("firma"), QStringLiteral("lblIco")).setCaption(QStringLiteral("IČO: ") + read.ico);
    layout.setData(read.rows);
}

}  // namespace

void fillProtocol(report::DataReport& layout, qint32 protocolId)
{
    fill(layout, readProtocol(protocolId));
}

QList<report::ReportPreview*> showProtocols(qint32 protocolId, bool findings, bool handover)
{
    QList<report::ReportPreview*> shown;
    // Neither wanted: returns an empty list without reading anything.
    if (!findings && !handover)
        return shown;
    // One read for both: the two protocols are of one moment.
    const ProtocolPrint read = readProtocol(protocolId);
    // Findings before handover, so the previews are listed in that order.
    for (auto [wanted, make] : {std::pair{findings, &rptZjistovaci_protokol_report},
                                std::pair{handover, &rptZjistovaci_protokol_report_predavaci}}) {
        if (!wanted)
            continue;
        report::DataReport layout = make();
        fill(layout, read);
        shown << layout.Show();
    }
    return shown;
}

QString severalOperatorsRefusal(const QStringList& operatorNames)
{
    return QStringLiteral("Vybrané zprávy patří více provozovatelům: ") + messagetext::firstFewAndMore(operatorNames);
}

}  // namespace inspections

#pragma once
#include "Pricing.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace report {
class DataReport;
class ReportPreview;
class TableData;
}  // namespace report

// The findings protocol: one header and one item per priced report, stored in one transaction
// under a unique number, and the two printed protocols read by the header's id.
namespace inspections {

// One selected report as the protocol stores it.
struct ProtocolItem {
    qint32 report = 0;
    std::optional<pricing::Quote> quote;   // nothing: stored as 0, " -", " -"
    QString cislo;                         // the report's number
    QVariant evidCislo, nazev, vyrCislo;   // the vessel's; Null or empty stored as " -"
    QVariant seenProtocol, seenPrice;      // the report's protocol number and price as the window read them
};

struct ProtocolDraft {
    QString number;              // the number box
    bool numberTyped = false;    // the box no longer holds the proposed number
    QVariant issueDate;          // a QDate, or Null
    QString objednavka, pracPrikaz, konto;
    QString provozovatel, stredisko, osobaZodp;
    double total = 0;            // as shown: roundedTotal of the prices
    QList<ProtocolItem> items;   // in report-number order
};

struct StoredProtocol {
    qint32 id = 0;
    QString number;
};

// Stores prices on the reports, the header, the items and one number of the findings series in
// one transaction; the company row is locked first. An untouched box takes the issued number
// (one stored already is skipped to the next); a typed number stored already is refused with
// "Protokol s tímto číslem již existuje.". A report deleted since the window read it, or one whose
// protocol number or price changed, refuses the whole protocol with data::errors::rowConflict
// ("Zprávy … mezitím smazal jiný uživatel.", "Zprávy … mezitím fakturoval jiný uživatel.", the first
// few numbers and how many more).
// Raises on any failure, leaving everything as it was.
StoredProtocol storeProtocol(const ProtocolDraft& draft);

// The text of an item: " -" for a missing value.
QString itemText(const QVariant& value);

// The protocol's rows for a layout: the header with its items (sqlZjistovaci_protokol_report
// run for the id).
std::shared_ptr<report::TableData> protocolData(qint32 protocolId);

// Fills a protocol layout for the stored protocol: its rows and lblIco from the company record,
// read at one moment.
void fillProtocol(report::DataReport& layout, qint32 protocolId);

// Shows the findings protocol and/or the handover protocol as previews, findings first, both
// filled from one read.
QList<report::ReportPreview*> showProtocols(qint32 protocolId, bool findings, bool handover);

// The names of the operators of the reports, in first appearance; more than one refuses a protocol.
// The first few are named, each shortened, and how many more.
QString severalOperatorsRefusal(const QStringList& operatorNames);

}  // namespace inspections

#pragma once
#include "reports/ReportRecord.h"

#include "platform/report/ReportData.h"

#include <QVariantMap>
#include <memory>

// Report rows and lists made by hand, in the shape of the report commands.
namespace sample {

// The fields of sqlRevizniZprava.
QStringList reportColumns();

// The inspection, firm, operator, centre and vessel fields of every row (one space "A",
// no equipment).
QVariantMap headerFields(const QString& kind = QStringLiteral("Výchozí revize"));

// Rows of sqlRevizniZprava: each map adds to or overrides the header fields; what no map
// names is Null.
std::shared_ptr<report::TableData> reportRows(const QList<QVariantMap>& rows, const QString& kind = QStringLiteral("Výchozí revize"));

// A numbered list ("cislo" and the text column).
std::shared_ptr<report::TableData> numbered(const char* textColumn, const QStringList& texts);
std::shared_ptr<report::TableData> accessories(const QList<std::pair<QVariant, QString>>& rows);

// Fields of one item of equipment, by kind prefix ("man", "tepl", ...), with its id.
QVariantMap manometer(int id, const QString& serial);
QVariantMap thermometer(int id, const QString& serial);
QVariantMap valve(int id, const QString& serial);
QVariantMap gauge(int id, const QString& serial);
QVariantMap shutOff(int id, const QString& place);
QVariantMap blowDown(int id, const QString& dn);
QVariantMap space(int id, const QString& name, const QString& serial);
QVariantMap merged(std::initializer_list<QVariantMap> parts);

// A realistic report: three spaces of one vessel, full equipment, three accessories (or
// the given number of numbered ones), the given number of findings and three recommendations.
reports::ReportRecord realisticRecord(const QString& kind, int findings = 3, const QString& operatorName = QStringLiteral("Teplárna Jih, a.s."),
                                      int accessoryCount = 3);

}  // namespace sample

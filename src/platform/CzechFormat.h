#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// Czech regional settings of the whole program and the one way of showing and reading
// numbers and dates in boxes.
namespace czech {

// The program's regional settings: Czech formats, and local time from the system's zone.
void applyRegionalSettings();
// Qt's own Czech texts for the standard dialogs (message-box buttons, file, folder, print and
// page set-up dialogs), from the distribution's translations. False when they are not installed.
bool installQtTranslations();

QString shortDateFormat();   // "d.M.yyyy"
QString longTimeFormat();    // "H:mm:ss"

QString formatDate(const QDate& d);                 // 5.3.2004, empty for an invalid date
QString formatDateTime(const QDateTime& dt);        // short date and long time
// day.month.year, two-digit years 00-29 -> 20xx; years before kFirstYear are refused.
constexpr int kFirstYear = 1900;
std::optional<QDate> parseDate(const QString& text);

// 15 significant digits, decimal comma, no exponent, no grouping; always a finite number that
// parseNumber reads back (empty for infinity and NaN).
QString formatNumber(double value);
std::optional<double> parseNumber(const QString& text);  // "," or "." as the decimal point; finite numbers only
double leadingNumber(const QString& text);          // blanks ignored, "." decimal, stops at other chars
double leadingNumberAnyPoint(const QString& text);  // the same with "," or "." as the decimal point
QString groupedThousands(qlonglong value);          // "###,###,###" with the Czech separator; 0 -> ""

}  // namespace czech

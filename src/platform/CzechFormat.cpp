/*
 * Sets the Czech locale and time zone for the whole program and installs Czech translators for
 * Qt's dialogs. It also converts dates and numbers to and from the texts that boxes show.
 * formatDate and parseDate use d.M.yyyy. formatNumber writes a decimal comma that parseNumber
 * accepts back. Both leading-number readers share one scanner, which differs only in whether a
 * comma counts as the decimal point.
 */
#include "CzechFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>
#include <cmath>
#include <ctime>

namespace czech {

namespace {

constexpr double kLargestFifteenDigits = 1.79769313486231e308;

// With no TZ the C library checks the system's zone file again at every conversion of a
// local time; named, the same file is read once.
void readSystemZoneOnce()
{
    // A TZ the user has already set is left alone. When the zone file does not exist, TZ stays
    // unset.
    static const char* const kZoneFile = "/etc/localtime";
    if (qEnvironmentVariableIsSet("TZ") || !QFile::exists(QString::fromLatin1(kZoneFile)))
        return;
    qputenv("TZ", QByteArray(":") + kZoneFile);
    tzset();
}

// Texts of Qt's file dialogs that its Czech catalogue lacks (the file kinds in the list).
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    // Reports itself as not empty, because its texts live in code rather than in a loaded
    // catalogue.
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        // For any other context it returns a null string, so Qt goes on to the other translators
        // or to the source text.
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileSystemModel") != 0)
            return {};
        static const QHash<QByteArray, QString> texts{{"Folder", QStringLiteral("Složka")},
                                                      {"Drive", QStringLiteral("Jednotka")},
                                                      {"File", QStringLiteral("Soubor")},
                                                      {"%1 File", QStringLiteral("Soubor %1")},
                                                      {"Alias", QStringLiteral("Zástupce")},
                                                      {"Shortcut", QStringLiteral("Zástupce")}};
        return texts.value(QByteArray(sourceText));
    }
};

}  // namespace

void applyRegionalSettings()
{
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    readSystemZoneOnce();
}

bool installQtTranslations()
{
    // Qt searches the translator installed last first, so the qtbase catalogue installed next
    // wins. This one only fills the gaps. Both are parented to the application, which owns them.
    QCoreApplication::installTranslator(new MissingQtTexts(QCoreApplication::instance()));
    auto* translator = new QTranslator(QCoreApplication::instance());
    // The file name is built from "qtbase", "_" and the locale inside Qt's translations folder. On
    // failure the translator is deleted and false is returned, while MissingQtTexts stays
    // installed.
    if (!translator->load(QLocale(QLocale::Czech, QLocale::CzechRepublic), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QString shortDateFormat() { return QStringLiteral("d.M.yyyy"); }
QString longTimeFormat() { return QStringLiteral("H:mm:ss"); }

QString formatDate(const QDate& d)
{
    return d.isValid() ? d.toString(shortDateFormat()) : QString();
}

QString formatDateTime(const QDateTime& dt)
{
    return dt.toString(shortDateFormat() + QLatin1Char(' ') + longTimeFormat());
}

std::optional<QDate> parseDate(const QString& text)
{
    // Accepts a one- or two-digit day and month and a year of one to four digits, with blanks
    // allowed around the dots, for example " 5. 3. 2004 ".
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})\\.\\s*(\\d{1,2})\\.\\s*(\\d{1,4})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    // Years written with one or two digits get a century: "5.3.04" gives 2004, "5.3.45" gives 1945
    // and "5.3.7" gives 2007. A three-digit year such as 123 stays 123 and is refused below.
    if (m.captured(3).size() <= 2)
        year += year < 30 ? 2000 : 1900;
    if (year < kFirstYear)
        return std::nullopt;
    // QDate is invalid for days that do not exist, such as 31.2.2004, so those are refused.
    const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString formatNumber(double value)
{
    if (!std::isfinite(value))
        return {};
    // Fifteen significant digits, written out in full: a typed-back exponent would read as 1.
    bool ok = false;
    // The 15-digit round trip drops binary noise: 0.1 + 0.2, which is 0.30000000000000004, comes
    // back as 0.3.
    double significant = QString::number(value, 'g', 15).toDouble(&ok);
    // Near the largest double the nearest fifteen digits lie past it: take them towards zero.
    if (!ok || !std::isfinite(significant))
        significant = std::copysign(kLargestFifteenDigits, value);
    // 'f' with the shortest precision writes every digit without an exponent; 1e20 becomes
    // "100000000000000000000".
    QString s = QString::number(significant, 'f', QLocale::FloatingPointShortest);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

std::optional<double> parseNumber(const QString& text)
{
    // Plain spaces and non-breaking spaces are removed, so the grouped "1 234,5" reads as 1234.5.
    // "1.234,5" becomes "1.234.5", which fails to parse.
    QString s = text.trimmed();
    s.remove(QChar(0x00A0));
    s.remove(QLatin1Char(' '));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || s.isEmpty() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

namespace {

// Spaces and tabs are skipped anywhere. A sign counts only before anything else, and only one
// decimal point is taken. Scanning stops at the first other character, and text that does not
// parse gives 0. Examples: " 12.5 kg" gives 12.5, "1 2.3.4" gives 12.3, "-" gives 0, and "3,5"
// gives 3 unless commas count.
double leadingNumberWith(const QString& text, bool commaToo)
{
    QString digits;
    bool seenPoint = false;
    for (QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            continue;
        if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && digits.isEmpty()) {
            digits += c;
        } else if (c.isDigit()) {
            digits += c;
        } else if ((c == QLatin1Char('.') || (commaToo && c == QLatin1Char(','))) && !seenPoint) {
            seenPoint = true;
            digits += QLatin1Char('.');
        } else {
            break;
        }
    }
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok ? v : 0.0;
}

}  // namespace

double leadingNumber(const QString& text)
{
    return leadingNumberWith(text, false);
}

double leadingNumberAnyPoint(const QString& text)
{
    return leadingNumberWith(text, true);
}

// The separator goes before each digit that leaves a multiple of three digits after it, so 1234567
// becomes "1", sep, "234", sep, "567". The sign is added back at the end.
QString groupedThousands(qlonglong value)
{
    if (value == 0)
        return {};
    QString plain = QString::number(value < 0 ? -value : value);
    QString out;
    // Only the first QChar of the locale's group separator string is used.
    const QChar sep = QLocale(QLocale::Czech, QLocale::CzechRepublic).groupSeparator().at(0);
    for (int i = 0; i < plain.size(); ++i) {
        if (i > 0 && (plain.size() - i) % 3 == 0)
            out += sep;
        out += plain.at(i);
    }
    return value < 0 ? QLatin1Char('-') + out : out;
}

}  // namespace czech

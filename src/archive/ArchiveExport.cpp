#include "ArchiveExport.h"

#include "ArchiveRows.h"
#include "platform/CodePages.h"
#include "platform/FileReplace.h"
#include "platform/RuntimeError.h"
#include "reports/ReportRecord.h"

namespace archive {

namespace {

using namespace reports;

enum TextRule { AsStored, Cleaned };

struct TextField {
    const char* caption;
    Column column;
    TextRule rule;
};

// Captions as the file has always had them (čílso, the leading blank of IČO/DIČ).
const TextField kTextFields[] = {
    {"Číslo revize", lblRevizeCislo, AsStored},
    {"Druh revize", DruhRevize, AsStored},
    {"Datum revize", lblRevizeDne, AsStored},
    {"Název TNS", lblNazevTNS, AsStored},
    {"Výrobní čílso TNS", lblTNSVyrCis, AsStored},
    {"Rok výroby TNS", lblTNSRokVyr, AsStored},
    {"Objem TNS [L]", lblTNSObjem, AsStored},
    {"Nejvyšší pracovní přetlak TNS [MPa]", lblTNSMaxPracPretlak, AsStored},
    {"Zkušební přetlak TNS [MPa]", lblTNSMaxZkusPretlak, AsStored},
    {"Pracovní látka", lblTNSPracLatka, AsStored},
    {"Nejvyšší pracovní teplota", lblTNSNejPracTeplota, AsStored},
    {"Manometr - výrobní číslo", lblMMVyrCis, AsStored},
    {"Manometr - umístění", lblMMUmisteni, AsStored},
    {"Manometr - třída přesnosti", lblMMTridaPresnosti, AsStored},
    {"Manometr - rozsah", lblMMRozsah, AsStored},
    {"Manometr - průměr pouzdra", lblMMPrumPouzdra, AsStored},
    {"Manometr - označená min/max hodnota", lblMMMinMaxHodn, AsStored},
    {"Teploměr - výrobní číslo", lblTMVyrCis, AsStored},
    {"Teploměr - umístění", lblTMUmisteni, AsStored},
    {"Teploměr - rozsah", lblTMRozsah, AsStored},
    {"Teploměr - označená min/max hodnota", lblTMOznMaxHodnota, AsStored},
    {"Pojistný ventil - výrobní číslo", lblPVVyrCis, AsStored},
    {"Pojistný ventil - umístění", lblPVUmisteni, AsStored},
    {"Pojistný ventil - rozsah", lblPVRozsah, AsStored},
    {"Pojistný ventil - označená min/max hodnota", lblPVOznMaxHodnota, AsStored},
    {"Hladinoměr - výrobní číslo", lblHMVyrCis, AsStored},
    {"Hladinoměr - umístění", lblHMUmisteni, AsStored},
    {"Hladinoměr - označená min/max hladina", lblHMMinMaxHodnota, AsStored},
    {"Hladinoměr - typ", lblHMTyp, AsStored},
    {"Uzavírací armatura - umístění", lblUAUmisteni, AsStored},
    {"Uzavírací armatura - DN/PN", lblUADNPN, AsStored},
    {"Odkalovací armatura - DN/PN", lblOADNPN, AsStored},
    {"Firma - název", lblFirmaNazev, AsStored},
    {"Firma - město", lblFirmaPSCMesto, AsStored},
    {" Firma - IČO/DIČ", lblFirmaICODIC, AsStored},
    {"Revize číslo", lblRevizeCislo, AsStored},
    {"Datum revize", lblRevizeDne, AsStored},
    {"Dorvak", lblRevizeRevizak, AsStored},
    {"Osvědčení", lblRevizeOsvedceni, AsStored},
    {"Provozovatel - název", lblProvozovatelNazev, AsStored},
    {"Provozovatel - adresa", lblProvozovatelAdresa, AsStored},
    {"Provozovatel - město", lblProvozovatelPSCMesto, AsStored},
    {"Provozovatel - IČO", lblProvozovatelICO, AsStored},
    {"Středisko - název", lblStrediskoNazev, AsStored},
    {"Středisko - město", lblStrediskoMesto, AsStored},
    {"Středisko - osoba zodpovědná", lblStrediskoOsobaZodpovedna, AsStored},
    {"Středisko - obsluha", lblStrediskoObsluha, AsStored},
    {"Zjištěný stav", lblZjistenyStav, Cleaned},
    {"Doporučení", lblDoporuceni, Cleaned},
    {"Příslušenství", lblPrislusenstvi, AsStored},
    {"Vyjádření", lblVyjadreni, Cleaned},
    {"Poznámka", lblPoznamka, Cleaned},
    {"Manometr - Datum kontroly", lblDatumKontrolyMM, AsStored},
    {"Teploměr - Datum kontroly", lblDatumKontrolyTM, AsStored},
    {"Pojistný ventil - Datum kontroly", lblDatumKontrolyPV, AsStored},
    {"Hladinoměr - Datum kontroly", lblDatumKontrolyHM, AsStored},
    {"Bezpečnostní výstroj", BezpVystroj, AsStored},
    {"Umístění", lblTNSUmisteni, AsStored},
};

const QString kLineEnd = QStringLiteral("\r\n");
const QLatin1Char kSeparator(';');

// A field that holds the separator, a quote or a line break goes in quotes, inner quotes
// doubled, so that it stays one field of one record; any other field is written as it is.
QString quotedField(const QString& value)
{
    static const QString special = QStringLiteral(";\"\r\n");
    for (QChar c : value) {
        if (special.contains(c)) {
            QString inner = value;
            inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            return QLatin1Char('"') + inner + QLatin1Char('"');
        }
    }
    return value;
}

}  // namespace

QString cleanedText(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.remove(QLatin1Char('\n'));
    return out;
}

QString textHeaderLine()
{
    QString line;
    for (const TextField& f : kTextFields)
        line += QString::fromUtf8(f.caption) + kSeparator;
    return line + kLineEnd;
}

QString textRecordLine(const ArchiveRows& rows, int row)
{
    QString line;
    line.reserve(2048);
    bool first = true;
    for (const TextField& f : kTextFields) {
        if (!first)
            line += kSeparator;
        first = false;
        const QVariant v = rows.value(row, f.column);
        if (v.isNull())
            continue;
        line += quotedField(f.rule == Cleaned ? cleanedText(v.toString()) : v.toString());
    }
    return line + kLineEnd;
}

ExportCount writeTextExport(const QString& path, const QList<qint32>& ids)
{
    const ArchiveRows read = readArchiveRows(ids);
    QString text = textHeaderLine();
    for (int r = 0; r < read.count(); ++r)
        text += textRecordLine(read, r);
    if (!filereplace::replaceContent(path, codepages::toWindows1250(text)))
        throw RuntimeError(75, QStringLiteral("Soubor %1 nelze zapsat.").arg(path), QStringLiteral("Export do TXT"));
    ExportCount done;
    done.rows = read.count();
    done.skipped = read.missing;
    if (done.rows > 0)
        done.lastId = read.id(done.rows - 1);
    return done;
}

QString exportSummary(const ExportCount& done)
{
    QStringList parts;
    if (done.skipped > 0)
        parts << QStringLiteral("Vybraných řádků, které už v archivu nejsou a nebyly vyexportovány: %1.").arg(done.skipped);
    if (done.emptied > 0)
        parts << QStringLiteral("Hodnot, které se do buňky nevešly a zůstaly prázdné: %1.").arg(done.emptied);
    if (parts.isEmpty())
        return {};
    return QStringLiteral("Vyexportováno řádků: %1.\n").arg(done.rows) + parts.join(QLatin1Char('\n'));
}

QString exportPath(const QString& chosen, const QString& extension)
{
    if (chosen.isEmpty())
        return {};
    return chosen.endsWith(extension, Qt::CaseSensitive) ? chosen : chosen + extension;
}

}  // namespace archive

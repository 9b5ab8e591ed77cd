/*
 * Writes archived reports to a semicolon-separated text file in code page 1250, and builds the
 * message shown after an export. kTextFields fixes the order, caption and cleaning rule of every
 * column, so the header line and each record stay aligned. writeTextExport reads rows in batches
 * through readArchiveRows, turns each row into a CR LF record and writes each batch as it arrives.
 * It counts the rows written, the missing ids and the last id.
 */
#include "ArchiveExport.h"

#include "ArchiveRows.h"
#include "platform/CodePages.h"
#include "platform/FileReplace.h"
#include "platform/MessageText.h"
#include "platform/RuntimeError.h"
#include "reports/ReportRecord.h"

#include <QIODevice>

namespace archive {

namespace {

using namespace reports;

// AsStored writes the value unchanged; Cleaned is used for the four free-text fields and takes out
// their line breaks.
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

// The header's line end; records end in the same CR LF, appended as bytes.
const QString kLineEnd = QStringLiteral("\r\n");
const QLatin1Char kSeparator(';');

// Only when this is true is a cleaned copy made.
bool holdsLineBreak(QStringView text)
{
    for (QChar c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    return false;
}

bool needsQuotes(QStringView text)
{
    for (QChar c : text)
        if (c == QLatin1Char(';') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    return false;
}

// A field that holds the separator, a quote or a line break goes in quotes, inner quotes
// doubled, so that it stays one field of one record; any other field is written as it is.
QString quotedField(const QString& value)
{
    // Example: the value a;"b is written as "a;""b".
    if (!needsQuotes(value))
        return value;
    QString inner = value;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// The archive columns in field order. A column listed twice, such as lblRevizeCislo, is read only
// once by readArchiveRows.
QList<Column> textColumns()
{
    QList<Column> out;
    for (const TextField& f : kTextFields)
        out << f.column;
    return out;
}

// One row's record line in code page 1250, with its CR LF.
void appendTextRecord(QByteArray& out, const ArchiveRows& rows, int row)
{
    bool first = true;
    for (const TextField& f : kTextFields) {
        // A separator comes before every field but the first, so a record has no trailing
        // separator, unlike the header.
        if (!first)
            out += kSeparator.toLatin1();
        first = false;
        const QVariant v = rows.value(row, f.column);
        // A null value leaves the field empty; its separator is already written, so later fields
        // keep their places.
        if (v.isNull())
            continue;
        const QString text = v.toString();
        // Only Cleaned fields lose their breaks; any other text that holds one is kept intact in
        // quotes.
        const bool clean = f.rule == Cleaned && holdsLineBreak(text);
        codepages::appendWindows1250(out, quotedField(clean ? cleanedText(text) : text));
    }
    out += "\r\n";
}

}  // namespace

// Example: a\r\nb becomes a b, because the CR turns into a blank and then the LF is removed.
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

ExportCount writeTextExport(const QString& path, const QList<qint32>& ids)
{
    ExportCount done;
    const bool written = filereplace::replaceContent(path, [&](QIODevice& file) {
        // The header shares the buffer with the first batch, so both reach the file in the first
        // write.
        QByteArray text = codepages::toWindows1250(textHeaderLine());
        done.skipped = readArchiveRows(ids, textColumns(), [&](const ArchiveRows& batch) {
            for (int r = 0; r < batch.count(); ++r)
                appendTextRecord(text, batch, r);
            done.rows += batch.count();
            if (batch.count() > 0)
                done.lastId = batch.id(batch.count() - 1);
            // Emptying the buffer after each batch keeps only one batch in memory.
            file.write(text);
            text.truncate(0);
        });
        // Writes the header alone when ids is empty, since readArchiveRows then never calls back.
        // Otherwise the buffer is already empty here.
        file.write(text);
    });
    if (!written)
        throw RuntimeError(75, QStringLiteral("Soubor %1 nelze zapsat.").arg(messagetext::shortenedOutsideText(path)),
                           QStringLiteral("Export do TXT"));
    return done;
}

QString exportSummary(const ExportCount& done)
{
    QStringList parts;
    if (done.skipped > 0)
        parts << QStringLiteral("Vybraných řádků, které už v archivu nejsou a nebyly vyexportovány: %1.").arg(done.skipped);
    if (done.emptied > 0)
        parts << QStringLiteral("Hodnot, které se do buňky nevešly a zůstaly prázdné: %1.").arg(done.emptied);
    // With nothing skipped or emptied the summary is empty; the row count is shown only alongside
    // another part.
    if (parts.isEmpty())
        return {};
    return QStringLiteral("Vyexportováno řádků: %1.\n").arg(done.rows) + parts.join(QLatin1Char('\n'));
}

QString exportPath(const QString& chosen, const QString& extension)
{
    if (chosen.isEmpty())
        return {};
    // The test is case-sensitive: with .txt, a name ending in .TXT becomes name.TXT.txt.
    return chosen.endsWith(extension, Qt::CaseSensitive) ? chosen : chosen + extension;
}

}  // namespace archive

/*
 * Builds a ReportRecord from the rows of one inspection, and converts records to and from archive
 * rows. gatherReport reads the header from row 0 and fills the equipment columns from that row.
 * Each later row appends only the items whose id differs from the row before, joined with "/".
 * Afterwards it derives the fitted flags from the joined texts, adds the numbered lists,
 * accessories and statement, and finally stores prmIDTNS and BezpVystroj. Every value passes
 * through reportText, so a Null value becomes empty text. kColumnNames is indexed by Column in
 * columnName, archiveValues and fromArchiveRow, so it must keep the enum's order.
 */
#include "ReportRecord.h"

#include "platform/CzechFormat.h"
#include "platform/report/ReportData.h"

namespace reports {

namespace {

// One archive column name for each Column value, at the enum's position; a new Column needs its
// name inserted at the same place.
const char* const kColumnNames[columnCount] = {
    "prmIDTNS", "DruhRevize", "lblNazevTNS", "lblTNSVyrCis", "lblTNSRokVyr", "lblTNSObjem", "lblTNSMaxPracPretlak",
    "lblTNSMaxZkusPretlak", "lblTNSPracLatka", "lblTNSNejPracTeplota", "lblMMVyrCis", "lblMMUmisteni",
    "lblMMTridaPresnosti", "lblMMRozsah", "lblMMPrumPouzdra", "lblMMMinMaxHodn", "lblTMVyrCis", "lblTMUmisteni",
    "lblTMRozsah", "lblTMOznMaxHodnota", "lblPVVyrCis", "lblPVUmisteni", "lblPVRozsah", "lblPVOznMaxHodnota",
    "lblHMVyrCis", "lblHMUmisteni", "lblHMMinMaxHodnota", "lblHMTyp", "lblUAUmisteni", "lblUADNPN", "lblOADNPN",
    "lblFirmaNazev", "lblFirmaPSCMesto", "lblFirmaICODIC", "lblRevizeCislo", "lblRevizeDne", "lblRevizeRevizak",
    "lblRevizeOsvedceni", "lblProvozovatelNazev", "lblProvozovatelAdresa", "lblProvozovatelPSCMesto",
    "lblProvozovatelICO", "lblStrediskoNazev", "lblStrediskoMesto", "lblStrediskoOsobaZodpovedna",
    "lblStrediskoObsluha", "lblZjistenyStav", "lblDoporuceni", "lblPrislusenstvi", "lblVyjadreni", "lblPoznamka",
    "lblDatumKontrolyMM", "lblDatumKontrolyTM", "lblDatumKontrolyPV", "lblDatumKontrolyHM", "BezpVystroj",
    "lblTNSUmisteni"};

// Written into lblPoznamka of every gathered record, whatever the rows hold.
const QString kPoznamka = QStringLiteral("Do 14-ti dnů po uvedení do provozu je nutno provést 1. provozní revizi.");
// Placed before every list entry, so even the first entry of a list starts on a new line.
const QString kLineBreak = QStringLiteral("\r\n");
const QString kNeuvedeno = QStringLiteral("neuvedeno");
const QString kDash = QStringLiteral("-");
// checkDate keeps only dates strictly after this one, so 1.1.1920 itself prints empty.
const QDate kEarliestCheck(1920, 1, 1);

// The rows of one report, read by field name.
class Row {
public:
    // Keeps a reference to the data, so a Row must not outlive the ReportData it reads.
    Row(const report::ReportData& data, int row) : data_(data), row_(row) {}
    QVariant raw(const char* field) const { return data_.value(row_, QString::fromUtf8(field)); }
    bool isNull(const char* field) const { return raw(field).isNull(); }
    QString text(const char* field) const { return reportText(raw(field)); }
    // The field, or the substitute when it holds no value.
    QString orElse(const char* field, const QString& substitute) const
    {
        return isNull(field) ? substitute : text(field);
    }
    // A Null id reads as 0, the same value that PreviousIds starts with.
    qint64 id(const char* field) const { return isNull(field) ? 0 : raw(field).toLongLong(); }

private:
    const report::ReportData& data_;
    int row_;
};

// A QDate is used as it is, and a QDateTime keeps only its date. Anything else has its first ten
// characters read as an ISO date, so "2004-03-05 10:00" gives 5 March 2004, and other text gives
// an invalid date.
QDate dateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// x, then y; the "/" only when x holds more than blanks.
QString joined(const QString& x, const QString& y)
{
    // joined("12", "15") gives "12/15" and joined("", "15") gives "15". joined(" ", "15") gives "
    // 15", because the blank is kept even though no "/" is added.
    return x.trimmed().isEmpty() ? x + y : x + QLatin1Char('/') + y;
}

QString pair(const Row& r, const char* a, const char* b)
{
    // Each Null side becomes "-"; for example, dn 50 with a Null pn gives "[50/-]".
    return QLatin1Char('[') + r.orElse(a, kDash) + QLatin1Char('/') + r.orElse(b, kDash) + QLatin1Char(']');
}

// A value that reads as a number, written with a point and a leading blank when not negative.
QString numericText(const QString& text)
{
    const std::optional<double> n = czech::parseNumber(text);
    if (!n)
        return text;
    // A parsed 1.6 gives " 1.6" and -3 gives "-3", using up to 15 significant digits. Text that
    // czech::parseNumber does not read as a number was already returned unchanged.
    const QString written = QString::number(*n, 'g', 15);
    return *n < 0 ? written : QLatin1Char(' ') + written;
}

// True when the value equals none of the listed texts. The comparison is exact, so " -" does not
// match "-".
bool noneOf(const QString& value, std::initializer_list<const char*> empties)
{
    for (const char* e : empties)
        if (value == QString::fromUtf8(e))
            return false;
    return true;
}

QString checkDate(const Row& r, const char* field)
{
    const QDate d = dateOf(r.raw(field));
    // Empty when the field is Null, unreadable as a date, or not later than kEarliestCheck.
    return d.isValid() && d > kEarliestCheck ? czech::formatDate(d) : QString();
}

// Reads only the row it is given; gatherReport passes row 0. icoFirmy comes from the caller and
// not from the rows.
void readHeader(ReportRecord& z, const Row& r, const QString& icoFirmy)
{
    // The id is read as 64 bits and then narrowed to qint32.
    z.idTns = qint32(r.id("id_tns"));
    z[DruhRevize] = r.text("druh_revize");
    z[lblFirmaNazev] = r.text("fnazev");
    const QString street = r.text("fadresa");
    const QString postcode = r.text("fpsc");
    // An empty street or postcode drops its separator, so "Hlavní 5", "110 00", "Praha" gives
    // "Hlavní 5, 110 00 Praha", and with both empty only the town remains.
    z[lblFirmaPSCMesto] = (street.isEmpty() ? QString() : street + QStringLiteral(", "))
                          + (postcode.isEmpty() ? QString() : postcode + QLatin1Char(' ')) + r.text("fmesto");
    // Both prefixes are written even when icoFirmy or fdic is empty.
    z[lblFirmaICODIC] = QStringLiteral("IČO: ") + icoFirmy + QStringLiteral(" DIČ: ") + r.text("fdic");
    z[lblRevizeCislo] = r.text("cislo");
    z[lblRevizeDne] = r.text("dne");
    z[lblRevizeRevizak] = r.text("revizak_jmeno");
    z[lblRevizeOsvedceni] = r.text("revizak_opravneni");
    z[lblProvozovatelNazev] = r.text("pnazev");
    z[lblProvozovatelAdresa] = r.text("padresa");
    z[lblProvozovatelPSCMesto] = r.text("ppsc_mesto");
    // The prefix appears only when pico has text.
    z[lblProvozovatelICO] = r.text("pico").isEmpty() ? QString() : QStringLiteral("IČO: ") + r.text("pico");
    z[lblStrediskoNazev] = r.text("snazev");
    z[lblStrediskoMesto] = r.text("smesto");
    z[lblStrediskoOsobaZodpovedna] = r.text("sosoba_zodpovedna");
    // A single blank rather than empty text.
    z[lblStrediskoObsluha] = QStringLiteral(" ");
    z[lblTNSUmisteni] = r.text("tns_specifikace_umisteni");
    z[lblDatumKontrolyMM] = checkDate(r, "kontrola_manometru");
    z[lblDatumKontrolyTM] = checkDate(r, "kontrola_teploměru");
    z[lblDatumKontrolyPV] = checkDate(r, "kontrola_pojventilu");
    z[lblDatumKontrolyHM] = checkDate(r, "kontrola_hladinoměru");
}

// Pairs a record column with the field of the report row that fills it.
struct VesselField {
    Column column;
    const char* field;
};
// The kVessel fields are read with text, so a Null value gives empty text and not a substitute.
const VesselField kVessel[] = {{lblTNSVyrCis, "tns_vyr_cislo"},         {lblTNSRokVyr, "tns_rok_vyroby"},
                               {lblTNSObjem, "tns_objem"},              {lblTNSMaxPracPretlak, "tns_max_prac_pretlak"},
                               {lblTNSMaxZkusPretlak, "tns_zkusebni_pretlak"}, {lblTNSPracLatka, "tns_prac_latka"}};

const VesselField kManometer[] = {{lblMMVyrCis, "man_vyr_cislo"},
                                  {lblMMUmisteni, "man_umisteni"},
                                  {lblMMTridaPresnosti, "man_trida_presnosti"},
                                  {lblMMRozsah, "man_rozsah"},
                                  {lblMMPrumPouzdra, "man_prumer_pouzdra"}};
const VesselField kThermometer[] = {{lblTMVyrCis, "tepl_vyr_cislo_typ"}, {lblTMUmisteni, "tepl_umisteni"},
                                    {lblTMRozsah, "tepl_rozsah"},         {lblTMOznMaxHodnota, "tepl_max_hodnota"}};
const VesselField kValve[] = {{lblPVVyrCis, "pojvent_vyr_cislo"}, {lblPVUmisteni, "pojvent_umisteni"},
                              {lblPVRozsah, "pojvent_otev_tlak"}};
const VesselField kGauge[] = {{lblHMVyrCis, "hladmer_vyr_cis_typ"}, {lblHMUmisteni, "hladmer_umisteni"},
                              {lblHMTyp, "hladinomer_typ"}};

// The brackets are written even when the field is empty, giving "[]".
QString temperature(const Row& r) { return QLatin1Char('[') + r.text("tns_max_prac_teplota") + QLatin1Char(']'); }

void firstRow(ReportRecord& z, const Row& r)
{
    // The "(" opened here is closed by gatherReport only after all rows, so names of later spaces
    // land inside the parentheses.
    z[lblNazevTNS] = r.text("tns_specifikace_nazev") + QStringLiteral(" (") + r.text("tns_prostory_nazev");
    for (const VesselField& f : kVessel)
        z[f.column] = r.text(f.field);
    z[lblTNSNejPracTeplota] = temperature(r);

    // When id_manometr is Null these columns stay empty rather than "-", and setFittedFlags then
    // clears the MM flag because the serial is empty.
    if (!r.isNull("id_manometr")) {
        for (const VesselField& f : kManometer)
            z[f.column] = r.orElse(f.field, kNeuvedeno);
        // A serial of only blanks becomes "neuvedeno", so the MM flag stays set.
        if (z[lblMMVyrCis].trimmed().isEmpty())
            z[lblMMVyrCis] = kNeuvedeno;
        // Runs after the substitution; "neuvedeno" does not read as a number and so stays
        // unchanged.
        z[lblMMPrumPouzdra] = numericText(z[lblMMPrumPouzdra]);
        // Only the min field is tested: when it is Null the cell is "[-/-]", otherwise both values
        // are written as text.
        z[lblMMMinMaxHodn] = r.isNull("man_min_hodnota")
                                 ? QStringLiteral("[-/-]")
                                 : QLatin1Char('[') + r.text("man_min_hodnota") + QLatin1Char('/')
                                       + r.text("man_max_hodnota") + QLatin1Char(']');
    }
    // These groups have no id test on the first row, so each Null field prints as "-".
    for (const VesselField& f : kThermometer)
        z[f.column] = r.orElse(f.field, kDash);
    z[lblTMOznMaxHodnota] = numericText(z[lblTMOznMaxHodnota]);
    for (const VesselField& f : kValve)
        z[f.column] = r.orElse(f.field, kDash);
    z[lblPVOznMaxHodnota] = pair(r, "pojvent_dn", "pojvent_pn");
    for (const VesselField& f : kGauge)
        z[f.column] = r.orElse(f.field, kDash);
    z[lblHMMinMaxHodnota] = pair(r, "hladmer_min_hlad", "hladmer_max_hlad");
    z[lblUAUmisteni] = r.orElse("uzavarm_umisteni", kDash);
    z[lblUADNPN] = pair(r, "uzavarm_dn", "uzavarm_pn");
    z[lblOADNPN] = pair(r, "odkalarm_dn", "odkalarm_pn");
}

// The ids of the previous row: the space and the six kinds of equipment.
struct PreviousIds {
    // Taken from the row just before, with Null ids held as 0.
    qint64 space = 0, mm = 0, tm = 0, pv = 0, hm = 0, ua = 0, oa = 0;
};

// A Null id never counts as a new item. Only the immediately previous row is compared, so ids 3,
// 3, 5, 3 append the item 3 twice and the item 5 once.
bool isNewItem(const Row& r, const char* idField, qint64 previous)
{
    return !r.isNull(idField) && r.id(idField) != previous;
}

// For id_tns 4, 4, 7 the second row adds nothing to the space columns, and the third appends "/"
// plus its space name and joins each vessel value.
void followingRow(ReportRecord& z, const Row& r, const PreviousIds& p)
{
    if (r.id("id_tns") != p.space) {
        // The "/" is added even when the space name is empty, unlike joined.
        z[lblNazevTNS] += QLatin1Char('/') + r.text("tns_prostory_nazev");
        for (const VesselField& f : kVessel)
            z[f.column] = joined(z[f.column], r.text(f.field));
        z[lblTNSNejPracTeplota] = joined(z[lblTNSNejPracTeplota], temperature(r));
    }
    if (isNewItem(r, "id_manometr", p.mm)) {
        for (const VesselField& f : kManometer)
            z[f.column] = joined(z[f.column], r.orElse(f.field, kDash));
        // Unlike firstRow, this uses pair, so a Null min appends "[-/-]".
        z[lblMMMinMaxHodn] = joined(z[lblMMMinMaxHodn], pair(r, "man_min_hodnota", "man_max_hodnota"));
    }
    if (isNewItem(r, "id_teplomer", p.tm))
        for (const VesselField& f : kThermometer)
            z[f.column] = joined(z[f.column], r.orElse(f.field, kDash));
    if (isNewItem(r, "id_pojventil", p.pv)) {
        for (const VesselField& f : kValve)
            z[f.column] = joined(z[f.column], r.orElse(f.field, kDash));
        z[lblPVOznMaxHodnota] = joined(z[lblPVOznMaxHodnota], pair(r, "pojvent_dn", "pojvent_pn"));
    }
    if (isNewItem(r, "id_hladinomer", p.hm)) {
        for (const VesselField& f : kGauge)
            z[f.column] = joined(z[f.column], r.orElse(f.field, kDash));
        z[lblHMMinMaxHodnota] = joined(z[lblHMMinMaxHodnota], pair(r, "hladmer_min_hlad", "hladmer_max_hlad"));
    }
    if (isNewItem(r, "id_uzavarm", p.ua)) {
        z[lblUAUmisteni] = joined(z[lblUAUmisteni], r.orElse("uzavarm_umisteni", kDash));
        z[lblUADNPN] = joined(z[lblUADNPN], pair(r, "uzavarm_dn", "uzavarm_pn"));
    }
    if (isNewItem(r, "id_odkalarm", p.oa))
        z[lblOADNPN] = joined(z[lblOADNPN], pair(r, "odkalarm_dn", "odkalarm_pn"));
}

void setFittedFlags(ReportRecord& z)
{
    // A flag is cleared when the joined text is only placeholders; for example, two items both
    // without a serial give "-/-". The lists cover up to three joined placeholders.
    const auto single = [](const QString& v) { return noneOf(v, {"-", "-/-", "-/-/-", ""}); };
    z.fitted[MM] = single(z[lblMMVyrCis]);
    z.fitted[TM] = single(z[lblTMVyrCis]);
    z.fitted[PV] = single(z[lblPVVyrCis]);
    z.fitted[HM] = single(z[lblHMVyrCis]);
    z.fitted[UA] = single(z[lblUAUmisteni]);
    // The OA column holds pair texts, so its placeholders have the "[-/-]" form.
    z.fitted[OA] = noneOf(z[lblOADNPN], {"[-/-]/[-/-]", "[-/-]", "[-/-]/[-/-]/[-/-]", ""});
}

// Line break, the number with a leading blank when not negative, ") ", the text; per row.
QString numberedList(const report::ReportData* rows, const char* textField)
{
    QString out;
    // A missing list gives empty text.
    if (!rows)
        return out;
    for (int i = 0; i < rows->rowCount(); ++i) {
        const Row r(*rows, i);
        QString number = r.text("cislo");
        // cislo 3 gives "\r\n 3) text" and -1 gives "\r\n-1) text". A Null cislo gives "\r\n)
        // text".
        if (!r.isNull("cislo") && r.raw("cislo").toLongLong() >= 0)
            number.prepend(QLatin1Char(' '));
        out += kLineBreak + number + QStringLiteral(") ") + r.text(textField);
    }
    return out;
}

void readLists(ReportRecord& z, const ReportLists& lists)
{
    z[lblZjistenyStav] = numberedList(lists.stav, "stav");
    z[lblDoporuceni] = numberedList(lists.doporuceni, "doporuceni");
    z[lblPrislusenstvi].clear();
    z.fitted[Prislusenstvi] = false;
    // Rows with a Null nazev are skipped. The flag is set by the first kept row and stays false
    // when no row is kept.
    if (lists.prislusenstvi) {
        for (int i = 0; i < lists.prislusenstvi->rowCount(); ++i) {
            const Row r(*lists.prislusenstvi, i);
            if (r.isNull("nazev"))
                continue;
            z[lblPrislusenstvi] += kLineBreak + r.text("nazev").trimmed() + QStringLiteral(", ") + r.text("popis").trimmed();
            z.fitted[Prislusenstvi] = true;
        }
    }
    // Only the first statement row is used; no rows or no list gives empty text.
    const bool statement = lists.vyjadreni && lists.vyjadreni->rowCount() > 0;
    z[lblVyjadreni] = statement ? Row(*lists.vyjadreni, 0).text("vyjadreni") : QString();
    z[lblPoznamka] = kPoznamka;
}

}  // namespace

QString columnName(Column column) { return QString::fromLatin1(kColumnNames[column]); }

// Null or invalid values give empty text, and Double and Float go through czech::formatNumber.
// Every other type uses QVariant::toString, so integers print plainly.
QString reportText(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return czech::formatDate(value.toDate());
    case QMetaType::QDateTime:
        return czech::formatDate(value.toDateTime().date());
    case QMetaType::Double:
    case QMetaType::Float:
        return czech::formatNumber(value.toDouble());
    default:
        return value.toString();
    }
}

QString ReportRecord::bezpVystroj() const
{
    QString out;
    // One character per flag in Fitted order, so the result always has fittedCount characters.
    for (bool f : fitted)
        out += f ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

QVariantList ReportRecord::archiveValues() const
{
    // The number idTns stands in for the prmIDTNS column, which the loop skips by starting at
    // DruhRevize. That gives 1 + 56 = 57 values. BezpVystroj is recomputed from the flags rather
    // than taken from its stored text.
    QVariantList out{idTns};
    // An empty value is stored as an empty text: a null text would be bound as Null.
    for (int c = DruhRevize; c < columnCount; ++c)
        out << (c == BezpVystroj ? bezpVystroj() : values[c].isNull() ? QStringLiteral("") : values[c]);
    return out;
}

ReportRecord ReportRecord::fromArchiveRow(const report::ReportData& row, int index)
{
    ReportRecord z;
    for (int c = 0; c < columnCount; ++c)
        z.values[c] = reportText(row.value(index, QString::fromLatin1(kColumnNames[c])));
    // Text that is not an integer gives 0.
    z.idTns = z[prmIDTNS].toInt();
    for (int f = 0; f < fittedCount; ++f)
        z.fitted[f] = z[BezpVystroj].mid(f, 1) == QLatin1String("1");
    return z;
}

// Requires at least one row, because readHeader reads row 0 before the loop.
ReportRecord gatherReport(const report::ReportData& rows, const ReportLists& lists, const QString& icoFirmy)
{
    ReportRecord z;
    // Every flag starts true. setFittedFlags then sets the six equipment flags and readLists sets
    // Prislusenstvi.
    z.fitted.fill(true);
    readHeader(z, Row(rows, 0), icoFirmy);
    PreviousIds previous;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const Row r(rows, i);
        if (i == 0)
            firstRow(z, r);
        else
            followingRow(z, r, previous);
        // Stored after each row, so each row is compared only with the one just before it.
        previous = {r.id("id_tns"), r.id("id_manometr"), r.id("id_teplomer"), r.id("id_pojventil"),
                    r.id("id_hladinomer"), r.id("id_uzavarm"), r.id("id_odkalarm")};
    }
    // Closes the "(" from firstRow after all appended space names.
    z[lblNazevTNS] += QLatin1Char(')');
    setFittedFlags(z);
    readLists(z, lists);
    z[prmIDTNS] = QString::number(z.idTns);
    // Derived last, from the flags that setFittedFlags and readLists have just set.
    z[BezpVystroj] = z.bezpVystroj();
    return z;
}

}  // namespace reports

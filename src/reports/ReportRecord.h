#pragma once
#include <QString>
#include <QVariantList>
#include <array>

namespace report {
class ReportData;
}

// One printed inspection report: the 57 values of its archive row, each as the text that its
// label prints, and the seven fitted-equipment flags.
namespace reports {

enum Column {
    prmIDTNS, DruhRevize, lblNazevTNS, lblTNSVyrCis, lblTNSRokVyr, lblTNSObjem, lblTNSMaxPracPretlak,
    lblTNSMaxZkusPretlak, lblTNSPracLatka, lblTNSNejPracTeplota, lblMMVyrCis, lblMMUmisteni,
    lblMMTridaPresnosti, lblMMRozsah, lblMMPrumPouzdra, lblMMMinMaxHodn, lblTMVyrCis, lblTMUmisteni,
    lblTMRozsah, lblTMOznMaxHodnota, lblPVVyrCis, lblPVUmisteni, lblPVRozsah, lblPVOznMaxHodnota,
    lblHMVyrCis, lblHMUmisteni, lblHMMinMaxHodnota, lblHMTyp, lblUAUmisteni, lblUADNPN, lblOADNPN,
    lblFirmaNazev, lblFirmaPSCMesto, lblFirmaICODIC, lblRevizeCislo, lblRevizeDne, lblRevizeRevizak,
    lblRevizeOsvedceni, lblProvozovatelNazev, lblProvozovatelAdresa, lblProvozovatelPSCMesto,
    lblProvozovatelICO, lblStrediskoNazev, lblStrediskoMesto, lblStrediskoOsobaZodpovedna,
    lblStrediskoObsluha, lblZjistenyStav, lblDoporuceni, lblPrislusenstvi, lblVyjadreni, lblPoznamka,
    lblDatumKontrolyMM, lblDatumKontrolyTM, lblDatumKontrolyPV, lblDatumKontrolyHM, BezpVystroj,
    lblTNSUmisteni,
    columnCount
};

// The archive column of a value, as the archive table names it.
QString columnName(Column column);

// Fitted equipment, in the order of the fitted-equipment string.
enum Fitted { MM, TM, PV, HM, UA, OA, Prislusenstvi, fittedCount };

struct ReportRecord {
    qint32 idTns = 0;
    std::array<QString, columnCount> values;   // prmIDTNS and BezpVystroj are derived
    std::array<bool, fittedCount> fitted{};

    const QString& operator[](Column c) const { return values[c]; }
    QString& operator[](Column c) { return values[c]; }

    // Seven characters "1"/"0": MM, TM, PV, HM, UA, OA, other accessories.
    QString bezpVystroj() const;
    // The 57 values of updRevize_Archiv: the space id as a number, then texts in column order.
    QVariantList archiveValues() const;
    // A record rebuilt from a stored archive row (values by column name), flags decoded from
    // BezpVystroj: a flag is set when its character is "1".
    static ReportRecord fromArchiveRow(const report::ReportData& row, int index = 0);
};

// The lists of one inspection, as their commands return them.
struct ReportLists {
    const report::ReportData* stav = nullptr;           // cislo, stav
    const report::ReportData* doporuceni = nullptr;     // cislo, doporuceni
    const report::ReportData* vyjadreni = nullptr;      // vyjadreni
    const report::ReportData* prislusenstvi = nullptr;  // nazev, popis
};

// Merges the report rows of one inspection (sqlRevizniZprava, at least one row) and its lists
// into the record. A Null anywhere becomes the empty text; dates read "5.3.2004", numbers
// with a decimal comma.
ReportRecord gatherReport(const report::ReportData& rows, const ReportLists& lists, const QString& icoFirmy);

// The one text form of a report value: Null empty, dates "5.3.2004", numbers "1,6".
QString reportText(const QVariant& value);

}  // namespace reports

/*
 * Picks the layout for a record's inspection kind and fills its labels from the record. kKinds
 * maps each kind's exact text to a standard and a customer factory, plus the Part flags that say
 * which blocks that layout has. filledReport builds the chosen layout, and Filler copies values
 * into controls looked up by section and name, hiding equipment that is not fitted. The flags must
 * match what the layout built, because Filler reaches every control only by name.
 */
#include "ReportFill.h"

#include "InspectionLayouts.h"

namespace reports {

namespace {

using report::DataReport;
using Factory = DataReport (*)();

// Bit flags, so that one int per kind can name several parts.
enum Part { ManometerBlock = 1, OtherGauges = 2, Fittings = 4, Accessories = 8, CheckDates = 16 };

// kind is compared with the record's kind text, and parts limits Filler to the controls that
// layout has.
struct KindFill {
    const char* kind;
    Factory standard;
    Factory customer;
    int parts;
};

// Order sets the list returned by reportKinds, and the first entry with matching text is used.
const KindFill kKinds[] = {
    {"Výchozí revize", rptRevizeVychozi4, rptRevizeVychozi4_Harvel, ManometerBlock | OtherGauges | Fittings | Accessories},
    {"Provozní revize", rptRevizeProvozni4, rptRevizeProvozni4_Harvel,
     ManometerBlock | OtherGauges | Accessories | CheckDates},
    {"1. Provozní revize", rptRevizePrvniProvozni, rptRevizePrvniProvozni_Harvel, ManometerBlock | OtherGauges | Accessories},
    {"Stavební zkouška", rptRevizeStavebni2, rptRevizeStavebni2_Harvel, 0},
    {"Zkouška těsnosti", rptRevizeTesnost, rptRevizeTesnost_Harvel, ManometerBlock},
    {"Tlaková zkouška", rptRevizeTlak, rptRevizeTlak_Harvel, ManometerBlock},
    {"Vnitřní revize", rptRevizeVnitrni, rptRevizeVnitrni_Harvel, 0},
};

const QString kHeader = QStringLiteral("ReportHeader");

// Rows 1 to 24: firm, report, operator, centre and vessel.
const Column kHeaderRows[] = {
    lblFirmaNazev, lblFirmaPSCMesto, lblFirmaICODIC, lblRevizeCislo, lblRevizeDne, lblRevizeRevizak,
    lblRevizeOsvedceni, lblProvozovatelNazev, lblProvozovatelAdresa, lblProvozovatelPSCMesto, lblProvozovatelICO,
    lblStrediskoNazev, lblStrediskoMesto, lblStrediskoOsobaZodpovedna, lblStrediskoObsluha, lblTNSUmisteni,
    lblNazevTNS, lblTNSVyrCis, lblTNSRokVyr, lblTNSObjem, lblTNSMaxPracPretlak, lblTNSMaxZkusPretlak,
    lblTNSPracLatka, lblTNSNejPracTeplota};

// A gauge block: its fitted flag in the record, its empty label, its value columns and its
// check-date column.
struct EquipmentBlock {
    Fitted flag;
    const char* fittedLabel;
    std::initializer_list<Column> values;
    Column checkDate;
};

// Four blocks only; the two fittings and the accessories are handled directly in fill().
const EquipmentBlock kBlocks[] = {
    {MM, "lblMMJeOsazen",
     {lblMMVyrCis, lblMMUmisteni, lblMMRozsah, lblMMTridaPresnosti, lblMMPrumPouzdra, lblMMMinMaxHodn},
     lblDatumKontrolyMM},
    {TM, "lblTMJeOsazen", {lblTMVyrCis, lblTMUmisteni, lblTMRozsah, lblTMOznMaxHodnota}, lblDatumKontrolyTM},
    {PV, "lblPVJeOsazen", {lblPVVyrCis, lblPVUmisteni, lblPVRozsah, lblPVOznMaxHodnota}, lblDatumKontrolyPV},
    {HM, "lblHMJeOsazen", {lblHMVyrCis, lblHMUmisteni, lblHMMinMaxHodnota, lblHMTyp}, lblDatumKontrolyHM},
};

// Holds references to the report and the record, so both must outlive it; filledReport uses it as
// a temporary.
class Filler {
public:
    Filler(DataReport& r, const ReportRecord& z) : r_(r), z_(z) {}

    // Fills the header rows first, then blocks, fittings, the two PageHeader texts, accessories
    // and lblVyjadreni in ReportFooter.
    void fill(int parts)
    {
        for (Column c : kHeaderRows)
            setCaption(kHeader, c, captionOf(c));
        for (const EquipmentBlock& b : kBlocks) {
            // The block flagged MM needs ManometerBlock and the other three need OtherGauges; for
            // example, 'Zkouška těsnosti' fills only that first block.
            if (b.flag == MM ? (parts & ManometerBlock) : (parts & OtherGauges))
                block(b, parts & CheckDates);
        }
        // Both empty fitted labels are hidden and both values copied without consulting the
        // record's fitted flags.
        if (parts & Fittings) {
            hide(QStringLiteral("lblUAJeOsazen"));
            setCaption(kHeader, lblUAUmisteni, z_[lblUAUmisteni]);
            setCaption(kHeader, lblUADNPN, z_[lblUADNPN]);
            hide(QStringLiteral("lblOAJeOsazen"));
            setCaption(kHeader, lblOADNPN, z_[lblOADNPN]);
        }
        setCaption(QStringLiteral("PageHeader"), lblZjistenyStav, z_[lblZjistenyStav]);
        setCaption(QStringLiteral("PageHeader"), lblDoporuceni, z_[lblDoporuceni]);
        if (parts & Accessories) {
            setCaption(kHeader, lblPrislusenstvi, z_[lblPrislusenstvi]);
            // When accessories are not fitted, the empty label gets a text, and the list caption
            // is still set from the record.
            if (!z_.fitted[Prislusenstvi])
                r_.control(kHeader, QStringLiteral("lblPrislusenstviNeosazeno")).setCaption(QStringLiteral("  neosazeno "));
        }
        setCaption(QStringLiteral("ReportFooter"), lblVyjadreni, z_[lblVyjadreni]);
    }

private:
    // The two prefixed captions; a missing number or date leaves the whole caption empty.
    QString captionOf(Column c) const
    {
        const QString& v = z_[c];
        // For example, '12' becomes 'Číslo revize: 12', while an empty value stays empty so no
        // lone prefix prints.
        if (c == lblRevizeCislo)
            return v.isEmpty() ? v : QStringLiteral("Číslo revize: ") + v;
        if (c == lblRevizeDne)
            return v.isEmpty() ? v : QStringLiteral("Datum revize: ") + v;
        return v;
    }

    void setCaption(const QString& section, Column c, const QString& caption)
    {
        r_.control(section, columnName(c)).setCaption(caption);
    }

    void hide(const QString& name) { r_.control(kHeader, name).setVisible(false); }

    void block(const EquipmentBlock& b, bool checkDate)
    {
        // Fitted: hide the empty label and copy the values. Not fitted: give that label a text and
        // hide the values and any check date.
        if (z_.fitted[b.flag]) {
            hide(QString::fromLatin1(b.fittedLabel));
            for (Column c : b.values)
                setCaption(kHeader, c, z_[c]);
            if (checkDate) {
                setCaption(kHeader, b.checkDate, z_[b.checkDate]);
                // The layout may start a check date hidden (lblDatumKontrolyHM in the Provozni4
                // layouts), so it is shown explicitly.
                r_.control(kHeader, columnName(b.checkDate)).setVisible(true);
            }
            return;
        }
        r_.control(kHeader, QString::fromLatin1(b.fittedLabel)).setCaption(QStringLiteral("  neosazen"));
        for (Column c : b.values)
            hide(columnName(c));
        if (checkDate)
            hide(columnName(b.checkDate));
    }

    DataReport& r_;
    const ReportRecord& z_;
};

}  // namespace

bool isCustomerOperator(const QString& operatorName)
{
    // A case-insensitive substring test, so the name matches if it appears anywhere in the
    // operator name, in any letter case.
    return operatorName.contains(QLatin1String("harvel"), Qt::CaseInsensitive);
}

QStringList reportKinds()
{
    QStringList out;
    for (const KindFill& k : kKinds)
        out << QString::fromUtf8(k.kind);
    return out;
}

std::optional<DataReport> filledReport(const ReportRecord& record, const QString& operatorName, LayoutChoice choice)
{
    for (const KindFill& k : kKinds) {
        // Exact, case-sensitive comparison with the kind text.
        if (record[DruhRevize] != QString::fromUtf8(k.kind))
            continue;
        // The customer layout needs both this choice and a matching operator; otherwise the
        // standard layout is built.
        const bool customer = choice == LayoutChoice::CustomerByOperator && isCustomerOperator(operatorName);
        DataReport r = customer ? k.customer() : k.standard();
        Filler(r, record).fill(k.parts);
        return r;
    }
    // A kind text that is not in kKinds yields no report.
    return std::nullopt;
}

}  // namespace reports

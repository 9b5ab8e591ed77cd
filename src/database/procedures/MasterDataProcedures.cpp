/*
 * Registers two read-only selects: every inspector in id order with a display name, and the
 * pressure spaces of one specification, matched on id_tns with argument 0, in id order.
 */
#include "Registry.h"

// Procedures of the master data that the core's tests need: inspectors, pressure spaces.
namespace procedures {

namespace {

// COALESCE turns a missing surname or first name into empty text and no TRIM follows, so one
// missing part leaves a leading or trailing space.
const QString kRevizaci = QStringLiteral(
    "SELECT revizaci.*, COALESCE(prijmeni, '') || ' ' || COALESCE(jmeno, '') AS prijmeni_jmeno "
    "FROM revizaci ORDER BY id");

const QString kProstoryPodleSpecifikace = QStringLiteral(
    "SELECT id, id_tns, tns_nazev, vyhrazeny, tns_vyr_cislo, tns_rok_vyroby, tns_objem, tns_max_prac_pretlak, "
    "tns_zkusebni_pretlak, tns_prac_latka, tns_max_prac_teplota, datum_vychozi, datum_1_tz, perioda_provoz, "
    "perioda_vnitrni, perioda_tesnost, perioda_tlak "
    "FROM tns_prostory WHERE id_tns = ? ORDER BY id");

}  // namespace

void registerMasterDataProcedures()
{
    registerProcedure(QStringLiteral("sqlRevizaci"), Access::ReadOnly, [](Context& c, const QVariantList&) -> std::optional<Result> {
        return c.select(kRevizaci);
    });
    registerProcedure(QStringLiteral("sqlTNS_prostory_podle_specifikace"), Access::ReadOnly,
                      [](Context& c, const QVariantList& a) -> std::optional<Result> {
                          return c.select(kProstoryPodleSpecifikace, {intArg(a, 0)});
                      });
}

}  // namespace procedures

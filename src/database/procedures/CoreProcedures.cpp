/*
 * Registers four read-only procedures of the application core. Two fetch a text or a button label
 * by the id in the first argument, one lists staff due for training or a medical examination, and
 * one returns the company records.
 */
#include "Registry.h"

#include "platform/Clock.h"

// Procedures of the application core: documents, desktop, company record.
namespace procedures {

namespace {

const QString kTexty = QStringLiteral("SELECT id, text FROM texty WHERE id = ?");

const QString kPopisky = QStringLiteral("SELECT tlacitko, popis FROM popisky WHERE tlacitko = ?");

// Staff whose next training or medical examination is due by the limit (or already past).
const QString kObsluhyNevyskolene = QStringLiteral(
    "SELECT obsluhy.prijmeni, obsluhy.jmeno, obsluhy.rc, strediska.nazev AS nazev_stredisko, "
    "provozovatel.nazev AS nazev_provozovatel, obsluhy.pristi_skoleni, obsluhy.pristi_lek_prohl, "
    "obsluhy.id, obsluhy.id_strediska "
    "FROM obsluhy "
    "JOIN strediska ON strediska.id = obsluhy.id_strediska "
    "JOIN provozovatel ON provozovatel.id = strediska.id_provozovatele "
    "WHERE obsluhy.pristi_skoleni <= ? OR obsluhy.pristi_lek_prohl <= ? "
    "ORDER BY obsluhy.prijmeni, obsluhy.jmeno, obsluhy.id");

// SELECT * hands back whatever columns the firma table has, in id order.
const QString kFirma = QStringLiteral("SELECT * FROM firma ORDER BY id");

}  // namespace

void registerCoreProcedures()
{
    registerProcedure(QStringLiteral("sqlTexty"), Access::ReadOnly, [](Context& c, const QVariantList& a) -> std::optional<Result> {
        // The first argument is read as an integer id; at most one row comes back.
        return c.select(kTexty, {intArg(a, 0)});
    });
    registerProcedure(QStringLiteral("sqlPopisky_hot_key"), Access::ReadOnly, [](Context& c, const QVariantList& a) -> std::optional<Result> {
        return c.select(kPopisky, {intArg(a, 0)});
    });
    registerProcedure(QStringLiteral("sqlObsluhy_nevyskolene"), Access::ReadOnly, [](Context& c, const QVariantList&) -> std::optional<Result> {
        // The limit is today plus six months, so the list shows staff with anything due within
        // that time as well as anything already overdue. A training due in five months is listed;
        // one due in seven is not.
        const QDate limit = appclock::today().addMonths(6);
        // The same limit is bound twice, once for each placeholder: the training date and the
        // examination date.
        return c.select(kObsluhyNevyskolene, {limit, limit});
    });
    registerProcedure(QStringLiteral("sqlFirma"), Access::ReadOnly, [](Context& c, const QVariantList&) -> std::optional<Result> {
        return c.select(kFirma);
    });
}

}  // namespace procedures

#include "Registry.h"

#include "platform/RuntimeError.h"

// Procedures of the company window: the template price list, copying a price list, and the
// frequent texts of the inspection editor.
namespace procedures {

namespace {

// Template items have no operator; kod_ukon_objem is the code padded to 10, a blank and the act.
const QString kCenikVzor = QStringLiteral(
    "SELECT id, kod, ukon, objem_min, objem_max, cena, koruny, id_provozovatel, cena_procenta, "
    "substr(COALESCE(kod, '') || '          ', 1, 10) || ' ' || COALESCE(ukon, '') AS kod_ukon_objem "
    "FROM cenik WHERE id_provozovatel IS NULL ORDER BY id");

const QString kCenikColumns = QStringLiteral("kod, ukon, objem_min, objem_max, cena, koruny, cena_procenta, mer_jed, objem");

const QString kDoporuceni = QStringLiteral("SELECT id, text, pridat FROM doporuceni ORDER BY id");
const QString kVyjadreni = QStringLiteral("SELECT id, text, pridat FROM vyjadreni ORDER BY id");

constexpr int kNoOperator = 3021;

void requireOperator(Context& c, qint32 id, const QString& what)
{
    if (!c.select(QStringLiteral("SELECT id FROM provozovatel WHERE id = ?"), {id}).rows.isEmpty())
        return;
    throw RuntimeError(kNoOperator, QStringLiteral("%1 (id %2) neexistuje.").arg(what).arg(id),
                       QStringLiteral("spCenik_kopirovat"));
}

// Replaces the target operator's items by a copy of the source's (0: the template). A list
// copied onto itself stays as it is.
std::optional<Result> copyPriceList(Context& c, const QVariantList& a)
{
    const qint32 target = intArg(a, 0);
    const qint32 source = intArg(a, 1);
    requireOperator(c, target, QStringLiteral("Provozovatel, do kterého se ceník kopíruje,"));
    if (source != 0)
        requireOperator(c, source, QStringLiteral("Provozovatel, jehož ceník se kopíruje,"));
    if (source == target)
        return std::nullopt;
    c.execute(QStringLiteral("DELETE FROM cenik WHERE id_provozovatel = ?"), {target});
    const QString from = source == 0 ? QStringLiteral("id_provozovatel IS NULL") : QStringLiteral("id_provozovatel = ?");
    QVariantList values{target};
    if (source != 0)
        values << source;
    c.execute(QStringLiteral("INSERT INTO cenik (id_provozovatel, %1) SELECT ?, %1 FROM cenik WHERE %2 ORDER BY id")
                  .arg(kCenikColumns, from),
              values, QStringLiteral("cenik"));
    return std::nullopt;
}

}  // namespace

void registerCompanyProcedures()
{
    registerProcedure(QStringLiteral("sqlCenik_vzor"), Access::ReadOnly, [](Context& c, const QVariantList&) -> std::optional<Result> {
        return c.select(kCenikVzor);
    });
    registerProcedure(QStringLiteral("spCenik_kopirovat"), Access::Writes, copyPriceList);
    registerProcedure(QStringLiteral("sqlDoporuceni_zdroj"), Access::ReadOnly, [](Context& c, const QVariantList&) -> std::optional<Result> {
        return c.select(kDoporuceni);
    });
    registerProcedure(QStringLiteral("sqlVyjadreni"), Access::ReadOnly, [](Context& c, const QVariantList&) -> std::optional<Result> {
        return c.select(kVyjadreni);
    });
}

}  // namespace procedures

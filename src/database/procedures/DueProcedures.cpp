/*
 * Builds the selection of pressure spaces behind the due-inspection list and looks up the stored
 * date and period of an inspection kind. selection joins each space to its vessel, centre and
 * operator. It leaves retired vessels out, adds filters for a chosen operator or centre, and
 * orders the rows. vyberTNSRevizeNeprovedene and dueInputs both use it, with different column
 * lists, so their rows come in the same order. kindColumns maps kind names to column pairs for
 * zjistiRevizi and other callers.
 */
#include "DueProcedures.h"

namespace procedures {

namespace {

// The space's id is given the alias ID, the name under which callers read it.
const QString kSpaceColumns = QStringLiteral(
    "p.id AS ID, s.tns_evidencni_cislo, pv.nazev AS pnazev, st.nazev AS snazev, s.tns_nazev, "
    "s.tns_vyr_cislo, p.tns_nazev AS prostory_nazev");

// Starts with a comma because it is always appended after kSpaceColumns, never used alone.
const QString kRegisterColumns = QStringLiteral(
    ", p.datum_provozni, p.perioda_provoz, p.datum_vnitrni, p.perioda_vnitrni, "
    "p.datum_zkouska_tesnosti, p.perioda_tesnost, p.datum_tlakova_zkouska, p.perioda_tlak");

// Retired vessels are left out; ties of names fall back to the ids so both engines agree.
const QString kSpacesFrom = QStringLiteral(
    " FROM tns_prostory p"
    " JOIN tns_specifikace s ON s.id = p.id_tns"
    " JOIN strediska st ON st.id = s.id_strediska"
    " JOIN provozovatel pv ON pv.id = st.id_provozovatele"
    " WHERE COALESCE(s.vyrazena, 0) = 0");
const QString kSpacesOrder = QStringLiteral(
    " ORDER BY COALESCE(pv.nazev, ''), pv.id, COALESCE(st.nazev, ''), st.id,"
    " COALESCE(s.tns_evidencni_cislo, ''), p.id");

// The selection's statement after SELECT columns: a condition only for a chosen operator
// or centre, on the id alone, so the engine walks the indexes from it.
Statement selection(const QString& columns, qint32 provozovatel, qint32 stredisko)
{
    // kSpacesFrom already ends in a WHERE condition, so each filter below is joined with AND.
    Statement statement{QStringLiteral("SELECT ") + columns + kSpacesFrom, {}};
    // 0 means no filter. For operator 4 and centre 0, the statement gains " AND pv.id = ?" and the
    // values become {4}.
    if (provozovatel != 0) {
        statement.sql += QStringLiteral(" AND pv.id = ?");
        statement.values << provozovatel;
    }
    if (stredisko != 0) {
        statement.sql += QStringLiteral(" AND st.id = ?");
        statement.values << stredisko;
    }
    // The ORDER BY goes last, after any filters, so both filters are placed before it.
    statement.sql += kSpacesOrder;
    return statement;
}

}  // namespace

// The table is built once, on the first call. Two kind names share the operating-inspection
// columns.
std::optional<KindColumns> kindColumns(const QString& kind)
{
    static const QHash<QString, KindColumns> columns{
        {QStringLiteral("Provozní revize"), {QStringLiteral("datum_provozni"), QStringLiteral("perioda_provoz")}},
        {QStringLiteral("1. Provozní revize"), {QStringLiteral("datum_provozni"), QStringLiteral("perioda_provoz")}},
        {QStringLiteral("Vnitřní revize"), {QStringLiteral("datum_vnitrni"), QStringLiteral("perioda_vnitrni")}},
        {QStringLiteral("Zkouška těsnosti"),
         {QStringLiteral("datum_zkouska_tesnosti"), QStringLiteral("perioda_tesnost")}},
        {QStringLiteral("Tlaková zkouška"),
         {QStringLiteral("datum_tlakova_zkouska"), QStringLiteral("perioda_tlak")}},
    };
    // The match is exact and case-sensitive; any other spelling of a kind gives nothing.
    const auto it = columns.constFind(kind);
    if (it == columns.constEnd())
        return std::nullopt;
    return *it;
}

Result vyberTNSRevizeNeprovedene(Context& context, qint32 provozovatel, qint32 stredisko)
{
    const Statement statement = selection(kSpaceColumns, provozovatel, stredisko);
    return context.select(statement.sql, statement.values);
}

Result zjistiRevizi(Context& context, qint32 prostor, const QString& kind)
{
    const std::optional<KindColumns> columns = kindColumns(kind);
    // An unknown kind runs no query and returns an empty result that still names both columns, so
    // callers read the same shape either way.
    if (!columns)
        return Result{{QStringLiteral("datum_revize"), QStringLiteral("perioda")}, {}};
    // Column names come from the fixed table above, never from the caller's text.
    const QString sql = QStringLiteral("SELECT %1 AS datum_revize, %2 AS perioda FROM tns_prostory "
                                       "WHERE id = ? AND %1 IS NOT NULL AND %2 IS NOT NULL")
                            .arg(columns->date, columns->period);
    // The space's id is the only value bound; the column names were put into the SQL text above.
    return context.select(sql, {prostor});
}

// Adds the register columns to the same selection, so the filters and the row order match
// vyberTNSRevizeNeprovedene.
Statement dueInputsStatement(qint32 provozovatel, qint32 stredisko)
{
    return selection(kSpaceColumns + kRegisterColumns, provozovatel, stredisko);
}

Result dueInputs(Context& context, qint32 provozovatel, qint32 stredisko)
{
    const Statement statement = dueInputsStatement(provozovatel, stredisko);
    return context.select(statement.sql, statement.values);
}

// Only the two named procedures are registered; dueInputs and dueInputsStatement are called
// directly.
void registerDueProcedures()
{
    registerProcedure(QStringLiteral("sqlVyberTNSRevizeNeprovedene"), Access::ReadOnly,
                      [](Context& context, const QVariantList& args) -> std::optional<Result> {
                          return vyberTNSRevizeNeprovedene(context, intArg(args, 0), intArg(args, 1));
                      });
    registerProcedure(QStringLiteral("sql_zjisti_revizi_v_prostorech"), Access::ReadOnly,
                      [](Context& context, const QVariantList& args) -> std::optional<Result> {
                          return zjistiRevizi(context, intArg(args, 0), textArg(args, 1));
                      });
}

}  // namespace procedures

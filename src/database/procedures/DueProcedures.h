#pragma once
#include "Registry.h"

#include <QDate>
#include <QHash>
#include <optional>

// Bodies of the procedures that feed the due-inspection list, callable inside a caller's
// own transaction as well as by name.
namespace procedures {

// The register's columns of the last date and the period of a kind; "1. Provozní revize"
// counts as "Provozní revize". Nothing for any other kind.
struct KindColumns {
    QString date;
    QString period;
};
std::optional<KindColumns> kindColumns(const QString& kind);

// sqlVyberTNSRevizeNeprovedene: pressure spaces of vessels not retired, 0 meaning every
// operator or centre; ordered by operator, centre, vessel evidence number and space id.
// Columns ID, tns_evidencni_cislo, pnazev, snazev, tns_nazev, tns_vyr_cislo, prostory_nazev.
Result vyberTNSRevizeNeprovedene(Context& context, qint32 provozovatel, qint32 stredisko);

// sql_zjisti_revizi_v_prostorech: one row (datum_revize, perioda) with the space's stored
// last date and period of the kind; no row when the space is unknown or either is null.
Result zjistiRevizi(Context& context, qint32 prostor, const QString& kind);

// The same selection as vyberTNSRevizeNeprovedene, in its order, with each space's stored
// dates and periods of the four periodic kinds added (columns named after kindColumns).
Result dueInputs(Context& context, qint32 provozovatel, qint32 stredisko);

// The statement behind dueInputs, for a caller that runs it itself.
struct Statement {
    QString sql;
    QVariantList values;
};
Statement dueInputsStatement(qint32 provozovatel, qint32 stredisko);

void registerDueProcedures();

}  // namespace procedures

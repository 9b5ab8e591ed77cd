/*
 * Inserts register rows through QSqlQuery and returns their new ids, so each helper's result feeds
 * the next: an operator id goes into addCentre, a centre id into addVessel, a vessel id into
 * addSpace, and space ids into addInspection. Most inserts go through insertReturningId, which
 * turns a failure to prepare, run or return a row into std::runtime_error carrying the driver's
 * text. workTable reads the rebuilt list back as one '|'-joined text per row, the form the tests
 * compare. fillPlanRegister assembles a whole sample register from these helpers.
 */
#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <stdexcept>

// Writes register rows straight into a test database (operators, centres, vessels, spaces).
namespace registerfixture {

// Appends RETURNING id so the insert itself yields the new key. It binds the values positionally
// in list order and steps to the first result row before reading column 0. A failed prepare, a
// failed exec, or an insert that returns no row all throw with the driver's error text.
inline qint32 insertReturningId(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    if (!q.prepare(sql + QStringLiteral(" RETURNING id")))
        throw std::runtime_error(q.lastError().text().toStdString());
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        throw std::runtime_error(q.lastError().text().toStdString());
    return q.value(0).toInt();
}

inline qint32 addOperator(QSqlDatabase db, const QString& name)
{
    return insertReturningId(db, QStringLiteral("INSERT INTO provozovatel (nazev) VALUES (?)"), {name});
}

inline qint32 addCentre(QSqlDatabase db, qint32 provozovatel, const QString& name)
{
    return insertReturningId(db, QStringLiteral("INSERT INTO strediska (id_provozovatele, nazev) VALUES (?, ?)"),
                             {provozovatel, name});
}

// vyrazena is stored as given; the fixtures pass 1 for the vessels they name retired and leave the
// default 0 otherwise.
inline qint32 addVessel(QSqlDatabase db, qint32 stredisko, const QString& evidencni, const QString& nazev,
                        const QString& vyrCislo, int vyrazena = 0)
{
    return insertReturningId(db,
                             QStringLiteral("INSERT INTO tns_specifikace (id_strediska, tns_evidencni_cislo, tns_nazev, "
                                            "tns_vyr_cislo, vyrazena) VALUES (?, ?, ?, ?, ?)"),
                             {stredisko, evidencni, nazev, vyrCislo, vyrazena});
}

// Last dates and periods by kind: provozní, vnitřní, těsnost, tlak (null QVariant: Null).
struct SpaceDates {
    // Brace initialisation fills these fields in declaration order, so SpaceDates{date, period, …}
    // reads as four date/period pairs of the kinds in the order above.
    QVariant provozni, periodaProvoz;
    QVariant vnitrni, periodaVnitrni;
    QVariant tesnost, periodaTesnost;
    QVariant tlak, periodaTlak;
};

// The eight fields are bound in the same pair order as the column list, so each value lands in its
// kind's column only while the two orders match.
inline qint32 addSpace(QSqlDatabase db, qint32 vessel, const QString& nazev, const SpaceDates& d)
{
    return insertReturningId(
        db,
        QStringLiteral("INSERT INTO tns_prostory (id_tns, tns_nazev, datum_provozni, perioda_provoz, datum_vnitrni, "
                       "perioda_vnitrni, datum_zkouska_tesnosti, perioda_tesnost, datum_tlakova_zkouska, perioda_tlak) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {vessel, nazev, d.provozni, d.periodaProvoz, d.vnitrni, d.periodaVnitrni, d.tesnost, d.periodaTesnost, d.tlak,
         d.periodaTlak});
}

// A QVariant built from a QMetaType is null yet keeps that type, whereas a default QVariant has
// none; the driver thus receives a NULL still typed as a date or an int.
inline QVariant nullDate() { return QVariant(QMetaType::fromType<QDate>()); }
inline QVariant nullInt() { return QVariant(QMetaType::fromType<int>()); }

// The rows of RevizeNeprovedene in insert order, one text per row.
inline QStringList workTable(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT druh, mesic, tns_evidencni_cislo, provozovatel_nazev, strediska_nazev, tns_nazev, "
                          "tns_vyr_cislo, nazev_tns, pristi_revize FROM revizeneprovedene ORDER BY id"));
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        // The first eight columns are taken as text; the ninth, pristi_revize, is normalised
        // separately below.
        for (int i = 0; i < 8; ++i)
            cells << q.value(i).toString();
        const QVariant d = q.value(8);
        // When the driver hands the date back as text, only its first ten characters are kept,
        // e.g. '2003-05-01 00:00:00' becomes '2003-05-01'; a QDate is printed in ISO form, so
        // either representation gives the same cell.
        cells << (d.typeId() == QMetaType::QString ? d.toString().left(10) : d.toDate().toString(Qt::ISODate));
        // The result looks like 'Provozní revize|5/03|A-9|…|2003-05-01', and the tests split on
        // the same character.
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Unlike the other inserts, the caller chooses the id and gets it back unchanged; only a failed
// exec throws.
inline qint32 addInspector(QSqlDatabase db, qint32 id, const QString& prijmeni, const QString& jmeno)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO revizaci (id, prijmeni, jmeno) VALUES (?, ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(prijmeni);
    q.addBindValue(jmeno);
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    return id;
}

// Links one centre to one inspector by setting its id_revizaka.
inline void setCentreInspector(QSqlDatabase db, qint32 centre, qint32 inspector)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE strediska SET id_revizaka = ? WHERE id = ?"));
    q.addBindValue(inspector);
    q.addBindValue(centre);
    q.exec();
}

// One inspection of a kind covering the given spaces.
inline void addInspection(QSqlDatabase db, const QDate& dne, const QString& druh, const QList<qint32>& spaces,
                   bool vytistena = false, bool fakturovano = false)
{
    // The revize row names only the first space in id_tns, so spaces must not be empty. Every
    // space, the first included, then gets its own revize_prostory row pointing at this
    // inspection. Both flags are stored as 1 or 0.
    const qint32 id = insertReturningId(
        db, QStringLiteral("INSERT INTO revize (dne, druh, vytistena, fakturovano, id_tns) VALUES (?, ?, ?, ?, ?)"),
        {dne, druh, vytistena ? 1 : 0, fakturovano ? 1 : 0, spaces.first()});
    for (qint32 space : spaces)
        insertReturningId(db, QStringLiteral("INSERT INTO revize_prostory (id_revize, id_tns) VALUES (?, ?)"),
                          {id, space});
}

// Ids filled in by fillPlanRegister; each stays 0 until it is set.
struct Register {
    qint32 centre = 0;
    qint32 otherCentre = 0;
    qint32 inspector = 0;
    qint32 operatorId = 0;
};

// Two centres of one operator, the second looked after by an inspector with an id above 32,767;
// spaces with every kind of history, a retired vessel, Null texts.
inline Register fillPlanRegister(QSqlDatabase db)
{
    Register r;
    r.operatorId = addOperator(db, QStringLiteral("Teplárna"));
    r.centre = addCentre(db, r.operatorId, QStringLiteral("Kotelna"));
    r.otherCentre = addCentre(db, r.operatorId, QStringLiteral("Výměníky"));
    r.inspector = addInspector(db, 40000, QStringLiteral("Novák"), QStringLiteral("Jan"));
    setCentreInspector(db, r.otherCentre, r.inspector);

    // A-1 is inserted after B-2, so insertion order and evidence-number order differ.
    const qint32 a = addVessel(db, r.centre, QStringLiteral("B-2"), QStringLiteral("Zásobník"), QStringLiteral("900"));
    const qint32 b = addVessel(db, r.centre, QStringLiteral("A-1"), QStringLiteral("Kotel"), QStringLiteral("100"));
    // C-3 is written with vyrazena 1.
    const qint32 retired = addVessel(db, r.centre, QStringLiteral("C-3"), QStringLiteral("Starý"), QStringLiteral("5"), 1);
    // D-4 sits in the other centre, with null name and serial, since a null QString is bound as
    // NULL.
    const qint32 c = addVessel(db, r.otherCentre, QStringLiteral("D-4"), QString(), QString());

    // The spaces mix full histories with a zero period (a2's provozní), a date without a period
    // (a2's těsnost), a period without a date (a2's vnitřní), a leap-day date (b1's provozní) and
    // a null space name (c1).
    const qint32 a1 = addSpace(db, a, QStringLiteral("plášť"),
                               SpaceDates{QDate(2003, 3, 10), 1, QDate(2001, 4, 2), 3, QDate(2003, 10, 7), 2,
                                          QDate(1995, 6, 1), 4});
    const qint32 a2 = addSpace(db, a, QStringLiteral("had"),
                               SpaceDates{QDate(2002, 5, 5), 0, nullDate(), 2, QDate(2002, 1, 1), nullInt(),
                                          nullDate(), nullInt()});
    const qint32 b1 = addSpace(db, b, QStringLiteral("buben"),
                               SpaceDates{QDate(2004, 2, 29), 2, QDate(2000, 12, 12), 6, nullDate(), nullInt(),
                                          QDate(2006, 1, 1), 2});
    addSpace(db, retired, QStringLiteral("x"), SpaceDates{QDate(2003, 1, 1), 1, nullDate(), nullInt(), nullDate(),
                                                          nullInt(), nullDate(), nullInt()});
    const qint32 c1 = addSpace(db, c, QString(), SpaceDates{QDate(2002, 3, 3), 2, QDate(2003, 3, 9), 1, nullDate(),
                                                            nullInt(), nullDate(), nullInt()});
    QSqlQuery q(db);
    // Having no WHERE clause, this sets the same technical data on every space written above,
    // including the retired vessel's.
    q.exec(QStringLiteral("UPDATE tns_prostory SET tns_max_prac_pretlak = 2.5, tns_objem = 16, tns_rok_vyroby = '1990', "
                          "datum_vychozi = '1990-03-05', tns_max_prac_teplota = '180'"));

    // The inspections cover the printed/invoiced combinations, one inspection of two spaces (a1
    // and a2), the '1. Provozní revize' kind, and b1's 2006 inspection being written before its
    // 2004 one.
    addInspection(db, QDate(2004, 3, 5), QStringLiteral("Provozní revize"), {a1, a2}, true, true);
    addInspection(db, QDate(2004, 8, 1), QStringLiteral("Provozní revize"), {a1}, true, false);
    addInspection(db, QDate(2005, 4, 2), QStringLiteral("Vnitřní revize"), {a1});
    addInspection(db, QDate(2006, 6, 6), QStringLiteral("Tlaková zkouška"), {b1}, false, true);
    addInspection(db, QDate(2004, 6, 9), QStringLiteral("1. Provozní revize"), {b1});
    addInspection(db, QDate(2003, 3, 3), QStringLiteral("Zkouška těsnosti"), {c1});
    addInspection(db, QDate(2004, 3, 15), QStringLiteral("Vnitřní revize"), {c1});
    return r;
}

}  // namespace registerfixture

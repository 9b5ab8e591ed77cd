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
    QVariant provozni, periodaProvoz;
    QVariant vnitrni, periodaVnitrni;
    QVariant tesnost, periodaTesnost;
    QVariant tlak, periodaTlak;
};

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
        for (int i = 0; i < 8; ++i)
            cells << q.value(i).toString();
        const QVariant d = q.value(8);
        cells << (d.typeId() == QMetaType::QString ? d.toString().left(10) : d.toDate().toString(Qt::ISODate));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

}  // namespace registerfixture

/*
 * Writes pressure spaces and their parts into a test database through insertTestRow, with no
 * dialog involved. addSpace fills every column a space needs with fixed values and lets the caller
 * replace or add columns. addEveryPart adds one row to each part table, tied to the space by
 * id_tns and marked with a tag so that parts of different spaces can be told apart. kPartTables
 * lists the same seven tables in the order the register refreshes them.
 */
#pragma once
#include "support/TestDatabase.h"

#include <QDate>
#include <QSqlDatabase>
#include <QVariantMap>

// Pressure spaces and their parts written straight into a test database.
namespace vesselrows {

// Returns insertTestRow's result, which the fixture keeps as the space's id (spaceA, spacesB).
inline qint32 addSpace(const QSqlDatabase& db, qint32 vessel, const QString& name, const QVariantMap& more = {})
{
    // The serial is the name plus "-1", so "svazek" gets "svazek-1", as the manometer caption test
    // expects. The periods 1, 5, 5 and 9 are the same ones a new space from the dialog must get.
    QVariantMap values{{QStringLiteral("id_tns"), vessel},
                       {QStringLiteral("tns_nazev"), name},
                       {QStringLiteral("vyhrazeny"), 1},
                       {QStringLiteral("tns_vyr_cislo"), name + QStringLiteral("-1")},
                       {QStringLiteral("tns_rok_vyroby"), QStringLiteral("1985")},
                       {QStringLiteral("tns_objem"), 250.5},
                       {QStringLiteral("tns_max_prac_pretlak"), 0.6},
                       {QStringLiteral("tns_zkusebni_pretlak"), 0.9},
                       {QStringLiteral("tns_prac_latka"), QStringLiteral("Voda")},
                       {QStringLiteral("tns_max_prac_teplota"), QStringLiteral("10/90")},
                       {QStringLiteral("datum_1_tz"), QDate(1985, 1, 1)},
                       {QStringLiteral("datum_provozni"), QDate(2004, 3, 5)},
                       {QStringLiteral("datum_vnitrni"), QDate(2003, 6, 1)},
                       {QStringLiteral("perioda_provoz"), 1},
                       {QStringLiteral("perioda_vnitrni"), 5},
                       {QStringLiteral("perioda_tesnost"), 5},
                       {QStringLiteral("perioda_tlak"), 9}};
    // QVariantMap::insert overwrites an existing key, so an entry in more replaces the default of
    // that column, and any other key adds a column.
    for (auto it = more.begin(); it != more.end(); ++it)
        values.insert(it.key(), it.value());
    return insertTestRow(db, QStringLiteral("tns_prostory"), values);
}

// One part of every kind on the space; returns nothing.
inline void addEveryPart(const QSqlDatabase& db, qint32 space, const QString& tag)
{
    // values is taken by copy so that id_tns can be added to it. insertTestRow's result is
    // dropped, because callers find parts by id_tns.
    const auto add = [&](const char* table, QVariantMap values) {
        values.insert(QStringLiteral("id_tns"), space);
        insertTestRow(db, QString::fromLatin1(table), values);
    };
    // The tag goes into each serial, so tag "A" gives "M-A", "T-A", "P-A" and "H-A". The shut-off
    // and blowdown valves have no serial here, and the accessory carries the tag in its name
    // ("Plošina A").
    add("manometr", {{QStringLiteral("man_vyr_cislo"), QStringLiteral("M-") + tag},
                     {QStringLiteral("man_umisteni"), QStringLiteral("Na plášti TNS")},
                     {QStringLiteral("man_trida_presnosti"), 1.6},
                     {QStringLiteral("man_rozsah"), QStringLiteral("0 - 1")},
                     {QStringLiteral("man_prumer_pouzdra"), 100},
                     {QStringLiteral("man_min_hodnota"), 0},
                     {QStringLiteral("man_max_hodnota"), 0.6}});
    add("teplomer", {{QStringLiteral("tepl_vyr_cislo_typ"), QStringLiteral("T-") + tag},
                     {QStringLiteral("tepl_rozsah"), QStringLiteral("0 - 120")},
                     {QStringLiteral("tepl_max_hodnota"), 90},
                     {QStringLiteral("typ"), QStringLiteral("Bimetalový")}});
    add("pojventil", {{QStringLiteral("pojvent_vyr_cislo"), QStringLiteral("P-") + tag},
                      {QStringLiteral("pojvent_otev_tlak"), 0.6},
                      {QStringLiteral("pojvent_dn"), QStringLiteral("25")},
                      {QStringLiteral("pojvent_pn"), QStringLiteral("16")}});
    add("hladinomer", {{QStringLiteral("hladmer_vyr_cis_typ"), QStringLiteral("H-") + tag},
                       {QStringLiteral("hladmer_min_hlad"), QStringLiteral("Ano")}});
    add("uzavarm", {{QStringLiteral("uzavarm_umisteni"), QStringLiteral("Na vstupním potrubí TNS")},
                    {QStringLiteral("uzavarm_dn"), QStringLiteral("50")}});
    add("odkalarm", {{QStringLiteral("odkalarm_dn"), QStringLiteral("15")}, {QStringLiteral("odkalarm_pn"), QStringLiteral("6")}});
    add("tns_prislusenstvi", {{QStringLiteral("nazev"), QStringLiteral("Plošina ") + tag},
                              {QStringLiteral("popis"), QStringLiteral("ocelová")}});
}

// The tables of a space's parts, in the order of the register's equipment refresh.
inline const char* const kPartTables[] = {"manometr", "odkalarm", "teplomer", "pojventil",
                                          "hladinomer", "uzavarm", "tns_prislusenstvi"};

}  // namespace vesselrows

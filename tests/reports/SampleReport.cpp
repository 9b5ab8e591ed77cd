/*
 * Builds sample data for report tests. Each report row is one flat list of values in the fixed
 * order of `reportColumns`. A row starts from `headerFields`, and per-device maps from the small
 * builders are merged over it. `realisticRecord` puts four such rows together with four side
 * tables (findings, recommendations, a statement and accessories) and passes them to
 * `reports::gatherReport`.
 */
#include "SampleReport.h"

namespace sample {

namespace {

// Adds the device's id under its own key, replacing any value already under that key.
QVariantMap withId(const char* idField, int id, QVariantMap fields)
{
    fields.insert(QString::fromLatin1(idField), id);
    return fields;
}

}  // namespace

// Splits on single spaces, so one list gives both the column set and the order of values in every
// row built by `reportRows`.
QStringList reportColumns()
{
    return QStringLiteral(
               "id_tns druh_revize cislo dne revizak_jmeno revizak_opravneni fnazev fadresa fpsc fmesto fdic "
               "pnazev padresa ppsc_mesto pico snazev smesto sosoba_zodpovedna tns_specifikace_nazev "
               "tns_specifikace_umisteni tns_prostory_nazev tns_vyr_cislo tns_rok_vyroby tns_objem "
               "tns_max_prac_pretlak tns_zkusebni_pretlak tns_prac_latka tns_max_prac_teplota kontrola_manometru "
               "kontrola_teploměru kontrola_pojventilu kontrola_hladinoměru id_manometr id_teplomer id_pojventil "
               "id_hladinomer id_uzavarm id_odkalarm man_vyr_cislo man_umisteni man_trida_presnosti man_rozsah "
               "man_prumer_pouzdra man_min_hodnota man_max_hodnota tepl_vyr_cislo_typ tepl_umisteni tepl_rozsah "
               "tepl_max_hodnota pojvent_vyr_cislo pojvent_umisteni pojvent_otev_tlak pojvent_dn pojvent_pn "
               "hladmer_vyr_cis_typ hladmer_umisteni hladmer_min_hlad hladmer_max_hlad hladinomer_typ "
               "uzavarm_umisteni uzavarm_dn uzavarm_pn odkalarm_dn odkalarm_pn")
        .split(QLatin1Char(' '));
}

// The fields shared by every row; `kind` sets `druh_revize`, and the last two keys are defaults
// that a row's own fields override.
QVariantMap headerFields(const QString& kind)
{
    return {{QStringLiteral("druh_revize"), kind},
            {QStringLiteral("cislo"), QStringLiteral("R-2026/017")},
            {QStringLiteral("dne"), QDate(2026, 3, 5)},
            {QStringLiteral("revizak_jmeno"), QStringLiteral("Ing. Karel Dvořák")},
            {QStringLiteral("revizak_opravneni"), QStringLiteral("1234/7/16/TNS-R")},
            {QStringLiteral("fnazev"), QStringLiteral("Revize TNS s.r.o.")},
            {QStringLiteral("fadresa"), QStringLiteral("Nádražní 12")},
            {QStringLiteral("fpsc"), QStringLiteral("602 00")},
            {QStringLiteral("fmesto"), QStringLiteral("Brno")},
            {QStringLiteral("fdic"), QStringLiteral("CZ12345678")},
            {QStringLiteral("pnazev"), QStringLiteral("Teplárna Jih, a.s.")},
            {QStringLiteral("padresa"), QStringLiteral("Průmyslová 4")},
            {QStringLiteral("ppsc_mesto"), QStringLiteral("619 00 Brno")},
            {QStringLiteral("pico"), QStringLiteral("25512345")},
            {QStringLiteral("snazev"), QStringLiteral("Výtopna Sever")},
            {QStringLiteral("smesto"), QStringLiteral("Brno-Lesná")},
            {QStringLiteral("sosoba_zodpovedna"), QStringLiteral("Jana Nováková")},
            {QStringLiteral("tns_specifikace_nazev"), QStringLiteral("Vzdušník VZ 500")},
            {QStringLiteral("tns_specifikace_umisteni"), QStringLiteral("kompresorovna")},
            {QStringLiteral("kontrola_manometru"), QDate(2026, 3, 1)},
            {QStringLiteral("kontrola_teploměru"), QDate(2026, 3, 2)},
            {QStringLiteral("kontrola_pojventilu"), QDate(2026, 3, 3)},
            {QStringLiteral("kontrola_hladinoměru"), QDate(2026, 3, 4)},
            {QStringLiteral("id_tns"), 1},
            {QStringLiteral("tns_prostory_nazev"), QStringLiteral("A")}};
}

// Later maps win on equal keys, since inserting a map replaces existing values. For example,
// `space(3, …)` replaces the default `id_tns` of 1 with 3.
QVariantMap merged(std::initializer_list<QVariantMap> parts)
{
    QVariantMap out;
    for (const QVariantMap& p : parts)
        out.insert(p);
    return out;
}

// Each row is merged over the header fields, then read in column order. A column the merged map
// lacks becomes an invalid `QVariant`, so the fourth row's device columns come out empty.
std::shared_ptr<report::TableData> reportRows(const QList<QVariantMap>& rows, const QString& kind)
{
    const QStringList columns = reportColumns();
    QList<QVariantList> out;
    for (const QVariantMap& row : rows) {
        const QVariantMap fields = merged({headerFields(kind), row});
        QVariantList values;
        for (const QString& c : columns)
            values << fields.value(c);
        out << values;
    }
    return std::make_shared<report::TableData>(columns, out);
}

// Numbers the texts from 1 in column `cislo`; three texts give the rows (1, text 1), (2, text 2)
// and (3, text 3).
std::shared_ptr<report::TableData> numbered(const char* textColumn, const QStringList& texts)
{
    QList<QVariantList> rows;
    for (int i = 0; i < texts.size(); ++i)
        rows.append({i + 1, texts[i]});
    return std::make_shared<report::TableData>(QStringList{QStringLiteral("cislo"), QString::fromLatin1(textColumn)}, rows);
}

// Names are `QVariant`, so a caller can also pass a null or non-text name.
std::shared_ptr<report::TableData> accessories(const QList<std::pair<QVariant, QString>>& rows)
{
    QList<QVariantList> out;
    for (const auto& [name, description] : rows)
        out.append({name, description});
    return std::make_shared<report::TableData>(QStringList{QStringLiteral("nazev"), QStringLiteral("popis")}, out);
}

QVariantMap space(int id, const QString& name, const QString& serial)
{
    return {{QStringLiteral("id_tns"), id},
            {QStringLiteral("tns_prostory_nazev"), name},
            {QStringLiteral("tns_vyr_cislo"), serial},
            {QStringLiteral("tns_rok_vyroby"), QStringLiteral("1998")},
            {QStringLiteral("tns_objem"), 500.0},
            {QStringLiteral("tns_max_prac_pretlak"), 0.8},
            {QStringLiteral("tns_zkusebni_pretlak"), 1.2},
            {QStringLiteral("tns_prac_latka"), QStringLiteral("vzduch")},
            {QStringLiteral("tns_max_prac_teplota"), QStringLiteral("60")}};
}

QVariantMap manometer(int id, const QString& serial)
{
    return withId("id_manometr", id,
                  {{QStringLiteral("man_vyr_cislo"), serial},
                   {QStringLiteral("man_umisteni"), QStringLiteral("plášť")},
                   {QStringLiteral("man_trida_presnosti"), 1.6},
                   {QStringLiteral("man_rozsah"), QStringLiteral("0-1,6")},
                   {QStringLiteral("man_prumer_pouzdra"), 100.0},
                   {QStringLiteral("man_min_hodnota"), 0.0},
                   {QStringLiteral("man_max_hodnota"), 0.8}});
}

QVariantMap thermometer(int id, const QString& serial)
{
    return withId("id_teplomer", id,
                  {{QStringLiteral("tepl_vyr_cislo_typ"), serial},
                   {QStringLiteral("tepl_umisteni"), QStringLiteral("výstup")},
                   {QStringLiteral("tepl_rozsah"), QStringLiteral("0-120")},
                   {QStringLiteral("tepl_max_hodnota"), 90.0}});
}

QVariantMap valve(int id, const QString& serial)
{
    return withId("id_pojventil", id,
                  {{QStringLiteral("pojvent_vyr_cislo"), serial},
                   {QStringLiteral("pojvent_umisteni"), QStringLiteral("víko")},
                   {QStringLiteral("pojvent_otev_tlak"), 0.85},
                   {QStringLiteral("pojvent_dn"), QStringLiteral("25")},
                   {QStringLiteral("pojvent_pn"), QStringLiteral("16")}});
}

QVariantMap gauge(int id, const QString& serial)
{
    return withId("id_hladinomer", id,
                  {{QStringLiteral("hladmer_vyr_cis_typ"), serial},
                   {QStringLiteral("hladmer_umisteni"), QStringLiteral("bok")},
                   {QStringLiteral("hladmer_min_hlad"), QStringLiteral("100")},
                   {QStringLiteral("hladmer_max_hlad"), QStringLiteral("800")},
                   {QStringLiteral("hladinomer_typ"), QStringLiteral("trubicový")}});
}

QVariantMap shutOff(int id, const QString& place)
{
    return withId("id_uzavarm", id,
                  {{QStringLiteral("uzavarm_umisteni"), place},
                   {QStringLiteral("uzavarm_dn"), QStringLiteral("50")},
                   {QStringLiteral("uzavarm_pn"), QStringLiteral("16")}});
}

QVariantMap blowDown(int id, const QString& dn)
{
    return withId("id_odkalarm", id, {{QStringLiteral("odkalarm_dn"), dn}, {QStringLiteral("odkalarm_pn"), QStringLiteral("16")}});
}

// Four rows: the first two share space 1 with different instruments, the third is space 2, and the
// fourth is space 3 with no instruments. `findings` sets how many rows the `stav` table gets; zero
// leaves it empty.
reports::ReportRecord realisticRecord(const QString& kind, int findings, const QString& operatorName, int accessoryCount)
{
    QVariantMap first = merged({space(1, QStringLiteral("Plášť"), QStringLiteral("4711")), manometer(11, QStringLiteral("M-101")),
                                thermometer(21, QStringLiteral("T-201/Bi")), valve(31, QStringLiteral("PV-301")),
                                gauge(41, QStringLiteral("H-401/sklo")), shutOff(51, QStringLiteral("přívod")),
                                blowDown(61, QStringLiteral("20"))});
    // Only the first row gets the given operator name; the other rows keep the name from
    // `headerFields`.
    first.insert(QStringLiteral("pnazev"), operatorName);
    QVariantMap second = merged({space(1, QStringLiteral("Plášť"), QStringLiteral("4711")), manometer(12, QStringLiteral("M-102")),
                                 thermometer(22, QStringLiteral("T-202/Bi"))});
    QVariantMap third = merged({space(2, QStringLiteral("Duplikátor"), QStringLiteral("4712")),
                                manometer(13, QStringLiteral("M-103")), valve(32, QStringLiteral("PV-302"))});
    QVariantMap fourth = space(3, QStringLiteral("Výměník"), QStringLiteral("4713"));
    QStringList stav;
    for (int i = 1; i <= findings; ++i)
        stav << QStringLiteral("Nádoba je v dobrém technickém stavu, bez zjevných vad a netěsností (bod %1).").arg(i);
    const auto rows = reportRows({first, second, third, fourth}, kind);
    const auto s = numbered("stav", stav);
    const auto d = numbered("doporuceni", {QStringLiteral("Vyměnit těsnění víka."), QStringLiteral("Doplnit štítek."),
                                           QStringLiteral("Ověřit manometr M-102.")});
    const auto v = std::make_shared<report::TableData>(
        QStringList{QStringLiteral("vyjadreni")},
        QList<QVariantList>{{QStringLiteral("Nádoba je schopna dalšího bezpečného provozu.")}});
    QList<std::pair<QVariant, QString>> parts{{QStringLiteral("Žebřík"), QStringLiteral("ocelový, 2 m")},
                                              {QStringLiteral("Plošina"), QStringLiteral("obslužná")},
                                              {QStringLiteral("Vestavba"), QStringLiteral("přepážka")}};
    // Exactly 3 keeps the three named parts. Any other count replaces them with numbered parts, so
    // 0 gives an empty accessory table and 5 gives parts 1 to 5.
    if (accessoryCount != 3) {
        parts.clear();
        for (int i = 1; i <= accessoryCount; ++i)
            parts.append({QStringLiteral("Díl %1").arg(i), QStringLiteral("popis dílu %1").arg(i)});
    }
    const auto p = accessories(parts);
    // `gatherReport` reads the four side tables through raw pointers. The `shared_ptr`s above keep
    // them alive during the call.
    return reports::gatherReport(*rows, {s.get(), d.get(), v.get(), p.get()}, QStringLiteral("12345678"));
}

}  // namespace sample

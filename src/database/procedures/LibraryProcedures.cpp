#include "Registry.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

// Procedures of the knowledge base: circuits of the test questions, laws and technical standards.
// Texts are matched without regard to case in C++, so Czech letters fold alike on both engines.
namespace procedures {

namespace {

// Order: circuit id.
const QString kOkruhy = QStringLiteral(
    "SELECT id, popis FROM testy_okruhy "
    "WHERE (? = 1 AND pro_revizaky = 1) OR (? = 2 AND pro_obsluhy = 1) ORDER BY id");

// Order: category in Czech alphabetical order (sorted below).
const QString kRozcleneni = QStringLiteral(
    "SELECT DISTINCT rozcleneni FROM zakony WHERE rozcleneni IS NOT NULL");

// Order: heading in Czech alphabetical order, then id (sorted below).
const QString kZakonyKategorie = QStringLiteral(
    "SELECT id_zakon, nadpis AS Nadpis FROM zakony WHERE rozcleneni = ?");
const QString kZakonyVse = QStringLiteral("SELECT id_zakon, nadpis AS Nadpis FROM zakony");

const QString kPlneZneni = QStringLiteral("SELECT zakon_plne_zneni FROM zakony WHERE id_zakon = ?");

// Order: group code.
const QString kPredcisli = QStringLiteral(
    "SELECT csn_predcisli, pre_cislo FROM normy_predcisli ORDER BY pre_cislo");

// Order: standard number, then id.
const QString kNormyColumns = QStringLiteral(
    "SELECT id_norma_csn, komentare, cislo_eu_cele, cislo_csn_cele, nazev, ucinnost_cela FROM normy_csn ");
const QString kNormyOrder = QStringLiteral(" ORDER BY COALESCE(cislo_csn_cele, ''), id_norma_csn");
const QString kNormySkupina = kNormyColumns + QStringLiteral("WHERE pre_cislo = ?") + kNormyOrder;
const QString kNormyVse = kNormyColumns + kNormyOrder;

// Order: entry id (the order they were recorded).
const QString kHarmonizace = QStringLiteral(
    "SELECT cislo_narizeni, rok, nazev_narizeni FROM normy_harmonizace WHERE id_norma_csn = ? ORDER BY id");
const QString kZmeny = QStringLiteral("SELECT zmena FROM normy_zmeny WHERE id_norma_csn = ? ORDER BY id");

// The group code that stands for "no group": a search by text.
const QString kSearchGroup = QStringLiteral("0");
// The category that stands for "no category": a search by text.
const QString kSearchCategory = QStringLiteral(" ");

bool containsFolded(const QVariant& value, const QString& foldedNeedle)
{
    return !value.isNull() && value.toString().toCaseFolded().contains(foldedNeedle);
}

// Keeps the rows in which any of the columns contains the text, without regard to case.
void keepMatching(Result& result, const QString& text, const QList<int>& columns)
{
    const QString needle = text.toCaseFolded();
    result.rows.erase(std::remove_if(result.rows.begin(), result.rows.end(),
                                     [&](const QVariantList& row) {
                                         return std::none_of(columns.begin(), columns.end(), [&](int c) {
                                             return containsFolded(row.at(c), needle);
                                         });
                                     }),
                      result.rows.end());
}

// Sorts the rows by a text column in Czech order; ties keep their order (by id from the query).
void sortCzech(Result& result, int column)
{
    QCollator collator{QLocale(QLocale::Czech, QLocale::CzechRepublic)};
    std::stable_sort(result.rows.begin(), result.rows.end(), [&](const QVariantList& a, const QVariantList& b) {
        return collator.compare(a.at(column).toString(), b.at(column).toString()) < 0;
    });
}

Result zakonyPodleRozcleneni(Context& c, const QString& rozcleneni, const QString& nazev)
{
    Result result;
    if (rozcleneni == kSearchCategory) {
        result = c.select(kZakonyVse + QStringLiteral(" ORDER BY id_zakon"));
        keepMatching(result, nazev, {1});
    } else {
        result = c.select(kZakonyKategorie + QStringLiteral(" ORDER BY id_zakon"), {rozcleneni});
    }
    sortCzech(result, 1);
    return result;
}

Result normyPodlePredcisli(Context& c, const QString& predcisli, const QString& nazev)
{
    if (predcisli != kSearchGroup)
        return c.select(kNormySkupina, {predcisli});
    Result result = c.select(kNormyVse);
    keepMatching(result, nazev, {2, 3, 4});   // EU number, ČSN number, name
    return result;
}

}  // namespace

void registerLibraryProcedures()
{
    registerProcedure(QStringLiteral("sqlTestyOkruhy_vyber"), Access::ReadOnly, [](Context& c, const QVariantList& a) -> std::optional<Result> {
        return c.select(kOkruhy, {intArg(a, 0), intArg(a, 0)});
    });
    registerProcedure(QStringLiteral("sqlZakony_rozcleneni"), Access::ReadOnly, [](Context& c, const QVariantList&) -> std::optional<Result> {
        Result result = c.select(kRozcleneni);
        sortCzech(result, 0);
        return result;
    });
    registerProcedure(QStringLiteral("sqlZakony_vyber_podle_rozcleneni"), Access::ReadOnly,
                      [](Context& c, const QVariantList& a) -> std::optional<Result> {
                          return zakonyPodleRozcleneni(c, textArg(a, 0), textArg(a, 1));
                      });
    registerProcedure(QStringLiteral("sqlZakon_plne_zneni_vyber"), Access::ReadOnly, [](Context& c, const QVariantList& a) -> std::optional<Result> {
        return c.select(kPlneZneni, {intArg(a, 0)});
    });
    registerProcedure(QStringLiteral("sqlNormy_predcisli"), Access::ReadOnly, [](Context& c, const QVariantList&) -> std::optional<Result> {
        return c.select(kPredcisli);
    });
    registerProcedure(QStringLiteral("sqlNormy_podle_predcisli"), Access::ReadOnly, [](Context& c, const QVariantList& a) -> std::optional<Result> {
        return normyPodlePredcisli(c, textArg(a, 0), textArg(a, 1));
    });
    registerProcedure(QStringLiteral("sqlNormy_Harmonizace"), Access::ReadOnly, [](Context& c, const QVariantList& a) -> std::optional<Result> {
        return c.select(kHarmonizace, {intArg(a, 0)});
    });
    registerProcedure(QStringLiteral("sqlNormy_Zmeny"), Access::ReadOnly, [](Context& c, const QVariantList& a) -> std::optional<Result> {
        return c.select(kZmeny, {intArg(a, 0)});
    });
}

}  // namespace procedures

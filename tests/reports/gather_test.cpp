/*
 * Checks gatherReport, which folds the rows of sqlRevizniZprava and up to four lists (findings,
 * recommendations, statement, accessories) into one ReportRecord of texts and fitted flags. Each
 * test builds rows by merging a space map with equipment maps from the sample helpers, gathers
 * them and compares single fields of the record. The cases cover values of several spaces or items
 * joined with "/", an item repeated on consecutive rows given once, Null and blank inputs,
 * numbered list texts, the seven-character fitted string and the archive row. A round trip through
 * that row must rebuild the same record.
 */
#include "SampleReport.h"

#include "platform/CzechFormat.h"

#include <gtest/gtest.h>

using namespace reports;
using sample::merged;

namespace {

// Every test gathers with the same third argument, so any text derived from it reads the same in
// every expectation. The lists default to empty, which leaves the list fields empty.
ReportRecord gather(const QList<QVariantMap>& rows, const ReportLists& lists = {})
{
    return gatherReport(*sample::reportRows(rows), lists, QStringLiteral("12345678"));
}

class Gather : public ::testing::Test {
protected:
    // Czech regional settings come first because the expected texts use decimal commas ("0,8") and
    // day.month.year dates ("5.3.2026").
    void SetUp() override { czech::applyRegionalSettings(); }
};

// Two spaces sharing one manometer: each space is named, each vessel value joined, the
// manometer given once.
TEST_F(Gather, SpacesSharingAManometerListItOnce)
{
    // Two rows for spaces A and B, both carrying manometer id 7. Each vessel field gets one value
    // per space joined by "/", and the name gets "(A/B)". The shared manometer, met again on the
    // next row, is given once.
    const ReportRecord z = gather({merged({sample::space(1, QStringLiteral("A"), QStringLiteral("1001")),
                                           sample::manometer(7, QStringLiteral("M7"))}),
                                   merged({sample::space(2, QStringLiteral("B"), QStringLiteral("1002")),
                                           sample::manometer(7, QStringLiteral("M7"))})});
    EXPECT_EQ(z[lblNazevTNS], QStringLiteral("Vzdušník VZ 500 (A/B)"));
    EXPECT_EQ(z[lblTNSVyrCis], QStringLiteral("1001/1002"));
    EXPECT_EQ(z[lblTNSObjem], QStringLiteral("500/500"));
    EXPECT_EQ(z[lblTNSMaxPracPretlak], QStringLiteral("0,8/0,8"));
    EXPECT_EQ(z[lblTNSNejPracTeplota], QStringLiteral("[60]/[60]"));
    EXPECT_EQ(z[lblMMVyrCis], QStringLiteral("M7"));
    // The leading blank is part of the expected text. In " 90/90" below it stands only before the
    // first value.
    EXPECT_EQ(z[lblMMPrumPouzdra], QStringLiteral(" 100"));
    EXPECT_EQ(z[lblMMMinMaxHodn], QStringLiteral("[0/0,8]"));
}

// The row shape of sqlRevizniZprava: items of one space side by side, each kind in one run.
TEST_F(Gather, TwoManometersAndTwoThermometersOfOneSpaceListEachOnce)
{
    const QVariantMap a = sample::space(1, QStringLiteral("A"), QStringLiteral("1001"));
    // Both rows name the same space, so the vessel fields stay single. The manometer and
    // thermometer fields each gain a second value, joined in row order.
    const ReportRecord z = gather({merged({a, sample::manometer(1, QStringLiteral("M1")), sample::thermometer(3, QStringLiteral("T1"))}),
                                   merged({a, sample::manometer(2, QStringLiteral("M2")), sample::thermometer(4, QStringLiteral("T2"))})});
    EXPECT_EQ(z[lblNazevTNS], QStringLiteral("Vzdušník VZ 500 (A)"));
    EXPECT_EQ(z[lblTNSVyrCis], QStringLiteral("1001"));
    EXPECT_EQ(z[lblMMVyrCis], QStringLiteral("M1/M2"));
    EXPECT_EQ(z[lblMMMinMaxHodn], QStringLiteral("[0/0,8]/[0/0,8]"));
    EXPECT_EQ(z[lblTMVyrCis], QStringLiteral("T1/T2"));
    EXPECT_EQ(z[lblTMOznMaxHodnota], QStringLiteral(" 90/90"));
}

TEST_F(Gather, AnItemComingBackAfterAnotherIsAppendedAgain)
{
    const QVariantMap a = sample::space(1, QStringLiteral("A"), QStringLiteral("1"));
    // Rows V1, V2, V1: the third row's valve follows a different one, so it is appended again and
    // the valve fields hold three values, not two.
    const ReportRecord z = gather({merged({a, sample::valve(1, QStringLiteral("V1"))}), merged({a, sample::valve(2, QStringLiteral("V2"))}),
                                   merged({a, sample::valve(1, QStringLiteral("V1"))})});
    EXPECT_EQ(z[lblPVVyrCis], QStringLiteral("V1/V2/V1"));
    EXPECT_EQ(z[lblPVOznMaxHodnota], QStringLiteral("[25/16]/[25/16]/[25/16]"));
}

// Without a manometer on the first row the second row's one starts the value, no "/".
TEST_F(Gather, AManometerFirstSeenOnTheSecondRowStartsItsValues)
{
    const QVariantMap a = sample::space(1, QStringLiteral("A"), QStringLiteral("1"));
    // The first row is the bare space. The manometer of the second row starts lblMMVyrCis with no
    // leading "/" and still sets the fitted flag. The thermometer, on no row, prints "-".
    const ReportRecord z = gather({a, merged({a, sample::manometer(5, QStringLiteral("M5"))})});
    EXPECT_EQ(z[lblMMVyrCis], QStringLiteral("M5"));
    EXPECT_TRUE(z.fitted[MM]);
    EXPECT_EQ(z[lblTMVyrCis], QStringLiteral("-"));
}

TEST_F(Gather, HeaderTextsAndTheOneFormOfDatesAndNumbers)
{
    // A blank manometer serial, a thermometer check dated 1.1.1920, a Null valve check date and no
    // manometer minimum test the substitutes one row at a time.
    QVariantMap row = merged({sample::space(1, QStringLiteral("A"), QStringLiteral("1")), sample::manometer(1, QStringLiteral(" "))});
    row.insert(QStringLiteral("kontrola_teploměru"), QDate(1920, 1, 1));
    row.insert(QStringLiteral("kontrola_pojventilu"), QVariant());
    row.remove(QStringLiteral("man_min_hodnota"));
    const ReportRecord z = gather({row});
    EXPECT_EQ(z[DruhRevize], QStringLiteral("Výchozí revize"));
    EXPECT_EQ(z[lblRevizeDne], QStringLiteral("5.3.2026"));
    EXPECT_EQ(z[lblFirmaPSCMesto], QStringLiteral("Nádražní 12, 602 00 Brno"));
    EXPECT_EQ(z[lblFirmaICODIC], QStringLiteral("IČO: 12345678 DIČ: CZ12345678"));
    EXPECT_EQ(z[lblProvozovatelICO], QStringLiteral("IČO: 25512345"));
    EXPECT_EQ(z[lblStrediskoObsluha], QStringLiteral(" "));
    EXPECT_EQ(z[lblTNSUmisteni], QStringLiteral("kompresorovna"));
    EXPECT_EQ(z[lblDatumKontrolyMM], QStringLiteral("1.3.2026"));
    EXPECT_EQ(z[lblDatumKontrolyTM], QString());  // on or before 1.1.1920
    EXPECT_EQ(z[lblDatumKontrolyPV], QString());
    // A serial of a single blank prints "neuvedeno", not the blank.
    EXPECT_EQ(z[lblMMVyrCis], QStringLiteral("neuvedeno"));
    EXPECT_EQ(z[lblMMMinMaxHodn], QStringLiteral("[-/-]"));  // no minimum mark, whatever the maximum
    // The accuracy class comes out with a decimal comma.
    EXPECT_EQ(z[lblMMTridaPresnosti], QStringLiteral("1,6"));
    EXPECT_EQ(z[lblPoznamka], QStringLiteral("Do 14-ti dnů po uvedení do provozu je nutno provést 1. provozní revizi."));
}

TEST_F(Gather, FirmWithoutStreetAndPostcodeAndOperatorWithoutIco)
{
    // An empty street and a Null postcode leave just the town. An empty operator IČO drops the
    // "IČO:" prefix as well, giving an empty text.
    QVariantMap row = sample::space(1, QStringLiteral("A"), QStringLiteral("1"));
    row.insert(QStringLiteral("fadresa"), QString());
    row.insert(QStringLiteral("fpsc"), QVariant());
    row.insert(QStringLiteral("pico"), QString());
    const ReportRecord z = gather({row});
    EXPECT_EQ(z[lblFirmaPSCMesto], QStringLiteral("Brno"));
    EXPECT_EQ(z[lblProvozovatelICO], QString());
}

// Null values are empty texts, never a failure of the whole print.
TEST_F(Gather, NullAddressVolumeAndPressureGiveEmptyTexts)
{
    QVariantMap row = sample::space(1, QStringLiteral("A"), QStringLiteral("1"));
    // Each of these fields is set to Null in turn on the same row; every one must come out as an
    // empty text rather than stop the gather.
    for (const char* f : {"padresa", "tns_objem", "tns_max_prac_pretlak", "tns_specifikace_umisteni", "revizak_opravneni"})
        row.insert(QString::fromLatin1(f), QVariant());
    const ReportRecord z = gather({row});
    EXPECT_EQ(z[lblProvozovatelAdresa], QString());
    EXPECT_EQ(z[lblTNSObjem], QString());
    EXPECT_EQ(z[lblTNSMaxPracPretlak], QString());
    EXPECT_EQ(z[lblTNSUmisteni], QString());
    EXPECT_EQ(z[lblRevizeOsvedceni], QString());
}

TEST_F(Gather, ListsAreNumberedLinesEachStartingWithALineBreak)
{
    // Two numbered findings and one recommendation. The statement has no "cislo" column and two
    // rows. The accessories have one padded row and one row with a Null name.
    const auto stav = sample::numbered("stav", {QStringLiteral("první"), QStringLiteral("druhý")});
    const auto doporuceni = sample::numbered("doporuceni", {QStringLiteral("vyměnit")});
    const auto vyjadreni = std::make_shared<report::TableData>(QStringList{QStringLiteral("vyjadreni")},
                                                               QList<QVariantList>{{QStringLiteral("schopna provozu")}, {QStringLiteral("druhé")}});
    const auto prislusenstvi = sample::accessories({{QStringLiteral("  Žebřík "), QStringLiteral(" ocelový ")}, {QVariant(), QStringLiteral("bez názvu")}});
    const ReportRecord z = gather({sample::space(1, QStringLiteral("A"), QStringLiteral("1"))},
                                  {stav.get(), doporuceni.get(), vyjadreni.get(), prislusenstvi.get()});
    // Each numbered line begins with "\r\n" and " n) ". The statement takes the first row's text
    // only, with no break and no number. The accessory name and description are trimmed and joined
    // by ", ". The row with a Null name is left out, and the block is marked fitted.
    EXPECT_EQ(z[lblZjistenyStav], QStringLiteral("\r\n 1) první\r\n 2) druhý"));
    EXPECT_EQ(z[lblDoporuceni], QStringLiteral("\r\n 1) vyměnit"));
    EXPECT_EQ(z[lblVyjadreni], QStringLiteral("schopna provozu"));
    EXPECT_EQ(z[lblPrislusenstvi], QStringLiteral("\r\nŽebřík, ocelový"));
    EXPECT_TRUE(z.fitted[Prislusenstvi]);
}

// A Null line prints empty; it does not make the whole list Null and fail the print.
TEST_F(Gather, ANullLineInAListPrintsEmpty)
{
    const auto stav = std::make_shared<report::TableData>(QStringList{QStringLiteral("cislo"), QStringLiteral("stav")},
                                                          QList<QVariantList>{{1, QVariant()}, {2, QStringLiteral("dva")}});
    const ReportRecord z = gather({sample::space(1, QStringLiteral("A"), QStringLiteral("1"))}, {stav.get(), nullptr, nullptr, nullptr});
    EXPECT_EQ(z[lblZjistenyStav], QStringLiteral("\r\n 1) \r\n 2) dva"));
    EXPECT_EQ(z[lblVyjadreni], QString());
}

// One case of the fitted string. Each equipment map is merged with space A into a row of its own,
// the accessory rows form the accessory list, and expected is the seven-character result.
struct FlagCase {
    const char* name;
    QList<QVariantMap> equipment;
    QList<std::pair<QVariant, QString>> accessories;
    const char* expected;
};

// Derives from Gather so each case also sets the regional settings first.
class FittedString : public Gather, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(FittedString, FollowsTheFlags)
{
    QList<QVariantMap> rows;
    for (const QVariantMap& e : GetParam().equipment)
        rows << merged({sample::space(1, QStringLiteral("A"), QStringLiteral("1")), e});
    const auto p = sample::accessories(GetParam().accessories);
    const ReportRecord z = gather(rows, {nullptr, nullptr, nullptr, p.get()});
    // The same string must come from bezpVystroj() and from the BezpVystroj slot of the archive
    // values. Per the cases, position 1 is the manometer, 4 the gauge, 5 the shut-off and 7 the
    // accessories.
    EXPECT_EQ(z.bezpVystroj(), QString::fromLatin1(GetParam().expected));
    EXPECT_EQ(z.archiveValues().at(BezpVystroj).toString(), QString::fromLatin1(GetParam().expected));
}

// An empty map, so the merged row is the space alone with no equipment.
const QVariantMap kNone;

// A blank manometer serial still counts as fitted, while a "-" thermometer serial does not. Two
// blow-downs with Null DN and PN set no flag, and an accessory with no name does not count either.
INSTANTIATE_TEST_SUITE_P(
    Cases, FittedString,
    ::testing::Values(
        FlagCase{"nothing", {kNone}, {}, "0000000"},
        FlagCase{"everything",
                 {merged({sample::manometer(1, QStringLiteral("M")), sample::thermometer(1, QStringLiteral("T")),
                          sample::valve(1, QStringLiteral("V")), sample::gauge(1, QStringLiteral("H")),
                          sample::shutOff(1, QStringLiteral("přívod")), sample::blowDown(1, QStringLiteral("20"))})},
                 {{QStringLiteral("Žebřík"), QStringLiteral("ocel")}},
                 "1111111"},
        FlagCase{"gauge_only", {sample::gauge(1, QStringLiteral("H"))}, {}, "0001000"},
        FlagCase{"blank_manometer_serial_counts", {sample::manometer(1, QString())}, {}, "1000000"},
        FlagCase{"dash_thermometer_serial_does_not", {sample::thermometer(1, QStringLiteral("-"))}, {}, "0000000"},
        FlagCase{"two_blow_downs_without_sizes",
                 {merged({sample::blowDown(1, QString()), {{QStringLiteral("odkalarm_dn"), QVariant()}, {QStringLiteral("odkalarm_pn"), QVariant()}}}),
                  merged({sample::blowDown(2, QString()), {{QStringLiteral("odkalarm_dn"), QVariant()}, {QStringLiteral("odkalarm_pn"), QVariant()}}})},
                 {},
                 "0000000"},
        FlagCase{"unnamed_accessory_only", {kNone}, {{QVariant(), QStringLiteral("bez názvu")}}, "0000000"},
        FlagCase{"shut_off_and_accessory", {sample::shutOff(1, QStringLiteral("přívod"))}, {{QStringLiteral("Plošina"), QString()}}, "0000101"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Gather, ArchiveValuesAreTheSpaceIdAndFiftySixTexts)
{
    const ReportRecord z = sample::realisticRecord(QStringLiteral("Výchozí revize"));
    const QVariantList values = z.archiveValues();
    // 57 values: the space id at index 0, then 56 texts indexed by the Column enum, so
    // lblRevizeDne and lblTNSUmisteni address the list directly.
    ASSERT_EQ(values.size(), 57);
    EXPECT_EQ(values.at(0).toInt(), 1);
    for (int i = 1; i < 57; ++i)
        EXPECT_EQ(values.at(i).typeId(), QMetaType::QString) << columnName(Column(i)).toStdString();
    EXPECT_EQ(values.at(lblRevizeDne).toString(), QStringLiteral("5.3.2026"));
    EXPECT_EQ(values.at(lblTNSUmisteni).toString(), QStringLiteral("kompresorovna"));
}

// The reprint reads what the print stored: every value and every flag come back.
TEST_F(Gather, ARecordRebuiltFromItsArchiveRowIsTheSame)
{
    const ReportRecord z = sample::realisticRecord(QStringLiteral("Provozní revize"));
    QStringList columns;
    // The table's columns are the lower-cased column names in Column order, matching the positions
    // of archiveValues().
    for (int c = 0; c < columnCount; ++c)
        columns << columnName(Column(c)).toLower();
    const report::TableData row(columns, {z.archiveValues()});
    // Values, fitted flags and idTns must all survive the trip through one archive row.
    const ReportRecord back = ReportRecord::fromArchiveRow(row);
    EXPECT_EQ(back.values, z.values);
    EXPECT_EQ(back.fitted, z.fitted);
    EXPECT_EQ(back.idTns, z.idTns);
}

}  // namespace

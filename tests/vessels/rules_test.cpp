/*
 * Tests two helpers of the vessel rules on table-driven cases. One proposes a test-pressure text
 * from a working-pressure text, and the other gives the first test date of a new space from a year
 * text. The pressure cases apply the Czech regional settings in SetUp, so their expected texts use
 * a decimal comma. Each case carries a name that becomes its test name.
 */
#include "vessels/VesselRules.h"

#include "platform/CzechFormat.h"

#include <gtest/gtest.h>

namespace {

// One pressure case: a name, the working pressure as typed, and the text expected back.
struct PressureCase {
    const char* name;
    const char* working;
    const char* test;
};

class TestPressure : public ::testing::TestWithParam<PressureCase> {
protected:
    // Applied before each case, because the expected output uses the decimal comma of the Czech
    // settings.
    void SetUp() override { czech::applyRegionalSettings(); }
};

TEST_P(TestPressure, IsOneAndAHalfTimesTheWorkingPressure)
{
    // For example "2,5" is read as 2.5, multiplied by 1.5 to 3.75, and returned as "3,75".
    EXPECT_EQ(vessels::testPressureText(QString::fromUtf8(GetParam().working)), QString::fromUtf8(GetParam().test));
}

// Input with a point is also read ("1.6" gives 2.4, shown "2,4"). Input that is not a number, or
// is empty, gives "0". 1234567 × 1.5 = 1851850.5, shown in full with no exponent.
const PressureCase kPressureCases[] = {
    {"decimal_comma", "2,5", "3,75"},
    // 0.1 * 1.5 is 0.15000000000000002 in binary: shown in the general form it is 0,15.
    {"binary_fraction", "0,1", "0,15"},
    {"large", "1234567", "1851850,5"},
    {"letters", "abc", "0"},
    {"empty", "", "0"},
    {"zero", "0", "0"},
    {"point", "1.6", "2,4"},
    // One and a half times these is past the largest double: proposed as "inf".
    {"huge", "1.2e308", "0"},
    {"huge_negative", "-1.2e308", "0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TestPressure, ::testing::ValuesIn(kPressureCases),
                         [](const ::testing::TestParamInfo<PressureCase>& info) { return std::string(info.param.name); });

// One year case: an invalid QDate means no date is expected at all.
struct YearCase {
    const char* name;
    const char* year;
    QDate date;
};

class NewSpaceDate : public ::testing::TestWithParam<YearCase> {};

TEST_P(NewSpaceDate, IsTheFirstOfJanuaryOfTheYear)
{
    const std::optional<QDate> date = vessels::newSpaceTestDate(QString::fromUtf8(GetParam().year));
    // The helper must return nothing exactly when the expected date is invalid, and the date is
    // compared only when one is returned.
    ASSERT_EQ(date.has_value(), GetParam().date.isValid());
    if (date) {
        EXPECT_EQ(*date, GetParam().date);
    }
}

// Two digits are taken as years: "85" gives 1985 and "05" gives 2005. A leading number is taken
// from text such as "1999 r.". A negative year gives no date.
const YearCase kYearCases[] = {
    {"four_digits", "1985", QDate(1985, 1, 1)},
    // An empty year keeps the space in the due lists from 2000 on.
    {"empty", "", QDate(2000, 1, 1)},
    {"two_digits_old", "85", QDate(1985, 1, 1)},
    {"two_digits_new", "05", QDate(2005, 1, 1)},
    {"leading_number", "1999 r.", QDate(1999, 1, 1)},
    {"negative", "-5", QDate()},
};

INSTANTIATE_TEST_SUITE_P(Cases, NewSpaceDate, ::testing::ValuesIn(kYearCases),
                         [](const ::testing::TestParamInfo<YearCase>& info) { return std::string(info.param.name); });

}  // namespace

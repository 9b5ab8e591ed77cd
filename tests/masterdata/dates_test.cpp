/*
 * Checks three date helpers with table-driven cases: readDateBox turns typed day.month.year text
 * into an accepted flag plus a date or Null, nextTrainingProposal turns a last-training text into
 * the date three years on, and boxText turns a stored value back into box text. Each parameterised
 * suite names its instances after the case's name field, so a failure names the typed text it came
 * from.
 */
#include "core/StaffDates.h"

#include <QDate>
#include <gtest/gtest.h>

using staffdates::boxText;
using staffdates::nextTrainingProposal;
using staffdates::readDateBox;

namespace {

// One typed text and the outcome expected from it; saved is only compared when accepted is true,
// and an invalid saved date means the value must be Null.
struct DateBoxCase {
    const char* name;
    const char* typed;
    bool accepted;
    QDate saved;   // invalid: Null
};

class DateBox : public ::testing::TestWithParam<DateBoxCase> {};

TEST_P(DateBox, SavesDateNullOrRefuses)
{
    const DateBoxCase& c = GetParam();
    const auto value = readDateBox(QString::fromUtf8(c.typed));
    EXPECT_EQ(value.accepted, c.accepted);
    // A refused text carries no value worth checking, so the refused rows leave saved empty.
    if (!c.accepted)
        return;
    if (c.saved.isValid()) {
        EXPECT_EQ(value.value.toDate(), c.saved);
    } else {
        EXPECT_TRUE(value.value.isNull());
    }
}

// The two-digit years split at 30: "1.1.29" is read as 2029 and "1.1.30" as 1930. Empty and
// all-blank texts are accepted and save Null.
const DateBoxCase kDateBoxCases[] = {
    {"without_leading_zeros", "5.3.2004", true, QDate(2004, 3, 5)},
    {"with_leading_zeros", "05.03.2004", true, QDate(2004, 3, 5)},
    {"two_digit_year_2000s", "5.3.04", true, QDate(2004, 3, 5)},
    // without the rule a two-digit year reads 29 as 1929
    {"two_digit_year_29", "1.1.29", true, QDate(2029, 1, 1)},
    {"two_digit_year_30", "1.1.30", true, QDate(1930, 1, 1)},
    {"leap_day", "29.2.2004", true, QDate(2004, 2, 29)},
    // a typed text that is no date keeps the stored date, never erases it
    {"day_32", "32.1.2004", false, {}},
    {"no_leap_day", "29.2.2003", false, {}},
    {"word", "včera", false, {}},
    {"empty", "", true, {}},
    {"blanks", "   ", true, {}},
};

INSTANTIATE_TEST_SUITE_P(Texts, DateBox, ::testing::ValuesIn(kDateBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ProposalCase {
    const char* name;
    const char* lastTraining;
    // A nullptr proposal means the text must give no proposal at all.
    const char* proposal;   // nullptr: none
};

class NextTraining : public ::testing::TestWithParam<ProposalCase> {};

TEST_P(NextTraining, ThreeYearsOnWithoutLeadingZeros)
{
    const ProposalCase& c = GetParam();
    const auto proposal = nextTrainingProposal(QString::fromUtf8(c.lastTraining));
    if (!c.proposal) {
        EXPECT_FALSE(proposal.has_value());
        return;
    }
    // ASSERT rather than EXPECT, so the dereference below never runs on an empty optional.
    ASSERT_TRUE(proposal.has_value());
    EXPECT_EQ(proposal->toStdString(), c.proposal);
}

// The proposal never keeps leading zeros: "01.01.2004" gives "1.1.2007". A leap day that has no
// match three years on falls back to 28 February.
const ProposalCase kProposalCases[] = {
    {"march", "5.3.2004", "5.3.2007"},
    {"november", "15.11.2004", "15.11.2007"},
    {"new_year", "1.1.2004", "1.1.2007"},
    {"leading_zeros_typed", "01.01.2004", "1.1.2007"},
    // 29.2.2007 is no date: without the rule it is saved as Null
    {"leap_day", "29.2.2004", "28.2.2007"},
    {"leap_to_leap", "29.2.2008", "28.2.2011"},
    {"word", "loni", nullptr},
    {"empty", "", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Dates, NextTraining, ::testing::ValuesIn(kProposalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BoxText, DatesWithoutLeadingZerosAndNullEmpty)
{
    EXPECT_EQ(boxText(QDate(2004, 3, 5)), QStringLiteral("5.3.2004"));
    EXPECT_EQ(boxText(QDateTime(QDate(2007, 11, 15), QTime(0, 0))), QStringLiteral("15.11.2007"));
    // A Null value gives an empty string that is not a null QString; a QDateTime shows only its
    // date, and a plain string is returned as it stands.
    EXPECT_EQ(boxText(QVariant()), QStringLiteral(""));
    EXPECT_FALSE(boxText(QVariant()).isNull());
    EXPECT_EQ(boxText(QStringLiteral("text")), QStringLiteral("text"));
}

}  // namespace

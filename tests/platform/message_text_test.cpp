#include "platform/MessageText.h"

#include <gtest/gtest.h>

namespace {

using messagetext::kOutsideTextChars;

const QString kEllipsis = QStringLiteral("…");
const QString kSmile = QString::fromUtf8("\xF0\x9F\x98\x80");   // one character, two code units
const QString kAcuteE = QStringLiteral("e\u0301");              // one character, a letter and its mark

struct OutsideTextCase {
    const char* name;
    QString text;
    QString expected;
};
void PrintTo(const OutsideTextCase& c, std::ostream* os) { *os << c.name; }

const OutsideTextCase kOutsideTexts[] = {
    {"short", QStringLiteral("ERROR:  relation \"revize\" does not exist"),
     QStringLiteral("ERROR:  relation \"revize\" does not exist")},
    {"at_the_limit", QString(kOutsideTextChars, u'ř'), QString(kOutsideTextChars, u'ř')},
    {"blanks_around", QStringLiteral("  chyba\n"), QStringLiteral("chyba")},
    {"one_beyond_the_limit", QString(kOutsideTextChars + 1, u'ž'), QString(kOutsideTextChars, u'ž') + kEllipsis},
    // A cut between the two halves of a pair left half a character in the message.
    {"surrogate_pair_across_the_limit", QString(kOutsideTextChars - 1, u'x') + kSmile + QStringLiteral("yy"),
     QString(kOutsideTextChars - 1, u'x') + kEllipsis},
    {"surrogate_pairs_only", kSmile.repeated(kOutsideTextChars), kSmile.repeated(kOutsideTextChars / 2) + kEllipsis},
    {"combining_mark_across_the_limit", QString(kOutsideTextChars - 1, u'x') + kAcuteE + QStringLiteral("yy"),
     QString(kOutsideTextChars - 1, u'x') + kEllipsis},
    {"ten_million_digits", QStringLiteral("ERROR:  value \"%1\" is out of range for type integer").arg(QString(10'000'000, u'9')),
     QStringLiteral("ERROR:  value \"") + QString(kOutsideTextChars - 15, u'9') + kEllipsis},
    {"many_short_lines", QStringLiteral("pg_restore: chyba\n").repeated(1000),
     QStringLiteral("pg_restore: chyba\n").repeated(messagetext::kOutsideTextLines - 1) + QStringLiteral("pg_restore: chyba")
         + kEllipsis},
};

class OutsideText : public ::testing::TestWithParam<OutsideTextCase> {};

TEST_P(OutsideText, IsShortenedAtACharacterEnd)
{
    EXPECT_EQ(messagetext::shortenedOutsideText(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, OutsideText, ::testing::ValuesIn(kOutsideTexts),
                         [](const ::testing::TestParamInfo<OutsideTextCase>& info) { return std::string(info.param.name); });

QStringList reportNumbers(int count)
{
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers << QStringLiteral("RZ-%1").arg(i, 5, 10, QLatin1Char('0'));
    return numbers;
}

struct NamesCase {
    const char* name;
    int count;
    QString expected;
};
void PrintTo(const NamesCase& c, std::ostream* os) { *os << c.name; }

const NamesCase kNames[] = {
    {"one", 1, QStringLiteral("RZ-00000")},
    {"a_few", 3, QStringLiteral("RZ-00000, RZ-00001, RZ-00002")},
    {"all_that_are_listed_whole", 10, reportNumbers(10).join(QStringLiteral(", "))},
    {"one_more", 11, QStringLiteral("RZ-00000, RZ-00001, RZ-00002, RZ-00003, RZ-00004 a dalších 6")},
    {"a_thousand", 1000, QStringLiteral("RZ-00000, RZ-00001, RZ-00002, RZ-00003, RZ-00004 a dalších 995")},
};

class FirstFewNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(FirstFewNames, AndHowManyMore)
{
    EXPECT_EQ(messagetext::firstFewAndMore(reportNumbers(GetParam().count)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Counts, FirstFewNames, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NamesCase>& info) { return std::string(info.param.name); });

}  // namespace

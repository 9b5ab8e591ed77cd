/*
 * Checks the two messagetext functions that shape text coming from outside the program.
 * shortenedOutsideText trims blanks, limits length, line count and blank-free runs with an
 * ellipsis, and wraps right-to-left text in isolate marks. firstFewAndMore joins names and counts
 * the ones it leaves out. Each case table pairs an input with the exact expected string and feeds
 * a parameterised fixture, so one test body serves every row. The helpers words, reportNumbers and
 * shownLongNumber build inputs whose lengths sit at or across the limits.
 */
#include "platform/MessageText.h"

#include <gtest/gtest.h>

namespace {

using messagetext::kOutsideRunChars;
using messagetext::kOutsideTextChars;

const QString kEllipsis = QStringLiteral("…");
const QString kSmile = QString::fromUtf8("\xF0\x9F\x98\x80");   // one character, two code units
const QString kAcuteE = QStringLiteral("e\u0301");              // one character, a letter and its mark
// Tail of the ten-million-digit message after the closing quote; the shortened result must keep it
// whole.
const QString kOutOfRange = QStringLiteral("\" is out of range for type integer");

// size characters of words of nine letters with a blank between, ending in a letter.
QString words(qsizetype size)
{
    // A blank at every tenth position keeps runs this short, which at_the_limit shows pass
    // untouched, so only the text limit acts on these inputs.
    QString text;
    for (qsizetype i = 0; i < size; ++i)
        text += i % 10 == 4 ? u' ' : u'ř';
    return text;
}

struct OutsideTextCase {
    const char* name;
    QString text;
    QString expected;
};
// gtest prints a parameter through this overload, so a failure shows the case name instead of an
// input of up to ten million characters.
void PrintTo(const OutsideTextCase& c, std::ostream* os) { *os << c.name; }

// A blank-free run over the run limit keeps its first 30 code units, an ellipsis and its last 29.
// In run_one_beyond_the_limit the 61-character run becomes 30 x, …, 29 z. In ten_million_digits
// the quotes belong to the run, giving a quote and 29 nines, then 28 nines and a quote. A no-break
// space does not end a run. Each end moves inward rather than split a surrogate pair or leave a
// combining mark alone, so fifteen pairs fill the first 30 units but only fourteen fit the last
// 29.
const OutsideTextCase kOutsideTexts[] = {
    {"short", QStringLiteral("ERROR:  relation \"revize\" does not exist"),
     QStringLiteral("ERROR:  relation \"revize\" does not exist")},
    {"at_the_limit", words(kOutsideTextChars), words(kOutsideTextChars)},
    {"blanks_around", QStringLiteral("  chyba\n"), QStringLiteral("chyba")},
    {"one_beyond_the_limit", words(kOutsideTextChars + 1), words(kOutsideTextChars) + kEllipsis},
    // A cut never falls between the two halves of a pair, which leaves half a character in the
    // message.
    {"surrogate_pair_across_the_limit", words(kOutsideTextChars - 1) + kSmile + QStringLiteral("yy"),
     words(kOutsideTextChars - 1) + kEllipsis},
    {"combining_mark_across_the_limit", words(kOutsideTextChars - 1) + kAcuteE + QStringLiteral("yy"),
     words(kOutsideTextChars - 1) + kEllipsis},
    {"many_short_lines", QStringLiteral("pg_restore: chyba\n").repeated(1000),
     QStringLiteral("pg_restore: chyba\n").repeated(messagetext::kOutsideTextLines - 1) + QStringLiteral("pg_restore: chyba")
         + kEllipsis},
    // A run without a blank cannot wrap: kept whole it runs off the screen, and the cut loses what follows.
    {"run_at_the_limit", QStringLiteral("a ") + QString(kOutsideRunChars, u'x') + QStringLiteral(" b"),
     QStringLiteral("a ") + QString(kOutsideRunChars, u'x') + QStringLiteral(" b")},
    {"run_one_beyond_the_limit", QStringLiteral("a ") + QString(30, u'x') + u'y' + QString(30, u'z') + QStringLiteral(" b"),
     QStringLiteral("a ") + QString(30, u'x') + kEllipsis + QString(29, u'z') + QStringLiteral(" b")},
    {"ten_million_digits", QStringLiteral("ERROR:  value \"%1").arg(QString(10'000'000, u'9')) + kOutOfRange,
     QStringLiteral("ERROR:  value \"") + QString(29, u'9') + kEllipsis + QString(28, u'9') + kOutOfRange},
    {"runs_glued_by_non_breaking_blanks", QStringLiteral("Částka ") + QStringLiteral("999\u00A0").repeated(100) + QStringLiteral("Kč"),
     QStringLiteral("Částka ") + QStringLiteral("999\u00A0").repeated(7) + QStringLiteral("99") + kEllipsis
         + QStringLiteral("99\u00A0") + QStringLiteral("999\u00A0").repeated(6) + QStringLiteral("Kč")},
    {"surrogate_pair_across_the_start_of_a_run", QString(29, u'x') + kSmile + QString(100, u'y'),
     QString(29, u'x') + kEllipsis + QString(29, u'y')},
    {"combining_mark_across_the_end_of_a_run", QString(40, u'x') + kAcuteE + QString(28, u'y'),
     QString(30, u'x') + kEllipsis + QString(28, u'y')},
    {"surrogate_pairs_only", kSmile.repeated(kOutsideTextChars), kSmile.repeated(15) + kEllipsis + kSmile.repeated(14)},
    {"many_long_runs", (QString(100, u'8') + u' ').repeated(100000),
     (QString(30, u'8') + kEllipsis + QString(29, u'8') + u' ').repeated(4) + QString(30, u'8') + kEllipsis
         + QString(25, u'8') + kEllipsis},
};

// One fixture serves both the length cases and the right-to-left cases; each table is instantiated
// under its own prefix.
class OutsideText : public ::testing::TestWithParam<OutsideTextCase> {};

// The text limit counts text after runs are shortened: in many_long_runs four runs of 30, …, 29
// and a blank come through whole, then the fifth keeps 30, …, 25 before the closing ellipsis.
// many_short_lines keeps kOutsideTextLines lines, drops the newline of the last one and ends with
// the ellipsis.
TEST_P(OutsideText, IsShortenedAtACharacterEnd)
{
    EXPECT_EQ(messagetext::shortenedOutsideText(GetParam().text), GetParam().expected);
}

// Names each generated test after its row, so a failure points at the case rather than an index.
INSTANTIATE_TEST_SUITE_P(Texts, OutsideText, ::testing::ValuesIn(kOutsideTexts),
                         [](const ::testing::TestParamInfo<OutsideTextCase>& info) { return std::string(info.param.name); });

// ---- outside texts written right to left

const QString kFsi = QString(QChar(messagetext::kFirstStrongIsolate));
// Built from messagetext's own constants, so the expected strings follow whatever code points the
// library uses.
const QString kPdi = QString(QChar(messagetext::kPopDirectionalIsolate));

// Text holding a right-to-left mark, a right-to-left letter or digit, or a right-to-left letter
// outside the basic plane is wrapped in kFsi and kPdi, while plain Czech stays bare. U+202E and a
// stray U+2069 are removed before wrapping. When the text is also cut, the ellipsis falls inside
// the isolate and the marks do not count against the limit: alef plus words(limit) becomes alef,
// words(limit − 1) and the ellipsis.
const OutsideTextCase kDirectedTexts[] = {
    {"czech_left_alone", QStringLiteral("Kotelna Příbram 7"), QStringLiteral("Kotelna Příbram 7")},
    // After the name the message read "Okruh 7.tízveřp ezlen cba".
    {"right_to_left_mark", QStringLiteral("abc\u200F 7"), kFsi + QStringLiteral("abc\u200F 7") + kPdi},
    {"hebrew_name", QStringLiteral("\u05E9\u05DC\u05D5\u05DD 12"), kFsi + QStringLiteral("\u05E9\u05DC\u05D5\u05DD 12") + kPdi},
    {"arabic_digits", QStringLiteral("\u0661\u0662"), kFsi + QStringLiteral("\u0661\u0662") + kPdi},
    {"right_to_left_script_beyond_the_plane", QStringLiteral("\U0001E900x"), kFsi + QStringLiteral("\U0001E900x") + kPdi},
    // The override ran on over the message's own words.
    {"override_dropped", QStringLiteral("abc\u202Edef"), QStringLiteral("abcdef")},
    // A pop of its own would have ended the isolate around the name.
    {"isolate_pop_dropped", QStringLiteral("\u05D0\u2069\u202E"), kFsi + QStringLiteral("\u05D0") + kPdi},
    {"cut_name_isolated_with_its_ellipsis", QStringLiteral("\u05D0") + words(kOutsideTextChars),
     kFsi + QStringLiteral("\u05D0") + words(kOutsideTextChars - 1) + kEllipsis + kPdi},
};

INSTANTIATE_TEST_SUITE_P(Directions, OutsideText, ::testing::ValuesIn(kDirectedTexts),
                         [](const ::testing::TestParamInfo<OutsideTextCase>& info) { return std::string(info.param.name); });

// Only the right-to-left name gets an isolate; the left-to-right name and the comma separator stay
// outside it.
TEST(NamesListed, EachRightToLeftNameIsolated)
{
    EXPECT_EQ(messagetext::firstFewAndMore({QStringLiteral("RZ-1"), QStringLiteral("\u05D0\u05D1")}),
              QStringLiteral("RZ-1, ") + kFsi + QStringLiteral("\u05D0\u05D1") + kPdi);
}

// count numbers of length characters (at least eight): prefix, five digits, then nines.
QStringList reportNumbers(int count, const QString& prefix = QStringLiteral("RZ-"), qsizetype length = 8)
{
    // With the default prefix the total is exactly length: RZ- and five digits make eight
    // characters, so i = 7 gives RZ-00007, and length 100,000 adds 99,992 nines.
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers << prefix + QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')) + QString(length - 8, u'9');
    return numbers;
}

// A number of reportNumbers of 100,000 characters as a message shows it.
QString shownLongNumber(int i)
{
    // A 100,000-character number is one blank-free run, so it shows its first 30 units (RZ-, five
    // digits and 22 nines), an ellipsis and its last 29 nines.
    return QStringLiteral("RZ-%1").arg(i, 5, 10, QLatin1Char('0')) + QString(22, u'9') + kEllipsis + QString(29, u'9');
}

struct NamesCase {
    const char* name;
    QStringList names;
    QString expected;
};
void PrintTo(const NamesCase& c, std::ostream* os) { *os << c.name; }

// Up to ten names are listed whole; past that only five are listed and the rest counted, so 11
// names give "a dalších 6" and 1000 give 995. Long names lower how many are listed: seven or
// eleven shortened numbers show four. A name with blanks is cut like an outside text, here 33 × 9
// + 3 = 300 characters and an ellipsis. Names holding %1 or %2 must come out as written rather
// than be filled in as placeholders.
const NamesCase kNames[] = {
    {"one", reportNumbers(1), QStringLiteral("RZ-00000")},
    {"a_few", reportNumbers(3), QStringLiteral("RZ-00000, RZ-00001, RZ-00002")},
    {"all_that_are_listed_whole", reportNumbers(10), reportNumbers(10).join(QStringLiteral(", "))},
    {"one_more", reportNumbers(11), QStringLiteral("RZ-00000, RZ-00001, RZ-00002, RZ-00003, RZ-00004 a dalších 6")},
    {"a_thousand", reportNumbers(1000), QStringLiteral("RZ-00000, RZ-00001, RZ-00002, RZ-00003, RZ-00004 a dalších 995")},
    // Seven numbers of 100,000 characters must not make a message of 700,081 characters.
    {"seven_long_numbers", reportNumbers(7, QStringLiteral("RZ-"), 100'000),
     QStringList{shownLongNumber(0), shownLongNumber(1), shownLongNumber(2), shownLongNumber(3)}.join(QStringLiteral(", "))
         + QStringLiteral(" a dalších 3")},
    {"eleven_long_numbers", reportNumbers(11, QStringLiteral("RZ-"), 100'000),
     QStringList{shownLongNumber(0), shownLongNumber(1), shownLongNumber(2), shownLongNumber(3)}.join(QStringLiteral(", "))
         + QStringLiteral(" a dalších 7")},
    {"a_long_name_with_blanks", QStringList{QStringLiteral("Teplárna ").repeated(1000), QStringLiteral("Pivovar")},
     QStringLiteral("Teplárna ").repeated(33) + QStringLiteral("Tep") + kEllipsis + QStringLiteral(" a dalších 1")},
    {"percent_signs_in_the_names", reportNumbers(11, QStringLiteral("%1%2-")),
     QStringLiteral("%1%2-00000, %1%2-00001, %1%2-00002, %1%2-00003, %1%2-00004 a dalších 6")},
};

class FirstFewNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(FirstFewNames, AndHowManyMore)
{
    EXPECT_EQ(messagetext::firstFewAndMore(GetParam().names), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Counts, FirstFewNames, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NamesCase>& info) { return std::string(info.param.name); });

}  // namespace

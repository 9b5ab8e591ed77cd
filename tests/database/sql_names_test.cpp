/*
 * Checks that quotedIdentifier wraps a text in double quotes and quotedText wraps it in single
 * quotes, each doubling only its own quote character and leaving every other character as it is,
 * including digits, dots, Czech letters and the empty text. Each QuotedCase holds one input and
 * both expected outputs, and the single test checks both for that input.
 */
#include "database/engine/SqlNames.h"

#include <gtest/gtest.h>

namespace {

struct QuotedCase {
    const char* name;
    const char* text;
    const char* identifier;   // as quotedIdentifier writes it
    const char* literal;      // as quotedText writes it
    friend void PrintTo(const QuotedCase& c, std::ostream* os) { *os << c.name; }
};

class SqlNames : public ::testing::TestWithParam<QuotedCase> {};

// A quote inside a name ended the identifier early: the rest of the name ran on as SQL.
TEST_P(SqlNames, QuoteEveryCharacterAsItIs)
{
    // The literals are UTF-8, so fromUtf8 is needed for the Czech case to reach the quoting
    // functions intact.
    const QString text = QString::fromUtf8(GetParam().text);
    EXPECT_EQ(dbengine::quotedIdentifier(text), QString::fromUtf8(GetParam().identifier));
    EXPECT_EQ(dbengine::quotedText(text), QString::fromUtf8(GetParam().literal));
}

// For example, "O'Brien" keeps its apostrophe as an identifier but becomes 'O''Brien' as text,
// while a double quote inside a name is doubled and the rest of the name stays inside the quotes.
INSTANTIATE_TEST_SUITE_P(
    Names, SqlNames,
    ::testing::Values(QuotedCase{"plain", "revize", "\"revize\"", "'revize'"},
                      QuotedCase{"czech", "testy_zkoušení", "\"testy_zkoušení\"", "'testy_zkoušení'"},
                      QuotedCase{"leading_digit", "1tz", "\"1tz\"", "'1tz'"},
                      QuotedCase{"double_quote", "a\"b", "\"a\"\"b\"", "'a\"b'"},
                      QuotedCase{"single_quote", "O'Brien", "\"O'Brien\"", "'O''Brien'"},
                      QuotedCase{"quote_then_sql", "x\"; DROP TABLE revize; --", "\"x\"\"; DROP TABLE revize; --\"",
                                 "'x\"; DROP TABLE revize; --'"},
                      QuotedCase{"dot", "public.revize", "\"public.revize\"", "'public.revize'"},
                      QuotedCase{"empty", "", "\"\"", "''"}),
    [](const ::testing::TestParamInfo<QuotedCase>& info) { return std::string(info.param.name); });

}  // namespace

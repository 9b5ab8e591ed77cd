/*
 * Checks how heldInteger, heldWholeNumber and unheldReason judge one value read from an integer
 * column. Each row of kHeldCases gives the stored QVariant, the fault expected and the number
 * expected. heldInteger returns a fault and a value, and heldWholeNumber must give the same number
 * as an optional. unheldReason turns the fault into a message that names the column. The cases
 * cover the int's edges, reals, text with and without valid digits, and a blob.
 */
#include "database/schema/HeldValues.h"

#include <QByteArray>
#include <QVariant>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using schema::HeldInteger;

// A value as the SQLite driver reads it, and what the rule for an integer column makes of it.
struct HeldCase {
    // The case's name, which also becomes the test's name and its printed form.
    const char* name;
    QVariant stored;
    HeldInteger::Fault fault;
    std::optional<qint64> value;   // held or beyond: the number; nullopt: null or no whole number
};
// Prints only the name, so a failure shows the case instead of gtest's raw bytes of the struct.
void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

constexpr qint64 kIntMax = std::numeric_limits<int>::max();
constexpr qint64 kIntMin = std::numeric_limits<int>::min();
// Ten times the largest int, 21474836470. In the cases, every number larger than kCut, such as the
// largest 64-bit number, comes back as kCut, and minus infinity comes back as -kCut. 2147483648
// lies below the cut and comes back unchanged, though its fault is still kBeyondInt.
constexpr qint64 kCut = kIntMax * 10;   // where a number beyond an int is cut

// Wraps UTF-8 text as a QString variant, the form a TEXT value takes here.
QVariant text(const char* t) { return QVariant(QString::fromUtf8(t)); }

// A null QString variant stands for SQL NULL: it counts as held, with no number.
const HeldCase kHeldCases[] = {
    {"null", QVariant(QMetaType::fromType<QString>()), HeldInteger::kHeld, std::nullopt},
    {"zero", QVariant(qlonglong(0)), HeldInteger::kHeld, 0},
    {"last_int", QVariant(qlonglong(kIntMax)), HeldInteger::kHeld, kIntMax},
    {"first_beyond_the_int", QVariant(qlonglong(kIntMax + 1)), HeldInteger::kBeyondInt, kIntMax + 1},
    {"lowest_int", QVariant(qlonglong(kIntMin)), HeldInteger::kHeld, kIntMin},
    {"first_below_the_int", QVariant(qlonglong(kIntMin - 1)), HeldInteger::kBeyondInt, kIntMin - 1},
    {"last_64_bit_number", QVariant(qlonglong(std::numeric_limits<qint64>::max())), HeldInteger::kBeyondInt, kCut},
    {"unsigned_beyond_64_bits_signed", QVariant(std::numeric_limits<qulonglong>::max()), HeldInteger::kBeyondInt, kCut},
    {"whole_real", QVariant(2.0), HeldInteger::kHeld, 2},
    {"negative_zero_real", QVariant(-0.0), HeldInteger::kHeld, 0},
    {"half", QVariant(1.5), HeldInteger::kNotWhole, std::nullopt},
    {"not_a_number", QVariant(std::nan("")), HeldInteger::kNotWhole, std::nullopt},
    {"whole_real_beyond_64_bits", QVariant(1e19), HeldInteger::kBeyondInt, kCut},
    {"minus_infinity", QVariant(-std::numeric_limits<double>::infinity()), HeldInteger::kBeyondInt, -kCut},
    {"text_of_digits", text("2147483647"), HeldInteger::kHeld, kIntMax},
    {"text_with_sign_and_blanks", text("\t +2 \n"), HeldInteger::kHeld, 2},
    {"text_negative", text("-7"), HeldInteger::kHeld, -7},
    {"text_beyond_the_int", text("2147483648"), HeldInteger::kBeyondInt, kIntMax + 1},
    // Read digit by digit without a bound, 2^64 + 1 wrapped to 1.
    {"text_wrapping_64_bits_to_one", text("18446744073709551617"), HeldInteger::kBeyondInt, kCut},
    {"text_empty", text(""), HeldInteger::kNotWhole, std::nullopt},
    {"text_of_blanks", text("  "), HeldInteger::kNotWhole, std::nullopt},
    {"text_of_a_sign", text("-"), HeldInteger::kNotWhole, std::nullopt},
    {"text_of_two_signs", text("+-2"), HeldInteger::kNotWhole, std::nullopt},
    {"text_digit_and_letter", text("2x"), HeldInteger::kNotWhole, std::nullopt},
    {"text_of_a_half", text("7.5"), HeldInteger::kNotWhole, std::nullopt},
    {"text_blank_inside", text("1 2"), HeldInteger::kNotWhole, std::nullopt},
    {"text_of_full_width_digits", text("１２"), HeldInteger::kNotWhole, std::nullopt},
    // A blob of the digit "1" is no number, though SQLite compares it with one.
    {"blob_of_a_digit", QVariant(QByteArray("1")), HeldInteger::kNotWhole, std::nullopt},
};

// Parameterised over kHeldCases; the fixture adds nothing.
class HeldIntegerRule : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldIntegerRule, HoldsWholeNumbersWithinAnIntAndTellsTheRest)
{
    const HeldCase& c = GetParam();
    const HeldInteger held = schema::heldInteger(c.stored);
    EXPECT_EQ(held.fault, c.fault);
    // A null value maps to nullopt, so NULL and the kNotWhole cases compare equal to nullopt,
    // while kBeyondInt still carries its number.
    EXPECT_EQ(held.value.isNull() ? std::nullopt : std::optional<qint64>(held.value.toLongLong()), c.value);
    // heldWholeNumber must give the same number, also for values beyond an int, and nullopt for
    // null and non-whole values.
    EXPECT_EQ(schema::heldWholeNumber(c.stored), c.value);
    // Indexed by the fault's value, so the first, empty entry is what a fault of value zero
    // expects; the other two are the texts for the column named "t.c".
    const char* reasons[] = {"", "sloupec t.c obsahuje hodnotu, která není celé číslo", "sloupec t.c obsahuje číslo mimo rozsah programu"};
    EXPECT_EQ(schema::unheldReason(QStringLiteral("t.c"), held).toStdString(), reasons[c.fault]);
}

// Tests are named after each case, so the names must be unique and usable as gtest names.
INSTANTIATE_TEST_SUITE_P(Values, HeldIntegerRule, ::testing::ValuesIn(kHeldCases),
                         [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

}  // namespace

// A server column's value as a stored value, by the column's own type: what a restore reads from a
// dump's copy text and the transfer from a server source, before the version's rule reads it.
#include "database/schema/ServerValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>

namespace {

using Storage = schema::StoredValue::Storage;

struct ServerValueCase {
    const char* name;
    const char* type;                  // as format_type or pg_dump writes it
    std::optional<QByteArray> text;    // the value's text; nullopt: no value
    Storage storage;
    qint64 integer = 0;
    double real = 0;                   // NaN: not a number
    QByteArray bytes = {};
};
void PrintTo(const ServerValueCase& c, std::ostream* os) { *os << c.name; }

const double kNaN = std::nan("");
const double kInfinity = std::numeric_limits<double>::infinity();

const ServerValueCase kServerValueCases[] = {
    {"no_value", "integer", std::nullopt, Storage::Null},
    {"integer", "integer", "14", Storage::Integer, 14},
    {"bigint_beyond_an_int", "bigint", "2147483653", Storage::Integer, 2147483653},
    {"whole_numeric", "numeric", "14.0", Storage::Real, 0, 14.0},
    {"numeric_of_a_scale", "numeric(10,2)", "1234.56", Storage::Real, 0, 1234.56},
    {"double_exponent", "double precision", "1e+300", Storage::Real, 0, 1e300},
    {"quoted_type", "\"numeric\"", "1.5", Storage::Real, 0, 1.5},
    // 1e400 written out: beyond a double it is an infinity, never no value.
    {"numeric_beyond_a_double", "numeric", "1" + QByteArray(400, '0'), Storage::Real, 0, kInfinity},
    {"negative_numeric_beyond_a_double", "numeric", "-1" + QByteArray(400, '0'), Storage::Real, 0, -kInfinity},
    {"numeric_below_a_double", "numeric", "0." + QByteArray(400, '0') + "1", Storage::Real, 0, kNaN},
    {"numeric_not_a_number", "numeric", "NaN", Storage::Real, 0, kNaN},
    {"double_infinity", "double precision", "Infinity", Storage::Real, 0, kInfinity},
    {"bytea_hex", "bytea", "\\x00ff", Storage::Blob, 0, 0, QByteArray("\x00\xff", 2)},
    {"bytea_escaped", "\"bytea\"", "a\\\\\\001", Storage::Blob, 0, 0, QByteArray("a\\\x01")},
    {"text", "text", "\\x00ff", Storage::Text, 0, 0, "\\x00ff"},
    {"date", "date", "2023-01-05", Storage::Text, 0, 0, "2023-01-05"},
    {"word_in_an_integer_column", "integer", "abc", Storage::Text, 0, 0, "abc"},
};

class ServerValue : public ::testing::TestWithParam<ServerValueCase> {};

TEST_P(ServerValue, IsStoredByItsColumnsType)
{
    const ServerValueCase& c = GetParam();
    const schema::StoredValue stored = schema::storedServerText(c.text, schema::serverStorage(QString::fromUtf8(c.type)));
    ASSERT_EQ(int(stored.storage), int(c.storage));
    if (c.storage == Storage::Integer) {
        EXPECT_EQ(stored.integer, c.integer);
    } else if (c.storage == Storage::Real && std::isnan(c.real)) {
        EXPECT_TRUE(std::isnan(stored.real)) << stored.real;
    } else if (c.storage == Storage::Real) {
        EXPECT_EQ(stored.real, c.real);
    } else if (c.storage == Storage::Blob || c.storage == Storage::Text) {
        EXPECT_EQ(stored.bytes.toHex().toStdString(), c.bytes.toHex().toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ServerValue, ::testing::ValuesIn(kServerValueCases),
                         [](const ::testing::TestParamInfo<ServerValueCase>& info) { return std::string(info.param.name); });

// The copy text form's escapes are read before the type: a dump's bytea field "\\x00ff".
TEST(ServerCopyField, ReadsItsEscapesFirst)
{
    const schema::StoredValue stored = schema::storedServerCopyField("\\\\x00ff", Storage::Blob);
    EXPECT_EQ(int(stored.storage), int(Storage::Blob));
    EXPECT_EQ(stored.bytes, QByteArray("\x00\xff", 2));
    EXPECT_EQ(int(schema::storedServerCopyField("\\N", Storage::Integer).storage), int(Storage::Null));
}

}  // namespace

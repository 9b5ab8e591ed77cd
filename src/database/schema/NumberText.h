#pragma once
#include <QStringView>

#include <optional>

// A number written as a text, as both engines read one: the one scan of the rules of integers
// (HeldValues) and of decimal numbers (ValueRules).
namespace schema {

// Blanks around, a sign, digits with a decimal point, an exponent with its own sign.
struct NumberText {
    bool negative = false;
    QStringView digits;     // before the point, none when the number starts with it
    bool point = false;     // a decimal point, with or without digits after it
    bool exponent = false;
    QStringView number;     // everything but the blanks around
};

// The number text holds, nullopt when it is none (no digit, a decimal comma, a word, hexadecimal).
std::optional<NumberText> numberText(QStringView text);

}  // namespace schema

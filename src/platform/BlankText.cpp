/*
 * Decides whether a text would show nothing. It splits the text into code points and tests each
 * one: Qt's white-space check, the format category, a sorted table of default-ignorable ranges
 * searched by binary search, and the blank Braille pattern.
 */
#include "BlankText.h"

#include <QChar>
#include <QList>
#include <algorithm>
#include <iterator>

namespace {

// Both ends are inclusive. The table below must stay sorted by first, with no ranges overlapping,
// for the binary search in isDefaultIgnorable.
struct CodePointRange {
    char32_t first;
    char32_t last;
};

// Default_Ignorable_Code_Point of DerivedCoreProperties.txt, in order.
constexpr CodePointRange kDefaultIgnorable[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8},   {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

constexpr char32_t kBrailleBlank = 0x2800;

bool isDefaultIgnorable(char32_t c)
{
    // upper_bound finds the first range that starts after c, so only the range before it can hold
    // c. For c = 0x200C that range is {0x200B, 0x200F}, and 0x200C <= 0x200F gives true. For c =
    // 0x41 the first range already starts after it, so there is no earlier range and the result is
    // false.
    const auto after = std::upper_bound(std::begin(kDefaultIgnorable), std::end(kDefaultIgnorable), c,
                                        [](char32_t value, const CodePointRange& r) { return value < r.first; });
    return after != std::begin(kDefaultIgnorable) && c <= std::prev(after)->last;
}

bool showsNothing(char32_t c)
{
    return QChar::isSpace(c) || QChar::category(c) == QChar::Other_Format || isDefaultIgnorable(c)
           || c == kBrailleBlank;
}

}  // namespace

bool isBlankText(QStringView text)
{
    // toUcs4 joins surrogate pairs, so supplementary code points such as U+E0001 are tested whole.
    // An empty text gives an empty list, for which all_of is true.
    const QList<uint> codePoints = text.toUcs4();
    return std::all_of(codePoints.cbegin(), codePoints.cend(), [](uint c) { return showsNothing(char32_t(c)); });
}

#pragma once

// The one rounding rule of the program where a number is rounded to whole units or places:
// halves go to the even neighbour (12.5 -> 12, 13.5 -> 14, -2.5 -> -2).
namespace rounding {

double halfToEven(double value, int decimals = 0);

}  // namespace rounding

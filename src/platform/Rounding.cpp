#include "Rounding.h"

#include <cmath>

namespace rounding {

double halfToEven(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    const double lower = std::floor(scaled);
    const double fraction = scaled - lower;
    // A tenth of a millionth of a unit absorbs the binary error of decimal halves (2.675 * 100).
    constexpr double kTolerance = 1e-7;
    double rounded = lower;
    if (std::fabs(fraction - 0.5) <= kTolerance)
        rounded = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
    else if (fraction > 0.5)
        rounded = lower + 1.0;
    return rounded / scale;
}

}  // namespace rounding

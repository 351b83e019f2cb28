// Range checks of numeric options with messages that read well.
#include "qmcli/ParsedOption.h"

#include <cstdio>

namespace {

// 1, 0.5, 86400: no trailing zeros, no exponent for the numbers options take.
std::string NumberText(double Value)
{
    char Text[48];
    std::snprintf(Text, sizeof Text, "%.15g", Value);
    return Text;
}

} // namespace

CLI::Validator QmcliRange(double Min, std::optional<double> Max)
{
    const std::string Wanted =
        Max ? "from " + NumberText(Min) + " to " + NumberText(*Max) : "at least " + NumberText(Min);
    return CLI::Validator(
        [Min, Max, Wanted](std::string& Given) -> std::string {
            double Value = 0;
            if (!CLI::detail::lexical_cast(Given, Value) || Value < Min || (Max && Value > *Max))
                return Wanted + ", not '" + Given + "'";
            return std::string();
        },
        Max ? "NUMBER in [" + NumberText(Min) + ", " + NumberText(*Max) + "]" : "NUMBER");
}

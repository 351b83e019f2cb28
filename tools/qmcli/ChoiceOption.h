// An option whose value is one of a few names, compared without regard to case.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Adds an option whose parser lowers the given text and passes the matching choice's value to Set,
// or throws a usage error listing the names. The names in Choices must be lower case, or they can
// never match.
template <typename T>
CLI::Option* AddChoiceOption(CLI::App& App, const std::string& Flags,
                             std::vector<std::pair<std::string, T>> Choices,
                             std::function<void(T)> Set, const std::string& Help)
{
    std::string Names;
    for (const auto& Choice : Choices)
        Names += (Names.empty() ? "" : ", ") + Choice.first;
    // "-t,--to" gives "--to"; without a comma, rfind's npos plus 1 wraps to 0 and keeps all of
    // Flags.
    const std::string LongName = Flags.substr(Flags.rfind(',') + 1);
    auto Parse = [Choices, Set, Names, LongName](const std::string& Given) {
        const std::string Lower = CLI::detail::to_lower(Given);
        for (const auto& [Name, Value] : Choices)
            if (Name == Lower) return Set(Value);
        throw CLI::ValidationError(LongName, "one of " + Names + ", not '" + Given + "'");
    };
    return App.add_option_function<std::string>(Flags, Parse, Help)->type_name("{" + Names + "}");
}

// Options whose text is turned into a value as the command line is read, so that a wrong value
// is a usage error before anything connects: any conversion, one of a few names (compared
// without regard to case), and numbers in a range, with messages that read well.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Flags' option whose text Parse turns into a value for Set; text that Parse refuses (empty) is
// a usage error "<name>: <Expected>, not '<text>'".
template <typename T>
CLI::Option* AddParsedOption(CLI::App& App, const std::string& Flags,
                             std::function<std::optional<T>(const std::string&)> Parse,
                             std::function<void(T)> Set, const std::string& Expected,
                             const std::string& Help)
{
    const std::string Name = Flags.substr(Flags.rfind(',') + 1);
    auto Convert = [Parse, Set, Expected, Name](const std::string& Given) {
        const std::optional<T> Value = Parse(Given);
        if (!Value) throw CLI::ValidationError(Name, Expected + ", not '" + Given + "'");
        Set(*Value);
    };
    return App.add_option_function<std::string>(Flags, Convert, Help);
}

template <typename T>
CLI::Option* AddChoiceOption(CLI::App& App, const std::string& Flags,
                             std::vector<std::pair<std::string, T>> Choices,
                             std::function<void(T)> Set, const std::string& Help)
{
    std::string Names;
    for (const auto& Choice : Choices)
        Names += (Names.empty() ? "" : ", ") + Choice.first;
    auto Parse = [Choices](const std::string& Given) -> std::optional<T> {
        const std::string Lower = CLI::detail::to_lower(Given);
        for (const auto& [Name, Value] : Choices)
            if (Name == Lower) return Value;
        return std::nullopt;
    };
    return AddParsedOption<T>(App, Flags, Parse, Set, "one of " + Names, Help)
        ->type_name("{" + Names + "}");
}

// A number from Min to Max: "from 1 to 86400, not 0"; Max empty: "at least 1, not 0".
CLI::Validator QmcliRange(double Min, std::optional<double> Max = std::nullopt);

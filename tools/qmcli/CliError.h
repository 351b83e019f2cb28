// CCliError: a command's failure, with the exit code and the details that the output shows.
#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

class CQmfException;

// Exit codes: 0 success; 1 the command failed or the server refused it; 2 the command line is
// wrong, found before anything connects; 3 no connection could be made.
constexpr int QmcliExitFailure = 1;
constexpr int QmcliExitUsage = 2;
constexpr int QmcliExitConnection = 3;

class CCliError : public std::runtime_error
{
public:
    // Detail holds extra members of the JSON error object (file, line, code, hex, name, hint).
    explicit CCliError(const std::string& Message, nlohmann::json Detail = nlohmann::json::object(),
                       int ExitCode = QmcliExitFailure)
        : std::runtime_error(Message), m_Detail(std::move(Detail)), m_ExitCode(ExitCode)
    {
    }

    // A wrong command line or setting, found before anything connects.
    static CCliError Usage(const std::string& Message)
    {
        return CCliError(Message, nlohmann::json::object(), QmcliExitUsage);
    }

    const nlohmann::json& Detail() const { return m_Detail; }
    int ExitCode() const { return m_ExitCode; }

    // A native configuration or file error about File: "<File>:<line>: <text> (<name>,
    // 0x<code>)". Lines are counted from 1, as editors show them; File may be empty.
    static CCliError FromNative(const CQmfException& E, const std::string& File);

private:
    nlohmann::json m_Detail;
    int m_ExitCode;
};

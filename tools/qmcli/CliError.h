// CCliError: a command's failure, with the exit code and the details that the output shows.
#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

class CQmfException;

// Exit codes: 0 success, 1 a command failed, 2 the command line was wrong.
constexpr int QmcliExitFailure = 1;
constexpr int QmcliExitUsage = 2;

class CCliError : public std::runtime_error
{
public:
    // Detail holds extra members of the JSON error object (file, line, code, codeName).
    explicit CCliError(const std::string& Message, nlohmann::json Detail = nlohmann::json::object())
        : std::runtime_error(Message), m_Detail(std::move(Detail))
    {
    }

    const nlohmann::json& Detail() const { return m_Detail; }

    // A native configuration or file error about File: "<File>:<line>: <text> (<name>,
    // 0x<code>)". Lines are counted from 1, as editors show them; File may be empty.
    static CCliError FromNative(const CQmfException& E, const std::string& File);

private:
    nlohmann::json m_Detail;
};

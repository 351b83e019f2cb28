// The password of a connection. It is never a command-line option (other users of the machine
// can read a command line): it comes from the environment variable QUILLMOR_PASSWORD or is asked
// on the terminal with echo off.
#pragma once

#include <optional>
#include <string>

constexpr const char QmcliPasswordEnvVar[] = "QUILLMOR_PASSWORD";

// Text that is overwritten with zeros when it is destroyed.
class CSecret
{
public:
    CSecret() = default;
    explicit CSecret(std::string Text);
    CSecret(CSecret&& Other) noexcept : m_Text(std::move(Other.m_Text)) { Other.Wipe(); }
    CSecret& operator=(CSecret&& Other) noexcept;
    CSecret(const CSecret&) = delete;
    CSecret& operator=(const CSecret&) = delete;
    ~CSecret() { Wipe(); }

    const std::string& Text() const { return m_Text; }

private:
    static void WipeString(std::string& Text) noexcept;
    void Wipe() noexcept;

    std::string m_Text;
};

// QUILLMOR_PASSWORD when it is set (also when empty); otherwise one line read from the
// controlling terminal after PromptP, without echo. Empty when neither is available: no such
// variable and no terminal, or the terminal reached end of input before a line end.
std::optional<CSecret> ResolvePassword(const char* PromptP = "Password: ");

// One line from the controlling terminal without echo, the terminal's settings restored
// afterwards (also when an interrupt or termination signal arrives meanwhile).
std::optional<CSecret> ReadHiddenLine(const char* PromptP);

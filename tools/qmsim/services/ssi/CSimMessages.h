// CSimMessages: the texts of error codes, read from the simulator's message file, a
// configuration file in the library's text form with one node per language:
//
//     file messages; version 1; license 0; dataversion 0; minreadgroup 0; minwritegroup 0;
//     {
//         node English
//         {
//             u32 LanguageID = 1033;
//             node Errors { string Message[0x41200000] = "File locked by another session."; }
//             node Alarms { string Message[0x80000001] = "Test alarm (Info)."; }
//         }
//     }
//
// A language is found by its LanguageID; a language the file does not have is answered in
// English. A code without a text has the text "Unknown Error".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CSimMessages
{
public:
    static constexpr const char* FileNameP = "messages.cfg";
    static constexpr uint32_t English = 1033;
    static constexpr const char* UnknownTextP = "Unknown Error";
    // The longest text answered; longer ones are cut.
    static constexpr size_t MaxText = 1023;

    // Reads Path, first writing it with the library's texts of every result code when it does
    // not exist. A file that cannot be read leaves no texts; Note() says why.
    explicit CSimMessages(const std::string& Path);

    const std::string& Text(uint32_t Code, uint32_t LanguageID) const;
    // What was made, or why the file could not be used; empty when it was read as it was.
    const std::string& Note() const { return m_Note; }

    // The message file with an English text for every code the library names.
    static std::string DefaultFile();

private:
    struct Language
    {
        uint32_t ID = 0;
        std::map<uint32_t, std::string> Errors;
    };

    std::vector<Language> m_Languages;
    std::string m_Note;
};

// The simulator's message file: error texts per language, and the file made on first start.
#include "qmsim/services/ssi/CSimMessages.h"

#include "Interface/BmiResultCodes.h"
#include "Interface/CmiResultCodes.h"
#include "Interface/DpiResultCodes.h"
#include "Interface/SdiResultCodes.h"
#include "Interface/SqiResultCodes.h"
#include "Interface/SsiAlarm.h"
#include "Interface/SsiResultCodes.h"
#include "Qmf/CQmfCfgFile.h"
#include "Qmf/CQmfCfgValue.h"
#include "Qmf/CQmfParseException.h"
#include "Qmf/QmfResultCodes.h"
#include "qmsim/SimFiles.h"
#include "qmsim/services/ssi/CSimAlarmTable.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace {

// 4 MiB, the limit passed to SimReadFile for the message file.
constexpr uint32_t MaxFileSize = 4u << 20;

// "file locked by another session" as the sentence "File locked by another session.".
std::string Sentence(const char* MeaningP)
{
    // A null meaning counts as empty and gives just a full stop.
    std::string Text = MeaningP ? MeaningP : "";
    // The cast is needed because toupper is undefined for negative values, which a plain char
    // above 127 can have.
    if (!Text.empty()) Text[0] = char(std::toupper(static_cast<unsigned char>(Text[0])));
    return Text + ".";
}

// Puts a backslash before quotes and backslashes so that a text cannot end its string early: say
// "hi" becomes "say \"hi\"".
std::string Quoted(const std::string& Text)
{
    std::string Out = "\"";
    for (char C : Text) {
        if (C == '"' || C == '\\') Out += '\\';
        Out += C;
    }
    return Out + "\"";
}

} // namespace

// Writes the text form by hand: one English node, with an Errors node filled from the library's
// code tables and an Alarms node with one text per test alarm. The constructor parses this same
// text, so its syntax has to stay what ImportText accepts.
std::string CSimMessages::DefaultFile()
{
    using EntriesFn = const QmfCodeEntry* (*)(size_t*);
    // Each function returns its table and sets the number of entries. A new family of result codes
    // gets its default texts by being added here.
    const EntriesFn Families[] = {
        &QmfErrorCodeEntries, &ZerERErrorCodeEntries, &SsiErrorCodeEntries,
        &BmiErrorCodeEntries, &CmiErrorCodeEntries,   &DpiErrorCodeEntries,
        &SqiErrorCodeEntries, &SdiErrorCodeEntries,   &FspErrorCodeEntries};
    std::string Text =
        "# The simulator's message file: the texts of result codes (Errors) and alarm codes\n"
        "# (Alarms) per language, each text a string Message[code]. Edit the texts or add a\n"
        "# language node with its u32 LanguageID; qmsim reads the file when it starts.\n"
        "file messages;\nversion 1;\nlicense 0;\ndataversion 0;\nminreadgroup 0;\n"
        "minwritegroup 0;\n{\n    node English\n    {\n        u32 LanguageID=1033;\n"
        "        node Errors\n        {\n            string Message=\"Success.\";\n";
    // The longest line start is 39 characters (12 spaces, 27 of text with eight hex digits), so it
    // fits with its terminator. The message itself is appended as a string and is not bound by
    // this size.
    char Line[64];
    for (EntriesFn Entries : Families) {
        size_t Count = 0;
        const QmfCodeEntry* EntryP = Entries(&Count);
        for (size_t i = 0; i < Count; ++i) {
            std::snprintf(Line, sizeof Line,
                          "            string Message[0x%08X]=", EntryP[i].Value);
            Text += Line + Quoted(Sentence(EntryP[i].Meaning)) + ";\n";
        }
    }
    Text += "        }\n        node Alarms\n        {\n";
    // Starts at 1 because level 0 is Clear, which has no test alarm of its own; level 1 gives code
    // 0x80000001.
    for (uint32_t Level = 1; Level <= SsiLevel_Fatal; ++Level) {
        std::snprintf(Line, sizeof Line,
                      "            string Message[0x%08X]=", SimTestAlarmCode(Level));
        Text += Line + Quoted(std::string("Test alarm (") + SsiLevelName(Level) + ").") + ";\n";
    }
    return Text + "        }\n    }\n}\n";
}

// Failures end in m_Note instead of an exception, so the simulator starts even without a usable
// message file.
CSimMessages::CSimMessages(const std::string& Path)
{
    std::string* NoteP = &m_Note;
    std::string Text;
    SimRead Result = SimReadFile(Path, MaxFileSize, &Text);
    if (Result == SimRead::Missing) {
        // The default text is parsed from memory further down, so the texts are there even when
        // the file cannot be written.
        Text = DefaultFile();
        if (!SimWriteFile(Path, Text.data(), Text.size()))
            *NoteP = Path + ": cannot be written; the library's texts are used";
        else
            *NoteP = "made " + Path + " with the library's texts";
        Result = SimRead::Ok;
    }
    if (Result != SimRead::Ok) {
        *NoteP = Path + ": cannot be read; every code has the text \"" + UnknownTextP + "\"";
        // With m_Languages empty, Text() answers every code with UnknownTextP.
        return;
    }
    try {
        TQmfRef<CQmfCfgFile> FileP(new CQmfCfgFile("messages", 0, 1, 0));
        FileP->ImportText(Text.data(), Text.size());
        CQmfCfgNode* RootP = FileP->Root();
        for (CQmfCfgNode* LangP = RootP->FirstChild(); LangP; LangP = RootP->NextChild()) {
            Language Lang;
            const CQmfCfgValue* IdP = LangP->GetValue("LanguageID");
            if (IdP) IdP->Get(&Lang.ID);
            // A node named English may leave out its LanguageID and is still found as 1033; any
            // other node without one keeps ID 0.
            if (!IdP && strcasecmp(LangP->NameP(), "English") == 0) Lang.ID = English;
            CQmfCfgNode* ErrorsP = LangP->GetChild("Errors");
            for (CQmfCfgValue* ValueP = ErrorsP ? ErrorsP->FirstValue() : nullptr; ValueP;
                 ValueP = ErrorsP->NextValue()) {
                const char* MessageP = nullptr;
                // Values with other names, and those that do not give a string, are passed over
                // without spoiling the rest of the node.
                if (strcasecmp(ValueP->NameP(), "Message") != 0 || ValueP->Get(&MessageP) != 0 ||
                    !MessageP)
                    continue;
                Lang.Errors[ValueP->Ndx()] = std::string(MessageP).substr(0, MaxText);
            }
            // A language is kept even when it has no texts; Text() then finds it and does not turn
            // to English.
            m_Languages.push_back(std::move(Lang));
        }
    } catch (const CQmfParseException& E) {
        // An exception during the walk can come after some languages were stored; they are dropped
        // so that the file counts as a whole or not at all.
        m_Languages.clear();
        const std::string Line =
            E.LineNum() == QmfNoLine ? std::string() : ":" + std::to_string(E.LineNum() + 1);
        *NoteP =
            Path + Line + ": " + E.what() + "; every code has the text \"" + UnknownTextP + "\"";
    } catch (const std::exception& E) {
        m_Languages.clear();
        *NoteP = Path + ": " + E.what() + "; every code has the text \"" + UnknownTextP + "\"";
    }
}

// The result refers to a stored text or to the static Unknown, so it stays valid as long as this
// object does. English replaces a missing language, not a missing text: if the file has a French
// node without the code asked for, the answer is "Unknown Error" even when English has a text.
const std::string& CSimMessages::Text(uint32_t Code, uint32_t LanguageID) const
{
    static const std::string Unknown = UnknownTextP;
    const Language* FoundP = nullptr;
    const Language* EnglishP = nullptr;
    for (const Language& Lang : m_Languages) {
        // The first node with the ID wins when several share it.
        if (Lang.ID == LanguageID && !FoundP) FoundP = &Lang;
        if (Lang.ID == English && !EnglishP) EnglishP = &Lang;
    }
    if (!FoundP) FoundP = EnglishP;
    if (!FoundP) return Unknown;
    const auto It = FoundP->Errors.find(Code);
    return It == FoundP->Errors.end() ? Unknown : It->second;
}

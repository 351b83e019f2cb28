// The ACE log backend of the transport: ACE hands every record to it (the CUSTOM flag, which
// holds for the whole process) and it passes the text on to the transport's logger.
#include "zerer2/TriAceLog.h"

#include <ace/Log_Msg.h>
#include <ace/Log_Msg_Backend.h>
#include <ace/Log_Record.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Routes ACE's log records to the transport's logger, or to standard error when there is none.
// TriAceLogTo installs the backend and switches ACE's flags. From then on each record passes
// through CAceBackend::log, which trims the text with TriAceLogLine and maps the ACE priority to a
// level letter. g_Lock guards g_LoggerP, which logging threads read while TriAceLogTo and
// TriAceLogRestore replace it.
std::mutex g_Lock;
TQmfRef<CQmfLogSink> g_LoggerP;

char LevelOf(ACE_UINT32 Type)
{
    switch (Type) {
    case LM_ERROR:
    case LM_CRITICAL:
    case LM_ALERT:
    case LM_EMERGENCY:
        return 'e';
    case LM_WARNING:
        return 'w';
    default:
        return 'i';
    }
}

class CAceBackend final : public ACE_Log_Msg_Backend
{
public:
    int open(const ACE_TCHAR*) override { return 0; }
    int reset() override { return 0; }
    int close() override { return 0; }
    ssize_t log(ACE_Log_Record& Record) override
    {
        char Line[ACE_Log_Record::MAXLOGMSGLEN];
        TriAceLogLine(Record.msg_data(), Line, sizeof Line);
        // A record with nothing left after trimming leaves no blank line in the log.
        if (!*Line) return 0;
        // The lock is held across LogText, so the logger cannot be swapped out during the call. It
        // is not recursive: a logger must not log through ACE from inside LogText.
        std::lock_guard<std::mutex> Guard(g_Lock);
        if (g_LoggerP)
            g_LoggerP->LogText(LevelOf(Record.type()), Line);
        else
            std::fprintf(stderr, "%s\n", Line);
        return 0;
    }
};

CAceBackend g_Backend;

// The length of a leading "path/file.ext:123: ", or 0.
size_t SourceLocationLength(const char* TextP)
{
    const char* ColonP = std::strchr(TextP, ':');
    // A space before the first colon means ordinary text, not a file name.
    if (!ColonP || ColonP == TextP || std::memchr(TextP, ' ', size_t(ColonP - TextP))) return 0;
    const char* DotP = static_cast<const char*>(std::memchr(TextP, '.', size_t(ColonP - TextP)));
    const char* P = ColonP + 1;
    // Both a dot before the colon and a digit after it are required. "a.cpp:12: Failure" gives 10,
    // the offset of the F, while "Error: 5" gives 0 and stays whole.
    if (!DotP || !std::isdigit(static_cast<unsigned char>(*P))) return 0;
    while (std::isdigit(static_cast<unsigned char>(*P)))
        ++P;
    if (*P != ':') return 0;
    ++P;
    while (*P == ' ')
        ++P;
    return size_t(P - TextP);
}

} // namespace

void TriAceLogLine(const char* TextP, char* OutP, size_t OutSize)
{
    // Without room for the terminator nothing can be written, and OutSize - 1 below would wrap
    // around.
    if (OutSize == 0) return;
    const char* FromP = TextP ? TextP : "";
    FromP += SourceLocationLength(FromP);
    size_t Len = std::strlen(FromP);
    while (Len > 0 && (FromP[Len - 1] == '\n' || FromP[Len - 1] == '\r'))
        --Len;
    if (Len >= OutSize) Len = OutSize - 1;
    std::memcpy(OutP, FromP, Len);
    OutP[Len] = '\0';
}

void TriAceLogTo(TQmfRef<CQmfLogSink> LoggerP)
{
    {
        std::lock_guard<std::mutex> Guard(g_Lock);
        g_LoggerP = LoggerP;
    }
    // The logger is in place before the flags change, so the first record sent to the backend
    // already finds it. STDERR is cleared as well, or ACE would print each line a second time.
    ACE_Log_Msg::msg_backend(&g_Backend);
    ACE_LOG_MSG->set_flags(ACE_Log_Msg::CUSTOM);
    ACE_LOG_MSG->clr_flags(ACE_Log_Msg::STDERR);
}

void TriAceLogRestore()
{
    // The flags go back before the logger is released. A record already on its way to the backend
    // then finds either the logger or the standard error fallback.
    ACE_LOG_MSG->set_flags(ACE_Log_Msg::STDERR);
    ACE_LOG_MSG->clr_flags(ACE_Log_Msg::CUSTOM);
    std::lock_guard<std::mutex> Guard(g_Lock);
    g_LoggerP = TQmfRef<CQmfLogSink>();
}

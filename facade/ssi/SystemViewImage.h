// The system view image in its named buffer (not installed): its layout and bounded access to
// an image that another process wrote.
#pragma once

#include "Qmf/CQmfProcBuf.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tavrin::QuillmorDotNet {

struct SystemViewHost
{
    uint32_t CompIndex;
    uint32_t Esn;
    uint32_t ModuleMask;
    uint8_t Master;  // 1 = master
    uint8_t Primary; // 1 = primary node, 0 = redundant
    char Url[114];
};
static_assert(sizeof(SystemViewHost) == 128);

struct SystemViewMessage
{
    uint32_t Code;
    char Text[124];
};
static_assert(sizeof(SystemViewMessage) == 128);

// Integers in the machine's byte order; the message entries follow: all error messages, then
// all alarm messages, each group sorted by code, highest first (as signed 32-bit numbers).
struct SystemViewHead
{
    static constexpr uint32_t MaxHosts = 128;

    char UserId[32];
    char UserPw[32];
    uint32_t UserLevel;
    uint32_t AlarmCount;
    uint32_t ErrorCount;
    uint32_t HostCount;
    SystemViewHost Hosts[MaxHosts];
};
static_assert(sizeof(SystemViewHead) == 16464);

// The view over a buffer's data, with every count bounded by the buffer's size.
class CSystemViewImage
{
public:
    // The buffer must hold at least a head (see Fits).
    explicit CSystemViewImage(const CQmfProcBuf& Buf);
    static bool Fits(const CQmfProcBuf& Buf) { return Buf.Size() >= sizeof(SystemViewHead); }

    SystemViewHead& Head() const { return *m_HeadP; }
    uint32_t HostCount() const;
    SystemViewHost& Host(uint32_t i) const { return m_HeadP->Hosts[i]; }
    // The messages of each group, as many as the buffer holds.
    const SystemViewMessage* Errors(uint32_t* CountP) const;
    const SystemViewMessage* Alarms(uint32_t* CountP) const;

    // A text field of Size bytes that another process may have left unterminated.
    static std::string Text(const char* FieldP, size_t Size);
    // Text cut to Size - 1 bytes and zero-filled behind.
    static void SetText(char* FieldP, size_t Size, const char* TextP);

private:
    SystemViewHead* m_HeadP;
    SystemViewMessage* m_MessagesP;
    uint32_t m_Room; // message entries the buffer holds
};

// The text of Code in Count entries sorted highest code first, or null.
const SystemViewMessage* SystemViewFind(const SystemViewMessage* EntriesP, uint32_t Count,
                                        uint32_t Code);

} // namespace Tavrin::QuillmorDotNet

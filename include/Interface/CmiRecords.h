// The messaging records as PDU bodies carry them, each with its wire order: most are converted
// to network order field by field; the alias, canned-message, MCR and group-response records and
// the service level travel as the sender's bytes (little-endian), and a location's doubles too.
#pragma once

#include "Qmf/QmfXdr.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The text of a fixed field: up to its first NUL, never beyond the field.
inline std::string_view CmiFieldText(const char* FieldP, size_t Size)
{
    const void* NulP = std::memchr(FieldP, '\0', Size);
    return std::string_view(FieldP, NulP ? size_t(static_cast<const char*>(NulP) - FieldP) : Size);
}

// Copies TextP into a fixed field: at most Size bytes, the rest zeroed (no terminator when the
// text fills the field). A null text clears the field.
inline void CmiSetFieldText(char* FieldP, size_t Size, const char* TextP)
{
    std::memset(FieldP, 0, Size);
    if (TextP) std::memcpy(FieldP, TextP, std::min(std::strlen(TextP), Size));
}

// One message; logged as "%d.%d" (device id, Msn).
struct CmiMessageKey
{
    uint32_t DeviceId; // the device or group the message belongs to
    uint32_t Msn;      // message sequence number, per device, given by the server
};
static_assert(sizeof(CmiMessageKey) == 8);

inline void QmfToXdr(CmiMessageKey* KeyP)
{
    QmfByteSwap(&KeyP->DeviceId);
    QmfByteSwap(&KeyP->Msn);
}
inline void QmfFromXdr(CmiMessageKey* KeyP)
{
    QmfToXdr(KeyP);
}

// Delivery parameters of an outbound message.
struct CmiMsgInfo
{
    uint32_t DeliverBefore;
    uint32_t MsgTag; // returned in the reports of the message
    uint8_t MsgType; // 0 tone ... 7 secure
    uint8_t Priority;
    uint16_t Flags;           // the low 16 bits of the message flags
    uint16_t SvcLevelAllowed; // service-level flags
    uint16_t Reserved;
};
static_assert(sizeof(CmiMsgInfo) == 16);

inline void QmfToXdr(CmiMsgInfo* InfoP)
{
    QmfByteSwap(&InfoP->DeliverBefore);
    QmfByteSwap(&InfoP->MsgTag);
    QmfByteSwap(&InfoP->Flags);
    QmfByteSwap(&InfoP->SvcLevelAllowed);
    QmfByteSwap(&InfoP->Reserved);
}
inline void QmfFromXdr(CmiMsgInfo* InfoP)
{
    QmfToXdr(InfoP);
}

// The head of an outbound message: the device's primary address and the delivery parameters.
struct CmiMsgHead
{
    uint32_t PAddr;
    CmiMsgInfo Info;

    // The head for PAddr with a copy of *InfoP, or all info bytes zero without one.
    static CmiMsgHead Make(uint32_t PAddr, const CmiMsgInfo* InfoP)
    {
        CmiMsgHead Head{PAddr, {}};
        if (InfoP) Head.Info = *InfoP;
        return Head;
    }
};
static_assert(sizeof(CmiMsgHead) == 20);

inline void QmfToXdr(CmiMsgHead* HeadP)
{
    QmfByteSwap(&HeadP->PAddr);
    QmfToXdr(&HeadP->Info);
}
inline void QmfFromXdr(CmiMsgHead* HeadP)
{
    QmfToXdr(HeadP);
}

// An alias name: 64 bytes of 8-bit text, NUL-terminated unless it fills them.
struct CmiAlias
{
    static constexpr size_t TextSize = 64;
    char Text[TextSize];

    std::string_view View() const { return CmiFieldText(Text, TextSize); }
    void Set(const char* TextP) { CmiSetFieldText(Text, TextSize, TextP); }
};
static_assert(sizeof(CmiAlias) == 64);

inline void QmfToXdr(CmiAlias*) {}
inline void QmfFromXdr(CmiAlias*) {}

// Where a device is. The doubles travel as the sender's bytes (little-endian); only the two
// errors are converted.
struct CmiLocation
{
    double Latitude;
    double Longitude;
    double Elevation;
    uint32_t LocationError;
    uint32_t ElevationError;
};
static_assert(sizeof(CmiLocation) == 32);

inline void QmfToXdr(CmiLocation* LocationP)
{
    QmfByteSwap(&LocationP->LocationError);
    QmfByteSwap(&LocationP->ElevationError);
}
inline void QmfFromXdr(CmiLocation* LocationP)
{
    QmfToXdr(LocationP);
}

// A canned message or response: the indexes of its address and message and their texts.
struct CmiCannedMsgInfo
{
    static constexpr size_t AddrTextSize = 128;
    static constexpr size_t MsgTextSize = 252;

    uint8_t Addr;
    uint8_t Msg;
    uint8_t Reserved[2];
    char AddrText[AddrTextSize];
    char MsgText[MsgTextSize];

    std::string_view AddrView() const { return CmiFieldText(AddrText, AddrTextSize); }
    std::string_view MsgView() const { return CmiFieldText(MsgText, MsgTextSize); }
};
static_assert(sizeof(CmiCannedMsgInfo) == 384);

inline void QmfToXdr(CmiCannedMsgInfo*) {}
inline void QmfFromXdr(CmiCannedMsgInfo*) {}

// A multiple-choice response: the number chosen and its text.
struct CmiMCRInfo
{
    static constexpr size_t TextSize = 16;

    uint8_t MCR;
    uint8_t Reserved[3];
    char Text[TextSize];

    std::string_view View() const { return CmiFieldText(Text, TextSize); }
};
static_assert(sizeof(CmiMCRInfo) == 20);

inline void QmfToXdr(CmiMCRInfo*) {}
inline void QmfFromXdr(CmiMCRInfo*) {}

// One member's response to a group message. Unconverted: the device id is little-endian.
struct CmiGrpRspInfo
{
    static constexpr size_t TextSize = 16;

    uint32_t DeviceId;
    uint8_t MCR;
    uint8_t ReadRcpt;
    uint8_t DeliveryRcpt;
    uint8_t Reserved[9]; // passed on untouched
    char Text[TextSize];

    std::string_view View() const { return CmiFieldText(Text, TextSize); }
};
static_assert(sizeof(CmiGrpRspInfo) == 32);

inline void QmfToXdr(CmiGrpRspInfo*) {}
inline void QmfFromXdr(CmiGrpRspInfo*) {}

// Where a message was forwarded: the target's primary address and address type; the rest is
// passed on untouched.
struct CmiFwdMsgInfo
{
    uint32_t PAddr;
    uint8_t AddrType;
    uint8_t Rest[131];
};
static_assert(sizeof(CmiFwdMsgInfo) == 136);

inline void QmfToXdr(CmiFwdMsgInfo* InfoP)
{
    QmfByteSwap(&InfoP->PAddr);
}
inline void QmfFromXdr(CmiFwdMsgInfo* InfoP)
{
    QmfToXdr(InfoP);
}

// A device's service level, packed. Unconverted: its multi-byte fields are little-endian.
#pragma pack(push, 1)
struct CmiServiceLevel
{
    uint32_t PAddr;
    uint8_t ServiceLevel;
    uint16_t Zone;
    uint16_t Spid;
    uint32_t Region;
    uint8_t State;
    uint8_t Reserved; // passed on untouched
};
#pragma pack(pop)
static_assert(sizeof(CmiServiceLevel) == 15);

inline void QmfToXdr(CmiServiceLevel*) {}
inline void QmfFromXdr(CmiServiceLevel*) {}

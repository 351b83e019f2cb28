// The nine envelope records of the ZerER wire: every frame on a stream starts with one, and a
// multicast datagram with EnvM. Records hold host order until ToXdr and after FromXdr; the two
// are the same swap of the multi-byte integer fields, text and byte fields are left as they are.
#pragma once

#include "Qmf/QmfXdr.h"

#include <cstddef>
#include <cstdint>

// First byte of each envelope.
enum TriEnvKind : uint8_t
{
    TriEnvKind_P = 0xF0,
    TriEnvKind_I0 = 0xF1,
    TriEnvKind_I1 = 0xF2,
    TriEnvKind_A = 0xF3,
    TriEnvKind_PA = 0xF4,
    TriEnvKind_R = 0xF5,
    TriEnvKind_M = 0xF6,
    TriEnvKind_PS = 0xF7,
    TriEnvKind_PAS = 0xF8,
};

// The largest envelope (EnvR).
constexpr uint32_t TriEnvMaxSize = 256;

// Text fields hold a NUL-terminated string at least one byte shorter than the field, the rest
// zero. Texts are account ids and passwords: the copy never reads past the source's NUL.
template <size_t N> inline void TriEnvSetText(char (&FieldP)[N], const char* TextP)
{
    size_t i = 0;
    for (; TextP && i + 1 < N && TextP[i] != '\0'; ++i)
        FieldP[i] = TextP[i];
    for (; i < N; ++i)
        FieldP[i] = '\0';
}

// Login, new session (client to server).
struct TriEnv_I0
{
    static constexpr uint8_t KindByte = TriEnvKind_I0;
    uint8_t Kind = KindByte;
    uint8_t Tag[2] = {};
    uint8_t Zero = 0;
    uint32_t Version = 0;
    uint32_t MaxPend = 0;
    char AccountId[16] = {};
    char Password[16] = {};

    void ToXdr()
    {
        QmfToXdr(&Version);
        QmfToXdr(&MaxPend);
    }
    void FromXdr() { ToXdr(); }
};

// Login that resumes an existing session (client to server).
struct TriEnv_I1
{
    static constexpr uint8_t KindByte = TriEnvKind_I1;
    uint8_t Kind = KindByte;
    uint8_t Tag[2] = {};
    uint8_t Zero = 0;
    uint32_t Version = 0;
    char AccountId[16] = {};
    char Password[16] = {};
    uint32_t SessionId = 0;
    uint32_t MaxPend = 0;
    uint32_t LastTxSerN = 0; // last serial number the sender assigned
    uint32_t LastRxSerN = 0; // serial number of the last request or event the sender received

    void ToXdr()
    {
        QmfToXdr(&Version);
        QmfToXdr(&SessionId);
        QmfToXdr(&MaxPend);
        QmfToXdr(&LastTxSerN);
        QmfToXdr(&LastRxSerN);
    }
    void FromXdr() { ToXdr(); }
};

// Login accepted (server to client).
struct TriEnv_A
{
    static constexpr uint8_t KindByte = TriEnvKind_A;
    uint8_t Kind = KindByte;
    uint8_t Tag[2] = {};
    uint8_t Zero = 0;
    uint32_t Version = 0;
    uint32_t SessionId = 0;
    uint32_t MaxPend = 0;
    uint32_t LastTxSerN = 0;
    uint32_t LastRxSerN = 0;

    void ToXdr()
    {
        QmfToXdr(&Version);
        QmfToXdr(&SessionId);
        QmfToXdr(&MaxPend);
        QmfToXdr(&LastTxSerN);
        QmfToXdr(&LastRxSerN);
    }
    void FromXdr() { ToXdr(); }
};

// Login refused (server to client); the reason text is sent empty and ignored.
struct TriEnv_R
{
    static constexpr uint8_t KindByte = TriEnvKind_R;
    uint8_t Kind = KindByte;
    uint8_t Zero[3] = {};
    uint32_t Zero1 = 0;
    uint32_t Result = 0;
    uint32_t Zero2 = 0;
    char Reason[240] = {};

    void ToXdr()
    {
        QmfToXdr(&Zero1);
        QmfToXdr(&Result);
        QmfToXdr(&Zero2);
    }
    void FromXdr() { ToXdr(); }
};

// The head shared by the four PDU envelopes. PduInfo bits 7-6 are the PDU type; bits 5-0 travel
// unchanged. Bytes 6 and 7 are sent as zero and not read.
struct TriEnvPduHead
{
    uint8_t Kind = 0;
    uint8_t PduInfo = 0;
    uint16_t PduID = 0;
    uint16_t BodyLen = 0;
    uint16_t Zero = 0;
    uint32_t Deadline = 0;
    uint32_t SerN = 0;

    void ToXdr()
    {
        QmfToXdr(&PduID);
        QmfToXdr(&BodyLen);
        QmfToXdr(&Zero);
        QmfToXdr(&Deadline);
        QmfToXdr(&SerN);
    }
};

// PDU without out-of-line data, without source tag.
struct TriEnv_P
{
    static constexpr uint8_t KindByte = TriEnvKind_P;
    static constexpr bool CarriesOda = false;
    static constexpr bool CarriesSrcTag = false;
    TriEnvPduHead Head{KindByte};
    uint32_t DstTag = 0;

    void ToXdr()
    {
        Head.ToXdr();
        QmfToXdr(&DstTag);
    }
    void FromXdr() { ToXdr(); }
};

// PDU with out-of-line data, without source tag.
struct TriEnv_PA
{
    static constexpr uint8_t KindByte = TriEnvKind_PA;
    static constexpr bool CarriesOda = true;
    static constexpr bool CarriesSrcTag = false;
    TriEnvPduHead Head{KindByte};
    uint32_t OdaLen = 0;
    uint32_t DstTag = 0;

    void ToXdr()
    {
        Head.ToXdr();
        QmfToXdr(&OdaLen);
        QmfToXdr(&DstTag);
    }
    void FromXdr() { ToXdr(); }
};

// PDU without out-of-line data, with source tag.
struct TriEnv_PS
{
    static constexpr uint8_t KindByte = TriEnvKind_PS;
    static constexpr bool CarriesOda = false;
    static constexpr bool CarriesSrcTag = true;
    TriEnvPduHead Head{KindByte};
    uint32_t DstTag = 0;
    uint32_t SrcTag = 0;

    void ToXdr()
    {
        Head.ToXdr();
        QmfToXdr(&DstTag);
        QmfToXdr(&SrcTag);
    }
    void FromXdr() { ToXdr(); }
};

// PDU with out-of-line data and source tag.
struct TriEnv_PAS
{
    static constexpr uint8_t KindByte = TriEnvKind_PAS;
    static constexpr bool CarriesOda = true;
    static constexpr bool CarriesSrcTag = true;
    TriEnvPduHead Head{KindByte};
    uint32_t OdaLen = 0;
    uint32_t DstTag = 0;
    uint32_t SrcTag = 0;

    void ToXdr()
    {
        Head.ToXdr();
        QmfToXdr(&OdaLen);
        QmfToXdr(&DstTag);
        QmfToXdr(&SrcTag);
    }
    void FromXdr() { ToXdr(); }
};

// Head of a multicast datagram carrying one event PDU.
struct TriEnv_M
{
    static constexpr uint8_t KindByte = TriEnvKind_M;
    uint8_t Kind = KindByte;
    uint8_t Tag[2] = {};
    uint8_t Zero = 0;
    uint16_t PduID = 0;
    uint16_t BodyLen = 0;

    void ToXdr()
    {
        QmfToXdr(&PduID);
        QmfToXdr(&BodyLen);
    }
    void FromXdr() { ToXdr(); }
};

#define TRI_ENV_AT(Env, Field, Off) static_assert(offsetof(Env, Field) == (Off), #Env "::" #Field)
static_assert(sizeof(TriEnv_I0) == 44);
TRI_ENV_AT(TriEnv_I0, Tag, 1);
TRI_ENV_AT(TriEnv_I0, Zero, 3);
TRI_ENV_AT(TriEnv_I0, Version, 4);
TRI_ENV_AT(TriEnv_I0, MaxPend, 8);
TRI_ENV_AT(TriEnv_I0, AccountId, 12);
TRI_ENV_AT(TriEnv_I0, Password, 28);
static_assert(sizeof(TriEnv_I1) == 56);
TRI_ENV_AT(TriEnv_I1, Version, 4);
TRI_ENV_AT(TriEnv_I1, AccountId, 8);
TRI_ENV_AT(TriEnv_I1, Password, 24);
TRI_ENV_AT(TriEnv_I1, SessionId, 40);
TRI_ENV_AT(TriEnv_I1, MaxPend, 44);
TRI_ENV_AT(TriEnv_I1, LastTxSerN, 48);
TRI_ENV_AT(TriEnv_I1, LastRxSerN, 52);
static_assert(sizeof(TriEnv_A) == 24);
TRI_ENV_AT(TriEnv_A, Version, 4);
TRI_ENV_AT(TriEnv_A, SessionId, 8);
TRI_ENV_AT(TriEnv_A, MaxPend, 12);
TRI_ENV_AT(TriEnv_A, LastTxSerN, 16);
TRI_ENV_AT(TriEnv_A, LastRxSerN, 20);
static_assert(sizeof(TriEnv_R) == 256);
TRI_ENV_AT(TriEnv_R, Zero1, 4);
TRI_ENV_AT(TriEnv_R, Result, 8);
TRI_ENV_AT(TriEnv_R, Zero2, 12);
TRI_ENV_AT(TriEnv_R, Reason, 16);
static_assert(sizeof(TriEnvPduHead) == 16);
TRI_ENV_AT(TriEnvPduHead, PduInfo, 1);
TRI_ENV_AT(TriEnvPduHead, PduID, 2);
TRI_ENV_AT(TriEnvPduHead, BodyLen, 4);
TRI_ENV_AT(TriEnvPduHead, Deadline, 8);
TRI_ENV_AT(TriEnvPduHead, SerN, 12);
static_assert(sizeof(TriEnv_P) == 20);
TRI_ENV_AT(TriEnv_P, DstTag, 16);
static_assert(sizeof(TriEnv_PA) == 24);
TRI_ENV_AT(TriEnv_PA, OdaLen, 16);
TRI_ENV_AT(TriEnv_PA, DstTag, 20);
static_assert(sizeof(TriEnv_PS) == 24);
TRI_ENV_AT(TriEnv_PS, DstTag, 16);
TRI_ENV_AT(TriEnv_PS, SrcTag, 20);
static_assert(sizeof(TriEnv_PAS) == 28);
TRI_ENV_AT(TriEnv_PAS, OdaLen, 16);
TRI_ENV_AT(TriEnv_PAS, DstTag, 20);
TRI_ENV_AT(TriEnv_PAS, SrcTag, 24);
static_assert(sizeof(TriEnv_M) == 8);
TRI_ENV_AT(TriEnv_M, Tag, 1);
TRI_ENV_AT(TriEnv_M, PduID, 4);
TRI_ENV_AT(TriEnv_M, BodyLen, 6);
#undef TRI_ENV_AT

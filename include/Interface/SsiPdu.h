// The system status PDU set: one class per identifier, each with its body (a generic PDU body
// or one record) and its lifetime. Send constructors take the fields, DummyArg and the
// transport's current tick NowTs; the PDU is due Lifetime seconds later (a lifetime of 0 sends
// deadline 0, no time-out). Receive constructors take the body length the peer announced.
#pragma once

#include "Interface/SsiAlarmKey.h"
#include "Qmf/CQmfGenericPdu.h"
#include "Qmf/TQmfPdu.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"

#include <cstdint>

constexpr uint32_t SsiDeadline(uint32_t NowTs, uint32_t Lifetime)
{
    return Lifetime ? NowTs + Lifetime : 0;
}

// Body: one value; the second send constructor attaches out-of-line data (when OdaP is not null).
template <uint32_t PduIDv, uint32_t LifetimeV> class TSsiPdu_1Value : public CQmfPdu_1Value
{
public:
    static constexpr uint32_t ID = PduIDv;
    static constexpr uint32_t Lifetime = LifetimeV;

    TSsiPdu_1Value(uint32_t Value, DummyArg, uint32_t NowTs)
        : CQmfPdu_1Value(ID, SsiDeadline(NowTs, Lifetime), Value, DummyArg{})
    {
    }
    TSsiPdu_1Value(uint32_t Value, TQmfRef<CTriOda> OdaP, DummyArg, uint32_t NowTs)
        : TSsiPdu_1Value(Value, DummyArg{}, NowTs)
    {
        if (OdaP) Attach(OdaP, false);
    }
    explicit TSsiPdu_1Value(uint32_t Size) : CQmfPdu_1Value(ID, Size) {}
};

// Body: two values.
template <uint32_t PduIDv, uint32_t LifetimeV> class TSsiPdu_2Value : public CQmfPdu_2Value
{
public:
    static constexpr uint32_t ID = PduIDv;
    static constexpr uint32_t Lifetime = LifetimeV;

    TSsiPdu_2Value(uint32_t Value1, uint32_t Value2, DummyArg, uint32_t NowTs)
        : CQmfPdu_2Value(ID, SsiDeadline(NowTs, Lifetime), Value1, Value2)
    {
    }
    explicit TSsiPdu_2Value(uint32_t Size) : CQmfPdu_2Value(ID, Size) {}
};

// Body: a short string (at most 62 characters kept) and its flag.
template <uint32_t PduIDv, uint32_t LifetimeV> class TSsiPdu_String : public CQmfPdu_String
{
public:
    static constexpr uint32_t ID = PduIDv;
    static constexpr uint32_t Lifetime = LifetimeV;

    TSsiPdu_String(const char* StringP, uint8_t Flag, DummyArg, uint32_t NowTs)
        : CQmfPdu_String(ID, SsiDeadline(NowTs, Lifetime), Flag, StringP)
    {
    }
    explicit TSsiPdu_String(uint32_t Size) : CQmfPdu_String(ID, Size) {}
};

// Body: a long string (at most 1022 characters kept), flag 0, and a value.
template <uint32_t PduIDv, uint32_t LifetimeV>
class TSsiPdu_LongStringAndValue : public CQmfPdu_LongStringAndValue
{
public:
    static constexpr uint32_t ID = PduIDv;
    static constexpr uint32_t Lifetime = LifetimeV;

    TSsiPdu_LongStringAndValue(const char* StringP, uint32_t Value, DummyArg, uint32_t NowTs)
        : CQmfPdu_LongStringAndValue(ID, SsiDeadline(NowTs, Lifetime), 0, Value, StringP)
    {
    }
    explicit TSsiPdu_LongStringAndValue(uint32_t Size) : CQmfPdu_LongStringAndValue(ID, Size) {}
};

// Requests, client to server unless noted. Strings are file names with flag 0, except FilGet,
// whose flag is 1 to lock the file.
using CSsiPdu_Req_FilGet = TSsiPdu_String<0x00, 10>;
using CSsiPdu_Req_FilPut = TSsiPdu_1Value<0x01, 10>; // 1 = release the lock; data: file image
using CSsiPdu_Req_FilLok = TSsiPdu_String<0x02, 10>;
using CSsiPdu_Req_FilRel = TSsiPdu_String<0x03, 10>;
using CSsiPdu_Req_FilDel = TSsiPdu_String<0x04, 10>;
using CSsiPdu_Req_FilUid = TSsiPdu_String<0x05, 10>;
using CSsiPdu_Req_FilMon = TSsiPdu_1Value<0x06, 10>; // 1 = start watching, 0 = stop
using CSsiPdu_Req_ModMon = TSsiPdu_1Value<0x07, 10>;
using CSsiPdu_Req_AlmClr = TQmfPdu_OneItem<SsiAlarmKey, 0x08, 10>;
using CSsiPdu_Req_AlmMon = TSsiPdu_1Value<0x09, 10>;
using CSsiPdu_Req_AlmGet = TSsiPdu_1Value<0x0A, 10>;
using CSsiPdu_Req_Challenge =
    TSsiPdu_1Value<0x0B, 10>;                          // data: the challenge; also server to client
using CSsiPdu_Req_Encrypt = TSsiPdu_1Value<0x0C, 10>;  // key number; data: plain data
using CSsiPdu_Req_Decrypt = TSsiPdu_1Value<0x0D, 120>; // key number; data: enciphered data
using CSsiPdu_Req_ErrMsg = TSsiPdu_2Value<0x0E, 120>;  // error code, language identifier
using CSsiPdu_Req_SystemBackup = TSsiPdu_LongStringAndValue<0x11, 300>;  // path, module mask
using CSsiPdu_Req_SystemRestore = TSsiPdu_LongStringAndValue<0x12, 300>; // path, module mask
using CSsiPdu_Req_GetCompIndex = TSsiPdu_1Value<0x13, 10>;
using CSsiPdu_Req_AlmTest = TSsiPdu_1Value<0x14, 10>; // level of the test alarm
using CSsiPdu_Req_GetCompatibilityNumber = TSsiPdu_1Value<0x16, 10>;
using CSsiPdu_Req_VerifyUserGroup = TSsiPdu_1Value<0x20, 10>;
using CSsiPdu_Req_Failback = TSsiPdu_1Value<0x21, 10>;
using CSsiPdu_Req_SystemPause = TSsiPdu_1Value<0x22, 10>;
using CSsiPdu_Req_SystemResume = TSsiPdu_1Value<0x23, 10>;
using CSsiPdu_Req_SystemShutdown = TSsiPdu_1Value<0x24, 10>; // shutdown mode
using CSsiPdu_Req_GpsFactoryReset = TSsiPdu_1Value<0x25, 10>;
using CSsiPdu_Req_ForceTransfer = TSsiPdu_1Value<0x26, 10>;

// Old and new password, flag 0.
class CSsiPdu_Req_ChangePW : public CQmfPdu_2String
{
public:
    static constexpr uint32_t ID = 0x15;
    static constexpr uint32_t Lifetime = 10;

    CSsiPdu_Req_ChangePW(const char* OldPwP, const char* NewPwP, DummyArg, uint32_t NowTs)
        : CQmfPdu_2String(ID, SsiDeadline(NowTs, Lifetime), 0, OldPwP, NewPwP)
    {
    }
    explicit CSsiPdu_Req_ChangePW(uint32_t Size) : CQmfPdu_2String(ID, Size) {}
};

// A server's request for a module backup. No PDU class: it is received as an unrecognised PDU.
constexpr uint32_t SsiPduID_Req_ModuleBackup = 0x43;

// Answers.
using CSsiPdu_Rsp_Challenge = TSsiPdu_1Value<0x4080, 10>; // 0; data (required): the answer
using CSsiPdu_Rsp_General = TSsiPdu_1Value<0x4082, 10>;   // result code; data optional
using CSsiPdu_Rsp_File = TSsiPdu_1Value<0x4083, 0>;       // result code; data (required): image
using CSsiPdu_Rsp_Uid = TSsiPdu_1Value<0x4084, 10>;       // the file's unique identifier
using CSsiPdu_Rsp_CompIndex = TQmfPdu_OneItem<uint32_t, 0x4086, 10>;
using CSsiPdu_Rsp_CompatibilityNumber = TQmfPdu_OneItem<uint32_t, 0x4087, 10>;
using CSsiPdu_Rsp_UserGroup = TQmfPdu_OneItem<uint32_t, 0x4089, 10>;

// Events, server to client, unanswered.
using CSsiPdu_Evt_ModEvent = TSsiPdu_2Value<0x8041, 0>; // module key, SsiModuleState
using CSsiPdu_Evt_NewAlm = TSsiPdu_1Value<0x8042, 0>;   // 0; data (required): alarm summary

// File name, flag: SsiSysFileAction, value: data version.
class CSsiPdu_Evt_FilEvent : public CQmfPdu_StringAndValue
{
public:
    static constexpr uint32_t ID = 0x8040;
    static constexpr uint32_t Lifetime = 0;

    CSsiPdu_Evt_FilEvent(const char* FileNameP, uint8_t Action, uint32_t DataVersion, DummyArg,
                         uint32_t NowTs)
        : CQmfPdu_StringAndValue(ID, SsiDeadline(NowTs, Lifetime), Action, DataVersion, FileNameP)
    {
    }
    explicit CSsiPdu_Evt_FilEvent(uint32_t Size) : CQmfPdu_StringAndValue(ID, Size) {}
};

// The receive form for an identifier the set does not know (and for the module backup
// request): it keeps the identifier, takes a body of any length into a 16-byte area and drops
// the rest, so the stream stays in step and the client can answer it.
class CSsiPdu_Unrecognized : public CQmfPdu
{
public:
    static constexpr uint32_t AreaSize = 16;

    explicit CSsiPdu_Unrecognized(uint32_t PduID) : CQmfPdu(PduID, true)
    {
        EncSize(AreaSize);
        PduTrunc(true);
    }

    bool Encode(void*, uint32_t) override { return true; }
    bool Decode(void*, uint32_t) override { return true; }
    uint8_t* EncDataP() override { return m_Area + QmfPduEnvReserve; }

private:
    uint8_t m_Area[QmfPduEnvReserve + AreaSize] = {};
};

// Helpers shared by the provisioning tests: codes as text, out-of-line data made from bytes, a
// PDU of any identifier with given body bytes, the answers a server gives, and device rows.
#pragma once

#include "Interface/DpiPdu.h"
#include "Interface/DpiRecords.h"
#include "Interface/TDpiCltn.h"
#include "Qmf/CQmfPdu.h"
#include "Qmf/CQmfSegOda.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriOda.h"
#include "ZerER/CTriPdu.h"
#include "support/BlobPdu.h"
#include "support/WireBytes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace DpiTest {

constexpr DummyArg D{};

inline std::string Hex(uint32_t Code)
{
    char Text[16];
    std::snprintf(Text, sizeof Text, "%08X", Code);
    return Text;
}

// A segment holding exactly these bytes.
inline TQmfRef<CTriOda> Segment(const QmTest::Bytes& Data)
{
    TQmfRef<CTriOda> OdaP(new CQmfSegOda(uint32_t(Data.size()), nullptr));
    if (!Data.empty()) std::memcpy(OdaP->DataP(), Data.data(), Data.size());
    return OdaP;
}

inline QmTest::Bytes BytesOf(const CTriOda* OdaP)
{
    return OdaP ? QmTest::Bytes(OdaP->DataP(), OdaP->DataP() + OdaP->Used()) : QmTest::Bytes{};
}

// A PDU of identifier PduID with exactly these body bytes, and Oda attached when not empty.
inline TQmfRef<CTriPdu> Raw(uint32_t PduID, const QmTest::Bytes& Body,
                            const QmTest::Bytes& Oda = {})
{
    TQmfRef<CTriPdu> PduP(new QmTest::CBlobPdu(PduID, Body));
    if (!Oda.empty()) PduP->Attach(Segment(Oda), false);
    return PduP;
}

// The general answer with Value, and Data attached when given.
inline TQmfRef<CTriPdu> General(uint32_t Value, const QmTest::Bytes* DataP = nullptr)
{
    TQmfRef<CTriPdu> PduP(new CDpiPdu_RspGeneral(Value, D, 0));
    if (DataP) PduP->Attach(Segment(*DataP), false);
    return PduP;
}

// The text of a fixed field: up to its first NUL, never beyond the field.
template <size_t N> std::string Text(const char (&Field)[N])
{
    return std::string(Field, strnlen(Field, N));
}

template <size_t N> void SetText(char (&Field)[N], const char* TextP)
{
    std::memset(Field, 0, N);
    std::strncpy(Field, TextP, N - 1);
}

// A device as the tests write it: PAddr, last name and serial number, one IS address.
inline void FillDevice(DpiDevice& Device, uint32_t PAddr, const char* LastNameP)
{
    Device.DeviceId = PAddr;
    SetText(Device.LastName, LastNameP);
    SetText(Device.SerialNum, ("SN" + std::to_string(PAddr)).c_str());
    Device.IsAddr[0] = 0x80000000 | (PAddr + 1000);
    Device.RxpDevParam1 = 0x11223344;
}

// The wire image of such a device.
inline QmTest::Bytes DeviceWire(uint32_t PAddr, const std::string& LastName)
{
    QmTest::CWire W;
    W.U32(0).U32(PAddr).Zeros(16).Text(LastName, 16).Text("SN" + std::to_string(PAddr), 20);
    W.Zeros(52).Zeros(32).U32(0x80000000 | (PAddr + 1000)).Zeros(60).Zeros(8).Zeros(20);
    W.Zeros(2).Zeros(6).Zeros(20).Raw(QmTest::Bytes{0x44, 0x33, 0x22, 0x11}).Zeros(8);
    return W;
}

inline QmTest::Bytes Cat(QmTest::Bytes A, const QmTest::Bytes& B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// A collection's wire image: the count, then the rows.
inline QmTest::Bytes CltnWire(uint32_t Count, const QmTest::Bytes& Rows)
{
    return QmTest::CWire().U32(Count).Raw(Rows);
}

} // namespace DpiTest

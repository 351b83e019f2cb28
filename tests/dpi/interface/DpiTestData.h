// Helpers shared by the provisioning tests: the answers a server gives, texts of fixed fields,
// device rows and collections as they travel; and the generic helpers of PduTestData.h.
#pragma once

#include "Interface/DpiPdu.h"
#include "Interface/DpiRecords.h"
#include "Interface/TDpiCltn.h"
#include "Qmf/CQmfPdu.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"
#include "support/PduTestData.h"
#include "support/WireBytes.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace DpiTest {

constexpr DummyArg D{};

using QmTest::BytesOf;
using QmTest::Cat;
using QmTest::Hex;
using QmTest::Raw;
using QmTest::Segment;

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

// A collection's wire image: the count, then the rows.
inline QmTest::Bytes CltnWire(uint32_t Count, const QmTest::Bytes& Rows)
{
    return QmTest::CWire().U32(Count).Raw(Rows);
}

} // namespace DpiTest

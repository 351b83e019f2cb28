// A small protocol for transport tests: request, response and event PDUs of two values, a
// request and response with out-of-line data, a string request, and short test configurations.
#pragma once

#include "Qmf/CQmfGenericPdu.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/TQmfRef.h"
#include "ZerER/CTriPdu.h"
#include "ZerER/TriConfig.h"
#include "serverkit/CKitServer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QmTest {

enum TestPduID : uint32_t
{
    TestReq = 0x0001,     // two values
    TestOdaReq = 0x0002,  // one value, out-of-line data
    TestStrReq = 0x0003,  // string and flag
    TestRsp = 0x4001,     // two values
    TestOdaRsp = 0x4002,  // one value, out-of-line data
    TestGenRsp = 0x4003,  // one value: a result code (the general response)
    TestEvt = 0x8001,     // two values
    TestTruncEvt = 0x8002 // two values, truncatable
};

// The protocol tag of the test configurations.
constexpr uint8_t TestTag0 = 0x5A;
constexpr uint8_t TestTag1 = 0x17;

// A test configuration: the given time-outs, reconnect attempts, hold time and maximum pending;
// tag TestTag0.TestTag1, version 3, name "tst". Kept alive for the process. The hold time counts
// in ticks of the test ticker (FastTickMs for each second) while connects take real time, so
// the default hold is long enough for a client to come back.
const TriConfig* TestConfig(uint32_t ConnectMs = 2000, uint32_t LoginMs = 2000,
                            uint32_t Reconnects = 4, uint32_t BreakHoldMs = 200000,
                            uint32_t MaxPend = 10);

// The receive PDU for an id of the protocol, or null for an unknown id. Out-of-line data of
// OdaLen bytes is attached where the id takes it.
TQmfRef<CTriPdu> TestNewPdu(CQmfPool* PoolP, uint32_t PduID, uint32_t PduLen, uint32_t OdaLen);

// The test protocol for the server kit, with the given configuration and TestGenRsp as its
// general response.
CKitProtocol TestKitProtocol(const TriConfig* ConfigP);

// Requests are answered with their own values: TestReq(A, B) by TestRsp(A, B), TestOdaReq by
// TestOdaRsp with the same value and out-of-line data; events are only counted.
void AnswerWithEcho(CKitServer& Kit);

// Send PDUs (deadline 0: none).
TQmfRef<CTriPdu> MakeReq(uint32_t A, uint32_t B, uint32_t Deadline = 0);
TQmfRef<CTriPdu> MakeRsp(uint32_t A, uint32_t B);
TQmfRef<CTriPdu> MakeEvt(uint32_t A, uint32_t B);
TQmfRef<CTriPdu> MakeOdaReq(uint32_t Value, const std::vector<uint8_t>& Oda);
TQmfRef<CTriPdu> MakeOdaRsp(uint32_t Value, const std::vector<uint8_t>& Oda);
TQmfRef<CTriPdu> MakeStrReq(const char* TextP);

// The two values of a TestReq, TestRsp or TestEvt PDU.
uint32_t Value1(CTriPdu* PduP);
uint32_t Value2(CTriPdu* PduP);
// The out-of-line data of a PDU as bytes.
std::vector<uint8_t> OdaBytes(CTriPdu* PduP);

} // namespace QmTest

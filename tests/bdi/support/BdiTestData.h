// What the billing data tests share: records and record sets written byte by byte as a server
// sends them, independent of the library's encoder.
#pragma once

#include "support/WireBytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace BdiTest {

using QmTest::Bytes;
using QmTest::CWire;

// The texts and MCR entries of a record.
struct RecordTexts
{
    std::string Dst{}, Src{}, Msg{}, Sub{}, Event{};
    std::vector<std::string> Mcr{};
};

// A record with sequence number Seq in its first half and the bytes A1 A2 A3 A4 in its second,
// the ESN bytes 01 02 03 04, module 7, MSN 9, 0x0102 message bits, timestamp 0x5F000000,
// personal address 1001, group address 0, region 3, service plan 4, activity Activity, flags
// 0x8002, code 0x0105, the texts, and the event identifier length in the sender's order; then
// padding to a multiple of 8, which PadTo replaces when not 0.
Bytes WireRecord(uint32_t Seq, uint32_t Activity, const RecordTexts& Texts = {}, size_t PadTo = 0);

// A set whose first word is Head and second Remaining, followed by Records.
Bytes WireSet(uint32_t Head, uint32_t Remaining, const std::vector<Bytes>& Records = {});

} // namespace BdiTest

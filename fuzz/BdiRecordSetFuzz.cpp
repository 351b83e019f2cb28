// Billing record sets as a server sends them. Decoding refuses a count above the table and any
// record whose head or padded size passes the data; decoded records lie one after the other
// within the data, every text and MCR entry read stays inside, and a set that fails converts
// nothing of a record it did not check whole.
#include "Interface/CBdiRecordSet.h"
#include "fuzz/FuzzOda.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* DataP, size_t Len)
{
    TQmfRef<CTriOda> BufP = FuzzOda(DataP, Len);
    TQmfRef<CBdiRecordSet> SetP(new CBdiRecordSet(BufP));
    if (!SetP->Decode()) {
        if (SetP->Count() != 0 || SetP->RecordP(0)) __builtin_trap();
        return 0;
    }
    if (SetP->Count() > BdiMaxRecords || SetP->RecordP(SetP->Count())) __builtin_trap();
    const uint8_t* NextP = BufP->DataP() + BdiSetHeadSize;
    volatile size_t Read = 0;
    for (uint32_t i = 0; i < SetP->Count(); ++i) {
        const BdiRecord* RecP = SetP->RecordP(i);
        const auto* StartP = reinterpret_cast<const uint8_t*>(RecP);
        if (StartP != NextP || StartP + RecP->SizeOf() > BufP->DataP() + Len) __builtin_trap();
        for (const char* TextP = RecP->DstP(); TextP < RecP->McrP(0); ++TextP)
            Read = Read + uint8_t(*TextP);
        for (uint32_t m = 0; m < RecP->McrCnt; ++m)
            Read = Read + strnlen(RecP->McrP(m), BdiRecord::McrSize);
        NextP = StartP + RecP->SizeOf();
    }
    return 0;
}

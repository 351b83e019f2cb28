// What the status display targets check in a decoded list: every string or byte array value,
// and every message's record and text, lies wholly inside the data the list was decoded from,
// and is read there (so that AddressSanitizer sees each byte).
#pragma once

#include "Interface/CSdiLogMsgList.h"
#include "Interface/CSdiUpdateList.h"
#include "ZerER/CTriOda.h"
#include "fuzz/FuzzRequire.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

inline bool FuzzInside(const CTriOda& Data, const void* P, size_t Len)
{
    const auto* B = static_cast<const uint8_t*>(P);
    return B >= Data.DataP() && Len <= size_t(Data.DataP() + Data.Used() - B);
}

inline uint64_t FuzzReadBytes(const void* P, size_t Len)
{
    uint64_t Sum = 0;
    for (size_t i = 0; i < Len; ++i)
        Sum += static_cast<const uint8_t*>(P)[i];
    return Sum;
}

inline uint64_t FuzzReadUpdates(CSdiUpdateList& List, const CTriOda& Data)
{
    uint64_t Sum = 0;
    List.Rewind();
    while (const CSdiUpdate* UpdateP = List.NextUpdateP()) {
        if (const void* ValueP = UpdateP->ValueP()) {
            const char* TextP = nullptr;
            if (UpdateP->GetVal(&TextP) && !*TextP) continue; // kind 0: no value on the wire
            FuzzRequire(FuzzInside(Data, ValueP, UpdateP->ValueSize()), "update value inside");
            Sum += FuzzReadBytes(ValueP, UpdateP->ValueSize());
        }
        Sum += UpdateP->PageNum() + UpdateP->FieldNum() + UpdateP->TypeCode();
    }
    return Sum;
}

inline uint64_t FuzzReadMessages(CSdiLogMsgList& List, const CTriOda& Data)
{
    uint64_t Sum = 0;
    List.Rewind();
    while (const CSdiLogMsg* MsgP = List.NextP()) {
        FuzzRequire(FuzzInside(Data, MsgP->CellP(), sizeof(SdiLogCell)), "message record inside");
        FuzzRequire(FuzzInside(Data, MsgP->MsgP(), std::strlen(MsgP->MsgP()) + 1),
                    "message text inside");
        Sum += MsgP->FileNum() + MsgP->Timestamp() + MsgP->SeqN() + MsgP->Level() +
               MsgP->Timebase() + MsgP->Subject(3) + FuzzReadBytes(MsgP->MsgP(), 1);
    }
    return Sum;
}

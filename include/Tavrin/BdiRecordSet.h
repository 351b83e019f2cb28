// BdiRecordSet, one batch of billing records that BdiClient::GetNext fetches, and BdiRec, one
// record of it.
#pragma once

#include "Qmf/TQmfRef.h"
#include "Tavrin/BdiEnumerations.h"
#include "Tavrin/DisposableRef.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CBdiRecordSet;
struct BdiRecord;

namespace Tavrin::QuillmorDotNet {

// One record, read-only. It holds the batch's data, so it stays valid after its set is disposed.
// Unsigned fields are widened without sign: 32-bit ones to int64_t, 16-bit ones and the lengths
// and counts to int32_t, Module and Msn to int16_t. A text of length 0 is null.
class BdiRec
{
public:
    // Record index of a decoded set (for the library).
    BdiRec(CBdiRecordSet* set, uint32_t index);
    // Out of line: the native set is complete only inside the library.
    BdiRec(const BdiRec& other);
    BdiRec& operator=(const BdiRec& other);
    ~BdiRec();

    uint64_t SequenceNum() const;
    int64_t Esn() const;
    int16_t Module() const;
    int16_t Msn() const;
    int32_t MsgBitCnt() const;
    int64_t Timestamp() const;
    int64_t PAddr() const;
    int64_t GAddr() const;
    int64_t RegionID() const;
    int64_t ServicePlanID() const;
    BdiActivityType Activity() const;
    BdiFlags Flags() const;
    int32_t Code() const;
    int32_t DstLen() const;
    int32_t SrcLen() const;
    int32_t MsgLen() const;
    int32_t SubLen() const;
    int32_t EventLen() const;
    int32_t McrCnt() const;
    std::optional<std::string> DstStr() const;
    std::optional<std::string> SrcStr() const;
    std::optional<std::string> MsgStr() const;
    std::optional<std::string> SubStr() const;
    std::optional<std::string> EventStr() const;
    // MCR entry index, up to its first zero byte; null for an index outside 0 to McrCnt() - 1.
    std::optional<std::string> McrStr(int64_t index) const;

private:
    TQmfRef<CBdiRecordSet> m_SetP;
    const BdiRecord* m_RecP;
};

// Every operation raises ObjectDisposedException after Dispose().
class BdiRecordSet
{
public:
    // Over a decoded native set (for the library); null raises ArgumentNullException "BdiSet
    // cannot be null.".
    explicit BdiRecordSet(CBdiRecordSet* bdiSet);
    ~BdiRecordSet();
    BdiRecordSet(const BdiRecordSet&) = delete;
    BdiRecordSet& operator=(const BdiRecordSet&) = delete;

    int64_t Count();
    // Whether more records were pending at the server than this batch holds.
    bool Overflow();
    void SetOverflow(bool value);
    // The records still waiting at the server.
    int64_t RemainingCount();
    // Values outside 0 to 4294967295 raise ArgumentOutOfRangeException "value must be between 0
    // and 4,294,967,295.".
    void SetRemainingCount(int64_t value);
    // A new record over record index; empty for an index outside 0 to Count() - 1.
    std::unique_ptr<BdiRec> Rec(int64_t index);
    void Dispose();

private:
    DisposableRef<CBdiRecordSet>::Use Live();

    DisposableRef<CBdiRecordSet> m_BdiSet;
};

} // namespace Tavrin::QuillmorDotNet

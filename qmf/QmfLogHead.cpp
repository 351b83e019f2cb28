// Log file header: initialisation, checksum and ring arithmetic.
#include "Qmf/QmfLogHead.h"

#include <cstring>

namespace {

// Maintains the header of a ring of log slots, where Next and NextSeqN describe the coming entry
// and Advance moves both on. An entry is found by its age, the distance back from NextSeqN; Holds
// must confirm it before SlotOf is used. Changing a summed word calls for SetSum before ChkSum can
// pass.
uint32_t WordSum(const QmfLogHead& Head, size_t Words)
{
    uint32_t W[QmfLogHeadSize / 4];
    std::memcpy(W, &Head, sizeof W);
    uint32_t Sum = 0;
    for (size_t i = 0; i < Words; ++i)
        Sum += W[i];
    return Sum;
}

} // namespace

void QmfLogHead::Init(uint32_t SlotCount, const char* KeyStringP)
{
    std::memset(this, 0, sizeof *this);
    for (size_t i = 0; KeyStringP && i < QmfLogKeyCount && KeyStringP[i]; ++i)
        KeyTypes[i] = KeyStringP[i];
    Magic = QmfLogMagic;
    Size = SlotCount;
    SetSum();
}

void QmfLogHead::SetSum()
{
    // Makes all eight words add up to 0 modulo 2^32: a sum of 5 gives 0xFFFFFFFB.
    Sum = 0u - WordSum(*this, 7);
}

bool QmfLogHead::ChkSum() const
{
    return Magic == QmfLogMagic && Next < Size && EntryCount <= Size && WordSum(*this, 8) == 0;
}

bool QmfLogHead::Holds(uint32_t SeqN) const
{
    const uint32_t Age = NextSeqN - SeqN;
    return Age >= 1 && Age <= EntryCount;
}

uint32_t QmfLogHead::SlotOf(uint32_t SeqN) const
{
    // Adding Size first keeps the difference from going below zero: Next 1, Size 8 and Age 3 give
    // slot 6.
    const uint64_t Age = NextSeqN - SeqN;
    return static_cast<uint32_t>((uint64_t(Next) + Size - Age) % Size);
}

void QmfLogHead::Advance()
{
    Next = Next + 1 >= Size ? 0 : Next + 1;
    ++NextSeqN;
    if (EntryCount < Size) ++EntryCount;
}

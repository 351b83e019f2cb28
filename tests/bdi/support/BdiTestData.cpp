// Records and record sets as a server writes them.
#include "bdi/support/BdiTestData.h"

namespace BdiTest {

// Lays out records and sets piece by piece: WireRecord writes 56 fixed bytes, the texts, the MCR
// entries in 32 bytes each and then zeros, and WireSet puts two words before finished records
// without checking that Head matches their number.
Bytes WireRecord(uint32_t Seq, uint32_t Activity, const RecordTexts& T, size_t PadTo)
{
    const uint16_t EventLen = uint16_t(T.Event.size());
    CWire W;
    W.U32(Seq).Raw(Bytes{0xA1, 0xA2, 0xA3, 0xA4}).Raw(Bytes{1, 2, 3, 4}).U8(7).U8(9).U16(0x0102);
    W.U32(0x5F000000).U32(1001).U32(0).U32(3).U32(4).U32(Activity).U16(0x8002).U16(0x0105);
    W.U16(uint16_t(T.Dst.size())).U16(uint16_t(T.Src.size())).U16(uint16_t(T.Msg.size()));
    W.U16(uint16_t(T.Sub.size())).Raw(&EventLen, sizeof EventLen).U16(uint16_t(T.Mcr.size()));
    for (const std::string* TextP : {&T.Dst, &T.Src, &T.Msg, &T.Sub, &T.Event})
        W.Raw(TextP->data(), TextP->size());
    for (const std::string& Entry : T.Mcr)
        W.Text(Entry, 32);
    // Rounds up to a multiple of 8, so 59 becomes 64 and 56 stays; a PadTo below the written size
    // adds nothing.
    const size_t Padded = PadTo ? PadTo : (W.Size() + 7) & ~size_t(7);
    if (Padded > W.Size()) W.Zeros(Padded - W.Size());
    return W;
}

Bytes WireSet(uint32_t Head, uint32_t Remaining, const std::vector<Bytes>& Records)
{
    CWire W;
    W.U32(Head).U32(Remaining);
    for (const Bytes& R : Records)
        W.Raw(R);
    return W;
}

} // namespace BdiTest

// Stream bytes through the envelope decoder, and PDU bodies through the generic decoders: the
// first byte chooses how the input is cut into reads (or which body class receives it). The
// login envelopes are read as each side receives them.
#include "Qmf/CQmfGenericPdu.h"
#include "Qmf/TQmfPdu.h"
#include "ZerER/CTriEnvDecoder.h"
#include "fuzz/FuzzRequire.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

template <size_t N> bool Ends(const char (&Field)[N])
{
    return ::strnlen(Field, N) < N;
}

// A login envelope as the server (EnvI0, EnvI1) or the client (EnvA, EnvR) receives it: the
// account, password and reason texts end inside their fields whatever the peer sent.
void ReadLogin(const CTriEnvDecoder& Decoder)
{
    switch (Decoder.Kind()) {
    case TriEnvKind_I0: {
        const TriEnv_I0 E = Decoder.EnvI0();
        FuzzRequire(Ends(E.AccountId) && Ends(E.Password), "EnvI0 texts end in their fields");
        break;
    }
    case TriEnvKind_I1: {
        const TriEnv_I1 E = Decoder.EnvI1();
        FuzzRequire(Ends(E.AccountId) && Ends(E.Password), "EnvI1 texts end in their fields");
        break;
    }
    case TriEnvKind_A:
        Decoder.EnvA();
        break;
    default:
        FuzzRequire(Ends(Decoder.EnvR().Reason), "EnvR reason ends in its field");
        break;
    }
}

// Envelopes one after another, each followed by the padded body and out-of-line data it
// announces, read in pieces of at most Chunk bytes as a connection would.
void Frames(const uint8_t* DataP, size_t Len, uint32_t Chunk)
{
    CTriEnvDecoder Decoder;
    size_t Off = 0;
    while (Off < Len) {
        uint32_t Used = 0;
        const uint32_t Piece = uint32_t(std::min<size_t>(Chunk, Len - Off));
        const CTriEnvDecoder::Result R = Decoder.Feed(DataP + Off, Piece, &Used);
        Off += Used;
        if (R == CTriEnvDecoder::Improper) return;
        if (R == CTriEnvDecoder::NeedMore) continue;
        if (Decoder.IsPdu()) {
            const TriRxPduHead Head = Decoder.PduHead();
            const TriRxSplit Body = TriSplitRx(Head.BodyLen, 64);
            const TriRxSplit Oda = TriSplitRx(Head.OdaLen, 64);
            if (Body.Into > Body.Total || Oda.Into > Oda.Total) __builtin_trap();
            const uint64_t Skip = Body.Total + (Head.HasOda() ? Oda.Total : 0);
            if (Skip >= Len - Off) return;
            Off += size_t(Skip);
        } else {
            ReadLogin(Decoder);
        }
        Decoder.Reset();
    }
}

struct Key
{
    uint32_t Hi;
    uint16_t Lo;
};

void QmfFromXdr(Key* KeyP)
{
    ::QmfFromXdr(&KeyP->Hi);
    ::QmfFromXdr(&KeyP->Lo);
}

void QmfToXdr(Key* KeyP)
{
    ::QmfToXdr(&KeyP->Hi);
    ::QmfToXdr(&KeyP->Lo);
}

// A receive PDU of the chosen class takes at most its body size from the input and decodes it.
CTriPdu* BodyPdu(uint8_t Which, uint32_t Size)
{
    switch (Which % 13) {
    case 0:
        return new CQmfPdu_1Value(0x4000, Size);
    case 1:
        return new CQmfPdu_2Value(0x4000, Size);
    case 2:
        return new CQmfPdu_32And64(0x4000, Size);
    case 3:
        return new CQmfPdu_List(0x4000, Size);
    case 4:
        return new CQmfPdu_String(0x4000, Size);
    case 5:
        return new CQmfPdu_2String(0x4000, Size);
    case 6:
        return new CQmfPdu_StringAndValue(0x4000, Size);
    case 7:
        return new CQmfPdu_StringAnd2Value(0x4000, Size);
    case 8:
        return new CQmfPdu_LongString(0x4000, Size);
    case 9:
        return new CQmfPdu_2LongString(0x4000, Size);
    case 10:
        return new CQmfPdu_LongStringAndValue(0x4000, Size);
    case 11:
        return new CQmfPdu_LongStringAnd2Value(0x4000, Size);
    default:
        return new TQmfPdu_TwoItem<Key, uint32_t, 0x4001, 5>(Size);
    }
}

void Body(const uint8_t* DataP, size_t Len, uint8_t Which)
{
    TQmfRef<CTriPdu> PduP(BodyPdu(Which, uint32_t(Len)));
    const TriRxSplit Split = TriSplitRx(Len, PduP->EncSize());
    std::memcpy(PduP->EncDataP(), DataP, std::min<size_t>(Split.Into, Len));
    PduP->Decode(nullptr, 0);
    PduP->Encode(nullptr, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* DataP, size_t Len)
{
    if (Len < 1) return 0;
    const uint8_t Mode = DataP[0];
    if (Mode & 0x80)
        Body(DataP + 1, Len - 1, Mode & 0x7F);
    else
        Frames(DataP + 1, Len - 1, 1 + (Mode & 0x3F));
    return 0;
}

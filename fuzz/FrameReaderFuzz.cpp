// Arbitrary bytes through the connection's frame reader, cut into reads by the first byte, into
// PDUs of fixed, truncatable and out-of-line kinds: nothing may be written past a buffer.
#include "Qmf/CQmfGenericPdu.h"
#include "Qmf/CQmfPool.h"
#include "Qmf/CQmfSegOda.h"
#include "ZerER/CTriFrameReader.h"
#include "ZerER/CTriHandler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

class CTruncPdu : public CQmfPdu_2Value
{
public:
    CTruncPdu(uint32_t PduID, uint32_t Size) : CQmfPdu_2Value(PduID, Size) { PduTrunc(true); }
};

class CSink : public CTriFrameReader::CSink
{
public:
    bool OnEnvelope(const CTriEnvDecoder& Env) override { return Env.Kind() != 0xF5; }
    TQmfRef<CTriPdu> OnPduHead(const TriRxPduHead& Head) override
    {
        TQmfRef<CTriPdu> PduP;
        switch (Head.PduID % 4) {
        case 0:
            PduP = new CQmfPdu_2Value(Head.PduID, Head.BodyLen);
            break;
        case 1:
            PduP = new CTruncPdu(Head.PduID, Head.BodyLen);
            break;
        case 2:
            PduP = new CQmfPdu_String(Head.PduID, Head.BodyLen);
            // Received data grows as it arrives, so any length the connection handler lets
            // through may be announced.
            if (Head.OdaLen && Head.OdaLen <= CTriHandler::MaxOdaLen)
                PduP->Attach(
                    TQmfRef<CTriOda>(new CQmfSegOda(Head.OdaLen, TQmfRef<CQmfPool>(), true)),
                    false);
            break;
        default:
            return PduP;
        }
        return PduP;
    }
    bool OnPdu(TQmfRef<CTriPdu> PduP) override
    {
        PduP->Decode(nullptr, 0);
        return true;
    }
    void OnImproper(uint8_t) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* DataP, size_t Len)
{
    if (Len == 0) return 0;
    const size_t Chunk = size_t(DataP[0]) + 1;
    ++DataP;
    --Len;
    CTriFrameReader Reader;
    CSink Sink;
    for (size_t Off = 0; Off < Len; Off += Chunk)
        if (!Reader.Feed(DataP + Off, uint32_t(std::min(Chunk, Len - Off)), Sink)) break;
    return 0;
}

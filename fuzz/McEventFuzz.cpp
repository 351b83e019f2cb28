// Multicast datagrams as a client receives them: the first byte picks the interface whose
// client takes the datagram (the rest) and whether its protocol tag is kept as sent or set to
// the client's. A datagram that gives an event PDU has exactly the length its head announces,
// and the PDU is of the class the identifier's low byte chooses.
#include "Interface/CIfClient.h"
#include "Interface/CmiPdu.h"
#include "Interface/DpiPdu.h"
#include "Interface/SdiPdu.h"
#include "Interface/SqiPdu.h"
#include "Interface/SsiPdu.h"
#include "ZerER/CTriEnvDecoder.h"
#include "ZerER/TriMcEvent.h"
#include "fuzz/FuzzClient.h"
#include "fuzz/FuzzRequire.h"

#include <ace/Log_Msg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// A client that only makes the PDUs of its interface.
class CFuzzClient : public TFuzzClient<CIfClient>
{
public:
    CFuzzClient(const TriConfig& Config, const CIfPduSet& Set)
        : TFuzzClient(&Config, QmfCreateMallocPool(0), TQmfRef<CQmfLogSink>(),
                      TQmfRef<CQmfLogSink>(), Set)
    {
    }
    void Notify_Req(TQmfRef<CTriPdu>, CTriRspTx*, bool) override {}
};

CFuzzClient& Client(uint8_t Which)
{
    static const TQmfRef<CFuzzClient> Clients[] = {
        new CFuzzClient(TriConfigs::Ssi, SsiPdus()), new CFuzzClient(TriConfigs::Sqi, SqiPdus()),
        new CFuzzClient(TriConfigs::Sdi, SdiPdus()), new CFuzzClient(TriConfigs::Dpi, DpiPdus()),
        new CFuzzClient(TriConfigs::Cmi, CmiPdus())};
    return *Clients[Which % std::size(Clients)];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* DataP, size_t Len)
{
    // The factories' refusals would fill standard error.
    static const bool Quiet = (ACE_LOG_MSG->clr_flags(ACE_Log_Msg::STDERR), true);
    (void)Quiet;
    if (Len < 1 || Len > 65536) return 0;
    CFuzzClient& C = Client(DataP[0] & 0x7F);
    std::vector<uint8_t> Datagram(DataP + 1, DataP + Len);
    if (!(DataP[0] & 0x80) && Datagram.size() >= 3)
        std::memcpy(Datagram.data() + 1, C.ConfigP()->Tag, 2);
    TriEnv_M Env;
    if (!TriPeekMc(Datagram.data(), uint32_t(Datagram.size()), &Env)) return 0;
    static std::unique_ptr<uint8_t[]> ScratchP(new uint8_t[65536]);
    TQmfRef<CTriPdu> PduP =
        TriMcEvent(C, Env, Datagram.data(), uint32_t(Datagram.size()), ScratchP.get(), 65536);
    if (PduP)
        FuzzRequire(Datagram.size() == TriMcDatagramLen(Env) &&
                        PduP->PduType() == CTriPdu::PduEvent &&
                        (PduP->PduID() & 0xFF) == (Env.PduID & 0xFF),
                    "event of the datagram's length and class");
    return 0;
}

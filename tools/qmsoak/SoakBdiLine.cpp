// The billing line: batches of billing records, every record handed to the billing check.
#include "Interface/CBdiClient.h"
#include "Interface/CBdiRspRx.h"
#include "qmsoak/SoakLines.h"
#include "qmsoak/SoakReceivers.h"
#include "qmsoak/TSoakAsyncLine.h"

namespace {

// Keeps asking the server for batches of up to 128 billing records and feeds them to the billing
// check. Issue sends the request with the slot's own receiver, and the receiver's Reply passes the
// records on and ends the slot, which may start the next request.
constexpr uint32_t BatchMax = 128;

using CBdiSoakClient = TSoakClient<CBdiClient>;

class CBatchRx : public TSoakRx<CBdiRspRx_RecordSet>
{
public:
    using TSoakRx::TSoakRx;
    void Reply(uint32_t Result, TQmfRef<CBdiRecordSet> SetP) override
    {
        // The records are handed over before End, because End may issue the next request on this
        // slot at once, and that request counts this batch as received.
        if (Result == 0 && SetP) SoakReceiveRecords(*SetP, m_SlotP->m_LineP->Context().Billing);
        m_SlotP->End(Result);
    }
};

struct CBdiSlot : CSoakSlot
{
    CBdiSlot(CSoakLine* LineP, CTriEndpoint* ClientP) : CSoakSlot(LineP), Batch(ClientP, this) {}
    CBatchRx Batch;
};

class CBdiLine : public TSoakAsyncLine<CBdiSoakClient, CBdiSlot>
{
public:
    using TSoakAsyncLine::TSoakAsyncLine;

private:
    void Issue(CSoakSlot& Slot) override
    {
        TheClient().GetNext(BatchMax, &static_cast<CBdiSlot&>(Slot).Batch);
    }
};

} // namespace

std::unique_ptr<CSoakLine> SoakMakeBdiLine(SoakContext& Ctx, uint32_t Number, bool Tls,
                                           uint32_t Window)
{
    return std::make_unique<CBdiLine>(Ctx, SoakIface::Bdi, Number, Tls, Window);
}

// The status display line: the page directory, subscriptions to the simulator's pages and their
// ends; the updates that follow are counted.
#include "Interface/CSdiClient.h"
#include "Interface/CSdiRspRx.h"
#include "qmsoak/SoakLines.h"
#include "qmsoak/SoakReceivers.h"
#include "qmsoak/TSoakAsyncLine.h"

#include <iterator>

namespace {

// Serials 1, 4, 7 and 10 divided by 3 give entries 0 to 3, and serial 13 wraps round to "sessions"
// again.
constexpr const char* Pages[] = {"sessions", "requests", "messages", "pool"};

class CSdiSoakClient : public TSoakClient<CSdiClient>
{
public:
    using TSoakClient::TSoakClient;
    // Updates answer no request of a slot, so they end no transaction and only raise the count
    // that the run's report prints.
    void Notify_Update(TQmfRef<CSdiLogMsgList>) override { ++m_Ctx.Updates; }
    void Notify_Update(TQmfRef<CSdiUpdateList>) override { ++m_Ctx.Updates; }
    void Notify_PageClose(uint32_t) override {}
    void Notify_FileClose(uint32_t) override {}
};

struct CSdiSlot : CSoakSlot
{
    // The receivers get the slot's address while it is still being built; that works because their
    // constructor only stores the pointer.
    CSdiSlot(CSoakLine* LineP, CTriEndpoint* ClientP)
        : CSoakSlot(LineP), Dir(ClientP, this), Subscribe(ClientP, this), End(ClientP, this)
    {
    }
    TSoakValueRx<CSdiRspRx_Dir, TQmfRef<CQmfStringList>> Dir;
    TSoakValueRx<CSdiRspRx_ObjNum, uint32_t> Subscribe;
    TSoakResultRx<CSdiRspRx_General> End;
};

class CSdiLine : public TSoakAsyncLine<CSdiSoakClient, CSdiSlot>
{
public:
    using TSoakAsyncLine::TSoakAsyncLine;

private:
    void Issue(CSoakSlot& Slot) override
    {
        CSdiSlot& S = static_cast<CSdiSlot&>(Slot);
        // The remainder rotates the three requests. The unsubscribe sends the number from this
        // slot's last successful subscription: 0 if none succeeded yet, and an older number again
        // if the latest one failed. ObjectNotFound is among the codes the run accepts for this
        // interface.
        switch (S.m_Serial % 3) {
        case 0:
            TheClient().PageDir(&S.Dir);
            break;
        case 1:
            TheClient().PageSubscribe(Pages[(S.m_Serial / 3) % std::size(Pages)], &S.Subscribe);
            break;
        default:
            TheClient().PageUnsubscribe(S.Subscribe.m_Last, &S.End);
            break;
        }
    }
};

} // namespace

std::unique_ptr<CSoakLine> SoakMakeSdiLine(SoakContext& Ctx, uint32_t Number, bool Tls,
                                           uint32_t Window)
{
    return std::make_unique<CSdiLine>(Ctx, SoakIface::Sdi, Number, Tls, Window);
}

// The messaging line: device messages to the simulator's devices, each with a text of its own;
// the keys of those taken go to the billing check.
#include "Interface/CCmiClient.h"
#include "Interface/CCmiRspRx.h"
#include "Qmf/CQmfSegOda.h"
#include "qmsoak/SoakLines.h"
#include "qmsoak/SoakReceivers.h"
#include "qmsoak/TSoakAsyncLine.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// The devices of the simulator's device table and of its provisioning example.
constexpr uint32_t Devices[] = {1001, 1002, 1003, 3001, 3002, 3003};

using CCmiSoakClient = TSoakClient<CCmiClient>;

// Ends its slot in one of two ways: Reply when the server returns a message key, ProcResult with a
// result code.
class CMsgRx : public TSoakRx<CCmiRspRx_MsgKey>
{
public:
    using TSoakRx::TSoakRx;
    void Reply(const CmiMessageKey& Key) override
    {
        // The key is recorded before End, since after End the ledger no longer counts the
        // transaction as open and the slot may already carry the next message.
        m_SlotP->m_LineP->Context().Billing.Taken(Key.DeviceId, Key.Msn);
        m_SlotP->End(0);
    }
    void ProcResult(uint32_t Result) override
    {
        // Only codes that leave the outcome open count as unsure. Counting plain refusals too
        // would excuse accepted records that nobody can account for.
        if (SoakUnanswered(Result)) m_SlotP->m_LineP->Context().Billing.Unsure();
        m_SlotP->End(Result);
    }
};

struct CCmiSlot : CSoakSlot
{
    CCmiSlot(CSoakLine* LineP, CTriEndpoint* ClientP) : CSoakSlot(LineP), Msg(ClientP, this) {}
    CMsgRx Msg;
};

class CCmiLine : public TSoakAsyncLine<CCmiSoakClient, CCmiSlot>
{
public:
    using TSoakAsyncLine::TSoakAsyncLine;

private:
    void Issue(CSoakSlot& Slot) override
    {
        CCmiSlot& S = static_cast<CCmiSlot&>(Slot);
        const std::string Text = "soak " + std::to_string(Number()) + "." +
                                 std::to_string(S.m_Index) + "." + std::to_string(S.m_Serial);
        CQmfPool* PoolP = TheClient().PoolP().Get();
        TQmfRef<CTriOda> PayloadP;
        try {
            PayloadP = new (PoolP) CQmfSegOda(uint32_t(Text.size()), PoolP);
            std::memcpy(PayloadP->DataP(), Text.data(), Text.size());
        } catch (const std::bad_alloc&) {
            // The slot must be ended even though nothing was sent, or it would stay busy and its
            // transaction open. As this happens within the issue, the slot then waits for the next
            // Kick instead of retrying at once.
            S.End(QmfRc::MemAllocFail);
            return;
        }
        // The serial is already 1 at a slot's first issue, so the slot begins with device 1002 and
        // reaches 1001 at serial 6.
        const uint32_t Device = Devices[S.m_Serial % std::size(Devices)];
        TheClient().QPMsg(CmiMsgHead::Make(Device, nullptr), PayloadP, &S.Msg);
    }
};

} // namespace

std::unique_ptr<CSoakLine> SoakMakeCmiLine(SoakContext& Ctx, uint32_t Number, bool Tls,
                                           uint32_t Window)
{
    return std::make_unique<CCmiLine>(Ctx, SoakIface::Cmi, Number, Tls, Window);
}

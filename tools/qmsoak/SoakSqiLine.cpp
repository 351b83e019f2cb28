// The queue statistics line: the last hour of the newest file, the file directory and the page
// sums of that hour.
#include "Interface/CSqiClient.h"
#include "Interface/CSqiRspRx.h"
#include "Interface/SqiHourKey.h"
#include "qmsoak/SoakLines.h"
#include "qmsoak/SoakReceivers.h"
#include "qmsoak/TSoakAsyncLine.h"

namespace {

using CSqiSoakClient = TSoakClient<CSqiClient>;

struct CSqiSlot : CSoakSlot
{
    // ClientP is the endpoint all three receivers are bound to, and each ends this same slot, so a
    // slot can have only one request under way.
    CSqiSlot(CSoakLine* LineP, CTriEndpoint* ClientP)
        : CSoakSlot(LineP), LastHour(ClientP, this), Dir(ClientP, this), Sums(ClientP, this)
    {
    }
    // Keeps the newest hour key that was answered with success; a failed reply leaves the earlier
    // key in place for the page sums.
    TSoakValueRx<CSqiRspRx_Key, uint32_t> LastHour;
    TSoakValueRx<CSqiRspRx_Dir, TQmfRef<CQmfStringList>> Dir;
    TSoakValueRx<CSqiRspRx_Query, TQmfRef<CSqiPageSet>> Sums;
};

class CSqiLine : public TSoakAsyncLine<CSqiSoakClient, CSqiSlot>
{
public:
    using TSoakAsyncLine::TSoakAsyncLine;

private:
    void Issue(CSoakSlot& Slot) override
    {
        CSqiSlot& S = static_cast<CSqiSlot&>(Slot);
        // The key is 0 until a GetLastHour of this slot has succeeded. The page sums are requested
        // even then, and a reply with an error code still ends the slot with that code.
        const uint32_t Key = S.LastHour.m_Last;
        switch (S.m_Serial % 3) {
        case 0:
            TheClient().GetLastHour(&S.LastHour);
            break;
        case 1:
            TheClient().GetDir(&S.Dir);
            break;
        default:
            // Week and hour are both taken from the one key, so they name the same hour.
            TheClient().GetPageSum(SqiKeyWeek(Key), SqiKeyHour(Key), 1, &S.Sums);
            break;
        }
    }
};

} // namespace

std::unique_ptr<CSoakLine> SoakMakeSqiLine(SoakContext& Ctx, uint32_t Number, bool Tls,
                                           uint32_t Window)
{
    return std::make_unique<CSqiLine>(Ctx, SoakIface::Sqi, Number, Tls, Window);
}

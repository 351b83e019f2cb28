// TSoakAsyncLine: a line whose client ClientT (a TSoakClient) runs a window of slots of SlotT,
// each made with the line and the client.
#pragma once

#include "qmsoak/CSoakLine.h"

#include <memory>

template <typename ClientT, typename SlotT> class TSoakAsyncLine : public CSoakLine
{
public:
    TSoakAsyncLine(SoakContext& Ctx, SoakIface Iface, uint32_t Number, bool Tls, uint32_t Window)
        : CSoakLine(Ctx, Iface, Number, Tls), m_ClientP(new ClientT(Ctx, Iface))
    {
        for (uint32_t i = 0; i < Window; ++i)
            AddSlot(std::make_unique<SlotT>(this, m_ClientP.Get()));
    }

protected:
    CTriClient& Client() override { return *m_ClientP; }
    ClientT& TheClient() { return *m_ClientP; }

private:
    TQmfRef<ClientT> m_ClientP;
};
